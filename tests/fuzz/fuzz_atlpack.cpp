// ATLauncher answers: a pack version's configuration and the packs index.
#include "FuzzSupport.h"
#include "Json.h"
#include "atlauncher/ATLPackIndex.h"
#include "atlauncher/ATLPackManifest.h"

#include <QJsonArray>

// The JSON shape picks the reader: an object goes in as a pack version's configuration, an array
// as the packs index. Malformed input gives a null document, for which isObject() is false and
// array() is empty, so neither reader runs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::app();
    const QJsonDocument doc = QJsonDocument::fromJson(Fuzz::bytes(data, size));
    if (doc.isObject()) {
        try {
            ATLauncher::PackVersion version;
            ATLauncher::loadVersion(version, doc.object());
        } catch (const Json::JsonException&) {
        }
    }
    // The try sits inside the loop so that one refused element does not keep the later ones from
    // being read.
    for (const QJsonValue& element : doc.array()) {
        try {
            ATLauncher::IndexedPack pack;
            ATLauncher::loadIndexedPack(pack, element.toObject());
        } catch (const Json::JsonException&) {
        }
    }
    return 0;
}
