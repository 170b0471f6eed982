// Solder answers of a Technic pack: the pack and one build.
#include "FuzzSupport.h"
#include "Json.h"
#include "technic/SolderPackManifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::app();
    const QJsonDocument doc = QJsonDocument::fromJson(Fuzz::bytes(data, size));
    // Malformed JSON and top-level arrays stop here, since both readers take an object.
    if (!doc.isObject())
        return 0;
    try {
        TechnicSolder::Pack pack;
        TechnicSolder::loadPack(pack, doc.object());
    } catch (const Json::JsonException&) {
    }
    // Runs even when the pack reader threw, because that exception was caught in its own block.
    try {
        TechnicSolder::PackBuild build;
        TechnicSolder::loadPackBuild(build, doc.object());
    } catch (const Json::JsonException&) {
    }
    return 0;
}
