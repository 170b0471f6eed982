/*
 * Holds one program-wide pointer to the implementation in use; profileOf answers with nothing when
 * that pointer or the instance is null.
 */
#include "modplatform/GameInstanceInfo.h"

namespace {
GameInstanceInfo* s_installed = nullptr;
}

GameInstanceInfo* GameInstanceInfo::installed()
{
    return s_installed;
}

void GameInstanceInfo::install(GameInstanceInfo* info)
{
    s_installed = info;
}

std::optional<GameInstanceInfo::Profile> GameInstanceInfo::profileOf(BaseInstance* instance)
{
    if (!instance || !s_installed)
        return std::nullopt;
    return s_installed->profile(*instance);
}
