/*
 * Keeps launch profiles as JSON text in an instance's settings and switches between them.
 * activate() writes a profile's values over the managed settings at once; a mod profile it names
 * follows later, when the mod list has been rescanned and parsed. Default is no stored profile but
 * an empty active name, together with a snapshot of the settings taken on leaving it. Capturing
 * and applying both walk managedGroups(), so a key added there takes part in both.
 */
#include "LaunchProfiles.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <algorithm>
#include <memory>

#include "ModProfiles.h"
#include "ProfileInstance.h"
#include "ProfileModList.h"
#include "ToastNotifier.h"
#include "settings/SettingsObject.h"

namespace Tarvel::LaunchProfiles {

namespace {

// The stored state is found under these names; after a change to one, values saved under the old
// name are no longer read.
const QString profilesKey = QStringLiteral("LaunchProfiles");
const QString activeProfileKey = QStringLiteral("ActiveLaunchProfile");
const QString snapshotKey = QStringLiteral("LaunchProfileDefaultSnapshot");
const QString activeModProfileKey = QStringLiteral("ActiveModProfile");

QString compact(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Shows nothing once the notifier (and the window it belongs to) is gone.
class Notice {
public:
    explicit Notice(ToastNotifier* notifier) : m_notifier(notifier) {}

    void show(const QString& text) const
    {
        if (m_notifier)
            m_notifier->showToast(text);
    }

private:
    // Becomes null by itself when the notifier is destroyed. Copies of this object are held by
    // callbacks that run after activate() has returned.
    QPointer<ToastNotifier> m_notifier;
};

// Loads the mod profiles anew, since they may have changed while the mod list was being scanned.
// The active name is stored only after a complete switch; otherwise the earlier name stays.
void applyModProfile(SettingsObject& settings, ProfileModList& model, const QString& modProfile, const Notice& notice)
{
    const QJsonObject modProfiles = ModProfiles::loadProfiles(settings);
    switch (ModProfiles::applyToModel(model, modProfiles, modProfile)) {
        case ModProfiles::Applied:
            settings.set(activeModProfileKey, modProfile);
            notice.show(QCoreApplication::translate("LaunchProfiles", "Mod profile \"%1\" applied.").arg(modProfile));
            break;
        case ModProfiles::SwitchFailed:
            notice.show(QCoreApplication::translate("LaunchProfiles", "Mod profile \"%1\" was not fully applied.").arg(modProfile));
            break;
        default:
            notice.show(QCoreApplication::translate("LaunchProfiles", "Mod profile \"%1\" no longer exists; mods were not changed.")
                            .arg(modProfile));
            break;
    }
}

// Applies the mod profile to a freshly rescanned and fully parsed mod list.
void applyModProfileWhenReady(std::shared_ptr<SettingsObject> settings,
                              ProfileModList* model,
                              const QString& modProfile,
                              const Notice& notice)
{
    // The callback has to disconnect itself, but the connection exists only once the connect call
    // returns. The shared handle is captured first and filled afterwards. The callbacks also hold
    // their own share of settings, which keeps it alive until they run.
    auto updateConnection = std::make_shared<QMetaObject::Connection>();
    *updateConnection = model->connectUpdateFinished([=]() {
        // Makes this a single shot: without it, every later update of the list would apply the mod
        // profile again.
        QObject::disconnect(*updateConnection);
        // With no parsing under way there is no finish to wait for, so the profile is applied
        // right here.
        if (!model->hasRunningParseTasks()) {
            applyModProfile(*settings, *model, modProfile, notice);
            return;
        }
        auto parseConnection = std::make_shared<QMetaObject::Connection>();
        *parseConnection = model->connectParseFinished([=]() {
            // One finished signal does not mean that all parsing is done; the callback stays
            // connected until no task is running.
            if (model->hasRunningParseTasks())
                return;
            QObject::disconnect(*parseConnection);
            applyModProfile(*settings, *model, modProfile, notice);
        });
    });
    // Started only after the connection is made, so that the end of even a very quick scan is not
    // missed.
    model->rescan();
}

}  // namespace

// Each group is a gate setting followed by the keys it governs; an empty gate marks keys that are
// applied without one. The list is built on the first call and the same list is returned from then
// on.
const QList<ManagedGroup>& managedGroups()
{
    static const QList<ManagedGroup> groups = {
        {QStringLiteral("OverrideJavaArgs"), {QStringLiteral("JvmArgs"), QStringLiteral("JvmArgsGcPreset")}},
        {QStringLiteral("OverrideMemory"),
         {QStringLiteral("MinMemAlloc"), QStringLiteral("MaxMemAlloc"), QStringLiteral("PermGen"), QStringLiteral("LowMemWarning"),
          QStringLiteral("AutomaticMemory")}},
        {QStringLiteral("OverrideEnv"), {QStringLiteral("Env")}},
        {QStringLiteral("OverrideCommands"),
         {QStringLiteral("PreLaunchCommand"), QStringLiteral("WrapperCommand"), QStringLiteral("PostExitCommand")}},
        {QStringLiteral("UseAccountForInstance"), {QStringLiteral("InstanceAccountId")}},
        {QStringLiteral("JoinServerOnLaunch"), {QStringLiteral("JoinServerOnLaunchAddress"), QStringLiteral("JoinWorldOnLaunch")}},
        {QString(), {QStringLiteral("ForceOfflineSession")}},
    };
    return groups;
}

// Missing or malformed text gives an empty list, and an element that is no object or has no name
// is skipped. [{"name":" A "}, 5, {"name":""}] yields the single profile "A".
QList<Profile> loadProfiles(const SettingsObject& settings)
{
    QList<Profile> profiles;
    const QJsonDocument document = QJsonDocument::fromJson(settings.get(profilesKey).toString().toUtf8());
    if (!document.isArray())
        return profiles;
    const QJsonArray array = document.array();
    for (const QJsonValue& element : array) {
        if (!element.isObject())
            continue;
        const QJsonObject object = element.toObject();
        Profile profile;
        profile.name = object.value(QLatin1String("name")).toString().trimmed();
        if (profile.name.isEmpty())
            continue;
        profile.modProfile = object.value(QLatin1String("modProfile")).toString();
        profile.settings = object.value(QLatin1String("settings")).toObject();
        profiles.append(profile);
    }
    return profiles;
}

// Replaces the whole stored list. An empty mod profile is left out, which loadProfiles() reads
// back as empty.
void saveProfiles(SettingsObject& settings, const QList<Profile>& profiles)
{
    QJsonArray array;
    for (const Profile& profile : profiles) {
        QJsonObject object;
        object.insert(QLatin1String("name"), profile.name);
        if (!profile.modProfile.isEmpty())
            object.insert(QLatin1String("modProfile"), profile.modProfile);
        object.insert(QLatin1String("settings"), profile.settings);
        array.append(object);
    }
    settings.set(profilesKey, QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
}

// Empty means that Default is active.
QString activeProfileName(const SettingsObject& settings)
{
    return settings.get(activeProfileKey).toString();
}

// Keys are recorded even when their gate is off; applyManagedSettings() then resets them instead
// of using the recorded values.
QJsonObject captureManagedSettings(const SettingsObject& settings)
{
    QJsonObject values;
    for (const ManagedGroup& group : managedGroups()) {
        if (!group.gateKey.isEmpty())
            values.insert(group.gateKey, QJsonValue::fromVariant(settings.get(group.gateKey)));
        for (const QString& key : group.keys)
            values.insert(key, QJsonValue::fromVariant(settings.get(key)));
    }
    return values;
}

// Changes only what values holds. A group whose gate is missing is passed over, even if its keys
// are there. {"OverrideMemory": false, "MaxMemAlloc": 4096} turns the gate off and resets
// MaxMemAlloc, with 4096 unused, while MinMemAlloc stays as it is.
void applyManagedSettings(SettingsObject& settings, const QJsonObject& values)
{
    // Holds back saving until the whole batch is set. The pointer below only borrows settings: its
    // deleter resumes saving and deletes nothing.
    settings.suspendSave();
    // Resumes however this scope is left.
    const std::unique_ptr<SettingsObject, void (*)(SettingsObject*)> resume(&settings, [](SettingsObject* s) { s->resumeSave(); });

    for (const ManagedGroup& group : managedGroups()) {
        // Stays true for a group without a gate, so its keys are set whenever values holds them.
        bool on = true;
        if (!group.gateKey.isEmpty()) {
            if (!values.contains(group.gateKey))
                continue;
            // Stored gates come back from the file as the texts "true" and "false".
            on = values.value(group.gateKey).toVariant().toBool();
            settings.set(group.gateKey, on);
        }
        for (const QString& key : group.keys) {
            if (!values.contains(key))
                continue;
            if (on)
                settings.set(key, values.value(key).toVariant());
            else
                settings.reset(key);
        }
    }
}

// Judges the trimmed name, in line with loadProfiles(), which trims as well. Existing names are
// compared with case, so "Fast" and "fast" can stand side by side, but "Default" is refused in any
// case, both in English and as translated. error may be null and is written only on refusal.
bool isValidProfileName(const QList<Profile>& profiles, const QString& name, QString* error)
{
    const QString trimmed = name.trimmed();
    auto refuse = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (trimmed.isEmpty())
        return refuse(QCoreApplication::translate("LaunchProfiles", "Profile name cannot be empty."));
    if (trimmed.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0 ||
        trimmed.compare(QCoreApplication::translate("LaunchProfiles", "Default"), Qt::CaseInsensitive) == 0)
        return refuse(QCoreApplication::translate("LaunchProfiles", "\"%1\" is a reserved profile name.").arg(trimmed));
    for (const Profile& profile : profiles) {
        if (profile.name == trimmed)
            return refuse(QCoreApplication::translate("LaunchProfiles", "A launch profile named \"%1\" already exists.").arg(trimmed));
    }
    return true;
}

// An empty name returns to Default. An unknown name is refused before anything is written, so
// settings and active profile stay as they were.
void activate(ProfileInstance* instance, const QString& name, ToastNotifier* notifier)
{
    if (!instance)
        return;
    const Notice notice(notifier);
    const std::shared_ptr<SettingsObject> settings = instance->profileSettings();
    if (!settings)
        return;
    const QList<Profile> profiles = loadProfiles(*settings);

    QString modProfile;
    if (!name.isEmpty()) {
        auto it = std::find_if(profiles.cbegin(), profiles.cend(), [&name](const Profile& p) { return p.name == name; });
        if (it == profiles.cend()) {
            notice.show(QCoreApplication::translate("LaunchProfiles", "Launch profile \"%1\" does not exist.").arg(name));
            return;
        }
        // Only the step away from Default takes a snapshot, so it always holds the values
        // from before the first profile of a run of activations.
        if (activeProfileName(*settings).isEmpty())
            settings->set(snapshotKey, compact(captureManagedSettings(*settings)));
        // Has to follow the snapshot, which would otherwise hold the profile's values. Going from
        // Default to A, then B, then Default takes one snapshot, before A, and the last step
        // brings those values back. Keys that B does not hold keep what A set.
        applyManagedSettings(*settings, it->settings);
        settings->set(activeProfileKey, name);
        modProfile = it->modProfile;
        notice.show(QCoreApplication::translate("LaunchProfiles", "Launch profile \"%1\" activated.").arg(name));
    } else {
        // A missing or unreadable snapshot gives an empty object; the settings then stay as they
        // are and only the active name is cleared.
        const QJsonObject snapshot = QJsonDocument::fromJson(settings->get(snapshotKey).toString().toUtf8()).object();
        if (!snapshot.isEmpty())
            applyManagedSettings(*settings, snapshot);
        // The empty name also makes the next activation take a new snapshot.
        settings->set(activeProfileKey, QString());
        notice.show(QCoreApplication::translate("LaunchProfiles", "Launch profile: Default"));
        // Returning to Default does not touch the mods or the active mod profile.
        return;
    }

    if (modProfile.isEmpty())
        return;
    // Checked before the rescan, so that a missing mod profile does not cost a scan;
    // applyModProfile() looks again when the scan is over.
    if (!ModProfiles::loadProfiles(*settings).contains(modProfile)) {
        notice.show(
            QCoreApplication::translate("LaunchProfiles", "Mod profile \"%1\" no longer exists; mods were not changed.").arg(modProfile));
        return;
    }
    // From here on the launch profile is already active; without a model only the mod switch is
    // dropped.
    ProfileModList* model = instance->profileModList();
    if (!model) {
        qWarning() << "Instance has no mods folder model; mod profile" << modProfile << "not applied";
        return;
    }
    // Returns without waiting for the scan; the outcome is shown by a later notice.
    applyModProfileWhenReady(settings, model, modProfile, notice);
}

}  // namespace Tarvel::LaunchProfiles
