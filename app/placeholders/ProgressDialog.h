#pragma once

#include <QDebug>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "Task.h"

// Stand-in for the interface's progress dialog: a modal dialog with the task's status and a
// progress bar, closed by the task's end. The real dialog replaces this file.
class ProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit ProgressDialog(QWidget* parent = nullptr) : QDialog(parent)
    {
        auto* layout = new QVBoxLayout(this);
        m_status = new QLabel(this);
        m_bar = new QProgressBar(this);
        layout->addWidget(m_status);
        layout->addWidget(m_bar);
        setModal(true);
    }

    // Non-zero when the task succeeded.
    int execWithTask(Task* task)
    {
        if (!task) {
            qDebug() << "Programmer error: Progress dialog created with null task.";
            return 1;
        }
        if (task->isFinished())
            return task->wasSuccessful();
        connect(task, &Task::status, m_status, &QLabel::setText);
        connect(task, &Task::progress, this, [this](qint64 current, qint64 total) {
            m_bar->setMaximum(int(qMin<qint64>(total, INT_MAX)));
            m_bar->setValue(int(qMin<qint64>(current, INT_MAX)));
        });
        connect(task, &Task::succeeded, this, &QDialog::accept);
        connect(task, &Task::failed, this, [this] { reject(); });
        connect(task, &Task::aborted, this, [this] { reject(); });
        if (!task->isRunning())
            QMetaObject::invokeMethod(task, &Task::start, Qt::QueuedConnection);
        return exec();
    }

private:
    QLabel* m_status;
    QProgressBar* m_bar;
};
