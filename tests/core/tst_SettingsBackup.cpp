/*
 * Checks both directions of a settings backup: which entries are collected for it, with or without
 * secrets, and what is accepted when one is read back. Reading starts with survey(), which reports
 * what a folder holds; planSettings() then sorts the values of a settings file into preferences,
 * sensitive ones and skipped ones, and applySettings() writes a chosen list. readGroups() reads
 * the instance groups separately. Tests that need files write them to a temporary folder, and the
 * settings live in a MemorySettingsObject.
 */
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "MemorySettingsObject.h"
#include "settings/SettingsBackup.h"

namespace {

// Returns false on a short write too. As a bool it lets QVERIFY run in the test itself, so a
// failure ends the test at once.
bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

}  // namespace

class SettingsBackupTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void secretLinesAreLeftOut_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QByteArray>("stripped");
        QTest::newRow("each secret key") << QByteArray(
                                                "Language=de\nProxyPass=hunter2\nModrinthToken=mrp_x\nCFKeyOverride=k\n"
                                                "FlameKeyOverride=f\nProxyUser=bob\n")
                                         << QByteArray("Language=de\nProxyUser=bob\n");
        // Blanks around the key are ignored, so "  ProxyPassword  " is recognised. The match is on
        // the whole key: ProxyPassX merely begins like a secret one and stays.
        QTest::newRow("legacy key and blanks") << QByteArray("  ProxyPassword  = old\nProxyPassX=keep\n")
                                               << QByteArray("ProxyPassX=keep\n");
        // The key is what stands before the first "=". Here that is Notes, whatever the value
        // contains.
        QTest::newRow("value mentioning a key stays") << QByteArray("Notes=ProxyPass=1\n") << QByteArray("Notes=ProxyPass=1\n");
        // A last line without a line end is dropped as well, and the line end before it remains.
        QTest::newRow("no final newline") << QByteArray("[General]\nModrinthToken=x") << QByteArray("[General]\n");
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void secretLinesAreLeftOut()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QByteArray, stripped);
        QCOMPARE(SettingsBackup::stripSecretLines(ini), stripped);
    }

    void entriesAndManifest()
    {
        // A fixed time in UTC makes the createdAt text predictable on a machine in whatever time
        // zone.
        const QDateTime when(QDate(2024, 5, 1), QTime(12, 0, 0), Qt::UTC);
        // With tokens left out and null data for accounts and groups, just two entries result: the
        // settings without their secret line, and the manifest at the end.
        const auto entries = SettingsBackup::collectEntries("ProxyPass=x\nA=1\n", QByteArray(), QByteArray(), false, "1.2.3", when);
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).first, QStringLiteral("settings.ini"));
        QCOMPARE(entries.at(0).second, QByteArray("A=1\n"));
        QCOMPARE(entries.at(1).first, QStringLiteral("tarvel-backup-manifest.json"));
        const QJsonObject manifest = QJsonDocument::fromJson(entries.at(1).second).object();
        // QJsonObject returns its keys sorted, so the list is alphabetical whatever order they
        // were inserted in.
        QCOMPARE(manifest.keys(), (QStringList{"createdAt", "includesTokens", "launcherVersion", "tarvelBackupVersion"}));
        QCOMPARE(manifest.value("createdAt").toString(), QStringLiteral("2024-05-01T12:00:00Z"));
        QCOMPARE(manifest.value("includesTokens").toBool(), false);
        QCOMPARE(manifest.value("tarvelBackupVersion").toInt(), 1);

        // The groups are empty here but not null, and they still get an entry. With settings,
        // accounts and manifest that makes four.
        const auto withTokens = SettingsBackup::collectEntries("ProxyPass=x\n", "{}", "", true, "1.2.3", when);
        QCOMPARE(withTokens.size(), 4);
        // With tokens included the settings pass through unchanged, ProxyPass line and all.
        QCOMPARE(withTokens.at(0).second, QByteArray("ProxyPass=x\n"));
        QCOMPARE(withTokens.at(1).first, QStringLiteral("accounts.json"));
        QCOMPARE(withTokens.at(2).first, QStringLiteral("instgroups.json"));
        QVERIFY(QJsonDocument::fromJson(withTokens.at(3).second).object().value("includesTokens").toBool());
    }

    void survey_data()
    {
        QTest::addColumn<bool>("settings");
        QTest::addColumn<QByteArray>("accounts");
        QTest::addColumn<QByteArray>("groups");
        QTest::addColumn<bool>("hasAccounts");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("hasGroups");
        QTest::newRow("all") << true << QByteArray(R"({"formatVersion":3,"accounts":[{},{}]})") << QByteArray(R"({"groups":{}})") << true
                             << 2 << true;
        // An accounts file with formatVersion 2 is reported as no accounts at all, even though its
        // array holds one.
        QTest::newRow("version 2") << true << QByteArray(R"({"formatVersion":2,"accounts":[{}]})") << QByteArray() << false << 0 << false;
        // The version is right, so the file counts as present; since "accounts" is an object and
        // not an array, the count is 0.
        QTest::newRow("accounts not an array") << true << QByteArray(R"({"formatVersion":3,"accounts":{"a":{}}})") << QByteArray() << true
                                               << 0 << false;
        // Neither file can be used: the first is cut off, and the second is valid JSON but an
        // array at the top where an object is needed. Both are reported as absent.
        QTest::newRow("broken json") << false << QByteArray(R"({"formatVersion":3,)") << QByteArray("[]") << false << 0 << false;
    }
    void survey()
    {
        QFETCH(bool, settings);
        QFETCH(QByteArray, accounts);
        QFETCH(QByteArray, groups);
        QTemporaryDir dir;
        // False or empty data means that the file is not written at all, so these rows also cover
        // missing files.
        if (settings)
            QVERIFY(writeFile(dir.filePath("settings.ini"), "A=1\n"));
        if (!accounts.isEmpty())
            QVERIFY(writeFile(dir.filePath("accounts.json"), accounts));
        if (!groups.isEmpty())
            QVERIFY(writeFile(dir.filePath("instgroups.json"), groups));
        const SettingsBackup::Survey found = SettingsBackup::survey(dir.path());
        QCOMPARE(found.hasSettings, settings);
        // QTEST compares with the row's column of that name, which saves a QFETCH for each.
        QTEST(found.hasAccounts, "hasAccounts");
        QTEST(found.accountCount, "count");
        QTEST(found.hasGroups, "hasGroups");
    }

    void sensitiveSettings_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("sensitive");
        // The id doubles as the row name, so a failure names the setting concerned. Every id in
        // this list must be reported as sensitive, those in the second list must not.
        // PreLaunchCommand is also used in the plan test below, where it has to be kept apart from
        // the preferences.
        for (const char* id : {"PreLaunchCommand",
                               "WrapperCommand",
                               "PostExitCommand",
                               "JvmArgs",
                               "Env",
                               "JavaPath",
                               "CustomGLFWPath",
                               "CustomOpenALPath",
                               "JsonEditor",
                               "MCEditPath",
                               "JProfilerPath",
                               "JVisualVMPath",
                               "InstanceDir",
                               "CentralModsDir",
                               "IconsDir",
                               "JavaDir",
                               "SkinsDir",
                               "DownloadsDir",
                               "MetaURLOverride",
                               "ResourceURLOverride",
                               "AdEndpointUrl",
                               "UpdateManifestUrl",
                               "PastebinURL",
                               "PastebinCustomAPIBase",
                               "AdHouseHtml",
                               "ProxyType",
                               "ProxyAddr",
                               "ProxyPort",
                               "ProxyUser",
                               "ProxyPass",
                               "MSAClientIDOverride",
                               "FlameKeyOverride",
                               "CFKeyOverride",
                               "ModrinthToken",
                               "UserAgentOverride",
                               "MSAAuthURLOverride",
                               "SessionServerURLOverride"})
            QTest::newRow(id) << QString::fromLatin1(id) << true;
        for (const char* id : {"Language", "ApplicationTheme", "ConsoleMaxLines", "AutoSelectAccount", "MaxMemAlloc", "InstSortMode"})
            QTest::newRow(id) << QString::fromLatin1(id) << false;
    }
    void sensitiveSettings()
    {
        QFETCH(QString, id);
        QTEST(SettingsBackup::isSensitiveSetting(id), "sensitive");
    }

    void planSkipsWhatDoesNotFit()
    {
        // The defaults carry the type that a value from the file has to fit: a whole number for
        // ConsoleMaxLines, a bool for AutoSelectAccount, a floating point number for CatOpacity.
        MemorySettingsObject settings;
        settings.registerSetting("Language", QString());
        settings.registerSetting("ConsoleMaxLines", 100000);
        settings.registerSetting("AutoSelectAccount", true);
        settings.registerSetting("CatOpacity", 1.0);
        // One setting under two names. The file below uses the second, older one, which the plan
        // skips instead of taking it for ProxyPass.
        settings.registerSetting({"ProxyPass", "ProxyPassword"}, QString());
        settings.registerSetting("PreLaunchCommand", QString());
        QTemporaryDir dir;
        const QString ini = dir.filePath("settings.ini");
        // Of the seven lines, Language and CatOpacity fit and are harmless preferences,
        // PreLaunchCommand is sensitive, and four are skipped: Unknown is not registered, "abc" is
        // no number, "maybe" is no bool, and ProxyPassword is a legacy name.
        QVERIFY(writeFile(ini,
                          "Unknown=1\nLanguage=de\nConsoleMaxLines=abc\nAutoSelectAccount=maybe\nCatOpacity=0.5\n"
                          "ProxyPassword=legacy\nPreLaunchCommand=rm -rf ~\n"));
        const SettingsBackup::SettingsPlan plan = SettingsBackup::planSettings(ini, settings);
        QStringList preferences, sensitive;
        for (const auto& entry : plan.preferences)
            preferences.append(entry.first);
        for (const auto& entry : plan.sensitive)
            sensitive.append(entry.first);
        // The preferences come sorted by key: CatOpacity is first although Language stands earlier
        // in the file.
        QCOMPARE(preferences, (QStringList{"CatOpacity", "Language"}));
        QCOMPARE(sensitive, QStringList{"PreLaunchCommand"});
        // The unregistered key, the legacy key and the two values of the wrong kind.
        QVERIFY(plan.skipped >= 4);

        // The return value counts the settings applied. The sensitive list is not passed on, so
        // PreLaunchCommand keeps its empty default, and ConsoleMaxLines stays at 100000 because
        // "abc" never got into the plan.
        QCOMPARE(SettingsBackup::applySettings(settings, plan.preferences), 2);
        QCOMPARE(settings.get("Language").toString(), QStringLiteral("de"));
        QCOMPARE(settings.get("ConsoleMaxLines").toInt(), 100000);
        QVERIFY(settings.get("PreLaunchCommand").toString().isEmpty());
    }

    void unreadableSettingsPlanNothing()
    {
        MemorySettingsObject settings;
        settings.registerSetting("Language", QString());
        // A file that cannot be read gives a plan without preferences instead of an error to
        // handle.
        QCOMPARE(SettingsBackup::planSettings(QStringLiteral("/nonexistent/settings.ini"), settings).preferences.size(), 0);
    }

    void groupsInKeyOrder()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("instgroups.json");
        // Covers several shapes at once: a group with an extra "hidden" key, which does not show
        // in the result, one with a number among its instances, and one without "instances". The
        // groups come back by key, not in file order, so Empty is first and Vanilla last.
        QVERIFY(writeFile(path, R"({"formatVersion":"1","groups":{"Vanilla":{"hidden":true,"instances":["c"]},)"
                                R"("Modded":{"instances":["a","b",7]},"Empty":{}}})"));
        const auto groups = SettingsBackup::readGroups(path);
        QVERIFY(groups);
        QCOMPARE(groups->size(), 3);
        QCOMPARE(groups->at(0).first, QStringLiteral("Empty"));
        // A group without an "instances" list is kept, with no instances.
        QVERIFY(groups->at(0).second.isEmpty());
        QCOMPARE(groups->at(1).first, QStringLiteral("Modded"));
        // The number 7 is not a string and turns into an empty one. It is not dropped, so the list
        // still has three items.
        QCOMPARE(groups->at(1).second, (QStringList{"a", "b", ""}));
        QCOMPARE(groups->at(2).second, QStringList{"c"});

        // An array at the top is valid JSON but holds no groups. The result is then without a
        // value, as for a missing file, and not an empty list.
        QVERIFY(writeFile(path, "[1]"));
        QVERIFY(!SettingsBackup::readGroups(path));
        QVERIFY(!SettingsBackup::readGroups(dir.filePath("missing.json")));
    }
};

QTEST_GUILESS_MAIN(SettingsBackupTest)
#include "tst_SettingsBackup.moc"
