#pragma once

#include "UserCommandStep.h"

// The user's pre-launch command, run before the game starts.
class PreLaunchCommand : public UserCommandStep {
    Q_OBJECT
public:
    explicit PreLaunchCommand(LaunchTask* parent);
    ~PreLaunchCommand() override = default;

protected:
    QString runningMessage(const QString& command) const override;
};
