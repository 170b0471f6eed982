// A CurseForge modpack's manifest.json.
#include "FuzzSupport.h"
#include "Json.h"
#include "flame/PackManifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::app();
    try {
        Flame::Manifest manifest;
        // The loader takes a path, so the bytes go through a file. A JsonException is a normal
        // refusal; other exception types leave the target uncaught.
        Flame::loadManifest(manifest, Fuzz::asFile(data, size, QStringLiteral("manifest.json")));
    } catch (const Json::JsonException&) {
    }
    return 0;
}
