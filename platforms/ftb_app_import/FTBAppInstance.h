#pragma once

#include <QIcon>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

#include "ModPlatformTypes.h"

// Instances that the FTB App installed on this machine.
namespace FTBImportAPP {

struct Modpack {
    // Empty for a folder that holds no readable instance.
    QString path;
    QString uuid;
    int id = 0;
    int versionId = 0;
    QString name;
    QString version;
    QString mcVersion;
    // Milliseconds; 64 bits because long-played instances pass 2^31 ms.
    qint64 totalPlayTime = 0;
    QVariant jvmArgs;
    std::optional<ModPlatform::ModLoaderType> loaderType;
    QString loaderVersion;
    QIcon icon;
};

// The FTB App's instances folder from its own settings file, or empty.
QString getDynamicPath();
Modpack readInstanceFolder(const QString& path);
void legacyInstanceParsing(const QString& path, std::optional<ModPlatform::ModLoaderType>& loaderType, QString& loaderVersion);
// A logo file of the FTB App: one type byte, then the picture. Null on any failure.
QIcon loadFTBIcon(const QString& path);

}  // namespace FTBImportAPP

Q_DECLARE_METATYPE(FTBImportAPP::Modpack)
