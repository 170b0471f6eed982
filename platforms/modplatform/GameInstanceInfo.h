#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "ModPlatformTypes.h"

class BaseInstance;
class ModFolderModel;

// What the mod platform tasks need to know of a game instance: the game version and mod loaders of
// its component list, and its mods folder. The game instance is reached through this one seam; the
// application installs the implementation that asks the instance, tests install their own. Without
// one, every instance counts as one without a component list.
class GameInstanceInfo {
public:
    struct Profile {
        QString gameVersion;                                          // of "net.minecraft"; empty when the list has none
        QList<ModPlatform::ModLoaderType> loaders;                    // the enabled loaders in list order, widened
        std::optional<ModPlatform::ModLoaderTypes> supportedLoaders;  // absent when no loader is installed
    };

    virtual ~GameInstanceInfo() = default;

    // Nothing when the instance is no game instance or has no component list.
    virtual std::optional<Profile> profile(BaseInstance& instance) = 0;
    // Reads the component list again without going online.
    virtual void reloadProfileOffline(BaseInstance& instance) = 0;
    // The instance's mods folder model, owned by the instance; null when it has none.
    virtual ModFolderModel* modsModel(BaseInstance& instance) = 0;

    // The one in use, or null.
    static GameInstanceInfo* installed();
    // Not owned; the installer keeps it alive while it is installed.
    static void install(GameInstanceInfo* info);

    // The profile of the instance through the installed one; nothing without one.
    static std::optional<Profile> profileOf(BaseInstance* instance);
};
