#include "SequentialTask.h"

#include <QDebug>

SequentialTask::SequentialTask(const QString& name) : ConcurrentTask(name, 1)
{
}

void SequentialTask::subTaskFailed(Task::Ptr task, const QString& msg)
{
    qWarning() << msg;
    ConcurrentTask::subTaskFailed(task, msg);
    // During our own abort the sequence ends as aborted, not as failed.
    if (isRunning() && !m_aborting)
        emitFailed(msg);
}

void SequentialTask::updateState()
{
    reportStepProgress();
    setStatus(tr("Executing task %1 out of %2").arg(m_doing.size() + m_done.size()).arg(totalSize()));
}
