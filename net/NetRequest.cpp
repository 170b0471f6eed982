#include "NetRequest.h"

#include <QDateTime>
#include <QIODevice>
#include <QLocale>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QSslCertificate>
#include <cstring>

#include "ApplicationServices.h"
#include "BuildConfig.h"
#include "Logging.h"
#include "NetUtils.h"
#include "StringUtils.h"
#include "settings/SettingsObject.h"

namespace Net {

namespace {

constexpr int kDefaultTimeoutSeconds = 60;
constexpr int kMaxBackoffs = 4;
constexpr qint64 kMaxBackoffSeconds = 60;
constexpr qsizetype kMaxErrorBodyBytes = 64 * 1024;
constexpr qint64 kReadSlice = 256 * 1024;
// What a reply may hold that this thread has not read yet: past it the network stops taking the body
// in until the sink has caught up, so that a server faster than this thread cannot pile its answer
// up in memory. Large enough to keep a fast local transfer streaming between two reads.
constexpr qint64 kReplyReadBuffer = 4 * 1024 * 1024;

bool isTransientStatus(int status)
{
    return status == 408 || status == 429 || status == 500 || status == 502 || status == 503 || status == 504;
}

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A request body the network stack can read once and never rewind. The stack sends a request again on
// its own when the connection closes or resets before the answer, but only after rewinding the body; a
// body it cannot rewind makes it end the reply with ContentReSendError instead.
class ReadOnceBody : public QIODevice {
public:
    explicit ReadOnceBody(QByteArray body) : m_body(std::move(body)), m_size(m_body.size()) { open(QIODevice::ReadOnly); }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_size - m_read + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return m_read >= m_size && QIODevice::bytesAvailable() == 0; }
    bool reset() override { return false; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (m_read >= m_size)
            return -1;
        const qint64 count = qMin<qint64>(maxSize, m_size - m_read);
        std::memcpy(data, m_body.constData() + m_read, size_t(count));
        m_read += count;
        if (m_read >= m_size)
            m_body = QByteArray();  // what was read is gone: nothing could send it a second time
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_body;
    const qint64 m_size;
    qint64 m_read = 0;
};

int defaultPort(const QUrl& url)
{
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

// Another host name (localhost and 127.0.0.1 are two), or another port under the same scheme.
bool sameHost(const QUrl& a, const QUrl& b)
{
    if (a.host().compare(b.host(), Qt::CaseInsensitive) != 0)
        return false;
    return a.scheme() != b.scheme() || defaultPort(a) == defaultPort(b);
}

QString userAgent()
{
    if (auto* services = Tarvel::services())
        return services->getUserAgent();
    return BuildConfig.userAgent;
}

int requestTimeoutSeconds()
{
    if (auto* services = Tarvel::services()) {
        if (const auto settings = services->settings()) {
            bool ok = false;
            const int value = settings->get(QStringLiteral("RequestTimeout")).toInt(&ok);
            if (ok)
                return value;
        }
    }
    return kDefaultTimeoutSeconds;
}

QByteArray basicCredentials(const QString& user, const QString& password)
{
    return "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
}

// The proxy the manager sends a request for this address through, as the manager chooses it.
QNetworkProxy proxyFor(QNetworkAccessManager& network, const QUrl& url)
{
    const QNetworkProxy proxy = network.proxy();
    if (proxy.type() != QNetworkProxy::DefaultProxy)
        return proxy;
    const QNetworkProxyQuery query(url);
    const QList<QNetworkProxy> proxies =
        network.proxyFactory() ? network.proxyFactory()->queryProxy(query) : QNetworkProxyFactory::proxyForQuery(query);
    return proxies.value(0, QNetworkProxy(QNetworkProxy::NoProxy));
}

// The network stack answers a password challenge by sending the request again, which a request that
// is never resent may not be: the credentials the program holds go with its one sending instead, and
// a challenge after it ends the reply with the server's answer. Basic is the one scheme that needs no
// challenge first.
void addHeldCredentials(QNetworkAccessManager& network, QNetworkRequest& request)
{
    // Nor does the stack add credentials of its own that it has kept from an earlier answer.
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    const QUrl url = request.url();
    if (!url.userName().isEmpty() && !request.hasRawHeader("Authorization"))
        request.setRawHeader("Authorization", basicCredentials(url.userName(QUrl::FullyDecoded), url.password(QUrl::FullyDecoded)));
    // Over HTTPS the proxy only carries a tunnel, and what is sent inside it is read by the server alone.
    if (url.scheme() != QLatin1String("http") || request.hasRawHeader("Proxy-Authorization"))
        return;
    const QNetworkProxy proxy = proxyFor(network, url);
    if (proxy.type() == QNetworkProxy::HttpProxy && !proxy.user().isEmpty())
        request.setRawHeader("Proxy-Authorization", basicCredentials(proxy.user(), proxy.password()));
}

// Whether a 401 challenges for a user and password, as the address's user information answers.
bool asksForPassword(const QNetworkReply& reply)
{
    const QByteArray challenge = reply.rawHeader("WWW-Authenticate").trimmed().toLower();
    for (const char* scheme : {"basic", "digest", "ntlm", "negotiate"}) {
        if (challenge.startsWith(scheme))
            return true;
    }
    return false;
}

}  // namespace

NetRequest::NetRequest(Resend resend) : Task(true), m_logCategory(taskUploadLogC), m_resend(resend)
{
}

QNetworkReply* NetRequest::send(QNetworkRequest& request, const QByteArray& method, const QByteArray& body)
{
    if (!m_network)
        return nullptr;
    m_uploadTotal = body.size();
    if (m_resend == Resend::Safe) {
        if (method == "GET" && body.isEmpty())
            return m_network->get(request);
        if (method == "HEAD" && body.isEmpty())
            return m_network->head(request);
        if (method == "DELETE" && body.isEmpty())
            return m_network->deleteResource(request);
        if (method == "POST")
            return m_network->post(request, body);
        if (method == "PUT")
            return m_network->put(request, body);
        return m_network->sendCustomRequest(request, method, body);
    }
    addHeldCredentials(*m_network, request);
    // The type the stack gives a POST body that has none, which it leaves out for a stream.
    if (method == "POST" && !body.isEmpty() && !request.header(QNetworkRequest::ContentTypeHeader).isValid() &&
        !request.hasRawHeader("Content-Type"))
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
    // Announced and not buffered: the stack then reads the stream as it sends, and holds no copy of its
    // own that it could rewind.
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    auto* device = new ReadOnceBody(body);
    QNetworkReply* reply = nullptr;
    if (method == "POST")
        reply = m_network->post(request, device);
    else if (method == "PUT")
        reply = m_network->put(request, device);
    else
        reply = m_network->sendCustomRequest(request, method, device);
    if (!reply) {
        delete device;
        return nullptr;
    }
    device->setParent(reply);
    return reply;
}

NetRequest::~NetRequest()
{
    m_retryTimer.reset();
    if (m_reply) {
        m_reply->disconnect(this);
        if (m_reply->isRunning())
            m_reply->abort();
    }
    replaceReply(nullptr);
}

void NetRequest::replaceReply(QNetworkReply* reply)
{
    if (m_reply) {
        // A reply replaced before its end was delivered (a back-off retry that starts at once) still has
        // its "finished" queued; heard here it would end the new attempt with nothing received.
        m_reply->disconnect(this);
        // The old reply may be delivering the signal that replaces it; its deletion waits until that is over.
        m_reply->deleteLater();
    }
    m_reply = reply;
}

QString NetRequest::uidText() const
{
    return m_uid.toString();
}

void NetRequest::addValidator(Validator* validator)
{
    if (m_sink)
        m_sink->addValidator(validator);
    else
        delete validator;
}

void NetRequest::addHeaderProxy(HeaderProxy* proxy)
{
    if (proxy)
        m_headerProxies.append(std::shared_ptr<HeaderProxy>(proxy));
}

int NetRequest::replyStatusCode() const
{
    if (!m_reply)
        return m_endedReply.statusCode;
    return m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

QNetworkReply::NetworkError NetRequest::error() const
{
    return m_reply ? m_reply->error() : m_endedReply.error;
}

QString NetRequest::errorString() const
{
    if (m_reply)
        return redactUrlIn(m_reply->errorString(), m_reply->url());
    return redactUrlIn(m_endedReply.errorString, m_endedReply.url);
}

void NetRequest::releaseReply()
{
    if (!m_reply)
        return;
    // A finished reply keeps its transfer time-out timer registered until it is deleted; thousands of
    // them make every timer start and stop of the thread slower. What callers ask of it is kept.
    m_endedReply.statusCode = replyStatusCode();
    m_endedReply.error = m_reply->error();
    // Redacted when asked for: most requests end well and nobody reads it.
    m_endedReply.errorString = m_reply->errorString();
    m_endedReply.url = m_reply->url();
    m_reply->disconnect(this);
    replaceReply(nullptr);
}

void NetRequest::executeTask()
{
    // A run again (a job's retry round) that began where the last one was redirected to would count
    // that host as the origin and hand it the headers meant for the first one.
    m_url = m_originUrl;
    m_leftOrigin = false;
    m_redirects = 0;
    m_redirectedAsGet = false;
    m_failedAsTooLarge = false;
    m_failedOnRedirect = false;
    startAttempt();
}

void NetRequest::endWith(State state)
{
    m_state = state;
    if (state == State::Failed)
        m_failedAsTooLarge = m_sink && m_sink->failedAsTooLarge();
    if (state == State::Succeeded || state == State::Failed || state == State::AbortedByUser)
        releaseReply();
    switch (state) {
        case State::Succeeded:
            Q_EMIT succeeded();
            break;
        case State::Failed:
            Q_EMIT failed(m_failReason);
            break;
        case State::AbortedByUser:
            Q_EMIT aborted();
            break;
        default:
            return;
    }
    Q_EMIT finished();
}

void NetRequest::failAttempt(const QString& reason)
{
    qCCritical(logCategory()) << uidText() << reason;
    if (m_sink)
        m_sink->abort();
    m_failReason = reason;
    endWith(State::Failed);
}

void NetRequest::startAttempt()
{
    setStatus(tr("Requesting %1").arg(shortenedUrlForDisplay(redactedUrl(m_url))));

    if (m_state == State::AbortedByUser) {
        qCWarning(logCategory()) << uidText() << "Attempt to start an aborted Request:" << logSafeUrl(m_url);
        endWith(State::AbortedByUser);
        return;
    }
    m_attemptFailReason.clear();
    m_errorBody.clear();
    m_bytesThisAttempt = 0;
    m_uploadSent = 0;
    m_uploadTotal = 0;

    if (!m_sink) {
        m_state = State::Failed;
        m_failReason = tr("Nothing receives the answer of %1").arg(logSafeUrl(m_url));
        endWith(State::Failed);
        return;
    }
    if (m_url.isEmpty() || !m_url.isValid()) {
        m_state = State::Failed;
        m_failReason = tr("Invalid URL: %1").arg(logSafeUrl(m_url));
        qCCritical(logCategory()) << uidText() << m_failReason;
        endWith(State::Failed);
        return;
    }

    QNetworkRequest request(m_url);
    m_finalizing = false;
    m_sink->setCompletion(this, [this](State state) {
        // An abort (or a new attempt) in the meantime has already decided how this run ends.
        if (m_finalizing && isRunning())
            finalized(state);
    });
    m_state = m_sink->init(request);
    switch (m_state) {
        case State::Running:
            if (m_showDebug)
                qCDebug(logCategory()) << uidText() << "Running" << logSafeUrl(m_url);
            break;
        case State::Succeeded:
            qCDebug(logCategory()) << uidText() << "Request cache hit" << logSafeUrl(m_url);
            endWith(State::Succeeded);
            return;
        case State::AbortedByUser:
            endWith(State::AbortedByUser);
            return;
        case State::Failed:
        case State::Inactive:
            m_failReason = m_sink->failReason();
            endWith(State::Failed);
            return;
    }

    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent().toUtf8());
    for (const auto& proxy : std::as_const(m_headerProxies)) {
        // Headers meant for the first host (a bearer token, say) do not follow a redirect elsewhere.
        if (m_leftOrigin && !proxy->choosesByHost())
            continue;
        for (const HeaderPair& header : proxy->headers(request))
            request.setRawHeader(header.headerName, header.headerValue);
    }
    request.setTransferTimeout(requestTimeoutSeconds() * 1000);
    // Redirects are followed here, where their targets can be checked.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The toolkit's HTTP/2 takes the body in on its own thread whatever the reply's read buffer says:
    // only HTTP/1.1 keeps a server faster than this thread (or than the disk) out of memory.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);

    m_attemptStart = std::chrono::steady_clock::now();
    m_detailsShown = false;

    QNetworkReply* reply = nullptr;
    if (m_network && m_redirectedAsGet) {
        // The body and its type were for the address that redirected.
        request.setHeader(QNetworkRequest::ContentTypeHeader, QVariant());
        request.setRawHeader("Content-Type", QByteArray());
        reply = m_network->get(request);
    } else if (m_network) {
        reply = getReply(request);
    }
    if (!reply) {
        if (!isRunning())
            return;  // the request kind ended the request itself
        const QString safeUrl = logSafeUrl(m_url);
        m_failReason =
            m_network ? tr("Could not send the request to %1").arg(safeUrl) : tr("No network access for the request to %1").arg(safeUrl);
        qCCritical(logCategory()) << uidText() << m_failReason;
        m_sink->abort();
        endWith(State::Failed);
        return;
    }

    reply->setReadBufferSize(kReplyReadBuffer);
    // A request with a body is handed to the network's thread only once the event loop turns (one
    // without, at once), and a size set before that is lost there: it is set again behind that start.
    QMetaObject::invokeMethod(
        reply, [reply] { reply->setReadBufferSize(kReplyReadBuffer); }, Qt::QueuedConnection);
    replaceReply(reply);
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
        m_uploadSent = sent;
        onProgress(sent, total);
    });
    connect(reply, &QNetworkReply::downloadProgress, this, &NetRequest::onProgress);
    connect(reply, &QNetworkReply::finished, this, &NetRequest::downloadFinished);
    connect(reply, &QNetworkReply::errorOccurred, this, &NetRequest::downloadError);
    connect(reply, &QNetworkReply::sslErrors, this, &NetRequest::sslErrors);
    connect(reply, &QNetworkReply::readyRead, this, &NetRequest::downloadReadyRead);
    connect(reply, &QNetworkReply::metaDataChanged, this, &NetRequest::headersArrived);
}

