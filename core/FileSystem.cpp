/*
 * Path arithmetic, name cleaning and the file operations that must survive errors or a crash.
 * Whole-file writes go through a save file that replaces the target on commit, and
 * replaceWithCopy() reaches the same end with a staged copy and a rename. syncPaths() forces
 * finished files and their folders to disk and falls back to syncFileSystem() where a single path
 * cannot be synced. read() and write() report failure by throwing FileSystemException, while the
 * other disk operations return a bool. The sync counter, the per-file limit and the Flatpak marker
 * are shared by all threads, hence the atomics and the mutex.
 */
#include "FileSystem.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "PSaveFile.h"

namespace FS {

namespace {

const QString g_badChars = QStringLiteral("<>:\"|?*\r\n!");
// Separators are bad in a single name but needed in a path, so only RemoveInvalidFilenameChars()
// adds them.
const QString g_badFilenameExtras = QStringLiteral("\\/");

const QString g_defaultFlatpakMarker = QStringLiteral("/.flatpak-info");
// Guards g_flatpakMarker, which a test may change while another thread asks isFlatpak().
QMutex g_flatpakMarkerMutex;
QString g_flatpakMarker = g_defaultFlatpakMarker;

// Replaces character by character, so the length never changes. Characters outside the basic
// plane, such as most emoji, are stored as two surrogates that do not count as printable, and so
// become two replacements.
QString removeChars(QString text, QChar replaceWith, const QString& extraBadChars)
{
    for (QChar& c : text) {
        if (c.unicode() < 0x20 || !c.isPrint() || g_badChars.contains(c) || extraBadChars.contains(c))
            c = replaceWith;
    }
    return text;
}

// Goes through the encoded bytes, so that std::filesystem sees the same native name as QFile does.
std::filesystem::path toFsPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// QSaveFile gives its temporary file the permissions of an existing target, so an owner-only
// target before opening means the new content is never readable by others, not even for the
// moment between creating the temporary and changing its mode.
bool prepareOwnerOnlyTarget(const QString& path, bool& createdPlaceholder, QString& error)
{
    if (QFileInfo::exists(path)) {
        if (QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return true;
        error = QStringLiteral("could not restrict its permissions");
        return false;
    }
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL makes the call fail if the file has appeared since the check above, instead of
    // opening one with other permissions. The mode 0600 holds from the moment of creation.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    ::close(fd);
    // Tells the caller that the empty file is ours to remove if the write fails.
    createdPlaceholder = true;
    return true;
}

// QSaveFile reports a short write (disk full, file too large) as a count without an error of
// its own, and a failed flush as "Unknown error"; the system's reason is then the useful one.
QString writeErrorText(const QFileDevice& file, int savedErrno)
{
    // The caller must clear errno before the write, or an older error would be reported here.
    if (savedErrno != 0)
        return QString::fromLocal8Bit(std::strerror(savedErrno));
    return file.errorString();
}

// Removes the empty owner-only placeholder again when the write that needed it failed.
class PlaceholderGuard {
public:
    explicit PlaceholderGuard(const QString& path) : m_path(path) {}
    // Acts only if this write created the placeholder and did not reach its commit. A target that
    // existed before is therefore never removed.
    ~PlaceholderGuard()
    {
        if (m_active && !m_committed)
            QFile::remove(m_path);
    }
    void activate() { m_active = true; }
    void committed() { m_committed = true; }

private:
    QString m_path;
    bool m_active = false;
    bool m_committed = false;
};

}  // namespace

// An empty side gives the other one back unchanged. Otherwise the result is cleaned, so "a/b" and
// "../c" give "a/c"; an absolute second path is still placed under the first, so "/a" and "/b"
// give "/a/b".
QString PathCombine(const QString& path1, const QString& path2)
{
    if (path1.isEmpty())
        return path2;
    if (path2.isEmpty())
        return path1;
    return QDir::cleanPath(path1 + QLatin1Char('/') + path2);
}

QString PathCombine(const QString& path1, const QString& path2, const QString& path3)
{
    return PathCombine(PathCombine(path1, path2), path3);
}

QString PathCombine(const QString& path1, const QString& path2, const QString& path3, const QString& path4)
{
    return PathCombine(PathCombine(path1, path2, path3), path4);
}

// Joins only a relative path that stays below the base, and returns an empty string for any other,
// so callers must test for that.
QString PathCombineSafe(const QString& base, const QString& relative)
{
    if (relative.isEmpty() || relative.startsWith(QLatin1Char('/')) || relative.contains(QChar(0)))
        return {};
    // Counts the folders below the base while walking the parts. "a/../../b" goes 1, 0, -1 and is
    // refused even though it later names something; checking only the final depth would let it
    // through.
    int depth = 0;
    for (const QString& part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (--depth < 0)
                return {};
        } else {
            ++depth;
        }
    }
    // A path such as "a/.." or "." ends at the base itself and names nothing inside it.
    if (depth == 0)
        return {};
    if (base.isEmpty())
        return QDir::cleanPath(relative);
    return PathCombine(base, relative);
}

// Gives paths under the working folder as relative ones and all others as absolute. The test
// compares plain text: with "/a/b" as the working folder "/a/bc" matches too and becomes "../bc",
// which still names the same folder.
QString NormalizePath(const QString& path)
{
    const QDir current = QDir::current();
    const QString currentPath = current.absolutePath();
    const QString absolute = QDir(path).absolutePath();
    if (absolute.startsWith(currentPath))
        return current.relativeFilePath(absolute);
    return absolute;
}

QString RemoveInvalidPathChars(const QString& path, QChar replaceWith)
{
    return removeChars(path, replaceWith, QString());
}

QString RemoveInvalidFilenameChars(const QString& name, QChar replaceWith)
{
    return removeChars(name, replaceWith, g_badFilenameExtras);
}

// Finds the first free name: "Pack", then "Pack(1)" and so on up to "Pack(9000)", after which it
// gives up with an empty string. It only looks and creates nothing, so the name is free only at
// the time of the check.
QString DirNameFromString(const QString& displayString, const QString& parentFolder)
{
    const QString baseName = RemoveInvalidFilenameChars(displayString, QLatin1Char('-'));
    for (int number = 0; number <= 9000; ++number) {
        const QString candidate = number == 0 ? baseName : baseName + QLatin1Char('(') + QString::number(number) + QLatin1Char(')');
        if (!QFileInfo::exists(PathCombine(parentFolder, candidate)))
            return candidate;
    }
    return {};
}

// Changes the name only when both forms of a resource would collide. If "mod.jar" exists,
// "mod.jar.disabled" becomes "mod.jar.duplicate", then "mod.jar.duplicate2" if that is taken as
// well.
QString getUniqueResourceName(const QString& filePath)
{
    const QLatin1String disabledSuffix(".disabled");
    if (!filePath.endsWith(disabledSuffix))
        return filePath;
    if (!QFileInfo::exists(filePath.chopped(disabledSuffix.size())))
        return filePath;

    const QFileInfo info(filePath);
    const QString stem = info.completeBaseName() + QStringLiteral(".duplicate");
    const QString folder = info.absolutePath();
    QString candidate = PathCombine(folder, stem);
    for (int number = 2; QFileInfo::exists(candidate); ++number)
        candidate = PathCombine(folder, stem + QString::number(number));
    return candidate;
}

// Counts the folders above the last part, so "a/b/c.txt" has depth 2. A "." takes back its own
// count, and ".." takes back its own and that of the folder it leaves: "a/../b" gives 2 - 2 = 0.
int pathDepth(const QString& path)
{
    if (path.isEmpty())
        return 0;
    const QStringList parts = QFileInfo(path).path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    int depth = parts.size();
    for (const QString& part : parts) {
        if (part == QLatin1String("."))
            depth -= 1;
        else if (part == QLatin1String(".."))
            depth -= 2;
    }
    return depth;
}

QString pathTruncate(const QString& path, int depth)
{
    if (path.isEmpty() || depth < 0)
        return {};
    const QString folderPart = QFileInfo(path).path();
    // Drops one part per call until the folder is shallow enough. "a/b/c/d.txt" with depth 1 first
    // gives "a/b/c" of depth 2, which is too deep; the next call reaches "a/b" of depth 1 and
    // returns it.
    if (depth < pathDepth(folderPart))
        return pathTruncate(folderPart, depth);

    QStringList parts = folderPart.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // QFileInfo reports "." as the folder of a bare name; it is dropped unless the caller wrote a
    // leading dot.
    if (!parts.isEmpty() && parts.first() == QLatin1String(".") && !path.startsWith(QLatin1Char('.')))
        parts.removeFirst();
    // The empty first part makes the join start with "/" again.
    if (path.startsWith(QLatin1Char('/')))
        parts.prepend(QString());
    return parts.join(QLatin1Char('/'));
}

QString ResolveExecutable(const QString& program)
{
    if (program.isEmpty())
        return {};
    QString path = program;
    // A bare name is looked up in PATH; one with a slash is taken as a path, relative to the
    // working folder if need be.
    if (!path.contains(QLatin1Char('/')))
        path = QStandardPaths::findExecutable(path);
    const QFileInfo info(path);
    // A folder carries the execute bit too, but cannot be run.
    if (path.isEmpty() || !info.exists() || !info.isFile() || !info.isExecutable())
        return {};
    return info.absoluteFilePath();
}

// Java's "jar:" URLs end the archive's path with "!/", so a folder name holding "!" can be misread
// there.
bool checkProblemticPathJava(const QDir& folder)
{
    return folder.absolutePath().contains(QLatin1Char('!'));
}

QByteArray read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemException(QStringLiteral("Unable to open ") + path + QStringLiteral(" for reading: ") + file.errorString());
    // The size is taken once, before reading: a file that reports size 0, as those in /proc do,
    // gives empty data.
    const qint64 size = file.size();
    QByteArray data(size, Qt::Uninitialized);
    const qint64 got = file.read(data.data(), size);
    if (got != size)
        throw FileSystemException(QStringLiteral("Error reading data from ") + path + QStringLiteral(": ") + file.errorString());
    return data;
}

