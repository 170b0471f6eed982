/*
 * Checks how a log view turns the rows of a plain item model into text, and how it scrolls,
 * colours, searches and wraps that text. Attaching a model writes its rows at once, while rows
 * inserted later are counted as pending and written together when a batch timer fires. The tests
 * therefore either wait for the timer with the QTRY macros or invoke the view's flushPending slot
 * by name. The text is a copy of its own: removing rows leaves it alone, while changing the colour
 * switch builds it again and losing the model empties it.
 */
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include "UiShots.h"
#include "widgets/LogView.h"

namespace {
// Returns a new item that the caller has to hand to a model, because appendRow() takes ownership.
// An invalid colour leaves the role unset, so the view sees a line with no colour of its own.
QStandardItem* line(const QString& text, const QColor& fg = QColor(), const QColor& bg = QColor())
{
    auto* item = new QStandardItem(text);
    if (fg.isValid())
        item->setForeground(fg);
    if (bg.isValid())
        item->setBackground(bg);
    return item;
}

// Only the one empty part at the end is removed, so an empty log line before it would still be
// counted. An empty view splits into a single empty string and gives an empty list.
QStringList shownLines(const LogView& view)
{
    QStringList lines = view.toPlainText().split(QLatin1Char('\n'));
    // Every line ends in a block break, so the last block is the empty one after it.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Counts the blocks it is asked to lay out: a block nobody shows needs no layout.
class CountingLayout : public QPlainTextDocumentLayout {
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;
    // The base class lays a block out on demand when it has no lines yet, so that state marks a
    // call that costs a layout. It has to be read before the base call, which fills the lines in;
    // later calls for the same block then count nothing.
    QRectF blockBoundingRect(const QTextBlock& block) const override
    {
        if (block.isValid() && block.layout()->lineCount() == 0)
            ++layouts;
        return QPlainTextDocumentLayout::blockBoundingRect(block);
    }
    // Mutable because the counting happens inside a const override.
    mutable int layouts = 0;
};

// Reads the first fragment only, since a log line is written in one format. A line without a
// foreground gives the colour of a default brush, black, and not an invalid colour.
QColor foregroundOf(const LogView& view, int blockNumber)
{
    const QTextBlock block = view.document()->findBlockByNumber(blockNumber);
    return block.begin().fragment().charFormat().foreground().color();
}
}  // namespace

class LogViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyAndNullModelsLeaveNoText()
    {
        LogView view;
        QStandardItemModel model;
        view.setModel(&model);
        QCOMPARE(view.toPlainText(), QString());
        QCOMPARE(view.pendingLineCount(), 0);
        // A model is still attached at this point, so the null call has to detach it as well as
        // leave the text empty and no batch waiting.
        view.setModel(nullptr);
        QCOMPARE(view.toPlainText(), QString());
        QVERIFY(!view.isFlushPending());
    }

    void attachingWritesTheWholeModelAtOnce()
    {
        QStandardItemModel model;
        model.appendRow(line(QStringLiteral("first")));
        model.appendRow(line(QStringLiteral("second")));
        LogView view;
        // No turn of the event loop follows, so both rows have to be in the text before setModel()
        // returns.
        view.setModel(&model);
        QCOMPARE(shownLines(view), QStringList({QStringLiteral("first"), QStringLiteral("second")}));
        QVERIFY(!view.isFlushPending());
    }

    void rowsArriveInOneBatch()
    {
        QStandardItemModel model;
        LogView view;
        view.setModel(&model);
        for (int i = 0; i < 50; ++i)
            model.appendRow(line(QStringLiteral("line %1").arg(i)));
        // Nothing is written until the batch timer fires.
        QCOMPARE(view.toPlainText(), QString());
        QCOMPARE(view.pendingLineCount(), 50);
        QVERIFY(view.isFlushPending());
        // Retrying runs the event loop, which lets the timer fire. The count falls to 0 once the
        // batch has been written.
        QTRY_COMPARE(view.pendingLineCount(), 0);
        const QStringList lines = shownLines(view);
        QCOMPARE(lines.size(), 50);
        QCOMPARE(lines.first(), QStringLiteral("line 0"));
        QCOMPARE(lines.last(), QStringLiteral("line 49"));
    }

