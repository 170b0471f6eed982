#include "PackGuard.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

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
// through.
struct RunSettings {
    QStringList gate;
    QStringList values;
    const char* description;
};

const QList<RunSettings>& runSettings()
{
    static const QList<RunSettings> settings{
        {{QStringLiteral("OverrideCommands"), QStringLiteral("OverrideLaunchCmd")},
         {QStringLiteral("PreLaunchCommand"), QStringLiteral("WrapperCommand"), QStringLiteral("PostExitCommand")},
         QT_TRANSLATE_NOOP("PackGuard", "custom commands (tab \"Custom Commands\")")},
        {{QStringLiteral("OverrideEnv")},
         {QStringLiteral("Env")},
         QT_TRANSLATE_NOOP("PackGuard", "environment variables (tab \"Environment Variables\")")},
        {{QStringLiteral("OverrideJavaArgs")},
         {QStringLiteral("JvmArgs")},
         QT_TRANSLATE_NOOP("PackGuard", "Java arguments (tab \"Java\")")},
        // A Java or a native library of the pack's choosing is a program of the pack's run at launch.
        {{QStringLiteral("OverrideJavaLocation")},
         {QStringLiteral("JavaPath")},
         QT_TRANSLATE_NOOP("PackGuard", "the Java executable (tab \"Java\")")},
        {{QStringLiteral("OverrideNativeWorkarounds")},
         {QStringLiteral("CustomOpenALPath"), QStringLiteral("CustomGLFWPath")},
         QT_TRANSLATE_NOOP("PackGuard", "native libraries (tab \"Tweaks\")")},
    };
    return settings;
}

bool holdsSomething(const QVariant& value)
{
    const QString text = value.toString().trimmed();
    return !text.isEmpty() && text != QLatin1String("{}");
}

void registerRunSettings(SettingsObject& settings)
{
    for (const RunSettings& run : runSettings()) {
        if (!settings.getSetting(run.gate.first()))
            settings.registerSetting(run.gate, false);
        for (const QString& key : run.values) {
            if (!settings.getSetting(key))
                settings.registerSetting(key, QString());
        }
    }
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
                                      [&settings](const QString& key) { return holdsSomething(settings.get(key)); });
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

}  // namespace PackGuard
