#pragma once

#include <QFileInfo>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "archive/ArchiveReader.h"
#include "archive/ArchiveWriter.h"

struct archive_entry;

// Archive helpers around ArchiveReader and ArchiveWriter: entry names, zip merging, listing the
// files of an export, and extraction that never writes outside its target folder.
namespace ZVTZip {

// An entry's name: the UTF-8 form when libarchive has one, else the raw form in the local 8-bit
// encoding.
QString decodeLibArchivePath(archive_entry* entry, const char* (*primary)(archive_entry*), const char* (*fallback)(archive_entry*));

// Copies the entries of the zip source into writer, except names already in contained and names
// filter rejects (false). Every name copied is added to contained, so the first archive merged
// wins for each name.
bool mergeZipFiles(ArchiveWriter& writer,
                   const QFileInfo& source,
                   QSet<QString>& contained,
                   const std::function<bool(const QString&)>& filter = {});

// The filter for building a modded game jar: drops the signature folder (any name holding
// "META-INF").
bool moddedJarFilter(const QString& entryName);

// Appends the files below rootDir (or below subDir of it) to files, sub-folders' files first.
// Hidden files are left out, hidden folders are walked; excludeFilter returns true for what to
// leave out. A linked folder is listed as the link and not walked, unless it leads into one of
// linkRoots: then it is walked like a folder of its own, its files listed by their paths through
// the link. False when a folder does not exist.
bool collectFileListRecursively(const QString& rootDir,
                                const QString& subDir,
                                QFileInfoList& files,
                                const std::function<bool(const QFileInfo&)>& excludeFilter = {},
                                const QStringList& linkRoots = {});

// The linkRoots of an instance's export: a linked copy of an instance holds links into its source,
// and what they lead to inside the instances folder goes into the archive as the copy's own.
QStringList instanceLinkRoots(const QString& instanceRoot);

// Whether path is folder or lies below it; both are compared as they are, so callers pass
// canonical paths.
bool isInsideFolder(const QString& folder, const QString& path);

// No value means failure; a value lists the paths written, in archive order.
using ExtractionResult = std::optional<QStringList>;

// Extracts the entries whose names start with subFolder (which is removed from their names) into
// targetFolder, on the caller's thread. A failure takes away what it wrote: files, links and the
// folders it made. isCancelled, polled before each entry, stops it as a failure.
ExtractionResult extractSubDir(ArchiveReader& reader,
                               const QString& subFolder,
                               const QString& targetFolder,
                               const std::function<bool()>& isCancelled = {});
// Extracts a whole archive file.
ExtractionResult extractDir(const QString& archiveFile, const QString& targetFolder, const std::function<bool()>& isCancelled = {});

// Where one entry goes: path is empty when it would land outside the target folder. relative is
// the name with the sub-folder removed; remaining is what messages name (the file name alone for
// an entry in a folder); folder, when set, has to exist before the entry is written.
struct EntryTarget {
    QString path;
    QString relative;
    QString remaining;
    QString folder;
};
EntryTarget entryTarget(const QString& entryName, const QString& subFolder, const QString& targetFolder);

// The number of regular files a zip lists in its central directory, read from the end of the file
// without a walk over its entries. None when the file is no zip that can be read so (another
// format, zip64, split, encrypted or damaged): the caller then counts in a walk.
std::optional<qsizetype> countZipFiles(const QString& archivePath);

// Whether the symbolic link at link leads to root or below it on disk, following every link on
// the way; true for anything that is not a link.
bool linkStaysInside(const QString& root, const QString& link);

// The extraction shared by extractSubDir and the extraction task; the hooks let the task follow
// and stop it.
struct ExtractHooks {
    bool replaceInvalidChars = false;               // clean entry names as path names first
    bool countFirst = true;                         // count the files before extracting, for started
    qint64 maxSize = 0;                             // most bytes to write in all; 0 or less: no limit
    std::function<bool()> isCancelled;              // polled before each entry
    std::function<void(int)> started;               // number of files, once they were counted
    std::function<void()> visited;                  // every entry, counted or not
    std::function<void(const QString&)> unpacking;  // relative name of an entry about to be written
};

struct ExtractReport {
    // Link: a link that leads outside; Damaged: an entry whose data is damaged or cut short;
    // BadName: a name that is not valid text.
    enum class Failure { None, Enumerate, Outside, Link, Damaged, BadName, Write, TooLarge, Parse, Cancelled };
    Failure failure = Failure::None;
    bool empty = false;  // no file in the archive: nothing was done
    QString name;        // the entry named in a failure (the rest of its name below the sub-folder)
    QString entryName;   // the same entry's whole name in the archive
    QString path;        // its target path, or the target folder for Outside
    QStringList files;   // paths written; on failure they and the folders made for them are deleted again
};

ExtractReport extractEntries(ArchiveReader& reader, const QString& subFolder, const QString& targetFolder, const ExtractHooks& hooks);

}  // namespace ZVTZip
