#pragma once

#include <QIcon>
#include <QMainWindow>
#include <memory>

#include "MinecraftAccount.h"
#include "pages/BasePage.h"

class AccountList;
class CustomSkinServerStep;
class VersionListView;
class WideBar;
class QAction;
class QMenu;

// The global settings page over the application's account list: add, remove, order and refresh
// accounts, pick the default, alias and skin server, skins, and account export and import.
// It works on the list directly, so there is nothing to apply. A main window for its tool bar.
class AccountListPage : public QMainWindow, public BasePage {
    Q_OBJECT
public:
    explicit AccountListPage(QWidget* parent = nullptr);
    ~AccountListPage() override;

    QString id() const override { return QStringLiteral("accounts"); }
    QString displayName() const override { return tr("Accounts"); }
    QIcon icon() const override;
    QString helpPage() const override { return QStringLiteral("getting-started/adding-an-account"); }
    void retranslate() override;
    QMenu* createPopupMenu() override;

    VersionListView* listView() const { return m_listView; }
    WideBar* toolBar() const { return m_toolBar; }
    // Whether a skin-server check started here still runs.
    bool skinServerCheckRunning() const { return m_skinServerCheck != nullptr; }

public Q_SLOTS:
    void on_actionAddMicrosoft_triggered();
    void on_actionAddOffline_triggered();
    void on_actionAddAuthlib_triggered();
    void on_actionRemove_triggered();
    void on_actionRefresh_triggered();
    void on_actionSetDefault_triggered();
    void on_actionNoDefault_triggered();
    void on_actionManageSkins_triggered();
    void on_actionMoveUp_triggered();
    void on_actionMoveDown_triggered();
    void on_actionEditAlias_triggered();
    void on_actionSkinServerUrl_triggered();
    void on_actionExportAccounts_triggered();
    void on_actionImportAccounts_triggered();
    void listChanged();
    void updateButtonStates();
    void ShowContextMenu(const QPoint& pos);

protected:
    void changeEvent(QEvent* event) override;

private:
    QAction* makeAction(const char* name);
    void addNewAccount(const MinecraftAccountPtr& account);
    MinecraftAccountPtr selectedAccount() const;
    int selectedRow() const;
    void skinServerCheckFinished();

    AccountList* m_accounts = nullptr;
    VersionListView* m_listView = nullptr;
    WideBar* m_toolBar = nullptr;
    QAction* m_actionAddMicrosoft = nullptr;
    QAction* m_actionAddOffline = nullptr;
    QAction* m_actionAddAuthlib = nullptr;
    QAction* m_actionRefresh = nullptr;
    QAction* m_actionRemove = nullptr;
    QAction* m_actionSetDefault = nullptr;
    QAction* m_actionNoDefault = nullptr;
    QAction* m_actionMoveUp = nullptr;
    QAction* m_actionMoveDown = nullptr;
    QAction* m_actionManageSkins = nullptr;
    QAction* m_actionEditAlias = nullptr;
    QAction* m_actionSkinServerUrl = nullptr;
    QAction* m_actionExportAccounts = nullptr;
    QAction* m_actionImportAccounts = nullptr;
    MinecraftAccountPtr m_skinServerAccount;
    std::shared_ptr<CustomSkinServerStep> m_skinServerCheck;
};
