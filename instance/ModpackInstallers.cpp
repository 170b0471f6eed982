/*
 * Holds one process-wide pointer, null until install() sets it; a later call replaces it.
 */
#include "ModpackInstallers.h"

namespace {
ModpackInstallers* installedInstallers = nullptr;
}

ModpackInstallers* ModpackInstallers::installed()
{
    return installedInstallers;
}

void ModpackInstallers::install(ModpackInstallers* installers)
{
    installedInstallers = installers;
}
