/*
 * Turns lines of game output into entries with a level. A line outside an event is returned at
 * once; from an opening tag on, lines collect in m_event until the closing tag, then the joined
 * text goes through an XML reader and comes out as console-style lines. Text the reader rejects,
 * or an event past the limits, goes through flush(), so the gathered lines are handed back as
 * plain ones. guessLevel() uses none of this state and judges a single line by its text.
 */
#include "LogParser.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

const QLatin1String kEventStart("<log4j:Event");
const QLatin1String kEventEnd("</log4j:Event>");

// An event that never ends (a broken or hostile stream) must not hold lines back for ever.
constexpr qsizetype kMaxEventLines = 4096;
constexpr qsizetype kMaxEventChars = 4 * 1024 * 1024;

// Only white space may stand before the tag; after other text it leaves the line plain.
bool startsEvent(const QString& line)
{
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (!line.at(i).isSpace())
            return QStringView(line).mid(i).startsWith(kEventStart);
    }
    return false;
}

}  // namespace

QList<LogParser::Entry> LogParser::parseLine(const QString& line, MessageLevel plainLevel)
{
    // Once an event is open, every line joins it, whatever it looks like, until the closing tag or
    // a limit.
    if (m_event.isEmpty() && !startsEvent(line))
        return {{plainLevel, line}};

    const qsizetype end = line.indexOf(kEventEnd);
    if (end < 0) {
        m_event.append(line);
        m_eventSize += line.size();
        // Checked after the append, so if the size limit is not met first, the 4097th line
        // releases the whole event, itself included.
        if (m_event.size() > kMaxEventLines || m_eventSize > kMaxEventChars)
            return flush(plainLevel);
        return {};
    }

    // Whatever follows the end of the event on the same line is read as a line of its own.
    const qsizetype split = end + kEventEnd.size();
    m_event.append(line.left(split));
    const QString rest = line.mid(split);

    QList<Entry> entries;
    // parseEvent() adds entries only once the text has proved readable, so a failure leaves none
    // to mix with the plain lines.
    if (!parseEvent(m_event.join(QLatin1Char('\n')), entries))
        entries = flush(plainLevel);
    // Emptied before the rest is read, or the recursive call would take the rest as more of this
    // event.
    m_event.clear();
    m_eventSize = 0;
    if (!rest.trimmed().isEmpty())
        entries += parseLine(rest, plainLevel);
    return entries;
}

QList<LogParser::Entry> LogParser::flush(MessageLevel plainLevel)
{
    QList<Entry> entries;
    entries.reserve(m_event.size());
    for (const QString& line : std::as_const(m_event))
        entries.append({plainLevel, line});
    m_event.clear();
    m_eventSize = 0;
    return entries;
}

bool LogParser::parseEvent(const QString& xml, QList<Entry>& entries)
{
    QXmlStreamReader reader(xml);
    // The layout never declares its "log4j" prefix.
    reader.setNamespaceProcessing(false);

    QString level, thread, message, throwable;
    qint64 timestamp = -1;
    bool inEvent = false;
    bool sawEvent = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QStringView name = reader.qualifiedName();
            if (name == u"log4j:Event") {
                const QXmlStreamAttributes attributes = reader.attributes();
                level = attributes.value(QLatin1String("level")).toString();
                thread = attributes.value(QLatin1String("thread")).toString();
                bool ok = false;
                const qint64 value = attributes.value(QLatin1String("timestamp")).toLongLong(&ok);
                // A missing or unreadable timestamp becomes -1, and the prefix then leaves out the
                // time.
                timestamp = ok ? value : -1;
                inEvent = true;
                sawEvent = true;
            } else if (inEvent && name == u"log4j:Message") {
                // Nested elements add their text instead of raising an error that would reject the
                // event.
                message = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            } else if (inEvent && name == u"log4j:Throwable") {
                throwable = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            }
        } else if (reader.isEndElement() && reader.qualifiedName() == u"log4j:Event") {
            inEvent = false;
        }
    }
    if (reader.hasError() || !sawEvent)
        return false;

    MessageLevel eventLevel = MessageLevel::fromName(level);
    if (eventLevel == MessageLevel::Unknown)
        eventLevel = MessageLevel::Info;

    // The same shape as the game's own console pattern, so the lines read as usual.
    QString prefix;
    if (timestamp >= 0)
        prefix = QStringLiteral("[%1] ").arg(QDateTime::fromMSecsSinceEpoch(timestamp).toString(QStringLiteral("HH:mm:ss")));
    // Thread "main" at level "info" and 12:30:05 local time gives "[12:30:05] [main/INFO]: ".
    prefix += QStringLiteral("[%1/%2]: ").arg(thread, level.toUpper());

    auto lines = [](const QString& text) {
        QStringList result = text.split(QLatin1Char('\n'));
        for (QString& line : result) {
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
        }
        // Blank lines inside the text stay and those at its end go: "a", "", "b", "" becomes "a",
        // "", "b".
        while (!result.isEmpty() && result.last().isEmpty())
            result.removeLast();
        return result;
    };

    const QStringList messageLines = lines(message);
    // value(0) is an empty string when there are no lines, so an event without a message still
    // yields its prefix.
    entries.append({eventLevel, prefix + messageLines.value(0)});
    for (qsizetype i = 1; i < messageLines.size(); ++i)
        entries.append({eventLevel, messageLines.at(i)});
    for (const QString& line : lines(throwable))
        entries.append({eventLevel, line});
    return true;
}

MessageLevel LogParser::guessLevel(const QString& line, MessageLevel previous)
{
    static const QRegularExpression pattern(QStringLiteral("^\\[(?<timestamp>[0-9:]+)\\] \\[[^/]+/(?<level>[^\\]]+)\\]"));
    const QRegularExpressionMatch match = pattern.match(line);
    // "[12:30:05] [main/WARN]: text" gives "WARN". A line of this shape is settled here, and the
    // word tests below never see it.
    if (match.hasMatch())
        return MessageLevel::fromName(match.captured(QStringLiteral("level")));

    auto containsAny = [&line](std::initializer_list<const char*> words) {
        for (const char* word : words) {
            if (line.contains(QLatin1String(word)))
                return true;
        }
        return false;
    };
    // The first match wins: a line with both "[INFO]" and "Exception: " is Info.
    if (containsAny({"[INFO]", "[CONFIG]", "[FINE]", "[FINER]", "[FINEST]"}))
        return MessageLevel::Info;
    if (containsAny({"[SEVERE]", "[STDERR]"}))
        return MessageLevel::Error;
    if (line.contains(QLatin1String("[WARNING]")))
        return MessageLevel::Warning;
    if (line.contains(QLatin1String("[DEBUG]")))
        return MessageLevel::Debug;
    if (containsAny({"Exception: ", "Throwable: "}) || line.startsWith(QLatin1String("Caused by: ")) ||
        line.startsWith(QLatin1String("Exception in thread")))
        return MessageLevel::Error;
    if (line.contains(QLatin1String("overwriting existing")))
        return MessageLevel::Fatal;
    // Comes after the word tests, so an indented line with "Exception: " is an Error whatever
    // preceded it.
    if (line.startsWith(QLatin1Char('\t')) || line.startsWith(QLatin1Char(' ')))
        return previous;
    return MessageLevel::Unknown;
}
