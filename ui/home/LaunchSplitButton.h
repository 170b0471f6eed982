#pragma once

#include <QWidget>

class HeroLaunchButton;
class QMenu;
class QPushButton;
class QToolButton;

// The hero card's play button with the instance-switch button beside it.
class LaunchSplitButton : public QWidget {
    Q_OBJECT
public:
    explicit LaunchSplitButton(QWidget* parent = nullptr);

    QPushButton* launchButton() const;
    // What the play button does and, below, on which instance: each line shortened to the button.
    void setTarget(const QString& title, const QString& subtitle);
    QToolButton* switchButton() const { return m_switch; }
    QMenu* switchMenu() const { return m_menu; }

Q_SIGNALS:
    void launchClicked();

private:
    // The card under the buttons stays dark whatever the theme; a theme whose style sheet does not
    // colour the buttons would leave them without a fill and with the palette's text colour.
    void followTheme();

    HeroLaunchButton* m_launch = nullptr;
    QToolButton* m_switch = nullptr;
    QMenu* m_menu = nullptr;
};
