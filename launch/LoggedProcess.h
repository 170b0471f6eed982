#pragma once

#include <QProcess>
#include <QStringConverter>
#include <QStringDecoder>
#include <QStringList>

#include "LogParser.h"
#include "MessageLevel.h"

// A child process whose standard output and error are decoded, split into lines and handed out
// with log(): plain lines at StdOut or StdErr, log4j XML events at their own level. It tells
// its course through stateChanged(), from starting to finished, crashed or aborted by us.
// A process made detachable keeps running when this object is deleted; any other is killed then.
class LoggedProcess : public QProcess {
    Q_OBJECT
public:
    enum State { NotRunning = 0, Starting, FailedToStart, Running, Finished, Crashed, Aborted };
    Q_ENUM(State)

    explicit LoggedProcess(QStringConverter::Encoding encoding = QStringConverter::System, QObject* parent = nullptr);
    ~LoggedProcess() override;

    State currentState() const { return m_state; }
    void setDetachable(bool detachable);
    bool isDetachable() const { return m_detachable; }

    // Kills the process; it ends in Aborted.
    void abort();

    // A line longer than this is cut (at a blank where one is near) so a stream without line
    // ends cannot fill the memory.
    static constexpr qsizetype kMaxLineLength = 64 * 1024;

Q_SIGNALS:
    void log(QStringList lines, MessageLevel level);
    void stateChanged(LoggedProcess::State state);

private:
    struct Channel {
        explicit Channel(QStringConverter::Encoding encoding, MessageLevel level) : decoder(encoding), level(level) {}
        QStringDecoder decoder;
        MessageLevel level;
        QString partial;
        LogParser parser;
    };

    void readChannel(QProcess::ProcessChannel which);
    void deliver(Channel& channel, const QStringList& lines);
    void flushChannel(Channel& channel);
    void onProcessFinished(int exitCode, QProcess::ExitStatus status);
    void onErrorOccurred(QProcess::ProcessError error);
    void changeState(State state);

    Channel m_stdout;
    Channel m_stderr;
    State m_state = NotRunning;
    bool m_detachable = false;
    bool m_aborting = false;
};
