/*
 * Cuts a long description to at most 100 characters, the three dots included.
 */
#include "PackText.h"

namespace ModPlatform {

QString shortenedDescription(const QString& description)
{
    if (description.size() <= 100)
        return description;
    const QString head = description.left(97);
    QString kept = head;
    const qsizetype lineBreak = head.lastIndexOf(QLatin1String("<br>"));
    if (lineBreak >= 0)
        kept = head.left(lineBreak);
    const qsizetype space = head.lastIndexOf(QLatin1Char(' '));
    // Searched in head, not in kept: with a line break at 40 and the last space at 90, the cut
    // stays at 40.
    if (space >= 0 && space < kept.size())
        kept = kept.left(space);
    return kept + QStringLiteral("...");
}

}  // namespace ModPlatform
