#include "ScreenStack.h"

#include <QScreen>

QSize ScreenStack::minimumSizeHint() const
{
    return QStackedWidget::minimumSizeHint().boundedTo(room());
}

QSize ScreenStack::room() const
{
    const QWidget* window = this->window();
    const QScreen* screen = window ? window->screen() : nullptr;
    if (!screen || window == this)
        return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    // The window's frame, title bar, tool bar and whatever sits beside the stack keep their size;
    // before the window is first laid out, the stack's size says nothing yet.
    const QSize around = window->isVisible() ? window->frameGeometry().size() - size() : QSize(0, 0);
    return (screen->availableGeometry().size() - around).expandedTo(QSize(0, 0));
}
