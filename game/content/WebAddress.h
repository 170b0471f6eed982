#pragma once

#include <QString>
#include <QUrl>

// Addresses read from mod and pack metadata end up as clickable links, so only web addresses
// are kept: a "javascript:", "file:" or custom-scheme link from a downloaded file is dropped.
namespace WebAddress {

// Whether the URL is a valid http or https address with a host.
bool isWeb(const QUrl& url);

// The text when it is an http or https address (scheme compared without regard to case),
// else an empty text. With addMissingScheme a text without any "scheme://" is taken as
// "http://" followed by the text, which is then what comes back.
QString keepIfWeb(const QString& text, bool addMissingScheme = false);

}  // namespace WebAddress
