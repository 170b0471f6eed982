/*
 * Filters text down to http and https addresses, judging the scheme and host QUrl parsed out.
 */
#include "content/WebAddress.h"

#include <QRegularExpression>

namespace WebAddress {

bool isWeb(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QString keepIfWeb(const QString& text, bool addMissingScheme)
{
    if (text.isEmpty())
        return {};
    static const QRegularExpression s_schemePrefix(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    QString address = text;
    if (addMissingScheme && !s_schemePrefix.match(address).hasMatch())
        address.prepend(QLatin1String("http://"));
    if (!isWeb(QUrl(address)))
        return {};
    return address;
}

}  // namespace WebAddress
