#pragma once

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>

#include "Exception.h"

// Paths, names and whole-file access. Paths use "/" throughout; a relative path is taken
// against the working directory (the data folder once the program has started).
namespace FS {

// Thrown only by FS::read and FS::write.
class FileSystemException : public ::Exception {
public:
    using ::Exception::Exception;
};

// Joins with "/" and cleans the result lexically. An empty first part gives the second
// unchanged; a second part beginning with "/" is appended, it does not replace the first.
QString PathCombine(const QString& path1, const QString& path2);
QString PathCombine(const QString& path1, const QString& path2, const QString& path3);
QString PathCombine(const QString& path1, const QString& path2, const QString& path3, const QString& path4);

// PathCombine for a relative path that comes from outside (a server answer, an archive entry,
// a pack's file list): gives an empty string unless the result lies strictly below base.
// Absolute relative paths, ".." segments that climb out, and paths naming base itself are refused.
// The test is lexical: a caller that creates links below base must not let them point out of it.
QString PathCombineSafe(const QString& base, const QString& relative);

// The path relative to the working directory when it lies under it, else absolute.
QString NormalizePath(const QString& path);

QString RemoveInvalidPathChars(const QString& path, QChar replaceWith = QLatin1Char('-'));
QString RemoveInvalidFilenameChars(const QString& name, QChar replaceWith = QLatin1Char('-'));

// A free folder name in parentFolder for a display string: the cleaned string, then with
// "(1)", "(2)", ... appended. Empty when even "(9000)" is taken.
QString DirNameFromString(const QString& displayString, const QString& parentFolder);

// Where a disabled resource ("x.jar.disabled") goes when enabled again without overwriting
// an existing "x.jar".
QString getUniqueResourceName(const QString& filePath);

int pathDepth(const QString& path);
QString pathTruncate(const QString& path, int depth);

// The absolute path of an executable file: a bare name is looked up on the search path only,
// anything with a "/" is checked where it is. Empty when there is none.
QString ResolveExecutable(const QString& program);

// Java fails to start from folders whose path holds "!".
bool checkProblemticPathJava(const QDir& folder);

enum class FileAccess {
    Default,    // an existing file keeps its permissions, a new one gets the umask's
    OwnerOnly,  // readable and writable by the owner alone: for files holding secrets or tokens
};

// The whole file; throws FileSystemException.
QByteArray read(const QString& path);

// Replaces the file atomically, creating missing folders first: a reader sees the old or the
// new content, never a mix, and a failed write leaves the old file as it was. Throws
// FileSystemException.
void write(const QString& path, const QByteArray& data, FileAccess access = FileAccess::Default);

bool ensureFilePathExists(const QString& filePath);
bool ensureFolderPathExists(const QFileInfo& folder);
bool ensureFolderPathExists(const QString& folderPath);

// Removes the path and, for a folder, all below it; links are removed, never followed.
bool deletePath(const QString& path);

// Puts a copy of the source file in place of the target through staged, a free name beside it,
// renamed over the target once whole: a copy that fails keeps the target as it was and leaves no
// staged file. With touched, the copy shows the time it was made, not the source's. False with
// the reason in error, when given.
bool replaceWithCopy(const QString& source, const QString& target, const QString& staged, bool touched = false, QString* error = nullptr);

// Forces everything written to the file system that holds the path (or, when it does not exist,
// its nearest existing folder) to disk, at once: cheaper than syncing many small files one by
// one. False (with a log line) when it could not be done.
bool syncFileSystem(const QString& path);
// How many times syncFileSystem ran in this process, so that tests can tell whether it did.
quint64 fileSystemSyncs();

// Forces the data of each file and each file's name in its folder, and the entries of each
// listed folder, to disk: first writeback starts for every file, then each is waited for, so
// other programs' writes to the same file system are not. At most one file is open at a time.
// A path that cannot be synced on its own (gone, unreadable, a link, no plain file) makes its
// file system sync whole, once; so does a list of more files than syncing each is worth. False
// (with a log line) when even that could not be done.
bool syncPaths(const QStringList& files, const QStringList& folders);
// Sets how many files syncPaths syncs one by one at most (0: never); negative restores it.
void setSyncPathsLimitForTesting(qsizetype limit);

// Moves the file or folder to the desktop (freedesktop) trash. Never inside Flatpak.
bool trash(const QString& path, QString* pathInTrash = nullptr);

// Whether the program runs inside a Flatpak sandbox (its marker file exists).
bool isFlatpak();
// Points the Flatpak marker at another file, so that tests can play both sides; an empty
// path restores "/.flatpak-info".
void setFlatpakMarkerForTesting(const QString& markerPath);

// Copies the source folder's content over the target folder, replacing files present in both.
bool overrideFolder(const QString& targetFolder, const QString& sourceFolder);

}  // namespace FS
