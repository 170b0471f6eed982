#pragma once

#include <QString>

namespace ThemePaths {

// The relative path joined to the folder (a leading slash still resolves inside it), or an empty
// text when the result would leave the folder: paths from a pack's manifest never reach outside.
QString containedPath(const QString& folder, const QString& relative);

}  // namespace ThemePaths
