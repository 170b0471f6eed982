#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "MemorySettingsObject.h"
#include "MessageCapture.h"
#include "NullInstance.h"
#include "TestInstanceKind.h"
#include "settings/INISettingsObject.h"

class BaseInstanceTest : public QObject {
    Q_OBJECT

    std::shared_ptr<MemorySettingsObject> global = makeInstanceGlobalSettings();

    std::unique_ptr<TestGameInstance> makeInstance(std::shared_ptr<MemorySettingsObject> settings = nullptr,
                                                   const QString& root = QStringLiteral("/tmp/none/My Pack"))
    {
        if (!settings)
            settings = std::make_shared<MemorySettingsObject>();
        return std::make_unique<TestGameInstance>(global, settings, root);
    }

private Q_SLOTS:
    void init() { global = makeInstanceGlobalSettings(); }

    void newInstanceReadsDefaults()
    {
        auto instance = makeInstance();
        QCOMPARE(instance->name(), QStringLiteral("Unnamed Instance"));
        QCOMPARE(instance->iconKey(), QStringLiteral("default"));
        QCOMPARE(instance->totalTimePlayed(), 0);
        QCOMPARE(instance->lastTimePlayed(), 0);
        QCOMPARE(instance->lastLaunch(), 0);
        QVERIFY(!instance->isPinned());
        QVERIFY(!instance->settings()->get("ManagedPack").toBool());
        QCOMPARE(instance->settings()->get("ModProfiles").toString(), QStringLiteral("{}"));
        QCOMPARE(instance->settings()->get("LaunchProfiles").toString(), QStringLiteral("[]"));
        QCOMPARE(instance->settings()->get("LaunchProfileDefaultSnapshot").toString(), QStringLiteral("{}"));
        QVERIFY(!instance->settings()->get("ForceOfflineSession").toBool());
        QVERIFY(instance->getLinkedInstances().isEmpty());
        QVERIFY(instance->canLaunch());
    }

    void negativeTotalIsReset()
    {
        auto settings = std::make_shared<MemorySettingsObject>();
        settings->values().insert("totalTimePlayed", -5);
        auto instance = makeInstance(settings);
        QCOMPARE(instance->totalTimePlayed(), 0);
        QVERIFY(!settings->values().contains("totalTimePlayed"));
    }

    void idIsTheFolderName()
    {
        auto instance = makeInstance(nullptr, "/somewhere/instances/My Pack");
        QCOMPARE(instance->id(), QStringLiteral("My Pack"));
        QCOMPARE(instance->instanceRoot(), QStringLiteral("/somewhere/instances/My Pack"));
    }

