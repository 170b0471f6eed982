/*
 * Splits an argument line in one pass over its characters, gathering the current argument and
 * remembering the open quote and a pending escape. Variables are filled in during the same pass,
 * straight into the current argument.
 */
#include "Commandline.h"

namespace Commandline {

namespace {

// Limited to ASCII, because isLetter() alone would also accept letters such as "é".
bool isNameStart(QChar c)
{
    return c == QLatin1Char('_') || (c.unicode() < 128 && c.isLetter());
}

bool isNameChar(QChar c)
{
    return isNameStart(c) || (c.unicode() < 128 && c.isDigit());
}

}  // namespace

QStringList splitArgs(const QString& line)
{
    return splitArgs(line, nullptr);
}

QStringList splitArgs(const QString& line, const std::function<QString(const QString& name)>& valueOf)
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
        // Escaped characters were handled above, so "\$" inside double quotes stays a plain dollar
        // sign.
        if (valueOf && c == QLatin1Char('$') && quote != QLatin1Char('\'')) {
            qsizetype nameStart = i + 1;
            qsizetype nameEnd = nameStart;
            const bool braced = nameStart < line.size() && line.at(nameStart) == QLatin1Char('{');
            if (braced)
                nameEnd = ++nameStart;
            // Without a valid name, as in "$5" or an unclosed "${A", the dollar sign falls through
            // and is kept as text.
            if (nameEnd < line.size() && isNameStart(line.at(nameEnd))) {
                while (nameEnd < line.size() && isNameChar(line.at(nameEnd)))
                    ++nameEnd;
                if (!braced || (nameEnd < line.size() && line.at(nameEnd) == QLatin1Char('}'))) {
                    current += valueOf(line.mid(nameStart, nameEnd - nameStart));
                    // Stops on the last character used, as the loop adds one: for "$AB c" nameEnd
                    // is 3 and i becomes 2.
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
    // Also keeps the text after a quote that was never closed.
    if (!current.isEmpty())
        arguments.append(current);
    return arguments;
}

}  // namespace Commandline
