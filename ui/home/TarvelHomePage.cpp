/*
 * Builds the home screen from its parts and connects them to the page's own signals, so that the
 * owner deals with one widget. Data comes in through the constructor and the setters and is handed
 * to the child concerned; clicks, menu choices and drops go out as signals. The sidebar shows the
 * instance list through its proxy model, whereas the switch menu reads the same list directly and
 * is rebuilt each time it opens. The two therefore order instances independently.
 */
#include "TarvelHomePage.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>
#include <vector>

#include "HeroCard.h"
#include "InstanceList.h"
#include "InstanceSidebar.h"
#include "InstanceSidebarDelegate.h"
#include "InstanceSidebarModel.h"
#include "LaunchSplitButton.h"
#include "QuickPlayBar.h"
#include "ShellServices.h"
#include "StringUtils.h"
#include "skins/SkinViewport.h"
#include "widgets/TarvelUI.h"

TarvelHomePage::TarvelHomePage(InstanceList* instances, QWidget* parent) : TarvelHomePage(instances, nullptr, parent)
{
}

TarvelHomePage::TarvelHomePage(InstanceList* instances, QAction* addInstanceAction, QWidget* parent)
    : QWidget(parent), m_instances(instances)
{
    setObjectName(QStringLiteral("tarvelHomePage"));
    // Without this the widget gets no drag or drop events, and the two handlers at the end would
    // not run.
    setAcceptDrops(true);

    m_hero = new HeroCard(this);
    m_sidebar = new InstanceSidebar(addInstanceAction, this);
    m_skinViewport = new SkinViewport(m_hero);
    m_hero->setFaceWidget(m_skinViewport);
    m_quickPlay = new QuickPlayBar(this);

    m_sidebar->model()->setSourceModel(instances);
    // A proxy model keeps the source's order until a sort column is set, so this call is what
    // brings the sidebar's own order into force.
    m_sidebar->model()->sort(0, Qt::AscendingOrder);

    connect(m_hero->splitButton(), &LaunchSplitButton::launchClicked, this, &TarvelHomePage::playClicked);
    connect(m_quickPlay, &QuickPlayBar::serverClicked, this, &TarvelHomePage::quickPlayRequested);
    // Filling the menu just before it shows means that renames, launches and a changed selection
    // need no tracking in between.
    connect(switchMenu(), &QMenu::aboutToShow, this, &TarvelHomePage::populateSwitchMenu);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    auto* content = new QHBoxLayout();
    content->setContentsMargins(12, 8, 12, 8);
    content->setSpacing(12);
    auto* heroColumn = new QVBoxLayout();
    heroColumn->setContentsMargins(0, 0, 0, 0);
    heroColumn->setSpacing(10);
    heroColumn->addWidget(m_hero, 1);
    heroColumn->addWidget(m_quickPlay, 0);
    content->addLayout(heroColumn, 1);
    content->addWidget(m_sidebar, 0);
    // The content takes all spare height. setBanner later appends to the same layout, which places
    // the banner below it at its own height.
    m_layout->addLayout(content, 1);
}

QMenu* TarvelHomePage::switchMenu() const
{
    return m_hero->splitButton()->switchMenu();
}

QListView* TarvelHomePage::instanceView() const
{
    return m_sidebar->listView();
}

InstanceSidebarModel* TarvelHomePage::proxyModel() const
{
    return m_sidebar->model();
}

InstanceSidebarDelegate* TarvelHomePage::delegate() const
{
    return m_sidebar->delegate();
}

QPushButton* TarvelHomePage::launchButton() const
{
    return m_hero->splitButton()->launchButton();
}

QToolButton* TarvelHomePage::switchButton() const
{
    return m_hero->splitButton()->switchButton();
}

QLabel* TarvelHomePage::playerLabel() const
{
    return m_hero->playerName();
}

void TarvelHomePage::setBanner(QWidget* banner)
{
    // A second banner is neither placed nor given a new parent, so it remains with the caller. The
    // first one becomes a child of the page through the layout.
    if (!banner || m_banner)
        return;
    m_banner = banner;
    m_layout->addWidget(banner, 0);
}

void TarvelHomePage::setLaunchTarget(const QString& title, const QString& subtitle, bool visible)
{
    // The text is set even when the buttons are to be hidden.
    m_hero->splitButton()->setTarget(title, subtitle);
    m_hero->splitButton()->setVisible(visible);
}

void TarvelHomePage::setSkin(const QByteArray& skinPng, bool slim)
{
    // Both values are compared, since the same picture with another arm width has to reach the
    // viewport again.
    if (skinPng == m_skin && slim == m_slim)
        return;
    m_skin = skinPng;
    m_slim = slim;
    m_skinViewport->setSkin(skinPng, slim);
}

void TarvelHomePage::populateSwitchMenu()
{
    QMenu* menu = switchMenu();
    // Clearing deletes the actions the menu owns, and their connections with them, so reopening
    // the menu does not make one choice emit twice.
    menu->clear();
    // Each launch time read once, not in every comparison of the sort.
    std::vector<std::pair<qint64, BaseInstance::Ptr>> all;
    // A null list leaves the vector empty and ends in the disabled entry below.
    if (m_instances) {
        all.reserve(m_instances->count());
        for (int row = 0; row < m_instances->count(); ++row) {
            BaseInstance::Ptr instance = m_instances->at(row);
            // std::move is only a cast here. The pointer is emptied when the pair is built, and by
            // then lastLaunch() has already been read.
            all.emplace_back(instance->lastLaunch(), std::move(instance));
        }
    }
    // A stable sort keeps the list's order among equal times: 0, 500, 0, 900 becomes 900, 500, 0,
    // 0, with the first 0 still ahead of the second. Pinning plays no part here, unlike in the
    // sidebar.
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    if (all.empty()) {
        // The disabled entry tells the user why there is nothing to choose.
        menu->addAction(tr("No instances yet"))->setEnabled(false);
        return;
    }
    const QString selected = Tarvel::UI::globalSetting(QStringLiteral("SelectedInstance"), QString()).toString();
    Tarvel::ShellServices* shell = Tarvel::shellServices();
    for (const auto& [launched, instance] : all) {
        const QString id = instance->id();
        QAction* entry =
            menu->addAction(shell ? shell->instanceIcon(instance->iconKey()) : QIcon(), StringUtils::plainButtonText(instance->name()));
        entry->setCheckable(true);
        // Choosing a checkable entry toggles its mark, but the next opening sets the marks again
        // from the stored selection.
        entry->setChecked(id == selected);
        // The id is captured, not the row or the instance, so the choice stays correct if the list
        // changes while the menu is open, and the connection does not keep the instance alive.
        connect(entry, &QAction::triggered, this, [this, id] { Q_EMIT switchToInstance(id); });
    }
}

void TarvelHomePage::dragEnterEvent(QDragEnterEvent* event)
{
    // A drop is delivered only if the drag was accepted on entry. Drags without URLs are left
    // unaccepted here.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TarvelHomePage::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasUrls())
        return;
    event->acceptProposedAction();
    Q_EMIT droppedURLs(event->mimeData()->urls());
}
