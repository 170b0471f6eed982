#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "AccountsTestServices.h"
#include "AuthRequest.h"
#include "ImgurAlbumCreation.h"
#include "ImgurUpload.h"
#include "MessageCapture.h"
#include "NetJob.h"
#include "PasteUpload.h"
#include "TestHttpServer.h"
#include "skins/SkinRequests.h"

using Response = TestHttpServer::Response;

namespace {

// A server that answers every request as soon as its head has come, without reading its body, as a
// server refusing a large upload does; it counts the requests it saw.
class EarlyAnsweringServer : public QObject {
public:
    EarlyAnsweringServer(QByteArray answer, bool readsOn) : m_answer(std::move(answer)), m_readsOn(readsOn)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                auto answered = std::make_shared<bool>(false);
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer, answered] {
                    if (*answered) {
                        socket->readAll();  // what a server reading on throws away
                        return;
                    }
                    // Only the head is taken; the body waits unread in the socket.
                    while (!buffer->contains("\r\n\r\n") && socket->bytesAvailable() > 0)
                        buffer->append(socket->read(1));
                    if (!buffer->contains("\r\n\r\n"))
                        return;
                    *answered = true;
                    ++requests;
                    socket->write(m_answer);
                    socket->flush();
                    if (!m_readsOn)
                        socket->disconnectFromHost();
                    else if (socket->bytesAvailable() > 0)
                        socket->readAll();
                });
            }
        });
    }
    bool listen(quint16 port = 0) { return m_server.listen(QHostAddress::LocalHost, port); }
    QUrl url(const QString& path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path)); }

    int requests = 0;

private:
    QTcpServer m_server;
    QByteArray m_answer;
    bool m_readsOn;
};

// What each paste service answers a good upload with, in one document all of them read.
constexpr const char* kPasteAnswer = R"({"key":"k","status":"success","result":{"id":"p"},"success":true,"url":"http://paste/p"})";

PasteUpload::PasteType pasteTypeOf(const QString& road)
{
    return road.endsWith(QLatin1String("0x0.st"))     ? PasteUpload::FileUpload
           : road.endsWith(QLatin1String("hastebin")) ? PasteUpload::Hastebin
           : road.endsWith(QLatin1String("paste.gg")) ? PasteUpload::Vembrel
                                                      : PasteUpload::Kessly;
}

}  // namespace

