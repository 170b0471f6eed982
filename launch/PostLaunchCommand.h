#pragma once

#include "UserCommandStep.h"

// The user's post-exit command, run after the game has exited.
class PostLaunchCommand : public UserCommandStep {
    Q_OBJECT
public:
    explicit PostLaunchCommand(LaunchTask* parent);
    ~PostLaunchCommand() override = default;

protected:
    QString runningMessage(const QString& command) const override;
};
