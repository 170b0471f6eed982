#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "AuthSession.h"
#include "FileSystem.h"
#include "GameInstanceFolder.h"
#include "LaunchStepTestServices.h"
#include "LaunchTask.h"
#include "MinecraftInstance.h"
#include "RunTask.h"
#include "ScopedCurrentFolder.h"
#include "ScopedEnvironmentVariable.h"
#include "TestHttpServer.h"
#include "steps/EnsureAuthlibInjector.h"
#include "steps/EnsureAvailableMemory.h"
#include "steps/EnsureManagedMod.h"
#include "steps/EnsureOptiFine.h"
#include "steps/PrintInstanceInfo.h"

namespace {

QStringList rows(LogModel& model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result.append(model.data(model.index(row)).toString());
    return result;
}

QString sha256Hex(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

AuthSessionPtr customServerSession(AuthSession::LaunchMode mode, bool customServer)
{
    auto session = std::make_shared<AuthSession>();
    session->launchMode = mode;
    session->playerName = QStringLiteral("Steve");
    session->profileId = QStringLiteral("5627dd98e6be3c21b8a8e92344183641");
    session->accessToken = QStringLiteral("very-secret-token");
    session->sessionId = QStringLiteral("token:very-secret-token:5627dd98e6be3c21b8a8e92344183641");
    session->usesCustomAuthServer = customServer;
    session->authServerUrl = customServer ? QStringLiteral("https://auth.example/api/yggdrasil") : QString();
    return session;
}

void writeExecutable(const QString& path, const QByteArray& script)
{
    FS::write(path, script);
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
}

const QByteArray kAgentJar = "PK\x03\x04 pretend this is the authentication agent";

// An OptiFine source that has one file for every game version and loader.
class SourcedOptiFine : public EnsureOptiFine {
public:
    SourcedOptiFine(LaunchTask* parent, MinecraftInstance* instance, QString file)
        : EnsureOptiFine(parent, instance), m_file(std::move(file))
    {
    }

protected:
    QStringList bundledFiles(const QString& gameVersion, const QString& loaderUid) const override
    {
        seen = gameVersion + QLatin1Char('|') + loaderUid;
        return {m_file};
    }

public:
    mutable QString seen;

private:
    QString m_file;
};

}  // namespace

class GameLaunchStepsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<LaunchStepTestServices> m_services;
    std::unique_ptr<GameInstanceFolder> m_folder;
    std::unique_ptr<MinecraftInstance> m_instance;
    std::optional<ScopedCurrentFolder> m_currentFolder;

    QString agentFolder() const { return m_services->path(QStringLiteral("cache/authlib-injector")); }
    QString agentJar() const { return QDir(agentFolder()).filePath(QStringLiteral("authlib-injector.jar")); }

    LaunchTask::Ptr taskWith(const std::function<LaunchStep::Ptr(LaunchTask*)>& make)
    {
        LaunchTask::Ptr task = LaunchTask::create(m_instance.get());
        task->appendStep(make(task.get()));
        return task;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_services = std::make_unique<LaunchStepTestServices>(m_dir->path());
        m_services->set(QStringLiteral("MetaURLOverride"), QStringLiteral("http://127.0.0.1:9/"));
        m_currentFolder.emplace(m_dir->path());
        QVERIFY(m_currentFolder->entered());
        m_folder = std::make_unique<GameInstanceFolder>(QDir(m_dir->path()).filePath(QStringLiteral("instances/inst")));
        m_folder->copyPatch(QStringLiteral("net.minecraft"), QStringLiteral("net.minecraft.json"));
        m_folder->writeComponents(R"([{"uid": "net.minecraft", "important": true}])");
        m_instance = m_folder->open(m_services->settings());
        QVERIFY(GameInstanceFolder::load(*m_instance));
    }
    void cleanup()
    {
        m_instance.reset();
        m_folder.reset();
        m_currentFolder.reset();
        m_services.reset();
        m_dir.reset();
    }

