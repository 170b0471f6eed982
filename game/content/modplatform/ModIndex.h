#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "content/modplatform/ModPlatformTypes.h"

// The platform records of a project and of one of its downloadable versions, as far as local
// content reads them: the folder models and the local update task turn them into metadata
// files. They live below the platform layer so that both can use them.
namespace ModPlatform {

struct IndexedPack {
    QVariant addonId;  // a text on Modrinth, an integer on CurseForge
    ResourceProvider provider = ResourceProvider::Modrinth;
    QString name;
    QString slug;  // may be empty
    Side side = Side::NoSide;
};

struct IndexedVersion {
    QVariant addonId;        // not valid when unknown
    QVariant fileId;         // the version id text on Modrinth, the file's integer id on CurseForge
    QString version;         // the version's name
    QString version_number;  // null when the platform gave none
    IndexedVersionType version_type;
    QStringList mcVersion;  // possibly with repeats, in any order
    QString downloadUrl;
    QString fileName;
    ModLoaderTypes loaders;
    QString hash_type;  // "sha512", "sha1", "md5", ...
    QString hash;
    QList<Dependency> dependencies;
    Side side = Side::NoSide;
};

}  // namespace ModPlatform
