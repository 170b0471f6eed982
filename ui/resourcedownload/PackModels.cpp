/*
 * Builds the request arguments for resource, texture, shader and data packs: one set for a search,
 * one for a pack's versions and one for its project info. Search arguments start from packSearch,
 * which takes the offset, term and sorting kept by the base model. Texture packs add a limit on
 * game versions from a static list, filled by the first search made once the version list has
 * loaded. prepareSearch therefore delays the search callback until that load ends or a deadline
 * passes; without a loaded list the texture-pack base arguments carry no limit.
 */
#include "PackModels.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>

#include "ApplicationServices.h"
#include "BaseInstance.h"
#include "Index.h"
#include "MetaVersion.h"
#include "MetaVersionList.h"
#include "modplatform/GameInstanceInfo.h"

namespace ResourceDownload {

namespace {

// Fields not set here, such as the loaders and versions, keep their defaults, so callers add them
// afterwards.
ResourceAPI::SearchArgs packSearch(ModPlatform::ResourceType type,
                                   int offset,
                                   const QString& term,
                                   std::optional<ResourceAPI::SortingMethod> sorting)
{
    ResourceAPI::SearchArgs args;
    args.type = type;
    args.offset = offset;
    args.search = term;
    args.sorting = std::move(sorting);
    return args;
}

const char* kFallback = "The version list could not be loaded. Falling back to showing all entries.";

}  // namespace

QList<Version> TexturePackResourceModel::s_availableVersions;
int TexturePackResourceModel::s_versionListWaitMs = 4000;

// The given name gets a suffix, so "Modrinth" becomes "Modrinth (Model)".
ResourcePackResourceModel::ResourcePackResourceModel(BaseInstance& instance, ResourceAPI* api, QString debugName, QString metaEntryBase)
    : ResourceModel(api),
      m_base_instance(instance),
      m_debug_name(debugName + QStringLiteral(" (Model)")),
      m_meta_entry_base(std::move(metaEntryBase))
{
}

ResourceAPI::SearchArgs ResourcePackResourceModel::createSearchArguments()
{
    return packSearch(ModPlatform::ResourceType::ResourcePack, m_next_search_offset, m_search_term, getCurrentSortingMethodByIndex());
}

ResourceAPI::VersionSearchArgs ResourcePackResourceModel::createVersionsArguments(const QModelIndex& index)
{
    ResourceAPI::VersionSearchArgs args;
    // value() gives a default entry for a row outside the list instead of failing.
    args.pack = m_packs.value(index.row());
    args.resourceType = ModPlatform::ResourceType::ResourcePack;
    return args;
}

ResourceAPI::ProjectInfoArgs ResourcePackResourceModel::createInfoArguments(const QModelIndex& index)
{
    return {m_packs.value(index.row())};
}

TexturePackResourceModel::TexturePackResourceModel(BaseInstance& instance, ResourceAPI* api, QString debugName, QString metaEntryBase)
    : ResourcePackResourceModel(instance, api, std::move(debugName), std::move(metaEntryBase))
{
    // Without services or a metadata index the version list stays null; prepareSearch then runs
    // its callback at once and the base search arguments carry no version limit.
    auto* services = Tarvel::services();
    if (!services || !services->metadataIndex())
        return;
    m_version_list = services->metadataIndex()->get(QStringLiteral("net.minecraft"));
    // Loading starts with the model, so the list may be ready before the first search.
    if (m_version_list && !m_version_list->isLoaded()) {
        qDebug() << "Loading version list...";
        m_version_list_task = m_version_list->getLoadTask(false);
        if (m_version_list_task && !m_version_list_task->isRunning())
            m_version_list_task->start();
    }
}

bool TexturePackResourceModel::versionListLoaded() const
{
    return m_version_list && m_version_list->isLoaded();
}

void TexturePackResourceModel::prepareSearch(std::function<void()> then)
{
    if (!s_availableVersions.isEmpty() || !m_version_list) {
        then();
        return;
    }
    Task::Ptr task = m_version_list->getLoadTask(false);
    // Either there is no task to wait on, or the list is loaded and idle; createSearchArguments
    // copes with both.
    if (!task || (!task->isRunning() && m_version_list->isLoaded())) {
        then();
        return;
    }
    // One step that runs once, on whichever comes first: the list's end or the deadline.
    auto done = std::make_shared<bool>(false);
    // Both connections hold copies of this step, so the flag is shared through a pointer; with a
    // plain bool each copy could run the callback once.
    auto step = [done, then] {
        if (*done)
            return;
        *done = true;
        then();
    };
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, step);
    connect(timer, &QTimer::timeout, timer, &QObject::deleteLater);
    // The timer may have fired and been deleted before the task finishes; the QPointer is then
    // null. With the model as context, the step is no longer called once the model is gone.
    connect(task.get(), &Task::finished, this, [step, timer = QPointer<QTimer>(timer)] {
        if (timer)
            timer->deleteLater();
        step();
    });
    m_version_list_task = task;
    timer->start(s_versionListWaitMs);
    // Started after connecting, so a task that finishes at once is still noticed; one already
    // running is only joined.
    if (!task->isRunning())
        task->start();
}

