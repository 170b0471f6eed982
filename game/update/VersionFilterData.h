#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

// One support library of the old Forge mod loader (FML) and the SHA-1 of its file.
struct FMLlib {
    QString filename;
    QString checksum;  // 40 lower-case hexadecimal digits
};

// Facts about old game versions that no metadata carries. Filled once at start-up, read-only after.
struct VersionFilterData {
    VersionFilterData();

    // Game version (exact text) -> the FML libraries it needs in the game folder's "lib".
    QMap<QString, QList<FMLlib>> fmlLibsMapping;
    // Game versions released before this use the legacy (pre-1.6) mod loading with core mods.
    QDateTime legacyCutoffDate;
};

// An ISO 8601 date-time with its offset, such as "2013-06-25T15:08:56+02:00".
QDateTime timeFromS3Time(const QString& str);

extern const VersionFilterData g_VersionFilterData;
