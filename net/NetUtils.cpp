/*
 * Stateless helpers that classify network errors and turn URLs, error bodies, durations and dates
 * into text or values for logs and display. Redaction is layered: one name test decides what
 * counts as secret, and the URL and JSON paths both rely on it, so a marker added there changes
 * both. An error body passes through name-based redaction, then the request's own address, then
 * other addresses found in the text, and is cut to length last. The static tables and patterns are
 * built on first use and only read afterwards.
 */
#include "NetUtils.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <QUrlQuery>
#include <cmath>

namespace Net {

namespace {

constexpr qsizetype kMaxDisplayLength = 80;

// Matches a marker anywhere in the name, ignoring case, so "accessToken" and "Signature" are
// caught. Harmless names such as "statusCode" or "design" match too and lose their values in the
// log.
bool looksSecret(const QString& key)
{
    static const QStringList markers = {QStringLiteral("token"),      QStringLiteral("sig"),     QStringLiteral("key"),
                                        QStringLiteral("secret"),     QStringLiteral("auth"),    QStringLiteral("pass"),
                                        QStringLiteral("credential"), QStringLiteral("session"), QStringLiteral("code"),
                                        QStringLiteral("policy"),     QStringLiteral("verify")};
    const QString lower = key.toLower();
    for (const QString& marker : markers) {
        if (lower.contains(marker))
            return true;
    }
    return false;
}

// Walks arrays and objects recursively and returns a changed copy. A scalar outside a matching
// member comes back as it is, because only member names are tested, not values.
QJsonValue redactJson(const QJsonValue& value)
{
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i)
            array[i] = redactJson(array.at(i));
        return array;
    }
    if (!value.isObject())
        return value;
    QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // A matching member is replaced whole, even when it holds an object or array. Null stays,
        // so the log still shows that no value was given.
        if (looksSecret(it.key()) && !it.value().isNull())
            it.value() = QStringLiteral("REDACTED");
        else
            it.value() = redactJson(it.value());
    }
    return object;
}

// Looks the text up under the "Net::NetRequest" translation context, so translations must be filed
// there. Without one, the source text is returned.
QString trRequest(const char* text)
{
    return QCoreApplication::translate("Net::NetRequest", text);
}

}  // namespace

bool isWebAddress(const QUrl& url)
{
    // QUrl keeps schemes in lower case.
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) && !url.host().isEmpty();
}

// Compares by numeric value. Every code in isServerError is also listed here, so a server error
// counts as an application error too; keep that in mind when editing either set.
bool isApplicationError(QNetworkReply::NetworkError error)
{
    static const QSet<int> errors = {105, 201, 202, 203, 204, 206, 207, 299, 302, 401, 402, 403, 499};
    return errors.contains(int(error));
}

bool isServerError(QNetworkReply::NetworkError error)
{
    static const QSet<int> errors = {401, 402, 403, 499};
    return errors.contains(int(error));
}

QUrl redactedUrl(const QUrl& url)
{
    QUrl safe = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveFragment);
    if (!safe.hasQuery())
        return safe;
    QUrlQuery query(safe);
    auto items = query.queryItems(QUrl::FullyEncoded);
    bool changed = false;
    for (auto& [key, value] : items) {
        // The name is decoded before the test, so an escaped spelling such as "t%6Fken" is still
        // recognised as "token".
        if (looksSecret(QUrl::fromPercentEncoding(key.toUtf8()))) {
            value = QStringLiteral("REDACTED");
            changed = true;
        }
    }
    // The query is rebuilt only after a replacement, so one without secrets keeps its spelling.
    if (changed) {
        QUrlQuery redacted;
        redacted.setQueryItems(items);
        safe.setQuery(redacted.query(QUrl::FullyEncoded), QUrl::StrictMode);
    }
    return safe;
}

QString logSafeUrl(const QUrl& url)
{
    return redactedUrl(url).toString();
}

QString redactUrlIn(const QString& text, const QUrl& url)
{
    const QString safe = logSafeUrl(url);
    QString result = text;
    // The same URL can appear decoded, percent-encoded or without its password or user
    // information, so each form is searched for separately.
    const QString spellings[] = {url.toString(), url.toString(QUrl::FullyEncoded), url.toDisplayString(),
                                 url.toString(QUrl::RemoveUserInfo)};
    for (const QString& spelling : spellings) {
        // An empty search text would match at every position, and a spelling equal to the safe
        // form needs no replacing.
        if (!spelling.isEmpty() && spelling != safe)
            result.replace(spelling, safe);
    }
    return result;
}

