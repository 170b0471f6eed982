/*
 * Answers questions about an instance by first casting it to the game's own instance type. An
 * instance of another type yields no profile and a null mods model instead of an error, so callers
 * must test what they get back.
 */
#include "MinecraftInstanceInfo.h"

#include "MinecraftInstance.h"
#include "Mode.h"
#include "profile/PackProfile.h"

namespace {

MinecraftInstance* gameInstance(BaseInstance& instance)
{
    return dynamic_cast<MinecraftInstance*>(&instance);
}

}  // namespace

std::optional<GameInstanceInfo::Profile> MinecraftInstanceInfo::profile(BaseInstance& instance)
{
    MinecraftInstance* game = gameInstance(instance);
    PackProfile* components = game ? game->packProfile() : nullptr;
    if (!components)
        return std::nullopt;
    Profile profile;
    profile.gameVersion = components->getComponentVersion(QStringLiteral("net.minecraft"));
    profile.loaders = components->getModLoadersList();
    profile.supportedLoaders = components->getSupportedModLoaders();
    return profile;
}

// Reports nothing back: without a component list the call is a no-op, and callers learn whether
// the reload helped by asking for profile() again.
void MinecraftInstanceInfo::reloadProfileOffline(BaseInstance& instance)
{
    if (MinecraftInstance* game = gameInstance(instance); game && game->packProfile())
        game->packProfile()->reload(Net::Mode::Offline);
}

ModFolderModel* MinecraftInstanceInfo::modsModel(BaseInstance& instance)
{
    MinecraftInstance* game = gameInstance(instance);
    return game ? game->loaderModList().get() : nullptr;
}
