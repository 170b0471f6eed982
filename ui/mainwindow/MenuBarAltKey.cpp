#include "MenuBarAltKey.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenuBar>

MenuBarAltKey::MenuBarAltKey(QWidget* window, QMenuBar* menuBar) : QObject(window), m_window(window), m_menuBar(menuBar)
{
    // The key events go to the focused widget, which may take them before the window sees them;
    // a chord's letter may even never arrive as a key press, when a shortcut takes it.
    qApp->installEventFilter(this);
}

QAbstractButton* MenuBarAltKey::pageButtonSharingAMenuKey(const QKeyEvent* key) const
{
    if (key->modifiers() != Qt::AltModifier || key->key() == Qt::Key_Alt || !m_menuBar->isVisible() || m_menuBar->isNativeMenuBar())
        return nullptr;
    const QKeySequence sequence(key->keyCombination());
    bool menuHasIt = false;
    for (const QAction* menu : m_menuBar->actions())
        menuHasIt = menuHasIt || (menu->isVisible() && QKeySequence::mnemonic(menu->text()) == sequence);
    if (!menuHasIt)
        return nullptr;
    QAbstractButton* found = nullptr;
    for (QAbstractButton* button : m_window->findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || !button->isEnabled() || button->window() != m_window || m_menuBar->isAncestorOf(button))
            continue;
        if (QKeySequence::mnemonic(button->text()) != sequence)
            continue;
        // Two buttons of the same key are Qt's to take turns with.
        if (found)
            return nullptr;
        found = button;
    }
    return found;
}

bool MenuBarAltKey::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride && type != QEvent::MouseButtonPress &&
        type != QEvent::WindowActivate && type != QEvent::WindowDeactivate)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != m_window)
        return false;
    // A click, or an Alt+Tab to another window and back, is no lone Alt.
    if (type == QEvent::MouseButtonPress || type == QEvent::WindowActivate || type == QEvent::WindowDeactivate) {
        m_altAlone = false;
        return false;
    }
    // A key event goes up the parents until one takes it, past this filter each time: what is
    // done here holds for the first sight and is a no-op for the others.
    auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::ShortcutOverride) {
        if (key->key() != Qt::Key_Alt)
            m_altAlone = false;
        if (QAbstractButton* button = pageButtonSharingAMenuKey(key)) {
            // Kept from the shortcut map, the key comes as a key press.
            m_claimed = button;
            key->accept();
            return true;
        }
        return false;
    }
    if (type == QEvent::KeyPress) {
        if (key->key() == Qt::Key_Alt) {
            if (!key->isAutoRepeat())
                m_altAlone = true;
            return false;
        }
        m_altAlone = false;
        if (m_claimed && pageButtonSharingAMenuKey(key) == m_claimed) {
            const QPointer<QAbstractButton> button = std::exchange(m_claimed, nullptr);
            // As Qt presses a button for its shortcut: shown pressed, clicked a moment later.
            button->animateClick();
            return true;
        }
        return false;
    }
    if (key->key() == Qt::Key_Alt && !key->isAutoRepeat() && m_altAlone) {
        m_altAlone = false;
        Q_EMIT loneAlt();
    }
    return false;
}
