/*
 * Runs PasteUpload jobs against a local HTTP server and checks both what was sent and what was
 * made of the answer. Most tests register a canned response on a path, build an upload pointed at
 * the server, drive it through the shared run() helper, and then inspect the paste link, the
 * failure reason or the last recorded request. The route has to be in place before run(), and the
 * request can be read only after it. Two tests check URLs alone and start no job.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include "NetJob.h"
#include "NetTestServices.h"
#include "PasteUpload.h"
#include "TestHttpServer.h"

using Response = TestHttpServer::Response;

class PasteUploadTest : public QObject {
    Q_OBJECT

    NetTestServices* m_services = nullptr;
    TestHttpServer* m_server = nullptr;

    // Returns a bool instead of using QVERIFY, because that macro expands to a plain return and
    // works only in void functions. A timeout also gives false, but leaves reason untouched, so
    // callers can tell it from a job that failed with a message.
    bool run(const PasteUpload::Ptr& upload, QString* reason = nullptr)
    {
        auto job = makeShared<NetJob>(QStringLiteral("Log Upload"), m_services->network());
        job->setAskRetry(false);
        job->addNetAction(upload);
        QSignalSpy finished(job.get(), &Task::finished);
        job->start();
        // The job may finish inside start(). wait() counts only signals that arrive after it is
        // called, so without the isEmpty() check such a job would sit out the 20 seconds and be
        // reported as failed.
        if (finished.isEmpty() && !finished.wait(20000))
            return false;
        if (reason)
            *reason = job->failReason();
        return job->wasSuccessful();
    }
    // Drops the final slash so that tests can append paths such as "/k3y" without doubling it.
    QString base() const { return m_server->url(QStringLiteral("/")).toString().chopped(1); }

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row, so routes and recorded
    // requests never carry over between rows.
    void init()
    {
        m_services = new NetTestServices;
        m_server = new TestHttpServer;
        QVERIFY(m_server->listen());
    }
    void cleanup()
    {
        delete m_server;
        delete m_services;
    }

    void fileUpload()
    {
        // The newline ending this answer must not reach the link, which is compared without it
        // below.
        m_server->route(QStringLiteral("/"), Response::ok("https://files.example/abc\n", "text/plain"));
        auto upload = makeShared<PasteUpload>(QStringLiteral("log of /home/alice/x"), base(), PasteUpload::FileUpload);
        QVERIFY(run(upload));
        QCOMPARE(upload->pasteLink(), QStringLiteral("https://files.example/abc"));
        const auto request = m_server->requests().last();
        QCOMPARE(request.method, QByteArray("POST"));
        QVERIFY(request.header("Content-Type").startsWith("multipart/form-data"));
        QVERIFY(request.body.contains("Content-Disposition: form-data; name=\"file\"; filename=\"log.txt\""));
        QVERIFY(request.body.contains("log of /home/********/x"));
    }

    void hastebin()
    {
        m_server->route(QStringLiteral("/documents"), Response::ok(R"({"key": "k3y"})", "application/json"));
        auto upload = makeShared<PasteUpload>(QStringLiteral("text"), base(), PasteUpload::Hastebin);
        QVERIFY(run(upload));
        QCOMPARE(upload->pasteLink(), base() + QStringLiteral("/k3y"));
        QCOMPARE(m_server->requests().last().body, QByteArray("text"));
    }

    void vembrel()
    {
        m_server->route(QStringLiteral("/api/v1/pastes"),
                        Response::ok(R"({"status": "success", "result": {"id": "p1"}})", "application/json"));
        auto upload = makeShared<PasteUpload>(QStringLiteral("text"), base(), PasteUpload::Vembrel);
        // The API path is appended on construction, so it can be checked before anything is sent.
        QCOMPARE(upload->url().toString(), base() + QStringLiteral("/api/v1/pastes"));
        QVERIFY(run(upload));
        QCOMPARE(upload->pasteLink(), base() + QStringLiteral("/p/anonymous/p1"));
        const QJsonObject sent = QJsonDocument::fromJson(m_server->requests().last().body).object();
        QVERIFY(sent.value(QStringLiteral("expires")).toString().endsWith(QLatin1Char('Z')));
        QCOMPARE(sent.value(QStringLiteral("files")).toArray().first().toObject().value(QStringLiteral("name")).toString(),
                 QStringLiteral("log.txt"));
    }

    // An empty base selects the defaults: requests go to the API endpoint, while baseUrl() reports
    // the default base from the type table. The job is not started, so nothing leaves the machine.
    void vembrelDefaultGoesToTheApi()
    {
        auto upload = makeShared<PasteUpload>(QStringLiteral("text"), QString(), PasteUpload::Vembrel);
        QCOMPARE(upload->url().toString(), PasteUpload::VembrelApiEndpoint);
        QCOMPARE(upload->baseUrl(), PasteUpload::PasteTypes.at(PasteUpload::Vembrel).defaultBase);
    }

    void kessly_data()
    {
        QTest::addColumn<QString>("text");
        // Sent unescaped, this would be split at the ampersand and content would arrive as just
        // "a".
        QTest::newRow("separators") << "a&b=c";
        // A form decoder turns a bare plus into a space, so each one has to be sent as %2B.
        QTest::newRow("plus signs") << "C++ and 1+1";
        QTest::newRow("percent and hash") << "100% done #3 ;/?:@";
        QTest::newRow("lines and tabs") << "line one\r\n\tline two\n";
        QTest::newRow("not ASCII") << "Zo\u00eb \u65e5\u672c \U0001F600";
    }
    void kessly()
    {
        QFETCH(QString, text);
        // The slashes are escaped as JSON permits; the link must come out with plain ones.
        m_server->route(QStringLiteral("/1/log"),
                        Response::ok("{\"success\": true, \"url\": \"https:\\/\\/logs.example\\/x\"}", "application/json"));
        auto upload = makeShared<PasteUpload>(text, base(), PasteUpload::Kessly);
        QVERIFY(run(upload));
        QCOMPARE(upload->pasteLink(), QStringLiteral("https://logs.example/x"));
        const auto request = m_server->requests().last();
        QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        // Read as the service reads a form: every character arrives as it was.
        QCOMPARE(request.formField(QStringLiteral("content")), text);
    }

    // The base is taken literally: one ending in a slash yields "//documents", not a collapsed
    // "/documents".
    void trailingSlashIsKept()
    {
        auto upload = makeShared<PasteUpload>(QStringLiteral("t"), base() + QStringLiteral("/"), PasteUpload::Hastebin);
        QCOMPARE(upload->url().toString(), base() + QStringLiteral("//documents"));
    }

    void failures_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reasonPart");
        // 202 is a success code in HTTP, yet the upload accepts it no more than an error.
        QTest::newRow("status") << int(PasteUpload::Kessly) << "/1/log" << 202 << QByteArray("{}") << "unexpected status code 202";
        QTest::newRow("kessly not json") << int(PasteUpload::Kessly) << "/1/log" << 200 << QByteArray("<html>") << "kessly server";
        QTest::newRow("kessly refused") << int(PasteUpload::Kessly) << "/1/log" << 200
                                        << QByteArray(R"({"success": false, "error": "too big"})") << "returned an error: too big";
        // This parses as JSON, but the top level is an array rather than an object, so it takes a
        // different message from the "<html>" row.
        QTest::newRow("kessly malformed") << int(PasteUpload::Kessly) << "/1/log" << 200 << QByteArray(R"([1, 2])") << "malformed";
        QTest::newRow("hastebin no key") << int(PasteUpload::Hastebin) << "/documents" << 200 << QByteArray(R"({"k": 1})") << "malformed";
        QTest::newRow("vembrel error") << int(PasteUpload::Vembrel) << "/api/v1/pastes" << 200
                                       << QByteArray(R"({"status": "error", "error": "bad", "message": "nope"})") << "Error message: nope";
        // Valid JSON padded one byte past what an answer may take in memory.
        const QByteArray key = R"({"key": "abc"})";
        // The key takes 14 bytes, so 16777203 spaces bring the body to 16777217, one more than 16
        // MiB. Since trailing spaces are legal JSON, only the size can make this row fail.
        QTest::newRow("answer too large") << int(PasteUpload::Hastebin) << "/documents" << 200
                                          << key + QByteArray(16 * 1024 * 1024 + 1 - key.size(), ' ')
                                          << "answer of the paste service is too large";
    }
    void failures()
    {
        QFETCH(int, type);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, reasonPart);
        Response response = Response::withStatus(status, body);
        m_server->route(path, response);
        auto upload = makeShared<PasteUpload>(QStringLiteral("t"), base(), PasteUpload::PasteType(type));
        QString reason;
        QVERIFY(!run(upload, &reason));
        // Also catches a timeout, which leaves reason empty and so cannot contain the expected
        // part.
        QVERIFY2(reason.contains(reasonPart), qPrintable(reason));
        QVERIFY(upload->pasteLink().isEmpty());
    }
};

// Provides a main() with a QCoreApplication, whose event loop the network needs, and no GUI. The
// moc include follows because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(PasteUploadTest)
#include "tst_PasteUpload.moc"
