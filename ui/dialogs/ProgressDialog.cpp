#include "ProgressDialog.h"

#include <QCloseEvent>
#include <QDebug>
#include <QKeyEvent>
#include <QProgressBar>
#include <algorithm>
#include <climits>

#include "ui_ProgressDialog.h"
#include "widgets/SubTaskProgressBar.h"
#include "widgets/WindowTitleBar.h"

ProgressDialog::ProgressDialog(QWidget* parent) : QDialog(parent), ui(new Ui::ProgressDialog)
{
    ui->setupUi(this);
    ui->taskProgressScrollArea->setHidden(true);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setAttribute(Qt::WA_QuitOnClose, true);
    changeProgress(0, 100);
    updateSize(true);
    setSkipButton(false);
    WindowTitleBar::applyTo(this, false);
    resize(974, 725);
}

ProgressDialog::~ProgressDialog()
{
    for (const auto& connection : std::as_const(m_taskConnections))
        disconnect(connection);
    delete ui;
}

void ProgressDialog::setSkipButton(bool present, const QString& label)
{
    ui->skipButton->setAutoDefault(false);
    ui->skipButton->setDefault(false);
    ui->skipButton->setFocusPolicy(Qt::ClickFocus);
    ui->skipButton->setEnabled(present);
    ui->skipButton->setVisible(present);
    ui->skipButton->setText(label);
    updateSize();
}

void ProgressDialog::on_skipButton_clicked(bool checked)
{
    Q_UNUSED(checked)
    if (ui->skipButton->isEnabled() && m_task && m_task->isRunning())
        m_task->abort();
}

void ProgressDialog::updateSize(bool recenterParent)
{
    const QPoint oldPos = pos();
    const QSize oldSize = size();
    const int spacing = ui->verticalLayout->spacing();
    int height =
        ui->globalStatusDetailsLabel->minimumSize().height() + spacing * 2 + ui->globalProgressBar->minimumSize().height() + spacing;
    if (!ui->taskProgressScrollArea->isHidden())
        height += ui->taskProgressScrollArea->minimumSizeHint().height() + spacing;
    if (!ui->skipButton->isHidden())
        height += ui->skipButton->height() + spacing;
    setMinimumSize(480, std::max(height, 60));
    adjustSize();

    const QSize newSize = size();
    if (parentWidget() && recenterParent) {
        const QRect parentGeometry = parentWidget()->geometry();
        move(std::max(0, parentGeometry.x() + (parentGeometry.width() - newSize.width()) / 2),
             std::max(0, parentGeometry.y() + (parentGeometry.height() - newSize.height()) / 2));
        return;
    }
    if (newSize == oldSize)
        return;
    move(std::max(0, oldPos.x() + (oldSize.width() - newSize.width()) / 2),
         std::max(0, oldPos.y() + (oldSize.height() - newSize.height()) / 2));
}

int ProgressDialog::execWithTask(Task* task)
{
    m_task = task;
    if (!task) {
        // Nothing ran, so nothing succeeded.
        qDebug() << "Programmer error: Progress dialog created with null task.";
        return 0;
    }
    if (task->isFinished())
        return task->wasSuccessful() ? 1 : 0;

    m_taskConnections.append(connect(task, &Task::started, this, &ProgressDialog::onTaskStarted));
    m_taskConnections.append(connect(task, &Task::failed, this, &ProgressDialog::onTaskFailed));
    m_taskConnections.append(connect(task, &Task::succeeded, this, &ProgressDialog::onTaskSucceeded));
    m_taskConnections.append(connect(task, &Task::status, this, &ProgressDialog::changeStatus));
    m_taskConnections.append(connect(task, &Task::details, this, &ProgressDialog::changeStatus));
    m_taskConnections.append(connect(task, &Task::stepProgress, this, &ProgressDialog::changeStepProgress));
    m_taskConnections.append(connect(task, &Task::progress, this, &ProgressDialog::changeProgress));
    m_taskConnections.append(connect(task, &Task::aborted, this, &QDialog::hide));
    m_taskConnections.append(connect(task, &Task::abortStatusChanged, ui->skipButton, &QPushButton::setEnabled));
    m_taskConnections.append(connect(task, &Task::abortButtonTextChanged, ui->skipButton, &QPushButton::setText));

    m_isMultiStep = task->isMultiStep();
    ui->taskProgressScrollArea->setHidden(!m_isMultiStep);
    updateSize();

    if (task->isRunning()) {
        changeStatus(QString());
        changeProgress(task->getProgress(), task->getTotalProgress());
    } else {
        QMetaObject::invokeMethod(task, &Task::start, Qt::QueuedConnection);
    }
    return exec() == QDialog::Accepted ? 1 : 0;
}

