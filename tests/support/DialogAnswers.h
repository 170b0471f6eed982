#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <functional>

#include "dialogs/DialogRunner.h"

// Answers the boxes that wait for the user, in the order they come, for as long as it lives.
// Each answer is a function that gets the dialog (to tick boxes, fill fields, click a button)
// and returns the result code; answerButton() makes the usual one for a message box. Boxes
// beyond the queued answers are rejected (Escape), and every box seen is recorded.
class DialogAnswers {
public:
    using Answer = std::function<int(QDialog*)>;

    struct Seen {
        QString title;
        QString text;
        QString className;
        Qt::TextFormat format = Qt::AutoText;  // a message box's text format
    };

    DialogAnswers()
    {
        m_previous = DialogRunner::setAnswerer([this](QDialog* dialog) { return answer(dialog); });
    }
    ~DialogAnswers() { DialogRunner::setAnswerer(std::move(m_previous)); }
    DialogAnswers(const DialogAnswers&) = delete;
    DialogAnswers& operator=(const DialogAnswers&) = delete;

    void queue(Answer answer) { m_answers.append(std::move(answer)); }
    // Clicks that standard button of a message box, as the user would.
    void queueButton(QMessageBox::StandardButton button) { queue(answerButton(button)); }

    static Answer answerButton(QMessageBox::StandardButton button)
    {
        return [button](QDialog* dialog) -> int {
            if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
                if (QAbstractButton* clicked = box->button(button)) {
                    clicked->click();
                    return box->result();
                }
            }
            return int(button);
        };
    }

    // Picks these paths in a file chooser and accepts it; several files must share one folder.
    static Answer chooseFiles(const QStringList& paths)
    {
        return [paths](QDialog* dialog) -> int {
            auto* chooser = qobject_cast<QFileDialog*>(dialog);
            if (!chooser || paths.isEmpty())
                return QDialog::Rejected;
            chooser->setDirectory(QFileInfo(paths.first()).absolutePath());
            if (paths.size() == 1) {
                chooser->selectFile(QFileInfo(paths.first()).fileName());
            } else {
                QStringList quoted;
                for (const QString& path : paths)
                    quoted.append(QLatin1Char('"') + QFileInfo(path).fileName() + QLatin1Char('"'));
                chooser->selectFile(quoted.join(QLatin1Char(' ')));
            }
            return QDialog::Accepted;
        };
    }
    void queueFiles(const QStringList& paths) { queue(chooseFiles(paths)); }

    const QList<Seen>& seen() const { return m_seen; }
    int pending() const { return int(m_answers.size()); }

private:
    int answer(QDialog* dialog)
    {
        Seen record{dialog->windowTitle(), QString(), QString::fromLatin1(dialog->metaObject()->className())};
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            record.text = box->text();
            record.format = box->textFormat();
        }
        m_seen.append(record);
        if (m_answers.isEmpty()) {
            if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
                QAbstractButton* escape = box->escapeButton();
                for (auto button : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Close, QMessageBox::Abort, QMessageBox::Ok}) {
                    if (!escape)
                        escape = box->button(button);
                }
                if (escape) {
                    escape->click();
                    return box->result();
                }
            }
            dialog->reject();
            return QDialog::Rejected;
        }
        return m_answers.takeFirst()(dialog);
    }

    QList<Answer> m_answers;
    QList<Seen> m_seen;
    DialogRunner::Answerer m_previous;
};
