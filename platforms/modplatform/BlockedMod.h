#pragma once

#include <QDebug>
#include <QString>

// One file the user must fetch by hand because its platform does not let launchers download it.
// Installers create it, the blocked-files dialog fills in the local file found, and the installer
// then copies (or moves) that file into the instance's game folder.
struct BlockedMod {
    QString name;        // the file's name, also at its destination
    QString websiteUrl;  // where the user downloads it
    QString hash;        // expected digest; its algorithm is handed to the dialog separately
    bool matched = false;
    QString localPath;
    QString targetFolder;   // below the game folder, for example "mods"
    bool disabled = false;  // installed with ".disabled" appended
    bool move = false;      // the local file is moved rather than copied

    // Where the file goes below the game folder, under the name storedFileName gives it; empty when
    // that refuses the name or the place would lie outside the game folder.
    QString destinationPath(const QString& gameRoot) const;
};

QDebug operator<<(QDebug debug, const BlockedMod& mod);
