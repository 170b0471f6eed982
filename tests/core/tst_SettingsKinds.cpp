#include <QTest>

#include "MemorySettingsObject.h"
#include "SettingSignalLog.h"
#include "settings/OverrideSetting.h"
#include "settings/PassthroughSetting.h"

// Plain, override and pass-through settings over two registries: "global" and an
// instance's, as the instances use them.
class SettingsKindsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MemorySettingsObject> global;
    std::unique_ptr<MemorySettingsObject> instance;
    std::shared_ptr<Setting> globalSetting;
    std::shared_ptr<Setting> gate;

private Q_SLOTS:
    void init()
    {
        global = std::make_unique<MemorySettingsObject>();
        instance = std::make_unique<MemorySettingsObject>();
        globalSetting = global->registerSetting(QStringList{"ShowGameTime", "ShowPlayTime"}, "global default");
        gate = instance->registerSetting("OverrideGameTime", false);
    }

    void cleanup()
    {
        gate.reset();
        globalSetting.reset();
        instance.reset();
        global.reset();
    }

    void unregisteredSettingOnlyAnnounces()
    {
        Setting setting(QStringList{"Id", "Alias"}, 42);
        QCOMPARE(setting.id(), QString("Id"));
        QCOMPARE(setting.configKeys(), (QStringList{"Id", "Alias"}));
        SettingSignalLog signalLog(&setting);

        setting.set(7);
        QCOMPARE(signalLog.changedValues, QVariantList{7});
        QCOMPARE(setting.get(), QVariant(42));

        setting.reset();
        QCOMPARE(signalLog.resetIds, QStringList{"Id"});
        QCOMPARE(setting.get(), QVariant(42));
    }

    void invalidStoredValueYieldsDefault()
    {
        auto setting = global->registerSetting("Plain", "fallback");
        global->values().insert("Plain", QVariant());
        QCOMPARE(setting->get(), QVariant("fallback"));
        global->values().insert("Plain", "stored");
        QCOMPARE(setting->get(), QVariant("stored"));
    }

    void derivedSettingsShareIdAndAliases()
    {
        auto override = instance->registerOverride(globalSetting, gate);
        auto other = std::make_unique<MemorySettingsObject>();
        auto passthrough = other->registerPassthrough(globalSetting, nullptr);
        QCOMPARE(override->configKeys(), globalSetting->configKeys());
        QCOMPARE(passthrough->configKeys(), globalSetting->configKeys());
        QCOMPARE(override->id(), QString("ShowGameTime"));
        QVERIFY(instance->getSetting("ShowGameTime") == override);
    }

    void overrideFollowsGate()
    {
        auto override = instance->registerOverride(globalSetting, gate);
        global->set("ShowGameTime", "global value");

        override->set("local value");
        QCOMPARE(instance->values().value("ShowGameTime"), QVariant("local value"));
        QCOMPARE(globalSetting->get(), QVariant("global value"));  // set with the gate off stays local
        QCOMPARE(override->get(), QVariant("global value"));

        gate->set(true);
        QCOMPARE(override->get(), QVariant("local value"));
        gate->set(false);
        QCOMPARE(override->get(), QVariant("global value"));
        gate->set(true);
        QCOMPARE(instance->get("ShowGameTime"), QVariant("local value"));  // kept while the gate was off
    }

    void overrideWithoutLocalValueShowsOther()
    {
        auto override = instance->registerOverride(globalSetting, gate);
        gate->set(true);
        QCOMPARE(override->get(), QVariant("global default"));
        global->set("ShowGameTime", "changed globally");
        QCOMPARE(override->get(), QVariant("changed globally"));
        QCOMPARE(override->defValue(), QVariant("changed globally"));
    }

    void overrideResetRemovesLocalOnly()
    {
        auto override = instance->registerOverride(globalSetting, gate);
        gate->set(true);
        override->set("local");
        global->set("ShowGameTime", "global");
        override->reset();
        QVERIFY(!instance->values().contains("ShowGameTime"));
        QCOMPARE(override->get(), QVariant("global"));
        QCOMPARE(globalSetting->get(), QVariant("global"));
    }

    void gateAcceptsStoredTexts_data()
    {
        QTest::addColumn<QVariant>("gateValue");
        QTest::addColumn<bool>("overriding");
        QTest::newRow("bool true") << QVariant(true) << true;
        QTest::newRow("text true") << QVariant("true") << true;
        QTest::newRow("text false") << QVariant("false") << false;
        QTest::newRow("number 1") << QVariant(1) << true;
        QTest::newRow("empty text") << QVariant("") << false;
    }

    void gateAcceptsStoredTexts()
    {
        QFETCH(QVariant, gateValue);
        QFETCH(bool, overriding);
        auto override = instance->registerOverride(globalSetting, gate);
        override->set("local");
        instance->values().insert("OverrideGameTime", gateValue);
        QCOMPARE(override->get(), overriding ? QVariant("local") : QVariant("global default"));
    }

    void passthroughWithoutGateWritesOtherOnly()
    {
        auto passthrough = instance->registerPassthrough(globalSetting, nullptr);
        SettingSignalLog ownChanges(passthrough.get());
        SettingSignalLog instanceChanges(instance.get());
        SettingSignalLog globalChanges(global.get());

        QCOMPARE(passthrough->defValue(), QVariant("global default"));
        QVERIFY(instance->set("ShowGameTime", "through"));
        QCOMPARE(global->values().value("ShowGameTime"), QVariant("through"));
        QVERIFY(!instance->values().contains("ShowGameTime"));
        QCOMPARE(passthrough->get(), QVariant("through"));
        QCOMPARE(passthrough->defValue(), QVariant("global default"));
        QVERIFY(ownChanges.changedIds.isEmpty());
        QVERIFY(instanceChanges.changedIds.isEmpty());
        QCOMPARE(globalChanges.changedIds, QStringList{"ShowGameTime"});

        instance->reset("ShowGameTime");
        QVERIFY(!global->values().contains("ShowGameTime"));
        QCOMPARE(passthrough->get(), QVariant("global default"));
    }

    void passthroughWithGate()
    {
        auto passthrough = instance->registerPassthrough(globalSetting, gate);

        passthrough->set("gate off");
        QCOMPARE(globalSetting->get(), QVariant("gate off"));
        QVERIFY(!instance->values().contains("ShowGameTime"));

        gate->set(true);
        QCOMPARE(passthrough->defValue(), QVariant("gate off"));  // the other's effective value
        QCOMPARE(passthrough->get(), QVariant("gate off"));
        passthrough->set("gate on");
        QCOMPARE(instance->values().value("ShowGameTime"), QVariant("gate on"));
        QCOMPARE(globalSetting->get(), QVariant("gate on"));

        global->set("ShowGameTime", "changed globally");
        QCOMPARE(passthrough->get(), QVariant("gate on"));  // the local copy wins while the gate is on

        passthrough->reset();
        QVERIFY(!instance->values().contains("ShowGameTime"));
        QVERIFY(!global->values().contains("ShowGameTime"));
        QCOMPARE(passthrough->get(), QVariant("global default"));
    }

    void settingOutlivingItsRegistryFallsBackToDefault()
    {
        auto override = instance->registerOverride(globalSetting, gate);
        global->set("ShowGameTime", "stored");
        global.reset();  // the override still holds the global setting
        QCOMPARE(override->get(), QVariant("global default"));
        QCOMPARE(globalSetting->get(), QVariant("global default"));
    }
};

QTEST_GUILESS_MAIN(SettingsKindsTest)
#include "tst_SettingsKinds.moc"
