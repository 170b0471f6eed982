#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include "modplatform/ModIndex.h"

// The "manifest.json" of a CurseForge modpack archive: the game version and loaders the pack needs,
// the CurseForge files it consists of, and the folder laid over the game folder.
namespace Flame {

struct Modloader {
    QString id;  // loader name and version in one text, kept as read
    bool primary = false;
};

struct File {
    int projectID = 0;
    int fileID = 0;  // equals the entry's key in Manifest::files
    bool required = true;
    ModPlatform::IndexedPack resolvedProject;
    ModPlatform::IndexedVersion resolvedVersion;
    QString destinationFolder = QStringLiteral("mods");
    // Set from the project's class by the file resolution; a mod until then, matching the folder.
    ModPlatform::ResourceType resourceKind = ModPlatform::ResourceType::Mod;
};

struct Minecraft {
    QString version;
    QString libraries;
    QList<Modloader> modLoaders;
    int recommendedRam = 0;  // MiB
};

struct Manifest {
    QString manifestType;
    int manifestVersion = 0;
    Minecraft minecraft;
    QString name;
    QString version;
    QString author;
    // By file id, ascending: every step that walks the entries walks them in this order.
    QMap<int, File> files;
    QString overrides;
    bool loaded = false;
};

// Reads the manifest at path into manifest, which should be fresh. Throws Json::JsonException for a
// malformed or foreign file and FS::FileSystemException when it cannot be read; loaded stays false then.
void loadManifest(Manifest& manifest, const QString& path);

}  // namespace Flame
