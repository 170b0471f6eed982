#include "Commandline.h"

namespace Commandline {

QStringList splitArgs(const QString& line)
{
    QStringList arguments;
    QString current;
    QChar quote;  // null while outside quotes
    bool escaped = false;
    for (const QChar c : line) {
        if (escaped) {
            current.append(c);
            escaped = false;
        } else if (!quote.isNull()) {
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

}  // namespace Commandline
