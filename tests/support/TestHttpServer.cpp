#include "TestHttpServer.h"

#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <limits>
#include <memory>

namespace {

constexpr qint64 kWriteWatermark = 1 << 20;  // keep at most this much queued in the socket
constexpr int kDefaultPiece = 256 * 1024;
constexpr qint64 kMaxHead = 64 * 1024;

bool sameName(const QByteArray& a, const QByteArray& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool hasNoBody(int status, const QByteArray& method)
{
    return method == "HEAD" || (status >= 100 && status < 200) || status == 204 || status == 304;
}

}  // namespace

// One accepted connection: reads requests one after the other (keep-alive and pipelining) and writes
// each scripted answer, paced and broken as the answer asks.
class TestHttpConnection : public QObject {
public:
    TestHttpConnection(TestHttpServer* server, QTcpSocket* socket, int id) : QObject(server), m_server(server), m_socket(socket), m_id(id)
    {
        socket->setParent(this);
        // Heads and bodies go out in separate writes; without this, delayed acknowledgements stall every
        // small answer on a kept-alive connection.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(socket, &QTcpSocket::readyRead, this, [this] { readMore(); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this] { pump(); });
        connect(socket, &QTcpSocket::disconnected, this, [this] {
            m_closed = true;
            deleteLater();
        });
        readMore();
    }

private:
    enum class Phase { Head, Body, ChunkSize, ChunkData, ChunkTrailer, Answering };

    void readMore()
    {
        if (m_closed)
            return;
        m_buffer += m_socket->readAll();
        parse();
    }

    void parse()
    {
        while (!m_closed && m_phase != Phase::Answering) {
            if (m_phase == Phase::Head) {
                const qsizetype end = m_buffer.indexOf("\r\n\r\n");
                if (end < 0) {
                    if (m_buffer.size() > kMaxHead)
                        m_socket->disconnectFromHost();
                    return;
                }
                if (!parseHead(m_buffer.left(end)))
                    return;
                m_buffer.remove(0, end + 4);
                continue;
            }
            if (m_phase == Phase::Body) {
                if (m_buffer.size() < m_bodyLeft)
                    return;
                m_request.body += m_buffer.left(m_bodyLeft);
                m_buffer.remove(0, m_bodyLeft);
                dispatch();
                continue;
            }
            if (m_phase == Phase::ChunkSize || m_phase == Phase::ChunkTrailer) {
                const qsizetype end = m_buffer.indexOf("\r\n");
                if (end < 0)
                    return;
                const QByteArray line = m_buffer.left(end);
                m_buffer.remove(0, end + 2);
                if (m_phase == Phase::ChunkTrailer) {
                    if (line.isEmpty())
                        dispatch();
                    continue;
                }
                bool ok = false;
                m_bodyLeft = line.split(';').first().trimmed().toLongLong(&ok, 16);
                if (!ok) {
                    m_socket->disconnectFromHost();
                    return;
                }
                m_phase = m_bodyLeft == 0 ? Phase::ChunkTrailer : Phase::ChunkData;
                continue;
            }
            if (m_phase == Phase::ChunkData) {
                if (m_buffer.size() < m_bodyLeft + 2)
                    return;
                m_request.body += m_buffer.left(m_bodyLeft);
                m_buffer.remove(0, m_bodyLeft + 2);
                m_phase = Phase::ChunkSize;
            }
        }
    }

    bool parseHead(const QByteArray& head)
    {
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> start = lines.first().trimmed().split(' ');
        if (start.size() < 2) {
            m_socket->disconnectFromHost();
            return false;
        }
        m_request = TestHttpServer::Request();
        m_request.method = start.at(0);
        m_request.target = start.at(1);
        m_request.connection = m_id;
        m_http10 = start.size() > 2 && start.at(2) == "HTTP/1.0";
        const qsizetype question = m_request.target.indexOf('?');
        const QByteArray rawPath = question < 0 ? m_request.target : m_request.target.left(question);
        m_request.path = QUrl::fromPercentEncoding(rawPath);
        if (question >= 0)
            m_request.query = QUrlQuery(QString::fromUtf8(m_request.target.mid(question + 1)));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            m_request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        if (m_request.header("Expect").compare("100-continue", Qt::CaseInsensitive) == 0)
            m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
        if (m_request.header("Transfer-Encoding").toLower().contains("chunked")) {
            m_phase = Phase::ChunkSize;
        } else {
            m_bodyLeft = m_request.header("Content-Length").toLongLong();
            m_phase = Phase::Body;
        }
        return true;
    }

    void dispatch()
    {
        m_phase = Phase::Answering;
        m_response = m_server->answer(m_request);
        if (m_response.dropConnection) {
            m_socket->abort();
            return;
        }
        if (m_response.delayMs > 0)
            QTimer::singleShot(m_response.delayMs, this, [this] { startAnswer(); });
        else
            startAnswer();
    }

