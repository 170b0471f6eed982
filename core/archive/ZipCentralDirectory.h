#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <functional>
#include <optional>
#include <vector>

// The entry list of a zip archive read from its central directory, with the data of single
// entries read on demand. Finding a mod's few metadata files this way costs one look at the end
// of the file instead of a walk over every entry, which matters for jars of thousands of classes;
// counting an archive's files before extracting it is the same look. Only plain zip files are
// handled (stored and deflated entries, no zip64, no encryption); for anything else isOpen() is
// false and the caller walks the archive with the general archive reader instead.
class ZipCentralDirectory {
public:
    struct Entry {
        QByteArray name;  // as stored, "/" separated
        qint64 localHeaderOffset = 0;
        qint64 compressedSize = 0;
        qint64 size = 0;
        quint32 crc = 0;
        quint32 externalAttributes = 0;
        quint16 method = 0;
        quint8 system = 0;  // the system the archive was made on: 0 DOS, 3 Unix, ...
        bool isFolder = false;

        // The type a walk with libarchive gives the entry: from the Unix mode of a zip made on
        // Unix, the folder attribute of one made on DOS, and a name ending in "/" a folder always.
        bool isRegularFile() const;
    };
    using Visitor = std::function<void(const Entry&)>;

    explicit ZipCentralDirectory(const QString& path);
    // Hands every entry to visit in the order the directory lists them and keeps none, for a
    // directory that may be larger than any list worth holding: entries() stays empty. The
    // entry's name refers to the file's bytes and lasts only as long as the call. What visit saw
    // counts for nothing when isOpen() is false afterwards.
    ZipCentralDirectory(const QString& path, const Visitor& visit);
    ~ZipCentralDirectory();
    ZipCentralDirectory(const ZipCentralDirectory&) = delete;
    ZipCentralDirectory& operator=(const ZipCentralDirectory&) = delete;

    bool isOpen() const { return m_open; }
    // Nothing follows the end record and its comment, and the records fill the directory exactly.
    // A jar is read all the same without this; a count that must match a walk is not, since an
    // archive of another kind that merely ends in a zip is no zip to a walk.
    bool isExact() const { return m_exact; }
    // In the order of the data in the file.
    const std::vector<Entry>& entries() const { return m_entries; }
    const Entry* find(QByteArrayView name) const;

    // The entry's whole data, checked against its CRC; none when it cannot be read.
    std::optional<QByteArray> read(const Entry& entry) const;

private:
    void open(const Visitor& visit);
    bool readDirectory(const Visitor& visit);

    QFile m_file;
    const uchar* m_data = nullptr;
    qint64 m_size = 0;
    qint64 m_shift = 0;  // bytes in front of the archive proper (a prepended launcher stub, say)
    bool m_open = false;
    bool m_exact = false;
    std::vector<Entry> m_entries;
};
