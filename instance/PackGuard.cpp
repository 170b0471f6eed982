#include "PackGuard.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "modplatform/ModIndex.h"
#include "settings/INISettingsObject.h"

namespace PackGuard {

namespace {

// The mode the owner needs on the entry, the owner bits too: the user bits tell what the running
// user may do, which for a privileged user is everything, whatever the mode says.
bool repairMode(const QFileInfo& info)
{
    const QFileDevice::Permissions current = QFile::permissions(info.filePath());
    QFileDevice::Permissions wanted =
        current | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (info.isDir())
        wanted |= QFileDevice::ExeUser | QFileDevice::ExeOwner;
    return wanted == current || QFile::setPermissions(info.filePath(), wanted);
}

// A folder is repaired before it is listed: one the owner may not read or enter lists nothing.
void repairBelow(const QString& folder, QStringList& failed)
{
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // A link's mode is its target's; the walk never follows one.
        if (entry.isSymLink())
            continue;
        if (!repairMode(entry))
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
    if (!info.isDir() || info.isSymLink())
        return failed;
    if (!repairMode(info))
        failed.append(root);
    repairBelow(root, failed);
    return failed;
}

UnlistedFiles removeUnlistedFiles(const QString& gameFolder)
{
    const QDir root(gameFolder);
    UnlistedFiles result;
    QDirIterator it(gameFolder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString relative = root.relativeFilePath(it.filePath());
        if (!ModPlatform::isListedFolder(QFileInfo(relative).path()) || !ModPlatform::storedFileName(it.fileName()).isEmpty())
            continue;
        // Said to be gone only when it is: a file that stays must not be reported as not installed.
        if (QFile::remove(it.filePath()) || !QFileInfo(it.filePath()).exists()) {
            result.removed.append(relative);
        } else {
            qWarning() << "Could not remove" << it.filePath();
            result.kept.append(relative);
        }
    }
    result.removed.sort();
    result.kept.sort();
    return result;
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
