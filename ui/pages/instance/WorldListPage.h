#pragma once

#include <QMainWindow>
#include <QSortFilterProxyModel>
#include <memory>

#include "LoggedProcess.h"
#include "QObjectPtr.h"
#include "pages/BasePage.h"

namespace Ui {
class WorldListPage;
}
class MinecraftInstance;
class World;
class WorldList;

// Sorts worlds by the list's sort key, ignoring case, and shows each world's own icon.
class WorldListProxyModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit WorldListProxyModel(QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role) const override;
};

// The saved worlds of an instance: join, rename, copy, delete, copy the seed, reset the icon,
// open the folder or the outside world editor.
class WorldListPage : public QMainWindow, public BasePage {
    Q_OBJECT
public:
    explicit WorldListPage(std::shared_ptr<MinecraftInstance> instance, QWidget* parent = nullptr);
    ~WorldListPage() override;

    QString id() const override { return QStringLiteral("worlds"); }
    QString displayName() const override { return tr("Worlds"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("worlds")); }
    QString helpPage() const override { return QStringLiteral("Worlds"); }
    void openedImpl() override;
    void closedImpl() override;
    void retranslate() override;

    // The program MCEdit is started with from that folder: "mcedit.sh" or "mcedit.py"; empty
    // when neither is there.
    static QString mceditProgram(const QString& folder);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    QMenu* createPopupMenu() override;

private Q_SLOTS:
    void on_actionCopy_Seed_triggered();
    void on_actionMCEdit_triggered();
    void on_actionRemove_triggered();
    void on_actionAdd_triggered();
    void on_actionCopy_triggered();
    void on_actionRename_triggered();
    void on_actionRefresh_triggered();
    void on_actionView_Folder_triggered();
    void on_actionData_Packs_triggered();
    void on_actionReset_Icon_triggered();
    void worldChanged(const QModelIndex& current, const QModelIndex& previous);
    void mceditState(LoggedProcess::State state);
    void on_actionJoin_triggered();
    void ShowContextMenu(const QPoint& pos);

private:
    QModelIndex getSelectedWorld() const;
    // The world-list index of the world in that folder now: the list is rebuilt whenever the
    // saves folder changes, also while a question waits for the user.
    QModelIndex worldInFolder(const QString& folder) const;
    // Tells that the world asked about went away while the question was open.
    void worldGone(const QString& title, const QString& name);
    bool worldSafetyNagQuestion(const QString& title);
    QString askName(const QString& label, const QString& start);
    // The safety question and the name dialog for the selected world, which is then found again by
    // its folder. Null when the user declined or the world is gone.
    World* askNameForSelected(const QString& title, const QString& label, QString& oldName, QString& name);
    void installFailed(const QString& path, const QString& reason);
    void installedWithout(const QString& path, const QStringList& left);
    // The lines told so far, in one notice.
    void tellInstall(const QString& line);
    void showInstallFailures();
    // Makes the world in m_currentFolder current again after the list was rebuilt.
    void restoreCurrentWorld();

    std::shared_ptr<MinecraftInstance> m_instance;
    shared_qobject_ptr<WorldList> m_worlds;
    WorldListProxyModel* m_proxy;
    std::shared_ptr<class Setting> m_wideBarSetting;
    // The model of the last data pack dialog.
    std::unique_ptr<class DataPackFolderModel> m_datapackModel;
    // The last world editor started; it keeps running when the page goes.
    shared_qobject_ptr<LoggedProcess> m_mceditProcess;
    bool m_mceditStarting = false;
    // Worlds not installed, or installed without some files, since the last notice, one line each.
    QStringList m_installFailures;
    bool m_anyNotInstalled = false;
    // The folder of the current world: a rebuilt list (a rename, a change in the saves folder)
    // keeps that world current.
    QString m_currentFolder;
    Ui::WorldListPage* ui;
};
