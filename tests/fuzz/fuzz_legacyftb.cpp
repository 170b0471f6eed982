// The legacy FTB pack lists (XML), read as each of the three lists.
#include "FuzzSupport.h"
#include "legacy_ftb/PackFetchTask.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::app();
    const QByteArray bytes = Fuzz::bytes(data, size);
    for (const auto type : {LegacyFTB::PackType::Public, LegacyFTB::PackType::ThirdParty, LegacyFTB::PackType::Private}) {
        LegacyFTB::ModpackList list;
        LegacyFTB::PackFetchTask::parseAndAddPacks(bytes, type, list);
    }
    return 0;
}
