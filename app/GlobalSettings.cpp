#include "GlobalSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStandardPaths>
#include <QUrl>

#include "BuildConfig.h"
#include "HardwareInfo.h"
#include "LogModel.h"
#include "PasteUpload.h"
#include "settings/SettingsObject.h"

namespace GlobalSettings {

namespace {

constexpr int kDefaultConsoleMaxLines = 100000;

QString consoleFontFamily()
{
    QFont font(QStringLiteral("Monospace"));
    font.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    font.setFixedPitch(true);
    const QString family = QFontInfo(font).family();
    qDebug().nospace() << "Detected default console font: " << family
                       << ", substitutions: " << QFont::substitutes(QStringLiteral("Monospace")).join(',');
    return family;
}

void configureLogModel(SettingsObject& settings, LogModel* model)
{
    if (!model)
        return;
    const int maxLines = consoleMaxLines(settings);
    model->setMaxLines(maxLines);
    model->setStopOnOverflow(settings.get("ConsoleOverflowStop").toBool());
    model->setOverflowMessage(
        QCoreApplication::translate("Application", "Cannot display this log since the log length surpassed %1 lines.").arg(maxLines));
}

// Only web addresses are usable as overrides; anything else is dropped.
void dropUnlessWebUrl(SettingsObject& settings, const QString& key)
{
    const QString value = settings.get(key).toString();
    if (value.isEmpty())
        return;
    const QUrl url(value);
    if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https"))
        settings.reset(key);
}

void migratePasteService(SettingsObject& settings, const QString& firstServiceBase)
{
    const QString oldUrl = settings.get("PastebinURL").toString();
    if (!oldUrl.isEmpty() && oldUrl != firstServiceBase) {
        settings.set("PastebinType", 0);
        settings.set("PastebinCustomAPIBase", oldUrl);
        settings.reset("PastebinURL");
    }
    bool isNumber = false;
    const int type = settings.get("PastebinType").toInt(&isNumber);
    if (!isNumber || type < 0 || type > 3) {
        settings.reset("PastebinType");
        settings.reset("PastebinCustomAPIBase");
    }
}

void migrateCurseForgeKey(SettingsObject& settings)
{
    const QString oldKey = settings.get("CFKeyOverride").toString();
    if (oldKey.isEmpty())
        return;
    settings.set("FlameKeyOverride", oldKey);
    settings.reset("CFKeyOverride");
}

}  // namespace

Machine currentMachine()
{
    Machine machine;
    machine.totalMemoryMiB = HardwareInfo::totalRamMiB();
    machine.consoleFontFamily = consoleFontFamily();
    machine.downloadsFolder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    machine.firstPasteServiceBase = PasteUpload::PasteTypes.at(PasteUpload::FileUpload).defaultBase;
    return machine;
}

int defaultMaxMemory(uint64_t totalMemoryMiB)
{
    // Without a memory figure the rule would give 0, which no game can start with.
    if (totalMemoryMiB == 0)
        return 4096;
    if (totalMemoryMiB < 6144)
        return static_cast<int>(static_cast<double>(totalMemoryMiB) / 1.5);
    return 4096;
}

int consoleMaxLines(SettingsObject& settings)
{
    bool isNumber = false;
    const int lines = settings.get("ConsoleMaxLines").toInt(&isNumber);
    if (isNumber)
        return lines;
    qWarning() << "ConsoleMaxLines has nonsensical value, defaulting to" << kDefaultConsoleMaxLines;
    return kDefaultConsoleMaxLines;
}

bool restrictToOwner(const QString& path, bool createWhenMissing)
{
    QFile file(path);
    if (!file.exists()) {
        if (!createWhenMissing)
            return true;
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.close();
    }
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void registerAll(SettingsObject& s, const Machine& machine, LogModel* logModel)
{
    const QString empty;
    const QString site = BuildConfig.websiteUrl.endsWith('/') ? BuildConfig.websiteUrl : BuildConfig.websiteUrl + '/';

    s.registerSetting("IconTheme", QStringLiteral("flat"));
    s.registerSetting("ApplicationTheme", QStringLiteral("tarvel"));
    s.registerSetting("BackgroundCat", QStringLiteral("pemble"));
    s.registerSetting("AccentColor", QStringLiteral("#7c3aed"));
    s.registerSetting("RoundedWindowCorners", true);
    s.registerSetting("AdsEnabled", false);
    s.registerSetting("AdEndpointUrl", QString(site + QStringLiteral("ads/ads.json")));
    s.registerSetting("AdHouseHtml", empty);
    s.registerSetting("AdWebViewEnabled", false);
    s.registerSetting("AdBannerPageUrl", QString(site + QStringLiteral("ads/banner")));
    s.registerSetting("UpdateManifestUrl", BuildConfig.updateManifestUrl);
    s.registerSetting("UpdateCheckOnStartup", true);
    s.registerSetting("UpdateSkipVersion", empty);
    s.registerSetting("AutoSelectAccount", true);
    s.registerSetting("SupportURL", QStringLiteral("https://liberapay.com/kelvareth/donate"));
    s.registerSetting("AnimatedUIEnabled", true);
    s.registerSetting("CompactMainToolbar", true);
    s.registerSetting("HomePlayButton", true);
    s.registerSetting("ReopenLastInstance", true);
    s.registerSetting("ModUpdateCheckMode", QStringLiteral("startup"));
    s.registerSetting("LastModUpdateCheck", empty);
    s.registerSetting("UpdateChannel", QStringLiteral("stable"));
    s.registerSetting("LastUsedGroupForNewInstance", empty);
    s.registerSetting("MenuBarInsteadOfToolBar", false);

    s.registerSetting("NumberOfConcurrentTasks", 10);
    s.registerSetting("NumberOfConcurrentDownloads", 6);
    s.registerSetting("NumberOfManualRetries", 1);
    s.registerSetting("RequestTimeout", 60);

    s.registerSetting("ConsoleFont", machine.consoleFontFamily);
    s.registerSetting("ConsoleFontSize", 11);
    s.registerSetting("ConsoleMaxLines", kDefaultConsoleMaxLines);
    s.registerSetting("ConsoleOverflowStop", true);
    configureLogModel(s, logModel);

    s.registerSetting("InstanceDir", QStringLiteral("instances"));
    s.registerSetting({"CentralModsDir", "ModsDir"}, QStringLiteral("mods"));
    s.registerSetting("IconsDir", QStringLiteral("icons"));
    s.registerSetting("DownloadsDir", machine.downloadsFolder);
    s.registerSetting("DownloadsDirWatchRecursive", false);
    s.registerSetting("MoveModsFromDownloadsDir", false);
    s.registerSetting("SkinsDir", QStringLiteral("skins"));
    s.registerSetting("JavaDir", QStringLiteral("java"));
    s.registerSetting("JsonEditor", empty);
    s.registerSetting("Language", empty);
    s.registerSetting("UseSystemLocale", false);

    s.registerSetting("ShowConsole", false);
    s.registerSetting("AutoCloseConsole", false);
    s.registerSetting("ShowConsoleOnError", true);
    s.registerSetting("LogPrePostOutput", true);
    s.registerSetting("AllowMultiLaunch", false);
    s.registerSetting("MultiLaunchWarningAck", false);
    s.registerSetting("BundleTarvelOverlay", true);
    s.registerSetting("BundleOptiFine", true);

    s.registerSetting({"LaunchMaximized", "MCWindowMaximize"}, false);
    s.registerSetting({"MinecraftWinWidth", "MCWindowWidth"}, 854);
    s.registerSetting({"MinecraftWinHeight", "MCWindowHeight"}, 480);

    s.registerSetting("ProxyType", QStringLiteral("None"));
    s.registerSetting({"ProxyAddr", "ProxyHostName"}, QStringLiteral("127.0.0.1"));
    s.registerSetting("ProxyPort", 8080);
    s.registerSetting({"ProxyUser", "ProxyUsername"}, empty);
    s.registerSetting({"ProxyPass", "ProxyPassword"}, empty);

    s.registerSetting({"MinMemAlloc", "MinMemoryAlloc"}, 512);
    s.registerSetting({"MaxMemAlloc", "MaxMemoryAlloc"}, defaultMaxMemory(machine.totalMemoryMiB));
    s.registerSetting("PermGen", 128);
    s.registerSetting("LowMemWarning", true);
    s.registerSetting("AutomaticMemory", false);

    s.registerSetting("JavaPath", empty);
    s.registerSetting("JavaSignature", empty);
    s.registerSetting("JavaArchitecture", empty);
    s.registerSetting("JavaRealArchitecture", empty);
    s.registerSetting("JavaVersion", empty);
    s.registerSetting("JavaVendor", empty);
    s.registerSetting("LastHostname", empty);
    s.registerSetting("JvmArgs", empty);
    s.registerSetting("JvmArgsGcPreset", QStringLiteral("none"));
    s.registerSetting("IgnoreJavaCompatibility", false);
    s.registerSetting("IgnoreJavaWizard", false);
    // A user who picked a Java runtime keeps automatic management off until asking for it.
    const bool noJavaChosen = s.get("JavaPath").toString().isEmpty();
    s.registerSetting("AutomaticJavaSwitch", noJavaChosen);
    s.registerSetting("AutomaticJavaDownload", noJavaChosen);
    s.registerSetting("UserAskedAboutAutomaticJavaDownload", false);
    s.registerSetting("ManageJavaAutomatically", noJavaChosen);
    s.registerSetting("CrashAssistantEnabled", true);
    s.registerSetting("InstanceListCompactView", false);

    s.registerSetting("OnlineFixes", false);
    s.registerSetting("UseNativeOpenAL", false);
    s.registerSetting("CustomOpenALPath", empty);
    s.registerSetting("UseNativeGLFW", false);
    s.registerSetting("CustomGLFWPath", empty);
    s.registerSetting("EnableFeralGamemode", false);
    s.registerSetting("EnableMangoHud", false);
    s.registerSetting("UseDiscreteGpu", false);
    s.registerSetting("UseZink", false);

    s.registerSetting("ShowGameTime", true);
    s.registerSetting("ShowGlobalGameTime", true);
    s.registerSetting("RecordGameTime", true);
    s.registerSetting("ShowGameTimeWithoutDays", false);

    s.registerSetting("ModMetadataDisabled", false);
    s.registerSetting("ModDependenciesDisabled", false);
    s.registerSetting("SkipModpackUpdatePrompt", false);
    s.registerSetting("ShowModIncompat", false);
    s.registerSetting("DownloadGameFilesDuringInstanceCreation", true);
    s.registerSetting("CreationDefaultLoader", QStringLiteral("net.minecraftforge"));
    s.registerSetting("CreationDefaultVersionChannel", QStringLiteral("release"));
    s.registerSetting("LastOfflinePlayerName", empty);

    s.registerSetting("WrapperCommand", empty);
    s.registerSetting({"PreLaunchCommand", "PreLaunchCmd"}, empty);
    s.registerSetting({"PostExitCommand", "PostExitCmd"}, empty);

    s.registerSetting("TheCat", false);
    s.registerSetting("CatOpacity", 100);
    s.registerSetting("CatFit", QStringLiteral("fit"));
    s.registerSetting("InstSortMode", QStringLiteral("Name"));
    s.registerSetting("InstRenamingMode", QStringLiteral("AskEverytime"));
    s.registerSetting("SelectedInstance", empty);

    for (const char* key :
         {"MainWindowState", "MainWindowGeometry", "ConsoleWindowState", "ConsoleWindowGeometry", "SettingsGeometry", "PagedGeometry",
          "NewInstanceGeometry", "UpdateDialogGeometry", "NewsGeometry", "ModDownloadGeometry", "RPDownloadGeometry", "TPDownloadGeometry",
          "ShaderDownloadGeometry", "DataPackDownloadGeometry", "WorldManagementGeometry"})
        s.registerSetting(QString::fromLatin1(key), empty);

    s.registerSetting("PastebinURL", empty);
    s.registerSetting("PastebinType", 3);
    s.registerSetting("PastebinCustomAPIBase", empty);
    migratePasteService(s, machine.firstPasteServiceBase);

    s.registerSetting("MetaURLOverride", empty);
    dropUnlessWebUrl(s, "MetaURLOverride");
    s.registerSetting({"ResourceURLOverride", "ResourceURL"}, empty);
    dropUnlessWebUrl(s, "ResourceURLOverride");
    s.registerSetting("LegacyFMLLibsURLOverride", empty);
    dropUnlessWebUrl(s, "LegacyFMLLibsURLOverride");
    s.registerSetting("MetaRefreshOnLaunch", true);

    s.registerSetting("CloseAfterLaunch", false);
    s.registerSetting("QuitAfterGameStop", false);
    s.registerSetting("MinimizeOnGameStart", true);
    s.registerSetting("Env", QStringLiteral("{}"));

    s.registerSetting("MSAClientIDOverride", empty);
    s.registerSetting("CFKeyOverride", empty);
    s.registerSetting("FlameKeyOverride", empty);
    migrateCurseForgeKey(s);
    s.registerSetting("FallbackMRBlockedMods", true);
    s.registerSetting("ModrinthToken", empty);
    s.registerSetting("UserAgentOverride", empty);
    s.registerSetting("FTBAppInstancesPath", empty);
    s.registerSetting("TechnicClientID", empty);
}

}  // namespace GlobalSettings
