/*
 * Sends one log text as a POST in the form the chosen paste type expects and turns the reply into
 * a link. The constructor fixes the text, the base and the target address, getReply() builds the
 * body from them for the attempt, and the nested Sink judges the collected answer. The sink writes
 * the link straight into the upload through its back pointer, just before it answers Succeeded, so
 * pasteLink() stays empty on a failure. The paste type drives all three steps: a new kind needs a
 * row in the table, a body and a way to read its reply.
 */
#include "PasteUpload.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include "AnonymizeLog.h"
#include "FormData.h"
#include "Logging.h"
#include "NetUtils.h"
#include "SizeLimitValidator.h"

namespace {
// 16777216 bytes. The validator compares with "at most", so an answer of exactly this size passes
// and one byte more is refused.
constexpr qint64 kAnswerLimit = 16 * 1024 * 1024;
}

// The constructor uses the enum value as the index, so the rows must stay in the order of
// PasteType. The path is appended to the base as it stands and therefore begins with a slash; an
// empty one posts to the base itself.
std::array<PasteUpload::PasteTypeInfo, 4> PasteUpload::PasteTypes = {{
    {QStringLiteral("0x0.st"), QStringLiteral("https://0x0.st"), QString()},
    {QStringLiteral("hastebin"), QStringLiteral("https://hst.sh"), QStringLiteral("/documents")},
    {QStringLiteral("Vembrel"), QStringLiteral("https://paste.gg"), QStringLiteral("/api/v1/pastes")},
    {QStringLiteral("Kessly"), QStringLiteral("https://api.mclo.gs"), QStringLiteral("/1/log")},
}};

QString PasteUpload::VembrelApiEndpoint = QStringLiteral("https://api.paste.gg/v1/pastes");

// Sent once: a second send would make a second paste.
PasteUpload::PasteUpload(const QString& log, QString baseUrl, PasteType pasteType)
    : NetRequest(Net::Resend::Never), m_text(log), m_baseUrl(std::move(baseUrl)), m_pasteType(pasteType)
{
    // Done on the member before any body is built, so that what getReply() sends and what text()
    // returns are the same text.
    anonymizeLog(m_text);
    // at() throws for a value outside the table; a type read from a plain number is to be checked
    // with isValidType() first.
    const PasteTypeInfo& info = PasteTypes.at(size_t(pasteType));
    if (m_baseUrl.isEmpty())
        m_baseUrl = info.defaultBase;
    // Only the default base has its API on another host. With any other base B the request goes to
    // B/api/v1/pastes on that same server.
    if (pasteType == Vembrel && m_baseUrl == info.defaultBase)
        setUrl(QUrl(VembrelApiEndpoint));
    else
        setUrl(QUrl(m_baseUrl + info.endpointPath));
    // The sink keeps a plain pointer to this upload, so it must not be used once the upload is
    // gone.
    setSink(new Sink(this));
    // The answer is a link or a short JSON document, read into memory: a broken or hostile service
    // must not fill it.
    addValidator(new Net::SizeLimitValidator(kAnswerLimit, tr("The answer of the paste service is too large.")));
}

QNetworkReply* PasteUpload::getReply(QNetworkRequest& request)
{
    // Each case sets its headers before send(), which takes the request as it is at that moment.
    switch (m_pasteType) {
        case FileUpload: {
            Net::FormData form;
            form.addFile("file", QStringLiteral("log.txt"), "text/plain", m_text.toUtf8());
            // Taken from the form object, so that the header describes the very body sent with it.
            request.setHeader(QNetworkRequest::ContentTypeHeader, form.contentType());
            return send(request, "POST", form.body());
        }
        // The text is the whole body, without a wrapper; no content type is set here.
        case Hastebin:
            return send(request, "POST", m_text.toUtf8());
        case Vembrel: {
            request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
            QJsonObject content{{QStringLiteral("format"), QStringLiteral("text")}, {QStringLiteral("value"), m_text}};
            QJsonObject file{{QStringLiteral("name"), QStringLiteral("log.txt")}, {QStringLiteral("content"), content}};
            // Counted in UTC when the request is sent. The ISO form of a UTC time ends in "Z", so
            // the user's time zone does not shift the expiry.
            const QString expires = QDateTime::currentDateTimeUtc().addDays(100).toString(Qt::ISODate);
            QJsonObject document{{QStringLiteral("expires"), expires}, {QStringLiteral("files"), QJsonArray{file}}};
            return send(request, "POST", QJsonDocument(document).toJson(QJsonDocument::Indented));
        }
        case Kessly: {
            request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
            // Every character but the unreserved ones is percent-encoded: a form decoder reads a bare
            // "+" as a space.
            return send(request, "POST", "content=" + QUrl::toPercentEncoding(m_text));
        }
    }
    // Reached only with a value that is no PasteType: the four cases all return.
    return nullptr;
}

