#include "UserCommandStep.h"

#include <QProcessEnvironment>

#include "BaseInstance.h"
#include "Commandline.h"

UserCommandStep::UserCommandStep(LaunchTask* parent, const QString& command)
    : LaunchStep(parent), m_command(command), m_process(QStringConverter::System)
{
    connect(&m_process, &LoggedProcess::log, this, &LaunchStep::logLines);
    connect(&m_process, &LoggedProcess::stateChanged, this, &UserCommandStep::onStateChanged);
}

void UserCommandStep::executeTask()
{
    const QString command = m_command.trimmed();
    if (command.isEmpty()) {
        emitSucceeded();
        return;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (BaseInstance* inst = instance()) {
        const QProcessEnvironment own = inst->createEnvironment();
        if (!own.isEmpty())
            environment = own;
    }
    if (!m_workingDirectory.isEmpty())
        environment.insert(QStringLiteral("PWD"), m_workingDirectory);
    // Variables are filled after the split, so a value never becomes more than one argument.
    QStringList arguments =
        Commandline::splitArgs(command, [&environment](const QString& name) { return environment.value(name); });
    if (arguments.isEmpty() || arguments.first().isEmpty()) {
        emitFailed(tr("The command \"%1\" names no program.").arg(command));
        return;
    }

    Q_EMIT logLine(runningMessage(m_command), MessageLevel::Launcher);
    const QString program = arguments.takeFirst();
    m_process.setProcessEnvironment(environment);
    if (!m_workingDirectory.isEmpty())
        m_process.setWorkingDirectory(m_workingDirectory);
    setAbortable(true);
    m_process.start(program, arguments, QIODevice::ReadWrite);
    // A command that reads its input gets an end of file instead of waiting for ever.
    m_process.closeWriteChannel();
}

void UserCommandStep::onStateChanged(LoggedProcess::State state)
{
    if (!isRunning())
        return;
    switch (state) {
        case LoggedProcess::FailedToStart:
            emitFailed(tr("The command could not be started: %1").arg(m_process.errorString()));
            break;
        case LoggedProcess::Crashed:
            emitFailed(tr("The command crashed."));
            break;
        case LoggedProcess::Aborted:
            emitAborted();
            break;
        case LoggedProcess::Finished:
            if (m_process.exitCode() == 0) {
                emitSucceeded();
            } else {
                const QString reason = tr("The command exited with code %1.").arg(m_process.exitCode());
                Q_EMIT logLine(reason, MessageLevel::Error);
                emitFailed(reason);
            }
            break;
        default:
            break;
    }
}

bool UserCommandStep::canAbort() const
{
    return m_process.state() != QProcess::NotRunning;
}

bool UserCommandStep::abort()
{
    if (!isRunning() || m_process.state() == QProcess::NotRunning)
        return false;
    m_process.abort();
    return true;
}
