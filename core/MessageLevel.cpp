#include "MessageLevel.h"

namespace {
// Makes the level travel through queued signals and variants without every user registering it.
[[maybe_unused]] const int registeredType = qRegisterMetaType<MessageLevel>("MessageLevel");
}  // namespace

MessageLevel MessageLevel::fromName(const QString& name)
{
    const QString upper = name.toUpper();
    if (upper == u"LAUNCHER")
        return Launcher;
    if (upper == u"TRACE")
        return Trace;
    if (upper == u"DEBUG")
        return Debug;
    if (upper == u"INFO")
        return Info;
    if (upper == u"MESSAGE")
        return Message;
    if (upper == u"WARNING" || upper == u"WARN")
        return Warning;
    if (upper == u"ERROR" || upper == u"CRITICAL")
        return Error;
    if (upper == u"FATAL")
        return Fatal;
    return Unknown;
}

MessageLevel MessageLevel::takeFromLauncherLine(QString& line)
{
    qsizetype wordStart = 0;
    while (wordStart < line.size()) {
        const QChar c = line.at(wordStart);
        if (!c.isDigit() && !c.isSpace() && c != u'.')
            break;
        ++wordStart;
    }
    const qsizetype colon = line.indexOf(u':');
    if (wordStart == line.size() || colon < 0)
        return Unknown;

    // The time prefix holds no colon, so the colon cannot lie inside it; the guard only
    // keeps the cut well-defined.
    const MessageLevel level = colon < wordStart ? MessageLevel(Unknown) : fromName(line.mid(wordStart, colon - wordStart));
    // The colon and the one character after it (normally a blank) go with the level word.
    line = line.mid(colon + 2);
    return level;
}
