/*
 * Checks a task that runs until it is told to quit: alone, told before its start, and as the
 * middle step of a sequence.
 */
#include <QCoreApplication>
#include <QTest>

#include "SequentialTask.h"
#include "TestTasks.h"
#include "WaitTask.h"

using TestTasks::ManualTask;
using TestTasks::SignalLog;

class WaitTaskTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void waitsUntilQuit()
    {
        auto wait = makeShared<WaitTask>();
        SignalLog log(wait.get());
        wait->start();
        // Gives a task that would end by itself through queued events the chance to do so before
        // the checks.
        for (int i = 0; i < 3; i++)
            QCoreApplication::processEvents();
        QVERIFY(wait->isRunning());
        QVERIFY(!wait->canAbort());
        QVERIFY(!wait->isMultiStep());
        wait->quit();
        QCOMPARE(log.events, (QStringList{"started", "succeeded", "finished"}));
        // A repeated quit on the finished task must emit nothing more, so "finished" stays at 1.
        wait->quit();
        QCOMPARE(log.count("finished"), 1);
    }

    void quitBeforeStartSucceedsAtOnce()
    {
        auto wait = makeShared<WaitTask>();
        wait->quit();
        QVERIFY(!wait->isRunning());
        // The earlier quit must still count: no events are processed between start() and the
        // check.
        wait->start();
        QVERIFY(wait->wasSuccessful());
    }

    void holdsASequenceBack()
    {
        auto seq = makeShared<SequentialTask>("skin change");
        auto lookup = makeShared<ManualTask>();
        auto wait = makeShared<WaitTask>();
        auto after = makeShared<ManualTask>(ManualTask::OnStart::Succeed);
        seq->addTask(lookup);
        seq->addTask(wait);
        seq->addTask(after);
        seq->start();
        QTRY_VERIFY(lookup->isRunning());
        lookup->succeed();
        QTRY_VERIFY(wait->isRunning());
        // The last step succeeds once started, so 0 executions after these rounds shows the
        // sequence has not passed the wait.
        for (int i = 0; i < 3; i++)
            QCoreApplication::processEvents();
        QCOMPARE(after->executions, 0);
        QVERIFY(seq->isRunning());
        wait->quit();
        QTRY_VERIFY(seq->wasSuccessful());
        QCOMPARE(after->executions, 1);
    }
};

QTEST_GUILESS_MAIN(WaitTaskTest)
#include "tst_WaitTask.moc"
