/*
 * Finds the instances folder named in the FTB App's settings and turns one instance folder into a
 * Modpack. readInstanceFolder goes through readInstanceRecord, which parses instance.json, asks
 * legacyInstanceParsing when no known loader is named there, and decodes the picture; iconFrom
 * then makes the icon. Decoding and icon making are kept apart because a QPixmap belongs to the
 * GUI thread while a QImage may be decoded on any. JSON errors are caught and logged here, and
 * callers see an empty path or a Modpack whose path is empty.
 */
#include "FTBAppInstance.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <cmath>

#include "FileSystem.h"
#include "Json.h"

namespace FTBImportAPP {

namespace {

// A folder that happens to carry the file's name does not count.
bool isFile(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

// A whole number of milliseconds in 64 bits; the messages are those of the 32-bit reader.
qint64 requireInteger64(const QJsonObject& object, const QString& key)
{
    const QString subject = QLatin1Char('\'') + key + QLatin1Char('\'');
    if (!object.contains(key))
        throw Json::JsonException(subject + QStringLiteral("s parent does not contain ") + subject);
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        throw Json::JsonException(subject + QStringLiteral(" is not a double"));
    const double number = value.toDouble();
    // JSON numbers arrive as doubles. 1.5 is refused because its whole part is 1, while 3000000000
    // ms (about 35 days) passes although it does not fit into a signed 32-bit integer.
    if (std::trunc(number) != number)
        throw Json::JsonException(subject + QStringLiteral(" is not an integer"));
    // Clamps to the qint64 range; a plain cast of a double beyond it would be undefined behaviour.
    return Json::saturatedInteger<qint64>(number);
}

// Matches lower-case names exactly, so a caller with mixed case must lower it first. No value
// means that the name is not one of these four loaders, which callers treat as a reason to look
// further and not as an error.
std::optional<ModPlatform::ModLoaderType> loaderFromName(const QString& name)
{
    if (name == QLatin1String("neoforge"))
        return ModPlatform::ModLoaderType::NeoForge;
    if (name == QLatin1String("forge"))
        return ModPlatform::ModLoaderType::Forge;
    if (name == QLatin1String("fabric"))
        return ModPlatform::ModLoaderType::Fabric;
    if (name == QLatin1String("quilt"))
        return ModPlatform::ModLoaderType::Quilt;
    return std::nullopt;
}

}  // namespace

// The file under storage wins; the one under bin is tried only if the first does not exist. A
// missing file, bad JSON or an absent instanceLocation gives an empty string, which
// ListModel::scanFolder skips.
QString getDynamicPath()
{
    QString settingsPath =
        FS::PathCombine(QDir::homePath(), QStringLiteral(".ftba"), QStringLiteral("storage"), QStringLiteral("settings.json"));
    if (!QFileInfo::exists(settingsPath))
        settingsPath = FS::PathCombine(QDir::homePath(), QStringLiteral(".ftba"), QStringLiteral("bin"), QStringLiteral("settings.json"));
    if (!QFileInfo::exists(settingsPath)) {
        qWarning() << "The ftb app setings doesn't exist.";
        return {};
    }
    try {
        const QJsonDocument document = Json::requireDocument(FS::read(settingsPath), QStringLiteral("Document"));
        const QJsonObject object = Json::requireObject(document, QStringLiteral("Document"));
        return Json::requireIsType<QString>(object, QStringLiteral("instanceLocation"));
    } catch (const Exception& e) {
        qCritical() << "Could not read ftb settings file:" << e.cause();
    }
    return {};
}

// For the GUI thread only, since it makes the icon as well.
Modpack readInstanceFolder(const QString& path)
{
    QImage picture;
    Modpack modpack = readInstanceRecord(path, &picture);
    modpack.icon = iconFrom(picture);
    return modpack;
}

// The picture pointer must not be null. It is written only after the record has been read, so on
// failure the caller's image stays as it was.
Modpack readInstanceRecord(const QString& path, QImage* picture)
{
    Modpack modpack;
    modpack.path = path;
    const QFileInfo instanceJson(QDir(path), QStringLiteral("instance.json"));
    if (!instanceJson.exists() || !instanceJson.isFile())
        return {};
    try {
        const QJsonDocument document = Json::requireDocument(instanceJson.absoluteFilePath(), QStringLiteral("FTB_APP instance JSON file"));
        const QJsonObject root = Json::requireObject(document, QStringLiteral("FTB_APP instance JSON file"));
        modpack.uuid = Json::requireIsType<QString>(root, QStringLiteral("uuid"));
        modpack.id = Json::requireIsType<int>(root, QStringLiteral("id"));
        modpack.versionId = Json::requireIsType<int>(root, QStringLiteral("versionId"));
        modpack.name = Json::requireIsType<QString>(root, QStringLiteral("name"));
        modpack.version = Json::requireIsType<QString>(root, QStringLiteral("version"));
        modpack.mcVersion = Json::requireIsType<QString>(root, QStringLiteral("mcVersion"));
        // Optional, unlike the keys around it: their absence throws and rejects the whole
        // instance.
        if (root.contains(QStringLiteral("jvmArgs")))
            modpack.jvmArgs = root.value(QStringLiteral("jvmArgs")).toVariant();
        modpack.totalPlayTime = requireInteger64(root, QStringLiteral("totalPlayTime"));
        const QString modLoader = Json::requireIsType<QString>(root, QStringLiteral("modLoader"));
        if (!modLoader.isEmpty()) {
            const QStringList parts = modLoader.split(QLatin1Char('-'));
            // "forge-47.2.0" gives the type Forge and the version "47.2.0". A bare "forge" has one
            // part and sets neither, which leaves the loader to version.json.
            if (parts.size() >= 2) {
                modpack.loaderVersion = parts[1].trimmed();
                modpack.loaderType = loaderFromName(parts[0].toLower());
            }
        }
    } catch (const Exception& e) {
        qDebug() << "Couldn't load ftb instance json:" << e.cause();
        // Returns a fresh Modpack and not the half-filled one, whose path is already set and would
        // make it look readable.
        return {};
    }
    // Reached with an empty modLoader, one without a dash or one with an unknown name. If
    // version.json does not help either, the instance is still returned, without a loader type.
    if (!modpack.loaderType)
        legacyInstanceParsing(path, modpack.loaderType, modpack.loaderVersion);

    // A folder.jpg takes precedence over the app's own logo file, which has a type byte in front
    // and needs loadFTBImage.
    const QFileInfo folderPicture(QDir(path), QStringLiteral("folder.jpg"));
    if (folderPicture.exists() && folderPicture.isFile())
        *picture = QImageReader(folderPicture.absoluteFilePath()).read();
    else
        *picture = loadFTBImage(FS::PathCombine(path, QStringLiteral(".ftbapp"), QStringLiteral("logo")));
    return modpack;
}

QIcon iconFrom(const QImage& picture)
{
    return picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture));
}