    void agentIsFetchedAndVerified_data()
    {
        QTest::addColumn<QByteArray>("onDisk");  // what the cache holds before; empty: nothing
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("served");
        QTest::addColumn<bool>("withDigest");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("reason");

        QTest::newRow("downloaded") << QByteArray() << 200 << kAgentJar << true << true << 1 << QString();
        QTest::newRow("present file is not fetched again") << kAgentJar << 200 << QByteArray("unused") << true << true << 0 << QString();
        QTest::newRow("tampered download") << QByteArray() << 200 << QByteArray("evil code") << true << false << 1
                                           << QStringLiteral("does not match its expected checksum");
        QTest::newRow("tampered file on disk is replaced")
            << QByteArray("old or evil") << 200 << kAgentJar << true << true << 1 << QString();
        QTest::newRow("server error") << QByteArray() << 404 << QByteArray("gone") << true << false << 1
                                      << QStringLiteral("Could not download the authentication agent");
        QTest::newRow("no digest in the build")
            << QByteArray() << 200 << kAgentJar << false << false << 0 << QStringLiteral("names no checksum");
    }
    void agentIsFetchedAndVerified()
    {
        QFETCH(QByteArray, onDisk);
        QFETCH(int, status);
        QFETCH(QByteArray, served);
        QFETCH(bool, withDigest);
        QFETCH(bool, succeeds);
        QFETCH(int, requests);
        QFETCH(QString, reason);

        TestHttpServer server;
        QVERIFY(server.listen());
        server.route(QStringLiteral("/agent.jar"), TestHttpServer::Response::withStatus(status, served));
        m_services->agentUrl = server.url(QStringLiteral("/agent.jar")).toString();
        m_services->agentSha256 = withDigest ? sha256Hex(kAgentJar).toUpper() : QString();
        if (!onDisk.isEmpty())
            FS::write(agentJar(), onDisk);
        m_instance->setAuthlibInjector(QStringLiteral("/stale.jar"), QStringLiteral("https://stale.example"));

        const AuthSessionPtr session = customServerSession(AuthSession::Online, true);
        const auto task = taskWith([&](LaunchTask* t) { return makeShared<EnsureAuthlibInjector>(t, session); });
        QString failure;
        QCOMPARE(TestUtil::runTask(*task, &failure), succeeds);
        QCOMPARE(server.hits(QStringLiteral("/agent.jar")), requests);

        if (succeeds) {
            QCOMPARE(m_instance->authlibInjectorJar(), agentJar());
            QCOMPARE(m_instance->authlibInjectorServer(), session->authServerUrl);
            QFile jar(agentJar());
            QVERIFY(jar.open(QIODevice::ReadOnly));
            QCOMPARE(jar.readAll(), kAgentJar);
            QVERIFY(m_instance->extraArguments().contains("-javaagent:" + agentJar() + "=" + session->authServerUrl));
        } else {
            QVERIFY2(failure.contains(reason), qPrintable(failure));
            QVERIFY(m_instance->authlibInjectorJar().isEmpty());
            QVERIFY(m_instance->authlibInjectorServer().isEmpty());
            // A bad download is never kept, neither under its own name nor half-way.
            if (onDisk.isEmpty())
                QVERIFY(QDir(agentFolder()).entryList(QDir::Files).isEmpty());
        }
        QVERIFY(!rows(*task->getLogModel()).join('\n').contains(session->accessToken));
    }

