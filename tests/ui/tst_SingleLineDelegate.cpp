/*
 * Paints one tree view twice, through Qt's stock item delegate and through SingleLineDelegate, and
 * demands images equal to the last pixel. The direction, the eliding, the enabled state and the
 * theme vary from row to row, while one test keeps both delegates alive across changes to the
 * model and the view. A separate table gives sheets to laysOutTextOnce and compares its answers
 * for unselected and selected items without painting. Style and sheet belong to the whole
 * application, so the test that applies a theme sets both back at its end.
 */
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTest>
#include <QTreeView>

#include "ThemeTestServices.h"
#include "themes/BrightTheme.h"
#include "themes/DarkTheme.h"
#include "themes/SystemTheme.h"
#include "themes/TarvelTheme.h"
#include "widgets/ModListView.h"
#include "widgets/SingleLineDelegate.h"

namespace {

QIcon squareIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::darkCyan);
    return QIcon(pixmap);
}

// A row of three cells: checked text with an icon, plain text, and text aligned right.
void addRow(QStandardItemModel& model, const QString& text)
{
    auto* first = new QStandardItem(squareIcon(), text);
    first->setCheckable(true);
    first->setCheckState(Qt::Checked);
    auto* second = new QStandardItem(text);
    auto* third = new QStandardItem(text);
    third->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The model takes ownership of the three items, so nothing here frees them.
    model.appendRow({first, second, third});
}

// The view drawn by Qt's own delegate and then by ours, at the same state.
std::pair<QImage, QImage> bothDrawings(QTreeView& view)
{
    // A view does not own its delegate; the view is given as the parent so that both delegates die
    // with it. Each is new, so neither brings anything over from an earlier paint.
    view.setItemDelegate(new QStyledItemDelegate(&view));
    // grab() paints at once, without a return to the event loop, so no event can change the view
    // between the two pictures.
    const QImage reference = view.viewport()->grab().toImage();
    view.setItemDelegate(new SingleLineDelegate(&view));
    const QImage ours = view.viewport()->grab().toImage();
    return {reference, ours};
}

}  // namespace

class SingleLineDelegateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_services = std::make_unique<ThemeTestServices>();
        // A style chosen by name keeps the pictures independent of the desktop the test runs on.
        // The application takes ownership of the style.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }

    // Every cell looks as Qt's delegate draws it, whether the text fits, is elided at either end,
    // runs right to left, is selected, disabled, coloured, bold or of several lines.
    void drawsCellsAsTheStyleDoes_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("elide");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("left to right") << int(Qt::LeftToRight) << int(Qt::ElideRight) << true;
        QTest::newRow("elided at the front") << int(Qt::LeftToRight) << int(Qt::ElideLeft) << true;
        QTest::newRow("elided in the middle") << int(Qt::LeftToRight) << int(Qt::ElideMiddle) << true;
        QTest::newRow("right to left") << int(Qt::RightToLeft) << int(Qt::ElideRight) << true;
        QTest::newRow("disabled") << int(Qt::LeftToRight) << int(Qt::ElideRight) << false;
    }
    void drawsCellsAsTheStyleDoes()
    {
        QFETCH(int, direction);
        QFETCH(int, elide);
        QFETCH(bool, enabled);
        compareWithTheStyle(Qt::LayoutDirection(direction), Qt::TextElideMode(elide), enabled);
    }

    // Under every built-in theme, whose sheets lay a sheet style over the theme's own, the cells
    // still look as Qt's delegate draws them, and the text of a cell the sheet leaves alone is laid
    // out once: the program's own sheet colours only a selected item's text.
    void drawsCellsAsTheStyleDoesUnderEveryTheme_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("selectedLaidOutOnce");
        QTest::newRow("tarvel") << QStringLiteral("tarvel") << false;
        QTest::newRow("dark") << QStringLiteral("dark") << true;
        QTest::newRow("bright") << QStringLiteral("bright") << true;
        QTest::newRow("fusion") << QStringLiteral("fusion") << true;
        QTest::newRow("windows") << QStringLiteral("windows") << true;
    }
    void drawsCellsAsTheStyleDoesUnderEveryTheme()
    {
        QFETCH(QString, theme);
        QFETCH(bool, selectedLaidOutOnce);
        std::unique_ptr<ITheme> applied;
        // Three names have a class of their own; "fusion" and "windows" fall through to
        // SystemTheme, which is given the name.
        if (theme == QLatin1String("tarvel"))
            applied = std::make_unique<TarvelTheme>();
        else if (theme == QLatin1String("dark"))
            applied = std::make_unique<DarkTheme>();
        else if (theme == QLatin1String("bright"))
            applied = std::make_unique<BrightTheme>();
        else
            applied = std::make_unique<SystemTheme>(theme, QApplication::palette(), false);
        applied->apply(false);
        // Qt wraps the application's style in this class once a sheet is set. Without the wrapper
        // the comparison below would say nothing about sheets.
        QVERIFY(QApplication::style()->inherits("QStyleSheetStyle"));

        // The lambda runs after the pictures were found equal, while the view is still shown.
        compareWithTheStyle(Qt::LeftToRight, Qt::ElideRight, true, [&](const ModListView& view) {
            QVERIFY(SingleLineDelegate::laysOutTextOnce(&view, false));
            QCOMPARE(SingleLineDelegate::laysOutTextOnce(&view, true), selectedLaidOutOnce);
        });
        // Sheet and style would otherwise stay for the tests that follow. A failed comparison
        // returns only from compareWithTheStyle, so these two lines still run after it.
        qApp->setStyleSheet(QString());
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }

    // One delegate keeps the texts it laid out for the next paints: what changed since (the text,
    // its font, the column's width, the eliding) is drawn as the style draws it, never as before.
    void cellsDrawnAgainAfterAChange()
    {
        QStandardItemModel model(0, 3);
        addRow(model, QStringLiteral("AppleSkin"));
        addRow(model, QStringLiteral("A name far too long to fit into its column, so that it is elided"));
        ModListView view;
        view.setModel(&model);
        view.setColumnWidth(0, 160);
        view.setColumnWidth(1, 140);
        view.resize(520, 240);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Both delegates live through the whole test and are swapped in turn, so what ours kept
        // from one paint is still there at the next. The fresh delegates of bothDrawings could not
        // show a stale text.
        auto* ours = new SingleLineDelegate(&view);
        auto* reference = new QStyledItemDelegate(&view);
        const auto matches = [&](const char* after) {
            view.setItemDelegate(reference);
            const QImage expected = view.viewport()->grab().toImage();
            // Ours is set last and stays installed, so the next change happens while it is the
            // view's delegate.
            view.setItemDelegate(ours);
            const QImage drawn = view.viewport()->grab().toImage();
            // A failure returns from the lambda alone: the later changes are still tried, and the
            // message names the one that failed.
            QVERIFY2(drawn == expected, after);
        };
        matches("the first paint");
        model.item(0, 1)->setText(QStringLiteral("Sodium"));
        matches("a changed text");
        view.setColumnWidth(1, 90);
        matches("a narrower column");
        view.setTextElideMode(Qt::ElideMiddle);
        matches("another eliding");
        QFont bold = QApplication::font();
        bold.setBold(true);
        // Only this cell turns bold; the other cells of the column keep the font they were laid
        // out with.
        model.item(1, 1)->setFont(bold);
        matches("another font");
    }

    // A sheet that sets an item's colour or font keeps the cells it reaches; one that sets only
    // their box and background does not.
    void sheetItemRules_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<bool>("selected");
        QTest::newRow("none") << QString() << true << true;
        QTest::newRow("box and background") << QStringLiteral("QTreeView::item { padding: 2px; border-radius: 3px; background: #101010; }")
                                            << true << true;
        // The rule reaches selected items alone, so the answers differ: true for an unselected
        // item, false for a selected one.
        QTest::newRow("colour of selected items")
            << QStringLiteral("QTreeView::item:selected { background: #202020; color: #ff0000; }") << true << false;
        QTest::newRow("colour of every item") << QStringLiteral("QTreeView::item { color: #ff0000; }") << false << false;
        // Hovering is neither of the two states that are asked about, so a rule for it counts
        // against both.
        QTest::newRow("font of hovered items") << QStringLiteral("QTreeView::item:hover { font-weight: bold; }") << false << false;
        QTest::newRow("colour in a list") << QStringLiteral("QListView::item, QTreeView::item { color: red }") << false << false;
        QTest::newRow("a menu's items only") << QStringLiteral("QMenu::item { color: red; } QMenuBar::item:selected { color: red }") << true
                                             << true;
        // The item rule stands inside a comment, and the colour after it belongs to the view, not
        // to its items; neither may count.
        QTest::newRow("commented out") << QStringLiteral("/* QTreeView::item { color: red; } */ QTreeView { color: #eeeeee; }") << true
                                       << true;
    }
    void sheetItemRules()
    {
        QFETCH(QString, sheet);
        QFETCH(bool, plain);
        QFETCH(bool, selected);
        QTreeView view;
        view.setStyleSheet(sheet);
        // Widgets are normally polished when first shown. This view never is, so the sheet is put
        // into effect here.
        view.ensurePolished();
        QCOMPARE(SingleLineDelegate::laysOutTextOnce(&view, false), plain);
        QCOMPARE(SingleLineDelegate::laysOutTextOnce(&view, true), selected);
    }

private:
    std::unique_ptr<ThemeTestServices> m_services;

    // A default argument takes no part in deduction, so the template parameter needs a default
    // type too. A caller's lambda is deduced as its own type and may therefore capture.
    template <typename Check = void (*)(const ModListView&)>
    void compareWithTheStyle(
        Qt::LayoutDirection direction,
        Qt::TextElideMode elide,
        bool enabled,
        Check check = [](const ModListView&) {})
    {
        QStandardItemModel model(0, 3);
        addRow(model, QStringLiteral("AppleSkin"));
        addRow(model, QStringLiteral("A name far too long to fit into its column, so that it is elided"));
        // Hebrew letters followed by a Latin word, so one cell holds text of both directions.
        addRow(model, QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd mixed"));
        addRow(model, QStringLiteral("two\nlines"));
        addRow(model, QString());
        // This cell is also elided and, further down, selected, so its own colour meets the colour
        // of the selection.
        model.item(1, 1)->setForeground(Qt::red);
        QFont bold = QApplication::font();
        bold.setBold(true);
        model.item(2, 1)->setFont(bold);

        ModListView view;
        view.setLayoutDirection(direction);
        view.setTextElideMode(elide);
        view.setModel(&model);
        view.setColumnWidth(0, 160);
        view.setColumnWidth(1, 140);
        view.resize(520, 240);
        view.setEnabled(enabled);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The Rows flag extends the selection to all three cells of the long text's row; the other
        // rows stay unselected in the same picture.
        view.selectionModel()->select(model.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);

        const auto [reference, ours] = bothDrawings(view);
        // Compared first, so that a difference in size is reported with its numbers and not as
        // differing cells.
        QCOMPARE(ours.size(), reference.size());
        QVERIFY2(ours == reference, "the cells differ from the style's drawing");
        check(view);
    }
};

QTEST_MAIN(SingleLineDelegateTest)
#include "tst_SingleLineDelegate.moc"
