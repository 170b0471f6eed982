// The metadata index, a version list and a version, as the metadata layer parses them.
#include "Exception.h"
#include "FuzzSupport.h"
#include "Index.h"
#include "MetaVersion.h"
#include "MetaVersionList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::app();
    const QJsonDocument doc = QJsonDocument::fromJson(Fuzz::bytes(data, size));
    if (!doc.isObject())
        return 0;
    const QJsonObject object = doc.object();
    // The same object goes to all three parsers. Separate try blocks matter because an input that
    // suits one is usually refused by another, and the refusal must not end the run early.
    try {
        Meta::Index index;
        index.parse(object);
    } catch (const Exception&) {
    }
    try {
        Meta::VersionList list(QStringLiteral("net.minecraft"));
        list.parse(object);
    } catch (const Exception&) {
    }
    try {
        // The uid and version number come from the constructor, not from the input, which may name
        // different ones.
        Meta::Version version(QStringLiteral("net.minecraft"), QStringLiteral("1.20.1"));
        version.parse(object);
    } catch (const Exception&) {
    }
    return 0;
}
