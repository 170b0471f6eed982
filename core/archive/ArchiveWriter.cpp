/*
 * Writes archives through libarchive from disk files or bytes in memory, and sets up the separate
 * disk writer used for extraction. Both open() overloads go through prepare(), which creates the
 * handle and fixes format, name character set and encryption before the output is attached.
 * addFile() and addData() then append one entry each, header first and data after it, so they need
 * an open() that returned true. close() finishes and frees the handle, and the destructor calls it
 * as well. Failures are logged and returned as false.
 */
#include "archive/ArchiveWriter.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <filesystem>

#include "archive/Utf8Locale.h"

namespace ZVTZip {

namespace {

// The message belongs to the handle, so it has to be read before archive_write_free(); close()
// logs a failed free without it.
QString errorText(archive* a)
{
    return QString::fromUtf8(archive_error_string(a));
}

}  // namespace

ArchiveWriter::ArchiveWriter(QString fileName, QString format, QString passphrase)
    : m_fileName(std::move(fileName)), m_format(std::move(format)), m_passphrase(std::move(passphrase))
{
}

ArchiveWriter::~ArchiveWriter()
{
    // The result is lost here: a caller that must know whether the archive was completed calls
    // close() first, after which this does nothing.
    close();
}

bool ArchiveWriter::open()
{
    const Utf8Locale utf8;
    if (m_fileName.isEmpty()) {
        qCritical() << "Archive m_filename not set.";
        return false;
    }
    if (!prepare())
        return false;
    // libarchive turns the wide name back into bytes through the thread's locale, so utf8 must
    // still be alive. On failure the handle stays in m_handle until close() frees it.
    if (archive_write_open_filename_w(m_handle, m_fileName.toStdWString().c_str()) != ARCHIVE_OK) {
        qCritical() << "Failed to open archive file:" << m_fileName << "-" << errorText(m_handle);
        return false;
    }
    return true;
}

bool ArchiveWriter::open(int descriptor)
{
    const Utf8Locale utf8;
    if (!prepare())
        return false;
    if (archive_write_open_fd(m_handle, descriptor) != ARCHIVE_OK) {
        qCritical() << "Failed to open archive file:" << m_fileName << "-" << errorText(m_handle);
        return false;
    }
    return true;
}

bool ArchiveWriter::prepare()
{
    m_handle = archive_write_new();
    if (!m_handle) {
        qCritical() << "Archive not initialized.";
        return false;
    }
    archive_write_set_format_by_name(m_handle, m_format.toUtf8().constData());
    // Options go to the handler of the format, so the format has to be chosen before this.
    if (archive_write_set_options(m_handle, "hdrcharset=UTF-8") != ARCHIVE_OK) {
        qCritical() << "Failed to open archive file:" << m_fileName << "-" << errorText(m_handle);
        return false;
    }
    if (!m_passphrase.isEmpty()) {
        // The "zip:" prefix addresses the zip handler alone: with another format and a passphrase
        // this fails, rather than writing the archive unencrypted.
        if (archive_write_set_options(m_handle, "zip:encryption=aes256") != ARCHIVE_OK) {
            qCritical() << "Failed to enable AES-256 encryption:" << errorText(m_handle);
            return false;
        }
        if (archive_write_set_passphrase(m_handle, m_passphrase.toUtf8().constData()) != ARCHIVE_OK) {
            qCritical() << "Failed to set archive passphrase:" << errorText(m_handle);
            return false;
        }
    }
    return true;
}

bool ArchiveWriter::addFile(const QString& fileName, const QString& entryName)
{
    const Utf8Locale utf8;
    const QFileInfo info(fileName);
    const QByteArray encoded = QFile::encodeName(info.absoluteFilePath());
    // The file itself tells all of a plain file; only a link is looked through once more. An
    // export makes this call for every file.
    struct stat own;
    struct stat status;
    const bool found = ::lstat(encoded.constData(), &own) == 0;
    const bool isLink = found && S_ISLNK(own.st_mode);
    // A link whose target is missing is refused too, although only the link itself would be
    // stored.
    if (!found || (isLink && ::stat(encoded.constData(), &status) != 0)) {
        qCritical() << "File does not exist:" << fileName;
        return false;
    }
    if (!isLink)
        status = own;

    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), &archive_entry_free);
    if (!entry) {
        qCritical() << "Failed to create archive entry";
        return false;
    }
    archive_entry_update_pathname_utf8(entry.get(), entryName.toUtf8().constData());
    // For a link, status describes the target, so permissions and times come from there; type and
    // size are replaced below.
    archive_entry_copy_stat(entry.get(), &status);

    // Links are tested first, so a link to a folder is stored as a link, while a folder itself
    // ends in the last branch and is refused.
    if (isLink) {
        std::error_code error;
        // Gives the target as the link spells it, unresolved: "../a" stays "../a".
        const auto target = std::filesystem::read_symlink(encoded.toStdString(), error);
        if (error) {
            qCritical() << "Failed to stat file:" << fileName;
            return false;
        }
        archive_entry_set_filetype(entry.get(), AE_IFLNK);
        archive_entry_update_symlink_utf8(entry.get(), target.c_str());
        // A link entry carries no data; the target's size copied above would announce bytes that
        // never follow.
        archive_entry_set_size(entry.get(), 0);
    } else if (S_ISREG(status.st_mode)) {
        archive_entry_set_filetype(entry.get(), AE_IFREG);
    } else {
        qCritical() << "Unsupported file type:" << fileName;
        return false;
    }

    if (archive_write_header(m_handle, entry.get()) != ARCHIVE_OK) {
        qCritical() << "Failed to write header for:" << entryName << "-" << errorText(m_handle);
        return false;
    }

    if (!isLink) {
        // Read straight from the descriptor: an export opens thousands of small files, and the
        // file was looked at above already.
        const int descriptor = ::open(encoded.constData(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) {
            qCritical() << "Failed to open file:" << fileName << "error:" << qt_error_string(errno);
            return false;
        }
        const auto closeFile = qScopeGuard([descriptor] { ::close(descriptor); });
        char buffer[65536];
        for (;;) {
            const ssize_t count = ::read(descriptor, buffer, sizeof(buffer));
            // A signal interrupted the read before any data arrived, so it is simply tried again.
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0) {
                qCritical() << "Read error in file:" << fileName << "error:" << qt_error_string(errno);
                return false;
            }
            // Zero means end of file: 70000 bytes typically arrive as 65536, 4464 and then 0, and
            // an empty file gets only its header.
            if (count == 0)
                break;
            if (archive_write_data(m_handle, buffer, static_cast<size_t>(count)) < 0) {
                qCritical() << "Write error in archive for:" << entryName;
                return false;
            }
        }
    }
    return true;
}

