#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <optional>
#include <vector>

// The entry list of a zip archive (a mod jar) read from its central directory, with the data
// of single entries read on demand. Finding a mod's few metadata files this way costs one
// look at the end of the file instead of a walk over every entry, which matters for jars of
// thousands of classes. Only plain zip files are handled (stored and deflated entries, no
// zip64, no encryption); for anything else isOpen() is false and the caller walks the
// archive with the general archive reader instead.
class ZipCentralDirectory {
public:
    struct Entry {
        QByteArray name;  // as stored, "/" separated
        qint64 localHeaderOffset = 0;
        qint64 compressedSize = 0;
        qint64 size = 0;
        quint32 crc = 0;
        quint16 method = 0;
        bool isFolder = false;
    };

    explicit ZipCentralDirectory(const QString& path);
    ~ZipCentralDirectory();
    ZipCentralDirectory(const ZipCentralDirectory&) = delete;
    ZipCentralDirectory& operator=(const ZipCentralDirectory&) = delete;

    bool isOpen() const { return m_open; }
    // In the order of the data in the file.
    const std::vector<Entry>& entries() const { return m_entries; }
    const Entry* find(QByteArrayView name) const;

    // The entry's whole data, checked against its CRC; none when it cannot be read.
    std::optional<QByteArray> read(const Entry& entry) const;

private:
    bool readDirectory();

    QFile m_file;
    const uchar* m_data = nullptr;
    qint64 m_size = 0;
    qint64 m_shift = 0;  // bytes in front of the archive proper (a prepended launcher stub, say)
    bool m_open = false;
    std::vector<Entry> m_entries;
};
