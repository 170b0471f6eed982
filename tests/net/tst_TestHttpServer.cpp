/*
 * Starts a scripted server for each case and checks from the client side that it behaves, or
 * misbehaves, as told. Most cases go through fetch(), which sends one request with Qt's network
 * client and gathers the outcome in a Result; those that need exact bytes on the wire use
 * rawExchange() with a plain socket. Either way the call waits by running the event loop. The
 * server has to be listening before its address is asked for, and the network manager is shared by
 * the cases, so it can reuse a connection between two fetches.
 */
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTcpSocket>
#include <QTest>

#include "TestHttpServer.h"

// The test server is the ground every network test stands on, so its scripted misbehaviour is checked
// here against plain toolkit clients.
class TestHttpServerTest : public QObject {
    Q_OBJECT

    struct Result {
        // Stays 0 when no HTTP answer came, as a missing attribute converts to 0.
        int status = 0;
        QByteArray body;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        QByteArray location;
        // Filled by a signal during the handshake, so it is empty for plain HTTP and for a
        // certificate that was accepted.
        QList<QSslError> sslErrors;
    };

    // Sends a GET when post is null and a POST otherwise. The test is for null, not empty:
    // QByteArray() gives a GET, while QByteArray("") would give a POST without content.
    Result fetch(const QUrl& url,
                 const QList<QPair<QByteArray, QByteArray>>& headers = {},
                 const QByteArray& post = {},
                 int timeoutMs = 0,
                 const QSslConfiguration* ssl = nullptr)
    {
        QNetworkRequest request(url);
        // Redirects are not followed, so that the answer with the 307 and its Location reaches the
        // caller.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        for (const auto& [name, value] : headers)
            request.setRawHeader(name, value);
        if (!post.isNull())
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/plain"));
        // Zero leaves the request without a transfer timeout; the ten seconds below still bound
        // the wait.
        if (timeoutMs > 0)
            request.setTransferTimeout(timeoutMs);
        if (ssl)
            request.setSslConfiguration(*ssl);
        QNetworkReply* reply = post.isNull() ? m_network.get(request) : m_network.post(request, post);
        Result result;
        // The errors are recorded and not ignored, so the toolkit goes on to refuse the
        // connection. The connection is made before the event loop runs, or the signal could be
        // missed.
        connect(reply, &QNetworkReply::sslErrors, this, [&result](const QList<QSslError>& errors) { result.sslErrors = errors; });
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // Running out of time just warns here; the caller's own checks then meet whatever the
        // reply holds.
        if (!finished.wait(10000))
            qWarning() << "no answer from" << url;
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // An aborted reply may already be closed, and reading a closed device brings a warning
        // instead of data.
        if (reply->isOpen())
            result.body = reply->readAll();
        result.error = reply->error();
        result.location = reply->rawHeader("Location");
        reply->deleteLater();
        return result;
    }

    // Sends the bytes exactly as given and returns all that came back, status line and headers
    // included. It ends when the server closes the connection or after waitMs, so a request that
    // keeps the connection alive costs the full time. A failed connection gives an empty array.
    QByteArray rawExchange(TestHttpServer& server, const QByteArray& bytes, int waitMs = 300)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server.port());
        if (!socket.waitForConnected(3000))
            return {};
        socket.write(bytes);
        QByteArray received;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < waitMs && socket.state() == QAbstractSocket::ConnectedState) {
            // Runs the event loop while waiting, which both the socket and a server living in this
            // thread need; a blocking read would hold the server up.
            QTest::qWait(20);
            received += socket.readAll();
        }
        // Picks up what was still buffered when the loop ended.
        received += socket.readAll();
        return received;
    }

    QNetworkAccessManager m_network;

