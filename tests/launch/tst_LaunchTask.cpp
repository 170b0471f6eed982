/*
 * Runs launch tasks made of scripted steps, printed lines and real child processes, and checks
 * what they leave behind: the order of step calls, the end state, the launch log, the launcher's
 * own log and the instance's running count. A test creates a LaunchTask on the instance from
 * init(), appends its steps through add() or addCommand() and then calls start(). Where a launch
 * needs the event loop to end, waitForEnd() keeps that loop turning. Scripted steps write into a
 * journal owned by the test, which is how call order becomes visible. cleanup() must flush deleted
 * tasks before it takes the instance away.
 */
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "LaunchTask.h"
#include "LaunchTestServices.h"
#include "MessageCapture.h"
#include "PostLaunchCommand.h"
#include "PreLaunchCommand.h"
#include "QuitAfterGameStop.h"
#include "TaskStepWrapper.h"
#include "TestLaunchInstance.h"
#include "TestLaunchSteps.h"
#include "TestLogging.h"
#include "TextPrint.h"

namespace {

// A plain task that ends as the test says, when the test says.
class ManualTask : public Task {
public:
    // Read afresh at each canAbort() call, so a change also takes effect on a task that is already
    // running.
    bool abortable = true;
    bool canAbort() const override { return abortable; }
    // Call this once the task has been started. A state other than Succeeded or Failed ends the
    // task as aborted.
    void finishWith(Task::State state)
    {
        if (state == Task::State::Succeeded)
            emitSucceeded();
        else if (state == Task::State::Failed)
            emitFailed(QStringLiteral("manual failure"));
        else
            emitAborted();
    }

protected:
    // Emits no result, so after start() the task stays running until finishWith() or an abort ends
    // it.
    void executeTask() override {}
};

// Collects the text of each row from top to bottom, so a test can compare the whole log, including
// its order, in one go.
QStringList rows(LogModel& model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result.append(model.data(model.index(row)).toString());
    return result;
}

// Polls instead of blocking, because qWait() runs the event loop that process output, timers and
// queued signals depend on. A task that has already finished returns true without waiting. On a
// timeout the result is false and the task is left as it is, so callers wrap the call in QVERIFY.
bool waitForEnd(Task& task, int timeout = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!task.isFinished() && clock.elapsed() < timeout)
        QTest::qWait(10);
    return task.isFinished();
}

}  // namespace

// Qt Test runs the private slots as tests, with init() before and cleanup() after each run. A slot
// with a _data partner runs once per row of that table, so each row also starts with a new
// instance.
class LaunchTaskTest : public QObject {
    Q_OBJECT

private:
    // The instance is built from the settings and the folder path, so it is declared last: members
    // are destroyed in reverse order, which takes the instance away before the things it relies
    // on.
    std::unique_ptr<LaunchTestServices> m_services;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<TestLaunchInstance> m_instance;

    // The instance counts as running from this moment, not from start(): runningCount() is 1 and
    // canLaunch() is false as soon as the task exists.
    LaunchTask::Ptr newTask() { return LaunchTask::create(m_instance.get()); }

    // Builds the step with the task as its first constructor argument and forwards the rest. The
    // step is handed over in a LaunchStep::Ptr, so the returned pointer is only borrowed: use it
    // to set up or inspect the step, and don't delete it.
    template <typename Step, typename... Args>
    Step* add(const LaunchTask::Ptr& task, Args&&... args)
    {
        auto* step = new Step(task.get(), std::forward<Args>(args)...);
        task->appendStep(LaunchStep::Ptr(step));
        return step;
    }

    // The step starts the program itself rather than passing the line to a shell. Tests that need
    // loops, redirection or several commands therefore spell out sh -c '...'.
    PreLaunchCommand* addCommand(const LaunchTask::Ptr& task, const QString& command)
    {
        auto* step = add<PreLaunchCommand>(task);
        step->setCommand(command);
        step->setWorkingDirectory(m_instance->gameRoot());
        return step;
    }

private Q_SLOTS:
    void init()
    {
        m_services = std::make_unique<LaunchTestServices>();
        m_folder = std::make_unique<QTemporaryDir>();
        m_instance = std::make_unique<TestLaunchInstance>(m_services->globalSettings(), m_folder->filePath(QStringLiteral("inst")));
        // The game folder is the working directory of the commands, and a process can't start in a
        // directory that doesn't exist. mkpath() creates the missing parent folders too.
        QDir().mkpath(m_instance->gameRoot());
    }

