/*
 * Reports the waiting game's process id or starts a tool on it, and answers with one signal before
 * beginProfiling returns, so the signals must be connected before that call.
 */
#include "BaseProfiler.h"

#include <QProcess>

#include "LaunchTask.h"

BaseProfiler::BaseProfiler(const QString& name, const QString& program, const QStringList& arguments, QObject* parent)
    : QObject(parent), m_name(name), m_program(program), m_arguments(arguments)
{
}

void BaseProfiler::beginProfiling(LaunchTask* task)
{
    // A missing task gives -1, the same as an unknown process id, so one test covers both.
    const qint64 pid = task ? task->pid() : -1;
    if (m_program.isEmpty()) {
        if (pid > 0)
            Q_EMIT readyToLaunch(tr("The game waits no longer; attach %1 to process %2.").arg(m_name).arg(pid));
        else
            Q_EMIT readyToLaunch(tr("The game waits no longer; its process id is not known."));
        return;
    }
    if (pid <= 0) {
        Q_EMIT abortLaunch(tr("%1 cannot attach: the game's process id is not known.").arg(m_name));
        return;
    }
    // Works on a copy so the placeholders stay in the member; with process 1234, "--pid=%PID%"
    // becomes "--pid=1234".
    QStringList arguments = m_arguments;
    for (QString& argument : arguments)
        argument.replace(QLatin1String("%PID%"), QString::number(pid));
    // The tool runs on its own: it stays when the game or the launcher ends.
    if (!QProcess::startDetached(m_program, arguments)) {
        Q_EMIT abortLaunch(tr("%1 could not be started (%2).").arg(m_name, m_program));
        return;
    }
    Q_EMIT readyToLaunch(tr("%1 started for process %2.").arg(m_name).arg(pid));
}
