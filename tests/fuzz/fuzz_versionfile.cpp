// A component or vendor version file, read as the component list reads its patches.
#include "FuzzSupport.h"
#include "profile/ProfileUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::app();
    const QString path = Fuzz::asFile(data, size, QStringLiteral("net.minecraft.json"));
    for (bool requireOrder : {false, true}) {
        if (auto file = ProfileUtils::parseJsonFile(QFileInfo(path), requireOrder))
            (void)file->getProblemSeverity();
    }
    return 0;
}
