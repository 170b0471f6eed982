/*
 * Drives single requests, and a few jobs, against a local HTTP server and checks how they end,
 * what reaches the sink, the file or the log, and how often the server was asked. The classes at
 * the top provoke a situation, such as a sink that refuses data or a thread that is held up. A
 * typical test routes an answer, makes a request, attaches TaskEnds before start() so that an
 * early end is not missed, and then waits. init() and cleanup() give each test row its own server,
 * services and folder, and put the process-wide TLS defaults back.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cstdlib>

#include "ByteArraySink.h"
#include "ChecksumValidator.h"
#include "Download.h"
#include "DummySink.h"
#include "FileSink.h"
#include "FormData.h"
#include "HttpMetaCache.h"
#include "MessageCapture.h"
#include "NetJob.h"
#include "NetTestServices.h"
#include "PartFile.h"
#include "RawHeaderProxy.h"
#include "SizeLimitValidator.h"
#include "TestHttpServer.h"
#include "Upload.h"

namespace {

using Response = TestHttpServer::Response;

// A file that cannot be opened reads as a marker text instead of as nothing, so a comparison can
// tell a missing file from an empty one.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Returns void because QVERIFY leaves the function with a bare return when its condition is false.
// The folder has to exist already, since QFile creates the file but not the folders above it.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Makes a repeatable body: steps of 7 through the 26 letters give a, h, o, v, c and so on, and the
// pattern repeats only after 26 bytes. The same size gives the same bytes, so a test can build the
// expected content a second time instead of keeping it, and a shorter body is the beginning of a
// longer one.
QByteArray bytes(int size)
{
    // The array starts out uninitialised, so the loop has to set every byte of it.
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char('a' + (i * 7) % 26);
    return data;
}

// Takes the first chunk, then refuses, as a full disk would.
class RefusingSink : public Net::ByteArraySink {
public:
    // Counts the refused call as well, so 2 means one chunk taken and one refused.
    int writes = 0;
    Task::State write(QByteArray& data) override
    {
        if (++writes > 1) {
            // This text has to come out as the reason of the whole request;
            // refusingSinkStopsTheTransferAtOnce() compares it word for word.
            m_failReason = QStringLiteral("the test sink is full");
            return Task::State::Failed;
        }
        return ByteArraySink::write(data);
    }
};

// Holds up the thread at its first chunk, so that the rest of the body piles up in the reply, and
// notes the largest chunk it is handed.
class StallingSink : public Net::ByteArraySink {
public:
    // Zero also means that no chunk has come yet, which is how write() recognises the first one
    // and sleeps only once.
    qsizetype largest = 0;
    Task::State write(QByteArray& data) override
    {
        if (largest == 0)
            QThread::msleep(300);
        // Measured before the base class gets the chunk, because the array is passed by a
        // reference that is not const and its size could be different afterwards.
        largest = qMax(largest, data.size());
        return ByteArraySink::write(data);
    }
};

// Holds up the thread at its first chunk for a while, as a busy program does, and notes what the
// server had sent by the time the thread went on.
class HoldingSink : public Net::ByteArraySink {
public:
    // Only a reference to the server is kept, so the server has to outlive the request that holds
    // this sink.
    HoldingSink(const TestHttpServer& server, int holdMs) : m_server(server), m_holdMs(holdMs) {}
    // Minus one until the first chunk has been held. After that it is the server's count at the
    // end of that pause, and later chunks leave it alone, so the number covers one pause and not
    // the whole transfer.
    qint64 sentWhileHeld = -1;
    Task::State write(QByteArray& data) override
    {
        if (sentWhileHeld < 0) {
            QThread::msleep(m_holdMs);
            sentWhileHeld = m_server.bodyBytesSent();
        }
        return ByteArraySink::write(data);
    }

private:
    const TestHttpServer& m_server;
    int m_holdMs;
};

// A server with a thread of its own, which goes on sending while the test's thread is busy. Over TLS
// it offers HTTP/2 as well, whose streams get the answer routed last.
class ServerOnItsOwnThread {
public:
    // The server is created by a call queued to m_context, which belongs to m_thread, so that its
    // sockets and events belong to that thread too. The call blocks until m_server and m_listening
    // are set; with a plain queued call a test could still find a null pointer. A blocking call of
    // this kind made from m_thread itself would deadlock.
    explicit ServerOnItsOwnThread(bool tlsOfferingHttp2 = false)
    {
        // The default run() of QThread provides the event loop that carries out the queued calls.
        // Without a started thread the blocking call below would wait for ever.
        m_thread.start();
        m_context.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_context,
            [this, tlsOfferingHttp2] {
                m_server = new TestHttpServer;
                m_server->offerHttp2(tlsOfferingHttp2);
                m_listening = tlsOfferingHttp2 ? m_server->listenTls() : m_server->listen();
            },
            Qt::BlockingQueuedConnection);
    }
    ~ServerOnItsOwnThread()
    {
        // The server is deleted in the thread it lives in, and before quit(), because a loop that
        // has stopped would no longer carry out the call. wait() then makes sure the thread has
        // ended before m_thread is destroyed, which QThread requires.
        QMetaObject::invokeMethod(
            &m_context, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    bool listening() const { return m_listening; }
    const TestHttpServer& server() const { return *m_server; }
    QUrl url(const QString& path) const { return m_server->url(path); }
    void route(const QString& path, const TestHttpServer::Response& response)
    {
        // Blocks until the route is in place, so a request sent right after this call already
        // meets it. The lambdas hold copies of the path and the answer and do not depend on the
        // caller's variables.
        QMetaObject::invokeMethod(
            &m_context,
            [this, path, response] {
                m_server->route(path, response);
                m_server->setFallback([response](const TestHttpServer::Request&) { return response; });
            },
            Qt::BlockingQueuedConnection);
    }

private:
    // Declared before m_context, so m_context is destroyed first, at a time when the destructor
    // has already ended the thread it belonged to.
    QThread m_thread;
    QObject m_context;
    TestHttpServer* m_server = nullptr;
    bool m_listening = false;
};

// Notes the threads its body is hashed on.
class ThreadNotingChecksum : public Net::ChecksumValidator {
public:
    using ChecksumValidator::ChecksumValidator;
    // Filled without a lock on whichever thread does the hashing, so a test reads it only after
    // the request has ended.
    QSet<QThread*> threads;
    bool write(QByteArray& data) override
    {
        threads.insert(QThread::currentThread());
        return ChecksumValidator::write(data);
    }
};

// Holds the writer of a file at one step of its commit until a cancel has decided about the file; past
// the end of a commit there is nothing to hold, and it only tells that the writer got there.
class CommitProbe {
public:
    // Installs a hook that holds a pointer to this probe. The writer releases reached when it
    // comes to the chosen step and then sleeps on decided, until the cancelling side reports
    // CancelDecided and lets it go on. The limit of ten seconds turns a cancel that does not come
    // into a warning instead of a test that hangs.
    explicit CommitProbe(Net::PartFile::Step step)
    {
        Net::PartFile::setProbeForTesting([this, step](Net::PartFile::Step reachedStep) {
            // Handled ahead of the comparison with step, because this report comes from the
            // cancelling side and has to wake the writer whatever step was chosen.
            if (reachedStep == Net::PartFile::Step::CancelDecided) {
                decided.release();
                return;
            }
            if (reachedStep != step)
                return;
            reached.release();
            if (step != Net::PartFile::Step::CommitEnded && !decided.tryAcquire(1, 10000))
                qWarning("the cancel never came");
        });
    }
    // The hook uses the semaphores of this object, so it is taken out before they are destroyed.
    ~CommitProbe() { Net::PartFile::setProbeForTesting({}); }

    // Released by the hook and acquired by the test, which thereby knows where the writer is;
    // decided is the one the writer waits for.
    QSemaphore reached;
    QSemaphore decided;
};

// Replays the end of the reply it replaces as queued for later, which is how it arrives when a retry
// starts before the end of the answer that asked for it was delivered (a busy machine, a zero wait).
class LateEndDownload : public Net::Download {
public:
    LateEndDownload() : Download(Net::Resend::Safe) {}

protected:
    // On the first call there is no earlier reply and nothing is replayed. On a retry the
    // finished() of the old reply is queued before the new reply is made, so it is delivered while
    // the new one is under way. The old reply is also the context object of the queued call, so Qt
    // drops the call if that reply is deleted first.
    QNetworkReply* getReply(QNetworkRequest& request) override
    {
        if (QNetworkReply* replaced = m_last)
            QMetaObject::invokeMethod(
                replaced, [replaced] { Q_EMIT replaced->finished(); }, Qt::QueuedConnection);
        QNetworkReply* reply = Net::Download::getReply(request);
        m_last = reply;
        return reply;
    }

private:
    // A QPointer turns null when its object is deleted, so a reply that is already gone is not
    // replayed.
    QPointer<QNetworkReply> m_last;
};

// A PUT of a byte array, as a request that replaces a resource sends it.
class PutRequest : public Net::NetRequest {
public:
    // Marked as fit to be sent again, because by the rules of HTTP a repeated PUT leaves the same
    // result as a single one.
    PutRequest() : NetRequest(Net::Resend::Safe) {}
    // Has to be set before start(), since getReply() reads it whenever the request is sent.
    QByteArray body;

protected:
    QNetworkReply* getReply(QNetworkRequest& request) override { return send(request, "PUT", body); }
};

// A GET or a POST whose answer goes into a file.
class FileUpload : public Net::NetRequest {
public:
    // The method decides about resending: a POST that is sent twice may act twice, whereas a GET
    // can be repeated.
    explicit FileUpload(bool post) : NetRequest(post ? Net::Resend::Never : Net::Resend::Safe), m_post(post) {}

protected:
    QNetworkReply* getReply(QNetworkRequest& request) override { return m_post ? send(request, "POST", "{}") : send(request, "GET"); }

private:
    bool m_post;
};

// A multi-part form POST, as the image and paste hosts are sent.
class MultipartUpload : public Net::NetRequest {
public:
    MultipartUpload() : NetRequest(Net::Resend::Never) {}

protected:
    QNetworkReply* getReply(QNetworkRequest& request) override
    {
        // Header and body have to come from the same form, because the content type names the
        // boundary that separates the parts in the body.
        Net::FormData form;
        form.addField("file", "content");
        request.setHeader(QNetworkRequest::ContentTypeHeader, form.contentType());
        return send(request, "POST", form.body());
    }
};

}  // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data supplies the rows for
// the slot without that ending, and init() and cleanup() run around each row. The names and types
// of the columns have to agree with the QFETCH lines that read them; a mismatch shows up only when
// the test runs, not when it is compiled.
class NetRequestTest : public QObject {
    Q_OBJECT

    NetTestServices* m_services = nullptr;
    // Lives on the test's own thread and so answers only while the event loop turns. A test that
    // holds up this thread holds up this server as well, and needs ServerOnItsOwnThread instead.
    TestHttpServer* m_server = nullptr;
    QTemporaryDir* m_dir = nullptr;
    QSslConfiguration m_defaultTls;

    // Hands over the network access and returns the pointer, so that it can wrap the call that
    // makes a request. Where the result is ignored, as after a structured binding, the request is
    // prepared all the same, because a copied shared pointer refers to the same object.
    // requestsThatCannotBeSentFail() does without this helper in order to see a request that has
    // no network.
    template <typename T>
    T prepared(T request)
    {
        request->setNetwork(m_services->network());
        return request;
    }

    QString path(const QString& name) const { return m_dir->filePath(name); }

private Q_SLOTS:
    void init()
    {
        // Kept so that cleanup() can restore it: trust in the test authority would otherwise last
        // into later tests, and tlsErrorsFailTheRequest() depends on that authority being unknown.
        m_defaultTls = QSslConfiguration::defaultConfiguration();
        m_services = new NetTestServices;
        m_server = new TestHttpServer;
        QVERIFY(m_server->listen());
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
    }

    void cleanup()
    {
        // Deleting the QTemporaryDir also removes the folder with whatever the test left in it.
        delete m_dir;
        delete m_server;
        delete m_services;
        QSslConfiguration::setDefaultConfiguration(m_defaultTls);
    }

    void downloadsIntoMemory()
    {
        m_server->route(QStringLiteral("/data"), Response::ok("hello"));
        // The pair holds the request and the shared array that its sink fills. The array is
        // compared only after the request has ended.
        auto [download, body] = Net::Download::makeByteArray(m_server->url(QStringLiteral("/data")), Net::Resend::Safe);
        prepared(download);
        TaskEnds ends(download.get());
        download->start();
        QVERIFY(ends.wait());
        // One end altogether, together with the one success below, shows that no failure or abort
        // was reported beside it.
        QCOMPARE(ends.ends(), 1);
        QCOMPARE(ends.succeeded.count(), 1);
        QCOMPARE(*body, QByteArray("hello"));
        QCOMPARE(download->replyStatusCode(), 200);
        QCOMPARE(m_server->requests().first().header("User-Agent"), QByteArray("TarvelTest/1.0"));
        QVERIFY(download->getStatus().startsWith(QStringLiteral("Requesting http://127.0.0.1:")));
    }

    void bodyFramings_data()
    {
        QTest::addColumn<int>("framing");
        QTest::addColumn<qint64>("announced");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<int>("intervalMs");
        const QByteArray body = bytes(100000);
        QTest::newRow("length") << int(Response::Framing::ContentLength) << qint64(-1) << body << 0;
        QTest::newRow("chunked") << int(Response::Framing::Chunked) << qint64(-1) << body << 0;
        QTest::newRow("close delimited") << int(Response::Framing::CloseDelimited) << qint64(-1) << body << 0;
        // The header announces 1000 bytes while the server has 100000 to send. Only the announced
        // part belongs to the answer, so the file has to hold the first 1000 bytes.
        QTest::newRow("more than announced") << int(Response::Framing::ContentLength) << qint64(1000) << body.left(1000) << 0;
        // Pieces that come one by one: gathered after the first, and handed on past the writer's buffer.
        QTest::newRow("spaced pieces") << int(Response::Framing::ContentLength) << qint64(-1) << bytes(400000) << 3;
    }

    void bodyFramings()
    {
        QFETCH(int, framing);
        QFETCH(qint64, announced);
        QFETCH(QByteArray, expected);
        QFETCH(int, intervalMs);
        // The expected content cannot serve as the body in the row that announces too little,
        // because there it is only the first 1000 bytes; the spaced row needs its own longer body.
        Response response = Response::ok(intervalMs > 0 ? expected : bytes(100000));
        response.framing = Response::Framing(framing);
        response.announcedLength = announced;
        // 100000 bytes make fourteen pieces of 7000 and one of 2000. The spaced row sends 400000
        // bytes in 58 pieces, three milliseconds apart.
        response.chunkSize = 7000;
        response.chunkIntervalMs = intervalMs;
        // Bytes past the announced length would otherwise stay on the connection, where they could
        // be taken for the start of another answer.
        response.closeConnection = announced >= 0;
        m_server->route(QStringLiteral("/f"), response);

        // Nothing has made the folder out/ yet, so the download has to create it as well as the
        // file.
        auto download =
            prepared(Net::Download::makeFile(m_server->url(QStringLiteral("/f")), path(QStringLiteral("out/f.bin")), Net::Resend::Safe));
        TaskEnds ends(download.get());
        download->start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.succeeded.count(), 1);
        QCOMPARE(readFile(path(QStringLiteral("out/f.bin"))), expected);
    }

    // Whatever goes wrong, the file that was there stays as it was, and the reason is the real one.
    void failuresKeepTheOldFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reasonPart");
        QTest::newRow("checksum mismatch") << "checksum"
                                           << "Failed to finalize validators";
        QTest::newRow("expected digest not hexadecimal") << "nothex"
                                                         << "the expected checksum is not a valid digest";
        QTest::newRow("expected digest too short") << "shorthex"
                                                   << "the expected checksum is not a valid digest";
        QTest::newRow("cut short") << "cut"
                                   << "was cut short: 4000 of 10000 bytes arrived";
        QTest::newRow("server error") << "500"
                                      << "Internal Server Error";
        // No particular wording is asked for here. An empty part is contained in any reason, which
        // is why the test also checks on its own that the reason is not empty.
        QTest::newRow("dropped connection") << "drop"
                                            << "";
        // Answers without a body: no file arrived, and no one asked whether the old one is current.
        QTest::newRow("no content") << "204"
                                    << "it answered with status 204";
        QTest::newRow("accepted") << "202"
                                  << "it answered with status 202";
        QTest::newRow("not modified, unasked") << "304"
                                               << "it answered with status 304";
    }

    void failuresKeepTheOldFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reasonPart);
        Response response = Response::ok(bytes(10000));
        if (kind == QLatin1String("cut"))
            response.sendLimit = 4000;
        // Only the status changes and the 10000 bytes stay, so a body that arrived whole must
        // still not be taken for the file.
        if (kind == QLatin1String("500"))
            response.status = 500;
        // These rows swap the whole response for one that has only a status, which leaves no body
        // to write.
        if (kind == QLatin1String("204") || kind == QLatin1String("202") || kind == QLatin1String("304"))
            response = Response::withStatus(kind.toInt());
        if (kind == QLatin1String("drop"))
            response.dropConnection = true;
        m_server->route(QStringLiteral("/file"), response);
        const QString target = path(QStringLiteral("file.bin"));
        writeFile(target, "old content");

        auto download = prepared(Net::Download::makeFile(m_server->url(QStringLiteral("/file")), target, Net::Resend::Safe));
        // This digest has the 40 hexadecimal digits of a SHA-1 and can fail only by not matching.
        // Of the next two, one is not hexadecimal, and the other has 10 digits, which is 5 bytes
        // instead of 20.
        if (kind == QLatin1String("checksum"))
            download->addValidator(
                new Net::ChecksumValidator(QCryptographicHash::Sha1, QStringLiteral("00112233445566778899aabbccddeeff00112233")));
        if (kind == QLatin1String("nothex"))
            download->addValidator(new Net::ChecksumValidator(QCryptographicHash::Sha1, QStringLiteral("not a digest at all")));
        if (kind == QLatin1String("shorthex"))
            download->addValidator(new Net::ChecksumValidator(QCryptographicHash::Sha1, QStringLiteral("0011223344")));
        TaskEnds ends(download.get());
        download->start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.ends(), 1);
        QCOMPARE(ends.failed.count(), 1);
        QVERIFY2(ends.reason().contains(reasonPart), qPrintable(ends.reason()));
        QVERIFY(!ends.reason().isEmpty());
        QCOMPARE(readFile(target), QByteArray("old content"));
        // The target is the only file listed, so whatever was written for the failed download is
        // gone from the folder.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("file.bin")});
    }

    // Only an answer that is the whole resource replaces the file: a part of it nobody asked for, or
    // a page that answers something else, fails with its status and the old file stays.
    void onlyTheWholeResourceReplacesTheFile_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("askedForRange");
        QTest::addColumn<bool>("replaces");
        QTest::newRow("ok") << 200 << false << true;
        QTest::newRow("non-authoritative") << 203 << false << true;
        QTest::newRow("partial, asked for a range") << 206 << true << true;
        QTest::newRow("partial, unasked") << 206 << false << false;
        QTest::newRow("created") << 201 << false << false;
        QTest::newRow("accepted with a page") << 202 << false << false;
        QTest::newRow("multiple choices") << 300 << false << false;
    }

    void onlyTheWholeResourceReplacesTheFile()
    {
        QFETCH(int, status);
        QFETCH(bool, askedForRange);
        QFETCH(bool, replaces);
        Response response = Response::ok(bytes(1000));
        response.status = status;
        // The header describes bytes 0 to 999 of 10000 in both rows with status 206. What tells
        // them apart is whether the request itself carried a Range header, added below for one of
        // them.
        if (status == 206)
            response.header("Content-Range", "bytes 0-999/10000");
        m_server->route(QStringLiteral("/file"), response);
        const QString target = path(QStringLiteral("file.bin"));
        writeFile(target, "old content");

        auto download = prepared(Net::Download::makeFile(m_server->url(QStringLiteral("/file")), target, Net::Resend::Safe));
        if (askedForRange)
            download->addHeaderProxy(new Net::RawHeaderProxy(QList<Net::HeaderPair>{{"Range", "bytes=0-999"}}));
        TaskEnds ends(download.get());
        download->start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.ends(), 1);
        QCOMPARE(ends.succeeded.count(), replaces ? 1 : 0);
        QCOMPARE(readFile(target), replaces ? bytes(1000) : QByteArray("old content"));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("file.bin")});
        // A refused answer has to name its status, for example "status 206" for the part that
        // nobody asked for.
        if (!replaces)
            QVERIFY2(ends.reason().contains(QStringLiteral("status %1").arg(status)), qPrintable(ends.reason()));
    }

    void matchingChecksumReplacesTheFile()
    {
        const QByteArray body = bytes(5000);
        m_server->route(QStringLiteral("/file"), Response::ok(body));
        const QString target = path(QStringLiteral("file.bin"));
        writeFile(target, "old content");
        auto download = prepared(Net::Download::makeFile(m_server->url(QStringLiteral("/file")), target, Net::Resend::Safe));
        // toHex() gives lower-case digits, so the upper-case form checks that the expected digest
        // is accepted in either case.
        download->addValidator(new Net::ChecksumValidator(
            QCryptographicHash::Sha1, QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha1).toHex().toUpper())));
        TaskEnds ends(download.get());
        download->start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.succeeded.count(), 1);
        QCOMPARE(readFile(target), body);
    }

    // The hashing of a file download happens beside the file's writing, not on the request's thread,
    // and a body that does not match still leaves the old file as it was.
    void fileChecksumsAreComputedOffTheRequestsThread_data()
    {
        QTest::addColumn<bool>("matching");
        QTest::newRow("matching") << true;
        QTest::newRow("not matching") << false;
    }

    void fileChecksumsAreComputedOffTheRequestsThread()
    {
        QFETCH(bool, matching);
        // 300000 bytes in pieces of 20000 make fifteen, so the body does not come as a single
        // block.
        Response response = Response::ok(bytes(300000));
        response.chunkSize = 20000;
        m_server->route(QStringLiteral("/file"), response);
        const QString target = path(QStringLiteral("file.bin"));
        writeFile(target, "old content");
        auto download = prepared(Net::Download::makeFile(m_server->url(QStringLiteral("/file")), target, Net::Resend::Safe));
        // The digest that does not match is a real SHA-512 of other data. It has the right length
        // and can fail only in the comparison at the end.
        const QByteArray expected = QCryptographicHash::hash(matching ? bytes(300000) : bytes(7), QCryptographicHash::Sha512);
        auto* checksum = new ThreadNotingChecksum(QCryptographicHash::Sha512, expected);
        // The request takes over the validator, and the plain pointer stays usable while download
        // is in scope. That is enough here, since the threads are read after the end and inside
        // this function.
        download->addValidator(checksum);
        TaskEnds ends(download.get());
        download->start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.succeeded.count(), matching ? 1 : 0);
        QCOMPARE(readFile(target), matching ? bytes(300000) : QByteArray("old content"));
        if (!matching)
            QVERIFY2(ends.reason().contains(QStringLiteral("checksum")), qPrintable(ends.reason()));
        // Checked first, because an empty set would let the next line pass without any hashing
        // having been seen.
        QVERIFY(!checksum->threads.isEmpty());
        QVERIFY(!checksum->threads.contains(QThread::currentThread()));
    }

    void targetsThatCannotBeWrittenFail_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("reasonPart");
        // The folder would have to be made inside a file; or where no folder can be made at all.
        QTest::newRow("folder is a file") << "blocker/x.bin"
                                          << "Could not open";
        QTest::newRow("folder cannot be made") << "/proc/tarvel-no-such-folder/x.bin"
                                               << "Could not create folder";
    }

    void targetsThatCannotBeWrittenFail()
    {
        QFETCH(QString, target);
        QFETCH(QString, reasonPart);
        writeFile(path(QStringLiteral("blocker")), "a file");
        m_server->route(QStringLiteral("/f"), Response::ok("data"));
        // A target with a leading slash is used as it stands. Other targets are put into the
        // test's folder, where blocker is a plain file, so blocker/x.bin asks for a folder that
        // cannot exist.
        const QString full = target.startsWith(QLatin1Char('/')) ? target : path(target);
        auto download = prepared(Net::Download::makeFile(m_server->url(QStringLiteral("/f")), full, Net::Resend::Safe));
        TaskEnds ends(download.get());
        download->start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.ends(), 1);
        QCOMPARE(ends.failed.count(), 1);
        QVERIFY2(ends.reason().contains(reasonPart), qPrintable(ends.reason()));
        QCOMPARE(readFile(path(QStringLiteral("blocker"))), QByteArray("a file"));
    }

    void refusingSinkStopsTheTransferAtOnce()
    {
        Response slow = Response::ok(bytes(200000));
        slow.chunkSize = 1000;
        slow.chunkIntervalMs = 20;  // the whole body would take four seconds
        m_server->route(QStringLiteral("/slow"), slow);

        auto download = prepared(Net::Download::makeByteArray(m_server->url(QStringLiteral("/slow")), Net::Resend::Safe).first);
        auto* sink = new RefusingSink;
        // Takes the place of the sink that makeByteArray() set, which is why only the request of
        // the pair was kept.
        download->setSink(sink);
        TaskEnds ends(download.get());
        QElapsedTimer timer;
        timer.start();
        download->start();
        QVERIFY(ends.wait());
        // The 200 pieces come 20 ms apart and the refusal falls on the second chunk. An end within
        // two seconds, when the whole body takes four, shows that the rest was not waited for.
        QVERIFY(timer.elapsed() < 2000);
        QCOMPARE(ends.ends(), 1);
        QCOMPARE(ends.reason(), QStringLiteral("the test sink is full"));
        // One chunk taken and one refused: after the refusal the sink was not called again.
        QCOMPARE(sink->writes, 2);
    }

    // An answer read into memory stops at its bound, named or not, and says that it was too large;
    // what the sink holds never goes past the bound.
    void answersInMemoryAreBounded_data()
    {
        QTest::addColumn<bool>("upload");
        QTest::addColumn<qint64>("limit");  // 0: the default
        QTest::addColumn<qint64>("bodySize");
        QTest::addColumn<bool>("endless");
        QTest::addColumn<qint64>("validatorLimit");  // 0: none
        QTest::addColumn<QString>("reasonPart");     // empty: the answer is taken whole
        QTest::addColumn<int>("redirect");           // 0: none; negative: to another host
        QTest::addColumn<bool>("toFile");
        const QString tooLarge = QStringLiteral("The answer of 127.0.0.1 is too large");
        // Twice this value is reported as 32 MiB in a row below, so it is 16 MiB. The rows with
        // exactly this size and with one byte more show that the bound itself is still allowed and
        // the next byte is not.
        const qint64 defaultLimit = Net::ByteArraySink::kDefaultLimit;
        QTest::newRow("endless answer, default bound")
            << false << qint64(0) << qint64(100000) << true << qint64(0) << tooLarge << 0 << false;
        QTest::newRow("endless answer to an upload") << true << qint64(0) << qint64(100000) << true << qint64(0) << tooLarge << 0 << false;
        QTest::newRow("one byte past the default")
            << false << qint64(0) << defaultLimit + 1 << false << qint64(0) << tooLarge << 0 << false;
        QTest::newRow("just the default") << false << qint64(0) << defaultLimit << false << qint64(0) << QString() << 0 << false;
        QTest::newRow("one byte past a named bound")
            << false << qint64(1000) << qint64(1001) << false << qint64(0) << tooLarge << 0 << false;
        QTest::newRow("a named bound larger than the default")
            << false << defaultLimit + 100 << defaultLimit + 100 << false << qint64(0) << QString() << 0 << false;
        QTest::newRow("endless answer past a named larger bound")
            << true << defaultLimit * 2 << qint64(100000) << true << qint64(0) << QStringLiteral("goes past 32 MiB") << 0 << false;
        // The body passes the validator's limit and the sink's at the same byte, since both are
        // the default. The message of the validator has to be the one that is reported.
        QTest::newRow("the caller's tighter bound speaks")
            << false << qint64(0) << defaultLimit + 1 << false << defaultLimit << QStringLiteral("the caller's own words") << 0 << false;
        // A redirect is followed on its headers: the body after them, endless here, is not waited for.
        for (bool toFile : {false, true}) {
            // The number is the status to answer with: 302 for a GET, 307 for an upload, whose
            // method and body would be sent again, and -307 for the same redirect to another host
            // name, which has to be refused.
            const char* sink = toFile ? "file" : "memory";
            QTest::addRow("redirect with an endless body, %s", sink)
                << false << qint64(0) << qint64(100000) << true << qint64(0) << QString() << 302 << toFile;
            QTest::addRow("redirect of an upload with an endless body, %s", sink)
                << true << qint64(0) << qint64(100000) << true << qint64(0) << QString() << 307 << toFile;
            QTest::addRow("refused redirect with an endless body, %s", sink)
                << true << qint64(0) << qint64(100000) << true << qint64(0) << QStringLiteral("is not sent to another server") << -307
                << toFile;
        }
    }

    // Each row picks the request, the sink and the answer, and the checks that follow are shared:
    // one end, no more stored than the bound allows, and then either the complete expected content
    // or a failure whose reason contains the given part.
    void answersInMemoryAreBounded()
    {
        QFETCH(bool, upload);
        QFETCH(qint64, limit);
        QFETCH(qint64, bodySize);
        QFETCH(bool, endless);
        QFETCH(qint64, validatorLimit);
        QFETCH(QString, reasonPart);
        QFETCH(int, redirect);
        QFETCH(bool, toFile);
        Response response = Response::ok(bytes(int(bodySize)));
        response.endless = endless;
        QByteArray expected = bytes(int(bodySize));
        if (redirect != 0) {
            // Both names lead to the same server and port. The different name alone is what makes
            // the target another host.
            const QString host = redirect < 0 ? QStringLiteral("localhost") : QStringLiteral("127.0.0.1");
            response.status = std::abs(redirect);
            response.header("Location", m_server->url(QStringLiteral("/target"), host).toEncoded());
            // After a redirect only the text of the target may arrive; the 100000 patterned bytes
            // belong to the answer that redirects and must not turn up in the result.
            expected = "arrived";
            m_server->route(QStringLiteral("/target"), Response::ok(expected));
        }
        m_server->route(QStringLiteral("/answer"), response);
        const QUrl url = m_server->url(QStringLiteral("/answer"));
        const qint64 bound = limit > 0 ? limit : Net::ByteArraySink::kDefaultLimit;

        Net::NetRequest::Ptr request;
        std::shared_ptr<QByteArray> body;
        if (toFile) {
            // Made directly and not by one of the make functions, so the address and the sink have
            // to be set by hand.
            auto file = makeShared<FileUpload>(upload);
            file->setUrl(url);
            file->setSink(new Net::FileSink(path(QStringLiteral("answer"))));
            request = file;
        } else if (upload) {
            // std::tie assigns both halves of the pair to variables declared outside the branches,
            // with the request converted to the base pointer type that upload and download share.
            std::tie(request, body) = limit > 0 ? Net::Upload::makeByteArray(url, "{}", Net::Resend::Never, limit)
                                                : Net::Upload::makeByteArray(url, "{}", Net::Resend::Never);
        } else {
            std::tie(request, body) = limit > 0
                                          ? Net::Download::makeByteArray(url, Net::Resend::Safe, Net::NetRequest::Option::NoOptions, limit)
                                          : Net::Download::makeByteArray(url, Net::Resend::Safe);
        }
        prepared(request);
        if (validatorLimit > 0)
            request->addValidator(new Net::SizeLimitValidator(validatorLimit, QStringLiteral("the caller's own words")));
        TaskEnds ends(request.get());
        MessageCapture capture;
        QElapsedTimer timer;
        timer.start();
        request->start();
        QVERIFY(ends.wait(30000));
        QCOMPARE(ends.ends(), 1);
        // The endless body would go on for as long as someone reads it. Ten seconds and 64 MiB are
        // generous limits that hold only if the redirect is acted on before that body ends.
        if (redirect != 0) {
            QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
            QVERIFY(m_server->bodyBytesSent() < 64 * 1024 * 1024);
        }
        if (toFile) {
            QVERIFY(QFileInfo(path(QStringLiteral("answer"))).size() <= bound);
            // readFile() would return its marker text for a missing file, and a refused redirect
            // may leave no file at all, so a missing file is turned into an empty body before the
            // size is compared.
            body = std::make_shared<QByteArray>(QFile::exists(path(QStringLiteral("answer"))) ? readFile(path(QStringLiteral("answer")))
                                                                                              : QByteArray());
        }
        // Only grows within an attempt: never above the bound at its end means never above it at all.
        QVERIFY2(body->size() <= bound, qPrintable(QString::number(body->size())));
        if (reasonPart.isEmpty()) {
            QCOMPARE(ends.succeeded.count(), 1);
            QCOMPARE(*body, expected);
            return;
        }
        QCOMPARE(ends.failed.count(), 1);
        QVERIFY2(ends.reason().contains(reasonPart), qPrintable(ends.reason()));
    }

    // A server faster than the program's thread cannot pile its answer up in the reply: while the
    // thread is held up, the network stops taking the body in, and the endless answer still ends as
    // too large once the thread goes on.
    void aServerFasterThanTheThreadIsHeldBack_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("http2Offered");  // over TLS, as web servers offer it
        // The four kinds go over plain HTTP, each through a different way of sending. The loop
        // after this one repeats only the first two over TLS.
        for (const char* kind : {"get", "post", "put", "multi-part post"})
            QTest::newRow(kind) << QString::fromLatin1(kind) << false;
        for (const char* kind : {"get", "post"})
            QTest::addRow("%s, HTTP/2 offered", kind) << QString::fromLatin1(kind) << true;
    }

    void aServerFasterThanTheThreadIsHeldBack()
    {
        QFETCH(QString, kind);
        QFETCH(bool, http2Offered);
        // The trust has to be in place before the request starts, or it would end in the handshake
        // and no body would be sent at all.
        if (http2Offered)
            NetTestServices::trustTestAuthority();
        // The sink below sleeps on the test's thread, where m_server lives. That server would fall
        // silent together with its client, and the test would show nothing about what is held
        // back.
        ServerOnItsOwnThread fast(http2Offered);
        QVERIFY(fast.listening());
        Response response = Response::ok(bytes(1 << 20));
        response.endless = true;
        fast.route(QStringLiteral("/endless"), response);
        const QUrl url = fast.url(QStringLiteral("/endless"));
        Net::NetRequest::Ptr download;
        if (kind == QLatin1String("get")) {
            download = Net::Download::makeByteArray(url, Net::Resend::Safe).first;
        } else if (kind == QLatin1String("post")) {
            download = Net::Upload::makeByteArray(url, "{}", Net::Resend::Never).first;
        } else {
            // PUT and multi-part requests have no factory here and are built directly. The sink
            // comes later for all kinds, because the measuring one replaces whatever a factory has
            // set.
            auto put = makeShared<PutRequest>();
            put->body = "{}";
            download = kind == QLatin1String("put") ? Net::NetRequest::Ptr(put) : Net::NetRequest::Ptr(makeShared<MultipartUpload>());
            download->setUrl(url);
        }
        prepared(download);
        // The first write() sleeps for a second and a half. Meanwhile the server can send only as
        // much as the buffers between it and the sink will take, and that amount is what the test
        // reads afterwards.
        auto* sink = new HoldingSink(fast.server(), 1500);
        download->setSink(sink);
        TaskEnds ends(download.get());
        MessageCapture capture;
        download->start();
        QVERIFY(ends.wait(30000));
        QCOMPARE(ends.failed.count(), 1);
        QVERIFY2(ends.reason().contains(QStringLiteral("is too large")), qPrintable(ends.reason()));
        // The failure must not come from an overfull array: what the sink kept is still within its
        // bound when the request has ended.
        QVERIFY(sink->output()->size() <= Net::ByteArraySink::kDefaultLimit);
        // What the system's socket buffers take on top of a few MiB held for the thread; unbounded,
        // a local server sends hundreds of MiB in that time.
        QVERIFY2(sink->sentWhileHeld < qint64(48) << 20, qPrintable(QString::number(sink->sentWhileHeld)));
    }

    // What arrived while the thread was busy reaches the sink in pieces, not as one copy of it all.
    void aBodyThatPiledUpArrivesInPieces()
    {
        const QByteArray body = bytes(8 << 20);
        m_server->route(QStringLiteral("/big"), Response::ok(body));
        auto download = prepared(Net::Download::makeByteArray(m_server->url(QStringLiteral("/big")), Net::Resend::Safe).first);
        auto* sink = new StallingSink;
        download->setSink(sink);
        TaskEnds ends(download.get());
        download->start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.succeeded.count(), 1);
        QVERIFY(sink->output()->size() == body.size() && *sink->output() == body);
        // At 256 KiB a piece the 8 MiB need at least 32 calls of write(). A single copy of what
        // had gathered during the sleep would show up here as a far larger chunk.
        QVERIFY2(sink->largest <= 256 * 1024, qPrintable(QString::number(sink->largest)));
    }

    // Only a file that a sync of its file system follows has its write to disk started at the commit.
    void writeOutStartsOnlyForFilesSyncedLater_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("expected");
        QTest::newRow("plain file") << 0 << false;
        QTest::newRow("file synced later") << 1 << true;
        QTest::newRow("cached file") << 2 << true;
    }

    void writeOutStartsOnlyForFilesSyncedLater()
    {
        QFETCH(int, kind);
        QFETCH(bool, expected);
        const QUrl url = m_server->url(QStringLiteral("/f"));
        // The base has to be added before an entry under it is resolved, as the third kind does
        // below.
        HttpMetaCache cache(path(QStringLiteral("index.json")));
        cache.addBase(QStringLiteral("files"), path(QStringLiteral("files")));
        Net::Download::Ptr download =
            kind == 0 ? Net::Download::makeFile(url, path(QStringLiteral("f")), Net::Resend::Safe)
            : kind == 1
                ? Net::Download::makeFile(url, path(QStringLiteral("f")), Net::Resend::Safe, Net::NetRequest::Option::SyncedLater)
                : Net::Download::makeCached(url, cache.resolveEntry(QStringLiteral("files"), QStringLiteral("f")), Net::Resend::Safe);
        // Nothing is started here, since the flag is already settled when the request is made. The
        // cast gives null for another kind of sink, and the check stops the test before the
        // pointer is used.
        auto* sink = dynamic_cast<Net::FileSink*>(download->sink());
        QVERIFY(sink);
        QCOMPARE(sink->syncedLater(), expected);
    }

    void notFoundFails()
    {
        m_server->route(QStringLiteral("/gone"), Response::withStatus(404, "no such thing"));
        auto download = prepared(Net::Download::makeByteArray(m_server->url(QStringLiteral("/gone")), Net::Resend::Safe).first);
        TaskEnds ends(download.get());
        download->start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.failed.count(), 1);
        QCOMPARE(download->replyStatusCode(), 404);
        // The status, Qt's error code and the message all stay readable after the end, so a caller
        // can tell a missing resource from a failed connection.
        QCOMPARE(download->error(), QNetworkReply::ContentNotFoundError);
        QVERIFY(!download->errorString().isEmpty());
    }

    void redirectsAreFollowed_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("location");
        for (int status : {301, 302, 303, 307, 308})
            QTest::addRow("%d path", status) << status << "/target";
        // The %1 is filled with the server's port by the test. The next row leaves out the scheme,
        // which is then taken from the request, and the last one gives a bare name, which resolved
        // against /from becomes /target.
        QTest::newRow("absolute") << 302 << "http://127.0.0.1:%1/target";
        QTest::newRow("scheme relative") << 302 << "//127.0.0.1:%1/target";
        QTest::newRow("relative to folder") << 302 << "target";
    }

    void redirectsAreFollowed()
    {
        QFETCH(int, status);
        QFETCH(QString, location);
        m_server->route(QStringLiteral("/from"), Response::redirect(status, location.arg(m_server->port()).toLatin1()));
        m_server->route(QStringLiteral("/target"), Response::ok("arrived"));
        auto [download, body] = Net::Download::makeByteArray(m_server->url(QStringLiteral("/from")), Net::Resend::Safe);
        prepared(download);
        TaskEnds ends(download.get());
        download->start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.ends(), 1);
        QCOMPARE(ends.succeeded.count(), 1);
        QCOMPARE(*body, QByteArray("arrived"));
        // After the redirect url() gives the address that was reached, not the one that was asked
        // for.
        QCOMPARE(download->url().path(), QStringLiteral("/target"));
    }

    // A Location header counts only together with a redirect status. This answer has status 200,
    // so its own body is the result and the other address is not asked for.
    void locationOutsideRedirectsIsIgnored()
    {
        m_server->route(QStringLiteral("/created"), Response::ok("here").header("Location", "/elsewhere"));
        auto [download, body] = Net::Download::makeByteArray(m_server->url(QStringLiteral("/created")), Net::Resend::Safe);
        prepared(download);
        TaskEnds ends(download.get());
        download->start();
        QVERIFY(ends.wait());
        QCOMPARE(*body, QByteArray("here"));
        QCOMPARE(m_server->hits(QStringLiteral("/elsewhere")), 0);
    }

    void redirectLimit_data()
    {
        QTest::addColumn<int>("redirects");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("twenty") << 20 << true;
        QTest::newRow("twenty-one") << 21 << false;
    }

    void redirectLimit()
    {
        QFETCH(int, redirects);
        QFETCH(bool, succeeds);
        // Every answer leads one step down, from /hop/20 to /hop/19 and so on, until /hop/0 ends
        // the chain. mid(5) cuts off the five characters of "/hop/" and leaves the number.
        m_server->routePrefix(QStringLiteral("/hop/"), [](const TestHttpServer::Request& request) {
            const int left = request.path.mid(5).toInt();
            if (left == 0)
                return Response::ok("end");
            return Response::redirect(302, "/hop/" + QByteArray::number(left - 1));
        });
        auto download =
            prepared(Net::Download::makeByteArray(m_server->url(QStringLiteral("/hop/%1").arg(redirects)), Net::Resend::Safe).first);
        TaskEnds ends(download.get());
        download->start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.succeeded.count(), succeeds ? 1 : 0);
        if (!succeeds)
            QVERIFY(ends.reason().contains(QStringLiteral("Too many redirects")));
        // Twenty redirects take 21 requests, from /hop/20 to /hop/0. With 21 the chain starts at
        // /hop/21, and the twenty-first request, for /hop/1, is answered with one redirect too
        // many. That one is not followed, so /hop/0 is not asked for and the count is again 21.
        QCOMPARE(int(m_server->requests().size()), succeeds ? redirects + 1 : 21);
    }

    // A loop ends at the same limit as a long chain: the first request and twenty followed
    // redirects make 21 hits on the one address.
    void redirectLoopFails()
    {
        m_server->route(QStringLiteral("/loop"), Response::redirect(302, "/loop"));
        auto download = prepared(Net::Download::makeByteArray(m_server->url(QStringLiteral("/loop")), Net::Resend::Safe).first);
        TaskEnds ends(download.get());
        download->start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.ends(), 1);
        QCOMPARE(ends.failed.count(), 1);
        QCOMPARE(m_server->hits(QStringLiteral("/loop")), 21);
    }

    void redirectToAnotherHostDropsHostHeaders_data()
    {
        QTest::addColumn<QString>("targetHost");
        QTest::addColumn<bool>("keeps");
        // Both rows end at the same server and port. Only the name in the address differs, so the
        // rows show that hosts are compared by name and not by where they lead.
        QTest::newRow("same host") << "127.0.0.1" << true;
        QTest::newRow("other host name") << "localhost" << false;
    }

    void redirectToAnotherHostDropsHostHeaders()
    {
        QFETCH(QString, targetHost);
        QFETCH(bool, keeps);
        const QByteArray target = m_server->url(QStringLiteral("/b"), targetHost).toEncoded();
        m_server->route(QStringLiteral("/a"), Response::redirect(302, target));
        m_server->route(QStringLiteral("/b"), Response::ok("b"));
        auto download = prepared(Net::Download::makeByteArray(m_server->url(QStringLiteral("/a")), Net::Resend::Safe).first);
        download->addHeaderProxy(new Net::RawHeaderProxy({{"Authorization", "Bearer secret"}, {"X-Extra", "1"}}));
        TaskEnds ends(download.get());
        download->start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.succeeded.count(), 1);
        QCOMPARE(m_server->requestsTo(QStringLiteral("/a")).first().header("Authorization"), QByteArray("Bearer secret"));
        const TestHttpServer::Request second = m_server->requestsTo(QStringLiteral("/b")).first();
        // The header also carries the port, so only its beginning is compared.
        QCOMPARE(second.header("Host").startsWith(targetHost.toLatin1()), true);
        QCOMPARE(second.hasHeader("Authorization"), keeps);
        // A header with nothing secret in it is dropped as well. The rule covers what the header
        // proxy added and does not pick out Authorization by its name.
        QCOMPARE(second.hasHeader("X-Extra"), keeps);
    }

    // A job's retry rounds run the same request again; the host it was redirected to last time must
    // not become the one its headers are meant for.
    void runAgainAfterRedirectStartsAtItsOwnAddress()
    {
        const QByteArray target = m_server->url(QStringLiteral("/b"), QStringLiteral("localhost")).toEncoded();
        m_server->route(QStringLiteral("/a"), Response::redirect(302, target));
        m_server->route(QStringLiteral("/b"), Response::withStatus(500));
        auto download = Net::Download::makeByteArray(m_server->url(QStringLiteral("/a")), Net::Resend::Safe).first;
        download->addHeaderProxy(new Net::RawHeaderProxy(QList<Net::HeaderPair>{{"Authorization", "Bearer secret"}}));
        auto job = makeShared<NetJob>(QStringLiteral("test"), m_services->network());
        job->addNetAction(download);
        TaskEnds ends(job.get());
        job->start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.failed.count(), 1);
        const QList<TestHttpServer::Request> starts = m_server->requestsTo(QStringLiteral("/a"));
        const QList<TestHttpServer::Request> redirected = m_server->requestsTo(QStringLiteral("/b"));
        // At least one retry round must have run, otherwise the comparison of the two counts would
        // say nothing.
        QVERIFY(redirected.size() > 1);
        // Each round should ask for /a and then for /b, so the counts are equal. A round that
        // began at the redirected address would add to /b alone.
        QCOMPARE(starts.size(), redirected.size());
        for (const TestHttpServer::Request& request : starts)
            QCOMPARE(request.header("Authorization"), QByteArray("Bearer secret"));
        // The other host has to go without the header in the later rounds too, not just after the
        // first redirect.
        for (const TestHttpServer::Request& request : redirected)
            QVERIFY(!request.hasHeader("Authorization"));
    }

    void unsafeRedirectsAreRefused_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("reasonPart");
        QTest::newRow("https to http") << "http://127.0.0.1:%1/plain"
                                       << "leave HTTPS";
        QTest::newRow("to a local file") << "file:///etc/hostname"
                                         << "only HTTP and HTTPS";
    }

    void unsafeRedirectsAreRefused()
    {
        QFETCH(QString, location);
        QFETCH(QString, reasonPart);
        // Needed for the request to get as far as the redirect; without the trust it would fail in
        // the handshake.
        NetTestServices::trustTestAuthority();
        TestHttpServer secure;
        QVERIFY(secure.listenTls());
        // The port filled in is that of the plain server, so the first row points to an address
        // that would really answer. The row with the local file has no %1, and arg() leaves its
        // text as it is.
        secure.route(QStringLiteral("/s"), Response::redirect(302, location.arg(m_server->port()).toLatin1()));
        m_server->route(QStringLiteral("/plain"), Response::ok("plain"));

        auto [download, body] = Net::Download::makeByteArray(secure.url(QStringLiteral("/s")), Net::Resend::Safe);
        prepared(download);
        TaskEnds ends(download.get());
        download->start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.failed.count(), 1);
        QVERIFY2(ends.reason().contains(reasonPart), qPrintable(ends.reason()));
        // One request to the secure server and none to the plain one: the redirect was refused
        // before anything was sent on its account.
        QCOMPARE(secure.hits(QStringLiteral("/s")), 1);
        QCOMPARE(m_server->hits(QStringLiteral("/plain")), 0);
        QVERIFY(body->isEmpty());
    }

    void tlsErrorsFailTheRequest()
    {
        TestHttpServer secure;
        QVERIFY(secure.listenTls());
        secure.route(QStringLiteral("/s"), Response::ok("secret"));
        // The test authority is not trusted here.
        MessageCapture capture;
        auto [download, body] = Net::Download::makeByteArray(secure.url(QStringLiteral("/s")), Net::Resend::Safe);
        prepared(download);
        TaskEnds ends(download.get());
        download->start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.failed.count(), 1);
        QCOMPARE(download->error(), QNetworkReply::SslHandshakeFailedError);
        // The handshake fails before any HTTP is exchanged, so nothing of the answer may have
        // reached the caller.
        QVERIFY(body->isEmpty());
        QVERIFY(capture.count(QtCriticalMsg) > 0);
    }

    void transientStatusesBackOff_data()
    {
        // A date is written when the row runs (dateInSeconds), so a slow machine cannot let it pass.
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<int>("dateInSeconds");
        QTest::addColumn<int>("minimumMs");
        QTest::newRow("seconds") << QByteArray("1") << 0 << 900;
        QTest::newRow("date in the past") << QByteArray() << -30 << 0;
        // An HTTP date has whole seconds. At 10.9 s a date three seconds ahead is written as 13 s
        // and leaves 2.1 s to wait, so the lower limit of 900 ms holds even if the request starts
        // a second late.
        QTest::newRow("date ahead") << QByteArray() << 3 << 900;
        QTest::newRow("garbage") << QByteArray("soon") << 0 << 0;
    }

    void transientStatusesBackOff()
    {
        QFETCH(QByteArray, retryAfter);
        QFETCH(int, dateInSeconds);
        QFETCH(int, minimumMs);
        // Zero marks the rows that bring their own header text. The others have it empty and get a
        // date counted from this moment.
        if (dateInSeconds != 0)
            retryAfter = TestHttpServer::httpDate(QDateTime::currentDateTimeUtc().addSecs(dateInSeconds));
        // The first request meets the 429 and the second one gets the answer, so two hits stand
        // for exactly one back-off.
        m_server->routeSequence(QStringLiteral("/busy"),
                                {Response::withStatus(429).header("Retry-After", retryAfter), Response::ok("done")});
        auto [download, body] = Net::Download::makeByteArray(m_server->url(QStringLiteral("/busy")), Net::Resend::Safe,
                                                             Net::NetRequest::Option::RetryTransient);
        prepared(download);
        QSignalSpy statuses(download.get(), &Task::status);
        TaskEnds ends(download.get());
        QElapsedTimer timer;
        timer.start();
        download->start();
        QVERIFY(ends.wait(8000));
        QCOMPARE(ends.succeeded.count(), 1);
        // The limits lie a little under the wait that was asked for, 900 ms for one second, to
        // leave room for timers that fire early.
        QVERIFY(timer.elapsed() >= minimumMs);
        QCOMPARE(*body, QByteArray("done"));
        QCOMPARE(m_server->hits(QStringLiteral("/busy")), 2);
        // The waiting message has to appear in all rows, also where there is next to nothing to
        // wait for. It shows that the second request came from the back-off and not from some
        // other retry.
        bool waited = false;
        for (const auto& s : statuses)
            waited = waited || s.first().toString().startsWith(QStringLiteral("Rate Limited: Waiting"));
        QVERIFY(waited);
    }

    void backOffGivesUp_data()
    {
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<int>("attempts");
        // A wait longer than sixty seconds is not begun at all, so the first answer is also the
        // last.
        QTest::newRow("beyond sixty seconds") << QByteArray("120") << 1;
        // The first request and four repeats make five. The wait of zero seconds keeps the row
        // short while it uses up the allowance.
        QTest::newRow("after four back-offs") << QByteArray("0") << 5;
    }

    void backOffGivesUp()
    {
        QFETCH(QByteArray, retryAfter);
        QFETCH(int, attempts);
        m_server->route(QStringLiteral("/busy"), Response::withStatus(503).header("Retry-After", retryAfter));
        auto download = prepared(
            Net::Download::makeByteArray(m_server->url(QStringLiteral("/busy")), Net::Resend::Safe, Net::NetRequest::Option::RetryTransient)
                .first);
        TaskEnds ends(download.get());
        download->start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.ends(), 1);
        // The reason repeats the header's value as it was sent, 120 or 0, right after the fixed
        // text.
        QVERIFY2(ends.reason().startsWith(QStringLiteral("Request Rate Limited for ") + QString::fromLatin1(retryAfter)),
                 qPrintable(ends.reason()));
        QCOMPARE(m_server->hits(QStringLiteral("/busy")), attempts);
    }

    void lateEndOfAReplacedReplyIsIgnored()
    {
        m_server->routeSequence(QStringLiteral("/busy"), {Response::withStatus(503).header("Retry-After", "0"), Response::ok("done")});
        // The class has no make function that would set it up, so the address, the option and the
        // sink are set one by one. The option matters most: without it there would be no second
        // reply and no late end to replay.
        auto download = prepared(makeShared<LateEndDownload>());
        download->setUrl(m_server->url(QStringLiteral("/busy")));
        download->addOptions(Net::NetRequest::Option::RetryTransient);
        auto* sink = new Net::ByteArraySink;
        // Taken before the sink is handed to the request. The shared pointer keeps the array
        // readable whatever happens to the sink later.
        const std::shared_ptr<QByteArray> body = sink->output();
        download->setSink(sink);
        TaskEnds ends(download.get());
        download->start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.ends(), 1);
        QCOMPARE(ends.succeeded.count(), 1);
        // Had the late finished() been taken for the end of the new reply, the request could have
        // ended twice, or before this text had arrived. The single end, the full text and the two
        // hits together rule that out.
        QCOMPARE(*body, QByteArray("done"));
        QCOMPARE(m_server->hits(QStringLiteral("/busy")), 2);
    }

    // A server that answers with 503 and a waiting time, as in backOffGivesUp(), but the request
    // lacks the RetryTransient option. The status is then final and the waiting time is not used.
    void transientWithoutTheOptionFailsAtOnce()
    {
        m_server->route(QStringLiteral("/busy"), Response::withStatus(503).header("Retry-After", "1"));
        auto download = prepared(Net::Download::makeByteArray(m_server->url(QStringLiteral("/busy")), Net::Resend::Safe).first);
        TaskEnds ends(download.get());
        download->start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.failed.count(), 1);
        QCOMPARE(m_server->hits(QStringLiteral("/busy")), 1);
    }

    void abortEndsAtOnce_data()
    {
        QTest::addColumn<bool>("duringBackOff");
        QTest::newRow("during the transfer") << false;
        QTest::newRow("during a back-off") << true;
    }

    void abortEndsAtOnce()
    {
        QFETCH(bool, duringBackOff);
        Response stalled = Response::ok(bytes(10000));
        // Only 100 of the 10000 bytes are sent, so the transfer stays open until it is aborted.
        stalled.stallAfter = 100;
        // Thirty seconds lie below the limit at which a request gives up, so it really waits, and
        // far beyond the length of this test.
        m_server->route(QStringLiteral("/x"), duringBackOff ? Response::withStatus(429).header("Retry-After", "30") : stalled);
        const QString target = path(QStringLiteral("x.bin"));
        writeFile(target, "old");
        auto download = prepared(Net::Download::makeFile(m_server->url(QStringLiteral("/x")), target, Net::Resend::Safe,
                                                         Net::NetRequest::Option::RetryTransient));
        TaskEnds ends(download.get());
        // Attached before start(), so that the arrival of the request cannot slip past it.
        QSignalSpy seen(m_server, &TestHttpServer::requestReceived);
        download->start();
        QVERIFY(seen.wait());
        // The signal tells only that the server has the request. The pause lets the answer travel
        // back, so that the abort meets a half-read body in one row and a running wait in the
        // other.
        QTest::qWait(200);
        QVERIFY(download->isRunning());
        QVERIFY(download->abort());
        // No event loop runs between the abort and these checks, so the end has to be reported
        // before abort() returns.
        QCOMPARE(ends.aborted.count(), 1);
        QCOMPARE(ends.finished.count(), 1);
        QCOMPARE(download->getState(), Task::State::AbortedByUser);
        // Gives a leftover reply or a waiting timer the chance to fire; neither may add a second
        // end or send the request again.
        QTest::qWait(200);
        QCOMPARE(ends.finished.count(), 1);
        QCOMPARE(m_server->hits(QStringLiteral("/x")), 1);
        QCOMPARE(readFile(target), QByteArray("old"));
    }

    // A cancel that meets the file while it is committed (an abort of the request or of its job, or
    // the request destroyed): before the rename the old file stays, and an abort ends as aborted;
    // after it the new file is there, and the request ends as done. The job the cancel was meant for
    // ends as aborted either way, so that nobody starts a next stage on it.
    void abortMeetsTheCommit_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("cached");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<bool>("replaced");
        const int before = int(Net::PartFile::Step::CommitStarts);
        const int renamed = int(Net::PartFile::Step::Renamed);
        const int ended = int(Net::PartFile::Step::CommitEnded);
        // The columns after the step say whether the file belongs to the cache, who cancels, and
        // whether the new content is expected on disk. Before the rename it is not, in the two
        // later steps it is, whoever cancels.
        QTest::newRow("before the rename") << before << false << "request" << false;
        QTest::newRow("before the rename, cached") << before << true << "request" << false;
        QTest::newRow("before the rename, in a job") << before << false << "job" << false;
        QTest::newRow("before the rename, destroyed") << before << false << "destroyed" << false;
        QTest::newRow("after the rename") << renamed << false << "request" << true;
        QTest::newRow("after the rename, cached") << renamed << true << "request" << true;
        QTest::newRow("after the rename, in a job") << renamed << false << "job" << true;
        QTest::newRow("after the rename, destroyed") << renamed << false << "destroyed" << true;
        QTest::newRow("after the commit, unheard") << ended << false << "request" << true;
        QTest::newRow("after the commit, unheard, cached") << ended << true << "request" << true;
    }

    // The cancel is placed exactly by two handshakes: the probe stops the writer at the step, and
    // the end of the transfer runs the lambda below on the test's thread, which waits for the
    // writer to get there and only then cancels. The rest compares the end of the request or job,
    // the file and, where there is one, its cache record.
    void abortMeetsTheCommit()
    {
        QFETCH(int, step);
        QFETCH(bool, cached);
        QFETCH(QString, stop);
        QFETCH(bool, replaced);
        const QByteArray body = bytes(3000);
        m_server->route(QStringLiteral("/f"), Response::ok(body).header("ETag", "\"new\""));
        HttpMetaCache cache(path(QStringLiteral("index.json")));
        cache.addBase(QStringLiteral("files"), path(QStringLiteral("files")));
        const MetaEntry::Ptr entry = cache.resolveEntry(QStringLiteral("files"), QStringLiteral("f.bin"));
        const QString target = cached ? entry->getFullPath() : path(QStringLiteral("files/f.bin"));
        // writeFile() does not create folders, and the old content has to be there before the
        // download starts.
        QVERIFY(QDir().mkpath(path(QStringLiteral("files"))));
        writeFile(target, "old content");

        // Declared before the request and the job and therefore destroyed after them, so the hook
        // stays in place for as long as they exist.
        CommitProbe probe{Net::PartFile::Step(step)};
        auto download = prepared(cached ? Net::Download::makeCached(m_server->url(QStringLiteral("/f")), entry, Net::Resend::Safe)
                                        : Net::Download::makeFile(m_server->url(QStringLiteral("/f")), target, Net::Resend::Safe));
        NetJob job(QStringLiteral("test"), m_services->network());
        // What is started, watched and aborted: the request itself, or the job around it.
        Task* run = download.get();
        if (stop == QLatin1String("job")) {
            job.addNetAction(download);
            run = &job;
        }
        TaskEnds ends(run);
        // Does not keep the request alive, so it shows when the object is really gone.
        const QPointer<Net::Download> watched(download.get());
        bool reached = false;
        connect(download.get(), &Net::NetRequest::transferEnded, this, [&] {
            // The writer is at the step (held there until the cancel decided), or past the end of a
            // commit whose outcome this thread has not heard yet.
            reached = probe.reached.tryAcquire(1, 10000);
            if (stop == QLatin1String("destroyed"))
                download.reset();  // deleted on the next turn of the event loop, before anything arrives
            else
                run->abort();
        });
        run->start();
        if (stop == QLatin1String("destroyed")) {
            // A destroyed request has nobody left to report an end to, so the test waits for the
            // object to go and then looks only at the file and the record.
            QTRY_VERIFY(!watched);
        } else {
            QVERIFY(ends.wait());
            QTest::qWait(100);  // whatever the writer still sends this way arrives, and must change nothing
            QCOMPARE(ends.ends(), 1);
            // Only a request aborted by itself after the rename counts as done. A job is aborted
            // in both cases, even if its file has been replaced.
            const bool endsDone = replaced && stop == QLatin1String("request");
            QCOMPARE(ends.succeeded.count(), endsDone ? 1 : 0);
            QCOMPARE(ends.aborted.count(), endsDone ? 0 : 1);
            // The request keeps its own outcome: after the rename it has succeeded, even inside a
            // job that ends as aborted.
            QCOMPARE(download->getState(), replaced ? Task::State::Succeeded : Task::State::AbortedByUser);
        }
        // Without this a writer that did not come to the step in time could pass for one that did,
        // and the row would prove nothing about that moment.
        QVERIFY(reached);
        QCOMPARE(readFile(target), replaced ? body : QByteArray("old content"));
        // Hidden files are listed too, so a temporary file whose name begins with a dot would be
        // noticed.
        QCOMPARE(QDir(path(QStringLiteral("files"))).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("f.bin")});
        if (cached) {
            // The record goes with the file: it describes the new one, or still asks for a fetch.
            QCOMPARE(entry->isStale(), !replaced);
            QCOMPARE(entry->getETag(), replaced ? QStringLiteral("\"new\"") : QString());
            // The sum is compared with one computed here from the body, so a record that kept the
            // values of the old content would not pass.
            if (replaced)
                QCOMPARE(entry->getMD5Sum(), QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Md5).toHex()));
        }
    }

    void keepLocalOnFailure()
    {
        m_server->route(QStringLiteral("/x"), Response::withStatus(500));
        const QString target = path(QStringLiteral("x.bin"));
        writeFile(target, "local copy");
        // With this option a failed fetch counts as a success if a local copy is there. The copy
        // has to stay as it was, and the error page must not replace it.
        auto download = prepared(Net::Download::makeFile(m_server->url(QStringLiteral("/x")), target, Net::Resend::Safe,
                                                         Net::NetRequest::Option::KeepLocalOnFailure));
        TaskEnds ends(download.get());
        download->start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.succeeded.count(), 1);
        QCOMPARE(readFile(target), QByteArray("local copy"));
    }

    void stalledTransferTimesOut()
    {
        // Set before the request starts. With the value 1 the stalled transfer has to give up
        // within the five seconds that the test waits.
        m_services->set(QStringLiteral("RequestTimeout"), 1);
        Response stalled = Response::ok(bytes(10000));
        // Ten bytes arrive and then nothing more, so the connection is open and the headers are
        // in. It is the silence that ends the request, not a refused connection.
        stalled.stallAfter = 10;
        m_server->route(QStringLiteral("/x"), stalled);
        auto download = prepared(Net::Download::makeByteArray(m_server->url(QStringLiteral("/x")), Net::Resend::Safe).first);
        TaskEnds ends(download.get());
        download->start();
        QVERIFY(ends.wait(5000));
        QCOMPARE(ends.failed.count(), 1);
        QVERIFY2(ends.reason().contains(QStringLiteral("timed out")), qPrintable(ends.reason()));
    }

    void requestsThatCannotBeSentFail_data()
    {
        QTest::addColumn<bool>("withNetwork");
        QTest::addColumn<QString>("url");
        // The address is well formed, so the missing network is the only thing that can fail this
        // row.
        QTest::newRow("no network access manager") << false << "http://127.0.0.1:1/x";
        QTest::newRow("empty URL") << true << "";
    }

    void requestsThatCannotBeSentFail()
    {
        QFETCH(bool, withNetwork);
        QFETCH(QString, url);
        auto download = Net::Download::makeByteArray(QUrl(url), Net::Resend::Safe).first;
        if (withNetwork)
            download->setNetwork(m_services->network());
        TaskEnds ends(download.get());
        download->start();
        // There is no wait before these checks: a request that cannot be sent has to report its
        // failure from within start().
        QCOMPARE(ends.failed.count(), 1);
        QCOMPARE(ends.finished.count(), 1);
        QVERIFY(!download->isRunning());
    }

    void uploadsPostTheirBody_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("default") << QByteArray() << QByteArray("application/json");
        QTest::newRow("caller's own") << QByteArray("text/plain") << QByteArray("text/plain");
    }

    void uploadsPostTheirBody()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, expected);
        // The answer repeats the body after a fixed word, so the result shows both that the body
        // arrived and that the answer came back.
        m_server->route(QStringLiteral("/up"), [](const TestHttpServer::Request& r) { return Response::ok("echo:" + r.body); });
        auto [upload, answer] = Net::Upload::makeByteArray(m_server->url(QStringLiteral("/up")), "{\"a\":1}", Net::Resend::Never);
        prepared(upload);
        // The proxy is added only for the caller's own type. The row without it shows the type
        // that an upload gets by itself, and the other one that the caller's type replaces it.
        if (!contentType.isEmpty())
            upload->addHeaderProxy(new Net::RawHeaderProxy({{"Content-Type", contentType}}));
        TaskEnds ends(upload.get());
        upload->start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.succeeded.count(), 1);
        QCOMPARE(*answer, QByteArray("echo:{\"a\":1}"));
        const TestHttpServer::Request seen = m_server->requests().first();
        QCOMPARE(seen.method, QByteArray("POST"));
        QCOMPARE(seen.header("Content-Type"), expected);
    }

    // An answer nobody keeps is still read to its end, so that the transfer goes on, and within the
    // bound of an answer kept in memory.
    void answersThrownAwayAreReadToTheirEnd_data()
    {
        QTest::addColumn<qint64>("bodySize");
        QTest::addColumn<bool>("endless");
        QTest::addColumn<QString>("reasonPart");  // empty: the request succeeds
        QTest::newRow("small") << qint64(10) << false << QString();
        // Exactly at the bound the answer is still accepted, as it is for an answer kept in
        // memory.
        QTest::newRow("just the bound") << Net::ByteArraySink::kDefaultLimit << false << QString();
        QTest::newRow("endless") << qint64(100000) << true << QStringLiteral("The answer of 127.0.0.1 is too large");
    }

    void answersThrownAwayAreReadToTheirEnd()
    {
        QFETCH(qint64, bodySize);
        QFETCH(bool, endless);
        QFETCH(QString, reasonPart);
        // A short timeout makes a transfer that stops moving end with a reason. A body that was
        // left unread would therefore fail the row instead of leaving the test waiting.
        m_services->set(QStringLiteral("RequestTimeout"), 2);
        Response response = Response::ok(bytes(int(bodySize)));
        response.endless = endless;
        m_server->route(QStringLiteral("/answer"), response);
        auto download = prepared(Net::Download::makeByteArray(m_server->url(QStringLiteral("/answer")), Net::Resend::Safe).first);
        // Replaces the sink in memory with one that keeps nothing. The limit checked in the
        // endless row then has to come from the amount received, as there is no array that grows.
        download->setSink(new Net::DummySink);
        TaskEnds ends(download.get());
        MessageCapture capture;
        download->start();
        QVERIFY(ends.wait(30000));
        QCOMPARE(ends.ends(), 1);
        if (reasonPart.isEmpty()) {
            QVERIFY2(ends.succeeded.count() == 1, qPrintable(ends.reason()));
            return;
        }
        QCOMPARE(ends.failed.count(), 1);
        QVERIFY2(ends.reason().contains(reasonPart), qPrintable(ends.reason()));
    }

    // A request's body (a password, a sign-in form, a paste) goes to the server it was meant for and
    // no other: a redirect elsewhere fails the request, naming the redirect, before the body is sent again.
    void bodiesDoNotFollowARedirectToAnotherHost_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("targetHost");
        QTest::addColumn<QString>("outcome");  // "refused", "follows" with the body, or "as a GET" without it
        for (const QByteArray& method : {QByteArray("POST"), QByteArray("PUT")}) {
            for (int status : {302, 303, 307, 308}) {
                // A 303 turns both methods into a GET and a 302 only the POST, so those requests
                // may go on without their body. That leaves the PUT with 302, and both methods
                // with 307 and 308, where the body would have to be sent again and the redirect is
                // refused.
                const bool asGet = status == 303 || (status == 302 && method == "POST");
                QTest::addRow("%s %d to another host", method.constData(), status)
                    << method << status << "localhost" << (asGet ? "as a GET" : "refused");
            }
            QTest::addRow("%s 307 to the same host", method.constData()) << method << 307 << "127.0.0.1"
                                                                         << "follows";
        }
    }

    void bodiesDoNotFollowARedirectToAnotherHost()
    {
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        QFETCH(QString, targetHost);
        QFETCH(QString, outcome);
        const QByteArray secret = "password=hunter2";
        m_server->route(QStringLiteral("/a"), Response::redirect(status, m_server->url(QStringLiteral("/b"), targetHost).toEncoded()));
        // The echo shows what came along: the fixed word alone means that the redirected request
        // had no body.
        m_server->route(QStringLiteral("/b"), [](const TestHttpServer::Request& r) { return Response::ok("echo:" + r.body); });
        Net::NetRequest::Ptr request;
        std::shared_ptr<QByteArray> answer;
        if (method == "POST") {
            std::tie(request, answer) = Net::Upload::makeByteArray(m_server->url(QStringLiteral("/a")), secret, Net::Resend::Never);
        } else {
            // The PUT is put together by hand, so its sink is made here and the shared array is
            // taken from it before the request gets it.
            auto put = makeShared<PutRequest>();
            put->body = secret;
            put->setUrl(m_server->url(QStringLiteral("/a")));
            auto* sink = new Net::ByteArraySink;
            answer = sink->output();
            put->setSink(sink);
            request = put;
        }
        prepared(request);
        TaskEnds ends(request.get());
        MessageCapture capture;
        request->start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.ends(), 1);
        // The first server is the one the body was meant for and must have received it whole,
        // however the redirect is dealt with.
        QCOMPARE(m_server->requestsTo(QStringLiteral("/a")).first().body, secret);
        if (outcome == QLatin1String("follows")) {
            QCOMPARE(ends.succeeded.count(), 1);
            QCOMPARE(*answer, "echo:" + secret);
            return;
        }
        if (outcome == QLatin1String("as a GET")) {
            QCOMPARE(ends.succeeded.count(), 1);
            QCOMPARE(*answer, QByteArray("echo:"));
            // The empty echo alone would also fit a POST without a body, so the method is checked
            // as well.
            QCOMPARE(m_server->requestsTo(QStringLiteral("/b")).first().method, QByteArray("GET"));
            return;
        }
        QCOMPARE(ends.failed.count(), 1);
        // The other host was not contacted at all, so the body cannot have reached it.
        QCOMPARE(m_server->hits(QStringLiteral("/b")), 0);
        QVERIFY2(ends.reason().contains(QStringLiteral("Refused to follow the redirect")), qPrintable(ends.reason()));
        QVERIFY2(ends.reason().contains(QStringLiteral("localhost")), qPrintable(ends.reason()));
    }

    void secretsInUrlsStayOutOfTheLog()
    {
        m_server->route(QStringLiteral("/private"), Response::withStatus(403));
        MessageCapture capture;
        auto download =
            prepared(Net::Download::makeByteArray(m_server->url(QStringLiteral("/private?token=SECRET1&X-Amz-Signature=SECRET2&page=2")),
                                                  Net::Resend::Safe)
                         .first);
        TaskEnds ends(download.get());
        download->start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.failed.count(), 1);
        // An empty log would let the loop below pass without checking anything.
        QVERIFY(!capture.messages().isEmpty());
        for (const auto& message : capture.messages())
            QVERIFY2(!message.text.contains(QStringLiteral("SECRET")), qPrintable(message.text));
        // The reason, the error text, the object's name and the status can each be shown or logged
        // elsewhere, so they are checked one by one in addition to the log.
        QVERIFY(!ends.reason().contains(QStringLiteral("SECRET")));
        QVERIFY(!download->errorString().contains(QStringLiteral("SECRET")));
        QVERIFY(!download->objectName().contains(QStringLiteral("SECRET")));
        QVERIFY(!download->getStatus().contains(QStringLiteral("SECRET")));
        // The secret is left out of messages only. The request itself has to carry the parameter
        // unchanged, or the server could not accept it.
        QCOMPARE(m_server->requests().first().query.queryItemValue(QStringLiteral("token")), QStringLiteral("SECRET1"));
    }

    void failedAnswersAreLoggedByTheirKind_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<int>("level");  // the highest level of the request's failure lines
        // A refused request is a warning, a failure of the server a critical message. The option
        // for expected errors lowers only the first kind to debug, which is why the 502 in the
        // last row stays critical although the option is set.
        QTest::newRow("refusal") << 403 << false << int(QtWarningMsg);
        QTest::newRow("refusal the caller expects") << 400 << true << int(QtDebugMsg);
        QTest::newRow("server error") << 500 << false << int(QtCriticalMsg);
        QTest::newRow("server error the caller expects no less") << 502 << true << int(QtCriticalMsg);
    }
    void failedAnswersAreLoggedByTheirKind()
    {
        QFETCH(int, status);
        QFETCH(bool, expected);
        QFETCH(int, level);
        // The body mixes an error code that should stay readable with a device code and a token
        // inside a link, so the two kinds of secret are hidden in different places.
        m_server->route(QStringLiteral("/answer"),
                        Response::withStatus(status,
                                             "{\"error\":\"authorization_pending\",\"device_code\":\"SECRET3\","
                                             "\"error_description\":\"see https://x.example/?access_token=SECRET4\"}"));
        MessageCapture capture;
        auto download = prepared(Net::Download::makeByteArray(m_server->url(QStringLiteral("/answer")), Net::Resend::Safe).first);
        if (expected)
            download->addOptions(Net::NetRequest::Option::ClientErrorsExpected);
        TaskEnds ends(download.get());
        download->start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.failed.count(), 1);

        // Counts the messages of exactly this type; higher ones are not included.
        const auto above = [&capture](QtMsgType type) {
            return int(std::count_if(capture.messages().cbegin(), capture.messages().cend(),
                                     [type](const MessageCapture::Message& m) { return m.type == type; }));
        };
        // Each comparison works both ways: the level that is named must occur and the other one
        // must not. In the debug row both counts have to be zero.
        QCOMPARE(above(QtCriticalMsg) > 0, level == int(QtCriticalMsg));
        QCOMPARE(above(QtWarningMsg) > 0, level == int(QtWarningMsg));
        for (const auto& message : capture.messages())
            QVERIFY2(!message.text.contains(QStringLiteral("SECRET")), qPrintable(message.text));
        // The body is logged for whoever looks into a refusal, with its secrets out.
        if (level != int(QtDebugMsg))
            QVERIFY(capture.countContaining(QtMsgType(level), QStringLiteral("authorization_pending")) > 0);
    }

    void progressIsSixtyFourBits()
    {
        auto download = Net::Download::makeByteArray(QUrl(QStringLiteral("http://127.0.0.1/")), Net::Resend::Safe).first;
        QSignalSpy progress(download.get(), &Task::progress);
        // 4294967301, which cut to 32 bits would be 5. The total of 6442450944 does not fit
        // either, so a narrower type anywhere on the way would change both numbers.
        const qint64 received = (qint64(1) << 32) + 5;
        const qint64 total = qint64(6) << 30;
        // The slot is called by name on a request that was not started, so such sizes can be
        // reported without transferring them. Caller and request share a thread, so the call is
        // direct and the results are there on the next line.
        QMetaObject::invokeMethod(download.get(), "onProgress", Q_ARG(qint64, received), Q_ARG(qint64, total));
        QCOMPARE(download->getProgress(), received);
        QCOMPARE(download->getTotalProgress(), total);
        QCOMPARE(progress.first().at(0).toLongLong(), received);
        // The five bytes above 4 GiB vanish in the rounding to two places.
        QVERIFY(download->getDetails().contains(QStringLiteral("4.00 GiB / 6.00 GiB")));
    }
};

// Runs the tests with a QCoreApplication, which supplies the event loop without needing a display.
// The generated moc file has to be included after it because the class with Q_OBJECT is declared
// in this source file and not in a header.
QTEST_GUILESS_MAIN(NetRequestTest)
#include "tst_NetRequest.moc"