private Q_SLOTS:
    void routesAndRecordsRequests()
    {
        TestHttpServer server;
        QVERIFY(server.listen());
        server.route(QStringLiteral("/hello"), TestHttpServer::Response::ok("world", "text/plain"));

        // The route is set for the path alone, so the query must not keep it from matching.
        const Result r = fetch(server.url(QStringLiteral("/hello?a=1&b=two")), {{"X-Test", "yes"}});
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body, QByteArray("world"));

        QCOMPARE(server.hits(QStringLiteral("/hello")), 1);
        const TestHttpServer::Request seen = server.requests().first();
        QCOMPARE(seen.method, QByteArray("GET"));
        QCOMPARE(seen.query.queryItemValue(QStringLiteral("b")), QStringLiteral("two"));
        // Sent as X-Test and looked up in lower case, so the lookup must ignore case.
        QCOMPARE(seen.header("x-test"), QByteArray("yes"));
        QVERIFY(!seen.hasHeader("Authorization"));

        // A path without a route is answered with 404.
        QCOMPARE(fetch(server.url(QStringLiteral("/missing"))).status, 404);
    }

    void recordsRequestBodies()
    {
        TestHttpServer server;
        QVERIFY(server.listen());
        server.route(QStringLiteral("/post"),
                     [](const TestHttpServer::Request& request) { return TestHttpServer::Response::ok("got " + request.body); });
        QCOMPARE(fetch(server.url(QStringLiteral("/post")), {}, "payload").body, QByteArray("got payload"));
        QCOMPARE(server.requests().first().method, QByteArray("POST"));

        // Chunks of 3 and 2 bytes, then the empty chunk that ends the body: "abc" and "de" must
        // reach the route as "abcde". Written by hand, as it fixes where the chunks are split.
        const QByteArray chunked =
            "POST /post HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
            "3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n";
        QVERIFY(rawExchange(server, chunked).endsWith("got abcde"));
    }

    void sequencesRepeatTheirLastAnswer()
    {
        TestHttpServer server;
        QVERIFY(server.listen());
        // Two answers for three requests: 503, then "fine", then "fine" again.
        server.routeSequence(QStringLiteral("/s"), {TestHttpServer::Response::withStatus(503), TestHttpServer::Response::ok("fine")});
        QCOMPARE(fetch(server.url(QStringLiteral("/s"))).status, 503);
        QCOMPARE(fetch(server.url(QStringLiteral("/s"))).body, QByteArray("fine"));
        QCOMPARE(fetch(server.url(QStringLiteral("/s"))).body, QByteArray("fine"));
    }

    void conditionalRequests_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("status");

        // Must be the date of the resource in the test below. It has whole seconds, because an
        // HTTP date cannot carry fractions.
        const QDateTime modified = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
        QTest::newRow("none") << QByteArray() << QByteArray() << 200;
        QTest::newRow("matching etag") << QByteArray("If-None-Match") << QByteArray("\"v1\"") << 304;
        QTest::newRow("other etag") << QByteArray("If-None-Match") << QByteArray("\"v0\"") << 200;
        // A resource dated exactly as asked counts as unchanged, hence 304; asked with the day
        // before, it is newer and comes in full.
        QTest::newRow("same date") << QByteArray("If-Modified-Since") << TestHttpServer::httpDate(modified) << 304;
        QTest::newRow("older date") << QByteArray("If-Modified-Since") << TestHttpServer::httpDate(modified.addDays(-1)) << 200;
    }

    void conditionalRequests()
    {
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, value);
        QFETCH(int, status);

        TestHttpServer server;
        QVERIFY(server.listen());
        server.routeResource(QStringLiteral("/r"), "content", "\"v1\"", QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC));
        QList<QPair<QByteArray, QByteArray>> headers;
        // The row "none" has an empty name and is sent without any condition.
        if (!header.isEmpty())
            headers.append({header, value});
        const Result r = fetch(server.url(QStringLiteral("/r")), headers);
        QCOMPARE(r.status, status);
        // A 304 carries no body.
        QCOMPARE(r.body, status == 200 ? QByteArray("content") : QByteArray());
    }

    void bodyFraming_data()
    {
        // Passed as int and cast back in the test, so that the enum need not be registered with
        // Qt's meta types.
        QTest::addColumn<int>("framing");
        QTest::addColumn<int>("chunkSize");
        QTest::newRow("length") << int(TestHttpServer::Response::Framing::ContentLength) << 0;
        QTest::newRow("chunked") << int(TestHttpServer::Response::Framing::Chunked) << 1000;
        QTest::newRow("close delimited") << int(TestHttpServer::Response::Framing::CloseDelimited) << 4096;
    }

    void bodyFraming()
    {
        QFETCH(int, framing);
        QFETCH(int, chunkSize);
        QByteArray body;
        // The alphabet does not divide the chunk size: 1000 % 26 is 12, so each chunk begins 12
        // letters after the one before, and swapped neighbours would show in the comparison.
        for (int i = 0; i < 50000; ++i)
            body += char('a' + i % 26);
        TestHttpServer::Response response = TestHttpServer::Response::ok(body);
        response.framing = TestHttpServer::Response::Framing(framing);
        response.chunkSize = chunkSize;

        TestHttpServer server;
        QVERIFY(server.listen());
        server.route(QStringLiteral("/b"), response);
        const Result r = fetch(server.url(QStringLiteral("/b")));
        QCOMPARE(r.error, QNetworkReply::NoError);
        QCOMPARE(r.body, body);
    }

    void cutShortBodyFailsTheClient()
    {
        TestHttpServer::Response response = TestHttpServer::Response::ok(QByteArray(10000, 'x'));
        // The connection ends after 4000 of 10000 bytes, so the client is left 6000 short and must
        // report an error instead of a short body.
        response.sendLimit = 4000;

        TestHttpServer server;
        QVERIFY(server.listen());
        server.route(QStringLiteral("/cut"), response);
        const Result r = fetch(server.url(QStringLiteral("/cut")));
        QCOMPARE(r.error, QNetworkReply::RemoteHostClosedError);
    }

    void stalledBodyRunsIntoTheTimeout()
    {
        TestHttpServer::Response response = TestHttpServer::Response::ok(QByteArray(10000, 'x'));
        // After 100 bytes nothing more comes, so it is the client's timeout of 300 ms that ends
        // the request.
        response.stallAfter = 100;

        TestHttpServer server;
        QVERIFY(server.listen());
        server.route(QStringLiteral("/stall"), response);
        QElapsedTimer timer;
        timer.start();
        const Result r = fetch(server.url(QStringLiteral("/stall")), {}, QByteArray(), 300);
        QCOMPARE(r.error, QNetworkReply::OperationCanceledError);
        // A little under the 300 ms, as Qt's coarse timers may fire early.
        QVERIFY(timer.elapsed() >= 250);
    }

    void moreBodyThanAnnounced()
    {
        TestHttpServer::Response response = TestHttpServer::Response::ok("0123456789extra");
        // The body has 15 bytes and 10 are announced. An HTTP client would stop at the tenth, so
        // the raw socket is needed to see "extra" arrive.
        response.announcedLength = 10;
        // Closing lets rawExchange() return without waiting out its time.
        response.closeConnection = true;

        TestHttpServer server;
        QVERIFY(server.listen());
        server.route(QStringLiteral("/x"), response);
        const QByteArray raw = rawExchange(server, "GET /x HTTP/1.1\r\nHost: x\r\n\r\n");
        QVERIFY(raw.contains("Content-Length: 10\r\n"));
        QVERIFY(raw.endsWith("\r\n\r\n0123456789extra"));
    }

    void droppedConnectionAndDelay()
    {
        TestHttpServer::Response drop;
        drop.dropConnection = true;
        TestHttpServer::Response slow = TestHttpServer::Response::ok("late");
        slow.delayMs = 200;

        TestHttpServer server;
        QVERIFY(server.listen());
        server.route(QStringLiteral("/drop"), drop);
        server.route(QStringLiteral("/slow"), slow);
        // Any error will do, since no particular one is promised for a connection dropped without
        // an answer.
        QVERIFY(fetch(server.url(QStringLiteral("/drop"))).error != QNetworkReply::NoError);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(fetch(server.url(QStringLiteral("/slow"))).body, QByteArray("late"));
        QVERIFY(timer.elapsed() >= 180);
    }

    void redirectsCarryTheirLocation()
    {
        TestHttpServer server;
        QVERIFY(server.listen());
        // The target /to has no route; a client that followed the redirect would end with 404.
        server.route(QStringLiteral("/from"), TestHttpServer::Response::redirect(307, "/to"));
        const Result r = fetch(server.url(QStringLiteral("/from")));
        QCOMPARE(r.status, 307);
        QCOMPARE(r.location, QByteArray("/to"));
    }

    void keepsConnectionsAlive()
    {
        TestHttpServer server;
        QVERIFY(server.listen());
        server.route(QStringLiteral("/a"), TestHttpServer::Response::ok("a"));
        fetch(server.url(QStringLiteral("/a")));
        fetch(server.url(QStringLiteral("/a")));
        // Both fetches use the shared manager, which can send the second over the connection left
        // open by the first.
        QCOMPARE(server.connectionCount(), 1);
        // The second request still names connection 1, so the numbers start at one.
        QCOMPARE(server.requests().at(1).connection, 1);
    }

    void pipelinedRequestsAnsweredInOrder()
    {
        TestHttpServer server;
        QVERIFY(server.listen());
        server.route(QStringLiteral("/1"), TestHttpServer::Response::ok("one"));
        server.route(QStringLiteral("/2"), TestHttpServer::Response::ok("two"));
        // Both requests go out in one write. The second asks for the connection to be closed,
        // which ends the exchange once both are answered.
        const QByteArray raw =
            rawExchange(server, "GET /1 HTTP/1.1\r\nHost: x\r\n\r\nGET /2 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        // indexOf() gives -1 for a missing text, and -1 would count as coming before "two", so the
        // presence of "one" is checked first.
        QVERIFY(raw.indexOf("one") >= 0);
        QVERIFY(raw.indexOf("one") < raw.indexOf("two"));
    }

    void servesFolderWithoutEscaping()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("files"));
        QFile file(dir.filePath(QStringLiteral("files/a.bin")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("abc");
        // Closing flushes the bytes to disk before the server reads the file.
        file.close();
        // Lies beside the served folder, where /f/../secret would lead. It has to exist, or the
        // 404 below would prove nothing but a missing file.
        QFile secret(dir.filePath(QStringLiteral("secret")));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.close();

        TestHttpServer server;
        QVERIFY(server.listen());
        server.serveDirectory(QStringLiteral("/f/"), dir.filePath(QStringLiteral("files")));
        QCOMPARE(fetch(server.url(QStringLiteral("/f/a.bin"))).body, QByteArray("abc"));
        // Sent raw, so that no client tidies the ".." away first.
        QVERIFY(rawExchange(server, "GET /f/../secret HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n").startsWith("HTTP/1.1 404"));
    }

    void tls()
    {
        TestHttpServer server;
        QVERIFY(server.listenTls());
        server.route(QStringLiteral("/s"), TestHttpServer::Response::ok("secure"));
        QCOMPARE(server.url().scheme(), QStringLiteral("https"));

        // The test authority is not among those the default configuration trusts, so the handshake
        // fails and the route is never reached.
        const Result untrusted = fetch(server.url(QStringLiteral("/s")));
        QCOMPARE(untrusted.error, QNetworkReply::SslHandshakeFailedError);
        QVERIFY(!untrusted.sslErrors.isEmpty());

        // A copy of the default configuration: the added authority holds for requests given this
        // object and not for the rest of the process.
        QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
        trusting.addCaCertificate(TestHttpServer::testCertificateAuthority());
        // Asked for as localhost, the name the client then checks the certificate against.
        const Result trusted = fetch(server.url(QStringLiteral("/s"), QStringLiteral("localhost")), {}, QByteArray(), 0, &trusting);
        QCOMPARE(trusted.error, QNetworkReply::NoError);
        QCOMPARE(trusted.body, QByteArray("secure"));
    }

    // Offered HTTP/2, the toolkit's client takes it, and gets the fallback's answer whole, in frames
    // its flow control lets through; a client that asks for HTTP/1.1 only still gets the routes.
    void http2()
    {
        TestHttpServer server;
        // Set before listenTls(), so that the protocol can be offered in the first handshake.
        server.offerHttp2();
        QVERIFY(server.listenTls());
        // With frames of 16384 bytes, HTTP/2's default largest size, this makes 192 full ones and
        // a last one of 5 bytes.
        QByteArray body(3 * 1024 * 1024 + 5, Qt::Uninitialized);
        // 251 divides no power of two, so the pattern is out of step with such frames and a lost
        // or swapped one changes the bytes.
        for (qsizetype i = 0; i < body.size(); ++i)
            body[i] = char(i % 251);
        // The fallback and the route answer the same address with different bodies, so the body
        // shows which protocol's path was taken.
        server.setFallback([body](const TestHttpServer::Request&) { return TestHttpServer::Response::ok(body); });
        server.route(QStringLiteral("/one"), TestHttpServer::Response::ok("over HTTP/1.1"));
        QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
        trusting.addCaCertificate(TestHttpServer::testCertificateAuthority());

        // The flag is both what the request permits and what is expected of the reply and the
        // server's record.
        for (const bool allowed : {true, false}) {
            QNetworkRequest request(server.url(QStringLiteral("/one")));
            request.setSslConfiguration(trusting);
            request.setAttribute(QNetworkRequest::Http2AllowedAttribute, allowed);
            QNetworkReply* reply = m_network.post(request, QByteArray("sent"));
            QSignalSpy finished(reply, &QNetworkReply::finished);
            QVERIFY(finished.wait(10000));
            QCOMPARE(reply->error(), QNetworkReply::NoError);
            QCOMPARE(reply->attribute(QNetworkRequest::Http2WasUsedAttribute).toBool(), allowed);
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
            // Read once into a variable, because readAll() empties the reply.
            const QByteArray received = reply->readAll();
            QVERIFY(allowed ? received == body : received == "over HTTP/1.1");
            QCOMPARE(server.requests().last().http2, allowed);
            QCOMPARE(server.requests().last().body, QByteArray("sent"));
            reply->deleteLater();
        }
    }

    void httpDates()
    {
        // Day and hour have one digit, so the text shows that both are padded with a zero. The
        // same pair is checked in both directions.
        const QDateTime time(QDate(1994, 11, 6), QTime(8, 49, 37), Qt::UTC);
        QCOMPARE(TestHttpServer::httpDate(time), QByteArray("Sun, 06 Nov 1994 08:49:37 GMT"));
        QCOMPARE(TestHttpServer::parseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), time);
    }
};

// Needs no display: the toolkit's core event loop is enough for sockets and timers.
QTEST_GUILESS_MAIN(TestHttpServerTest)
#include "tst_TestHttpServer.moc"
