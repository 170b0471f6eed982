/*
 * Builds CurseForge request addresses, wraps requests into network jobs that the caller starts,
 * and turns the answers into the program's own pack, version and category records. A file list
 * takes two steps: getVersionsURL or getDependencyURL gives the first page's address, and
 * remainingPageURLs derives the other pages from what that page says about itself. Requests by id
 * list share postIds, while descriptions and changelogs all end in readTextAnswer, which expects a
 * string under "data". No state is kept between calls: each answer lands in a buffer that is
 * shared with its job and has content only after the request has run.
 */
#include "flame/FlameAPI.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <bit>

#include "ApiDownload.h"
#include "ApiUpload.h"
#include "ApplicationServices.h"
#include "BuildConfig.h"
#include "Json.h"
#include "NetJob.h"
#include "flame/FlameModIndex.h"
#include "modplatform/OptionalRequest.h"

namespace {

// Text rather than a number because query items are pairs of strings; the search and the category
// request both send it.
const QString kGameId = QStringLiteral("432");

using ModPlatform::ModLoaderType;

// Counts the set bits, so an empty set gives false just as Forge and Fabric together do. Callers
// need this before they cast the flags back to one ModLoaderType, as a combined value matches no
// case of getMappedModLoader.
bool hasSingleFlag(ModPlatform::ModLoaderTypes loaders)
{
    return std::popcount(static_cast<unsigned>(loaders.toInt())) == 1;
}

}  // namespace

// Asked anew for each address, so the application's services decide the base while they exist and
// the built-in one serves otherwise. The paths added to it begin with "/".
QString FlameAPI::baseUrl()
{
    auto* services = Tarvel::services();
    return services ? services->flameApiBaseUrl() : BuildConfig.flameApiBaseUrl;
}

// The number goes out as classId in searches and category requests. A type without a case of its
// own gets 6, so a new resource type needs a case here or it will be searched for under that
// class.
int FlameAPI::getClassId(ModPlatform::ResourceType type)
{
    using ModPlatform::ResourceType;
    switch (type) {
        case ResourceType::ResourcePack:
            return 12;
        case ResourceType::ShaderPack:
            return 6552;
        case ResourceType::Modpack:
            return 4471;
        case ResourceType::DataPack:
            return 6945;
        default:
            return 6;
    }
}

// Takes one loader, not a set of flags. 0 means that the loader has no number here, as with
// DataPack; callers that build a filter have to keep such loaders out.
int FlameAPI::getMappedModLoader(ModPlatform::ModLoaderType loader)
{
    switch (loader) {
        case ModLoaderType::NeoForge:
            return 6;
        case ModLoaderType::Forge:
            return 1;
        case ModLoaderType::Cauldron:
            return 2;
        case ModLoaderType::LiteLoader:
            return 3;
        case ModLoaderType::Fabric:
            return 4;
        case ModLoaderType::Quilt:
            return 5;
        default:
            return 0;
    }
}

// The number of the chosen entry is what getSearchURL sends as sortField, so it must stay
// CurseForge's own and not follow the position in this list. Only the last text of an entry is
// translated.
QList<ResourceAPI::SortingMethod> FlameAPI::getSortingMethods() const
{
    return {
        {1, QStringLiteral("Featured"), QCoreApplication::translate("QObject", "Sort by Featured")},
        {2, QStringLiteral("Popularity"), QCoreApplication::translate("QObject", "Sort by Popularity")},
        {3, QStringLiteral("LastUpdated"), QCoreApplication::translate("QObject", "Sort by Last Updated")},
        {4, QStringLiteral("Name"), QCoreApplication::translate("QObject", "Sort by Name")},
        {5, QStringLiteral("Author"), QCoreApplication::translate("QObject", "Sort by Author")},
        {6, QStringLiteral("TotalDownloads"), QCoreApplication::translate("QObject", "Sort by Downloads")},
        {7, QStringLiteral("Category"), QCoreApplication::translate("QObject", "Sort by Category")},
        {8, QStringLiteral("GameVersion"), QCoreApplication::translate("QObject", "Sort by Game Version")},
    };
}

