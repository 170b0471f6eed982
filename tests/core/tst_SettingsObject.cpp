#include <QTest>

#include "MemorySettingsObject.h"
#include "MessageCapture.h"
#include "SettingSignalLog.h"

class SettingsObjectTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void registerWithAliases()
    {
        MemorySettingsObject settings;
        auto setting = settings.registerSetting(QStringList{"A", "B", "C"}, "default");
        QVERIFY(setting);
        QCOMPARE(setting->id(), QString("A"));
        QVERIFY(!settings.getSetting("B"));
        QVERIFY(!settings.getSetting("C"));
        QCOMPARE(settings.get("A"), QVariant("default"));

        settings.values().insert("C", "legacy");
        QCOMPARE(settings.get("A"), QVariant("legacy"));
        QVERIFY(!settings.get("B").isValid());
    }

    void registerRefusals()
    {
        MemorySettingsObject settings;
        MessageCapture log;
        auto first = settings.registerSetting("A", 1);
        QVERIFY(!settings.registerSetting("A", 2));
        QVERIFY(!settings.registerSetting(QStringList{"A", "Other"}, 3));
        QCOMPARE(log.count(QtCriticalMsg, "Failed to register setting A. ID already exists."), 2);
        QCOMPARE(settings.get("A"), QVariant(1));
        QVERIFY(settings.getSetting("A") == first);

        log.clear();
        QVERIFY(!settings.registerSetting(QStringList{}, 1));
        QCOMPARE(log.messages().size(), 0);

        // Aliases are not checked against other settings.
        QVERIFY(settings.registerSetting(QStringList{"B", "A"}));
    }

    void getOrRegisterKeepsExisting()
    {
        MemorySettingsObject settings;
        auto existing = settings.registerSetting("A", "first");
        QVERIFY(settings.getOrRegisterSetting("A", "second") == existing);
        QCOMPARE(settings.get("A"), QVariant("first"));
        auto fresh = settings.getOrRegisterSetting("New", "given");
        QVERIFY(fresh);
        QCOMPARE(settings.get("New"), QVariant("given"));
    }

    void listenersSeeStoredValue()
    {
        MemorySettingsObject settings;
        settings.registerSetting("A", "default");
        QStringList seen;
        connect(&settings, &SettingsObject::SettingChanged, this,
                [&](const Setting& setting, QVariant value) { seen << value.toString() + "/" + settings.get(setting.id()).toString(); });
        connect(&settings, &SettingsObject::settingReset, this,
                [&](const Setting& setting) { seen << "reset/" + settings.get(setting.id()).toString(); });

        QVERIFY(settings.set("A", "new"));
        QCOMPARE(settings.get("A"), QVariant("new"));
        settings.reset("A");
        QCOMPARE(seen, (QStringList{"new/new", "reset/default"}));
    }

    void unknownIds()
    {
        MemorySettingsObject settings;
        MessageCapture log;
        QVERIFY(!settings.set("Missing", 1));
        QCOMPARE(log.count(QtCriticalMsg, "Error changing setting Missing. Setting doesn't exist."), 1);
        log.clear();
        QVERIFY(!settings.get("Missing").isValid());
        settings.reset("Missing");
        QVERIFY(!settings.getSetting("Missing"));
        QCOMPARE(log.messages().size(), 0);
    }

    void reloadAnnouncesEverySettingInIdOrder()
    {
        MemorySettingsObject settings;
        settings.registerSetting("b", "b default");
        settings.registerSetting("a", 1);
        settings.registerSetting("c", QVariant());
        settings.set("b", "b stored");
        SettingSignalLog signalLog(&settings);

        QVERIFY(settings.reload());
        QCOMPARE(signalLog.changedIds, (QStringList{"a", "b", "c"}));
        QCOMPARE(signalLog.changedValues, (QVariantList{1, "b stored", QVariant()}));
        QCOMPARE(settings.values().value("a"), QVariant(1));  // the default is now stored
    }

    void derivedRegistrationRefusesTakenId()
    {
        MemorySettingsObject global;
        MemorySettingsObject instance;
        auto other = global.registerSetting("Shared", 1);
        auto gate = instance.registerSetting("Gate", false);
        instance.registerSetting("Shared", 2);

        MessageCapture log;
        QVERIFY(!instance.registerOverride(other, gate));
        QVERIFY(!instance.registerPassthrough(other, nullptr));
        QCOMPARE(log.count(QtCriticalMsg, "Failed to register setting Shared. ID already exists."), 2);
        QCOMPARE(instance.get("Shared"), QVariant(2));
    }

    void derivedRegistrationRefusesMissingPieces()
    {
        MemorySettingsObject global;
        MemorySettingsObject instance;
        auto other = global.registerSetting("Shared", 1);
        MessageCapture log;
        QVERIFY(!instance.registerOverride(other, nullptr));
        QVERIFY(!instance.registerPassthrough(nullptr, nullptr));
        QVERIFY(!instance.getSetting("Shared"));
        QCOMPARE(log.count(QtCriticalMsg), 2);
    }
};

QTEST_GUILESS_MAIN(SettingsObjectTest)
#include "tst_SettingsObject.moc"
