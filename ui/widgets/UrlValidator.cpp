/*
 * Accepts absolute URLs and existing paths; other text stays Intermediate, so typing can go on.
 */
#include "UrlValidator.h"

#include <QFileInfo>
#include <QUrl>

QValidator::State UrlValidator::validate(QString& input, int&) const
{
    const QUrl url(input, QUrl::TolerantMode);
    if (url.isValid() && !url.isRelative() && !url.isEmpty())
        return Acceptable;
    return QFileInfo::exists(input) ? Acceptable : Intermediate;
}
