/*
 * Answers Modrinth-style and CurseForge-style HTTP requests from JSON objects held in memory. The
 * add methods rewrite a recorded version or file so that its hashes, size and URL fit the given
 * bytes, then keep the object in a list and the bytes in a map keyed by the path after "/files/".
 * The constructor routes three path prefixes to handlers that read those lists at request time, so
 * what is added later shows up in later answers. Searches go on to handlers of their own, which
 * share the public switches for stalling, status and delay. A path that no branch takes ends in a
 * 404.
 */
#include "FakeModPlatforms.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <algorithm>

#include "Hashing.h"

namespace {

// QJsonDocument takes an array or an object, so the two are told apart here. Any other kind of
// value goes through toObject() and comes out as "{}".
QByteArray json(const QJsonValue& value)
{
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

TestHttpServer::Response answer(const QJsonValue& value)
{
    return TestHttpServer::Response::ok(json(value), "application/json");
}

// True when at least one element is in both arrays. An empty array on either side gives false, so
// callers that read an empty filter as "no filter" must test for that first.
bool overlaps(const QJsonArray& a, const QJsonArray& b)
{
    return std::any_of(a.begin(), a.end(), [&b](const QJsonValue& value) { return b.contains(value); });
}

// Reads a query parameter whose value is itself JSON text, such as loaders=["fabric","quilt"] in
// percent-encoded form. A missing parameter and text that is no JSON array both give an empty
// array, which modrinthVersionsOf takes as no filter.
QJsonArray jsonArrayParameter(const TestHttpServer::Request& request, const QString& key)
{
    if (!request.query.hasQueryItem(key))
        return {};
    return QJsonDocument::fromJson(request.query.queryItemValue(key, QUrl::FullyDecoded).toUtf8()).array();
}

// CurseForge's numbers of the mod loaders, as they stand in its file lists.
QString flameLoaderName(int type)
{
    switch (type) {
        case 1:
            return QStringLiteral("Forge");
        case 4:
            return QStringLiteral("Fabric");
        case 5:
            return QStringLiteral("Quilt");
        case 6:
            return QStringLiteral("NeoForge");
        // An absent "modLoaderType" parameter reads as 0 and lands here too; the empty name
        // switches the loader filter off in the file list.
        default:
            return {};
    }
}

// An empty term matches every project, so a search without text lists them all. A key the project
// lacks reads as an empty string and can't match a non-empty term.
bool holdsTerm(const QJsonObject& project, const QStringList& keys, const QString& term)
{
    if (term.isEmpty())
        return true;
    return std::any_of(keys.begin(), keys.end(),
                       [&](const QString& key) { return project.value(key).toString().contains(term, Qt::CaseInsensitive); });
}

}  // namespace

// The handlers capture this, so the object must stay alive for as long as the server may still
// call them.
FakeModPlatforms::FakeModPlatforms(TestHttpServer& server) : m_server(server)
{
    m_server.routePrefix(QStringLiteral("/v2/"), [this](const TestHttpServer::Request& request) { return modrinth(request); });
    m_server.routePrefix(QStringLiteral("/v1/"), [this](const TestHttpServer::Request& request) { return flame(request); });
    m_server.routePrefix(QStringLiteral("/files/"), [this](const TestHttpServer::Request& request) {
        // Drops the seven characters of "/files/": "/files/abc/mod.jar" becomes "abc/mod.jar", the
        // form in which the add methods store their keys.
        const QString name = request.path.mid(7);
        if (!m_files.contains(name))
            return TestHttpServer::Response::withStatus(404);
        return TestHttpServer::Response::ok(m_files.value(name));
    });
}

// The digest is lower-case hex. Lookups compare it as plain text, so a request has to send its
// hash in lower case as well.
QString FakeModPlatforms::sha1(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

QString FakeModPlatforms::sha512(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha512).toHex());
}

QString FakeModPlatforms::fingerprint(const QByteArray& bytes)
{
    // QBuffer wants a pointer to a non-const array, hence the copy of the const argument.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    return Hashing::hash(&buffer, Hashing::Algorithm::Murmur2);
}

// Appended without a check for duplicates. The order of adding is the order of search results, and
// a lookup by id or slug takes the first match.
void FakeModPlatforms::addModrinthProject(const QJsonObject& project)
{
    m_modrinthProjects.append(project);
}

