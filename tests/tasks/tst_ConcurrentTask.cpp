/*
 * Checks how a ConcurrentTask schedules its sub-tasks, sums up their progress and reaches one
 * outcome. The sub-tasks are ManualTask objects that stay running until a test ends them, or that
 * end as soon as they start when given an OnStart value. The composite starts sub-tasks through
 * queued calls, so a test moves it along by turning the event loop, and what has happened between
 * two turns can be checked exactly. A SignalLog attached before start() shows that a composite
 * ends once, even when sub-tasks report afterwards.
 */
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include "ConcurrentTask.h"
#include "TestTasks.h"

using TestTasks::LateAbortTask;
using TestTasks::manual;
using TestTasks::ManualTask;
using TestTasks::SignalLog;
using OnStart = TestTasks::ManualTask::OnStart;

namespace {

// Runs the composite's own queued scheduling steps, but not the sub-tasks' queued starts.
void runSchedulingSteps(QObject* composite)
{
    // Posted events are sent for this one receiver and for queued calls alone. The starts are
    // posted to the sub-tasks themselves and so remain in the queue.
    QCoreApplication::sendPostedEvents(composite, QEvent::MetaCall);
}

}  // namespace

class ConcurrentTaskTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A composite without sub-tasks still goes through a running phase. It ends on a later turn of
    // the loop, so a caller may connect to its signals right after start() without missing the
    // end.
    void emptySucceedsOnNextTurn()
    {
        auto job = makeShared<ConcurrentTask>("empty", 6);
        SignalLog log(job.get());
        job->start();
        QVERIFY(job->isRunning());
        QCOMPARE(log.events, QStringList{"started"});
        QTRY_VERIFY(job->isFinished());
        // One more turn, so that a second end signal would appear in the log before it is
        // compared.
        QCoreApplication::processEvents();
        QCOMPARE(log.events, (QStringList{"started", "succeeded", "finished"}));
        QVERIFY(job->canAbort());
        QVERIFY(!job->isMultiStep());
        QCOMPARE(job->objectName(), QString("empty"));
    }

    // Ten sub-tasks with a limit of six. Counting the started and finished signals gives the
    // highest number that ran at the same time.
    void runsAtMostTheMaximum()
    {
        ConcurrentTask::Ptr job = makeShared<ConcurrentTask>("ten", 6);
        QList<shared_qobject_ptr<ManualTask>> subs;
        int running = 0;
        int peak = 0;
        for (int i = 0; i < 10; i++) {
            auto sub = manual();
            // The counter goes up before it is compared, so the peak includes the sub-task that is
            // just starting.
            connect(sub.get(), &Task::started, this, [&] { peak = std::max(peak, ++running); });
            connect(sub.get(), &Task::finished, this, [&] { running--; });
            subs << sub;
            job->addTask(sub);
        }
        QVERIFY(job->isMultiStep());
        SignalLog log(job.get());
        job->start();
        // Nothing starts inside start(): every start is a later turn of the loop.
        QCOMPARE(running, 0);
        QTRY_COMPARE(running, 6);
        // Gives a seventh sub-task the chance to start wrongly before the count is checked again.
        QCoreApplication::processEvents();
        QCOMPARE(running, 6);
        QCOMPARE(job->getStatus(), QString("Executing 6 task(s) (0 out of 10 are done)"));
        QCOMPARE(job->getStepProgress().size(), 6);

        // Ending one out of the middle frees one slot. It goes to subs[6], the next in the queue,
        // and subs[7] keeps waiting.
        subs[2]->succeed();
        QTRY_COMPARE(subs[6]->executions, 1);
        QCOMPARE(subs[7]->executions, 0);
        // With several sub-tasks, progress is counted in steps of kStepUnits: one of ten has
        // ended, and the running ones have reported nothing yet.
        QCOMPARE(job->getProgress(), 1 * ConcurrentTask::kStepUnits);
        QCOMPARE(job->getTotalProgress(), 10 * ConcurrentTask::kStepUnits);

        // Ends whatever runs and lets the composite fill its slots again. One is done and six run
        // at first, so the first round brings the count to 7 and the last three follow. The round
        // limit turns a stuck composite into a failed check below instead of an endless loop.
        for (int round = 0; round < 10 && !job->isFinished(); round++) {
            for (auto& sub : subs)
                if (sub->isRunning())
                    sub->succeed();
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        }
        QTRY_VERIFY(job->isFinished());
        QCOMPARE(job->getState(), Task::State::Succeeded);
        QCOMPARE(peak, 6);
        for (auto& sub : subs)
            QCOMPARE(sub->executions, 1);
        QCOMPARE(job->getProgress(), 10 * ConcurrentTask::kStepUnits);
        QCOMPARE(job->getStatus(), QString("Executing 0 task(s) (10 out of 10 are done)"));
        // A step record goes away with the end of its sub-task, so none is left at the end.
        QVERIFY(job->getStepProgress().isEmpty());
        QCOMPARE(log.count("finished"), 1);
    }

    void failureReasons_data()
    {
        QTest::addColumn<QStringList>("reasons");
        QTest::addColumn<QStringList>("expected");  // any of these

        // With a single failure its reason is passed on as it is, without a headline; an empty
        // reason becomes "Task failed".
        QTest::newRow("one, no reason") << QStringList{""} << QStringList{"Task failed"};
        QTest::newRow("one, with reason") << QStringList{"Checksum mismatch"} << QStringList{"Checksum mismatch"};
        // Two sub-tasks run at a time, so the test accepts the reasons in either order.
        QTest::newRow("two with reasons") << QStringList{"A broke", "B broke"}
                                          << QStringList{"Multiple subtasks failed\nA broke\nB broke",
                                                         "Multiple subtasks failed\nB broke\nA broke"};
        // An empty reason adds no line, but its sub-task still counts as failed, which is why the
        // headline speaks of several.
        QTest::newRow("two, one reason") << QStringList{"", "B broke"} << QStringList{"Multiple subtasks failed\nB broke"};
        QTest::newRow("two, no reasons") << QStringList{"", ""} << QStringList{"Multiple subtasks failed"};
        // Equal reasons are listed once: of four failures, three say "Too large", and two lines
        // remain below the headline.
        QTest::newRow("many alike") << QStringList{"Too large", "A broke", "Too large", "Too large"}
                                    << QStringList{"Multiple subtasks failed\nToo large\nA broke",
                                                   "Multiple subtasks failed\nA broke\nToo large"};
    }

    void failureReasons()
    {
        QFETCH(QStringList, reasons);
        QFETCH(QStringList, expected);

        auto job = makeShared<ConcurrentTask>("failing", 2);
        QList<shared_qobject_ptr<ManualTask>> others;
        for (const auto& reason : reasons)
            job->addTask(manual(OnStart::Fail, reason));
        // Failures do not stop the rest.
        for (int i = 0; i < 3; i++) {
            others << manual(OnStart::Succeed);
            job->addTask(others.last());
        }
        QSignalSpy failedSpy(job.get(), &Task::failed);
        job->start();
        QTRY_VERIFY(job->isFinished());
        QCOMPARE(job->getState(), Task::State::Failed);
        for (auto& other : others)
            QCOMPARE(other->executions, 1);
        QVERIFY2(expected.contains(job->failReason()), qPrintable(job->failReason()));
        // However many sub-tasks fail, the composite signals its own failure once, after the rest
        // have run.
        QCOMPARE(failedSpy.count(), 1);
    }

    // Nobody aborted the composite here, so a sub-task that ended as aborted makes it Failed, not
    // AbortedByUser. The reason is still the sub-task's own.
    void abortedSubTaskCountsAsFailed()
    {
        auto job = makeShared<ConcurrentTask>("abort inside", 3);
        job->addTask(manual(OnStart::Abort));
        job->addTask(manual(OnStart::Succeed));
        job->start();
        QTRY_VERIFY(job->isFinished());
        QCOMPARE(job->getState(), Task::State::Failed);
        QCOMPARE(job->failReason(), QString("Aborted"));
    }

    // The progress moves with what the running sub-tasks report, not only when one ends.
    void runningSubTasksCountWithTheirShare()
    {
        auto job = makeShared<ConcurrentTask>("shares", 6);
        auto first = manual();
        auto second = manual();
        job->addTask(first);
        job->addTask(second);
        job->start();
        QTRY_VERIFY(first->isRunning() && second->isRunning());
        QCOMPARE(job->getProgress(), 0);
        // One of four units is a quarter of this sub-task's step. The total stays at two whole
        // steps, whatever scale the sub-tasks use themselves.
        first->setProgress(1, 4);
        QCOMPARE(job->getProgress(), ConcurrentTask::kStepUnits / 4);
        QCOMPARE(job->getTotalProgress(), 2 * ConcurrentTask::kStepUnits);
        // A report past its total counts as the whole step, no more.
        second->setProgress(9, 4);
        // The second report of 9 out of 4 is cut to one step, so the sum is one and a quarter.
        QCOMPARE(job->getProgress(), ConcurrentTask::kStepUnits / 4 + ConcurrentTask::kStepUnits);
        first->succeed();
        // The first step fills up from a quarter to a whole. The second sub-task is still running
        // but already counted in full, so the progress reaches the total before the composite
        // ends.
        QTRY_COMPARE(job->getProgress(), 2 * ConcurrentTask::kStepUnits);
        second->succeed();
        QTRY_VERIFY(job->wasSuccessful());
    }

    // With exactly one sub-task the composite shows that task's own status, details and raw
    // progress in place of step counts.
    void oneSubTaskIsMirrored()
    {
        auto job = makeShared<ConcurrentTask>("single", 6);
        auto sub = manual();
        job->addTask(sub);
        QList<TaskStepProgress> steps;
        connect(job.get(), &Task::stepProgress, this, [&](const TaskStepProgress& step) { steps << step; });
        SignalLog log(job.get());

        job->start();
        QTRY_VERIFY(sub->isRunning());
        QCOMPARE(job->getStatus(), QString("Executing 1 task:"));
        QVERIFY(steps.isEmpty());  // the waiting record is not announced

        sub->setStatus("Downloading a.jar");
        QCOMPARE(job->getStatus(), QString("Downloading a.jar"));
        sub->setDetails("1 MiB/s");
        QCOMPARE(job->getDetails(), QString("1 MiB/s"));
        // 5 GiB, and its half as well, are beyond what 32 bits with a sign can hold, so a
        // narrowing anywhere on the way would show.
        const qint64 big = qint64(5) << 30;
        sub->setProgress(big / 2, big);
        QCOMPARE(job->getProgress(), big / 2);
        QCOMPARE(job->getTotalProgress(), big);
        // A progress report puts the composite's own line back in place of the mirrored status.
        // The next status from the sub-task replaces it again.
        QCOMPARE(job->getStatus(), QString("Executing 1 task:"));
        sub->setStatus("Verifying");
        QCOMPARE(job->getStatus(), QString("Verifying"));

        // One record for each of the four reports above: status, details, progress, status. The
        // progress report is therefore at index 2.
        QCOMPARE(steps.size(), 4);
        QCOMPARE(steps.at(0).uid, sub->getUid());
        QCOMPARE(steps.at(0).status, QString("Downloading a.jar"));
        QCOMPARE(steps.at(0).state, TaskStepState::Running);
        QCOMPARE(steps.at(2).current, big / 2);
        QCOMPARE(steps.at(2).oldTotal, -1);

        sub->succeed();
        // Checked without waiting: the end of the sub-task is taken over directly. The composite
        // itself ends on a later turn, hence the waiting check further down.
        QCOMPARE(job->getStatus(), QString("Task finished."));
        QCOMPARE(steps.last().state, TaskStepState::Succeeded);
        QCOMPARE(steps.last().uid, sub->getUid());
        QTRY_VERIFY(job->wasSuccessful());
        QCOMPARE(log.statuses.first(), QString("Executing 1 task:"));
    }

    void stepRecordsOfSeveral()
    {
        auto job = makeShared<ConcurrentTask>("steps", 6);
        auto a = manual();
        auto b = manual();
        job->addTask(a);
        job->addTask(b);
        QList<TaskStepProgress> steps;
        connect(job.get(), &Task::stepProgress, this, [&](const TaskStepProgress& step) { steps << step; });
        job->start();
        QTRY_VERIFY(a->isRunning() && b->isRunning());

        a->setStatus("a status");
        b->setProgress(1, 2);
        // With several sub-tasks their reports stay in their own records.
        QCOMPARE(job->getStatus(), QString("Executing 2 task(s) (0 out of 2 are done)"));
        QVERIFY(!job->getStatus().contains("a status"));
        // The records are matched by uid and not by position, so the test does not rely on their
        // order.
        const auto records = job->getStepProgress();
        QCOMPARE(records.size(), 2);
        for (const auto& record : records) {
            if (record->uid == a->getUid())
                QCOMPARE(record->status, QString("a status"));
            else
                QCOMPARE(record->current, 1);
        }

        b->fail("b failed");
        QCOMPARE(steps.last().uid, b->getUid());
        QCOMPARE(steps.last().state, TaskStepState::Failed);
        // The last record of b keeps the progress it had reported before it failed. After this
        // signal the record is dropped, and the one of a remains.
        QCOMPARE(steps.last().current, 1);
        QCOMPARE(job->getStepProgress().size(), 1);
        a->succeed();
        QTRY_VERIFY(job->isFinished());
        QCOMPARE(job->failReason(), QString("b failed"));
    }

    // One composite inside another. What a leaf reports has to come out of the outer one under the
    // leaf's uid, so a listener can follow single steps at any depth.
    void nestedStepsPassUpUnchanged()
    {
        auto outer = makeShared<ConcurrentTask>("outer", 2);
        auto inner = makeShared<ConcurrentTask>("inner", 2);
        auto leaf1 = manual();
        auto leaf2 = manual();
        inner->addTask(leaf1);
        inner->addTask(leaf2);
        outer->addTask(inner);
        outer->addTask(manual(OnStart::Succeed));
        QList<TaskStepProgress> steps;
        connect(outer.get(), &Task::stepProgress, this, [&](const TaskStepProgress& step) { steps << step; });
        outer->start();
        QTRY_VERIFY(leaf1->isRunning() && leaf2->isRunning());
        // Drops the records from the starting phase, so that the first one seen afterwards belongs
        // to the status set next.
        steps.clear();
        leaf1->setStatus("leaf status");
        QVERIFY(!steps.isEmpty());
        QCOMPARE(steps.first().uid, leaf1->getUid());
        QCOMPARE(steps.first().status, QString("leaf status"));
        leaf1->succeed();
        leaf2->succeed();
        QTRY_VERIFY(outer->isFinished());
        QVERIFY(outer->wasSuccessful());
    }

    // Aborting always ends a running composite as aborted, once, whatever moment it comes at.
    void abortEndsAsAborted_data()
    {
        QTest::addColumn<int>("moment");
        QTest::newRow("before the first scheduling step") << 0;
        QTest::newRow("sub-task start still queued") << 1;
        QTest::newRow("between sub-tasks") << 2;
        QTest::newRow("sub-tasks running") << 3;
        QTest::newRow("sub-tasks end later") << 4;
    }

    // The data row says how far the composite gets before abort(). Moment 0 turns the loop not at
    // all after start(), so even the first scheduling step is still queued.
    void abortEndsAsAborted()
    {
        QFETCH(int, moment);

        auto job = makeShared<ConcurrentTask>("to abort", 2);
        QList<shared_qobject_ptr<ManualTask>> subs;
        for (int i = 0; i < 5; i++) {
            // For moment 4 the sub-tasks accept the abort but end only when the test calls
            // abortSelf() on them. The others end within the abort.
            auto sub = moment == 4 ? shared_qobject_ptr<ManualTask>(makeShared<LateAbortTask>()) : manual();
            sub->setAbortable(true);
            subs << sub;
            job->addTask(sub);
        }
        SignalLog log(job.get());
        job->start();

        if (moment == 1) {
            // The composite has picked its first sub-tasks, and their starts are posted but not
            // delivered. The abort must still keep them from executing.
            runSchedulingSteps(job.get());
            QCOMPARE(subs[0]->executions, 0);
        } else if (moment == 2) {
            QTRY_VERIFY(subs[1]->isRunning());
            // Both slots are free after this, and no turn of the loop has filled them yet.
            subs[0]->succeed();
            subs[1]->succeed();
        } else if (moment >= 3) {
            QTRY_VERIFY(subs[1]->isRunning());
        }

        // The composite is aborted by the time the call returns, even when its sub-tasks still
        // have to end.
        QVERIFY(job->abort());
        QCOMPARE(job->getState(), Task::State::AbortedByUser);
        QCOMPARE(job->failReason(), QString("Aborted"));

        // Whatever was still pending finds the composite ended.
        for (int i = 0; i < 5; i++)
            QCoreApplication::processEvents();
        if (moment == 4) {
            for (int i = 0; i < 2; i++) {
                QVERIFY(static_cast<LateAbortTask*>(subs[i].get())->abortRequested);
                // The late ends arrive at a composite that is over. The counts below show that
                // they cause no second aborted or finished signal.
                subs[i]->abortSelf();
            }
            QCoreApplication::processEvents();
        }
        QCOMPARE(job->getState(), Task::State::AbortedByUser);
        QCOMPARE(log.count("aborted"), 1);
        QCOMPARE(log.count("finished"), 1);
        QCOMPARE(log.count("succeeded"), 0);
        QCOMPARE(log.count("failed"), 0);
        // The limit is two, so subs 2 to 4 were still queued at each of these moments and must not
        // start after the abort.
        for (int i = 2; i < 5; i++)
            QCOMPARE(subs[i]->executions, 0);
        if (moment <= 1)
            QCOMPARE(subs[0]->executions, 0);
        if (moment == 3) {
            QCOMPARE(subs[0]->getState(), Task::State::AbortedByUser);
            QCOMPARE(subs[1]->getState(), Task::State::AbortedByUser);
        }
    }

    // Aborting a composite that is not running is accepted but leaves it Inactive and sends no
    // signal. The queue is emptied, so a later start() succeeds like an empty composite and the
    // sub-task is not executed.
    void abortBeforeStartDropsTheQueue()
    {
        auto job = makeShared<ConcurrentTask>("not started", 2);
        auto sub = manual();
        job->addTask(sub);
        SignalLog log(job.get());
        QVERIFY(job->abort());
        QCOMPARE(job->getState(), Task::State::Inactive);
        QVERIFY(log.events.isEmpty());
        job->start();
        QTRY_VERIFY(job->wasSuccessful());
        QCOMPARE(sub->executions, 0);
    }

    // One of two running sub-tasks refuses to stop. The composite then ends as Failed at once and
    // abort() returns false, although the refusing sub-task goes on.
    void abortRefusedBySubTask()
    {
        auto job = makeShared<ConcurrentTask>("stubborn", 2);
        auto stubborn = manual();  // not abortable
        auto willing = manual();
        willing->setAbortable(true);
        auto queued = manual();
        job->addTask(stubborn);
        job->addTask(willing);
        job->addTask(queued);
        SignalLog log(job.get());
        job->start();
        QTRY_VERIFY(stubborn->isRunning() && willing->isRunning());

        QVERIFY(!job->abort());
        QCOMPARE(job->getState(), Task::State::Failed);
        QCOMPARE(job->failReason(), QString("Failed to abort all running tasks."));
        QVERIFY(stubborn->isRunning());

        // The refusing sub-task frees a slot when it ends. That must neither start the queued one
        // nor finish the composite a second time.
        stubborn->succeed();
        for (int i = 0; i < 5; i++)
            QCoreApplication::processEvents();
        QCOMPARE(queued->executions, 0);
        QCOMPARE(log.count("finished"), 1);
        QCOMPARE(job->getState(), Task::State::Failed);
    }

    void clearMakesItReusable_data()
    {
        QTest::addColumn<bool>("afterAbort");
        QTest::newRow("after success") << false;
        QTest::newRow("after abort") << true;
    }

    void clearMakesItReusable()
    {
        QFETCH(bool, afterAbort);
        auto job = makeShared<ConcurrentTask>("reused", 3);
        // A sub-task that takes its abort and ends later stays counted as running.
        auto first = makeShared<LateAbortTask>();
        job->addTask(first);
        // The extra sub-task is there for the success row alone. The abort row has a single one,
        // which is still unfinished when clear() is called.
        if (!afterAbort)
            job->addTask(manual(OnStart::Succeed));
        job->start();
        QTRY_VERIFY(first->isRunning());
        if (afterAbort) {
            QVERIFY(job->abort());
            QCOMPARE(job->getState(), Task::State::AbortedByUser);
        } else {
            first->succeed();
            QTRY_VERIFY(job->wasSuccessful());
        }

        // Called in both rows after the composite has ended. It forgets the earlier sub-tasks,
        // their records and the counts.
        job->clear();
        QCOMPARE(job->getProgress(), 0);
        QVERIFY(job->getStepProgress().isEmpty());
        auto a = manual(OnStart::Succeed);
        auto b = manual(OnStart::Succeed);
        job->addTask(a);
        job->addTask(b);
        // A new log, so only the signals of the second run are counted.
        SignalLog log(job.get());
        job->start();
        QTRY_VERIFY(job->isFinished());
        QVERIFY(job->wasSuccessful());
        QCOMPARE(a->executions, 1);
        QCOMPARE(b->executions, 1);
        QCOMPARE(job->getProgress(), 2 * ConcurrentTask::kStepUnits);
        QCOMPARE(job->getTotalProgress(), 2 * ConcurrentTask::kStepUnits);
        // The count is 2 out of 2: sub-tasks of the first run are not included, nor is the one
        // that has not ended yet in the abort row.
        QCOMPARE(job->getStatus(), QString("Executing 0 task(s) (2 out of 2 are done)"));
        QCOMPARE(log.count("finished"), 1);
        if (afterAbort) {
            // The old sub-task's late end no longer reaches the composite.
            first->abortSelf();
            QCoreApplication::processEvents();
            QVERIFY(job->wasSuccessful());
        }
    }

    // Sub-tasks that are done are not run again. The second run finds nothing queued, yet still
    // ends as Failed with the same reason, because the earlier failure is kept until clear().
    void restartWithoutClearRepeatsOutcome()
    {
        auto job = makeShared<ConcurrentTask>("again", 2);
        auto sub = manual(OnStart::Fail, "broken");
        job->addTask(sub);
        job->start();
        QTRY_VERIFY(job->isFinished());
        job->start();
        QVERIFY(job->isRunning());
        QTRY_VERIFY(job->isFinished());
        QCOMPARE(job->getState(), Task::State::Failed);
        QCOMPARE(job->failReason(), QString("broken"));
        QCOMPARE(sub->executions, 1);
    }

    // With a limit below one, no slot would ever be free and the composite could not end. The
    // constructor and the setter both have to raise it to 1.
    void maximumBelowOneStillRuns_data()
    {
        QTest::addColumn<int>("maximum");
        QTest::addColumn<bool>("viaSetter");
        QTest::newRow("zero in constructor") << 0 << false;
        QTest::newRow("negative in constructor") << -3 << false;
        QTest::newRow("zero by setter") << 0 << true;
    }

    void maximumBelowOneStillRuns()
    {
        QFETCH(int, maximum);
        QFETCH(bool, viaSetter);
        ConcurrentTask::Ptr job = viaSetter ? makeShared<ConcurrentTask>("limit", 4) : makeShared<ConcurrentTask>("limit", maximum);
        if (viaSetter)
            job->setMaxConcurrent(maximum);
        QCOMPARE(job->maxConcurrent(), 1);
        job->addTask(manual(OnStart::Succeed));
        job->addTask(manual(OnStart::Succeed));
        job->start();
        QTRY_VERIFY(job->wasSuccessful());
    }

    // The setter replaces the limit given to the constructor: 2 applies, not 6.
    void maximumChangedBeforeStart()
    {
        auto job = makeShared<ConcurrentTask>("limit", 6);
        job->setMaxConcurrent(2);
        QList<shared_qobject_ptr<ManualTask>> subs;
        for (int i = 0; i < 4; i++) {
            subs << manual();
            job->addTask(subs.last());
        }
        job->start();
        QTRY_VERIFY(subs[1]->isRunning());
        for (int i = 0; i < 3; i++)
            QCoreApplication::processEvents();
        // subs[0] and subs[1] hold both slots, and three more turns of the loop have not brought
        // in a third.
        QCOMPARE(subs[2]->executions, 0);
        for (auto& sub : subs) {
            // Going through them in order works because each end frees a slot for the next one in
            // the queue.
            QTRY_VERIFY(sub->isRunning());
            sub->succeed();
        }
        QTRY_VERIFY(job->wasSuccessful());
    }

    // Raised while the job runs, the limit starts queued sub-tasks in the new slots at once, not
    // only as running ones end; lowered, it lets the running ones end and starts no more.
    void maximumRaisedWhileRunning()
    {
        auto job = makeShared<ConcurrentTask>("limit", 1);
        QList<shared_qobject_ptr<ManualTask>> subs;
        for (int i = 0; i < 6; i++) {
            subs << manual();
            job->addTask(subs.last());
        }
        job->start();
        QTRY_VERIFY(subs[0]->isRunning());
        // Going from 1 to 4 opens three slots, which subs 1 to 3 take while subs[0] is still
        // running. subs[4] has to wait.
        job->setMaxConcurrent(4);
        for (int i = 1; i < 4; i++)
            QTRY_VERIFY(subs[i]->isRunning());
        for (int i = 0; i < 3; i++)
            QCoreApplication::processEvents();
        QCOMPARE(subs[4]->executions, 0);

        // Four are running when the limit falls to 1. After subs[0] ends three remain, still above
        // the limit, so nothing starts.
        job->setMaxConcurrent(1);
        subs[0]->succeed();
        for (int i = 0; i < 3; i++)
            QCoreApplication::processEvents();
        QCOMPARE(subs[4]->executions, 0);
        // With the last of these gone the count is below the limit again, and exactly one slot
        // opens for subs[4].
        for (int i = 1; i < 4; i++)
            subs[i]->succeed();
        QTRY_VERIFY(subs[4]->isRunning());
        QCOMPARE(subs[5]->executions, 0);
        subs[4]->succeed();
        QTRY_VERIFY(subs[5]->isRunning());
        subs[5]->succeed();
        QTRY_VERIFY(job->wasSuccessful());
    }

    // A sub-task may add more work from its own signal while the composite runs. The composite
    // must take it on and not end with the first one, although nothing was queued when it started.
    void subTaskAddedWhileRunning()
    {
        auto job = makeShared<ConcurrentTask>("growing", 2);
        auto first = manual();
        job->addTask(first);
        auto late = manual(OnStart::Succeed);
        // Adds the late sub-task at the moment the first one sets its status, before it ends.
        connect(first.get(), &Task::status, this, [&] { job->addTask(late); });
        job->start();
        QTRY_VERIFY(first->isRunning());
        first->setStatus("found more work");
        first->succeed();
        QTRY_VERIFY(job->isFinished());
        QVERIFY(job->wasSuccessful());
        QCOMPARE(late->executions, 1);
    }

    // The test keeps its own pointer to the sub-task, so that one outlives the composite and goes
    // on reporting.
    void destroyedWhileSubTasksRun()
    {
        auto sub = manual();
        {
            auto job = makeShared<ConcurrentTask>("short-lived", 2);
            job->addTask(sub);
            job->start();
            QTRY_VERIFY(sub->isRunning());
            // Announced ahead of the destruction, since the message has to be expected before it
            // comes. The test also fails if the warning does not appear.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("disposed while running!"));
        }
        // Runs pending deferred deletions now. Without this the composite could still be there,
        // and the calls below would not test what they are meant to.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(sub->isRunning());
        // These signals once led to the composite. They must now go nowhere and leave the sub-task
        // able to finish normally.
        sub->setProgress(1, 2);
        sub->succeed();
        QVERIFY(sub->wasSuccessful());
    }
};

// The core application made by this macro provides the event loop on which the queued steps and
// starts depend.
QTEST_GUILESS_MAIN(ConcurrentTaskTest)
#include "tst_ConcurrentTask.moc"