void ProgressDialog::onTaskStarted()
{
}

void ProgressDialog::onTaskFailed(QString failure)
{
    Q_UNUSED(failure)
    reject();
    hide();
}

void ProgressDialog::onTaskSucceeded()
{
    accept();
    hide();
}

void ProgressDialog::changeStatus(const QString& status)
{
    Q_UNUSED(status)
    // Composite tasks repeat their texts for every step; only a change needs a new layout.
    if (ui->globalStatusLabel->text() == m_task->getStatus() && ui->globalStatusDetailsLabel->text() == m_task->getDetails())
        return;
    ui->globalStatusLabel->setText(m_task->getStatus());
    ui->globalStatusLabel->adjustSize();
    ui->globalStatusDetailsLabel->setText(m_task->getDetails());
    ui->globalStatusDetailsLabel->adjustSize();
    updateSize();
}

void ProgressDialog::setScaledProgress(QProgressBar* bar, qint64 current, qint64 total)
{
    // Byte counts of big downloads pass 2^31; the bar only holds ints.
    if (total > INT_MAX || current > INT_MAX) {
        const double scale = double(INT_MAX) / double(std::max(total, current));
        bar->setMaximum(int(double(total) * scale));
        bar->setValue(int(double(std::max<qint64>(current, 0)) * scale));
        return;
    }
    bar->setMaximum(int(total));
    bar->setValue(int(current));
}

void ProgressDialog::changeProgress(qint64 current, qint64 total)
{
    setScaledProgress(ui->globalProgressBar, current, total);
}

void ProgressDialog::changeStepProgress(const TaskStepProgress& task_progress)
{
    m_isMultiStep = true;
    if (ui->taskProgressScrollArea->isHidden()) {
        ui->taskProgressScrollArea->setHidden(false);
        updateSize();
    }
    SubTaskProgressBar* row = m_taskProgress.value(task_progress.uid);
    // Finished rows go away rather than hide: a task of thousands of steps would otherwise keep
    // thousands of hidden widgets in the layout. A later record of the same step makes a new row.
    if (task_progress.isDone()) {
        if (row) {
            m_taskProgress.remove(task_progress.uid);
            ui->taskProgressLayout->removeWidget(row);
            row->hide();
            row->deleteLater();
        }
        return;
    }
    if (!row) {
        row = new SubTaskProgressBar(this);
        m_taskProgress.insert(task_progress.uid, row);
        ui->taskProgressLayout->addWidget(row);
        row->show();
    }
    if (task_progress.total > 0) {
        row->setRange(0, INT_MAX);
        const double scaled = double(task_progress.current) / double(task_progress.total) * double(INT_MAX);
        if (scaled >= double(INT_MIN) && scaled <= double(INT_MAX))
            row->setValue(int(scaled));
    } else {
        row->setRange(0, 0);
    }
    row->setStatus(task_progress.status);
    row->setDetails(task_progress.details);
}

void ProgressDialog::keyPressEvent(QKeyEvent* event)
{
    if (!ui->skipButton->isHidden()) {
        if (event->key() == Qt::Key_Escape) {
            if (ui->skipButton->isEnabled() && m_task && m_task->isRunning())
                m_task->abort();
            return;
        }
        if (event->key() == Qt::Key_Tab) {
            ui->skipButton->setFocusPolicy(Qt::StrongFocus);
            ui->skipButton->setFocus(Qt::OtherFocusReason);
            ui->skipButton->setAutoDefault(true);
            ui->skipButton->setDefault(true);
            return;
        }
    } else if (event->key() == Qt::Key_Escape && m_task && m_task->isRunning()) {
        // Without an abort button the task cannot be stopped, so the dialog cannot go either.
        return;
    }
    QDialog::keyPressEvent(event);
}

void ProgressDialog::closeEvent(QCloseEvent* event)
{
    if (m_task && m_task->isRunning()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