// Files of the version that aren't chosen keep their recorded hashes, size and URL. When none is
// chosen, the version is still added, just unchanged.
QJsonObject FakeModPlatforms::addModrinthVersion(QJsonObject version, const QByteArray& bytes, const QString& fileName)
{
    QJsonArray files = version.value(QStringLiteral("files")).toArray();
    for (qsizetype i = 0; i < files.size(); ++i) {
        QJsonObject file = files.at(i).toObject();
        const QString name = file.value(QStringLiteral("filename")).toString();
        // Without a name only index 0 passes; with a name, each file of that name does.
        if (fileName.isEmpty() ? i != 0 : name != fileName)
            continue;
        file.insert(QStringLiteral("hashes"),
                    QJsonObject{{QStringLiteral("sha1"), sha1(bytes)}, {QStringLiteral("sha512"), sha512(bytes)}});
        file.insert(QStringLiteral("size"), bytes.size());
        // The version id keeps equal file names of different versions apart: id "abc" and
        // "mod.jar" are served at "/files/abc/mod.jar". Adding the same pair again replaces the
        // earlier bytes.
        const QString served = version.value(QStringLiteral("id")).toString() + QLatin1Char('/') + name;
        file.insert(QStringLiteral("url"), m_server.url(QStringLiteral("/files/") + served).toString());
        m_files.insert(served, bytes);
        // The object taken from the array is a copy, so it has to be written back, and the array
        // in turn goes back into the version after the loop.
        files[i] = file;
    }
    version.insert(QStringLiteral("files"), files);
    m_modrinthVersions.append(version);
    return version;
}

void FakeModPlatforms::addFlameProject(const QJsonObject& mod)
{
    m_flameProjects.append(mod);
}

// The digests, length and fingerprint are set whether or not the file is downloadable, so a file
// without a URL can still be found by its fingerprint.
QJsonObject FakeModPlatforms::addFlameFile(QJsonObject file, const QByteArray& bytes, bool downloadable)
{
    const QString name = file.value(QStringLiteral("fileName")).toString();
    file.insert(QStringLiteral("hashes"),
                QJsonArray{QJsonObject{{QStringLiteral("value"), sha1(bytes)}, {QStringLiteral("algo"), 1}},
                           QJsonObject{{QStringLiteral("value"),
                                        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex())},
                                       {QStringLiteral("algo"), 2}}});
    file.insert(QStringLiteral("fileLength"), bytes.size());
    // Stored as a JSON number because "/fingerprints" compares doubles. Integers up to 2^53 are
    // exact in a double, so testing for equality works.
    file.insert(QStringLiteral("fileFingerprint"), fingerprint(bytes).toDouble());
    if (downloadable) {
        const QString served = QString::number(file.value(QStringLiteral("id")).toInt()) + QLatin1Char('/') + name;
        file.insert(QStringLiteral("downloadUrl"), m_server.url(QStringLiteral("/files/") + served).toString());
        m_files.insert(served, bytes);
    } else {
        // Replaces a recorded URL as well. The bytes are not put into m_files in this branch, so
        // this call adds nothing to serve under "/files/".
        file.insert(QStringLiteral("downloadUrl"), QJsonValue::Null);
    }
    m_flameFiles.append(file);
    return file;
}

// Scans the versions in the order added and returns the first with a matching file; an empty
// object means none. The algorithm is used directly as the key in "hashes", such as "sha1" or
// "sha512".
QJsonObject FakeModPlatforms::modrinthVersionWithFile(const QString& hash, const QString& algorithm) const
{
    for (const QJsonObject& version : m_modrinthVersions) {
        for (const QJsonValue& file : version.value(QStringLiteral("files")).toArray()) {
            if (file.toObject().value(QStringLiteral("hashes")).toObject().value(algorithm).toString() == hash)
                return version;
        }
    }
    return {};
}

