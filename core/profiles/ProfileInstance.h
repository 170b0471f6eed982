#pragma once

#include <memory>

class SettingsObject;
class ProfileModList;

// A game instance as the launch profiles see it: its own settings registry and its mods
// folder. The game instance implements it.
class ProfileInstance {
public:
    virtual ~ProfileInstance() = default;

    // Never null for a live instance.
    virtual std::shared_ptr<SettingsObject> profileSettings() = 0;
    // The instance's mods folder model, owned by the instance; the same object every time.
    virtual ProfileModList* profileModList() = 0;
};
