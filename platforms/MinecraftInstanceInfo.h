#pragma once

#include "modplatform/GameInstanceInfo.h"

// Answers the mod platform tasks from a game instance's component list and mods folder.
// The application installs one for the whole run.
class MinecraftInstanceInfo : public GameInstanceInfo {
public:
    std::optional<Profile> profile(BaseInstance& instance) override;
    void reloadProfileOffline(BaseInstance& instance) override;
    ModFolderModel* modsModel(BaseInstance& instance) override;
};
