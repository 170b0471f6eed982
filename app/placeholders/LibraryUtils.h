#pragma once

#include <QString>

// Placeholder for the game layer's library look-ups: nothing is found yet. The real
// look-ups replace this file.
namespace LibraryUtils {
inline QString find(const QString& libraryName)
{
    Q_UNUSED(libraryName)
    return {};
}
inline QString findMangoHud()
{
    return {};
}
}  // namespace LibraryUtils
