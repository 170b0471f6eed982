/*
 * Gives a second tree its files by linking or cloning. create_link works in two steps that share
 * m_linksToMake: the first fills the list, the second makes the links in order and ends at the
 * first error. clone works in one pass, handling a file as the walk visits it and going on after a
 * failure. It compares the two volumes before the walk, and cloneFile compares the devices again
 * for the file at hand. System errors travel up as std::error_code and end in the log and in a
 * signal.
 */
#include "FileSystemLinks.h"

#include "FileSystem.h"
#include "FilesystemInfo.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace FS {

namespace {

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString parentFolder(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // Cutting at slash 0 would turn "/a.txt" into an empty path, where absolutePath gives "/". For
    // "/a/b.txt" the slash is at 2 and the result is "/a".
    return slash <= 0 ? QFileInfo(path).absolutePath() : path.left(slash);
}

// A failed close is only logged and does not change the caller's result. errno is saved first
// because logging may overwrite it.
void closeLogged(int fd, const QString& path)
{
    if (::close(fd) != 0) {
        const int error = errno;
        qDebug() << "Failed to close file:" << path;
        qDebug() << "Error:" << errorText(error);
    }
}

}  // namespace

// ---- links ----

create_link::create_link(const QString& source, const QString& destination, QObject* parent) : QObject(parent)
{
    m_pathPairs.append(LinkPair{source, destination});
}

void create_link::make_link_list(const QString& offset)
{
    for (const LinkPair& pair : std::as_const(m_pathPairs)) {
        // Made absolute because a relative target in a symbolic link is resolved from the link's
        // own folder, not from the working directory.
        const QString source = FS::PathCombine(QFileInfo(pair.src).absoluteFilePath(), offset);
        const QString destination = FS::PathCombine(QFileInfo(pair.dst).absoluteFilePath(), offset);

        if (m_useHardLinks)
            m_recursive = true;

        if (m_recursive && QFileInfo(source).isDir()) {
            if (m_debug)
                qDebug() << "linking recursively:" << source << "to" << destination << ", max_depth:" << m_maxDepth;
            QSet<QString> handedOn;
            const QString prefix = source.endsWith(QLatin1Char('/')) ? source : source + QLatin1Char('/');
            detail::walkFiles(source, [&](const QString& filePath, const QString& fileRelativeName, bool) {
                if (fileRelativeName.isEmpty())
                    return;  // the single-file case of the walk; the source is a folder here
                QString path = filePath;
                QString relativeName = fileRelativeName;
                // A file that lies too deep is replaced by its ancestor folder at the limit. The
                // next file under that folder truncates to the same path, is found in handedOn and
                // dropped; a second entry would fail in make_links because the link exists by
                // then.
                if (m_maxDepth >= 0 && FS::pathDepth(relativeName) > m_maxDepth) {
                    relativeName = FS::pathTruncate(relativeName, m_maxDepth);
                    path = prefix + relativeName;
                    if (handedOn.contains(path))
                        return;
                }
                handedOn.insert(path);
                addEntry(path, relativeName, destination);
            });
        } else {
            if (m_debug)
                qDebug() << "linking single file or dir:" << source << "to" << destination;
            addEntry(source, QString(), destination);
        }
    }
}

// The matcher sees the name after truncation, so a folder linked as a whole is judged by its own
// path and not by its files; a source linked as one entry is judged by an empty text. With the
// whitelist flag off, a match gives true != false and the entry is left out.
void create_link::addEntry(const QString& path, const QString& relativeName, const QString& destination)
{
    if (detail::isFilteredOut(m_matcher, m_whitelist, relativeName)) {
        qDebug() << "path" << relativeName << "in black list or not in whitelist";
        return;
    }
    m_linksToMake.append(LinkPair{path, FS::PathCombine(destination, relativeName)});
}

