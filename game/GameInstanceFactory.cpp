/*
 * Creates the game's instances and works on their component lists through the base class the
 * callers know. Methods given a BaseInstance cast it first, and answer with false, an empty string
 * or null when it is of another kind.
 */
#include "GameInstanceFactory.h"

#include "MinecraftInstance.h"
#include "profile/PackProfile.h"
#include "steps/MinecraftLoadAndCheck.h"

BaseInstance* GameInstanceFactory::createInstance(const QString& instanceType,
                                                  SettingsObjectPtr globalSettings,
                                                  SettingsObjectPtr settings,
                                                  const QString& rootDir)
{
    // An empty type is accepted like "OneSix"; null tells the caller that the type is not handled
    // here.
    if (!instanceType.isEmpty() && instanceType != QLatin1String("OneSix"))
        return nullptr;
    return new MinecraftInstance(std::move(globalSettings), std::move(settings), rootDir);
}

bool GameInstanceFactory::setNewComponents(BaseInstance& instance, const QList<Component>& components)
{
    auto* game = qobject_cast<MinecraftInstance*>(&instance);
    if (!game)
        return false;
    PackProfile* list = game->packProfile();
    list->markAsNew();
    // The first component refused ends the loop. Those before it stay set in the list, but
    // saveNow() is not reached.
    for (const Component& component : components) {
        if (!list->setComponentVersion(component.uid, component.version, component.important))
            return false;
    }
    // Written at once, and the save the changes above scheduled is called off with it.
    return list->saveNow();
}

QString GameInstanceFactory::componentVersion(BaseInstance& instance, const QString& uid)
{
    auto* game = qobject_cast<MinecraftInstance*>(&instance);
    if (!game)
        return QString();
    PackProfile* list = game->packProfile();
    // A list never read is read from its file; one already loaded is taken as it stands.
    if (!list->isLoaded() && !list->currentUpdateTask())
        list->reload(Net::Mode::Offline);
    return list->getComponentVersion(uid);
}

Task::Ptr GameInstanceFactory::createLoadAndCheckTask(BaseInstance& instance)
{
    auto* game = qobject_cast<MinecraftInstance*>(&instance);
    if (!game)
        return nullptr;
    // Online mode lets the check fetch metadata, unlike the offline reload in componentVersion().
    return makeShared<MinecraftLoadAndCheck>(game, Net::Mode::Online);
}
