// CurseForge API answers: mods, files and file lists.
#include "FuzzSupport.h"
#include "Json.h"
#include "flame/FlameModIndex.h"

#include <QJsonArray>

namespace {
// Each reader has a try of its own, so an object refused as a project is still read as a file.
void readOne(const QJsonObject& object)
{
    try {
        ModPlatform::IndexedPack pack;
        FlameMod::loadIndexedPack(pack, object);
    } catch (const Json::JsonException&) {
    }
    try {
        FlameMod::loadIndexedPackVersion(object);
    } catch (const Json::JsonException&) {
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::app();
    const QJsonDocument doc = QJsonDocument::fromJson(Fuzz::bytes(data, size));
    // An object is unwrapped through its "data" key, while a top-level array is the payload
    // itself: {"data": [{}]} and [{}] take the same path.
    const QJsonValue payload = doc.isObject() ? doc.object().value(QStringLiteral("data")) : QJsonValue(doc.array());
    if (payload.isObject())
        readOne(payload.toObject());
    // For an object payload, or a missing "data", toArray() is empty: the loop is skipped, but the
    // list reader still runs on the empty array.
    const QJsonArray array = payload.toArray();
    for (const QJsonValue& element : array)
        readOne(element.toObject());
    try {
        ModPlatform::IndexedPack pack;
        FlameMod::loadIndexedPackVersions(pack, array);
    } catch (const Json::JsonException&) {
    }
    return 0;
}
