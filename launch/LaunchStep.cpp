/*
 * Gives a step its launch's instance and censoring; without a launch, the instance is null and
 * reasons stay unchanged.
 */
#include "LaunchStep.h"

#include "LaunchTask.h"

LaunchStep::LaunchStep(LaunchTask* parent) : Task(), m_parent(parent)
{
}

BaseInstance* LaunchStep::instance() const
{
    return m_parent ? m_parent->instance() : nullptr;
}

void LaunchStep::emitFailed(QString reason)
{
    Task::emitFailed(m_parent ? m_parent->censorPrivateInfo(reason) : reason);
}
