/*
 * Puts the optional files question through real clicks and keys and compares the answer it gives.
 * The static helpers find the list and buttons by object name, so both directly built dialogs and
 * those opened by ask() can use them. For ask(), the steps are queued in DialogAnswers first, as
 * the call returns only once the dialog is answered. An accepted dialog gives a list, which may be
 * empty, and a cancelled one gives no value at all.
 */
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "DialogAnswers.h"
#include "UiShots.h"
#include "dialogs/OptionalModDialog.h"

// The optional files question: rows start unticked, the buttons, Space and a double click tick
// them, Return only answers, and the ticked texts come back in row order.
class OptionalModDialogTest : public QObject {
    Q_OBJECT

    static QListWidget* list(QDialog* dialog) { return dialog->findChild<QListWidget*>(QStringLiteral("list")); }
    // The name must be the object name of a button in the dialog, as the result of the search is
    // used unchecked.
    static void click(QDialog* dialog, const char* name) { dialog->findChild<QPushButton*>(QString::fromLatin1(name))->click(); }
    static void doubleClick(QDialog* dialog, int row)
    {
        // The rows need a place on screen before they can be clicked, so a dialog that is not open
        // yet is shown first. One opened by ask() already is.
        if (!dialog->isVisible()) {
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
        }
        QListWidget* rows = list(dialog);
        // This rectangle is in viewport coordinates, which is why the mouse events below go to the
        // viewport and not to the list itself.
        const QRect rect = rows->visualItemRect(rows->item(row));
        // On the text, away from the tick box at the row's start; as a mouse sends it: a click, then
        // the second press as a double click, then its release.
        const QPoint at(rect.right() - 4, rect.center().y());
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(rows->viewport(), Qt::LeftButton, {}, at);
    }

private Q_SLOTS:
    void form()
    {
        OptionalModDialog dialog(nullptr, {"mods/a.jar", "config/b.toml"});
        QCOMPARE(dialog.objectName(), QStringLiteral("OptionalModDialog"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Select Optional Mods"));
        QCOMPARE(dialog.size(), QSize(550, 310));
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("label"))->text(), QStringLiteral("Unchecked mods will be disabled."));
        auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QCOMPARE(buttons->button(QDialogButtonBox::Ok)->text(), QStringLiteral("OK"));
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));
        QListWidget* rows = list(&dialog);
        QCOMPARE(rows->count(), 2);
        for (int row = 0; row < rows->count(); ++row) {
            QCOMPARE(rows->item(row)->checkState(), Qt::Unchecked);
            // Without this flag the row would show its box but neither a click nor Space could
            // change it.
            QVERIFY(rows->item(row)->flags() & Qt::ItemIsUserCheckable);
        }
        // One ticked row lets the saved picture show both states.
        rows->item(1)->setCheckState(Qt::Checked);
        UiShots::save(&dialog, QStringLiteral("OptionalModDialog"));
    }

    void result_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("steps");  // button names, or "double-click N"
        QTest::addColumn<QStringList>("expected");
        const QStringList three = {"mods/a.jar", "mods/b.jar", "resourcepacks/c.zip"};
        QTest::newRow("untouched") << three << QStringList{} << QStringList{};
        QTest::newRow("select all") << three << QStringList{"selectAllButton"} << three;
        QTest::newRow("select then deselect all") << three << QStringList{"selectAllButton", "clearAllButton"} << QStringList{};
        // Ticked last row first, yet returned first row first: the answer follows the rows and not
        // the order of the clicks.
        QTest::newRow("double click ticks") << three << QStringList{"double-click 2", "double-click 0"}
                                            << QStringList{"mods/a.jar", "resourcepacks/c.zip"};
        QTest::newRow("double click twice unticks") << three << QStringList{"double-click 1", "double-click 1"} << QStringList{};
        // Ticks belong to rows and not to texts. With the same text twice, ticking row 1 gives it
        // once; ticking both gives it twice.
        QTest::newRow("one of two duplicates") << QStringList{"mods/x.jar", "mods/x.jar"} << QStringList{"double-click 1"}
                                               << QStringList{"mods/x.jar"};
        QTest::newRow("both duplicates") << QStringList{"mods/x.jar", "mods/x.jar"} << QStringList{"selectAllButton"}
                                         << QStringList{"mods/x.jar", "mods/x.jar"};
        // An empty list can still be accepted, and gives an empty list rather than no value.
        QTest::newRow("no rows") << QStringList{} << QStringList{"selectAllButton"} << QStringList{};
    }
    void result()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        DialogAnswers answers;
        // The steps are copied into the answer, which runs while ask() waits for the dialog.
        answers.queue([steps](QDialog* dialog) -> int {
            for (const QString& step : steps) {
                // The prefix is 13 characters long with its space, so mid(13) leaves the row
                // number: "double-click 2" gives 2.
                if (step.startsWith(QLatin1String("double-click ")))
                    doubleClick(dialog, step.mid(13).toInt());
                else
                    click(dialog, step.toLatin1().constData());
            }
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            return dialog->result();
        });
        const auto result = OptionalModDialog::ask(nullptr, texts);
        // Checked before the list is read, since "nothing ticked" and "cancelled" are different
        // answers.
        QVERIFY(result.has_value());
        QCOMPARE(*result, expected);
    }

    // A double click on a half-ticked row must settle it as ticked. The state is set by code here,
    // as the row starts out unticked.
    void partialRowBecomesChecked()
    {
        OptionalModDialog dialog(nullptr, {"mods/a.jar"});
        list(&dialog)->item(0)->setCheckState(Qt::PartiallyChecked);
        doubleClick(&dialog, 0);
        QCOMPARE(list(&dialog)->item(0)->checkState(), Qt::Checked);
        QCOMPARE(dialog.getResult(), QStringList{"mods/a.jar"});
    }

    // Return answers the question with the rows as they stand: it never ticks the current row, so
    // a file left unticked is not installed enabled. Space ticks and unticks the current row.
    void keyboard_data()
    {
        QTest::addColumn<QString>("keys");  // S = Space, D = Down, R = Return
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("return alone") << "R" << QStringList{};
        QTest::newRow("space then return") << "SR" << QStringList{"mods/a.jar"};
        QTest::newRow("space twice") << "SSR" << QStringList{};
        QTest::newRow("second row") << "DSR" << QStringList{"mods/b.jar"};
        // Space ticks row 0, Down moves on without changing a tick, Space ticks row 1 and Return
        // answers with both.
        QTest::newRow("both rows") << "SDSR" << QStringList{"mods/a.jar", "mods/b.jar"};
    }
    void keyboard()
    {
        QFETCH(QString, keys);
        QFETCH(QStringList, expected);
        OptionalModDialog dialog(nullptr, {"mods/a.jar", "mods/b.jar"});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QListWidget* rows = list(&dialog);
        rows->setFocus();
        // Starts from a known row, so that the first Space acts on row 0 and one Down leads to row
        // 1.
        rows->setCurrentRow(0);
        const QMap<QChar, Qt::Key> key = {{'S', Qt::Key_Space}, {'D', Qt::Key_Down}, {'R', Qt::Key_Return}};
        for (const QChar step : keys)
            QTest::keyClick(rows, key.value(step));
        // Each key sequence ends in Return, which has to accept and close the dialog even though
        // the list has the focus.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.getResult(), expected);
    }

    void cancelling_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("cancel button") << false;
        QTest::newRow("escape") << true;
    }
    void cancelling()
    {
        QFETCH(bool, escape);
        DialogAnswers answers;
        answers.queue([escape](QDialog* dialog) -> int {
            // Everything is ticked first, so the missing value below proves that cancelling drops
            // the ticks and does not just report an empty choice.
            click(dialog, "selectAllButton");
            if (escape)
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
            return dialog->result();
        });
        QVERIFY(!OptionalModDialog::ask(nullptr, {"mods/a.jar"}).has_value());
    }
};

QTEST_MAIN(OptionalModDialogTest)
#include "tst_OptionalModDialog.moc"
