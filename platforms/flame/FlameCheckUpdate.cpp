/*
 * Checks installed resources against CurseForge in up to three network stages, run one after
 * another with m_job holding the current one. The first fetches the file list of each resource,
 * picks the best file and sorts the resource into updates, blocked files or failures. The second
 * fetches the changelogs of the updates, and the third the project pages of files that have no
 * download address, so that the user gets a link. Every stage starts by testing isRunning(), since
 * an abort may have ended the task meanwhile. The task ends in finish(), which reports what is
 * still open; m_reported keeps a resource from being reported twice.
 */
#include "flame/FlameCheckUpdate.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QUrl>
#include <algorithm>

#include "ApiDownload.h"
#include "Json.h"
#include "StringUtils.h"
#include "content/Resource.h"
#include "flame/FlameModIndex.h"
#include "modplatform/PlatformServices.h"

using ModPlatform::IndexedVersion;
using ModPlatform::ModLoaderType;

namespace {

// A page of the project's site, offered to the user as a link; anything but the web is dropped.
QUrl webLink(const QString& address)
{
    const QUrl url(address);
    // An address without a scheme or host is dropped too. Callers see an empty QUrl and must test
    // for it before adding to the path.
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) || url.host().isEmpty())
        return {};
    return url;
}

}  // namespace

FlameCheckUpdate::FlameCheckUpdate(QList<Resource*>& resources,
                                   QList<Version>& gameVersions,
                                   QList<ModPlatform::ModLoaderType> loaders,
                                   ResourceFolderModel* folderModel)
    : CheckUpdateTask(resources, gameVersions, std::move(loaders), folderModel)
{
    setAbortable(true);
}

// Picks the file to offer, by loader first and by date second. The wanted loaders are tried in
// their order, then those in fallback, then files that name no loader; an older file for the first
// wanted loader therefore beats a newer one for the second. No value comes back when none of these
// has a file.
std::optional<IndexedVersion> FlameCheckUpdate::getLatestVersion(const QList<IndexedVersion>& versions,
                                                                 const QList<ModLoaderType>& loaders,
                                                                 ModPlatform::ModLoaderTypes fallback)
{
    // Without wanted loaders the date alone decides, and fallback is not looked at. Of two files
    // with the same date the earlier in the list stays.
    if (loaders.isEmpty()) {
        std::optional<IndexedVersion> newest;
        for (const IndexedVersion& version : versions) {
            if (!newest || version.date > newest->date)
                newest = version;
        }
        return newest;
    }

    // Key for files that name no loader. Loader flags are set bits, so none of them is 0.
    constexpr int noLoader = 0;
    QHash<int, IndexedVersion> best;
    for (const IndexedVersion& version : versions) {
        // A file made for several loaders competes under each of them, so one file can be the best
        // of both Fabric and Quilt.
        QList<int> keys;
        for (ModLoaderType loader : ModPlatform::modLoaderTypesToList(version.loaders))
            keys.append(int(loader));
        if (keys.isEmpty())
            keys.append(noLoader);
        for (int key : keys) {
            const auto it = best.constFind(key);
            if (it == best.constEnd() || version.date > it->date)
                best.insert(key, version);
        }
    }

    QList<int> preference;
    for (ModLoaderType loader : loaders)
        preference.append(int(loader));
    for (ModLoaderType loader : ModPlatform::modLoaderTypesToList(fallback))
        preference.append(int(loader));
    // Comes last, so that a file without a loader is taken only when no preferred loader has one,
    // apart from the case in the loop below.
    preference.append(noLoader);

    for (int key : preference) {
        const auto it = best.constFind(key);
        if (it == best.constEnd())
            continue;
        // When the files know just one loader besides "none", a newer file without a loader wins:
        // with a Fabric file from March and an untagged one from May, the May file is returned.
        // Once a second loader such as Forge appears among the files, the Fabric file is kept, as
        // the size is then 3.
        if (key != noLoader && best.size() == 2 && best.contains(noLoader) && best.value(noLoader).date > it->date)
            return best.value(noLoader);
        return *it;
    }
    return std::nullopt;
}

