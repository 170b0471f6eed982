/*
 * Runs the Java-side launcher jars in a real JVM, around a small game class compiled at the start,
 * and checks what arrives in the launch log and how the launch ends. In the full runs a LaunchTask
 * holds a single JavaGameStep, which starts the JVM, writes the rendered script to its standard
 * input and reports that it is ready. The handler set up by the test helper then answers with
 * proceed or abort, and the end of the process decides the result of the task. Two tests look at
 * the script text alone, and one feeds hand-written scripts to a bare process. The compiled
 * classes and the instance folders share one temporary directory, so the setup has to run before
 * the tests that start Java.
 */
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "LaunchScript.h"
#include "LaunchTask.h"
#include "LaunchTestServices.h"
#include "LoggedProcess.h"
#include "MessageCapture.h"
#include "TestLaunchInstance.h"
#include "TestLogging.h"
#include "TestUtil.h"

namespace {

// Plays the game step: starts the JVM with the Java-side launcher, writes the script, reports the
// process, and writes the last line when the launch proceeds.
class JavaGameStep : public LaunchStep {
public:
    // Both connections are made here, before executeTask() can start the process, so neither
    // output nor a state change can slip by. Nothing is launched by constructing the step.
    JavaGameStep(LaunchTask* parent, const QString& java, const QStringList& arguments, const LaunchScript& script, const QString& folder)
        : LaunchStep(parent), m_java(java), m_arguments(arguments), m_script(script), m_folder(folder)
    {
        connect(&m_process, &LoggedProcess::log, this, &LaunchStep::logLines);
        connect(&m_process, &LoggedProcess::stateChanged, this, [this](LoggedProcess::State state) { onState(state); });
    }

    bool canAbort() const override { return true; }
    bool abort() override
    {
        // A step that is not running has nothing to stop, and false tells the caller that no abort
        // is under way.
        if (!isRunning())
            return false;
        // While the Java side waits for the last line of its script, that line can be the abort
        // word, and the JVM then ends by itself; the result comes later through the Finished
        // state. Outside that window the process itself is aborted.
        if (m_waiting) {
            // The flag has to be set before the word is written: the JVM answers it with exit code
            // 0, which onState() would otherwise take for a successful game.
            m_aborting = true;
            m_process.write(LaunchScript::kAbort);
            m_process.write("\n");
        } else {
            m_process.abort();
        }
        return true;
    }
    void proceed() override
    {
        // From here on an abort has to go to the process, because the last script line is used up
        // by the launch word.
        m_waiting = false;
        m_process.write(LaunchScript::kLaunch);
        // The script is read line by line, so the word counts once its line break follows.
        m_process.write("\n");
    }

protected:
    void executeTask() override
    {
        m_process.setWorkingDirectory(m_folder);
        // ReadWrite keeps standard input open for the script and lets the output be read for the
        // log.
        m_process.start(m_java, m_arguments, QIODevice::ReadWrite);
    }

private:
    // Turns the states of the process into the result of the step. Starting alone ends nothing:
    // the step stays running after the script is written, until the process reports its end.
    void onState(LoggedProcess::State state)
    {
        switch (state) {
            case LoggedProcess::Running: {
                // The process id exists once the process runs, so this is the earliest point to
                // report it. The Finished case makes the matching call, which brings the running
                // count of the instance back down.
                m_parent->onGameProcessStarted(m_process.processId());
                QString error;
                // The script gets rendered when the process is up. An empty result means it could
                // not be written as lines, and the text in error becomes the reason of the
                // failure.
                const auto text = m_script.render(&error);
                if (!text) {
                    m_process.abort();
                    emitFailed(error);
                    return;
                }
                m_process.write(*text);
                // Set before the signal, because a handler may call proceed() or abort() from
                // within it. Set afterwards, it would overwrite the false that proceed() has just
                // stored, and a later abort would write to a script that is already complete.
                m_waiting = true;
                Q_EMIT readyForLaunch();
                break;
            }
            case LoggedProcess::Finished:
                m_parent->onGameProcessEnded();
                // The abort is tested ahead of the exit code, since an aborted script also leaves
                // code 0. Without an abort, 0 is success and a code such as 3 gives "The game
                // exited with code 3."
                if (m_aborting)
                    emitAborted();
                else if (m_process.exitCode() == 0)
                    emitSucceeded();
                else
                    emitFailed(QStringLiteral("The game exited with code %1.").arg(m_process.exitCode()));
                break;
            case LoggedProcess::Crashed:
            case LoggedProcess::FailedToStart:
                // The step may have ended already by the time these states arrive, and a task that
                // has ended must not report a second result.
                if (isRunning())
                    emitFailed(QStringLiteral("The game crashed."));
                break;
            case LoggedProcess::Aborted:
                emitAborted();
                break;
            default:
                break;
        }
    }

