#include "FileSystemCopy.h"

#include "FileSystem.h"

#include <QDebug>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace FS {

namespace {

std::error_code lastError()
{
    return std::error_code(errno, std::generic_category());
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closes now and reports a failing close (a late write error on some file systems).
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

// Copies the bytes of one open file to another: in the kernel where it can, by plain reads
// and writes where it cannot (file systems or special files that refuse the kernel paths).
std::error_code copyData(int in, int out, off_t size)
{
    off_t copied = 0;
    bool kernelCopy = size > 0;
    while (kernelCopy && copied < size) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, static_cast<size_t>(size - copied), 0);
        if (n > 0) {
            copied += n;
            continue;
        }
        if (n == 0)
            break;  // shrank while copying
        if (errno == EINTR)
            continue;
        if (copied > 0 || (errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP && errno != EINVAL && errno != EPERM))
            return lastError();
        kernelCopy = false;
    }
    if (kernelCopy)
        return {};

    // Files that report no size (such as those of /proc) or refused the kernel copy.
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0)
            return {};
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return lastError();
        }
        for (ssize_t written = 0; written < n;) {
            const ssize_t w = ::write(out, buffer + written, static_cast<size_t>(n - written));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return lastError();
            }
            written += w;
        }
    }
}

// Opens (creating) the destination of a file copy. Without overwrite an existing entry is
// an error. With overwrite an existing file is truncated, unless it is the source itself
// (which truncating would wipe out), and a link at the destination is replaced rather than
// written through, so that a copy never writes outside the destination tree.
std::error_code openDestination(const QByteArray& to, const struct stat& source, bool overwrite, FileDescriptor& out)
{
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (overwrite ? 0 : O_EXCL);
    out.reset(::open(to.constData(), flags, S_IRUSR | S_IWUSR));
    if (!out.valid() && overwrite && errno == ELOOP) {
        if (::unlink(to.constData()) != 0)
            return lastError();
        out.reset(::open(to.constData(), flags | O_EXCL, S_IRUSR | S_IWUSR));
    }
    if (!out.valid())
        return lastError();
    if (overwrite) {
        struct stat existing;
        if (::fstat(out.get(), &existing) != 0)
            return lastError();
        if (existing.st_dev == source.st_dev && existing.st_ino == source.st_ino)
            return std::make_error_code(std::errc::file_exists);
        if (existing.st_size != 0 && ::ftruncate(out.get(), 0) != 0)
            return lastError();
    }
    return {};
}

std::error_code copyRegularFile(const QByteArray& from, QByteArray to, bool overwrite)
{
    // Non-blocking so that a named pipe handed in as a source cannot hang the copy.
    FileDescriptor in(::open(from.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!in.valid())
        return lastError();
    struct stat st;
    if (::fstat(in.get(), &st) != 0)
        return lastError();
    if (S_ISDIR(st.st_mode))
        return std::make_error_code(std::errc::is_a_directory);
    if (!S_ISREG(st.st_mode))
        return std::make_error_code(std::errc::not_supported);

    FileDescriptor out;
    std::error_code ec = openDestination(to, st, overwrite, out);
    if (ec == std::errc::file_exists || ec == std::errc::is_a_directory) {
        // As std::filesystem::copy does: a file copied onto a folder goes into it.
        struct stat target;
        if (::lstat(to.constData(), &target) == 0 && S_ISDIR(target.st_mode)) {
            const int slash = from.lastIndexOf('/');
            to += '/' + (slash < 0 ? from : from.mid(slash + 1));
            ec = openDestination(to, st, overwrite, out);
        }
    }
    if (ec)
        return ec;

    ec = copyData(in.get(), out.get(), st.st_size);
    if (!ec && ::fchmod(out.get(), st.st_mode & 0777) != 0)
        ec = lastError();
    if (!out.close() && !ec)
        ec = lastError();
    return ec;
}

std::error_code copySymlink(const QByteArray& from, const QByteArray& to, bool overwrite)
{
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::read_symlink(from.constData(), ec);
    if (ec)
        return ec;
    if (::symlink(target.c_str(), to.constData()) == 0)
        return {};
    if (errno != EEXIST || !overwrite)
        return lastError();
    struct stat existing;
    if (::lstat(to.constData(), &existing) == 0 && S_ISDIR(existing.st_mode))
        return std::make_error_code(std::errc::file_exists);
    if (::unlink(to.constData()) != 0 || ::symlink(target.c_str(), to.constData()) != 0)
        return lastError();
    return {};
}

QString parentFolder(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QFileInfo(path).path() : path.left(slash);
}

}  // namespace

namespace detail {

void walkFiles(const QString& source, const std::function<void(const QString&, const QString&, bool)>& visit, bool folderLinks)
{
    const QString prefix = source.endsWith(QLatin1Char('/')) ? source : source + QLatin1Char('/');
    const QDir sourceDir(source);
    const QDir::Filters filters =
        folderLinks ? QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden : QDir::Files | QDir::Hidden;
    QDirIterator it(source, filters, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (folderLinks) {
            const QFileInfo& info = it.fileInfo();
            // Real folders are only walked; special files (sockets, devices) are no instance's.
            if (info.isSymLink() ? false : (info.isDir() || !info.isFile()))
                continue;
        }
        // The iterator hands out the source path joined with the sub-path; cutting it off is
        // much cheaper than QDir::relativeFilePath for every file.
        const QString relativeName = path.startsWith(prefix) ? path.mid(prefix.size()) : sourceDir.relativeFilePath(path);
        visit(path, relativeName, it.fileInfo().isSymLink());
    }
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.isDir())
        visit(source, QString(), sourceInfo.isSymLink());
}

