#pragma once

#include "LaunchStep.h"

// The last step of a launch whose instance asks the launcher to quit once the game stopped.
class QuitAfterGameStop : public LaunchStep {
    Q_OBJECT
public:
    explicit QuitAfterGameStop(LaunchTask* parent) : LaunchStep(parent) {}
    ~QuitAfterGameStop() override = default;

    bool canAbort() const override { return false; }

protected:
    void executeTask() override;
};