// Every request that sends something the server acts on (a log, a screenshot, an album, a skin, a
// sign-in's code, token or form) reaches the server once when the connection ends after its body
// without an answer, though the second connection would answer: neither the program nor the network
// stack under it sends it again, and the request fails saying why.
class RequestsSentOnceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AccountsTestServices> m_services;
    std::unique_ptr<TestHttpServer> m_server;
    QTemporaryDir m_dir;
    QString m_savedImgurBase;

    // Ends with the failure's reason; a null string when the request succeeded.
    QString runInJob(const Net::NetRequest::Ptr& request)
    {
        auto job = makeShared<NetJob>(QStringLiteral("sent once"), m_services->network());
        job->setAskRetry(false);
        job->addNetAction(request);
        QSignalSpy finished(job.get(), &Task::finished);
        job->start();
        if (finished.isEmpty() && !finished.wait(20000))
            return QStringLiteral("did not end");
        return job->wasSuccessful() ? QString() : job->failReason();
    }

    QString runSignIn(const std::function<void(AuthRequest&)>& send)
    {
        AuthRequest request;
        QSignalSpy finished(&request, &AuthRequest::finished);
        send(request);
        if (finished.isEmpty() && !finished.wait(20000))
            return QStringLiteral("did not end");
        return request.succeeded() ? QString() : request.errorString();
    }

    QString shot()
    {
        const QString path = m_dir.filePath(QStringLiteral("shot.png"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(94000, 'p'));
        return path;
    }

private Q_SLOTS:
    void initTestCase() { m_savedImgurBase = ImgurUpload::apiBaseUrl(); }
    void cleanupTestCase() { ImgurUpload::apiBaseUrl() = m_savedImgurBase; }

    void init()
    {
        m_services = std::make_unique<AccountsTestServices>();
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->listen());
        m_services->set(QString::fromLatin1(AuthEndpoints::kMinecraftServicesOverride), m_server->url(QStringLiteral("/mc")).toString());
        ImgurUpload::apiBaseUrl() = m_server->url(QStringLiteral("/imgur/")).toString();
    }
    void cleanup()
    {
        m_server.reset();
        m_services.reset();
    }

    void sentOnce_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("reset");  // the connection is reset instead of closed
        for (const char* road : {"log to 0x0.st", "log to hastebin", "log to paste.gg", "log to mclo.gs", "screenshot", "album", "skin",
                                 "one-time code", "refresh token", "sign-in JSON"}) {
            QTest::addRow("%s, closed after the body", road) << QString::fromLatin1(road) << false;
            QTest::addRow("%s, reset after the body", road) << QString::fromLatin1(road) << true;
        }
    }

    void sentOnce()
    {
        QFETCH(QString, road);
        QFETCH(bool, reset);
        Response ended;
        (reset ? ended.resetConnection : ended.dropConnection) = true;
        auto answered = std::make_shared<int>(0);
        m_server->setFallback([ended, answered](const TestHttpServer::Request&) {
            return (*answered)++ == 0 ? ended : Response::ok(R"({"success":true,"data":{"id":"a","link":"l","deletehash":"d"}})");
        });

        const QString log = QString(QByteArray(94000, 'l'));
        QString reason;
        if (road.startsWith(QLatin1String("log to "))) {
            reason = runInJob(makeShared<PasteUpload>(log, m_server->url(QStringLiteral("/paste")).toString(), pasteTypeOf(road)));
        } else if (road == QLatin1String("screenshot")) {
            reason = runInJob(ImgurUpload::make(std::make_shared<ScreenShot>(QFileInfo(shot()))));
        } else if (road == QLatin1String("album")) {
            auto picture = std::make_shared<ScreenShot>(QFileInfo(shot()));
            picture->deleteHash = QStringLiteral("hash");
            reason = runInJob(ImgurAlbumCreation::make(std::make_shared<ImgurAlbumCreation::Result>(), {picture}));
        } else if (road == QLatin1String("skin")) {
            reason = runInJob(SkinUpload::make(QStringLiteral("token"), shot(), QStringLiteral("SLIM")));
        } else if (road == QLatin1String("one-time code")) {
            reason = runSignIn([this](AuthRequest& request) {
                request.postForm(m_server->url(QStringLiteral("/token")),
                                 {{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                                  {QStringLiteral("code"), QStringLiteral("once")}});
            });
        } else if (road == QLatin1String("refresh token")) {
            reason = runSignIn([this](AuthRequest& request) {
                request.postForm(m_server->url(QStringLiteral("/token")),
                                 {{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                                  {QStringLiteral("refresh_token"), QStringLiteral("spent by the first")}});
            });
        } else {
            reason = runSignIn([this](AuthRequest& request) {
                request.postJson(m_server->url(QStringLiteral("/authenticate")),
                                 QJsonObject{{QStringLiteral("Properties"), QJsonObject()}});
            });
        }

        QVERIFY2(!reason.isNull(), "the request succeeded");
        const QList<TestHttpServer::Request> received = m_server->requests();
        QCOMPARE(received.size(), qsizetype(1));
        QVERIFY(!received.first().body.isEmpty());
        QVERIFY2(reason.contains(QStringLiteral("not sent again")), qPrintable(reason));
    }

    // A request sent once cannot answer a password challenge by sending itself again: the credentials
    // the program holds (in the address, in the proxy setting) go with its first sending, and a server
    // or proxy that still asks is named as asking, never as a connection that ended.
    void heldCredentialsGoWithTheFirstSending_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("proxy");  // through the program's HTTP proxy, which asks; else the server asks
        QTest::addColumn<bool>("accepted");
        for (const char* road : {"log to 0x0.st", "log to hastebin", "log to paste.gg", "log to mclo.gs"}) {
            QTest::addRow("%s, server asking 401", road) << QString::fromLatin1(road) << false << true;
            QTest::addRow("%s, proxy asking 407", road) << QString::fromLatin1(road) << true << true;
        }
        QTest::newRow("log to hastebin, server refusing the credentials") << "log to hastebin" << false << false;
        QTest::newRow("log to paste.gg, server taking the credentials and failing") << "log to paste.gg" << false << false;
        QTest::newRow("log to hastebin, proxy refusing the credentials") << "log to hastebin" << true << false;
    }
    void heldCredentialsGoWithTheFirstSending()
    {
        QFETCH(QString, road);
        QFETCH(bool, proxy);
        QFETCH(bool, accepted);
        const QString user = QStringLiteral("alice");
        const QString password = QStringLiteral("s3cr:t/pw 9");
        const QByteArray expected =
            "Basic " + (user + QLatin1Char(':') + (accepted ? password : QStringLiteral("other"))).toUtf8().toBase64();
        const QByteArray asked = proxy ? "Proxy-Authorization" : "Authorization";
        const bool failing = QByteArray(QTest::currentDataTag()).endsWith("failing");
        m_server->setFallback([expected, asked, proxy, failing](const TestHttpServer::Request& request) {
            if (failing)
                return Response::ok(R"({"status":"error","error":"no room"})", "application/json");
            if (request.header(asked) != expected)
                return Response::withStatus(proxy ? 407 : 401, "credentials, please")
                    .header(proxy ? "Proxy-Authenticate" : "WWW-Authenticate", "Basic realm=\"logs\"");
            return Response::ok(kPasteAnswer, "application/json");
        });

        QUrl base;
        if (proxy) {
            // As the program sets its HTTP proxy setting on its network access.
            m_services->network()->setProxy(
                QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_server->port(), user, password));
            base = QUrl(QStringLiteral("http://paste.invalid/paste"));
        } else {
            base = m_server->url(QStringLiteral("/paste"));
            base.setUserName(user);
            base.setPassword(password);
        }
        MessageCapture log;
        auto upload = makeShared<PasteUpload>(QString(QByteArray(94000, 'l')), base.toString(QUrl::FullyEncoded), pasteTypeOf(road));
        const QString reason = runInJob(upload);

        const QList<TestHttpServer::Request> received = m_server->requests();
        QCOMPARE(received.size(), qsizetype(1));
        QVERIFY(!received.first().body.isEmpty());
        if (proxy) {
            QVERIFY2(received.first().target.startsWith("http://paste.invalid/paste"), received.first().target.constData());
            QVERIFY(!received.first().hasHeader("Authorization"));
        } else {
            QVERIFY(!received.first().hasHeader("Proxy-Authorization"));
        }
        if (accepted) {
            QVERIFY2(reason.isNull(), qPrintable(reason));
            // The link is for sharing: the credentials stay with the program.
            QVERIFY(!upload->pasteLink().isEmpty());
            QVERIFY2(!upload->pasteLink().contains(user), qPrintable(upload->pasteLink()));
        } else {
            if (failing) {
                QVERIFY2(reason.contains(QStringLiteral("no room")), qPrintable(reason));
            } else {
                QVERIFY2(reason.contains(QStringLiteral("asked for credentials")), qPrintable(reason));
                QVERIFY2(reason.contains(proxy ? QStringLiteral("407") : QStringLiteral("401")), qPrintable(reason));
                QVERIFY2(!reason.contains(QStringLiteral("ended")), qPrintable(reason));
            }
            QVERIFY2(!reason.contains(user), qPrintable(reason));
        }
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(password));
        for (const auto& message : log.messages()) {
            QVERIFY2(!message.text.contains(password) && !message.text.contains(encoded) &&
                         !message.text.contains(QString::fromLatin1(expected.mid(6))),
                     qPrintable(message.text));
        }
    }

    // A server refusing a large upload at its head, before reading the body, is named with its status
    // where its answer can be read; where it closed at once the answer is lost with the connection (the
    // system drops what arrived before the reset), and the failure says what the server did.
    void uploadRefusedBeforeItsBodyNamesTheStatus_data()
    {
        QTest::addColumn<bool>("readsOn");
        QTest::addColumn<bool>("portNamesTheStatus");  // the address itself holds "413"
        QTest::addColumn<QString>("said");
        QTest::newRow("closes after the answer") << false << false << "ended the connection";
        QTest::newRow("reads on after the answer") << true << false << "HTTP 413";
        QTest::newRow("reads on, on a port holding the status") << true << true << "HTTP 413";
    }
    void uploadRefusedBeforeItsBodyNamesTheStatus()
    {
        QFETCH(bool, readsOn);
        QFETCH(bool, portNamesTheStatus);
        QFETCH(QString, said);
        const QByteArray body = "the log is too large";
        EarlyAnsweringServer server("HTTP/1.1 413 Payload Too Large\r\nContent-Type: text/plain\r\nContent-Length: " +
                                        QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body,
                                    readsOn);
        bool listening = false;
        for (quint16 port = 41300; !listening && port < 41400 && portNamesTheStatus; ++port)
            listening = server.listen(port);
        if (!portNamesTheStatus)
            listening = server.listen();
        QVERIFY(listening);
        const QString reason = runInJob(makeShared<PasteUpload>(QString(QByteArray(20 * 1024 * 1024, 'l')),
                                                                server.url(QStringLiteral("/paste")).toString(), PasteUpload::Hastebin));
        QVERIFY2(!reason.isNull(), "the upload succeeded");
        QCOMPARE(server.requests, 1);
        QVERIFY2(reason.contains(said), qPrintable(reason));
        QVERIFY2(!reason.contains(QStringLiteral("Unknown error")), qPrintable(reason));
    }
};

QTEST_GUILESS_MAIN(RequestsSentOnceTest)
#include "tst_RequestsSentOnce.moc"
