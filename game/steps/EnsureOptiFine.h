#pragma once

#include "BundledModStep.h"

// The launch step that adds OptiFine to the mods folder when the global setting "BundleOptiFine" is on.
class EnsureOptiFine : public BundledModStep {
    Q_OBJECT
public:
    EnsureOptiFine(LaunchTask* parent, MinecraftInstance* instance);
    ~EnsureOptiFine() override = default;
};
