/*
 * Supplies the Modrinth side of the flows in ResourceAPI: it builds the addresses they fetch and
 * passes the answers to the readers in the Modrinth namespace. Lists inside an address are sent as
 * compact JSON arrays, which addressWithQuery then percent-encodes. Bulk lookups and the category
 * list return an unstarted job with its raw buffer and leave the parsing to the caller. Game
 * versions are translated to Modrinth's spelling on the way out and can be translated back with
 * mapMCVersionFromModrinth.
 */
#include "modrinth/ModrinthAPI.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include "ApiDownload.h"
#include "ApiUpload.h"
#include "ApplicationServices.h"
#include "BuildConfig.h"
#include "Json.h"
#include "NetJob.h"
#include "modrinth/ModrinthPackIndex.h"

namespace {

using ModPlatform::ModLoaderType;

// The order in which loaders are written into Modrinth addresses. Cauldron is not among them:
// Modrinth has no such loader.
const QList<ModLoaderType> kModrinthLoaderOrder = {
    ModLoaderType::NeoForge,     ModLoaderType::Forge,    ModLoaderType::Fabric, ModLoaderType::Quilt,
    ModLoaderType::LiteLoader,   ModLoaderType::DataPack, ModLoaderType::Babric, ModLoaderType::BTA,
    ModLoaderType::LegacyFabric, ModLoaderType::Ornithe,  ModLoaderType::Rift,
};

// Gives the word Modrinth uses for a resource type in its search facets, or nothing for a type
// that has none here.
std::optional<QString> projectType(ModPlatform::ResourceType type)
{
    using ModPlatform::ResourceType;
    switch (type) {
        case ResourceType::Mod:
            return QStringLiteral("mod");
        case ResourceType::ResourcePack:
            return QStringLiteral("resourcepack");
        case ResourceType::ShaderPack:
            return QStringLiteral("shader");
        case ResourceType::Modpack:
            return QStringLiteral("modpack");
        case ResourceType::DataPack:
            return QStringLiteral("datapack");
        default:
            return std::nullopt;
    }
}

// Compact, because the result goes into a query, where line breaks and indentation would only
// lengthen the address.
QString compactJson(const QJsonArray& array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// A JSON array of the texts; an empty list gives [""], as the API has always been sent.
QString idArray(const QStringList& ids)
{
    return compactJson(QJsonArray::fromStringList(ids.isEmpty() ? QStringList{QString()} : ids));
}

// One group of alternatives: Modrinth accepts a project that matches at least one facet in a
// group, and requires a match in each group of the search.
QJsonArray group(const QStringList& facets)
{
    return QJsonArray::fromStringList(facets);
}

}  // namespace

// Asked for each address instead of being stored, so a base address changed in the services
// applies from the next request on. The built-in one serves while there are no services.
QString ModrinthAPI::baseUrl()
{
    auto* services = Tarvel::services();
    return services ? services->modrinthApiBaseUrl() : BuildConfig.modrinthApiBaseUrl;
}

// The second value of an entry is what getSearchURL sends as "index", so it must stay Modrinth's
// own word; only the third is translated for display.
QList<ResourceAPI::SortingMethod> ModrinthAPI::getSortingMethods() const
{
    return {
        {1, QStringLiteral("relevance"), QCoreApplication::translate("QObject", "Sort by Relevance")},
        {2, QStringLiteral("downloads"), QCoreApplication::translate("QObject", "Sort by Downloads")},
        {3, QStringLiteral("follows"), QCoreApplication::translate("QObject", "Sort by Follows")},
        {4, QStringLiteral("newest"), QCoreApplication::translate("QObject", "Sort by Newest")},
        {5, QStringLiteral("updated"), QCoreApplication::translate("QObject", "Sort by Last Updated")},
    };
}

// Walks the fixed loader order, so the same flags give the same text whatever order they were set
// in. Loaders missing from that order drop out, and if none remain the result is [""], not an
// empty array.
QString ModrinthAPI::loaderArray(ModPlatform::ModLoaderTypes loaders)
{
    QStringList ids;
    for (ModLoaderType loader : kModrinthLoaderOrder) {
        if (loaders.testFlag(loader))
            ids.append(ModPlatform::getModLoaderAsString(loader));
    }
    return idArray(ids);
}

std::optional<QString> ModrinthAPI::getSearchURL(const SearchArgs& args) const
{
    // True only when Cauldron is the sole loader asked for. Cauldron together with Forge passes,
    // and the loop below then writes Forge alone. Flags that are present but zero mean no loader
    // filter.
    if (args.loaders && *args.loaders && !(*args.loaders & ~ModPlatform::ModLoaderTypes(ModLoaderType::Cauldron))) {
        qWarning() << "Modrinth - or our interface - does not support any the provided mod loaders!";
        return std::nullopt;
    }

    QList<std::pair<QString, QString>> query;
    // Counts projects, not pages: with 25 to a page, offset 50 starts the third page.
    query.append({QStringLiteral("offset"), QString::number(args.offset)});
    query.append({QStringLiteral("limit"), QStringLiteral("25")});
    if (args.search)
        query.append({QStringLiteral("query"), *args.search});
    if (args.sorting)
        query.append({QStringLiteral("index"), args.sorting->name});

    // Groups narrow the search one after the other. Versions 1.20.1 and 1.20 Pre-Release 1 for a
    // mod give [["versions:1.20.1","versions:1.20-pre1"],["project_type:mod"]], which means either
    // version, but only mods.
    QJsonArray facets;
    if (args.loaders && *args.loaders) {
        QStringList loaders;
        for (ModLoaderType loader : kModrinthLoaderOrder) {
            if (args.loaders->testFlag(loader))
                loaders.append(QStringLiteral("categories:") + ModPlatform::getModLoaderAsString(loader));
        }
        facets.append(group(loaders));
    }
    if (args.versions && !args.versions->isEmpty()) {
        QStringList versions;
        for (const Version& version : *args.versions)
            versions.append(QStringLiteral("versions:") + mapMCVersionToModrinth(version));
        facets.append(group(versions));
    }
    if (args.side) {
        switch (*args.side) {
            case ModPlatform::Side::Client:
                // Two groups, so both must hold: the project runs on the client and the server
                // does not need it. One that is required on both sides is left out, while one that
                // is optional on both turns up for Client and for Server.
                facets.append(group({QStringLiteral("client_side:required"), QStringLiteral("client_side:optional")}));
                facets.append(group({QStringLiteral("server_side:optional"), QStringLiteral("server_side:unsupported")}));
                break;
            case ModPlatform::Side::Server:
                facets.append(group({QStringLiteral("server_side:required"), QStringLiteral("server_side:optional")}));
                facets.append(group({QStringLiteral("client_side:optional"), QStringLiteral("client_side:unsupported")}));
                break;
            case ModPlatform::Side::Both:
                // Two groups of one facet each, as a single group of both would also accept
                // projects that only one side requires.
                facets.append(group({QStringLiteral("client_side:required")}));
                facets.append(group({QStringLiteral("server_side:required")}));
                break;
            case ModPlatform::Side::None:
                break;
        }
    }
    // Kept apart from the loader group although both use the "categories:" prefix. Merged, a
    // project with the right category but the wrong loader would match.
    if (args.categoryIds && !args.categoryIds->isEmpty()) {
        QStringList categories;
        for (const QString& id : *args.categoryIds)
            categories.append(QStringLiteral("categories:") + id);
        facets.append(group(categories));
    }
    if (args.openSource)
        facets.append(group({QStringLiteral("open_source:true")}));
    const auto type = projectType(args.type);
    if (!type)
        qWarning() << "Invalid resource type for Modrinth API!";
    facets.append(group({QStringLiteral("project_type:") + type.value_or(QString())}));
    query.append({QStringLiteral("facets"), compactJson(facets)});

    return addressWithQuery(baseUrl() + QStringLiteral("/search"), query);
}

// The id is encoded as one path segment, so its text cannot lead to another address.
std::optional<QString> ModrinthAPI::getInfoURL(const QString& addonId) const
{
    return baseUrl() + QStringLiteral("/project/") + pathSegment(addonId);
}

// Needs a non-null args.pack. The game version and loader filters are sent only when the caller
// set them, so leaving both out asks for the project's whole version list.
std::optional<QString> ModrinthAPI::getVersionsURL(const VersionSearchArgs& args) const
{
    QList<std::pair<QString, QString>> query;
    if (args.gameVersions) {
        QStringList versions;
        for (const Version& version : *args.gameVersions)
            versions.append(mapMCVersionToModrinth(version));
        query.append({QStringLiteral("game_versions"), compactJson(QJsonArray::fromStringList(versions))});
    }
    if (args.loaders)
        query.append({QStringLiteral("loaders"), loaderArray(*args.loaders)});
    query.append({QStringLiteral("include_changelog"), args.includeChangelog ? QStringLiteral("true") : QStringLiteral("false")});
    return addressWithQuery(
        baseUrl() + QStringLiteral("/project/") + pathSegment(args.pack->addonId.toString()) + QStringLiteral("/version"), query);
}

// An exact version has an address of its own, which answers with a single object and takes no game
// version or loader. Otherwise the project's version list is filtered by both.
// getDependencyVersion reads the answer by the same test on the dependency's version, so the two
// must change together.
std::optional<QString> ModrinthAPI::getDependencyURL(const DependencySearchArgs& args) const
{
    if (!args.dependency.version.isEmpty())
        return baseUrl() + QStringLiteral("/version/") + pathSegment(args.dependency.version);

    const QList<std::pair<QString, QString>> query = {
        {QStringLiteral("game_versions"), compactJson(QJsonArray::fromStringList({mapMCVersionToModrinth(args.gameVersion)}))},
        {QStringLiteral("loaders"), loaderArray(args.loader)},
        {QStringLiteral("include_changelog"), args.includeChangelog ? QStringLiteral("true") : QStringLiteral("false")},
    };
    return addressWithQuery(
        baseUrl() + QStringLiteral("/project/") + pathSegment(args.dependency.addonId.toString()) + QStringLiteral("/version"), query);
}

// Fetches several projects with one request. Ids go into the query as a JSON array, for example
// ["a","b"].
ResourceAPI::JobAndBuffer ModrinthAPI::getProjects(const QStringList& addonIds) const
{
    auto netJob = makeShared<NetJob>(QStringLiteral("Modrinth::GetProjects"), network());
    const QString address = addressWithQuery(baseUrl() + QStringLiteral("/projects"), {{QStringLiteral("ids"), idArray(addonIds)}});
    auto [download, response] = Net::ApiDownload::makeByteArray(QUrl(address), Net::Resend::Safe);
    netJob->addNetAction(download);
    return {netJob, response};
}

// Looks up the versions that files belong to by their digests. The body names a single algorithm,
// so the hashes of one call must all be of the kind given in hashFormat.
ResourceAPI::JobAndBuffer ModrinthAPI::currentVersions(const QStringList& hashes, const QString& hashFormat) const
{
    auto netJob = makeShared<NetJob>(QStringLiteral("Modrinth::GetCurrentVersions"), network());
    QJsonObject body;
    body.insert(QStringLiteral("hashes"), QJsonArray::fromStringList(hashes));
    body.insert(QStringLiteral("algorithm"), hashFormat);
    // A query (a POST for its long list): asking again changes nothing.
    auto [upload, response] = Net::ApiUpload::makeByteArray(QUrl(baseUrl() + QStringLiteral("/version_files")),
                                                            QJsonDocument(body).toJson(QJsonDocument::Indented), Net::Resend::Safe);
    netJob->addNetAction(upload);
    // A failure goes straight to the caller, without asking the user to retry.
    netJob->setAskRetry(false);
    return {netJob, response};
}

ResourceAPI::JobAndBuffer ModrinthAPI::getModCategories()
{
    auto netJob = makeShared<NetJob>(QStringLiteral("Modrinth::GetCategories"), network());
    auto [download, response] = Net::ApiDownload::makeByteArray(QUrl(baseUrl() + QStringLiteral("/tag/category")), Net::Resend::Safe);
    netJob->addNetAction(download);
    // The filter's categories load in the background: when they cannot be had, the filter goes
    // without them rather than a retry box interrupting whatever the user is doing.
    netJob->setAskRetry(false);
    QObject::connect(netJob.get(), &Task::failed, netJob.get(),
                     [](const QString& reason) { qDebug().noquote() << "Modrinth failed to get categories:" << reason; });
    return {netJob, response};
}

// Picks the categories of one project type out of the full tag list, using the tag's name both as
// the category's label and as its id. An answer that is not valid JSON gives an empty list.
QList<ModPlatform::Category> ModrinthAPI::loadCategories(const QByteArray& response, const QString& projectType)
{
    const auto document = parseAnswer(response, QStringLiteral("Error while parsing JSON response from categories"));
    if (!document)
        return {};

    QList<ModPlatform::Category> categories;
    try {
        // Both checks throw on a malformed tag, which ends the loop but keeps what was collected:
        // if the third of five tags is broken, matches among the first two are still returned.
        for (const QJsonValue& value : Json::requireArray(*document, QStringLiteral("Document"))) {
            const QJsonObject tag = Json::requireIsType<QJsonObject>(value, QStringLiteral("Value"));
            const QString name = Json::requireIsType<QString>(tag, QStringLiteral("name"));
            if (tag.value(QStringLiteral("project_type")).toString() == projectType)
                categories.append({name, name});
        }
    } catch (const Json::JsonException& e) {
        qCritical().noquote() << "Couldn't parse the Modrinth category response:" << e.cause();
        qDebug().noquote() << document->toJson();
    }
    return categories;
}

// Turns Modrinth's spelling back into the game's, editing its own copy of the text.
QString ModrinthAPI::mapMCVersionFromModrinth(QString version)
{
    if (version.contains(QLatin1String("-pre"))) {
        version.replace(QLatin1String("-pre"), QLatin1String(" Pre-Release "));
        version.replace(QLatin1Char('-'), QLatin1Char(' '));
        // Restores the hyphen the line above took out: "1.20-pre1" becomes "1.20 Pre-Release 1",
        // then "1.20 Pre Release 1", then "1.20 Pre-Release 1" again.
        version.replace(QLatin1String(" Pre Release "), QLatin1String(" Pre-Release "));
    } else {
        // Other names only trade hyphens for spaces: "1.20-rc1" becomes "1.20 rc1", and "1.20.1"
        // stays as it is.
        version.replace(QLatin1Char('-'), QLatin1Char(' '));
    }
    return version;
}

// A JsonException from the reader passes through to the shared flows, which catch it: a search
// skips the project, a project lookup fails.
void ModrinthAPI::loadIndexedPack(ModPlatform::IndexedPack& pack, const QJsonObject& object) const
{
    Modrinth::loadIndexedPack(pack, object);
}

// The resource type plays no part here: Modrinth versions are read the same way for all of them,
// with "sha512" as the hash type.
ModPlatform::IndexedVersion ModrinthAPI::loadIndexedPackVersion(const QJsonObject& object, ModPlatform::ResourceType) const
{
    return Modrinth::loadIndexedPackVersion(object, QStringLiteral("sha512"), QString());
}

// Search results sit under "hits". An answer without that list gives an empty array, so
// searchProjects then succeeds with no projects instead of failing.
QJsonArray ModrinthAPI::documentToArray(const QJsonDocument& document) const
{
    return document.object().value(QStringLiteral("hits")).toArray();
}

// Called after loadIndexedPack with the same object, to add the details that only a single
// project's answer is read for.
void ModrinthAPI::loadExtraPackInfo(ModPlatform::IndexedPack& pack, const QJsonObject& object) const
{
    Modrinth::loadExtraPackData(pack, object);
}
