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

// The same for the stored forms of those settings in the staged settings file that a launch
// profile brings back: every launch profile and the snapshot that "Default" restores. Where one
// would turn on an override that lets something through (its own value, or the one the instance
// keeps switched off), its gate there is switched off, the values kept. The translated names of
// what was switched off, each with the profile it sits in; nullopt when the file could not be saved.
std::optional<QStringList> switchOffProfileRunSettings(const QString& settingsFile);

// The Java arguments ("+jvmArgs") that the staged instance's own component files (patches/*.json)
// would add to the command line, which no setting lets the user see or turn off. They are taken out
// of the files and added to the instance's Java arguments, switched off, for the user to turn on
// as the settings above. Without a settings file (an update keeps the user's) they are dropped.
struct ComponentArguments {
    QStringList components;  // the uids of the files that held some, sorted
    bool kept = true;        // whether they wait in the settings file
    bool saved = true;       // false when a file could not be written: the staged instance is not whole
};
ComponentArguments holdComponentJvmArgs(const QString& instanceRoot);

// In the staged settings file, switches off the instance's global data packs when their folder is
// absolute or climbs out of the game folder: the Data packs page would list and delete files there.
// The value stays. The translated name of what was switched off, empty when nothing was; nullopt
// when the file could not be saved.
std::optional<QString> switchOffOutsideDataPacks(const QString& settingsFile);

}  // namespace PackGuard
