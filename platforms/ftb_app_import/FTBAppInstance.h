#pragma once

#include <QIcon>
#include <QImage>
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
// The same without the icon, safe on any thread: the picture comes back as an image, which
// iconFrom() makes the icon of on the GUI thread.
Modpack readInstanceRecord(const QString& path, QImage* picture);
QIcon iconFrom(const QImage& picture);
void legacyInstanceParsing(const QString& path, std::optional<ModPlatform::ModLoaderType>& loaderType, QString& loaderVersion);
// A logo file of the FTB App: one type byte, then the picture. Null on any failure.
QIcon loadFTBIcon(const QString& path);
QImage loadFTBImage(const QString& path);

}  // namespace FTBImportAPP

Q_DECLARE_METATYPE(FTBImportAPP::Modpack)
