#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "DialogAnswers.h"
#include "UiShots.h"
#include "dialogs/OptionalModDialog.h"

// The optional files question: rows start unticked, the buttons and activation tick them, and
// the ticked texts come back in row order.
class OptionalModDialogTest : public QObject {
    Q_OBJECT

    static QListWidget* list(QDialog* dialog) { return dialog->findChild<QListWidget*>(QStringLiteral("list")); }
    static void click(QDialog* dialog, const char* name) { dialog->findChild<QPushButton*>(QString::fromLatin1(name))->click(); }
    static void activate(QDialog* dialog, int row) { Q_EMIT list(dialog)->itemActivated(list(dialog)->item(row)); }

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
            QVERIFY(rows->item(row)->flags() & Qt::ItemIsUserCheckable);
        }
        rows->item(1)->setCheckState(Qt::Checked);
        UiShots::save(&dialog, QStringLiteral("OptionalModDialog"));
    }

    void result_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("steps");  // button names, or "activate N"
        QTest::addColumn<QStringList>("expected");
        const QStringList three = {"mods/a.jar", "mods/b.jar", "resourcepacks/c.zip"};
        QTest::newRow("untouched") << three << QStringList{} << QStringList{};
        QTest::newRow("select all") << three << QStringList{"selectAllButton"} << three;
        QTest::newRow("select then deselect all") << three << QStringList{"selectAllButton", "clearAllButton"} << QStringList{};
        QTest::newRow("activation ticks") << three << QStringList{"activate 2", "activate 0"}
                                          << QStringList{"mods/a.jar", "resourcepacks/c.zip"};
        QTest::newRow("activation twice unticks") << three << QStringList{"activate 1", "activate 1"} << QStringList{};
        QTest::newRow("one of two duplicates") << QStringList{"mods/x.jar", "mods/x.jar"} << QStringList{"activate 1"}
                                               << QStringList{"mods/x.jar"};
        QTest::newRow("both duplicates") << QStringList{"mods/x.jar", "mods/x.jar"} << QStringList{"selectAllButton"}
                                         << QStringList{"mods/x.jar", "mods/x.jar"};
        QTest::newRow("no rows") << QStringList{} << QStringList{"selectAllButton"} << QStringList{};
    }
    void result()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        DialogAnswers answers;
        answers.queue([steps](QDialog* dialog) -> int {
            for (const QString& step : steps) {
                if (step.startsWith(QLatin1String("activate ")))
                    activate(dialog, step.mid(9).toInt());
                else
                    click(dialog, step.toLatin1().constData());
            }
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            return dialog->result();
        });
        const auto result = OptionalModDialog::ask(nullptr, texts);
        QVERIFY(result.has_value());
        QCOMPARE(*result, expected);
    }

    void partialRowBecomesChecked()
    {
        OptionalModDialog dialog(nullptr, {"mods/a.jar"});
        list(&dialog)->item(0)->setCheckState(Qt::PartiallyChecked);
        activate(&dialog, 0);
        QCOMPARE(list(&dialog)->item(0)->checkState(), Qt::Checked);
        QCOMPARE(dialog.getResult(), QStringList{"mods/a.jar"});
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
