/*
 * Declares the one object through which the rest of the program reaches settings, network access,
 * lists, windows and launches. Code that knows the class goes through the APPLICATION macro, while
 * other code can use the two service interfaces it implements. Accessors hand out copies,
 * references, shared pointers or plain pointers into the members below, and a plain pointer is
 * good no longer than the object it points to. QApplication has to stay the first base class,
 * because Qt's moc requires the QObject base to come first.
 */
#pragma once

#include <QApplication>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <map>
#include <memory>
#include <optional>

#include "ApplicationServices.h"
#include "BaseInstance.h"
#include "BaseProfilerFactory.h"
#include "LaunchController.h"
#include "MinecraftAccount.h"
#include "MinecraftTarget.h"
#include "ShellServices.h"
#include "StartupOptions.h"

// Forward declarations are enough for types named here only behind pointers or references or in
// signatures. A source file that calls into one of them has to include its header itself.
class AccountList;
class GenericPageProvider;
class HttpMetaCache;
class QIcon;
class GameInstanceFactory;
class MinecraftInstanceInfo;
class IconList;
class InstanceList;
class PackInstallers;
class FlameAPIProjectLookup;
class InstanceWindow;
class JavaInstallList;
class LauncherLog;
class LocalPeer;
class LogModel;
class MCEditTool;
class MainWindow;
class PixmapCache;
class QFile;
class QNetworkAccessManager;
class SetupWizard;
class SettingsObject;
class SavePathRegistry;
class TarvelExternalUpdater;
class ThemeManager;
class TranslationsModel;
class ViewLogWindow;
namespace Meta {
class Index;
}

// The cast is unchecked: it holds only while the application object really is an Application, and
// it yields null before one exists. In a program built around a plain QApplication, using the
// result would be undefined behaviour.
#define APPLICATION (static_cast<Application*>(QCoreApplication::instance()))

// The program itself: runs the whole start-up in its constructor, owns every shared service
// for the run, shows the windows, starts and stops launches and decides when to quit.
class Application : public QApplication, public Tarvel::ApplicationServices, public Tarvel::ShellServices {
    Q_OBJECT
public:
    enum Status { StartingUp = 0, Failed = 1, Succeeded = 2, Initialized = 3 };

    // argc is taken by reference because Qt goes on using it and argv for as long as the
    // application object lives, so both must outlive it.
    Application(int& argc, char** argv);
    // Has to be defined in a source file that sees the full service classes. A unique_ptr cannot
    // delete a type that is only forward-declared, so a destructor defaulted in this header would
    // not compile.
    ~Application() override;

    // A constructor cannot return a result, so the outcome of start-up is read here, after
    // construction and before the event loop is entered.
    Status status() const { return m_status; }
    int capabilities() const override { return m_capabilities; }

    // Shared services.
    std::shared_ptr<SettingsObject> settings() const override { return m_settings; }
    // m_network keeps ownership, so callers must not delete the pointer, and it is null until that
    // member is filled. The same goes for the other accessors that return get().
    QNetworkAccessManager* network() override { return m_network.get(); }
    // Shares ownership: a caller that stores the result keeps the cache alive, even past the end
    // of the application object.
    std::shared_ptr<HttpMetaCache> metacache() override { return m_metacache; }
    QString getUserAgent() const override;
    std::shared_ptr<GenericPageProvider> globalSettingsPages() const { return m_globalSettingsProvider; }
    IconList* icons() const { return m_icons.get(); }
    ThemeManager* themeManager() const override { return m_themeManager.get(); }
    // The same object as icons(), offered under the interface's name. instanceList() and
    // instances() form such a pair too, as do launcherLogModel() and logModel().
    IconList* iconList() const override { return m_icons.get(); }
    InstanceList* instances() const { return m_instances; }
    AccountList* accounts() const { return m_accounts; }
    TranslationsModel* translations() const { return m_translations.get(); }
    const std::map<QString, BaseProfilerFactoryPtr>& profilers() const { return m_profilers; }
    MCEditTool* mcedit() const { return m_mcedit.get(); }
    LogModel* logModel() const { return m_logModel; }
    Meta::Index* metadataIndex() override;
    MainWindow* mainWindow() const { return m_mainWindow; }

    QString rootPath() const { return m_rootPath; }
    QString dataRoot() const { return m_dataPath; }
    bool isPortable() const { return m_portable; }
    const StartupOptions& startupOptions() const { return m_options; }
    QDateTime startTime() const { return m_startTime; }