std::optional<QString> FlameAPI::getSearchURL(const SearchArgs& args) const
{
    QList<std::pair<QString, QString>> query;
    query.append({QStringLiteral("gameId"), kGameId});
    query.append({QStringLiteral("classId"), QString::number(getClassId(args.type))});
    // The offset counts entries, not pages: with 25 entries to a page, the second page starts at
    // 25.
    query.append({QStringLiteral("index"), QString::number(args.offset)});
    query.append({QStringLiteral("pageSize"), QStringLiteral("25")});
    if (args.search)
        query.append({QStringLiteral("searchFilter"), *args.search});
    if (args.sorting)
        query.append({QStringLiteral("sortField"), QString::number(args.sorting->index)});
    query.append({QStringLiteral("sortOrder"), QStringLiteral("desc")});
    // DataPack is masked out first, so a search for data packs alone carries no loader filter. For
    // Forge and Fabric together the loop collects 1 and 4 and the filter reads [1,4].
    if (args.loaders && (*args.loaders & ~ModPlatform::ModLoaderTypes(ModLoaderType::DataPack))) {
        QStringList ids;
        for (ModLoaderType loader : {ModLoaderType::NeoForge, ModLoaderType::Forge, ModLoaderType::Fabric, ModLoaderType::Quilt}) {
            if (args.loaders->testFlag(loader))
                ids.append(QString::number(getMappedModLoader(loader)));
        }
        query.append({QStringLiteral("modLoaderTypes"), QLatin1Char('[') + ids.join(QLatin1Char(',')) + QLatin1Char(']')});
    }
    if (args.categoryIds && !args.categoryIds->isEmpty())
        query.append({QStringLiteral("categoryIds"), QLatin1Char('[') + args.categoryIds->join(QLatin1Char(',')) + QLatin1Char(']')});
    // One game version is sent even when the caller gives several: the first of the list decides
    // what is found.
    if (args.versions && !args.versions->isEmpty())
        query.append({QStringLiteral("gameVersion"), args.versions->first().toString()});
    return addressWithQuery(baseUrl() + QStringLiteral("/mods/search"), query);
}

std::optional<QString> FlameAPI::getInfoURL(const QString& addonId) const
{
    return baseUrl() + QStringLiteral("/mods/") + pathSegment(addonId);
}

// Asks for 10000 files in one page. The server may send fewer, which is why the caller passes the
// first answer on to remainingPageURLs.
std::optional<QString> FlameAPI::getVersionsURL(const VersionSearchArgs& args) const
{
    QList<std::pair<QString, QString>> query = {{QStringLiteral("pageSize"), QStringLiteral("10000")}};
    if (args.gameVersions && !args.gameVersions->isEmpty())
        query.append({QStringLiteral("gameVersion"), args.gameVersions->first().toString()});
    // The filter holds a single loader, so with two or more it is left out and the answer also has
    // files of other loaders, which the caller must sort out. DataPack is excluded by name because
    // it is a single flag too and would be sent as 0.
    if (args.loaders && *args.loaders != ModPlatform::ModLoaderTypes(ModLoaderType::DataPack) && hasSingleFlag(*args.loaders))
        query.append(
            {QStringLiteral("modLoaderType"), QString::number(getMappedModLoader(static_cast<ModLoaderType>(args.loaders->toInt())))});
    return addressWithQuery(baseUrl() + QStringLiteral("/mods/") + pathSegment(args.pack->addonId.toString()) + QStringLiteral("/files"),
                            query);
}

// The same file list as getVersionsURL, but for the project of a dependency and always bound to
// one game version. With several loaders the loader filter is dropped here as well.
std::optional<QString> FlameAPI::getDependencyURL(const DependencySearchArgs& args) const
{
    QList<std::pair<QString, QString>> query = {
        {QStringLiteral("pageSize"), QStringLiteral("10000")},
        {QStringLiteral("gameVersion"), args.gameVersion.toString()},
    };
    if (hasSingleFlag(args.loader))
        query.append(
            {QStringLiteral("modLoaderType"), QString::number(getMappedModLoader(static_cast<ModLoaderType>(args.loader.toInt())))});
    return addressWithQuery(
        baseUrl() + QStringLiteral("/mods/") + pathSegment(args.dependency.addonId.toString()) + QStringLiteral("/files"), query);
}

