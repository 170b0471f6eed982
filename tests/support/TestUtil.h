#pragma once

#include <QString>

// Paths of the fixtures that the tests use.
namespace TestUtil {

inline QString dataPath(const QString& relative)
{
    return QStringLiteral(TARVEL_TEST_DATA "/") + relative;
}

}  // namespace TestUtil