    void runningCountNeverGoesBelowZero()
    {
        auto instance = makeInstance();
        QSignalSpy spy(instance.get(), &BaseInstance::runningStatusChanged);
        instance->setRunning(true);
        instance->setRunning(true);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), true);
        instance->setRunning(false);
        QCOMPARE(spy.count(), 1);
        QVERIFY(instance->isRunning());
        QVERIFY(!instance->canLaunch());
        instance->setRunning(false);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(0).toBool(), false);
        instance->setRunning(false);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(instance->runningCount(), 0);
        instance->setRunning(true);
        QCOMPARE(spy.count(), 3);
        QCOMPARE(instance->runningCount(), 1);
    }

    void propertySignals()
    {
        auto instance = makeInstance();
        QSignalSpy spy(instance.get(), &BaseInstance::propertiesChanged);
        instance->setPinned(false);
        QCOMPARE(spy.count(), 0);
        instance->setPinned(true);
        QCOMPARE(spy.count(), 1);
        instance->setName(instance->name());
        QCOMPARE(spy.count(), 2);
        instance->setIconKey("flame");
        QCOMPARE(spy.count(), 3);
        instance->iconUpdated("other");
        QCOMPARE(spy.count(), 3);
        instance->iconUpdated("flame");
        QCOMPARE(spy.count(), 4);
        instance->setCrashed(false);
        QCOMPARE(spy.count(), 4);
        instance->setModUpdateCount(3);
        QVERIFY(instance->hasModUpdates());
        instance->setModUpdateCount(3);
        QCOMPARE(spy.count(), 5);
        instance->setModUpdateCount(0);
        QVERIFY(!instance->hasModUpdates());
    }

    void overridesFollowTheirGate()
    {
        auto settings = std::make_shared<MemorySettingsObject>();
        settings->values().insert("RecordGameTime", false);
        auto instance = makeInstance(settings);
        QCOMPARE(instance->settings()->get("RecordGameTime").toBool(), true);
        instance->settings()->set("OverrideGameTime", true);
        QCOMPARE(instance->settings()->get("RecordGameTime").toBool(), false);
    }

    // Settings a registry holds already stay as they are; a follower whose gate was taken so
    // passes through to the global setting.
    void settingsRegisteredBeforeTheInstanceStay()
    {
        auto settings = std::make_shared<MemorySettingsObject>();
        auto name = settings->registerSetting("name", "Preset");
        auto gate = settings->registerSetting("OverrideGameTime", true);
        MessageCapture log;
        auto instance = makeInstance(settings);
        QCOMPARE(log.count(QtCriticalMsg, "Failed to register setting name. ID already exists."), 1);
        QCOMPARE(log.count(QtCriticalMsg, "Failed to register setting OverrideGameTime. ID already exists."), 1);
        QCOMPARE(instance->name(), QStringLiteral("Preset"));
        QVERIFY(instance->settings()->getSetting("name") == name);
        instance->settings()->set("ShowGameTime", false);
        QCOMPARE(global->get("ShowGameTime").toBool(), false);
        QVERIFY(!settings->values().contains("ShowGameTime"));
        QCOMPARE(instance->iconKey(), QStringLiteral("default"));
    }

    // Which global settings an instance follows is settled when it is made.
    void globalSettingsAddedLaterAreNotFollowed()
    {
        auto partial = std::make_shared<MemorySettingsObject>();
        auto instance = std::make_unique<TestGameInstance>(partial, std::make_shared<MemorySettingsObject>(), "/tmp/none/x");
        partial->registerSetting("ConsoleMaxLines", 5);
        partial->registerSetting("ShowGameTime", false);
        QCOMPARE(instance->settings()->get("ConsoleMaxLines").toInt(), 100000);
        QCOMPARE(instance->settings()->get("ShowGameTime").toBool(), true);
        instance->settings()->set("ConsoleMaxLines", 7);
        QCOMPARE(partial->get("ConsoleMaxLines").toInt(), 5);
    }

    // A reload announces every setting an instance keeps itself, each once.
    void reloadAnnouncesEveryBaseSetting()
    {
        auto settings = std::make_shared<MemorySettingsObject>();
        auto instance = makeInstance(settings);
        instance->settings()->set("notes", "written");
        QStringList announced;
        connect(settings.get(), &SettingsObject::SettingChanged, this, [&](const Setting& setting) { announced << setting.id(); });
        QVERIFY(settings->reload());
        for (const char* id : {"name", "notes", "OverrideCommands", "PreLaunchCommand", "ShowConsole", "Profiler", "InstanceType"})
            QCOMPARE(announced.count(QString::fromLatin1(id)), 1);
        QCOMPARE(settings->values().value("notes"), QVariant("written"));
        QCOMPARE(settings->values().value("name"), QVariant("Unnamed Instance"));
    }

    void passthroughWritesTheGlobalSetting()
    {
        auto settings = std::make_shared<MemorySettingsObject>();
        auto instance = makeInstance(settings);
        instance->settings()->set("ConsoleMaxLines", 42);
        QCOMPARE(global->get("ConsoleMaxLines").toInt(), 42);
        QVERIFY(!settings->values().contains("ConsoleMaxLines"));
    }

    void legacyCommandGateIsRead()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath("instance.cfg"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("OverrideLaunchCmd=true\nPreLaunchCommand=echo hi\n");
        file.close();
        global->set("PreLaunchCommand", "global command");
        auto settings = std::make_shared<INISettingsObject>(dir.filePath("instance.cfg"));
        TestGameInstance instance(global, settings, dir.path());
        QVERIFY(instance.settings()->get("OverrideCommands").toBool());
        QCOMPARE(instance.getPreLaunchCommand(), QStringLiteral("echo hi"));
    }

    void legacyTraits_data()
    {
        QTest::addColumn<QStringList>("traits");
        QTest::addColumn<bool>("legacy");
        QTest::newRow("alpha") << QStringList{"alphaLaunch"} << true;
        QTest::newRow("legacy") << QStringList{"legacyLaunch"} << true;
        QTest::newRow("none") << QStringList{} << false;
        QTest::newRow("other") << QStringList{"texturepacks"} << false;
    }

    void legacyTraits()
    {
        QFETCH(QStringList, traits);
        QFETCH(bool, legacy);
        auto instance = makeInstance();
        instance->kindTraits = QSet<QString>(traits.begin(), traits.end());
        QCOMPARE(instance->isLegacy(), legacy);
    }

    void shortcuts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("valid") << R"([{"name":"Play","filePath":"%1","target":0}])" << 1;
        QTest::newRow("target 3") << R"([{"name":"Play","filePath":"%1","target":3}])" << 0;
        QTest::newRow("fractional target") << R"([{"name":"Play","filePath":"%1","target":1.5}])" << 0;
        QTest::newRow("number name") << R"([{"name":5,"filePath":"%1","target":0}])" << 0;
        QTest::newRow("missing key") << R"([{"name":"Play","filePath":"%1"}])" << 0;
        QTest::newRow("missing file") << R"([{"name":"Play","filePath":"%1.gone","target":2}])" << 0;
        QTest::newRow("object") << R"({})" << 0;
        QTest::newRow("not json") << R"(nope)" << 0;
        QTest::newRow("two, one bad") << R"([{"name":"A","filePath":"%1","target":1},3])" << 1;
    }

    void shortcuts()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QTemporaryDir dir;
        const QString entry = dir.filePath("play.desktop");
        QFile file(entry);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        auto instance = makeInstance();
        instance->settings()->set("shortcuts", text.arg(entry));
        const QList<ShortcutData> found = instance->shortcuts();
        QCOMPARE(found.size(), expected);
        if (expected > 0)
            QCOMPARE(found.first().filePath, entry);
    }

    void managedPackCopyKeepsUrl()
    {
        auto source = makeInstance();
        source->setManagedPack("modrinth", "AB12", "Pack", "v1", "1.0");
        auto target = makeInstance();
        target->settings()->set("ManagedPackURL", "https://example.org/pack.mrpack");
        target->copyManagedPack(*source);
        QVERIFY(target->settings()->get("ManagedPack").toBool());
        QCOMPARE(target->settings()->get("ManagedPackType").toString(), QStringLiteral("modrinth"));
        QCOMPARE(target->getManagedPackID(), QStringLiteral("AB12"));
        QCOMPARE(target->getManagedPackName(), QStringLiteral("Pack"));
        QCOMPARE(target->settings()->get("ManagedPackVersionID").toString(), QStringLiteral("v1"));
        QCOMPARE(target->getManagedPackVersionName(), QStringLiteral("1.0"));
        QCOMPARE(target->settings()->get("ManagedPackURL").toString(), QStringLiteral("https://example.org/pack.mrpack"));
    }

    void managedPackCopyClearsPinnedJava()
    {
        global->set("AutomaticJavaSwitch", true);
        auto source = makeInstance();
        auto target = makeInstance();
        target->settings()->set("AutomaticJava", true);
        target->settings()->set("OverrideJavaLocation", true);
        target->settings()->set("JavaPath", "/opt/java");
        target->copyManagedPack(*source);
        QVERIFY(!target->settings()->get("OverrideJavaLocation").toBool());
        QCOMPARE(target->settings()->get("JavaPath").toString(), QString());
    }

    void extraArgumentsSplitJvmArgs()
    {
        auto instance = makeInstance();
        instance->settings()->set("JvmArgs", "-Xss1M \"-Dx=a b\"");
        QCOMPARE(instance->extraArguments(), (QStringList{"-Xss1M", "-Dx=a b"}));
    }

    void invalidateOnce()
    {
        auto instance = makeInstance();
        QSignalSpy spy(instance.get(), &BaseInstance::statusChanged);
        instance->invalidate();
        instance->invalidate();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(instance->status(), BaseInstance::Gone);
    }

    void nullInstance()
    {
        NullInstance instance(global, std::make_shared<MemorySettingsObject>(), "/x/y");
        QCOMPARE(instance.typeName(), QStringLiteral("Null"));
        QVERIFY(!instance.canLaunch());
        QVERIFY(instance.hasVersionBroken());
        QVERIFY(instance.traits().isEmpty());
        QVERIFY(!instance.isLegacy());
        QCOMPARE(instance.verboseDescription(nullptr, nullptr).size(), 1);
        QCOMPARE(instance.gameRoot(), QStringLiteral("/x/y"));
        QVERIFY(instance.settings());
        QVERIFY(instance.isSpecificSettingsLoaded());
    }
};

QTEST_GUILESS_MAIN(BaseInstanceTest)
#include "tst_BaseInstance.moc"
