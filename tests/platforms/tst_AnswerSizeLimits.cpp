/*
 * Runs platform requests against a local HTTP server that answers with too much data, and checks
 * that the request is refused with the expected message. Each test is driven by a table: the road
 * column names a request, start() or startUnbounded() turns that name into a running object, and
 * the path column says where the server puts the big answer. The first test reads the outcome from
 * the critical log messages, the second from a string shared with the failure callback. Both rely
 * on initTestCase(), which points the platforms' base addresses at the server.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "MessageCapture.h"
#include "Task.h"
#include "TestHttpServer.h"
#include "TestServices.h"
#include "atlauncher/ATLPackInstallTask.h"
#include "atlauncher/ATLUserInteractionSupport.h"
#include "atlauncher/AtlListModel.h"
#include "atlauncher/AtlOptionalModListModel.h"
#include "flame/FlameAPI.h"
#include "legacy_ftb/PackFetchTask.h"
#include "modrinth/ModrinthAPI.h"
#include "technic/SolderPackInstallTask.h"
#include "technic/TechnicListModel.h"

namespace {

// One byte past what the platform readers take into memory.
constexpr qint64 kOverLimit = 16 * 1024 * 1024 + 1;

// Its overrides return nothing and show nothing, so an install started here has no dialog to wait
// for.
class SilentSupport : public ATLauncher::UserInteractionSupport {
public:
    std::optional<QVector<QString>> chooseOptionalMods(const ATLauncher::PackVersion&, QVector<ATLauncher::VersionMod>) override
    {
        return std::nullopt;
    }
    QString chooseVersion(std::shared_ptr<Meta::VersionList>, QString) override { return {}; }
    void displayMessage(QString) override {}
};

}  // namespace

// The platforms' answers that are read whole into memory: every one refuses an answer past the
// bound while it streams in, even when what it holds is valid (white space pads it out).
class AnswerSizeLimitsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_data;
    // Made in initTestCase() because it needs the path of m_data. Declared after that folder, so
    // the folder outlives it.
    std::unique_ptr<TestServices> m_services;
    TestHttpServer m_server;

    // An install task writes only into its own staging folder.
    void stage(InstanceTask& task)
    {
        // The Solder and ATLauncher configs rows share this folder, so it is emptied and made anew
        // for each; a folder that does not exist yet is fine too. start() calls this before it
        // starts the task, which then already has its path and settings.
        const QString staging = m_data.filePath(QStringLiteral("staging"));
        QDir(staging).removeRecursively();
        QDir().mkpath(staging);
        task.setStagingPath(staging);
        task.setGlobalSettings(m_services->settings());
    }

    // Fills up with spaces to exactly kOverLimit bytes: "{}" gets 16777215 of them, 16777217 bytes
    // in all. JSON and XML both allow white space at the end, so size is the only ground for
    // refusing the answer. The body must not be longer than kOverLimit, or the count would turn
    // negative.
    static QByteArray padded(const QByteArray& body) { return body + QByteArray(kOverLimit - body.size(), ' '); }

    // Starts the request of that road; what it returns lives until the road has ended.
    std::shared_ptr<QObject> start(const QString& road)
    {
        // The names below must match the road column letter for letter. A name that matches none
        // of them falls through to the public FTB fetch at the end, and its row would then wait
        // for the message of a road that was never started.
        QNetworkAccessManager* network = m_services->network();
        if (road == QLatin1String("technic search")) {
            auto model = std::make_shared<Technic::ListModel>();
            model->startSearch(QStringLiteral("tekkit"));
            return model;
        }
        if (road == QLatin1String("solder build")) {
            auto task = std::make_shared<Technic::SolderPackInstallTask>(
                network, m_server.url(QStringLiteral("/solder")), QStringLiteral("p"), QStringLiteral("1.0"), QStringLiteral("1.12.2"));
            stage(*task);
            task->start();
            return task;
        }
        if (road == QLatin1String("atl index")) {
            auto model = std::make_shared<Atl::ListModel>();
            model->request();
            return model;
        }
        if (road == QLatin1String("atl configs")) {
            auto task = std::make_shared<ATLauncher::PackInstallTask>(new SilentSupport, QStringLiteral("Pack"), QStringLiteral("1.0"));
            stage(*task);
            task->start();
            return task;
        }
        if (road == QLatin1String("atl share code")) {
            auto model = std::make_shared<AtlOptionalModListModel>(nullptr, ATLauncher::PackVersion(), QVector<ATLauncher::VersionMod>());
            model->useShareCode(QStringLiteral("CODE"));
            return model;
        }
        // "ftb lists" has no test of its own and takes the else branch. Its two rows start the
        // same fetch; which of the two lists is too large is decided by the row's path, not here.
        auto fetch = std::make_shared<LegacyFTB::PackFetchTask>(network);
        if (road == QLatin1String("ftb private"))
            fetch->fetchPrivate({QStringLiteral("team")});
        else
            fetch->fetch();
        return fetch;
    }

    // Starts the request of a platform road that names no bound of its own; the reason it fails with
    // lands in reason.
    Task::Ptr startUnbounded(const QString& road, const std::shared_ptr<QString>& reason)
    {
        // Holds its own share of the string, so a failure that arrives late still has somewhere to
        // write.
        const auto failed = [reason](const QString& why) { *reason = why; };
        if (road.endsWith(QLatin1String("search"))) {
            ResourceAPI::Callback<QList<ModPlatform::IndexedPack::Ptr>> callbacks;
            // An accepted answer also fills the string, so the test fails at once and shows
            // "succeeded" instead of running into its timeout. The roads further down have no such
            // handler: a success there leaves the string empty until the wait gives up.
            callbacks.on_succeed = [reason](QList<ModPlatform::IndexedPack::Ptr>&) { *reason = QStringLiteral("succeeded"); };
            callbacks.on_fail = [failed](const QString& why, int) { failed(why); };
            ResourceAPI::SearchArgs args;
            // The API object is a temporary that is gone when this statement ends, before the task
            // starts.
            Task::Ptr task = road.startsWith(QLatin1String("modrinth"))
                                 ? ModrinthAPI().searchProjects(std::move(args), std::move(callbacks))
                                 : FlameAPI().searchProjects(std::move(args), std::move(callbacks));
            task->start();
            return task;
        }
        ResourceAPI::JobAndBuffer started;
        if (road == QLatin1String("modrinth versions by hash"))
            started = ModrinthAPI().currentVersions({QStringLiteral("aa")}, QStringLiteral("sha512"));
        else if (road == QLatin1String("curseforge files"))
            started = FlameAPI().getFiles({QStringLiteral("1")});
        else
            started = FlameAPI().matchFingerprints({1u});
        // Connected before start(), so even an immediate failure is noted. The job is also the
        // context object, which drops the connection when the job is destroyed.
        QObject::connect(started.first.get(), &Task::failed, started.first.get(), failed);
        started.first->start();
        return started.first;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        // The server has to listen before url() is asked for the addresses below. Four bases end
        // in a slash and two do not, in keeping with the paths the rows expect, such as
        // /technic/search and /modrinth/search. Solder has no base here, as start() hands its
        // address to the task.
        QVERIFY(m_server.listen());
        m_services = std::make_unique<TestServices>(m_data.path());
        m_services->technicBase = m_server.url(QStringLiteral("/technic/")).toString();
        m_services->atlDownloadBase = m_server.url(QStringLiteral("/atl/")).toString();
        m_services->atlApiBase = m_server.url(QStringLiteral("/api/v1/")).toString();
        m_services->legacyFtbBase = m_server.url(QStringLiteral("/ftb/")).toString();
        m_services->modrinthBase = m_server.url(QStringLiteral("/modrinth")).toString();
        m_services->flameBase = m_server.url(QStringLiteral("/flame")).toString();
        m_services->set(QStringLiteral("NumberOfManualRetries"), 0);
    }
    // Lets the services go while the server still exists. Left to the destructor, the members
    // would go in reverse order, the server first.
    void cleanupTestCase() { m_services.reset(); }

    // The bodies are small, well-formed answers that the test pads. The reason is a piece of the
    // critical message to look for, so a change to the wording of such a message has to be made
    // here as well.
    void oversizedAnswerIsRefused_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reason");
        QTest::newRow("Technic search") << "technic search"
                                        << "/technic/search" << QByteArray(R"({"modpacks": []})")
                                        << "The answer of the Technic platform is too large.";
        QTest::newRow("Solder build") << "solder build"
                                      << "/solder/modpack/p/1.0" << QByteArray(R"({"minecraft": "1.12.2", "mods": []})")
                                      << "The answer of the pack's Solder server is too large.";
        QTest::newRow("ATLauncher pack index") << "atl index"
                                               << "/atl/launcher/json/packsnew.json" << QByteArray("[]")
                                               << "The ATLauncher pack list is too large.";
        QTest::newRow("ATLauncher Configs.json")
            << "atl configs"
            << "/atl/packs/Pack/versions/1.0/Configs.json" << QByteArray("{}") << "The pack manifest is too large.";
        QTest::newRow("ATLauncher share code")
            << "atl share code"
            << "/api/v1/share-codes/CODE"
            << QJsonDocument(QJsonObject{{"error", false}, {"code", 200}, {"message", QJsonValue()}, {"data", QJsonObject()}}).toJson()
            << "The answer of the ATLauncher share code service is too large.";
        QTest::newRow("legacy FTB public list")
            << "ftb lists"
            << "/ftb/static/modpacks.xml" << QByteArray("<modpacks></modpacks>") << "The FTB pack list is too large.";
        QTest::newRow("legacy FTB third party list")
            << "ftb lists"
            << "/ftb/static/thirdparty.xml" << QByteArray("<modpacks></modpacks>") << "The FTB pack list is too large.";
        QTest::newRow("legacy FTB private list")
            << "ftb private"
            << "/ftb/static/team.xml" << QByteArray("<modpacks></modpacks>") << "The FTB pack list is too large.";
    }
    void oversizedAnswerIsRefused()
    {
        QFETCH(QString, road);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, reason);
        // The server is shared by all rows. Without clearing, hits(path) could count a request of
        // an earlier row, as both "ftb lists" rows fetch the same pair of lists.
        m_server.clearRoutes();
        m_server.clearRequests();
        // The lists fetched beside the one that grows are small.
        m_server.route(QStringLiteral("/ftb/static/modpacks.xml"),
                       TestHttpServer::Response::ok("<modpacks></modpacks>", "application/xml"));
        m_server.route(QStringLiteral("/ftb/static/thirdparty.xml"),
                       TestHttpServer::Response::ok("<modpacks></modpacks>", "application/xml"));
        // Set after the two small lists, because in the public and third party rows path is one of
        // their addresses and the big answer has to take its place.
        m_server.route(path, TestHttpServer::Response::ok(padded(body), "application/json"));
        // In place before the road starts, so that no message is missed.
        MessageCapture capture;
        const std::shared_ptr<QObject> running = start(road);
        QTRY_VERIFY_WITH_TIMEOUT(capture.countContaining(QtCriticalMsg, reason) > 0, 20000);
        // Shows that the refusal followed a request to this very path and not an error on the way
        // there.
        QVERIFY(m_server.hits(path) >= 1);
        // The road ends on its own before it goes.
        QTest::qWait(100);
    }

    // The mod platforms' answers name no bound of their own: an endless one stops at the bound every
    // answer read into memory has, and the caller is told it was too large.
    void unboundedRoadsTakeTheDefaultBound_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("path");
        QTest::newRow("Modrinth search") << "modrinth search"
                                         << "/modrinth/search";
        QTest::newRow("CurseForge search") << "curseforge search"
                                           << "/flame/mods/search";
        QTest::newRow("Modrinth versions by hash") << "modrinth versions by hash"
                                                   << "/modrinth/version_files";
        QTest::newRow("CurseForge files") << "curseforge files"
                                          << "/flame/mods/files";
        QTest::newRow("CurseForge fingerprints") << "curseforge fingerprints"
                                                 << "/flame/fingerprints";
    }
    void unboundedRoadsTakeTheDefaultBound()
    {
        QFETCH(QString, road);
        QFETCH(QString, path);
        m_server.clearRoutes();
        m_server.clearRequests();
        // The body itself is 65548 bytes, far below kOverLimit, so it is the endless flag that has
        // to carry the answer past the bound.
        TestHttpServer::Response endless = TestHttpServer::Response::ok("{\"data\": []}" + QByteArray(65536, ' '), "application/json");
        endless.endless = true;
        m_server.route(path, endless);
        MessageCapture capture;
        const auto reason = std::make_shared<QString>();
        // Kept in a local variable so that the task stays alive during the wait below.
        const Task::Ptr task = startUnbounded(road, reason);
        QTRY_VERIFY_WITH_TIMEOUT(!reason->isEmpty(), 20000);
        // The message names the host that answered, here the local server. The text received is
        // printed on a mismatch, which tells a wrong error from a success.
        QVERIFY2(reason->contains(QStringLiteral("The answer of 127.0.0.1 is too large")), qPrintable(*reason));
        QVERIFY(m_server.hits(path) >= 1);
    }
};

// The test class is defined in this source file, so the moc output has to be included here for its
// meta-object code to be built.
QTEST_MAIN(AnswerSizeLimitsTest)
#include "tst_AnswerSizeLimits.moc"
