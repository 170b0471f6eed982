#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// Paths of the fixtures that the tests use, and the scratch files they write.
namespace TestUtil {

inline QString dataPath(const QString& relative)
{
    return QStringLiteral(TARVEL_TEST_DATA "/") + relative;
}

// The bytes of a fixture, by its path below the fixture folder. A missing fixture stops the test.
QByteArray readData(const QString& relative);

// Writes content to path (replacing the file), making the folders above it first, and gives the
// path back. A test that cannot write its own scratch files cannot go on: failing stops it.
QString writeFile(const QString& path, const QByteArray& content);

// A file of size bytes in folder, written once and reused: a server answering with it does not
// hold the body in memory.
QString fileOfSize(const QString& folder, qint64 size);

// The whole content of the file, or whenUnreadable when it is missing or cannot be read.
QByteArray readFile(const QString& path, const QByteArray& whenUnreadable = {});

// Every path below folder, folders, links, hidden and special files included, relative to it
// and sorted.
QStringList entriesBelow(const QString& folder);

// Every entry below folder with what it holds, by path relative to it: a file's bytes, a link's
// target text after "-> ", a folder's nothing. Two of them differ at any change of the tree.
QMap<QString, QByteArray> contentsBelow(const QString& folder);

}  // namespace TestUtil
