#pragma once

#include <QString>

namespace IconUtils {

// The absolute path of the first file directly in folder whose base name or whole name is
// iconKey and whose suffix the icon store accepts; empty when there is none.
QString findBestIconIn(const QString& folder, const QString& iconKey);

}  // namespace IconUtils