// Replaces the whole file or throws. The parent folder comes first, then the placeholder for
// owner-only files, then the save file, and the target's content changes only at the commit. After
// a failure an earlier target keeps its content, though an owner-only write may already have
// narrowed its permissions.
void write(const QString& path, const QByteArray& data, FileAccess access)
{
    const QDir parent = QFileInfo(path).dir();
    if (!parent.mkpath(parent.absolutePath())) {
        throw FileSystemException(QStringLiteral("Unable to create folder ") + parent.dirName() + QStringLiteral(" (") +
                                  parent.absolutePath() + QStringLiteral(")"));
    }

    // Declared before the save file so that it is destroyed after it.
    PlaceholderGuard placeholder(path);
    if (access == FileAccess::OwnerOnly) {
        bool created = false;
        QString error;
        if (!prepareOwnerOnlyTarget(path, created, error))
            throw FileSystemException(QStringLiteral("Couldn't open ") + path + QStringLiteral(" for writing: ") + error);
        if (created)
            placeholder.activate();
    }

    PSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileSystemException(QStringLiteral("Couldn't open ") + path + QStringLiteral(" for writing: ") + file.errorString());
    if (access == FileAccess::OwnerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw FileSystemException(QStringLiteral("Couldn't open ") + path + QStringLiteral(" for writing: ") + file.errorString());
    // Cleared so that writeErrorText() cannot pick up an error left by an earlier call.
    errno = 0;
    // A small write only fills the file's buffer; the flush is where a full disk shows.
    if (file.write(data) != data.size() || !file.flush()) {
        const int savedErrno = errno;
        throw FileSystemException(QStringLiteral("Error writing data to ") + path + QStringLiteral(": ") +
                                  writeErrorText(file, savedErrno));
    }
    if (!file.commit())
        throw FileSystemException(QStringLiteral("Error while committing data to ") + path + QStringLiteral(": ") + file.errorString());
    // Must come after the commit, as the guard would otherwise leave an empty file behind a failed
    // one.
    placeholder.committed();
}

// Makes the folders above the last slash, so "a/b/" creates "b" too, while "a/b" creates only "a".
bool ensureFilePathExists(const QString& filePath)
{
    return QDir().mkpath(QFileInfo(filePath).path());
}

bool ensureFolderPathExists(const QFileInfo& folder)
{
    if (QFileInfo::exists(folder.filePath()))
        return true;
    return QDir().mkpath(folder.filePath());
}

bool ensureFolderPathExists(const QString& folderPath)
{
    return ensureFolderPathExists(QFileInfo(folderPath));
}

namespace {
std::atomic<quint64> fileSystemSyncCount{0};
// Each file costs a flush of the disk's cache (some 60 us on a fast SSD, milliseconds on a disk)
// where syncing the file system whole costs one: past this many files the one sync costs less,
// even beside gigabytes that others write.
constexpr qsizetype defaultPerFileLimit = 1000;
std::atomic<qsizetype> perFileLimit{defaultPerFileLimit};

// The file system of the path, or of its nearest existing folder; 0 when none can be read.
dev_t deviceOf(const QString& path)
{
    // Climbs one folder at a time until stat succeeds. The root is its own parent, which ends the
    // loop.
    QString existing = QFileInfo(path).absoluteFilePath();
    struct stat info {};
    while (::stat(QFile::encodeName(existing).constData(), &info) != 0) {
        const QString parent = QFileInfo(existing).absolutePath();
        if (parent == existing)
            return 0;
        existing = parent;
    }
    return info.st_dev;
}

// A regular file or a folder that is no link, open for reading; -1 otherwise. Never blocks on a
// pipe, never follows a link.
int openPlain(const QString& path, bool folder)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (folder ? O_DIRECTORY : 0));
    if (fd < 0)
        return -1;
    struct stat info {};
    // Checks the opened descriptor and not the path, so the answer holds for the very file that
    // will be synced.
    if (::fstat(fd, &info) != 0 || (folder ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode))) {
        ::close(fd);
        // The caller reports errno, but a wrong file type sets none and close() may change it.
        errno = EINVAL;
        return -1;
    }
    return fd;
}
}  // namespace

