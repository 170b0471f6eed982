#pragma once

#include <QObject>
#include <QPointer>

class QKeyEvent;
class QMenuBar;
class QWidget;

// The Alt key of a window with a menu bar, watched on the whole application: a lone press and
// release of Alt (no other key, no click in between) is told by loneAlt(), an Alt+letter chord
// is not. While the menu bar is shown, an Alt key a widget of the window's own pages carries (a
// button, a label with a buddy, a group box, a tab) goes to that widget, also when a menu title
// has the same letter; Qt would take the two as one ambiguous key and act on neither. Owned by
// the window.
class MenuBarAltKey : public QObject {
    Q_OBJECT
public:
    MenuBarAltKey(QWidget* window, QMenuBar* menuBar);

Q_SIGNALS:
    void loneAlt();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A widget that carries a mnemonic; a tab bar carries one per tab.
    struct Owner {
        QPointer<QWidget> widget;
        int tab = -1;
        explicit operator bool() const { return !widget.isNull(); }
        bool operator==(const Owner& other) const { return widget == other.widget && tab == other.tab; }
    };

    // The one shown, enabled mnemonic owner of the window outside its menu bar whose mnemonic is
    // the key, when a menu title has that mnemonic too.
    Owner pageOwnerSharingAMenuKey(const QKeyEvent* key) const;
    // What Qt's own shortcut of that widget does.
    static void actAsItsShortcut(const Owner& owner);

    QWidget* m_window;
    QMenuBar* m_menuBar;
    bool m_altAlone = false;
    // The owner whose key the shortcut map was kept from; its key press acts on it.
    Owner m_claimed;
};
