/*
 * Finds the mods that the selected ones require, and those that these require in turn, for one
 * instance. The constructor gathers the instance's game version, loaders and installed mods and
 * queues a lookup for each direct dependency; every version found can queue more lookups on this
 * same sequential task, one level lower. The list of pack dependencies is the shared state and the
 * result: an entry joins it before its lookup runs, so that other branches see it, and leaves it
 * when the lookup fails or the mod turns out to be there already. getExtraInfo() reads that list
 * together with the selection, so it belongs after the lookups.
 */
#include "GetModDependenciesTask.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonParseError>
#include <algorithm>

#include "Json.h"
#include "content/Mod.h"
#include "content/ModFolderModel.h"
#include "modplatform/GameInstanceInfo.h"

using ModPlatform::ResourceProvider;

namespace {

// Reduces a file name to what is compared: lower case, separators as spaces, runs of spaces made
// one. "My-Mod_1.2.jar" becomes "my mod 1 2 jar", and with digits set, where numbers are blanked
// too, "my mod jar".
QString laxForm(QString text, bool digits)
{
    text = text.toLower();
    for (QChar& c : text) {
        if (c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('.') || c == QLatin1Char('_') ||
            (digits && c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            c = QLatin1Char(' ');
    }
    return text.simplified();
}

// Whether an entry of the platform matches the dependency: a version-only one by the version's id,
// any other by the project's id.
bool matchesDependency(const ModPlatform::Dependency& dependency, bool versionOnly, const QVariant& projectId, const QVariant& versionId)
{
    if (versionOnly)
        return ModPlatform::sameId(versionId, QVariant(dependency.version));
    return ModPlatform::sameId(projectId, dependency.addonId);
}

}  // namespace

// Without digits, "My-Mod_1.2.jar" equals "my mod 1.2.jar" but not "my-mod-1.3.jar"; with digits
// it equals both.
bool LaxCompare::operator()(const QString& first, const QString& second, bool digits) const
{
    return laxForm(first, digits) == laxForm(second, digits);
}

GetModDependenciesTask::GetModDependenciesTask(BaseInstance* instance,
                                               ModFolderModel* folder,
                                               QList<std::shared_ptr<PackDependency>> selected)
    : SequentialTask(tr("Get dependencies")), m_selected(std::move(selected))
{
    // Without a game version nothing can be looked up for the instance: no dependency is searched.
    if (const auto profile = GameInstanceInfo::profileOf(instance)) {
        m_version = Version(profile->gameVersion);
        // A profile that tells no loaders leaves the flags empty, which prepare() takes as "any
        // loader".
        m_loaderType = profile->supportedLoaders.value_or(ModPlatform::ModLoaderTypes());
        m_knowsGame = !profile->gameVersion.isEmpty();
    }
    // File names are kept for all mods, metadata only for those that have it. A mod without
    // metadata cannot be matched by its ids and is recognised by its file name alone, in
    // isLocalyInstalled().
    if (folder) {
        for (Mod* mod : folder->allMods()) {
            m_mods_file_names.append(mod->fileinfo().fileName());
            if (auto meta = mod->metadata())
                m_mods.append(meta);
        }
    }
    // Has to come last: it reads the version, the loaders and the installed mods gathered above.
    prepare();
}

const ResourceAPI& GetModDependenciesTask::api(ResourceProvider provider) const
{
    // Every provider other than Flame is served by the Modrinth API.
    if (provider == ResourceProvider::Flame)
        return flameApi;
    return modrinthApi;
}

void GetModDependenciesTask::prepare()
{
    if (!m_knowsGame)
        return;
    for (const auto& selected : std::as_const(m_selected)) {
        if (!selected || !selected->pack)
            continue;
        // A pack whose version list is empty is given the benefit of the doubt; otherwise the
        // chosen version must name the instance's game version exactly.
        const bool fitsGame = selected->pack->versions.isEmpty() || selected->version.gameVersions.contains(m_version.toString());
        // No loader known on either side counts as a fit. Otherwise one common flag is enough: a
        // version for Fabric and Quilt fits a Quilt instance.
        const bool fitsLoader = !m_loaderType || !selected->version.loaders || (m_loaderType & selected->version.loaders);
        // Only the search for this mod's dependencies is left out; the mod stays selected.
        if (!fitsGame || !fitsLoader)
            continue;
        const auto provider = selected->pack->provider;
        // 20 is the depth allowance. Each step down passes one less, and onVersionFound() gives up
        // at 0, so twenty tiers can be kept and the twenty-first is dropped.
        for (const auto& dependency : getDependenciesForVersion(selected->version, provider))
            addTask(prepareDependencyTask(dependency, provider, 20));
    }
}

// Gives the required dependencies of a version that are not yet chosen, installed or being looked
// up. It only reads the shared lists; the caller adds each result through prepareDependencyTask().
QList<ModPlatform::Dependency> GetModDependenciesTask::getDependenciesForVersion(const ModPlatform::IndexedVersion& version,
                                                                                 ResourceProvider providerName)
{
    QList<ModPlatform::Dependency> result;
    for (const auto& original : version.dependencies) {
        if (original.type != ModPlatform::DependencyType::REQUIRED)
            continue;
        // Swapped before the checks below, so that they compare the project that would really be
        // fetched, not the one the version names.
        const ModPlatform::Dependency dependency = getOverride(original, providerName);
        // A Modrinth dependency may name a version without its project; the version's id is then
        // all there is to compare.
        const bool versionOnly = providerName == ResourceProvider::Modrinth && dependency.addonId.toString().isEmpty();

        // Two rows of the same version can end as one project, for instance after a swap. The
        // shared list cannot show that yet, as nothing of this result has been added to it.
        const bool listed = std::any_of(result.cbegin(), result.cend(), [&](const ModPlatform::Dependency& other) {
            return versionOnly ? other.version == dependency.version : ModPlatform::sameId(other.addonId, dependency.addonId);
        });
        if (listed)
            continue;

        // The provider must agree too: ids of different platforms say nothing about each other.
        const auto matchesEntry = [&](const std::shared_ptr<PackDependency>& entry) {
            return entry && entry->pack && entry->pack->provider == providerName &&
                   matchesDependency(dependency, versionOnly, entry->pack->addonId, entry->version.fileId);
        };
        if (std::any_of(m_selected.cbegin(), m_selected.cend(), matchesEntry))
            continue;
        const bool installed = std::any_of(m_mods.cbegin(), m_mods.cend(), [&](const std::shared_ptr<Packwiz::V1::Mod>& meta) {
            return meta->provider == providerName && matchesDependency(dependency, versionOnly, meta->projectId, meta->fileId);
        });
        if (installed)
            continue;
        // Also ends circles: if B and C need each other, the entry of B is already listed when C's
        // dependencies are read.
        if (std::any_of(m_pack_dependencies.cbegin(), m_pack_dependencies.cend(), matchesEntry))
            continue;
        result.append(dependency);
    }
    return result;
}

// Exchanges a project for its counterpart on the instance's loader, by the table of Fabric and
// Quilt pairs. With both flags set Quilt wins; with neither, or without a matching row, the
// dependency comes back unchanged.
ModPlatform::Dependency GetModDependenciesTask::getOverride(const ModPlatform::Dependency& dep, ResourceProvider providerName)
{
    const bool quilt = m_loaderType & ModPlatform::ModLoaderType::Quilt;
    const bool fabric = m_loaderType & ModPlatform::ModLoaderType::Fabric;
    if (!quilt && !fabric)
        return dep;
    for (const auto& row : ModPlatform::getOverrideDeps()) {
        if (row.provider != providerName)
            continue;
        // The version is left empty on purpose: one that was asked for belongs to the project
        // being replaced.
        if (quilt && ModPlatform::sameId(QVariant(row.fabricId), dep.addonId))
            return {row.quiltId, dep.type, QString()};
        if (!quilt && ModPlatform::sameId(QVariant(row.quiltId), dep.addonId))
            return {row.fabricId, dep.type, QString()};
    }
    return dep;
}

Task::Ptr GetModDependenciesTask::prepareDependencyTask(const ModPlatform::Dependency& dep, ResourceProvider providerName, int level)
{
    auto pDep = std::make_shared<PackDependency>();
    pDep->dependency = dep;
    pDep->pack = std::make_shared<ModPlatform::IndexedPack>();
    pDep->pack->addonId = dep.addonId;
    pDep->pack->provider = providerName;
    // Listed before the lookup has run, so that getDependenciesForVersion() skips the same
    // dependency when another branch meets it meanwhile.
    m_pack_dependencies.append(pDep);

    const QString label = dep.addonId.toString().isEmpty() ? dep.version : dep.addonId.toString();
    auto tasks = makeShared<SequentialTask>(QStringLiteral("DependencyInfo: %1").arg(label));
    // Without a project id there is no project to ask for yet; onVersionFound() makes up for it
    // once the version has told its project.
    if (!dep.addonId.toString().isEmpty())
        tasks->addTask(getProjectInfoTask(pDep));

    ResourceAPI::DependencySearchArgs args{dep, m_version, m_loaderType, true};
    // Becomes null when this task is destroyed, so a late answer is dropped instead of reaching a
    // dead object.
    const QPointer<GetModDependenciesTask> self(this);
    ResourceAPI::Callback<ModPlatform::IndexedVersion> callbacks;
    callbacks.on_succeed = [self, dep, providerName, pDep, level](ModPlatform::IndexedVersion& version) {
        if (self)
            self->onVersionFound(dep, providerName, pDep, level, version);
    };
    callbacks.on_fail = [self, pDep](const QString& reason, int) {
        qCritical().noquote() << tr("A network error occurred. Could not load project dependencies:%1").arg(reason);
        // Not kept with an empty version: nothing could be installed from it.
        if (self)
            self->removeEntry(pDep);
    };
    tasks->addTask(api(providerName).getDependencyVersion(std::move(args), std::move(callbacks)));
    return tasks;
}

// Takes the version found for an entry and decides whether the entry stays, is replaced or goes,
// then queues what that version itself requires.
void GetModDependenciesTask::onVersionFound(ModPlatform::Dependency dependency,
                                            ResourceProvider providerName,
                                            std::shared_ptr<PackDependency> pDep,
                                            int level,
                                            ModPlatform::IndexedVersion version)
{
    pDep->version = version;
    // Missing ids mean that no fitting version was found.
    if (!version.addonId.isValid() || !version.fileId.isValid()) {
        // On Quilt the Fabric counterpart is tried instead. It goes straight to
        // prepareDependencyTask(), past getOverride(), which would turn it back into the Quilt
        // project. The level stays the same, as this is a replacement and not a step down.
        if (m_loaderType & ModPlatform::ModLoaderType::Quilt) {
            for (const auto& row : ModPlatform::getOverrideDeps()) {
                if (row.provider == providerName && ModPlatform::sameId(QVariant(row.quiltId), dependency.addonId)) {
                    removeEntry(pDep);
                    addTask(prepareDependencyTask({row.fabricId, dependency.type, QString()}, providerName, level));
                    return;
                }
            }
        }
        removeEntry(pDep);
        return;
    }

    pDep->version.selected = true;
    // The pack offers just the version found, marked as selected and as loaded.
    pDep->pack->versions = {pDep->version};
    pDep->pack->versionsLoaded = true;

    if (level == 0) {
        removeEntry(pDep);
        qWarning() << "Dependency cycle exceeded";
        return;
    }

    // A dependency known only by its version learns its project here, so the swap that
    // getDependenciesForVersion() could not make by project id is tried now.
    if (dependency.addonId.toString().isEmpty() && !version.addonId.toString().isEmpty()) {
        pDep->pack->addonId = version.addonId;
        const auto swapped = getOverride({version.addonId, pDep->dependency.type, QString()}, providerName);
        // The same id back means that no swap applies: the entry stays and its project's details
        // are fetched.
        if (ModPlatform::sameId(swapped.addonId, version.addonId)) {
            addTask(getProjectInfoTask(pDep));
        } else {
            removeEntry(pDep);
            addTask(prepareDependencyTask(swapped, providerName, level));
        }
    }

    // Can be judged only now, because the file name comes with the version.
    if (isLocalyInstalled(pDep)) {
        removeEntry(pDep);
        return;
    }
    for (const auto& next : getDependenciesForVersion(pDep->version, providerName))
        addTask(prepareDependencyTask(next, providerName, level - 1));
}

// Asks for the project's details and fills them into the entry's pack. The pack is shared, so the
// entry in the list shows them as well. Gives null when the API offers no job.
Task::Ptr GetModDependenciesTask::getProjectInfoTask(std::shared_ptr<PackDependency> pDep)
{
    const ResourceProvider provider = pDep->pack->provider;
    auto [job, response] = api(provider).getProject(pDep->pack->addonId.toString(), true);
    if (!job)
        return {};

    const QPointer<GetModDependenciesTask> self(this);
    // The handler holds the entry and the response, which keeps both alive until the answer has
    // been read.
    connect(job.get(), &Task::succeeded, this, [self, pDep, provider, response] {
        if (!self)
            return;
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(*response, &parseError);
        if (parseError.error != QJsonParseError::NoError) {
            // An entry whose project cannot be read is taken out of the result rather than kept
            // half filled.
            self->removePack(pDep->pack->addonId);
            qWarning().noquote() << "Error while parsing JSON response for mod info at" << parseError.offset
                                 << "reason:" << parseError.errorString();
            qDebug().noquote() << *response;
            return;
        }
        try {
            QJsonObject object = Json::requireObject(document, QStringLiteral("Document"));
            // Flame wraps the project in a "data" object; the other answer is the project itself.
            if (provider == ResourceProvider::Flame)
                object = Json::requireIsType<QJsonObject>(object, QStringLiteral("data"));
            self->api(provider).loadIndexedPack(*pDep->pack, object);
        } catch (const Json::JsonException& e) {
            self->removePack(pDep->pack->addonId);
            qDebug().noquote() << document.toJson();
            qWarning().noquote() << "Error while reading mod info:" << e.cause();
        }
    });
    return job;
}

// Drops every entry with this project id. The callers pass a reference into an entry's own pack,
// so they must hold that entry while the list lets go of it.
void GetModDependenciesTask::removePack(const QVariant& addonId)
{
    m_pack_dependencies.removeIf([&addonId](const std::shared_ptr<PackDependency>& entry) {
        const QVariant& id = entry->pack->addonId;
        // An empty id stands for the entries that have no project id either.
        if (addonId.toString().isEmpty())
            return id.toString().isEmpty();
        return ModPlatform::sameId(id, addonId);
    });
}

// Compares pointers, so just this entry goes, even if another one has the same project id.
void GetModDependenciesTask::removeEntry(const std::shared_ptr<PackDependency>& pDep)
{
    m_pack_dependencies.removeAll(pDep);
}

bool GetModDependenciesTask::isLocalyInstalled(std::shared_ptr<PackDependency> pDep)
{
    const QString fileName = pDep->version.fileName;
    // Without a file name there is nothing to fetch, so the entry is treated as one that is not
    // needed.
    if (fileName.isEmpty())
        return true;
    // Numbers count in this comparison: the same mod in another version is not taken for
    // installed.
    const bool chosen = std::any_of(m_selected.cbegin(), m_selected.cend(), [&](const std::shared_ptr<PackDependency>& selected) {
        return selected && !selected->version.fileName.isEmpty() && laxCompare(selected->version.fileName, fileName);
    });
    if (chosen)
        return true;
    const bool installed = std::any_of(m_mods_file_names.cbegin(), m_mods_file_names.cend(), [&](const QString& installedName) {
        return !installedName.isEmpty() && laxCompare(installedName, fileName);
    });
    if (installed)
        return true;
    // The entry is in this list itself and must not match its own name; entries of the same
    // project are passed over too. What remains is the same file offered under another project id.
    return std::any_of(m_pack_dependencies.cbegin(), m_pack_dependencies.cend(), [&](const std::shared_ptr<PackDependency>& other) {
        return other != pDep && !ModPlatform::sameId(other->pack->addonId, pDep->pack->addonId) && !other->version.fileName.isEmpty() &&
               laxCompare(other->version.fileName, fileName);
    });
}

// A hint, not a verdict: numbers are ignored, so "my-mod-1.2.jar" matches an installed
// "my-mod-1.3.jar". The entry is kept either way.
bool GetModDependenciesTask::maybeInstalled(std::shared_ptr<PackDependency> pDep)
{
    const QString fileName = pDep->version.fileName;
    return std::any_of(m_mods_file_names.cbegin(), m_mods_file_names.cend(),
                       [&](const QString& installedName) { return !installedName.isEmpty() && laxCompare(installedName, fileName, true); });
}

QHash<QString, GetModDependenciesTask::PackDependencyExtraInfo> GetModDependenciesTask::getExtraInfo()
{
    QHash<QString, PackDependencyExtraInfo> result;
    // Selected mods and found dependencies are examined together, since either can be required by
    // the other kind.
    const QList<std::shared_ptr<PackDependency>> all = m_selected + m_pack_dependencies;
    for (const auto& entry : all) {
        if (!entry || !entry->pack)
            continue;
        PackDependencyExtraInfo info;
        info.maybeInstalled = maybeInstalled(entry);
        const bool modrinth = entry->pack->provider == ResourceProvider::Modrinth;
        // Goes over the whole list again for each entry, looking for those of the same provider
        // that require it.
        for (const auto& other : all) {
            if (!other || !other->pack || other->pack->provider != entry->pack->provider)
                continue;
            const bool needs = std::any_of(other->version.dependencies.cbegin(), other->version.dependencies.cend(),
                                           [&](const ModPlatform::Dependency& dependency) {
                                               if (dependency.type != ModPlatform::DependencyType::REQUIRED)
                                                   return false;
                                               // The same rule as in the search: a Modrinth
                                               // dependency without a project is matched by the
                                               // version's id.
                                               if (modrinth && dependency.addonId.toString().isEmpty())
                                                   return ModPlatform::sameId(QVariant(dependency.version), entry->version.fileId);
                                               return ModPlatform::sameId(dependency.addonId, entry->pack->addonId);
                                           });
            if (needs)
                info.requiredBy.append(other->pack->name);
        }
        // Keyed by the project id as text, so look entries up with addonId.toString().
        result.insert(entry->pack->addonId.toString(), info);
    }
    return result;
}
