// FTB modpacks API answers: a pack and one of its versions.
#include "FuzzSupport.h"
#include "Json.h"
#include "ftb/FTBPackManifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::app();
    const QJsonDocument doc = QJsonDocument::fromJson(Fuzz::bytes(data, size));
    if (!doc.isObject())
        return 0;
    // The pack and version readers each get a fresh object from the document and a try of their
    // own, so neither a refusal nor a change made by the first affects the second.
    try {
        QJsonObject object = doc.object();
        FTB::Modpack pack;
        FTB::loadModpack(pack, object);
    } catch (const Json::JsonException&) {
    }
    try {
        QJsonObject object = doc.object();
        FTB::Version version;
        FTB::readVersionManifest(version, object);
    } catch (const Json::JsonException&) {
    }
    return 0;
}
