#include "WindowCenterFilter.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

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
