#include "archive/ArchiveReader.h"

#include <archive.h>
#include <archive_entry.h>

#include <limits.h>
#include <unistd.h>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "FileSystem.h"
#include "OutsideModes.h"

#include "archive/Utf8Locale.h"
#include "archive/ZVTZip.h"

namespace ZVTZip {

namespace {

QString errorText(archive* a)
{
    return QString::fromUtf8(archive_error_string(a));
}

// path (absolute, or relative to base) as a path strictly below base, or empty when it is not.
QString belowRoot(const QString& base, const QString& path)
{
    return FS::PathCombineSafe(base, QDir::isAbsolutePath(path) ? QDir(base).relativeFilePath(QDir::cleanPath(path)) : path);
}

// Where path (absolute) leads on disk now, following every link on the way as the system would;
// parts that do not exist yet are taken as written. Empty for a loop of links. A link's text alone
// does not tell where it leads: "x/x/../.." climbs two folders when x is a link to ".".
QString resolveOnDisk(const QString& path)
{
    QStringList pending = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QStringList done;
    int links = 0;
    while (!pending.isEmpty()) {
        const QString part = pending.takeFirst();
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (!done.isEmpty())
                done.removeLast();
            continue;
        }
        done.append(part);
        char buffer[PATH_MAX];
        const ssize_t length =
            ::readlink(QFile::encodeName(QLatin1Char('/') + done.join(QLatin1Char('/'))).constData(), buffer, sizeof buffer);
        if (length < 0)
            continue;
        // The same bound the system sets on links followed in one path.
        if (++links > 40)
            return {};
        done.removeLast();
        const QString target = QFile::decodeName(QByteArray(buffer, length));
        if (target.startsWith(QLatin1Char('/')))
            done.clear();
        pending = target.split(QLatin1Char('/'), Qt::SkipEmptyParts) + pending;
    }
    return QLatin1Char('/') + done.join(QLatin1Char('/'));
}

bool isAtOrBelow(const QString& base, const QString& path)
{
    return !path.isEmpty() && (path == base || path.startsWith(base + QLatin1Char('/')));
}

}  // namespace

bool linkStaysInside(const QString& root, const QString& link)
{
    const QFileInfo info(link);
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(QFile::encodeName(info.absoluteFilePath()).constData(), buffer, sizeof buffer);
    if (length < 0)
        return true;
    const QString target = QFile::decodeName(QByteArray(buffer, length));
    const QString path = QDir::isAbsolutePath(target) ? target : info.absolutePath() + QLatin1Char('/') + target;
    return isAtOrBelow(resolveOnDisk(QDir(root).absolutePath()), resolveOnDisk(path));
}

namespace {

// Where an entry (and the target of a link entry) would land below root; not inside when either
// leaves it, by its text or, for links, on disk given the links already there. Hard-link targets
// come back absolute: the disk writer would otherwise take a relative one against the working
// directory, not against root.
struct Placement {
    bool inside = false;
    bool linkOutside = false;
    QString hardLinkTarget;
};

Placement placeBelowRoot(const QDir& root, const QString& path, const QString& symlink, const QString& hardlink, bool isFolder)
{
    Placement result;
    const QString base = QDir::cleanPath(root.absolutePath());
    // A folder entry may stand for root itself (the extracted sub-folder's own entry).
    if (isFolder && QDir::cleanPath(QDir(base).absoluteFilePath(path)) == base) {
        result.inside = true;
        return result;
    }
    const QString location = belowRoot(base, path);
    if (location.isEmpty())
        return result;

    if (!symlink.isEmpty()) {
        // A relative link resolves from the folder that holds the link.
        QString target = symlink;
        if (!QDir::isAbsolutePath(symlink)) {
            const QString folder = QDir(base).relativeFilePath(QFileInfo(location).path());
            if (folder != QLatin1String("."))
                target = folder + '/' + symlink;
        }
        // On disk the path is taken as written: ".." after a link climbs from where the link leads.
        const QString written = QDir::isAbsolutePath(symlink) ? symlink : QFileInfo(location).path() + QLatin1Char('/') + symlink;
        if (belowRoot(base, target).isEmpty() || !isAtOrBelow(resolveOnDisk(base), resolveOnDisk(written))) {
            result.linkOutside = true;
            return result;
        }
    } else if (!hardlink.isEmpty()) {
        result.hardLinkTarget = belowRoot(base, hardlink);
        const QString written = QDir::isAbsolutePath(hardlink) ? hardlink : base + QLatin1Char('/') + hardlink;
        if (result.hardLinkTarget.isEmpty() || !isAtOrBelow(resolveOnDisk(base), resolveOnDisk(written))) {
            result.linkOutside = true;
            return result;
        }
    }
    result.inside = true;
    return result;
}

}  // namespace

