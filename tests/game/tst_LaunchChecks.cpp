/*
 * Tests the checks made before the game starts: whether the chosen Java fits, whether a server
 * name is looked up, and whether game files are downloaded or only checked on disk. Some tests run
 * a single step through runInLaunch() and judge its result, reason and log lines; others only
 * build the whole launch task and look at its steps without running it. openGame() writes a small
 * game description for either kind. The DNS tests answer from a local responder and skip
 * themselves where the result needs it and it cannot listen.
 */
#include <QDir>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <functional>

#include "AuthSession.h"
#include "GameInstanceFolder.h"
#include "GameTestServices.h"
#include "LaunchTask.h"
#include "MessageCapture.h"
#include "MinecraftTarget.h"
#include "RunTask.h"
#include "ScopedCurrentFolder.h"
#include "TaskStepWrapper.h"
#include "TestDnsServer.h"
#include "steps/EnsureOfflineLibraries.h"
#include "steps/LookupServerAddress.h"
#include "steps/MinecraftLoadAndCheck.h"
#include "steps/VerifyJavaInstall.h"

namespace {

// What remains of a launch after its task is gone: the outcome, the failure reason and a copy of
// the log. The values are copied out, so nothing here points into the finished task.
struct LaunchResult {
    bool succeeded = false;
    QString reason;
    QList<QPair<QString, int>> lines;  // text and level

    // Text and level must match in the same line. A fitting text at another level does not count,
    // so an error cannot pass for a warning.
    bool hasLineWith(const QString& part, MessageLevel level) const
    {
        return std::any_of(lines.cbegin(), lines.cend(),
                           [&](const QPair<QString, int>& line) { return line.second == int(level) && line.first.contains(part); });
    }
    bool hasLineAt(MessageLevel level) const
    {
        return std::any_of(lines.cbegin(), lines.cend(), [&](const QPair<QString, int>& line) { return line.second == int(level); });
    }
};

}  // namespace

