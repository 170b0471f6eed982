// The zip central-directory reader that lists mod jars, with every entry read back.
#include "FuzzSupport.h"
#include "archive/ZipCentralDirectory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::app();
    ZipCentralDirectory zip(Fuzz::asFile(data, size, QStringLiteral("mod.jar")));
    if (!zip.isOpen())
        return 0;
    for (const auto& entry : zip.entries())
        (void)zip.read(entry);
    return 0;
}
