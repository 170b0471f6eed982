#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include "MemorySettingsObject.h"
#include "TestModList.h"
#include "TestProfileInstance.h"
#include "TestToastNotifier.h"
#include "profiles/LaunchProfiles.h"
#include "profiles/ModProfiles.h"
#include "settings/INISettingsObject.h"

using namespace Tarvel;
using LaunchProfiles::Profile;

// The global and instance settings that launch profiles manage, registered the way the
// game instance registers them: most as overrides of the global ones behind a gate.
struct ProfileSettings {
    std::shared_ptr<MemorySettingsObject> global = std::make_shared<MemorySettingsObject>();
    std::shared_ptr<MemorySettingsObject> instance = std::make_shared<MemorySettingsObject>();

    ProfileSettings()
    {
        auto gated = [this](const QString& gateId, const QList<std::pair<QString, QVariant>>& keys) {
            auto gate = instance->registerSetting(gateId, false);
            for (const auto& [id, value] : keys)
                instance->registerOverride(global->registerSetting(id, value), gate);
        };
        gated("OverrideJavaArgs", {{"JvmArgs", ""}, {"JvmArgsGcPreset", ""}});
        gated("OverrideMemory",
              {{"MinMemAlloc", 512}, {"MaxMemAlloc", 4096}, {"PermGen", 128}, {"LowMemWarning", true}, {"AutomaticMemory", false}});
        gated("OverrideEnv", {{"Env", "{}"}});
        auto commands = instance->registerSetting(QStringList{"OverrideCommands", "OverrideLaunchCmd"}, false);
        for (const char* id : {"PreLaunchCommand", "WrapperCommand", "PostExitCommand"})
            instance->registerOverride(global->registerSetting(id, ""), commands);
        instance->registerSetting("UseAccountForInstance", false);
        instance->registerSetting("InstanceAccountId", "");
        instance->registerSetting("JoinServerOnLaunch", false);
        instance->registerSetting("JoinServerOnLaunchAddress", "");
        instance->registerSetting("JoinWorldOnLaunch", "");
        instance->registerSetting("ForceOfflineSession", false);

        instance->registerSetting("ModProfiles", "{}");
        instance->registerSetting("ActiveModProfile", "");
        instance->registerSetting("LaunchProfiles", "[]");
        instance->registerSetting("ActiveLaunchProfile", "");
        instance->registerSetting("LaunchProfileDefaultSnapshot", "{}");
    }
};