// The task is marked as aborted before the job is stopped. The job's finished signal then finds
// isRunning() false, and versionsFetched, collectBlockedMods or finish return without starting
// another stage or ending the task a second time.
bool FlameCheckUpdate::abort()
{
    // A copy of its own keeps the job alive through the signal, whose receivers may let go of this
    // task's data.
    const Task::Ptr job = m_job;
    if (isRunning())
        emitAborted();
    if (job && job->isRunning())
        job->abort();
    return true;
}

// Notes a failure without stopping the check: the other resources go on, and finish() turns the
// noted reason into the result of the whole task. The last reason noted is the one shown.
void FlameCheckUpdate::lookupFailed(Resource* resource, const QString& reason)
{
    // Set before the test below, so the task still ends as failed when the resource has been
    // deleted or was reported earlier.
    m_lookupFailure = reason;
    if (!resource || m_reported.contains(resource))
        return;
    m_reported.append(resource);
    Q_EMIT checkFailed(resource, reason);
}

void FlameCheckUpdate::executeTask()
{
    setStatus(tr("Preparing resources for CurseForge..."));

    auto job = makeShared<NetJob>(tr("Get latest versions"), PlatformServices::network());
    job->setTooLargeReason(tr("What CurseForge answers about the resources is too large: it goes past %1 at once.")
                               .arg(StringUtils::humanReadableFileSize(double(NetJob::kHeldAnswersLimit), false, 0)));
    // What the changelogs of all updates hold stays under this job's one bound; past it the updates
    // are offered without the rest of them.
    m_changelogs = makeShared<NetJob>(QStringLiteral("Flame::FileChangelogs"), PlatformServices::network());
    // Bound to finished rather than succeeded: one failed list must not discard the updates found
    // in the others.
    connect(job.get(), &Task::finished, this, &FlameCheckUpdate::versionsFetched);
    connect(job.get(), &Task::progress, this, &Task::setProgress);
    connect(job.get(), &Task::stepProgress, this, &FlameCheckUpdate::propagateStepProgress);
    connect(job.get(), &Task::details, this, &Task::setDetails);

    NetJob* jobPointer = job.get();
    for (Resource* resource : std::as_const(m_resources)) {
        if (!resource || !resource->metadata())
            continue;
        // The resource may be deleted while its requests are under way, so the handlers hold a
        // guarded pointer that turns null.
        const QPointer<Resource> guarded(resource);
        auto pack = std::make_shared<ModPlatform::IndexedPack>();
        pack->addonId = resource->metadata()->projectId.toString();
        if (pack->addonId.toString().isEmpty()) {
            lookupFailed(resource, tr("The metadata of '%1' names no CurseForge project.").arg(resource->name()));
            continue;
        }
        ResourceAPI::VersionSearchArgs args;
        args.pack = pack;
        // Loaders are left unset on purpose of the choice that follows: getLatestVersion needs the
        // files of all loaders to fall back on. Of the game versions, getVersionsURL sends the
        // first.
        args.gameVersions = m_gameVersions;
        const auto url = m_flame.getVersionsURL(args);
        if (!url)
            continue;

        // CurseForge hands out no more files per request than its own page size; the rest follows,
        // ahead of the resources still waiting, so that few lists are open at once. The pages of a
        // resource are held until the last has come and dropped once read; all the pages held stay
        // under the job's one bound.
        auto pages = std::make_shared<Pages>();
        // Counts the pages still to come and starts at 1 for the first. For a list of three pages
        // it rises to 3 when the first arrives and falls to 0 with the last.
        auto open = std::make_shared<int>(1);
        const QPointer<FlameCheckUpdate> self(this);
        // Runs once per page that came, and reads the list when the counter reaches 0. A failed
        // page never calls it, so an incomplete list is not judged and cannot pass an older file
        // off as the latest.
        auto pageArrived = [self, guarded, pages, open] {
            if (--*open != 0)
                return;
            if (self)
                self->getLatestVersionCallback(guarded, *pages);
            // Empties the buffers through the shared pointers, which frees the text although the
            // requests and m_lookups still refer to the buffers.
            for (const auto& page : std::as_const(*pages))
                *page = QByteArray();
        };
        auto [first, firstBuffer] = Net::ApiDownload::makeByteArray(QUrl(*url), Net::Resend::Safe);
        pages->append(firstBuffer);
        connect(first.get(), &Task::succeeded, this, [self, jobPointer, url = *url, firstBuffer, pages, open, guarded, pageArrived] {
            if (!self)
                return;
            QList<Net::NetRequest::Ptr> following;
            for (const QString& next : self->m_flame.remainingPageURLs(url, *firstBuffer)) {
                auto [page, pageBuffer] = Net::ApiDownload::makeByteArray(QUrl(next), Net::Resend::Safe);
                pages->append(pageBuffer);
                // Raised for each further page before the first page is counted off below. The
                // other order would bring the counter to 0 early and read the list with one page.
                ++*open;
                self->m_requestOwners.insert(page.get(), guarded);
                connect(page.get(), &Task::succeeded, self.data(), pageArrived);
                following.append(page);
            }
            // Past the job's count nothing of them is asked for: the check fails as too large.
            if (!jobPointer->addNetActionsFirst(following))
                return;
            pageArrived();
        });
        // Lets versionsFetched trace a failed request back to its resource. Further pages are
        // entered in the same way.
        m_requestOwners.insert(first.get(), guarded);
        m_lookups.append({guarded, pages, open});
        job->addNetAction(first);
    }

    // Set before the start, so that abort() and versionsFetched find the job even if it ends at
    // once.
    m_job = job;
    job->start();
}