    void agentIsClearedWithoutCustomServer_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("customServer");
        QTest::newRow("offline custom-server account") << int(AuthSession::Offline) << true;
        QTest::newRow("online Microsoft account") << int(AuthSession::Online) << false;
    }
    void agentIsClearedWithoutCustomServer()
    {
        QFETCH(int, mode);
        QFETCH(bool, customServer);

        TestHttpServer server;
        QVERIFY(server.listen());
        m_services->agentUrl = server.url(QStringLiteral("/agent.jar")).toString();
        m_services->agentSha256 = sha256Hex(kAgentJar);
        m_instance->setAuthlibInjector(QStringLiteral("/old.jar"), QStringLiteral("https://old.example"));

        const AuthSessionPtr session = customServerSession(AuthSession::LaunchMode(mode), customServer);
        const auto task = taskWith([&](LaunchTask* t) { return makeShared<EnsureAuthlibInjector>(t, session); });
        QVERIFY(TestUtil::runTask(*task));
        QVERIFY(m_instance->authlibInjectorJar().isEmpty());
        QVERIFY(m_instance->authlibInjectorServer().isEmpty());
        QVERIFY(server.requests().isEmpty());
        QVERIFY(!m_instance->extraArguments().join(' ').contains("-javaagent:"));
    }

    void bundleStepsLogAndSucceed_data()
    {
        QTest::addColumn<bool>("withLoader");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("vanilla") << false << true
                                 << QStringList{"OptiFine: nothing is bundled for Minecraft 1.20.1 without a mod loader.",
                                                "Tarvel overlay mod: nothing is bundled for Minecraft 1.20.1 without a mod loader."};
        QTest::newRow("with a loader") << true << true
                                       << QStringList{"OptiFine: nothing is bundled for Minecraft 1.20.1 with Fabric Loader.",
                                                      "Tarvel overlay mod: nothing is bundled for Minecraft 1.20.1 with Fabric Loader."};
        QTest::newRow("switched off") << false << false << QStringList{};
    }
    void bundleStepsLogAndSucceed()
    {
        QFETCH(bool, withLoader);
        QFETCH(bool, enabled);
        QFETCH(QStringList, expected);

        if (withLoader) {
            m_folder->writePatch(QStringLiteral("net.fabricmc.fabric-loader"),
                                 R"({"formatVersion": 1, "uid": "net.fabricmc.fabric-loader", "name": "Fabric Loader",
                                     "version": "0.15.0", "order": 10, "mainClass": "net.fabricmc.loader.impl.launch.knot.KnotClient"})");
            m_instance.reset();
            m_folder->writeComponents(R"([{"uid": "net.minecraft", "important": true}, {"uid": "net.fabricmc.fabric-loader"}])");
            m_instance = m_folder->open(m_services->settings());
            QVERIFY(GameInstanceFolder::load(*m_instance));
        }
        m_services->set(QStringLiteral("BundleOptiFine"), enabled);
        m_services->set(QStringLiteral("BundleTarvelOverlay"), enabled);

        LaunchTask::Ptr task = LaunchTask::create(m_instance.get());
        task->appendStep(makeShared<EnsureOptiFine>(task.get(), m_instance.get()));
        task->appendStep(makeShared<EnsureManagedMod>(task.get(), m_instance.get()));
        QVERIFY(TestUtil::runTask(*task));
        QCOMPARE(rows(*task->getLogModel()), expected);
        QVERIFY(!QDir(m_instance->modsRoot()).exists() || QDir(m_instance->modsRoot()).isEmpty());
    }

    void bundledFilesGoToTheModsFolder()
    {
        const QString source = m_dir->filePath(QStringLiteral("OptiFine_1.20.1.jar"));
        FS::write(source, "optifine");
        const QString target = QDir(m_instance->modsRoot()).filePath(QStringLiteral("OptiFine_1.20.1.jar"));

        for (int run = 0; run < 2; ++run) {
            LaunchTask::Ptr task = LaunchTask::create(m_instance.get());
            auto step = makeShared<SourcedOptiFine>(task.get(), m_instance.get(), source);
            task->appendStep(step);
            QVERIFY(TestUtil::runTask(*task));
            QCOMPARE(step->seen, QStringLiteral("1.20.1|"));
            // Only the first run adds it; a file already there is left alone.
            QCOMPARE(rows(*task->getLogModel()).contains(QStringLiteral("OptiFine: added OptiFine_1.20.1.jar to the mods folder.")),
                     run == 0);
            if (run == 0)
                FS::write(target, "the user's own copy");
        }
        QFile copy(target);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("the user's own copy"));
        QVERIFY(!QFile::exists(target + ".part"));
    }

    void availableMemory_data()
    {
        QTest::addColumn<bool>("warn");
        QTest::addColumn<int>("maxMemMiB");  // 0: automatic memory
        QTest::addColumn<QByteArray>("meminfo");
        QTest::addColumn<bool>("withInteraction");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("questions");

        const QByteArray plenty = "MemTotal:       16384000 kB\nMemFree:   100 kB\nMemAvailable:    8192000 kB\n";
        const QByteArray little = "MemTotal:       16384000 kB\nMemAvailable:    1024000 kB\n";
        const int ok = int(Task::State::Succeeded);
        const int aborted = int(Task::State::AbortedByUser);
        QTest::newRow("enough") << true << 4096 << plenty << true << QList<bool>{} << ok << 0;
        QTest::newRow("exactly enough") << true << 1000 << little << true << QList<bool>{} << ok << 0;
        QTest::newRow("short, launch anyway") << true << 4096 << little << true << QList<bool>{true} << ok << 1;
        QTest::newRow("short, cancelled") << true << 4096 << little << true << QList<bool>{false} << aborted << 1;
        QTest::newRow("short, warning off") << false << 4096 << little << true << QList<bool>{false} << ok << 0;
        QTest::newRow("short, nobody to ask") << true << 4096 << little << false << QList<bool>{} << ok << 0;
        // The automatic heap follows the same report: 16000 MiB in all give 8000 MiB.
        QTest::newRow("automatic, short") << true << 0 << little << true << QList<bool>{false} << aborted << 1;
        QTest::newRow("free memory unknown") << true << 4096 << QByteArray("MemTotal: 1024 kB\n") << true << QList<bool>{false} << ok << 0;
    }
    void availableMemory()
    {
        QFETCH(bool, warn);
        QFETCH(int, maxMemMiB);
        QFETCH(QByteArray, meminfo);
        QFETCH(bool, withInteraction);
        QFETCH(QList<bool>, answers);
        QFETCH(int, state);
        QFETCH(int, questions);

        const QString report = m_dir->filePath(QStringLiteral("meminfo"));
        FS::write(report, meminfo);
        const SettingsObjectPtr s = m_instance->settings();
        s->set(QStringLiteral("OverrideMemory"), true);
        s->set(QStringLiteral("LowMemWarning"), warn);
        s->set(QStringLiteral("MinMemAlloc"), 512);
        s->set(QStringLiteral("MaxMemAlloc"), maxMemMiB > 0 ? maxMemMiB : 1024);
        s->set(QStringLiteral("AutomaticMemory"), maxMemMiB == 0);
        TestLaunchQuestions interaction;
        interaction.answers = answers;
        m_services->interaction = withInteraction ? &interaction : nullptr;

        const auto task = taskWith([&](LaunchTask* t) {
            auto step = makeShared<EnsureAvailableMemory>(t, m_instance.get());
            step->setMemoryReportPath(report);
            return step;
        });
        TestUtil::runTask(*task);
        m_services->interaction = nullptr;
        QCOMPARE(int(task->getState()), state);
        QCOMPARE(interaction.asked.size(), questions);
        if (questions > 0) {
            QVERIFY(interaction.asked.first().startsWith(QStringLiteral("Low free memory: ")));
            QVERIFY(interaction.asked.first().contains(QStringLiteral("(%1 MiB)").arg(maxMemMiB > 0 ? maxMemMiB : 8000)));
            QVERIFY(interaction.asked.first().contains(QStringLiteral("(1000 MiB)")));
        }
    }

    void instanceInfo_data()
    {
        QTest::addColumn<QByteArray>("lspci");  // the fake tool's script; empty: no lspci at all
        QTest::addColumn<QStringList>("cards");

        QTest::newRow("no lspci") << QByteArray() << QStringList{};
        QTest::newRow("two cards") << QByteArray(
                                          "#!/bin/sh\ncat <<'END'\n"
                                          "00:00.0 Host bridge: Intel Corporation Device 4621\n"
                                          "\tKernel driver in use: igen6_edac\n"
                                          "00:02.0 VGA compatible controller: Intel Corporation Alder Lake-P GT2\n"
                                          "\tSubsystem: Lenovo Device 3b3e\n"
                                          "\tKernel driver in use: i915\n"
                                          "\tKernel modules: i915\n"
                                          "01:00.0 3D controller: NVIDIA Corporation GA107M\n"
                                          "\tKernel modules: nouveau\n"
                                          "END\n")
                                   << QStringList{
                                          "Graphics cards:", "  00:02.0 VGA compatible controller: Intel Corporation Alder Lake-P GT2",
                                          "    Kernel driver in use: i915", "  01:00.0 3D controller: NVIDIA Corporation GA107M"};
        QTest::newRow("lspci fails") << QByteArray("#!/bin/sh\necho '00:02.0 VGA compatible controller: X'\nexit 3\n") << QStringList{};
        QTest::newRow("lspci hangs") << QByteArray("#!/bin/sh\nexec sleep 30\n") << QStringList{};
    }
    void instanceInfo()
    {
        QFETCH(QByteArray, lspci);
        QFETCH(QStringList, cards);

        const QString bin = m_dir->filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        if (!lspci.isEmpty())
            writeExecutable(QDir(bin).filePath(QStringLiteral("lspci")), lspci);
        // sleep and cat come from the system folders; lspci only from ours.
        const QString path = lspci.isEmpty() ? bin : bin + QStringLiteral(":/usr/bin:/bin");
        ScopedEnvironmentVariable pathVariable("PATH", path);
        const QString found = QStandardPaths::findExecutable(QStringLiteral("lspci"));
        QCOMPARE(found.isEmpty(), lspci.isEmpty());

        const AuthSessionPtr session = customServerSession(AuthSession::Online, false);
        const auto task = taskWith([&](LaunchTask* t) {
            t->setCensorFilter(MinecraftInstance::createCensorFilter(*session));
            auto step = makeShared<PrintInstanceInfo>(t, session, nullptr);
            step->setGraphicsQueryTimeout(300);
            return step;
        });
        QElapsedTimer timer;
        timer.start();
        QVERIFY(TestUtil::runTask(*task));
        QVERIFY(timer.elapsed() < 5000);

        const QStringList log = rows(*task->getLogModel());
        QVERIFY(log.first().contains(QStringLiteral(" version: ")));
        QVERIFY(log.first().endsWith(QStringLiteral("(official)")));
        QVERIFY(log.contains(QStringLiteral("System: linux")));
        QVERIFY(std::any_of(log.cbegin(), log.cend(), [](const QString& l) { return l.startsWith(QStringLiteral("Memory: ")); }));
        QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
        if (cpuinfo.open(QIODevice::ReadOnly) && cpuinfo.readAll().contains("model name"))
            QVERIFY(!log.contains(QRegularExpression(QStringLiteral("^Processor: unknown"))));
        const qsizetype at = log.indexOf(QStringLiteral("Graphics cards:"));
        QCOMPARE(at >= 0 ? log.mid(at, cards.size()) : QStringList{}, cards);

        // Then the instance's own description, line by line, with the session's secrets censored.
        QStringList description = m_instance->verboseDescription(session, nullptr);
        for (QString& line : description)
            line = task->censorPrivateInfo(line);
        const qsizetype described = log.indexOf(QStringLiteral("Components:"));
        QVERIFY(described > at);
        QCOMPARE(log.mid(described), description);
        const QString all = log.join('\n');
        QVERIFY(!all.contains(session->accessToken));
        QVERIFY(!all.contains(session->profileId));
        QVERIFY(all.contains(QStringLiteral("<ACCESS TOKEN>")));
    }
};

QTEST_GUILESS_MAIN(GameLaunchStepsTest)
#include "tst_GameLaunchSteps.moc"