    QString getMSAClientID() const;
    QString getFlameAPIKey() const override;
    QString getJarPath(const QString& jarFile) const override;
    QString javaPath() const override;
    JavaInstallList* javalist() override;
    bool updaterEnabled() const override;
    ExternalUpdater* updater() const override;
    void updateProxySettings(const QString& proxyTypeStr, const QString& addr, int port, const QString& user, const QString& password);
    void detectPlatformCapabilities();
    QString detectedGlfwLibrary() const override { return m_detectedGlfwLibrary; }
    QString detectedOpenalLibrary() const override { return m_detectedOpenalLibrary; }
    QByteArray instanceIconPng(const QString& iconKey, int size) override;
    InstanceIconStore* instanceIcons() override;
    // The icon drawn on a transparent square of size x size pixels, as PNG; empty for a null icon.
    static QByteArray iconToPng(const QIcon& icon, int size);

    static QUrl normalizeImportUrl(const QString& argument);
    void showFatalErrorMessage(const QString& title, const QString& content);

    MainWindow* showMainWindow();
    void showInstanceWindow(std::shared_ptr<BaseInstance> instance, const QString& page = {}) override;
    void showLogWindow() override;
    // Has three outcomes: no value is different from false. Putting the result straight into an if
    // tests only whether there is a value, so a game window known to be hidden would count as
    // shown.
    std::optional<bool> isGameWindowShown(qint64 pid) override;
    void ShowGlobalSettings(QWidget* parent, const QString& open_page = {}) override;
    BasePageProvider* globalSettingsPageProvider() const override;
    // The address of a member, so it is never null and stays the same for the whole life of the
    // application object.
    Tarvel::ShellEvents* shellEvents() override { return &m_shellEvents; }
    InstanceList* instanceList() const override { return m_instances; }
    QIcon instanceIcon(const QString& iconKey) const override;
    LogColors logColors() const override;
    LogModel* launcherLogModel() const override { return m_logModel; }
    QString launcherLogFile() const override;
    LaunchInteraction* launchInteraction() override;

    void ensureInstancesLoaded();

    // Counts the launches in progress; the launcher log window registers itself here.
    unsigned runningInstances() const { return m_runningInstances; }
    void setLogWindow(ViewLogWindow* window);

Q_SIGNALS:
    void updateAllowedChanged(bool status);
    void globalSettingsAboutToOpen();
    void globalSettingsApplied();
    void instanceLaunchStarted(LaunchController* controller);

public Q_SLOTS:
    // Default arguments follow the type the call is made through, not the object. A call through
    // the base interface takes the defaults declared there, so both lists have to agree.
    bool launch(std::shared_ptr<BaseInstance> instance,
                LaunchMode mode = LaunchMode::Normal,
                MinecraftTargetPtr targetToJoin = nullptr,
                MinecraftAccountPtr accountToUse = nullptr,
                const QString& offlineName = QString()) override;
    bool kill(std::shared_ptr<BaseInstance> instance) override;
    bool tarvelConfirmMultiLaunch(std::shared_ptr<BaseInstance> instance);
    void closeCurrentWindow();
    // Only remembers the id and starts nothing; a second call replaces the first.
    void setInstanceToPlayAfterSetup(const QString& instanceId) override { m_instanceToPlayAfterSetup = instanceId; }

private Q_SLOTS:
    void on_windowClose();
    // Takes the bytes that ApplicationMessage::serialize() writes. ApplicationMessage::parse()
    // throws on malformed input, and an exception must not leave a slot that Qt calls, so it has
    // to be caught inside.
    void messageReceived(const QByteArray& message);
    void controllerFinished();
    void setupWizardFinished(int status);

protected:
    // Events not handled here must be passed on to QApplication::event(), or Qt's own application
    // handling is lost.
    bool event(QEvent* event) override;

private:
    // Holds plain pointers, so dropping an entry deletes neither the window nor the controllers.
    struct InstanceXtras {
        InstanceWindow* window = nullptr;
        QList<LaunchController*> controllers;
    };