bool NetRequest::abort()
{
    if (!isRunning())
        return true;

    // Ends at once, whatever is pending: a reply in flight, a back-off wait, or nothing between two
    // attempts. The reply is silenced first so that its own end reports nothing more.
    m_state = State::AbortedByUser;
    if (m_retryTimer)
        m_retryTimer->stop();
    if (m_reply) {
        m_reply->disconnect(this);
        if (!m_finalizing)
            m_reply->abort();
    }
    const bool wasFinishing = std::exchange(m_finalizing, false);
    if (m_sink && m_sink->abort() == State::Succeeded && wasFinishing) {
        // Too late: the file had replaced its target before the abort reached it. The caller is told
        // so rather than that nothing happened.
        qCDebug(logCategory()) << uidText() << "Request finished before its abort:" << logSafeUrl(m_url);
        endWith(State::Succeeded);
        return true;
    }
    m_failReason = tr("Aborted");
    qCDebug(logCategory()) << uidText() << "Request aborted:" << logSafeUrl(m_url);
    endWith(State::AbortedByUser);
    return true;
}

QByteArray NetRequest::readSlice()
{
    // Bounded, so that a reply that ran ahead of this thread is handed on in pieces the writer can take
    // as they are, instead of one copy of everything that piled up.
    return m_reply->read(qMin<qint64>(m_reply->bytesAvailable(), kReadSlice));
}

