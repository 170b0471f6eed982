#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTest>
#include <QTreeView>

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
    model.appendRow({first, second, third});
}

// The view drawn by Qt's own delegate and then by ours, at the same state.
std::pair<QImage, QImage> bothDrawings(QTreeView& view)
{
    view.setItemDelegate(new QStyledItemDelegate(&view));
    const QImage reference = view.viewport()->grab().toImage();
    view.setItemDelegate(new SingleLineDelegate(&view));
    const QImage ours = view.viewport()->grab().toImage();
    return {reference, ours};
}

}  // namespace

class SingleLineDelegateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }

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
        QStandardItemModel model(0, 3);
        addRow(model, QStringLiteral("AppleSkin"));
        addRow(model, QStringLiteral("A name far too long to fit into its column, so that it is elided"));
        addRow(model, QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd mixed"));
        addRow(model, QStringLiteral("two\nlines"));
        addRow(model, QString());
        model.item(1, 1)->setForeground(Qt::red);
        QFont bold = QApplication::font();
        bold.setBold(true);
        model.item(2, 1)->setFont(bold);

        ModListView view;
        view.setLayoutDirection(Qt::LayoutDirection(direction));
        view.setTextElideMode(Qt::TextElideMode(elide));
        view.setModel(&model);
        view.setColumnWidth(0, 160);
        view.setColumnWidth(1, 140);
        view.resize(520, 240);
        view.setEnabled(enabled);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.selectionModel()->select(model.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);

        const auto [reference, ours] = bothDrawings(view);
        QCOMPARE(ours.size(), reference.size());
        QVERIFY2(ours == reference, "the cells differ from the style's drawing");
    }
};

QTEST_MAIN(SingleLineDelegateTest)
#include "tst_SingleLineDelegate.moc"
