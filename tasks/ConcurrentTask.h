#pragma once

#include <QHash>
#include <QQueue>
#include <QSet>
#include <QUuid>

#include "Task.h"

// Runs queued sub-tasks, at most a fixed number at once, and reports them as one task.
// Succeeds when every sub-task ended without failure; fails with the collected reasons
// otherwise. Every sub-task start and every scheduling step is a queued call, so no
// bookkeeping re-enters another (a subclass may start one at once from outside them).
// Holds its sub-tasks until they have ended.
class ConcurrentTask : public Task {
    Q_OBJECT
public:
    using Ptr = shared_qobject_ptr<ConcurrentTask>;

    // Every sub-task counts for this many units of progress, a running one for the share it reported.
    static constexpr qint64 kStepUnits = 1000;

    explicit ConcurrentTask(const QString& name = QString(), int maxConcurrent = 6);

    bool isMultiStep() const override { return totalSize() > 1; }
    bool canAbort() const override { return true; }
    QList<TaskStepProgress::Ptr> getStepProgress() const override;

    void addTask(Task::Ptr task);

    // Limits values below 1 to 1: a composite that may run nothing would never end. Raised while it
    // runs, queued sub-tasks start in the new slots.
    void setMaxConcurrent(int maxConcurrent);
    int maxConcurrent() const { return m_totalMaxSize; }

public Q_SLOTS:
    bool abort() override;
    // Makes a composite that is not running reusable: drops every sub-task and record.
    void clear();

protected Q_SLOTS:
    void executeTask() override;

    virtual void executeNextSubTask();

    void subTaskSucceeded(Task::Ptr task);
    virtual void subTaskFailed(Task::Ptr task, const QString& msg);
    void subTaskFinished(Task::Ptr task, TaskStepState state);
    void subTaskStatus(Task::Ptr task, const QString& msg);
    void subTaskDetails(Task::Ptr task, const QString& msg);
    void subTaskProgress(Task::Ptr task, qint64 current, qint64 total);

protected:
    virtual void updateState();
    // The ended sub-tasks and the reported share of the running ones, so that the progress moves
    // while files arrive and not only when one ends.
    void reportStepProgress();
    // The running sub-tasks that count against the limit.
    virtual int busyCount() const { return int(m_doing.size()); }

    enum StartMode { StartQueued, StartNow };
    // StartNow only where no bookkeeping of this task is under way (not from a sub-task's end).
    void startSubTask(Task::Ptr task, StartMode mode = StartQueued);
    // Forgets a sub-task that is counted as running without recording an end for it.
    void dropRunningSubTask(Task* task);
    int totalSize() const { return static_cast<int>(m_queue.size() + m_doing.size() + m_done.size()); }

    QQueue<Task::Ptr> m_queue;
    QHash<Task*, Task::Ptr> m_doing;
    QHash<Task*, Task::Ptr> m_done;
    QHash<Task*, Task::Ptr> m_failed;
    QHash<Task*, Task::Ptr> m_succeeded;
    QHash<QUuid, TaskStepProgress::Ptr> m_taskProgress;
    int m_totalMaxSize;
    // Sub-tasks taken from the queue whose queued start has not run yet.
    QSet<Task*> m_awaitingStart;
    // Set while abort() asks the running sub-tasks to stop.
    bool m_aborting = false;
};