static QJsonObject object(const QString& json)
{
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

class LaunchProfilesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProfileSettings> s;

private Q_SLOTS:
    void init() { s = std::make_unique<ProfileSettings>(); }
    void cleanup() { s.reset(); }

    void loadSkipsUnusableElements()
    {
        s->instance->set("LaunchProfiles",
                         R"([{"name":"  Fast  ","modProfile":"Light","settings":{"JvmArgs":"-Xss1M"}},)"
                         R"({"name":"   "},42,{"name":"NoSettings","settings":7},{"settings":{}},{"name":"Dup"},{"name":"Dup"}])");
        const QList<Profile> profiles = LaunchProfiles::loadProfiles(*s->instance);
        QCOMPARE(profiles.size(), 4);
        QCOMPARE(profiles.at(0).name, QString("Fast"));
        QCOMPARE(profiles.at(0).modProfile, QString("Light"));
        QCOMPARE(profiles.at(0).settings, object(R"({"JvmArgs":"-Xss1M"})"));
        QCOMPARE(profiles.at(1).name, QString("NoSettings"));
        QVERIFY(profiles.at(1).settings.isEmpty());
        QCOMPARE(profiles.at(2).name, QString("Dup"));
        QCOMPARE(profiles.at(3).name, QString("Dup"));
    }

    void loadIgnoresWrongKinds_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("object") << R"({"name":"A"})";
        QTest::newRow("broken") << R"([{"name":"A")";
        QTest::newRow("empty") << "";
    }

    void loadIgnoresWrongKinds()
    {
        QFETCH(QString, stored);
        s->instance->set("LaunchProfiles", stored);
        QVERIFY(LaunchProfiles::loadProfiles(*s->instance).isEmpty());
    }

    void saveWritesCompactList()
    {
        QList<Profile> profiles{{"A", "", object(R"({"JvmArgs":"-Dx=1"})")}, {"B", "Light", {}}};
        LaunchProfiles::saveProfiles(*s->instance, profiles);
        QCOMPARE(s->instance->get("LaunchProfiles").toString(),
                 QString(R"([{"name":"A","settings":{"JvmArgs":"-Dx=1"}},{"modProfile":"Light","name":"B","settings":{}}])"));
        const QList<Profile> loaded = LaunchProfiles::loadProfiles(*s->instance);
        QCOMPARE(loaded.size(), 2);
        QVERIFY(loaded.at(0).modProfile.isEmpty());
        QCOMPARE(loaded.at(1).modProfile, QString("Light"));
        QCOMPARE(s->instance->saveCount(), 1);
    }

    void profilesSurviveTheInstanceFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("instance.cfg");
        const QJsonObject tricky{
            {"OverrideJavaArgs", true},
            {"JvmArgs", "-Da=1,-Db=\"x y\" -Dc=C:\\tmp"},
            {"OverrideEnv", true},
            {"Env", "{\"PATH\":\"/a;/b\",\"NL\":\"1\\n2\"}"},
        };
        const QList<Profile> saved{
            {"Modded, heavy", "Light = fast", tricky},
            {QString::fromUtf8("Ünïcødé #1"), "", object(R"({"MaxMemAlloc":8192})")},
        };
        {
            INISettingsObject settings(path);
            settings.registerSetting("LaunchProfiles", "[]");
            settings.registerSetting("ModProfiles", "{}");
            LaunchProfiles::saveProfiles(settings, saved);
            settings.set("ModProfiles", R"({"Light = fast":["sodium","file:a,b.jar"]})");
        }
        INISettingsObject settings(path);
        settings.registerSetting("LaunchProfiles", "[]");
        settings.registerSetting("ModProfiles", "{}");
        const QList<Profile> loaded = LaunchProfiles::loadProfiles(settings);
        QCOMPARE(loaded.size(), saved.size());
        for (int i = 0; i < saved.size(); ++i) {
            QCOMPARE(loaded.at(i).name, saved.at(i).name);
            QCOMPARE(loaded.at(i).modProfile, saved.at(i).modProfile);
            QCOMPARE(loaded.at(i).settings, saved.at(i).settings);
        }
        QCOMPARE(ModProfiles::loadProfiles(settings).value("Light = fast").toArray(), (QJsonArray{"sodium", "file:a,b.jar"}));
    }

    void profileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << "" << false << "Profile name cannot be empty.";
        QTest::newRow("blank") << "   " << false << "Profile name cannot be empty.";
        QTest::newRow("reserved") << "Default" << false << "\"Default\" is a reserved profile name.";
        QTest::newRow("reserved any case, trimmed") << "  dEFAULT " << false << "\"dEFAULT\" is a reserved profile name.";
        QTest::newRow("begins with Default") << "Default 2" << true << "untouched";
        QTest::newRow("existing") << " Fast " << false << "A launch profile named \"Fast\" already exists.";
        QTest::newRow("existing in another case") << "fast" << true << "untouched";
        QTest::newRow("new") << "Slow" << true << "untouched";
    }

    void profileNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QFETCH(QString, error);
        const QList<Profile> profiles{{"Fast", "", {}}};
        QString reason = "untouched";
        QCOMPARE(LaunchProfiles::isValidProfileName(profiles, name, &reason), valid);
        QCOMPARE(reason, error);
        QCOMPARE(LaunchProfiles::isValidProfileName(profiles, name, nullptr), valid);
    }

    void managedGroupsInOrder()
    {
        const auto& groups = LaunchProfiles::managedGroups();
        QCOMPARE(groups.size(), 7);
        QCOMPARE(groups.at(1).gateKey, QString("OverrideMemory"));
        QCOMPARE(groups.at(1).keys.size(), 5);
        QCOMPARE(groups.at(3).keys, (QStringList{"PreLaunchCommand", "WrapperCommand", "PostExitCommand"}));
        QVERIFY(groups.at(6).gateKey.isEmpty());
        QCOMPARE(groups.at(6).keys, QStringList{"ForceOfflineSession"});
    }

    void captureTakesEffectiveValues()
    {
        s->global->set("MaxMemAlloc", 6144);
        s->instance->set("JvmArgs", "-Dlocal");  // kept, but the gate is off
        s->instance->set("OverrideCommands", true);
        s->instance->set("WrapperCommand", "gamemoderun");
        const QJsonObject captured = LaunchProfiles::captureManagedSettings(*s->instance);
        QCOMPARE(captured.size(), 21);
        QCOMPARE(captured.value("MaxMemAlloc"), QJsonValue(6144));
        QCOMPARE(captured.value("JvmArgs"), QJsonValue(""));
        QCOMPARE(captured.value("OverrideJavaArgs"), QJsonValue(false));
        QCOMPARE(captured.value("OverrideCommands"), QJsonValue(true));
        QCOMPARE(captured.value("WrapperCommand"), QJsonValue("gamemoderun"));
        QCOMPARE(captured.value("ForceOfflineSession"), QJsonValue(false));
    }

    void applyWithGateOffResets()
    {
        s->instance->set("OverrideMemory", true);
        s->instance->set("MaxMemAlloc", 2048);
        LaunchProfiles::applyManagedSettings(*s->instance, object(R"({"OverrideMemory":false,"MaxMemAlloc":8192})"));
        QCOMPARE(s->instance->values().value("OverrideMemory"), QVariant(false));
        QVERIFY(!s->instance->values().contains("MaxMemAlloc"));
        QCOMPARE(s->instance->get("MaxMemAlloc"), QVariant(4096));
    }

    void applyWithoutGateLeavesGroup()
    {
        s->instance->set("Env", R"({"A":"1"})");
        LaunchProfiles::applyManagedSettings(*s->instance, object("{\"Env\":\"{}\",\"ForceOfflineSession\":true}"));
        QVERIFY(!s->instance->values().contains("OverrideEnv"));
        QCOMPARE(s->instance->values().value("Env"), QVariant(R"({"A":"1"})"));
        QCOMPARE(s->instance->get("ForceOfflineSession").toBool(), true);
    }

    void applySetsOnlyListedKeysAndWritesOnce()
    {
        s->instance->set("OverrideCommands", false);
        s->instance->set("PostExitCommand", "keep me");
        const int before = s->instance->saveCount();
        LaunchProfiles::applyManagedSettings(*s->instance, object(R"({"OverrideJavaArgs":true,"JvmArgs":"-Xss2M",)"
                                                                  R"("OverrideCommands":"true","PreLaunchCommand":"echo hi",)"
                                                                  R"("JoinServerOnLaunch":true,"JoinServerOnLaunchAddress":"mc.local"})"));
        QCOMPARE(s->instance->saveCount(), before + 1);
        QCOMPARE(s->instance->get("JvmArgs"), QVariant("-Xss2M"));
        QCOMPARE(s->instance->get("OverrideCommands"), QVariant(true));  // a stored text gate counts as on
        QCOMPARE(s->instance->get("PreLaunchCommand"), QVariant("echo hi"));
        QCOMPARE(s->instance->get("PostExitCommand"), QVariant("keep me"));
        QCOMPARE(s->instance->get("JoinServerOnLaunchAddress"), QVariant("mc.local"));
        QCOMPARE(s->instance->get("JvmArgsGcPreset"), QVariant(""));
    }

    void defaultAndBackRestoresSnapshot()
    {
        s->instance->set("OverrideMemory", true);
        s->instance->set("MaxMemAlloc", 3000);
        LaunchProfiles::saveProfiles(
            *s->instance, {{"A", "", object(R"({"OverrideMemory":true,"MaxMemAlloc":8000,"OverrideJavaArgs":true,"JvmArgs":"-Da"})")},
                           {"B", "", object(R"({"OverrideMemory":false,"MaxMemAlloc":1,"ForceOfflineSession":true})")}});
        TestProfileInstance instance(s->instance, nullptr);
        TestToastNotifier toasts;

        LaunchProfiles::activate(&instance, "A", &toasts);
        QCOMPARE(LaunchProfiles::activeProfileName(*s->instance), QString("A"));
        QCOMPARE(s->instance->get("MaxMemAlloc"), QVariant(8000));
        const QString snapshot = s->instance->get("LaunchProfileDefaultSnapshot").toString();
        QCOMPARE(object(snapshot).value("MaxMemAlloc"), QJsonValue(3000));

        LaunchProfiles::activate(&instance, "B", &toasts);
        QCOMPARE(s->instance->get("MaxMemAlloc"), QVariant(4096));
        QCOMPARE(s->instance->get("JvmArgs"), QVariant("-Da"));  // B does not manage Java arguments
        QCOMPARE(s->instance->get("LaunchProfileDefaultSnapshot").toString(), snapshot);

        LaunchProfiles::activate(&instance, "", &toasts);
        QCOMPARE(LaunchProfiles::activeProfileName(*s->instance), QString());
        QCOMPARE(s->instance->get("OverrideMemory"), QVariant(true));
        QCOMPARE(s->instance->get("MaxMemAlloc"), QVariant(3000));
        QCOMPARE(s->instance->get("OverrideJavaArgs"), QVariant(false));
        QCOMPARE(s->instance->get("ForceOfflineSession"), QVariant(false));
        QCOMPARE(s->instance->get("LaunchProfileDefaultSnapshot").toString(), snapshot);  // not cleared

        QCOMPARE(toasts.shown,
                 (QStringList{"Launch profile \"A\" activated.", "Launch profile \"B\" activated.", "Launch profile: Default"}));
    }

    void defaultWithoutSnapshotOnlyClearsName()
    {
        s->instance->set("ActiveLaunchProfile", "Gone");
        s->instance->set("LaunchProfileDefaultSnapshot", "[1]");
        s->instance->set("JvmArgs", "-Dkeep");
        TestProfileInstance instance(s->instance, nullptr);
        LaunchProfiles::activate(&instance, "", nullptr);
        QCOMPARE(LaunchProfiles::activeProfileName(*s->instance), QString());
        QCOMPARE(s->instance->values().value("JvmArgs"), QVariant("-Dkeep"));
    }

    void unknownProfileChangesNothing()
    {
        LaunchProfiles::saveProfiles(*s->instance, {{"A", "", object(R"({"ForceOfflineSession":true})")}});
        TestProfileInstance instance(s->instance, nullptr);
        TestToastNotifier toasts;
        const auto before = s->instance->values();
        LaunchProfiles::activate(&instance, "a", &toasts);
        QCOMPARE(s->instance->values(), before);
        QCOMPARE(toasts.shown, QStringList{"Launch profile \"a\" does not exist."});
        LaunchProfiles::activate(nullptr, "A", &toasts);
        QCOMPARE(toasts.shown.size(), 1);
    }
};