Task::State PasteUpload::Sink::finalize(QNetworkReply& reply)
{
    // Asked before the network error, so that a refusal is told in the validator's own words; for
    // the size bound these are the text given in the constructor.
    if (!finalizeAllValidators(reply)) {
        m_failReason = validatorFailure(PasteUpload::tr("Failed to finalize validators"));
        return Task::State::Failed;
    }
    // Without a status attribute this is 0, which the check below refuses.
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply.error() != QNetworkReply::NoError) {
        m_failReason = PasteUpload::tr("Network error: %1").arg(reply.errorString());
        return Task::State::Failed;
    }
    // Named without the credentials an address may carry.
    const QString location = Net::logSafeUrl(m_upload->url());
    // Both codes count as a created paste. Any other success code, such as 204, is a failure here.
    if (status != 200 && status != 201) {
        m_failReason = PasteUpload::tr("Error: %1 returned unexpected status code %2 %3")
                           .arg(location)
                           .arg(status)
                           .arg(reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
        return Task::State::Failed;
    }
    const QByteArray body = *m_output;
    // This kind answers with the bare link, not JSON, so it is settled before the parser runs.
    // Trimming takes off the line break that may follow the link.
    if (m_upload->m_pasteType == FileUpload) {
        m_upload->m_pasteLink = QString::fromUtf8(body).trimmed();
        return Task::State::Succeeded;
    }

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // The link is for sharing: the credentials the address carries stay with the program.
    const QString base = QUrl(m_upload->m_baseUrl).adjusted(QUrl::RemoveUserInfo).toString();
    // For an answer that is valid JSON but lacks the field its kind needs, or has it with another
    // type.
    auto malformed = [&] {
        qCDebug(taskUploadLogC) << "Log upload failed:" << document.toJson(QJsonDocument::Indented);
        m_failReason = PasteUpload::tr("Error: %1 returned a malformed response body").arg(location);
        return Task::State::Failed;
    };
    // Empty when parsing failed or the top level is no object. Each case looks at the parse error
    // first, so an answer of "[]" parses, has no fields and ends in malformed().
    const QJsonObject object = document.object();
    switch (m_upload->m_pasteType) {
        case Hastebin:
            if (error.error != QJsonParseError::NoError) {
                qCDebug(taskUploadLogC) << "hastebin server did not reply with JSON" << error.errorString();
                m_failReason =
                    PasteUpload::tr("Failed to parse response from hastebin server: expected JSON but got an invalid response. Error: %1")
                        .arg(error.errorString());
                return Task::State::Failed;
            }
            if (!object.value(QStringLiteral("key")).isString())
                return malformed();
            // The paste lies directly under the base, not under the endpoint path: the key "abc"
            // gives base/abc.
            m_upload->m_pasteLink = base + QStringLiteral("/") + object.value(QStringLiteral("key")).toString();
            return Task::State::Succeeded;
        case Vembrel: {
            if (error.error != QJsonParseError::NoError) {
                qCDebug(taskUploadLogC) << "vembrel server did not reply with JSON" << error.errorString();
                m_failReason =
                    PasteUpload::tr("Failed to parse response from Vembrel server: expected JSON but got an invalid response. Error: %1")
                        .arg(error.errorString());
                return Task::State::Failed;
            }
            if (!object.value(QStringLiteral("status")).isString())
                return malformed();
            if (object.value(QStringLiteral("status")).toString() == QLatin1String("success")) {
                // Built on the web site's base even where the request went to the API host: the id
                // "x1" gives base/p/anonymous/x1.
                m_upload->m_pasteLink = base + QStringLiteral("/p/anonymous/") +
                                        object.value(QStringLiteral("result")).toObject().value(QStringLiteral("id")).toString();
                return Task::State::Succeeded;
            }
            // The message is optional: when it is absent or no string, "none" is shown beside the
            // error code.
            const QJsonValue message = object.value(QStringLiteral("message"));
            m_failReason = PasteUpload::tr("Error: %1 returned an error code: %2\nError message: %3")
                               .arg(location, object.value(QStringLiteral("error")).toString(),
                                    message.isString() ? message.toString() : QStringLiteral("none"));
            return Task::State::Failed;
        }
        case Kessly: {
            if (error.error != QJsonParseError::NoError) {
                qCDebug(taskUploadLogC) << "kessly server did not reply with JSON" << error.errorString();
                m_failReason =
                    PasteUpload::tr("Failed to parse response from kessly server: expected JSON but got an invalid response. Error: %1")
                        .arg(error.errorString());
                return Task::State::Failed;
            }
            if (!object.value(QStringLiteral("success")).isBool())
                return malformed();
            if (object.value(QStringLiteral("success")).toBool()) {
                // This service names the full link itself, so the base plays no part.
                m_upload->m_pasteLink = object.value(QStringLiteral("url")).toString();
                return Task::State::Succeeded;
            }
            m_failReason =
                PasteUpload::tr("Error: %1 returned an error: %2").arg(location, object.value(QStringLiteral("error")).toString());
            return Task::State::Failed;
        }
        // Answered above before the parsing; listed so that the switch names every kind.
        case FileUpload:
            break;
    }
    return Task::State::Failed;
}
