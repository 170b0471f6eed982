#pragma once

// Header only: the tests that need a real X server (window-manager behaviour, OpenGL through
// Mesa's software driver) start their own Xvfb on a free display before the application exists,
// and, where a window's frame, placement or size matters, a window manager on it.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSize>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>

class XvfbDisplay {
public:
    XvfbDisplay() = default;
    ~XvfbDisplay() { stop(); }
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // Starts Xvfb with one screen of that size and points DISPLAY and the Qt platform at it;
    // false when there is none.
    bool start(QSize screen = QSize(1280, 1024))
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return false;
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        const QByteArray program = xvfb.toLocal8Bit();
        const QByteArray fd = QByteArray::number(fds[1]);
        const QByteArray size = QByteArray::number(screen.width()) + 'x' + QByteArray::number(screen.height()) + "x24";
        m_pid = fork();
        if (m_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(fds[0]);
            execl(program.constData(), program.constData(), "-displayfd", fd.constData(), "-nolisten", "tcp", "-screen", "0",
                  size.constData(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // Xvfb writes the display number it chose, then a new line, once it accepts clients.
        char buffer[32] = {};
        ssize_t got = 0;
        while (got < ssize_t(sizeof buffer) - 1) {
            const ssize_t n = read(fds[0], buffer + got, 1);
            if (n <= 0 || buffer[got] == '\n')
                break;
            ++got;
        }
        close(fds[0]);
        if (got <= 0) {
            stop();
            return false;
        }
        qputenv("DISPLAY", QByteArray(":") + QByteArray(buffer, int(got)).trimmed());
        qputenv("QT_QPA_PLATFORM", "xcb");
        return true;
    }

    // Starts Openbox on the display, as a desktop would have it, and returns once it manages
    // the screen (it runs its start-up command then); false when it is not installed or did
    // not come up.
    bool startWindowManager()
    {
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (openbox.isEmpty() || m_pid <= 0 || !m_folder.isValid())
            return false;
        const QString ready = QDir(m_folder.path()).filePath(QStringLiteral("ready"));
        // Its own empty configuration folder: no user's or desktop's settings come in.
        const QByteArray config = m_folder.path().toLocal8Bit();
        const QByteArray program = openbox.toLocal8Bit();
        const QByteArray startup = "touch " + ready.toLocal8Bit();
        m_wmPid = fork();
        if (m_wmPid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            setenv("XDG_CONFIG_HOME", config.constData(), 1);
            execl(program.constData(), program.constData(), "--sm-disable", "--startup", startup.constData(), static_cast<char*>(nullptr));
            _exit(127);
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!QFile::exists(ready)) {
            if (waitpid(m_wmPid, nullptr, WNOHANG) == m_wmPid || std::chrono::steady_clock::now() > until) {
                m_wmPid = -1;
                return false;
            }
            QThread::msleep(10);
        }
        return true;
    }

    void stop()
    {
        for (pid_t* pid : {&m_wmPid, &m_pid}) {
            if (*pid > 0) {
                kill(*pid, SIGTERM);
                waitpid(*pid, nullptr, 0);
            }
            *pid = -1;
        }
    }

private:
    pid_t m_pid = -1;
    pid_t m_wmPid = -1;
    QTemporaryDir m_folder;
};
