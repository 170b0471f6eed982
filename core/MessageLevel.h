#pragma once

#include <QMetaType>
#include <QString>

// The level of one line of a game's log or of a launch step's output. It picks the
// colour and filtering of the line in the log views and tells whether it is an error.
// A small value: copied freely, ordered by number so it can key an ordered map.
class MessageLevel {
public:
    enum Enum {
        Unknown = 0,  // no level known, or an unrecognised name
        StdOut,       // a process's standard output
        StdErr,       // a process's standard error
        Launcher,     // written by the launcher itself
        Trace,
        Debug,
        Info,
        Message,
        Warning,
        Error,
        Fatal,
    };

    constexpr MessageLevel(Enum value = Unknown) : m_value(value) {}
    constexpr operator Enum() const { return m_value; }

    // The level named by a level word in any letter case ("warn" and "critical" included).
    static MessageLevel fromName(const QString& name);

    // Reads the level word of a line of the launcher's own log file ("12.345 Warning: text")
    // and cuts the line down to the text after it. Lines without a level word stay as they are.
    static MessageLevel takeFromLauncherLine(QString& line);

private:
    Enum m_value;
};

Q_DECLARE_METATYPE(MessageLevel)
