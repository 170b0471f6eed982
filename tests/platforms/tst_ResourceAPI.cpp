/*
 * Runs the searches, project, version and dependency requests of both platforms against a local
 * HTTP server and checks which callback fires, how often and with what. A test registers routes,
 * passes the handlers of an Outcome to the request, runs the job and then compares the Outcome,
 * the pack or the recorded requests. The handlers write straight into the Outcome, so it has to
 * stay in scope until the job has ended. The services live for the whole run; init() therefore
 * clears the key and the token, and a test that needs one sets it itself.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>

#include "ApiHeaderProxy.h"
#include "BuildConfig.h"
#include "NetJob.h"
#include "PlatformTestServices.h"
#include "SharedSizeLimit.h"
#include "flame/FlameAPI.h"
#include "modrinth/ModrinthAPI.h"

using ModPlatform::IndexedPack;
using ModPlatform::IndexedVersion;
using ModPlatform::ModLoaderType;
using ModPlatform::ModLoaderTypes;

namespace {

// What one request reported through its callbacks.
template <typename T>
struct Outcome {
    // The counters only go up, so a handler called twice, or a success followed by a failure,
    // shows in the numbers.
    int succeeded = 0;
    int failed = 0;
    int aborted = 0;
    // Starts as an empty value: a null pointer for a pack, an empty list for a search. Only the
    // success handler changes it.
    T result{};
    QString reason;
    // Stays 0 until a failure is reported. Then it is the HTTP status, such as 404, or -1 when the
    // failure is not one of HTTP, such as an unreadable answer.
    int code = 0;

    // Gives the handlers in the order success, failure, abort. Each captures this, so the Outcome
    // must be neither moved nor destroyed while the job can still call back.
    ResourceAPI::Callback<T> callbacks()
    {
        return {[this](T& value) {
                    ++succeeded;
                    result = value;
                },
                [this](const QString& why, int status) {
                    ++failed;
                    reason = why;
                    code = status;
                },
                [this] { ++aborted; }};
    }
    // Exactly 1 means the request was reported once and in one way only; the tests pair this with
    // the counter they expect.
    int calls() const { return succeeded + failed + aborted; }
};

// Runs the job to its end; false when it did not end in time.
bool run(const Task::Ptr& job)
{
    // A request whose address cannot be built gives a null job, as in
    // searchWithoutAddressFailsAtOnce(); false then fails the caller's check instead of crashing
    // here.
    if (!job)
        return false;
    // Listens before the start, so that no early end is lost. A true result says nothing about
    // success, which the Outcome tells.
    TaskEnds ends(job.get());
    job->start();
    return ends.wait();
}

// Sets the pack alone and leaves loaders and game versions at their defaults, for tests in which
// no filter matters.
ResourceAPI::VersionSearchArgs versionArgs(IndexedPack::Ptr pack)
{
    ResourceAPI::VersionSearchArgs args;
    args.pack = std::move(pack);
    return args;
}

// For fixtures whose top level is an array; a top-level object would come back as an empty array,
// on which first() must not be called.
QJsonArray fixtureArray(const char* name)
{
    return QJsonDocument::fromJson(readFixture(name)).array();
}

// The id is a QVariant because Modrinth ids are texts such as "gvQqBUqZ" and CurseForge ids are
// numbers such as 238222. A version job takes its name from the pack's name: "Lithium" gives
// "Lithium::Versions".
IndexedPack::Ptr packWithId(const QVariant& id, const QString& name = QStringLiteral("Example"))
{
    auto pack = std::make_shared<IndexedPack>();
    pack->addonId = id;
    pack->name = name;
    return pack;
}

// Builds one entry of a CurseForge file list. The names and the address follow from the id, so id
// 7 gives "file 7" and "file-7.jar"; tests vary the date and gameVersions, the list that holds
// game versions and loader names side by side.
QJsonObject flameFile(int id, const QString& date, const QJsonArray& gameVersions = QJsonArray{"1.20.1", "Forge"})
{
    return QJsonObject{{"gameVersions", gameVersions},
                       {"modId", 238222},
                       {"id", id},
                       {"fileDate", date},
                       {"displayName", QStringLiteral("file %1").arg(id)},
                       {"downloadUrl", QStringLiteral("https://edge.forgecdn.net/files/%1/x.jar").arg(id)},
                       {"fileName", QStringLiteral("file-%1.jar").arg(id)},
                       {"releaseType", 1},
                       {"hashes", QJsonArray{QJsonObject{{"value", "abc"}, {"algo", 1}}}}};
}

}  // namespace

// The shared request flows of both platforms, against a local server replaying the real answers.
class ResourceAPITest : public QObject {
    Q_OBJECT

    // One for the whole run: jobs go by deferred deletion, and their replies belong to its network manager.
    std::unique_ptr<PlatformTestServices> m_services = std::make_unique<PlatformTestServices>();
    std::unique_ptr<TestHttpServer> m_server;
    ModrinthAPI m_modrinth;
    FlameAPI m_flame;

private Q_SLOTS:
    // The key and the token would otherwise carry over from a test that set them, since m_services
    // is not renewed, and noKeyWithoutTheCapability() depends on their absence.
    void init()
    {
        m_services->flameKey.clear();
        m_services->set(QStringLiteral("ModrinthToken"), QString());
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->listen());
        m_services->useServer(*m_server);
    }

    void cleanup() { m_server.reset(); }

    // One hit that cannot be read costs a warning and that hit, not the search: success is
    // reported once, with the other two in their order.
    void searchSkipsUnreadableHits()
    {
        const QJsonArray projects = fixtureArray("modrinth-projects.json");
        QJsonObject broken = projects.at(1).toObject();
        broken.remove("title");
        // The broken hit stands in the middle, so reading has to go on past it for "iris" to
        // appear at index 1.
        const QJsonArray hits{projects.at(0), broken, projects.at(2)};
        m_server->route("/v2/search", jsonAnswer(QJsonDocument(QJsonObject{{"hits", hits}}).toJson()));

        Outcome<QList<IndexedPack::Ptr>> outcome;
        ResourceAPI::SearchArgs args;
        // Unencoded, '&' would begin a new query item and '#' would end the query. The comparison
        // below shows that the text arrives whole.
        args.search = QStringLiteral("a&b #1");
        auto job = m_modrinth.searchProjects(std::move(args), outcome.callbacks());
        QCOMPARE(job->objectName(), QStringLiteral("External resource API::Search"));
        // Announced before run(), because the hits are read while the job finishes, not when it is
        // created.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Error while loading resource from External resource API: .*title"));
        QVERIFY(run(job));
        QCOMPARE(outcome.succeeded, 1);
        QCOMPARE(outcome.calls(), 1);
        QCOMPARE(outcome.result.size(), 2);
        QCOMPARE(outcome.result.at(0)->slug, QStringLiteral("fabric-api"));
        QCOMPARE(outcome.result.at(1)->slug, QStringLiteral("iris"));

        const auto request = m_server->requestsTo("/v2/search").first();
        QCOMPARE(request.query.queryItemValue("query", QUrl::FullyDecoded), QStringLiteral("a&b #1"));
        // No type and no loader were asked for, so the project type is the only facet and defaults
        // to mods.
        QCOMPARE(request.query.queryItemValue("facets", QUrl::FullyDecoded), QStringLiteral("[[\"project_type:mod\"]]"));
    }

    // Modrinth's search has no address for this loader, so there is no job to start. The failure
    // handler runs inside searchProjects() itself, and a caller has to expect both the early
    // callback and the null job.
    void searchWithoutAddressFailsAtOnce()
    {
        Outcome<QList<IndexedPack::Ptr>> outcome;
        ResourceAPI::SearchArgs args;
        args.loaders = ModLoaderTypes(ModLoaderType::Cauldron);
        // Has to come before the call, which logs the warning while it tries to build the address.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("does not support"));
        const auto job = m_modrinth.searchProjects(std::move(args), outcome.callbacks());
        QVERIFY(!job);
        QCOMPARE(outcome.failed, 1);
        QCOMPARE(outcome.reason, QStringLiteral("Failed to create search URL"));
        QCOMPARE(outcome.code, -1);
    }

    // The transfer itself succeeds with status 200; it is the parsing that fails. The code is
    // therefore -1, and the failure handler is used although HTTP reported no error.
    void answerThatIsNotJsonFails()
    {
        m_server->route("/v1/mods/search", TestHttpServer::Response::ok("<html>busy</html>", "text/html"));
        Outcome<QList<IndexedPack::Ptr>> outcome;
        // Two messages are logged: the parse error with its position, then the raw answer.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("Error while parsing JSON response from External resource API at \\d+ reason: "));
        QTest::ignoreMessage(QtWarningMsg, "<html>busy</html>");
        QVERIFY(run(m_flame.searchProjects({}, outcome.callbacks())));
        QCOMPARE(outcome.calls(), 1);
        QCOMPARE(outcome.failed, 1);
        QCOMPARE(outcome.code, -1);
        QVERIFY(!outcome.reason.isEmpty());
    }

    void failureCarriesTheHttpStatus()
    {
        m_server->route("/v2/project/missing", TestHttpServer::Response::withStatus(404, "{\"error\":\"not_found\"}"));
        Outcome<IndexedPack::Ptr> outcome;
        auto pack = packWithId(QStringLiteral("missing"));
        QVERIFY(run(m_modrinth.getProjectInfo({pack}, outcome.callbacks())));
        QCOMPARE(outcome.calls(), 1);
        QCOMPARE(outcome.failed, 1);
        QCOMPARE(outcome.code, 404);
    }

    // The list is sorted whatever order the answer has, and the loader filter goes to the server
    // as a JSON list.
    void versionsNewestFirst()
    {
        m_server->route("/v2/project/gvQqBUqZ/version", jsonAnswer(readFixture("modrinth-lithium-versions.json")));
        Outcome<QList<IndexedVersion>> outcome;
        ResourceAPI::VersionSearchArgs args;
        args.pack = packWithId(QStringLiteral("gvQqBUqZ"), QStringLiteral("Lithium"));
        args.loaders = ModLoaderTypes(ModLoaderType::Fabric);
        auto job = m_modrinth.getProjectVersions(std::move(args), outcome.callbacks());
        QCOMPARE(job->objectName(), QStringLiteral("Lithium::Versions"));
        QVERIFY(run(job));
        QCOMPARE(outcome.succeeded, 1);
        QCOMPARE(outcome.result.size(), 43);
        // Compares each version with the one before it, 42 pairs for 43 versions. The comparison
        // is strict, so two equal dates would fail too.
        for (qsizetype i = 1; i < outcome.result.size(); ++i)
            QVERIFY(outcome.result.at(i - 1).date > outcome.result.at(i).date);
        QCOMPARE(outcome.result.first().fileId, QVariant(QStringLiteral("nMhjKWVE")));
        QCOMPARE(m_server->requestsTo("/v2/project/gvQqBUqZ/version").first().query.queryItemValue("loaders", QUrl::FullyDecoded),
                 QStringLiteral("[\"fabric\"]"));
    }

    // A file list is read both as {"data": [...]} and as a bare array, with the same result.
    void versionsInEitherShape()
    {
        // By date, file 1 is the newest, then file 3 at noon on January 1st, then file 2 one
        // second before the new year. The order given, 1, 2, 3, has to become 1, 3, 2.
        QJsonArray files{flameFile(1, "2024-01-02T00:00:00Z"), flameFile(2, "2023-12-31T23:59:59Z"), flameFile(3, "2024-01-01T12:00:00Z")};
        // The newest file of all, so it would come first in the result if it were kept. Without a
        // download address it is left out.
        QJsonObject unavailable = flameFile(4, "2025-01-01T00:00:00Z");
        unavailable.insert("downloadUrl", QJsonValue::Null);
        files.append(unavailable);
        for (const QByteArray& body : {QJsonDocument(QJsonObject{{"data", files}}).toJson(), QJsonDocument(files).toJson()}) {
            // Registered again in each round, so the second round gets the bare array.
            m_server->route("/v1/mods/238222/files", jsonAnswer(body));
            Outcome<QList<IndexedVersion>> outcome;
            QVERIFY(run(m_flame.getProjectVersions(versionArgs(packWithId(238222)), outcome.callbacks())));
            QCOMPARE(outcome.succeeded, 1);
            QList<int> ids;
            for (const auto& version : outcome.result)
                ids.append(version.fileId.toInt());
            QCOMPARE(ids, (QList<int>{1, 3, 2}));
        }
    }

    // A project without versions is a valid answer: the success handler gets an empty list, and no
    // failure is reported.
    void emptyVersionListIsNoError()
    {
        m_server->route("/v2/project/NNAgCjsB/version", jsonAnswer(readFixture("modrinth-versions-empty.json")));
        Outcome<QList<IndexedVersion>> outcome;
        QVERIFY(run(m_modrinth.getProjectVersions(versionArgs(packWithId(QStringLiteral("NNAgCjsB"))), outcome.callbacks())));
        QCOMPARE(outcome.succeeded, 1);
        QVERIFY(outcome.result.isEmpty());
    }

    // The number in each row is how many warnings its answer logs.
    void unreadableVersionListFails_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("warnings");
        // A version without a name spoils the whole list, even next to a readable one. That
        // differs from a search, where the unreadable hit alone is dropped.
        QJsonObject broken = fixtureArray("modrinth-chunky-versions.json").first().toObject();
        broken.remove("name");
        QTest::newRow("a version without name")
            << QJsonDocument(QJsonArray{fixtureArray("modrinth-lithium-versions.json").first(), broken}).toJson() << 1;
        // Cut off in the middle, so the parser fails; this logs both the error and the raw answer,
        // hence two warnings.
        QTest::newRow("not JSON") << QByteArray("[{\"id\":") << 2;
        // Valid JSON, but its elements are not objects, so the failure comes from reading a
        // version and not from the parser.
        QTest::newRow("an array of numbers") << QByteArray("[1, 2]") << 1;
    }

    void unreadableVersionListFails()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, warnings);
        m_server->route("/v2/project/x/version", jsonAnswer(body));
        Outcome<QList<IndexedVersion>> outcome;
        // Each call takes up one message, whatever its text, and each one has to arrive: fewer
        // warnings than announced fail the test.
        for (int i = 0; i < warnings; ++i)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*"));
        QVERIFY(run(m_modrinth.getProjectVersions(versionArgs(packWithId(QStringLiteral("x"))), outcome.callbacks())));
        QCOMPARE(outcome.calls(), 1);
        QCOMPARE(outcome.failed, 1);
        QCOMPARE(outcome.code, -1);
        QVERIFY(outcome.reason.startsWith(QStringLiteral("Invalid data returned from the API")));
    }

    // 120 files come in three pages of 50, 50 and 20. The steps have to follow the page size the
    // answer reports; stepping by the 10000 asked for would end after the first page.
    void versionsPageThroughTheRealPageSize()
    {
        // CurseForge gives at most 50 files per request, whatever page size is asked for.
        QJsonArray all;
        for (int i = 0; i < 120; ++i)
            all.append(flameFile(1000 + i, QStringLiteral("2020-01-01T00:00:%1Z").arg(i, 3, 10, QLatin1Char('0'))));
        m_server->route("/v1/mods/238222/files", [all](const TestHttpServer::Request& request) {
            // The first request carries no index; the empty text converts to 0, the start of the
            // list.
            const int index = request.query.queryItemValue("index").toInt();
            const int pageSize = std::min(50, request.query.queryItemValue("pageSize").toInt());
            QJsonArray page;
            // The end is clipped to the list: for index 100 the loop stops at min(120, 150) = 120
            // and gives 20 files.
            for (int i = index; i < std::min<int>(all.size(), index + pageSize); ++i)
                page.append(all.at(i));
            // Reports the page size after the cut to 50, together with the total. From 50 and 120
            // follow the two further starts, 50 and 100.
            const QJsonObject pagination{
                {"index", index}, {"pageSize", pageSize}, {"resultCount", page.size()}, {"totalCount", all.size()}};
            return jsonAnswer(QJsonDocument(QJsonObject{{"data", page}, {"pagination", pagination}}).toJson());
        });

        Outcome<QList<IndexedVersion>> outcome;
        ResourceAPI::VersionSearchArgs args;
        args.pack = packWithId(238222);
        args.gameVersions = QList<Version>{Version("1.20.1")};
        QVERIFY(run(m_flame.getProjectVersions(std::move(args), outcome.callbacks())));
        QCOMPARE(outcome.succeeded, 1);
        // The pages are joined into one list before it is sorted, so the last file of the last
        // page, 1119, comes first, and success is reported once for all three.
        QCOMPARE(outcome.result.size(), 120);
        QCOMPARE(outcome.result.first().fileId, QVariant(1119));
        QCOMPARE(outcome.result.last().fileId, QVariant(1000));

        const auto requests = m_server->requestsTo("/v1/mods/238222/files");
        QCOMPARE(requests.size(), 3);
        QCOMPARE(requests.at(0).query.queryItemValue("pageSize"), QStringLiteral("10000"));
        QStringList indexes;
        for (const auto& request : requests) {
            // The filter has to be repeated on each page, or the later pages would count through a
            // different list.
            QCOMPARE(request.query.queryItemValue("gameVersion"), QStringLiteral("1.20.1"));
            indexes.append(request.query.queryItemValue("index"));
        }
        // The later pages may be requested in either order, so the indexes are sorted. They sort
        // as text, which puts "100" before "50"; the empty one is the first request.
        indexes.sort();
        QCOMPARE(indexes, (QStringList{"", "100", "50"}));
    }

    // The pages of a list are held together until the last has come: past one bound for all of them
    // the list fails as too large, without fetching the rest and without asking again.
    void pagesPastTheirBoundFailAsTooLarge()
    {
        // 4 MiB for each page, so eight pages come to 32 MiB, the bound named in the error.
        const QByteArray padding(4 * 1024 * 1024, ' ');
        m_server->route("/v1/mods/238222/files", [padding](const TestHttpServer::Request& request) {
            const int index = request.query.queryItemValue("index").toInt();
            // A total of 10000 at 50 a page announces 200 pages, far more than the bound lets
            // through.
            const QJsonObject pagination{{"index", index}, {"pageSize", 50}, {"resultCount", 50}, {"totalCount", 10000}};
            QByteArray page = QJsonDocument(QJsonObject{{"data", QJsonArray{}}, {"pagination", pagination}}).toJson();
            // Spaces after the opening brace are legal JSON: the page grows by 4 MiB but is still
            // read as an empty list with its pagination.
            page.insert(page.indexOf('{') + 1, padding);
            return jsonAnswer(page);
        });
        Outcome<QList<IndexedVersion>> outcome;
        QVERIFY(run(m_flame.getProjectVersions(versionArgs(packWithId(238222)), outcome.callbacks())));
        QCOMPARE(outcome.calls(), 1);
        QCOMPARE(outcome.failed, 1);
        QVERIFY2(outcome.reason.contains(QStringLiteral("is too large: its pages go past 32 MiB")), qPrintable(outcome.reason));
        // Eight pages fill the bound; the ones running beside them are cut off, the rest never sent.
        const qint64 sent = m_server->bodyBytesSent();
        // Leaves room for eight more pages, another 32 MiB, for transfers already under way when
        // the bound is reached.
        QVERIFY2(sent < Net::SharedSizeLimit::kListPagesLimit + 8 * qint64(padding.size()), qPrintable(QString::number(sent)));
        // Fewer than 20 of the 200 announced pages may be asked for. A retry of the whole list
        // would also raise this number.
        QVERIFY2(m_server->hits("/v1/mods/238222/files") < 20, qPrintable(QString::number(m_server->hits("/v1/mods/238222/files"))));
    }

    // The 50 files of the first page are not handed out when the second fails: the caller gets one
    // failure with the status of the failed page, and no partial list.
    void aFailedPageFailsTheList()
    {
        QJsonArray first;
        for (int i = 0; i < 50; ++i)
            first.append(flameFile(i + 1, "2020-01-01T00:00:00Z"));
        m_server->route("/v1/mods/238222/files", [first](const TestHttpServer::Request& request) {
            // Only the follow-up requests carry an index, so the first page still succeeds. Its
            // total of 70 makes a second one necessary.
            if (request.query.hasQueryItem("index"))
                return TestHttpServer::Response::withStatus(404);
            const QJsonObject pagination{{"index", 0}, {"pageSize", 50}, {"resultCount", 50}, {"totalCount", 70}};
            return jsonAnswer(QJsonDocument(QJsonObject{{"data", first}, {"pagination", pagination}}).toJson());
        });
        Outcome<QList<IndexedVersion>> outcome;
        QVERIFY(run(m_flame.getProjectVersions(versionArgs(packWithId(238222)), outcome.callbacks())));
        QCOMPARE(outcome.calls(), 1);
        QCOMPARE(outcome.failed, 1);
        QCOMPARE(outcome.code, 404);
    }

    // The answer is written into the pack that was passed in, and that same object is handed to
    // the success handler. Other holders of the pointer see the change as well.
    void modrinthProjectInfo()
    {
        m_server->route("/v2/project/P7dR8mSH", jsonAnswer(readFixture("modrinth-project-fabric-api.json")));
        Outcome<IndexedPack::Ptr> outcome;
        auto pack = packWithId(QStringLiteral("P7dR8mSH"));
        auto job = m_modrinth.getProjectInfo({pack}, outcome.callbacks(), false);
        QCOMPARE(job->objectName(), QStringLiteral("P7dR8mSH::GetProject"));
        QVERIFY(!qobject_cast<NetJob*>(job.get())->askRetry());
        QVERIFY(run(job));
        QCOMPARE(outcome.succeeded, 1);
        QCOMPARE(outcome.result.get(), pack.get());
        QCOMPARE(pack->name, QStringLiteral("Fabric API"));
        QVERIFY(pack->extraDataLoaded);
        QCOMPARE(pack->sourceUrl, QStringLiteral("https://github.com/FabricMC/fabric"));
        QVERIFY(pack->body.contains(QStringLiteral("Fabric API")));
    }

    // CurseForge keeps the description at an address of its own, so two requests feed one pack.
    // The caller still gets a single callback, and the description is fetched once.
    void flameProjectInfoFetchesTheDescriptionBeside()
    {
        // init() left the key empty; with one set, the project request has to carry it.
        m_services->flameKey = QStringLiteral("k3y");
        m_server->route("/v1/mods/238222", jsonAnswer(readFixture("curseforge-mod-238222.json")));
        m_server->route("/v1/mods/238222/description", jsonAnswer("{\"data\": \"<p>View Items and Recipes</p>\"}"));
        Outcome<IndexedPack::Ptr> outcome;
        auto pack = packWithId(238222);
        QVERIFY(run(m_flame.getProjectInfo({pack}, outcome.callbacks())));
        QCOMPARE(outcome.succeeded, 1);
        QCOMPARE(pack->body, QStringLiteral("<p>View Items and Recipes</p>"));
        QCOMPARE(pack->slug, QStringLiteral("jei"));
        QVERIFY(pack->extraDataLoaded);  // it has issue and source links
        QCOMPARE(m_server->requestsTo("/v1/mods/238222/description").size(), 1);
        QCOMPARE(m_server->requestsTo("/v1/mods/238222").first().header("x-api-key"), QByteArray("k3y"));
    }

    // The description is optional: the project data is still delivered as a success when only the
    // description is missing.
    void aFailedDescriptionLeavesTheBodyEmpty()
    {
        m_server->route("/v1/mods/238222", jsonAnswer(readFixture("curseforge-mod-238222.json")));
        m_server->route("/v1/mods/238222/description", TestHttpServer::Response::withStatus(404));
        Outcome<IndexedPack::Ptr> outcome;
        auto pack = packWithId(238222);
        QVERIFY(run(m_flame.getProjectInfo({pack}, outcome.callbacks())));
        QCOMPARE(outcome.calls(), 1);
        QCOMPARE(outcome.succeeded, 1);
        QCOMPARE(pack->body, QString());
        QCOMPARE(pack->name, QStringLiteral("Just Enough Items (JEI)"));
    }

    // The answer has a name but no slug. A pack that cannot be read completely is not changed at
    // all, so it keeps "before" and does not become "JEI".
    void unreadableProjectLeavesThePackAlone()
    {
        m_server->route("/v1/mods/238222", jsonAnswer("{\"data\": {\"id\": 238222, \"name\": \"JEI\"}}"));
        m_server->route("/v1/mods/238222/description", jsonAnswer("{\"data\": \"x\"}"));
        Outcome<IndexedPack::Ptr> outcome;
        auto pack = packWithId(238222, QStringLiteral("before"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("resource info:.*slug"));
        QVERIFY(run(m_flame.getProjectInfo({pack}, outcome.callbacks())));
        QCOMPARE(outcome.calls(), 1);
        QCOMPARE(outcome.failed, 1);
        QCOMPARE(pack->name, QStringLiteral("before"));
        // The description request was answered with "x", yet that text must not reach the pack
        // either once the project itself has failed.
        QCOMPARE(pack->body, QString());
    }

    // A dependency that names its version is fetched by the version's id. Only that one address
    // has a route here, and its answer is a single object, not a list.
    void exactDependencyVersion()
    {
        const QJsonObject chunky = fixtureArray("modrinth-chunky-versions.json").first().toObject();
        m_server->route("/v2/version/dPliWter", jsonAnswer(QJsonDocument(chunky).toJson()));
        Outcome<IndexedVersion> outcome;
        ResourceAPI::DependencySearchArgs args;
        args.dependency.addonId = QStringLiteral("fALzjamp");
        args.dependency.version = QStringLiteral("dPliWter");
        args.gameVersion = Version("1.12.2");  // an exact version ignores the game version
        args.loader = ModLoaderTypes(ModLoaderType::Fabric) | ModLoaderType::Quilt;
        auto job = m_modrinth.getDependencyVersion(std::move(args), outcome.callbacks());
        QCOMPARE(job->objectName(), QStringLiteral("fALzjamp::Dependency"));
        QVERIFY(run(job));
        QCOMPARE(outcome.succeeded, 1);
        QCOMPARE(outcome.result.fileId, QVariant(QStringLiteral("dPliWter")));
    }

    // Finding no fitting version is a success and not a failure. The handler gets an empty
    // version, so a caller has to check that fileId is valid before using the result.
    void dependencyOfOtherLoadersFindsNothing()
    {
        QJsonArray versions = fixtureArray("modrinth-entityculling-versions.json");  // forge only
        m_server->route("/v2/project/NNAgCjsB/version", jsonAnswer(QJsonDocument(versions).toJson()));
        Outcome<IndexedVersion> outcome;
        ResourceAPI::DependencySearchArgs args;
        args.dependency.addonId = QStringLiteral("NNAgCjsB");
        args.gameVersion = Version("1.12.2");
        args.loader = ModLoaderTypes(ModLoaderType::Fabric);
        // Passes a copy, because the second request below uses the same arguments and moves them
        // away.
        QVERIFY(run(m_modrinth.getDependencyVersion(ResourceAPI::DependencySearchArgs(args), outcome.callbacks())));
        QCOMPARE(outcome.succeeded, 1);
        QVERIFY(!outcome.result.fileId.isValid());

        // A candidate naming no loader at all is taken.
        QJsonObject noLoaders = versions.first().toObject();
        // The list is not empty: it holds a name that does not count as a loader here, so the
        // version has none to compare with Fabric and is not ruled out.
        noLoaders.insert("loaders", QJsonArray{"bukkit"});
        m_server->route("/v2/project/NNAgCjsB/version", jsonAnswer(QJsonDocument(QJsonArray{noLoaders}).toJson()));
        // A new Outcome, so that the empty result of the first request cannot mix with this one.
        Outcome<IndexedVersion> second;
        QVERIFY(run(m_modrinth.getDependencyVersion(std::move(args), second.callbacks())));
        QCOMPARE(second.result.fileId, QVariant(QStringLiteral("knltv3Vh")));
    }

    void dependencyPicksTheNewest()
    {
        // File 2 is the newest but is for Fabric. Of the two Forge files, number 3 from June is
        // newer than number 1 from January. The server returns all three, so the choice is made
        // after the answer.
        const QJsonArray files{flameFile(1, "2023-01-01T00:00:00Z"), flameFile(2, "2024-01-01T00:00:00Z", QJsonArray{"1.20.1", "Fabric"}),
                               flameFile(3, "2023-06-01T00:00:00Z")};
        m_server->route("/v1/mods/306612/files", jsonAnswer(QJsonDocument(QJsonObject{{"data", files}}).toJson()));
        Outcome<IndexedVersion> outcome;
        ResourceAPI::DependencySearchArgs args;
        args.dependency.addonId = 306612;
        args.gameVersion = Version("1.20.1");
        args.loader = ModLoaderTypes(ModLoaderType::Forge);
        QVERIFY(run(m_flame.getDependencyVersion(std::move(args), outcome.callbacks())));
        QCOMPARE(outcome.result.fileId, QVariant(3));
        const auto request = m_server->requestsTo("/v1/mods/306612/files").first();
        // The loader is sent in the query as well, as CurseForge's number for Forge.
        QCOMPARE(request.query.queryItemValue("modLoaderType"), QStringLiteral("1"));
    }

    // An entry with nothing but an id cannot be read as a file. That is reported as a failure,
    // unlike a list in which simply nothing fits.
    void unreadableDependencyAnswerFails()
    {
        m_server->route("/v1/mods/306612/files", jsonAnswer("{\"data\": [{\"id\": 1}]}"));
        Outcome<IndexedVersion> outcome;
        ResourceAPI::DependencySearchArgs args;
        args.dependency.addonId = 306612;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("dependency version:"));
        QVERIFY(run(m_flame.getDependencyVersion(std::move(args), outcome.callbacks())));
        QCOMPARE(outcome.calls(), 1);
        QCOMPARE(outcome.failed, 1);
    }

    // An aborted dependency request calls none of the three handlers; the caller learns of the end
    // from the job's own signals. The version list below behaves differently.
    void abortedDependencyCallsNothing()
    {
        TestHttpServer::Response slow = jsonAnswer("[]");
        // Long enough for the abort to come while the answer is still outstanding.
        slow.delayMs = 5000;
        m_server->route("/v2/project/x/version", slow);
        Outcome<IndexedVersion> outcome;
        ResourceAPI::DependencySearchArgs args;
        args.dependency.addonId = QStringLiteral("x");
        auto job = m_modrinth.getDependencyVersion(std::move(args), outcome.callbacks());
        // Done by hand and not through run(), which would wait for the end and leave no chance to
        // abort in between.
        TaskEnds ends(job.get());
        job->start();
        // Waits until the request has reached the server, with the event loop running, so that the
        // abort hits a transfer in progress and not a job that has sent nothing.
        QTRY_COMPARE(m_server->hits("/v2/project/x/version"), 1);
        QVERIFY(job->abort());
        QVERIFY(ends.wait());
        QCOMPARE(ends.aborted.count(), 1);
        QCOMPARE(outcome.calls(), 0);
    }

    // Here the abort handler is called, once, and neither success nor failure is reported beside
    // it. A caller of getProjectVersions() can therefore reset its state in that handler.
    void abortedVersionListCallsTheAbortHandler()
    {
        TestHttpServer::Response slow = jsonAnswer("[]");
        slow.delayMs = 5000;
        m_server->route("/v2/project/x/version", slow);
        Outcome<QList<IndexedVersion>> outcome;
        auto job = m_modrinth.getProjectVersions(versionArgs(packWithId(QStringLiteral("x"))), outcome.callbacks());
        TaskEnds ends(job.get());
        job->start();
        QTRY_COMPARE(m_server->hits("/v2/project/x/version"), 1);
        QVERIFY(job->abort());
        QVERIFY(ends.wait());
        QCOMPARE(outcome.aborted, 1);
        QCOMPARE(outcome.calls(), 1);
    }

    // Both secrets are set at the same time, so each request could carry the wrong one. CurseForge
    // gets its key as x-api-key and no Authorization; Modrinth gets its token as Authorization,
    // without a prefix, and no x-api-key.
    void keyGoesToTheApiHostOnly()
    {
        m_services->flameKey = QStringLiteral("k3y");
        m_services->set(QStringLiteral("ModrinthToken"), QStringLiteral("mrp_token"));
        m_server->route("/v1/mods/search", jsonAnswer("{\"data\": []}"));
        m_server->route("/v2/search", jsonAnswer("{\"hits\": []}"));
        Outcome<QList<IndexedPack::Ptr>> flame;
        Outcome<QList<IndexedPack::Ptr>> modrinth;
        QVERIFY(run(m_flame.searchProjects({}, flame.callbacks())));
        QVERIFY(run(m_modrinth.searchProjects({}, modrinth.callbacks())));
        const auto flameRequest = m_server->requestsTo("/v1/mods/search").first();
        const auto modrinthRequest = m_server->requestsTo("/v2/search").first();
        QCOMPARE(flameRequest.header("x-api-key"), QByteArray("k3y"));
        QVERIFY(!flameRequest.hasHeader("Authorization"));
        QVERIFY(!modrinthRequest.hasHeader("x-api-key"));
        QCOMPARE(modrinthRequest.header("Authorization"), QByteArray("mrp_token"));

        // The file host, where downloads of CurseForge files go, never sees the key.
        const auto cdnHeaders =
            Net::ApiHeaderProxy().headers(QNetworkRequest(QUrl("https://" + BuildConfig.flameCdnHost + "/files/4593/548/jei.jar")));
        // Asked directly for the headers, without a transfer, since this address does not lead to
        // the local server.
        QVERIFY(cdnHeaders.isEmpty());
        // The counterpart: an address below the API base gets exactly one header. Without it, a
        // proxy that never added anything would pass the check above.
        const auto apiHeaders = Net::ApiHeaderProxy().headers(QNetworkRequest(QUrl(m_services->flameBase + "/mods/1")));
        QCOMPARE(apiHeaders.size(), 1);
    }

    // With an empty key the header is left out altogether, not sent with an empty value; the
    // search itself still runs to its end.
    void noKeyWithoutTheCapability()
    {
        m_server->route("/v1/mods/search", jsonAnswer("{\"data\": []}"));
        Outcome<QList<IndexedPack::Ptr>> outcome;
        QVERIFY(run(m_flame.searchProjects({}, outcome.callbacks())));
        QVERIFY(!m_server->requestsTo("/v1/mods/search").first().hasHeader("x-api-key"));
    }
};

// Creates an application object without a GUI. The jobs need its event loop for their network
// replies and for deferred deletion.
QTEST_GUILESS_MAIN(ResourceAPITest)
#include "tst_ResourceAPI.moc"
