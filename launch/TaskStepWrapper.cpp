#include "TaskStepWrapper.h"

TaskStepWrapper::TaskStepWrapper(LaunchTask* parent, Task::Ptr task) : LaunchStep(parent), m_task(std::move(task))
{
}

void TaskStepWrapper::executeTask()
{
    if (!m_task) {
        emitSucceeded();
        return;
    }
    if (m_task->isFinished()) {
        onTaskFinished();
        return;
    }
    connect(m_task.get(), &Task::finished, this, &TaskStepWrapper::onTaskFinished);
    connect(m_task.get(), &Task::abortStatusChanged, this, &Task::setAbortable);
    propagateFromOther(m_task.get());
    if (!m_task->isRunning())
        m_task->start();
}

void TaskStepWrapper::onTaskFinished()
{
    if (!isRunning())
        return;
    finishLike(*m_task, m_abortRequested, tr("Task aborted."));
}

bool TaskStepWrapper::canAbort() const
{
    return m_task && m_task->canAbort();
}

bool TaskStepWrapper::abort()
{
    if (!isRunning() || !m_task || !m_task->canAbort())
        return false;
    m_abortRequested = true;
    return m_task->abort();
}