ResourceAPI::SearchArgs TexturePackResourceModel::createSearchArguments()
{
    ResourceAPI::SearchArgs args = ResourcePackResourceModel::createSearchArguments();
    if (!versionListLoaded()) {
        qCritical() << kFallback;
        return args;
    }
    // Filled once and shared by later searches. "1.5.2" and "1.6" are kept, "1.7.2" is not; if
    // nothing passes, the list stays empty and the next search scans again.
    if (s_availableVersions.isEmpty()) {
        const Version limit(QStringLiteral("1.6"));
        for (const auto& entry : m_version_list->versions()) {
            const Version version(entry->descriptor());
            if (version <= limit)
                s_availableVersions.append(version);
        }
    }
    args.versions = s_availableVersions;
    return args;
}

ResourceAPI::VersionSearchArgs TexturePackResourceModel::createVersionsArguments(const QModelIndex& index)
{
    ResourceAPI::VersionSearchArgs args = ResourcePackResourceModel::createVersionsArguments(index);
    args.resourceType = ModPlatform::ResourceType::TexturePack;
    if (!versionListLoaded()) {
        qCritical() << kFallback;
        return args;
    }
    // This does not build the list; it passes on what an earlier search has put there.
    args.gameVersions = s_availableVersions;
    return args;
}

ResourceAPI::SearchArgs FlameTexturePackModel::createSearchArguments()
{
    ResourceAPI::SearchArgs args = TexturePackResourceModel::createSearchArguments();
    const auto profile = GameInstanceInfo::profileOf(&m_base_instance);
    // Replaces the versions set by the base with a single one. The base call still matters, as it
    // fills the shared list on the way.
    args.versions = QList<Version>{Version(profile ? profile->gameVersion : QString())};
    return args;
}

ResourceAPI::VersionSearchArgs FlameTexturePackModel::createVersionsArguments(const QModelIndex& index)
{
    ResourceAPI::VersionSearchArgs args = TexturePackResourceModel::createVersionsArguments(index);
    // Removes the version list set by the base, while the texture-pack type it set stays.
    args.gameVersions.reset();
    return args;
}

ShaderPackResourceModel::ShaderPackResourceModel(BaseInstance& instance, ResourceAPI* api, QString debugName, QString metaEntryBase)
    : ResourceModel(api),
      m_base_instance(instance),
      m_debug_name(debugName + QStringLiteral(" (Model)")),
      m_meta_entry_base(std::move(metaEntryBase))
{
}

ResourceAPI::SearchArgs ShaderPackResourceModel::createSearchArguments()
{
    return packSearch(ModPlatform::ResourceType::ShaderPack, m_next_search_offset, m_search_term, getCurrentSortingMethodByIndex());
}

ResourceAPI::VersionSearchArgs ShaderPackResourceModel::createVersionsArguments(const QModelIndex& index)
{
    ResourceAPI::VersionSearchArgs args;
    args.pack = m_packs.value(index.row());
    args.resourceType = ModPlatform::ResourceType::ShaderPack;
    return args;
}

ResourceAPI::ProjectInfoArgs ShaderPackResourceModel::createInfoArguments(const QModelIndex& index)
{
    return {m_packs.value(index.row())};
}

DataPackResourceModel::DataPackResourceModel(BaseInstance& instance, ResourceAPI* api, QString debugName, QString metaEntryBase)
    : ResourceModel(api),
      m_base_instance(instance),
      m_debug_name(debugName + QStringLiteral(" (Model)")),
      m_meta_entry_base(std::move(metaEntryBase))
{
}

ResourceAPI::SearchArgs DataPackResourceModel::createSearchArguments()
{
    ResourceAPI::SearchArgs args =
        packSearch(ModPlatform::ResourceType::DataPack, m_next_search_offset, m_search_term, getCurrentSortingMethodByIndex());
    args.loaders = ModPlatform::ModLoaderTypes(ModPlatform::ModLoaderType::DataPack);
    return args;
}

ResourceAPI::VersionSearchArgs DataPackResourceModel::createVersionsArguments(const QModelIndex& index)
{
    ResourceAPI::VersionSearchArgs args;
    args.pack = m_packs.value(index.row());
    args.loaders = ModPlatform::ModLoaderTypes(ModPlatform::ModLoaderType::DataPack);
    // Unlike the search, this request carries the mod type; the data pack loader is what narrows
    // it to data packs.
    args.resourceType = ModPlatform::ResourceType::Mod;
    return args;
}

ResourceAPI::ProjectInfoArgs DataPackResourceModel::createInfoArguments(const QModelIndex& index)
{
    return {m_packs.value(index.row())};
}

}  // namespace ResourceDownload
