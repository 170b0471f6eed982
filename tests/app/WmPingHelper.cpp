// Runs the window-manager ping removal inside a real X11 client for tst_WmPing.
//   filter     show a widget with the filter installed, print its protocols and mark
//   nofilter   the same without the filter (what the toolkit itself announces)
//   game       give a foreign window another process id, let the game-window watch strip it
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <unistd.h>
#include <algorithm>
#include <cstdio>

#include "WmPing.h"
#include "WmPingFilter.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

QByteArray protocolNames(Display* display, Window window)
{
    Atom* protocols = nullptr;
    int count = 0;
    QByteArrayList names;
    if (XGetWMProtocols(display, window, &protocols, &count)) {
        for (int i = 0; i < count; ++i) {
            char* name = XGetAtomName(display, protocols[i]);
            names << QByteArray(name);
            XFree(name);
        }
        XFree(protocols);
    }
    std::sort(names.begin(), names.end());
    return names.join(',');
}

void say(const QByteArray& line)
{
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
}

int showWidget(QApplication& app, bool withFilter)
{
    if (withFilter)
        app.installEventFilter(new WmPingFilter);
    QWidget window;
    window.resize(50, 50);
    window.show();
    QApplication::processEvents();
    Display* display = WmPing::qtDisplay();
    if (!display) {
        say("no display");
        return 2;
    }
    say("protocols=" + protocolNames(display, window.internalWinId()));
    say("stripped=" + QByteArray(window.property("tarvelWmPingStripped").toBool() ? "true" : "false"));
    return 0;
}

int watchGame(QApplication& app)
{
    Display* display = WmPing::qtDisplay();
    if (!display) {
        say("no display");
        return 2;
    }
    const unsigned long gamePid = static_cast<unsigned long>(::getpid()) + 100000;
    const Window root = DefaultRootWindow(display);
    const Window game = XCreateSimpleWindow(display, root, 0, 0, 10, 10, 0, 0, 0);
    Atom protocols[] = {XInternAtom(display, "WM_DELETE_WINDOW", False), XInternAtom(display, "_NET_WM_PING", False)};
    XSetWMProtocols(display, game, protocols, 2);
    XChangeProperty(display, game, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&gamePid), 1);
    XChangeProperty(display, root, XInternAtom(display, "_NET_CLIENT_LIST", False), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&game), 1);
    XSync(display, False);

    QObject controller;
    WmPing::watchGameWindows(&controller, qint64(gamePid));
    auto* timer = controller.findChild<QTimer*>();
    QTimer::singleShot(1000, &app, &QApplication::quit);
    app.exec();
    say("protocols=" + protocolNames(display, game));
    say(QByteArray("polling=") + (timer && timer->isActive() ? "true" : "false"));
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString mode = app.arguments().value(1);
    say("platform=" + QApplication::platformName().toUtf8());
    if (mode == u"filter" || mode == u"nofilter")
        return showWidget(app, mode == u"filter");
    if (mode == u"game")
        return watchGame(app);
    return 64;
}
