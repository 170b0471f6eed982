#pragma once

#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QModelIndex>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <memory>

#include "BaseInstance.h"
#include "LaunchNotice.h"
#include "Task.h"
#include "pages/PageContainer.h"

class BasePageProvider;
class KonamiCode;
class LaunchController;
class PageContainer;
class QFrame;
class QDialog;
class QLabel;
class QMenu;
class QTimer;
namespace ModPlatform {
struct IndexedVersion;
}
class SkinManageDialog;
class QToolButton;
class Setting;
class TarvelHomePage;
class QStackedWidget;
class QVariant;

namespace Ui {
class MainWindow;
}

// Recognises the fixed ten-key sequence typed in the instance list.
class KonamiCode : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Feeds one key; a wrong key starts the count again.
    void input(int key);
    int progress() const { return m_progress; }
    static const QList<int>& sequence();

Q_SIGNALS:
    void triggered();

private:
    int m_progress = 0;
};

// Asks before an operation that may break instances sharing files with this one; true when
// it may go on. The verb completes the warning's sentence ("Deleting", "Renaming").
bool checkLinkedInstances(const QString& id, QWidget* parent, const QString& verb);

// The launcher's one main window: the tool bar, the menus and the home page with the
// instance list; every instance action acts on the selected instance.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // The kind of page container shown in place over the home page.
    enum class EmbeddedScreen { None = 0, Settings = 1, Instance = 2 };

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    void processURLs(const QList<QUrl>& urls);

    // Shows the provider's pages in place; the instance is the one the Instance screen is for.
    void pushPages(BasePageProvider* provider,
                   const QString& pageId,
                   EmbeddedScreen screen,
                   const BaseInstance::Ptr& instance,
                   const QString& title);
    // Leaves the page container; false when one of its pages refuses to close.
    bool popPages();
    void embedDialogEnter(QDialog* dialog);
    void embedDialogLeave(QDialog* dialog);
    // Runs the task under a modal progress dialog; its outcome is reported without blocking.
    void runModalTask(Task* task);
    // The global settings screen, and one instance's pages, in place.
    void showSettingsScreen(const QString& pageId);
    void showInstanceScreen(const BaseInstance::Ptr& instance, const QString& pageId);
    // Opens the new-instance dialog in place, on its import page when a URL or file is given.
    void addInstance(const QString& url = QString(), const QMap<QString, QString>& extraInfo = {});
    void saveInstanceAsTemplate();
    // The tool bar's context menu, without the switch that would hide the title bar.
    QMenu* createPopupMenu() override;
    // The sidebar's context menu for a position in the list (the caller runs and deletes it).
    QMenu* createInstanceContextMenu(const QPoint& position);
    // The mod update flow for one game instance.
    void openModUpdateDialogFor(BaseInstance* instance);

    PageContainer* currentContainer() const { return m_currentContainer; }
    EmbeddedScreen currentScreen() const { return m_currentScreen; }
    QDialog* embeddedDialog() const { return m_embeddedDialog; }
    PageContainer* warmContainer() const { return m_warmContainer; }
    QStackedWidget* screenStack() const { return m_screenStack; }
    QToolButton* updateBadge() const { return m_updateBadge; }
    QString latestVersion() const { return m_latestVersion; }
    bool modUpdateCheckRunning() const { return m_modUpdateTask && m_modUpdateTask->isRunning(); }
    QString updateUrl() const { return m_updateUrl; }

    TarvelHomePage* homePage() const { return m_homePage; }
    QFrame* adWebBanner() const { return m_adWebBanner; }
    BaseInstance::Ptr selectedInstance() const { return m_selectedInstance; }
    LaunchNotice* launchNotice() const { return m_launchNotice; }
    int pendingLaunchCount() const { return int(m_pendingLaunches.size()); }
    Ui::MainWindow* form() const { return ui; }

    // The selected instance, else the one launched last, else the first; null without any.
    BaseInstance::Ptr heroInstance() const;
    // Whether the instance may be launched now: not running, or running again is allowed.
    static bool mayLaunch(const BaseInstance& instance, bool allowMultiLaunch);

Q_SIGNALS:
    void isClosing();

public Q_SLOTS:
    void updatesAllowedChanged(bool allowed);
    void setSelectedInstanceById(const QString& id);
    void setInstanceActionsEnabled(bool enabled);
    void updateHero();
    void retranslateUi();
    void updateMainToolBar();
    void updateLaunchButton();
    void updateThemeMenu();
    void defaultAccountChanged();
    void repopulateAccountsMenu();
    void startTarvelUpdateCheck(bool triggeredByUser);
    void maybeStartModUpdateCheck();
    void showInstanceContextMenu(const QPoint& position);

