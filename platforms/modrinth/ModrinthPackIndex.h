#pragma once

#include <QJsonObject>
#include <QString>

#include "modplatform/ModIndex.h"

// Readers of Modrinth API JSON into the shared platform records. Required members are read with
// the Json require helpers, whose Json::JsonException passes to the caller; optional and nullable
// members read as empty.
namespace Modrinth {

// A project: a search hit, a project answer or an element of a batch answer.
void loadIndexedPack(ModPlatform::IndexedPack& pack, const QJsonObject& object);
// The project's links, donation links, status and long description.
void loadExtraPackData(ModPlatform::IndexedPack& pack, const QJsonObject& object);
// One version with one of its files. The file is the one whose name contains preferredFileName
// (when given), else the first primary one, else the last. When fileHash is given, the file is
// instead the one whose hashes hold that digest, and a version with no such file is rejected: a
// version found by a file's hash must describe that file. A rejected record has a null fileId.
ModPlatform::IndexedVersion loadIndexedPackVersion(const QJsonObject& object,
                                                   const QString& preferredHashType = QStringLiteral("sha512"),
                                                   const QString& preferredFileName = QString(),
                                                   const QString& fileHash = QString());

}  // namespace Modrinth
