#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>
#include <QWidget>

class HeroCard;
class InstanceList;
class InstanceSidebar;
class InstanceSidebarDelegate;
class InstanceSidebarModel;
class QAction;
class QLabel;
class QListView;
class QMenu;
class QPushButton;
class QToolButton;
class QuickPlayBar;
class QVBoxLayout;
class SkinViewport;

// The main window's first screen: the hero card with the player and the play button above the
// quick-play bar, the instance sidebar on the right and, when the window made one, the banner
// strip along the bottom. It decides nothing itself: it shows what the main window gives it,
// reports clicks and hands dropped files and links on.
class TarvelHomePage : public QWidget {
    Q_OBJECT
public:
    explicit TarvelHomePage(InstanceList* instances, QWidget* parent = nullptr);
    // The sidebar's add button takes the add-instance action.
    TarvelHomePage(InstanceList* instances, QAction* addInstanceAction, QWidget* parent = nullptr);

    InstanceSidebar* sidebar() const { return m_sidebar; }
    HeroCard* heroCard() const { return m_hero; }
    QuickPlayBar* quickPlayBar() const { return m_quickPlay; }
    SkinViewport* skinViewport() const { return m_skinViewport; }
    QMenu* switchMenu() const;

    QListView* instanceView() const;
    InstanceSidebarModel* proxyModel() const;
    InstanceSidebarDelegate* delegate() const;
    QPushButton* launchButton() const;
    QToolButton* switchButton() const;
    QLabel* playerLabel() const;

    // Places the banner strip at the bottom of the page (once; later calls are ignored).
    void setBanner(QWidget* banner);
    QWidget* banner() const { return m_banner; }

    // The play button's text (title, and below it the subtitle when there is one) and
    // whether the play and switch buttons show.
    void setLaunchTarget(const QString& title, const QString& subtitle, bool visible);
    // The player's skin (PNG bytes, empty for none) and its arm width, handed to the skin view.
    void setSkin(const QByteArray& skinPng, bool slim);
    QByteArray skin() const { return m_skin; }
    bool skinSlim() const { return m_slim; }

public Q_SLOTS:
    // Fills the switch menu with every instance, most recently launched first.
    void populateSwitchMenu();

Q_SIGNALS:
    void playClicked();
    // A server chip's click, with the game folder of the instance whose servers the chips show.
    void quickPlayRequested(const QString& address, const QString& gameRoot);
    void switchToInstance(const QString& id);
    void droppedURLs(const QList<QUrl>& urls);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    InstanceList* m_instances = nullptr;
    QVBoxLayout* m_layout = nullptr;
    HeroCard* m_hero = nullptr;
    InstanceSidebar* m_sidebar = nullptr;
    SkinViewport* m_skinViewport = nullptr;
    QuickPlayBar* m_quickPlay = nullptr;
    QWidget* m_banner = nullptr;
    QByteArray m_skin;
    bool m_slim = false;
};
