#pragma once

#include <QByteArray>
#include <QPixmap>

#include "content/ModDetails.h"

class Mod;

// Readers of what a mod declares about itself: the archive walk over a mod jar, unpacked mod
// folders, LiteLoader mods and nil mods, the metadata formats of Forge, NeoForge, Fabric and
// Quilt, and the mod's icon. None of them throws; malformed input gives empty or partial
// details with at most a warning in the log.
namespace ModUtils {

enum class ProcessingLevel { Full = 0, Basic = 1 };

// Reads the mod's details by its file kind; true when details were set. On false the mod's
// details stay as they were.
bool process(Mod& mod, ProcessingLevel level);
bool processZIP(Mod& mod, ProcessingLevel level);
bool processFolder(Mod& mod, ProcessingLevel level);
bool processLitemod(Mod& mod, ProcessingLevel level);

// "META-INF/mods.toml" and "META-INF/neoforge.mods.toml".
ModDetails ReadMCModTOML(const QByteArray& contents);
// "mcmod.info" of older Forge mods.
ModDetails ReadMCModInfo(const QByteArray& contents);
ModDetails ReadFabricModInfo(const QByteArray& contents);
ModDetails ReadQuiltModInfo(const QByteArray& contents);

// Loads the icon file the mod's details name, from inside the mod only, and caches it.
bool loadIconFile(const Mod& mod, QPixmap* pixmap);
// Decodes image bytes (any format Qt reads) into the mod's cached icon.
bool processIconPNG(const Mod& mod, QByteArray&& raw_data, QPixmap* pixmap);

}  // namespace ModUtils
