#pragma once

#include <QWidget>

class QMenu;
class QPushButton;
class QToolButton;

// The hero card's play button with the instance-switch button beside it.
class LaunchSplitButton : public QWidget {
    Q_OBJECT
public:
    explicit LaunchSplitButton(QWidget* parent = nullptr);

    QPushButton* launchButton() const { return m_launch; }
    QToolButton* switchButton() const { return m_switch; }
    QMenu* switchMenu() const { return m_menu; }

Q_SIGNALS:
    void launchClicked();

private:
    // The card under the buttons stays dark whatever the theme; a theme whose style sheet does not
    // colour the buttons would leave them without a fill and with the palette's text colour.
    void followTheme();

    QPushButton* m_launch = nullptr;
    QToolButton* m_switch = nullptr;
    QMenu* m_menu = nullptr;
};
