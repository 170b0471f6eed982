#pragma once

#include <QList>
#include <QLoggingCategory>
#include <QMetaType>
#include <QObject>
#include <QRunnable>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <atomic>
#include <memory>

#include "QObjectPtr.h"

Q_DECLARE_LOGGING_CATEGORY(taskLogC)

enum class TaskStepState { Waiting = 0, Running = 1, Failed = 2, Succeeded = 3 };

// Progress of one step (one sub-task) of a composite task. Composites keep one per
// running sub-task and hand out copies through Task::stepProgress.
struct TaskStepProgress {
    using Ptr = std::shared_ptr<TaskStepProgress>;

    QUuid uid;
    qint64 current = 0;
    qint64 total = -1;
    qint64 oldCurrent = 0;
    qint64 oldTotal = -1;
    QString status;
    QString details;
    TaskStepState state = TaskStepState::Waiting;

    TaskStepProgress() : uid(QUuid::createUuid()) {}
    explicit TaskStepProgress(const QUuid& id) : uid(id) {}

    bool isDone() const { return state == TaskStepState::Failed || state == TaskStepState::Succeeded; }

    void update(qint64 newCurrent, qint64 newTotal)
    {
        oldCurrent = current;
        oldTotal = total;
        current = newCurrent;
        total = newTotal;
        state = TaskStepState::Running;
    }
};

Q_DECLARE_METATYPE(TaskStepProgress)

// The unit of asynchronous work. A run starts with start() and ends in exactly one of
// emitSucceeded, emitFailed or emitAborted, each followed by one finished signal.
// Held by Task::Ptr; whoever starts a task keeps it alive until it has finished.
class Task : public QObject, public QRunnable {
    Q_OBJECT
public:
    using Ptr = shared_qobject_ptr<Task>;

    enum class State { Inactive = 0, Running, Succeeded, Failed, AbortedByUser };
    Q_ENUM(State)

    explicit Task(bool showDebug = true);
    ~Task() override;

    virtual bool isMultiStep() const { return false; }
    virtual QStringList warnings() const { return m_warnings; }
    virtual bool canAbort() const { return m_canAbort; }
    virtual QList<TaskStepProgress::Ptr> getStepProgress() const { return {}; }

    void logWarning(const QString& line);
    QString describe() const;
    // Mirrors the other task's status, details, progress and step progress as this task's own.
    void propagateFromOther(Task* other);

    State getState() const { return m_state; }
    bool isRunning() const { return m_state == State::Running; }
    bool isFinished() const { return m_state == State::Succeeded || m_state == State::Failed || m_state == State::AbortedByUser; }
    bool wasSuccessful() const { return m_state == State::Succeeded; }
    QString failReason() const { return m_failReason; }
    QString getStatus() const { return m_status; }
    QString getDetails() const { return m_details; }
    qint64 getProgress() const { return m_progress; }
    qint64 getTotalProgress() const { return m_progressTotal; }
    QUuid getUid() const { return m_uid; }

Q_SIGNALS:
    void started();
    void progress(qint64 current, qint64 total);
    void finished();
    void succeeded();
    void aborted();
    void failed(QString reason);
    void status(QString status);
    void details(QString details);
    void warningLogged(QString warning);
    void stepProgress(const TaskStepProgress& taskProgress);
    void abortStatusChanged(bool canAbort);
    void abortButtonTextChanged(QString text);

public Q_SLOTS:
    void run() override;
    virtual void start();
    virtual bool abort();

    void setAbortable(bool canAbort);
    void setAbortButtonText(const QString& text);
    void setStatus(const QString& status);
    void setDetails(const QString& details);
    void setProgress(qint64 current, qint64 total);

protected:
    virtual void executeTask() = 0;
    // Ends this task the way the finished task it ran on its behalf ended: an abort counts as
    // this task's own only when it asked for it (abortRequested); otherwise it fails with
    // abortedElsewhere.
    void finishLike(const Task& other, bool abortRequested, const QString& abortedElsewhere);

protected Q_SLOTS:
    virtual void emitSucceeded();
    virtual void emitAborted();
    virtual void emitFailed(QString reason = QString());
    virtual void propagateStepProgress(const TaskStepProgress& taskProgress);

protected:
    // Read from other threads while a task runs on the pool (isRunning, isFinished).
    std::atomic<State> m_state{State::Inactive};
    QStringList m_warnings;
    QString m_failReason;
    QString m_status;
    QString m_details;
    // Byte counts of large files do not fit 32 bits.
    qint64 m_progress = 0;
    qint64 m_progressTotal = 100;
    bool m_showDebug = true;
    bool m_canAbort = false;
    QUuid m_uid;
};