    void aBatchIsOneEditKeepingTheCapAndTheSelection()
    {
        QStandardItemModel model;
        LogView view;
        // Eleven blocks are ten lines and the empty block after the last one.
        view.document()->setMaximumBlockCount(11);
        view.setModel(&model);
        model.appendRow(line(QStringLiteral("selected")));
        // Invoking by name works whatever the slot's access is, and runs directly because the view
        // lives in this thread. The batch is written without waiting for the timer.
        QMetaObject::invokeMethod(&view, "flushPending");
        // A new cursor starts at position 0, so moving to the end of the block with the anchor
        // kept selects the whole first line.
        QTextCursor selection(view.document());
        selection.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        view.setTextCursor(selection);

        int edits = 0;
        // The document reports one contentsChange for each finished edit, so a count of 1 means
        // that all five lines went in as one. The cap plays no part yet: six lines and the empty
        // block are 7 of 11.
        connect(view.document(), &QTextDocument::contentsChange, &view, [&edits] { ++edits; });
        for (int i = 0; i < 5; ++i)
            model.appendRow(line(QStringLiteral("line %1").arg(i)));
        QMetaObject::invokeMethod(&view, "flushPending");
        QCOMPARE(edits, 1);
        QCOMPARE(view.textCursor().selectedText(), QStringLiteral("selected"));

        for (int i = 5; i < 30; ++i)
            model.appendRow(line(QStringLiteral("line %1").arg(i)));
        QMetaObject::invokeMethod(&view, "flushPending");
        // The document drops its oldest lines at the cap: ten lines and the empty last block.
        QCOMPARE(view.document()->blockCount(), 11);
        const QStringList lines = shownLines(view);
        QCOMPARE(lines.first(), QStringLiteral("line 20"));
        QCOMPARE(lines.last(), QStringLiteral("line 29"));
    }

