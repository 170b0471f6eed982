#pragma once

#include <QList>
#include <QMainWindow>
#include <QModelIndex>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <memory>

#include "BaseInstance.h"
#include "LaunchNotice.h"

class LaunchController;
class QLabel;
class QToolButton;
class Setting;
class TarvelHomePage;
class QStackedWidget;
class QVariant;

namespace Ui {
class MainWindow;
}

// Asks before an operation that may break instances sharing files with this one; true when
// it may go on. The verb completes the warning's sentence ("Deleting", "Renaming").
bool checkLinkedInstances(const QString& id, QWidget* parent, const QString& verb);

// The launcher's one main window: the tool bar, the menus and the home page with the
// instance list; every instance action acts on the selected instance.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    void processURLs(const QList<QUrl>& urls);

    TarvelHomePage* homePage() const { return m_homePage; }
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

private Q_SLOTS:
    void on_actionAbout_triggered();
    void on_actionAddInstance_triggered();
    void on_actionChangeInstGroup_triggered();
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
    void onInstanceLaunchStarted(LaunchController* controller);
    void dismissLaunchNotice(QObject* controller);
    void onLaunchNoticeCancel();
    void on_actionSettings_triggered();
    void on_actionManageAccounts_triggered();
    void on_actionReportBug_triggered();
    void on_actionGitHub_triggered();
    void on_actionSupportTarvel_triggered();
    void on_actionClearMetadata_triggered();
    void on_actionLaunchInstance_triggered();
    void on_actionKillInstance_triggered();
    void on_actionDeleteInstance_triggered();
    void undoTrashInstance();
    void on_actionRenameInstance_triggered();
    void on_actionEditInstance_triggered();
    void iconUpdated(const QString& key);
    void instanceActivated(const QModelIndex& index);
    void instanceChanged(const QModelIndex& current, const QModelIndex& previous);
    void instanceSelectRequest(const QString& id);
    void instanceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void selectionBad();
    void refreshCurrentInstance();
    void scheduleUpdateHero();
    void onHomePlayClicked();
    void quickPlayJoin(const QString& address);
    void renameInstanceFolder(const QString& oldName, const QString& newName);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void showLaunchNotice(LaunchController* controller);
    void launch(const BaseInstance::Ptr& instance, const QString& joinAddress = QString());
    void setCurrentInstanceIcon(const QString& key);
    void onSettingChanged(const Setting& setting, const QVariant& value);
    void restoreSelection();
    QIcon iconFor(const QString& key) const;

    Ui::MainWindow* ui = nullptr;
    TarvelHomePage* m_homePage = nullptr;
    QStackedWidget* m_screenStack = nullptr;
    QToolButton* m_updateBadge = nullptr;
    QToolButton* m_overflowButton = nullptr;
    BaseInstance::Ptr m_selectedInstance;
    QString m_currentInstanceIconKey = QStringLiteral("grass");
    bool m_heroUpdateScheduled = false;
    QSet<QObject*> m_pendingLaunches;
    QPointer<LaunchNotice> m_launchNotice;
    QString m_heroAccountLabel;
    QByteArray m_heroSkinData;
};
