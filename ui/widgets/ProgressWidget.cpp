/*
 * Mirrors one task's status, progress and outcome in a label and a bar. watch() only connects;
 * start() also queues the task's start, and exec() does the same but waits in a nested event loop
 * until the task finishes. The label may be absent, so the handlers check for it.
 */
#include "ProgressWidget.h"

#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "dialogs/ProgressDialog.h"

ProgressWidget::ProgressWidget(QWidget* parent, bool createStatusLabel) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    if (createStatusLabel) {
        m_label = new QLabel(this);
        m_label->setTextFormat(Qt::PlainText);  // statuses and failures name files, packs and instances
        m_label->setWordWrap(true);
        layout->addWidget(m_label);
    }
    m_bar = new QProgressBar(this);
    m_bar->setMinimum(0);
    m_bar->setMaximum(100);
    layout->addWidget(m_bar);
    setLayout(layout);
}

void ProgressWidget::watch(Task* task)
{
    if (!task)
        return;
    // Without this the earlier task would go on writing to the label and bar, and its destruction
    // would clear m_task while it points to the new one. Watching the same task twice also leaves
    // no doubled connections.
    if (m_task)
        disconnect(m_task, nullptr, this, nullptr);
    m_task = task;
    connect(task, &Task::finished, this, &ProgressWidget::handleTaskFinish);
    connect(task, &Task::status, this, &ProgressWidget::handleTaskStatus);
    connect(task, &Task::progress, this, &ProgressWidget::handleTaskProgress);
    connect(task, &QObject::destroyed, this, &ProgressWidget::taskDestroyed);
    if (task->isRunning())
        show();
    else
        connect(task, &Task::started, this, &ProgressWidget::show);
}

void ProgressWidget::start(Task* task)
{
    watch(task);
    if (task && !task->isRunning())
        QMetaObject::invokeMethod(task, "start", Qt::QueuedConnection);
}

bool ProgressWidget::exec(Task::Ptr task)
{
    if (!task)
        return false;
    QEventLoop loop;
    connect(task.get(), &Task::finished, &loop, &QEventLoop::quit);
    watch(task.get());
    if (!task->isRunning())
        QMetaObject::invokeMethod(task.get(), "start", Qt::QueuedConnection);
    // A task that has already finished sends no further signal to end the loop, so the loop is
    // entered only while one is still to come. Other events are processed during the wait.
    if (!task->isFinished())
        loop.exec();
    return task->wasSuccessful();
}

void ProgressWidget::show()
{
    setHidden(false);
}

void ProgressWidget::hide()
{
    setHidden(true);
}

void ProgressWidget::handleTaskFinish()
{
    // A failure's reason replaces the last status; after a success that status stays.
    if (m_task && !m_task->wasSuccessful() && m_label)
        m_label->setText(m_task->failReason());
    if (m_hideIfInactive)
        hide();
}

void ProgressWidget::handleTaskStatus(const QString& status)
{
    if (m_label)
        m_label->setText(status);
}

void ProgressWidget::handleTaskProgress(qint64 current, qint64 total)
{
    ProgressDialog::setScaledProgress(m_bar, current, total);
}

void ProgressWidget::taskDestroyed()
{
    m_task = nullptr;
}