// Neither empties the list nor resets m_linked; operator() does both. After a failure the links
// made so far stay on disk, and a repeated call starts again from the first entry.
bool create_link::make_links()
{
    for (const LinkPair& link : std::as_const(m_linksToMake)) {
        FS::ensureFilePathExists(link.dst);

        const std::filesystem::path src(QFile::encodeName(link.src).constData());
        const std::filesystem::path dst(QFile::encodeName(link.dst).constData());
        std::error_code ec;
        if (!m_useHardLinks) {
            if (QFileInfo(link.src).isDir()) {
                if (m_debug)
                    qDebug() << "making directory_symlink:" << link.src << "to" << link.dst;
                std::filesystem::create_directory_symlink(src, dst, ec);
            } else {
                if (m_debug)
                    qDebug() << "making symlink:" << link.src << "to" << link.dst;
                std::filesystem::create_symlink(src, dst, ec);
            }
        } else {
            if (m_debug)
                qDebug() << "making hard link:" << link.src << "to" << link.dst;
            std::filesystem::create_hard_link(src, dst, ec);
        }

        // Stored on success too, so a link that works clears the error of an earlier one.
        m_osError = ec;
        if (ec) {
            const QString message = QString::fromStdString(ec.message());
            qWarning() << "Failed to link files:" << message;
            qDebug() << "Source file:" << link.src;
            qDebug() << "Destination file:" << link.dst;
            qDebug() << "Error category:" << ec.category().name();
            qDebug() << "Error code:" << ec.value();
            Q_EMIT linkFailed(link.src, link.dst, message, ec.value());
            return false;
        }
        ++m_linked;
        Q_EMIT fileLinked(link.src, link.dst);
    }
    return true;
}

// Clearing first limits linkCount to this run, since make_link_list only appends. A dry run
// returns true with the list still filled.
bool create_link::operator()(const QString& offset, bool dryRun)
{
    m_linksToMake.clear();
    m_linked = 0;
    make_link_list(offset);
    return dryRun || make_links();
}

// ---- clones ----

std::error_code cloneFile(const QString& source, const QString& target)
{
    const QByteArray from = QFile::encodeName(QFileInfo(source).absoluteFilePath());
    const QString absoluteTarget = QFileInfo(target).absoluteFilePath();
    const QByteArray to = QFile::encodeName(absoluteTarget);

    // Same volume, told by the device number: asking for the mount table once per file
    // would cost more than the clone itself.
    struct stat sourceStat, targetFolderStat;
    // The target's folder is asked because the target may not exist yet; the folder itself must
    // exist by now. A failing stat ends in the same EOPNOTSUPP as two different devices.
    if (::stat(from.constData(), &sourceStat) != 0 ||
        ::stat(QFile::encodeName(parentFolder(absoluteTarget)).constData(), &targetFolderStat) != 0 ||
        sourceStat.st_dev != targetFolderStat.st_dev) {
        qWarning() << "reflink/clone must be to the same device and filesystem! src and dst root filesystems do not match.";
        return std::error_code(EOPNOTSUPP, std::generic_category());
    }

    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        const int error = errno;
        qDebug() << "Failed to open file:" << source << "Error:" << errorText(error);
        qDebug() << "failed linux_ficlone:";
        return std::error_code(error, std::generic_category());
    }

    // Written under a temporary name: truncating the target in place would wipe out a file
    // that shares its data with others (a hard link of the source, or the source itself).
    static std::atomic<unsigned> counter{0};
    // Lies beside the target, since rename cannot cross file systems. The process id keeps
    // processes apart, the counter threads and calls: process 42 cloning to /b/x first uses
    // /b/x.~clone-42-0. O_EXCL makes open fail on a leftover of that name.
    const QByteArray temporary = to + ".~clone-" + QByteArray::number(::getpid()) + '-' + QByteArray::number(counter++);
    const int out = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0775);
    if (out < 0) {
        const int error = errno;
        qDebug() << "Failed to open file:" << target << "Error:" << errorText(error);
        closeLogged(in, source);
        qDebug() << "failed linux_ficlone:";
        return std::error_code(error, std::generic_category());
    }

    // Only the content is shared; the mode comes from the open above. errno is saved before the
    // closes, which could overwrite it.
    if (::ioctl(out, FICLONE, in) != 0) {
        const int error = errno;
        qDebug() << "Failed to clone file:" << source << "to" << target << "Error:" << errorText(error);
        closeLogged(in, source);
        closeLogged(out, target);
        ::unlink(temporary.constData());
        qDebug() << "failed linux_ficlone:";
        return std::error_code(error, std::generic_category());
    }
    closeLogged(in, source);
    closeLogged(out, target);

    // Replaces the target in one step, so a reader finds either the old file or the full clone. A
    // target that is a symbolic link is itself replaced, and the file it leads to stays untouched.
    if (::rename(temporary.constData(), to.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        qDebug() << "Failed to clone file:" << source << "to" << target << "Error:" << errorText(error);
        return std::error_code(error, std::generic_category());
    }
    return {};
}

