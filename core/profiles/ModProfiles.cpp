#include "ModProfiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include "settings/SettingsObject.h"

namespace Tarvel::ModProfiles {

QString modKey(const ProfileMod& mod)
{
    if (!mod.modId.isEmpty())
        return mod.modId;
    static const QString disabledSuffix = QStringLiteral(".disabled");
    QString fileName = mod.fileName;
    if (!mod.enabled && fileName.endsWith(disabledSuffix))
        fileName.chop(disabledSuffix.size());
    return QStringLiteral("file:") + fileName;
}

QJsonObject loadProfiles(const SettingsObject& settings)
{
    return QJsonDocument::fromJson(settings.get(QStringLiteral("ModProfiles")).toString().toUtf8()).object();
}

int applyToModel(ProfileModList& model, const QJsonObject& profiles, const QString& name)
{
    if (!profiles.contains(name))
        return ProfileMissing;

    QSet<QString> wanted;
    const QJsonArray keys = profiles.value(name).toArray();
    for (const QJsonValue& key : keys)
        wanted.insert(key.toString());

    QList<int> rows;
    const QList<ProfileMod> mods = model.profileMods();
    for (int row = 0; row < mods.size(); ++row) {
        const ProfileMod& mod = mods.at(row);
        if (wanted.contains(modKey(mod)) != mod.enabled)
            rows.append(row);
    }
    if (rows.isEmpty())
        return Applied;
    return model.toggleModsEnabled(rows) ? Applied : SwitchFailed;
}

}  // namespace Tarvel::ModProfiles