quint64 fileSystemSyncs()
{
    return fileSystemSyncCount.load();
}

// A negative limit restores the default. With 0, even a single file takes the whole-file-system
// route.
void setSyncPathsLimitForTesting(qsizetype limit)
{
    perFileLimit = limit < 0 ? defaultPerFileLimit : limit;
}

// Syncs the files' data first and then the folders that hold their names, as a new or renamed file
// needs both to survive a crash. A path that fails on its own is covered by a sync of its file
// system, so false means that this fallback failed too.
bool syncPaths(const QStringList& files, const QStringList& folders)
{
    QStringList changed;
    QSet<QString> seen;
    // Many files share a folder; the set keeps each folder in the list once, in the order of first
    // appearance.
    const auto addFolder = [&](const QString& folder) {
        if (!seen.contains(folder)) {
            seen.insert(folder);
            changed.append(folder);
        }
    };
    for (const QString& file : files)
        addFolder(QFileInfo(file).absolutePath());
    for (const QString& folder : folders)
        addFolder(QFileInfo(folder).absoluteFilePath());

    bool synced = true;
    QSet<dev_t> wholeSynced;
    // Once per file system: syncing it whole covers every other path on it.
    const auto syncWhole = [&](const QString& path, int error) {
        const dev_t device = deviceOf(path);
        // Device 0 means unknown and is never taken as covered. Only successful syncs are
        // remembered, so after a failure the next path on that file system tries again.
        if (device != 0 && wholeSynced.contains(device))
            return;
        if (error != 0)
            qWarning() << "Cannot sync" << path << "on its own:" << std::strerror(error) << "- syncing its file system whole";
        if (syncFileSystem(path))
            wholeSynced.insert(device);
        else
            synced = false;
    };
    // With the default limit, 1000 files are synced one by one and 1001 take this route, where the
    // folders stand for the files inside them.
    if (files.size() > perFileLimit) {
        for (const QString& folder : std::as_const(changed))
            syncWhole(folder, 0);
        return synced;
    }
    // Writeback of every file starts at once, so the waits below overlap instead of adding up.
    for (const QString& file : files) {
        // A failure here is passed over, since the next loop opens the file again and handles the
        // error.
        const int fd = openPlain(file, false);
        if (fd >= 0) {
            ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
            ::close(fd);
        }
    }
    for (const QString& file : files) {
        // errno comes from whichever call failed and is passed on before close() could overwrite
        // it.
        const int fd = openPlain(file, false);
        if (fd < 0 || ::fdatasync(fd) != 0)
            syncWhole(file, errno);
        if (fd >= 0)
            ::close(fd);
    }
    for (const QString& folder : std::as_const(changed)) {
        const int fd = openPlain(folder, true);
        if (fd < 0 || ::fsync(fd) != 0)
            syncWhole(folder, errno);
        if (fd >= 0)
            ::close(fd);
    }
    return synced;
}

