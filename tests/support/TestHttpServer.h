#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QUrl>
#include <QUrlQuery>
#include <atomic>
#include <functional>

class QTcpServer;

// A small HTTP/1.1 server on 127.0.0.1 for tests and benchmarks. Answers are scripted per path and can
// break the protocol on purpose (cut-short, stalled or over-long bodies, dropped connections, odd
// redirects), so network code is tested against real sockets instead of mocks. Every request is
// recorded for assertions. It lives on the thread that creates it and never blocks that thread. Over
// TLS it can offer HTTP/2 as well (offerHttp2), with plain answers only.
class TestHttpServer : public QObject {
    Q_OBJECT

public:
    using HeaderList = QList<QPair<QByteArray, QByteArray>>;

    struct Request {
        QByteArray method;
        QByteArray target;  // the request target as sent: path and query, still encoded
        QString path;       // decoded path without the query
        QUrlQuery query;
        HeaderList headers;  // in the order received, names as sent
        QByteArray body;
        int connection = 0;  // which connection carried it, counting from 1
        // Came over HTTP/2, whose headers are not decoded: method, target, path and headers are empty,
        // and the fallback answers it.
        bool http2 = false;

        // First value of a header, names compared without regard to case; empty when absent.
        QByteArray header(const QByteArray& name) const;
        bool hasHeader(const QByteArray& name) const;
        // A field of an "application/x-www-form-urlencoded" body, decoded as a web server does
        // ("+" is a space); a null string when the body has no such field.
        QString formField(const QString& name) const;
    };

    struct Response {
        enum class Framing {
            ContentLength,   // "Content-Length" with the body length (or announcedLength)
            Chunked,         // "Transfer-Encoding: chunked", pieces of chunkSize
            CloseDelimited,  // no length at all; the connection is closed after the body
        };

        int status = 200;
        QByteArray reason;  // empty: the standard phrase of the status
        HeaderList headers;
        QByteArray body;
        QString bodyFile;  // when set, the body is streamed from this file instead
        Framing framing = Framing::ContentLength;

        qint64 announcedLength = -1;   // "Content-Length" to claim; -1 is the true length
        qint64 sendLimit = -1;         // send at most this many body bytes, then close (a cut-short body)
        qint64 stallAfter = -1;        // after this many body bytes stop sending but keep the connection
        int chunkSize = 0;             // bytes per write (and per chunk); 0 picks a large size
        int chunkIntervalMs = 0;       // pause between two writes, to make a slow body
        int delayMs = 0;               // pause before the head is sent
        bool closeConnection = false;  // send "Connection: close" and close after the answer
        bool dropConnection = false;   // close the connection without answering at all
        bool resetConnection = false;  // reset the connection (TCP RST) without answering at all
        bool endless = false;          // the body over and over, without end (no length is announced)

        Response& header(const QByteArray& name, const QByteArray& value);

        static Response ok(const QByteArray& body, const QByteArray& contentType = "application/octet-stream");
        static Response withStatus(int status, const QByteArray& body = {});
        static Response redirect(int status, const QByteArray& location);
        static Response file(const QString& path);
    };

    using Handler = std::function<Response(const Request&)>;

    explicit TestHttpServer(QObject* parent = nullptr);
    ~TestHttpServer() override;

    // Listens on 127.0.0.1 on a free port (or the given one). False when that failed.
    bool listen(quint16 port = 0);
    // The same over TLS with the given certificate chain and key.
    bool listenTls(const QList<QSslCertificate>& chain, const QSslKey& key, quint16 port = 0);
    // TLS with the test certificate for 127.0.0.1 and localhost, issued by testCertificateAuthority().
    bool listenTls();
    // Before listenTls: HTTP/2 is offered beside HTTP/1.1 in the TLS handshake, as web servers do, and a
    // client that takes it gets the fallback's answers in DATA frames, as fast as its flow control lets.
    // Only a plain answer is sent that way: status, headers and a body (from a file, or endless).
    void offerHttp2(bool on = true) { m_offerHttp2 = on; }
    // The authority that issued the test certificate; trust it to make TLS requests to this server succeed.
    static QSslCertificate testCertificateAuthority();

    quint16 port() const;
    bool isTls() const { return m_tls; }
    // "http://127.0.0.1:<port>" joined with the path (which may carry a query); another host name, such as
    // "localhost", reaches the same server under a different name.
    QUrl url(const QString& pathAndQuery = QStringLiteral("/"), const QString& host = QStringLiteral("127.0.0.1")) const;

    // Answers for one exact path (the query is not part of the match). A later route replaces an earlier one.
    void route(const QString& path, const Response& response);
    void route(const QString& path, Handler handler);
    // Answers in turn, one per request; the last one repeats.
    void routeSequence(const QString& path, const QList<Response>& responses);
    // Every path beginning with the prefix; exact routes win over prefixes, longer prefixes over shorter.
    void routePrefix(const QString& prefix, Handler handler);
    // A resource with validators: 200 with "ETag" and "Last-Modified", or 304 for a matching conditional
    // request ("If-None-Match" first, else "If-Modified-Since" not older than the modification time).
    void routeResource(const QString& path,
                       const QByteArray& body,
                       const QByteArray& etag,
                       const QDateTime& lastModified = {},
                       const HeaderList& extraHeaders = {});
    // Files of a folder under a URL prefix, streamed from disk; paths leaving the folder get 404.
    void serveDirectory(const QString& prefix, const QString& folder);
    // What unmatched requests get; 404 unless set.
    void setFallback(Handler handler);
    void clearRoutes();

    QList<Request> requests() const { return m_requests; }
    QList<Request> requestsTo(const QString& path) const;
    int hits(const QString& path) const;
    void clearRequests() { m_requests.clear(); }
    int connectionCount() const { return m_connectionCount; }
    // Body bytes handed to the sockets so far, on every connection; may be read from any thread.
    qint64 bodyBytesSent() const { return m_bodyBytesSent.load(); }
    // Turns off recording, for benchmarks that send thousands of requests.
    void setRecording(bool on) { m_recording = on; }

    // An HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT") for headers such as "Retry-After" and "Last-Modified".
    static QByteArray httpDate(const QDateTime& time);
    static QDateTime parseHttpDate(const QByteArray& text);
    static QByteArray reasonPhrase(int status);

Q_SIGNALS:
    void requestReceived(const TestHttpServer::Request& request);

private:
    friend class TestHttpConnection;
    friend class TestHttp2Connection;
    Response answer(const Request& request);
    void accept();

    QTcpServer* m_server = nullptr;
    bool m_tls = false;
    bool m_offerHttp2 = false;
    QHash<QString, Handler> m_routes;
    QList<QPair<QString, Handler>> m_prefixes;
    Handler m_fallback;
    QList<Request> m_requests;
    bool m_recording = true;
    int m_connectionCount = 0;
    std::atomic<qint64> m_bodyBytesSent{0};
};