    void startAnswer()
    {
        if (m_closed)
            return;
        const TestHttpServer::Response& r = m_response;
        m_headOnly = hasNoBody(r.status, m_request.method);
        m_body = r.body;
        m_file.reset();
        qint64 length = m_body.size();
        if (!r.bodyFile.isEmpty()) {
            m_file = std::make_unique<QFile>(r.bodyFile);
            if (!m_file->open(QIODevice::ReadOnly)) {
                m_file.reset();
                length = 0;
            } else {
                length = m_file->size();
            }
        }
        m_bodyLeft = m_headOnly ? 0 : length;
        if (r.endless && !m_headOnly && !m_body.isEmpty())
            m_bodyLeft = std::numeric_limits<qint64>::max();
        if (r.sendLimit >= 0)
            m_bodyLeft = qMin(m_bodyLeft, r.sendLimit);
        m_sent = 0;
        m_chunked = r.framing == TestHttpServer::Response::Framing::Chunked && !m_headOnly;
        const bool wantsClose = m_http10 || sameName(m_request.header("Connection"), "close");
        m_closeAfter = r.closeConnection || wantsClose || r.sendLimit >= 0 || r.endless ||
                       r.framing == TestHttpServer::Response::Framing::CloseDelimited;

        QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' +
                          (r.reason.isEmpty() ? TestHttpServer::reasonPhrase(r.status) : r.reason) + "\r\n";
        bool userLength = false;
        for (const auto& [name, value] : r.headers) {
            userLength = userLength || sameName(name, "Content-Length");
            head += name + ": " + value + "\r\n";
        }
        if (m_chunked) {
            head += "Transfer-Encoding: chunked\r\n";
        } else if (!userLength && !r.endless && r.framing == TestHttpServer::Response::Framing::ContentLength &&
                   !(r.status == 304 || r.status == 204 || (r.status >= 100 && r.status < 200))) {
            head += "Content-Length: " + QByteArray::number(r.announcedLength >= 0 ? r.announcedLength : length) + "\r\n";
        }
        if (m_closeAfter)
            head += "Connection: close\r\n";
        head += "\r\n";
        m_pendingHead = head;
        m_writing = true;
        pump();
    }

    QByteArray nextPiece(qint64 size)
    {
        if (m_file)
            return m_file->read(size);
        if (m_response.endless)
            return m_body.mid(m_sent % m_body.size(), size);
        return m_body.mid(m_sent, size);
    }

    void write(const QByteArray& bytes)
    {
        // The head travels with the first piece of the body, in one segment when it is small.
        if (!m_pendingHead.isEmpty()) {
            m_socket->write(m_pendingHead + bytes);
            m_pendingHead.clear();
        } else {
            m_socket->write(bytes);
        }
    }

    void pump()
    {
        if (!m_writing || m_closed || m_waitingInterval)
            return;
        const TestHttpServer::Response& r = m_response;
        const int pieceSize = r.chunkSize > 0 ? r.chunkSize : kDefaultPiece;
        while (m_bodyLeft > 0 && m_socket->bytesToWrite() < kWriteWatermark) {
            qint64 size = qMin<qint64>(pieceSize, m_bodyLeft);
            if (r.stallAfter >= 0) {
                if (m_sent >= r.stallAfter) {
                    write({});
                    return;  // hold the connection open without sending anything more
                }
                size = qMin(size, r.stallAfter - m_sent);
            }
            const QByteArray piece = nextPiece(size);
            if (piece.isEmpty()) {
                m_bodyLeft = 0;
                break;
            }
            if (m_chunked)
                write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
            else
                write(piece);
            m_sent += piece.size();
            m_bodyLeft -= piece.size();
            m_server->m_bodyBytesSent += piece.size();
            if (r.chunkIntervalMs > 0 && m_bodyLeft > 0) {
                m_waitingInterval = true;
                QTimer::singleShot(r.chunkIntervalMs, this, [this] {
                    m_waitingInterval = false;
                    pump();
                });
                return;
            }
        }
        if (m_bodyLeft > 0)
            return;
        if (r.stallAfter >= 0 && m_sent >= r.stallAfter) {
            write({});
            return;
        }
        finishAnswer();
    }

    void finishAnswer()
    {
        const bool cutShort = m_response.sendLimit >= 0;
        if (m_chunked && !cutShort)
            write("0\r\n\r\n");
        else
            write({});
        m_writing = false;
        m_file.reset();
        if (m_closeAfter) {
            m_socket->disconnectFromHost();
            return;
        }
        m_phase = Phase::Head;
        parse();
    }