QString redactedErrorBody(const QByteArray& body, const QUrl& url, qsizetype maxBytes)
{
    QString text;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // Whole JSON is written out again in compact form, so its spacing differs from the body
    // received.
    if (error.error == QJsonParseError::NoError && (document.isObject() || document.isArray())) {
        const QJsonValue redacted = redactJson(document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()));
        text = QString::fromUtf8(redacted.isObject() ? QJsonDocument(redacted.toObject()).toJson(QJsonDocument::Compact)
                                                     : QJsonDocument(redacted.toArray()).toJson(QJsonDocument::Compact));
    } else {
        // Not whole JSON (cut short, form-encoded, plain text): the pairs that can be told apart.
        static const QRegularExpression pairs[] = {
            QRegularExpression(QStringLiteral("\"([^\"]+)\"\\s*:\\s*\"((?:[^\"\\\\]|\\\\.)*)")),
            QRegularExpression(QStringLiteral("([A-Za-z0-9_.\\-]+)=([^&\\s\"']*)")),
        };
        text = QString::fromUtf8(body);
        // The second pattern runs on the result of the first. The quoted pattern needs no closing
        // quote, so a value cut off midway is still caught.
        for (const QRegularExpression& pair : pairs) {
            QString result;
            qsizetype last = 0;
            for (auto it = pair.globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch match = it.next();
                if (!looksSecret(match.captured(1)))
                    continue;
                // Only the second group is replaced: "token=abc&x=1" becomes "token=REDACTED&x=1".
                result += QStringView(text).mid(last, match.capturedStart(2) - last);
                result += QStringLiteral("REDACTED");
                last = match.capturedEnd(2);
            }
            result += QStringView(text).mid(last);
            text = result;
        }
    }
    text = redactUrlIn(text, url);
    // Addresses the server names in its answer are made safe as the request's own is.
    static const QRegularExpression address(QStringLiteral("[A-Za-z][A-Za-z0-9+.\\-]*://[^\\s\"'<>\\\\]+"));
    QString safe;
    qsizetype last = 0;
    for (auto it = address.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        safe += QStringView(text).mid(last, match.capturedStart() - last);
        safe += logSafeUrl(QUrl(match.captured()));
        last = match.capturedEnd();
    }
    safe += QStringView(text).mid(last);
    text = safe;
    // Cutting comes after redaction, since a secret or address split by the cut might no longer be
    // recognised. The limit counts characters of the redacted text: 5000 with a limit of 4096 ends
    // in "[904 more characters]". A negative limit acts as zero and leaves just the note.
    const qsizetype limit = qMax<qsizetype>(maxBytes, 0);
    if (text.size() > limit)
        text = text.left(limit) + QStringLiteral(" [%1 more characters]").arg(text.size() - limit);
    return text;
}

QString shortenedUrlForDisplay(const QUrl& url)
{
    const QString display = url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveFragment | QUrl::NormalizePathSegments);
    if (display.size() <= kMaxDisplayLength)
        return display;

    QStringList parts = url.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::KeepEmptyParts);
    const QString fileName = parts.isEmpty() ? QString() : parts.takeLast();
    // Drops the empty part before the leading slash and the last folder, which "..." stands for:
    // "/a/b/c/f.zip" starts as "a/b/.../f.zip".
    if (!parts.isEmpty()) {
        if (parts.first().isEmpty())
            parts.removeFirst();
        if (!parts.isEmpty())
            parts.removeLast();
    }
    auto build = [&] {
        QStringList path = parts;
        path << QStringLiteral("...") << fileName;
        return QStringLiteral("%1://%2/%3%4").arg(url.scheme(), url.host(), path.join(QLatin1Char('/')), url.query());
    };
    QString text = build();
    // Removes folders from the right, keeping those nearest the host longest. Once none are left
    // the text may still exceed the limit.
    while (text.size() > kMaxDisplayLength && !parts.isEmpty()) {
        parts.removeLast();
        text = build();
    }
    return text;
}

QString formatRemainingTime(double seconds)
{
    QString out;
    QTextStream stream(&out);
    stream.setFieldAlignment(QTextStream::AlignRight);
    stream.setPadChar(QLatin1Char(' '));

    if (seconds < 0) {
        stream << "-";
        seconds = -seconds;
    }
    // Each unit is subtracted before the next is computed: 3725 gives 1 hour, 2 minutes and 5
    // seconds.
    const qint64 days = qint64(seconds / 86400);
    seconds -= double(days) * 86400;
    const qint64 hours = qint64(seconds / 3600);
    seconds -= double(hours) * 3600;
    const qint64 minutes = qint64(seconds / 60);
    seconds -= double(minutes) * 60;
    const qint64 wholeSeconds = qint64(seconds);

    bool wrote = false;
    auto separate = [&] {
        if (wrote)
            stream << " ";
    };
    if (days != 0) {
        stream << days << trRequest("days");
        wrote = true;
    }
    if (hours != 0) {
        separate();
        // The width stays set on the stream and pads numbers, unit letters and later separators
        // alike, so 3725 reads " 1 h   2 m   5 s". Days are written before any width is set.
        stream.setFieldWidth(2);
        stream << hours << trRequest("h");
        wrote = true;
    }
    if (minutes != 0) {
        separate();
        stream.setFieldWidth(2);
        stream << minutes << trRequest("m");
        wrote = true;
    }
    // Seconds appear even when zero once a larger unit was written, so 3600 ends in "0 s".
    if (wrote || wholeSeconds != 0) {
        separate();
        stream.setFieldWidth(2);
        stream << wholeSeconds << trRequest("s");
        wrote = true;
    }
    // Reached below one second, where the remaining fraction is shown: 0.25 gives "250ms" and zero
    // gives "0ms".
    if (!wrote) {
        stream.setFieldWidth(0);
        stream.setRealNumberPrecision(0);
        stream << qRound64(seconds * 1000) << trRequest("ms");
    }
    stream.flush();
    return out;
}

QDateTime parseHttpDate(const QString& text)
{
    // Collapsing runs of spaces lets the second format read a day padded with an extra space, as
    // in "Nov  6". The C locale keeps day and month names English whatever the user's language.
    const QString trimmed = text.simplified();
    const QLocale c = QLocale::c();
    QDateTime time = c.toDateTime(trimmed, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (!time.isValid())
        time = c.toDateTime(trimmed, QStringLiteral("ddd MMM d HH:mm:ss yyyy"));
    if (!time.isValid())
        return {};
    // The parsed value carries local time, so its date and clock fields are relabelled as UTC
    // without shifting them.
    return QDateTime(time.date(), time.time(), Qt::UTC);
}

}  // namespace Net
