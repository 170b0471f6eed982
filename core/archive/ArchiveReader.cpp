#include "archive/ArchiveReader.h"

#include <archive.h>
#include <archive_entry.h>

#include <QDebug>
#include <QFileInfo>

#include "FileSystem.h"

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

// Where an entry (and the target of a link entry) would land below root; not inside when either
// leaves it. Hard-link targets come back absolute: the disk writer would otherwise take a
// relative one against the working directory, not against root.
struct Placement {
    bool inside = false;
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
        if (belowRoot(base, target).isEmpty())
            return result;
    } else if (!hardlink.isEmpty()) {
        result.hardLinkTarget = belowRoot(base, hardlink);
        if (result.hardLinkTarget.isEmpty())
            return result;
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

QByteArray ArchiveReader::File::readAll(bool* ok)
{
    const Utf8Locale utf8;
    QByteArray data;
    const void* buffer = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    int status;
    while ((status = archive_read_data_block(m_archive, &buffer, &size, &offset)) == ARCHIVE_OK)
        data.append(static_cast<const char*>(buffer), static_cast<qsizetype>(size));
    if (ok)
        *ok = status == ARCHIVE_EOF;
    if (status != ARCHIVE_EOF) {
        qWarning() << "libarchive read error:" << errorText(m_archive);
        return {};
    }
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
                                    const std::function<bool(qint64)>& onData)
{
    const Utf8Locale utf8;
    // Block writes only make sense on the disk writer, and nothing goes to disk unchecked.
    if (!stream && !root) {
        qCritical() << "Failed to write header to entry:" << filename() << "-"
                    << "no root folder to extract into";
        return false;
    }

    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> copy(nullptr, &archive_entry_free);
    archive_entry* header = m_entry;
    auto ensureCopy = [&] {
        if (!copy) {
            copy.reset(archive_entry_clone(m_entry));
            header = copy.get();
        }
    };
    if (!targetFileName.isEmpty()) {
        ensureCopy();
        // The raw bytes: file names on disk are UTF-8, whatever the C locale says.
        archive_entry_copy_pathname(header, targetFileName.toUtf8().constData());
    }

    if (root) {
        const QString path =
            targetFileName.isEmpty() ? decodeLibArchivePath(header, archive_entry_pathname_utf8, archive_entry_pathname) : targetFileName;
        if (!path.isEmpty()) {
            // Only link entries have link targets worth decoding.
            const QString symlink =
                archive_entry_symlink(header) ? decodeLibArchivePath(header, archive_entry_symlink_utf8, archive_entry_symlink) : QString();
            const QString hardlink = archive_entry_hardlink(header)
                                         ? decodeLibArchivePath(header, archive_entry_hardlink_utf8, archive_entry_hardlink)
                                         : QString();
            const Placement placement = placeBelowRoot(*root, path, symlink, hardlink, archive_entry_filetype(header) == AE_IFDIR);
            if (!placement.inside) {
                qCritical() << "Failed to write header to entry:" << filename() << "-"
                            << "file outside root";
                return false;
            }
            if (!placement.hardLinkTarget.isEmpty()) {
                ensureCopy();
                archive_entry_copy_hardlink(header, placement.hardLinkTarget.toUtf8().constData());
            }
        }
    }

    if (archive_write_header(writer, header) < ARCHIVE_OK) {
        qCritical() << "Failed to write header to entry:" << filename() << "-" << errorText(writer) << targetFileName;
        return false;
    }

    // Only a size the format declares as 0 means there is nothing to copy; an undeclared size is
    // copied to the end of the data.
    const bool declaredEmpty = archive_entry_size_is_set(m_entry) && archive_entry_size(m_entry) == 0;
    if (!declaredEmpty) {
        const void* buffer = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        for (;;) {
            const int status = archive_read_data_block(m_archive, &buffer, &size, &offset);
            if (status == ARCHIVE_EOF)
                break;
            if (status < ARCHIVE_OK) {
                // A read warning is a damaged entry (a bad checksum, say): the copy is not good.
                qCritical() << "Failed reading data block:" << errorText(m_archive);
                return false;
            }
            if (onData && !onData(static_cast<qint64>(size)))
                return false;
            la_ssize_t written;
            if (stream)
                written = archive_write_data(writer, buffer, size);
            else
                written = archive_write_data_block(writer, buffer, size, offset);
            if (written < ARCHIVE_OK) {
                qCritical() << "Failed writing data block:" << errorText(writer);
                if (written < ARCHIVE_WARN)
                    return false;
                break;
            }
        }
    }

    const int finished = archive_write_finish_entry(writer);
    if (finished < ARCHIVE_OK)
        qCritical() << "Failed to finish writing entry:" << errorText(writer);
    return finished >= ARCHIVE_WARN;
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