// Writes both outputs together, and only when a known loader is found; otherwise the caller's
// values stay. The copy of version.json under .ftbapp is preferred to the one in the instance
// folder.
void legacyInstanceParsing(const QString& path, std::optional<ModPlatform::ModLoaderType>& loaderType, QString& loaderVersion)
{
    QString versionPath = FS::PathCombine(path, QStringLiteral(".ftbapp"), QStringLiteral("version.json"));
    if (!isFile(versionPath))
        versionPath = FS::PathCombine(path, QStringLiteral("version.json"));
    if (!isFile(versionPath)) {
        qDebug() << "Couldn't find ftb version json";
        return;
    }
    try {
        const QJsonDocument document =
            Json::requireDocument(QFileInfo(versionPath).absoluteFilePath(), QStringLiteral("FTB_APP version JSON file"));
        const QJsonObject root = Json::requireObject(document, QStringLiteral("FTB_APP version JSON file"));
        const QJsonArray targets = Json::requireIsType<QJsonArray>(root, QStringLiteral("targets"));
        for (const QJsonValue& value : targets) {
            const QJsonObject target = Json::requireIsType<QJsonObject>(value, QStringLiteral("target"));
            const QString name = Json::requireIsType<QString>(target, QStringLiteral("name"));
            const QString version = Json::requireIsType<QString>(target, QStringLiteral("version"));
            // Targets that are not loaders are passed over, and the first loader in the list wins.
            if (const auto type = loaderFromName(name)) {
                loaderType = type;
                loaderVersion = version;
                return;
            }
        }
    } catch (const Exception& e) {
        qDebug() << "Couldn't load ftb version json:" << e.cause();
    }
}

QIcon loadFTBIcon(const QString& path)
{
    return iconFrom(loadFTBImage(path));
}

QImage loadFTBImage(const QString& path)
{
    // Built once and only read afterwards, so calls from several pool threads can share it.
    static const QHash<char, const char*> imageTypeMap = {{0, "png"}, {1, "jpg"}, {2, "gif"}, {3, "webp"}};
    QFile file(path);
    if (!file.exists() || !file.open(QFile::ReadOnly))
        return {};
    char type = 0;
    if (!file.getChar(&type)) {
        qDebug() << "Missing FTB image type header at" << path;
        return {};
    }
    const auto format = imageTypeMap.constFind(type);
    if (format == imageTypeMap.constEnd()) {
        // The cast keeps a byte such as 0xff from being printed as a sign-extended negative
        // number.
        qDebug().nospace().noquote() << "Don't recognize FTB image type 0x" << QString::number(quint8(type), 16);
        return {};
    }
    // getChar has moved past the type byte, so readAll yields the bare picture. A file starting
    // with 1 has the rest decoded as jpg.
    const QImage image = QImage::fromData(file.readAll(), format.value());
    if (image.isNull())
        qDebug() << "The FTB image at" << path << "is not valid";
    return image;
}

}  // namespace FTBImportAPP
