/*
 * Finds newer Modrinth versions of installed files by the digests of those files. executeTask
 * collects the digests, from metadata or by hashing, and checkNextLoader then drives a cycle:
 * getUpdateModsForLoader sends one request, checkVersionsResponse records the answers and hands
 * control back to checkNextLoader. Two members carry the cycle: m_resourcesByHash holds the
 * digests still open, m_loaderIndex the next entry of m_loaders. An answered digest is erased, so
 * an earlier loader takes precedence over a later one. checkNextLoader and checkVersionsResponse
 * test isRunning first, because a job can still report after the check has ended.
 */
#include "modrinth/ModrinthCheckUpdate.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include "ApiUpload.h"
#include "ConcurrentTask.h"
#include "Hasher.h"
#include "Json.h"
#include "NetJob.h"
#include "content/Resource.h"
#include "modplatform/PlatformServices.h"
#include "modrinth/ModrinthAPI.h"
#include "modrinth/ModrinthPackIndex.h"

using ModPlatform::ModLoaderType;

namespace {

// The order in which loaders are named to Modrinth; it has no Cauldron.
const QList<ModLoaderType> kRequestLoaderOrder = {
    ModLoaderType::NeoForge,     ModLoaderType::Forge,    ModLoaderType::Fabric, ModLoaderType::Quilt,
    ModLoaderType::LiteLoader,   ModLoaderType::DataPack, ModLoaderType::Babric, ModLoaderType::BTA,
    ModLoaderType::LegacyFabric, ModLoaderType::Ornithe,  ModLoaderType::Rift,
};

}  // namespace

// m_givenLoaderCount is taken while m_loaders still holds just the caller's list, before the body
// appends to it. An empty list stays empty, and the check then sends a single request that names
// no loader. With Fabric given and files recorded for Fabric and Quilt, Fabric is masked out of
// the recorded set and the list becomes Fabric, Quilt, so Fabric is not asked for twice.
ModrinthCheckUpdate::ModrinthCheckUpdate(QList<Resource*>& resources,
                                         QList<Version>& gameVersions,
                                         QList<ModPlatform::ModLoaderType> loaders,
                                         ResourceFolderModel* folderModel)
    : CheckUpdateTask(resources, gameVersions, std::move(loaders), folderModel),
      m_hashType(ModPlatform::ProviderCapabilities::hashType(ModPlatform::ResourceProvider::Modrinth).first()),
      m_givenLoaderCount(m_loaders.size())
{
    setAbortable(true);
    if (m_loaders.isEmpty())
        return;
    // Loaders the installed files were made for come after the given ones.
    ModPlatform::ModLoaderTypes recorded;
    for (Resource* resource : std::as_const(m_resources)) {
        if (resource && resource->metadata())
            recorded |= resource->metadata()->loaders;
    }
    for (ModLoaderType given : std::as_const(m_loaders))
        recorded &= ~ModPlatform::ModLoaderTypes(given);
    m_loaders.append(ModPlatform::modLoaderTypesToList(recorded));
}

bool ModrinthCheckUpdate::abort()
{
    // The local copy keeps the job alive while emitAborted runs its listeners, whatever they do to
    // this task.
    const Task::Ptr job = m_job;
    // Ended first, so that what the aborted job reports finds the check over.
    if (isRunning())
        emitAborted();
    if (job && job->isRunning())
        job->abort();
    return true;
}

void ModrinthCheckUpdate::step()
{
    setProgress(++m_steps, m_totalSteps);
}

void ModrinthCheckUpdate::addHash(const QString& hash, Resource* resource)
{
    // A QPointer turns null when its resource is deleted, which can happen while a job runs, so
    // whoever reads the list has to test the entries.
    m_resourcesByHash[hash].append(QPointer<Resource>(resource));
}

