#include <QTest>

#include "MemorySettingsObject.h"
#include "MessageCapture.h"
#include "SettingSignalLog.h"

class SettingsObjectTest : public QObject {
    Q_OBJECT

    // Plain settings (one with a legacy name), a gate with two followers and an ungated follower.
    static std::shared_ptr<const SettingsTable> table()
    {
        auto t = std::make_shared<SettingsTable>();
        t->add({"Plain"}, "plain default");
        t->add({"Renamed", "OldName"}, 5);
        const int gate = t->add({"Gate"}, false);
        t->addFollower("Gated", gate, "gated fallback");
        t->addFollower("Missing", gate, "missing fallback");
        t->addFollower("Through", -1, "through fallback");
        return t;
    }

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

    // Declared settings read, write and announce as the same settings registered one by one.
    void declaredSettingsActAsRegistered()
    {
        MemorySettingsObject global;
        global.registerSetting("Gated", "global gated");
        global.registerSetting("Through", "global through");
        MemorySettingsObject settings;
        settings.values().insert("OldName", 9);
        settings.declare(table(), &global);
        SettingSignalLog signalLog(&settings);

        QCOMPARE(settings.get("Plain"), QVariant("plain default"));
        QCOMPARE(settings.get("Renamed"), QVariant(9));
        QVERIFY(!settings.getSetting("OldName"));
        QCOMPARE(settings.getSetting("Renamed")->configKeys(), (QStringList{"Renamed", "OldName"}));
        QVERIFY(settings.getSetting("Plain") == settings.getSetting("Plain"));
        QVERIFY(!settings.getSetting("Unknown"));

        // Behind its gate: the global value until the gate is on, then its own.
        settings.set("Gated", "local");
        QCOMPARE(settings.get("Gated"), QVariant("global gated"));
        settings.set("Gate", true);
        QCOMPARE(settings.get("Gated"), QVariant("local"));
        QCOMPARE(global.get("Gated"), QVariant("global gated"));
        // Without a global setting of its id, a follower is a plain setting.
        QCOMPARE(settings.get("Missing"), QVariant("missing fallback"));
        settings.set("Missing", "kept");
        QCOMPARE(settings.values().value("Missing"), QVariant("kept"));
        // Ungated: writes reach the global setting only.
        settings.set("Through", "written");
        QCOMPARE(global.get("Through"), QVariant("written"));
        QVERIFY(!settings.values().contains("Through"));

        // A passthrough's write is announced by the global registry.
        QCOMPARE(signalLog.changedIds, (QStringList{"Gated", "Gate", "Missing"}));
        settings.reset("Renamed");
        QVERIFY(!settings.values().contains("OldName"));
        QCOMPARE(settings.get("Renamed"), QVariant(5));
        QCOMPARE(signalLog.resetIds, QStringList{"Renamed"});
    }

    // Which global setting a follower follows is settled when it is declared, as it would be
    // when registered then.
    void declaredFollowersSettleAtDeclaration()
    {
        MemorySettingsObject global;
        MemorySettingsObject settings;
        settings.declare(table(), &global);
        global.registerSetting("Gated", "late global");
        global.registerSetting("Through", "late global");
        settings.set("Through", "mine");
        QCOMPARE(settings.get("Gated"), QVariant("gated fallback"));
        QCOMPARE(settings.get("Through"), QVariant("mine"));
        QCOMPARE(global.get("Through"), QVariant("late global"));

        MemorySettingsObject withoutGlobal;
        withoutGlobal.declare(table(), nullptr);
        QCOMPARE(withoutGlobal.get("Gated"), QVariant("gated fallback"));
    }

    void declaredIdsAreTaken()
    {
        MemorySettingsObject global;
        auto globalGated = global.registerSetting("Gated", "global gated");
        MemorySettingsObject settings;
        auto ownPlain = settings.registerSetting("Plain", "mine");
        auto ownGate = settings.registerSetting("Gate", true);
        MessageCapture log;
        settings.declare(table(), &global);
        QCOMPARE(log.count(QtCriticalMsg, "Failed to register setting Plain. ID already exists."), 1);
        QCOMPARE(log.count(QtCriticalMsg, "Failed to register setting Gate. ID already exists."), 1);
        QVERIFY(settings.getSetting("Plain") == ownPlain);
        QVERIFY(settings.getSetting("Gate") == ownGate);
        // With its gate refused the follower passes through, whatever the registry's own gate says.
        settings.set("Gated", "written");
        QCOMPARE(global.get("Gated"), QVariant("written"));
        QVERIFY(!settings.values().contains("Gated"));

        log.clear();
        QVERIFY(!settings.registerSetting("Renamed", 1));
        QVERIFY(!settings.registerPassthrough(globalGated, nullptr));
        QCOMPARE(log.count(QtCriticalMsg, "Failed to register setting Renamed. ID already exists."), 1);
        QCOMPARE(log.count(QtCriticalMsg, "Failed to register setting Gated. ID already exists."), 1);
        QCOMPARE(settings.get("Renamed"), QVariant(5));
        QVERIFY(settings.getOrRegisterSetting("Through", "other") == settings.getSetting("Through"));

        // A second declaration of the same table takes nothing.
        log.clear();
        settings.declare(table(), &global);
        QCOMPARE(log.count(QtCriticalMsg), 6);
    }

    void reloadAnnouncesDeclaredSettings()
    {
        MemorySettingsObject settings;
        settings.registerSetting("A", 1);
        settings.declare(table(), nullptr);
        settings.set("Plain", "stored");
        SettingSignalLog signalLog(&settings);
        QVERIFY(settings.reload());
        QCOMPARE(signalLog.changedIds, (QStringList{"A", "Gate", "Gated", "Missing", "Plain", "Renamed", "Through"}));
        QCOMPARE(signalLog.changedValues, (QVariantList{1, false, "gated fallback", "missing fallback", "stored", 5, "through fallback"}));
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