clone::clone(const QString& source, const QString& destination, QObject* parent) : QObject(parent), m_src(source), m_dst(destination)
{
}

bool clone::operator()(const QString& offset, bool dryRun)
{
    const QString sourceRoot = m_src.absolutePath();
    const QString destinationRoot = m_dst.absolutePath();
    const FilesystemInfo sourceInfo = FS::statFS(sourceRoot);
    const FilesystemInfo destinationInfo = FS::statFS(destinationRoot);
    // The destination may still be missing, as statFS then answers for its nearest existing
    // ancestor. Dry runs pass this check too and can return false. A refusal is signalled with the
    // two roots and gets no entry in m_failedClones.
    if (sourceInfo.rootPath != destinationInfo.rootPath || !s_clone_filesystems.contains(sourceInfo.fsType) ||
        !s_clone_filesystems.contains(destinationInfo.fsType)) {
        qWarning() << "Can not clone: not same device or not clone/reflink filesystem";
        qDebug() << "Source path:" << sourceRoot;
        qDebug() << "Destination path:" << destinationRoot;
        Q_EMIT cloneFailed(sourceRoot, destinationRoot);
        return false;
    }

    m_cloned = 0;
    m_failedClones.clear();
    const QString source = FS::PathCombine(sourceRoot, offset);
    const QString destination = FS::PathCombine(destinationRoot, offset);
    // Links are recreated, never cloned as what they lead to: that may lie outside the source.
    detail::walkFiles(
        source,
        [&](const QString& path, const QString& relativeName, bool isSymlink) {
            cloneOne(path, relativeName, destination, isSymlink, dryRun);
        },
        true);
    return m_failedClones.isEmpty();
}

// A failure does not stop the walk; operator() learns of it through m_failedClones. A dry run
// counts and signals the file as cloned although nothing is written.
void clone::cloneOne(const QString& path, const QString& relativeName, const QString& destination, bool isSymlink, bool dryRun)
{
    if (detail::isFilteredOut(m_matcher, m_whitelist, relativeName))
        return;

    const QString target = FS::PathCombine(destination, relativeName);
    if (!dryRun) {
        FS::ensureFilePathExists(target);
        const std::error_code ec = isSymlink ? detail::copyLink(path, target) : FS::cloneFile(path, target);
        if (ec) {
            qDebug() << "Failed to clone files: error" << ec.value() << "message" << QString::fromStdString(ec.message());
            qDebug() << "Source file:" << path;
            qDebug() << "Destination file:" << target;
            m_failedClones.append({path, target});
            Q_EMIT cloneFailed(path, target);
            return;
        }
    }
    ++m_cloned;
    Q_EMIT fileCloned(path, target);
}

// ---- hard links ----

uint64_t hardLinkCount(const QString& path)
{
    // On an error hard_link_count returns the largest uintmax_t value, so ec must be checked
    // before the number is used. 0 cannot be mistaken for a real count, because an existing file
    // has at least one name.
    std::error_code ec;
    const auto count = std::filesystem::hard_link_count(QFile::encodeName(path).constData(), ec);
    if (ec) {
        qWarning() << "Failed to count hard links for" << path << ":" << QString::fromStdString(ec.message());
        return 0;
    }
    return count;
}

}  // namespace FS