ArchiveReader::File::File() = default;

ArchiveReader::File::~File()
{
    if (m_archive)
        archive_read_free(m_archive);
}

QString ArchiveReader::File::filename() const
{
    const Utf8Locale utf8;
    return decodeLibArchivePath(m_entry, archive_entry_pathname_utf8, archive_entry_pathname);
}

bool ArchiveReader::File::nameIsText() const
{
    const Utf8Locale utf8;
    const char* name = archive_entry_pathname_utf8(m_entry);
    if (name && *name)
        return true;
    name = archive_entry_pathname(m_entry);
    if (!name || !*name)
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder(QByteArrayView(name));
    Q_UNUSED(decoded)
    return !decoder.hasError();
}

QByteArray ArchiveReader::File::readAll(bool* ok, QString* error)
{
    const Utf8Locale utf8;
    const auto fail = [&](const QString& reason) {
        qWarning() << "libarchive read error:" << reason;
        if (ok)
            *ok = false;
        if (error)
            *error = reason;
        return QByteArray();
    };
    const QString tooLarge = QStringLiteral("the entry %1 is larger than %2 MiB").arg(filename()).arg(kMaxReadSize / 1048576);
    // The declared size is only a hint: what counts is what inflates.
    if (archive_entry_size_is_set(m_entry) && archive_entry_size(m_entry) > kMaxReadSize)
        return fail(tooLarge);
    QByteArray data;
    const void* buffer = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    int status;
    while ((status = archive_read_data_block(m_archive, &buffer, &size, &offset)) == ARCHIVE_OK) {
        if (static_cast<qint64>(size) > kMaxReadSize - data.size())
            return fail(tooLarge);
        data.append(static_cast<const char*>(buffer), static_cast<qsizetype>(size));
    }
    if (status != ARCHIVE_EOF)
        return fail(errorText(m_archive));
    if (ok)
        *ok = true;
    return data;
}

bool ArchiveReader::File::skip()
{
    return archive_read_data_skip(m_archive) == ARCHIVE_OK;
}

