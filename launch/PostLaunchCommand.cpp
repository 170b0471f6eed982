#include "PostLaunchCommand.h"

#include "BaseInstance.h"
#include "LaunchTask.h"

namespace {
QString instanceCommand(LaunchTask* task)
{
    BaseInstance* instance = task ? task->instance() : nullptr;
    return instance ? instance->getPostExitCommand() : QString();
}
}  // namespace

PostLaunchCommand::PostLaunchCommand(LaunchTask* parent) : UserCommandStep(parent, instanceCommand(parent))
{
}

QString PostLaunchCommand::runningMessage(const QString& command) const
{
    return tr("Running Post-Launch command: %1").arg(command);
}