// Joins the pages of one resource and decides what becomes of it. One unreadable page fails the
// whole resource, because the newest file could be on that page.
void FlameCheckUpdate::getLatestVersionCallback(Resource* resource, const Pages& pages)
{
    if (!isRunning() || !resource || !resource->metadata())
        return;
    const auto meta = resource->metadata();
    const QString unreadable = tr("Could not read the answer of CurseForge about '%1'.").arg(resource->name());

    QJsonArray files;
    // The pages lie in the order in which they were requested, not in which they arrived, so files
    // of equal date are always compared in the same order.
    for (const auto& page : pages) {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(*page, &parseError);
        if (parseError.error != QJsonParseError::NoError) {
            qWarning().noquote() << "Error while parsing JSON response from latest mod version at" << parseError.offset
                                 << "reason:" << parseError.errorString();
            qWarning().noquote() << *page;
            lookupFailed(resource, unreadable);
            return;
        }
        try {
            const QJsonObject object = Json::requireObject(document, QStringLiteral("Document"));
            for (const QJsonValue& value : Json::requireIsType<QJsonArray>(object, QStringLiteral("data")))
                files.append(value);
        } catch (const Json::JsonException& e) {
            qCritical() << "Failed to parse response from a version request.";
            qCritical().noquote() << e.cause();
            qDebug().noquote() << document.toJson();
            lookupFailed(resource, unreadable);
            return;
        }
    }

    auto pack = std::make_shared<ModPlatform::IndexedPack>();
    pack->name = resource->name();
    pack->slug = meta->slug;
    pack->addonId = meta->projectId;
    pack->provider = ModPlatform::ResourceProvider::Flame;
    try {
        FlameMod::loadIndexedPackVersions(*pack, files);
    } catch (const Json::JsonException& e) {
        qCritical() << "Failed to parse response from a version request.";
        qCritical().noquote() << e.cause();
        qDebug().noquote() << QJsonDocument(files).toJson();
        lookupFailed(resource, unreadable);
        return;
    }
    // Entries without a file id cannot be compared with the installed file or fetched, so they
    // must be gone before the newest is chosen.
    pack->versions.removeIf([](const IndexedVersion& version) { return !version.fileId.isValid(); });

    const auto latest = getLatestVersion(pack->versions, m_loaders, meta->loaders);
    setStatus(tr("Parsing the API response from CurseForge for '%1'...").arg(resource->name()));
    // Finding no suitable file is reported for the resource but does not set m_lookupFailure, so
    // by itself it does not make the task fail.
    if (!latest || !latest->addonId.isValid()) {
        m_reported.append(resource);
        Q_EMIT checkFailed(resource, noVersionReason(*resource));
        return;
    }

    const bool notInstalled = resource->status() == ResourceStatus::NOT_INSTALLED;
    // A file that only the site hands out; a missing file is fetched by hand as well.
    if (latest->downloadUrl.isEmpty() && (notInstalled || !ModPlatform::sameId(latest->fileId, meta->fileId))) {
        m_blocked.append({QPointer<Resource>(resource), latest->fileId.toString()});
        return;
    }

    // A resource that is not installed is offered whatever its hash says, since there is no file
    // to compare with.
    if (notInstalled || differsFromInstalled(*meta, meta->hash, meta->hashFormat, *latest)) {
        Update update;
        update.name = pack->name;
        update.old_hash = meta->hash;
        update.old_version = oldVersionText(*resource);
        update.new_version = latest->name;
        update.new_version_type = latest->releaseType;
        update.provider = ModPlatform::ResourceProvider::Flame;
        update.download = makeShared<ResourceDownloadTask>(pack, *latest, m_folderModel, true, QStringLiteral("update"));
        update.enabled = resource->enabled();
        m_updates.append(update);

        // The changelog comes later, when further updates may have been appended and the list
        // moved in memory. An index stays right as long as updates are only added at the end; a
        // reference would not.
        const qsizetype index = m_updates.size() - 1;
        const QPointer<FlameCheckUpdate> self(this);
        m_flame.addModFileChangelog(*m_changelogs, latest->addonId.toInt(), latest->fileId.toInt(), [self, index](const QString& text) {
            if (self && index < self->m_updates.size())
                self->m_updates[index].changelog = text;
        });
    }
    // Reached for resources that are up to date as well, as their dependencies count too. Blocked
    // files have returned above and are not entered.
    m_dependencies.append(std::make_shared<GetModDependenciesTask::PackDependency>(pack, *latest));
}

