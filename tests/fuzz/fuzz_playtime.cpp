// The play-time log of an instance.
#include "FuzzSupport.h"
#include "Playtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::app();
    Playtime::tryLoad(Fuzz::asFile(data, size, QStringLiteral("playtime.json")));
    return 0;
}
