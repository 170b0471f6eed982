// A .pw.toml metadata record in the mods index folder.
#include "FuzzSupport.h"
#include "content/modplatform/Packwiz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::app();
    const QString path = Fuzz::asFile(data, size, QStringLiteral(".index/sodium.pw.toml"));
    Packwiz::V1::getIndexForMod(QFileInfo(path).dir(), QStringLiteral("sodium"));
    return 0;
}