// Launch profiles that name a mod profile, over a real mods folder.
class LaunchModProfileTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProfileSettings> s;
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<TestModList> mods;
    std::unique_ptr<TestProfileInstance> instance;
    std::unique_ptr<TestToastNotifier> toasts;

    void touch(const QString& name)
    {
        QFile file(folder->filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

private Q_SLOTS:
    void init()
    {
        s = std::make_unique<ProfileSettings>();
        folder = std::make_unique<QTemporaryDir>();
        touch("a.jar");
        touch("b.jar.disabled");
        mods = std::make_unique<TestModList>(folder->path());
        instance = std::make_unique<TestProfileInstance>(s->instance, mods.get());
        toasts = std::make_unique<TestToastNotifier>();
        s->instance->set("ModProfiles", R"({"OnlyB":["file:b.jar"],"Broken":["file:a.jar","file:b.jar"]})");
        LaunchProfiles::saveProfiles(*s->instance, {{"WithMods", "OnlyB", object(R"({"ForceOfflineSession":true})")},
                                                    {"Dangling", "Gone", object(R"({"ForceOfflineSession":true})")},
                                                    {"Partial", "Broken", {}}});
    }

    void cleanup()
    {
        toasts.reset();
        instance.reset();
        mods.reset();
        folder.reset();
        s.reset();
    }

    void appliedAfterRescan()
    {
        // A file added after the model last looked is part of the list the profile sees.
        touch("c.jar");
        LaunchProfiles::activate(instance.get(), "WithMods", toasts.get());
        QCOMPARE(mods->enabledOnDisk(), (QStringList{"a.jar", "c.jar"}));  // not yet: activate returns first
        QTRY_COMPARE(mods->enabledOnDisk(), QStringList{"b.jar"});
        QCOMPARE(s->instance->get("ActiveModProfile"), QVariant("OnlyB"));
        QCOMPARE(toasts->shown, (QStringList{"Launch profile \"WithMods\" activated.", "Mod profile \"OnlyB\" applied."}));
        QCOMPARE(mods->rescanCount(), 1);
    }

    void waitsForLastParseTask()
    {
        mods->setParseTasksPerRescan(2);
        LaunchProfiles::activate(instance.get(), "WithMods", toasts.get());
        QTest::qWait(20);
        QCOMPARE(mods->toggleCalls(), 0);
        mods->finishParseTask();
        QCOMPARE(mods->toggleCalls(), 0);
        mods->finishParseTask();
        QCOMPARE(mods->toggleCalls(), 1);
        QCOMPARE(mods->enabledOnDisk(), QStringList{"b.jar"});
        mods->finishParseTask();  // the handler is gone
        QCOMPARE(mods->toggleCalls(), 1);
        QCOMPARE(toasts->shown.count("Mod profile \"OnlyB\" applied."), 1);
    }

    void missingModProfileStillAppliesSettings()
    {
        LaunchProfiles::activate(instance.get(), "Dangling", toasts.get());
        QCOMPARE(s->instance->get("ForceOfflineSession"), QVariant(true));
        QCOMPARE(toasts->shown,
                 (QStringList{"Launch profile \"Dangling\" activated.", "Mod profile \"Gone\" no longer exists; mods were not changed."}));
        QTest::qWait(20);
        QCOMPARE(mods->rescanCount(), 0);
    }

    void modProfileRemovedWhileScanning()
    {
        LaunchProfiles::activate(instance.get(), "WithMods", toasts.get());
        s->instance->set("ModProfiles", "{}");
        QTRY_COMPARE(toasts->shown.size(), 2);
        QCOMPARE(toasts->shown.last(), QString("Mod profile \"OnlyB\" no longer exists; mods were not changed."));
        QCOMPARE(mods->enabledOnDisk(), QStringList{"a.jar"});
        QCOMPARE(s->instance->get("ActiveModProfile"), QVariant(""));
    }

    void partialSwitchKeepsActiveModProfile()
    {
        s->instance->set("ActiveModProfile", "Earlier");
        mods->failToggling("b.jar");
        LaunchProfiles::activate(instance.get(), "Partial", toasts.get());
        QTRY_COMPARE(toasts->shown.size(), 2);
        QCOMPARE(toasts->shown.last(), QString("Mod profile \"Broken\" was not fully applied."));
        QCOMPARE(s->instance->get("ActiveModProfile"), QVariant("Earlier"));
    }

    void windowClosedBeforeModsAreReady()
    {
        LaunchProfiles::activate(instance.get(), "WithMods", toasts.get());
        toasts.reset();
        QTRY_COMPARE(mods->enabledOnDisk(), QStringList{"b.jar"});
        QCOMPARE(s->instance->get("ActiveModProfile"), QVariant("OnlyB"));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    LaunchProfilesTest profiles;
    LaunchModProfileTest modProfiles;
    return QTest::qExec(&profiles, argc, argv) | QTest::qExec(&modProfiles, argc, argv);
}

#include "tst_LaunchProfiles.moc"
