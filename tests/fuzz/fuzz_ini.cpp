// The program's own INI settings file (instance.cfg, the global settings) and outside
// properties text.
#include "FuzzSupport.h"
#include "settings/INIFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::app();
    INIFile own;
    own.loadFile(Fuzz::asFile(data, size, QStringLiteral("instance.cfg")));
    INIFile outside;
    outside.loadFile(Fuzz::bytes(data, size));
    return 0;
}
