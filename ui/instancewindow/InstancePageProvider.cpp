#include "InstancePageProvider.h"

#include <QDir>
#include <QFileInfo>

#include "ApplicationServices.h"
#include "MinecraftInstance.h"
#include "content/ModFolderModel.h"
#include "pages/BasePageContainer.h"
#include "pages/instance/LogPage.h"
#include "pages/instance/NotesPage.h"
#include "pages/instance/OtherLogsPage.h"
#include "pages/instance/ServersPage.h"
#include "pages/instance/StatisticsPage.h"
#include "pages/instance/WorldListPage.h"
#include "placeholders/StandInPage.h"
#include "profile/Component.h"
#include "profile/ComponentUpdateTask.h"
#include "profile/PackProfile.h"
#include "settings/SettingsObject.h"
#include "update/VersionFilterData.h"

namespace {

// Which managed pack page an instance gets; only the Modrinth and CurseForge kinds are listed.
enum class ManagedKind { Generic, Modrinth, Flame };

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

bool hasLegacyForge(MinecraftInstance* instance)
{
    PackProfile* profile = instance->packProfile();
    if (!profile || !profile->getComponent(QStringLiteral("net.minecraftforge")))
        return false;
    const ComponentPtr game = profile->getComponent(QStringLiteral("net.minecraft"));
    return game && game->isLoaded() && game->getReleaseDateTime() < g_VersionFilterData.legacyCutoffDate;
}

}  // namespace

InstancePageProvider::InstancePageProvider(std::shared_ptr<BaseInstance> instance) : m_instance(std::move(instance))
{
}

QString InstancePageProvider::dialogTitle()
{
    return tr("Edit Instance (%1)").arg(m_instance->name());
}

// The pages themselves come with their own subsystems; until then each is a stand-in with the
// page's id, caption, help article and listing rule.
QList<BasePage*> InstancePageProvider::getPages()
{
    QList<BasePage*> pages;
    auto* game = dynamic_cast<MinecraftInstance*>(m_instance.get());
    if (!game)
        return pages;
    std::shared_ptr<BaseInstance> instance = m_instance;
    auto settings = instance->settings();
    auto page = [&pages](const QString& id, std::function<QString()> caption, const QString& help, std::function<bool()> listed = {}) {
        auto* created = new StandInPage(id, std::move(caption), help, std::move(listed));
        pages.append(created);
        return created;
    };

    page(
        QStringLiteral("version"), [] { return tr("Version"); }, QStringLiteral("Instance-Version"));

    const ManagedKind kind = managedKindOf(*instance);
    page(
        QStringLiteral("managed_pack"), [] { return tr("Modpack"); },
        kind == ManagedKind::Modrinth ? QStringLiteral("modrinth-managed-pack")
        : kind == ManagedKind::Flame  ? QStringLiteral("curseforge-managed-pack")
                                      : QString(),
        [settings, kind] { return kind != ManagedKind::Generic && settings->get(QStringLiteral("ManagedPack")).toBool(); });

    page(
        QStringLiteral("mods"), [] { return tr("Mods"); }, QStringLiteral("Loader-mods"));

    StandInPage* coreMods = page(
        QStringLiteral("coremods"), [] { return tr("Core mods"); }, QStringLiteral("Core-mods"),
        [game, instance] { return hasLegacyForge(game); });
    // A legacy Forge instance whose game version is not known yet lists its core mods page as soon
    // as the component list has been read again.
    PackProfile* profile = game->packProfile();
    if (profile && profile->getComponent(QStringLiteral("net.minecraftforge"))) {
        const ComponentPtr minecraft = profile->getComponent(QStringLiteral("net.minecraft"));
        if (minecraft && !minecraft->isLoaded()) {
            profile->reload(Net::Mode::Offline);
            if (auto task = profile->currentUpdateTask()) {
                QObject::connect(task.get(), &Task::finished, coreMods, [coreMods] {
                    if (coreMods->container)
                        coreMods->container->refreshContainer();
                });
                if (!task->isRunning() && !task->isFinished())
                    task->start();
            }
        }
    }

    const QString nilModsFolder = game->nilModList() ? game->nilModList()->dir().absolutePath() : QString();
    page(
        QStringLiteral("nilmods"), [] { return tr("Nilmods"); }, QStringLiteral("Nilmods"),
        [nilModsFolder] { return !nilModsFolder.isEmpty() && QFileInfo(nilModsFolder).isDir(); });
    page(
        QStringLiteral("resourcepacks"), [] { return tr("Resource packs"); }, QStringLiteral("Resource-packs"),
        [instance] {
            const QSet<QString> traits = instance->traits();
            return !traits.contains(QStringLiteral("no-texturepacks")) && !traits.contains(QStringLiteral("texturepacks"));
        });
    StandInPage* dataPacks = page(
        QStringLiteral("datapacks"), [] { return tr("Data packs"); }, QStringLiteral("Data-packs"),
        [settings] { return settings->get(QStringLiteral("GlobalDataPacksEnabled")).toBool(); });
    if (auto setting = settings->getSetting(QStringLiteral("GlobalDataPacksEnabled"))) {
        QObject::connect(setting.get(), &Setting::SettingChanged, dataPacks, [dataPacks] {
            if (dataPacks->container)
                dataPacks->container->refreshContainer();
        });
    }
    page(
        QStringLiteral("texturepacks"), [] { return tr("Texture packs"); }, QStringLiteral("Texture-packs"),
        [instance] { return instance->traits().contains(QStringLiteral("texturepacks")); });
    page(
        QStringLiteral("shaderpacks"), [] { return tr("Shader packs"); }, QStringLiteral("shader-packs"));
    pages.append(new WorldListPage(std::static_pointer_cast<MinecraftInstance>(instance)));
    pages.append(new ServersPage(instance));
    page(
        QStringLiteral("screenshots"), [] { return tr("Screenshots"); }, QStringLiteral("Screenshots-management"));
    pages.append(new NotesPage(instance.get()));
    pages.append(new StatisticsPage(instance.get()));
    page(
        QStringLiteral("settings"), [] { return tr("Settings"); }, QStringLiteral("Instance-settings"));
    pages.append(new LogPage(instance));
    pages.append(new OtherLogsPage(QStringLiteral("logs"), tr("Other Logs"), QStringLiteral("Other-Logs"), instance.get()));
    return pages;
}