// An empty loader or game version array leaves that filter out; otherwise one shared entry is
// enough. The result is sorted newest first, and the update answer relies on that when it takes
// the first element.
QList<QJsonObject> FakeModPlatforms::modrinthVersionsOf(const QString& projectId,
                                                        const QJsonArray& loaders,
                                                        const QJsonArray& gameVersions) const
{
    QList<QJsonObject> versions;
    for (const QJsonObject& version : m_modrinthVersions) {
        if (version.value(QStringLiteral("project_id")).toString() != projectId)
            continue;
        if (!loaders.isEmpty() && !overlaps(version.value(QStringLiteral("loaders")).toArray(), loaders))
            continue;
        if (!gameVersions.isEmpty() && !overlaps(version.value(QStringLiteral("game_versions")).toArray(), gameVersions))
            continue;
        versions.append(version);
    }
    // Dates are compared as text, which gives time order when they share one ISO 8601 format:
    // "2024-02-01" sorts ahead of "2023-12-31". The order of equal dates is unspecified, since
    // std::sort is not stable.
    std::sort(versions.begin(), versions.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a.value(QStringLiteral("date_published")).toString() > b.value(QStringLiteral("date_published")).toString();
    });
    return versions;
}

TestHttpServer::Response FakeModPlatforms::modrinth(const TestHttpServer::Request& request)
{
    const QString path = request.path.mid(3);  // without "/v2"
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();

    // Both paths answer with an object keyed by the hash asked for. A hash that no version owns is
    // left out rather than turned into an error.
    if (request.method == "POST" && (path == QLatin1String("/version_files") || path == QLatin1String("/version_files/update"))) {
        const QString algorithm = body.value(QStringLiteral("algorithm")).toString();
        QJsonObject result;
        for (const QJsonValue& hash : body.value(QStringLiteral("hashes")).toArray()) {
            const QJsonObject owner = modrinthVersionWithFile(hash.toString(), algorithm);
            if (owner.isEmpty())
                continue;
            if (path == QLatin1String("/version_files")) {
                result.insert(hash.toString(), owner);
                continue;
            }
            // The update answer looks for the newest version of the same project that passes the
            // filters. That can be the owner itself, so a hash in the result doesn't by itself
            // mean that something newer exists. If nothing passes, the hash is left out.
            const auto newest =
                modrinthVersionsOf(owner.value(QStringLiteral("project_id")).toString(), body.value(QStringLiteral("loaders")).toArray(),
                                   body.value(QStringLiteral("game_versions")).toArray());
            if (!newest.isEmpty())
                result.insert(hash.toString(), newest.first());
        }
        return answer(result);
    }

    // Empty parts are skipped, so "/project/abc/version" gives "project", "abc", "version", and a
    // trailing slash makes no difference to the count.
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (path == QLatin1String("/search"))
        return modrinthSearch(request);
    if (path == QLatin1String("/tag/category"))
        return modrinthCategories.isEmpty() ? TestHttpServer::Response::withStatus(404) : answer(modrinthCategories);
    // Has to come before the project lookup below. Only the two-part path is caught, so
    // "/project/abc/version" and "/projects" still get their real answers while a status is set.
    if (searchStatus != 0 && parts.size() == 2 && parts.first() == QLatin1String("project"))
        return TestHttpServer::Response::withStatus(searchStatus);
    if (parts.size() == 1 && parts.first() == QLatin1String("projects")) {
        // Ids and slugs may be mixed. The projects come back in the order added, not the order
        // asked for, and unknown ones are missing from the answer.
        const QJsonArray ids = jsonArrayParameter(request, QStringLiteral("ids"));
        QJsonArray projects;
        for (const QJsonObject& project : m_modrinthProjects) {
            if (ids.contains(project.value(QStringLiteral("id"))) || ids.contains(project.value(QStringLiteral("slug"))))
                projects.append(project);
        }
        return answer(projects);
    }
    if (parts.size() >= 2 && parts.first() == QLatin1String("project")) {
        const auto project = std::find_if(m_modrinthProjects.cbegin(), m_modrinthProjects.cend(), [&](const QJsonObject& p) {
            return p.value(QStringLiteral("id")).toString() == parts.at(1) || p.value(QStringLiteral("slug")).toString() == parts.at(1);
        });
        if (parts.size() == 2)
            return project == m_modrinthProjects.cend() ? TestHttpServer::Response::withStatus(404) : answer(*project);
        if (parts.size() == 3 && parts.at(2) == QLatin1String("version")) {
            // Versions refer to their project by id, so a slug is first resolved to one. For a
            // project that was never added, the path part itself serves as the id, so versions
            // added without their project can still be listed.
            const QString id = project == m_modrinthProjects.cend() ? parts.at(1) : project->value(QStringLiteral("id")).toString();
            QJsonArray versions;
            for (const QJsonObject& version : modrinthVersionsOf(id, jsonArrayParameter(request, QStringLiteral("loaders")),
                                                                 jsonArrayParameter(request, QStringLiteral("game_versions"))))
                versions.append(version);
            return answer(versions);
        }
    }
    if (parts.size() == 2 && parts.first() == QLatin1String("version")) {
        for (const QJsonObject& version : m_modrinthVersions) {
            if (version.value(QStringLiteral("id")).toString() == parts.at(1))
                return answer(version);
        }
    }
    return TestHttpServer::Response::withStatus(404);
}