    void linesDroppedAtTheCapAreNeverLaidOut_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("batches");
        QTest::addColumn<int>("perBatch");
        QTest::newRow("one batch ten times the cap") << 0 << 1 << 1000;
        QTest::newRow("batches into a full view") << 100 << 10 << 100;
        QTest::newRow("batches of a few lines") << 100 << 50 << 7;
        QTest::newRow("a full view and a batch past the cap") << 100 << 1 << 250;
    }
    void linesDroppedAtTheCapAreNeverLaidOut()
    {
        QFETCH(int, before);
        QFETCH(int, batches);
        QFETCH(int, perBatch);
        constexpr int kLines = 100;
        LogView view;
        auto* document = new QTextDocument(&view);
        // QPlainTextEdit accepts only documents with a QPlainTextDocumentLayout, so the counting
        // layout derives from it and is installed before setDocument().
        auto* layout = new CountingLayout(document);
        document->setDocumentLayout(layout);
        document->setUndoRedoEnabled(false);
        document->setMaximumBlockCount(kLines + 1);
        view.setDocument(document);
        QStandardItemModel model;
        view.setModel(&model);
        int next = 0;
        for (; next < before; ++next)
            model.appendRow(line(QStringLiteral("line %1").arg(next)));
        QMetaObject::invokeMethod(&view, "flushPending");
        // Taken after the first fill, so only the layouts caused by the batches below are counted.
        // With before at 0 the flush above has nothing to write.
        const int laidOutBefore = layout->layouts;
        for (int batch = 0; batch < batches; ++batch) {
            for (int i = 0; i < perBatch; ++i, ++next)
                model.appendRow(line(QStringLiteral("line %1").arg(next)));
            QMetaObject::invokeMethod(&view, "flushPending");
        }
        // The newest lines stay, in order, with the empty block after the last.
        QCOMPARE(document->blockCount(), kLines + 1);
        const QStringList lines = shownLines(view);
        QCOMPARE(lines.size(), kLines);
        for (int i = 0; i < kLines; ++i)
            QCOMPARE(lines.at(i), QStringLiteral("line %1").arg(next - kLines + i));
        // A line that goes costs no layout of its own: at most one block per batch is laid out.
        const int dropped = next - kLines;
        QVERIFY2(layout->layouts - laidOutBefore <= batches,
                 qPrintable(QStringLiteral("%1 blocks laid out for %2 dropped lines").arg(layout->layouts - laidOutBefore).arg(dropped)));
    }

    void reversedRangeChangesNothing()
    {
        QStandardItemModel model;
        model.appendRow(line(QStringLiteral("a")));
        LogView view;
        view.setModel(&model);
        // A range with its first row after its last cannot come from a real insertion, so the slot
        // is invoked directly. Taken as it stands, 3 to 1 would count as -1 lines and upset the
        // pending count.
        QMetaObject::invokeMethod(&view, "rowsInserted", Q_ARG(QModelIndex, QModelIndex()), Q_ARG(int, 3), Q_ARG(int, 1));
        QCOMPARE(view.pendingLineCount(), 0);
        QVERIFY(!view.isFlushPending());
    }

    void colouringOffKeepsFontButNotColours()
    {
        QStandardItemModel model;
        auto* item = line(QStringLiteral("red"), Qt::red);
        QFont font(QStringLiteral("Monospace"));
        font.setPointSize(17);
        item->setFont(font);
        model.appendRow(item);
        LogView view;
        view.setModel(&model);
        QCOMPARE(foregroundOf(view, 0), QColor(Qt::red));

        // Switching colours off writes the text again before the call returns, so the format can
        // be read at once.
        view.setColorLines(false);
        const QTextCharFormat plain = view.document()->firstBlock().begin().fragment().charFormat();
        QCOMPARE(plain.fontPointSize(), 17.0);
        QVERIFY(plain.foreground().color() != QColor(Qt::red));

        // The model still holds the foreground, so switching back on restores it from there.
        view.setColorLines(true);
        QCOMPARE(foregroundOf(view, 0), QColor(Qt::red));
    }

    // Lines of one look are written together, and a model that gives every line a look of its
    // own makes the view start its list of looks again partway: each line keeps its own colours
    // and its place either way.
    void everyLineKeepsItsLook_data()
    {
        // lines / looks is the length of a run: 30 / 3 gives runs of ten lines, 300 / 300 a new
        // look on each line. There must not be more looks than lines, or that length would be 0
        // and the test would divide by it.
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("looks");
        QTest::newRow("runs of one look") << 30 << 3;
        QTest::newRow("a look per line, past the list") << 300 << 300;
    }

    void everyLineKeepsItsLook()
    {
        QFETCH(int, lines);
        QFETCH(int, looks);
        QStandardItemModel model;
        LogView view;
        view.setModel(&model);
        // Keeps the colours distinct past 256 looks. Red repeats then, but green has moved on:
        // look 1 gives (1, 255, 7) and look 257 gives (1, 127, 7).
        const auto colourOf = [](int look) { return QColor::fromRgb(look % 256, 255 - look / 2, (look * 7) % 256); };
        // Odd lines also get a background, so neighbouring lines differ in format even where they
        // share a foreground.
        for (int i = 0; i < lines; ++i)
            model.appendRow(line(QStringLiteral("line %1").arg(i), colourOf(i / (lines / looks)), i % 2 ? QColor(Qt::black) : QColor()));
        QTRY_VERIFY(!view.isFlushPending());
        const QStringList shown = shownLines(view);
        QCOMPARE(shown.size(), lines);
        for (int i = 0; i < lines; ++i) {
            QCOMPARE(shown[i], QStringLiteral("line %1").arg(i));
            QCOMPARE(foregroundOf(view, i), colourOf(i / (lines / looks)));
            const QTextCharFormat format = view.document()->findBlockByNumber(i).begin().fragment().charFormat();
            // Asks for the property itself, because a colour read from an unset background would
            // look like a real one: the default brush is black too.
            QCOMPARE(format.hasProperty(QTextFormat::BackgroundBrush), bool(i % 2));
        }
    }

    void unchangedColourSwitchDoesNotRebuild()
    {
        QStandardItemModel model;
        model.appendRow(line(QStringLiteral("kept")));
        LogView view;
        view.setModel(&model);
        // A line written by hand is lost by any rebuild.
        view.appendPlainText(QStringLiteral("marker"));
        // A new view already colours its lines, so this sets the value it has and the marker must
        // survive. Only the switch to false below is a change.
        view.setColorLines(true);
        QVERIFY(view.toPlainText().contains(QStringLiteral("marker")));
        view.setColorLines(false);
        QVERIFY(!view.toPlainText().contains(QStringLiteral("marker")));
    }

    // A line once written stays when its row goes, and the rows after it are not written again.
    void removedRowsLeaveTheText()
    {
        QStandardItemModel model;
        model.appendRow(line(QStringLiteral("a")));
        model.appendRow(line(QStringLiteral("b")));
        LogView view;
        view.setModel(&model);
        model.removeRow(0);
        QCOMPARE(shownLines(view), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    }

    void destroyedModelIsDetached()
    {
        auto* model = new QStandardItemModel;
        model->appendRow(line(QStringLiteral("a")));
        LogView view;
        view.setModel(model);
        // The view outlives its model here. It has to drop its pointer and its text by itself, or
        // it would go on using a deleted object.
        delete model;
        QCOMPARE(view.model(), nullptr);
        QCOMPARE(view.toPlainText(), QString());
    }

    void followsOnlyAtTheBottom()
    {
        QStandardItemModel model;
        LogView view;
        view.resize(300, 120);
        view.show();
        view.setModel(&model);
        for (int i = 0; i < 200; ++i)
            model.appendRow(line(QStringLiteral("line %1").arg(i)));
        // A new, empty view follows from the first lines on.
        QVERIFY(view.isFollowing());
        QScrollBar* bar = view.verticalScrollBar();
        // Waits for a range above 10 so that the two positions used below, 2 and one step above
        // the maximum, are clearly apart.
        QTRY_VERIFY(bar->maximum() > 10);
        QTRY_COMPARE(bar->value(), bar->maximum());

        // Once following, one step above the maximum still follows.
        bar->setValue(bar->maximum() - 1);
        model.appendRow(line(QStringLiteral("more")));
        // Checked right after the append, before the batch is written: whether to follow is
        // already settled when rows arrive.
        QVERIFY(view.isFollowing());
        QTRY_COMPARE(bar->value(), bar->maximum());
        UiShots::save(&view, QStringLiteral("LogView"));

        // Scrolled up by the user: stays put while lines arrive.
        bar->setValue(2);
        model.appendRow(line(QStringLiteral("later")));
        QVERIFY(!view.isFollowing());
        QTRY_COMPARE(view.pendingLineCount(), 0);
        // No pending lines means that the text is written. One more turn of the event loop lets a
        // scroll that is still queued happen, so the comparison below would catch it.
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), 2);

        // Not following: only exactly at the maximum starts again.
        bar->setValue(bar->maximum() - 1);
        model.appendRow(line(QStringLiteral("still up")));
        QVERIFY(!view.isFollowing());
        // The pending line has to be written first, because it raises the maximum that the bar is
        // set to next.
        QTRY_COMPARE(view.pendingLineCount(), 0);
        bar->setValue(bar->maximum());
        model.appendRow(line(QStringLiteral("back")));
        QVERIFY(view.isFollowing());
    }

    void searchWrapsAround_data()
    {
        QTest::addColumn<bool>("reverse");
        QTest::newRow("forwards") << false;
        QTest::newRow("backwards") << true;
    }
    void searchWrapsAround()
    {
        QFETCH(bool, reverse);
        QStandardItemModel model;
        model.appendRow(line(QStringLiteral("alpha Needle one")));
        model.appendRow(line(QStringLiteral("beta")));
        model.appendRow(line(QStringLiteral("gamma needle two")));
        LogView view;
        view.setModel(&model);

        // An empty search text must not select anything.
        view.findNext(QString(), reverse);
        QVERIFY(!view.textCursor().hasSelection());

        QTextCursor cursor = view.textCursor();
        // Starts at the end in a forward search and at the start in a backward one, so there is no
        // match left in the search direction and a hit can only come from wrapping.
        cursor.movePosition(reverse ? QTextCursor::Start : QTextCursor::End);
        view.setTextCursor(cursor);
        // Past the last match: starts again from the other end.
        view.findNext(QStringLiteral("needle"), reverse);
        QVERIFY(view.textCursor().hasSelection());
        // Blocks 0 and 2 hold the word, in different case. Wrapping forwards reaches the first of
        // them, wrapping backwards the last.
        const int expectedBlock = reverse ? 2 : 0;
        QCOMPARE(view.textCursor().block().blockNumber(), expectedBlock);

        // A search that finds nothing even after wrapping has to leave the cursor where it was.
        const int before = view.textCursor().position();
        view.findNext(QStringLiteral("absent"), reverse);
        QCOMPARE(view.textCursor().position(), before);
    }

    void searchSeesPendingLines()
    {
        QStandardItemModel model;
        LogView view;
        view.setModel(&model);
        model.appendRow(line(QStringLiteral("just arrived")));
        QVERIFY(view.isFlushPending());
        // No turn of the event loop has passed since the row arrived, so the timer cannot have
        // written it. findNext() has to write the pending lines before it searches.
        view.findNext(QStringLiteral("ARRIVED"), false);
        QCOMPARE(view.textCursor().selectedText(), QStringLiteral("arrived"));
    }

    void wordWrapSwitchesScrollBar()
    {
        LogView view;
        // Off comes first because wrapping at the widget's width is QPlainTextEdit's default, so
        // both calls change something. Wrapped lines need no sideways scrolling, hence the bar
        // that is switched off with them.
        view.setWordWrap(false);
        QCOMPARE(view.lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(view.horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        view.setWordWrap(true);
        QCOMPARE(view.lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }
};

// Gives these tests a main() of their own, so they build as a separate program from the page's
// tests.
QTEST_MAIN(LogViewTest)
#include "tst_LogView.moc"