// Ends the first stage: reports the lists that failed, frees what is left of the pages and chooses
// the next stage.
void FlameCheckUpdate::versionsFetched()
{
    if (!isRunning())
        return;
    if (auto* job = qobject_cast<NetJob*>(m_job.get())) {
        // Said once for every resource it left unchecked, however many pages it stopped.
        if (job->failedAsTooLarge()) {
            for (const Lookup& lookup : std::as_const(m_lookups)) {
                // A counter above 0 marks a list that was cut short. Lists read in full before the
                // limit was hit keep their result.
                if (lookup.resource && *lookup.open > 0)
                    lookupFailed(lookup.resource, job->failReason());
            }
        }
        for (Net::NetRequest* request : job->getFailedActions()) {
            const QPointer<Resource> resource = m_requestOwners.value(request);
            // Several failed pages of one resource lead here more than once; lookupFailed reports
            // the first and only renews the reason for the others.
            if (resource)
                lookupFailed(resource,
                             tr("Could not get the files of '%1' from CurseForge: %2").arg(resource->name(), request->failReason()));
        }
    }
    m_requestOwners.clear();
    // The pages of the resources whose lists did not all come.
    for (const Lookup& lookup : std::as_const(m_lookups)) {
        for (const auto& page : std::as_const(*lookup.pages))
            *page = QByteArray();
    }
    m_lookups.clear();

    // The changelogs of the updates come after every file list.
    if (!m_updates.isEmpty()) {
        setStatus(tr("Getting the changelogs from CurseForge..."));
        auto changelogs = m_changelogs;
        // Goes on after finished, so missing changelogs do not hold back the updates, which are
        // then offered with an empty text.
        connect(changelogs.get(), &Task::finished, this, &FlameCheckUpdate::collectBlockedMods);
        m_job = changelogs;
        changelogs->start();
        return;
    }
    collectBlockedMods();
}