// Works out the addresses of the pages after the first. With a resultCount of 50 and a totalCount
// of 120 the offsets are 50 and 100, each asking for 50 entries. An answer that cannot be parsed
// or has no pagination gives an empty list, so the caller goes on with the first page alone.
QStringList FlameAPI::remainingPageURLs(const QString& firstPageUrl, const QByteArray& firstPage) const
{
    const QJsonDocument document = QJsonDocument::fromJson(firstPage);
    const QJsonObject pagination = document.object().value(QStringLiteral("pagination")).toObject();
    if (pagination.isEmpty())
        return {};
    // The page size CurseForge really used is what it sent; further pages ask for that much.
    const int index = pagination.value(QStringLiteral("index")).toInt(-1);
    const int step = pagination.value(QStringLiteral("resultCount")).toInt(0);
    const int total = std::min(pagination.value(QStringLiteral("totalCount")).toInt(0), kMaxListedEntries);
    // Only a first page can be continued from. A step of zero would keep the loop below from
    // advancing, and a step that reaches the total means that everything has come already.
    if (index != 0 || step <= 0 || step >= total)
        return {};

    QStringList urls;
    // The first page counts towards kMaxPages, hence one less here. At 50 entries a page the two
    // limits meet: offsets 50 to 9950 are 199 addresses, 200 pages with the first.
    for (int offset = step; offset < total && urls.size() < kMaxPages - 1; offset += step) {
        QUrl url(firstPageUrl);
        // Starting from the first address keeps its other filters, such as the game version, so
        // that all pages belong to the same list. The query stays fully encoded from reading to
        // writing, so an escaped "&" inside a value cannot turn into a separator.
        QUrlQuery query(url.query(QUrl::FullyEncoded));
        query.removeAllQueryItems(QStringLiteral("index"));
        query.removeAllQueryItems(QStringLiteral("pageSize"));
        query.addQueryItem(QStringLiteral("index"), QString::number(offset));
        query.addQueryItem(QStringLiteral("pageSize"), QString::number(step));
        url.setQuery(query.query(QUrl::FullyEncoded));
        urls.append(url.toString(QUrl::FullyEncoded));
    }
    return urls;
}

// Sends the ids as an array of strings under the given member name. The job is returned unstarted,
// and the buffer beside it is to be read after the job succeeded.
ResourceAPI::JobAndBuffer FlameAPI::postIds(const QString& jobName, const QString& path, const QString& member, const QStringList& ids)
{
    auto netJob = makeShared<NetJob>(jobName, network());
    QJsonObject body;
    body.insert(member, QJsonArray::fromStringList(ids));
    const QByteArray bodyText = QJsonDocument(body).toJson(QJsonDocument::Indented);
    // A query sent as a POST for its long list of ids: asking again changes nothing.
    auto [upload, response] = Net::ApiUpload::makeByteArray(QUrl(baseUrl() + path), bodyText, Net::Resend::Safe);
    netJob->addNetAction(upload);
    // The handler keeps a copy of the body for the log. It does not capture the shared job
    // pointer, since a job that owned itself through its own connection would never be freed.
    QObject::connect(netJob.get(), &Task::failed, netJob.get(), [bodyText] { qDebug().noquote() << bodyText; });
    return {netJob, response};
}

ResourceAPI::JobAndBuffer FlameAPI::getProjects(const QStringList& addonIds) const
{
    return postIds(QStringLiteral("Flame::GetProjects"), QStringLiteral("/mods"), QStringLiteral("modIds"), addonIds);
}

ResourceAPI::JobAndBuffer FlameAPI::getFiles(const QStringList& fileIds) const
{
    return postIds(QStringLiteral("Flame::GetFiles"), QStringLiteral("/mods/files"), QStringLiteral("fileIds"), fileIds);
}

ResourceAPI::JobAndBuffer FlameAPI::getFile(const QString& addonId, const QString& fileId) const
{
    auto netJob = makeShared<NetJob>(QStringLiteral("Flame::GetFile"), network());
    const QString address = baseUrl() + QStringLiteral("/mods/") + pathSegment(addonId) + QStringLiteral("/files/") + pathSegment(fileId);
    auto [download, response] = Net::ApiDownload::makeByteArray(QUrl(address), Net::Resend::Safe);
    netJob->addNetAction(download);
    QObject::connect(netJob.get(), &Task::failed, netJob.get(),
                     [addonId, fileId] { qDebug().noquote() << "Flame API file failure" << addonId << fileId; });
    return {netJob, response};
}

