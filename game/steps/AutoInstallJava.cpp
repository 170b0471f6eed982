#include "AutoInstallJava.h"

#include "LaunchTask.h"
#include "MinecraftInstance.h"
#include "profile/LaunchProfile.h"
#include "profile/PackProfile.h"

AutoInstallJava::AutoInstallJava(LaunchTask* parent) : LaunchStep(parent), m_instance(dynamic_cast<MinecraftInstance*>(instance()))
{
}

void AutoInstallJava::executeTask()
{
    PackProfile* components = m_instance ? m_instance->packProfile() : nullptr;
    const std::shared_ptr<LaunchProfile> profile = components ? components->getProfile() : nullptr;
    if (!profile) {
        // Without a resolved component list there is nothing to match a Java against; the
        // Java check that follows uses the configured one.
        emitSucceeded();
        return;
    }

    m_task = makeShared<AutoInstallJavaTask>(m_instance->settings(), profile->getCompatibleJavaMajors(), profile->getCompatibleJavaName());
    connect(m_task.get(), &AutoInstallJavaTask::logLine, this, &LaunchStep::logLine);
    connect(m_task.get(), &AutoInstallJavaTask::progressReportingRequest, this, &LaunchStep::progressReportingRequest);
    connect(m_task.get(), &Task::finished, this, &AutoInstallJava::onTaskFinished);
    propagateFromOther(m_task.get());
    m_task->start();
}

void AutoInstallJava::onTaskFinished()
{
    if (!isRunning())
        return;
    finishLike(*m_task, m_abortRequested, tr("Task aborted."));
}

bool AutoInstallJava::canAbort() const
{
    return m_task && m_task->canAbort();
}

bool AutoInstallJava::abort()
{
    if (!isRunning() || !m_task || !m_task->canAbort())
        return false;
    m_abortRequested = true;
    return m_task->abort();
}
