#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Writes small archives for tests, byte for byte as asked: names are not cleaned, so entries
// with "..", absolute paths and links that point anywhere can be made on purpose.
namespace TestArchive {

struct Entry {
    enum class Kind { File, Folder, Symlink, Hardlink };
    Kind kind = Kind::File;
    QString name;
    QByteArray data;
    QString link;  // target of a link entry
    bool executable = false;
    int mode = -1;  // the permission bits, when not those the kind usually gets
};

inline Entry file(const QString& name, const QByteArray& data = {})
{
    return {Entry::Kind::File, name, data, {}};
}
inline Entry executable(const QString& name, const QByteArray& data)
{
    return {Entry::Kind::File, name, data, {}, true};
}
inline Entry folder(const QString& name)
{
    return {Entry::Kind::Folder, name, {}, {}};
}
// A folder, or a file, with the permission bits as given (0555 for one nobody may write).
inline Entry withMode(Entry entry, int mode)
{
    entry.mode = mode;
    return entry;
}
inline Entry symbolicLink(const QString& name, const QString& target)
{
    return {Entry::Kind::Symlink, name, {}, target};
}
inline Entry hardLink(const QString& name, const QString& target)
{
    return {Entry::Kind::Hardlink, name, {}, target};
}

// format: "zip", "tar", "tar.gz" or "tar.xz". With sizeless, entry sizes are left out of the
// headers where the format allows it (a zip then carries them after the data).
bool write(const QString& path, const QString& format, const QList<Entry>& entries, bool sizeless = false);
// A zip written as by write(), its path given back; a test that cannot write it stops.
QString writeZip(const QString& path, const QList<Entry>& entries);

// The archive in memory, written as by write().
QByteArray bytes(const QString& format, const QList<Entry>& entries, bool sizeless = false);

// A zip of one entry written byte by byte, for what no archive writer makes: the name's bytes as
// given, the UTF-8 name flag only when asked, and a declared size that may differ from the data's.
// With deflated the data is stored deflated, else as it is.
QByteArray rawZip(const QByteArray& name, const QByteArray& data, bool utf8Flag, quint32 declaredSize, bool deflated = false);

// Runs bsdtar with the arguments in the folder; true when it exited with 0.
bool bsdtar(const QString& folder, const QStringList& arguments);

}  // namespace TestArchive
