/*
 * Copies the JSON answers of a Solder server into plain records, leaving at the first value that
 * fails its type check.
 */
#include "SolderPackManifest.h"

#include <QJsonArray>

#include "Json.h"

namespace TechnicSolder {

// The fields are filled as they are read, so after an exception the record may be half written and
// should be dropped.
void loadPack(Pack& pack, const QJsonObject& obj)
{
    pack.recommended = Json::requireIsType<QString>(obj, QStringLiteral("recommended"));
    pack.latest = Json::requireIsType<QString>(obj, QStringLiteral("latest"));
    pack.builds.clear();
    const QJsonArray builds = Json::requireIsType<QJsonArray>(obj, QStringLiteral("builds"));
    for (const QJsonValue& build : builds)
        pack.builds.append(Json::requireIsType<QString>(build, QStringLiteral("Value")));
}

void loadPackBuild(PackBuild& build, const QJsonObject& obj)
{
    build.minecraft = Json::requireIsType<QString>(obj, QStringLiteral("minecraft"));
    // Clearing first keeps a reused record from mixing two builds.
    build.mods.clear();
    const QJsonArray mods = Json::requireIsType<QJsonArray>(obj, QStringLiteral("mods"));
    for (const QJsonValue& value : mods) {
        const QJsonObject modObject = Json::requireIsType<QJsonObject>(value, QStringLiteral("Value"));
        PackBuildMod mod;
        mod.name = Json::requireIsType<QString>(modObject, QStringLiteral("name"));
        // Only the version goes through the optional reader. The md5 key must exist, though its
        // string may be empty.
        mod.version = Json::optionalString(modObject, QStringLiteral("version"));
        mod.md5 = Json::requireIsType<QString>(modObject, QStringLiteral("md5"));
        mod.url = Json::requireIsType<QString>(modObject, QStringLiteral("url"));
        build.mods.append(mod);
    }
}

}  // namespace TechnicSolder
