#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "AccountsTestServices.h"
#include "AuthRequest.h"
#include "ImgurAlbumCreation.h"
#include "ImgurUpload.h"
#include "NetJob.h"
#include "PasteUpload.h"
#include "TestHttpServer.h"
#include "skins/SkinRequests.h"

using Response = TestHttpServer::Response;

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
            const PasteUpload::PasteType type = road.endsWith(QLatin1String("0x0.st"))     ? PasteUpload::FileUpload
                                                : road.endsWith(QLatin1String("hastebin")) ? PasteUpload::Hastebin
                                                : road.endsWith(QLatin1String("paste.gg")) ? PasteUpload::Vembrel
                                                                                           : PasteUpload::Kessly;
            reason = runInJob(makeShared<PasteUpload>(log, m_server->url(QStringLiteral("/paste")).toString(), type));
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
};

QTEST_GUILESS_MAIN(RequestsSentOnceTest)
#include "tst_RequestsSentOnce.moc"
