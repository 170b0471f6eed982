/*
 * Tests the ping stripping from two sides: in this process, which runs on the offscreen platform,
 * and against a private X server that initTestCase starts. Property tests make bare client windows
 * through Xlib, hand them to WmPing and read their protocol lists back over the same connection.
 * What needs a Qt application on xcb runs in a helper program instead, and the test compares the
 * lines it prints. The server process, its display name and the connection are shared by the slots
 * and last until cleanupTestCase.
 */
#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <vector>

#include <sys/prctl.h>
#include <csignal>

#include "WmPing.h"
#include "WmPingFilter.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Counts the show events that really reach the widget, so a filter that swallowed one would leave
// the number too low.
class ShowCounter : public QWidget {
public:
    int shows = 0;

protected:
    void showEvent(QShowEvent*) override { ++shows; }
};

}  // namespace

class WmPingTest : public QObject {
    Q_OBJECT

private:
    QProcess m_xvfb;
    // Empty until the server has reported its number; the helper gets it as DISPLAY.
    QString m_displayName;
    // Stays null when Xvfb is missing, does not start or cannot be reached, which is what
    // requireX11 looks at.
    Display* m_display = nullptr;

    // Returns the atoms in the order the property holds them, so comparisons also notice a changed
    // order. A window without the property gives an empty list, the same as one whose list is
    // empty.
    QList<Atom> protocols(Window window)
    {
        Atom* list = nullptr;
        int count = 0;
        QList<Atom> result;
        if (XGetWMProtocols(m_display, window, &list, &count)) {
            for (int i = 0; i < count; ++i)
                result << list[i];
            // Xlib allocated the array, so it goes back through XFree once the atoms are copied.
            XFree(list);
        }
        return result;
    }

    Atom atom(const char* name) { return XInternAtom(m_display, name, False); }

    // An empty list leaves WM_PROTOCOLS unset, and a pid of 0 leaves _NET_WM_PID unset. The window
    // is never mapped, and the caller destroys it.
    Window clientWindow(const QList<Atom>& announced, long pid)
    {
        const Window window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 10, 10, 0, 0, 0);
        if (!announced.isEmpty()) {
            std::vector<Atom> list(announced.begin(), announced.end());
            XSetWMProtocols(m_display, window, list.data(), int(list.size()));
        }
        // Xlib takes properties of format 32 as an array of long, even where long has 64 bits.
        // That is why pid is a long and its address can be passed directly.
        if (pid > 0)
            XChangeProperty(m_display, window, atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&pid), 1);
        return window;
    }

    void requireX11()
    {
        if (!m_display)
            QSKIP("Xvfb is not available");
    }

    // A process settles on one platform plugin when its QApplication is made, so xcb needs a
    // process of its own. A helper that prints nothing yields an empty list; callers read it with
    // value(), which then gives an empty line and not an assertion.
    QByteArrayList runHelper(const QString& mode)
    {
        QProcess helper;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", m_displayName);
        helper.setProcessEnvironment(env);
        helper.start(QStringLiteral(WMPING_HELPER), {mode});
        // After 20 seconds the helper is killed, and the lines it had printed by then are still
        // returned.
        if (!helper.waitForFinished(20000))
            helper.kill();
        QByteArrayList lines = helper.readAllStandardOutput().split('\n');
        // Output ending in a newline splits into one empty last element. Blank lines elsewhere
        // vanish too, so the indexes count only lines with text.
        lines.removeAll(QByteArray());
        return lines;
    }