bool ArchiveReader::File::writeFile(archive* writer,
                                    const QString& targetFileName,
                                    std::optional<QDir> root,
                                    bool stream,
                                    const std::function<bool(qint64)>& onData,
                                    const QString& linkPrefix)
{
    const Utf8Locale utf8;
    m_failure = Failure::Write;
    m_headerWritten = false;
    // Block writes only make sense on the disk writer, and nothing goes to disk unchecked.
    if (!stream && !root) {
        qCritical() << "Failed to write header to entry:" << filename() << "-"
                    << "no root folder to extract into";
        return false;
    }

    QString hardLinkTarget;
    if (root) {
        const QString path =
            targetFileName.isEmpty() ? decodeLibArchivePath(m_entry, archive_entry_pathname_utf8, archive_entry_pathname) : targetFileName;
        if (!path.isEmpty()) {
            // Only link entries have link targets worth decoding.
            const QString symlink = archive_entry_symlink(m_entry)
                                        ? decodeLibArchivePath(m_entry, archive_entry_symlink_utf8, archive_entry_symlink)
                                        : QString();
            QString hardlink = archive_entry_hardlink(m_entry)
                                   ? decodeLibArchivePath(m_entry, archive_entry_hardlink_utf8, archive_entry_hardlink)
                                   : QString();
            // Hard links name their target by its path in the archive, prefix and all.
            if (!hardlink.isEmpty() && !linkPrefix.isEmpty()) {
                const QString prefix = linkPrefix.endsWith(QLatin1Char('/')) ? linkPrefix : linkPrefix + QLatin1Char('/');
                if (hardlink.startsWith(prefix))
                    hardlink = hardlink.mid(prefix.size());
                else
                    hardlink = QStringLiteral("../") + hardlink;  // outside what is extracted: refused below
            }
            const Placement placement = placeBelowRoot(*root, path, symlink, hardlink, archive_entry_filetype(m_entry) == AE_IFDIR);
            if (placement.linkOutside) {
                qCritical() << "Failed to write header to entry:" << filename() << "-"
                            << "link outside root";
                m_failure = Failure::LinkOutside;
                return false;
            }
            if (!placement.inside) {
                qCritical() << "Failed to write header to entry:" << filename() << "-"
                            << "file outside root";
                m_failure = Failure::Outside;
                return false;
            }
            hardLinkTarget = placement.hardLinkTarget;
        }
    }

    // The entry itself takes the names it is written under, once they were found inside: a copy
    // of it for every entry would cost a good part of writing a small file.
    archive_entry* const header = m_entry;
    if (!targetFileName.isEmpty()) {
        // The raw bytes: file names on disk are UTF-8, whatever the C locale says.
        archive_entry_copy_pathname(header, targetFileName.toUtf8().constData());
    }
    if (!hardLinkTarget.isEmpty())
        archive_entry_copy_hardlink(header, hardLinkTarget.toUtf8().constData());
    // On disk nobody but the owner may write what came from the archive, nor run it as another.
    if (!stream && archive_entry_filetype(header) != AE_IFLNK)
        archive_entry_set_perm(header, FS::outsideMode(archive_entry_perm(header), archive_entry_filetype(header) == AE_IFDIR));

    if (archive_write_header(writer, header) < ARCHIVE_OK) {
        qCritical() << "Failed to write header to entry:" << filename() << "-" << errorText(writer) << targetFileName;
        return false;
    }
    m_headerWritten = true;

    // Only a size the format declares as 0 means there is nothing to copy; an undeclared size is
    // copied to the end of the data.
    // Only a regular file's data is its declared size: a link entry's may be its target's text.
    const bool sizeKnown = archive_entry_size_is_set(m_entry) && archive_entry_filetype(m_entry) == AE_IFREG;
    const la_int64_t declared = archive_entry_size_is_set(m_entry) ? archive_entry_size(m_entry) : -1;
    if (declared != 0) {
        // Holes of a sparse entry are not handed out, so only its end is known.
        const bool sparse = archive_entry_sparse_count(m_entry) > 0;
        const void* buffer = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        la_int64_t end = 0;
        for (;;) {
            const int status = archive_read_data_block(m_archive, &buffer, &size, &offset);
            if (status == ARCHIVE_EOF)
                break;
            if (status < ARCHIVE_OK) {
                // A read warning is a damaged entry (a bad checksum, say): the copy is not good.
                qCritical() << "Failed reading data block:" << errorText(m_archive);
                m_failure = Failure::Damaged;
                return false;
            }
            end = std::max<la_int64_t>(end, offset + static_cast<la_int64_t>(size));
            if (sizeKnown && end > declared) {
                // The writer would cut it to the declared size without a word.
                qCritical() << "Failed reading data block:" << filename() << "holds more data than its declared size" << declared;
                m_failure = Failure::Damaged;
                return false;
            }
            if (onData && !onData(static_cast<qint64>(size))) {
                m_failure = Failure::Refused;
                return false;
            }
            // A warning here is no detail: the disk writer reports a failed write (a full disk)
            // as one, and the data is then not all there.
            bool written;
            if (stream)
                written = archive_write_data(writer, buffer, size) == static_cast<la_ssize_t>(size);
            else
                written = archive_write_data_block(writer, buffer, size, offset) == ARCHIVE_OK;
            if (!written) {
                qCritical() << "Failed writing data block:" << errorText(writer);
                return false;
            }
        }
        if (sizeKnown && !sparse && end != declared) {
            qCritical() << "Failed reading data block:" << filename() << "holds" << end << "bytes of its declared" << declared;
            m_failure = Failure::Damaged;
            return false;
        }
    }

    // A warning here is about what the entry's data does not need (times, permissions the folder
    // cannot take); anything worse means the file is not as it should be.
    const int finished = archive_write_finish_entry(writer);
    if (finished < ARCHIVE_OK)
        qCritical() << "Failed to finish writing entry:" << errorText(writer);
    if (finished < ARCHIVE_WARN)
        return false;
    m_failure = Failure::None;
    return true;
}

