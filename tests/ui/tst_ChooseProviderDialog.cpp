/*
 * Answers a dialog that asks for a mod platform the way a user would, with mouse and keys, then
 * reads both the dialog's result code and its choice. A table pairs each way of leaving the dialog
 * with the answer it must give. A separate test bounds the size the dialog opens at and saves a
 * picture of it.
 */
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "UiShots.h"
#include "dialogs/ChooseProviderDialog.h"

using Provider = ModPlatform::ResourceProvider;

class ChooseProviderDialogTest : public QObject {
    Q_OBJECT

    static QRadioButton* radio(ChooseProviderDialog& dialog, const QString& text)
    {
        // Matches the whole visible text and gives null when no button has it. Callers use the
        // result unchecked, so the text passed must be exactly the one on the button.
        for (auto* button : dialog.findChildren<QRadioButton*>())
            if (button->text() == text)
                return button;
        return nullptr;
    }

private Q_SLOTS:
    void answers_data()
    {
        // The first three columns say what the user does, the other five what the dialog must
        // answer. An empty platform leaves the preselected radio button alone.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("tryOthers");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("skipAll");
        QTest::addColumn<bool>("confirmAll");
        QTest::addColumn<bool>("chosenTryOthers");
        QTest::addColumn<int>("chosen");
        QTest::newRow("confirm untouched") << "confirmOneButton"
                                           << "" << true << int(QDialog::Accepted) << false << false << true << int(Provider::Modrinth);
        QTest::newRow("confirm all, CurseForge, no others")
            << "confirmAllButton"
            << "CurseForge" << false << int(QDialog::Accepted) << false << true << false << int(Provider::Flame);
        // In this row and the next two CurseForge is picked and the check is on, yet the answer
        // says Modrinth and no others: a rejected dialog reports defaults, not what was clicked
        // before leaving.
        QTest::newRow("skip all") << "skipAllButton"
                                  << "CurseForge" << true << int(QDialog::Rejected) << true << false << false << int(Provider::Modrinth);
        QTest::newRow("skip one") << "skipOneButton"
                                  << "CurseForge" << true << int(QDialog::Rejected) << false << false << false << int(Provider::Modrinth);
        QTest::newRow("escape") << "escape"
                                << "CurseForge" << true << int(QDialog::Rejected) << false << false << false << int(Provider::Modrinth);
        QTest::newRow("enter confirms") << "enter"
                                        << "CurseForge" << true << int(QDialog::Accepted) << false << false << true << int(Provider::Flame);
    }

    void answers()
    {
        QFETCH(QString, button);
        QFETCH(QString, platform);
        QFETCH(bool, tryOthers);
        QFETCH(int, result);
        QFETCH(bool, skipAll);
        QFETCH(bool, confirmAll);
        QFETCH(bool, chosenTryOthers);
        QFETCH(int, chosen);

        ChooseProviderDialog dialog(nullptr);
        QCOMPARE(dialog.objectName(), QStringLiteral("ChooseProviderDialog"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Choose a mod provider"));
        // Modrinth and the ticked check are the starting state that the untouched row relies on.
        QVERIFY(radio(dialog, QStringLiteral("Modrinth"))->isChecked());
        QVERIFY(dialog.findChild<QCheckBox*>(QStringLiteral("tryOthersCheckbox"))->isChecked());
        dialog.setExplanation(QStringLiteral("The resource 'x' does not have a metadata yet."));
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("explanationLabel"))->text(),
                 QStringLiteral("The resource 'x' does not have a metadata yet."));

        // open() returns at once, unlike exec(), so the test can go on to work the dialog. The
        // window must be active before keys are sent to it.
        dialog.open();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        if (!platform.isEmpty()) {
            // On the indicator: the button spans the row, its text only part of it.
            auto* button = radio(dialog, platform);
            QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
            QVERIFY(button->isChecked());
        }
        // Sets the state outright instead of clicking, so the outcome does not depend on the
        // check's starting state.
        dialog.findChild<QCheckBox*>(QStringLiteral("tryOthersCheckbox"))->setChecked(tryOthers);
        // "escape" and "enter" are keys sent to the dialog itself; other values are object names
        // of push buttons.
        if (button == QLatin1String("escape"))
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else if (button == QLatin1String("enter"))
            QTest::keyClick(&dialog, Qt::Key_Return);
        else
            QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);

        // The dialog is hidden but still exists, so its result and choice can be read after it
        // closes.
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), result);
        const auto answer = dialog.choice();
        QCOMPARE(answer.skipAll, skipAll);
        QCOMPARE(answer.confirmAll, confirmAll);
        QCOMPARE(answer.tryOthers, chosenTryOthers);
        QCOMPARE(int(answer.chosen), chosen);
    }

    void picture()
    {
        ChooseProviderDialog dialog(nullptr);
        dialog.setExplanation(QStringLiteral("The resource 'Sodium' does not have a metadata yet."));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Opened at the size its question and buttons ask for, not at that of a main window.
        const QSize hint = dialog.sizeHint();
        // The limit is the larger of the hint and a floor of 640 by 300. A hint of 500x320 would
        // allow at most 640x320.
        QVERIFY2(
            dialog.width() <= qMax(hint.width(), 640) && dialog.height() <= qMax(hint.height(), 300),
            qPrintable(
                QStringLiteral("%1x%2 for a hint of %3x%4").arg(dialog.width()).arg(dialog.height()).arg(hint.width()).arg(hint.height())));
        UiShots::save(&dialog, QStringLiteral("ChooseProviderDialog"));
    }
};

QTEST_MAIN(ChooseProviderDialogTest)
#include "tst_ChooseProviderDialog.moc"