    QString m_java;
    QStringList m_arguments;
    LaunchScript m_script;
    QString m_folder;
    LoggedProcess m_process;
    // True between the writing of the script and proceed(), the stretch in which abort() can
    // answer through the script.
    bool m_waiting = false;
    // Remembers that the abort word was sent, so that the normal exit which follows counts as an
    // abort.
    bool m_aborting = false;
};

// Copies the log into plain strings in row order, so that tests can filter and compare whole
// sequences.
QStringList rows(LogModel& model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result.append(model.data(model.index(row)).toString());
    return result;
}

// Looks for a row whose whole text equals the given one; the first match wins. The result is -1
// when no row matches, so a missing line is told from a found one.
int levelOf(LogModel& model, const QString& text)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.data(model.index(row)).toString() == text)
            return model.data(model.index(row), LogModel::LevelRole).toInt();
    }
    return -1;
}

}  // namespace

class BrevantTest : public QObject {
    Q_OBJECT

private:
    // Holds the compiled classes and one subfolder per launched instance, and is deleted with the
    // test object.
    QTemporaryDir m_folder;
    QString m_java;
    QString m_brevant;
    QString m_legacy;
    QString m_classes;

    // The common starting point, which tests copy and change. The token is there for the censoring
    // checks, "two words" shows that an argument keeps its space, and the empty last argument has
    // to survive as an argument of its own.
    LaunchScript gameScript() const
    {
        LaunchScript script;
        script.mainClass = QStringLiteral("Game");
        script.gameArguments = {QStringLiteral("--username"),
                                QStringLiteral("Player"),
                                QStringLiteral("--accessToken"),
                                QStringLiteral("T0k3n"),
                                QStringLiteral("--title"),
                                QStringLiteral("two words"),
                                QString()};
        script.launcherBrand = QStringLiteral("DorozoZirivodu");
        script.windowWidth = 854;
        script.windowHeight = 480;
        script.serverAddress = QStringLiteral("mc.example.org");
        script.serverPort = 25570;
        return script;
    }

    // Runs one game through a launch task and hands the task back, ended.
    LaunchTask::Ptr runGame(TestLaunchInstance& instance,
                            const QString& jar,
                            const QString& entry,
                            const LaunchScript& script,
                            const QStringList& jvmArgs = {},
                            bool abortWhileWaiting = false)
    {
        // The ended task goes back to the caller, because its log and fail reason are read
        // afterwards.
        const LaunchTask::Ptr task = LaunchTask::create(&instance);
        // Set before the start, so that the first line the game prints is already censored.
        task->setCensorFilter({{QStringLiteral("T0k3n"), QStringLiteral("<ACCESS TOKEN>")}});
        // JVM options have to stand before the entry class; what follows the class would be passed
        // to it as program arguments.
        QStringList arguments = jvmArgs;
        arguments << QStringLiteral("-cp") << m_classes + QLatin1Char(':') + jar << entry;
        task->appendStep(LaunchStep::Ptr(new JavaGameStep(task.get(), m_java, arguments, script, instance.gameRoot())));
        // The lambda takes the raw pointer on purpose: a shared one, stored in a connection of the
        // task itself, would keep the task alive for good. With the task as context the connection
        // ends when it does.
        connect(task.get(), &LaunchTask::readyForLaunch, task.get(), [task = task.get(), abortWhileWaiting] {
            if (abortWhileWaiting)
                task->abort();
            else
                task->proceed();
        });
        task->start();
        // Gives the launch about 30 seconds (3000 waits of 10 ms) while events are processed. On a
        // timeout the unfinished task is returned, and the state checks of the caller fail.
        for (int i = 0; i < 3000 && !task->isFinished(); ++i)
            QTest::qWait(10);
        return task;
    }

private Q_SLOTS:
    // Qt Test runs this once before the tests. A skip here skips the tests of the class, and a
    // failure keeps them from running.
    void initTestCase()
    {
        m_java = QStandardPaths::findExecutable(QStringLiteral("java"));
        const QString javac = QStandardPaths::findExecutable(QStringLiteral("javac"));
        m_brevant = QStringLiteral(TARVEL_BINARY_DIR "/jars/Brevant.jar");
        m_legacy = QStringLiteral(TARVEL_BINARY_DIR "/jars/BrevantLegacy.jar");
        // A machine without a JDK is a reason to skip, while jars missing from the build are a
        // failure.
        if (m_java.isEmpty() || javac.isEmpty())
            QSKIP("No JDK on this machine");
        QVERIFY2(QFileInfo::exists(m_brevant) && QFileInfo::exists(m_legacy), "the jars of this build are missing");

        m_classes = m_folder.filePath(QStringLiteral("classes"));
        QVERIFY(QDir().mkpath(m_classes));
        QProcess compiler;
        compiler.start(javac, {QStringLiteral("-d"), m_classes, TestUtil::dataPath(QStringLiteral("launch/Game.java"))});
        // False on a timeout and also when javac could not start, so the exit code below is read
        // from a compiler that really ran.
        QVERIFY(compiler.waitForFinished(60000));
        QVERIFY2(compiler.exitCode() == 0, compiler.readAllStandardError().constData());
    }

