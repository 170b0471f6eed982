// Mod metadata files from inside mod jars: fabric.mod.json, quilt.mod.json, mods.toml (and
// neoforge.mods.toml, the same reader), mcmod.info.
#include "FuzzSupport.h"
#include "content/ModUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::app();
    const QByteArray contents = Fuzz::bytes(data, size);
    ModUtils::ReadFabricModInfo(contents);
    ModUtils::ReadQuiltModInfo(contents);
    ModUtils::ReadMCModTOML(contents);
    ModUtils::ReadMCModInfo(contents);
    return 0;
}
