#include "Application.h"

#include <sys/statvfs.h>
#include <unistd.h>
#include <QBuffer>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QCryptographicHash>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QLibrary>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QPainter>
#include <QProcessEnvironment>
#include <QScreen>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTimer>
#include <cstdio>

#include "AccountList.h"
#include "ApplicationMessage.h"
#include "AuthEndpoints.h"
#include "BuildConfig.h"
#include "DataFolder.h"
#include "DataMigration.h"
#include "Exception.h"
#include "FileSystem.h"
#include "GameInstanceFactory.h"
#include "GenericProfilerFactory.h"
#include "GlobalSettings.h"
#include "HttpMetaCache.h"
#include "Index.h"
#include "InstanceList.h"
#include "InstanceStaging.h"
#include "JProfilerFactory.h"
#include "JVisualVMFactory.h"
#include "JavaInstallList.h"
#include "LaunchMenuBuilder.h"
#include "LauncherLog.h"
#include "LibraryUtils.h"
#include "LocalPeer.h"
#include "LogModel.h"
#include "MCEditTool.h"
#include "MinecraftInstanceInfo.h"
#include "PackInstallers.h"
#include "PasteUpload.h"
#include "ProcessPriority.h"
#include "SavePathRegistry.h"
#include "StartupArguments.h"
#include "UiLaunchInteraction.h"
#include "UpdaterHandover.h"
#include "WmPing.h"
#include "WmPingFilter.h"
#include "dialogs/InterruptedUpdates.h"
#include "dialogs/MessageBoxUserPrompt.h"
#include "dialogs/NetworkJobFailedDialog.h"
#include "dialogs/ProgressDialog.h"
#include "flame/FlameAPIProjectLookup.h"
#include "icons/IconList.h"
#include "icons/PixmapCache.h"
#include "instancewindow/InstanceWindow.h"
#include "instancewindow/ViewLogWindow.h"
#include "mainwindow/MainWindow.h"
#include "modpacks/PackInstallQuestionBoxes.h"
#include "pages/GenericPageProvider.h"
#include "pages/PageDialog.h"
#include "pages/global/AccountListPage.h"
#include "pages/global/AppearancePage.h"
#include "pages/global/GlobalSettingsPages.h"
#include "pages/global/JavaPage.h"
#include "pages/global/LanguagePage.h"
#include "pages/global/LauncherPage.h"
#include "pages/global/MinecraftPage.h"
#include "settings/INISettingsObject.h"
#include "settings/Setting.h"
#include "setupwizard/AutoJavaWizardPage.h"
#include "setupwizard/FirstInstanceWizardPage.h"
#include "setupwizard/JavaWizardPage.h"
#include "setupwizard/LanguageWizardPage.h"
#include "setupwizard/LoginWizardPage.h"
#include "setupwizard/PasteWizardPage.h"
#include "setupwizard/SetupWizard.h"
#include "setupwizard/ThemeWizardPage.h"
#include "shortcuts/ShortcutUtils.h"
#include "themes/ThemeManager.h"
#include "translations/TranslationsModel.h"
#include "updater/TarvelExternalUpdater.h"
#include "widgets/ToolTipFilter.h"
#include "widgets/WindowCenterFilter.h"