bool syncFileSystem(const QString& path)
{
    // Counted before anything can fail, so the number is of attempts and not of successes.
    ++fileSystemSyncCount;
    // A path not made yet is on the file system of its nearest existing folder.
    QString existing = QFileInfo(path).absoluteFilePath();
    while (!QFileInfo::exists(existing) && QFileInfo(existing).absolutePath() != existing)
        existing = QFileInfo(existing).absolutePath();
    const QByteArray native = QFile::encodeName(existing);
    // syncfs() accepts any descriptor on the file system, so a file or a folder will do.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        qWarning() << "Cannot sync the file system of" << path << ":" << std::strerror(errno);
        return false;
    }
    const bool synced = ::syncfs(fd) == 0;
    if (!synced)
        qWarning() << "Cannot sync the file system of" << path << ":" << std::strerror(errno);
    ::close(fd);
    return synced;
}

bool deletePath(const QString& path)
{
    std::error_code error;
    // The error_code form reports instead of throwing. A path that does not exist is no error and
    // gives true, and a symbolic link is removed without touching what it points to.
    std::filesystem::remove_all(toFsPath(path), error);
    if (error) {
        qWarning() << "Failed to remove files:" << QString::fromStdString(error.message());
        return false;
    }
    return true;
}

// The target is swapped by a rename once the copy is complete, so readers see the old file or the
// new one and never a part. The staged path must be on the target's file system, as a rename
// cannot cross to another, and must be the caller's to lose: it is deleted on failure, even if it
// existed before and made the copy fail.
bool replaceWithCopy(const QString& source, const QString& target, const QString& staged, bool touched, QString* error)
{
    QFile copied(source);
    if (!copied.copy(staged)) {
        if (error)
            *error = copied.errorString();
        QFile::remove(staged);
        return false;
    }
    // Set before the rename, so the new time arrives together with the file. If the staged file
    // cannot be opened, the copy goes ahead with the time it has.
    if (touched) {
        QFile file(staged);
        if (file.open(QIODevice::ReadWrite))
            file.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
    }
    std::error_code renamed;
    std::filesystem::rename(toFsPath(staged), toFsPath(target), renamed);
    if (!renamed)
        return true;
    if (error)
        *error = QString::fromStdString(renamed.message());
    QFile::remove(staged);
    return false;
}

