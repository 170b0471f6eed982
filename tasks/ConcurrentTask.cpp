#include "ConcurrentTask.h"

#include <QPointer>
#include <algorithm>

ConcurrentTask::ConcurrentTask(const QString& name, int maxConcurrent) : Task(true), m_totalMaxSize(std::max(1, maxConcurrent))
{
    setObjectName(name);
}

void ConcurrentTask::setMaxConcurrent(int maxConcurrent)
{
    const int added = std::max(1, maxConcurrent) - m_totalMaxSize;
    m_totalMaxSize = std::max(1, maxConcurrent);
    // A running task fills the new slots now, not only as its running sub-tasks end.
    if (isRunning()) {
        for (int i = 0; i < added; i++)
            QMetaObject::invokeMethod(
                this, [this] { executeNextSubTask(); }, Qt::QueuedConnection);
    }
}

QList<TaskStepProgress::Ptr> ConcurrentTask::getStepProgress() const
{
    return m_taskProgress.values();
}

void ConcurrentTask::addTask(Task::Ptr task)
{
    if (task)
        m_queue.enqueue(task);
}

void ConcurrentTask::executeTask()
{
    for (int i = 0; i < m_totalMaxSize; i++)
        QMetaObject::invokeMethod(
            this, [this] { executeNextSubTask(); }, Qt::QueuedConnection);
}

bool ConcurrentTask::abort()
{
    m_queue.clear();
    if (!isRunning())
        return true;

    // A sub-task whose start is still queued never ran: forget it instead of asking it to stop.
    const auto notStarted = m_awaitingStart;
    for (Task* task : notStarted)
        dropRunningSubTask(task);

    if (m_doing.isEmpty()) {
        emitAborted();
        return true;
    }

    bool allAborted = true;
    m_aborting = true;
    const auto running = m_doing.values();
    for (const auto& task : running) {
        // Its abort is ours, not a failure to record.
        disconnect(task.get(), &Task::aborted, this, nullptr);
        allAborted = task->abort() && allAborted;
    }
    m_aborting = false;

    if (!isRunning())
        return allAborted;
    if (allAborted)
        emitAborted();
    else
        emitFailed(tr("Failed to abort all running tasks."));
    return allAborted;
}

void ConcurrentTask::clear()
{
    m_queue.clear();
    m_done.clear();
    m_failed.clear();
    m_taskProgress.clear();
    if (!isRunning()) {
        // Sub-tasks left over from an aborted run would otherwise count as running for ever.
        const auto leftOver = m_doing.keys();
        for (Task* task : leftOver)
            dropRunningSubTask(task);
        m_succeeded.clear();
    }
    m_progress = 0;
}

void ConcurrentTask::dropRunningSubTask(Task* task)
{
    auto owned = m_doing.take(task);
    m_awaitingStart.remove(task);
    if (!owned)
        return;
    m_taskProgress.remove(owned->getUid());
    disconnect(owned.get(), nullptr, this, nullptr);
}

void ConcurrentTask::executeNextSubTask()
{
    if (!isRunning())
        return;
    if (busyCount() >= m_totalMaxSize)
        return;
    if (!m_queue.isEmpty()) {
        startSubTask(m_queue.dequeue());
        return;
    }
    if (!m_doing.isEmpty())
        return;

    if (m_failed.isEmpty()) {
        emitSucceeded();
    } else if (m_failed.size() == 1) {
        const QString reason = m_failed.begin().value()->failReason();
        emitFailed(reason.isEmpty() ? tr("Task failed") : reason);
    } else {
        QStringList reasons;
        for (const auto& task : std::as_const(m_failed)) {
            // Many subtasks failing alike (the pages of a list past its bound) say it once.
            const QString reason = task->failReason();
            if (!reason.isEmpty() && !reasons.contains(reason))
                reasons.append(reason);
        }
        if (reasons.isEmpty())
            emitFailed(tr("Multiple subtasks failed"));
        else
            emitFailed(tr("Multiple subtasks failed\n%1").arg(reasons.join(QStringLiteral("\n"))));
    }
}