void NetRequest::downloadReadyRead()
{
    if (!m_reply)
        return;
    if (m_state != State::Running) {
        qCCritical(logCategory()) << uidText() << "Cannot write download data! illegal status" << m_status;
        return;
    }
    const int status = replyStatusCode();
    // The body of a redirect is not the content asked for.
    if (isRedirectStatus(status)) {
        headersArrived();
        return;
    }
    while (m_reply && m_state == State::Running && m_reply->bytesAvailable() > 0) {
        QByteArray data = readSlice();
        m_bytesThisAttempt += data.size();
        // Kept for the log only, which shows the start of it.
        if (status >= 400 && m_errorBody.size() < kMaxErrorBodyBytes)
            m_errorBody += data.left(kMaxErrorBodyBytes - m_errorBody.size());

        m_state = m_sink->write(data);
        if (m_state == State::Failed) {
            qCCritical(logCategory()) << uidText() << "Failed to process response chunk:" << m_sink->failReason();
            // No use receiving the rest: stop the transfer and report the sink's own reason.
            m_attemptFailReason = m_sink->failReason();
            disconnect(m_reply.data(), &QNetworkReply::errorOccurred, this, &NetRequest::downloadError);
            m_reply->abort();
        }
    }
}

void NetRequest::headersArrived()
{
    if (!m_reply || m_state != State::Running || !isRedirectStatus(replyStatusCode()))
        return;
    // Followed on its headers: whatever body comes after them is not the content asked for, and a
    // server could keep it flowing (and the time-out from firing) for ever.
    const QPointer<QNetworkReply> redirect = m_reply;
    redirect->disconnect(this);
    if (!followRedirect()) {
        qCCritical(logCategory()) << uidText() << m_attemptFailReason;
        m_sink->abort();
        m_failReason =
            m_attemptFailReason.isEmpty() ? tr("The redirect of %1 could not be followed").arg(logSafeUrl(m_url)) : m_attemptFailReason;
        endWith(State::Failed);
    }
    if (redirect)
        redirect->abort();
}

