#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "GlobalSettings.h"
#include "MemorySettingsObject.h"
#include "LogModel.h"
#include "settings/INISettingsObject.h"

namespace {
bool ownerOnly(const QString& path)
{
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions permissions = QFile::permissions(path);
    return (permissions & others) == 0 && permissions.testFlag(QFileDevice::ReadOwner);
}

GlobalSettings::Machine testMachine(uint64_t memory = 8192)
{
    GlobalSettings::Machine machine;
    machine.totalMemoryMiB = memory;
    machine.consoleFontFamily = QStringLiteral("Mono Test");
    machine.downloadsFolder = QStringLiteral("/home/u/Downloads");
    machine.firstPasteServiceBase = QStringLiteral("https://paste.example.org");
    return machine;
}

const QStringList blockKeys = {
    "IconTheme",
    "ApplicationTheme",
    "BackgroundCat",
    "AccentColor",
    "RoundedWindowCorners",
    "AdsEnabled",
    "AdEndpointUrl",
    "AdHouseHtml",
    "AdWebViewEnabled",
    "AdBannerPageUrl",
    "UpdateManifestUrl",
    "UpdateCheckOnStartup",
    "UpdateSkipVersion",
    "AutoSelectAccount",
    "SupportURL",
    "AnimatedUIEnabled",
    "CompactMainToolbar",
    "HomePlayButton",
    "ReopenLastInstance",
    "ModUpdateCheckMode",
    "LastModUpdateCheck",
    "UpdateChannel",
    "LastUsedGroupForNewInstance",
    "MenuBarInsteadOfToolBar",
    "NumberOfConcurrentTasks",
    "NumberOfConcurrentDownloads",
    "NumberOfManualRetries",
    "RequestTimeout",
    "ConsoleFont",
    "ConsoleFontSize",
    "ConsoleMaxLines",
    "ConsoleOverflowStop",
    "InstanceDir",
    "CentralModsDir",
    "IconsDir",
    "DownloadsDir",
    "DownloadsDirWatchRecursive",
    "MoveModsFromDownloadsDir",
    "SkinsDir",
    "JavaDir",
    "JsonEditor",
    "Language",
    "UseSystemLocale",
    "ShowConsole",
    "AutoCloseConsole",
    "ShowConsoleOnError",
    "LogPrePostOutput",
    "AllowMultiLaunch",
    "MultiLaunchWarningAck",
    "BundleTarvelOverlay",
    "BundleOptiFine",
    "LaunchMaximized",
    "MinecraftWinWidth",
    "MinecraftWinHeight",
    "ProxyType",
    "ProxyAddr",
    "ProxyPort",
    "ProxyUser",
    "ProxyPass",
    "MinMemAlloc",
    "MaxMemAlloc",
    "PermGen",
    "LowMemWarning",
    "AutomaticMemory",
    "JavaPath",
    "JavaSignature",
    "JavaArchitecture",
    "JavaRealArchitecture",
    "JavaVersion",
    "JavaVendor",
    "LastHostname",
    "JvmArgs",
    "JvmArgsGcPreset",
    "IgnoreJavaCompatibility",
    "IgnoreJavaWizard",
    "AutomaticJavaSwitch",
    "AutomaticJavaDownload",
    "UserAskedAboutAutomaticJavaDownload",
    "ManageJavaAutomatically",
    "CrashAssistantEnabled",
    "InstanceListCompactView",
    "OnlineFixes",
    "UseNativeOpenAL",
    "CustomOpenALPath",
    "UseNativeGLFW",
    "CustomGLFWPath",
    "EnableFeralGamemode",
    "EnableMangoHud",
    "UseDiscreteGpu",
    "UseZink",
    "ShowGameTime",
    "ShowGlobalGameTime",
    "RecordGameTime",
    "ShowGameTimeWithoutDays",
    "ModMetadataDisabled",
    "ModDependenciesDisabled",
    "SkipModpackUpdatePrompt",
    "ShowModIncompat",
    "DownloadGameFilesDuringInstanceCreation",
    "CreationDefaultLoader",
    "CreationDefaultVersionChannel",
    "LastOfflinePlayerName",
    "WrapperCommand",
    "PreLaunchCommand",
    "PostExitCommand",
    "TheCat",
    "CatOpacity",
    "CatFit",
    "InstSortMode",
    "InstRenamingMode",
    "SelectedInstance",
    "MainWindowState",
    "MainWindowGeometry",
    "ConsoleWindowState",
    "ConsoleWindowGeometry",
    "SettingsGeometry",
    "PagedGeometry",
    "NewInstanceGeometry",
    "UpdateDialogGeometry",
    "NewsGeometry",
    "ModDownloadGeometry",
    "RPDownloadGeometry",
    "TPDownloadGeometry",
    "ShaderDownloadGeometry",
    "DataPackDownloadGeometry",
    "WorldManagementGeometry",
    "PastebinURL",
    "PastebinType",
    "PastebinCustomAPIBase",
    "MetaURLOverride",
    "ResourceURLOverride",
    "LegacyFMLLibsURLOverride",
    "MetaRefreshOnLaunch",
    "CloseAfterLaunch",
    "QuitAfterGameStop",
    "MinimizeOnGameStart",
    "Env",
    "MSAClientIDOverride",
    "CFKeyOverride",
    "FlameKeyOverride",
    "FallbackMRBlockedMods",
    "ModrinthToken",
    "UserAgentOverride",
    "FTBAppInstancesPath",
    "TechnicClientID",
};
}  // namespace

class GlobalSettingsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void freshDefaults()
    {
        MemorySettingsObject settings;
        GlobalSettings::registerAll(settings, testMachine(), nullptr);
        QCOMPARE(blockKeys.size(), 145);
        for (const QString& key : blockKeys)
            QVERIFY2(settings.getSetting(key), qPrintable(key));

        QCOMPARE(settings.get("IconTheme").toString(), QStringLiteral("flat"));
        QCOMPARE(settings.get("ApplicationTheme").toString(), QStringLiteral("tarvel"));
        QCOMPARE(settings.get("NumberOfConcurrentDownloads").toInt(), 6);
        QCOMPARE(settings.get("NumberOfConcurrentTasks").toInt(), 10);
        QCOMPARE(settings.get("RequestTimeout").toInt(), 60);
        QCOMPARE(settings.get("ProxyType").toString(), QStringLiteral("None"));
        QCOMPARE(settings.get("ProxyAddr").toString(), QStringLiteral("127.0.0.1"));
        QCOMPARE(settings.get("ProxyPort").toInt(), 8080);
        QCOMPARE(settings.get("InstanceDir").toString(), QStringLiteral("instances"));
        QCOMPARE(settings.get("CentralModsDir").toString(), QStringLiteral("mods"));
        QCOMPARE(settings.get("DownloadsDir").toString(), QStringLiteral("/home/u/Downloads"));
        QCOMPARE(settings.get("ConsoleFont").toString(), QStringLiteral("Mono Test"));
        QCOMPARE(settings.get("MaxMemAlloc").toInt(), 4096);
        QCOMPARE(settings.get("PastebinType").toInt(), 3);
        QCOMPARE(settings.get("Env").toString(), QStringLiteral("{}"));
        QCOMPARE(settings.get("UpdateChannel").toString(), QStringLiteral("stable"));
        QCOMPARE(settings.get("MinimizeOnGameStart").toBool(), true);
        QVERIFY(settings.get("AutomaticJavaSwitch").toBool());
        QVERIFY(settings.get("AutomaticJavaDownload").toBool());
        QVERIFY(settings.get("ManageJavaAutomatically").toBool());
        QVERIFY(settings.get("Language").toString().isEmpty());
    }

    void chosenJavaKeepsAutomationOff()
    {
        MemorySettingsObject settings;
        settings.values().insert("JavaPath", "/usr/bin/java");
        GlobalSettings::registerAll(settings, testMachine(), nullptr);
        QVERIFY(!settings.get("AutomaticJavaSwitch").toBool());
        QVERIFY(!settings.get("AutomaticJavaDownload").toBool());
        QVERIFY(!settings.get("ManageJavaAutomatically").toBool());
    }

    void legacyNames()
    {
        MemorySettingsObject settings;
        settings.values().insert("MCWindowWidth", 1000);
        settings.values().insert("ProxyHostName", "proxy.example.org");
        settings.values().insert("PreLaunchCmd", "echo hi");
        settings.values().insert("MaxMemoryAlloc", 3000);
        GlobalSettings::registerAll(settings, testMachine(), nullptr);
        QCOMPARE(settings.get("MinecraftWinWidth").toInt(), 1000);
        QCOMPARE(settings.get("ProxyAddr").toString(), QStringLiteral("proxy.example.org"));
        QCOMPARE(settings.get("PreLaunchCommand").toString(), QStringLiteral("echo hi"));
        QCOMPARE(settings.get("MaxMemAlloc").toInt(), 3000);
    }

    void pasteMigration_data()
    {
        QTest::addColumn<QVariant>("url");
        QTest::addColumn<QVariant>("type");
        QTest::addColumn<QVariant>("base");
        QTest::addColumn<int>("expectedType");
        QTest::addColumn<QString>("expectedBase");
        QTest::addColumn<QString>("expectedUrl");
        const QVariant none;
        QTest::newRow("custom address moves") << QVariant("https://my.paste") << none << none << 0 << "https://my.paste"
                                              << "";
        QTest::newRow("old default stays") << QVariant("https://paste.example.org") << none << none << 3 << ""
                                           << "https://paste.example.org";
        QTest::newRow("type too large") << none << QVariant(7) << QVariant("https://b") << 3 << ""
                                        << "";
        QTest::newRow("type negative") << none << QVariant(-1) << QVariant("https://b") << 3 << ""
                                       << "";
        QTest::newRow("type a word") << none << QVariant("many") << QVariant("https://b") << 3 << ""
                                     << "";
        QTest::newRow("valid type kept") << none << QVariant(2) << QVariant("https://b") << 2 << "https://b"
                                         << "";
    }

    void pasteMigration()
    {
        QFETCH(QVariant, url);
        QFETCH(QVariant, type);
        QFETCH(QVariant, base);
        QFETCH(int, expectedType);
        QFETCH(QString, expectedBase);
        QFETCH(QString, expectedUrl);
        MemorySettingsObject settings;
        if (url.isValid())
            settings.values().insert("PastebinURL", url);
        if (type.isValid())
            settings.values().insert("PastebinType", type);
        if (base.isValid())
            settings.values().insert("PastebinCustomAPIBase", base);
        GlobalSettings::registerAll(settings, testMachine(), nullptr);
        QCOMPARE(settings.get("PastebinType").toInt(), expectedType);
        QCOMPARE(settings.get("PastebinCustomAPIBase").toString(), expectedBase);
        QCOMPARE(settings.get("PastebinURL").toString(), expectedUrl);
    }

    void urlOverrides_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("https stays") << "https://meta.example.org/v1/"
                                     << "https://meta.example.org/v1/";
        QTest::newRow("http stays") << "http://meta.example.org/"
                                    << "http://meta.example.org/";
        QTest::newRow("ftp dropped") << "ftp://meta.example.org/"
                                     << "";
        QTest::newRow("bare host dropped") << "meta.example.org"
                                           << "";
        QTest::newRow("no url dropped") << "::not a url::"
                                        << "";
    }

    void urlOverrides()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        MemorySettingsObject settings;
        settings.values().insert("MetaURLOverride", value);
        settings.values().insert("ResourceURL", value);
        settings.values().insert("LegacyFMLLibsURLOverride", value);
        GlobalSettings::registerAll(settings, testMachine(), nullptr);
        QCOMPARE(settings.get("MetaURLOverride").toString(), expected);
        QCOMPARE(settings.get("ResourceURLOverride").toString(), expected);
        QCOMPARE(settings.get("LegacyFMLLibsURLOverride").toString(), expected);
    }

    void curseForgeKeyMoves()
    {
        MemorySettingsObject settings;
        settings.values().insert("CFKeyOverride", "old-key");
        settings.values().insert("FlameKeyOverride", "replaced");
        GlobalSettings::registerAll(settings, testMachine(), nullptr);
        QCOMPARE(settings.get("FlameKeyOverride").toString(), QStringLiteral("old-key"));
        QVERIFY(settings.get("CFKeyOverride").toString().isEmpty());
        QVERIFY(!settings.values().contains("CFKeyOverride"));

        MemorySettingsObject untouched;
        untouched.values().insert("FlameKeyOverride", "mine");
        GlobalSettings::registerAll(untouched, testMachine(), nullptr);
        QCOMPARE(untouched.get("FlameKeyOverride").toString(), QStringLiteral("mine"));
    }

    void maxMemory_data()
    {
        QTest::addColumn<qulonglong>("total");
        QTest::addColumn<int>("expected");
        QTest::newRow("8 GiB") << qulonglong(8192) << 4096;
        QTest::newRow("4 GiB") << qulonglong(4096) << 2730;
        QTest::newRow("2 GiB") << qulonglong(2048) << 1365;
        QTest::newRow("just below 6 GiB") << qulonglong(6143) << 4095;
        QTest::newRow("unknown") << qulonglong(0) << 4096;
    }

    void maxMemory()
    {
        QFETCH(qulonglong, total);
        QFETCH(int, expected);
        QCOMPARE(GlobalSettings::defaultMaxMemory(total), expected);
    }

    void logModelFollowsConsoleSettings()
    {
        MemorySettingsObject settings;
        settings.values().insert("ConsoleMaxLines", "lots");
        settings.values().insert("ConsoleOverflowStop", false);
        LogModel model;
        QTest::ignoreMessage(QtWarningMsg, "ConsoleMaxLines has nonsensical value, defaulting to 100000");
        GlobalSettings::registerAll(settings, testMachine(), &model);
        QCOMPARE(model.getMaxLines(), 100000);
        QVERIFY(!model.stopOnOverflow());
        QVERIFY(model.overflowMessage().contains("100000"));
    }

    void settingsFileStaysPrivate()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("dorozozirivodu.cfg");
        QVERIFY(GlobalSettings::restrictToOwner(path, true));
        {
            INISettingsObject settings(path);
            GlobalSettings::registerAll(settings, testMachine(), nullptr);
            settings.set("ProxyPass", "secret");
        }
        QVERIFY(QFile(path).size() > 0);
        QVERIFY(ownerOnly(path));

        // An existing file readable by others is tightened; a missing one is left missing.
        const QString accounts = dir.filePath("accounts.json");
        QVERIFY(GlobalSettings::restrictToOwner(accounts, false));
        QVERIFY(!QFile::exists(accounts));
        QFile file(accounts);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ReadOther | QFileDevice::ReadGroup));
        QVERIFY(GlobalSettings::restrictToOwner(accounts, false));
        QVERIFY(ownerOnly(accounts));
    }
};

QTEST_MAIN(GlobalSettingsTest)
#include "tst_GlobalSettings.moc"
