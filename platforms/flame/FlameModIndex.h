#pragma once

#include <QJsonArray>
#include <QJsonObject>

#include "modplatform/ModIndex.h"

// Readers of CurseForge API JSON (the objects under an answer's "data") into the shared platform
// records. A missing or mistyped required member throws Json::JsonException; optional and null
// members read as empty.
namespace FlameMod {

// Fills the project in place; fields read before a failing one keep their new values.
void loadIndexedPack(ModPlatform::IndexedPack& pack, const QJsonObject& object);
// A file. A file whose name leaves nothing usable as a file name is rejected (null fileId).
ModPlatform::IndexedVersion loadIndexedPackVersion(const QJsonObject& object);
// Every file of the array, newest first, as the pack's versions; the pack is unchanged on failure.
void loadIndexedPackVersions(ModPlatform::IndexedPack& pack, const QJsonArray& array);

}  // namespace FlameMod
