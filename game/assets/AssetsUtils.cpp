/*
 * Reads asset index files and copies the objects they name out of the hash-named store into the
 * plain file tree that some indexes ask for. reconstructAssets() drives the work: it checks the
 * id, loads the index, picks the target folder from the index's two flags, then copies what is not
 * there yet. It checks ids, object paths and hashes before they become part of a path;
 * loadAssetsIndexJson() and the path builders check none of them, so other callers must do so
 * first.
 */
#include "AssetsUtils.h"

#include <QDebug>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QVariantMap>

#include "FileSystem.h"

// Needs a hash that hasValidHash() accepts: an empty one would give just "/".
QString AssetObject::getRelPath() const
{
    return hash.left(2) + QLatin1Char('/') + hash;
}

bool AssetObject::hasValidHash() const
{
    if (hash.size() != 40)
        return false;
    // Upper-case letters pass as well, and getRelPath() keeps the case it was given.
    return std::all_of(hash.cbegin(), hash.cend(),
                       [](QChar c) { return c.isDigit() || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); });
}

namespace AssetsUtils {

QString indexPath(const QString& id)
{
    return QStringLiteral("assets/indexes/") + id + QStringLiteral(".json");
}

QString objectsFolder()
{
    return QStringLiteral("assets/objects");
}

QString objectPath(const AssetObject& object)
{
    return objectsFolder() + QLatin1Char('/') + object.getRelPath();
}

bool isValidIndexId(const QString& id)
{
    // ".." is refused anywhere in the id, so "a..b" fails here, while isSafeAssetPath() compares
    // whole segments only.
    return !id.isEmpty() && !id.contains(QLatin1Char('/')) && !id.contains(QLatin1Char('\\')) && !id.contains(QStringLiteral("..")) &&
           !id.contains(QChar(0));
}

bool isSafeAssetPath(const QString& path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\')) || path.contains(QChar(0)))
        return false;
    // Backslashes count as separators on every platform: "a\..\b" splits into "a", ".." and "b"
    // and is refused, while "a..b/c" passes.
    const QStringList parts = QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    return !parts.contains(QStringLiteral(".."));
}

// Expects a fresh index: keys the file lacks leave the flags as they were, and objects are added
// to the map without clearing it.
bool loadAssetsIndexJson(const QString& id, const QString& path, AssetsIndex& index)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical() << "Failed to read assets index file" << path << "error:" << file.errorString();
        return false;
    }
    // Set before the content is parsed, so the id can be filled in even when the result is false.
    index.id = id;
    const QByteArray data = file.readAll();
    file.close();

    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError) {
        qCritical() << "Failed to parse assets index file:" << error.errorString() << "at offset " << QString::number(error.offset);
        return false;
    }
    if (!doc.isObject()) {
        qCritical() << "Invalid assets index JSON: its root is not an object";
        return false;
    }
    const QJsonObject root = doc.object();
    if (root.contains(QStringLiteral("virtual")))
        index.isVirtual = root.value(QStringLiteral("virtual")).toBool();
    if (root.contains(QStringLiteral("map_to_resources")))
        index.mapToResources = root.value(QStringLiteral("map_to_resources")).toBool();

    // A missing "objects" key reads as an empty object, and the load still succeeds with no
    // entries. An entry without a hash is kept with an empty one, which hasValidHash() refuses
    // later.
    const QJsonObject objects = root.value(QStringLiteral("objects")).toObject();
    for (auto it = objects.constBegin(); it != objects.constEnd(); ++it) {
        const QJsonObject entry = it.value().toObject();
        AssetObject object;
        object.hash = entry.value(QStringLiteral("hash")).toString();
        if (entry.contains(QStringLiteral("size")))
            object.size = entry.value(QStringLiteral("size")).toInteger();
        index.objects.insert(it.key(), object);
    }
    return true;
}

bool reconstructAssets(const QString& assetsId, const QString& resourcesFolder)
{
    if (!isValidIndexId(assetsId)) {
        qCritical() << "Refusing the asset index id" << assetsId << "because it does not name a single file; can't reconstruct assets!";
        return false;
    }
    const QString assetsDir = FS::PathCombine(QStringLiteral("assets/"), QString());
    const QString indexDir = FS::PathCombine(assetsDir, QStringLiteral("indexes"));
    const QString objectDir = FS::PathCombine(assetsDir, QStringLiteral("objects"));
    const QString virtualDir = FS::PathCombine(assetsDir, QStringLiteral("virtual"));
    const QString indexPath = FS::PathCombine(indexDir, assetsId + QStringLiteral(".json"));
    const QString virtualRoot = FS::PathCombine(virtualDir, assetsId);

    if (!QFileInfo::exists(indexPath)) {
        qCritical() << "No assets index file" << indexPath << "; can't reconstruct assets!";
        return false;
    }
    qDebug() << "reconstructAssets" << assetsDir << indexDir << objectDir << virtualDir << virtualRoot;

    AssetsIndex index;
    if (!loadAssetsIndexJson(assetsId, indexPath, index)) {
        qCritical() << "Failed to load asset index file" << indexPath << "; can't reconstruct assets!";
        return false;
    }

    QString target;
    // The virtual flag wins when both are set. With neither there is no tree to build, which
    // counts as success.
    if (index.isVirtual) {
        target = virtualRoot;
        qDebug() << "Reconstructing virtual assets folder at" << target;
    } else if (index.mapToResources) {
        target = resourcesFolder;
        qDebug() << "Reconstructing resources folder at" << target;
    } else {
        return true;
    }

    // The files already in the target. Each one the index accounts for is struck off below, so
    // what remains is left over.
    QSet<QString> existing;
    if (QFileInfo(target).isDir()) {
        QDirIterator it(target, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = QDir::cleanPath(it.next());
            qDebug() << path;
            existing.insert(path);
        }
    }

    for (auto it = index.objects.constBegin(); it != index.objects.constEnd(); ++it) {
        // Index entries come from a download: a path that climbs out or a hash that is no SHA-1
        // must not decide where a file is read or written.
        if (!isSafeAssetPath(it.key()) || !it.value().hasValidHash()) {
            qWarning() << "Skipping the asset" << it.key() << "because its path or hash is not valid";
            continue;
        }
        const QString targetPath = FS::PathCombine(target, it.key());
        const QString source = FS::PathCombine(objectDir, it.value().hash.left(2), it.value().hash);
        // An object the store lacks is passed over without failing the whole run.
        if (!QFileInfo::exists(source))
            continue;
        existing.remove(targetPath);
        // A present file is kept without comparing its content; QFile::copy() would not overwrite
        // it anyway.
        if (QFileInfo::exists(targetPath))
            continue;
        const QString folder = QFileInfo(targetPath).absolutePath();
        qDebug() << folder;
        // QFile::copy() does not create missing folders, so this has to come first.
        FS::ensureFolderPathExists(folder);
        const bool copied = QFile::copy(source, targetPath);
        qDebug() << " Copying" << source << "to" << targetPath << QString::number(copied);
    }

    // Leftovers are only logged, not deleted.
    if (index.isVirtual) {
        for (const QString& leftover : std::as_const(existing))
            qDebug() << "Would remove" << leftover;
    }
    return true;
}

}  // namespace AssetsUtils
