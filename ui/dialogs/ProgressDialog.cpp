#include "ProgressDialog.h"

#include <QCloseEvent>
#include <QDebug>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <algorithm>
#include <climits>

namespace {
// About one frame: changes closer together than this are drawn together.
constexpr int kRefreshIntervalMs = 16;
// Drawing many step rows lays out their word-wrapped texts again and can take milliseconds, and the
// layout and paint it causes take about as long again. The next drawing waits this many times as
// long as the last one took, so the window keeps to a small share of the thread the task runs on.
constexpr qint64 kRefreshCostFactor = 16;
constexpr qint64 kMaxRefreshIntervalMs = 100;
// Hidden rows kept for reuse once fewer steps run; more are deleted.
constexpr int kSpareRows = 16;
// Set on a window whose close the user confirmed while a task ran: every dialog running a task
// over it stops its task without asking again.
constexpr char kCloseConfirmed[] = "tarvelCloseWhenTasksEnd";
}  // namespace

#include "CustomMessageBox.h"
#include "DialogRunner.h"
#include "ui_ProgressDialog.h"
#include "widgets/SubTaskProgressBar.h"
#include "widgets/WindowCenterFilter.h"
#include "widgets/WindowTitleBar.h"

ProgressDialog::ProgressDialog(QWidget* parent) : QDialog(parent), ui(new Ui::ProgressDialog)
{
    ui->setupUi(this);
    // Tasks name files, packs and instances in their texts.
    ui->globalStatusLabel->setTextFormat(Qt::PlainText);
    ui->globalStatusDetailsLabel->setTextFormat(Qt::PlainText);
    // The form's sample texts are for the designer: until the task says something, nothing is shown.
    ui->globalStatusLabel->clear();
    ui->globalStatusDetailsLabel->clear();
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(kRefreshIntervalMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &ProgressDialog::refresh);
    ui->taskProgressScrollArea->setHidden(true);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setAttribute(Qt::WA_QuitOnClose, true);
    setScaledProgress(ui->globalProgressBar, 0, 100);
    updateSize(true);
    setSkipButton(false);
    WindowTitleBar::applyTo(this, false);
    // The title bar takes room of its own: the dialog opens at what its lines and that bar need.
    updateSize();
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
    m_skipPresent = present;
    ui->skipButton->setText(label.isEmpty() ? tr("Abort") : label);
    refreshAbortable();
    updateSize();
}

void ProgressDialog::on_skipButton_clicked(bool checked)
{
    Q_UNUSED(checked)
    abortIfItCanStop();
}

void ProgressDialog::abortIfItCanStop()
{
    if (m_task && m_task->isRunning() && m_task->canAbort())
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
    // Never less than the whole layout needs, the title bar and margins included: a window made
    // smaller than that lays the step rows under Abort.
    const QSize needed = layout() ? layout()->totalMinimumSize() : QSize();
    setMinimumSize(QSize(480, std::max(height, 60)).expandedTo(needed));
    adjustSize();

    const QSize newSize = size();
    // The parent may be a page inside a window: the dialog goes over that window.
    if (recenterParent && WindowCenterFilter::placeOverOwner(this))
        return;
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
    // Offered exactly while the task can be stopped.
    m_taskConnections.append(connect(task, &Task::abortStatusChanged, this, &ProgressDialog::refreshAbortable));
    m_taskConnections.append(connect(task, &Task::abortButtonTextChanged, ui->skipButton, &QPushButton::setText));

    m_isMultiStep = task->isMultiStep();
    ui->taskProgressScrollArea->setHidden(!m_isMultiStep);
    updateSize();

    refreshAbortable();
    if (task->isRunning()) {
        changeStatus(QString());
        changeProgress(task->getProgress(), task->getTotalProgress());
        refresh();
    } else {
        const QPointer<Task> started(task);
        QMetaObject::invokeMethod(
            task,
            [this, started] {
                started->start();
                // What its first step allows, also when the task does not announce it.
                if (started && m_task == started)
                    refreshAbortable();
            },
            Qt::QueuedConnection);
    }
    // Closing the window it belongs to would hide this dialog with it and leave the task running
    // unseen, whichever road started the task: the window asks first.
    m_host = parentWidget() ? parentWidget()->window() : nullptr;
    if (m_host)
        m_host->installEventFilter(this);
    const int result = exec() == QDialog::Accepted ? 1 : 0;
    if (m_host) {
        m_host->removeEventFilter(this);
        if (m_closeHostWhenDone) {
            const QPointer<QWidget> host = m_host;
            QMetaObject::invokeMethod(
                host,
                [host] {
                    host->close();
                    if (host)
                        host->setProperty(kCloseConfirmed, QVariant());
                },
                Qt::QueuedConnection);
        }
    }
    return result;
}

bool ProgressDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Close || watched != m_host || !m_task || !m_task->isRunning())
        return QDialog::eventFilter(watched, event);
    event->ignore();
    if (m_closeHostWhenDone)
        return true;
    bool confirmed = m_host->property(kCloseConfirmed).toBool();
    if (!confirmed) {
        QMessageBox* box =
            CustomMessageBox::selectable(m_host, tr("A task is running"), tr("A task is still running. Cancel it and close the window?"),
                                         QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        confirmed = DialogRunner::exec(box) == QMessageBox::Yes;
        box->deleteLater();
    }
    if (!confirmed || !m_host)
        return true;
    // Once the task has ended the window closes; a task that cannot stop at this step ends in sight.
    m_closeHostWhenDone = true;
    m_host->setProperty(kCloseConfirmed, true);
    if (m_task && m_task->isRunning() && m_task->canAbort())
        m_task->abort();
    return true;
}

void ProgressDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Over the window it belongs to, at the size it opens with, rather than the screen's middle.
    if (!m_placed) {
        m_placed = true;
        WindowCenterFilter::placeOverOwner(this);
    }
}

void ProgressDialog::refreshAbortable()
{
    const bool canStop = m_task && m_task->isRunning() && m_task->canAbort();
    ui->skipButton->setEnabled(canStop);
    // Abort is offered whenever the task can stop, whoever opened the dialog; a caller's own button
    // stays in sight and is greyed while the task cannot stop.
    const bool shown = m_skipPresent || canStop;
    if (ui->skipButton->isHidden() == shown) {
        ui->skipButton->setVisible(shown);
        updateSize();
    }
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
    // Both texts are read now: the task may be gone by the time they are drawn.
    m_status = m_task->getStatus();
    m_details = m_task->getDetails();
    m_statusChanged = true;
    scheduleRefresh();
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
    m_progressCurrent = current;
    m_progressTotal = total;
    m_progressChanged = true;
    scheduleRefresh();
}

void ProgressDialog::changeStepProgress(const TaskStepProgress& task_progress)
{
    m_isMultiStep = true;
    m_stepsChanged = true;
    const bool known = m_steps.contains(task_progress.uid);
    if (task_progress.isDone()) {
        // A later record of the same step starts a new row at the end.
        if (known) {
            m_steps.remove(task_progress.uid);
            m_stepOrder.removeOne(task_progress.uid);
        }
    } else {
        if (!known)
            m_stepOrder.append(task_progress.uid);
        m_steps.insert(task_progress.uid, task_progress);
    }
    scheduleRefresh();
}

void ProgressDialog::scheduleRefresh()
{
    if (!m_refreshTimer.isActive())
        m_refreshTimer.start();
}

void ProgressDialog::refresh()
{
    m_refreshTimer.stop();
    QElapsedTimer cost;
    cost.start();
    if (m_progressChanged) {
        m_progressChanged = false;
        setScaledProgress(ui->globalProgressBar, m_progressCurrent, m_progressTotal);
    }
    if (m_stepsChanged) {
        m_stepsChanged = false;
        refreshSteps();
    }
    if (m_statusChanged) {
        m_statusChanged = false;
        refreshStatus();
    }
    const qint64 waitMs = (cost.nsecsElapsed() * kRefreshCostFactor + 999999) / 1000000;
    m_refreshTimer.setInterval(int(std::clamp<qint64>(waitMs, kRefreshIntervalMs, kMaxRefreshIntervalMs)));
}

void ProgressDialog::refreshStatus()
{
    // Composite tasks repeat their texts for every step; only a change needs a new layout.
    if (ui->globalStatusLabel->text() == m_status && ui->globalStatusDetailsLabel->text() == m_details)
        return;
    ui->globalStatusLabel->setText(m_status);
    ui->globalStatusLabel->adjustSize();
    ui->globalStatusDetailsLabel->setText(m_details);
    ui->globalStatusDetailsLabel->adjustSize();
    updateSize();
}

void ProgressDialog::refreshSteps()
{
    if (ui->taskProgressScrollArea->isHidden()) {
        ui->taskProgressScrollArea->setHidden(false);
        updateSize();
    }
    // Rows are handed out by position, so a step that ends lets the rows below move up as if its
    // own row had gone, while the widgets themselves are reused rather than made per step.
    m_taskProgress.clear();
    const int running = int(m_stepOrder.size());
    for (int i = 0; i < running; ++i) {
        const TaskStepProgress& step = m_steps[m_stepOrder.at(i)];
        if (i == int(m_rows.size())) {
            auto* row = new SubTaskProgressBar(this);
            m_rows.append(row);
            ui->taskProgressLayout->addWidget(row);
        }
        SubTaskProgressBar* row = m_rows.at(i);
        if (step.total > 0) {
            row->setRange(0, INT_MAX);
            const double scaled = double(step.current) / double(step.total) * double(INT_MAX);
            if (scaled >= double(INT_MIN) && scaled <= double(INT_MAX))
                row->setValue(int(scaled));
        } else {
            row->setRange(0, 0);
        }
        row->setStatus(step.status);
        row->setDetails(step.details);
        if (row->isHidden())
            row->show();
        m_taskProgress.insert(step.uid, row);
    }
    for (int i = running; i < int(m_rows.size()); ++i)
        if (!m_rows.at(i)->isHidden())
            m_rows.at(i)->hide();
    // A task that once ran thousands of steps at a time keeps only a few spare rows.
    while (int(m_rows.size()) > running + kSpareRows) {
        SubTaskProgressBar* spare = m_rows.takeLast();
        ui->taskProgressLayout->removeWidget(spare);
        spare->deleteLater();
    }
}

void ProgressDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape stops a task that can stop; the dialog itself goes only when its task has ended.
    if (event->key() == Qt::Key_Escape && (!ui->skipButton->isHidden() || (m_task && m_task->isRunning()))) {
        abortIfItCanStop();
        return;
    }
    if (event->key() == Qt::Key_Tab && !ui->skipButton->isHidden()) {
        ui->skipButton->setFocusPolicy(Qt::StrongFocus);
        ui->skipButton->setFocus(Qt::OtherFocusReason);
        ui->skipButton->setAutoDefault(true);
        ui->skipButton->setDefault(true);
        return;
    }
    QDialog::keyPressEvent(event);
}

void ProgressDialog::closeEvent(QCloseEvent* event)
{
    if (m_task && m_task->isRunning()) {
        event->ignore();
        abortIfItCanStop();
        return;
    }
    QDialog::closeEvent(event);
}