// Asks for the project pages of the blocked files in one request. With nothing blocked it goes
// straight to finish().
void FlameCheckUpdate::collectBlockedMods()
{
    if (!isRunning())
        return;
    QHash<QString, Resource*> byId;
    QStringList ids;
    for (const auto& [resource, fileId] : std::as_const(m_blocked)) {
        if (!resource || !resource->metadata())
            continue;
        const QString id = resource->metadata()->projectId.toString();
        // Two resources of the same project ask for it once, and the later one takes the entry in
        // byId. The earlier one gets its report from finish(), without a link.
        if (!byId.contains(id))
            ids.append(id);
        byId.insert(id, resource);
    }
    if (ids.isEmpty()) {
        finish();
        return;
    }

    // A single project has its own request, whose answer holds an object under "data"; the batch
    // answers with an array. readBlockedProjects tells them apart by the size of byId, which
    // equals the number of ids.
    auto [job, response] = ids.size() == 1 ? m_flame.getProject(ids.first(), true) : m_flame.getProjects(ids);
    if (!job) {
        finish();
        return;
    }
    connect(job.get(), &Task::succeeded, this, [this, response = response, byId] {
        if (isRunning())
            readBlockedProjects(*response, byId);
    });
    // Connected for failure too: the project pages only add links, and finish() reports the
    // blocked files without them.
    connect(job.get(), &Task::finished, this, &FlameCheckUpdate::finish);
    connect(job.get(), &Task::progress, this, &Task::setProgress);
    connect(job.get(), &Task::stepProgress, this, &FlameCheckUpdate::propagateStepProgress);
    connect(job.get(), &Task::details, this, &Task::setDetails);
    m_job = job;
    job->start();
}

// Reports each blocked file with a link to its download page. An unreadable answer just returns,
// which leaves all of them to finish().
void FlameCheckUpdate::readBlockedProjects(const QByteArray& response, const QHash<QString, Resource*>& byId)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(response, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qWarning().noquote() << "Error while parsing JSON response from Flame projects task at" << parseError.offset
                             << "reason:" << parseError.errorString();
        qWarning().noquote() << response;
        return;
    }

    QList<QJsonValue> entries;
    try {
        const QJsonObject object = Json::requireObject(document, QStringLiteral("Document"));
        if (byId.size() == 1)
            entries.append(Json::requireIsType<QJsonObject>(object, QStringLiteral("data")));
        else
            for (const QJsonValue& value : Json::requireIsType<QJsonArray>(object, QStringLiteral("data")))
                entries.append(value);
    } catch (const Json::JsonException& e) {
        qDebug().noquote() << e.cause();
        qDebug().noquote() << document.toJson();
        return;
    }

    for (const QJsonValue& value : std::as_const(entries)) {
        QString id;
        // Caught per entry, so that one malformed project does not cost the others their links.
        try {
            const QJsonObject entry = Json::requireIsType<QJsonObject>(value, QStringLiteral("Value"));
            id = QString::number(Json::requireIsType<int>(entry, QStringLiteral("id")));
            Resource* resource = byId.value(id);
            if (!resource || m_reported.contains(resource))
                continue;
            setStatus(tr("Parsing API response from CurseForge for '%1'...").arg(resource->name()));
            ModPlatform::IndexedPack pack;
            FlameMod::loadIndexedPack(pack, entry);
            QString fileId;
            for (const auto& [blocked, blockedFile] : std::as_const(m_blocked)) {
                if (blocked == resource)
                    fileId = blockedFile;
            }
            QUrl link = webLink(pack.websiteUrl);
            // For file 1234 the path of the project page is extended by "/download/1234". A page
            // address that webLink refused stays empty, and the report goes out without a link.
            if (!link.isEmpty())
                link = QUrl(link.toString() + QStringLiteral("/download/") + QString::fromLatin1(QUrl::toPercentEncoding(fileId)));
            m_reported.append(resource);
            Q_EMIT checkFailed(resource, tr("Resource has a new update available, but is not downloadable using CurseForge."), link);
        } catch (const Json::JsonException& e) {
            qDebug().noquote() << e.cause();
            qDebug().noquote() << document.toJson();
        }
    }
}

// Single exit of a check that was not aborted. Blocked files alone do not make it fail; a noted
// lookup failure does, although the updates found until then remain in m_updates.
void FlameCheckUpdate::finish()
{
    if (!isRunning())
        return;
    // Files that must be fetched by hand are told so, also when their project page did not come.
    for (const auto& [resource, fileId] : std::as_const(m_blocked)) {
        if (resource && !m_reported.contains(resource.data())) {
            m_reported.append(resource.data());
            Q_EMIT checkFailed(resource, tr("Resource has a new update available, but is not downloadable using CurseForge."));
        }
    }
    if (m_lookupFailure.isEmpty())
        emitSucceeded();
    else
        emitFailed(tr("Some resources could not be checked on CurseForge: %1").arg(m_lookupFailure));
}
