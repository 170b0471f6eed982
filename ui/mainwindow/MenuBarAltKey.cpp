#include "MenuBarAltKey.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QRadioButton>
#include <QTabBar>

MenuBarAltKey::MenuBarAltKey(QWidget* window, QMenuBar* menuBar) : QObject(window), m_window(window), m_menuBar(menuBar)
{
    // The key events go to the focused widget, which may take them before the window sees them;
    // a chord's letter may even never arrive as a key press, when a shortcut takes it.
    qApp->installEventFilter(this);
}

MenuBarAltKey::Owner MenuBarAltKey::pageOwnerSharingAMenuKey(const QKeyEvent* key) const
{
    if (key->modifiers() != Qt::AltModifier || key->key() == Qt::Key_Alt || !m_menuBar->isVisible() || m_menuBar->isNativeMenuBar())
        return {};
    const QKeySequence sequence(key->keyCombination());
    bool menuHasIt = false;
    for (const QAction* menu : m_menuBar->actions())
        menuHasIt = menuHasIt || (menu->isVisible() && QKeySequence::mnemonic(menu->text()) == sequence);
    if (!menuHasIt)
        return {};
    Owner found;
    bool twice = false;
    const auto consider = [&](QWidget* widget, const QString& text, int tab) {
        if (QKeySequence::mnemonic(text) != sequence)
            return;
        // Two owners of the same key are Qt's to take turns with.
        twice = twice || found;
        found = Owner{widget, tab};
    };
    // The widget kinds Qt gives a mnemonic, each with the text it takes it from.
    for (QWidget* widget : m_window->findChildren<QWidget*>()) {
        if (!widget->isVisible() || !widget->isEnabled() || widget->window() != m_window || m_menuBar->isAncestorOf(widget))
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            consider(widget, button->text(), -1);
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            if (label->buddy())
                consider(widget, label->text(), -1);
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            consider(widget, group->title(), -1);
        } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
            for (int tab = 0; tab < tabs->count(); ++tab)
                if (tabs->isTabEnabled(tab) && tabs->isTabVisible(tab))
                    consider(widget, tabs->tabText(tab), tab);
        }
    }
    return twice ? Owner{} : found;
}

void MenuBarAltKey::actAsItsShortcut(const Owner& owner)
{
    QWidget* widget = owner.widget;
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        // Shown pressed, clicked a moment later.
        button->animateClick();
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        QWidget* buddy = label->buddy();
        if (buddy->focusPolicy() != Qt::NoFocus)
            buddy->setFocus(Qt::ShortcutFocusReason);
        if (auto* buddyButton = qobject_cast<QAbstractButton*>(buddy))
            buddyButton->animateClick();
        else
            label->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        if (group->isCheckable()) {
            const QPointer<QGroupBox> guard(group);
            group->setChecked(!group->isChecked());
            if (!guard)
                return;
            Q_EMIT group->clicked(group->isChecked());
            if (guard)
                group->setFocus(Qt::ShortcutFocusReason);
            return;
        }
        // The child last focused in the box, else a checked radio button, else the first child
        // that takes Tab.
        QWidget* target = group->focusWidget() != group ? group->focusWidget() : nullptr;
        QWidget* candidate = nullptr;
        for (QWidget* next = group->nextInFocusChain(); !target && next != group; next = next->nextInFocusChain()) {
            if (!group->isAncestorOf(next) || (next->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || !next->isVisibleTo(group))
                continue;
            auto* radio = qobject_cast<QRadioButton*>(next);
            if (radio && radio->isChecked())
                target = radio;
            else if (!candidate)
                candidate = next;
        }
        if (!target)
            target = candidate;
        if (target)
            target->setFocus(Qt::ShortcutFocusReason);
    } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
        tabs->setCurrentIndex(owner.tab);
    }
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
        if (const Owner owner = pageOwnerSharingAMenuKey(key)) {
            // Kept from the shortcut map, the key comes as a key press.
            m_claimed = owner;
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
        if (m_claimed && pageOwnerSharingAMenuKey(key) == m_claimed) {
            actAsItsShortcut(std::exchange(m_claimed, Owner{}));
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
