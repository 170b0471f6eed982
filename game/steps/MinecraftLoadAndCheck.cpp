/*
 * Reloads the component list and then follows the update task the list holds afterwards.
 * executeTask() fails on a failed reload, succeeds at once when there is no task to wait for, and
 * otherwise ends through onResolutionFinished(). An abort is handed to that task, whose end then
 * ends this one.
 */
#include "MinecraftLoadAndCheck.h"

#include "MinecraftInstance.h"
#include "profile/ComponentUpdateTask.h"
#include "profile/PackProfile.h"

MinecraftLoadAndCheck::MinecraftLoadAndCheck(MinecraftInstance* instance, Net::Mode netmode) : m_instance(instance), m_netmode(netmode)
{
}

void MinecraftLoadAndCheck::executeTask()
{
    if (!m_instance) {
        emitFailed(tr("The instance of this launch is gone."));
        return;
    }
    PackProfile* components = m_instance->packProfile();
    const PackProfile::Result result = components->reload(m_netmode);
    if (!result.success) {
        emitFailed(result.error);
        return;
    }

    m_task = components->currentUpdateTask();
    if (!m_task) {
        emitSucceeded();
        return;
    }
    // The list lets go of its resolution when it ends; this task keeps its own share to read the end.
    connect(m_task.get(), &Task::finished, this, &MinecraftLoadAndCheck::onResolutionFinished);
    connect(m_task.get(), &Task::abortStatusChanged, this, &Task::setAbortable);
    propagateFromOther(m_task.get());
    // A task that ended before the connection above does not emit finished() again, so its end is
    // handled here.
    if (m_task->isFinished())
        onResolutionFinished();
}

void MinecraftLoadAndCheck::onResolutionFinished()
{
    if (!isRunning())
        return;
    finishLike(*m_task, m_abortRequested, tr("The component list was not resolved: its resolution was aborted."));
}

bool MinecraftLoadAndCheck::canAbort() const
{
    return m_task && m_task->canAbort();
}

bool MinecraftLoadAndCheck::abort()
{
    if (!isRunning() || !m_task || !m_task->canAbort())
        return false;
    // Set before the call, so that the flag is already there if the task ends inside abort().
    m_abortRequested = true;
    return m_task->abort();
}
