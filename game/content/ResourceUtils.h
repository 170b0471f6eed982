#pragma once

#include <QFileInfo>

#include "ModPlatformTypes.h"

// Tells what kind of content a file handed to the launcher holds.
namespace ResourceUtils {

// Mod, resource pack, data pack, texture pack, world save, shader pack or unknown, by trying
// the readers in that order; the first that accepts the file decides. Folders are never
// identified. Blocks while it reads; keeps nothing.
ModPlatform::ResourceType identify(QFileInfo file);

}  // namespace ResourceUtils