bool ArchiveWriter::addData(const QString& entryName, const QByteArray& data)
{
    const Utf8Locale utf8;
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), &archive_entry_free);
    if (!entry) {
        qCritical() << "Failed to create archive entry";
        return false;
    }
    archive_entry_update_pathname_utf8(entry.get(), entryName.toUtf8().constData());
    archive_entry_set_perm(entry.get(), 0644);
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    // The size is part of the header, so it is set before that is written. Empty data is fine: the
    // write below then returns 0, which is no error.
    archive_entry_set_size(entry.get(), data.size());
    if (archive_write_header(m_handle, entry.get()) != ARCHIVE_OK) {
        qCritical() << "Failed to write header for:" << entryName << "-" << errorText(m_handle);
        return false;
    }
    if (archive_write_data(m_handle, data.constData(), static_cast<size_t>(data.size())) < 0) {
        qCritical() << "Write error in archive for:" << entryName << "-" << errorText(m_handle);
        return false;
    }
    return true;
}

bool ArchiveWriter::close()
{
    const Utf8Locale utf8;
    if (!m_handle)
        return true;
    bool ok = true;
    if (archive_write_close(m_handle) != ARCHIVE_OK) {
        qCritical() << "Failed to close archive" << m_fileName << "-" << errorText(m_handle);
        ok = false;
    }
    // Runs even when closing failed, since the handle must be released either way; ok remembers
    // the earlier failure.
    if (archive_write_free(m_handle) != ARCHIVE_OK) {
        qCritical() << "Failed to free archive" << m_fileName;
        ok = false;
    }
    // Makes a second close(), such as the destructor's, return true at once.
    m_handle = nullptr;
    return ok;
}

void ArchiveWriter::DiskWriterDeleter::operator()(archive* writer) const
{
    if (writer) {
        // Closing applies what libarchive held back, such as folder times, so relative paths must
        // still resolve when the pointer is destroyed.
        archive_write_close(writer);
        archive_write_free(writer);
    }
}

namespace {

// Modes follow the umask and lose their set-id bits (the entries' modes are cut down further as they
// are written); access lists and file flags from an archive would let others write or lock the
// owner out, so they are not restored.
constexpr int kDiskFlags = ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_NODOTDOT;

}  // namespace

ArchiveWriter::DiskWriter ArchiveWriter::createDiskWriter()
{
    DiskWriter writer(archive_write_disk_new());
    // Link checks start switched on; extractEntries() relies on that, as it calls
    // checkFoldersForLinks() only when the setting changes.
    archive_write_disk_set_options(writer.get(), kDiskFlags | ARCHIVE_EXTRACT_SECURE_SYMLINKS);
    archive_write_disk_set_standard_lookup(writer.get());
    return writer;
}

void ArchiveWriter::checkFoldersForLinks(const DiskWriter& writer, bool check)
{
    // The call replaces the whole set of flags, so kDiskFlags is passed both ways; times and the
    // refusal of ".." hold even with link checks off.
    archive_write_disk_set_options(writer.get(), check ? kDiskFlags | ARCHIVE_EXTRACT_SECURE_SYMLINKS : kDiskFlags);
}

}  // namespace ZVTZip
