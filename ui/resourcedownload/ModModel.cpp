/*
 * Turns the search term, the filter panel and the instance's loaders into request arguments, then
 * applies the filter again to the packs and versions that come back. It also answers whether a
 * pack is installed, from an index of the mods folder's metadata keyed by project id. That index
 * is rebuilt lazily: signals from the mods model only mark it stale, and the next lookup reads the
 * folder again.
 */
#include "ModModel.h"

#include "BaseInstance.h"
#include "content/Mod.h"
#include "content/ModFolderModel.h"
#include "content/modplatform/PackwizMod.h"
#include "modplatform/GameInstanceInfo.h"
#include "modplatform/ModIdKey.h"

namespace ResourceDownload {

// The instance is held by reference, so it must outlive this model.
ModModel::ModModel(BaseInstance& instance, ResourceAPI* api, QString debugName, QString metaEntryBase)
    : ResourceModel(api),
      m_base_instance(instance),
      m_debug_name(debugName + QStringLiteral(" (Model)")),
      m_meta_entry_base(std::move(metaEntryBase))
{
}

// Loaders chosen in the filter win over those of the instance's profile. A profile with an empty
// loader set counts as having no restriction, so the result is nullopt instead of a mask that
// would match nothing.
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
        // An empty version list leaves the argument unset, meaning no restriction; the categories
        // below work the same way.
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
    // value() gives a default-constructed entry for a row out of range instead of failing.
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

// Only client against server is a conflict. Wanting Client rejects Server, but any other side,
// wanted or actual, passes.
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

// Each test can only reject, and a version must pass them all. Data the version lacks is treated
// differently by test: no loaders listed passes, while no game versions listed fails once the
// filter names some.
bool ModModel::checkVersionFilters(const ModPlatform::IndexedVersion& version)
{
    if (!m_filter)
        return true;
    if (optedOut(version))
        return false;
    // The masks need just one loader in common: 011 against 010 shares a bit and passes, 011
    // against 100 shares none and is dropped. The instance's own loaders apply here when the
    // filter sets none.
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

// Const because lookups call it, hence the mutable cache members. Ten row changes between two
// lookups cost one rebuild, not ten.
void ModModel::refreshInstalled() const
{
    auto* info = GameInstanceInfo::installed();
    ModFolderModel* mods = info ? info->modsModel(m_base_instance) : nullptr;
    if (mods != m_installed_source || (mods && !m_installed_watch)) {
        m_installed_source = mods;
        m_installed_stale = true;
        // Destroying the context object drops every connection to the previous source, so it can
        // no longer mark this cache stale. The member also ends the connections when this model is
        // destroyed.
        m_installed_watch.reset();
        if (mods) {
            // Any change of the rows may add, drop or re-pair a metadata record.
            m_installed_watch = std::make_unique<QObject>();
            const auto stale = [this] { m_installed_stale = true; };
            connect(mods, &QAbstractItemModel::dataChanged, m_installed_watch.get(), stale);
            connect(mods, &QAbstractItemModel::rowsInserted, m_installed_watch.get(), stale);
            connect(mods, &QAbstractItemModel::rowsRemoved, m_installed_watch.get(), stale);
            connect(mods, &QAbstractItemModel::modelReset, m_installed_watch.get(), stale);
            connect(mods, &QAbstractItemModel::layoutChanged, m_installed_watch.get(), stale);
            connect(mods, &ResourceFolderModel::updateFinished, m_installed_watch.get(), stale);
        }
    }
    if (!m_installed_stale)
        return;
    m_installed_stale = false;
    m_installed.clear();
    if (!mods)
        return;
    for (const Mod* mod : mods->allMods()) {
        // Mods without metadata cannot be tied to a project, so they never count as installed.
        const auto metadata = mod->metadata();
        if (!metadata)
            continue;
        const QString key = ModPlatform::idKey(metadata->projectId);
        // The key leaves out the provider, so one key can hold records from several providers; the
        // lookup tells them apart.
        if (!key.isEmpty())
            m_installed[key].append({metadata->provider, metadata->projectId, metadata->fileId});
    }
}

// The pointer leads into the cache and is valid only until the next rebuild, so use it at once and
// do not store it.
const ModModel::InstalledMod* ModModel::installedMod(const ModPlatform::IndexedPack::Ptr& pack) const
{
    // A null id names nothing, so a record without one never counts as this project.
    if (!pack || pack->addonId.isNull() || !pack->addonId.isValid())
        return nullptr;
    refreshInstalled();
    const auto found = m_installed.constFind(ModPlatform::idKey(pack->addonId));
    if (found == m_installed.cend())
        return nullptr;
    for (const InstalledMod& mod : *found) {
        if (mod.provider == pack->provider && ModPlatform::sameId(mod.projectId, pack->addonId))
            return &mod;
    }
    return nullptr;
}

bool ModModel::isPackInstalled(ModPlatform::IndexedPack::Ptr pack) const
{
    return installedMod(pack) != nullptr;
}

// An invalid QVariant means that no installed mod matches the pack.
QVariant ModModel::getInstalledPackVersion(ModPlatform::IndexedPack::Ptr pack) const
{
    const InstalledMod* mod = installedMod(pack);
    return mod ? mod->fileId : QVariant();
}

}  // namespace ResourceDownload