    void scriptRendersEveryItem()
    {
        LaunchScript script = gameScript();
        script.windowTitle = QStringLiteral("Minecraft 1.20");
        script.windowClass = QStringLiteral("DorozoZirivodu");
        script.applicationId = QStringLiteral("kelvareth.dorozozirivodu");
        script.iconPath = QStringLiteral("/games/icon.png");
        script.traits = {QStringLiteral("feature:is_quick_play_multiplayer")};
        script.launcherVersion = QStringLiteral("1.3.1");
        script.onlineFixes = true;
        const auto text = script.render();
        QVERIFY(text);
        // The whole text is compared, which pins the order and the wording of the items. The sizes
        // 854 and 480 join into "854x480", and the empty argument still gives a "param " line. No
        // launch line is rendered: the step writes it once the launch may go on.
        QCOMPARE(QString::fromUtf8(*text), QStringLiteral("mainClass Game\n"
                                                          "param --username\nparam Player\nparam --accessToken\nparam T0k3n\n"
                                                          "param --title\nparam two words\nparam \n"
                                                          "windowTitle Minecraft 1.20\nwindowParams 854x480\n"
                                                          "launcherBrand DorozoZirivodu\nlauncherVersion 1.3.1\n"
                                                          "windowClass DorozoZirivodu\napplicationId kelvareth.dorozozirivodu\n"
                                                          "icon /games/icon.png\ntrait feature:is_quick_play_multiplayer\n"
                                                          "serverAddress mc.example.org\nserverPort 25570\nonlineFixes true\n"));
        // The size is still set at this point, so the check shows that maximized wins over it. The
        // server address is cleared to let the world name take its place.
        script.maximized = true;
        script.serverAddress.clear();
        script.worldName = QStringLiteral("My World");
        const QString maximized = QString::fromUtf8(*script.render());
        QVERIFY(maximized.contains(QStringLiteral("\nwindowParams max\n")));
        QVERIFY(maximized.contains(QStringLiteral("\nworldName My World\n")));
    }

    // An item with a line break would turn into two lines: "evil\nlaunch" would give "param evil"
    // and then a "launch" line that starts the game too early. Rendering therefore refuses line
    // feeds and carriage returns, in arguments and in other items alike.
    void scriptRefusesLineBreaks()
    {
        LaunchScript script = gameScript();
        script.gameArguments.append(QStringLiteral("evil\nlaunch"));
        QString error;
        QVERIFY(!script.render(&error));
        // The message has to name the kind of item that was refused.
        QVERIFY(error.contains(QStringLiteral("param")));
        script = gameScript();
        script.windowTitle = QStringLiteral("cr\rinside");
        QVERIFY(!script.render());
    }

