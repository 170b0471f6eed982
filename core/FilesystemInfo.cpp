/*
 * Finds the volume behind a path and sorts its type text into a FilesystemType by looking for
 * known names inside it. statFS fills a FilesystemInfo from QStorageInfo and gets the kind from
 * getFilesystemType, which searches the name table; the two kind lists are then checked against
 * that result.
 */
#include "FilesystemInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace FS {

const QMap<FilesystemType, QStringList> s_filesystem_type_names = {
    {FilesystemType::FAT, {"FAT"}},
    {FilesystemType::NTFS, {"NTFS"}},
    {FilesystemType::REFS, {"REFS"}},
    {FilesystemType::EXT, {"EXT"}},
    {FilesystemType::EXT_2_OLD, {"EXT_2_OLD", "EXT2_OLD"}},
    {FilesystemType::EXT_2_3_4, {"EXT2/3/4", "EXT_2_3_4", "EXT2", "EXT3", "EXT4"}},
    {FilesystemType::XFS, {"XFS"}},
    {FilesystemType::BTRFS, {"BTRFS"}},
    {FilesystemType::NFS, {"NFS"}},
    {FilesystemType::ZFS, {"ZFS"}},
    {FilesystemType::APFS, {"APFS"}},
    {FilesystemType::HFS, {"HFS"}},
    {FilesystemType::HFSPLUS, {"HFSPLUS"}},
    {FilesystemType::HFSX, {"HFSX"}},
    {FilesystemType::FUSEBLK, {"FUSEBLK"}},
    {FilesystemType::F2FS, {"F2FS"}},
    {FilesystemType::BCACHEFS, {"BCACHEFS"}},
    {FilesystemType::UNKNOWN, {"UNKNOWN"}},
};

// A listed kind only lets a clone run start. A volume can still refuse the request, as XFS does
// when formatted without reflink support, and the files then fail one by one.
const QList<FilesystemType> s_clone_filesystems = {
    FilesystemType::BTRFS, FilesystemType::APFS, FilesystemType::ZFS, FilesystemType::XFS, FilesystemType::REFS, FilesystemType::BCACHEFS,
};

// One entry covers "vfat" and "exfat" too, since both texts contain FAT.
const QList<FilesystemType> s_non_link_filesystems = {FilesystemType::FAT};

// QMap iterates in key order, so the enum's order decides between names that contain each other:
// "ext4" becomes "EXT4", which already contains "EXT", and the result is EXT before EXT_2_3_4 is
// reached.
FilesystemType getFilesystemType(const QString& fsTypeName)
{
    const QString upper = fsTypeName.toUpper();
    for (auto it = s_filesystem_type_names.cbegin(); it != s_filesystem_type_names.cend(); ++it) {
        for (const QString& name : it.value()) {
            if (upper.contains(name))
                return it.key();
        }
    }
    return FilesystemType::UNKNOWN;
}

QString getFilesystemTypeName(FilesystemType type)
{
    const auto it = s_filesystem_type_names.constFind(type);
    // The fallback needs the UNKNOWN row in the table, as first() must not be called on an empty
    // list.
    if (it == s_filesystem_type_names.cend())
        return s_filesystem_type_names.value(FilesystemType::UNKNOWN).first();
    return it.value().first();
}

FilesystemInfo statFS(const QString& path)
{
    QString queried = path;
    if (!QFileInfo::exists(queried)) {
        // Measure a path that does not exist yet on the volume it would be created on.
        queried = QFileInfo(path).absoluteFilePath();
        // Climbs one folder per round: with only /data present, /data/new/inst is tried, then
        // /data/new, then /data.
        while (!QFileInfo::exists(queried) && !QDir(queried).isRoot()) {
            const QString parent = QDir::cleanPath(queried + QStringLiteral("/.."));
            if (parent == queried)
                break;
            queried = parent;
        }
        if (!QFileInfo::exists(queried))
            queried.clear();
    }

    const QStorageInfo storage(queried);
    FilesystemInfo info;
    info.fsTypeName = QString::fromUtf8(storage.fileSystemType());
    info.fsType = getFilesystemType(info.fsTypeName);
    info.blockSize = storage.blockSize();
    info.bytesAvailable = storage.bytesAvailable();
    info.bytesFree = storage.bytesFree();
    info.bytesTotal = storage.bytesTotal();
    info.name = storage.name();
    info.rootPath = storage.rootPath();
    return info;
}

}  // namespace FS
