/*
 * Maps a zip file into memory, searches backwards for its end record and walks the central
 * directory that lies before it. Both constructors go through open(), which maps the file and lets
 * readDirectory() parse it; a failure on the way leaves isOpen() false and the list empty. read()
 * later follows an entry's local header offset into the same mapping, so the mapping lasts as long
 * as the object. Positions are qint64, so sums of 16-bit and 32-bit fields cannot overflow before
 * they are compared with the file size.
 */
#include "archive/ZipCentralDirectory.h"

#include <QDebug>
#include <algorithm>

#include <zlib.h>

namespace {

constexpr quint32 s_endOfDirectorySignature = 0x06054b50;
constexpr quint32 s_directoryEntrySignature = 0x02014b50;
constexpr quint32 s_localHeaderSignature = 0x04034b50;
constexpr qint64 s_endOfDirectorySize = 22;
constexpr qint64 s_directoryEntrySize = 46;
constexpr qint64 s_localHeaderSize = 30;
// Metadata files are small; a larger entry is refused rather than inflated into memory.
constexpr qint64 s_maximumEntrySize = 64 * 1024 * 1024;

// Zip numbers are little-endian and may lie at odd addresses, so they are put together byte by
// byte: 0x34 0x12 gives 0x1234. The caller has checked that the bytes lie inside the mapping.
quint16 le16(const uchar* p)
{
    return static_cast<quint16>(p[0] | (p[1] << 8));
}

// Each byte is widened before its shift; as an int, a top byte of 0x80 or more would be shifted
// into the sign bit.
quint32 le32(const uchar* p)
{
    return static_cast<quint32>(p[0]) | (static_cast<quint32>(p[1]) << 8) | (static_cast<quint32>(p[2]) << 16) |
           (static_cast<quint32>(p[3]) << 24);
}

}  // namespace

// A type of 0 (another system, or a Unix zip without mode bits) counts as a file unless the name
// ends in "/". Unix attributes 0x81A40000 shift down to octal 0100644 and mask to 0100000, a
// regular file; a symbolic link (0120000) is neither folder nor file and gives false.
bool ZipCentralDirectory::Entry::isRegularFile() const
{
    constexpr quint32 kTypeMask = 0170000;
    constexpr quint32 kFolder = 0040000;
    constexpr quint32 kRegular = 0100000;
    quint32 type = 0;
    if (system == 3)
        type = (externalAttributes >> 16) & kTypeMask;
    else if (system == 0)
        type = (externalAttributes & 0x10) ? kFolder : kRegular;
    if (type == kFolder || isFolder)
        return false;
    return type == 0 || type == kRegular;
}

ZipCentralDirectory::ZipCentralDirectory(const QString& path) : m_file(path)
{
    open({});
}

ZipCentralDirectory::ZipCentralDirectory(const QString& path, const Visitor& visit) : m_file(path)
{
    open(visit);
}

void ZipCentralDirectory::open(const Visitor& visit)
{
    if (!m_file.open(QIODevice::ReadOnly))
        return;
    m_size = m_file.size();
    // This also keeps the first position of the search for the end record from being negative.
    if (m_size < s_endOfDirectorySize)
        return;
    m_data = m_file.map(0, m_size);
    if (!m_data)
        return;
    m_open = readDirectory(visit);
    // Parsing may have stopped halfway; no partial list is left behind.
    if (!m_open)
        m_entries.clear();
}

ZipCentralDirectory::~ZipCentralDirectory()
{
    if (m_data)
        m_file.unmap(const_cast<uchar*>(m_data));
}

