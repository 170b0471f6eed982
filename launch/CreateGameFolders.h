#pragma once

#include "LaunchStep.h"

// Makes sure the instance's game folder and its "server-resource-packs" folder exist.
class CreateGameFolders : public LaunchStep {
    Q_OBJECT
public:
    explicit CreateGameFolders(LaunchTask* parent) : LaunchStep(parent) {}
    ~CreateGameFolders() override = default;

    bool canAbort() const override { return false; }

protected:
    void executeTask() override;
};
