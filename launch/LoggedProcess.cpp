/*
 * Runs a child process and turns its raw output into lines with a level and its course into a
 * single state. Each channel has its own decoder, unfinished line and parser, so the two streams
 * do not mix; bytes pass from readChannel() through deliver() to log(). At the end both channels
 * are read and flushed before the closing state is announced, so a listener gets the last lines
 * before it hears of the end.
 */
#include "LoggedProcess.h"

#include <csignal>

LoggedProcess::LoggedProcess(QStringConverter::Encoding encoding, QObject* parent)
    : QProcess(parent), m_stdout(encoding, MessageLevel::StdOut), m_stderr(encoding, MessageLevel::StdErr)
{
    connect(this, &QProcess::readyReadStandardOutput, this, [this] { readChannel(QProcess::StandardOutput); });
    connect(this, &QProcess::readyReadStandardError, this, [this] { readChannel(QProcess::StandardError); });
    connect(this, &QProcess::finished, this, &LoggedProcess::onProcessFinished);
    connect(this, &QProcess::errorOccurred, this, &LoggedProcess::onErrorOccurred);
    // The return to NotRunning is not passed on here, because only the finished and error handlers
    // can tell how the run ended.
    connect(this, &QProcess::stateChanged, this, [this](QProcess::ProcessState state) {
        if (state == QProcess::Starting)
            changeState(Starting);
        else if (state == QProcess::Running)
            changeState(Running);
    });
}

LoggedProcess::~LoggedProcess()
{
    // Nothing may reach the owner of this object any more.
    blockSignals(true);
    if (QProcess::state() == QProcess::NotRunning)
        return;
    if (m_detachable) {
        // QProcess kills what it still thinks runs; told otherwise, it only closes its ends.
        setProcessState(QProcess::NotRunning);
        return;
    }
    QProcess::kill();
    waitForFinished(5000);
}

// Has to be called before the start to reach the child: the modifier runs there just before the
// program is executed, and an ignored signal stays ignored across that.
void LoggedProcess::setDetachable(bool detachable)
{
    m_detachable = detachable;
    // A child that outlives us would die of the first line it writes into the closed pipe.
    setChildProcessModifier(detachable ? std::function<void()>([] { ::signal(SIGPIPE, SIG_IGN); }) : std::function<void()>());
}

void LoggedProcess::abort()
{
    if (QProcess::state() == QProcess::NotRunning)
        return;
    // Set before the kill: a killed process reports CrashExit, and only this flag tells it from a
    // real crash.
    m_aborting = true;
    QProcess::kill();
}

void LoggedProcess::readChannel(QProcess::ProcessChannel which)
{
    Channel& channel = which == QProcess::StandardOutput ? m_stdout : m_stderr;
    setReadChannel(which);
    const QByteArray data = readAll();
    if (data.isEmpty())
        return;
    // The decoder keeps a character split between two reads until its remaining bytes arrive.
    channel.partial += channel.decoder.decode(data);

    QStringList lines;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = channel.partial.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            break;
        qsizetype length = end - start;
        // A "\r" and "\n" from separate reads still meet here, since the "\r" waited in partial.
        // The length test keeps an empty line from looking at the character before its start.
        if (length > 0 && channel.partial.at(end - 1) == QLatin1Char('\r'))
            --length;
        lines.append(channel.partial.mid(start, length));
        start = end + 1;
    }
    channel.partial.remove(0, start);

    while (channel.partial.size() > kMaxLineLength) {
        // Secrets hold no blanks, so cutting at one keeps them whole for the censor.
        qsizetype cut = channel.partial.lastIndexOf(QLatin1Char(' '), kMaxLineLength);
        // A blank at 60000 is cut there and begins the next piece; one at 20000, or none (-1), is
        // too early, so the cut falls at 65536. Each pass thus removes at least 32768 characters.
        if (cut < kMaxLineLength / 2)
            cut = kMaxLineLength;
        lines.append(channel.partial.left(cut));
        channel.partial.remove(0, cut);
    }
    deliver(channel, lines);
}

void LoggedProcess::deliver(Channel& channel, const QStringList& lines)
{
    // Consecutive lines of one level travel together.
    QStringList batch;
    MessageLevel batchLevel = channel.level;
    auto send = [&] {
        if (!batch.isEmpty())
            Q_EMIT log(std::exchange(batch, {}), batchLevel);
    };
    auto add = [&](const QList<LogParser::Entry>& entries) {
        for (const LogParser::Entry& entry : entries) {
            if (entry.level != batchLevel) {
                send();
                batchLevel = entry.level;
            }
            batch.append(entry.text);
        }
    };
    for (const QString& line : lines)
        add(channel.parser.parseLine(line, channel.level));
    send();
}

void LoggedProcess::flushChannel(Channel& channel)
{
    QStringList lines;
    if (!channel.partial.isEmpty())
        lines.append(std::exchange(channel.partial, {}));
    // The unfinished last line passes through the parser first, since it may hold the closing tag
    // of a gathered event; what is still open after that comes back as plain lines.
    deliver(channel, lines);
    const QList<LogParser::Entry> rest = channel.parser.flush(channel.level);
    QStringList restLines;
    for (const LogParser::Entry& entry : rest)
        restLines.append(entry.text);
    if (!restLines.isEmpty())
        Q_EMIT log(restLines, channel.level);
}

void LoggedProcess::onProcessFinished(int exitCode, QProcess::ExitStatus status)
{
    Q_UNUSED(exitCode)
    // What the process wrote last is read before it counts as ended.
    readChannel(QProcess::StandardOutput);
    readChannel(QProcess::StandardError);
    flushChannel(m_stdout);
    flushChannel(m_stderr);
    if (m_aborting)
        changeState(Aborted);
    else if (status == QProcess::CrashExit)
        changeState(Crashed);
    else
        changeState(Finished);
}

void LoggedProcess::onErrorOccurred(QProcess::ProcessError error)
{
    // Other errors set no state here: a crash also arrives through finished(), which is not
    // emitted for a process that failed to start.
    if (error == QProcess::FailedToStart)
        changeState(FailedToStart);
}

void LoggedProcess::changeState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}
