#include "UserCommandStep.h"

#include <QProcessEnvironment>
#include <QRegularExpression>

#include "BaseInstance.h"
#include "Commandline.h"

namespace {

// Replaces "$NAME" and "${NAME}" by the variable's value (an unknown name by nothing). Done on
// each argument after splitting, so a value with blanks stays one argument.
QString expandVariables(const QString& argument, const QProcessEnvironment& environment)
{
    static const QRegularExpression variable(QStringLiteral("\\$(?:\\{([A-Za-z_][A-Za-z0-9_]*)\\}|([A-Za-z_][A-Za-z0-9_]*))"));
    QString result;
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = variable.globalMatch(argument);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(argument).mid(last, match.capturedStart() - last);
        const QString name = match.hasCaptured(1) ? match.captured(1) : match.captured(2);
        result += environment.value(name);
        last = match.capturedEnd();
    }
    result += QStringView(argument).mid(last);
    return result;
}

}  // namespace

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
    QStringList arguments = Commandline::splitArgs(command);
    for (QString& argument : arguments)
        argument = expandVariables(argument, environment);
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
