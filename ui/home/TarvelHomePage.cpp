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

#include "InstanceList.h"
#include "instanceview/InstanceProxyModel.h"
#include "instanceview/ListViewDelegate.h"

TarvelHomePage::TarvelHomePage(InstanceList* instances, QWidget* parent) : QWidget(parent), m_instances(instances)
{
    setObjectName(QStringLiteral("homePage"));
    setAcceptDrops(true);

    m_proxy = new InstanceProxyModel(this);
    m_proxy->setSourceModel(instances);
    m_proxy->sort(0);

    m_view = new QListView(this);
    m_view->setObjectName(QStringLiteral("instanceSidebarList"));
    m_view->setViewMode(QListView::IconMode);
    m_view->setResizeMode(QListView::Adjust);
    m_view->setMovement(QListView::Static);
    m_view->setUniformItemSizes(true);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    m_view->setMinimumWidth(260);
    m_delegate = new ListViewDelegate(m_view);
    m_view->setItemDelegate(m_delegate);
    m_view->setModel(m_proxy);

    m_playerLabel = new QLabel(this);
    m_playerLabel->setObjectName(QStringLiteral("heroPlayerLabel"));
    m_playerLabel->setVisible(false);

    m_launchButton = new QPushButton(this);
    m_launchButton->setObjectName(QStringLiteral("heroLaunchButton"));
    m_launchButton->setCursor(Qt::PointingHandCursor);
    connect(m_launchButton, &QPushButton::clicked, this, &TarvelHomePage::playClicked);

    m_switchMenu = new QMenu(this);
    connect(m_switchMenu, &QMenu::aboutToShow, this, &TarvelHomePage::populateSwitchMenu);
    m_switchButton = new QToolButton(this);
    m_switchButton->setObjectName(QStringLiteral("heroSwitchButton"));
    m_switchButton->setText(QStringLiteral("▾"));
    m_switchButton->setToolTip(tr("Switch instance"));
    m_switchButton->setPopupMode(QToolButton::InstantPopup);
    m_switchButton->setMenu(m_switchMenu);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(0);
    buttons->addWidget(m_launchButton, 1);
    buttons->addWidget(m_switchButton);

    auto* hero = new QVBoxLayout();
    hero->addStretch(1);
    hero->addWidget(m_playerLabel, 0, Qt::AlignHCenter);
    hero->addLayout(buttons);
    hero->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_view, 1);
    layout->addLayout(hero, 1);
}

void TarvelHomePage::setLaunchTarget(const QString& title, const QString& subtitle, bool visible)
{
    m_launchButton->setText(subtitle.isEmpty() ? title : title + QLatin1Char('\n') + subtitle);
    m_launchButton->setVisible(visible);
    m_switchButton->setVisible(visible);
}

void TarvelHomePage::setSkin(const QByteArray& skinPng, bool slim)
{
    m_skin = skinPng;
    m_slim = slim;
}

void TarvelHomePage::populateSwitchMenu()
{
    m_switchMenu->clear();
    if (!m_instances)
        return;
    QList<BaseInstance::Ptr> all;
    for (int row = 0; row < m_instances->count(); ++row)
        all.append(m_instances->at(row));
    std::stable_sort(all.begin(), all.end(),
                     [](const BaseInstance::Ptr& a, const BaseInstance::Ptr& b) { return a->lastLaunch() > b->lastLaunch(); });
    for (const BaseInstance::Ptr& instance : std::as_const(all)) {
        const QString id = instance->id();
        m_switchMenu->addAction(instance->name(), this, [this, id] { Q_EMIT switchToInstance(id); });
    }
}

void TarvelHomePage::dragEnterEvent(QDragEnterEvent* event)
{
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
