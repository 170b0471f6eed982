#include "WmPingFilter.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <X11/Xlib.h>

#include "WmPing.h"

namespace {
const char* const strippedProperty = "tarvelWmPingStripped";
}

bool WmPingFilter::eventFilter(QObject* watched, QEvent* event)
{
    // Sees every event of every object: the cheap tests come first.
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    if (!widget->isWindow() || widget->internalWinId() == 0)
        return QObject::eventFilter(watched, event);
    if (widget->property(strippedProperty).toBool())
        return QObject::eventFilter(watched, event);

    if (QGuiApplication::platformName() == u"xcb" && qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        widget->setProperty(strippedProperty, true);
        if (Display* display = WmPing::qtDisplay()) {
            if (WmPing::stripPing(display, widget->internalWinId(), XInternAtom(display, "_NET_WM_PING", False)))
                XFlush(display);
        }
    }
    return QObject::eventFilter(watched, event);
}