    void gameRunsThroughBrevantWithItsLogCaptured()
    {
        // Debug messages are switched on before the capture, so that they too are searched for the
        // token at the end.
        TestLogging::enableDebugOutput();
        MessageCapture launcherLog;
        LaunchTestServices services;
        TestLaunchInstance instance(services.globalSettings(), m_folder.filePath(QStringLiteral("modern")));
        QDir().mkpath(instance.gameRoot());

        const LaunchTask::Ptr task = runGame(instance, m_brevant, QStringLiteral("org.tarvel.brevant.Brevant"), gameScript());
        QVERIFY2(task->wasSuccessful(), qPrintable(task->failReason() + "\n" + task->getLogModel()->toPlainText()));
        // Zero shows that the reported start of the process was matched by its end.
        QCOMPARE(instance.runningCount(), 0);

        auto& model = *task->getLogModel();
        const QStringList log = rows(model);
        const QStringList args = log.filter(QRegularExpression(QStringLiteral("^arg: ")));
        // The last eight arguments are not in gameArguments: they come from the window size,
        // server address and port of the script. The token shows up in its censored form.
        QCOMPARE(args, (QStringList{"arg: --username", "arg: Player", "arg: --accessToken", "arg: <ACCESS TOKEN>", "arg: --title",
                                    "arg: two words", "arg: ", "arg: --width", "arg: 854", "arg: --height", "arg: 480", "arg: --server",
                                    "arg: mc.example.org", "arg: --port", "arg: 25570"}));
        QVERIFY(log.contains(QStringLiteral("brand: DorozoZirivodu")));
        // A level named in the line itself is taken over, plain output stays StdOut, and an
        // exception with its indented stack line counts as an error.
        QCOMPARE(levelOf(model, QStringLiteral("[12:00:01] [main/INFO]: Setting user: Player")), int(MessageLevel::Info));
        QCOMPARE(levelOf(model, QStringLiteral("[12:00:02] [main/WARN]: careful")), int(MessageLevel::Warning));
        QCOMPARE(levelOf(model, QStringLiteral("arg: Player")), int(MessageLevel::StdOut));
        QCOMPARE(levelOf(model, QStringLiteral("java.lang.IllegalStateException: shown")), int(MessageLevel::Error));
        QCOMPARE(levelOf(model, QStringLiteral("\tat Game.main(Game.java:1)")), int(MessageLevel::Error));
        const QStringList xml = log.filter(QStringLiteral("from xml"));
        // The event printed as XML must come out as a single row, which also makes first() valid
        // below.
        QCOMPARE(xml.size(), 1);
        QCOMPARE(levelOf(model, xml.first()), int(MessageLevel::Error));

        QVERIFY(!model.toPlainText().contains(QStringLiteral("T0k3n")));
        for (const auto& message : launcherLog.messages())
            QVERIFY2(!message.text.contains(QStringLiteral("T0k3n")), qPrintable(message.text));
    }

    void gameExitCodeDecidesTheLaunch()
    {
        LaunchTestServices services;
        TestLaunchInstance instance(services.globalSettings(), m_folder.filePath(QStringLiteral("failing")));
        QDir().mkpath(instance.gameRoot());
        // The property makes the game exit with 3, and that code has to pass through the Java
        // launcher unchanged to reach the fail reason.
        const LaunchTask::Ptr task =
            runGame(instance, m_brevant, QStringLiteral("org.tarvel.brevant.Brevant"), gameScript(), {QStringLiteral("-Dgame.exit=3")});
        QCOMPARE(task->getState(), Task::State::Failed);
        QCOMPARE(task->failReason(), QStringLiteral("The game exited with code 3."));
        QVERIFY(instance.hasCrashed());
        QCOMPARE(instance.runningCount(), 0);
    }

    // The launcher is told to abort while it waits for its last line. The JVM leaves with code 0,
    // yet the task must end as aborted, and the lack of "arg:" lines shows that the game's main
    // method did not run.
    void abortedLaunchNeverStartsTheGame()
    {
        LaunchTestServices services;
        TestLaunchInstance instance(services.globalSettings(), m_folder.filePath(QStringLiteral("aborted")));
        QDir().mkpath(instance.gameRoot());
        const LaunchTask::Ptr task =
            runGame(instance, m_brevant, QStringLiteral("org.tarvel.brevant.Brevant"), gameScript(), {}, /*abortWhileWaiting=*/true);
        QCOMPARE(task->getState(), Task::State::AbortedByUser);
        QVERIFY(rows(*task->getLogModel()).filter(QStringLiteral("arg:")).isEmpty());
    }

