/*
 * Shows questions and notices as message boxes over the active window: ask waits for the answer
 * and deletes its box, while inform only shows one and returns.
 */
#include "MessageBoxUserPrompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

#include "dialogs/CustomMessageBox.h"
#include "dialogs/DialogRunner.h"

UserPrompt::Answer MessageBoxUserPrompt::ask(const Question& question)
{
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (question.offerCancel)
        buttons |= QMessageBox::Cancel;
    QMessageBox* box = CustomMessageBox::selectable(QApplication::activeWindow(), question.title, question.text, QMessageBox::Warning,
                                                    buttons, QMessageBox::No);
    if (question.richText)
        box->setTextFormat(Qt::RichText);
    // An empty text keeps the button's standard label.
    if (!question.yesText.isEmpty())
        box->button(QMessageBox::Yes)->setText(question.yesText);
    if (!question.noText.isEmpty())
        box->button(QMessageBox::No)->setText(question.noText);
    const int answer = DialogRunner::exec(box);
    delete box;
    if (answer == QMessageBox::Yes)
        return Answer::Yes;
    // Without an offered Cancel, any result other than Yes counts as No, so such callers never get
    // Cancel.
    if (answer == QMessageBox::No || !question.offerCancel)
        return Answer::No;
    return Answer::Cancel;
}

void MessageBoxUserPrompt::inform(const QString& title, const QString& text)
{
    QMessageBox* box = CustomMessageBox::selectable(QApplication::activeWindow(), title, text, QMessageBox::Information);
    // Nobody waits for this box, so it deletes itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

void MessageBoxUserPrompt::installForProgram()
{
    // Static, so that the installed pointer stays valid after this function returns.
    static MessageBoxUserPrompt prompt;
    UserPrompt::install(&prompt);
}
