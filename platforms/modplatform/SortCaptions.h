#pragma once

#include <QMap>
#include <QString>

namespace ModPlatform {

// The caption a pack list's filter model shows for one of its sort orders; empty when its table
// of captions has none for it.
template <typename Sorting>
QString sortCaption(const QMap<QString, Sorting>& captions, Sorting sorting)
{
    for (auto it = captions.cbegin(); it != captions.cend(); ++it) {
        if (it.value() == sorting)
            return it.key();
    }
    return {};
}

}  // namespace ModPlatform