    TestHttpServer* m_server;
    QTcpSocket* m_socket;
    int m_id;
    QByteArray m_buffer;
    Phase m_phase = Phase::Head;
    qint64 m_bodyLeft = 0;
    bool m_http10 = false;
    bool m_closed = false;
    TestHttpServer::Request m_request;

    TestHttpServer::Response m_response;
    QByteArray m_body;
    std::unique_ptr<QFile> m_file;
    qint64 m_sent = 0;
    bool m_headOnly = false;
    bool m_chunked = false;
    bool m_closeAfter = false;
    bool m_writing = false;
    bool m_waitingInterval = false;
    QByteArray m_pendingHead;
};

QByteArray TestHttpServer::Request::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (sameName(key, name))
            return value;
    }
    return {};
}

bool TestHttpServer::Request::hasHeader(const QByteArray& name) const
{
    for (const auto& pair : headers) {
        if (sameName(pair.first, name))
            return true;
    }
    return false;
}

QString TestHttpServer::Request::formField(const QString& name) const
{
    const auto decode = [](QByteArray text) { return QString::fromUtf8(QByteArray::fromPercentEncoding(text.replace('+', ' '))); };
    for (const QByteArray& pair : body.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        const QByteArray key = equals < 0 ? pair : pair.left(equals);
        if (decode(key) == name)
            return equals < 0 ? QStringLiteral("") : decode(pair.mid(equals + 1));
    }
    return {};
}

TestHttpServer::Response& TestHttpServer::Response::header(const QByteArray& name, const QByteArray& value)
{
    headers.append({name, value});
    return *this;
}

TestHttpServer::Response TestHttpServer::Response::ok(const QByteArray& body, const QByteArray& contentType)
{
    Response r;
    r.body = body;
    r.header("Content-Type", contentType);
    return r;
}

TestHttpServer::Response TestHttpServer::Response::withStatus(int status, const QByteArray& body)
{
    Response r;
    r.status = status;
    r.body = body;
    return r;
}

TestHttpServer::Response TestHttpServer::Response::redirect(int status, const QByteArray& location)
{
    Response r;
    r.status = status;
    r.header("Location", location);
    return r;
}

TestHttpServer::Response TestHttpServer::Response::file(const QString& path)
{
    Response r;
    r.bodyFile = path;
    return r;
}

TestHttpServer::TestHttpServer(QObject* parent) : QObject(parent)
{
}

TestHttpServer::~TestHttpServer() = default;

bool TestHttpServer::listen(quint16 port)
{
    delete m_server;
    m_tls = false;
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, &TestHttpServer::accept);
    return m_server->listen(QHostAddress::LocalHost, port);
}

bool TestHttpServer::listenTls(const QList<QSslCertificate>& chain, const QSslKey& key, quint16 port)
{
    delete m_server;
    m_tls = true;
    auto* server = new QSslServer(this);
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificateChain(chain);
    config.setPrivateKey(key);
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    server->setSslConfiguration(config);
    m_server = server;
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &TestHttpServer::accept);
    return m_server->listen(QHostAddress::LocalHost, port);
}

bool TestHttpServer::listenTls()
{
    QFile certFile(TestUtil::dataPath(QStringLiteral("net/tls/server.pem")));
    QFile keyFile(TestUtil::dataPath(QStringLiteral("net/tls/server.key")));
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        return false;
    const QList<QSslCertificate> chain = QSslCertificate::fromData(certFile.readAll(), QSsl::Pem);
    const QSslKey key(keyFile.readAll(), QSsl::Rsa, QSsl::Pem);
    if (chain.isEmpty() || key.isNull())
        return false;
    return listenTls(chain, key);
}

QSslCertificate TestHttpServer::testCertificateAuthority()
{
    const QList<QSslCertificate> certs = QSslCertificate::fromPath(TestUtil::dataPath(QStringLiteral("net/tls/ca.pem")));
    return certs.isEmpty() ? QSslCertificate() : certs.first();
}

void TestHttpServer::accept()
{
    while (m_server->hasPendingConnections()) {
        QTcpSocket* socket = m_server->nextPendingConnection();
        new TestHttpConnection(this, socket, ++m_connectionCount);
    }
}

quint16 TestHttpServer::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

QUrl TestHttpServer::url(const QString& pathAndQuery, const QString& host) const
{
    const QString scheme = m_tls ? QStringLiteral("https") : QStringLiteral("http");
    return QUrl(QStringLiteral("%1://%2:%3%4").arg(scheme, host).arg(port()).arg(pathAndQuery));
}

void TestHttpServer::route(const QString& path, const Response& response)
{
    m_routes.insert(path, [response](const Request&) { return response; });
}

