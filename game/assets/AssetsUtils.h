#pragma once

#include <QMap>
#include <QString>

// One object of an asset index: the SHA-1 of its content, which also names its file in the store.
struct AssetObject {
    QString hash;
    qint64 size = 0;

    // "ab/abcdef...": the folder of the hash's first two characters, then the whole hash.
    QString getRelPath() const;
    // Whether the hash is 40 hexadecimal digits, so that it can name a file of the store.
    bool hasValidHash() const;
};

// A parsed asset index: logical asset paths to their objects, and where old game versions want a
// plain file tree instead of the object store.
struct AssetsIndex {
    QString id;
    QMap<QString, AssetObject> objects;
    bool isVirtual = false;
    bool mapToResources = false;
};

// The shared asset store below the data folder (the working directory): "assets/indexes" with one
// index per id, "assets/objects" with the objects, "assets/virtual" with the rebuilt legacy trees.
namespace AssetsUtils {

// Reads the index file into index and sets its id. False, with a critical log line, when the file
// cannot be read or is no asset index.
bool loadAssetsIndexJson(const QString& id, const QString& path, AssetsIndex& index);

// Copies the objects of the index out of the store into the tree its legacy game expects: the
// index's own folder in "assets/virtual", or the resources folder. False when the index is missing
// or unreadable.
bool reconstructAssets(const QString& assetsId, const QString& resourcesFolder);

// Whether an asset index id can name the index file and the virtual folder: one path segment.
bool isValidIndexId(const QString& id);

// The store's file of the index with that id, its folder of objects, and one object, relative to the
// data folder.
QString indexPath(const QString& id);
QString objectsFolder();
QString objectPath(const AssetObject& object);
// Whether a logical asset path stays inside the folder it is placed in: relative, without "..".
bool isSafeAssetPath(const QString& path);

}  // namespace AssetsUtils
