#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class SettingsObject;

// The parts of the settings backup that need no user interface: the archive's entries, the lines
// a backup without tokens leaves out, what an extracted backup holds, and how its settings and
// groups are merged into the running launcher.
namespace SettingsBackup {

inline constexpr const char* kSettingsEntry = "settings.ini";
inline constexpr const char* kAccountsEntry = "accounts.json";
inline constexpr const char* kGroupsEntry = "instgroups.json";
inline constexpr const char* kManifestEntry = "tarvel-backup-manifest.json";
// Most bytes a restore unpacks.
inline constexpr qint64 kMaxRestoreSize = qint64(256) * 1024 * 1024;

// The settings that hold a password, token or key, under every key they are stored by.
const QStringList& secretSettingKeys();
// The settings file without the lines of those settings.
QByteArray stripSecretLines(const QByteArray& ini);

using Entry = QPair<QString, QByteArray>;
// The archive's entries in order. accountsJson and groups are left out when null.
QList<Entry> collectEntries(const QByteArray& settingsIni,
                            const QByteArray& accountsJson,
                            const QByteArray& groups,
                            bool includeTokens,
                            const QString& launcherVersion,
                            const QDateTime& createdAt);

// What an extracted backup in that folder holds.
struct Survey {
    bool hasSettings = false;
    bool hasAccounts = false;  // "accounts.json" is an object of format version 3
    int accountCount = 0;
    bool hasGroups = false;
};
Survey survey(const QString& folder);

// Settings that make the launcher run a command, look in a folder, talk to a server or use a key:
// a restore applies them only when the user agrees to these in particular.
bool isSensitiveSetting(const QString& id);

// The settings of a backup's "settings.ini" that the running launcher registers, by ascending
// key, split into plain preferences and sensitive ones. Keys it does not register, and values
// that do not fit the setting's kind (text where a number or a flag belongs), are skipped.
struct SettingsPlan {
    QList<QPair<QString, QVariant>> preferences;
    QList<QPair<QString, QVariant>> sensitive;
    int skipped = 0;
};
SettingsPlan planSettings(const QString& iniPath, const SettingsObject& settings);
// Sets each value; the number set.
int applySettings(SettingsObject& settings, const QList<QPair<QString, QVariant>>& values);

// The groups of a backup's "instgroups.json": each group name (in key order) with the ids of its
// instances. None when the file is missing or not an object.
std::optional<QList<QPair<QString, QStringList>>> readGroups(const QString& path);

}  // namespace SettingsBackup
