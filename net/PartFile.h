#pragma once

#include <QByteArray>
#include <QString>

namespace Net {

// The file a download writes before it replaces its target: a sibling named after the target, renamed
// over it in one step on commit, removed when the download does not complete. Unlike a save file it does
// not force the data to disk before the rename: a download can be fetched again, and syncing every one
// of thousands of small files would cost more than the transfer. While it exists the target counts as
// being saved (the save-path registry), so folder scans leave the half-written sibling alone.
class PartFile {
public:
    explicit PartFile(const QString& target);
    ~PartFile();
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    // Creates the part file, and the target's folder first when that is missing.
    bool open();
    bool write(const QByteArray& data);
    // Replaces the target; afterwards the part file is gone either way.
    bool commit();
    // Drops what was written; the target stays as it was.
    void cancel();

    bool isOpen() const { return m_fd >= 0; }
    QString errorString() const { return m_error; }
    bool hasError() const { return !m_error.isEmpty(); }
    // Opening failed because the target's folder could not be made.
    bool folderMissing() const { return m_folderMissing; }

private:
    bool flush();
    bool writeAll(const char* data, qsizetype size);

    QString m_target;
    QByteArray m_targetPath;  // in the local encoding
    QByteArray m_partPath;
    QString m_registryKey;
    QString m_error;
    int m_fd = -1;
    bool m_folderMissing = false;
    // Chunks of a reply are small; gathering them saves most of the system calls for small files.
    QByteArray m_buffer;
};

}  // namespace Net
