#pragma once

#include <QJsonObject>
#include <QString>

#include "ProfileModList.h"

class SettingsObject;

// Named choices of which mods of an instance are enabled, kept in the instance setting
// "ModProfiles": profile name -> array of the keys of the mods it enables.
namespace Tarvel::ModProfiles {

enum ApplyResult { ProfileMissing = 0, Applied = 1, SwitchFailed = 2 };

// The mod id when it has one, else "file:" and its file name without ".disabled", so a
// mod keeps its key whether it is enabled or not.
QString modKey(const ProfileMod& mod);
// "ModProfiles" parsed; anything that is not a JSON object gives no profiles.
QJsonObject loadProfiles(const SettingsObject& settings);
// Switches only the mods whose state differs from the profile. Returns an ApplyResult.
int applyToModel(ProfileModList& model, const QJsonObject& profiles, const QString& name);

}  // namespace Tarvel::ModProfiles