TestHttpServer::Response FakeModPlatforms::flame(const TestHttpServer::Request& request)
{
    const QString path = request.path.mid(3);  // without "/v1"
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);

    if (request.method == "POST" && path == QLatin1String("/fingerprints")) {
        QJsonArray matches;
        QJsonArray found;
        for (const QJsonValue& value : body.value(QStringLiteral("fingerprints")).toArray()) {
            // A fingerprint may arrive as text or as a number; both are brought to a double before
            // comparing.
            const double wanted = value.isString() ? value.toString().toDouble() : value.toDouble();
            // The loop goes on after a match: two files added with the same bytes give two entries
            // in "exactMatches", and the fingerprint then stands twice in "exactFingerprints".
            for (const QJsonObject& file : m_flameFiles) {
                if (file.value(QStringLiteral("fileFingerprint")).toDouble() != wanted)
                    continue;
                // The "id" of a match is that of the mod; the file's own id is inside "file".
                matches.append(QJsonObject{{QStringLiteral("id"), file.value(QStringLiteral("modId"))},
                                           {QStringLiteral("file"), file},
                                           {QStringLiteral("latestFiles"), QJsonArray{file}}});
                found.append(wanted);
            }
        }
        return answer(QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("isCacheBuilt"), true},
                                                                       {QStringLiteral("exactMatches"), matches},
                                                                       {QStringLiteral("exactFingerprints"), found}}}});
    }
    if (request.method == "POST" && path == QLatin1String("/mods/files")) {
        const QJsonArray ids = body.value(QStringLiteral("fileIds")).toArray();
        QJsonArray files;
        for (const QJsonObject& file : m_flameFiles) {
            const QJsonValue id = file.value(QStringLiteral("id"));
            // QJsonArray::contains tells the number 42 from the string "42", so both forms are
            // tried. The "/mods" branch does the same for mod ids.
            if (ids.contains(id) || ids.contains(QString::number(id.toInt())))
                files.append(file);
        }
        return answer(QJsonObject{{QStringLiteral("data"), files}});
    }
    if (request.method == "POST" && path == QLatin1String("/mods")) {
        const QJsonArray ids = body.value(QStringLiteral("modIds")).toArray();
        QJsonArray mods;
        for (const QJsonObject& mod : m_flameProjects) {
            const QString id = QString::number(mod.value(QStringLiteral("id")).toInt());
            if (ids.contains(id) || ids.contains(mod.value(QStringLiteral("id"))))
                mods.append(mod);
        }
        return answer(QJsonObject{{QStringLiteral("data"), mods}});
    }
    if (path == QLatin1String("/mods/search"))
        return flameSearch(request);
    if (path == QLatin1String("/categories"))
        return flameCategories.isEmpty() ? TestHttpServer::Response::withStatus(404)
                                         : answer(QJsonObject{{QStringLiteral("data"), flameCategories}});
    // From here on the path must be "/mods/<id>" with or without more parts. The fixed names under
    // "/mods" are handled above, because toInt() would turn a word like "search" into mod id 0.
    if (parts.size() < 2 || parts.first() != QLatin1String("mods"))
        return TestHttpServer::Response::withStatus(404);

    const int modId = parts.at(1).toInt();
    if (parts.size() == 3 && parts.at(2) == QLatin1String("description")) {
        for (const QJsonObject& mod : m_flameProjects) {
            if (mod.value(QStringLiteral("id")).toInt() == modId)
                return answer(QJsonObject{
                    {QStringLiteral("data"), QStringLiteral("<p>About %1</p>").arg(mod.value(QStringLiteral("name")).toString())}});
        }
        return TestHttpServer::Response::withStatus(404);
    }
    // Placed after the description branch and limited to two parts, so descriptions, file lists
    // and changelogs are still answered while a status is set.
    if (searchStatus != 0 && parts.size() == 2)
        return TestHttpServer::Response::withStatus(searchStatus);
    if (parts.size() == 2) {
        for (const QJsonObject& mod : m_flameProjects) {
            if (mod.value(QStringLiteral("id")).toInt() == modId)
                return answer(QJsonObject{{QStringLiteral("data"), mod}});
        }
        return TestHttpServer::Response::withStatus(404);
    }
    // For "/mods/7/files/42/changelog" part 3 is "42", giving "Changes of 42". Whether such a file
    // was added is not checked.
    if (parts.size() == 5 && parts.at(4) == QLatin1String("changelog"))
        return answer(QJsonObject{{QStringLiteral("data"), QStringLiteral("<p>Changes of %1</p>").arg(parts.at(3))}});
    if (parts.size() == 3 && parts.at(2) == QLatin1String("files")) {
        const QString gameVersion = request.query.queryItemValue(QStringLiteral("gameVersion"));
        const QString loader = flameLoaderName(request.query.queryItemValue(QStringLiteral("modLoaderType")).toInt());
        QList<QJsonObject> files;
        for (const QJsonObject& file : m_flameFiles) {
            // Game versions and loader names share this one array, for example "1.20.1" beside
            // "Fabric", so both filters look in it. Whole entries are compared: "Forge" does not
            // match "NeoForge".
            const QJsonArray versions = file.value(QStringLiteral("gameVersions")).toArray();
            if (file.value(QStringLiteral("modId")).toInt() != modId)
                continue;
            if (!gameVersion.isEmpty() && !versions.contains(gameVersion))
                continue;
            if (!loader.isEmpty() && !versions.contains(loader))
                continue;
            files.append(file);
        }
        std::sort(files.begin(), files.end(), [](const QJsonObject& a, const QJsonObject& b) {
            return a.value(QStringLiteral("fileDate")).toString() > b.value(QStringLiteral("fileDate")).toString();
        });
        const int index = request.query.queryItemValue(QStringLiteral("index")).toInt();
        int pageSize = request.query.queryItemValue(QStringLiteral("pageSize")).toInt();
        // The limit set by the test caps the requested size and also stands in for a missing one:
        // with a limit of 2, a request for 50 gets 2. With no limit and no requested size, the
        // page size becomes the number of files found.
        if (flamePageSize > 0 && (pageSize <= 0 || pageSize > flamePageSize))
            pageSize = flamePageSize;
        if (pageSize <= 0)
            pageSize = int(files.size());
        QJsonArray page;
        // With 5 files, index 2 and page size 2, the page holds entries 2 and 3. "resultCount" is
        // then 2 while "totalCount" stays 5, which tells a client to ask for more.
        for (int i = index; i < files.size() && i < index + pageSize; ++i)
            page.append(files.at(i));
        return answer(QJsonObject{{QStringLiteral("data"), page},
                                  {QStringLiteral("pagination"), QJsonObject{{QStringLiteral("index"), index},
                                                                             {QStringLiteral("pageSize"), pageSize},
                                                                             {QStringLiteral("resultCount"), page.size()},
                                                                             {QStringLiteral("totalCount"), files.size()}}}});
    }
    return TestHttpServer::Response::withStatus(404);
}

