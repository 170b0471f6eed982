#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The rules every instance made from outside (a pack, an archive, another program's folder)
// follows before InstanceStaging commits it, whichever installer staged it: so that an
// installer cannot miss one, they live here and the staging applies them.
namespace PackGuard {

// Lets the owner read and write every file and enter every folder below root, hidden ones too:
// archives made elsewhere carry read-only modes that would keep the pages from adding or removing
// files, and the rules below from removing one. Links are neither followed nor changed. The paths
// whose mode could not be set.
QStringList repairModes(const QString& root);

// The files below a game folder that lie where a page lists its files (mods, core mods, resource,
// texture, shader and data packs) under a name storedFileName refuses (a hidden one): no page would
// show, disable or remove them, yet a loader taking every jar would load them.
struct UnlistedFiles {
    QStringList removed;  // paths below the game folder, sorted
    QStringList kept;     // those that could not be removed and are still there
};
// Removes those files; links are not followed, what they lead to is not below the folder.
UnlistedFiles removeUnlistedFiles(const QString& gameFolder);

// In the staged instance's settings file, switches off the overrides that would run something of
// the pack's at launch (custom commands, environment variables, Java arguments, a Java
// executable or native libraries) where they are on
// and hold a value; the values stay for the user to turn on again. A missing file is left missing.
// The translated names of what was switched off, with the tab that turns each on; nullopt when the
// file could not be saved.
std::optional<QStringList> switchOffRunSettings(const QString& settingsFile);

}  // namespace PackGuard
