#include "ModModel.h"

#include "BaseInstance.h"
#include "content/Mod.h"
#include "content/ModFolderModel.h"
#include "content/modplatform/PackwizMod.h"
#include "modplatform/GameInstanceInfo.h"

namespace ResourceDownload {

ModModel::ModModel(BaseInstance& instance, ResourceAPI* api, QString debugName, QString metaEntryBase)
    : ResourceModel(api),
      m_base_instance(instance),
      m_debug_name(debugName + QStringLiteral(" (Model)")),
      m_meta_entry_base(std::move(metaEntryBase))
{
}

std::optional<ModPlatform::ModLoaderTypes> ModModel::effectiveLoaders() const
{
    if (m_filter && m_filter->loaders)
        return m_filter->loaders;
    const auto profile = GameInstanceInfo::profileOf(&m_base_instance);
    if (profile && profile->supportedLoaders && *profile->supportedLoaders)
        return profile->supportedLoaders;
    return std::nullopt;
}

ResourceAPI::SearchArgs ModModel::createSearchArguments()
{
    ResourceAPI::SearchArgs args;
    args.type = ModPlatform::ResourceType::Mod;
    args.offset = m_next_search_offset;
    args.search = m_search_term;
    args.sorting = getCurrentSortingMethodByIndex();
    args.loaders = effectiveLoaders();
    if (m_filter) {
        if (!m_filter->versions.isEmpty())
            args.versions = m_filter->versions;
        args.side = m_filter->side;
        if (!m_filter->categoryIds.isEmpty())
            args.categoryIds = m_filter->categoryIds;
        args.openSource = m_filter->openSource;
    } else {
        args.side = ModPlatform::Side::None;
    }
    return args;
}

ResourceAPI::VersionSearchArgs ModModel::createVersionsArguments(const QModelIndex& index)
{
    ResourceAPI::VersionSearchArgs args;
    args.pack = m_packs.value(index.row());
    if (m_filter && !m_filter->versions.isEmpty())
        args.gameVersions = m_filter->versions;
    args.loaders = effectiveLoaders();
    args.resourceType = ModPlatform::ResourceType::Mod;
    return args;
}

ResourceAPI::ProjectInfoArgs ModModel::createInfoArguments(const QModelIndex& index)
{
    return {m_packs.value(index.row())};
}

namespace {

bool sidesConflict(ModPlatform::Side wanted, ModPlatform::Side actual)
{
    using ModPlatform::Side;
    return (wanted == Side::Client || wanted == Side::Server) && (actual == Side::Client || actual == Side::Server) && wanted != actual;
}

}  // namespace

bool ModModel::checkFilters(ModPlatform::IndexedPack::Ptr pack)
{
    if (!m_filter)
        return true;
    if (m_filter->hideInstalled && isPackInstalled(pack))
        return false;
    return !sidesConflict(m_filter->side, pack->side);
}

bool ModModel::checkVersionFilters(const ModPlatform::IndexedVersion& version)
{
    if (!m_filter)
        return true;
    if (optedOut(version))
        return false;
    if (const auto loaders = effectiveLoaders(); loaders && version.loaders && !(version.loaders & *loaders))
        return false;
    if (sidesConflict(m_filter->side, version.side))
        return false;
    if (!m_filter->releases.isEmpty() && !m_filter->releases.contains(version.releaseType))
        return false;
    if (m_filter->versions.isEmpty())
        return true;
    for (const Version& wanted : m_filter->versions)
        if (version.gameVersions.contains(wanted.toString()))
            return true;
    return false;
}

Mod* ModModel::installedMod(const ModPlatform::IndexedPack::Ptr& pack) const
{
    // A null id names nothing, so a record without one never counts as this project.
    if (!pack || pack->addonId.isNull() || !pack->addonId.isValid())
        return nullptr;
    auto* info = GameInstanceInfo::installed();
    ModFolderModel* mods = info ? info->modsModel(m_base_instance) : nullptr;
    if (!mods)
        return nullptr;
    for (Mod* mod : mods->allMods()) {
        const auto metadata = mod->metadata();
        if (metadata && metadata->provider == pack->provider && ModPlatform::sameId(metadata->projectId, pack->addonId))
            return mod;
    }
    return nullptr;
}

bool ModModel::isPackInstalled(ModPlatform::IndexedPack::Ptr pack) const
{
    return installedMod(pack) != nullptr;
}

QVariant ModModel::getInstalledPackVersion(ModPlatform::IndexedPack::Ptr pack) const
{
    Mod* mod = installedMod(pack);
    return mod ? mod->metadata()->fileId : QVariant();
}

}  // namespace ResourceDownload
