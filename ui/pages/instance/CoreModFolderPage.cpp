#include "CoreModFolderPage.h"

#include "MinecraftInstance.h"
#include "pages/BasePageContainer.h"
#include "profile/Component.h"
#include "profile/ComponentUpdateTask.h"
#include "profile/PackProfile.h"
#include "update/VersionFilterData.h"

CoreModFolderPage::CoreModFolderPage(BaseInstance* instance, ModFolderModel* model, QWidget* parent)
    : ModFolderPage(instance, model, parent)
{
    // Whether the page is listed depends on the game version's release date: a Forge instance
    // whose game component is not read yet reads it now and asks to be listed again.
    auto* game = dynamic_cast<MinecraftInstance*>(instance);
    PackProfile* profile = game ? game->packProfile() : nullptr;
    if (!profile || !profile->getComponent(QStringLiteral("net.minecraftforge")))
        return;
    const ComponentPtr minecraft = profile->getComponent(QStringLiteral("net.minecraft"));
    if (!minecraft || minecraft->isLoaded())
        return;
    profile->reload(Net::Mode::Offline);
    if (auto task = profile->currentUpdateTask()) {
        connect(task.get(), &Task::finished, this, [this] {
            if (container)
                container->refreshContainer();
        });
        if (!task->isRunning() && !task->isFinished())
            task->start();
    }
}

QIcon CoreModFolderPage::icon() const
{
    return QIcon::fromTheme(QStringLiteral("coremods"));
}

bool CoreModFolderPage::shouldDisplay() const
{
    auto* game = dynamic_cast<MinecraftInstance*>(m_instance);
    if (!game)
        return true;
    PackProfile* profile = game->packProfile();
    if (!profile || !profile->getComponent(QStringLiteral("net.minecraftforge")))
        return false;
    const ComponentPtr minecraft = profile->getComponent(QStringLiteral("net.minecraft"));
    if (!minecraft || !minecraft->isLoaded())
        return false;
    QDateTime released = minecraft->getReleaseDateTime();
    if (!released.isValid())
        released = QDateTime::currentDateTimeUtc();
    return released < g_VersionFilterData.legacyCutoffDate;
}