void ConcurrentTask::startSubTask(Task::Ptr task, StartMode mode)
{
    Task* raw = task.get();
    const std::weak_ptr<Task> weak = task;
    auto lock = [weak] { return Task::Ptr(weak.lock()); };

    connect(raw, &Task::succeeded, this, [this, lock] { subTaskSucceeded(lock()); });
    connect(raw, &Task::failed, this, [this, lock](const QString& reason) { subTaskFailed(lock(), reason); });
    connect(raw, &Task::aborted, this, [this, lock] { subTaskFailed(lock(), QStringLiteral("Aborted")); });
    connect(raw, &Task::status, this, [this, lock](const QString& text) { subTaskStatus(lock(), text); });
    connect(raw, &Task::details, this, [this, lock](const QString& text) { subTaskDetails(lock(), text); });
    connect(raw, &Task::stepProgress, this, &ConcurrentTask::propagateStepProgress);
    connect(raw, &Task::progress, this, [this, lock](qint64 current, qint64 total) { subTaskProgress(lock(), current, total); });

    m_doing.insert(raw, task);
    m_taskProgress.insert(task->getUid(), std::make_shared<TaskStepProgress>(task->getUid()));
    updateState();

    if (mode == StartNow) {
        task->start();
        return;
    }
    m_awaitingStart.insert(raw);
    QPointer<ConcurrentTask> self(this);
    QMetaObject::invokeMethod(
        raw,
        [self, weak] {
            auto sub = weak.lock();
            if (!sub || !self || !self->m_awaitingStart.remove(sub.get()) || !self->isRunning())
                return;
            sub->start();
        },
        Qt::QueuedConnection);
}

void ConcurrentTask::subTaskSucceeded(Task::Ptr task)
{
    subTaskFinished(task, TaskStepState::Succeeded);
}

void ConcurrentTask::subTaskFailed(Task::Ptr task, const QString& msg)
{
    Q_UNUSED(msg)
    subTaskFinished(task, TaskStepState::Failed);
}

void ConcurrentTask::subTaskFinished(Task::Ptr task, TaskStepState state)
{
    if (!task || !m_doing.contains(task.get()))
        return;
    Task* raw = task.get();

    m_done.insert(raw, task);
    if (state == TaskStepState::Succeeded) {
        m_succeeded.insert(raw, task);
        m_failed.remove(raw);
    } else {
        m_failed.insert(raw, task);
        m_succeeded.remove(raw);
    }
    m_doing.remove(raw);
    m_awaitingStart.remove(raw);

    TaskStepProgress record(task->getUid());
    if (auto stored = m_taskProgress.take(task->getUid()))
        record = *stored;
    record.state = state;

    disconnect(raw, nullptr, this, nullptr);

    Q_EMIT stepProgress(record);
    updateState();
    QMetaObject::invokeMethod(
        this, [this] { executeNextSubTask(); }, Qt::QueuedConnection);
}

void ConcurrentTask::subTaskStatus(Task::Ptr task, const QString& msg)
{
    if (!task)
        return;
    auto record = m_taskProgress.value(task->getUid());
    if (!record)
        return;
    record->status = msg;
    record->state = TaskStepState::Running;
    Q_EMIT stepProgress(*record);
    if (totalSize() == 1)
        setStatus(msg);
}

void ConcurrentTask::subTaskDetails(Task::Ptr task, const QString& msg)
{
    if (!task)
        return;
    auto record = m_taskProgress.value(task->getUid());
    if (!record)
        return;
    record->details = msg;
    record->state = TaskStepState::Running;
    Q_EMIT stepProgress(*record);
    if (totalSize() == 1)
        setDetails(msg);
}

void ConcurrentTask::subTaskProgress(Task::Ptr task, qint64 current, qint64 total)
{
    if (!task)
        return;
    auto record = m_taskProgress.value(task->getUid());
    if (!record)
        return;
    record->update(current, total);
    Q_EMIT stepProgress(*record);
    updateState();
    if (totalSize() == 1)
        setProgress(record->current, record->total);
}

void ConcurrentTask::updateState()
{
    const int total = totalSize();
    if (total <= 1) {
        QString text = tr("Please wait...");
        if (!m_queue.isEmpty())
            text = tr("Waiting for a task to start...");
        else if (!m_doing.isEmpty())
            text = tr("Executing 1 task:");
        else if (!m_done.isEmpty())
            text = tr("Task finished.");
        setStatus(text);
        return;
    }
    reportStepProgress();
    setStatus(tr("Executing %1 task(s) (%2 out of %3 are done)").arg(m_doing.size()).arg(m_done.size()).arg(total));
}

void ConcurrentTask::reportStepProgress()
{
    qint64 current = qint64(m_done.size()) * kStepUnits;
    for (const auto& record : std::as_const(m_taskProgress)) {
        if (record->isDone() || record->total <= 0 || record->current <= 0)
            continue;
        const double share = std::min(1.0, double(record->current) / double(record->total));
        current += qint64(share * double(kStepUnits));
    }
    setProgress(current, qint64(totalSize()) * kStepUnits);
}