    bool chooseAndEnterDataFolder(const QString& dirOption);
    void handOverToRunningCopy();
    // A launch that another copy handed over cannot start: the reason, in a box of this copy.
    void showHandedOverLaunchError(const QString& reason);
    bool openLauncherLog();
    void offerDataMigration();
    void logBuildAndPaths();
    void writeLiveCheckFile();
    void loadGlobalSettings();
    void createServices();
    bool handleUpdaterMarkers();
    void checkTmpNoExec();
    void installEventFilters();
    void performMainStartupAction();
    bool createSetupWizard();
    void updateLaunchPriority();
    void minimizeMainWindowForGame(LaunchController* controller);
    void restoreMainWindowAfterGames();

    Status m_status = StartingUp;
    int m_capabilities = 0;
    QDateTime m_startTime;

    StartupOptions m_options;
    QString m_rootPath;
    QString m_dataPath;
    bool m_portable = false;
    QString m_applicationId;
    // Only needed for the start-up report.
    QString m_startWorkingDirectory;
    QString m_dataFolderLabel;

    LocalPeer* m_peer = nullptr;
    // Members are destroyed in reverse order of declaration once the destructor's body has run.
    // Being declared early, the log outlives the services below unless that body resets it, so
    // moving it down would change what can still be logged at exit.
    std::unique_ptr<LauncherLog> m_log;
    LogModel* m_logModel = nullptr;

    std::unique_ptr<SavePathRegistry> m_savePaths;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<TarvelExternalUpdater> m_updater;
    // A plain pointer, as are m_instances and m_logModel: destroying the members does not delete
    // what it points to.
    AccountList* m_accounts = nullptr;
    std::shared_ptr<HttpMetaCache> m_metacache;
    std::unique_ptr<Meta::Index> m_metadataIndex;
    std::unique_ptr<JavaInstallList> m_javalist;
    std::shared_ptr<SettingsObject> m_settings;
    InstanceList* m_instances = nullptr;
    std::unique_ptr<IconList> m_icons;
    std::unique_ptr<GameInstanceFactory> m_instanceFactory;
    std::unique_ptr<PackInstallers> m_packInstallers;
    std::unique_ptr<FlameAPIProjectLookup> m_flameLookup;
    std::unique_ptr<MinecraftInstanceInfo> m_instanceInfo;
    std::unique_ptr<TranslationsModel> m_translations;
    std::shared_ptr<GenericPageProvider> m_globalSettingsProvider;
    std::unique_ptr<MCEditTool> m_mcedit;
    std::unique_ptr<ThemeManager> m_themeManager;
    std::map<QString, BaseProfilerFactoryPtr> m_profilers;
    PixmapCache* m_pixmapCache = nullptr;

    // Not recursive: a method that holds it must not call another that locks it, or the thread
    // waits for itself forever.
    QMutex m_extrasMutex;
    // Indexing with an unknown key through operator[] inserts an entry with a null window and no
    // controllers; use find() or value() for a mere lookup.
    QMap<QString, InstanceXtras> m_instanceExtras;
    QSet<QString> m_awaitingMultiLaunchAnswer;
    // Launches whose game process has not started yet; the priority stays normal meanwhile.
    QSet<LaunchController*> m_launchesBeforeGame;
    // Launches whose task has ended while the launch still shows or asks something about the end.
    QSet<LaunchController*> m_launchTasksEnded;

    // Unsigned, like m_runningInstances: one decrement too many at 0 wraps to 4294967295 with 32
    // bits instead of -1, so increments and decrements must pair up exactly.
    unsigned m_openWindows = 0;
    unsigned m_runningInstances = 0;
    bool m_minimizedForGame = false;
    // Unlike a QPointer, this does not turn null by itself when the window is deleted; it has to
    // be reset by hand.
    MainWindow* m_mainWindow = nullptr;
    ViewLogWindow* m_logWindow = nullptr;
    SetupWizard* m_setupWizard = nullptr;

    Tarvel::ShellEvents m_shellEvents;
    std::unique_ptr<LaunchInteraction> m_launchInteraction;
    // The exit code of the last launch that ended while no main window was open; none once the
    // main window has been shown.
    std::optional<int> m_windowlessLaunchExitCode;
    bool m_instancesLoaded = false;
    bool m_platformDetected = false;
    QString m_detectedGlfwLibrary;
    QString m_detectedOpenalLibrary;
    QString m_instanceToPlayAfterSetup;
    // Commands other copies handed over while the setup wizard was still open.
    QList<QByteArray> m_messagesAfterStartup;
};