void NetRequest::downloadError(QNetworkReply::NetworkError error)
{
    if (error == QNetworkReply::OperationCanceledError) {
        // Not our abort, which silences the reply first: the transfer time-out or the manager gave up.
        qCCritical(logCategory()) << uidText() << "Aborted" << logSafeUrl(m_url);
        if (m_attemptFailReason.isEmpty())
            m_attemptFailReason = tr("The request to %1 timed out or was cancelled").arg(logSafeUrl(m_url));
        m_state = State::Failed;
        return;
    }

    const int status = replyStatusCode();
    // Named whatever the stack did next (a request sent once cannot answer the challenge again): the
    // credentials held were sent with it, or there were none. An API refusing its token answers 401
    // too, with a challenge of another scheme or none, and keeps its own words.
    if (m_attemptFailReason.isEmpty() && (error == QNetworkReply::ProxyAuthenticationRequiredError || status == 407)) {
        m_attemptFailReason =
            tr("The proxy asked for credentials for %1 (HTTP 407): those of the proxy setting were refused, or none are set.")
                .arg(logSafeUrl(m_url));
    } else if (m_attemptFailReason.isEmpty() && status == 401 && m_reply && asksForPassword(*m_reply)) {
        m_attemptFailReason =
            m_url.userName().isEmpty()
                ? tr("The server at %1 asked for credentials (HTTP 401), and its address carries none.").arg(logSafeUrl(m_url))
                : tr("The server at %1 asked for credentials (HTTP 401): those in its address were refused.").arg(logSafeUrl(m_url));
    }

    if (error == QNetworkReply::ContentReSendError && m_attemptFailReason.isEmpty()) {
        // The stack wanted to send the request again, which it may not: the first one may have done its work.
        m_attemptFailReason = tr("The connection to %1 ended after the request was sent and before an answer came. "
                                 "It is not sent again on its own, as the server may have acted on it already.")
                                  .arg(logSafeUrl(m_url));
    }

    if (isTransientStatus(status) && m_options.testFlag(Option::RetryTransient) && mayResend()) {
        qCDebug(logCategory()) << uidText() << "Transient HTTP status" << status << "- backing off before retry";
        qint64 wait = 0;
        if (m_reply->hasRawHeader("Retry-After")) {
            const QString value = QString::fromLatin1(m_reply->rawHeader("Retry-After")).trimmed();
            if (value.endsWith(QLatin1String("GMT"))) {
                const QDateTime local = QLocale::c().toDateTime(value, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
                const QDateTime when(local.date(), local.time(), Qt::UTC);
                wait = when.isValid() ? QDateTime::currentDateTimeUtc().secsTo(when) : 0;
            } else {
                wait = value.toLongLong();
            }
        } else {
            wait = qint64(10) << m_backoffCount;
        }
        ++m_backoffCount;

        if (m_backoffCount <= kMaxBackoffs && wait <= kMaxBackoffSeconds) {
            qCDebug(logCategory()) << uidText() << "Retyring Request in" << wait << "seconds";
            setStatus(tr("Rate Limited: Waiting %n second(s)", "", int(wait)));
            if (!m_retryTimer) {
                m_retryTimer = std::make_unique<QTimer>();
                m_retryTimer->setSingleShot(true);
                // A very coarse timer may fire half a second early; the server asked for at least the wait.
                m_retryTimer->setTimerType(Qt::CoarseTimer);
                connect(m_retryTimer.get(), &QTimer::timeout, this, &NetRequest::startAttempt);
            }
            m_retryTimer->start(int(qMax<qint64>(wait, 0) * 1000));
            return;
        }
        m_state = State::Failed;
        m_attemptFailReason = tr("Request Rate Limited for %n second(s): Retry After %1", "", int(wait))
                                  .arg(QLocale::system().toString(QDateTime::currentDateTime().addSecs(wait), QLocale::ShortFormat));
        return;
    }

    if (m_options.testFlag(Option::KeepLocalOnFailure) && m_sink->hasLocalData()) {
        m_state = State::Succeeded;
        return;
    }

    // A refusal by the server (4xx) is the caller's to judge, and often expected; only trouble on
    // the way or at the server is critical.
    const bool clientError = status >= 400 && status < 500;
    const QtMsgType level = !clientError ? QtCriticalMsg : m_options.testFlag(Option::ClientErrorsExpected) ? QtDebugMsg : QtWarningMsg;
    const QLoggingCategory& category = logCategory();
    if (category.isEnabled(level)) {
        const char* name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
        QMessageLogger logger(QT_MESSAGELOG_FILE, QT_MESSAGELOG_LINE, QT_MESSAGELOG_FUNC, category.categoryName());
        const auto log = [&logger, level] {
            return level == QtCriticalMsg ? logger.critical() : level == QtWarningMsg ? logger.warning() : logger.debug();
        };
        log() << uidText() << "Failed" << logSafeUrl(m_url) << "with error" << (name ? name : "unknown");
        if (m_reply)
            log() << uidText() << "HTTP status:" << status << errorString();
        if (!m_errorBody.isEmpty())
            log().noquote() << uidText() << "Response from server:" << redactedErrorBody(m_errorBody, m_url);
    }

    if (error == QNetworkReply::RemoteHostClosedError && m_reply && m_attemptFailReason.isEmpty()) {
        const qint64 announced = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (announced > 0 && m_bytesThisAttempt < announced)
            m_attemptFailReason = tr("The download of %1 was cut short: %2 of %3 bytes arrived")
                                      .arg(logSafeUrl(m_url))
                                      .arg(m_bytesThisAttempt)
                                      .arg(announced);
    }
    if (m_attemptFailReason.isEmpty() && status >= 400) {
        // The toolkit words a status by its phrase only, or not at all when the connection failed after
        // the answer (a server refusing an upload at its head and closing).
        const QString code = QString::number(status);
        m_attemptFailReason = error == QNetworkReply::UnknownNetworkError || error == QNetworkReply::RemoteHostClosedError
                                  ? tr("The server at %1 answered with HTTP %2 and ended the connection").arg(logSafeUrl(m_url), code)
                                  : tr("%1 (HTTP %2)").arg(errorString(), code);
    } else if (m_attemptFailReason.isEmpty() && status <= 0 && m_uploadTotal > 0 && m_uploadSent < m_uploadTotal &&
               (error == QNetworkReply::UnknownNetworkError || error == QNetworkReply::RemoteHostClosedError)) {
        // A server that refuses an upload at its head and closes at once takes its answer with it.
        m_attemptFailReason = tr("The server at %1 ended the connection while the request was being sent, after %2 of %3 bytes: "
                                 "a server refusing a request this large does so before it answers")
                                  .arg(logSafeUrl(m_url))
                                  .arg(m_uploadSent)
                                  .arg(m_uploadTotal);
    }
    m_state = State::Failed;
}

void NetRequest::sslErrors(const QList<QSslError>& errors)
{
    int number = 1;
    for (const QSslError& error : errors) {
        qCCritical(logCategory()).noquote() << uidText() + " Request " + logSafeUrl(m_url) + " SSL Error #" + QString::number(number) +
                                                   ": " + error.errorString();
        qCCritical(logCategory()).noquote() << "Certificate in question:\n" + error.certificate().toText();
        ++number;
    }
    // Never ignored: the reply fails with its TLS error.
}

// Every refusal here is the server's answer, the same when asked again: the job's rounds leave it out.
bool NetRequest::followRedirect()
{
    const QByteArray location = m_reply->rawHeader("Location");
    const QString safeFrom = logSafeUrl(m_url);
    if (location.isEmpty()) {
        m_state = State::Failed;
        m_attemptFailReason = tr("The server redirected %1 without saying where to").arg(safeFrom);
        m_failedOnRedirect = true;
        return false;
    }
    // Relative forms ("/x/file", "//otherhost/x", "file") are taken against the URL that answered.
    const QUrl target = m_reply->url().resolved(QUrl::fromEncoded(location.trimmed()));
    if (target.isValid() && target.scheme() != QLatin1String("http") && target.scheme() != QLatin1String("https")) {
        m_state = State::Failed;
        m_attemptFailReason =
            tr("Refused to follow the redirect of %1 to %2: only HTTP and HTTPS are allowed").arg(safeFrom, logSafeUrl(target));
        m_failedOnRedirect = true;
        return false;
    }
    if (!target.isValid() || target.host().isEmpty()) {
        qCWarning(logCategory()) << uidText() << "Failed to parse redirect URL:" << QString::fromLatin1(location);
        downloadError(QNetworkReply::ProtocolFailure);
        m_attemptFailReason = tr("The server redirected %1 to an address that is not valid").arg(safeFrom);
        m_failedOnRedirect = true;
        return false;
    }
    const QString safeTarget = logSafeUrl(target);
    if (m_url.scheme() == QLatin1String("https") && target.scheme() == QLatin1String("http")) {
        m_state = State::Failed;
        m_attemptFailReason = tr("Refused to follow the redirect of %1 to %2: it would leave HTTPS").arg(safeFrom, safeTarget);
        m_failedOnRedirect = true;
        return false;
    }
    // A "see other" asks for a GET, and browsers make one of a POST's 301 and 302 too; the body is
    // then not sent again. Every other redirect sends the same method and body once more: a
    // password, a sign-in form or a paste is for the server it was sent to, not for wherever that
    // server points.
    const QNetworkAccessManager::Operation operation = m_reply->operation();
    const int status = replyStatusCode();
    const bool bodyless = operation == QNetworkAccessManager::GetOperation || operation == QNetworkAccessManager::HeadOperation;
    if (!bodyless && (status == 303 || ((status == 301 || status == 302) && operation == QNetworkAccessManager::PostOperation)))
        m_redirectedAsGet = true;
    const bool carriesBody =
        !m_redirectedAsGet && (operation == QNetworkAccessManager::PostOperation || operation == QNetworkAccessManager::PutOperation ||
                               operation == QNetworkAccessManager::CustomOperation);
    if (carriesBody && !sameHost(target, m_originUrl)) {
        m_state = State::Failed;
        m_attemptFailReason =
            tr("Refused to follow the redirect of %1 to %2: the request's body is not sent to another server").arg(safeFrom, safeTarget);
        m_failedOnRedirect = true;
        return false;
    }
    if (++m_redirects > kMaxRedirects) {
        m_state = State::Failed;
        m_attemptFailReason = tr("Too many redirects (more than %1) for %2").arg(kMaxRedirects).arg(logSafeUrl(m_originUrl));
        m_failedOnRedirect = true;
        return false;
    }

    qCDebug(logCategory()) << uidText() << "Location header:" << safeTarget;
    if (!sameHost(target, m_originUrl))
        m_leftOrigin = true;
    m_url = target;
    qCDebug(logCategory()) << uidText() << "Following redirect to" << safeTarget;
    startAttempt();
    qCDebug(logCategory()) << uidText() << "Request redirected:" << safeTarget;
    return true;
}

void NetRequest::downloadFinished()
{
    if (m_retryTimer && m_retryTimer->isActive())
        return;
    if (!m_reply)
        return;

    if (m_state == State::Running && isRedirectStatus(replyStatusCode()) && followRedirect())
        return;

    switch (m_state) {
        case State::Succeeded:
            qCDebug(logCategory()) << uidText() << "Request failed but we are allowed to proceed:" << logSafeUrl(m_url);
            m_sink->abort();
            endWith(State::Succeeded);
            return;
        case State::Failed: {
            qCDebug(logCategory()) << uidText() << "Request failed in previous step:" << logSafeUrl(m_url);
            m_sink->abort();
            m_failReason = m_attemptFailReason.isEmpty() ? errorString() : m_attemptFailReason;
            endWith(State::Failed);
            return;
        }
        case State::AbortedByUser:
            qCDebug(logCategory()) << uidText() << "Request aborted in previous step:" << logSafeUrl(m_url);
            m_sink->abort();
            endWith(State::AbortedByUser);
            return;
        case State::Running:
            break;
        case State::Inactive:
            return;
    }

    while (m_reply->bytesAvailable() > 0) {
        QByteArray data = readSlice();
        qCDebug(logCategory()) << uidText() << "Writing extra" << data.size() << "bytes";
        m_state = m_sink->write(data);
        if (m_state == State::Failed) {
            qCDebug(logCategory()) << uidText() << "Request failed to write:" << logSafeUrl(m_url);
            m_sink->abort();
            m_failReason = m_sink->failReason();
            endWith(State::Failed);
            return;
        }
    }

    m_state = m_sink->finalize(*m_reply);
    if (m_state == State::Running) {
        m_finalizing = true;  // the sink finishes in the background and reports to finalized()
        Q_EMIT transferEnded();
        return;
    }
    finalized(m_state);
}

void NetRequest::finalized(State state)
{
    m_finalizing = false;
    if (state != State::Succeeded) {
        qCDebug(logCategory()) << uidText() << "Request failed to finalize:" << logSafeUrl(m_url);
        m_sink->abort();
        m_failReason = m_sink->failReason();
        endWith(State::Failed);
        return;
    }
    qCDebug(logCategory()) << uidText() << "Request succeeded:" << logSafeUrl(m_url);
    endWith(State::Succeeded);
}

void NetRequest::onProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    const auto now = std::chrono::steady_clock::now();
    // The text is for people: made for the first report, the last one and a few times a second between.
    const bool done = bytesTotal > 0 && bytesReceived >= bytesTotal;
    if (!done && m_detailsShown && now - m_detailsShownAt < kDetailsInterval) {
        setProgress(bytesReceived, bytesTotal);
        return;
    }
    m_detailsShown = true;
    m_detailsShownAt = now;
    const auto elapsed = now - m_attemptStart;
    const qint64 elapsedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
    const QString progressText = tr("%1 / %2").arg(StringUtils::humanReadableFileSize(double(bytesReceived), false, 2),
                                                   StringUtils::humanReadableFileSize(double(bytesTotal), false, 2));
    QString speedText;
    if (elapsedNs < 1000000) {
        speedText = tr("0 B/s");
    } else {
        const double speed = double(bytesReceived) / double(elapsedNs / 1000000) * 1000.0;
        QString remaining;
        if (bytesTotal < 1 || speed <= 0)
            remaining = tr("unknown");
        else
            remaining = formatRemainingTime(double(bytesTotal - bytesReceived) / speed);
        speedText = tr("%1 /s (%2)").arg(StringUtils::humanReadableFileSize(speed, false, 2), remaining);
    }
    setDetails(progressText + QLatin1Char('\n') + speedText);
    setProgress(bytesReceived, bytesTotal);
}

}  // namespace Net
