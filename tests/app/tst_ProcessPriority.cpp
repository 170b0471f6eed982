/*
 * Checks that the process's priority is lowered only when it can be raised again, and that a child
 * started meanwhile inherits the value in force. The single test takes one of three paths, picked
 * by the starting nice value and by whether restoring is possible.
 */
#include <sys/resource.h>
#include <QProcess>
#include <QTest>

#include "ProcessPriority.h"

namespace {
int niceOfThisThread()
{
    return getpriority(PRIO_PROCESS, 0);
}

// The nice value of a child started now, as the kernel reports it.
int niceOfAChild()
{
    QProcess child;
    // The shell passes its nice value on to cut, which reads its own stat line; counting fields by
    // spaces works because the name "cut" holds none.
    child.start("sh", {"-c", "cut -d' ' -f19 /proc/self/stat"});
    // The -100 for a timeout lies outside the nice range of -20 to 19, so it matches no expected
    // value.
    if (!child.waitForFinished(5000))
        return -100;
    return child.readAllStandardOutput().trimmed().toInt();
}
}  // namespace

class ProcessPriorityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lowersOnlyWhatItCanRestore()
    {
        const int normal = niceOfThisThread();
        if (normal >= ProcessPriority::kGameRunningNice) {
            QVERIFY(!ProcessPriority::setLowered(true));
            QCOMPARE(niceOfThisThread(), normal);
            return;
        }
        if (!ProcessPriority::canRestore()) {
            // Lowering could never be undone, and every game started later would inherit it.
            QVERIFY(!ProcessPriority::setLowered(true));
            QCOMPARE(niceOfThisThread(), normal);
            return;
        }
        QVERIFY(ProcessPriority::setLowered(true));
        QCOMPARE(niceOfThisThread(), ProcessPriority::kGameRunningNice);
        QCOMPARE(niceOfAChild(), ProcessPriority::kGameRunningNice);
        // The result tells whether the priority is lowered now, so false is what a successful
        // restore gives.
        QVERIFY(!ProcessPriority::setLowered(false));
        QCOMPARE(niceOfThisThread(), normal);
        QCOMPARE(niceOfAChild(), normal);
    }
};

QTEST_GUILESS_MAIN(ProcessPriorityTest)
#include "tst_ProcessPriority.moc"
