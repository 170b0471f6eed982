/*
 * Tests that a ListHeaderView does not measure its titles again while rows are filtered, yet gives
 * a current size hint once something the hint depends on changes. Both tests build the same
 * Fixture: a 400-row model behind a filter proxy, shown in a view whose header counts its
 * measurements. The first reads that counter around several searches; the second changes one input
 * after another and compares the hint with that of a plain QHeaderView.
 */
#include <QApplication>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTest>

#include "widgets/ListHeaderView.h"
#include "widgets/ModListView.h"

namespace {

// Counts how often the titles are measured.
class CountingHeader : public ListHeaderView {
public:
    using ListHeaderView::ListHeaderView;
    mutable int measured = 0;

protected:
    QSize sectionSizeFromContents(int section) const override
    {
        ++measured;
        return ListHeaderView::sectionSizeFromContents(section);
    }
};

// The models are declared before the view, so the view is destroyed first. The header is a raw
// pointer because setHeader gives it to the view.
struct Fixture {
    QStandardItemModel model{400, 4};
    QSortFilterProxyModel proxy;
    ModListView view;
    CountingHeader* header = new CountingHeader(Qt::Horizontal);

    Fixture()
    {
        for (int column = 0; column < 4; ++column)
            model.setHeaderData(column, Qt::Horizontal, QStringLiteral("Column %1").arg(column));
        // 7 and 400 share no factor, so row * 7 % 400 yields each number once, out of order: row
        // 58 gets 406 % 400 = 6.
        for (int row = 0; row < 400; ++row)
            model.setItem(row, 0, new QStandardItem(QStringLiteral("row %1").arg(row * 7 % 400)));
        proxy.setSourceModel(&model);
        view.setHeader(header);
        view.setModel(&proxy);
        view.resize(700, 400);
        view.show();
    }

    // The hint a header of Qt's own, made the same way and asked now, gives.
    QSize freshHint() const
    {
        QHeaderView fresh(Qt::Horizontal);
        fresh.setModel(const_cast<QSortFilterProxyModel*>(&proxy));
        // The sort arrow takes room in a section and hidden sections are left out of the hint, so
        // both must match for the sizes to be comparable.
        fresh.setSortIndicatorShown(header->isSortIndicatorShown());
        fresh.setFont(header->font());
        for (int section = 0; section < header->count(); ++section)
            fresh.setSectionHidden(section, header->isSectionHidden(section));
        return fresh.sizeHint();
    }
};

}  // namespace

class ListHeaderViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A search re-lays out the rows and resizes the stretched column; the titles stay measured.
    void keepsItsHintWhileRowsChange()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        QCoreApplication::processEvents();
        const QSize before = f.header->sizeHint();
        // Zeroed after the events of showing and the first hint, so their measurements are not
        // counted.
        f.header->measured = 0;
        for (const QString& search : {QStringLiteral("row 1"), QString(), QStringLiteral("row 2")}) {
            f.proxy.setFilterRegularExpression(QRegularExpression(search));
            QTest::qWait(10);
        }
        // "row 2" leaves 2, 20 to 29 and 200 to 299, which is 111 rows; if nothing were filtered,
        // the zero below would prove little.
        QVERIFY(f.proxy.rowCount() < 400);
        QCOMPARE(f.header->measured, 0);
        QCOMPARE(f.header->sizeHint(), before);
    }

    // Whatever the hint is made of changes, it is measured again and is what a new header gives.
    void followsWhatItIsMadeOf()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        QCOMPARE(f.header->sizeHint(), f.freshHint());
        const int oneLine = f.header->sizeHint().height();

        f.model.setHeaderData(2, Qt::Horizontal, QStringLiteral("Two\nlines"));
        QVERIFY(f.header->sizeHint().height() > oneLine);
        QCOMPARE(f.header->sizeHint(), f.freshHint());

        f.view.setColumnHidden(2, true);
        QCOMPARE(f.header->sizeHint().height(), oneLine);
        QCOMPARE(f.header->sizeHint(), f.freshHint());
        f.view.setColumnHidden(2, false);
        QCOMPARE(f.header->sizeHint(), f.freshHint());

        QFont larger = f.header->font();
        larger.setPointSizeF(larger.pointSizeF() * 2);
        f.header->setFont(larger);
        QCOMPARE(f.header->sizeHint(), f.freshHint());

        // Set on the application, so the fresh header is padded too, and cleared again because the
        // application outlives this test.
        qApp->setStyleSheet(QStringLiteral("QHeaderView::section { padding: 12px; }"));
        const QSize padded = f.header->sizeHint();
        QCOMPARE(padded, f.freshHint());
        qApp->setStyleSheet(QString());
        QVERIFY(f.header->sizeHint() != padded);
        QCOMPARE(f.header->sizeHint(), f.freshHint());

        f.model.setColumnCount(6);
        f.model.setHeaderData(5, Qt::Horizontal, QStringLiteral("Three\nlines\nhere"));
        QCOMPARE(f.header->sizeHint(), f.freshHint());

        QStandardItemModel other(3, 2);
        other.setHeaderData(0, Qt::Horizontal, QStringLiteral("Other"));
        f.proxy.setSourceModel(&other);
        QCOMPARE(f.header->sizeHint(), f.freshHint());
    }
};

QTEST_MAIN(ListHeaderViewTest)
#include "tst_ListHeaderView.moc"
