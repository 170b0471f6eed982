#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "AccountsTestServices.h"
#include "FakeIdentityServer.h"
#include "RunTask.h"
#include "skins/SkinRequests.h"

class SkinRequestsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AccountsTestServices> m_services;
    std::unique_ptr<FakeIdentityServer> m_server;
    QTemporaryDir m_dir;
    QString m_skinPath;
    QByteArray m_skinBytes;

    Net::NetRequest::Ptr makeRequest(const QString& kind, const QString& argument)
    {
        const QString token = m_server->lastGameToken;
        if (kind == QLatin1String("upload"))
            return SkinUpload::make(token, m_skinPath, argument);
        if (kind == QLatin1String("cape"))
            return CapeChange::make(token, argument);
        return SkinDelete::make(token);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Named unlike the file name the upload must use.
        m_skinPath = m_dir.filePath(QStringLiteral("my own skin.png"));
        m_skinBytes = QByteArray("\x89PNG\r\n\x1a\n-not-normalised-bytes", 29);
        QFile file(m_skinPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(m_skinBytes);
    }
    void init()
    {
        m_services = std::make_unique<AccountsTestServices>();
        m_server = std::make_unique<FakeIdentityServer>();
        QVERIFY(m_server->start());
        m_services->pointAt(*m_server);
        m_server->lastGameToken = QStringLiteral("token-\u00e9-1");
    }
    void cleanup()
    {
        m_server.reset();
        m_services.reset();
    }

    void wire_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("status");
        QTest::newRow("upload slim") << "upload"
                                     << "SLIM" << QByteArray("POST") << "/mc/minecraft/profile/skins" << QByteArray("SLIM")
                                     << "Uploading skin";
        QTest::newRow("upload no variant") << "upload"
                                           << "" << QByteArray("POST") << "/mc/minecraft/profile/skins" << QByteArray() << "Uploading skin";
        QTest::newRow("cape on") << "cape"
                                 << "cape-b" << QByteArray("PUT") << "/mc/minecraft/profile/capes/active"
                                 << QByteArray("{\"capeId\":\"cape-b\"}") << "Equipping cape";
        QTest::newRow("cape with quote") << "cape"
                                         << "a\"b" << QByteArray("PUT") << "/mc/minecraft/profile/capes/active"
                                         << QByteArray("{\"capeId\":\"a\\\"b\"}") << "Equipping cape";
        QTest::newRow("cape off") << "cape"
                                  << "" << QByteArray("DELETE") << "/mc/minecraft/profile/capes/active" << QByteArray() << "Removing cape";
        QTest::newRow("reset skin") << "delete"
                                    << "" << QByteArray("DELETE") << "/mc/minecraft/profile/skins/active" << QByteArray()
                                    << "Deleting skin";
    }
    void wire()
    {
        QFETCH(QString, kind);
        QFETCH(QString, argument);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, status);
        const Net::NetRequest::Ptr request = makeRequest(kind, argument);
        request->setNetwork(m_services->network());
        QStringList statuses;
        connect(request.get(), &Task::status, this, [&](const QString& text) { statuses << text; });
        QString reason;
        QVERIFY2(TestUtil::runTask(*request, &reason), qPrintable(reason));
        QVERIFY(statuses.contains(status));
        const auto requests = m_server->http().requests();
        QCOMPARE(requests.size(), 1);
        const auto& sent = requests.first();
        QCOMPARE(sent.method, method);
        QCOMPARE(sent.path, path);
        QCOMPARE(sent.header("Authorization"), QStringLiteral("Bearer %1").arg(m_server->lastGameToken).toLocal8Bit());
        if (kind != QLatin1String("upload")) {
            QCOMPARE(sent.body, body);
            return;
        }
        QVERIFY(sent.header("Content-Type").startsWith("multipart/form-data; boundary="));
        const QByteArray boundary =
            "--" + sent.header("Content-Type").mid(QByteArray("multipart/form-data; boundary=").size()).replace("\"", "");
        const qsizetype filePart = sent.body.indexOf("name=\"file\"; filename=\"skin.png\"");
        const qsizetype variantPart = sent.body.indexOf("name=\"variant\"");
        QVERIFY(filePart > 0);
        QVERIFY(variantPart > filePart);
        QVERIFY(sent.body.indexOf(m_skinBytes) > filePart);
        QVERIFY(sent.body.indexOf("image/png") > 0);
        const QByteArray variantBody = sent.body.mid(sent.body.indexOf("\r\n\r\n", variantPart) + 4);
        QVERIFY(variantBody.startsWith(QByteArray(body + "\r\n" + boundary)));
    }

    void unreadableSkinFailsTheUpload()
    {
        const auto request =
            SkinUpload::make(m_server->lastGameToken, m_dir.filePath(QStringLiteral("gone.png")), QStringLiteral("CLASSIC"));
        request->setNetwork(m_services->network());
        QVERIFY(!TestUtil::runTask(*request));
        QCOMPARE(m_server->http().requests().size(), 0);
    }

    void refusedChangeFails()
    {
        m_server->skinChangeCode = 403;
        const auto request = SkinDelete::make(m_server->lastGameToken);
        request->setNetwork(m_services->network());
        QVERIFY(!TestUtil::runTask(*request));
    }
};

QTEST_MAIN(SkinRequestsTest)
#include "tst_SkinRequests.moc"
