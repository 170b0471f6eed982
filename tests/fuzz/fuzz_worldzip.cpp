// A world kept as a zip file in the saves folder, read as the worlds list reads it.
#include "FuzzSupport.h"
#include "World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::app();
    World world{QFileInfo(Fuzz::asFile(data, size, QStringLiteral("saves/world.zip")))};
    (void)world.isValid();
    return 0;
}
