#pragma once

#include <QByteArray>
#include <QString>

// Paths of the fixtures that the tests use, and the scratch files they write.
namespace TestUtil {

inline QString dataPath(const QString& relative)
{
    return QStringLiteral(TARVEL_TEST_DATA "/") + relative;
}

// Writes content to path (replacing the file), making the folders above it first, and gives the
// path back. A test that cannot write its own scratch files cannot go on: failing stops it.
QString writeFile(const QString& path, const QByteArray& content);

}  // namespace TestUtil