namespace {

// The spaces are only filler; the response carries no search result.
TestHttpServer::Response stalled()
{
    TestHttpServer::Response response = TestHttpServer::Response::ok(QByteArray(64, ' '), "application/json");
    response.stallAfter = 0;
    return response;
}

}  // namespace

TestHttpServer::Response FakeModPlatforms::modrinthSearch(const TestHttpServer::Request& request) const
{
    // Stalling is checked first and so wins over a set status. Both return before the delay is
    // applied, which therefore affects real answers only.
    if (stallSearches)
        return stalled();
    if (searchStatus != 0)
        return TestHttpServer::Response::withStatus(searchStatus);
    const QString term = request.query.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded);
    QString type;
    // Facets are an array of arrays, such as [["project_type:mod"],["categories:fabric"]]. Only
    // the project type is used, here "mod" after the 13 characters of its prefix; other facets
    // have no effect, and the last type found counts.
    for (const QJsonValue& group : jsonArrayParameter(request, QStringLiteral("facets"))) {
        for (const QJsonValue& facet : group.toArray()) {
            if (facet.toString().startsWith(QLatin1String("project_type:")))
                type = facet.toString().mid(13);
        }
    }
    const int offset = request.query.queryItemValue(QStringLiteral("offset")).toInt();
    // An explicit limit of 0 is kept and gives an empty page; 10 applies only when the parameter
    // is absent.
    const int limit =
        request.query.hasQueryItem(QStringLiteral("limit")) ? request.query.queryItemValue(QStringLiteral("limit")).toInt() : 10;
    QList<QJsonObject> found;
    for (const QJsonObject& project : m_modrinthProjects) {
        // A project that has no "project_type" passes for any type asked for.
        if (!type.isEmpty() && project.contains(QStringLiteral("project_type")) &&
            project.value(QStringLiteral("project_type")).toString() != type)
            continue;
        if (holdsTerm(project, {QStringLiteral("title"), QStringLiteral("slug"), QStringLiteral("description")}, term))
            found.append(project);
    }
    QJsonArray hits;
    // With 12 matches, offset 10 and limit 10, the hits are entries 10 and 11, while "total_hits"
    // reports 12.
    for (qsizetype i = std::max(offset, 0); i < found.size() && i < offset + limit; ++i) {
        QJsonObject hit = found.at(i);
        // Search hits name the project under "project_id", unlike the project objects with their
        // "id". The key is added to a copy, so project lookups don't show it.
        hit.insert(QStringLiteral("project_id"), hit.value(QStringLiteral("id")));
        hits.append(hit);
    }
    TestHttpServer::Response response = answer(QJsonObject{{QStringLiteral("hits"), hits},
                                                           {QStringLiteral("offset"), offset},
                                                           {QStringLiteral("limit"), limit},
                                                           {QStringLiteral("total_hits"), found.size()}});
    response.delayMs = searchDelayMs;
    return response;
}

