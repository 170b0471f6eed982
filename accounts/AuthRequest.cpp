#include "AuthRequest.h"

#include <QJsonDocument>

#include "ApplicationServices.h"
#include "ByteArraySink.h"
#include "Download.h"
#include "RawHeaderProxy.h"
#include "Upload.h"

namespace {

// The body in memory, and the headers of an answer that ended well.
class KeepingSink : public Net::ByteArraySink {
public:
    KeepingSink(std::shared_ptr<QByteArray> body, std::shared_ptr<QList<QPair<QByteArray, QByteArray>>> headers)
        : ByteArraySink(std::move(body)), m_headers(std::move(headers))
    {}

    Task::State init(QNetworkRequest& request) override
    {
        m_headers->clear();
        return ByteArraySink::init(request);
    }

    Task::State finalize(QNetworkReply& reply) override
    {
        *m_headers = reply.rawHeaderPairs();
        return ByteArraySink::finalize(reply);
    }

private:
    std::shared_ptr<QList<QPair<QByteArray, QByteArray>>> m_headers;
};

}  // namespace

AuthRequest::AuthRequest(QObject* parent)
    : QObject(parent),
      m_body(std::make_shared<QByteArray>()),
      m_replyHeaders(std::make_shared<QList<QPair<QByteArray, QByteArray>>>())
{}

AuthRequest::~AuthRequest()
{
    abort();
}

Net::HeaderPair AuthRequest::bearer(const QString& token)
{
    return { "Authorization", QByteArray("Bearer ") + token.toUtf8() };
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
    auto [download, unused] = Net::Download::makeByteArray(url);
    Q_UNUSED(unused)
    send(download, headers);
}

void AuthRequest::postJson(const QUrl& url, const QJsonObject& body, const Headers& headers)
{
    auto [upload, unused] = Net::Upload::makeByteArray(url, QJsonDocument(body).toJson(QJsonDocument::Compact));
    Q_UNUSED(unused)
    Headers all = headers;
    all.append(Net::HeaderPair{ "Content-Type", "application/json" });
    send(upload, all);
}

void AuthRequest::postForm(const QUrl& url, const QList<QPair<QString, QString>>& fields, const Headers& headers)
{
    auto [upload, unused] = Net::Upload::makeByteArray(url, formEncode(fields));
    Q_UNUSED(unused)
    Headers all = headers;
    all.append(Net::HeaderPair{ "Content-Type", "application/x-www-form-urlencoded" });
    send(upload, all);
}

void AuthRequest::send(Net::NetRequest::Ptr request, Headers headers)
{
    abort();
    headers.append(Net::HeaderPair{ "Accept", "application/json" });
    request->setSink(new KeepingSink(m_body, m_replyHeaders));
    request->addHeaderProxy(new Net::RawHeaderProxy(headers));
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
