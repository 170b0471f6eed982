#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The rules every instance made from outside (a pack, an archive, another program's folder)
// follows before InstanceStaging commits it, whichever installer staged it: so that an
// installer cannot miss one, they live here and the staging applies them.
namespace PackGuard {

// Gives root, and every file and folder below it, hidden ones too, the mode FS::outsideMode allows:
// the owner may read, write and enter them (archives made elsewhere carry read-only modes that would
// keep the pages from adding or removing files, and the rules below from removing one), nobody else
// may write to them, and no set-id bit stays. root may be a single file. Links are neither followed
// nor changed. The paths whose mode could not be set.
QStringList repairModes(const QString& root);

// The files below a game folder that lie where a page lists its files (mods, core mods, resource,
// texture, shader and data packs) under a name storedFileName refuses (a hidden one): no page would
// show, disable or remove them, yet a loader taking every jar would load them.
struct UnlistedFiles {
    QStringList removed;  // paths below the game folder, sorted
    QStringList kept;     // those that could not be removed and are still there
};
// Removes those files below folder: the game folder or, when inGame is given, the folder that lies
// there below it (as "saves/World"). Links are not followed: what one leads to is judged where it
// lies, and removeLinks takes those that would hide it.
UnlistedFiles removeUnlistedFiles(const QString& folder, const QString& inGame = {});

// Removes the links below folder (laid out as for removeUnlistedFiles) that stand where a page lists
// its files or on the way to such a folder (saves, a world): through them a page would show what
// lies elsewhere, and hidden files there would pass as lying elsewhere. Links from outside are not
// replaced by what they lead to: the pack's files are its plain files. The links' paths.
UnlistedFiles removeLinks(const QString& folder, const QString& inGame = {});

// The whole rule for what comes from outside into an instance, for every road that puts some there:
// repairModes, removeLinks and removeUnlistedFiles, on the content at path, which lies at inGame
// below the game folder (empty: path is the game folder). Content that is itself such a link is
// removed.
struct HeldContent {
    QStringList modesFailed;
    UnlistedFiles links;
    UnlistedFiles files;
};
HeldContent holdToRules(const QString& path, const QString& inGame);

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

// In the staged settings file, clears the profiler the instance would start with every launch: a
// profiler is a program started beside the game, of the pack's choosing as a command would be.
// The name cleared, for the user to choose again; empty when none was chosen; nullopt when the
// file could not be saved.
std::optional<QString> switchOffProfiler(const QString& settingsFile);

// How an instance setting reaches what the launcher starts, for the rules above. Every setting an
// instance registers has one, so that one added later is judged too (a test sweeps them all).
enum class Reach {
    Unknown,  // not judged yet
    Runs,     // names or chooses a program the launcher starts or loads, or passes it arguments or
              // environment of its own: switched off when it comes from outside
    Held,     // held to a rule of its own here: the stored forms of launch profiles, the data packs folder
    None,     // reaches no started program, or only as a number or a flag of the launcher's own making
};
Reach reachOf(const QString& key);
// The gate (by its id) that lets a Runs setting's value through; empty for a gate itself and for a
// value without one, which is switched off by clearing it.
QString gateOf(const QString& key);

}  // namespace PackGuard
