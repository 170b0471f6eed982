/*
 * Opens the question boxes of a pack installation with no user present and checks both their
 * wording and the value they return. A DialogAnswers object made at the start of a test reacts to
 * the dialogs: queued answers are used up in order, and a dialog that finds none left comes out as
 * a cancel. It also records what it saw, counted from the first dialog of that test, so the
 * indexes into seen() depend on the order of calls.
 */
#include <QAbstractButton>
#include <QListWidget>
#include <QMessageBox>
#include <QTest>

#include "DialogAnswers.h"
#include "modpacks/PackInstallQuestionBoxes.h"

namespace {

// Clicks the button of a message box that carries this text.
DialogAnswers::Answer clickButtonWithText(const QString& text)
{
    // The text is captured by value because the returned function runs later, when a dialog is
    // already open.
    return [text](QDialog* dialog) -> int {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        if (!box)
            return QDialog::Rejected;
        for (QAbstractButton* button : box->buttons()) {
            // The match is exact, so a button whose text carries an accelerator mark would not be
            // found and the answer would fall through to Rejected.
            if (button->text() == text) {
                button->click();
                return box->result();
            }
        }
        return QDialog::Rejected;
    };
}

}  // namespace

// The boxes in which the pack installations ask the user.
class PackInstallQuestionBoxesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void updateQuestion_data()
    {
        QTest::addColumn<QString>("click");
        QTest::addColumn<int>("answer");
        QTest::newRow("update") << "Update existing instance" << int(PackInstallQuestions::UpdateExisting);
        QTest::newRow("new instance") << "Create new instance" << int(PackInstallQuestions::CreateNew);
        QTest::newRow("cancel") << "Cancel" << int(PackInstallQuestions::Cancel);
        // An empty text makes the test queue nothing, so this row covers a box closed without a
        // choice.
        QTest::newRow("escape") << QString() << int(PackInstallQuestions::Cancel);
    }

    void updateQuestion()
    {
        QFETCH(QString, click);
        QFETCH(int, answer);
        DialogAnswers answers;
        if (!click.isEmpty())
            answers.queue(clickButtonWithText(click));
        PackInstallQuestionBoxes boxes;
        QCOMPARE(int(boxes.askUpdate(nullptr, QStringLiteral(" (version 1.2)"))), answer);
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Similar modpack was found!"));
        QVERIFY(answers.seen().first().text.startsWith(
            QStringLiteral("One or more of your instances are from this same modpack (version 1.2). ")));
    }

    void missingIndexAndRename()
    {
        DialogAnswers answers;
        PackInstallQuestionBoxes boxes;
        answers.queueButton(QMessageBox::Ok);
        QVERIFY(boxes.confirmMissingIndex(nullptr));
        // The one queued Ok was spent by the call before, so this second box counts as declined.
        QVERIFY(!boxes.confirmMissingIndex(nullptr));
        QCOMPARE(answers.seen().at(1).title, QStringLiteral("No index file."));
        answers.queueButton(QMessageBox::Yes);
        QVERIFY(boxes.confirmRename(nullptr, QStringLiteral("Pack 1.0"), QStringLiteral("Pack 2.0")));
        QVERIFY(!boxes.confirmRename(nullptr, QStringLiteral("Pack 1.0"), QStringLiteral("Pack 2.0")));
        // Index 2, because the two missing-index boxes were recorded first.
        QCOMPARE(answers.seen().at(2).title, QStringLiteral("Change instance name"));
        QVERIFY(answers.seen().at(2).text.endsWith(QStringLiteral("Old name: Pack 1.0\nNew name: Pack 2.0")));
    }

    // The optional files and blocked files questions open their dialogs; cancelling either one
    // cancels the install.
    void optionalAndBlockedFiles()
    {
        DialogAnswers answers;
        PackInstallQuestionBoxes boxes;
        answers.queue([](QDialog* dialog) {
            auto* list = dialog->findChild<QListWidget*>(QStringLiteral("list"));
            // Row 1 is b.jar and a.jar is left as it was, so the result must hold b.jar alone.
            list->item(1)->setCheckState(Qt::Checked);
            return int(QDialog::Accepted);
        });
        QCOMPARE(boxes.chooseOptionalFiles(nullptr, {QStringLiteral("a.jar"), QStringLiteral("b.jar")}),
                 QStringList{QStringLiteral("b.jar")});
        // A cancel gives nullopt, which a caller can tell from an empty list of chosen files.
        QCOMPARE(boxes.chooseOptionalFiles(nullptr, {QStringLiteral("a.jar")}), std::nullopt);

        BlockedMod mod;
        mod.name = QStringLiteral("blocked.jar");
        mod.websiteUrl = QStringLiteral("https://example.org/blocked");
        QList<BlockedMod> blocked{mod};
        QVERIFY(!boxes.supplyBlockedFiles(nullptr, blocked));
        QCOMPARE(answers.seen().at(2).title, QStringLiteral("Blocked mods found"));
        // Accepting is enough for true here, as this answer leaves the contents of the dialog
        // alone.
        answers.queue([](QDialog*) { return int(QDialog::Accepted); });
        QVERIFY(boxes.supplyBlockedFiles(nullptr, blocked));
    }
};

QTEST_MAIN(PackInstallQuestionBoxesTest)
#include "tst_PackInstallQuestionBoxes.moc"
