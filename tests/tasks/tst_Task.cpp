/*
 * Checks the life cycle of a single task: starting, the three ways to end, aborting, restarting,
 * and the reports it sends on the way. Most cases use a task that does nothing until the test ends
 * it, together with a log of its signals, so state and signal order can be compared after each
 * call. Small subclasses add what that task lacks: a class name of its own, step records, and work
 * on a pool thread. Expected log messages are registered before the call that causes them, since a
 * message that never comes fails the case.
 */
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include "Task.h"
#include "TestTasks.h"

using TestTasks::ManualTask;
using TestTasks::SignalLog;

// A task with a class name of its own, for the descriptions in log lines.
class NamedKindTask : public Task {
    Q_OBJECT
protected:
    // describe() is checked on a task that was never started, so there is nothing to do here.
    void executeTask() override {}
};

// Reports fixed step records, as a composite would.
class SteppedTask : public ManualTask {
public:
    // propagateFromOther() reads this list once when it is called; the test fills it beforehand.
    QList<TaskStepProgress::Ptr> getStepProgress() const override { return steps; }
    QList<TaskStepProgress::Ptr> steps;
};

// Runs on a pool thread and reports a step from there.
class PoolTask : public Task {
public:
    // Written on the pool thread and read by the test after waitForDone(), so it needs no lock.
    QThread* ranOn = nullptr;

protected:
    void executeTask() override
    {
        ranOn = QThread::currentThread();
        TaskStepProgress step;
        step.status = QStringLiteral("from the pool");
        // The record is a local variable. The receiver lives in another thread, so the queued
        // signal carries a copy that outlives this method.
        propagateStepProgress(step);
        emitSucceeded();
    }
};

class TaskTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void freshTask()
    {
        ManualTask a;
        ManualTask b;
        QCOMPARE(a.getState(), Task::State::Inactive);
        QCOMPARE(a.getProgress(), 0);
        // A new task stands at 0 of 100, which is why a later setProgress(0, 100) counts as no
        // change.
        QCOMPARE(a.getTotalProgress(), 100);
        QVERIFY(a.getStatus().isEmpty());
        QVERIFY(a.getDetails().isEmpty());
        QVERIFY(a.failReason().isEmpty());
        QVERIFY(a.warnings().isEmpty());
        QVERIFY(!a.canAbort());
        QVERIFY(!a.isMultiStep());
        QVERIFY(!a.isRunning());
        QVERIFY(!a.isFinished());
        QVERIFY(a.objectName().isEmpty());
        QVERIFY(!a.getUid().isNull());
        QVERIFY(a.getUid() != b.getUid());
        // With autoDelete() false, a QThreadPool leaves the task alone after running it, so
        // whoever created it stays its owner.
        QVERIFY(!a.autoDelete());
    }

    void startRunsOnceUntilEnded()
    {
        ManualTask task;
        SignalLog log(&task);
        bool runningWhenStarted = false;
        // The started signal comes after the state has changed and before executeTask() is called,
        // so a handler sees a running task with no execution yet.
        connect(&task, &Task::started, this, [&] { runningWhenStarted = task.isRunning() && task.executions == 0; });

        task.start();
        QVERIFY(runningWhenStarted);
        QCOMPARE(task.executions, 1);

        // Starting a running task is refused with a warning: the body is not executed again and no
        // second started signal is sent.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("The launcher tried to start task .* while it was "
                                                              "already running!"));
        task.start();
        QCOMPARE(task.executions, 1);
        QCOMPARE(log.events, QStringList{"started"});
    }

    void endings_data()
    {
        // The number picks the ending in endings(): 0 succeeds, 1 fails with the row's reason, and
        // any other value aborts.
        QTest::addColumn<int>("ending");
        QTest::addColumn<Task::State>("state");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QStringList>("events");

        QTest::newRow("success") << 0 << Task::State::Succeeded << QString() << QStringList{"started", "succeeded", "finished"};
        QTest::newRow("failure") << 1 << Task::State::Failed << QString("disk full") << QStringList{"started", "failed", "finished"};
        QTest::newRow("abort") << 2 << Task::State::AbortedByUser << QString("Aborted") << QStringList{"started", "aborted", "finished"};
    }

    void endings()
    {
        QFETCH(int, ending);
        QFETCH(Task::State, state);
        QFETCH(QString, reason);
        QFETCH(QStringList, events);

        ManualTask task;
        SignalLog log(&task);
        // Receivers of the end signals already see the final state.
        Task::State seenAtEnd = Task::State::Inactive;
        QString reasonAtEnd;
        // State and reason are copied inside the handler, because checking them after the run
        // would not show whether they were set before finished was sent.
        connect(&task, &Task::finished, this, [&] {
            seenAtEnd = task.getState();
            reasonAtEnd = task.failReason();
        });
        QSignalSpy failedSpy(&task, &Task::failed);

        task.start();
        if (ending == 0)
            task.succeed();
        else if (ending == 1)
            task.fail(reason);
        else
            task.abortSelf();

        QCOMPARE(log.events, events);
        QCOMPARE(task.getState(), state);
        QCOMPARE(seenAtEnd, state);
        QCOMPARE(task.failReason(), reason);
        QCOMPARE(reasonAtEnd, reason);
        QVERIFY(task.isFinished());
        QCOMPARE(task.wasSuccessful(), state == Task::State::Succeeded);
        if (ending == 1)
            QCOMPARE(failedSpy.at(0).at(0).toString(), reason);

        // A second end of the same run is refused.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("succeeded while not running!!!!"));
        // Each late ending just logs a critical message. After "disk full", for example,
        // fail("late") must leave both the reason and the Failed state as they were.
        task.succeed();
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("failed while not running!!!!: \"late\""));
        task.fail("late");
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("aborted while not running!!!!"));
        task.abortSelf();
        QCOMPARE(log.events, events);
        QCOMPARE(task.getState(), state);
        QCOMPARE(task.failReason(), reason);
    }

    void endingAnInactiveTaskChangesNothing()
    {
        ManualTask task;
        SignalLog log(&task);
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("succeeded while not running!!!!"));
        // The refusal also covers a task that was never started: it stays Inactive, keeps an empty
        // reason and sends nothing.
        task.succeed();
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("failed while not running"));
        task.fail("x");
        QCOMPARE(task.getState(), Task::State::Inactive);
        QVERIFY(task.failReason().isEmpty());
        QVERIFY(log.events.isEmpty());
    }

    void failWithoutReasonByName()
    {
        ManualTask task;
        task.start();
        // Calling by name without an argument works because the meta-object also knows the form
        // that uses the default reason. If that default were removed, the call would return false,
        // and the compiler would not notice.
        QVERIFY(QMetaObject::invokeMethod(&task, "emitFailed"));
        QCOMPARE(task.getState(), Task::State::Failed);
        QCOMPARE(task.failReason(), QString());
    }

    void restartKeepsOldReports()
    {
        ManualTask task;
        task.start();
        task.logWarning("first warning");
        task.setStatus("first status");
        task.fail("first reason");

        // The log is attached after the first run, so it holds the signals of the second alone.
        SignalLog log(&task);
        task.start();
        QCOMPARE(log.events, QStringList{"started"});
        QCOMPARE(task.executions, 2);
        QVERIFY(task.isRunning());
        // A restart clears neither the reason, the warnings nor the status. A running task can
        // therefore still show the reason of an earlier failure, and readers have to look at the
        // state first.
        QCOMPARE(task.failReason(), QString("first reason"));
        QCOMPARE(task.warnings(), QStringList{"first warning"});
        QCOMPARE(task.getStatus(), QString("first status"));
        task.succeed();
        QCOMPARE(task.getState(), Task::State::Succeeded);
    }

    void abort_data()
    {
        QTest::addColumn<bool>("abortable");
        QTest::addColumn<bool>("started");
        QTest::addColumn<bool>("result");
        QTest::addColumn<Task::State>("state");
        QTest::addColumn<QStringList>("events");

        // When abort is not allowed, the call returns false and the task goes on running.
        QTest::newRow("not abortable, running") << false << true << false << Task::State::Running << QStringList{"started"};
        QTest::newRow("abortable, running") << true << true << true << Task::State::AbortedByUser
                                            << QStringList{"started", "aborted", "finished"};
        // A task that was never started accepts the abort but does not change: it stays Inactive
        // and sends no signal. A true result is thus no proof that an aborted signal will follow.
        QTest::newRow("abortable, not started") << true << false << true << Task::State::Inactive << QStringList{};
    }

    void abort()
    {
        QFETCH(bool, abortable);
        QFETCH(bool, started);
        QFETCH(bool, result);
        QFETCH(Task::State, state);
        QFETCH(QStringList, events);

        ManualTask task;
        task.setAbortable(abortable);
        SignalLog log(&task);
        if (started)
            task.start();
        QCOMPARE(task.abort(), result);
        QCOMPARE(task.getState(), state);
        QCOMPARE(log.events, events);
        // Nobody passes a reason to abort(); the task sets "Aborted" itself, and does so only when
        // it really ends that way.
        if (state == Task::State::AbortedByUser)
            QCOMPARE(task.failReason(), QString("Aborted"));
        else
            QVERIFY(task.failReason().isEmpty());
    }

    void reportsSignalOnlyChanges()
    {
        ManualTask task;
        QSignalSpy statusSpy(&task, &Task::status);
        QSignalSpy detailsSpy(&task, &Task::details);
        QSignalSpy progressSpy(&task, &Task::progress);

        // These equal the initial values, so the setters must stay silent from the very first
        // call.
        task.setStatus(QString());
        task.setDetails(QString());
        task.setProgress(0, 100);
        QCOMPARE(statusSpy.count(), 0);
        QCOMPARE(detailsSpy.count(), 0);
        QCOMPARE(progressSpy.count(), 0);

        task.setStatus("Downloading");
        task.setStatus("Downloading");
        task.setDetails("1 of 3");
        task.setDetails("1 of 3");
        task.setProgress(1, 3);
        task.setProgress(1, 3);
        // The current value is the same but the total is new, and one difference is enough to
        // send. Of the three calls, 1 of 3 and 1 of 4 are reported and the repeat is dropped.
        task.setProgress(1, 4);
        QCOMPARE(statusSpy.count(), 1);
        QCOMPARE(statusSpy.at(0).at(0).toString(), QString("Downloading"));
        QCOMPARE(detailsSpy.count(), 1);
        QCOMPARE(progressSpy.count(), 2);
        QCOMPARE(task.getStatus(), QString("Downloading"));
        QCOMPARE(task.getDetails(), QString("1 of 3"));
        QCOMPARE(task.getTotalProgress(), 4);
    }

    void progressOfLargeFiles_data()
    {
        QTest::addColumn<qint64>("current");
        QTest::addColumn<qint64>("total");
        // The current value is 2,147,483,655, just above the largest signed 32-bit number,
        // 2,147,483,647.
        QTest::newRow("past 2 GiB") << (qint64(1) << 31) + 7 << (qint64(3) << 30);
        // Cut to 32 bits, this value would become 5, so the row shows any narrowing between
        // setter, getter and signal.
        QTest::newRow("past 4 GiB") << (qint64(1) << 32) + 5 << (qint64(1) << 33);
        // A total of -1 has to pass through unchanged, although it is smaller than the current
        // value.
        QTest::newRow("unknown total") << qint64(6'000'000'000) << qint64(-1);
    }

    void progressOfLargeFiles()
    {
        QFETCH(qint64, current);
        QFETCH(qint64, total);
        ManualTask task;
        QSignalSpy progressSpy(&task, &Task::progress);
        task.setProgress(current, total);
        QCOMPARE(task.getProgress(), current);
        QCOMPARE(task.getTotalProgress(), total);
        QCOMPARE(progressSpy.count(), 1);
        QCOMPARE(progressSpy.at(0).at(0).toLongLong(), current);
        QCOMPARE(progressSpy.at(0).at(1).toLongLong(), total);
        task.setProgress(current, total);
        QCOMPARE(progressSpy.count(), 1);
    }

    void abortabilityAndButtonText()
    {
        ManualTask task;
        QSignalSpy abortSpy(&task, &Task::abortStatusChanged);
        QSignalSpy textSpy(&task, &Task::abortButtonTextChanged);
        // A new task is already not abortable, yet this call is reported. Unlike status and
        // progress, this setter does not compare with the old value, hence two signals.
        task.setAbortable(false);
        task.setAbortable(true);
        task.setAbortButtonText("Skip");
        QCOMPARE(abortSpy.count(), 2);
        QCOMPARE(abortSpy.at(0).at(0).toBool(), false);
        QCOMPARE(abortSpy.at(1).at(0).toBool(), true);
        QVERIFY(task.canAbort());
        QCOMPARE(textSpy.count(), 1);
        QCOMPARE(textSpy.at(0).at(0).toString(), QString("Skip"));
    }

    void warnings()
    {
        ManualTask task;
        QSignalSpy spy(&task, &Task::warningLogged);
        // The inner quotes come from QDebug, which quotes strings; the stored warning and the
        // signal carry the bare text.
        QTest::ignoreMessage(QtWarningMsg, "\"Missing icon\"");
        task.logWarning("Missing icon");
        QTest::ignoreMessage(QtWarningMsg, "\"Old format\"");
        task.logWarning("Old format");
        QCOMPARE(task.warnings(), (QStringList{"Missing icon", "Old format"}));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(0).toString(), QString("Old format"));
    }

    void describe()
    {
        NamedKindTask task;
        const QString uid = task.getUid().toString(QUuid::WithoutBraces);
        // Without an object name, the description identifies the task by its address in
        // hexadecimal. Once a name is set, it takes the place of the address, while the class name
        // and the ID stay.
        const QString address = QString::number(reinterpret_cast<quintptr>(&task), 16);
        QCOMPARE(task.describe(), QString("NamedKindTask(0x%1 ID: %2)").arg(address, uid));
        task.setObjectName("Mod download");
        QCOMPARE(task.describe(), QString("NamedKindTask(Mod download ID: %1)").arg(uid));
    }

    void destroyedWhileRunning()
    {
        auto task = std::make_unique<ManualTask>();
        task->start();
        // The warning is written while the task is being destroyed, so it has to be announced
        // before reset(). The anchors make the pattern match the whole message.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Task \".*\" disposed while running!$"));
        task.reset();
    }

    void propagateFromOther()
    {
        SteppedTask other;
        other.setStatus("Extracting");
        other.setDetails("a.jar");
        other.setProgress(3, 10);
        auto first = std::make_shared<TaskStepProgress>();
        first->status = "step one";
        auto second = std::make_shared<TaskStepProgress>();
        second->status = "step two";
        other.steps = {first, second};

        ManualTask mirror;
        mirror.setDetails("a.jar");  // already equal: not sent again
        QSignalSpy statusSpy(&mirror, &Task::status);
        QSignalSpy detailsSpy(&mirror, &Task::details);
        QSignalSpy progressSpy(&mirror, &Task::progress);
        QList<TaskStepProgress> steps;
        // Steps are collected as copies, so they can be compared after the sender's record has
        // gone.
        connect(&mirror, &Task::stepProgress, this, [&](const TaskStepProgress& step) { steps << step; });

        // The call first copies what the other task shows at that moment, including its two steps,
        // and goes through the normal setters: equal details cause no signal.
        mirror.propagateFromOther(&other);
        QCOMPARE(statusSpy.count(), 1);
        QCOMPARE(detailsSpy.count(), 0);
        QCOMPARE(progressSpy.count(), 1);
        QCOMPARE(mirror.getStatus(), QString("Extracting"));
        QCOMPARE(mirror.getProgress(), 3);
        QCOMPARE(mirror.getTotalProgress(), 10);
        QCOMPARE(steps.size(), 2);
        QCOMPARE(steps.at(0).uid, first->uid);
        QCOMPARE(steps.at(1).status, QString("step two"));

        other.setStatus("Copying");
        other.setDetails("b.jar");
        // 10,737,418,240 of 12,884,901,888: the values forwarded after the first copy must keep 64
        // bits as well.
        other.setProgress(qint64(5) << 31, qint64(6) << 31);
        TaskStepProgress later;
        // Later reports arrive through the connections that the call above made. Just the new step
        // is passed on, so the count goes from 2 to 3 without the first two being repeated.
        QMetaObject::invokeMethod(&other, "propagateStepProgress", Q_ARG(TaskStepProgress, later));
        QCOMPARE(mirror.getStatus(), QString("Copying"));
        QCOMPARE(mirror.getDetails(), QString("b.jar"));
        QCOMPARE(mirror.getProgress(), qint64(5) << 31);
        QCOMPARE(steps.size(), 3);
        QCOMPARE(steps.at(2).uid, later.uid);
    }

    void stepRecord()
    {
        TaskStepProgress step;
        QVERIFY(!step.uid.isNull());
        QCOMPARE(step.state, TaskStepState::Waiting);
        QCOMPARE(step.total, -1);
        QCOMPARE(step.oldTotal, -1);
        QVERIFY(!step.isDone());
        step.update(10, 100);
        // Each update moves the present pair to the old fields before storing the new one, so 10
        // and 100 from the first call are now the old values. It also takes the record out of
        // Waiting.
        step.update(qint64(3) << 31, qint64(4) << 31);
        QCOMPARE(step.oldCurrent, 10);
        QCOMPARE(step.oldTotal, 100);
        QCOMPARE(step.current, qint64(3) << 31);
        QCOMPARE(step.state, TaskStepState::Running);
        step.state = TaskStepState::Failed;
        // A failed step counts as done too, so isDone() does not mean success.
        QVERIFY(step.isDone());

        const QUuid id = QUuid::createUuid();
        QCOMPARE(TaskStepProgress(id).uid, id);
    }

    void runsOnAThreadPool()
    {
        PoolTask task;
        QList<TaskStepProgress> steps;
        QThread* stepsArrivedOn = nullptr;
        // The receiver lives in the test's thread, so a step sent from the pool thread is queued
        // and the lambda runs here. That lets it change the local list without a lock.
        connect(&task, &Task::stepProgress, this, [&](const TaskStepProgress& step) {
            steps << step;
            stepsArrivedOn = QThread::currentThread();
        });
        QSignalSpy finishedSpy(&task, &Task::finished);

        QThreadPool pool;
        pool.start(&task);
        // This blocks without handling events: the run is over afterwards, but the queued step has
        // not been delivered.
        QVERIFY(pool.waitForDone(5000));
        QVERIFY(task.wasSuccessful());
        QVERIFY(task.ranOn != QThread::currentThread());
        // Waiting here runs the event loop, which delivers the step; a plain comparison would
        // still find the list empty.
        QTRY_COMPARE(steps.size(), 1);
        QCOMPARE(steps.at(0).status, QString("from the pool"));
        QCOMPARE(stepsArrivedOn, QThread::currentThread());
        QCOMPARE(finishedSpy.count(), 1);
        // The pool did not delete the task: reading it again is safe.
        QCOMPARE(task.getState(), Task::State::Succeeded);
    }
};

QTEST_GUILESS_MAIN(TaskTest)
#include "tst_Task.moc"
