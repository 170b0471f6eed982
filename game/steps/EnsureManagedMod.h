#pragma once

#include "BundledModStep.h"

// The launch step that adds the Tarvel overlay mod to the mods folder when the global setting "BundleTarvelOverlay" is on.
class EnsureManagedMod : public BundledModStep {
    Q_OBJECT
public:
    EnsureManagedMod(LaunchTask* parent, MinecraftInstance* instance);
    ~EnsureManagedMod() override = default;
};
