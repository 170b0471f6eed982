/*
 * Joins a folder and a relative path, then compares both as cleaned absolute paths.
 */
#include "ThemePaths.h"

#include <QDir>
#include <QFileInfo>

#include "FileSystem.h"

namespace ThemePaths {

QString containedPath(const QString& folder, const QString& relative)
{
    const QString combined = FS::PathCombine(folder, relative);
    const QString base = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString absolute = QDir::cleanPath(QFileInfo(combined).absoluteFilePath());
    // The added slash keeps a sibling such as "themes2" from passing for "themes".
    if (absolute == base || absolute.startsWith(base + QLatin1Char('/')))
        return combined;
    return {};
}

}  // namespace ThemePaths
