#include "WmPing.h"

#include <QGuiApplication>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr int pollIntervalMs = 100;
constexpr int maxTicks = 1200;
constexpr long maxClientWindows = 8192;

// A window may be destroyed between listing and reading it; the default Xlib handler
// would end the whole program on that error.
int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

}  // namespace

namespace WmPing {

_XDisplay* qtDisplay()
{
    if (!qGuiApp || QGuiApplication::platformName() != u"xcb")
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

bool stripPing(_XDisplay* display, unsigned long window, unsigned long pingAtom)
{
    Atom* protocols = nullptr;
    int count = 0;
    if (!XGetWMProtocols(display, window, &protocols, &count) || count <= 0) {
        if (protocols)
            XFree(protocols);
        return false;
    }
    std::vector<Atom> kept;
    kept.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        if (protocols[i] != pingAtom)
            kept.push_back(protocols[i]);
    }
    XFree(protocols);
    if (int(kept.size()) == count)
        return false;
    XSetWMProtocols(display, window, kept.empty() ? nullptr : kept.data(), int(kept.size()));
    return true;
}

namespace {

// Calls visit for each managed window of the process (by _NET_WM_PID) until it returns true.
// X errors for windows gone meanwhile are ignored; the closing round trip lets them arrive while
// the ignoring handler is installed.
void visitProcessWindows(_XDisplay* display, qint64 processId, const std::function<bool(unsigned long window)>& visit)
{
    const XErrorHandler previousHandler = XSetErrorHandler(ignoreXError);
    const Atom clientListAtom = XInternAtom(display, "_NET_CLIENT_LIST", False);
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);

    Atom type = None;
    int format = 0;
    unsigned long windowCount = 0;
    unsigned long bytesAfter = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), clientListAtom, 0, maxClientWindows, False, XA_WINDOW, &type, &format,
                           &windowCount, &bytesAfter, &data) == Success &&
        type == XA_WINDOW && format == 32 && data) {
        // Format 32 data comes as an array of longs whatever the word size.
        const auto* windows = reinterpret_cast<const unsigned long*>(data);
        bool done = false;
        for (unsigned long i = 0; i < windowCount && !done; ++i) {
            unsigned char* pidData = nullptr;
            unsigned long pidCount = 0;
            if (XGetWindowProperty(display, windows[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &pidCount, &bytesAfter,
                                   &pidData) == Success &&
                type == XA_CARDINAL && format == 32 && pidCount == 1 && pidData &&
                qint64(*reinterpret_cast<const unsigned long*>(pidData)) == processId)
                done = visit(windows[i]);
            if (pidData)
                XFree(pidData);
        }
    }
    if (data)
        XFree(data);
    XSync(display, False);
    XSetErrorHandler(previousHandler);
}

}  // namespace

int stripProcessWindows(_XDisplay* display, qint64 processId)
{
    const Atom pingAtom = XInternAtom(display, "_NET_WM_PING", False);
    int changed = 0;
    visitProcessWindows(display, processId, [&](unsigned long window) {
        if (stripPing(display, window, pingAtom))
            ++changed;
        return false;
    });
    return changed;
}

bool hasProcessWindow(_XDisplay* display, qint64 processId)
{
    bool found = false;
    visitProcessWindows(display, processId, [&](unsigned long window) {
        XWindowAttributes attributes;
        found = XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
        return found;
    });
    return found;
}

void watchGameWindows(QObject* owner, qint64 processId)
{
    if (!owner || processId <= 0)
        return;
    auto* timer = new QTimer(owner);
    timer->setInterval(pollIntervalMs);
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, ticks, processId] {
        if (_XDisplay* display = qtDisplay()) {
            if (stripProcessWindows(display, processId) > 0) {
                timer->stop();
                return;
            }
        }
        if (++*ticks > maxTicks)
            timer->stop();
    });
    timer->start();
}

}  // namespace WmPing
