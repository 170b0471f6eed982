#pragma once

#include <QObject>
#include <QStringList>

#include "Task.h"

// Tasks driven by the test itself, and a log of the signals a task sends.
namespace TestTasks {

// Does on start what it is told and otherwise waits for the test to end it.
class ManualTask : public Task {
public:
    enum class OnStart { Wait, Succeed, Fail, Abort };

    explicit ManualTask(OnStart onStart = OnStart::Wait, const QString& reason = QString(), bool showDebug = true)
        : Task(showDebug), m_onStart(onStart), m_reason(reason)
    {
    }

    int executions = 0;

    void succeed() { emitSucceeded(); }
    void fail(const QString& reason) { emitFailed(reason); }
    void abortSelf() { emitAborted(); }

protected:
    void executeTask() override
    {
        executions++;
        switch (m_onStart) {
            case OnStart::Succeed:
                emitSucceeded();
                break;
            case OnStart::Fail:
                emitFailed(m_reason);
                break;
            case OnStart::Abort:
                emitAborted();
                break;
            case OnStart::Wait:
                break;
        }
    }

private:
    OnStart m_onStart;
    QString m_reason;
};

// A manual task that does not log its own progress: quiet sub-tasks keep the output of the
// larger tests readable.
inline shared_qobject_ptr<ManualTask> manual(ManualTask::OnStart onStart = ManualTask::OnStart::Wait, const QString& reason = QString())
{
    return makeShared<ManualTask>(onStart, reason, false);
}

// Accepts an abort but reports it as a failure, as some tasks do.
class FailOnAbortTask : public ManualTask {
public:
    bool abort() override
    {
        if (isRunning())
            emitFailed(QStringLiteral("stopped by request"));
        return true;
    }
};

// Accepts an abort but ends only later, the way a network request does.
class LateAbortTask : public ManualTask {
public:
    bool abort() override
    {
        abortRequested = true;
        return true;
    }
    bool abortRequested = false;
};

// Every signal of a task, by name, in the order it came.
class SignalLog : public QObject {
public:
    explicit SignalLog(Task* task)
    {
        connect(task, &Task::started, this, [this] { events << QStringLiteral("started"); });
        connect(task, &Task::succeeded, this, [this] { events << QStringLiteral("succeeded"); });
        connect(task, &Task::failed, this, [this](const QString&) { events << QStringLiteral("failed"); });
        connect(task, &Task::aborted, this, [this] { events << QStringLiteral("aborted"); });
        connect(task, &Task::finished, this, [this] { events << QStringLiteral("finished"); });
        connect(task, &Task::status, this, [this](const QString& text) { statuses << text; });
    }

    int count(const QString& name) const { return static_cast<int>(events.count(name)); }

    QStringList events;
    QStringList statuses;
};

}  // namespace TestTasks
