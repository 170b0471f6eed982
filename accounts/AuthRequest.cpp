#include "AuthRequest.h"

#include <QCoreApplication>
#include <QJsonDocument>

#include "ApplicationServices.h"
#include "ByteArraySink.h"
#include "Download.h"
#include "RawHeaderProxy.h"
#include "Upload.h"

namespace {

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == QLatin1String("https") ? 443 : 80) == b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

// The body in memory, and the headers of an answer that ended well. A request that carries a secret
// (a body, a bearer token) may be redirected only within the server it was meant for: the network
// layer would send the body on to wherever a redirect points.
class KeepingSink : public Net::ByteArraySink {
public:
    KeepingSink(std::shared_ptr<QByteArray> body, std::shared_ptr<QList<QPair<QByteArray, QByteArray>>> headers, QUrl origin)
        : ByteArraySink(std::move(body)), m_headers(std::move(headers)), m_origin(std::move(origin))
    {
    }

    Task::State init(QNetworkRequest& request) override
    {
        m_headers->clear();
        if (!m_origin.isEmpty() && !sameOrigin(m_origin, request.url())) {
            m_failReason = QCoreApplication::translate("AuthRequest", "Refused to follow a redirect to another server");
            return Task::State::Failed;
        }
        return ByteArraySink::init(request);
    }

    Task::State finalize(QNetworkReply& reply) override
    {
        *m_headers = reply.rawHeaderPairs();
        return ByteArraySink::finalize(reply);
    }

private:
    std::shared_ptr<QList<QPair<QByteArray, QByteArray>>> m_headers;
    QUrl m_origin;  // empty: any redirect the network layer allows
};

}  // namespace

AuthRequest::AuthRequest(QObject* parent)
    : QObject(parent), m_body(std::make_shared<QByteArray>()), m_replyHeaders(std::make_shared<QList<QPair<QByteArray, QByteArray>>>())
{
}

AuthRequest::~AuthRequest()
{
    abort();
}

Net::HeaderPair AuthRequest::bearer(const QString& token)
{
    return {"Authorization", QByteArray("Bearer ") + token.toUtf8()};
}

QByteArray AuthRequest::formEncode(const QList<QPair<QString, QString>>& fields)
{
    QByteArray form;
    for (const auto& [key, value] : fields) {
        if (!form.isEmpty())
            form += '&';
        form += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return form;
}

void AuthRequest::get(const QUrl& url, const Headers& headers)
{
    // A read of what the services hold (a profile, entitlements, a skin): asking again changes nothing.
    auto [download, unused] = Net::Download::makeByteArray(url, Net::Resend::Safe);
    Q_UNUSED(unused)
    send(download, headers, !headers.isEmpty());
}

void AuthRequest::postJson(const QUrl& url, const QJsonObject& body, const Headers& headers)
{
    // Sent once, as every sign-in exchange that sends something: a second send may be refused where the
    // first one succeeded, or mint a second token.
    auto [upload, unused] = Net::Upload::makeByteArray(url, QJsonDocument(body).toJson(QJsonDocument::Compact), Net::Resend::Never);
    Q_UNUSED(unused)
    Headers all = headers;
    all.append(Net::HeaderPair{"Content-Type", "application/json"});
    send(upload, all, true);
}

void AuthRequest::postForm(const QUrl& url, const QList<QPair<QString, QString>>& fields, const Headers& headers)
{
    // Sent once: a one-time code or a refresh token is spent by the first send, and the second is refused.
    auto [upload, unused] = Net::Upload::makeByteArray(url, formEncode(fields), Net::Resend::Never);
    Q_UNUSED(unused)
    Headers all = headers;
    all.append(Net::HeaderPair{"Content-Type", "application/x-www-form-urlencoded"});
    send(upload, all, true);
}

void AuthRequest::send(Net::NetRequest::Ptr request, Headers headers, bool carriesSecret)
{
    abort();
    headers.append(Net::HeaderPair{"Accept", "application/json"});
    request->setSink(new KeepingSink(m_body, m_replyHeaders, carriesSecret ? request->url() : QUrl()));
    request->addHeaderProxy(new Net::RawHeaderProxy(headers));
    if (m_clientErrorsExpected)
        request->addOptions(Net::NetRequest::Option::ClientErrorsExpected);
    if (auto* services = Tarvel::services())
        request->setNetwork(services->network());
    m_request = request;
    connect(request.get(), &Task::finished, this, &AuthRequest::finished);
    request->start();
}

void AuthRequest::abort()
{
    if (!m_request)
        return;
    m_request->disconnect(this);
    if (m_request->isRunning())
        m_request->abort();
}

bool AuthRequest::isRunning() const
{
    return m_request && m_request->isRunning();
}

bool AuthRequest::succeeded() const
{
    if (!m_request || !m_request->wasSuccessful())
        return false;
    const int code = status();
    return code >= 200 && code < 300;
}

int AuthRequest::status() const
{
    return m_request ? m_request->replyStatusCode() : -1;
}

QByteArray AuthRequest::body() const
{
    return *m_body;
}

QString AuthRequest::errorString() const
{
    if (!m_request)
        return QString();
    if (!m_request->failReason().isEmpty())
        return m_request->failReason();
    return m_request->errorString();
}

QByteArray AuthRequest::replyHeader(const QByteArray& name) const
{
    for (const auto& [key, value] : *m_replyHeaders) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return QByteArray();
}

AccountTaskState AuthRequest::failureState() const
{
    const int code = status();
    if (code <= 0 || code >= 500 || code == 408 || code == 429)
        return AccountTaskState::FailedSoft;
    return AccountTaskState::FailedHard;
}

QString AuthRequest::failureMessage(const QString& what) const
{
    QString reason = errorString();
    if (reason.isEmpty())
        reason = tr("HTTP status %1").arg(status());
    return tr("%1 failed: %2").arg(what, reason);
}