    void legacyGameGetsItsFolder()
    {
        LaunchTestServices services;
        TestLaunchInstance instance(services.globalSettings(), m_folder.filePath(QStringLiteral("legacy")));
        QDir().mkpath(instance.gameRoot());
        LaunchScript script = gameScript();
        script.gameArguments = {QStringLiteral("Player"), QStringLiteral("-")};
        // Without an address no server arguments are added, although the port is still set; the
        // expected list below ends with the height.
        script.serverAddress.clear();
        script.userName = QStringLiteral("Player");
        const LaunchTask::Ptr task = runGame(instance, m_legacy, QStringLiteral("org.tarvel.brevant.legacy.BrevantLegacy"), script,
                                             {QStringLiteral("-Djava.awt.headless=true")});
        QVERIFY2(task->wasSuccessful(), qPrintable(task->getLogModel()->toPlainText()));
        const QStringList log = rows(*task->getLogModel());
        QVERIFY(log.contains(QStringLiteral("dir: ") + QFileInfo(instance.gameRoot()).absoluteFilePath()));
        QCOMPARE(log.filter(QRegularExpression(QStringLiteral("^arg: "))),
                 (QStringList{"arg: Player", "arg: -", "arg: --width", "arg: 854", "arg: --height", "arg: 480"}));
    }

    // Each row is a complete standard input with the exit code it must lead to. An empty message
    // means that no text is looked for.
    void brokenScripts_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("ends early") << QByteArray("mainClass Game\nparam x\n") << 1 << "the launch script ended before its last line";
        QTest::newRow("no main class") << QByteArray("param x\nlaunch\n") << 1 << "the launch script names no main class";
        QTest::newRow("missing class") << QByteArray("mainClass NoSuchGame\nlaunch\n") << 1 << "the main class NoSuchGame was not found";
        QTest::newRow("aborted") << QByteArray("mainClass Game\nabort\n") << 0 << "";
        // The message names the unknown item but not its value, which might be something private;
        // the last check of the test looks for that value.
        QTest::newRow("unknown item") << QByteArray("mainClass Game\nsecretThing s3cr3t\nlaunch\n") << 0
                                      << "Brevant: ignoring the unknown launch script item \"secretThing\"";
    }

    // Goes without a LaunchTask, so the lines are seen uncensored and the input can be malformed
    // in ways the renderer would not produce.
    void brokenScripts()
    {
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        LoggedProcess process;
        QStringList lines;
        connect(&process, &LoggedProcess::log, this, [&lines](const QStringList& more) { lines += more; });
        process.start(m_java,
                      {QStringLiteral("-cp"), m_classes + QLatin1Char(':') + m_brevant, QStringLiteral("org.tarvel.brevant.Brevant")},
                      QIODevice::ReadWrite);
        QVERIFY(process.waitForStarted());
        process.write(input);
        // Closing the channel gives Java the end of its input. Without it the script that ends
        // early would leave the JVM waiting for more until the timeout.
        process.closeWriteChannel();
        QTRY_VERIFY_WITH_TIMEOUT(process.currentState() == LoggedProcess::Finished, 20000);
        QCOMPARE(process.exitCode(), exitCode);
        const QString all = lines.join(QLatin1Char('\n'));
        if (!message.isEmpty())
            QVERIFY2(all.contains(message), qPrintable(all));
        // The game prints its brand when it runs. With exit code 0 that line must be there after
        // "launch" and absent after "abort": for the unknown item both sides are true, for the
        // aborted script both are false.
        if (exitCode == 0)
            QCOMPARE(all.contains(QStringLiteral("brand: ")), !input.contains("abort"));
        QVERIFY(!all.contains(QStringLiteral("s3cr3t")));
    }
};

// The class is declared in a .cpp file, so the moc output has to be included below for its signals
// and slots to link.
QTEST_GUILESS_MAIN(BrevantTest)
#include "tst_Brevant.moc"
