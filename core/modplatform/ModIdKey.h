#pragma once

#include <QString>
#include <QVariant>

namespace ModPlatform {

// A text equal for any two ids sameId matches, for finding ids in a hash; ids it tells apart may
// still share one, so a hit is confirmed with sameId. Empty for a null id. Defined beside sameId.
QString idKey(const QVariant& id);

}  // namespace ModPlatform
