#pragma once

class WorldSave;

// Finds the world folder of a world-save archive: a "level.dat" directly inside a folder at
// the root, or at the root of a "saves" folder.
namespace WorldSaveUtils {

// Records the first world folder found; the save stays INVALID when there is none.
void process(WorldSave& save);

}  // namespace WorldSaveUtils
