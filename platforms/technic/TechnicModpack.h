#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

namespace Technic {

// One pack of the Technic platform. The list model fills the first fields from a search
// answer; the Technic page completes the rest from the pack's metadata and its Solder server.
struct Modpack {
    QString slug;
    QString name;
    QString logoUrl;   // "null" when the pack has no logo
    QString logoName;  // cache name of the logo; "null" when there is none
    bool incomplete = true;

    QString url;  // the single archive, or the Solder server's base address
    bool isSolder = false;
    QString minecraftVersion;
    bool metadataLoaded = false;
    QString platformUrl;
    QString author;
    QString description;  // HTML
    QString currentVersion;
    bool versionsLoaded = false;
    QString recommended;
    QList<QString> versions;  // the Solder builds, in the server's order
};

}  // namespace Technic

Q_DECLARE_METATYPE(Technic::Modpack)
