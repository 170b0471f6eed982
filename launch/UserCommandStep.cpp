#include "UserCommandStep.h"

#include <QProcessEnvironment>

#include "BaseInstance.h"

namespace {

bool isNameStart(QChar c)
{
    return c == QLatin1Char('_') || (c.unicode() < 128 && c.isLetter());
}

bool isNameChar(QChar c)
{
    return isNameStart(c) || (c.unicode() < 128 && c.isDigit());
}

// Splits the command as Commandline::splitArgs does and fills "$NAME" and "${NAME}" from the
// environment (an unknown name by nothing), as a shell would: not inside single quotes, and
// after the split, so a value never becomes more than the one argument it stands in.
QStringList splitCommand(const QString& line, const QProcessEnvironment& environment)
{
    QStringList arguments;
    QString current;
    QChar quote;  // null while outside quotes
    bool escaped = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (escaped) {
            current.append(c);
            escaped = false;
            continue;
        }
        if (c == QLatin1Char('$') && quote != QLatin1Char('\'')) {
            qsizetype nameStart = i + 1;
            qsizetype nameEnd = nameStart;
            const bool braced = nameStart < line.size() && line.at(nameStart) == QLatin1Char('{');
            if (braced)
                nameEnd = ++nameStart;
            if (nameEnd < line.size() && isNameStart(line.at(nameEnd))) {
                while (nameEnd < line.size() && isNameChar(line.at(nameEnd)))
                    ++nameEnd;
                if (!braced || (nameEnd < line.size() && line.at(nameEnd) == QLatin1Char('}'))) {
                    current += environment.value(line.mid(nameStart, nameEnd - nameStart));
                    i = braced ? nameEnd : nameEnd - 1;
                    continue;
                }
            }
        }
        if (!quote.isNull()) {
            if (c == QLatin1Char('\\'))
                escaped = true;
            else if (c == quote)
                quote = QChar();
            else
                current.append(c);
        } else if (c == QLatin1Char(' ')) {
            if (!current.isEmpty())
                arguments.append(current);
            current.clear();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        arguments.append(current);
    return arguments;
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
    if (!m_workingDirectory.isEmpty())
        environment.insert(QStringLiteral("PWD"), m_workingDirectory);
    QStringList arguments = splitCommand(command, environment);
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
