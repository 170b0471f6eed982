/*
 * Starts the direct requests of both platforms against a local HTTP server and compares what the
 * server recorded, and the bytes handed back, with expected values. A test registers its routes
 * first, then asks an API object for a job, runs it with run() and only afterwards reads the
 * response or the text its callback collected. Names and retry flags are read from the job itself,
 * some of them before it starts. The server is renewed for each test, while the services and the
 * two API objects stay for the whole run.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "NetJob.h"
#include "PlatformTestServices.h"
#include "flame/FlameAPI.h"
#include "modrinth/ModrinthAPI.h"

namespace {

// True means only that the job ended in time, not that it succeeded: the 404 row of
// textFetchesNeverFailOutward() passes through here too. Success needs its own check.
bool run(const Task::Ptr& job)
{
    // Set up before start(), so an end that comes early is not missed.
    TaskEnds ends(job.get());
    job->start();
    return ends.wait();
}

// A body that is not a JSON object gives an empty object here, so a comparison with expected
// members fails instead of crashing.
QJsonObject bodyOf(const TestHttpServer::Request& request)
{
    return QJsonDocument::fromJson(request.body).object();
}

}  // namespace

// The platforms' direct requests: what they send and where, and what the caller gets back.
class PlatformRequestsTest : public QObject {
    Q_OBJECT

    // One for the whole run: jobs go by deferred deletion, and their replies belong to its network manager.
    PlatformTestServices m_services;
    // Holds the routes and the recorded requests of one test; a new server starts with neither, so
    // first() and size() count from zero.
    std::unique_ptr<TestHttpServer> m_server;
    FlameAPI m_flame;
    ModrinthAPI m_modrinth;

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row. If a check in it fails,
    // the test function is not run.
    void init()
    {
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->listen());
        // The services outlive the server, so they have to be pointed at the new one each time.
        m_services.useServer(*m_server);
    }

    void cleanup() { m_server.reset(); }

    void batchesPostTextIds_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("jobName");
        QTest::newRow("files") << "files"
                               << "/v1/mods/files"
                               << "fileIds"
                               << "Flame::GetFiles";
        QTest::newRow("projects") << "projects"
                                  << "/v1/mods"
                                  << "modIds"
                                  << "Flame::GetProjects";
    }

    // Ids go out as a JSON array of strings under the member the endpoint expects. An empty id
    // list still sends its request and succeeds.
    void batchesPostTextIds()
    {
        QFETCH(QString, which);
        QFETCH(QString, path);
        QFETCH(QString, member);
        QFETCH(QString, jobName);
        m_server->route(path, jsonAnswer("{\"data\": []}"));
        for (const QStringList& ids : {QStringList{"1", "2"}, QStringList{}}) {
            auto [job, response] = which == "files" ? m_flame.getFiles(ids) : m_flame.getProjects(ids);
            QCOMPARE(job->objectName(), jobName);
            QVERIFY(run(job));
            QVERIFY(job->wasSuccessful());
            QCOMPARE(*response, QByteArray("{\"data\": []}"));
            // Both rounds of the loop use one server, so the second round finds two requests
            // recorded; last() is the one just made.
            const auto request = m_server->requestsTo(path).last();
            QCOMPARE(request.method, QByteArray("POST"));
            QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
            QVERIFY(request.body.contains('\n'));  // the indented form
            // fromStringList() builds JSON strings, and a JSON number never equals a string: a
            // body with [1, 2] would not match ["1", "2"].
            QCOMPARE(bodyOf(request).value(member).toArray(), QJsonArray::fromStringList(ids));
        }
    }

    // 3000000000 is above 2147483647, the largest signed 32-bit number. Passed through a signed
    // int it would arrive as -1294967296.
    void fingerprintsAreUnsignedText()
    {
        m_server->route("/v1/fingerprints", jsonAnswer("{\"data\": {\"exactMatches\": []}}"));
        auto [job, response] = m_flame.matchFingerprints({3000000000u, 7u});
        QCOMPARE(job->objectName(), QStringLiteral("Flame::MatchFingerprints"));
        QVERIFY(run(job));
        // The parentheses around QJsonArray are needed: the preprocessor does not treat braces as
        // grouping, so the comma inside would split the macro's arguments.
        QCOMPARE(bodyOf(m_server->requestsTo("/v1/fingerprints").first()).value("fingerprints").toArray(), (QJsonArray{"3000000000", "7"}));
    }

    void oneFile()
    {
        const QByteArray answer = readFixture("curseforge-file-4593548.json");
        m_server->route("/v1/mods/238222/files/4593548", jsonAnswer(answer));
        auto [job, response] = m_flame.getFile(QStringLiteral("238222"), QStringLiteral("4593548"));
        QCOMPARE(job->objectName(), QStringLiteral("Flame::GetFile"));
        QVERIFY(run(job));
        QCOMPARE(*response, answer);
    }

    void categoriesOfAClass()
    {
        m_server->route("/v1/categories", jsonAnswer(readFixture("curseforge-categories.json")));
        // A static call: m_flame takes no part, and the request still reaches the server set up in
        // init().
        auto [job, response] = FlameAPI::getCategories(ModPlatform::ResourceType::ShaderPack);
        QCOMPARE(job->objectName(), QStringLiteral("Flame::GetCategories"));
        // Background work: a failure never asks the user to retry.
        QVERIFY(!qobject_cast<NetJob*>(job.get())->askRetry());
        QVERIFY(run(job));
        const auto request = m_server->requestsTo("/v1/categories").first();
        QCOMPARE(request.query.queryItemValue("gameId"), QStringLiteral("432"));
        QCOMPARE(request.query.queryItemValue("classId"), QStringLiteral("6552"));
        QVERIFY(!FlameAPI::loadModCategories(*response).isEmpty());
    }

    // Both calls return a job and deliver their text through a callback, not through a response
    // buffer.
    void descriptionAndChangelogAreAsynchronous()
    {
        m_server->route("/v1/mods/238222/description", jsonAnswer("{\"data\": \"<p>JEI</p>\"}"));
        m_server->route("/v1/mods/238222/files/4593548/changelog", jsonAnswer("{\"data\": \"<ul><li>fix</li></ul>\"}"));
        QStringList texts;
        // Captures the list by reference, so both jobs have to end before this function returns.
        const auto collect = [&texts](const QString& text) { texts.append(text); };
        auto description = m_flame.getModDescription(238222, collect);
        auto changelog = m_flame.getModFileChangelog(238222, 4593548, collect);
        QCOMPARE(description->objectName(), QStringLiteral("Flame::ModDescription"));
        QCOMPARE(changelog->objectName(), QStringLiteral("Flame::FileChangelog"));
        // Nothing happens before the caller starts the jobs: no request is waited for in place.
        QVERIFY(texts.isEmpty());
        QCOMPARE(m_server->requests().size(), 0);
        // One after the other, since both append to the same list and the comparison below depends
        // on the order.
        QVERIFY(run(description));
        QVERIFY(run(changelog));
        QCOMPARE(texts, (QStringList{"<p>JEI</p>", "<ul><li>fix</li></ul>"}));
    }

    void textFetchesNeverFailOutward_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // Each row breaks at a later stage: the transfer fails, then the parsing, then the reading
        // of "data", which is a number and not a text.
        QTest::newRow("failed request") << 404 << QByteArray();
        QTest::newRow("not JSON") << 200 << QByteArray("<html>");
        QTest::newRow("no text") << 200 << QByteArray("{\"data\": 5}");
    }

    // In all three cases the callback still runs exactly once, with an empty text. A callback left
    // out would give a list of size 0 instead of 1.
    void textFetchesNeverFailOutward()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        m_server->route("/v1/mods/1/description", TestHttpServer::Response::withStatus(status, body));
        QStringList texts;
        // Only this row logs the two warnings. ignoreMessage() fails a test whose announced
        // message never comes, so the other rows must not announce them.
        if (body == "<html>") {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Error while parsing JSON response from Flame::ModDescription at"));
            QTest::ignoreMessage(QtWarningMsg, "<html>");
        }
        QVERIFY(run(m_flame.getModDescription(1, [&texts](const QString& text) { texts.append(text); })));
        QCOMPARE(texts, QStringList{QString()});
    }

    void hashLookUp()
    {
        m_server->route("/v2/version_files", jsonAnswer("{}"));
        auto [job, response] = m_modrinth.currentVersions({"aa", "bb"}, QStringLiteral("sha1"));
        QCOMPARE(job->objectName(), QStringLiteral("Modrinth::GetCurrentVersions"));
        QVERIFY(!qobject_cast<NetJob*>(job.get())->askRetry());
        QVERIFY(run(job));
        const auto request = m_server->requestsTo("/v2/version_files").first();
        QCOMPARE(request.method, QByteArray("POST"));
        // The whole object is compared, so an additional member would fail as well; the order of
        // the members does not matter.
        QCOMPARE(bodyOf(request), (QJsonObject{{"hashes", QJsonArray{"aa", "bb"}}, {"algorithm", "sha1"}}));
        // Nine characters are the length of "localhost"; the port that follows differs from server
        // to server.
        QCOMPARE(request.header("Host").left(9), QByteArray("localhost"));
    }

    void severalModrinthProjects()
    {
        m_server->route("/v2/projects", jsonAnswer(readFixture("modrinth-projects-lithium.json")));
        // The second id contains a quote, so the list has to be written as real JSON.
        // Percent-decoding leaves the backslash in place, as it belongs to the JSON text.
        auto [job, response] = m_modrinth.getProjects({"lithium", "a\"b"});
        QCOMPARE(job->objectName(), QStringLiteral("Modrinth::GetProjects"));
        QVERIFY(run(job));
        const auto request = m_server->requestsTo("/v2/projects").first();
        QCOMPARE(request.query.queryItemValue("ids", QUrl::FullyDecoded), QStringLiteral("[\"lithium\",\"a\\\"b\"]"));
        QCOMPARE(QJsonDocument::fromJson(*response).array().size(), 1);
    }

    // The request fetches the tags of all project types; loadCategories() picks those of one type
    // afterwards, here one of two.
    void modrinthCategories()
    {
        const QJsonArray tags{QJsonObject{{"name", "adventure"}, {"project_type", "mod"}},
                              QJsonObject{{"name", "multiplayer"}, {"project_type", "modpack"}}};
        m_server->route("/v2/tag/category", jsonAnswer(QJsonDocument(tags).toJson()));
        auto [job, response] = ModrinthAPI::getModCategories();
        QCOMPARE(job->objectName(), QStringLiteral("Modrinth::GetCategories"));
        QVERIFY(!qobject_cast<NetJob*>(job.get())->askRetry());
        QVERIFY(run(job));
        const auto modpacks = ModrinthAPI::loadCategories(*response, QStringLiteral("modpack"));
        QCOMPARE(modpacks.size(), 1);
        QCOMPARE(modpacks.first().id, QStringLiteral("multiplayer"));
    }

    void projectRequests()
    {
        m_server->route("/v2/project/fabric-api", jsonAnswer(readFixture("modrinth-project-fabric-api.json")));
        // The second argument switches off the retry question, which the job shows through
        // askRetry().
        auto [job, response] = m_modrinth.getProject(QStringLiteral("fabric-api"), false);
        QCOMPARE(job->objectName(), QStringLiteral("fabric-api::GetProject"));
        QVERIFY(!qobject_cast<NetJob*>(job.get())->askRetry());
        QVERIFY(run(job));
        QCOMPARE(QJsonDocument::fromJson(*response).object().value("slug").toString(), QStringLiteral("fabric-api"));

        // Never started, so it needs no route: only the retry flag it has by default is looked at.
        auto [flameJob, flameResponse] = m_flame.getProject(QStringLiteral("238222"));
        QVERIFY(qobject_cast<NetJob*>(flameJob.get())->askRetry());
    }
};

QTEST_GUILESS_MAIN(PlatformRequestsTest)
#include "tst_PlatformRequests.moc"
