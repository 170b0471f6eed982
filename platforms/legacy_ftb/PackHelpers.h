#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// The packs of the legacy FTB pack lists.
namespace LegacyFTB {

// The list a pack came from.
enum class PackType : qint32 { Public = 0, ThirdParty = 1, Private = 2 };

struct Modpack {
    QString name;
    QString description;
    QString author;
    QStringList oldVersions;  // never holds an empty entry; empty only for a broken pack
    QString version;
    QString mcVersion;
    QString mods;
    QString logo;
    QString dir;
    QString url;
    bool hadEmptyVersions = false;
    bool broken = false;
    PackType type = PackType::Public;
    QString packCode;  // private packs only: the code the list was fetched under
};

using ModpackList = QList<Modpack>;

}  // namespace LegacyFTB

Q_DECLARE_METATYPE(LegacyFTB::Modpack)
Q_DECLARE_METATYPE(LegacyFTB::ModpackList)
