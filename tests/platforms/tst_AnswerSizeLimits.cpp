#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "MessageCapture.h"
#include "TestHttpServer.h"
#include "TestServices.h"
#include "atlauncher/ATLPackInstallTask.h"
#include "atlauncher/ATLUserInteractionSupport.h"
#include "atlauncher/AtlListModel.h"
#include "atlauncher/AtlOptionalModListModel.h"
#include "legacy_ftb/PackFetchTask.h"
#include "technic/SolderPackInstallTask.h"
#include "technic/TechnicListModel.h"

namespace {

// One byte past what the platform readers take into memory.
constexpr qint64 kOverLimit = 16 * 1024 * 1024 + 1;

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
    std::unique_ptr<TestServices> m_services;
    TestHttpServer m_server;

    // An install task writes only into its own staging folder.
    void stage(InstanceTask& task)
    {
        const QString staging = m_data.filePath(QStringLiteral("staging"));
        QDir(staging).removeRecursively();
        QDir().mkpath(staging);
        task.setStagingPath(staging);
        task.setGlobalSettings(m_services->settings());
    }

    static QByteArray padded(const QByteArray& body) { return body + QByteArray(kOverLimit - body.size(), ' '); }

    // Starts the request of that road; what it returns lives until the road has ended.
    std::shared_ptr<QObject> start(const QString& road)
    {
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
        auto fetch = std::make_shared<LegacyFTB::PackFetchTask>(network);
        if (road == QLatin1String("ftb private"))
            fetch->fetchPrivate({QStringLiteral("team")});
        else
            fetch->fetch();
        return fetch;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        QVERIFY(m_server.listen());
        m_services = std::make_unique<TestServices>(m_data.path());
        m_services->technicBase = m_server.url(QStringLiteral("/technic/")).toString();
        m_services->atlDownloadBase = m_server.url(QStringLiteral("/atl/")).toString();
        m_services->atlApiBase = m_server.url(QStringLiteral("/api/v1/")).toString();
        m_services->legacyFtbBase = m_server.url(QStringLiteral("/ftb/")).toString();
        m_services->set(QStringLiteral("NumberOfManualRetries"), 0);
    }
    void cleanupTestCase() { m_services.reset(); }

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
        m_server.clearRoutes();
        m_server.clearRequests();
        // The lists fetched beside the one that grows are small.
        m_server.route(QStringLiteral("/ftb/static/modpacks.xml"),
                       TestHttpServer::Response::ok("<modpacks></modpacks>", "application/xml"));
        m_server.route(QStringLiteral("/ftb/static/thirdparty.xml"),
                       TestHttpServer::Response::ok("<modpacks></modpacks>", "application/xml"));
        m_server.route(path, TestHttpServer::Response::ok(padded(body), "application/json"));
        MessageCapture capture;
        const std::shared_ptr<QObject> running = start(road);
        QTRY_VERIFY_WITH_TIMEOUT(capture.countContaining(QtCriticalMsg, reason) > 0, 20000);
        QVERIFY(m_server.hits(path) >= 1);
        // The road ends on its own before it goes.
        QTest::qWait(100);
    }
};

QTEST_MAIN(AnswerSizeLimitsTest)
#include "tst_AnswerSizeLimits.moc"
