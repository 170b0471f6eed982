/*
 * Starts a small Java game as a real child process through a LaunchTask and checks its log,
 * command line, script, final state and play time record. Before each test, init makes a new data
 * folder and services; the test then opens an instance, changes its settings, starts a task and
 * waits in the event loop for its end. The tests turn on the readyForLaunch signal: the Java
 * process is already running then, but the game begins only after proceed. A shell script set as
 * wrapper command records the arguments and script lines for the tests to read back.
 */
#include <unistd.h>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <optional>

#include "AuthSession.h"
#include "BuildConfig.h"
#include "FileSystem.h"
#include "GameInstanceFolder.h"
#include "GameTestServices.h"
#include "LaunchTask.h"
#include "MinecraftInstance.h"
#include "ScopedCurrentFolder.h"
#include "TestJavaGame.h"
#include "TestUtil.h"
#include "steps/LauncherPartLaunch.h"

namespace {

// Used both to fill the session and to search the output, so the checks always look for the very
// value that was handed out.
const QString accessToken = QStringLiteral("T0k3nSecret");

// The game instance services with the jars of this build.
class StepTestServices : public GameTestServices {
public:
    using GameTestServices::GameTestServices;
    // A jar that is not there gives a null string instead of a path that leads nowhere. A folder
    // of that name counts as absent too, because isFile is false for it.
    QString getJarPath(const QString& jarFile) const override
    {
        const QString path = QDir(QStringLiteral(TARVEL_BINARY_DIR "/jars")).filePath(jarFile);
        return QFileInfo(path).isFile() ? path : QString();
    }
};

// The token is in the session twice, alone and inside sessionId, so a leak through either one
// shows up in a search for it. Each call makes a new session, which lets a test change its copy,
// as the offline launch does.
AuthSessionPtr testSession()
{
    auto session = std::make_shared<AuthSession>();
    session->launchMode = AuthSession::Online;
    session->playerName = QStringLiteral("Steve");
    session->profileId = QStringLiteral("0f1e2d3c4b5a69788796a5b4c3d2e1f0");
    session->sessionId = QString(QStringLiteral("token:") + accessToken);
    session->accessToken = accessToken;
    session->userType = QStringLiteral("msa");
    return session;
}

// Returns one string per log row, so tests can compare whole lines and their order, where
// toPlainText allows only a search for a part.
QStringList rows(LogModel& model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result.append(model.data(model.index(row)).toString());
    return result;
}

// A file that can't be opened gives an empty list, the same as an empty file.
QStringList readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Text that ends in a newline splits into one empty piece too many: "a\nb\n" gives a, b and an
    // empty string. Only that last one is removed, so blank lines inside the text remain.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

}  // namespace

class LauncherPartLaunchTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_tools;
    // Built once for all tests into m_tools, which lives as long as the test object; openInstance
    // copies it into each instance.
    QString m_gameJar;
    // These are pointers and an optional so that init can create them and cleanup can destroy them
    // around each test, in an order the code chooses.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::optional<ScopedCurrentFolder> m_currentFolder;
    std::unique_ptr<StepTestServices> m_services;
    std::unique_ptr<GameInstanceFolder> m_folder;
    std::unique_ptr<MinecraftInstance> m_instance;

    // The instance's only component names the test game as its main class and its jar as a
    // library kept in the instance.
    void openInstance(const QStringList& traits = {})
    {
        // The patch supplies only the user name and token as game arguments; whatever else the
        // game receives is added by the launcher. With the local hint, org.tarvel.test:game:1.0 is
        // looked for as libraries/game-1.0.jar in the instance, which is why the jar is copied to
        // that name below. The main jar works the same way.
        QJsonObject patch{{"formatVersion", 1},
                          {"uid", "net.minecraft"},
                          {"version", "1.0"},
                          {"mainClass", "TestGame"},
                          {"minecraftArguments", "--username ${auth_player_name} --accessToken ${auth_access_token}"},
                          {"mainJar", QJsonObject{{"name", "org.tarvel.test:client:1.0"}, {"ZVT-hint", "local"}}},
                          {"libraries", QJsonArray{QJsonObject{{"name", "org.tarvel.test:game:1.0"}, {"ZVT-hint", "local"}}}}};
        if (!traits.isEmpty())
            patch.insert("+traits", QJsonArray::fromStringList(traits));
        m_folder->writePatch(QStringLiteral("net.minecraft"), QJsonDocument(patch).toJson());
        m_folder->writeComponents(R"([{"uid": "net.minecraft", "important": true}])");
        QDir().mkpath(m_folder->path(QStringLiteral("libraries")));
        QFile::copy(m_gameJar, m_folder->path(QStringLiteral("libraries/game-1.0.jar")));
        QFile::copy(m_gameJar, m_folder->path(QStringLiteral("libraries/client-1.0.jar")));
        // The patch names no assets, so the legacy index applies. An index without objects is
        // already on disk, which leaves nothing to fetch.
        TestUtil::writeFile(m_dir->filePath(QStringLiteral("assets/indexes/legacy.json")), R"({"objects": {}})");
        // Patch, component list and jars are all written by now, since load works from what is on
        // disk.
        m_instance = m_folder->open(m_services->settings());
        QVERIFY(GameInstanceFolder::load(*m_instance));
        QVERIFY(QDir().mkpath(m_instance->gameRoot()));
    }

    // The mode reaches the game as a system property: "crash" becomes -Dgame.mode=crash. The
    // override flag is set with it so that the instance's own arguments are used. Call this after
    // openInstance, because m_instance is null until then.
    void setGameMode(const QString& mode)
    {
        m_instance->settings()->set(QStringLiteral("OverrideJavaArgs"), true);
        m_instance->settings()->set(QStringLiteral("JvmArgs"), QString(QStringLiteral("-Dgame.mode=") + mode));
    }

    // A launch task with only the game step; onReady decides what happens at readyForLaunch.
    LaunchTask::Ptr makeTask(LauncherPartLaunch** stepOut = nullptr, MinecraftTargetPtr target = nullptr)
    {
        const LaunchTask::Ptr task = LaunchTask::create(m_instance.get());
        const AuthSessionPtr session = testSession();
        // A task put together by hand has no filter of its own from the instance, so without this
        // line the token would appear in the log as the game prints it.
        task->setCensorFilter(MinecraftInstance::createCensorFilter(*session));
        auto step = makeShared<LauncherPartLaunch>(task.get());
        step->setWorkingDirectory(m_instance->gameRoot());
        step->setAuthSession(session);
        step->setTargetToJoin(std::move(target));
        // The pointer is borrowed. The task keeps the step alive, so it may be used only while the
        // task exists.
        if (stepOut)
            *stepOut = step.get();
        task->appendStep(step);
        return task;
    }

    // Runs the event loop while waiting, which the process output and the task's signals need to
    // arrive. It returns true for any kind of end, so callers must check the state separately, and
    // false once 9 seconds have passed.
    static bool waitForEnd(const LaunchTask::Ptr& task)
    {
        return QTest::qWaitFor([&] { return task->isFinished(); }, 9000);
    }

    // Must be connected before start. A task that reaches readyForLaunch with nobody calling
    // proceed or abort keeps waiting, and waitForEnd would run into its limit.
    static void proceedOnReady(const LaunchTask::Ptr& task)
    {
        connect(task.get(), &LaunchTask::readyForLaunch, task.get(), &LaunchTask::proceed);
    }

    QString wrapperScript()
    {
        // Records its arguments and every script line it passes on up to the last one, then
        // lets the command after its own first argument run.
        const QString path = m_dir->filePath(QStringLiteral("wrap per.sh"));
        // Run as "wrap per.sh" --wrapped java ..., the script writes each argument to args.txt,
        // shifts --wrapped away and starts the rest with the loop's output as standard input. IFS=
        // and -r keep leading spaces and backslashes of each line unchanged. The loop has to stop
        // after launch or abort: otherwise read would go on waiting for lines and the script would
        // outlast the game.
        FS::write(path,
                  "#!/bin/sh\n"
                  "dir=$(dirname \"$0\")\n"
                  "printf '%s\\n' \"$@\" > \"$dir/args.txt\"\n"
                  "shift\n"
                  "{ while IFS= read -r line; do printf '%s\\n' \"$line\" >> \"$dir/script.txt\"; printf '%s\\n' \"$line\";"
                  " case \"$line\" in launch|abort) break;; esac; done; } | \"$@\"\n");
        // A newly written file has no execute permission, and without it the wrapper could not be
        // started.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

private Q_SLOTS:
    // A skip here skips the whole class. A machine without Java or a JDK is a reason to skip,
    // while missing launcher jars or a test game that does not compile are failures.
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("java")).isEmpty())
            QSKIP("No Java on this machine");
        QVERIFY2(QFileInfo::exists(QStringLiteral(TARVEL_BINARY_DIR "/jars/Brevant.jar")), "the jars of this build are missing");
        QString error;
        m_gameJar = TestJavaGame::buildJar(TestUtil::dataPath(QStringLiteral("gamestep/TestGame.java")), m_tools.path(),
                                           QStringLiteral("game.jar"), &error);
        // The start of the message tells a missing compiler apart from a compile error, since both
        // return an empty path.
        if (m_gameJar.isEmpty() && error.startsWith(QStringLiteral("No JDK")))
            QSKIP("No JDK on this machine");
        QVERIFY2(!m_gameJar.isEmpty(), qPrintable(error));
    }

    // The order matters: the folder must exist before the process enters it, and the services must
    // be there before openInstance asks them for the settings.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // The shared game files are found relative to the data folder, as in the program.
        m_currentFolder.emplace(m_dir->path());
        QVERIFY(m_currentFolder->entered());
        m_services = std::make_unique<StepTestServices>(m_dir->path());
        // A loopback address keeps metadata requests on this machine, so the results do not depend
        // on a network.
        m_services->set(QStringLiteral("MetaURLOverride"), QStringLiteral("http://127.0.0.1:9/"));
        m_services->set(QStringLiteral("JavaPath"), QStandardPaths::findExecutable(QStringLiteral("java")));
        // A known Java keeps the options of old runtimes off the command line.
        m_services->set(QStringLiteral("JavaVersion"), QStringLiteral("17.0.15"));
        // Small limits suit the test game. The upper one comes back as -Xmx256m in the wrapper
        // test, so change both together.
        m_services->set(QStringLiteral("MinMemAlloc"), 64);
        m_services->set(QStringLiteral("MaxMemAlloc"), 256);
        m_folder = std::make_unique<GameInstanceFolder>(m_dir->filePath(QStringLiteral("instances/inst")));
    }
    void cleanup()
    {
        // Takes things down in the reverse order of their creation: the instance goes before the
        // folder and services it was opened from, and the current folder is released before the
        // directory is deleted.
        m_instance.reset();
        m_folder.reset();
        m_services.reset();
        m_currentFolder.reset();
        m_dir.reset();
    }

    void gameStartsOnlyAfterProceedAndItsLogIsCensored()
    {
        openInstance();
        const LaunchTask::Ptr task =
            makeTask(nullptr, std::make_shared<MinecraftTarget>(MinecraftTarget::parse("mc.example.org:25570", false)));
        qint64 pidAtStart = 0;
        // The pid has to be noted while the process runs, because task->pid() is back at -1 after
        // the end.
        connect(task.get(), &LaunchTask::gameProcessStarted, task.get(), [&] { pidAtStart = task->pid(); });
        // The wrapper shows what reached the Java side before the launch went on.
        const SettingsObjectPtr s = m_instance->settings();
        s->set(QStringLiteral("OverrideCommands"), true);
        s->set(QStringLiteral("WrapperCommand"), QStringLiteral("'%1' --wrapped").arg(wrapperScript()));
        QStringList logBeforeProceed;
        QStringList scriptBeforeProceed;
        connect(task.get(), &LaunchTask::readyForLaunch, task.get(), [&] {
            // The game waits for the last line, however long the launcher takes to send it.
            QTimer::singleShot(400, task.get(), [&] {
                logBeforeProceed = rows(*task->getLogModel());
                scriptBeforeProceed = readLines(m_dir->filePath(QStringLiteral("script.txt")));
                task->proceed();
            });
        });
        task->start();
        QVERIFY(waitForEnd(task));
        const QString log = task->getLogModel()->toPlainText();
        QVERIFY2(task->wasSuccessful(), qPrintable(task->failReason() + "\n" + log));

        QVERIFY(pidAtStart > 0);
        QCOMPARE(task->pid(), qint64(-1));
        QVERIFY2(!logBeforeProceed.contains(QStringLiteral("game started")), qPrintable(logBeforeProceed.join('\n')));
        // The script has already reached Java by now, all but its last line. Holding back "launch"
        // is what makes the game wait.
        QVERIFY2(scriptBeforeProceed.contains(QStringLiteral("mainClass TestGame")), qPrintable(scriptBeforeProceed.join('\n')));
        QVERIFY(!scriptBeforeProceed.contains(QStringLiteral("launch")));
        const QStringList lines = rows(*task->getLogModel());
        QVERIFY2(lines.contains(QStringLiteral("game started")), qPrintable(log));
        // Only the first two options come from the patch. The size comes from the window settings
        // and the server and port from the target given to makeTask. The token shows as the censor
        // filter's replacement.
        const QStringList expected{
            "arg: --username",      "arg: Steve", "arg: --accessToken", "arg: <ACCESS TOKEN>", "arg: --width", "arg: 854",
            "arg: --height",        "arg: 480",   "arg: --server",      "arg: mc.example.org", "arg: --port",  "arg: 25570",
            "brand: DorozoZirivodu"};
        qsizetype from = lines.indexOf(QStringLiteral("game started"));
        // Checks order as well as presence: each search begins at the previous hit and must land
        // behind it. If "game started" is row 12, "arg: --username" has to be at row 13 or later.
        // A missing line gives -1 and fails the same comparison.
        for (const QString& line : expected) {
            const qsizetype at = lines.indexOf(line, from);
            QVERIFY2(at > from, qPrintable(line + "\n" + log));
            from = at;
        }
        // The Java side set what the script named as the launcher's version.
        QVERIFY2(lines.contains(QStringLiteral("launcher version: ") + BuildConfig.printableVersionString()), qPrintable(log));
        // Searches the whole text and not single rows, so a token inside a longer line, such as
        // the session id, is found too.
        QVERIFY(!log.contains(accessToken));
    }

    // Takes the task from createLaunchTask instead of makeTask, so the steps, working folder and
    // censor filter are those the instance itself sets up. Nothing in the test adds a filter, yet
    // the token must still be replaced.
    void assembledLaunchRunsTheGameInItsFolder()
    {
        openInstance();
        const AuthSessionPtr session = testSession();
        session->launchMode = AuthSession::Offline;
        const LaunchTask::Ptr task = m_instance->createLaunchTask(session, nullptr);
        proceedOnReady(task);
        task->start();
        QVERIFY(waitForEnd(task));
        const QString log = task->getLogModel()->toPlainText();
        QVERIFY2(task->wasSuccessful(), qPrintable(task->failReason() + "\n" + log));
        const QStringList lines = rows(*task->getLogModel());
        QVERIFY2(lines.contains(QStringLiteral("arg: Steve")), qPrintable(log));
        QVERIFY(lines.contains(QStringLiteral("arg: <ACCESS TOKEN>")));
        // The canonical path is compared because a temporary folder may be reached through a
        // symbolic link, while the game reports the resolved one.
        QVERIFY(lines.contains(QStringLiteral("folder: ") + QFileInfo(m_instance->gameRoot()).canonicalFilePath()));
        QVERIFY(!log.contains(accessToken));
    }

    // The setting is on in both rounds and only the capability of the services changes, so a
    // GameMode line in the log must appear exactly when support is offered.
    void gameModeIsAskedOnlyWhenOffered()
    {
        openInstance();
        m_instance->settings()->set(QStringLiteral("OverridePerformance"), true);
        m_instance->settings()->set(QStringLiteral("EnableFeralGamemode"), true);
        // The first entry is a complete line; the second is only the beginning of one, because the
        // cause of the failure follows it. Either proves that GameMode was asked.
        const QStringList gameModeLines{QStringLiteral("GameMode was asked to optimise the game."),
                                        QStringLiteral("GameMode could not be enabled: ")};
        const auto gameModeLine = [&](LogModel& model) {
            for (int row = 0; row < model.rowCount(); ++row) {
                const QString text = model.data(model.index(row)).toString();
                if (text == gameModeLines.first() || text.startsWith(gameModeLines.last()))
                    return true;
            }
            return false;
        };
        for (const bool offered : {false, true}) {
            m_services->setCapabilities(offered ? Tarvel::ApplicationServices::SupportsGameMode : 0);
            const LaunchTask::Ptr task = makeTask();
            proceedOnReady(task);
            task->start();
            QVERIFY(waitForEnd(task));
            // Whether or not the library is on this machine, the game runs.
            QVERIFY2(task->wasSuccessful(), qPrintable(task->failReason()));
            QCOMPARE(gameModeLine(*task->getLogModel()), offered);
        }
    }

    void wrapperGoesInFrontAndGetsTheScript_data()
    {
        QTest::addColumn<bool>("legacy");
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<QString>("entryClass");
        QTest::addColumn<QStringList>("scriptLines");

        // The window size and the maximized flag lead to different windowParams lines for the same
        // entry class. The legacyLaunch trait changes the entry class and adds the user name and
        // session id to the script.
        QTest::newRow("sized window") << false << false << QStringLiteral("org.tarvel.brevant.Brevant")
                                      << QStringList{"windowParams 854x480"};
        QTest::newRow("maximized") << false << true << QStringLiteral("org.tarvel.brevant.Brevant") << QStringList{"windowParams max"};
        QTest::newRow("legacy") << true << false << QStringLiteral("org.tarvel.brevant.legacy.BrevantLegacy")
                                << QStringList{"trait legacyLaunch", "userName Steve", QString("sessionId token:" + accessToken)};
    }
    void wrapperGoesInFrontAndGetsTheScript()
    {
        QFETCH(bool, legacy);
        QFETCH(bool, maximized);
        QFETCH(QString, entryClass);
        QFETCH(QStringList, scriptLines);

        openInstance(legacy ? QStringList{"legacyLaunch"} : QStringList{});
        const QString wrapper = wrapperScript();
        const SettingsObjectPtr s = m_instance->settings();
        s->set(QStringLiteral("OverrideCommands"), true);
        s->set(QStringLiteral("WrapperCommand"), QStringLiteral("'%1' --wrapped").arg(wrapper));
        s->set(QStringLiteral("OverrideWindow"), true);
        s->set(QStringLiteral("LaunchMaximized"), maximized);
        // The script only names the icon's path, so three bytes that are no real image are enough.
        FS::write(FS::PathCombine(m_instance->gameRoot(), QStringLiteral("icon.png")), "png");

        const LaunchTask::Ptr task = makeTask();
        proceedOnReady(task);
        task->start();
        QVERIFY(waitForEnd(task));
        QVERIFY2(task->wasSuccessful(), qPrintable(task->failReason() + "\n" + task->getLogModel()->toPlainText()));

        const QStringList arguments = readLines(m_dir->filePath(QStringLiteral("args.txt")));
        // Guards the fixed positions read below, at the front as well as at size - 3.
        QVERIFY(arguments.size() > 4);
        QCOMPARE(arguments.at(0), QStringLiteral("--wrapped"));
        QCOMPARE(arguments.at(1), QStandardPaths::findExecutable(QStringLiteral("java")));
        QVERIFY(arguments.contains(QStringLiteral("-Xmx256m")));
        const qsizetype classPath = arguments.indexOf(QStringLiteral("-cp"));
        // The command line ends with -cp, the class path and the entry class. With 10 arguments
        // these are at 7, 8 and 9. Nothing follows the entry class, since the game's own arguments
        // travel in the script.
        QCOMPARE(classPath, arguments.size() - 3);
        const QStringList entries = arguments.at(classPath + 1).split(QLatin1Char(':'));
        // The game's library comes first on the class path and the launcher's own jar last, so the
        // game's classes are found first when both hold the same name.
        QCOMPARE(entries.first(), m_folder->path(QStringLiteral("libraries/game-1.0.jar")));
        QVERIFY(entries.last().endsWith(legacy ? QStringLiteral("/BrevantLegacy.jar") : QStringLiteral("/Brevant.jar")));
        QCOMPARE(arguments.last(), entryClass);

        const QStringList script = readLines(m_dir->filePath(QStringLiteral("script.txt")));
        QVERIFY(!script.isEmpty());
        QCOMPARE(script.first(), QStringLiteral("mainClass TestGame"));
        QCOMPARE(script.last(), QStringLiteral("launch"));
        // "launch" must be the last line and occur once, since it releases the game: anything sent
        // after it would come too late.
        QCOMPARE(script.count(QStringLiteral("launch")), 1);
        // The real token belongs here. It is passed through standard input, and the agent test
        // below checks that it stays off the command line.
        QVERIFY(script.contains(QStringLiteral("param ") + accessToken));
        // These lines are expected in all rows; the row's own lines and those built from the
        // version and instance name are added for the check.
        const QStringList always{
            "launcherBrand DorozoZirivodu", "windowClass DorozoZirivodu", "applicationId kelvareth.dorozozirivodu",
            QString("icon " + QFileInfo(FS::PathCombine(m_instance->gameRoot(), QStringLiteral("icon.png"))).absoluteFilePath())};
        const QStringList named{QStringLiteral("launcherVersion ") + BuildConfig.printableVersionString(),
                                QStringLiteral("windowTitle %1 - %2").arg(m_instance->name(), BuildConfig.displayName)};
        for (const QString& line : always + scriptLines + named)
            QVERIFY2(script.contains(line), qPrintable(line + "\n" + script.join('\n')));
    }

    // Covers both ways a game can end badly: with an exit status of its own, and ended by a
    // signal. Each must give its own message.
    void failingGameFailsAndStillRecordsPlayTime_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("reason");
        QTest::newRow("exit 1") << QStringLiteral("exit1") << QStringLiteral("The game exited with status 1.");
        QTest::newRow("crash") << QStringLiteral("crash") << QStringLiteral("The game crashed (ended by signal 9).");
    }
    void failingGameFailsAndStillRecordsPlayTime()
    {
        QFETCH(QString, mode);
        QFETCH(QString, reason);
        openInstance();
        setGameMode(mode);
        const LaunchTask::Ptr task = makeTask();
        proceedOnReady(task);
        task->start();
        QVERIFY(waitForEnd(task));
        QVERIFY(!task->wasSuccessful());
        QCOMPARE(task->getState(), Task::State::Failed);
        QCOMPARE(task->failReason(), reason);
        // Shows that the failure came from the game itself and not from a launch that never got
        // that far.
        QVERIFY(rows(*task->getLogModel()).contains(QStringLiteral("game started")));
        QCOMPARE(m_instance->runningCount(), 0);

        // The session is recorded in spite of the failure, and exactly once: time played before a
        // crash still counts.
        QVERIFY(m_instance->lastLaunch() > 0);
        const QJsonObject playtime = QJsonDocument::fromJson(FS::read(m_folder->path(QStringLiteral("playtime.json")))).object();
        QCOMPARE(playtime.value("sessions").toArray().size(), 1);
    }

    void abortedGameEndsAborted_data()
    {
        QTest::addColumn<bool>("beforeLaunch");
        QTest::newRow("hanging game") << false;
        QTest::newRow("before the last line") << true;
    }
    void abortedGameEndsAborted()
    {
        QFETCH(bool, beforeLaunch);
        openInstance();
        setGameMode(QStringLiteral("hang"));
        // Kept so that the state of the process can be read after the end, which the task's own
        // state does not tell.
        LauncherPartLaunch* step = nullptr;
        const LaunchTask::Ptr task = makeTask(&step);
        qint64 pid = 0;
        // The pid is taken here in both rows because the Java process already runs at this signal.
        // Aborting now hits a process that still waits for its script to end; proceeding lets the
        // game start and hang.
        connect(task.get(), &LaunchTask::readyForLaunch, task.get(), [&] {
            pid = task->pid();
            if (beforeLaunch)
                QVERIFY(task->abort());
            else
                task->proceed();
        });
        task->start();
        if (!beforeLaunch) {
            // Waits for the game's own line, so that the abort surely meets a running game and not
            // one still starting.
            QVERIFY(QTest::qWaitFor([&] { return rows(*task->getLogModel()).contains(QStringLiteral("hanging")); }, 8000));
            QVERIFY(task->canAbort());
            QVERIFY(task->abort());
        }
        QVERIFY(waitForEnd(task));
        QCOMPARE(task->getState(), Task::State::AbortedByUser);
        QVERIFY(pid > 0);
        // On Linux an ended process keeps its /proc entry until its parent has collected it, so
        // this checks that the process is gone and was also reaped.
        QVERIFY(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)));
        // Before the last line the process ends as Finished, whereas a hanging game ends as
        // Aborted. The task reports AbortedByUser in both cases.
        QCOMPARE(step->processState(), beforeLaunch ? LoggedProcess::Finished : LoggedProcess::Aborted);
        // The negation applies before the comparison: "game started" must be absent when aborted
        // early and present when the game was hanging.
        QVERIFY(!rows(*task->getLogModel()).contains(QStringLiteral("game started")) == beforeLaunch);
        // Even an aborted session counts.
        QVERIFY(QFileInfo::exists(m_folder->path(QStringLiteral("playtime.json"))));
    }

    void floodingGameKeepsTheLogAtItsLimit()
    {
        openInstance();
        setGameMode(QStringLiteral("flood"));
        m_instance->settings()->set(QStringLiteral("ConsoleMaxLines"), 1000);
        m_instance->settings()->set(QStringLiteral("ConsoleOverflowStop"), true);
        const LaunchTask::Ptr task = makeTask();
        proceedOnReady(task);
        QElapsedTimer clock;
        clock.start();
        task->start();
        QVERIFY(waitForEnd(task));
        QVERIFY2(task->wasSuccessful(), qPrintable(task->failReason()));
        const LogModel& model = *task->getLogModel();
        // The limit includes the closing notice: of 1000 rows, the one at index 999 says that
        // watching stopped, which leaves 999 for what came before. The game still runs to a
        // successful end, so its output goes on being read after the log is full.
        QCOMPARE(model.rowCount(), 1000);
        QVERIFY(model.data(model.index(999)).toString().startsWith(QStringLiteral("Stopped watching the game log")));
        // Puts a bound on the time as well, so a launcher slowed down by the flood counts as a
        // failure.
        QVERIFY(clock.elapsed() < 9000);
    }

    // An empty java or wrapper means that this setting stays as init left it. The expected reason
    // is compared as a beginning, because the text after "could not be started: " depends on the
    // system.
    void gameThatCannotStartFails_data()
    {
        QTest::addColumn<QString>("java");
        QTest::addColumn<QString>("wrapper");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing java") << QStringLiteral("/nonexistent/java") << QString()
                                      << QStringLiteral(
                                             "The Java executable \"/nonexistent/java\" could not be found. Check the Java settings.");
        QTest::newRow("missing wrapper") << QString() << QStringLiteral("/nonexistent/wrapper --flag")
                                         << QStringLiteral("The game could not be started: ");
    }
    void gameThatCannotStartFails()
    {
        QFETCH(QString, java);
        QFETCH(QString, wrapper);
        QFETCH(QString, reason);
        openInstance();
        const SettingsObjectPtr s = m_instance->settings();
        if (!java.isEmpty()) {
            s->set(QStringLiteral("OverrideJavaLocation"), true);
            s->set(QStringLiteral("JavaPath"), java);
        }
        if (!wrapper.isEmpty()) {
            s->set(QStringLiteral("OverrideCommands"), true);
            s->set(QStringLiteral("WrapperCommand"), wrapper);
        }
        const LaunchTask::Ptr task = makeTask();
        // Both spies have to exist before start, or an early signal would go unnoticed and the
        // zero counts would prove nothing.
        QSignalSpy ready(task.get(), &LaunchTask::readyForLaunch);
        QSignalSpy started(task.get(), &LaunchTask::gameProcessStarted);
        task->start();
        QVERIFY(waitForEnd(task));
        QCOMPARE(task->getState(), Task::State::Failed);
        QVERIFY2(task->failReason().startsWith(reason), qPrintable(task->failReason()));
        QCOMPARE(ready.count(), 0);
        QCOMPARE(started.count(), 0);
        QCOMPARE(m_instance->runningCount(), 0);
        // No process ran, so no session may be recorded, unlike for a game that started and then
        // failed.
        QVERIFY(!QFileInfo::exists(m_folder->path(QStringLiteral("playtime.json"))));
    }

    void customServerAgentGetsTheMetadataOnTheCommandLine_data()
    {
        QTest::addColumn<int>("padding");
        QTest::addColumn<bool>("prefetched");
        // The padding is 204,800 characters, and Base64 turns each 3 bytes into 4, so the argument
        // would exceed 273,000. Linux allows 128 KiB for a single argument with the usual page
        // size, and a longer one would stop the process from starting at all.
        QTest::newRow("usual metadata") << 0 << true;
        // Larger than one argument may be on Linux: left out, and the agent would fetch it itself.
        QTest::newRow("too large for an argument") << 200 * 1024 << false;
    }
    void customServerAgentGetsTheMetadataOnTheCommandLine()
    {
        QFETCH(int, padding);
        QFETCH(bool, prefetched);
        QString error;
        // Java finds an agent's entry point through Premain-Class in the jar's manifest, so a jar
        // built without that line could not be loaded by -javaagent.
        const QString agent =
            TestJavaGame::buildJar(TestUtil::dataPath(QStringLiteral("gamestep/TestAgent.java")), m_dir->filePath(QStringLiteral("agent")),
                                   QStringLiteral("agent.jar"), &error, {QStringLiteral("Premain-Class: TestAgent")});
        QVERIFY2(!agent.isEmpty(), qPrintable(error));

        openInstance();
        QJsonObject metadata{{"meta", QJsonObject{{"serverName", "Test"}}}, {"skinDomains", QJsonArray{"127.0.0.1"}}};
        if (padding)
            metadata.insert("padding", QString(padding, QLatin1Char('x')));
        // The same bytes are given to the instance and used for the expected argument. Formatting
        // the JSON a second time in another way would change the Base64 text and break the
        // comparison.
        const QByteArray json = QJsonDocument(metadata).toJson(QJsonDocument::Compact);
        const QString root = QStringLiteral("https://auth.example/api/yggdrasil/");
        m_instance->setAuthlibInjector(agent, root, json);

        // What any user of the machine can read of the game's process.
        const LaunchTask::Ptr task = makeTask();
        QByteArray commandLine;
        // The command line is read while the process waits, because its /proc entry disappears
        // with it. Only then does the launch go on.
        connect(task.get(), &LaunchTask::readyForLaunch, task.get(), [&] {
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(task->pid()));
            if (cmdline.open(QIODevice::ReadOnly))
                commandLine = cmdline.readAll();
            task->proceed();
        });
        task->start();
        QVERIFY(waitForEnd(task));
        const QString log = task->getLogModel()->toPlainText();
        QVERIFY2(task->wasSuccessful(), qPrintable(task->failReason() + "\n" + log));

        QVERIFY(!commandLine.isEmpty());
        QVERIFY(!commandLine.contains(accessToken.toUtf8()));
        QVERIFY(commandLine.size() < sysconf(_SC_ARG_MAX));
        // The kernel separates the arguments in cmdline with NUL bytes and ends the last one with
        // another, so the split leaves an empty element at the end that does no harm to the
        // checks.
        const QList<QByteArray> arguments = commandLine.split('\0');
        QVERIFY(arguments.contains(QByteArray("-javaagent:") + agent.toUtf8() + '=' + root.toUtf8()));
        for (const QByteArray& argument : arguments)
            QVERIFY(argument.size() <= MinecraftInstance::kMaxPrefetchedArgumentLength);
        const QByteArray expected = QByteArray("-Dauthlibinjector.yggdrasil.prefetched=") + json.toBase64();
        QCOMPARE(arguments.contains(expected), prefetched);

        // The agent saw it so, before the game ran.
        const QStringList lines = rows(*task->getLogModel());
        QVERIFY2(lines.contains(QStringLiteral("agent root: ") + root), qPrintable(log));
        // "none" is what the test agent prints when it got no metadata. It must still see the root
        // then, since the root is part of the -javaagent argument.
        const QString seen = prefetched ? QString::fromUtf8(json) : QStringLiteral("none");
        QVERIFY2(lines.contains(QStringLiteral("agent prefetched: ") + seen), qPrintable(log.left(4000)));
        // Java calls an agent's premain before the main class, so its lines have to come ahead of
        // the game's.
        QVERIFY(lines.indexOf(QStringLiteral("agent root: ") + root) < lines.indexOf(QStringLiteral("game started")));
    }
};

// A QCoreApplication is enough here: waiting, timers and child processes need an event loop but no
// display.
QTEST_GUILESS_MAIN(LauncherPartLaunchTest)
#include "tst_LauncherPartLaunch.moc"
