/*
 * Drives a combo box whose items carry ticks, both through its public calls and through real
 * wheel, key and mouse events. Items usually come from a source model, declared before the box so
 * that it outlives it, and ticks are kept by text rather than by row. The result is read back from
 * the checked texts, the model's check state role and the arguments of the change signal. What the
 * closed box paints is judged by its pixels, against a plain combo box.
 */
#include <QAbstractItemView>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QStyleFactory>
#include <QTest>

#include "UiShots.h"
#include "widgets/CheckComboBox.h"

// Qt Test runs the private slots one by one; a slot ending in _data fills the table for the slot
// of the same name, which then runs once per row.
class CheckComboBoxTest : public QObject {
    Q_OBJECT

    static QImage rendered(QComboBox& box)
    {
        // A new QImage holds arbitrary memory, so it is filled before rendering; otherwise pixels
        // the box leaves unpainted could make two equal boxes compare unequal.
        QImage image(box.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        box.render(&image);
        return image;
    }

    // What the closed box shows, compared with a plain combo box that has that text as its item.
    static QImage plainBoxShowing(const QString& text, const QSize& size)
    {
        // Style and size must match those of the box under test, or the images would differ for
        // reasons other than the text.
        QComboBox plain;
        plain.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        plain.addItem(text);
        plain.resize(size);
        return rendered(plain);
    }

private Q_SLOTS:
    void closedBoxShowsTickedTexts_data()
    {
        // The texts are toggled one after another, so a repeat unticks. In the last row 1.18 goes
        // on, 1.20.1 on, 1.18 off and on again, which puts it behind 1.20.1.
        QTest::addColumn<QStringList>("ticks");
        QTest::addColumn<QString>("shown");
        QTest::newRow("nothing ticked") << QStringList() << "All Versions";
        QTest::newRow("ticking order") << QStringList{"1.20.1", "1.19.2"} << "1.20.1, 1.19.2";
        QTest::newRow("ticked twice") << QStringList{"1.19.2", "1.19.2"} << "All Versions";
        QTest::newRow("ticked, cleared, ticked") << QStringList{"1.18", "1.20.1", "1.18", "1.18"} << "1.20.1, 1.18";
    }

    void closedBoxShowsTickedTexts()
    {
        QFETCH(QStringList, ticks);
        QFETCH(QString, shown);

        QStringListModel source({"1.20.1", "1.19.2", "1.18"});
        CheckComboBox box;
        box.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        box.setSourceModel(&source);
        box.setDefaultText(QStringLiteral("All Versions"));
        box.resize(220, 30);
        QSignalSpy changed(&box, &CheckComboBox::checkedItemsChanged);
        for (const QString& text : std::as_const(ticks))
            box.toggleCheckState(box.findText(text));
        // Once for the state change and once for the toggle itself.
        QCOMPARE(changed.size(), 2 * ticks.size());
        // The default text stands for an empty list; other rows are split at the same separator
        // the closed box puts between texts.
        const QStringList expected = shown == QLatin1String("All Versions") ? QStringList() : shown.split(QStringLiteral(", "));
        QCOMPARE(box.checkedItems(), expected);
        // With no ticks the spy is empty and has no last signal to read.
        if (!ticks.isEmpty())
            QCOMPARE(changed.last().first().toStringList(), expected);
        QCOMPARE(rendered(box), plainBoxShowing(shown, box.size()));
    }

    void setCheckedItemsMatchesExactly_data()
    {
        // Each row starts with 1.19.2 ticked. A second call adds to the ticks instead of replacing
        // or toggling them, ignores texts the source lacks, and tells "Snapshot" from "snapshot".
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("checked");
        QTest::newRow("already ticked") << QStringList{"1.19.2"} << QStringList{"1.19.2"};
        QTest::newRow("unknown text") << QStringList{"1.7.10"} << QStringList{"1.19.2"};
        QTest::newRow("other case") << QStringList{"Snapshot"} << QStringList{"1.19.2"};
        QTest::newRow("two more") << QStringList{"1.18", "snapshot"} << QStringList{"1.19.2", "1.18", "snapshot"};
    }

    void setCheckedItemsMatchesExactly()
    {
        QFETCH(QStringList, items);
        QFETCH(QStringList, checked);

        QStringListModel source({"1.20.1", "1.19.2", "1.18", "snapshot"});
        CheckComboBox box;
        box.setSourceModel(&source);
        box.setCheckedItems({"1.19.2"});
        box.setCheckedItems(items);
        QCOMPARE(box.checkedItems(), checked);
        // Row 1 is 1.19.2, ticked in all cases; row 0 is 1.20.1, which no case ticks.
        const auto* model = box.model();
        QCOMPARE(model->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(model->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QVERIFY(model->flags(model->index(0, 0)) & Qt::ItemIsUserCheckable);
    }

    void ticksSurviveSourceChanges()
    {
        QStandardItemModel source;
        for (const char* text : {"1.20.1", "1.19.2", "1.18"}) {
            auto* item = new QStandardItem(QString::fromLatin1(text));
            item->setIcon(QIcon(QPixmap(8, 8)));
            item->setToolTip(QStringLiteral("tip"));
            source.appendRow(item);
        }
        CheckComboBox box;
        box.setSourceModel(&source);
        box.setCheckedItems({"1.19.2"});
        // Only the text and the tick come through; the source's decorations do not.
        QVERIFY(!box.model()->index(0, 0).data(Qt::DecorationRole).isValid());
        QVERIFY(!box.model()->index(0, 0).data(Qt::ToolTipRole).isValid());

        QSignalSpy changed(&box, &CheckComboBox::checkedItemsChanged);
        // Row 1 is the ticked 1.19.2. Its removal is signalled, yet the text stays in the checked
        // list.
        source.removeRow(1);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.last().first().toStringList(), QStringList{"1.19.2"});
        // The text comes back at row 0 instead of row 1 and is ticked at once, because the tick
        // belongs to the text. The source takes ownership of the new item.
        source.insertRow(0, new QStandardItem(QStringLiteral("1.19.2")));
        QCOMPARE(changed.size(), 2);
        QCOMPARE(box.model()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(box.checkedItems(), QStringList{"1.19.2"});
    }

    void withoutCheckModel()
    {
        // Without a source model there is nothing to tick, but each toggle still sends its own
        // signal, even for row -1. That makes two signals for two calls, where a real state change
        // would send two per call.
        CheckComboBox box;
        box.addItem(QStringLiteral("plain"));
        QCOMPARE(box.checkedItems(), QStringList());
        QSignalSpy changed(&box, &CheckComboBox::checkedItemsChanged);
        box.toggleCheckState(-1);
        box.toggleCheckState(0);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(box.checkedItems(), QStringList());
    }

    void keysAndWheel()
    {
        QStringListModel source({"1.20.1", "1.19.2", "1.18"});
        CheckComboBox box;
        box.setSourceModel(&source);
        box.show();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        box.setFocus();
        QCOMPARE(box.currentIndex(), 0);

        // One notch down, which would move a plain combo box from row 0 to row 1. Here the current
        // row must stay, so that scrolling past the box changes nothing.
        QWheelEvent wheel(QPointF(5, 5), box.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&box, &wheel);
        QCOMPARE(box.currentIndex(), 0);

        // Down opens the list instead of stepping to the next row; Return in the list closes it.
        QTest::keyClick(&box, Qt::Key_Down);
        QTRY_VERIFY(box.view()->isVisible());
        QCOMPARE(box.currentIndex(), 0);
        QTest::keyClick(box.view(), Qt::Key_Return);
        QTRY_VERIFY(!box.view()->isVisible());
    }

    void popupStaysOpenWhileTicking()
    {
        QStringListModel source({"1.20.1", "1.19.2", "1.18"});
        CheckComboBox box;
        box.setSourceModel(&source);
        box.setDefaultText(QStringLiteral("All Versions"));
        box.resize(200, 30);
        box.show();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        box.showPopup();
        QTRY_VERIFY(box.view()->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(box.view()->window()));

        for (int row : {1, 2}) {
            // The rectangle is in viewport coordinates, so the click goes to the viewport. A plain
            // combo box would close on the first click; this one has to stay open for the second.
            const QPoint center = box.view()->visualRect(box.model()->index(row, 0)).center();
            QTest::mouseClick(box.view()->viewport(), Qt::LeftButton, Qt::NoModifier, center);
            QVERIFY(box.view()->isVisible());
        }
        QCOMPARE(box.checkedItems(), (QStringList{"1.19.2", "1.18"}));
        UiShots::save(box.view()->window(), QStringLiteral("CheckComboBox-popup"));
        // Escape only closes the list; ticks made while it was open are not taken back.
        QTest::keyClick(box.view(), Qt::Key_Escape);
        QTRY_VERIFY(!box.view()->isVisible());
        QCOMPARE(box.checkedItems(), (QStringList{"1.19.2", "1.18"}));
    }
};

QTEST_MAIN(CheckComboBoxTest)
#include "tst_CheckComboBox.moc"
