#include "WindowCenterFilter.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

bool WindowCenterFilter::placeOverOwner(QWidget* window)
{
    QWidget* owner = window && window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible())
        return false;
    window->setProperty("tarvelCentered", true);
    const QSize size = window->frameGeometry().size();
    QPoint topLeft = owner->frameGeometry().center() - QPoint(size.width() / 2, size.height() / 2);
    if (QScreen* screen = owner->screen()) {
        const QRect area = screen->availableGeometry();
        // Larger than the screen: its title bar stays on it.
        topLeft.setX(qMax(area.left(), qMin(topLeft.x(), area.right() + 1 - size.width())));
        topLeft.setY(qMax(area.top(), qMin(topLeft.y(), area.bottom() + 1 - size.height())));
    }
    // The frame's corner is where the window goes.
    window->move(topLeft);
    return true;
}

bool WindowCenterFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!widget->isWindow() || !(qobject_cast<QDialog*>(widget) || qobject_cast<QMainWindow*>(widget)))
        return false;
    if (widget->property("tarvelCentered").toBool())
        return false;
    widget->setProperty("tarvelCentered", true);

    QScreen* screen = widget->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    const QRect area = screen->availableGeometry();
    const QSize size = widget->geometry().size();
    widget->move(area.topLeft() + QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2));
    return false;
}
