/*
 * Builds the text of Exec lines in two layers: each argument is quoted first, then the backslashes
 * of the result are doubled.
 */
#include "DesktopEntry.h"

namespace DesktopEntry {

bool hasControlCharacter(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

QString quoteArgument(const QString& argument)
{
    QString quoted;
    quoted.reserve(argument.size() + 2);
    quoted += QLatin1Char('"');
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        else if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return quoted;
}

QString escapeValue(const QString& value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return escaped;
}

QString execValue(const QString& program, const QStringList& arguments)
{
    QStringList parts{quoteArgument(program)};
    for (const QString& argument : arguments)
        parts << quoteArgument(argument);
    // Escaping comes last so that it also doubles the backslashes that quoting added: the argument
    // a\b is quoted as "a\\b" and stands in the file as "a\\\\b".
    return escapeValue(parts.join(QLatin1Char(' ')));
}

QString launchArguments(const QString& instanceId)
{
    // Escaping works character by character, so this text equals the same two arguments standing
    // side by side in execValue's result.
    return escapeValue(quoteArgument(QStringLiteral("--launch")) + QLatin1Char(' ') + quoteArgument(instanceId));
}

}  // namespace DesktopEntry
