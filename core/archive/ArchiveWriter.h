#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

struct archive;

namespace ZVTZip {

// Writes a zip (or another format libarchive can write) from files on disk, names in UTF-8,
// AES-256 encrypted when a passphrase is given. The writer owns its libarchive handle from open
// to close; destroying it closes it.
class ArchiveWriter {
public:
    explicit ArchiveWriter(QString fileName, QString format = QStringLiteral("zip"), QString passphrase = {});
    virtual ~ArchiveWriter();
    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;

    bool open();
    // Writes to an open descriptor instead, which stays open; the file name only names it in
    // messages.
    bool open(int descriptor);
    // Adds one regular file, or a symbolic link as a link entry.
    bool addFile(const QString& fileName, const QString& entryName);
    // Adds a regular file (permissions 0644) holding data.
    bool addData(const QString& entryName, const QByteArray& data);
    // Finishes the archive (writes the zip's central directory); true when nothing is open.
    bool close();

    archive* handle() const { return m_handle; }

    struct DiskWriterDeleter {
        void operator()(archive* writer) const;
    };
    using DiskWriter = std::unique_ptr<archive, DiskWriterDeleter>;

    // The writer every extraction puts files on disk with: restores times and the permissions the
    // umask leaves (no set-id bits, no access lists or file flags), and refuses paths through
    // symbolic links or with ".." parts.
    static DiskWriter createDiskWriter();
    // Whether the next entries are checked for links in the folders on their way (the default).
    // Only a caller that knows no link can stand there may turn it off, for the entries it knows
    // that of: the check walks every folder of the path, a good part of writing a small file.
    static void checkFoldersForLinks(const DiskWriter& writer, bool check);

private:
    bool prepare();

    archive* m_handle = nullptr;
    QString m_fileName;
    QString m_format;
    QString m_passphrase;
};

}  // namespace ZVTZip
