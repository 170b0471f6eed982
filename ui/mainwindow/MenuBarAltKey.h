#pragma once

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QKeyEvent;
class QMenuBar;
class QWidget;

// The Alt key of a window with a menu bar, watched on the whole application: a lone press and
// release of Alt (no other key, no click in between) is told by loneAlt(), an Alt+letter chord
// is not. While the menu bar is shown, an Alt key a button of the window's own pages carries goes
// to that button, also when a menu title has the same letter; Qt would take the two as one
// ambiguous key and press neither. Owned by the window.
class MenuBarAltKey : public QObject {
    Q_OBJECT
public:
    MenuBarAltKey(QWidget* window, QMenuBar* menuBar);

Q_SIGNALS:
    void loneAlt();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The one shown, enabled button of the window outside its menu bar whose mnemonic is the key,
    // when a menu title has that mnemonic too.
    QAbstractButton* pageButtonSharingAMenuKey(const QKeyEvent* key) const;

    QWidget* m_window;
    QMenuBar* m_menuBar;
    bool m_altAlone = false;
    // The button whose key the shortcut map was kept from; its key press clicks it.
    QPointer<QAbstractButton> m_claimed;
};
