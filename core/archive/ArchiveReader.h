#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

struct archive;
struct archive_entry;

namespace ZVTZip {

// Reads any archive libarchive knows (zip, jar, tar with any compression, ...). A reader only
// holds the path: every walk opens its own libarchive handle and closes it again, so a reader
// is cheap to make and keeps nothing open between calls.
class ArchiveReader {
public:
    // The entry a walk is on. Only a walk (or goToFile) makes one; it owns the read handle.
    class File {
    public:
        // Why the last writeFile failed.
        enum class Failure { None, Outside, LinkOutside, Damaged, Write, Refused };

        File();
        virtual ~File();
        File(const File&) = delete;
        File& operator=(const File&) = delete;

        QString filename() const;

        // Whether the entry's name is text: a name libarchive could not convert is its raw bytes,
        // and those are only taken when they are valid UTF-8.
        bool nameIsText() const;

        // The whole data of the entry. When it cannot all be read, or it inflates to more than
        // kMaxReadSize, logs a warning and gives an empty array with *ok false and the reason in
        // *error: a part of an entry is never passed off as the entry.
        QByteArray readAll(bool* ok = nullptr, QString* error = nullptr);

        // Copies the entry (header and data) into writer. targetFileName, when not empty, is the
        // path the copy gets. With a root, the entry and any link target must stay strictly below
        // it or nothing is written. stream picks plain data writes (archive writers) over block
        // writes at offsets (the disk writer, which keeps sparse files sparse). onData, when set,
        // is told the size of each block before it is written and can refuse it. Any failed or
        // short data write, and data that does not match the declared size, fails the copy.
        // linkPrefix is removed from the front of a hard-link target, as it was from the names.
        // The entry takes the names it is written under: from then on filename() gives
        // targetFileName, and a hard link's target is the placed one. On the disk writer it takes
        // the mode FS::outsideMode (OutsideModes.h) allows as well.
        bool writeFile(archive* writer,
                       const QString& targetFileName = {},
                       std::optional<QDir> root = std::nullopt,
                       bool stream = false,
                       const std::function<bool(qint64)>& onData = {},
                       const QString& linkPrefix = {});

        // Why the last writeFile failed, and whether it got as far as writing the header (so a
        // part of the entry may be on the writer's side).
        Failure failure() const { return m_failure; }
        bool headerWritten() const { return m_headerWritten; }

        // Skips the entry's data; true when libarchive could.
        bool skip();

        archive* handle() const { return m_archive; }
        archive_entry* entry() const { return m_entry; }

    private:
        friend class ArchiveReader;
        archive* m_archive = nullptr;
        archive_entry* m_entry = nullptr;
        Failure m_failure = Failure::None;
        bool m_headerWritten = false;
    };

    // The most readAll gives of one entry, counted in bytes really inflated.
    static constexpr qint64 kMaxReadSize = qint64(64) * 1024 * 1024;

    explicit ArchiveReader(QString archivePath);
    virtual ~ArchiveReader() = default;

    QString archivePath() const { return m_archivePath; }
    QStringList collectedNames() const { return m_fileNames; }

    void setPassphrase(const QString& passphrase) { m_passphrase = passphrase; }
    QString passphrase() const { return m_passphrase; }

    // Walks every entry. True when the archive was read to its end or the callback set stop;
    // false when it could not be opened, a callback returned false, or the archive turned out
    // truncated or corrupt on the way.
    bool parse(const std::function<bool(File*, bool&)>& callback);
    bool parse(const std::function<bool(File*)>& callback);

    // The entry with exactly that name, positioned before its data, or null.
    std::unique_ptr<File> goToFile(const QString& entryName);

    // Appends the entry names (only regular files when onlyFiles) to the collected names.
    bool collectFiles(bool onlyFiles = true);
    // Whether a file or folder is in the archive, answered from the collected names.
    bool exists(const QString& path) const;

private:
    std::unique_ptr<File> openArchive() const;

    QString m_archivePath;
    qint64 m_blockSize = 10240;
    QStringList m_fileNames;
    QString m_passphrase;
};

}  // namespace ZVTZip
