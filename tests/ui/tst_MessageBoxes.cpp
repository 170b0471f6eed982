/*
 * Checks what message boxes, the user prompt and the failed-network-job dialog show and what
 * answer they give back. Dialogs that would block are answered by handlers queued on a local
 * DialogAnswers before the dialog is opened; a queued handler gets the live dialog, reads from it
 * into locals of the test, and returns the result code. ShownText supplies the visible text and
 * the links, so formatting is judged by what a user would see and not by the string that was set.
 * Boxes that nobody has to answer are built and inspected directly.
 */
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include "DialogAnswers.h"
#include "ShownText.h"
#include "UiShots.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/MessageBoxUserPrompt.h"
#include "dialogs/NetworkJobFailedDialog.h"
#include "dialogs/ScrollMessageBox.h"

// QtTest runs the private slots as tests. A slot whose name ends in _data is not a test itself: it
// fills the rows for the slot of the same name, which then runs once per row and reads the columns
// with QFETCH by name and type.
class MessageBoxesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void selectableBox()
    {
        QWidget parent;
        // Created without a parent because QMessageBox takes ownership of its check box. The box
        // in turn belongs to the stack widget, so both go away at the end of the test.
        auto* check = new QCheckBox(QStringLiteral("Remember"));
        QMessageBox* box =
            CustomMessageBox::selectable(&parent, QStringLiteral("Title"), QStringLiteral("Some <a href=\"https://x\">text</a>"),
                                         QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No, check);
        QCOMPARE(box->parent(), &parent);
        QCOMPARE(box->windowTitle(), QStringLiteral("Title"));
        QCOMPARE(box->icon(), QMessageBox::Warning);
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
        QCOMPARE(box->checkBox(), check);
        // Selecting text and following links are separate flags, and links have one for the mouse
        // and one for the keyboard, so losing any of them fails on its own line.
        const Qt::TextInteractionFlags flags = box->textInteractionFlags();
        QVERIFY(flags & Qt::TextSelectableByMouse);
        QVERIFY(flags & Qt::LinksAccessibleByMouse);
        QVERIFY(flags & Qt::LinksAccessibleByKeyboard);
        UiShots::save(box, QStringLiteral("CustomMessageBox"));
    }

    // Outside text reaches these boxes in many places: it is shown as written unless the caller
    // asks for rich text for markup of its own.
    void textIsPlainUnlessAsked_data()
    {
        QTest::addColumn<bool>("rich");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("links");
        // The plain row expects the tags themselves on screen and no link. QMessageBox defaults to
        // Qt::AutoText, which would render this string as markup, so the row holds only if
        // selectable() chooses plain text.
        QTest::newRow("plain") << false << "a <a href=\"smb://host/share\">x</a> <i>b</i>" << QStringList{};
        // As rich text the same string loses its tags, leaving "a x b", and the href turns up as a
        // link.
        QTest::newRow("asked for rich text") << true << "a x b" << QStringList{"smb://host/share"};
    }
    void textIsPlainUnlessAsked()
    {
        QFETCH(bool, rich);
        QFETCH(QString, shown);
        QFETCH(QStringList, links);
        QWidget parent;
        QMessageBox* box =
            CustomMessageBox::selectable(&parent, QStringLiteral("Title"), QStringLiteral("a <a href=\"smb://host/share\">x</a> <i>b</i>"));
        if (rich)
            box->setTextFormat(Qt::RichText);
        QVERIFY2(ShownText::texts(box).contains(shown), qPrintable(ShownText::texts(box).join(QLatin1Char('|'))));
        QCOMPARE(ShownText::links(box), links);
    }

    // The folder models' questions are plain text, or rich text when the asker says so.
    void userPromptQuestionFormat_data()
    {
        QTest::addColumn<bool>("rich");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << false << "a <i>b</i>";
        QTest::newRow("rich") << true << "a b";
    }
    void userPromptQuestionFormat()
    {
        QFETCH(bool, rich);
        QFETCH(QString, shown);
        UserPrompt::Question question;
        question.title = QStringLiteral("Warning");
        question.text = QStringLiteral("a <i>b</i>");
        question.richText = rich;
        DialogAnswers answers;
        QStringList texts;
        // The handler is where the test gets hold of the dialog, since ask() returns just the
        // answer. The texts are therefore copied out here, and the list must outlive the ask()
        // call because it is captured by reference.
        answers.queue([&texts](QDialog* dialog) {
            texts = ShownText::texts(dialog);
            return int(QMessageBox::No);
        });
        MessageBoxUserPrompt prompt;
        QCOMPARE(prompt.ask(question), UserPrompt::Answer::No);
        QVERIFY2(texts.contains(shown), qPrintable(texts.join(QLatin1Char('|'))));
    }

    void answersGoThroughTheRunner()
    {
        QWidget parent;
        DialogAnswers answers;
        // Queued before exec(), which would otherwise find no answer waiting. Just one answer is
        // queued, so the second box below meets an empty queue.
        answers.queueButton(QMessageBox::Yes);
        QMessageBox* box = CustomMessageBox::selectable(&parent, QStringLiteral("Ask"), QStringLiteral("Go on?"), QMessageBox::Warning,
                                                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        QCOMPARE(DialogRunner::exec(box), int(QMessageBox::Yes));
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().text, QStringLiteral("Go on?"));
        // Unanswered boxes are rejected.
        QMessageBox* second = CustomMessageBox::selectable(&parent, QStringLiteral("Ask"), QStringLiteral("Again?"), QMessageBox::Warning,
                                                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        QCOMPARE(DialogRunner::exec(second), int(QMessageBox::No));
    }

    void scrollMessageBoxOption_data()
    {
        QTest::addColumn<QString>("option");
        QTest::newRow("none") << QString();
        QTest::newRow("with option") << QStringLiteral("Do not ask again");
    }
    void scrollMessageBoxOption()
    {
        QFETCH(QString, option);
        ScrollMessageBox box(nullptr, QStringLiteral("Title"), QStringLiteral("Text"), QStringLiteral("<ul><li>a</li></ul>"), option);
        auto* check = box.findChild<QCheckBox*>(QStringLiteral("optionCheckBox"));
        // isHidden() tells whether the check box was hidden explicitly. isVisible() would not do,
        // as it is false for both rows while the box itself has not been shown.
        QCOMPARE(check->isHidden(), option.isEmpty());
        QCOMPARE(check->text(), option);
        QVERIFY(!box.isOptionChecked());
        QCOMPARE(box.windowTitle(), QStringLiteral("Title"));
        if (!option.isEmpty())
            UiShots::save(&box, QStringLiteral("ScrollMessageBox"));
    }

    void requestCountTexts_data()
    {
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("failed");
        QTest::addColumn<QString>("expected");
        // Wording depends on the share of failures: 3 of 10 is under half, so failures are
        // counted, while 6 of 10 is over half, so the successes are counted instead, 10 - 6 = 4.
        QTest::newRow("few failed") << 10 << 3 << "Out of 10 requests, 3 have failed after 3 attempts";
        QTest::newRow("many failed") << 10 << 6 << "Out of 10 requests, only 4 succeeded after 3 attempts";
        QTest::newRow("all failed") << 10 << 10 << "All 10 requests have failed after 3 attempts";
        // Half of an odd total is taken as a whole number: half of 5 counts as 2, so 2 failures
        // already give the "only 3 succeeded" wording although 2 is less than 2.5.
        QTest::newRow("half rounds down") << 5 << 2 << "Out of 5 requests, only 3 succeeded after 3 attempts";
    }
    void requestCountTexts()
    {
        QFETCH(int, requests);
        QFETCH(int, failed);
        QFETCH(QString, expected);
        auto* dialog = new NetworkJobFailedDialog(QStringLiteral("Mod download"), 3, requests, failed);
        QCOMPARE(dialog->requestCountText(), expected);
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("failLabel"))->text(),
                 QStringLiteral("A network operation has failed: Mod download"));
        delete dialog;
    }

    // The job's name holds an instance's name from a pack or a project's from a platform.
    void jobNameShowsAsWritten_data()
    {
        QTest::addColumn<QString>("jobName");
        QTest::newRow("markup") << "Libraries for instance <b>Bold</b> <i>Pack</i>";
        QTest::newRow("link") << "Mod <a href=\"https://evil.example\">Sodium</a>";
        // Rendered as rich text this would read "Fish & Chips", so the row catches a label that
        // decodes entities even when no tag is present.
        QTest::newRow("entity") << "Fish &amp; Chips";
        QTest::newRow("image") << "<img src=\"/etc/hostname\">Pack";
    }
    void jobNameShowsAsWritten()
    {
        QFETCH(QString, jobName);
        NetworkJobFailedDialog dialog(jobName, 3, 4, 3);
        // The dialog lives on the stack here, so Qt must not delete it on close; the other tests
        // allocate theirs with new and delete it themselves.
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY2(ShownText::anyContains(ShownText::texts(&dialog), QStringLiteral("A network operation has failed: ") + jobName),
                 qPrintable(ShownText::texts(&dialog).join(QLatin1Char('|'))));
        QCOMPARE(ShownText::links(&dialog), QStringList());
    }

    void copyUrlCopiesTheSelectedRows()
    {
        auto* dialog = new NetworkJobFailedDialog(QStringLiteral("job"), 3, 4, 3);
        dialog->addFailedRequest(QUrl(QStringLiteral("https://a.example/1")), QStringLiteral("timeout"));
        dialog->addFailedRequest(QUrl(QStringLiteral("https://a.example/2")), QStringLiteral("refused"));
        dialog->addFailedRequest(QUrl(QStringLiteral("https://a.example/3")), QStringLiteral("reset"));
        auto* table = dialog->findChild<QTreeWidget*>(QStringLiteral("detailsTable"));
        // Adding rows selects the first one and leaves it selected as more arrive, so there is
        // something to copy before the user clicks anything.
        QCOMPARE(table->selectedItems().size(), 1);
        QCOMPARE(table->currentItem()->text(0), QStringLiteral("https://a.example/1"));

        QApplication::clipboard()->setText(QStringLiteral("before"));
        // Clearing the selection leaves the current item in place, so this also shows that
        // copyUrl() goes by the selected rows. With none selected the clipboard keeps its old
        // content.
        table->clearSelection();
        dialog->copyUrl();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));

        table->selectAll();
        dialog->show();
        // The window has to be on screen before the key press: a widget in a hidden window cannot
        // hold the keyboard focus that the copy shortcut relies on.
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        UiShots::save(dialog, QStringLiteral("NetworkJobFailedDialog"));
        table->setFocus();
        QTest::keySequence(table, QKeySequence::Copy);
        // One URL per line in row order, without the error texts and without a trailing newline.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("https://a.example/1\nhttps://a.example/2\nhttps://a.example/3"));
        delete dialog;
    }

    void retryPromptOpensTheDialog_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("expectedRetry");
        // The cast to int is needed because the streamed type must match the column's declared
        // type, and the enum is not an int to QtTest.
        QTest::newRow("retry") << int(QDialogButtonBox::Retry) << true;
        QTest::newRow("abort") << int(QDialogButtonBox::Abort) << false;
    }
    void retryPromptOpensTheDialog()
    {
        QFETCH(int, button);
        QFETCH(bool, expectedRetry);
        DialogAnswers answers;
        QString countText;
        answers.queue([&](QDialog* dialog) {
            // The cast is unchecked and relies on askToRetry() opening this dialog type; the class
            // name is compared at the end of the test.
            countText = static_cast<NetworkJobFailedDialog*>(dialog)->requestCountText();
            // Clicking the real button exercises the dialog's own wiring. click() runs the
            // connected slots before it returns, so result() already holds the outcome when the
            // handler passes it back.
            dialog->findChild<QDialogButtonBox*>(QStringLiteral("dialogButtonBox"))
                ->button(QDialogButtonBox::StandardButton(button))
                ->click();
            return dialog->result();
        });
        NetJob::RetryQuestion question;
        question.jobName = QStringLiteral("job");
        question.attempts = 3;
        // The finished count serves as the total and includes the failure: 2 finished with 1
        // failed gives "Out of 2 requests, only 1 succeeded". Exactly half failing thus already
        // counts as many.
        question.finishedRequests = 2;
        question.failedRequests = 1;
        question.failed.append({QUrl(QStringLiteral("https://a.example/x")), QStringLiteral("boom")});
        QList<bool> replies;
        NetworkJobFailedDialog::askToRetry(question, [&](bool retry) { replies.append(retry); });
        // Waits with the event loop running, so the reply may come either during askToRetry() or
        // later. Collecting replies in a list keeps "no reply yet" apart from a reply of false.
        QTRY_COMPARE(replies.size(), 1);
        QCOMPARE(replies.first(), expectedRetry);
        QCOMPARE(countText, QStringLiteral("Out of 2 requests, only 1 succeeded after 3 attempts"));
        QCOMPARE(answers.seen().first().className, QStringLiteral("NetworkJobFailedDialog"));
    }
};

// Widgets need a QApplication, which this main() creates. The moc output is included below because
// the Q_OBJECT class is defined in a source file, and it has to come after the class definition.
QTEST_MAIN(MessageBoxesTest)
#include "tst_MessageBoxes.moc"