// Fingerprints travel as decimal strings inside the JSON array, not as JSON numbers. The order of
// the list is kept and duplicates are sent as they are.
ResourceAPI::JobAndBuffer FlameAPI::matchFingerprints(const QList<uint>& fingerprints) const
{
    QStringList texts;
    texts.reserve(fingerprints.size());
    for (uint fingerprint : fingerprints)
        texts.append(QString::number(fingerprint));
    auto netJob = makeShared<NetJob>(QStringLiteral("Flame::MatchFingerprints"), network());
    QJsonObject body;
    body.insert(QStringLiteral("fingerprints"), QJsonArray::fromStringList(texts));
    // A query (a POST for its long list): asking again changes nothing.
    auto [upload, response] = Net::ApiUpload::makeByteArray(QUrl(baseUrl() + QStringLiteral("/fingerprints")),
                                                            QJsonDocument(body).toJson(QJsonDocument::Indented), Net::Resend::Safe);
    netJob->addNetAction(upload);
    return {netJob, response};
}

ResourceAPI::JobAndBuffer FlameAPI::getCategories(ModPlatform::ResourceType type)
{
    auto netJob = makeShared<NetJob>(QStringLiteral("Flame::GetCategories"), network());
    const QString address =
        addressWithQuery(baseUrl() + QStringLiteral("/categories"),
                         {{QStringLiteral("gameId"), kGameId}, {QStringLiteral("classId"), QString::number(getClassId(type))}});
    auto [download, response] = Net::ApiDownload::makeByteArray(QUrl(address), Net::Resend::Safe);
    netJob->addNetAction(download);
    // In the background, as Modrinth's: no retry box when the categories cannot be had.
    netJob->setAskRetry(false);
    QObject::connect(netJob.get(), &Task::failed, netJob.get(),
                     [](const QString& reason) { qDebug().noquote() << "Flame failed to get categories:" << reason; });
    return {netJob, response};
}

// Each entry needs a whole number as id and a string as name. The first entry that breaks this
// throws out of the loop, so later ones are not read even if they are well formed.
QList<ModPlatform::Category> FlameAPI::loadModCategories(const QByteArray& response)
{
    const auto document = parseAnswer(response, QStringLiteral("Error while parsing JSON response from categories"));
    if (!document)
        return {};

    QList<ModPlatform::Category> categories;
    try {
        const QJsonObject object = Json::requireObject(*document, QStringLiteral("Document"));
        for (const QJsonValue& value : Json::requireIsType<QJsonArray>(object, QStringLiteral("data"))) {
            const QJsonObject category = Json::requireIsType<QJsonObject>(value, QStringLiteral("Value"));
            const int id = Json::requireIsType<int>(category, QStringLiteral("id"));
            // The id becomes text because getSearchURL joins the chosen category ids as strings.
            categories.append({Json::requireIsType<QString>(category, QStringLiteral("name")), QString::number(id)});
        }
    } catch (const Json::JsonException& e) {
        qCritical().noquote() << e.cause();
        qDebug().noquote() << document->toJson();
    }
    return categories;
}

// A missing member, a null or a number under "data" gives an empty text, just like an answer that
// is not JSON. Callers therefore cannot tell an empty changelog from an unreadable one.
QString FlameAPI::readTextAnswer(const QByteArray& response, const QString& requestName)
{
    const auto document = parseAnswer(response, QStringLiteral("Error while parsing JSON response from %1").arg(requestName));
    if (!document)
        return {};
    const QJsonValue data = document->object().value(QStringLiteral("data"));
    return data.isString() ? data.toString() : QString();
}

Task::Ptr FlameAPI::getText(const QString& jobName, const QString& path, std::function<void(const QString&)> done) const
{
    auto netJob = makeShared<NetJob>(jobName, network());
    auto [download, response] = Net::ApiDownload::makeByteArray(QUrl(baseUrl() + path), Net::Resend::Safe);
    netJob->addNetAction(download);
    // The handler shares ownership of the answer buffer, so the bytes are still there when the job
    // succeeds. The job name doubles as the request name in a parse error.
    QObject::connect(netJob.get(), &Task::succeeded, netJob.get(), [response, jobName, done] {
        if (done)
            done(readTextAnswer(*response, jobName));
    });
    QObject::connect(netJob.get(), &Task::failed, netJob.get(), [done] {
        if (done)
            done(QString());
    });
    return netJob;
}

Task::Ptr FlameAPI::getModDescription(int projectId, std::function<void(const QString&)> done) const
{
    return getText(QStringLiteral("Flame::ModDescription"), QStringLiteral("/mods/%1/description").arg(projectId), std::move(done));
}

Task::Ptr FlameAPI::getModFileChangelog(int projectId, int fileId, std::function<void(const QString&)> done) const
{
    return getText(QStringLiteral("Flame::FileChangelog"), QStringLiteral("/mods/%1/files/%2/changelog").arg(projectId).arg(fileId),
                   std::move(done));
}

