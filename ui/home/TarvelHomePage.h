#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>
#include <QWidget>

class InstanceList;
class InstanceProxyModel;
class ListViewDelegate;
class QLabel;
class QListView;
class QMenu;
class QPushButton;
class QToolButton;

// The main window's first screen: the instance list on the left, the hero area with the
// player and the play button on the right. Dropped files and links are handed on.
class TarvelHomePage : public QWidget {
    Q_OBJECT
public:
    explicit TarvelHomePage(InstanceList* instances, QWidget* parent = nullptr);

    QListView* instanceView() const { return m_view; }
    InstanceProxyModel* proxyModel() const { return m_proxy; }
    ListViewDelegate* delegate() const { return m_delegate; }
    QPushButton* launchButton() const { return m_launchButton; }
    QToolButton* switchButton() const { return m_switchButton; }
    QLabel* playerLabel() const { return m_playerLabel; }

    // The play button's text (title, and below it the subtitle when there is one) and
    // whether the play and switch buttons show.
    void setLaunchTarget(const QString& title, const QString& subtitle, bool visible);
    // The player's skin (PNG bytes, empty for none) and its arm width.
    void setSkin(const QByteArray& skinPng, bool slim);
    QByteArray skin() const { return m_skin; }
    bool skinSlim() const { return m_slim; }

public Q_SLOTS:
    // Fills the switch menu with the listed instances, most recently launched first.
    void populateSwitchMenu();

Q_SIGNALS:
    void playClicked();
    void quickPlayRequested(const QString& address);
    void switchToInstance(const QString& instanceId);
    void droppedURLs(const QList<QUrl>& urls);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    InstanceList* m_instances = nullptr;
    QListView* m_view = nullptr;
    InstanceProxyModel* m_proxy = nullptr;
    ListViewDelegate* m_delegate = nullptr;
    QLabel* m_playerLabel = nullptr;
    QPushButton* m_launchButton = nullptr;
    QToolButton* m_switchButton = nullptr;
    QMenu* m_switchMenu = nullptr;
    QByteArray m_skin;
    bool m_slim = false;
};