bool ZipCentralDirectory::readDirectory(const Visitor& visit)
{
    // The end record sits in the last 22 bytes plus a comment of at most 65535 bytes.
    const qint64 earliest = std::max<qint64>(0, m_size - s_endOfDirectorySize - 0xFFFF);
    qint64 end = -1;
    // The last matching record wins. Requiring the comment to fit in the file rules out many
    // chance matches of the signature; bytes after the comment are allowed here and only make
    // isExact() false.
    for (qint64 pos = m_size - s_endOfDirectorySize; pos >= earliest; --pos) {
        if (le32(m_data + pos) == s_endOfDirectorySignature && pos + s_endOfDirectorySize + le16(m_data + pos + 20) <= m_size) {
            end = pos;
            break;
        }
    }
    if (end < 0)
        return false;

    const uchar* record = m_data + end;
    const quint16 disk = le16(record + 4);
    const quint16 directoryDisk = le16(record + 6);
    const quint16 entriesHere = le16(record + 8);
    const quint16 entryCount = le16(record + 10);
    const quint32 directorySize = le32(record + 12);
    const quint32 directoryOffset = le32(record + 16);
    // Split archives and zip64 are left to the general reader.
    if (disk != 0 || directoryDisk != 0 || entriesHere != entryCount || entryCount == 0xFFFF || directorySize == 0xFFFFFFFF ||
        directoryOffset == 0xFFFFFFFF)
        return false;
    if (directorySize > end)
        return false;
    // The directory is taken to end where the end record starts, so its real start shows how far
    // the archive was moved. With end 10000, size 400 and a recorded offset of 9100, it starts at
    // 9600 and the shift is 500, which is then added to each local header offset.
    const qint64 directoryStart = end - directorySize;
    m_shift = directoryStart - directoryOffset;
    if (m_shift < 0)
        return false;

    if (!visit)
        m_entries.reserve(entryCount);
    qint64 pos = directoryStart;
    for (quint16 i = 0; i < entryCount; ++i) {
        // The fixed part has to fit before its length fields are read; the whole record is checked
        // once they are known.
        if (pos + s_directoryEntrySize > end || le32(m_data + pos) != s_directoryEntrySignature)
            return false;
        const uchar* header = m_data + pos;
        const quint16 flags = le16(header + 8);
        const quint16 nameLength = le16(header + 28);
        const qint64 recordLength = s_directoryEntrySize + nameLength + le16(header + 30) + le16(header + 32);
        if (pos + recordLength > end)
            return false;

        Entry entry;
        entry.system = header[5];
        entry.method = le16(header + 10);
        entry.crc = le32(header + 16);
        const quint32 compressedSize = le32(header + 20);
        const quint32 size = le32(header + 24);
        const quint32 localOffset = le32(header + 42);
        // In zip64 this value means that the real number is in the extra field, which is not read
        // here.
        if (compressedSize == 0xFFFFFFFF || size == 0xFFFFFFFF || localOffset == 0xFFFFFFFF)
            return false;
        if (flags & 0x0001)  // encrypted
            return false;
        entry.compressedSize = compressedSize;
        entry.size = size;
        entry.externalAttributes = le32(header + 38);
        entry.localHeaderOffset = localOffset + m_shift;
        const char* name = reinterpret_cast<const char*>(header + s_directoryEntrySize);
        // A visitor sees the name where it lies in the file: a walk that keeps nothing copies nothing.
        entry.name = visit ? QByteArray::fromRawData(name, nameLength) : QByteArray(name, nameLength);
        entry.isFolder = entry.name.endsWith('/');
        if (entry.localHeaderOffset + s_localHeaderSize > directoryStart)
            return false;
        if (visit)
            visit(entry);
        else
            m_entries.push_back(std::move(entry));
        pos += recordLength;
    }
    // Records that end short of the directory's declared size, or bytes after the comment, make
    // this false without failing the read.
    m_exact = pos == end && end + s_endOfDirectorySize + le16(record + 20) == m_size;
    if (visit)
        return true;

    // The order of the data, which is the order a walk over the archive meets the entries.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const Entry& a, const Entry& b) { return a.localHeaderOffset < b.localHeaderOffset; });
    return true;
}

// Compares the stored bytes exactly, one entry after another. Of duplicate names the one whose
// data comes first is returned; the pointer is valid as long as this object.
const ZipCentralDirectory::Entry* ZipCentralDirectory::find(QByteArrayView name) const
{
    for (const Entry& entry : m_entries) {
        if (QByteArrayView(entry.name) == name)
            return &entry;
    }
    return nullptr;
}

std::optional<QByteArray> ZipCentralDirectory::read(const Entry& entry) const
{
    if (!m_open || entry.isFolder)
        return std::nullopt;
    // The declared size is checked before a buffer of that size is allocated.
    if (entry.size > s_maximumEntrySize) {
        qWarning() << "Refusing to read" << entry.name << "of" << m_file.fileName() << ": entry too large";
        return std::nullopt;
    }
    const qint64 header = entry.localHeaderOffset;
    if (header + s_localHeaderSize > m_size || le32(m_data + header) != s_localHeaderSignature)
        return std::nullopt;
    // The local header has its own name and extra lengths, which may differ from the directory's,
    // so the start of the data is worked out from these.
    const qint64 dataStart = header + s_localHeaderSize + le16(m_data + header + 26) + le16(m_data + header + 28);
    if (dataStart + entry.compressedSize > m_size)
        return std::nullopt;
    const uchar* source = m_data + dataStart;

    QByteArray data;
    if (entry.size == 0) {
        // Nothing to inflate; the CRC below still has to be that of no data.
    } else if (entry.method == 0) {
        if (entry.compressedSize != entry.size)
            return std::nullopt;
        data = QByteArray(reinterpret_cast<const char*>(source), entry.size);
    } else if (entry.method == 8) {
        data.resize(entry.size);
        z_stream stream{};
        // Negative window bits select raw deflate data, as zip entries hold it, without a zlib
        // header.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return std::nullopt;
        stream.next_in = const_cast<Bytef*>(source);
        stream.avail_in = static_cast<uInt>(entry.compressedSize);
        stream.next_out = reinterpret_cast<Bytef*>(data.data());
        stream.avail_out = static_cast<uInt>(entry.size);
        const int status = inflate(&stream, Z_FINISH);
        // A stream that stops early, or has more data than the declared size, fails here.
        const bool complete = status == Z_STREAM_END && stream.total_out == static_cast<uLong>(entry.size);
        inflateEnd(&stream);
        if (!complete)
            return std::nullopt;
    } else {
        return std::nullopt;
    }

    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.constData()), static_cast<uInt>(data.size()));
    if (crc != entry.crc)
        return std::nullopt;
    return data;
}