private Q_SLOTS:
    // Every failure returns early with m_display still null and fails nothing here, so the tests
    // that need no server still run.
    void initTestCase()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return;
        // Ends with this test even when the test itself is killed.
        m_xvfb.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        // TCP only and no lock file, so nothing is left in /tmp; the server picks a free display.
        m_xvfb.start(xvfb, {"-displayfd", "1", "-nolock", "-nolisten", "unix", "-nolisten", "local", "-listen", "tcp", "-screen", "0",
                            "320x240x24"});
        if (!m_xvfb.waitForStarted(5000))
            return;
        // The server writes its display number and a newline to standard output, as -displayfd 1
        // asks. The loop goes on until the line is complete, and ends when the server exits or
        // stays silent for 10 seconds.
        while (!m_xvfb.canReadLine() && m_xvfb.waitForReadyRead(10000)) {
        }
        bool ok = false;
        const int number = m_xvfb.readLine().trimmed().toInt(&ok);
        if (!ok)
            return;
        // The address has to name a host: with the local sockets turned off, a plain ":N" would
        // find no server.
        m_displayName = QStringLiteral("127.0.0.1:%1").arg(number);
        m_display = XOpenDisplay(m_displayName.toLocal8Bit().constData());
    }

    void cleanupTestCase()
    {
        // The connection closes while the server still runs; Xlib ends the whole process when it
        // meets a broken connection.
        if (m_display)
            XCloseDisplay(m_display);
        if (m_xvfb.state() != QProcess::NotRunning) {
            m_xvfb.terminate();
            if (!m_xvfb.waitForFinished(5000))
                m_xvfb.kill();
        }
    }

    void filterDoesNothingWithoutX11()
    {
        QCOMPARE(QApplication::platformName(), QStringLiteral("offscreen"));
        QVERIFY(!WmPing::qtDisplay());
        WmPingFilter filter;
        qApp->installEventFilter(&filter);
        // The hide in between matters, because showing a visible window again sends no second
        // event.
        ShowCounter window;
        window.show();
        window.hide();
        window.show();
        qApp->removeEventFilter(&filter);
        // Events pass through, and off X11 the window is not marked as handled.
        QCOMPARE(window.shows, 2);
        QVERIFY(!window.property("tarvelWmPingStripped").isValid());
    }

    // A pid of 0 creates no timer. Any other pid here gives the controller a child timer, which
    // keeps running although there is no display to look at.
    void gameWatchIsHarmlessWithoutX11()
    {
        QObject controller;
        WmPing::watchGameWindows(&controller, 0);
        QVERIFY(!controller.findChild<QTimer*>());
        WmPing::watchGameWindows(&controller, 4242);
        auto* timer = controller.findChild<QTimer*>();
        QVERIFY(timer);
        QCOMPARE(timer->interval(), 100);
        QSignalSpy ticks(timer, &QTimer::timeout);
        // Two timeouts, not one, show that the timer repeats.
        QTRY_VERIFY(ticks.count() >= 2);
        QVERIFY(timer->isActive());
    }

    void stripPing_data()
    {
        QTest::addColumn<QByteArrayList>("before");
        QTest::addColumn<QByteArrayList>("after");
        QTest::addColumn<bool>("changed");
        QTest::newRow("ping among others") << QByteArrayList{"WM_DELETE_WINDOW", "_NET_WM_PING", "WM_TAKE_FOCUS"}
                                           << QByteArrayList{"WM_DELETE_WINDOW", "WM_TAKE_FOCUS"} << true;
        QTest::newRow("only ping") << QByteArrayList{"_NET_WM_PING"} << QByteArrayList{} << true;
        QTest::newRow("no ping") << QByteArrayList{"WM_DELETE_WINDOW"} << QByteArrayList{"WM_DELETE_WINDOW"} << false;
        QTest::newRow("no protocols at all") << QByteArrayList{} << QByteArrayList{} << false;
    }

    void stripPing()
    {
        requireX11();
        QFETCH(QByteArrayList, before);
        QFETCH(QByteArrayList, after);
        QFETCH(bool, changed);
        // Atom numbers belong to the server, so the rows hold names and are translated here.
        QList<Atom> announced, expected;
        for (const QByteArray& name : before)
            announced << atom(name.constData());
        for (const QByteArray& name : after)
            expected << atom(name.constData());

        const Window window = clientWindow(announced, 0);
        QCOMPARE(WmPing::stripPing(m_display, window, atom("_NET_WM_PING")), changed);
        XSync(m_display, False);
        QCOMPARE(protocols(window), expected);
        XDestroyWindow(m_display, window);
    }

    // Of the windows that still exist, only "game" has both the pid and the ping, so the first
    // pass returns 1.
    void stripProcessWindowsTouchesOnlyTheGame()
    {
        requireX11();
        const long gamePid = 777001;
        const Atom ping = atom("_NET_WM_PING");
        const Atom close = atom("WM_DELETE_WINDOW");
        const Window game = clientWindow({close, ping}, gamePid);
        const Window other = clientWindow({close, ping}, gamePid + 1);
        const Window noPid = clientWindow({ping}, 0);
        const Window gameWithoutPing = clientWindow({close}, gamePid);
        const Window gone = clientWindow({ping}, gamePid);
        XDestroyWindow(m_display, gone);
        const Window clients[] = {game, other, noPid, gone, gameWithoutPing};
        const Window root = DefaultRootWindow(m_display);
        // Window is an unsigned long, which fits format 32. The 5 at the end must match the length
        // of the array.
        XChangeProperty(m_display, root, atom("_NET_CLIENT_LIST"), XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(clients), 5);
        XSync(m_display, False);

        // The destroyed window only makes its own lookup fail.
        QCOMPARE(WmPing::stripProcessWindows(m_display, gamePid), 1);
        QCOMPARE(protocols(game), QList<Atom>{close});
        QCOMPARE(protocols(other), (QList<Atom>{close, ping}));
        QCOMPARE(protocols(noPid), QList<Atom>{ping});
        // The return value counts changed windows, not matching ones: both game windows are still
        // listed, but neither has a ping left.
        QCOMPARE(WmPing::stripProcessWindows(m_display, gamePid), 0);

        // A desktop without a client list simply yields nothing.
        XDeleteProperty(m_display, root, atom("_NET_CLIENT_LIST"));
        XSync(m_display, False);
        // This pid belongs to "other", which still has its ping, so the 0 comes from the missing
        // list and not from a lack of candidates.
        QCOMPARE(WmPing::stripProcessWindows(m_display, gamePid + 1), 0);
        QCOMPARE(protocols(other), (QList<Atom>{close, ping}));
        // "gone" is left out because it was destroyed above; a second destroy would raise an X
        // error.
        for (Window window : {game, other, noPid, gameWithoutPing})
            XDestroyWindow(m_display, window);
        XSync(m_display, False);
    }

    void filterStripsOwnWindowsOnX11()
    {
        requireX11();
        const QByteArrayList plain = runHelper("nofilter");
        QCOMPARE(plain.value(0), "platform=xcb");
        // The toolkit announces the ping by itself; that is what the filter is for.
        QVERIFY2(plain.value(1).contains("_NET_WM_PING"), plain.value(1));
        QCOMPARE(plain.value(2), "stripped=false");

        const QByteArrayList filtered = runHelper("filter");
        QCOMPARE(filtered.value(0), "platform=xcb");
        // A failed helper gives an empty line, which would pass the "does not contain" check
        // below, so the prefix is required first.
        QVERIFY2(filtered.value(1).startsWith("protocols="), filtered.value(1));
        QVERIFY2(!filtered.value(1).contains("_NET_WM_PING"), filtered.value(1));
        QVERIFY2(filtered.value(1).contains("WM_DELETE_WINDOW"), filtered.value(1));
        QCOMPARE(filtered.value(2), "stripped=true");
    }

    void gameWatchStripsTheGameWindowAndStops()
    {
        requireX11();
        const QByteArrayList lines = runHelper("game");
        QCOMPARE(lines.value(0), "platform=xcb");
        QCOMPARE(lines.value(1), "protocols=WM_DELETE_WINDOW");
        QCOMPARE(lines.value(2), "polling=false");
    }
};

// The toolkit would otherwise make a runtime folder of its own in /tmp.
int main(int argc, char* argv[])
{
    // Declared before the application so that the folder outlives it, and set before the
    // application is built so that Qt finds the variable.
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QApplication app(argc, argv);
    WmPingTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_WmPing.moc"
