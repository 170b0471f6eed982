/*
 * Drives a sequence of hand-controlled sub-tasks and checks the order of execution, the progress
 * and how the sequence ends. The sub-tasks either end by themselves when started or wait for the
 * test to end them, which lets a case stop the sequence at a chosen step. Moving from one step to
 * the next takes the event loop, so the cases use QTRY_VERIFY or process events before they look
 * at the outcome. A signal log attached before the start shows that one ending is reported once.
 */
#include <QCoreApplication>
#include <QRegularExpression>
#include <QTest>

#include "SequentialTask.h"
#include "TestTasks.h"

using TestTasks::FailOnAbortTask;
using TestTasks::manual;
using TestTasks::ManualTask;
using TestTasks::SignalLog;
using OnStart = TestTasks::ManualTask::OnStart;

class SequentialTaskTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void runsInOrderOneAtATime()
    {
        auto seq = makeShared<SequentialTask>("install");
        QCOMPARE(seq->maxConcurrent(), 1);
        QCOMPARE(seq->objectName(), QString("install"));
        QList<shared_qobject_ptr<ManualTask>> subs;
        QStringList order;
        for (int i = 0; i < 3; i++) {
            subs << manual();
            // The index is captured by value, so each handler records its own number and not the
            // loop's final one.
            connect(subs.last().get(), &Task::started, this, [&order, i] { order << QString::number(i); });
            seq->addTask(subs.last());
        }
        SignalLog log(seq.get());
        seq->start();
        for (int i = 0; i < 3; i++) {
            QTRY_VERIFY(subs[i]->isRunning());
            for (int j = i + 1; j < 3; j++)
                QCOMPARE(subs[j]->executions, 0);
            QCOMPARE(seq->getStatus(), QString("Executing task %1 out of 3").arg(i + 1));
            // Finished steps alone count here. While the second step runs (i = 1), the status says
            // task 2 out of 3 and progress is one kStepUnits out of three.
            QCOMPARE(seq->getProgress(), i * ConcurrentTask::kStepUnits);
            QCOMPARE(seq->getTotalProgress(), 3 * ConcurrentTask::kStepUnits);
            // Even with one sub-task running, the sequence keeps its own status.
            subs[i]->setStatus("inner");
            QCOMPARE(seq->getStatus(), QString("Executing task %1 out of 3").arg(i + 1));
            subs[i]->succeed();
        }
        QTRY_VERIFY(seq->isFinished());
        QVERIFY(seq->wasSuccessful());
        QCOMPARE(order, (QStringList{"0", "1", "2"}));
        QCOMPARE(seq->getProgress(), 3 * ConcurrentTask::kStepUnits);
        QCOMPARE(log.count("finished"), 1);
    }

    void neverEndsInsideStart()
    {
        auto seq = makeShared<SequentialTask>();
        seq->addTask(manual(OnStart::Succeed));
        seq->addTask(manual(OnStart::Succeed));
        seq->start();
        // Both sub-tasks succeed inside their own start, yet the sequence is still running when
        // start() returns, so a caller may connect to its end signals afterwards. The empty
        // sequence below keeps the same rule.
        QVERIFY(seq->isRunning());
        QTRY_VERIFY(seq->wasSuccessful());

        auto empty = makeShared<SequentialTask>();
        empty->start();
        QVERIFY(empty->isRunning());
        QTRY_VERIFY(empty->wasSuccessful());
    }

    void stopsAtFirstFailure_data()
    {
        QTest::addColumn<bool>("abortSecond");
        QTest::addColumn<QString>("reason");
        QTest::newRow("fails") << false << "Download of b.jar failed";
        QTest::newRow("aborted") << true << "Aborted";
    }

    void stopsAtFirstFailure()
    {
        QFETCH(bool, abortSecond);
        QFETCH(QString, reason);
        auto seq = makeShared<SequentialTask>("three");
        auto first = manual(OnStart::Succeed);
        auto second = manual();
        auto third = manual(OnStart::Succeed);
        seq->addTask(first);
        seq->addTask(second);
        seq->addTask(third);
        SignalLog log(seq.get());
        seq->start();
        QTRY_VERIFY(second->isRunning());
        QCOMPARE(seq->getStatus(), QString("Executing task 2 out of 3"));

        // The reason is logged as a warning, and QDebug puts quotes around a QString. The
        // expectation must be registered before the step ends, because the message comes during
        // that call.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QString("\"%1\"").arg(reason)));
        if (abortSecond)
            second->abortSelf();
        else
            second->fail(reason);
        // A step that aborts by itself makes the sequence Failed, not AbortedByUser; the word
        // "Aborted" survives just as the reason.
        QCOMPARE(seq->getState(), Task::State::Failed);
        QCOMPARE(seq->failReason(), reason);
        // A wrongly scheduled third step would start from the event loop, so it gets several
        // passes to show up before the count is checked.
        for (int i = 0; i < 5; i++)
            QCoreApplication::processEvents();
        QCOMPARE(third->executions, 0);
        QCOMPARE(log.count("failed"), 1);
        QCOMPARE(log.count("finished"), 1);
    }

    void abortEndsAsAborted_data()
    {
        QTest::addColumn<bool>("failsWhenAborted");
        QTest::addColumn<bool>("betweenSteps");
        QTest::newRow("running step aborts") << false << false;
        QTest::newRow("running step fails when aborted") << true << false;
        QTest::newRow("between steps") << false << true;
    }

    void abortEndsAsAborted()
    {
        QFETCH(bool, failsWhenAborted);
        QFETCH(bool, betweenSteps);
        auto seq = makeShared<SequentialTask>("to abort");
        // Both branches of the conditional need one type, hence the conversion of the derived
        // pointer.
        shared_qobject_ptr<ManualTask> first = failsWhenAborted ? shared_qobject_ptr<ManualTask>(makeShared<FailOnAbortTask>()) : manual();
        first->setAbortable(true);
        auto second = manual(OnStart::Succeed);
        seq->addTask(first);
        seq->addTask(second);
        SignalLog log(seq.get());
        seq->start();
        QTRY_VERIFY(first->isRunning());
        if (betweenSteps) {
            // The handler runs inside succeed(), so abort() arrives when the first step has ended
            // and the second has not begun.
            connect(first.get(), &Task::finished, this, [&] { seq->abort(); });
            first->succeed();
        } else {
            QVERIFY(seq->abort());
        }
        for (int i = 0; i < 5; i++)
            QCoreApplication::processEvents();
        // An abort asked of the sequence ends as aborted in all three rows, even when the running
        // step answers it with a failure. No failed signal may be sent.
        QCOMPARE(seq->getState(), Task::State::AbortedByUser);
        QCOMPARE(seq->failReason(), QString("Aborted"));
        QCOMPARE(second->executions, 0);
        QCOMPARE(log.count("aborted"), 1);
        QCOMPARE(log.count("failed"), 0);
        QCOMPARE(log.count("finished"), 1);
    }
};

QTEST_GUILESS_MAIN(SequentialTaskTest)
#include "tst_SequentialTask.moc"
