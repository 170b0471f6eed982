/*
 * Declares the page that joins a server model, a view and a few edit fields. A single row number
 * ties them together: slots change it, updateState() shows the server it names, and the edit slots
 * pass it to the model.
 */
#pragma once

#include <QMainWindow>
#include <memory>

#include "BaseInstance.h"
#include "pages/BasePage.h"

namespace Ui {
class ServersPage;
}
class ServersModel;
class Setting;

// The saved multiplayer servers of an instance: add, remove, reorder and edit them, see their
// player counts, copy an address, join one. Read-only while the instance runs.
class ServersPage : public QMainWindow, public BasePage {
    Q_OBJECT
public:
    explicit ServersPage(std::shared_ptr<BaseInstance> instance, QWidget* parent = nullptr);
    ~ServersPage() override;

    QString id() const override { return QStringLiteral("servers"); }
    QString displayName() const override { return tr("Servers"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("server")); }
    QString helpPage() const override { return QStringLiteral("Servers-management"); }
    void openedImpl() override;
    void closedImpl() override;
    void retranslate() override;

    ServersModel* model() const { return m_model; }
    int currentRow() const { return m_currentRow; }

protected:
    QMenu* createPopupMenu() override;

private Q_SLOTS:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous);
    // Keeps m_currentRow on the same server when rows above it go away.
    void rowsRemoved(const QModelIndex& parent, int first, int last);
    void on_actionAdd_triggered();
    void on_actionRemove_triggered();
    void on_actionMove_Up_triggered();
    void on_actionMove_Down_triggered();
    void on_actionJoin_triggered();
    void on_actionCopy_Address_triggered();
    void on_actionRefresh_triggered();
    void runningStateChanged(bool running);
    void nameEdited(const QString& name);
    void addressEdited(const QString& address);
    void resourceIndexChanged(int index);
    void ShowContextMenu(const QPoint& pos);

private:
    // To be called after a change to m_currentRow, m_locked or the model's load state; it sets the
    // fields, the actions and the error label together.
    void updateState();

    std::shared_ptr<BaseInstance> m_instance;
    // Created in the constructor as a child of the page, so Qt deletes it.
    ServersModel* m_model = nullptr;
    // Row of the server shown in the fields, or -1 for none.
    int m_currentRow = -1;
    // Starts locked until the constructor has asked the instance whether it is running.
    bool m_locked = true;
    std::shared_ptr<Setting> m_wideBarSetting;
    Ui::ServersPage* ui;
};
