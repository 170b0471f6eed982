// Data, resource and shader packs: pack.mcmeta alone, and whole pack archives.
#include "FuzzSupport.h"
#include "content/DataPack.h"
#include "content/DataPackUtils.h"
#include "content/ShaderPack.h"
#include "content/ShaderPackUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::app();
    {
        // The metadata reader gets the raw bytes here, so inputs reach it without first having to
        // form a valid zip.
        DataPack pack;
        DataPackUtils::processMCMeta(&pack, Fuzz::bytes(data, size));
    }
    const QString archive = Fuzz::asFile(data, size, QStringLiteral("pack.zip"));
    {
        // A new pack object per reader keeps what one reader filled in out of the next.
        DataPack pack{QFileInfo(archive)};
        DataPackUtils::process(&pack);
    }
    {
        ShaderPack pack{QFileInfo(archive)};
        ShaderPackUtils::process(pack);
    }
    return 0;
}
