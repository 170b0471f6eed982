#pragma once

#include <QNetworkReply>
#include <QString>
#include <QUrl>

// Small helpers of the network layer that several request kinds and their callers share.
namespace Net {

// An address outside data may name for a download or a link to open: http or https with a host.
// Anything else (local files, other schemes, relative names) is refused by the callers.
bool isWebAddress(const QUrl& url);

// A refusal by the service (authentication, missing content, server-side errors) as opposed to a
// failure to reach it.
bool isApplicationError(QNetworkReply::NetworkError error);
bool isServerError(QNetworkReply::NetworkError error);

// The URL as it may be written to the log or shown: no user information, and the values of query
// items that look like credentials or signatures (tokens, keys, signatures, codes) replaced.
QString logSafeUrl(const QUrl& url);
QUrl redactedUrl(const QUrl& url);
// Replaces every spelling of the URL inside a text (such as the toolkit's error text) with its safe form.
QString redactUrlIn(const QString& text, const QUrl& url);
// The body of an error answer as it may be written to the log: the URL made safe inside it, and the
// values of JSON members and "key=value" pairs whose names look like credentials replaced, as in
// URLs. Cut to maxBytes of the body, with a note of the rest.
QString redactedErrorBody(const QByteArray& body, const QUrl& url, qsizetype maxBytes = 4096);

// The URL for a status line: its display form, and when that is longer than 80 characters the middle
// folders of the path replaced by "..." until it fits (or only the file name is left).
QString shortenedUrlForDisplay(const QUrl& url);

// A remaining time such as "1 h   2 m   5 s", or "250ms" below one second.
QString formatRemainingTime(double seconds);

// An HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT", or the ANSI C form) as a moment in UTC; invalid when
// the text is neither.
QDateTime parseHttpDate(const QString& text);

}  // namespace Net