void ModrinthCheckUpdate::executeTask()
{
    setStatus(tr("Preparing resources for Modrinth..."));
    // Two steps per loader, one for sending and one for parsing, and one over: three loaders give
    // 7, the single request without a loader gives 3. A failed request skips its parsing step, so
    // the count may end below the total.
    m_totalSteps = m_loaders.isEmpty() ? 3 : 2 * m_loaders.size() + 1;
    setProgress(0, m_totalSteps);

    auto hashing = makeShared<ConcurrentTask>(QStringLiteral("MakeModrinthHashesTask"), PlatformServices::concurrentTasks());
    bool hashingNeeded = false;
    for (Resource* resource : std::as_const(m_resources)) {
        // A resource without metadata has no project to tie an answer to; it is passed over
        // without a checkFailed.
        if (!resource || !resource->metadata())
            continue;
        const auto meta = resource->metadata();
        // A recorded digest spares reading the file, provided it was made with the algorithm the
        // request names. Lower case lets records that differ in case share one key; the keys are
        // later looked up in the answer by exact text.
        if (meta->hashFormat == m_hashType && !meta->hash.isEmpty()) {
            addHash(meta->hash.toLower(), resource);
            continue;
        }
        auto hasher = Hashing::createHasher(resource->fileinfo().absoluteFilePath(), ModPlatform::ResourceProvider::Modrinth);
        if (!hasher) {
            Q_EMIT checkFailed(resource, tr("Failed to generate hash"));
            continue;
        }
        const QPointer<Resource> guarded(resource);
        connect(hasher.get(), &Hashing::Hasher::resultsReady, this, [this, guarded](const QString& hash) {
            if (guarded)
                addHash(hash, guarded);
        });
        connect(hasher.get(), &Task::failed, this, [this, guarded](const QString&) {
            // That file goes unchecked, and is told so; the others carry on.
            if (guarded && isRunning())
                Q_EMIT checkFailed(guarded, tr("Failed to generate hash"));
        });
        hashing->addTask(hasher);
        hashingNeeded = true;
    }

    // Without a hasher there is no job to report its end, so the cycle is started from here.
    if (!hashingNeeded) {
        checkNextLoader();
        return;
    }
    // Connected to finished, not succeeded: one unreadable file must not keep the other digests
    // from being asked about.
    connect(hashing.get(), &Task::finished, this, &ModrinthCheckUpdate::checkNextLoader);
    m_job = hashing;
    hashing->start();
}

void ModrinthCheckUpdate::checkNextLoader()
{
    if (!isRunning())
        return;
    // Nothing is open: the digests were all answered, or no resource gave one.
    if (m_resourcesByHash.isEmpty()) {
        emitSucceeded();
        return;
    }
    if (m_loaderIndex < m_loaders.size()) {
        getUpdateModsForLoader(ModPlatform::ModLoaderTypes(m_loaders.at(m_loaderIndex)), m_loaderIndex > m_givenLoaderCount);
        return;
    }
    // Index 0 means the request without a loader is still to be sent. getUpdateModsForLoader
    // raises the index to 1, so the next pass falls through to the final report.
    if (m_loaders.isEmpty() && m_loaderIndex == 0) {
        getUpdateModsForLoader();
        return;
    }

    // A request that failed leaves these unknown, not without a version.
    const QString reason = m_requestFailure.isEmpty() ? QString() : tr("Could not check for updates on Modrinth: %1").arg(m_requestFailure);
    for (auto it = m_resourcesByHash.cbegin(); it != m_resourcesByHash.cend(); ++it) {
        for (const QPointer<Resource>& resource : it.value()) {
            if (resource)
                Q_EMIT checkFailed(resource, reason.isEmpty() ? noVersionReason(*resource) : reason);
        }
    }
    // One failed request makes the check end as failed, while files merely without a version do
    // not. It counts just when digests are left over: if another loader answered them all, the
    // empty map has already ended the check as a success.
    if (reason.isEmpty())
        emitSucceeded();
    else
        emitFailed(reason);
}

void ModrinthCheckUpdate::getUpdateModsForLoader(std::optional<ModPlatform::ModLoaderTypes> loader, bool forceModLoaderCheck)
{
    // Raised before anything can return, so that the way back into checkNextLoader, direct or
    // through a callback, meets the following loader and the cycle comes to an end.
    ++m_loaderIndex;
    setStatus(tr("Waiting for the API response from Modrinth..."));
    step();

    QStringList hashes;
    for (auto it = m_resourcesByHash.cbegin(); it != m_resourcesByHash.cend(); ++it) {
        // In a forced check a digest is asked about if at least one of its files is recorded for
        // this loader; otherwise each open digest goes into the request.
        bool wanted = !(forceModLoaderCheck && loader);
        for (const QPointer<Resource>& resource : it.value()) {
            if (!wanted && resource && resource->metadata() && (resource->metadata()->loaders & *loader))
                wanted = true;
        }
        if (wanted)
            hashes.append(it.key());
    }
    if (hashes.isEmpty()) {
        checkNextLoader();
        return;
    }

    QJsonObject body;
    body.insert(QStringLiteral("hashes"), QJsonArray::fromStringList(hashes));
    body.insert(QStringLiteral("algorithm"), m_hashType);
    if (loader) {
        QStringList names;
        for (ModLoaderType type : kRequestLoaderOrder) {
            if (loader->testFlag(type))
                names.append(ModPlatform::getModLoaderAsString(type));
        }
        Json::writeStringList(body, QStringLiteral("loaders"), names);
    }
    QStringList gameVersions;
    ModrinthAPI api;
    for (const Version& version : std::as_const(m_gameVersions))
        gameVersions.append(api.mapMCVersionToModrinth(version));
    Json::writeStringList(body, QStringLiteral("game_versions"), gameVersions);

    auto job = makeShared<NetJob>(QStringLiteral("Modrinth::GetLatestVersions"), PlatformServices::network());
    // A query (a POST for its long list): asking again changes nothing.
    auto [upload, response] = Net::ApiUpload::makeByteArray(QUrl(ModrinthAPI::baseUrl() + QStringLiteral("/version_files/update")),
                                                            QJsonDocument(body).toJson(QJsonDocument::Indented), Net::Resend::Safe);
    job->addNetAction(upload);
    // The lambda holds its own shared pointer, which keeps the buffer alive until the answer is
    // read.
    connect(job.get(), &Task::succeeded, this, [this, response = response, loader] { checkVersionsResponse(response, loader); });
    connect(job.get(), &Task::failed, this, [this](const QString& reason) {
        if (!isRunning())
            return;
        // The loader counts as tried; what stays unanswered is reported at the end.
        m_requestFailure = reason;
        checkNextLoader();
    });
    m_job = job;
    job->start();
}

