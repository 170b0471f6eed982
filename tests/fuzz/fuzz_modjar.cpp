// A whole mod jar as the mods folder reads it: the archive, then the metadata inside.
#include "FuzzSupport.h"
#include "content/Mod.h"
#include "content/ModUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::app();
    Mod mod{QFileInfo(Fuzz::asFile(data, size, QStringLiteral("mod.jar")))};
    ModUtils::process(mod, ModUtils::ProcessingLevel::Full);
    return 0;
}
