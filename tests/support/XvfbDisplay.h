#pragma once

// Header only: the tests that need a real X server (window-manager behaviour, OpenGL through
// Mesa's software driver) start their own Xvfb on a free display before the application exists.

#include <QByteArray>
#include <QStandardPaths>
#include <QString>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

class XvfbDisplay {
public:
    XvfbDisplay() = default;
    ~XvfbDisplay() { stop(); }
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // Starts Xvfb and points DISPLAY and the Qt platform at it; false when there is none.
    bool start()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return false;
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        const QByteArray program = xvfb.toLocal8Bit();
        const QByteArray fd = QByteArray::number(fds[1]);
        m_pid = fork();
        if (m_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(fds[0]);
            execl(program.constData(), program.constData(), "-displayfd", fd.constData(), "-nolisten", "tcp", "-screen", "0",
                  "1280x1024x24", static_cast<char*>(nullptr));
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

    void stop()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
};
