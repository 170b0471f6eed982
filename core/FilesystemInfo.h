#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <cstdint>

// Which kind of file system holds a path and how much room it has, and the tables that
// decide which copy methods (reflink clones, links) an instance copy may offer.
namespace FS {

enum class FilesystemType {
    FAT = 0,
    NTFS,
    REFS,
    EXT,
    EXT_2_OLD,
    EXT_2_3_4,
    XFS,
    BTRFS,
    NFS,
    ZFS,
    APFS,
    HFS,
    HFSPLUS,
    HFSX,
    FUSEBLK,
    F2FS,
    BCACHEFS,
    UNKNOWN
};

// Every kind with the names it is known by; the first name is the canonical one.
extern const QMap<FilesystemType, QStringList> s_filesystem_type_names;
// Kinds on which reflink clones are offered.
extern const QList<FilesystemType> s_clone_filesystems;
// Kinds on which links are not offered.
extern const QList<FilesystemType> s_non_link_filesystems;

struct FilesystemInfo {
    FilesystemType fsType = FilesystemType::UNKNOWN;
    QString fsTypeName;  // as the system reports it, e.g. "btrfs"
    int blockSize = 0;
    qint64 bytesAvailable = 0;
    qint64 bytesFree = 0;
    qint64 bytesTotal = 0;
    QString name;      // volume label
    QString rootPath;  // mount point
};

// The volume holding the path, or for a path that does not exist yet, the volume of its
// nearest existing ancestor. Never fails: what cannot be learnt keeps its default.
FilesystemInfo statFS(const QString& path);

// The kind a system type text (e.g. "ext4", "vfat") belongs to: the first name, in table
// order, that occurs anywhere in the upper-cased text; UNKNOWN when none does.
FilesystemType getFilesystemType(const QString& fsTypeName);

// The kind's canonical name; "UNKNOWN" for a value outside the table.
QString getFilesystemTypeName(FilesystemType type);

}  // namespace FS
