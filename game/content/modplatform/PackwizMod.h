#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include "ModPlatformTypes.h"

namespace Packwiz::V1 {

// What a ".pw.toml" metadata file records about one file that came from a mod platform.
// A default record is the empty one; a record is valid when it has a slug and a project id.
struct Mod {
    QString slug;  // names the file; not stored inside it
    QString name;
    QString filename;
    ModPlatform::Side side = ModPlatform::Side::Both;
    ModPlatform::ModLoaderTypes loaders;
    QStringList mcVersions;
    ModPlatform::IndexedVersionType releaseType;

    // How to fetch the file again
    QString mode;  // "url" or "metadata:curseforge"
    QUrl url;
    QString hashFormat;
    QString hash;

    ModPlatform::ResourceProvider provider = ModPlatform::ResourceProvider::Modrinth;
    QVariant fileId;     // the version id text on Modrinth, an integer on CurseForge
    QVariant projectId;  // a text on Modrinth, an integer on CurseForge

    QString versionNumber;
    QList<ModPlatform::Dependency> dependencies;

    bool isValid() const { return !slug.isEmpty() && !projectId.isNull(); }
};

}  // namespace Packwiz::V1
