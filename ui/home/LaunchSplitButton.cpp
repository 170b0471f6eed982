#include "LaunchSplitButton.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "widgets/TarvelUI.h"

LaunchSplitButton::LaunchSplitButton(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    m_launch = new QPushButton(this);
    m_launch->setObjectName(QStringLiteral("heroLaunchButton"));
    m_launch->setCursor(Qt::PointingHandCursor);
    m_launch->setMinimumHeight(64);
    m_launch->setMinimumWidth(260);
    // Set in code: the size hint must measure the two lines in the button's own font.
    QFont font = m_launch->font();
    font.setWeight(QFont::Bold);
    font.setPointSize(14);
    m_launch->setFont(font);
    connect(m_launch, &QPushButton::clicked, this, &LaunchSplitButton::launchClicked);
    Tarvel::UI::attachHoverAnimation(m_launch);
    layout->addWidget(m_launch);

    m_menu = new QMenu(this);
    m_switch = new QToolButton(this);
    m_switch->setObjectName(QStringLiteral("heroSwitchButton"));
    m_switch->setText(QStringLiteral("\u21C4"));
    m_switch->setToolTip(tr("Switch instance"));
    m_switch->setCursor(Qt::PointingHandCursor);
    m_switch->setMinimumHeight(64);
    m_switch->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_switch->setPopupMode(QToolButton::InstantPopup);
    m_switch->setMenu(m_menu);
    layout->addWidget(m_switch);
}