    // The null receiver covers the objects of this thread, and naming DeferredDelete runs their
    // pending deletions at once instead of leaving them for a later turn of the event loop.
    void cleanup()
    {
        // Tasks go on the event loop; they must be gone before their instance.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The instance goes before the folder and the settings, as it was built on both.
        // Destroying the QTemporaryDir also deletes the directory on disk.
        m_instance.reset();
        m_folder.reset();
        m_services.reset();
    }

    void nativesFoldersCountUpAcrossTasks()
    {
        const LaunchTask::Ptr first = newTask();
        const LaunchTask::Ptr second = newTask();
        const QDir root(m_instance->instanceRoot());
        QCOMPARE(QFileInfo(first->nativesFolder()).dir().absolutePath(), root.absolutePath());
        const QString firstName = QFileInfo(first->nativesFolder()).fileName();
        QVERIFY(firstName.startsWith(QLatin1String("natives-")));
        // Skips the 8 characters of "natives-" to get at the number. The test compares relative
        // values because the counter's start isn't fixed here: if the first folder is natives-4,
        // the second has to be natives-5.
        const qulonglong number = firstName.mid(8).toULongLong();
        QCOMPARE(QFileInfo(second->nativesFolder()).fileName(), QStringLiteral("natives-%1").arg(number + 1));
    }

    // Finalising waits for the whole launch: the first finalize entry comes after the last run
    // entry, not after the step's own run.
    void runsStepsInOrderAndFinalisesInReverse()
    {
        QStringList journal;
        const LaunchTask::Ptr task = newTask();
        add<ScriptedStep>(task, "a", ScriptedStep::Behaviour::Succeed, &journal);
        add<ScriptedStep>(task, "b", ScriptedStep::Behaviour::Succeed, &journal);
        add<ScriptedStep>(task, "c", ScriptedStep::Behaviour::Succeed, &journal);
        task->start();
        QVERIFY(waitForEnd(*task));
        QVERIFY(task->wasSuccessful());
        QCOMPARE(journal, (QStringList{"a:run", "b:run", "c:run", "c:finalize", "b:finalize", "a:finalize"}));
    }

    // Step c is never reached, so it is neither run nor finalised. Step b failed but did run, so
    // it is finalised like a.
    void failureStopsTheLaunchAndMarksTheInstanceCrashed()
    {
        QStringList journal;
        const LaunchTask::Ptr task = newTask();
        add<ScriptedStep>(task, "a", ScriptedStep::Behaviour::Succeed, &journal);
        // The reason is set through the borrowed pointer before start(). It must arrive unchanged
        // in the failed signal.
        add<ScriptedStep>(task, "b", ScriptedStep::Behaviour::Fail, &journal)->failure = QStringLiteral("no luck");
        add<ScriptedStep>(task, "c", ScriptedStep::Behaviour::Succeed, &journal);
        QSignalSpy failed(task.get(), &Task::failed);
        task->start();
        QVERIFY(waitForEnd(*task));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().at(0).toString(), QStringLiteral("no luck"));
        QCOMPARE(journal, (QStringList{"a:run", "b:run", "b:finalize", "a:finalize"}));
        QVERIFY(m_instance->hasCrashed());

