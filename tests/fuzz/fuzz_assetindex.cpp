// An asset index file as the asset step loads it.
#include "FuzzSupport.h"
#include "assets/AssetsUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::app();
    const QString path = Fuzz::asFile(data, size, QStringLiteral("indexes/legacy.json"));
    AssetsIndex index;
    AssetsUtils::loadAssetsIndexJson(QStringLiteral("legacy"), path, index);
    return 0;
}
