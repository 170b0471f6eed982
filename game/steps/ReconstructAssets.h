#pragma once

#include "LaunchStep.h"

class MinecraftInstance;

// The launch step that rebuilds the plain asset tree old game versions read (the asset index's
// virtual folder, or the instance's "resources" folder) from the shared object store. A tree that
// cannot be rebuilt is logged and the launch goes on: such games still start, only without some
// sounds or textures.
class ReconstructAssets : public LaunchStep {
    Q_OBJECT
public:
    explicit ReconstructAssets(LaunchTask* parent);
    ~ReconstructAssets() override = default;

protected:
    void executeTask() override;

private:
    MinecraftInstance* m_instance;
};