        // The next launch clears the mark as it starts.
        const LaunchTask::Ptr next = newTask();
        // A hanging step keeps the launch open, so the crash mark can be read while the launch is
        // still under way.
        add<ScriptedStep>(next, "d", ScriptedStep::Behaviour::Hang, &journal);
        next->start();
        QVERIFY(!m_instance->hasCrashed());
        // The abort has to be complete when abort() returns: isFinished() is checked next, with no
        // turn of the event loop in between.
        QVERIFY(next->abort());
        QVERIFY(next->isFinished());
    }

    // The count rises when the task is created and falls when the launch ends, so the instance can
    // be launched again even while the finished task still exists.
    void runningCountFollowsTheTask()
    {
        QSignalSpy running(m_instance.get(), &BaseInstance::runningStatusChanged);
        QStringList journal;
        {
            const LaunchTask::Ptr task = newTask();
            add<ScriptedStep>(task, "a", ScriptedStep::Behaviour::Succeed, &journal);
            QCOMPARE(m_instance->runningCount(), 1);
            QVERIFY(!m_instance->canLaunch());
            task->start();
            QVERIFY(waitForEnd(*task));
            QCOMPARE(m_instance->runningCount(), 0);
            QVERIFY(m_instance->canLaunch());
        }
        // One launch gives exactly two signals, true when the count leaves 0 and false when it
        // returns there. Neither start() nor dropping the finished task's pointer may add another.
        QCOMPARE(running.count(), 2);
        QCOMPARE(running.at(0).at(0).toBool(), true);
        QCOMPARE(running.at(1).at(0).toBool(), false);

        // A task dropped without ever running gives the instance back as well.
        {
            const LaunchTask::Ptr unused = newTask();
            QCOMPARE(m_instance->runningCount(), 1);
        }
        // Dropping the last pointer only schedules the deletion. It has to be run here, because
        // the count is given back when the task really goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(m_instance->runningCount(), 0);
    }

    // The text is cut at each line break, and the piece after the last one counts too: "a\nb\n"
    // gives the three rows "a", "b" and an empty one.
    void textPrintLinesAreRowsOfTheirLevel()
    {
        const LaunchTask::Ptr task = newTask();
        add<TextPrint>(task, QStringLiteral("Minecraft folder is:\n  %1\n").arg(m_instance->gameRoot()), MessageLevel::Launcher);
        task->start();
        QVERIFY(waitForEnd(*task));
        const auto model = task->getLogModel();
        // Asking again must return the same model, or a view and the running task would work on
        // different logs.
        QCOMPARE(task->getLogModel(), model);
        QCOMPARE(rows(*model), (QStringList{"Minecraft folder is:", "  " + m_instance->gameRoot(), ""}));
        // Compared with the number 3 instead of the enumerator, so renumbering the levels is
        // noticed here.
        QCOMPARE(model->data(model->index(0), LogModel::LevelRole).toInt(), 3);
    }

    void secretsNeverReachEitherLog()
    {
        TestLogging::enableDebugOutput();
        MessageCapture launcherLog;
        const LaunchTask::Ptr task = newTask();
        // The fourth key is made up of the second and the first. It has to be replaced as a whole:
        // if a shorter key were applied first, the log would show two separate labels instead of
        // <BOTH>.
        task->setCensorFilter({{QStringLiteral("S3ss"), QStringLiteral("<SESSION ID>")},
                               {QStringLiteral("T0k3n"), QStringLiteral("<ACCESS TOKEN>")},
                               {QStringLiteral("P1d"), QStringLiteral("<PROFILE ID>")},
                               {QStringLiteral("T0k3nS3ss"), QStringLiteral("<BOTH>")},
                               {QString(), QStringLiteral("<NOTHING>")}});
        // The filtered values take different routes from here on: a printed line, the standard
        // output and error of a child process, and the reason of a failing step.
        add<TextPrint>(task, QStringLiteral("session S3ss, token T0k3n, profile P1d"), MessageLevel::Launcher);
        addCommand(task, QStringLiteral("sh -c 'echo \"game got T0k3n and S3ss for P1d\"; echo \"joined T0k3nS3ss\" >&2'"));
        add<ScriptedStep>(task, "last", ScriptedStep::Behaviour::Fail, nullptr)->failure = QStringLiteral("failed with T0k3n");
        task->start();
        QVERIFY(waitForEnd(*task));

        const QString log = task->getLogModel()->toPlainText();
        QVERIFY(log.contains(QStringLiteral("session <SESSION ID>, token <ACCESS TOKEN>, profile <PROFILE ID>")));
        QVERIFY(log.contains(QStringLiteral("game got <ACCESS TOKEN> and <SESSION ID> for <PROFILE ID>")));
        QVERIFY(log.contains(QStringLiteral("joined <BOTH>")));
        QVERIFY(!log.contains(QStringLiteral("<NOTHING>")));
        // The failure reason is filtered as well, since it leaves the task by failReason() and not
        // by the log.
        QCOMPARE(task->failReason(), QStringLiteral("failed with <ACCESS TOKEN>"));
        for (const QString& secret : {QStringLiteral("S3ss"), QStringLiteral("T0k3n"), QStringLiteral("P1d")}) {
            QVERIFY2(!log.contains(secret), qPrintable(secret));
            for (const auto& message : launcherLog.messages())
                QVERIFY2(!message.text.contains(secret), qPrintable(message.text));
        }
        // Without this check an empty capture would pass the loop above without a single message
        // having been compared.
        QVERIFY(!launcherLog.messages().isEmpty());
    }

    // Without a console (a launch from the command line) the steps' problems would be seen nowhere:
    // they reach the launcher's log; ordinary lines and the game's own output stay in the launch log.
    void stepWarningsReachTheLauncherLog()
    {
        MessageCapture launcherLog;
        const LaunchTask::Ptr task = newTask();
        task->setCensorFilter({{QStringLiteral("T0k3n"), QStringLiteral("<ACCESS TOKEN>")}});
        add<TextPrint>(task, QStringLiteral("an ordinary line"), MessageLevel::Launcher);
        add<TextPrint>(task, QStringLiteral("No compatible Java version was found. Using the default one."), MessageLevel::Warning);
        add<TextPrint>(task, QStringLiteral("download failed for T0k3n"), MessageLevel::Error);
        add<TextPrint>(task, QStringLiteral("a fatal one"), MessageLevel::Fatal);
        // This line looks like a warning by its text, yet it comes from the child process. What
        // reaches the launcher's log depends on where a line comes from, not on its level alone.
        addCommand(task, QStringLiteral("sh -c 'echo \"[main/WARN]: game warning\"'"));
        task->start();
        QVERIFY(waitForEnd(*task));

        const QString id = m_instance->id();
        // A count of exactly 1 rules out both a lost and a doubled message. Error and Fatal lines
        // both arrive as QtCriticalMsg; Qt's own fatal type would end the whole program.
        QCOMPARE(launcherLog.count(QtWarningMsg, "Launch of " + id + ": No compatible Java version was found. Using the default one."), 1);
        QCOMPARE(launcherLog.count(QtCriticalMsg, "Launch of " + id + ": download failed for <ACCESS TOKEN>"), 1);
        QCOMPARE(launcherLog.count(QtCriticalMsg, "Launch of " + id + ": a fatal one"), 1);
        for (const auto& message : launcherLog.messages()) {
            QVERIFY2(!message.text.contains("an ordinary line"), qPrintable(message.text));
            QVERIFY2(!message.text.contains("game warning"), qPrintable(message.text));
            QVERIFY2(!message.text.contains("T0k3n"), qPrintable(message.text));
        }
    }

    // A level marker or an exception pattern in the text decides the level. A line without either
    // keeps the level of its stream, StdOut or StdErr.
    void processOutputGetsGuessedLevels()
    {
        const LaunchTask::Ptr task = newTask();
        addCommand(task, QStringLiteral("sh -c 'echo \"[12:00:01] [main/WARN]: careful\"; echo plain; "
                                        "echo \"java.lang.RuntimeException: boom\"; printf \"\\\\tat a.b(C.java:1)\\\\n\"; "
                                        "echo oops >&2'"));
        task->start();
        QVERIFY(waitForEnd(*task));
        QVERIFY(task->wasSuccessful());
        const auto model = task->getLogModel();
        // Looked up by text and not by row, because standard output and standard error are
        // separate streams and the place of "oops" among the other lines isn't fixed.
        QMap<QString, int> levels;
        for (int row = 0; row < model->rowCount(); ++row)
            levels.insert(model->data(model->index(row)).toString(), model->data(model->index(row), LogModel::LevelRole).toInt());
        QCOMPARE(levels.value(QStringLiteral("[12:00:01] [main/WARN]: careful")), int(MessageLevel::Warning));
        QCOMPARE(levels.value(QStringLiteral("plain")), int(MessageLevel::StdOut));
        QCOMPARE(levels.value(QStringLiteral("java.lang.RuntimeException: boom")), int(MessageLevel::Error));
        // A stack frame carries no marker of its own. It counts as an error by its form, a tab
        // followed by "at".
        QCOMPARE(levels.value(QStringLiteral("\tat a.b(C.java:1)")), int(MessageLevel::Error));
        QCOMPARE(levels.value(QStringLiteral("oops")), int(MessageLevel::StdErr));
    }

    void gameLogKeepsItsLimit()
    {
        m_instance->settings()->set(QStringLiteral("ConsoleMaxLines"), 10);
        m_instance->settings()->set(QStringLiteral("ConsoleOverflowStop"), true);
        const LaunchTask::Ptr task = newTask();
        addCommand(task, QStringLiteral("sh -c 'i=0; while [ $i -lt 50 ]; do echo line $i; i=$((i+1)); done'"));
        task->start();
        QVERIFY(waitForEnd(*task));
        const auto model = task->getLogModel();
        QCOMPARE(model->rowCount(), 10);
        const QString last = model->data(model->index(9)).toString();
        // The message stays a single row although it contains a line break, unlike text from a
        // TextPrint step.
        QVERIFY(
            last.startsWith(QStringLiteral("Stopped watching the game log because the log length surpassed 10 lines.\nYou may have to "
                                           "fix your mods because the game is still logging to files")));
        QCOMPARE(model->data(model->index(9), LogModel::LevelRole).toInt(), int(MessageLevel::Fatal));
    }

    void nonsensicalLimitFallsBackToTheDefault()
    {
        // Written into the global settings and not into the instance's own, so the test also
        // covers a value that the instance takes over from there.
        m_services->globalSettings()->values().insert(QStringLiteral("ConsoleMaxLines"), QStringLiteral("lots"));
        // Must exist before the task and its log model, as the warning may come as soon as the
        // limit is read.
        MessageCapture capture;
        const LaunchTask::Ptr task = newTask();
        // The fallback of a launch is 100000 lines, not the 1000 that a bare LogModel starts with.
        QCOMPARE(task->getLogModel()->getMaxLines(), 100000);
        QCOMPARE(capture.count(QtWarningMsg, QStringLiteral("ConsoleMaxLines has nonsensical value, defaulting to 100000")), 1);
    }

    void floodingProcessLeavesTheLauncherResponsive_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("stop on overflow") << true;
        QTest::newRow("ring") << false;
    }

    // The yes program never ends by itself, so the launch can only end through abort(). The test
    // checks that reading, filtering and storing its output leaves the event loop enough time to
    // serve other events.
    void floodingProcessLeavesTheLauncherResponsive()
    {
        QFETCH(bool, stop);
        m_instance->settings()->set(QStringLiteral("ConsoleMaxLines"), 5000);
        m_instance->settings()->set(QStringLiteral("ConsoleOverflowStop"), stop);
        const LaunchTask::Ptr task = newTask();
        task->setCensorFilter({{QStringLiteral("T0k3n"), QStringLiteral("<ACCESS TOKEN>")}});
        addCommand(task, QStringLiteral("yes 'flooding the log with T0k3n'"));

        // The event loop's heartbeat while the child writes as fast as it can.
        QElapsedTimer clock;
        // Times are in milliseconds since clock.start(). Beats at 10, 20 and 350 would give gaps
        // of 10, 10 and 330, so longestGap would be 330. The first gap also covers the time spent
        // in start().
        qint64 lastBeat = 0;
        qint64 longestGap = 0;
        QTimer heartbeat;
        heartbeat.setInterval(10);
        connect(&heartbeat, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, clock.elapsed() - lastBeat);
            lastBeat = clock.elapsed();
        });
        clock.start();
        heartbeat.start();
        task->start();
        QTest::qWait(1500);
        heartbeat.stop();

        // A full log must not end the launch in either mode: the child is still running long after
        // the limit of 5000 lines was reached.
        QVERIFY(task->isRunning());
        QVERIFY(task->canAbort());
        QVERIFY(task->abort());
        QVERIFY(waitForEnd(*task));
        // The child is stopped by force here, but the launch has to end as aborted and not as
        // failed.
        QCOMPARE(task->getState(), Task::State::AbortedByUser);
        QCOMPARE(m_instance->runningCount(), 0);

        const auto model = task->getLogModel();
        QCOMPARE(model->rowCount(), 5000);
        QVERIFY2(longestGap < 500, qPrintable(QStringLiteral("the event loop stood still for %1 ms").arg(longestGap)));
        QVERIFY(!model->toPlainText().contains(QStringLiteral("T0k3n")));
        // Both modes end with 5000 rows and differ in the last one. With stop it is the overflow
        // message; in the ring it is the newest line, complete and filtered, so a cut-off last
        // line would fail.
        if (stop)
            QCOMPARE(model->data(model->index(4999), LogModel::LevelRole).toInt(), int(MessageLevel::Fatal));
        else
            QCOMPARE(model->data(model->index(4999)).toString(), QStringLiteral("flooding the log with <ACCESS TOKEN>"));
    }

    void hangingAndCrashingCommandsEndTheLaunch()
    {
        const LaunchTask::Ptr hanging = newTask();
        PreLaunchCommand* sleeper = addCommand(hanging, QStringLiteral("sleep 60"));
        hanging->start();
        // Polled, because the step may need some turns of the event loop before its process is up
        // and can be aborted.
        QTRY_VERIFY(hanging->canAbort());
        QVERIFY(sleeper->isRunning());
        QVERIFY(hanging->abort());
        QVERIFY(waitForEnd(*hanging));
        QCOMPARE(hanging->getState(), Task::State::AbortedByUser);
        // Only a failed launch marks the instance as crashed; one that the user aborted does not.
        QVERIFY(!m_instance->hasCrashed());

        const LaunchTask::Ptr crashing = newTask();
        // The shell expands $$ to its own process id and so kills itself with a segmentation
        // fault. The line written just before must still reach the log.
        addCommand(crashing, QStringLiteral("sh -c 'echo dying; kill -SEGV $$'"));
        crashing->start();
        QVERIFY(waitForEnd(*crashing));
        QCOMPARE(crashing->getState(), Task::State::Failed);
        QCOMPARE(crashing->failReason(), QStringLiteral("The command crashed."));
        QVERIFY(crashing->getLogModel()->toPlainText().contains(QStringLiteral("dying")));
        QVERIFY(m_instance->hasCrashed());
        QCOMPARE(m_instance->runningCount(), 0);
    }

    // A step can hold the launch between its own work and the next step until proceed() is called.
    // The step "after" must not run before that.
    void readyForLaunchWaitsForProceed()
    {
        QStringList journal;
        const LaunchTask::Ptr task = newTask();
        auto* game = add<ScriptedStep>(task, "game", ScriptedStep::Behaviour::WaitForProceed, &journal);
        game->gamePid = 4242;
        add<ScriptedStep>(task, "after", ScriptedStep::Behaviour::Succeed, &journal);
        QSignalSpy ready(task.get(), &LaunchTask::readyForLaunch);
        QSignalSpy started(task.get(), &LaunchTask::gameProcessStarted);
        task->start();
        QTRY_COMPARE(ready.count(), 1);
        QCOMPARE(started.count(), 1);
        QCOMPARE(task->pid(), qint64(4242));
        // Gives the event loop time to go on by mistake. The journal has to show nothing beyond
        // the game's run entry.
        QTest::qWait(20);
        QCOMPARE(journal, QStringList{"game:run"});
        task->proceed();
        QVERIFY(waitForEnd(*task));
        QVERIFY(task->wasSuccessful());
        QCOMPARE(journal, (QStringList{"game:run", "game:proceed", "after:run", "after:finalize", "game:finalize"}));
        // Only a waiting step is told to go on.
        task->proceed();
        QCOMPARE(journal.count(QStringLiteral("game:proceed")), 1);
    }

    // Three lines of game output from two different steps must give one signal for the whole
    // launch, not one per line or per step.
    void firstGameOutputIsReportedOnce()
    {
        const LaunchTask::Ptr task = newTask();
        add<TextPrint>(task, QStringLiteral("before the game"), MessageLevel::Launcher);
        auto* game = add<ScriptedStep>(task, "game", ScriptedStep::Behaviour::Succeed, nullptr);
        // A process id of -1 is passed on by pid() as it is.
        game->gamePid = -1;
        game->outputLines = QStringList{"one", "two"};
        auto* more = add<ScriptedStep>(task, "more", ScriptedStep::Behaviour::Succeed, nullptr);
        more->outputLines = QStringList{"three"};
        QSignalSpy output(task.get(), &LaunchTask::firstGameOutput);
        task->start();
        QVERIFY(waitForEnd(*task));
        QCOMPARE(output.count(), 1);
        QCOMPARE(task->pid(), qint64(-1));
    }

    // A refused abort returns false and changes nothing: the launch keeps running and can still be
    // aborted later.
    void stepThatCannotAbortKeepsTheLaunchGoing()
    {
        QStringList journal;
        const LaunchTask::Ptr task = newTask();
        auto* step = add<ScriptedStep>(task, "stubborn", ScriptedStep::Behaviour::Hang, &journal);
        step->abortable = false;
        task->start();
        QVERIFY(!task->canAbort());
        QVERIFY(!task->abort());
        QVERIFY(task->isRunning());
        // Changed while the step is running, which works because the step is asked again at each
        // abort().
        step->abortable = true;
        QVERIFY(task->abort());
        QCOMPARE(task->getState(), Task::State::AbortedByUser);
    }

    // States are stored as int, which the data table can hold without registering another type. A
    // wrapped task that aborts by itself makes the launch fail, since nobody aborted the launch.
    void wrappedTaskEndsTheStep_data()
    {
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("reason");
        QTest::newRow("succeeded") << int(Task::State::Succeeded) << int(Task::State::Succeeded) << QString();
        QTest::newRow("failed") << int(Task::State::Failed) << int(Task::State::Failed) << "manual failure";
        QTest::newRow("aborted by itself") << int(Task::State::AbortedByUser) << int(Task::State::Failed) << "Task aborted.";
    }

    void wrappedTaskEndsTheStep()
    {
        QFETCH(int, end);
        QFETCH(int, expected);
        QFETCH(QString, reason);
        // The test keeps its own shared pointer beside the one in the step, so it can end the
        // inner task from outside and read its state.
        const auto inner = makeShared<ManualTask>();
        const LaunchTask::Ptr task = newTask();
        add<TaskStepWrapper>(task, inner);
        task->start();
        QVERIFY(inner->isRunning());
        inner->finishWith(Task::State(end));
        QVERIFY(waitForEnd(*task));
        QCOMPARE(int(task->getState()), expected);
        if (!reason.isEmpty())
            QCOMPARE(task->failReason(), reason);
    }

    // The abort goes from the launch through the step to the inner task, whose state is read right
    // after abort() returns. Here the launch ends as AbortedByUser, unlike when the inner task
    // aborts by itself.
    void abortingTheLaunchAbortsTheWrappedTask()
    {
        const auto inner = makeShared<ManualTask>();
        const LaunchTask::Ptr task = newTask();
        add<TaskStepWrapper>(task, inner);
        task->start();
        QVERIFY(task->canAbort());
        QVERIFY(task->abort());
        QCOMPARE(inner->getState(), Task::State::AbortedByUser);
        QVERIFY(waitForEnd(*task));
        QCOMPARE(task->getState(), Task::State::AbortedByUser);
    }

    void userCommandsRunInTheGameFolderWithTheInstanceVariables()
    {
        m_instance->setName(QStringLiteral("My Instance"));
        const QString out = m_folder->filePath(QStringLiteral("out.txt"));
        QFile script(m_folder->filePath(QStringLiteral("pre.sh")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Writes three lines to the path in its first argument: the instance id, the working
        // directory as the environment names it, and the same directory with symbolic links
        // resolved. The last two differ if the temporary folder is reached through a link.
        script.write("#!/bin/sh\necho \"$INST_ID\" > \"$1\"\necho \"$PWD\" >> \"$1\"\npwd -P >> \"$1\"\n");
        script.close();
        // A newly created file isn't executable, and the command starts the script directly.
        QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));

        const LaunchTask::Ptr task = newTask();
        // The quotes keep each path one argument even if it contains blanks.
        const QString pre = QStringLiteral("\"%1\" \"%2\"").arg(script.fileName(), out);
        addCommand(task, pre);
        // Variables are filled per argument: a value with blanks stays one argument.
        addCommand(task, QStringLiteral("printf '<%s>\\\\n' ${INST_NAME} $INST_ID $NOT_SET_ANYWHERE cat"));
        // Without arguments cat reads its standard input to the end. If the step left that input
        // open, the launch would hang here until waitForEnd() gives up.
        addCommand(task, QStringLiteral("cat"));
        addCommand(task, QStringLiteral("sh -c 'i=x; echo $i stays'"));
        auto* post = add<PostLaunchCommand>(task);
        post->setCommand(QStringLiteral("true"));
        auto* empty = add<PostLaunchCommand>(task);
        // A command of blanks only is no failure: the step succeeds without running or logging
        // anything.
        empty->setCommand(QStringLiteral("   "));
        task->start();
        QVERIFY(waitForEnd(*task));
        QVERIFY2(task->wasSuccessful(), qPrintable(task->failReason()));

        QFile result(out);
        QVERIFY(result.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(result.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QString gameRoot = QFileInfo(m_instance->gameRoot()).canonicalFilePath();
        QCOMPARE(lines, (QStringList{m_instance->id(), m_instance->gameRoot(), gameRoot}));

        // printf repeats its format for each argument, so each lands in brackets on a row of its
        // own. A name split at its blank would show up as <My> and <Instance>.
        const QStringList log = rows(*task->getLogModel());
        QVERIFY(log.contains(QStringLiteral("Running Pre-Launch command: ") + pre));
        QVERIFY(log.contains(QStringLiteral("<My Instance>")));
        QVERIFY(log.contains(QStringLiteral("<%1>").arg(m_instance->id())));
        QVERIFY(log.contains(QStringLiteral("<cat>")));
        // Inside single quotes the text stays as written, for the shell that gets it.
        QVERIFY(log.contains(QStringLiteral("x stays")));
        QVERIFY(log.contains(QStringLiteral("Running Post-Launch command: true")));
        QCOMPARE(log.filter(QStringLiteral("Running Post-Launch command:")).size(), 1);
    }

    // The reasons are fragments to search for, because the text after "could not be started:"
    // comes from the system. Two quotes are not a blank command: they name an empty program, which
    // fails, while blanks alone succeed.
    void failingCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("reason");
        QTest::newRow("exit code") << "sh -c 'exit 3'"
                                   << "The command exited with code 3.";
        QTest::newRow("missing program") << "/nonexistent/program --flag"
                                         << "The command could not be started:";
        QTest::newRow("quotes only") << "''"
                                     << "names no program";
    }

    void failingCommands()
    {
        QFETCH(QString, command);
        QFETCH(QString, reason);
        const LaunchTask::Ptr task = newTask();
        addCommand(task, command);
        task->start();
        QVERIFY(waitForEnd(*task));
        QCOMPARE(task->getState(), Task::State::Failed);
        QVERIFY2(task->failReason().contains(reason), qPrintable(task->failReason()));
    }

    // Success is checked straight after start(), without the event loop turning. The launch must
    // therefore be finished before the application gets to quit.
    void quitAfterGameStopEndsTheLaunchFirst()
    {
        const LaunchTask::Ptr task = newTask();
        add<QuitAfterGameStop>(task);
        task->start();
        QVERIFY(task->wasSuccessful());
    }
};

// The tests need an event loop but no windows, so a QCoreApplication is enough. The moc include
// has to follow because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(LaunchTaskTest)
#include "tst_LaunchTask.moc"