ArchiveReader::ArchiveReader(QString archivePath) : m_archivePath(std::move(archivePath))
{
}

std::unique_ptr<ArchiveReader::File> ArchiveReader::openArchive() const
{
    auto file = std::make_unique<File>();
    file->m_archive = archive_read_new();
    archive_read_support_format_all(file->m_archive);
    archive_read_support_filter_all(file->m_archive);
    if (!m_passphrase.isEmpty())
        archive_read_add_passphrase(file->m_archive, m_passphrase.toUtf8().constData());
    // A zip name without the UTF-8 flag is in the format's own code page, whatever the locale.
    archive_read_set_format_option(file->m_archive, "zip", "hdrcharset", "CP437");
    if (archive_read_open_filename_w(file->m_archive, m_archivePath.toStdWString().c_str(), m_blockSize) != ARCHIVE_OK) {
        qCritical() << "Failed to open archive file:" << m_archivePath << "-" << errorText(file->m_archive);
        return nullptr;
    }
    return file;
}

bool ArchiveReader::parse(const std::function<bool(File*, bool&)>& callback)
{
    const Utf8Locale utf8;
    auto file = openArchive();
    if (!file)
        return false;

    bool stop = false;
    int status;
    // A header warning (a name that does not fit the locale, say) still gives a usable entry.
    while ((status = archive_read_next_header(file->m_archive, &file->m_entry)) == ARCHIVE_OK || status == ARCHIVE_WARN) {
        if (!callback(file.get(), stop)) {
            qCritical() << "Failed to parse file:" << file->filename() << "-" << errorText(file->m_archive);
            return false;
        }
        if (stop)
            break;
    }
    // Only the end of the archive ends a walk well: anything else means it is truncated or corrupt.
    if (!stop && status != ARCHIVE_EOF) {
        qCritical() << "Failed to read archive:" << m_archivePath << "-" << errorText(file->m_archive);
        return false;
    }
    archive_read_close(file->m_archive);
    return true;
}

bool ArchiveReader::parse(const std::function<bool(File*)>& callback)
{
    return parse([&callback](File* file, bool&) { return callback(file); });
}

std::unique_ptr<ArchiveReader::File> ArchiveReader::goToFile(const QString& entryName)
{
    const Utf8Locale utf8;
    auto file = openArchive();
    if (!file)
        return nullptr;

    int status;
    while ((status = archive_read_next_header(file->m_archive, &file->m_entry)) == ARCHIVE_OK || status == ARCHIVE_WARN) {
        if (file->filename() == entryName)
            return file;
        if (!file->skip())
            break;
    }
    archive_read_close(file->m_archive);
    return nullptr;
}

bool ArchiveReader::collectFiles(bool onlyFiles)
{
    return parse([this, onlyFiles](File* file) {
        if (!onlyFiles || archive_entry_filetype(file->entry()) == AE_IFREG)
            m_fileNames.append(file->filename());
        return file->skip();
    });
}

bool ArchiveReader::exists(const QString& path) const
{
    if (path.isEmpty() || path == QLatin1String("/"))
        return true;

    QString cleaned = QDir::cleanPath(path);
    if (cleaned.startsWith('/'))
        cleaned.remove(0, 1);
    if (cleaned == QLatin1String("."))
        return true;
    if (cleaned == QLatin1String(".."))
        return false;

    const QString folder = cleaned + '/';
    for (const QString& name : m_fileNames) {
        if (name.compare(cleaned, Qt::CaseInsensitive) == 0 || name.startsWith(folder, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

}  // namespace ZVTZip