bool isFlatpak()
{
    QMutexLocker locker(&g_flatpakMarkerMutex);
    return QFileInfo::exists(g_flatpakMarker);
}

void setFlatpakMarkerForTesting(const QString& markerPath)
{
    // The lock matches the one in isFlatpak(); an empty path brings back the default marker.
    QMutexLocker locker(&g_flatpakMarkerMutex);
    g_flatpakMarker = markerPath.isEmpty() ? g_defaultFlatpakMarker : markerPath;
}

bool trash(const QString& path, QString* pathInTrash)
{
    // Inside Flatpak nothing is moved, and the caller has to deal with the false.
    if (isFlatpak())
        return false;
    // The home trash lives in the data home. Where that folder does not exist yet, Qt cannot make
    // its trash there and puts "files" and "info" into the working folder instead: the data
    // home is made first, owner-only as the desktop's rules ask.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Permissions are set only on a folder made here; an existing data home keeps its own.
    if (!dataHome.isEmpty() && !QFileInfo::exists(dataHome) && QDir().mkpath(dataHome))
        QFile::setPermissions(dataHome, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return QFile::moveToTrash(path, pathInTrash);
}

bool overrideFolder(const QString& targetFolder, const QString& sourceFolder)
{
    if (!ensureFolderPathExists(targetFolder))
        return false;
    std::error_code error;
    // Merges into the target: files of the same name are overwritten and others stay. An error
    // midway leaves the files copied so far in place.
    std::filesystem::copy(toFsPath(sourceFolder), toFsPath(targetFolder),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing, error);
    if (error) {
        qCritical() << QStringLiteral("Failed to apply override from %1 to %2").arg(sourceFolder, targetFolder);
        qCritical() << "Reason:" << QString::fromStdString(error.message());
        return false;
    }
    return true;
}

}  // namespace FS