// Adds the request without starting the job. A failed request does not call done, unlike in
// getModFileChangelog, so the caller's text simply stays as it was.
void FlameAPI::addModFileChangelog(NetJob& job, int projectId, int fileId, std::function<void(const QString&)> done) const
{
    auto [download, response] = Net::ApiDownload::makeByteArray(
        QUrl(baseUrl() + QStringLiteral("/mods/%1/files/%2/changelog").arg(projectId).arg(fileId)), Net::Resend::Safe);
    // A plain pointer is enough, because the job is also the context of the connection and the
    // handler is gone once the job is. A shared pointer would tie the job to a request that it
    // holds itself.
    NetJob* jobPointer = &job;
    QObject::connect(download.get(), &Task::succeeded, &job, [jobPointer, response = response, done] {
        // Takes the bytes out of the buffer, so that a job with many changelogs does not hold each
        // raw answer beside its decoded text.
        const QString text = readTextAnswer(std::exchange(*response, QByteArray()), QStringLiteral("Flame::FileChangelog"));
        // Counts the decoded text at two bytes per QChar: 1000 characters take 2000 bytes of the
        // job's allowance. When keep refuses, done is not called.
        if (done && jobPointer->heldAnswers().keep(qint64(text.size()) * qint64(sizeof(QChar))))
            done(text);
    });
    job.addNetAction(download);
}

// Returns the step that fills in the body, to be called after the job has run. An id that is not a
// whole number adds no request and gives an empty function, which the caller must test before
// calling.
std::function<void(ModPlatform::IndexedPack&)> FlameAPI::addExtraInfoRequests(NetJob& job, const QString& addonId) const
{
    bool isNumber = false;
    const int projectId = addonId.toInt(&isNumber);
    if (!isNumber)
        return {};
    auto [download, response] =
        Net::ApiDownload::makeByteArray(QUrl(baseUrl() + QStringLiteral("/mods/%1/description").arg(projectId)), Net::Resend::Safe);
    // Run beside the job's requests rather than as one of them, but held under the job's one bound.
    download->addValidator(job.heldAnswers().validator(response));
    auto optional = makeShared<OptionalRequest>(download, network());
    job.addTask(optional);
    // Held weakly, so the returned function does not prolong the life of the request. If the
    // request is gone or was not answered, the body is set to an empty text.
    const std::weak_ptr<OptionalRequest> weakOptional = optional;
    return [response, weakOptional](ModPlatform::IndexedPack& pack) {
        const auto request = weakOptional.lock();
        pack.body = request && request->answered() ? readTextAnswer(*response, QStringLiteral("Flame::ModDescription")) : QString();
    };
}

void FlameAPI::loadIndexedPack(ModPlatform::IndexedPack& pack, const QJsonObject& object) const
{
    FlameMod::loadIndexedPack(pack, object);
}

// For texture packs an empty version stands for "not suitable", and callers have to drop it. A
// file listed for 1.5.2 and 1.7.10 is kept because one old version is enough; one listed for
// 1.7.10 alone is not.
ModPlatform::IndexedVersion FlameAPI::loadIndexedPackVersion(const QJsonObject& object, ModPlatform::ResourceType type) const
{
    auto file = FlameMod::loadIndexedPackVersion(object);
    if (type != ModPlatform::ResourceType::TexturePack)
        return file;
    // Texture packs are the format of game versions up to 1.6; later files are resource packs.
    const Version lastTexturePackVersion(QStringLiteral("1.6"));
    const bool forOldGame = std::any_of(file.gameVersions.cbegin(), file.gameVersions.cend(),
                                        [&](const QString& gameVersion) { return Version(gameVersion) <= lastTexturePackVersion; });
    return forOldGame ? file : ModPlatform::IndexedVersion();
}

QJsonArray FlameAPI::documentToArray(const QJsonDocument& document) const
{
    return document.object().value(QStringLiteral("data")).toArray();
}

// Reads nothing from the object: the links are expected in the pack already. One link out of the
// three is enough to mark the extra data as loaded, and with none the flag keeps its value.
void FlameAPI::loadExtraPackInfo(ModPlatform::IndexedPack& pack, const QJsonObject&) const
{
    if (!pack.issuesUrl.isEmpty() || !pack.sourceUrl.isEmpty() || !pack.wikiUrl.isEmpty())
        pack.extraDataLoaded = true;
}
