/*
 * Carries the request flows that the platform classes share. An operation asks the subclass for an
 * address, builds a NetJob around the download and connects handlers that parse the buffers, hand
 * the JSON to the subclass's readers and report through the callbacks. Handlers hold the buffers
 * by shared pointer and use the job as their context, so they last as long as the job does. Lists
 * of versions go through addPagedDownload, which adds the later pages to the running job, and the
 * results are read only once the whole job has succeeded.
 */
#include "modplatform/ResourceAPI.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonParseError>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>

#include "ApiDownload.h"
#include "ApplicationServices.h"
#include "Json.h"
#include "NetJob.h"
#include "StringUtils.h"

namespace {

const QString kApiLabel = QStringLiteral("External resource API");

QString invalidData(const QString& detail)
{
    return QCoreApplication::translate("ResourceAPI", "Invalid data returned from the API: %1").arg(detail);
}

// Reports a failed job through on_fail, and an aborted one through on_abort when withAbort is set.
// on_fail is called unchecked and so has to be set, while on_abort may be empty.
template <typename T>
void connectFailureAndAbort(const Task::Ptr& job, const ResourceAPI::Callback<T>& callbacks, bool withAbort)
{
    // A strong pointer captured here would sit in a connection the job itself owns, and the job
    // would never be freed.
    const std::weak_ptr<Task> weakJob = job;
    QObject::connect(job.get(), &Task::failed, job.get(), [weakJob, callbacks](const QString& reason) {
        // Stays -1 when the job is gone, is no NetJob or lists no failed request.
        int code = -1;
        if (const auto held = weakJob.lock()) {
            if (auto* netJob = qobject_cast<NetJob*>(held.get())) {
                const auto failedActions = netJob->getFailedActions();
                if (!failedActions.isEmpty())
                    code = failedActions.first()->replyStatusCode();
            }
        }
        callbacks.on_fail(reason, code);
    });
    if (withAbort) {
        QObject::connect(job.get(), &Task::aborted, job.get(), [callbacks] {
            if (callbacks.on_abort)
                callbacks.on_abort();
        });
    }
}

void sortNewestFirst(QList<ModPlatform::IndexedVersion>& versions)
{
    // Versions with equal dates come out in no particular order, as std::sort is not stable.
    std::sort(versions.begin(), versions.end(), [](const auto& a, const auto& b) { return a.date > b.date; });
}

}  // namespace

// Tells a syntax error from a good document by the parser's error code, so an empty body counts as
// an error while an empty array or object is a valid answer. What the JSON contains is left to the
// readers.
std::optional<QJsonDocument> ResourceAPI::parseAnswer(const QByteArray& data, const QString& context, QString* error)
{
    QJsonParseError parseError;
    QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error == QJsonParseError::NoError)
        return document;
    qWarning().noquote() << context << "at" << parseError.offset << "reason:" << parseError.errorString();
    qWarning().noquote() << data;
    if (error)
        *error = parseError.errorString();
    return std::nullopt;
}

QNetworkAccessManager* ResourceAPI::network()
{
    auto* services = Tarvel::services();
    return services ? services->network() : nullptr;
}