void ModrinthCheckUpdate::checkVersionsResponse(const std::shared_ptr<QByteArray>& response,
                                                std::optional<ModPlatform::ModLoaderTypes> loader)
{
    if (!isRunning())
        return;
    setStatus(tr("Parsing the API response from Modrinth..."));
    step();

    QJsonParseError parseError;
    // An unreadable answer ends the whole check, unlike a failed request, after which the next
    // loader is still tried.
    const QJsonDocument document = QJsonDocument::fromJson(*response, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qWarning().noquote() << "Error while parsing JSON response from ModrinthCheckUpdate at" << parseError.offset
                             << "reason:" << parseError.errorString();
        qWarning().noquote() << *response;
        emitFailed(parseError.errorString());
        return;
    }

    QString hint;
    if (loader && *loader) {
        const auto loaders = ModPlatform::modLoaderTypesToList(*loader);
        if (!loaders.isEmpty())
            hint = ModPlatform::getModLoaderAsString(loaders.first());
    }

    const QJsonObject answer = document.object();
    try {
        // The loop erases while it walks: erase returns the next position, and the branches that
        // keep an entry step on themselves. A kept entry is open to the next loader.
        for (auto it = m_resourcesByHash.begin(); it != m_resourcesByHash.end();) {
            const QString hash = it.key();
            // A missing key and a null both turn into an empty object here, so either reads as no
            // version for this loader.
            const QJsonObject object = answer.value(hash).toObject();
            if (object.isEmpty()) {
                for (const QPointer<Resource>& resource : it.value())
                    qDebug().noquote() << "Mod" << (resource ? resource->name() : QString()) << "got an empty response. Hash:" << hash;
                ++it;
                continue;
            }

            const ModPlatform::IndexedVersion version = Modrinth::loadIndexedPackVersion(object, m_hashType, hint);
            if (version.downloadUrl.isEmpty()) {
                qCritical().noquote() << "Modrinth mod without download url!" << version.fileName;
                ++it;
                continue;
            }

            // A file chosen by name for the loader is the one meant for it, primary or not.
            const bool chosenFile = version.primary || (!hint.isEmpty() && version.fileName.contains(hint));
            for (const QPointer<Resource>& resource : it.value()) {
                if (!resource || !resource->metadata())
                    continue;
                const auto meta = resource->metadata();
                auto pack = std::make_shared<ModPlatform::IndexedPack>();
                pack->name = resource->name();
                pack->slug = meta->slug;
                pack->addonId = meta->projectId;
                pack->provider = ModPlatform::ResourceProvider::Modrinth;

                const bool notInstalled = resource->status() == ResourceStatus::NOT_INSTALLED;
                // A resource that is not installed is offered the version whatever its digest; an
                // installed one needs both a file chosen for it and a difference from what it has.
                if (notInstalled || (chosenFile && differsFromInstalled(*meta, hash, m_hashType, version))) {
                    Update update;
                    update.name = pack->name;
                    update.old_hash = hash;
                    update.old_version = oldVersionText(*resource);
                    update.new_version = version.versionNumber;
                    update.new_version_type = version.releaseType;
                    update.changelog = version.changelog;
                    update.provider = ModPlatform::ResourceProvider::Modrinth;
                    update.download = makeShared<ResourceDownloadTask>(pack, version, m_folderModel, true, QStringLiteral("update"));
                    update.enabled = resource->enabled();
                    m_updates.append(update);
                }
                // Recorded for an up-to-date file as well, so the list covers the answered
                // resources and not just the updated ones.
                m_dependencies.append(std::make_shared<GetModDependenciesTask::PackDependency>(pack, version));
            }
            // Erased even when no update came of it: a file found up to date for one loader must
            // not be offered the version of a later one.
            it = m_resourcesByHash.erase(it);
        }
    } catch (const Json::JsonException& e) {
        // Updates recorded before the fault stay in m_updates, but no further loader is asked.
        emitFailed(e.cause() + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        return;
    }
    checkNextLoader();
}