void TestHttpServer::route(const QString& path, Handler handler)
{
    m_routes.insert(path, std::move(handler));
}

void TestHttpServer::routeSequence(const QString& path, const QList<Response>& responses)
{
    auto next = std::make_shared<qsizetype>(0);
    m_routes.insert(path, [responses, next](const Request&) {
        if (responses.isEmpty())
            return Response::withStatus(404);
        const Response r = responses.at(qMin(*next, responses.size() - 1));
        ++*next;
        return r;
    });
}

void TestHttpServer::routePrefix(const QString& prefix, Handler handler)
{
    for (qsizetype i = 0; i < m_prefixes.size(); ++i) {
        if (m_prefixes.at(i).first == prefix) {
            m_prefixes[i].second = std::move(handler);
            return;
        }
    }
    m_prefixes.append({prefix, std::move(handler)});
    std::sort(m_prefixes.begin(), m_prefixes.end(), [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
}

void TestHttpServer::routeResource(const QString& path,
                                   const QByteArray& body,
                                   const QByteArray& etag,
                                   const QDateTime& lastModified,
                                   const HeaderList& extraHeaders)
{
    route(path, [=](const Request& request) {
        Response r;
        for (const auto& h : extraHeaders)
            r.header(h.first, h.second);
        if (!etag.isEmpty())
            r.header("ETag", etag);
        if (lastModified.isValid())
            r.header("Last-Modified", httpDate(lastModified));

        bool notModified = false;
        if (request.hasHeader("If-None-Match")) {
            const QList<QByteArray> tags = request.header("If-None-Match").split(',');
            for (const QByteArray& tag : tags) {
                const QByteArray t = tag.trimmed();
                notModified = notModified || t == "*" || (!etag.isEmpty() && t == etag);
            }
        } else if (request.hasHeader("If-Modified-Since") && lastModified.isValid()) {
            const QDateTime since = parseHttpDate(request.header("If-Modified-Since"));
            notModified = since.isValid() && since.toSecsSinceEpoch() >= lastModified.toSecsSinceEpoch();
        }
        if (notModified) {
            r.status = 304;
        } else {
            r.body = body;
        }
        return r;
    });
}

void TestHttpServer::serveDirectory(const QString& prefix, const QString& folder)
{
    const QString root = QDir(folder).canonicalPath();
    routePrefix(prefix, [prefix, root](const Request& request) {
        const QString relative = request.path.mid(prefix.size());
        const QString candidate = QDir::cleanPath(root + QLatin1Char('/') + relative);
        const QFileInfo info(candidate);
        if (!candidate.startsWith(root + QLatin1Char('/')) || !info.isFile())
            return Response::withStatus(404);
        return Response::file(candidate);
    });
}

void TestHttpServer::setFallback(Handler handler)
{
    m_fallback = std::move(handler);
}

void TestHttpServer::clearRoutes()
{
    m_routes.clear();
    m_prefixes.clear();
    m_fallback = nullptr;
}

TestHttpServer::Response TestHttpServer::answer(const Request& request)
{
    if (m_recording)
        m_requests.append(request);
    Q_EMIT requestReceived(request);
    const auto exact = m_routes.constFind(request.path);
    if (exact != m_routes.constEnd())
        return (*exact)(request);
    for (const auto& [prefix, handler] : m_prefixes) {
        if (request.path.startsWith(prefix))
            return handler(request);
    }
    if (m_fallback)
        return m_fallback(request);
    return Response::withStatus(404, "not found");
}

QList<TestHttpServer::Request> TestHttpServer::requestsTo(const QString& path) const
{
    QList<Request> result;
    for (const Request& r : m_requests) {
        if (r.path == path)
            result.append(r);
    }
    return result;
}

int TestHttpServer::hits(const QString& path) const
{
    return int(requestsTo(path).size());
}

QByteArray TestHttpServer::httpDate(const QDateTime& time)
{
    return QLocale::c().toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'")).toLatin1();
}

QDateTime TestHttpServer::parseHttpDate(const QByteArray& text)
{
    const QDateTime local = QLocale::c().toDateTime(QString::fromLatin1(text.trimmed()), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (!local.isValid())
        return {};
    return QDateTime(local.date(), local.time(), Qt::UTC);
}

QByteArray TestHttpServer::reasonPhrase(int status)
{
    switch (status) {
        case 100:
            return "Continue";
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 203:
            return "Non-Authoritative Information";
        case 204:
            return "No Content";
        case 206:
            return "Partial Content";
        case 300:
            return "Multiple Choices";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 304:
            return "Not Modified";
        case 307:
            return "Temporary Redirect";
        case 308:
            return "Permanent Redirect";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 408:
            return "Request Timeout";
        case 410:
            return "Gone";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        default:
            return "Status";
    }
}
