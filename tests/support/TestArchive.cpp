/*
 * Builds test archives in memory, by two routes. The general one drives libarchive from a list of
 * entries into a fixed buffer, and the functions that write to disk are thin layers over it; the
 * other lays out a one-entry zip by hand, so that its header fields can disagree with its data. In
 * the general route an empty byte array stands for failure, which is why the writer to disk
 * rejects one.
 */
#include "TestArchive.h"

#include <archive.h>
#include <archive_entry.h>

#include <zlib.h>

#include <QFile>
#include <QProcess>

namespace TestArchive {

namespace {

// Compression is a filter around the tar format, so the format is set first and the filter added
// to it. An unknown name gets as far as the tar format and then yields false.
bool setFormat(archive* a, const QString& format)
{
    if (format == QLatin1String("zip"))
        return archive_write_set_format_zip(a) == ARCHIVE_OK;
    if (archive_write_set_format_pax_restricted(a) != ARCHIVE_OK)
        return false;
    if (format == QLatin1String("tar.gz"))
        return archive_write_add_filter_gzip(a) == ARCHIVE_OK;
    if (format == QLatin1String("tar.xz"))
        return archive_write_add_filter_xz(a) == ARCHIVE_OK;
    return format == QLatin1String("tar");
}

}  // namespace

QByteArray bytes(const QString& format, const QList<Entry>& entries, bool sizeless)
{
    archive* a = archive_write_new();
    QByteArray out;
    // The whole archive has to fit into these 16 MiB: libarchive does not grow the buffer, and a
    // write beyond it fails, which ends in an empty result.
    std::string buffer(16 * 1024 * 1024, '\0');
    size_t used = 0;
    // A last block of 1 byte switches off the padding to a full block, so used is the exact
    // length.
    bool ok = setFormat(a, format) && archive_write_set_bytes_in_last_block(a, 1) == ARCHIVE_OK &&
              archive_write_open_memory(a, buffer.data(), buffer.size(), &used) == ARCHIVE_OK;
    for (const Entry& e : entries) {
        if (!ok)
            break;
        archive_entry* entry = archive_entry_new();
        archive_entry_copy_pathname(entry, e.name.toUtf8().constData());
        archive_entry_set_mtime(entry, 1700000000, 0);
        switch (e.kind) {
            case Entry::Kind::File:
                archive_entry_set_filetype(entry, AE_IFREG);
                // An explicit mode wins over the executable flag: 0555 stays 0555, while -1 gives
                // 0755 or 0644.
                archive_entry_set_perm(entry, e.mode >= 0 ? e.mode : e.executable ? 0755 : 0644);
                if (!sizeless)
                    archive_entry_set_size(entry, e.data.size());
                break;
            case Entry::Kind::Folder:
                archive_entry_set_filetype(entry, AE_IFDIR);
                archive_entry_set_perm(entry, e.mode >= 0 ? e.mode : 0755);
                break;
            case Entry::Kind::Symlink:
                archive_entry_set_filetype(entry, AE_IFLNK);
                archive_entry_set_perm(entry, 0777);
                archive_entry_copy_symlink(entry, e.link.toUtf8().constData());
                break;
            case Entry::Kind::Hardlink:
                // A hard link is a regular file entry with a link target and no data of its own,
                // hence the size 0.
                archive_entry_set_filetype(entry, AE_IFREG);
                archive_entry_set_perm(entry, 0644);
                archive_entry_set_size(entry, 0);
                archive_entry_copy_hardlink(entry, e.link.toUtf8().constData());
                break;
        }
        ok = archive_write_header(a, entry) == ARCHIVE_OK;
        if (ok && !e.data.isEmpty())
            ok = archive_write_data(a, e.data.constData(), e.data.size()) == e.data.size();
        archive_entry_free(entry);
    }
    // Closing writes the archive's end, such as the zip directory, so used is final only after it.
    // It stands left of the && to run after an earlier failure too.
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    if (ok)
        out = QByteArray(buffer.data(), static_cast<qsizetype>(used));
    return out;
}

bool write(const QString& path, const QString& format, const QList<Entry>& entries, bool sizeless)
{
    const QByteArray data = bytes(format, entries, sizeless);
    QFile file(path);
    return !data.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QString writeZip(const QString& path, const QList<Entry>& entries)
{
    if (!write(path, QStringLiteral("zip"), entries))
        qFatal("cannot write test archive %s", qPrintable(path));
    return path;
}

QByteArray rawZip(const QByteArray& name, const QByteArray& data, bool utf8Flag, quint32 declaredSize, bool deflated)
{
    QByteArray stored = data;
    if (deflated) {
        z_stream stream{};
        // Negative window bits give a raw deflate stream without the zlib header and checksum,
        // which is the form a zip holds.
        deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
        // deflateBound() is the worst case, so one call with Z_FINISH is enough; the array is cut
        // to the real size afterwards.
        stored.resize(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(data.size()))));
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
        stream.avail_in = static_cast<uInt>(data.size());
        stream.next_out = reinterpret_cast<Bytef*>(stored.data());
        stream.avail_out = static_cast<uInt>(stored.size());
        deflate(&stream, Z_FINISH);
        stored.resize(static_cast<qsizetype>(stream.total_out));
        deflateEnd(&stream);
    }
    // The checksum covers the data before compression, whichever way it is stored.
    const quint32 crc = static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), static_cast<uInt>(data.size())));
    // Zip numbers are little-endian: 0x04034b50 goes out as 50 4b 03 04.
    const auto le16 = [](QByteArray& out, quint32 value) {
        out.append(char(value & 0xff));
        out.append(char((value >> 8) & 0xff));
    };
    const auto le32 = [&](QByteArray& out, quint32 value) {
        le16(out, value & 0xffff);
        le16(out, value >> 16);
    };
    // The fields local and central headers share, from "version needed" to the name's length.
    const auto common = [&](QByteArray& out) {
        le16(out, 20);
        le16(out, utf8Flag ? 0x0800 : 0);
        le16(out, deflated ? 8 : 0);
        le16(out, 0);     // time
        le16(out, 0x21);  // 1980-01-01
        le32(out, crc);
        le32(out, static_cast<quint32>(stored.size()));
        le32(out, declaredSize);
        le16(out, static_cast<quint32>(name.size()));
        le16(out, 0);  // extra field
    };
    QByteArray out;
    le32(out, 0x04034b50);
    common(out);
    out.append(name);
    out.append(stored);
    // The local header takes 30 bytes, so a 5-byte name and 10 stored bytes put the directory at
    // 45.
    const quint32 directory = static_cast<quint32>(out.size());
    le32(out, 0x02014b50);
    le16(out, 20);
    common(out);
    le16(out, 0);  // comment
    le16(out, 0);  // disk
    le16(out, 0);  // internal attributes
    le32(out, 0);  // external attributes
    le32(out, 0);  // local header offset
    out.append(name);
    const quint32 directorySize = static_cast<quint32>(out.size()) - directory;
    // The end record: disk numbers 0, one entry on this disk and one in total, then the
    // directory's size and offset.
    le32(out, 0x06054b50);
    le16(out, 0);
    le16(out, 0);
    le16(out, 1);
    le16(out, 1);
    le32(out, directorySize);
    le32(out, directory);
    le16(out, 0);
    return out;
}

// A program that cannot be started, crashes or runs for over 60 seconds counts as a failure too.
bool bsdtar(const QString& folder, const QStringList& arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("bsdtar"), arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

}  // namespace TestArchive