std::error_code copyLink(const QString& from, const QString& to)
{
    return copySymlink(QFile::encodeName(from), QFile::encodeName(to), false);
}

}  // namespace detail

copy::copy(const QString& source, const QString& destination, QObject* parent) : QObject(parent), m_src(source), m_dst(destination)
{
}

bool copy::operator()(const QString& offset, bool dryRun)
{
    m_copied = 0;
    m_failedPaths.clear();

    const QString source = FS::PathCombine(m_src.absolutePath(), offset);
    m_runDestination = FS::PathCombine(m_dst.absolutePath(), offset);
    m_lastEnsuredFolder.clear();

    detail::walkFiles(
        source, [&](const QString& path, const QString& relativeName, bool isSymlink) { copyFile(path, relativeName, isSymlink, dryRun); },
        !m_followSymlinks);
    return m_failedPaths.isEmpty();
}

void copy::copyFile(const QString& path, const QString& relativeName, bool isSymlink, bool dryRun)
{
    if (detail::isFilteredOut(m_matcher, m_whitelist, relativeName))
        return;

    const QString target = FS::PathCombine(m_runDestination, relativeName);
    if (!dryRun) {
        const QString folder = parentFolder(target);
        if (folder != m_lastEnsuredFolder) {
            FS::ensureFilePathExists(target);
            m_lastEnsuredFolder = folder;
        }
        const QByteArray from = QFile::encodeName(path);
        const QByteArray to = QFile::encodeName(target);
        const std::error_code ec =
            (isSymlink && !m_followSymlinks) ? copySymlink(from, to, m_overwrite) : copyRegularFile(from, to, m_overwrite);
        if (ec) {
            qWarning() << "Failed to copy files:" << QString::fromStdString(ec.message());
            qDebug() << "Source file:" << path;
            qDebug() << "Destination file:" << target;
            m_failedPaths.append(target);
            Q_EMIT copyFailed(relativeName);
            return;
        }
    }
    ++m_copied;
    Q_EMIT fileCopied(relativeName);
}

bool move(const QString& source, const QString& destination, MoveFailure* failure)
{
    FS::ensureFilePathExists(destination);

    std::error_code renameError;
    std::filesystem::rename(QFile::encodeName(source).constData(), QFile::encodeName(destination).constData(), renameError);
    if (!renameError)
        return true;

    // The cross-volume fallback must carry everything the rename would have: empty folders
    // and links included. Anything it cannot copy (special files) fails the move, and the
    // source is only deleted after a complete copy.
    std::error_code copyError;
    std::filesystem::copy(QFile::encodeName(source).constData(), QFile::encodeName(destination).constData(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks, copyError);
    if (!copyError) {
        if (FS::deletePath(source))
            return true;
        qDebug() << "Deletion of" << source << "failed!";
    } else {
        qDebug() << "Copy of" << source << "to" << destination << "failed:" << QString::fromStdString(copyError.message());
    }
    qDebug() << "Move of" << source << "to" << destination << "failed!";
    qWarning() << "Failed to move file:" << QString::fromStdString(renameError.message()) << renameError.value();
    if (failure) {
        failure->path = source;
        // Only across file systems does the copy's own error say more than the rename's.
        const std::error_code& cause = renameError == std::errc::cross_device_link && copyError ? copyError : renameError;
        failure->reason = QString::fromLocal8Bit(cause.message().c_str());
    }
    return false;
}

bool moveOver(const QString& sourceFolder, const QString& targetFolder, MoveFailure* failure)
{
    const auto failed = [failure](const QString& path, const QString& reason) {
        if (failure && failure->path.isEmpty())
            *failure = {path, reason};
    };
    const QFileInfo source(sourceFolder);
    if (!source.isDir() || source.isSymLink()) {
        failed(sourceFolder, QString::fromLocal8Bit(std::make_error_code(std::errc::not_a_directory).message().c_str()));
        return false;
    }
    if (!FS::ensureFolderPathExists(targetFolder) || !QFileInfo(targetFolder).isDir()) {
        failed(targetFolder, QString::fromLocal8Bit(std::make_error_code(std::errc::not_a_directory).message().c_str()));
        return false;
    }
    bool moved = true;
    const QFileInfoList entries = QDir(sourceFolder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString target = FS::PathCombine(targetFolder, entry.fileName());
        // A folder the target has already (through a link of the user's too) takes the entries one by one.
        if (entry.isDir() && !entry.isSymLink() && QFileInfo(target).isDir()) {
            moved = moveOver(entry.filePath(), target, failure) && moved;
            continue;
        }
        const QByteArray from = QFile::encodeName(entry.filePath());
        const QByteArray to = QFile::encodeName(target);
        std::error_code error;
        std::filesystem::rename(from.constData(), to.constData(), error);
        if (!error)
            continue;
        // Only another file system calls for a copy; any other refusal (a folder in a file's
        // place) would be no better copied.
        std::error_code copyError = error;
        if (error == std::errc::cross_device_link) {
            copyError.clear();
            std::filesystem::copy(from.constData(), to.constData(),
                                  std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks |
                                      std::filesystem::copy_options::overwrite_existing,
                                  copyError);
        }
        if (copyError || !FS::deletePath(entry.filePath())) {
            qWarning() << "Could not move" << entry.filePath() << "to" << target << ":" << QString::fromStdString(copyError.message());
            failed(target, QString::fromLocal8Bit((copyError ? copyError : error).message().c_str()));
            moved = false;
        }
    }
    if (moved && !QDir().rmdir(sourceFolder)) {
        qWarning() << "Could not remove the emptied folder" << sourceFolder;
        failed(sourceFolder, QString::fromLocal8Bit(std::make_error_code(std::errc::directory_not_empty).message().c_str()));
        moved = false;
    }
    return moved;
}

}  // namespace FS