namespace {

void writeToStandardError(const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

// GameMode's client library is optional: it is looked up at run time and counts only when
// its status query works.
bool gameModeAvailable()
{
    for (const char* name : {"libgamemode.so.0", "libgamemode.so"}) {
        QLibrary library(QString::fromLatin1(name));
        if (!library.load())
            continue;
        using QueryStatus = int (*)();
        const auto queryStatus = reinterpret_cast<QueryStatus>(library.resolve("real_gamemode_query_status"));
        const bool hasEntryPoints = queryStatus && library.resolve("real_gamemode_request_start") &&
                                    library.resolve("real_gamemode_request_end") && library.resolve("real_gamemode_error_string");
        if (!hasEntryPoints)
            continue;
        return queryStatus() >= 0;
    }
    return false;
}

bool tmpIsMountedNoExec()
{
    struct statvfs info {};
    if (statvfs("/tmp", &info) != 0)
        return false;
    return (info.f_flag & ST_NOEXEC) != 0;
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    LauncherLog::setColouredConsole(isatty(fileno(stdout)) == 1);

    setOrganizationName(BuildConfig.name);
    setApplicationName(BuildConfig.name);
    setOrganizationDomain(BuildConfig.organisationDomain);
    setApplicationDisplayName(QStringLiteral("%1 %2").arg(BuildConfig.displayName, BuildConfig.printableVersionString()));
    setApplicationVersion(BuildConfig.printableVersionString() + '\n' + BuildConfig.gitCommit);
    setDesktopFileName(BuildConfig.applicationId);
    m_startTime = QDateTime::currentDateTime();
    m_savePaths = std::make_unique<SavePathRegistry>();
    SavePathRegistry::install(m_savePaths.get());

    // Only the window and launch bookkeeping decides when to quit.
    setQuitOnLastWindowClosed(false);
    setQuitLockEnabled(false);

    m_startWorkingDirectory = QDir::currentPath();
    QCommandLineParser parser;
    StartupArguments::declareOptions(parser);
    parser.process(arguments());
    m_options = StartupArguments::readOptions(parser);
    if (!StartupArguments::combinationAllowed(m_options)) {
        writeToStandardError(QStringLiteral("--server, --profile and --offline can only be used in combination with --launch!\n"));
        m_status = Failed;
        return;
    }

    if (!chooseAndEnterDataFolder(parser.value("dir")))
        return;

    m_applicationId = DataFolder::applicationId(QDir::currentPath());
    {
        // Without a usable lock file the channel would mistake us for a second copy.
        const QString lockPath = LocalPeer::lockFilePath(m_applicationId);
        // Opened as the channel opens it, owner-only: a file others may read lets them block every start.
        LockedFile lockProbe(lockPath);
        if (!lockProbe.open(QIODevice::ReadWrite)) {
            showFatalErrorMessage(QStringLiteral("The launcher could not check for a running copy."),
                                  QStringLiteral("The launcher could not open its lock file - %1.\n\nMake sure the temporary "
                                                 "folder is writable.\n(%2)\n\nThe launcher cannot continue until you fix this problem.")
                                      .arg(lockProbe.errorString(), lockPath));
            return;
        }
    }
    m_peer = new LocalPeer(this, m_applicationId);
    connect(m_peer, &LocalPeer::messageReceived, this, &Application::messageReceived);
    if (m_peer->isClient()) {
        handOverToRunningCopy();
        return;
    }

    if (!openLauncherLog())
        return;

    offerDataMigration();

    logBuildAndPaths();
    if (m_options.alive)
        writeLiveCheckFile();

    loadGlobalSettings();
    createServices();

    if (!handleUpdaterMarkers()) {
        QMetaObject::invokeMethod(
            this, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
        return;
    }
    checkTmpNoExec();
    installEventFilters();

    if (!createSetupWizard()) {
        m_themeManager->applyCurrentlySelectedTheme(true);
        performMainStartupAction();
    }
}

bool Application::chooseAndEnterDataFolder(const QString& dirOption)
{
    m_rootPath = DataFolder::rootFolderOf(applicationDirPath());
    DataFolder::Inputs inputs;
    inputs.dirOption = dirOption;
    inputs.environment = QProcessEnvironment::systemEnvironment();
    inputs.rootFolder = m_rootPath;
    inputs.standardDataLocation = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const DataFolder::Choice choice = DataFolder::choose(inputs);
    m_dataFolderLabel = choice.label;
    m_portable = choice.portable;

    if (!FS::ensureFolderPathExists(choice.path)) {
        showFatalErrorMessage(QStringLiteral("The launcher data folder could not be created."),
                              QStringLiteral("The launcher data folder could not be created.\n\nMake sure you have the right "
                                             "permissions to the launcher data folder and any folder needed to access it.\n(%1)\n\n"
                                             "The launcher cannot continue until you fix this problem.")
                                  .arg(choice.path));
        return false;
    }
    if (!QDir::setCurrent(choice.path)) {
        showFatalErrorMessage(QStringLiteral("The launcher data folder could not be opened."),
                              QStringLiteral("The launcher data folder could not be opened.\n\nMake sure you have the right "
                                             "permissions to the launcher data folder.\n(%1)\n\n"
                                             "The launcher cannot continue until you fix this problem.")
                                  .arg(choice.path));
        return false;
    }
    m_dataPath = choice.path;
    // Shortcuts are started by the desktop, without this option or variable: they name the folder.
    if (!dirOption.isEmpty() || !inputs.environment.value(DataFolder::environmentVariable()).isEmpty())
        ShortcutUtils::platform().dataFolder = choice.path;
    return true;
}

void Application::handOverToRunningCopy()
{
    QList<ApplicationMessage> messages;
    if (m_options.launchId.isEmpty()) {
        messages.append({QStringLiteral("activate"), {}});
        for (const QUrl& url : std::as_const(m_options.importUrls))
            messages.append({QStringLiteral("import"), {{QStringLiteral("url"), url.toString()}}});
    } else {
        ApplicationMessage launch{QStringLiteral("launch"), {{QStringLiteral("id"), m_options.launchId}}};
        if (!m_options.server.isEmpty())
            launch.args.insert(QStringLiteral("server"), m_options.server);
        else if (!m_options.world.isEmpty())
            launch.args.insert(QStringLiteral("world"), m_options.world);
        if (!m_options.profile.isEmpty())
            launch.args.insert(QStringLiteral("profile"), m_options.profile);
        if (m_options.offline) {
            launch.args.insert(QStringLiteral("offline_enabled"), QStringLiteral("true"));
            launch.args.insert(QStringLiteral("offline_name"), m_options.offlineName);
        }
        messages.append(launch);
    }

    bool acknowledged = false;
    for (const ApplicationMessage& message : std::as_const(messages))
        acknowledged = m_peer->sendMessage(message.serialize(), 2000);
    if (acknowledged) {
        m_status = Succeeded;
        return;
    }
    writeToStandardError(QStringLiteral("Unable to redirect command to already running instance\n"));
    m_status = Failed;
}

bool Application::openLauncherLog()
{
    LauncherLog::rotate(m_dataPath);
    m_log = std::make_unique<LauncherLog>(m_dataPath);
    QString error;
    if (!m_log->open(&error)) {
        showFatalErrorMessage(QStringLiteral("The launcher data folder is not writable!"),
                              QStringLiteral("The launcher couldn't create a log file - %1.\n\nMake sure you have write permissions "
                                             "to the data folder.\n(%2)\n\nThe launcher cannot continue until you fix this problem.")
                                  .arg(error, m_dataPath));
        return false;
    }
    m_log->install(nullptr);
    m_logModel = new LogModel(this);
    m_log->install(m_logModel);
    const bool persistentLocation = m_dataFolderLabel == QStringLiteral("Persistent data path");
    m_log->applyRules(m_rootPath, persistentLocation && !m_portable);
    qInfo() << "<> Log initialized.";
    return true;
}

void Application::logBuildAndPaths()
{
    qInfo().noquote() << BuildConfig.displayName + QStringLiteral(", ") +
                             QString(BuildConfig.copyright).replace('\n', QStringLiteral(", "));
    qInfo() << "Version                    :" << BuildConfig.printableVersionString();
    qInfo() << "Platform                   :" << BuildConfig.buildPlatform;
    qInfo() << "Git commit                 :" << BuildConfig.gitCommit;
    qInfo() << "Git refspec                :" << BuildConfig.gitRefspec;
    qInfo() << "Compiled for               :"
            << QStringLiteral("%1 %2 %3").arg(BuildConfig.systemName, BuildConfig.systemVersion, BuildConfig.systemProcessor);
    qInfo() << "Compiled by                :"
            << (BuildConfig.compilerVersion.isEmpty()
                    ? BuildConfig.compilerName
                    : QStringLiteral("%1 - %2").arg(BuildConfig.compilerName, BuildConfig.compilerVersion));
    qInfo() << "Build Artifact             :" << BuildConfig.buildArtifact;
    qInfo() << "Updates Enabled            :" << (updaterEnabled() ? "Yes" : "No");
    qInfo() << "Work dir before adjustment :" << m_startWorkingDirectory;
    qInfo() << "Work dir after adjustment  :" << QDir::currentPath();
    qInfo() << "Adjusted by                :" << m_dataFolderLabel;
    qInfo() << "Binary path                :" << applicationDirPath();
    qInfo() << "Application root path      :" << m_rootPath;
    if (!m_options.launchId.isEmpty()) {
        qInfo() << "ID of instance to launch   :" << m_options.launchId;
        if (!m_options.server.isEmpty())
            qInfo() << "Address of server to join  :" << m_options.server;
        else if (!m_options.world.isEmpty())
            qInfo() << "Name of the world to join  :" << m_options.world;
    }
    qInfo() << "<> Paths set.";
}

void Application::writeLiveCheckFile()
{
    QFile file(StartupArguments::liveCheckFileName());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning() << "Could not open" << file.fileName() << "for writing:" << file.errorString();
        return;
    }
    const QByteArray id = m_applicationId.toUtf8();
    if (file.write(id) != id.size()) {
        qWarning() << "Could not write into" << file.fileName() << "error:" << file.errorString();
        file.remove();
        return;
    }
    file.close();
}

void Application::loadGlobalSettings()
{
    const QString settingsFile = BuildConfig.configFileName;
    // A fresh data folder takes over the settings file of an older launcher found in it.
    m_settings =
        std::make_shared<INISettingsObject>(QStringList{settingsFile, QStringLiteral("trelwick.cfg"), QStringLiteral("quorvik.cfg")});
    // The file holds proxy passwords and service tokens. Later saves keep the permissions
    // of the file they replace, so it is enough to create it owner-only.
    if (!GlobalSettings::restrictToOwner(settingsFile, true))
        qWarning() << "Could not make" << settingsFile << "private to its owner";
    GlobalSettings::registerAll(*m_settings, GlobalSettings::currentMachine(), m_logModel);
    AuthEndpoints::registerSettings(*m_settings);
    Tarvel::setServices(this);
    Tarvel::setShellServices(this);
    connect(this, &Application::globalSettingsAboutToOpen, &m_shellEvents, &Tarvel::ShellEvents::globalSettingsAboutToOpen);
    connect(this, &Application::globalSettingsApplied, &m_shellEvents, &Tarvel::ShellEvents::globalSettingsApplied);
    connect(this, &Application::instanceLaunchStarted, &m_shellEvents, &Tarvel::ShellEvents::instanceLaunchStarted);
    connect(this, &Application::updateAllowedChanged, &m_shellEvents, &Tarvel::ShellEvents::updateAllowedChanged);
    NetworkJobFailedDialog::installAsRetryPrompt();
    MessageBoxUserPrompt::installForProgram();
    PackInstallQuestionBoxes::installForProgram();

    m_globalSettingsProvider = GlobalSettingsPages::create();

    m_pixmapCache = new PixmapCache(this);
    qInfo() << "<> Settings loaded.";
}

void Application::createServices()
{
    m_network = std::make_unique<QNetworkAccessManager>();
    updateProxySettings(m_settings->get("ProxyType").toString(), m_settings->get("ProxyAddr").toString(),
                        m_settings->get("ProxyPort").value<quint16>(), m_settings->get("ProxyUser").toString(),
                        m_settings->get("ProxyPass").toString());
    qInfo() << "<> Network done.";

    m_icons = std::make_unique<IconList>(
        QStringList{QStringLiteral(":/icons/quorvik/32x32/instances/"), QStringLiteral(":/icons/quorvik/50x50/instances/"),
                    QStringLiteral(":/icons/quorvik/128x128/instances/"), QStringLiteral(":/icons/quorvik/scalable/instances/")},
        m_settings->get("IconsDir").toString());
    connect(m_settings->getSetting("IconsDir").get(), &Setting::SettingChanged, m_icons.get(), &IconList::SettingChanged);
    ShortcutUtils::platform().icons = m_icons.get();
    qInfo() << "<> Instance icons initialized.";

    m_themeManager = std::make_unique<ThemeManager>();
    qInfo() << "<> Themes initialized.";

    const QString instanceFolder = m_settings->get("InstanceDir").toString();
    qInfo() << "Instance path              :" << instanceFolder;
    if (FS::checkProblemticPathJava(QDir(instanceFolder)))
        qWarning() << "Your instance path contains '!' and this is known to cause java problems!";
    // Instance folders load as game instances from here on.
    m_instanceFactory = std::make_unique<GameInstanceFactory>();
    InstanceFactory::install(m_instanceFactory.get());
    m_instanceInfo = std::make_unique<MinecraftInstanceInfo>();
    GameInstanceInfo::install(m_instanceInfo.get());
    m_instances = new InstanceList(m_settings, instanceFolder, this);
    connect(m_settings->getSetting("InstanceDir").get(), &Setting::SettingChanged, m_instances, &InstanceList::on_InstFolderChanged);
    connect(m_instances, &InstanceList::interruptedUpdatesNeedRepair, this, [this](const QStringList& texts, const QStringList& records) {
        tellOfInterruptedUpdates(m_instances->instanceDir(), texts, records);
    });
    m_packInstallers = std::make_unique<PackInstallers>(m_instances);
    ModpackInstallers::install(m_packInstallers.get());
    // Files installed with CurseForge data (install links among them) get their metadata through it.
    m_flameLookup = std::make_unique<FlameAPIProjectLookup>();
    FlameProjectLookup::install(m_flameLookup.get());

    qInfo() << "Loading accounts...";
    const QString accountsFile = QStringLiteral("accounts.json");
    // It holds sign-in tokens: an existing file readable by others is tightened.
    if (!GlobalSettings::restrictToOwner(accountsFile, false))
        qWarning() << "Could not make" << accountsFile << "private to its owner";
    m_accounts = new AccountList(this);
    m_accounts->setListFilePath(accountsFile, true);
    m_accounts->loadList();
    qInfo() << "<> Accounts loaded.";

    m_metacache = std::make_shared<HttpMetaCache>(QStringLiteral("metacache"));
    // The data folder is the working directory by now.
    m_metacache->addLauncherBases(QDir::currentPath());
    qInfo() << "<> Cache initialized.";

    m_translations = std::make_unique<TranslationsModel>(QStringLiteral("translations"));
    TranslationsModel::setApplication(m_translations.get());
    m_translations->downloadIndex();
    qInfo() << "Your language is" << m_translations->selectedLanguage();
    qInfo() << "<> Translations loaded.";

    m_profilers.emplace(QStringLiteral("jprofiler"), std::make_shared<JProfilerFactory>());
    m_profilers.emplace(QStringLiteral("jvisualvm"), std::make_shared<JVisualVMFactory>());
    m_profilers.emplace(QStringLiteral("generic"), std::make_shared<GenericProfilerFactory>());
    for (const auto& [name, factory] : m_profilers)
        factory->registerSettings(m_settings);
    LaunchMenuBuilder::install([this] { return LaunchMenuBuilder::profilersOf(m_profilers); });

    m_mcedit = std::make_unique<MCEditTool>(m_settings);

    connect(
        this, &QCoreApplication::aboutToQuit, this,
        [this] {
            if (m_instances) {
                for (int row = 0; row < m_instances->rowCount(); ++row) {
                    if (auto instance = m_instances->at(row))
                        instance->saveNow();
                }
            }
            if (m_log)
                m_log->closeFile();
            // Pool jobs still asking the pixmap cache must not wait for a loop that has ended.
            if (m_pixmapCache)
                m_pixmapCache->shutdown();
        },
        Qt::DirectConnection);

    m_capabilities &= ~(SupportsMSA | SupportsFlame);
    if (!getMSAClientID().isEmpty())
        m_capabilities |= SupportsMSA;
    if (!getFlameAPIKey().isEmpty())
        m_capabilities |= SupportsFlame;
}

void Application::offerDataMigration()
{
    DataMigration::Prompts prompts = DataMigration::messageBoxes();
    prompts.runTask = [](Task* task) { return ProgressDialog().execWithTask(task) != 0; };
    DataMigration(std::move(prompts)).offerFromOlderLaunchers(m_dataPath);
}

bool Application::handleUpdaterMarkers()
{
    return UpdaterHandover(m_dataPath, UpdaterHandover::messageBoxes()).run();
}

void Application::checkTmpNoExec()
{
    if (m_settings->get("JvmArgs").toString().contains(QStringLiteral("java.io.tmpdir")))
        return;
    if (!tmpIsMountedNoExec())
        return;
    auto* box = new QMessageBox(QMessageBox::Information, tr("Incompatible system configuration"),
                                tr("Your /tmp directory is currently mounted with the 'noexec' flag enabled.\n"
                                   "Some versions of Minecraft may not launch.\n\n"
                                   "You may solve this issue by remounting /tmp as 'exec' or setting the java.io.tmpdir JVM "
                                   "argument to a writeable directory in a filesystem where the 'exec' flag is set (e.g., "
                                   "/home/user/.local/tmp)\n"),
                                QMessageBox::Ok);
    box->setDefaultButton(QMessageBox::Ok);
    box->setMinimumWidth(460);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void Application::installEventFilters()
{
    installEventFilter(new WindowCenterFilter());
    installEventFilter(new WmPingFilter());
    if (qEnvironmentVariable("XDG_CURRENT_DESKTOP") == QStringLiteral("gamescope"))
        installEventFilter(new ToolTipFilter());
}

Application::~Application()
{
    if (Tarvel::services() == this)
        Tarvel::setServices(nullptr);
    if (Tarvel::shellServices() == this)
        Tarvel::setShellServices(nullptr);

    if (m_log)
        m_log->uninstall();
    delete m_logModel;
    m_logModel = nullptr;
    m_log.reset();

    {
        // Destroying a listed controller must not call back into a half-torn application.
        const auto extras = std::exchange(m_instanceExtras, {});
        for (const InstanceXtras& entry : extras) {
            for (LaunchController* controller : entry.controllers) {
                controller->disconnect(this);
                delete controller;
            }
        }
    }
    m_launchesBeforeGame.clear();

    LaunchMenuBuilder::uninstall();
    m_profilers.clear();
    m_themeManager.reset();
    m_mcedit.reset();
    m_globalSettingsProvider.reset();
    m_translations.reset();
    ShortcutUtils::platform().icons = nullptr;
    m_icons.reset();
    FlameProjectLookup::install(nullptr);
    m_flameLookup.reset();
    ModpackInstallers::install(nullptr);
    m_packInstallers.reset();
    delete m_instances;
    m_instances = nullptr;
    InstanceFactory::install(nullptr);
    m_instanceFactory.reset();
    GameInstanceInfo::install(nullptr);
    m_instanceInfo.reset();
    m_settings.reset();
    m_metadataIndex.reset();
    if (m_metacache)
        m_metacache->SaveNow();
    m_metacache.reset();
    delete m_accounts;
    m_accounts = nullptr;
    m_updater.reset();
    m_network.reset();
    SavePathRegistry::install(nullptr);
    m_savePaths.reset();
    delete m_setupWizard;
    delete m_mainWindow;
}

InstanceIconStore* Application::instanceIcons()
{
    return m_icons.get();
}

QByteArray Application::instanceIconPng(const QString& iconKey, int size)
{
    if (!m_icons)
        return {};
    return iconToPng(m_icons->getIcon(iconKey), size);
}

LaunchInteraction* Application::launchInteraction()
{
    // Also without a main window: a launch from the command line or a desktop shortcut asks
    // through dialogs of its own.
    if (!m_launchInteraction)
        m_launchInteraction = std::make_unique<UiLaunchInteraction>();
    return m_launchInteraction.get();
}

QIcon Application::instanceIcon(const QString& iconKey) const
{
    return m_icons ? m_icons->getIcon(iconKey) : QIcon();
}

LogColors Application::logColors() const
{
    return m_themeManager ? m_themeManager->getLogColors() : LogColors();
}

QString Application::launcherLogFile() const
{
    return m_log ? m_log->filePath() : QString();
}

QByteArray Application::iconToPng(const QIcon& icon, int size)
{
    if (icon.isNull() || size <= 0)
        return {};
    // An icon only drawn smaller than asked is scaled up: the game expects exactly this size.
    const QImage drawn = icon.pixmap(QSize(size, size)).toImage();
    if (drawn.isNull())
        return {};
    QImage square(size, size, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    {
        const QImage fitted =
            drawn.size() == square.size() ? drawn : drawn.scaled(square.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter painter(&square);
        painter.drawImage((size - fitted.width()) / 2, (size - fitted.height()) / 2, fitted);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!square.save(&buffer, "PNG"))
        return {};
    return png;
}

QString Application::getMSAClientID() const
{
    const QString override = m_settings ? m_settings->get("MSAClientIDOverride").toString() : QString();
    return override.isEmpty() ? BuildConfig.msaClientId : override;
}

QString Application::getFlameAPIKey() const
{
    const QString override = m_settings ? m_settings->get("FlameKeyOverride").toString() : QString();
    return override.isEmpty() ? BuildConfig.flameApiKey : override;
}

QString Application::getUserAgent() const
{
    const QString override = m_settings ? m_settings->get("UserAgentOverride").toString() : QString();
    if (override.isEmpty())
        return BuildConfig.userAgent;
    return QString(override).replace(QStringLiteral("$LAUNCHER_VER"), BuildConfig.printableVersionString(), Qt::CaseSensitive);
}

QString Application::getJarPath(const QString& jarFile) const
{
    const QString executableFolder = applicationDirPath();
    const QStringList folders = {
        FS::PathCombine(m_rootPath, QStringLiteral("share"), BuildConfig.name),
        FS::PathCombine(m_rootPath, QStringLiteral("jars")),
        FS::PathCombine(executableFolder, QStringLiteral("jars")),
        FS::PathCombine(executableFolder, QStringLiteral(".."), QStringLiteral("jars")),
    };
    for (const QString& folder : folders) {
        const QString candidate = FS::PathCombine(folder, jarFile);
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return {};
}

QString Application::javaPath() const
{
    return m_settings->get("JavaDir").toString();
}

JavaInstallList* Application::javalist()
{
    if (!m_javalist)
        m_javalist = std::make_unique<JavaInstallList>();
    return m_javalist.get();
}

Meta::Index* Application::metadataIndex()
{
    if (!m_metadataIndex)
        m_metadataIndex = std::make_unique<Meta::Index>();
    return m_metadataIndex.get();
}

ExternalUpdater* Application::updater() const
{
    return m_updater.get();
}

bool Application::updaterEnabled() const
{
    if (!BuildConfig.updaterSupported)
        return false;
    return QFileInfo(FS::PathCombine(m_rootPath, QStringLiteral("bin/%1_updater").arg(BuildConfig.binaryName))).isFile();
}

void Application::updateProxySettings(const QString& proxyTypeStr,
                                      const QString& addr,
                                      int port,
                                      const QString& user,
                                      const QString& password)
{
    if (proxyTypeStr == QStringLiteral("SOCKS5")) {
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::Socks5Proxy, addr, port, user, password));
    } else if (proxyTypeStr == QStringLiteral("HTTP")) {
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, addr, port, user, password));
    } else if (proxyTypeStr == QStringLiteral("None")) {
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    } else {
        QNetworkProxyFactory::setUseSystemConfiguration(true);
    }

    qDebug() << "Detecting proxy settings...";
    const QNetworkProxy proxy = QNetworkProxy::applicationProxy();
    if (m_network)
        m_network->setProxy(proxy);

    QString prefix;
    switch (proxy.type()) {
        case QNetworkProxy::NoProxy:
            qDebug() << "Using no proxy is an option!";
            return;
        case QNetworkProxy::DefaultProxy:
            prefix = QStringLiteral("Default proxy: ");
            break;
        case QNetworkProxy::Socks5Proxy:
            prefix = QStringLiteral("Socks5 proxy: ");
            break;
        case QNetworkProxy::HttpProxy:
            prefix = QStringLiteral("HTTP proxy: ");
            break;
        case QNetworkProxy::HttpCachingProxy:
            prefix = QStringLiteral("HTTP caching: ");
            break;
        case QNetworkProxy::FtpCachingProxy:
            prefix = QStringLiteral("FTP caching: ");
            break;
        default:
            prefix = QStringLiteral("DERP proxy: ");
            break;
    }
    qDebug().noquote() << prefix + QStringLiteral("%1:%2").arg(proxy.hostName()).arg(proxy.port());
}

void Application::detectPlatformCapabilities()
{
    if (m_platformDetected)
        return;
    m_platformDetected = true;
    if (gameModeAvailable())
        m_capabilities |= SupportsGameMode;
    if (!LibraryUtils::findMangoHud().isEmpty())
        m_capabilities |= SupportsMangoHud;
    m_detectedGlfwLibrary = LibraryUtils::find(BuildConfig.glfwLibraryName);
    m_detectedOpenalLibrary = LibraryUtils::find(BuildConfig.openalLibraryName);
    qDebug() << "Detected native libraries:" << m_detectedGlfwLibrary << m_detectedOpenalLibrary;
}

QUrl Application::normalizeImportUrl(const QString& argument)
{
    return StartupArguments::normalizeImportUrl(argument);
}

void Application::showFatalErrorMessage(const QString& title, const QString& content)
{
    m_status = Failed;
    // Also on the console: a headless start has nobody to read the box.
    writeToStandardError(title + '\n' + content + '\n');
    QMessageBox box(QMessageBox::Critical, title, content, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);  // it may carry paths, names and server answers
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

void Application::showLogWindow()
{
    if (m_logWindow) {
        m_logWindow->setWindowState(m_logWindow->windowState() & ~Qt::WindowMinimized);
        m_logWindow->raise();
        m_logWindow->activateWindow();
        return;
    }
    auto* window = new ViewLogWindow();
    setLogWindow(window);
    window->show();
}

std::optional<bool> Application::isGameWindowShown(qint64 pid)
{
    _XDisplay* display = WmPing::qtDisplay();
    if (!display || pid <= 0)
        return std::nullopt;
    return WmPing::hasProcessWindow(display, pid);
}

void Application::setLogWindow(ViewLogWindow* window)
{
    if (m_logWindow == window)
        return;
    m_logWindow = window;
    if (window) {
        ++m_openWindows;
        connect(window, &ViewLogWindow::isClosing, this, &Application::on_windowClose);
    }
}

// ---------------------------------------------------------------------------------------
// Windows, file-open events and quitting

MainWindow* Application::showMainWindow()
{
    if (m_mainWindow) {
        m_mainWindow->setWindowState(m_mainWindow->windowState() & ~Qt::WindowMinimized);
        m_mainWindow->raise();
        m_mainWindow->activateWindow();
        return m_mainWindow;
    }

    m_mainWindow = new MainWindow();
    // From here on the run is the main window's: closing it ends the program well.
    m_windowlessLaunchExitCode.reset();
    m_mainWindow->restoreState(QByteArray::fromBase64(m_settings->get("MainWindowState").toByteArray()));
    m_mainWindow->restoreGeometry(QByteArray::fromBase64(m_settings->get("MainWindowGeometry").toByteArray()));
    if (!(m_mainWindow->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        QScreen* screen = screenAt(QCursor::pos());
        if (!screen)
            screen = primaryScreen();
        if (screen) {
            const QRect available = screen->availableGeometry();
            m_mainWindow->resize(qMin(m_mainWindow->width(), available.width()), qMin(m_mainWindow->height(), available.height()));
            QRect frame = m_mainWindow->frameGeometry();
            frame.moveCenter(available.center());
            m_mainWindow->move(frame.topLeft());
        }
    }
    m_mainWindow->show();
    QTimer::singleShot(0, this, [] { qInfo() << "<> First frame (event loop reached)."; });

    const QDir instanceFolder(m_settings->get("InstanceDir").toString());
    const QString instancePath = instanceFolder.absolutePath();
    if (FS::checkProblemticPathJava(instanceFolder)) {
        QMessageBox box(QMessageBox::Warning, BuildConfig.displayName,
                        tr("Your instance folder contains '!' and this is known to cause Java problems!"), QMessageBox::Ok, m_mainWindow);
        box.setInformativeText(tr("You have now two options: <br/> - change the instance folder in the settings <br/> - move this "
                                  "installation of %1 to a different folder")
                                   .arg(BuildConfig.displayName));
        box.setDefaultButton(QMessageBox::Ok);
        box.exec();
    }
    const QString temporaryFolder = QDir::tempPath();
    QString temporaryProblem;
    if (instancePath.contains(QStringLiteral("Rar$"), Qt::CaseInsensitive))
        temporaryProblem = tr("Your instance folder contains 'Rar$' - that means you haven't extracted the launcher archive!");
    else if (instancePath.startsWith(temporaryFolder) || instancePath.contains(QStringLiteral("/TempState/")))
        temporaryProblem = tr("Your instance folder is in a temporary folder: '%1'!").arg(temporaryFolder);
    if (!temporaryProblem.isEmpty()) {
        QMessageBox box(QMessageBox::Warning, BuildConfig.displayName, temporaryProblem, QMessageBox::Ok, m_mainWindow);
        box.setInformativeText(
            tr("This is a problem: <br/> - The launcher will likely be deleted without warning by the operating "
               "system <br/> - close the launcher now and extract it to a real location, not a temporary folder"));
        box.setDefaultButton(QMessageBox::Ok);
        box.exec();
    }

    connect(m_mainWindow, &MainWindow::isClosing, this, &Application::on_windowClose);
    ++m_openWindows;
    return m_mainWindow;
}

void Application::showInstanceWindow(std::shared_ptr<BaseInstance> instance, const QString& page)
{
    if (!instance)
        return;
    // With a main window the instance's pages show in place there.
    if (m_mainWindow) {
        m_mainWindow->showInstanceScreen(instance, page);
        return;
    }
    QMutexLocker lock(&m_extrasMutex);
    InstanceXtras& extras = m_instanceExtras[instance->id()];
    InstanceWindow*& window = extras.window;
    if (window) {
        window->raise();
        window->activateWindow();
    } else {
        window = new InstanceWindow(instance);
        ++m_openWindows;
        connect(window, &InstanceWindow::isClosing, this, &Application::on_windowClose);
        window->show();
    }
    if (!page.isEmpty())
        window->selectPage(page);
    for (LaunchController* controller : std::as_const(extras.controllers))
        controller->setParentWidget(window);
}

void Application::on_windowClose()
{
    if (m_openWindows > 0)
        --m_openWindows;
    QObject* closing = sender();
    if (auto* instanceWindow = qobject_cast<InstanceWindow*>(closing)) {
        QMutexLocker lock(&m_extrasMutex);
        const QString id = instanceWindow->instance()->id();
        auto entry = m_instanceExtras.find(id);
        if (entry != m_instanceExtras.end()) {
            entry->window = nullptr;
            if (entry->controllers.isEmpty()) {
                m_instanceExtras.erase(entry);
            } else {
                for (LaunchController* controller : std::as_const(entry->controllers))
                    controller->setParentWidget(m_mainWindow);
            }
        }
        instanceWindow->deleteLater();
    }
    if (qobject_cast<MainWindow*>(closing) && closing == m_mainWindow) {
        m_mainWindow->deleteLater();
        m_mainWindow = nullptr;
    }
    if (qobject_cast<ViewLogWindow*>(closing) && closing == m_logWindow)
        m_logWindow = nullptr;
    if (m_openWindows == 0 && m_runningInstances == 0) {
        // A run started only to launch ends with the launch's verdict, also when the console
        // that a failed launch opened is closed after it.
        const int code = m_windowlessLaunchExitCode.value_or(0);
        if (m_windowlessLaunchExitCode)
            m_status = code == 0 ? Succeeded : Failed;
        exit(code);
    }
}

void Application::closeCurrentWindow()
{
    if (QWidget* window = focusWidget() ? focusWidget()->window() : nullptr)
        window->close();
}

bool Application::event(QEvent* event)
{
    if (event->type() == QEvent::FileOpen) {
        if (!m_mainWindow)
            showMainWindow();
        const auto* openEvent = static_cast<QFileOpenEvent*>(event);
        m_mainWindow->processURLs({openEvent->url()});
    }
    return QApplication::event(event);
}

BasePageProvider* Application::globalSettingsPageProvider() const
{
    return m_globalSettingsProvider.get();
}

void Application::ShowGlobalSettings(QWidget* parent, const QString& open_page)
{
    if (!m_globalSettingsProvider)
        return;
    if (m_mainWindow) {
        m_mainWindow->showSettingsScreen(open_page);
        return;
    }
    Q_EMIT globalSettingsAboutToOpen();
    m_settings->suspendSave();
    {
        PageDialog dialog(m_globalSettingsProvider.get(), open_page, parent);
        connect(&dialog, &PageDialog::applied, this, &Application::globalSettingsApplied);
        dialog.exec();
    }
    m_settings->resumeSave();
}

// ---------------------------------------------------------------------------------------
// Launch and kill

bool Application::launch(std::shared_ptr<BaseInstance> instance,
                         LaunchMode mode,
                         MinecraftTargetPtr targetToJoin,
                         MinecraftAccountPtr accountToUse,
                         const QString& offlineName)
{
    if (!instance)
        return false;
    detectPlatformCapabilities();

    const QString id = instance->id();
    bool hasControllers = false;
    bool pending = false;
    {
        QMutexLocker lock(&m_extrasMutex);
        const auto entry = m_instanceExtras.constFind(id);
        hasControllers = entry != m_instanceExtras.constEnd() && !entry->controllers.isEmpty();
        pending = m_awaitingMultiLaunchAnswer.contains(id);
    }
    const bool running = instance->isRunning() || hasControllers;

    if (running && !pending && !instance->hasVersionBroken()) {
        if (!m_settings->get("AllowMultiLaunch").toBool()) {
            showInstanceWindow(instance, QStringLiteral("console"));
            return true;
        }
        {
            QMutexLocker lock(&m_extrasMutex);
            m_awaitingMultiLaunchAnswer.insert(id);
        }
        const bool confirmed = tarvelConfirmMultiLaunch(instance);
        {
            QMutexLocker lock(&m_extrasMutex);
            m_awaitingMultiLaunchAnswer.remove(id);
        }
        if (!confirmed)
            return false;
    } else if (!instance->isUpdating() && !(instance->canLaunch() && !hasControllers)) {
        // One being updated goes on to the launch, which says why it does not start.
        if (running) {
            showInstanceWindow(instance, QStringLiteral("console"));
            return true;
        }
        if (!instance->canEdit())
            return false;
        showInstanceWindow(instance);
        return true;
    }

    QMutexLocker lock(&m_extrasMutex);
    InstanceXtras& extras = m_instanceExtras[id];
    // Nor are the instance's settings written while an update moves its files.
    if (extras.window && !instance->isUpdating() && !extras.window->applyAllPages())
        return false;

    auto* controller = new LaunchController();
    controller->setInstance(instance);
    controller->setLaunchMode(mode);
    const QString profilerName = instance->settings() ? instance->settings()->get("Profiler").toString() : QString();
    const auto profiler = m_profilers.find(profilerName);
    controller->setProfiler(profiler != m_profilers.end() ? profiler->second : nullptr);
    controller->setOfflineName(offlineName);
    controller->setAccountToUse(std::move(accountToUse));
    controller->setTargetToJoin(std::move(targetToJoin));
    if (extras.window)
        controller->setParentWidget(extras.window);
    else
        controller->setParentWidget(m_mainWindow);

    connect(controller, &LaunchController::finished, this, &Application::controllerFinished);
    connect(controller, &LaunchController::launchTaskEnded, this, [this, controller] {
        m_launchTasksEnded.insert(controller);
        restoreMainWindowAfterGames();
    });
    connect(controller, &LaunchController::gameProcessStarted, this, [this, controller] {
        minimizeMainWindowForGame(controller);
        // The game's windows would otherwise be marked as not responding while it loads.
        const LaunchTask::Ptr task = controller->launchTask();
        if (task && task->pid() > 0 && WmPing::qtDisplay())
            WmPing::watchGameWindows(controller, task->pid());
        m_launchesBeforeGame.remove(controller);
        updateLaunchPriority();
    });
    extras.controllers.append(controller);

    ++m_runningInstances;
    m_launchesBeforeGame.insert(controller);
    if (m_runningInstances == 1)
        Q_EMIT updateAllowedChanged(false);
    updateLaunchPriority();

    QMetaObject::invokeMethod(controller, &LaunchController::start, Qt::QueuedConnection);
    Q_EMIT instanceLaunchStarted(controller);
    return true;
}

void Application::updateLaunchPriority()
{
    // A game process inherits the priority of the launcher at the moment it is started, so
    // the launcher only steps back while no launch is still on its way to its game.
    ProcessPriority::setLowered(m_runningInstances > 0 && m_launchesBeforeGame.isEmpty());
}

void Application::minimizeMainWindowForGame(LaunchController* controller)
{
    if (!m_mainWindow || m_mainWindow->isMinimized())
        return;
    const auto instance = controller->instance();
    if (!instance || !instance->settings() || !instance->settings()->get("MinimizeOnGameStart").toBool())
        return;
    m_minimizedForGame = true;
    m_mainWindow->showMinimized();
}

void Application::restoreMainWindowAfterGames()
{
    // Back once no game is left: before a crashed game's console and Crash Assistant open, which
    // would otherwise wait behind the minimized window.
    if (!m_minimizedForGame || !m_mainWindow || unsigned(m_launchTasksEnded.size()) < m_runningInstances)
        return;
    m_minimizedForGame = false;
    m_mainWindow->setWindowState(m_mainWindow->windowState() & ~Qt::WindowMinimized);
    m_mainWindow->show();
}

bool Application::tarvelConfirmMultiLaunch(std::shared_ptr<BaseInstance> instance)
{
    if (!m_mainWindow)
        return true;
    if (m_settings->get("MultiLaunchWarningAck").toBool())
        return true;

    QMessageBox box(QMessageBox::Warning, tr("Instance already running"), tr("“%1” is already running.").arg(instance->name()),
                    QMessageBox::Yes | QMessageBox::No, m_mainWindow);
    box.setTextFormat(Qt::PlainText);  // the name may come from a pack
    box.setInformativeText(
        tr("Opening a second copy is only safe if each copy joins a server / LAN world or opens a DIFFERENT "
           "single-player world. Opening the SAME world in two copies will corrupt the save, and settings / "
           "server-list changes may be lost. Game logs will be interleaved.\n\nContinue?"));
    box.setDefaultButton(QMessageBox::No);
    auto* dontWarn = new QCheckBox(tr("Don't warn me again"), &box);
    box.setCheckBox(dontWarn);
    const int answer = box.exec();
    if (dontWarn->isChecked())
        m_settings->set("MultiLaunchWarningAck", true);
    return answer == QMessageBox::Yes;
}

bool Application::kill(std::shared_ptr<BaseInstance> instance)
{
    if (!instance)
        return false;
    if (instance->runningCount() <= 0) {
        qWarning() << "Attempted to kill instance" << instance->id() << ", which isn't running.";
        return false;
    }
    QList<LaunchController*> controllers;
    {
        QMutexLocker lock(&m_extrasMutex);
        const auto entry = m_instanceExtras.constFind(instance->id());
        if (entry != m_instanceExtras.constEnd())
            controllers = entry->controllers;
    }
    bool allAborted = true;
    for (LaunchController* controller : std::as_const(controllers)) {
        if (!controller->abort())
            allAborted = false;
    }
    return allAborted;
}

void Application::controllerFinished()
{
    auto* controller = qobject_cast<LaunchController*>(sender());
    if (!controller)
        return;
    const auto instance = controller->instance();
    const QString id = instance ? instance->id() : QString();
    const bool succeeded = controller->wasSuccessful();

    {
        QMutexLocker lock(&m_extrasMutex);
        auto entry = m_instanceExtras.find(id);
        if (entry != m_instanceExtras.end()) {
            if (succeeded && entry->controllers.size() <= 1 && entry->window && instance && instance->settings() &&
                instance->settings()->get("AutoCloseConsole").toBool())
                QMetaObject::invokeMethod(entry->window, &QWidget::close, Qt::QueuedConnection);
            if (entry->controllers.removeOne(controller)) {
                // We are inside the controller's own signal: it goes once the signal returns.
                controller->disconnect(this);
                controller->deleteLater();
            }
            if (entry->controllers.isEmpty() && !entry->window)
                m_instanceExtras.erase(entry);
        }
    }
    m_launchesBeforeGame.remove(controller);
    m_launchTasksEnded.remove(controller);
    if (!m_mainWindow)
        m_windowlessLaunchExitCode = succeeded ? 0 : 1;

    if (m_runningInstances > 0) {
        --m_runningInstances;
        if (m_runningInstances == 0) {
            Q_EMIT updateAllowedChanged(true);
            restoreMainWindowAfterGames();
        }
    } else {
        qCritical() << "Something went really wrong and we now have less than 0 running instances... WTF";
    }
    updateLaunchPriority();

    if (m_runningInstances == 0 && m_openWindows == 0) {
        m_status = succeeded ? Succeeded : Failed;
        exit(succeeded ? 0 : 1);
    }
}

// ---------------------------------------------------------------------------------------
// Commands from a second copy

void Application::messageReceived(const QByteArray& message)
{
    ApplicationMessage received;
    try {
        received = ApplicationMessage::parse(message);
    } catch (const Exception&) {
        // The exception has logged why; a broken message changes nothing.
        return;
    }
    const QString& command = received.command;
    const QHash<QString, QString>& args = received.args;

    if (m_status != Initialized) {
        const QString url = args.value(QStringLiteral("url"));
        const bool ownSchemeImport =
            command == QStringLiteral("import") && !url.isEmpty() && normalizeImportUrl(url).scheme() == BuildConfig.binaryName;
        if (!ownSchemeImport) {
            // A link's query may carry sign-in codes: the log gets it as the main window would log it.
            ApplicationMessage shown = received;
            if (!url.isEmpty())
                shown.args.insert(QStringLiteral("url"), QUrl(url, QUrl::TolerantMode).toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo));
            if (m_status != StartingUp) {
                qDebug() << "Received message" << shown.serialize() << "while shutting down. It will be ignored.";
                return;
            }
            // The later copy has ended already, taking our acknowledgement as done: the command
            // waits for the setup to finish rather than being lost.
            qDebug() << "Received message" << shown.serialize() << "while still initializing. It will be handled once ready.";
            m_messagesAfterStartup.append(message);
            return;
        }
    }

    if (command == QStringLiteral("activate")) {
        showMainWindow();
    } else if (command == QStringLiteral("import")) {
        const QString url = args.value(QStringLiteral("url"));
        if (url.isEmpty()) {
            qWarning() << "Received" << command << "message without a zip path/URL.";
            return;
        }
        if (!m_mainWindow)
            showMainWindow();
        m_mainWindow->processURLs({normalizeImportUrl(url)});
    } else if (command == QStringLiteral("launch")) {
        const QString id = args.value(QStringLiteral("id"));
        const QString server = args.value(QStringLiteral("server"));
        const QString world = args.value(QStringLiteral("world"));
        const QString profile = args.value(QStringLiteral("profile"));
        const bool offline = args.value(QStringLiteral("offline_enabled")) == QStringLiteral("true");
        const QString offlineName = args.value(QStringLiteral("offline_name"));
        if (id.isEmpty()) {
            qWarning() << "Launch command called without an instance ID...";
            return;
        }
        ensureInstancesLoaded();
        const auto instance = m_instances->getInstanceById(id);
        if (!instance) {
            qWarning() << "Launch command requires an valid instance ID. " << id << "resolves to nothing.";
            showHandedOverLaunchError(tr("No instance has the id %1.").arg(id));
            return;
        }
        MinecraftTargetPtr target;
        if (!server.isEmpty())
            target = std::make_shared<MinecraftTarget>(MinecraftTarget::parse(server, false));
        else if (!world.isEmpty())
            target = std::make_shared<MinecraftTarget>(MinecraftTarget::parse(world, true));
        MinecraftAccountPtr account;
        if (!profile.isEmpty()) {
            account = m_accounts->getAccountByProfileName(profile);
            if (!account) {
                qWarning() << "Launch command requires the specified profile to be valid. " << profile
                           << "does not resolve to any account.";
                showHandedOverLaunchError(tr("No account has the profile name %1.").arg(profile));
                return;
            }
        }
        launch(instance, offline ? LaunchMode::Offline : LaunchMode::Normal, target, account, offlineName);
    } else {
        qWarning() << "Received invalid message" << message;
    }
}

void Application::showHandedOverLaunchError(const QString& reason)
{
    // The copy that handed the launch over has ended already, and a shortcut's user reads no log:
    // the reason comes in a box here, once the hand-over's own work is done.
    QMetaObject::invokeMethod(
        this, [this, reason] { launchInteraction()->showLaunchError(reason, m_mainWindow); }, Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------
// Start-up action

void Application::ensureInstancesLoaded()
{
    if (m_instancesLoaded)
        return;
    m_instancesLoaded = true;
    qInfo() << "Loading Instances...";
    // An update that a kill or a power loss cut off is finished or undone before any instance is shown.
    QStringList records;
    const QStringList needRepair = InstanceStaging::recoverInterruptedCommits(m_instances->instanceDir(), &records);
    m_instances->loadList();
    qInfo() << "<> Instances loaded.";
    tellOfInterruptedUpdates(m_instances->instanceDir(), needRepair, records);
}

void Application::performMainStartupAction()
{
    m_status = Initialized;
    if (!m_messagesAfterStartup.isEmpty()) {
        // After the start-up action, whichever way it returns, with the main window in place.
        QMetaObject::invokeMethod(
            this,
            [this] {
                for (const QByteArray& message : std::exchange(m_messagesAfterStartup, {}))
                    messageReceived(message);
            },
            Qt::QueuedConnection);
    }
    QTimer::singleShot(50, this, [this] {
        ensureInstancesLoaded();
        detectPlatformCapabilities();
        m_accounts->fillQueue();
    });

    if (!m_options.launchId.isEmpty()) {
        ensureInstancesLoaded();
        if (const auto instance = m_instances->getInstanceById(m_options.launchId)) {
            qInfo() << "<> Instance" << m_options.launchId << "launching";
            MinecraftTargetPtr target;
            if (!m_options.server.isEmpty()) {
                target = std::make_shared<MinecraftTarget>(MinecraftTarget::parse(m_options.server, false));
                qInfo() << "   Launching with server" << m_options.server;
            } else if (!m_options.world.isEmpty()) {
                target = std::make_shared<MinecraftTarget>(MinecraftTarget::parse(m_options.world, true));
                qInfo() << "   Launching with world" << m_options.world;
            }
            MinecraftAccountPtr account;
            if (!m_options.profile.isEmpty()) {
                account = m_accounts->getAccountByProfileName(m_options.profile);
                if (!account) {
                    // Nothing would be shown and nothing would end the program: say why and stop.
                    qCritical() << "No account has the profile name" << m_options.profile << "; not launching" << m_options.launchId;
                    const QString reason = tr("No account has the profile name %1.").arg(m_options.profile);
                    writeToStandardError(reason + QLatin1Char('\n'));
                    if (m_openWindows == 0 && m_runningInstances == 0) {
                        // A desktop shortcut's user never sees the standard error: the reason comes in a
                        // box, once the event loop runs, and the run fails when it is closed.
                        QMetaObject::invokeMethod(
                            this,
                            [this, reason] {
                                launchInteraction()->showLaunchError(reason, nullptr);
                                m_status = Failed;
                                QCoreApplication::exit(1);
                            },
                            Qt::QueuedConnection);
                    }
                    return;
                }
                qInfo() << "   Launching with account" << m_options.profile;
            }
            launch(instance, m_options.offline ? LaunchMode::Offline : LaunchMode::Normal, target, account, m_options.offlineName);
            if (!m_options.showWindow)
                return;
        }
    }

    if (!m_options.showInstanceId.isEmpty()) {
        ensureInstancesLoaded();
        if (const auto instance = m_instances->getInstanceById(m_options.showInstanceId)) {
            qInfo() << "<> Showing window of instance " << m_options.showInstanceId;
            showInstanceWindow(instance);
            return;
        }
    }

    if (!m_mainWindow) {
        showMainWindow();
        qInfo() << "<> Main window shown.";
    }

    if (!m_instanceToPlayAfterSetup.isEmpty()) {
        const auto instance = m_instances->getInstanceById(m_instanceToPlayAfterSetup);
        const QString id = std::exchange(m_instanceToPlayAfterSetup, {});
        if (instance && instance->canLaunch()) {
            qInfo() << "<> Launching first-run instance" << id;
            launch(instance, LaunchMode::Normal, nullptr, nullptr, QString());
        }
    }

    if (updaterEnabled()) {
        qInfo() << "Initializing updater";
        m_updater = std::make_unique<TarvelExternalUpdater>(m_mainWindow, m_rootPath, m_dataPath);
        qInfo() << "<> Updater started.";
        m_updater->setBetaAllowed(m_settings->get("UpdateChannel").toString() == QStringLiteral("beta"));
    }

    InstanceStaging::clearStagingFolder(m_settings->get("InstanceDir").toString());

    if (!m_options.importUrls.isEmpty()) {
        // As the main window logs each of them: a query may carry sign-in codes.
        QStringList shown;
        for (const QUrl& url : std::as_const(m_options.importUrls))
            shown << url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
        qInfo() << "<> Importing from url:" << shown;
        m_mainWindow->processURLs(m_options.importUrls);
    }
}

void Application::setupWizardFinished(int status)
{
    qDebug() << "Wizard result =" << status;
    performMainStartupAction();
}

bool Application::createSetupWizard()
{
    const auto& s = *m_settings;
    bool javaPageNeeded = false;
    bool autoJavaPageNeeded = false;
    auto autoJavaCheck = [&] {
        autoJavaPageNeeded = !s.get("AutomaticJavaDownload").toBool() && !s.get("AutomaticJavaSwitch").toBool() &&
                             !s.get("UserAskedAboutAutomaticJavaDownload").toBool();
    };
    const bool javaDownloads = BuildConfig.javaDownloaderEnabled;
    if (s.get("ManageJavaAutomatically").toBool() || (javaDownloads && s.get("AutomaticJavaDownload").toBool()) ||
        s.get("IgnoreJavaWizard").toBool()) {
        if (javaDownloads)
            autoJavaCheck();
    } else {
        const QString hostName = QSysInfo::machineHostName();
        if (hostName != s.get("LastHostname").toString()) {
            m_settings->set("LastHostname", hostName);
            javaPageNeeded = true;
        } else if (FS::ResolveExecutable(s.get("JavaPath").toString()).isEmpty()) {
            javaPageNeeded = true;
        } else if (javaDownloads) {
            autoJavaCheck();
        }
    }

    const bool languagePageNeeded = s.get("Language").toString().isEmpty();
    const bool pastePageNeeded = !s.get("PastebinURL").toString().isEmpty();
    const QString widgetTheme = s.get("ApplicationTheme").toString();
    const QString iconTheme = s.get("IconTheme").toString();
    const bool widgetThemeValid = !widgetTheme.isEmpty() && m_themeManager->isValidApplicationTheme(widgetTheme);
    const bool iconThemeValid = !iconTheme.isEmpty() && m_themeManager->isValidIconTheme(iconTheme);
    const bool themePageNeeded = !widgetThemeValid || !iconThemeValid;
    const bool loginPageNeeded = m_accounts->rowCount() == 0 && (m_capabilities & SupportsMSA) != 0;

    if (languagePageNeeded || javaPageNeeded || pastePageNeeded || themePageNeeded) {
        ensureInstancesLoaded();
        if (!iconThemeValid)
            m_settings->set("IconTheme", QStringLiteral("flat"));
    } else if (!loginPageNeeded && !autoJavaPageNeeded) {
        return false;
    } else {
        ensureInstancesLoaded();
    }
    if (!widgetThemeValid)
        m_settings->set("ApplicationTheme", QStringLiteral("tarvel"));
    m_themeManager->applyCurrentlySelectedTheme(true);

    m_setupWizard = new SetupWizard();
    if (languagePageNeeded)
        m_setupWizard->addPage(new LanguageWizardPage([this] { m_translations->downloadIndex(); }, m_setupWizard));
    if (javaPageNeeded)
        m_setupWizard->addPage(new JavaWizardPage(m_setupWizard));
    else if (autoJavaPageNeeded)
        m_setupWizard->addPage(new AutoJavaWizardPage(m_setupWizard));
    if (pastePageNeeded)
        m_setupWizard->addPage(new PasteWizardPage(PasteUpload::PasteTypes.at(PasteUpload::FileUpload).defaultBase, m_setupWizard));
    if (themePageNeeded)
        m_setupWizard->addPage(new ThemeWizardPage(m_setupWizard));
    if (loginPageNeeded)
        m_setupWizard->addPage(new LoginWizardPage(m_setupWizard));
    if (m_instances->rowCount() == 0)
        m_setupWizard->addPage(new FirstInstanceWizardPage(m_setupWizard));

    connect(m_setupWizard, &QDialog::finished, this, &Application::setupWizardFinished);
    m_setupWizard->show();
    return true;
}
