/*
 * Joins a launch button and a menu button into one widget and colours both to suit the theme.
 * Clicks on the launch button leave as launchClicked, while the other button opens a menu that is
 * created empty here and filled from outside. The colours live in a style sheet on this widget
 * that addresses the two buttons by object name, so the names set in the constructor and those in
 * followTheme must stay the same.
 */
#include "LaunchSplitButton.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "HeroLaunchButton.h"
#include "themes/Rainbow.h"
#include "widgets/TarvelUI.h"

LaunchSplitButton::LaunchSplitButton(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    m_launch = new HeroLaunchButton(this);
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
    Tarvel::UI::markKeyboardFocus(m_launch);
    layout->addWidget(m_launch);

    m_menu = new QMenu(this);
    m_switch = new QToolButton(this);
    m_switch->setObjectName(QStringLiteral("heroSwitchButton"));
    m_switch->setText(QStringLiteral("\u21C4"));
    m_switch->setToolTip(tr("Switch instance"));
    m_switch->setCursor(Qt::PointingHandCursor);
    m_switch->setMinimumHeight(64);
    // The expanding vertical policy lets this button grow to the height of the launch button when
    // two lines make that one taller than 64.
    m_switch->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // Pressing anywhere on the button opens the menu at once; there is no separate arrow part, and
    // the style sheet in followTheme hides the indicator.
    m_switch->setPopupMode(QToolButton::InstantPopup);
    m_switch->setMenu(m_menu);
    Tarvel::UI::markKeyboardFocus(m_switch);
    layout->addWidget(m_switch);

    Tarvel::UI::followTheme(this, [this] { followTheme(); });
}

QPushButton* LaunchSplitButton::launchButton() const
{
    return m_launch;
}

void LaunchSplitButton::setTarget(const QString& title, const QString& subtitle)
{
    // Without a subtitle the button gets a one-line list, not an empty second line.
    m_launch->setLines(subtitle.isEmpty() ? QStringList{title} : QStringList{title, subtitle});
}

void LaunchSplitButton::followTheme()
{
    // A theme whose style sheet names the buttons draws them as it likes; every other theme gets
    // them filled with its highlight colour, in the same shape as the built-in look.
    QString sheet;
    // The test reads the application's sheet, not this widget's own. When it finds the name, the
    // sheet stays empty, and setting that below removes the fill left by an earlier theme.
    if (!qApp->styleSheet().contains(QLatin1String("heroLaunchButton"))) {
        const QColor fill = palette().color(QPalette::Active, QPalette::Highlight);
        const QColor text = Rainbow::textOn(fill, palette().color(QPalette::Active, QPalette::HighlightedText));
        // Hovering moves the fill away from the text, so the label does not lose contrast. Under
        // dark text a brightness of 200 rises to 240; under light text it falls to about 173.
        const bool darkText = Rainbow::luma(text) < Rainbow::luma(fill);
        const QColor hover = darkText ? fill.lighter(120) : fill.darker(115);
        // The divider is the text colour at 56 of 255, about 22 percent. It is written as rgba()
        // because the HexRgb names used for the other colours drop the alpha; white text gives
        // rgba(255, 255, 255, 56).
        QColor edge = text;
        edge.setAlpha(56);
        sheet = QStringLiteral(
                    "QPushButton#heroLaunchButton { background: %1; color: %3; border: none; border-radius: 12px; padding: 8px 28px; }"
                    "QPushButton#heroLaunchButton:hover { background: %2; }"
                    "QPushButton#heroLaunchButton:pressed { background: %1; }"
                    "QToolButton#heroSwitchButton { background: %1; color: %3; border: none; border-left: 1px solid %4;"
                    " border-radius: 12px; padding: 10px 14px; font-size: 13pt; }"
                    "QToolButton#heroSwitchButton:hover { background: %2; }"
                    "QToolButton#heroSwitchButton::menu-indicator { image: none; width: 0; }")
                    .arg(fill.name(QColor::HexRgb), hover.name(QColor::HexRgb), text.name(QColor::HexRgb),
                         QStringLiteral("rgba(%1, %2, %3, %4)").arg(edge.red()).arg(edge.green()).arg(edge.blue()).arg(edge.alpha()));
    }
    // Setting a style sheet restyles the widget and its children, so an unchanged one is not set
    // again.
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
}
