#include "PreLaunchCommand.h"

#include "BaseInstance.h"
#include "LaunchTask.h"

namespace {
QString instanceCommand(LaunchTask* task)
{
    BaseInstance* instance = task ? task->instance() : nullptr;
    return instance ? instance->getPreLaunchCommand() : QString();
}
}  // namespace

PreLaunchCommand::PreLaunchCommand(LaunchTask* parent) : UserCommandStep(parent, instanceCommand(parent))
{
}

QString PreLaunchCommand::runningMessage(const QString& command) const
{
    return tr("Running Pre-Launch command: %1").arg(command);
}
