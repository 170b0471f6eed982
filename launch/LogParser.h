#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "MessageLevel.h"

// Reads the output of a game line by line. Plain lines pass through; the events that log4j's
// XML layout writes (a "<log4j:Event ...>" element over several lines) are gathered and come out
// as ordinary log lines at the event's own level. One parser per output stream.
class LogParser {
public:
    struct Entry {
        MessageLevel level;
        QString text;
    };

    // The entries complete after this line (without its line end); plain lines carry plainLevel.
    QList<Entry> parseLine(const QString& line, MessageLevel plainLevel);
    // What is still gathered, given back as the plain lines it was made of.
    QList<Entry> flush(MessageLevel plainLevel);

    // The level a plain line of game output most likely has; lines that continue the one
    // before (indented, as stack traces are) keep the previous level.
    static MessageLevel guessLevel(const QString& line, MessageLevel previous);

private:
    // The entries of one complete event, or none when the text is not a readable event.
    static bool parseEvent(const QString& xml, QList<Entry>& entries);

    QStringList m_event;
    qsizetype m_eventSize = 0;
};
