/*
 * Tests LogModel on its own, as a list of lines with a level each, a limit on their number and two
 * ways to deal with overflow. Lines go in through append(), and the results are read back through
 * the model interface, so the tests see what a view would see. Signal spies check that changes are
 * announced with the right rows and as few signals as possible. The last test appends from other
 * threads, whose lines have to wait until the model's own thread takes them in.
 */
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include "LogModel.h"

namespace {

QStringList rows(const LogModel& model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result.append(model.data(model.index(row), Qt::DisplayRole).toString());
    return result;
}

// A row that doesn't exist gives an invalid QVariant and therefore 0.
int levelAt(const LogModel& model, int row)
{
    return model.data(model.index(row), LogModel::LevelRole).toInt();
}

}  // namespace

// Each test works on its own local model, so nothing carries over and no init() or cleanup() is
// needed.
class LogModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startsEmptyWithItsDefaults()
    {
        LogModel model;
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.getMaxLines(), 1000);
        QVERIFY(!model.stopOnOverflow());
        QCOMPARE(model.overflowMessage(), QStringLiteral("OVERFLOW"));
        QVERIFY(!model.suspended());
        QVERIFY(model.wrapLines());
        QVERIFY(model.colorLines());
        QCOMPARE(model.toPlainText(), QString());
    }

    // With a limit of 3 and the lines a to d, stopping loses both c and d, as the message needs
    // the third slot. The ring loses only a.
    void overflow_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("lastLevel");
        QTest::addColumn<int>("removedRows");

        QTest::newRow("stop: the last slot holds the message") << true << QStringList{"a", "b", "full"} << int(MessageLevel::Fatal) << 0;
        QTest::newRow("ring: the oldest line goes") << false << QStringList{"b", "c", "d"} << int(MessageLevel::Info) << 1;
    }

    void overflow()
    {
        QFETCH(bool, stop);
        QFETCH(QStringList, expected);
        QFETCH(int, lastLevel);
        QFETCH(int, removedRows);

        LogModel model;
        model.setMaxLines(3);
        model.setStopOnOverflow(stop);
        model.setOverflowMessage(QStringLiteral("full"));
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        for (const char* line : {"a", "b", "c", "d"})
            model.append(MessageLevel::Info, QString::fromLatin1(line));

        QCOMPARE(rows(model), expected);
        QCOMPARE(levelAt(model, 2), lastLevel);
        QCOMPARE(removed.count(), removedRows);
        // The signal carries the parent, the first row and the last row. Both rows being 0 means
        // that just the oldest line was removed.
        if (removedRows) {
            QCOMPARE(removed.first().at(1).toInt(), 0);
            QCOMPARE(removed.first().at(2).toInt(), 0);
        }
    }

    void ringKeepsTheNewestLinesInOrderOverManyTurns()
    {
        LogModel model;
        model.setMaxLines(7);
        for (int i = 0; i < 100; ++i)
            model.append(MessageLevel::StdOut, QString::number(i));
        // 100 lines are 14 full turns of 7 and 2 more, so the oldest line doesn't sit at the start
        // of a seven-slot ring when the limit is raised. The order has to survive that.
        QCOMPARE(rows(model), (QStringList{"93", "94", "95", "96", "97", "98", "99"}));

        // A larger limit keeps what is there and takes new lines behind it.
        model.setMaxLines(9);
        model.append(MessageLevel::StdOut, QStringLiteral("100"));
        QCOMPARE(rows(model), (QStringList{"93", "94", "95", "96", "97", "98", "99", "100"}));
    }

    // Lines that arrive while the model is suspended are lost, not held back until it resumes.
    void suspendedModelDropsLines()
    {
        LogModel model;
        model.append(MessageLevel::Info, QStringLiteral("kept"));
        model.suspend(true);
        model.append(MessageLevel::Info, QStringLiteral("dropped"));
        model.suspend(false);
        model.append(MessageLevel::Info, QStringLiteral("kept too"));
        QCOMPARE(rows(model), (QStringList{"kept", "kept too"}));
    }

    void shrinkingKeepsTheNewestAndRolesAnswer()
    {
        LogModel model;
        // Only l5 is a warning, so the level read later shows that roles follow their line to its
        // new row.
        for (int i = 1; i <= 5; ++i)
            model.append(i == 5 ? MessageLevel::Warning : MessageLevel::Info, QStringLiteral("l%1").arg(i));
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        model.setMaxLines(2);
        // Three lines go at once, and they must be announced as one range and not as three
        // signals.
        QCOMPARE(removed.count(), 1);
        QCOMPARE(model.toPlainText(), QStringLiteral("l4\nl5\n"));

        const QModelIndex last = model.index(1);
        QCOMPARE(model.data(last, LogModel::LevelRole).toInt(), int(MessageLevel::Warning));
        // Checked against the plain role and the plain number 8, so moving the role or renumbering
        // the levels fails here.
        QCOMPARE(model.data(last, Qt::UserRole).toInt(), 8);
        QCOMPARE(model.data(last, Qt::DisplayRole).toString(), QStringLiteral("l5"));
        QCOMPARE(model.data(last, Qt::EditRole).toString(), QStringLiteral("l5"));
        QVERIFY(!model.data(last, Qt::DecorationRole).isValid());
        QVERIFY(!model.data(last, Qt::UserRole + 1).isValid());
        // Only rows 0 and 1 are left, so this index lies past the end and must give no data.
        QVERIFY(!model.data(model.index(2), Qt::DisplayRole).isValid());

        // The shrunk ring goes on turning.
        model.append(MessageLevel::Info, QStringLiteral("l6"));
        QCOMPARE(model.toPlainText(), QStringLiteral("l5\nl6\n"));
    }

    // Clearing is announced as a reset, so an attached view rebuilds once instead of handling
    // removed rows.
    void clearingIsOneReset()
    {
        LogModel model;
        for (int i = 0; i < 5; ++i)
            model.append(MessageLevel::Info, QStringLiteral("x"));
        QSignalSpy aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        model.clear();
        QCOMPARE(aboutToReset.count(), 1);
        QCOMPARE(reset.count(), 1);
        QCOMPARE(removed.count(), 0);
        QCOMPARE(model.rowCount(), 0);
        model.append(MessageLevel::Info, QStringLiteral("after"));
        QCOMPARE(rows(model), QStringList{"after"});
    }

    void limitOfOneWithStopHoldsOnlyTheMessage()
    {
        LogModel model;
        // A limit below 1 is raised to 1. With stopping on, that single slot belongs to the
        // message, so not even the first line remains.
        model.setMaxLines(0);
        QCOMPARE(model.getMaxLines(), 1);
        model.setStopOnOverflow(true);
        model.append(MessageLevel::Info, QStringLiteral("first"));
        model.append(MessageLevel::Info, QStringLiteral("second"));
        QCOMPARE(rows(model), QStringList{"OVERFLOW"});
        QCOMPARE(levelAt(model, 0), int(MessageLevel::Fatal));
    }

    void linesFromOtherThreadsArriveInOrderOnTheModelsThread()
    {
        LogModel model;
        // The default limit of 1000 would drop half of the worker's 2000 lines.
        model.setMaxLines(100000);
        QThread* worker = QThread::create([&model] {
            for (int i = 0; i < 2000; ++i)
                model.append(MessageLevel::Debug, QStringLiteral("w%1").arg(i));
        });
        worker->start();
        // wait() blocks without running this thread's event loop, so no queued delivery can slip
        // in before the row count is checked. The thread must also have ended before it is
        // deleted.
        QVERIFY(worker->wait(10000));
        delete worker;
        // Nothing is touched off the model's thread; the lines wait for it.
        QCOMPARE(model.rowCount(), 0);

        // A line of the model's own thread comes after those logged before it.
        model.append(MessageLevel::Info, QStringLiteral("main"));
        // The 2000 waiting lines are taken in first, as rows 0 to 1999, and the model's own line
        // follows as row 2000.
        QCOMPARE(model.rowCount(), 2001);
        QCOMPARE(model.data(model.index(0)).toString(), QStringLiteral("w0"));
        QCOMPARE(model.data(model.index(1999)).toString(), QStringLiteral("w1999"));
        QCOMPARE(model.data(model.index(2000)).toString(), QStringLiteral("main"));

        // Without a line of its own the queued delivery brings them.
        QThread* late = QThread::create([&model] { model.append(MessageLevel::Debug, QStringLiteral("late")); });
        late->start();
        QVERIFY(late->wait(10000));
        delete late;
        // Polling runs the event loop, which is what delivers the late line here.
        QTRY_COMPARE(model.rowCount(), 2002);
        QCOMPARE(model.data(model.index(2001)).toString(), QStringLiteral("late"));
    }
};

QTEST_GUILESS_MAIN(LogModelTest)
#include "tst_LogModel.moc"
