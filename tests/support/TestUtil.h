#pragma once

#include <QByteArray>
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

// The whole content of the file, or whenUnreadable when it is missing or cannot be read.
QByteArray readFile(const QString& path, const QByteArray& whenUnreadable = {});

// Every path below folder, folders, links, hidden and special files included, relative to it
// and sorted.
QStringList entriesBelow(const QString& folder);

}  // namespace TestUtil
