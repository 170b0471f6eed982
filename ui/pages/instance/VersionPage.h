#pragma once

#include <QMainWindow>
#include <QPointer>
#include <memory>

#include "pages/BasePage.h"

namespace Ui {
class VersionPage;
}
class IconProxy;
class MinecraftInstance;
class PackProfile;
class QSortFilterProxyModel;
class Setting;

// The component editor of a game instance: the components in the order they apply, the
// problems of the selected one, and the actions that change the list. Every change goes
// through the instance's component list, which stores and resolves itself.
class VersionPage : public QMainWindow, public BasePage {
    Q_OBJECT
public:
    explicit VersionPage(MinecraftInstance* instance, QWidget* parent = nullptr);
    ~VersionPage() override;

    QMenu* createPopupMenu() override;
    QString displayName() const override { return tr("Version"); }
    QIcon icon() const override;
    QString id() const override { return QStringLiteral("version"); }
    QString helpPage() const override { return QStringLiteral("Instance-Version"); }
    bool shouldDisplay() const override { return true; }
    void retranslate() override;
    void openedImpl() override;
    void closedImpl() override;

    // Enables the selection-bound actions for the component at that row; -1 means the selected one.
    void updateButtons(int row = -1);
    // The component row of the selected list row, -1 when nothing is selected.
    int currentRow() const;
    // Selects the list row showing the component at that row (clamped to the list).
    void preselect(int row = 0);
    // Re-reads the component list and reports failures; true when it loaded.
    bool reloadPackProfile();

private Q_SLOTS:
    void on_actionChange_version_triggered();
    void on_actionInstall_Loader_triggered();
    void on_actionAdd_Empty_triggered();
    void on_actionReload_triggered();
    void on_actionRemove_triggered();
    void on_actionMove_up_triggered();
    void on_actionMove_down_triggered();
    void on_actionAdd_to_Minecraft_jar_triggered();
    void on_actionReplace_Minecraft_jar_triggered();
    void on_actionImport_Components_triggered();
    void on_actionAdd_Agents_triggered();
    void on_actionRevert_triggered();
    void on_actionEdit_triggered();
    void on_actionCustomize_triggered();
    void on_actionDownload_All_triggered();
    void on_actionMinecraftFolder_triggered();
    void on_actionLibrariesFolder_triggered();

    void updateVersionControls();
    void versionCurrent(const QModelIndex& current, const QModelIndex& previous);
    void onGameUpdateError(const QString& error);
    void packageCurrent(const QModelIndex& current, const QModelIndex& previous);
    void showContextMenu(const QPoint& pos);
    void onFilterTextChanged(const QString& newContents);

private:
    // A row of the filter model as the component list's row; -1 for an invalid index.
    int componentRow(const QModelIndex& viewIndex) const;
    void toggleComponent(const QModelIndex& viewIndex);
    // Writes the patch file of a version file and appends its component; false when it could not be written.
    bool writePatchAndAppend(const std::shared_ptr<class VersionFile>& file);
    void refreshContainer();
    QString centralModsDir() const;
    // Shows the current component's problems anew; they change as its data loads and as a
    // resolution ends.
    void refreshProblems();

    Ui::VersionPage* ui;
    MinecraftInstance* m_instance;
    PackProfile* m_profile;
    IconProxy* m_iconProxy = nullptr;
    QSortFilterProxyModel* m_filterModel = nullptr;
    int m_lastCurrentRow = 0;
    std::shared_ptr<Setting> m_wideBarSetting;
    // The resolution whose end shows the problems it found.
    QPointer<QObject> m_watchedUpdate;
};