// As the members depend on the temporary directory, init() creates it first and cleanup() removes
// it last.
class LaunchChecksTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<GameTestServices> m_services;
    std::unique_ptr<GameInstanceFolder> m_folder;
    std::optional<ScopedCurrentFolder> m_currentFolder;

    // A game instance whose game accepts the Java majors given as a JSON array (empty: any Java).
    std::unique_ptr<MinecraftInstance> openGame(const QByteArray& javaMajors = QByteArray())
    {
        QJsonObject game{{QStringLiteral("formatVersion"), 1},
                         {QStringLiteral("uid"), QStringLiteral("net.minecraft")},
                         {QStringLiteral("version"), QStringLiteral("1.21")},
                         {QStringLiteral("name"), QStringLiteral("Minecraft")},
                         {QStringLiteral("mainClass"), QStringLiteral("net.minecraft.client.main.Main")}};
        // With an empty argument the key is left out altogether, which is different from an empty
        // list of versions. This is how the "game names no Java" row gets a game without any
        // demand.
        if (!javaMajors.isEmpty())
            game.insert(QStringLiteral("compatibleJavaMajors"), QJsonDocument::fromJson(javaMajors).array());
        m_folder->writePatch(QStringLiteral("net.minecraft"), QJsonDocument(game).toJson());
        m_folder->writeComponents(R"([{"uid": "net.minecraft", "important": true}])");
        auto instance = m_folder->open(m_services->settings());
        // Takes in the messages given while loading and ends with this function, so a test that
        // counts messages later is not affected.
        MessageCapture capture;
        // A game that does not load gives a null pointer, so the callers check the result with
        // QVERIFY before they use it.
        if (!GameInstanceFolder::load(*instance))
            return nullptr;
        return instance;
    }

    // Runs one step on its own inside a real launch task. A step needs its task when it is
    // constructed, so the caller passes a function that makes the step and not the step itself.
    // The instance must outlive the call, as the task is given its address.
    LaunchResult runInLaunch(MinecraftInstance& instance, const std::function<LaunchStep*(LaunchTask*)>& make)
    {
        LaunchTask::Ptr task = LaunchTask::create(&instance);
        task->appendStep(LaunchStep::Ptr(make(task.get())));
        LaunchResult result;
        MessageCapture capture;
        result.succeeded = TestUtil::runTask(*task, &result.reason);
        // The log is read after the task has finished, so it holds all lines of the run. Each row
        // gives its text as the default role and its level as the user role, stored as a number
        // for the comparisons in LaunchResult.
        const auto model = task->getLogModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row);
            result.lines.append({model->data(index).toString(), model->data(index, Qt::UserRole).toInt()});
        }
        return result;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_currentFolder.emplace(m_dir->path());
        QVERIFY(m_currentFolder->entered());
        m_services = std::make_unique<GameTestServices>(m_dir->path());
        // Nothing here may reach a real metadata server.
        m_services->set(QStringLiteral("MetaURLOverride"), QStringLiteral("http://127.0.0.1:9/"));
        m_folder = std::make_unique<GameInstanceFolder>(QDir(m_dir->path()).filePath(QStringLiteral("instances/inst")));
    }

    void cleanup()
    {
        // Objects released with deleteLater() wait for an event loop that does not run between two
        // tests. Delivering those events here destroys them while the services and folders they
        // may use still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_folder.reset();
        m_services.reset();
        m_currentFolder.reset();
        m_dir.reset();
    }

    // Each row pairs the versions a game accepts with the Java that was found. Success and warning
    // are separate columns, because a launch may go on and still warn.
    void javaVerification_data()
    {
        QTest::addColumn<QByteArray>("majors");
        QTest::addColumn<QString>("javaVersion");
        QTest::addColumn<QString>("architecture");
        QTest::addColumn<bool>("ignoreCompatibility");
        QTest::addColumn<int>("maxMemory");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<bool>("warns");

        QTest::newRow("compatible") << QByteArray("[17, 21]") << "21.0.2"
                                    << "64" << false << 4096 << true << false;
        QTest::newRow("game names no Java") << QByteArray() << "1.8.0_392"
                                            << "64" << false << 4096 << true << false;
        QTest::newRow("incompatible") << QByteArray("[17, 21]") << "1.8.0_392"
                                      << "64" << false << 4096 << false << false;
        // A version that cannot be read does not count as compatible, so a game with a demand
        // refuses it.
        QTest::newRow("unknown version") << QByteArray("[17]") << "java"
                                         << "64" << false << 4096 << false << false;
        // The same mismatch as in the "incompatible" row. Ignoring it turns the failure into a
        // warning and the launch goes on.
        QTest::newRow("incompatible but ignored") << QByteArray("[17, 21]") << "1.8.0_392"
                                                  << "64" << true << 4096 << true << true;
        // Java 8 fits the game here, so the warning comes from the memory alone: 4096 is too much
        // for a 32-bit Java, while 2048 in the next row passes silently. In neither case does the
        // launch stop.
        QTest::newRow("32-bit with too much memory") << QByteArray("[8]") << "1.8.0_392"
                                                     << "32" << false << 4096 << true << true;
        QTest::newRow("32-bit within its limit") << QByteArray("[8]") << "1.8.0_392"
                                                 << "32" << false << 2048 << true << false;
    }
    void javaVerification()
    {
        QFETCH(QByteArray, majors);
        QFETCH(QString, javaVersion);
        QFETCH(QString, architecture);
        QFETCH(bool, ignoreCompatibility);
        QFETCH(int, maxMemory);
        QFETCH(bool, succeeds);
        QFETCH(bool, warns);

        auto instance = openGame(majors);
        QVERIFY(instance);
        const SettingsObjectPtr s = instance->settings();
        s->set(QStringLiteral("OverrideJavaLocation"), true);
        s->set(QStringLiteral("JavaVersion"), javaVersion);
        s->set(QStringLiteral("JavaArchitecture"), architecture);
        s->set(QStringLiteral("IgnoreJavaCompatibility"), ignoreCompatibility);
        s->set(QStringLiteral("OverrideMemory"), true);
        s->set(QStringLiteral("MinMemAlloc"), 512);
        s->set(QStringLiteral("MaxMemAlloc"), maxMemory);

        const LaunchResult result = runInLaunch(*instance, [](LaunchTask* task) { return new VerifyJavaInstall(task); });
        QCOMPARE(result.succeeded, succeeds);
        QCOMPARE(result.hasLineAt(MessageLevel::Warning), warns);
        if (!succeeds) {
            // The reason names what the game wants, what it got, and the way around the check.
            QVERIFY2(result.reason.contains(QStringLiteral("Java 17")), qPrintable(result.reason));
            // "1.8.0_392" has to be reported as version 8, the number a user knows. The text
            // "java" has no number, so it is repeated as it was found.
            const QString found = javaVersion == QLatin1String("java") ? QStringLiteral("unknown (java)") : QStringLiteral("version 8");
            QVERIFY2(result.reason.contains(found), qPrintable(result.reason));
            QVERIFY(result.reason.contains(QStringLiteral("\"Skip Java compatibility checks\"")));
            QVERIFY(result.hasLineAt(MessageLevel::Error));
        }
        // Makes sure that the warning in the 32-bit row is about the architecture. The row that
        // ignores an incompatible Java warns too, but for another reason.
        if (warns && architecture == QLatin1String("32"))
            QVERIFY(result.hasLineWith(QStringLiteral("32-bit"), MessageLevel::Warning));
    }

    // A service record can name another host and port, so it is of use only when the user has not
    // chosen a port. A typed 25565 counts like none; 25570 is taken as the user's decision.
    void lookupOnlyForServersOnTheDefaultPort_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("isWorld");
        QTest::addColumn<bool>("looksUp");
        QTest::newRow("host alone") << "play.test" << false << true;
        QTest::newRow("default port typed") << "play.test:25565" << false << true;
        QTest::newRow("other port") << "play.test:25570" << false << false;
        QTest::newRow("world") << "New World" << true << false;
        QTest::newRow("no target") << QString() << false << false;
    }
    void lookupOnlyForServersOnTheDefaultPort()
    {
        QFETCH(QString, target);
        QFETCH(bool, isWorld);
        QFETCH(bool, looksUp);
        auto instance = openGame();
        QVERIFY(instance);
        auto session = std::make_shared<AuthSession>();
        session->launchMode = AuthSession::Offline;
        MinecraftTargetPtr join;
        // A null target stands for a launch without a server or world, so an empty text is not
        // parsed at all.
        if (!target.isEmpty())
            join = std::make_shared<MinecraftTarget>(MinecraftTarget::parse(target, isWorld));
        const auto task = instance->createLaunchTask(session, join);
        const auto& steps = task->steps();
        // The task is built but not run. qobject_cast gives null for a step of another class,
        // which makes the cast itself the condition for counting.
        const int lookups = int(std::count_if(steps.cbegin(), steps.cend(),
                                              [](const LaunchStep::Ptr& step) { return qobject_cast<LookupServerAddress*>(step.get()); }));
        QCOMPARE(lookups, looksUp ? 1 : 0);
    }

    // The session decides between network and disk for the component list and the game files
    // alike. An offline session may still allow downloads through onlineGameFiles, and a demo
    // counts as online.
    void componentListIsCheckedInTheSessionsMode_data()
    {
        QTest::addColumn<int>("launchMode");
        QTest::addColumn<bool>("onlineGameFiles");
        QTest::addColumn<int>("netmode");
        QTest::newRow("online") << int(AuthSession::Online) << false << int(Net::Mode::Online);
        QTest::newRow("offline") << int(AuthSession::Offline) << false << int(Net::Mode::Offline);
        QTest::newRow("offline account") << int(AuthSession::Offline) << true << int(Net::Mode::Online);
        QTest::newRow("demo") << int(AuthSession::Demo) << false << int(Net::Mode::Online);
    }
    void componentListIsCheckedInTheSessionsMode()
    {
        QFETCH(int, launchMode);
        QFETCH(bool, onlineGameFiles);
        QFETCH(int, netmode);
        auto instance = openGame();
        QVERIFY(instance);
        auto session = std::make_shared<AuthSession>();
        session->launchMode = AuthSession::LaunchMode(launchMode);
        session->onlineGameFiles = onlineGameFiles;
        const auto task = instance->createLaunchTask(session, nullptr);
        QList<MinecraftLoadAndCheck*> checks;
        bool downloads = false;
        bool checksLocalFiles = false;
        for (const LaunchStep::Ptr& step : task->steps()) {
            // A wrapper holds either the check of the component list or some other task, and the
            // latter is taken as a download. EnsureOfflineLibraries is a step of its own and is
            // looked for outside this branch.
            if (auto* wrapper = qobject_cast<TaskStepWrapper*>(step.get())) {
                if (auto* check = qobject_cast<MinecraftLoadAndCheck*>(wrapper->wrappedTask().get()))
                    checks.append(check);
                else
                    downloads = true;
            }
            checksLocalFiles = checksLocalFiles || qobject_cast<EnsureOfflineLibraries*>(step.get());
        }
        // The count is compared first, because first() must not be called on an empty list. More
        // than one check would fail here as well.
        QCOMPARE(checks.size(), 1);
        QCOMPARE(int(checks.first()->netmode()), netmode);
        // The game files are fetched in the same mode: downloaded, or only checked on disk.
        QCOMPARE(downloads, netmode == int(Net::Mode::Online));
        QCOMPARE(checksLocalFiles, netmode == int(Net::Mode::Offline));
    }

    void lookupWritesTheServiceRecordIntoTheTarget()
    {
        TestDnsServer dns;
        // Port 53 is usually reserved for privileged processes or already in use, so a machine
        // that refuses it skips the test and does not fail it.
        if (!dns.listen())
            QSKIP("cannot bind a DNS responder on 127.0.0.1:53 here");
        dns.addServiceRecord(QStringLiteral("_minecraft._tcp.play.test"), {QStringLiteral("127.0.0.1"), 25570});
        auto instance = openGame();
        QVERIFY(instance);

        auto target = std::make_shared<MinecraftTarget>(MinecraftTarget::parse(QStringLiteral("play.test"), false));
        const LaunchResult result = runInLaunch(*instance, [&](LaunchTask* task) {
            // The step gets the address to look up and the shared target to write to. Both sides
            // hold the same object, so the test sees the new address after the step is gone.
            auto* step = new LookupServerAddress(task, target->address, target);
            step->setNameserver(dns.address());
            return step;
        });
        QVERIFY2(result.succeeded, qPrintable(result.reason));
        QCOMPARE(dns.questions(), QStringList{QStringLiteral("_minecraft._tcp.play.test")});
        QCOMPARE(target->address, QStringLiteral("127.0.0.1"));
        QCOMPARE(target->port, quint16(25570));
    }

    void lookupFailureKeepsTheTypedAddress_data()
    {
        QTest::addColumn<bool>("recordWithoutTarget");
        // A record that names no host: its address lookup fails.
        QTest::newRow("unusable record") << true;
        // No record and no such host at all.
        QTest::newRow("unknown name") << false;
    }
    // A failed lookup must not stop the launch: the step succeeds, leaves host and port 25565 as
    // they were, and names the host in a warning.
    void lookupFailureKeepsTheTypedAddress()
    {
        QFETCH(bool, recordWithoutTarget);
        TestDnsServer dns;
        if (!dns.listen())
            QSKIP("cannot bind a DNS responder on 127.0.0.1:53 here");
        if (recordWithoutTarget)
            dns.addServiceRecord(QStringLiteral("_minecraft._tcp.broken.test"), {QString(), 25570});
        auto instance = openGame();
        QVERIFY(instance);

        // The two hosts fail at different points: "broken.test" has a record that leads nowhere,
        // while "nowhere.invalid" ends in .invalid, a domain reserved for names that do not exist.
        const QString host = recordWithoutTarget ? QStringLiteral("broken.test") : QStringLiteral("nowhere.invalid");
        auto target = std::make_shared<MinecraftTarget>(MinecraftTarget::parse(host, false));
        const LaunchResult result = runInLaunch(*instance, [&](LaunchTask* task) {
            auto* step = new LookupServerAddress(task, target->address, target);
            step->setNameserver(dns.address());
            return step;
        });
        QVERIFY2(result.succeeded, qPrintable(result.reason));
        QCOMPARE(target->address, host);
        QCOMPARE(target->port, quint16(25565));
        QVERIFY(result.hasLineWith(host, MessageLevel::Warning));
    }

    void lookupLeavesAnIpAddressAlone()
    {
        auto instance = openGame();
        QVERIFY(instance);
        auto target = std::make_shared<MinecraftTarget>(MinecraftTarget::parse(QStringLiteral("[::1]"), false));
        TestDnsServer dns;
        // A responder that cannot listen is no reason to skip here, since an address needs no
        // answer. It matters only for the last check: without a listening responder, an empty list
        // of questions would prove nothing.
        const bool watching = dns.listen();
        const LaunchResult result = runInLaunch(*instance, [&](LaunchTask* task) {
            auto* step = new LookupServerAddress(task, target->address, target);
            step->setNameserver(dns.address());
            return step;
        });
        QVERIFY(result.succeeded);
        // Parsing has taken the brackets off and filled in the default port; the step must leave
        // both as they are.
        QCOMPARE(target->address, QStringLiteral("::1"));
        QCOMPARE(target->port, quint16(25565));
        if (watching)
            QVERIFY(dns.questions().isEmpty());
    }
};

QTEST_GUILESS_MAIN(LaunchChecksTest)
#include "tst_LaunchChecks.moc"