// Follows the same steps as modrinthSearch with the other platform's parameter and field names.
// The limit in flamePageSize is not applied here; it affects file lists only.
TestHttpServer::Response FakeModPlatforms::flameSearch(const TestHttpServer::Request& request) const
{
    if (stallSearches)
        return stalled();
    if (searchStatus != 0)
        return TestHttpServer::Response::withStatus(searchStatus);
    const QString term = request.query.queryItemValue(QStringLiteral("searchFilter"), QUrl::FullyDecoded);
    const int classId = request.query.queryItemValue(QStringLiteral("classId")).toInt();
    const int index = request.query.queryItemValue(QStringLiteral("index")).toInt();
    int pageSize = request.query.queryItemValue(QStringLiteral("pageSize")).toInt();
    if (pageSize <= 0)
        pageSize = 50;
    QList<QJsonObject> found;
    for (const QJsonObject& mod : m_flameProjects) {
        // A missing "classId" parameter reads as 0 and turns the filter off. A mod without that
        // field passes for any class.
        if (classId != 0 && mod.contains(QStringLiteral("classId")) && mod.value(QStringLiteral("classId")).toInt() != classId)
            continue;
        if (holdsTerm(mod, {QStringLiteral("name"), QStringLiteral("slug"), QStringLiteral("summary")}, term))
            found.append(mod);
    }
    QJsonArray data;
    for (qsizetype i = std::max(index, 0); i < found.size() && i < index + pageSize; ++i)
        data.append(found.at(i));
    // "resultCount" is the size of this page and "totalCount" the number of matches before paging.
    TestHttpServer::Response response =
        answer(QJsonObject{{QStringLiteral("data"), data},
                           {QStringLiteral("pagination"), QJsonObject{{QStringLiteral("index"), index},
                                                                      {QStringLiteral("pageSize"), pageSize},
                                                                      {QStringLiteral("resultCount"), data.size()},
                                                                      {QStringLiteral("totalCount"), found.size()}}}});
    response.delayMs = searchDelayMs;
    return response;
}
