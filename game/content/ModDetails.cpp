/*
 * Splits a one-line licence text at spaces into web links and remaining words.
 */
#include "content/ModDetails.h"

#include <QUrl>

#include "content/WebAddress.h"

ModLicense::ModLicense(const QString& text)
{
    QStringList words = text.split(QLatin1Char(' '));
    QStringList linkWords;
    for (const QString& word : std::as_const(words)) {
        // Parentheses are stripped for the link test only; linkWords keeps the word as written, so
        // that removeOne finds it.
        QString candidate = word;
        if (candidate.size() >= 2 && candidate.startsWith(QLatin1Char('(')) && candidate.endsWith(QLatin1Char(')')))
            candidate = candidate.mid(1, candidate.size() - 2);
        const QUrl link(candidate, QUrl::TolerantMode);
        if (WebAddress::isWeb(link)) {
            // With several links the last one stays as url, yet each is taken out of the name.
            url = link.toString();
            linkWords.append(word);
        }
    }
    for (const QString& word : std::as_const(linkWords))
        words.removeOne(word);

    name = words.join(QLatin1Char(' '));
    description = name;
    if (words.size() == 1)
        id = words.first();
}