private Q_SLOTS:
    void on_actionAbout_triggered();
    void on_actionAddInstance_triggered();
    void on_actionCopyInstance_triggered();
    void on_actionChangeInstGroup_triggered();
    void on_actionChangeInstIcon_triggered();
    void on_actionViewLauncherRootFolder_triggered();
    void on_actionViewInstanceFolder_triggered();
    void on_actionViewCentralModsFolder_triggered();
    void on_actionViewIconThemeFolder_triggered();
    void on_actionViewWidgetThemeFolder_triggered();
    void on_actionViewIconsFolder_triggered();
    void on_actionViewLogsFolder_triggered();
    void on_actionViewJavaFolder_triggered();
    void on_actionViewSkinsFolder_triggered();
    void on_actionViewSelectedInstFolder_triggered();
    void refreshInstances();
    void checkForUpdates();
    void onTarvelUpdateCheckFinished();
    void promptUpdateDownload();
    void onInstanceLaunchStarted(LaunchController* controller);
    void dismissLaunchNotice(QObject* controller);
    void onLaunchNoticeCancel();
    void on_actionSettings_triggered();
    void on_actionManageSkins_triggered();
    void on_actionManageAccounts_triggered();
    void on_actionReportBug_triggered();
    void on_actionGitHub_triggered();
    void on_actionSupportTarvel_triggered();
    void on_actionKeyboardShortcuts_triggered();
    void on_actionLanGames_triggered();
    void on_actionClearMetadata_triggered();
    void on_actionLaunchInstance_triggered();
    void on_actionKillInstance_triggered();
    void on_actionDeleteInstance_triggered();
    void undoTrashInstance();
    void on_actionExportInstance_triggered();
    void on_actionExportInstanceZip_triggered();
    void on_actionExportInstanceMrPack_triggered();
    void on_actionExportInstanceFlamePack_triggered();
    void on_actionRenameInstance_triggered();
    void on_actionEditInstance_triggered();
    void on_actionCreateInstanceShortcut_triggered();
    void taskEnd();
    void iconUpdated(const QString& key);
    void instanceActivated(const QModelIndex& index);
    void instanceChanged(const QModelIndex& current, const QModelIndex& previous);
    void instanceSelectRequest(const QString& id);
    void instanceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void selectionBad();
    void startTask(Task* task);
    void changeActiveAccount();
    void konamiTriggered();
    void globalSettingsClosed();
    void warmSettingsContainer();
    void refreshCurrentInstance();
    void scheduleUpdateHero();
    void onHomePlayClicked();
    void quickPlayJoin(const QString& address, const QString& gameRoot);
    void renameInstanceFolder(const QString& instanceId, const QString& oldName, const QString& newName);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setupCustomTitleBar();
    void setupAltKey();
    // Whether the window draws its own title bar and edges, or the window manager frames it.
    void setOwnFrame(bool own);
    bool ownFrame() const;
    void updateMaximizeButtonIcon();
    void restoreResizeCursor();
    // Leaves the pages, then rejects an embedded dialog; false when the pages refuse.
    bool clearEmbeddedScreen();
    // Puts the keyboard focus into a screen just shown in place; chosen is where the screen put it
    // before it was shown.
    void focusScreen(QWidget* screen, const QPointer<QWidget>& chosen);
    // A screen shown in place fits the window's screen: its long button texts may shorten, and
    // the size the window had before it comes back when the home page does.
    void fitScreen(QWidget* screen);
    void keepOnScreen();
    void giveBackSizeAfterScreen();
    void exportPack(int provider);
    void joinLanGame(const QString& address, quint16 port);
    void processURL(const QUrl& url);
    void installLocalFile(const QString& path, const QMap<QString, QString>& extraInfo, ModPlatform::IndexedVersion& version);
    void showLaunchNotice(LaunchController* controller);
    void launch(const BaseInstance::Ptr& instance, const QString& joinAddress = QString());
    void setCurrentInstanceIcon(const QString& key);
    void onSettingChanged(const Setting& setting, const QVariant& value);
    void restoreSelection();
    int runningInstanceCount() const;
    QIcon iconFor(const QString& key) const;

    Ui::MainWindow* ui = nullptr;
    QPointer<PageContainer> m_currentContainer;
    EmbeddedScreen m_currentScreen = EmbeddedScreen::None;
    QPointer<QDialog> m_embeddedDialog;
    // The window's size when it left the home page for a screen; invalid on the home page.
    QSize m_sizeBeforeScreen;
    QPointer<PageContainer> m_warmContainer;
    QTimer* m_warmTimer = nullptr;
    QString m_instanceDirAtSettingsOpen;
    QPointer<Task> m_trackedTask;
    QPointer<SkinManageDialog> m_cachedSkinDialog;
    QString m_cachedSkinAccountId;
    Task::Ptr m_updateCheck;
    std::shared_ptr<QByteArray> m_updateManifest;
    bool m_updateCheckByUser = false;
    QString m_latestVersion;
    QString m_updateUrl;
    QString m_updateNotes;
    bool m_customTitleBar = false;
    bool m_resizeCursorActive = false;
    QWidget* m_titleDragArea = nullptr;
    QWidget* m_windowControls = nullptr;
    QToolButton* m_minimizeButton = nullptr;
    QToolButton* m_maximizeButton = nullptr;
    QToolButton* m_closeButton = nullptr;
    KonamiCode* m_konami = nullptr;
    Task::Ptr m_modUpdateTask;
    TarvelHomePage* m_homePage = nullptr;
    // The web banner strip, when the program made one; a QFrame so this library needs no web engine.
    QFrame* m_adWebBanner = nullptr;
    QStackedWidget* m_screenStack = nullptr;
    QToolButton* m_updateBadge = nullptr;
    QToolButton* m_overflowButton = nullptr;
    BaseInstance::Ptr m_selectedInstance;
    QString m_currentInstanceIconKey = QStringLiteral("grass");
    bool m_heroUpdateScheduled = false;
    QSet<QObject*> m_pendingLaunches;
    QPointer<LaunchNotice> m_launchNotice;
    QString m_heroAccountId;
    QString m_heroAccountLabel;
    QByteArray m_heroSkinData;
    // The instance the card names, which its Play button and chips act on; the card follows the
    // selection a moment later, so a click in between is for the one shown.
    QString m_shownHeroId;

    BaseInstance::Ptr shownHero() const;
};
