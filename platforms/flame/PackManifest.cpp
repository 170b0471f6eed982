/*
 * Turns the JSON text of a pack manifest into a Manifest, checking it on the way. Fields the pack
 * cannot do without go through the Json::require helpers, which throw, while the rest fall back to
 * a default. The helpers in the unnamed namespace treat a value of the wrong type like a missing
 * one. The caller's Manifest is filled field by field, so after an exception it may hold part of
 * the data.
 */
#include "flame/PackManifest.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>
#include <limits>

#include "FileSystem.h"
#include "Json.h"

namespace {

using Json::optionalString;

// A missing key and a value of another type, such as the text "true", both give the fallback.
bool optionalBool(const QJsonObject& object, const QString& key, bool fallback)
{
    const QJsonValue value = object.value(key);
    return value.isBool() ? value.toBool() : fallback;
}

// A whole number within the 32-bit range, else the fallback.
int optionalInt(const QJsonObject& object, const QString& key, int fallback)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return fallback;
    const double number = value.toDouble();
    // The range is tested before the cast because converting a double that does not fit an int is
    // undefined in C++. So 4096 passes, while 4096.5 and 3000000000 give the fallback.
    if (std::trunc(number) != number || number < double(std::numeric_limits<int>::min()) ||
        number > double(std::numeric_limits<int>::max()))
        return fallback;
    return int(number);
}

}  // namespace

namespace Flame {

void loadManifest(Manifest& manifest, const QString& path)
{
    const QJsonDocument document = Json::requireDocument(FS::read(path), QStringLiteral("Document"));
    const QJsonObject object = Json::requireObject(document, QStringLiteral("Document"));

    manifest.manifestType = Json::requireIsType<QString>(object, QStringLiteral("manifestType"));
    if (manifest.manifestType != QLatin1String("minecraftModpack"))
        throw Json::JsonException(QStringLiteral("Not a modpack manifest!"));
    manifest.manifestVersion = Json::requireIsType<int>(object, QStringLiteral("manifestVersion"));
    if (manifest.manifestVersion != 1)
        throw Json::JsonException(QStringLiteral("Unknown manifest version (%1)").arg(manifest.manifestVersion));

    const QJsonObject minecraft = Json::requireIsType<QJsonObject>(object, QStringLiteral("minecraft"));
    manifest.minecraft.version = Json::requireIsType<QString>(minecraft, QStringLiteral("version"));
    manifest.minecraft.libraries = optionalString(minecraft, QStringLiteral("libraries"));
    // toArray() gives an empty array when the key is missing or holds something else, so the loop
    // is skipped. An entry that is not an object throws.
    for (const QJsonValue& value : minecraft.value(QStringLiteral("modLoaders")).toArray()) {
        const QJsonObject loader = Json::requireIsType<QJsonObject>(value, QStringLiteral("Value"));
        Modloader record;
        record.id = Json::requireIsType<QString>(loader, QStringLiteral("id"));
        record.primary = optionalBool(loader, QStringLiteral("primary"), false);
        manifest.minecraft.modLoaders.append(record);
    }
    manifest.minecraft.recommendedRam = optionalInt(minecraft, QStringLiteral("recommendedRam"), 0);

    manifest.name = optionalString(object, QStringLiteral("name"), QStringLiteral("Unnamed"));
    manifest.version = optionalString(object, QStringLiteral("version"));
    manifest.author = optionalString(object, QStringLiteral("author"), QStringLiteral("Anonymous"));

    for (const QJsonValue& value : object.value(QStringLiteral("files")).toArray()) {
        const QJsonObject fileObject = Json::requireIsType<QJsonObject>(value, QStringLiteral("Value"));
        File file;
        file.projectID = Json::requireIsType<int>(fileObject, QStringLiteral("projectID"));
        file.fileID = Json::requireIsType<int>(fileObject, QStringLiteral("fileID"));
        file.required = optionalBool(fileObject, QStringLiteral("required"), true);
        // The map is keyed by file id, so a later entry with the same fileID replaces the earlier
        // one.
        manifest.files.insert(file.fileID, file);
    }

    manifest.overrides = optionalString(object, QStringLiteral("overrides"), QStringLiteral("overrides"));
    // Set last, after the final read that can throw.
    manifest.loaded = true;
}

}  // namespace Flame
