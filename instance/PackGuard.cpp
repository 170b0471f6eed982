#include "PackGuard.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>

#include "FileSystem.h"
#include "OutsideModes.h"
#include "modplatform/ModIndex.h"
#include "settings/INISettingsObject.h"

namespace PackGuard {

namespace {

// A folder is repaired before it is listed: one the owner may not read or enter lists nothing.
void repairBelow(const QString& folder, QStringList& failed)
{
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // A link's mode is its target's; the walk never follows one.
        if (entry.isSymLink())
            continue;
        if (!FS::repairOutsideMode(entry.filePath()))
            failed.append(entry.filePath());
        if (entry.isDir())
            repairBelow(entry.filePath(), failed);
    }
}

// Settings that run something on launch: a gate (with its older names) and the values it lets
// through, each with the text that lets nothing through besides an empty one.
struct RunValue {
    QString key;
    QString off;
};
struct RunSettings {
    QStringList gate;
    QList<RunValue> values;
    const char* description;
};

const QList<RunSettings>& runSettings()
{
    const QString none;
    const QString unticked = QStringLiteral("false");
    static const QList<RunSettings> settings{
        {{QStringLiteral("OverrideCommands"), QStringLiteral("OverrideLaunchCmd")},
         {{QStringLiteral("PreLaunchCommand"), none}, {QStringLiteral("WrapperCommand"), none}, {QStringLiteral("PostExitCommand"), none}},
         QT_TRANSLATE_NOOP("PackGuard", "custom commands (tab \"Custom Commands\")")},
        {{QStringLiteral("OverrideEnv")},
         {{QStringLiteral("Env"), QStringLiteral("{}")}},
         QT_TRANSLATE_NOOP("PackGuard", "environment variables (tab \"Environment Variables\")")},
        // A garbage collector preset is Java arguments too, of the pack's choosing.
        {{QStringLiteral("OverrideJavaArgs")},
         {{QStringLiteral("JvmArgs"), none}, {QStringLiteral("JvmArgsGcPreset"), QStringLiteral("none")}},
         QT_TRANSLATE_NOOP("PackGuard", "Java arguments (tab \"Java\")")},
        // A Java or a native library of the pack's choosing is a program of the pack's run at launch.
        {{QStringLiteral("OverrideJavaLocation")},
         {{QStringLiteral("JavaPath"), none}},
         QT_TRANSLATE_NOOP("PackGuard", "the Java executable (tab \"Java\")")},
        {{QStringLiteral("OverrideNativeWorkarounds")},
         {{QStringLiteral("CustomOpenALPath"), none},
          {QStringLiteral("CustomGLFWPath"), none},
          {QStringLiteral("UseNativeOpenAL"), unticked},
          {QStringLiteral("UseNativeGLFW"), unticked}},
         QT_TRANSLATE_NOOP("PackGuard", "native libraries (tab \"Tweaks\")")},
        // GameMode and MangoHud are programs loaded into the game; the GPU and driver choices pick
        // the libraries it loads.
        {{QStringLiteral("OverridePerformance")},
         {{QStringLiteral("EnableFeralGamemode"), unticked},
          {QStringLiteral("EnableMangoHud"), unticked},
          {QStringLiteral("UseDiscreteGpu"), unticked},
          {QStringLiteral("UseZink"), unticked}},
         QT_TRANSLATE_NOOP("PackGuard", "performance tools (tab \"Tweaks\")")},
        // The address or world is an argument of the game's command line.
        {{QStringLiteral("JoinServerOnLaunch")},
         {{QStringLiteral("JoinServerOnLaunchAddress"), none}, {QStringLiteral("JoinWorldOnLaunch"), none}},
         QT_TRANSLATE_NOOP("PackGuard", "a server or world to join at launch (tab \"General\")")},
    };
    return settings;
}

const QString profilerKey = QStringLiteral("Profiler");

bool holdsSomething(const QVariant& value, const QString& off = QString())
{
    const QString text = value.toString().trimmed();
    return !text.isEmpty() && text != QLatin1String("{}") && text.compare(off, Qt::CaseInsensitive) != 0;
}

void registerRunSettings(SettingsObject& settings)
{
    for (const RunSettings& run : runSettings()) {
        if (!settings.getSetting(run.gate.first()))
            settings.registerSetting(run.gate, false);
        for (const RunValue& value : run.values) {
            if (!settings.getSetting(value.key))
                settings.registerSetting(value.key, QString());
        }
    }
}

// Switches off, in one stored set of settings, the gates that would let something run; values the
// set lacks are those the instance keeps. The descriptions of the gates switched off.
QStringList switchOffStoredGates(QJsonObject& stored, const SettingsObject& instance)
{
    QStringList switchedOff;
    for (const RunSettings& run : runSettings()) {
        const bool on = std::any_of(run.gate.begin(), run.gate.end(), [&stored](const QString& gate) {
            // Stored gates come back from the file as the texts "true" and "false".
            return stored.contains(gate) && stored.value(gate).toVariant().toBool();
        });
        if (!on)
            continue;
        const bool used = std::any_of(run.values.begin(), run.values.end(), [&](const RunValue& value) {
            return holdsSomething(stored.contains(value.key) ? stored.value(value.key).toVariant() : instance.get(value.key), value.off);
        });
        if (!used)
            continue;
        for (const QString& gate : run.gate) {
            if (stored.contains(gate))
                stored.insert(gate, false);
        }
        switchedOff.append(QCoreApplication::translate("PackGuard", run.description));
    }
    return switchedOff;
}

// One argument as the Java arguments setting splits it again: quoted where it holds a blank, a
// quote or a backslash.
QString quotedArgument(const QString& argument)
{
    static const QString special = QStringLiteral(" \"'\\");
    const bool plain = !argument.isEmpty() && std::none_of(argument.begin(), argument.end(), [](QChar c) { return special.contains(c); });
    if (plain)
        return argument;
    QString quoted = argument;
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The component file's own Java arguments, taken out of its object; nullopt when it adds none. One
// that is not a list of texts makes the whole file unreadable as a component, and adds none either.
std::optional<QStringList> takeJvmArgs(QJsonObject& component)
{
    const QLatin1String key("+jvmArgs");
    const QJsonValue value = component.value(key);
    if (!value.isArray())
        return std::nullopt;
    QStringList arguments;
    for (const QJsonValue& argument : value.toArray()) {
        if (!argument.isString())
            return std::nullopt;
        arguments.append(argument.toString());
    }
    if (arguments.isEmpty())
        return std::nullopt;
    component.remove(key);
    return arguments;
}

}  // namespace

QStringList repairModes(const QString& root)
{
    QStringList failed;
    const QFileInfo info(root);
    if (info.isSymLink() || !info.exists())
        return failed;
    if (!FS::repairOutsideMode(root))
        failed.append(root);
    if (info.isDir())
        repairBelow(root, failed);
    return failed;
}

namespace {

// Removes what is at path, telling it as removed once it is gone, else as kept.
void removeEntry(const QString& path, const QString& relative, UnlistedFiles& result)
{
    // Said to be gone only when it is: a file that stays must not be reported as not installed.
    if (QFile::remove(path) || (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink())) {
        result.removed.append(relative);
    } else {
        qWarning() << "Could not remove" << path;
        result.kept.append(relative);
    }
}

// The walk of both rules: every entry below folder, hidden ones and links too, links never walked
// into, each with its path below the game folder.
template <typename Visit>
void walkBelow(const QString& folder, const QString& inGame, Visit visit)
{
    const QDir root(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString below = root.relativeFilePath(it.filePath());
        visit(it.fileInfo(), QDir::cleanPath(inGame.isEmpty() ? below : inGame + QLatin1Char('/') + below));
    }
}

bool linkHides(const QString& relative)
{
    return ModPlatform::isListedFolder(relative) || ModPlatform::leadsToListedFolder(relative);
}

}  // namespace

UnlistedFiles removeUnlistedFiles(const QString& folder, const QString& inGame)
{
    UnlistedFiles result;
    walkBelow(folder, inGame, [&result](const QFileInfo& entry, const QString& relative) {
        if (entry.isDir() && !entry.isSymLink())
            return;
        if (!ModPlatform::isListedFolder(QFileInfo(relative).path()) || !ModPlatform::storedFileName(entry.fileName()).isEmpty())
            return;
        removeEntry(entry.filePath(), relative, result);
    });
    result.removed.sort();
    result.kept.sort();
    return result;
}

UnlistedFiles removeLinks(const QString& folder, const QString& inGame)
{
    UnlistedFiles result;
    walkBelow(folder, inGame, [&result](const QFileInfo& entry, const QString& relative) {
        if (entry.isSymLink() && linkHides(relative))
            removeEntry(entry.filePath(), relative, result);
    });
    result.removed.sort();
    result.kept.sort();
    return result;
}

HeldContent holdToRules(const QString& path, const QString& inGame)
{
    HeldContent held;
    if (QFileInfo(path).isSymLink()) {
        const QString relative = QDir::cleanPath(inGame);
        if (linkHides(relative))
            removeEntry(path, relative, held.links);
        return held;
    }
    held.modesFailed = repairModes(path);
    held.links = removeLinks(path, inGame);
    held.files = removeUnlistedFiles(path, inGame);
    return held;
}

std::optional<QStringList> switchOffRunSettings(const QString& settingsFile)
{
    if (!QFileInfo(settingsFile).isFile())
        return QStringList();
    INISettingsObject settings(settingsFile);
    registerRunSettings(settings);

    QStringList switchedOff;
    settings.suspendSave();
    for (const RunSettings& run : runSettings()) {
        const QString& gate = run.gate.first();
        if (!settings.get(gate).toBool())
            continue;
        const bool used = std::any_of(run.values.begin(), run.values.end(),
                                      [&settings](const RunValue& value) { return holdsSomething(settings.get(value.key), value.off); });
        if (!used)
            continue;
        settings.set(gate, false);
        switchedOff.append(QCoreApplication::translate("PackGuard", run.description));
    }
    settings.resumeSave();
    if (settings.hasUnsavedChanges())
        return std::nullopt;
    return switchedOff;
}

std::optional<QStringList> switchOffProfileRunSettings(const QString& settingsFile)
{
    if (!QFileInfo(settingsFile).isFile())
        return QStringList();
    INISettingsObject settings(settingsFile);
    registerRunSettings(settings);
    const QString profilesKey = QStringLiteral("LaunchProfiles");
    const QString snapshotKey = QStringLiteral("LaunchProfileDefaultSnapshot");
    if (!settings.getSetting(profilesKey))
        settings.registerSetting(profilesKey, QStringLiteral("[]"));
    if (!settings.getSetting(snapshotKey))
        settings.registerSetting(snapshotKey, QStringLiteral("{}"));

    QStringList switchedOff;
    const auto told = [&switchedOff](const QStringList& gates, const QString& where) {
        for (const QString& gate : gates)
            switchedOff.append(QCoreApplication::translate("PackGuard", "%1 in %2").arg(gate, where));
    };
    settings.suspendSave();

    QJsonDocument profilesDocument = QJsonDocument::fromJson(settings.get(profilesKey).toString().toUtf8());
    if (profilesDocument.isArray()) {
        QJsonArray profiles = profilesDocument.array();
        bool changed = false;
        for (qsizetype i = 0; i < profiles.size(); ++i) {
            QJsonObject profile = profiles.at(i).toObject();
            QJsonObject stored = profile.value(QLatin1String("settings")).toObject();
            const QStringList gates = switchOffStoredGates(stored, settings);
            if (gates.isEmpty())
                continue;
            profile.insert(QLatin1String("settings"), stored);
            profiles.replace(i, profile);
            changed = true;
            told(gates, QCoreApplication::translate("PackGuard", "the launch profile \"%1\" (tab \"Launch Profiles\")")
                            .arg(profile.value(QLatin1String("name")).toString().trimmed()));
        }
        if (changed)
            settings.set(profilesKey, QString::fromUtf8(QJsonDocument(profiles).toJson(QJsonDocument::Compact)));
    }

    QJsonObject snapshot = QJsonDocument::fromJson(settings.get(snapshotKey).toString().toUtf8()).object();
    const QStringList gates = switchOffStoredGates(snapshot, settings);
    if (!gates.isEmpty()) {
        settings.set(snapshotKey, QString::fromUtf8(QJsonDocument(snapshot).toJson(QJsonDocument::Compact)));
        told(gates, QCoreApplication::translate("PackGuard", "the settings the launch profile \"Default\" restores"));
    }

    settings.resumeSave();
    if (settings.hasUnsavedChanges())
        return std::nullopt;
    return switchedOff;
}

ComponentArguments holdComponentJvmArgs(const QString& instanceRoot)
{
    ComponentArguments result;
    const QFileInfo patches(FS::PathCombine(instanceRoot, QStringLiteral("patches")));
    if (!patches.isDir())
        return result;

    QStringList held;
    const QFileInfoList files = QDir(patches.filePath()).entryInfoList({QStringLiteral("*.json")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& info : files) {
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        file.close();
        // What does not read as a component never reaches the command line.
        if (!document.isObject())
            continue;
        QJsonObject component = document.object();
        const std::optional<QStringList> arguments = takeJvmArgs(component);
        if (!arguments)
            continue;
        try {
            FS::write(info.filePath(), QJsonDocument(component).toJson(QJsonDocument::Indented));
        } catch (const FS::FileSystemException& e) {
            qWarning() << "Could not take the Java arguments out of" << info.filePath() << ":" << e.cause();
            result.saved = false;
            return result;
        }
        result.components.append(info.completeBaseName());
        for (const QString& argument : *arguments)
            held.append(quotedArgument(argument));
    }
    if (result.components.isEmpty())
        return result;

    const QString settingsFile = FS::PathCombine(instanceRoot, QStringLiteral("instance.cfg"));
    if (!QFileInfo(settingsFile).isFile()) {
        result.kept = false;
        return result;
    }
    INISettingsObject settings(settingsFile);
    registerRunSettings(settings);
    settings.suspendSave();
    const QString own = settings.get(QStringLiteral("JvmArgs")).toString().trimmed();
    settings.set(QStringLiteral("JvmArgs"),
                 own.isEmpty() ? held.join(QLatin1Char(' ')) : own + QLatin1Char(' ') + held.join(QLatin1Char(' ')));
    settings.set(QStringLiteral("OverrideJavaArgs"), false);
    settings.resumeSave();
    result.saved = !settings.hasUnsavedChanges();
    return result;
}

std::optional<QString> switchOffOutsideDataPacks(const QString& settingsFile)
{
    if (!QFileInfo(settingsFile).isFile())
        return QString();
    INISettingsObject settings(settingsFile);
    const QString gate = QStringLiteral("GlobalDataPacksEnabled");
    const QString pathKey = QStringLiteral("GlobalDataPacksPath");
    if (!settings.getSetting(gate))
        settings.registerSetting(gate, false);
    if (!settings.getSetting(pathKey))
        settings.registerSetting(pathKey, QString());
    if (!settings.get(gate).toBool())
        return QString();
    // As the instance reads it: relative to the game folder.
    const QString path = settings.get(pathKey).toString().trimmed();
    const QString cleaned = QDir::cleanPath(path);
    const bool inside =
        path.isEmpty() || (QDir::isRelativePath(path) && cleaned != QLatin1String("..") && !cleaned.startsWith(QLatin1String("../")));
    if (inside)
        return QString();
    settings.set(gate, false);
    if (settings.hasUnsavedChanges())
        return std::nullopt;
    return QCoreApplication::translate("PackGuard", "a global data packs folder outside of the instance (tab \"General\")");
}

std::optional<QString> switchOffProfiler(const QString& settingsFile)
{
    if (!QFileInfo(settingsFile).isFile())
        return QString();
    INISettingsObject settings(settingsFile);
    if (!settings.getSetting(profilerKey))
        settings.registerSetting(profilerKey, QString());
    const QString chosen = settings.get(profilerKey).toString().trimmed();
    if (!holdsSomething(chosen))
        return QString();
    settings.reset(profilerKey);
    if (settings.hasUnsavedChanges())
        return std::nullopt;
    return chosen;
}

Reach reachOf(const QString& key)
{
    if (key == profilerKey)
        return Reach::Runs;
    for (const RunSettings& run : runSettings()) {
        if (run.gate.contains(key) ||
            std::any_of(run.values.begin(), run.values.end(), [&key](const RunValue& value) { return value.key == key; }))
            return Reach::Runs;
    }
    static const QSet<QString> held{
        // switchOffProfileRunSettings holds what a launch profile brings back to the run settings.
        QStringLiteral("LaunchProfiles"),
        QStringLiteral("LaunchProfileDefaultSnapshot"),
        // switchOffOutsideDataPacks.
        QStringLiteral("GlobalDataPacksEnabled"),
        QStringLiteral("GlobalDataPacksPath"),
    };
    if (held.contains(key))
        return Reach::Held;
    static const QSet<QString> none{
        // The instance's own records and the launcher's bookkeeping.
        QStringLiteral("name"),
        QStringLiteral("iconKey"),
        QStringLiteral("notes"),
        QStringLiteral("lastLaunchTime"),
        QStringLiteral("totalTimePlayed"),
        QStringLiteral("lastTimePlayed"),
        QStringLiteral("linkedInstances"),
        QStringLiteral("shortcuts"),
        QStringLiteral("Pinned"),
        QStringLiteral("InstanceType"),
        QStringLiteral("ManagedPack"),
        QStringLiteral("ManagedPackType"),
        QStringLiteral("ManagedPackID"),
        QStringLiteral("ManagedPackName"),
        QStringLiteral("ManagedPackVersionID"),
        QStringLiteral("ManagedPackVersionName"),
        QStringLiteral("ManagedPackURL"),
        QStringLiteral("ExportName"),
        QStringLiteral("ExportVersion"),
        QStringLiteral("ExportSummary"),
        QStringLiteral("ExportAuthor"),
        QStringLiteral("ExportOptionalFiles"),
        QStringLiteral("ExportRecommendedRAM"),
        QStringLiteral("ModProfiles"),
        QStringLiteral("ActiveModProfile"),
        QStringLiteral("ActiveLaunchProfile"),
        QStringLiteral("OverrideModDownloadLoaders"),
        QStringLiteral("ModDownloadLoaders"),
        // What the launcher's own windows do.
        QStringLiteral("OverrideGameTime"),
        QStringLiteral("ShowGameTime"),
        QStringLiteral("RecordGameTime"),
        QStringLiteral("OverrideConsole"),
        QStringLiteral("ShowConsole"),
        QStringLiteral("AutoCloseConsole"),
        QStringLiteral("ShowConsoleOnError"),
        QStringLiteral("LogPrePostOutput"),
        QStringLiteral("ConsoleMaxLines"),
        QStringLiteral("ConsoleOverflowStop"),
        QStringLiteral("OverrideMiscellaneous"),
        QStringLiteral("CloseAfterLaunch"),
        QStringLiteral("QuitAfterGameStop"),
        QStringLiteral("MinimizeOnGameStart"),
        // Numbers and switches the launcher turns into arguments of its own fixed form: no program,
        // no argument of the pack's.
        QStringLiteral("OverrideWindow"),
        QStringLiteral("LaunchMaximized"),
        QStringLiteral("MinecraftWinWidth"),
        QStringLiteral("MinecraftWinHeight"),
        QStringLiteral("OverrideMemory"),
        QStringLiteral("MinMemAlloc"),
        QStringLiteral("MaxMemAlloc"),
        QStringLiteral("PermGen"),
        QStringLiteral("LowMemWarning"),
        QStringLiteral("AutomaticMemory"),
        QStringLiteral("OverrideLegacySettings"),
        QStringLiteral("OnlineFixes"),
        // The signing in is the user's own: an account of theirs, or none.
        QStringLiteral("ForceOfflineSession"),
        QStringLiteral("UseAccountForInstance"),
        QStringLiteral("InstanceAccountId"),
        // The Java the launcher finds or fetches from its own metadata, and what it learnt of the
        // one chosen (read from the global settings).
        QStringLiteral("AutomaticJava"),
        QStringLiteral("IgnoreJavaCompatibility"),
        QStringLiteral("JavaSignature"),
        QStringLiteral("JavaArchitecture"),
        QStringLiteral("JavaRealArchitecture"),
        QStringLiteral("JavaVersion"),
        QStringLiteral("JavaVendor"),
    };
    return none.contains(key) ? Reach::None : Reach::Unknown;
}

QString gateOf(const QString& key)
{
    for (const RunSettings& run : runSettings()) {
        if (std::any_of(run.values.begin(), run.values.end(), [&key](const RunValue& value) { return value.key == key; }))
            return run.gate.first();
    }
    return {};
}

}  // namespace PackGuard
