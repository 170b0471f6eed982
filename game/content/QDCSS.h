#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

// A minimal style-sheet reader for the metadata of nil mods: "@nilmod { name: 'My Mod'; }"
// records "My Mod" under the key "@nilmod.name". Rule sets do not nest; quoted values are
// taken as written.
class QDCSS {
public:
    explicit QDCSS(const QString& styleSheet);

    // The last value recorded for "selector.property".
    std::optional<QString> get(const QString& key) const;

private:
    QMap<QString, QStringList> m_data;
};
