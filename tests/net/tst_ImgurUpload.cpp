/*
 * Sends picture uploads and album creations to a local HTTP server, then checks both what the
 * server received and what the answer filled in. Before each test a new server starts, and the
 * shared base address and client id are pointed at it; afterwards both get their old values back.
 * A test registers a canned answer, passes a request to run(), which wraps it in a job and turns
 * the event loop until the job ends, and then looks at the screenshot or album result. The failing
 * cases also check that those results stayed empty.
 */
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "ImgurAlbumCreation.h"
#include "ImgurUpload.h"
#include "NetJob.h"
#include "NetTestServices.h"
#include "TestHttpServer.h"

using Response = TestHttpServer::Response;

class ImgurUploadTest : public QObject {
    Q_OBJECT

    std::unique_ptr<NetTestServices> m_services;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
    // The accessors hand out references to shared values, so init() copies the old ones here
    // before it overwrites them and cleanup() writes them back. Without that, later code in the
    // process would go on using the test server's address.
    QString m_savedBase;
    QString m_savedClient;

    // Returns true only for a job that succeeded. After a time-out it returns false and leaves the
    // reason unwritten, so an empty reason tells that case from a job that failed with a message.
    bool run(const Net::NetRequest::Ptr& request, QString* reason = nullptr)
    {
        auto job = makeShared<NetJob>(QStringLiteral("Screenshot Upload"), m_services->network());
        job->setAskRetry(false);
        job->addNetAction(request);
        QSignalSpy finished(job.get(), &Task::finished);
        job->start();
        // QSignalSpy::wait() sees only signals emitted after it is called. A job that already
        // ended inside start() is therefore looked for first; otherwise it would wait the full 20
        // seconds and count as failed.
        if (finished.isEmpty() && !finished.wait(20000))
            return false;
        if (reason)
            *reason = job->failReason();
        return job->wasSuccessful();
    }
    // The content only begins like a PNG; the upload test looks for these same bytes in the body.
    // The file is closed when the QFile goes out of scope, so the bytes are on disk before a
    // caller uses the path.
    QString shotFile(const QString& name)
    {
        const QString path = m_dir->filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("\x89PNG fake picture");
        return path;
    }

private Q_SLOTS:
    void init()
    {
        m_services = std::make_unique<NetTestServices>();
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->listen());
        m_dir = std::make_unique<QTemporaryDir>();
        m_savedBase = ImgurUpload::apiBaseUrl();
        m_savedClient = ImgurUpload::clientId();
        // Assigning through the returned reference changes the address for requests made later.
        // The base ends in a slash and the routes are this prefix plus one word: "/3/" leads to
        // "/3/image" and "/3/album".
        ImgurUpload::apiBaseUrl() = m_server->url(QStringLiteral("/3/")).toString();
        ImgurUpload::clientId() = QStringLiteral("abc123");
    }
    void cleanup()
    {
        ImgurUpload::apiBaseUrl() = m_savedBase;
        ImgurUpload::clientId() = m_savedClient;
        m_server.reset();
        m_services.reset();
        m_dir.reset();
    }

    void postsTheImageParts()
    {
        // Each member of "data" ends up in one field of the screenshot: link in url, id in
        // imgurId, deletehash in deleteHash.
        m_server->route(
            QStringLiteral("/3/image"),
            Response::ok(R"({"success": true, "data": {"id": "Xy1", "link": "https://i.example/Xy1.png", "deletehash": "DH1"}})",
                         "application/json"));
        auto shot = std::make_shared<ScreenShot>(QFileInfo(shotFile(QStringLiteral("2024-01-01_12.00.00.png"))));
        QString reason;
        QVERIFY2(run(ImgurUpload::make(shot), &reason), qPrintable(reason));
        QCOMPARE(shot->url, QStringLiteral("https://i.example/Xy1.png"));
        QCOMPARE(shot->imgurId, QStringLiteral("Xy1"));
        QCOMPARE(shot->deleteHash, QStringLiteral("DH1"));

        const auto request = m_server->requestsTo(QStringLiteral("/3/image")).last();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.header("Authorization"), QByteArray("Client-ID abc123"));
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        // Only the start is compared, because the boundary parameter follows the media type.
        QVERIFY(request.header("Content-Type").startsWith("multipart/form-data"));
        const QByteArray body = request.body;
        // The bare file name: the folder is none of the host's business.
        QVERIFY(body.contains("Content-Disposition: form-data; name=\"image\"; filename=\"2024-01-01_12.00.00.png\""));
        QVERIFY(!body.contains(m_dir->path().toUtf8()));
        QVERIFY(body.contains("Content-Type: image/png"));
        QVERIFY(body.contains("\x89PNG fake picture"));
        // The empty line (\r\n\r\n) ends the headers of a part, so a match also shows that no
        // further header follows the disposition and that the value is exactly "file".
        QVERIFY(body.contains("Content-Disposition: form-data; name=\"type\"\r\n\r\nfile\r\n"));
        // The title is the file name up to its first dot: "2024-01-01_12.00.00.png" gives
        // "2024-01-01_12", as QFileInfo::baseName() does.
        QVERIFY(body.contains("Content-Disposition: form-data; name=\"title\"\r\n\r\n2024-01-01_12\r\n"));
        // indexOf() gives -1 for missing text, which would pass a less-than. The contains() checks
        // above rule that out, so these two lines are about the order alone.
        QVERIFY(body.indexOf("name=\"image\"") < body.indexOf("name=\"type\""));
        QVERIFY(body.indexOf("name=\"type\"") < body.indexOf("name=\"title\""));
    }

    // The status is 200 in all rows, so the refusal has to come from the content of the answer.
    void badReplies_data()
    {
        QTest::addColumn<bool>("album");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reason");
        for (bool album : {false, true}) {
            const char* kind = album ? "album: " : "image: ";
            const QString unsuccessful =
                album ? QStringLiteral("Failed to create album") : QStringLiteral("Screenshot was not uploaded successfully");
            // Text that does not parse has a reason of its own, the same for both kinds. The other
            // rows are valid JSON and get the reason of their kind.
            QTest::addRow("%shtml", kind) << album << 200 << QByteArray("<html>busy</html>") << QStringLiteral("Invalid json reply");
            QTest::addRow("%ssuccess false", kind)
                << album << 200 << QByteArray(R"({"success": false, "data": {"id": "x", "error": "no"}})") << unsuccessful;
            // Only the JSON boolean counts; the string "true" is not accepted as success.
            QTest::addRow("%ssuccess as text", kind)
                << album << 200 << QByteArray(R"({"success": "true", "data": {"id": "x"}})") << unsuccessful;
            QTest::addRow("%sarray", kind) << album << 200 << QByteArray("[true]") << unsuccessful;
        }
    }
    void badReplies()
    {
        QFETCH(bool, album);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, reason);
        m_server->route(album ? QStringLiteral("/3/album") : QStringLiteral("/3/image"), Response::withStatus(status, body));
        auto shot = std::make_shared<ScreenShot>(QFileInfo(shotFile(QStringLiteral("a.png"))));
        // Both result objects exist in every row, whichever request runs, so the emptiness checks
        // at the end need no case distinction.
        auto result = std::make_shared<ImgurAlbumCreation::Result>();
        QString failure;
        QVERIFY(!run(album ? ImgurAlbumCreation::make(result, {shot}) : ImgurUpload::make(shot), &failure));
        QVERIFY2(failure.contains(reason), qPrintable(failure));
        QVERIFY(shot->url.isEmpty() && shot->imgurId.isEmpty() && shot->deleteHash.isEmpty());
        QVERIFY(result->id.isEmpty() && result->deleteHash.isEmpty());
    }

    // The host's answer is read into memory with a bound: one past it fails as too large, for the
    // image and the album alike, and fills in nothing.
    void answersPastTheBoundFail_data()
    {
        QTest::addColumn<bool>("album");
        QTest::newRow("image") << false;
        QTest::newRow("album") << true;
    }
    void answersPastTheBoundFail()
    {
        QFETCH(bool, album);
        // 17 MiB, or 17,825,792 bytes, go into an extra member. The rest is a complete successful
        // answer, so only its size can make it fail. If the bound is ever raised past this size,
        // the padding has to grow with it.
        const QByteArray padding(17 * 1024 * 1024, 'x');
        // The raw string stops just after the opening quote of "pad"; the last piece closes that
        // string and both objects.
        const QByteArray body =
            R"({"success": true, "data": {"id": "Xy1", "link": "https://i.example/Xy1.png", "deletehash": "DH1", "pad": ")" + padding +
            "\"}}";
        m_server->route(album ? QStringLiteral("/3/album") : QStringLiteral("/3/image"), Response::ok(body, "application/json"));
        auto shot = std::make_shared<ScreenShot>(QFileInfo(shotFile(QStringLiteral("a.png"))));
        auto result = std::make_shared<ImgurAlbumCreation::Result>();
        QString failure;
        QVERIFY(!run(album ? ImgurAlbumCreation::make(result, {shot}) : ImgurUpload::make(shot), &failure));
        QVERIFY2(failure.contains(QStringLiteral("too large")), qPrintable(failure));
        QVERIFY(shot->url.isEmpty() && shot->imgurId.isEmpty() && shot->deleteHash.isEmpty());
        QVERIFY(result->id.isEmpty() && result->deleteHash.isEmpty());
    }

    void serverErrorFails()
    {
        // The body claims success and carries a link, so the status alone has to fail the request,
        // and the link must not be taken over.
        m_server->route(QStringLiteral("/3/image"), Response::withStatus(500, R"({"success": true, "data": {"link": "x"}})"));
        auto shot = std::make_shared<ScreenShot>(QFileInfo(shotFile(QStringLiteral("a.png"))));
        QVERIFY(!run(ImgurUpload::make(shot)));
        QVERIFY(shot->url.isEmpty());
    }

    void missingFileSendsNothing()
    {
        auto shot = std::make_shared<ScreenShot>(QFileInfo(m_dir->filePath(QStringLiteral("gone.png"))));
        QString reason;
        QVERIFY(!run(ImgurUpload::make(shot), &reason));
        // Compared only up to the colon, since the rest of the message is left open here.
        QVERIFY2(reason.contains(QStringLiteral("Could not open file %1 for reading: ").arg(m_dir->filePath(QStringLiteral("gone.png")))),
                 qPrintable(reason));
        QVERIFY(m_server->requests().isEmpty());
    }

    void albumBodyJoinsDeleteHashes()
    {
        m_server->route(QStringLiteral("/3/album"),
                        Response::ok(R"({"success": true, "data": {"id": "Alb", "deletehash": "ADH"}})", "application/json"));
        auto first = std::make_shared<ScreenShot>(QFileInfo(shotFile(QStringLiteral("x.png"))));
        auto second = std::make_shared<ScreenShot>(QFileInfo(shotFile(QStringLiteral("y.png"))));
        // Set by hand in place of two earlier uploads. The album request refers to its pictures by
        // these hashes, in the order of the list.
        first->deleteHash = QStringLiteral("AAA");
        second->deleteHash = QStringLiteral("BBB");
        auto result = std::make_shared<ImgurAlbumCreation::Result>();
        QVERIFY(run(ImgurAlbumCreation::make(result, {first, second})));
        QCOMPARE(result->id, QStringLiteral("Alb"));
        QCOMPARE(result->deleteHash, QStringLiteral("ADH"));
        const auto request = m_server->requestsTo(QStringLiteral("/3/album")).last();
        // Comparing the whole body fixes the order of the fields, the plain comma between the
        // hashes and %20 instead of a plus sign for the space.
        QCOMPARE(request.body, QByteArray("deletehashes=AAA,BBB&title=Minecraft%20Screenshots&privacy=hidden"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(request.header("Authorization"), QByteArray("Client-ID abc123"));
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
    }
};

// Starts a QCoreApplication, whose event loop the network code needs, without a display. The moc
// output is included after the class because Q_OBJECT is used in a source file and the generated
// code needs the full class.
QTEST_GUILESS_MAIN(ImgurUploadTest)
#include "tst_ImgurUpload.moc"
