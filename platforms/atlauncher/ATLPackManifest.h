#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The records of one ATLauncher pack version ("Configs.json") and its reader.
namespace ATLauncher {

enum class ModType {
    Root,
    Forge,
    Jar,
    Mods,
    Flan,
    Dependency,
    Ic2Lib,
    DenLib,
    Coremods,
    MCPC,
    Plugins,
    Extract,
    Decomp,
    TexturePack,
    ResourcePack,
    ShaderPack,
    TexturePackExtract,
    ResourcePackExtract,
    Millenaire,
    Unknown
};

enum class DownloadType { Server, Browser, Direct, Unknown };

struct VersionLoader {
    QString type;
    bool latest = false;
    bool recommended = false;
    bool choose = false;
    QString version;
};

struct VersionLibrary {
    QString url;
    QString file;
    QString server;
    QString md5;
    DownloadType download = DownloadType::Unknown;
    QString downloadRaw;
};

struct VersionMod {
    QString name;
    QString version;
    QString url;
    QString file;
    QString md5;
    DownloadType download = DownloadType::Unknown;
    QString downloadRaw;
    ModType type = ModType::Unknown;
    QString typeRaw;
    // Without "extractTo" / "decompType" in the document these stay Unknown, which no consumer
    // treats as a folder.
    ModType extractTo = ModType::Unknown;
    QString extractToRaw;
    QString extractFolder;
    ModType decompType = ModType::Unknown;
    QString decompTypeRaw;
    QString decompFile;
    QString description;
    bool optional = false;
    bool recommended = false;
    bool selected = false;
    bool hidden = false;
    bool library = false;
    QString group;
    QStringList depends;
    QString colour;
    QString warning;
    bool client = false;
    bool effectivelyHidden = false;
};

struct VersionConfigs {
    int filesize = 0;
    QString sha1;
};

struct VersionMessages {
    QString install;
    QString update;
};

struct VersionMainClass {
    QString mainClass;
    QString depends;
};

struct VersionExtraArguments {
    QString arguments;
    QString depends;
};

struct VersionKeep {
    QString base;
    QString target;
};

struct VersionKeeps {
    QList<VersionKeep> files;
    QList<VersionKeep> folders;
};

struct VersionDelete {
    QString base;
    QString target;
};

struct VersionDeletes {
    QList<VersionDelete> files;
    QList<VersionDelete> folders;
};

struct PackVersion {
    QString version;
    QString minecraft;
    bool noConfigs = false;
    VersionMainClass mainClass;
    VersionExtraArguments extraArguments;
    VersionLoader loader;
    QList<VersionLibrary> libraries;
    QList<VersionMod> mods;
    VersionConfigs configs;
    QMap<QString, QString> colours;
    QMap<QString, QString> warnings;
    VersionMessages messages;
    VersionKeeps keeps;
    VersionDeletes deletes;
};

// Fills v from a Configs.json object; throws Json::JsonException at the first required key that
// is missing or mistyped, leaving v partly filled (read into a scratch record).
void loadVersion(PackVersion& v, const QJsonObject& obj);

}  // namespace ATLauncher
