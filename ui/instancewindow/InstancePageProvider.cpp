/*
 * Turns one game instance into the list of pages that a container shows for it. getPages casts the
 * held instance to a Minecraft instance, lets managedKindOf choose the managed pack page from the
 * instance's settings, and appends the pages in display order. Pages for a content folder appear
 * only when the instance hands out the matching model; the others are added unconditionally. Each
 * call builds new page objects.
 */
#include "InstancePageProvider.h"

#include "ApplicationServices.h"
#include "FileSystem.h"
#include "MinecraftInstance.h"
#include "content/ModFolderModel.h"
#include "content/ResourcePackFolderModel.h"
#include "content/ShaderPackFolderModel.h"
#include "content/TexturePackFolderModel.h"
#include "pages/BasePageContainer.h"
#include "pages/instance/CoreModFolderPage.h"
#include "pages/instance/FlameManagedPackPage.h"
#include "pages/instance/GenericManagedPackPage.h"
#include "pages/instance/GlobalDataPackPage.h"
#include "pages/instance/InstanceSettingsPage.h"
#include "pages/instance/LogPage.h"
#include "pages/instance/ModFolderPage.h"
#include "pages/instance/ModrinthManagedPackPage.h"
#include "pages/instance/NilModFolderPage.h"
#include "pages/instance/NotesPage.h"
#include "pages/instance/OtherLogsPage.h"
#include "pages/instance/ResourcePackPage.h"
#include "pages/instance/ScreenshotsPage.h"
#include "pages/instance/ServersPage.h"
#include "pages/instance/ShaderPackPage.h"
#include "pages/instance/StatisticsPage.h"
#include "pages/instance/TexturePackPage.h"
#include "pages/instance/VersionPage.h"
#include "pages/instance/WorldListPage.h"
#include "settings/SettingsObject.h"

namespace {

// Which managed pack page an instance gets; only the Modrinth and CurseForge kinds are listed.
enum class ManagedKind { Generic, Modrinth, Flame };

// CurseForge needs both the stored type and the launcher's capability: "flame" without
// SupportsFlame, or without any services, ends as Generic, just like an empty or unknown type.
// Modrinth needs only the type.
ManagedKind managedKindOf(BaseInstance& instance)
{
    const QString type = instance.settings()->get(QStringLiteral("ManagedPackType")).toString();
    if (type == QLatin1String("modrinth"))
        return ManagedKind::Modrinth;
    auto* services = Tarvel::services();
    if (type == QLatin1String("flame") && services && (services->capabilities() & Tarvel::ApplicationServices::SupportsFlame))
        return ManagedKind::Flame;
    return ManagedKind::Generic;
}

}  // namespace

InstancePageProvider::InstancePageProvider(std::shared_ptr<BaseInstance> instance) : m_instance(std::move(instance))
{
}

QString InstancePageProvider::dialogTitle()
{
    return tr("Edit Instance (%1)").arg(m_instance->name());
}

QList<BasePage*> InstancePageProvider::getPages()
{
    QList<BasePage*> pages;
    auto* game = dynamic_cast<MinecraftInstance*>(m_instance.get());
    // Every page below works on the Minecraft instance, so any other kind of instance gets an
    // empty list.
    if (!game)
        return pages;
    std::shared_ptr<BaseInstance> instance = m_instance;
    pages.append(new VersionPage(game));

    // Exactly one managed pack page is added, even for an instance without a pack, because Generic
    // is the fallback.
    switch (managedKindOf(*instance)) {
        case ManagedKind::Modrinth:
            pages.append(new ModrinthManagedPackPage(instance.get()));
            break;
        case ManagedKind::Flame:
            pages.append(new FlameManagedPackPage(instance.get()));
            break;
        case ManagedKind::Generic:
            pages.append(new GenericManagedPackPage(instance.get()));
            break;
    }

    // The page receives a bare pointer taken from a handle that ends with this block, so the model
    // must stay alive through another owner for as long as the page uses it.
    if (auto mods = game->loaderModList()) {
        auto* modsPage = new ModFolderPage(game, mods.get());
        // The %1 goes to the page unfilled; no arg() is applied here.
        modsPage->setFilter(QStringLiteral("%1 (*.zip *.jar *.litemod *.nilmod)"));
        pages.append(modsPage);
    }
    if (auto coreMods = game->coreModList())
        pages.append(new CoreModFolderPage(game, coreMods.get()));
    if (auto nilMods = game->nilModList())
        pages.append(new NilModFolderPage(game, nilMods.get()));
    if (auto resourcePacks = game->resourcePackList())
        pages.append(new ResourcePackPage(game, resourcePacks.get()));
    pages.append(new GlobalDataPackPage(game));
    if (auto texturePacks = game->texturePackList())
        pages.append(new TexturePackPage(game, texturePacks.get()));
    if (auto shaderPacks = game->shaderPackList())
        pages.append(new ShaderPackPage(game, shaderPacks.get()));
    // The static cast relies on the dynamic_cast above having succeeded on the same object. The
    // result shares ownership of the instance with m_instance.
    pages.append(new WorldListPage(std::static_pointer_cast<MinecraftInstance>(instance)));
    pages.append(new ServersPage(instance));
    pages.append(new ScreenshotsPage(FS::PathCombine(game->gameRoot(), QStringLiteral("screenshots"))));
    pages.append(new NotesPage(instance.get()));
    pages.append(new StatisticsPage(instance.get()));
    pages.append(new InstanceSettingsPage(game));
    pages.append(new LogPage(instance));
    pages.append(new OtherLogsPage(QStringLiteral("logs"), tr("Other Logs"), QStringLiteral("Other-Logs"), instance.get()));
    return pages;
}
