#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class SettingsObject;
class ProfileInstance;
class ToastNotifier;

// Named sets of an instance's launch-related settings, optionally tied to a mod profile.
// Everything lives in the instance's own settings: the list in "LaunchProfiles", the
// active name in "ActiveLaunchProfile" and, in "LaunchProfileDefaultSnapshot", the values
// from before the first profile was activated, which "Default" (the empty name) restores.
namespace Tarvel::LaunchProfiles {

struct Profile {
    QString name;
    QString modProfile;
    // Managed setting id -> value, as captureManagedSettings gives them.
    QJsonObject settings;
};

// Settings governed by one override gate; a group without gate has an empty gateKey.
struct ManagedGroup {
    QString gateKey;
    QStringList keys;
};

const QList<ManagedGroup>& managedGroups();

QList<Profile> loadProfiles(const SettingsObject& settings);
void saveProfiles(SettingsObject& settings, const QList<Profile>& profiles);
QString activeProfileName(const SettingsObject& settings);

QJsonObject captureManagedSettings(const SettingsObject& settings);
// Writes the file once. A group whose gate the object lacks is left alone; with its gate
// off, the group's settings are reset so they follow the global ones again.
void applyManagedSettings(SettingsObject& settings, const QJsonObject& values);

// On refusal fills error (when given) with the reason.
bool isValidProfileName(const QList<Profile>& profiles, const QString& name, QString* error);

// Activates the named profile, or "Default" for an empty name. A mod profile named by the
// profile is applied later, once the mods folder has been rescanned and parsed. Notices go
// to the notifier while it exists; it may be null.
void activate(ProfileInstance* instance, const QString& name, ToastNotifier* notifier);

}  // namespace Tarvel::LaunchProfiles
