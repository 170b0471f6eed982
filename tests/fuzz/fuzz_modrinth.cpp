// Modrinth API answers: projects (search hits, batches) and versions.
#include "FuzzSupport.h"
#include "Json.h"
#include "modrinth/ModrinthPackIndex.h"

#include <QJsonArray>

namespace {
void readOne(const QJsonObject& object)
{
    try {
        ModPlatform::IndexedPack pack;
        Modrinth::loadIndexedPack(pack, object);
        // Works on the pack filled by the line above, and is skipped if that call throws.
        Modrinth::loadExtraPackData(pack, object);
    } catch (const Json::JsonException&) {
    }
    try {
        Modrinth::loadIndexedPackVersion(object);
        // The same version again with the further arguments given; reached only if the plain call
        // accepted the object.
        Modrinth::loadIndexedPackVersion(object, QStringLiteral("sha1"), QStringLiteral("mod.jar"), QStringLiteral("ab"));
    } catch (const Json::JsonException&) {
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::app();
    const QJsonDocument doc = QJsonDocument::fromJson(Fuzz::bytes(data, size));
    // An object is tried as a project or version itself, then each of its "hits" is read the same
    // way. Without that key the inner loop has nothing to do.
    if (doc.isObject()) {
        readOne(doc.object());
        for (const QJsonValue& hit : doc.object().value(QStringLiteral("hits")).toArray())
            readOne(hit.toObject());
    }
    // Empty for an object document, so this covers only the batch form.
    for (const QJsonValue& element : doc.array())
        readOne(element.toObject());
    return 0;
}