// Encodes the slash as well: an id "a/b" becomes "a%2Fb" instead of two path segments.
QString ResourceAPI::pathSegment(const QString& id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QString ResourceAPI::addressWithQuery(const QString& address, const QList<std::pair<QString, QString>>& items)
{
    QUrl url(address);
    // Starts from the query the address already has, so its items are kept in front of the new
    // ones.
    QUrlQuery query(url);
    // Encoded before it is added, because QUrlQuery leaves a plus sign as it is and servers
    // commonly read that as a space: "a+b" goes out as "a%2Bb". Keys are added as they are, so
    // they must be plain words.
    for (const auto& [key, value] : items)
        query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

// The default for a platform that sends its lists whole: no further pages, so addPagedDownload
// stays with the first.
QStringList ResourceAPI::remainingPageURLs(const QString&, const QByteArray&) const
{
    return {};
}

// An empty function tells getProjectInfo that there is nothing to complete.
std::function<void(ModPlatform::IndexedPack&)> ResourceAPI::addExtraInfoRequests(NetJob&, const QString&) const
{
    return {};
}

QString ResourceAPI::mapMCVersionToModrinth(const Version& version) const
{
    QString text = version.toString();
    // Has to come before the general replacement below, which would turn the text into
    // "1.20-Pre-Release-1" and leave nothing for this pattern to match.
    if (text.contains(QLatin1String(" Pre-Release ")))
        text.replace(QLatin1String(" Pre-Release "), QLatin1String("-pre"));
    text.replace(QLatin1Char(' '), QLatin1Char('-'));
    return text;
}

// Returns a list that is still growing: it holds one buffer now and gains the later pages while
// the job runs. Read it only after the job has succeeded.
ResourceAPI::Buffers ResourceAPI::addPagedDownload(NetJob& job, const QString& url) const
{
    auto buffers = std::make_shared<QList<std::shared_ptr<QByteArray>>>();
    // Every page is held until the last has come: together they stay under the job's one bound.
    job.setTooLargeReason(QCoreApplication::translate("ResourceAPI", "The list at %1 is too large: its pages go past %2.")
                              .arg(QUrl(url).host(), StringUtils::humanReadableFileSize(double(NetJob::kHeldAnswersLimit), false, 0)));
    auto [first, firstBuffer] = Net::ApiDownload::makeByteArray(QUrl(url), Net::Resend::Safe);
    buffers->append(firstBuffer);

    // Runs before the job hears of the first page's end, so the pages added here still belong to it.
    auto pagesAdded = std::make_shared<bool>(false);
    NetJob* jobPointer = &job;
    // The handler holds the job as a bare pointer, which is enough because the job is also the
    // connection's context: once it is destroyed, the handler no longer runs.
    QObject::connect(first.get(), &Task::succeeded, &job, [this, url, firstBuffer, buffers, jobPointer, pagesAdded] {
        // Should the first page report success again, its followers are not added a second time.
        if (*pagesAdded)
            return;
        *pagesAdded = true;
        for (const QString& next : remainingPageURLs(url, *firstBuffer)) {
            auto [page, pageBuffer] = Net::ApiDownload::makeByteArray(QUrl(next), Net::Resend::Safe);
            // A page the job refuses gets no buffer in the list, since a buffer that is never
            // filled would later be read as malformed JSON and fail the whole result.
            if (!jobPointer->addNetAction(page))
                break;
            buffers->append(pageBuffer);
        }
    });
    // Added after the connection above, because Qt calls slots in the order they were connected
    // and the new pages must be in the job before it learns that the first one is done.
    job.addNetAction(first);
    return buffers;
}

// Accepts both shapes of a list, an object with the array under "data" and a bare array. One
// element that is not an object throws, which gives up the page rather than skipping the element.
QList<QJsonObject> ResourceAPI::versionObjects(const QJsonDocument& page)
{
    QJsonArray array;
    if (page.isObject())
        array = Json::requireIsType<QJsonArray>(page.object(), QStringLiteral("data"));
    else
        array = Json::requireArray(page, QStringLiteral("Document"));
    QList<QJsonObject> objects;
    objects.reserve(array.size());
    for (const QJsonValue& value : array)
        objects.append(Json::requireIsType<QJsonObject>(value, QStringLiteral("Value")));
    return objects;
}

// Without an address it calls on_fail before returning the null job, so the caller hears of the
// failure even though there is nothing to start.
Task::Ptr ResourceAPI::searchProjects(SearchArgs&& args, Callback<QList<ModPlatform::IndexedPack::Ptr>>&& callbacks) const
{
    const auto url = getSearchURL(args);
    if (!url) {
        callbacks.on_fail(QStringLiteral("Failed to create search URL"), -1);
        return {};
    }

    auto netJob = makeShared<NetJob>(QStringLiteral("%1::Search").arg(kApiLabel), network());
    auto [download, response] = Net::ApiDownload::makeByteArray(QUrl(*url), Net::Resend::Safe);
    netJob->addNetAction(download);

    QObject::connect(netJob.get(), &Task::succeeded, netJob.get(), [this, response, callbacks] {
        QString error;
        const auto document = parseAnswer(*response, QStringLiteral("Error while parsing JSON response from %1").arg(kApiLabel), &error);
        if (!document) {
            callbacks.on_fail(error, -1);
            return;
        }
        QList<ModPlatform::IndexedPack::Ptr> packs;
        for (const QJsonValue& value : documentToArray(*document)) {
            auto pack = std::make_shared<ModPlatform::IndexedPack>();
            // Caught per entry: one malformed project is logged and left out, and the rest of the
            // results still reach the user.
            try {
                loadIndexedPack(*pack, Json::requireIsType<QJsonObject>(value, QStringLiteral("Value")));
                packs.append(pack);
            } catch (const Json::JsonException& e) {
                qWarning().noquote() << "Error while loading resource from " + kApiLabel + ": " + e.cause();
            }
        }
        callbacks.on_succeed(packs);
    });
    connectFailureAndAbort(netJob, callbacks, true);
    return netJob;
}

// Needs a non-null args.pack, whose name labels the job and whose id stands in for a missing one.
// Without an address it returns a null job and calls nothing back, so the caller has to check the
// result.
Task::Ptr ResourceAPI::getProjectVersions(VersionSearchArgs&& args, Callback<QList<ModPlatform::IndexedVersion>>&& callbacks) const
{
    const auto url = getVersionsURL(args);
    if (!url)
        return {};

    auto netJob = makeShared<NetJob>(QStringLiteral("%1::Versions").arg(args.pack->name), network());
    const Buffers pages = addPagedDownload(*netJob, *url);

    // Nothing is reported until the last page has been read, so one bad page fails the list as a
    // whole and no partial list gets out.
    QObject::connect(netJob.get(), &Task::succeeded, netJob.get(), [this, pages, args, callbacks] {
        QList<ModPlatform::IndexedVersion> versions;
        QSet<QString> seen;
        for (const auto& page : *pages) {
            QString error;
            const auto document = parseAnswer(*page, QStringLiteral("Error while parsing JSON response for getting versions"), &error);
            if (!document) {
                callbacks.on_fail(invalidData(error), -1);
                return;
            }
            try {
                for (const QJsonObject& object : versionObjects(*document)) {
                    auto version = loadIndexedPackVersion(object, args.resourceType);
                    // Answers may leave out the project's id; the version then takes that of the
                    // project it was asked for.
                    if (!version.addonId.isValid())
                        version.addonId = args.pack->addonId;
                    if (!version.fileId.isValid() || version.downloadUrl.isEmpty())
                        continue;
                    // Pages fetched one after the other can overlap when the list changed in between.
                    if (pages->size() > 1) {
                        // The copy met first is kept. With ids 7, 8 on one page and 8, 9 on the
                        // next, the result has 7, 8 and 9 once each.
                        const QString key = version.fileId.toString();
                        if (seen.contains(key))
                            continue;
                        seen.insert(key);
                    }
                    versions.append(version);
                }
            } catch (const Json::JsonException& e) {
                qDebug().noquote() << document->toJson();
                qWarning().noquote() << "Error while reading" << kApiLabel << "resource version:" << e.cause();
                callbacks.on_fail(invalidData(e.cause()), -1);
                return;
            }
        }
        sortNewestFirst(versions);
        callbacks.on_succeed(versions);
    });
    connectFailureAndAbort(netJob, callbacks, true);
    return netJob;
}

ResourceAPI::JobAndBuffer ResourceAPI::getProject(const QString& addonId, bool doRetries) const
{
    const auto url = getInfoURL(addonId);
    if (!url)
        return {};

    auto netJob = makeShared<NetJob>(QStringLiteral("%1::GetProject").arg(addonId), network());
    auto [download, response] = Net::ApiDownload::makeByteArray(QUrl(*url), Net::Resend::Safe);
    netJob->addNetAction(download);
    // Decides whether the user is asked to retry after a failure; getProjectInfo passes its own
    // doRetries through to here.
    netJob->setAskRetry(doRetries);
    return {netJob, response};
}

// Builds on getProject and fills the caller's own pack object, so other holders of that pointer
// see the new details too.
Task::Ptr ResourceAPI::getProjectInfo(ProjectInfoArgs&& args, Callback<ModPlatform::IndexedPack::Ptr>&& callbacks, bool doRetries) const
{
    const QString addonId = args.pack->addonId.toString();
    auto [job, response] = getProject(addonId, doRetries);
    if (!job)
        return {};

    std::function<void(ModPlatform::IndexedPack&)> completeExtraInfo;
    // getProject is virtual and promises only a Task, so the extra requests are added only if it
    // really is a NetJob. This happens before the job is handed out, so they are in it when it
    // starts.
    if (auto* netJob = qobject_cast<NetJob*>(job.get()))
        completeExtraInfo = addExtraInfoRequests(*netJob, addonId);

    QObject::connect(job.get(), &Task::succeeded, job.get(), [this, response, args, callbacks, completeExtraInfo] {
        QString error;
        const auto document = parseAnswer(*response, QStringLiteral("Error while parsing JSON response for mod info"), &error);
        if (!document) {
            callbacks.on_fail(invalidData(error), -1);
            return;
        }
        // Filled on a copy, so that a failed read leaves the shared project as it was.
        ModPlatform::IndexedPack filled = *args.pack;
        try {
            QJsonObject object = Json::requireObject(*document, QStringLiteral("Document"));
            // Some answers wrap the project in "data", others are the project itself.
            if (object.contains(QStringLiteral("data")))
                object = Json::requireIsType<QJsonObject>(object, QStringLiteral("data"));
            loadIndexedPack(filled, object);
            loadExtraPackInfo(filled, object);
            // Runs last, on top of what the project's own answer filled in, and inside the try
            // block so that a JsonException from it also leaves the shared pack alone.
            if (completeExtraInfo)
                completeExtraInfo(filled);
        } catch (const Json::JsonException& e) {
            qDebug().noquote() << document->toJson();
            qWarning().noquote() << "Error while reading" << kApiLabel << "resource info:" << e.cause();
            callbacks.on_fail(invalidData(e.cause()), -1);
            return;
        }
        *args.pack = filled;
        // The captured args are const inside this lambda, while on_succeed takes a non-const
        // reference, so it gets a local copy of the pointer.
        auto pack = args.pack;
        callbacks.on_succeed(pack);
    });
    connectFailureAndAbort(job, callbacks, true);
    return job;
}

Task::Ptr ResourceAPI::getDependencyVersion(DependencySearchArgs&& args, Callback<ModPlatform::IndexedVersion>&& callbacks) const
{
    const auto url = getDependencyURL(args);
    if (!url)
        return {};

    auto netJob = makeShared<NetJob>(QStringLiteral("%1::Dependency").arg(args.dependency.addonId.toString()), network());
    // An exact version is one object, not a list, so it has no pages.
    Buffers pages;
    // An empty version means any version that fits, which calls for a list. The platform's
    // getDependencyURL must choose its address by the same test, or the answer has the wrong shape
    // for the reader below.
    if (args.dependency.version.isEmpty()) {
        pages = addPagedDownload(*netJob, *url);
    } else {
        auto [download, response] = Net::ApiDownload::makeByteArray(QUrl(*url), Net::Resend::Safe);
        netJob->addNetAction(download);
        pages = std::make_shared<QList<std::shared_ptr<QByteArray>>>(QList<std::shared_ptr<QByteArray>>{response});
    }

    QObject::connect(netJob.get(), &Task::succeeded, netJob.get(), [this, pages, args, callbacks] {
        QList<ModPlatform::IndexedVersion> versions;
        for (const auto& page : *pages) {
            QString error;
            const auto document =
                parseAnswer(*page, QStringLiteral("Error while parsing JSON response for getting dependency version"), &error);
            if (!document) {
                callbacks.on_fail(invalidData(error), -1);
                return;
            }
            try {
                QList<QJsonObject> objects;
                // The object of an exact version is the version itself and has no "data" list to
                // unwrap.
                if (!args.dependency.version.isEmpty() && document->isObject())
                    objects.append(document->object());
                else
                    objects = versionObjects(*document);
                for (const QJsonObject& object : objects) {
                    auto version = loadIndexedPackVersion(object, ModPlatform::ResourceType::Mod);
                    if (!version.addonId.isValid())
                        version.addonId = args.dependency.addonId;
                    if (!version.fileId.isValid())
                        continue;
                    // A version that names no loader passes. One for Fabric and Quilt fits a
                    // request for Quilt, as the flags share a bit; one for Forge alone does not.
                    // Exact versions go through the same test.
                    if (version.loaders && !(version.loaders & args.loader))
                        continue;
                    versions.append(version);
                }
            } catch (const Json::JsonException& e) {
                qDebug().noquote() << document->toJson();
                qWarning().noquote() << "Error while reading" << kApiLabel << "dependency version:" << e.cause();
                callbacks.on_fail(invalidData(e.cause()), -1);
                return;
            }
        }
        sortNewestFirst(versions);
        // Overlapping pages need no duplicate check here, since only the newest version is used.
        // With nothing left, a default record is a success that means no match.
        ModPlatform::IndexedVersion best = versions.isEmpty() ? ModPlatform::IndexedVersion() : versions.first();
        callbacks.on_succeed(best);
    });
    connectFailureAndAbort(netJob, callbacks, false);
    return netJob;
}
