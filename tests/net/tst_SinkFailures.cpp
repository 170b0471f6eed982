/*
 * Runs jobs of requests against a local server whose answers are too large and checks the words
 * the failure is reported in. One test lets four answers of the same kind pass the job's shared
 * bound together; the other sends a single answer past a bound that belongs to its request or
 * sink. In both, the expected text is fixed first, the job runs to its end in the event loop, and
 * the reasons of job and request are then compared with it. Services and server are new for each
 * data row, while the temporary folder and the saved Imgur address last for the whole run.
 */
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "ApiDownload.h"
#include "ApiUpload.h"
#include "Download.h"
#include "HttpMetaCache.h"
#include "ImgurAlbumCreation.h"
#include "ImgurUpload.h"
#include "NetJob.h"
#include "NetTestServices.h"
#include "PasteUpload.h"
#include "SharedSizeLimit.h"
#include "SizeLimitValidator.h"
#include "TestHttpServer.h"
#include "TestUtil.h"

namespace {

using Response = TestHttpServer::Response;

// Typed as qint64, so that products such as 17 * kMiB are worked out in 64 bits.
constexpr qint64 kMiB = 1024 * 1024;

}  // namespace

// What the user reads when a bound stops an answer, for every kind of request the program makes and
// every bound it sets: that the answer (or the answers together) went past what the program takes,
// never the inner words of the sink that carried it.
class SinkFailuresTest : public QObject {
    Q_OBJECT

    std::unique_ptr<NetTestServices> m_services;
    std::unique_ptr<TestHttpServer> m_server;
    // Shared by the rows of both tests: a file one row leaves behind is still there for the next,
    // which the checks for missing files at the end rely on staying clear.
    QTemporaryDir m_files;
    QString m_savedImgurBase;

    QString bodyOf(qint64 size) { return TestUtil::fileOfSize(m_files.path(), size); }
    // Writes the same 1000 bytes to the same path on each call, so the requests of one row can
    // share the file. The bytes are no real picture; the server's fallback does not look at what
    // it is sent.
    ScreenShot::Ptr shot()
    {
        const QString path = m_files.filePath(QStringLiteral("shot.png"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(1000, 'p'));
        auto picture = std::make_shared<ScreenShot>(QFileInfo(path));
        picture->deleteHash = QStringLiteral("hash");
        return picture;
    }

private Q_SLOTS:
    // Runs once, before the first init() replaces the address. apiBaseUrl() is assigned through
    // its return value, so the change outlives a row and has to be put back at the end.
    void initTestCase() { m_savedImgurBase = ImgurUpload::apiBaseUrl(); }
    void cleanupTestCase() { ImgurUpload::apiBaseUrl() = m_savedImgurBase; }
    void init()
    {
        m_services = std::make_unique<NetTestServices>();
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->listen());
        // Taken after listen() and again for each row, because each row has its own server.
        ImgurUpload::apiBaseUrl() = m_server->url(QStringLiteral("/imgur/")).toString();
    }
    void cleanup()
    {
        m_server.reset();
        m_services.reset();
    }

    // Requests of a kind whose answers pass the job's one bound together.
    void answersPastTheJobsBoundSaySo_data()
    {
        // The text is both the row's name and the key make() compares below. A kind added here
        // without a branch there would silently be tested as album creation, the last return.
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"download into memory", "API download into memory", "upload", "API upload", "log upload",
                                 "screenshot upload", "album creation"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void answersPastTheJobsBoundSaySo()
    {
        QFETCH(QString, kind);
        // Answers without end: none can be done and let go of before the answers together pass the
        // bound, and four together pass it long before any reaches its own limit.
        Response endless = Response::ok(QByteArray(256 * 1024, 'x'));
        endless.endless = true;
        // A fallback rather than a route, since the upload kinds ask for paths of their own, such
        // as /paste0 or those under /imgur/.
        m_server->setFallback([endless](const TestHttpServer::Request&) { return endless; });
        // Builds the i-th request of the row's kind. The number keeps the addresses apart where
        // the test chooses them, from /answer?n=0 to /answer?n=3; the two screenshot kinds take
        // theirs from the base address set in init().
        const auto make = [&](int i) -> Net::NetRequest::Ptr {
            const QUrl url = m_server->url(QStringLiteral("/answer?n=%1").arg(i));
            if (kind == QLatin1String("download into memory"))
                return Net::Download::makeByteArray(url, Net::Resend::Safe).first;
            if (kind == QLatin1String("API download into memory"))
                return Net::ApiDownload::makeByteArray(url, Net::Resend::Safe).first;
            if (kind == QLatin1String("upload"))
                return Net::Upload::makeByteArray(url, "body", Net::Resend::Never).first;
            if (kind == QLatin1String("API upload"))
                return Net::ApiUpload::makeByteArray(url, "body", Net::Resend::Never).first;
            if (kind == QLatin1String("log upload"))
                return makeShared<PasteUpload>(QStringLiteral("log"), m_server->url(QStringLiteral("/paste%1").arg(i)).toString(),
                                               PasteUpload::Hastebin);
            if (kind == QLatin1String("screenshot upload"))
                return ImgurUpload::make(shot());
            return ImgurAlbumCreation::make(std::make_shared<ImgurAlbumCreation::Result>(), {shot()});
        };
        // The limit of four matches the four requests added below, so that their answers grow side
        // by side.
        auto job = makeShared<NetJob>(QStringLiteral("Answers"), m_services->network(), 4);
        // Nobody is there to answer a retry question, so the job has to end by itself.
        job->setAskRetry(false);
        for (int i = 0; i < 4; ++i)
            QVERIFY(job->addNetAction(make(i)));
        // Set up before start(). wait() counts just the signals that arrive while it waits, so the
        // job must finish from the event loop and not inside start().
        QSignalSpy finished(job.get(), &Task::finished);
        job->start();
        QVERIFY(finished.wait(60000));
        QVERIFY(!job->wasSuccessful());
        QVERIFY(job->failedAsTooLarge());
        // Read from the job instead of being spelled out, so the test checks that the same words
        // arrive everywhere, not how they are phrased.
        const QString bound = job->heldAnswers().reason();
        QCOMPARE(job->failReason(), bound);
        const QList<Net::NetRequest*> failed = job->getFailedActions();
        // Without this check an empty list would skip the loop and pass.
        QVERIFY(!failed.isEmpty());
        for (Net::NetRequest* request : failed) {
            // What a caller listing its failed requests shows (an update check, the retry question).
            QVERIFY2(request->failReason() == bound, qPrintable(request->failReason()));
            QVERIFY(request->failedAsTooLarge());
        }
    }

    // One answer past a bound of its own, for every bound the program sets on an answer and every
    // sink that carries one; and the job's bound passed before a request of it starts.
    void answerPastItsOwnBoundSaysSo_data()
    {
        QTest::addColumn<QString>("sink");
        QTest::addColumn<QString>("bound");
        const QStringList sinks = {QStringLiteral("memory"), QStringLiteral("file"), QStringLiteral("cache")};
        // These names are looked up again in the map of the test itself. A name missing there
        // would end in the last branch, which expects the words of the paste service.
        const QList<QPair<QString, Net::SizeLimitValidator::Kind>> kinds = {
            {QStringLiteral("logo"), Net::SizeLimitValidator::Kind::Logo},
            {QStringLiteral("description image"), Net::SizeLimitValidator::Kind::DescriptionImage},
            {QStringLiteral("skin"), Net::SizeLimitValidator::Kind::Skin},
            {QStringLiteral("banner metadata"), Net::SizeLimitValidator::Kind::BannerMetadata},
            {QStringLiteral("banner image"), Net::SizeLimitValidator::Kind::BannerImage},
            {QStringLiteral("tracking answer"), Net::SizeLimitValidator::Kind::TrackingAnswer},
        };
        // Three sinks with six kinds and two more bounds each give 3 * 8 = 24 rows; the two rows
        // after the loop make 26.
        for (const QString& sink : sinks) {
            for (const auto& [name, kind] : kinds)
                QTest::addRow("%s, %s", qPrintable(sink), qPrintable(name)) << sink << name;
            QTest::addRow("%s, a pack's declared size", qPrintable(sink)) << sink << "declared";
            QTest::addRow("%s, a bound passed before it starts", qPrintable(sink)) << sink << "passed";
        }
        QTest::newRow("memory, the sink's own limit") << "memory"
                                                      << "sink";
        QTest::newRow("log upload, the paste service's answer") << "log upload"
                                                                << "paste";
    }
    void answerPastItsOwnBoundSaysSo()
    {
        QFETCH(QString, sink);
        QFETCH(QString, bound);
        // At 17 MiB the body has to be larger than any bound tried here, or the request would
        // succeed and its row fail. The highest figure a row names is the 16 in the memory sink's
        // own words.
        m_server->setFallback([this](const TestHttpServer::Request&) { return Response::file(bodyOf(17 * kMiB)); });
        const QUrl url = m_server->url(QStringLiteral("/answer"));
        Net::NetRequest::Ptr request;
        if (sink == QLatin1String("memory")) {
            request = Net::Download::makeByteArray(url, Net::Resend::Safe).first;
        } else if (sink == QLatin1String("file")) {
            request = Net::Download::makeFile(url, m_files.filePath(QStringLiteral("file")), Net::Resend::Safe);
        } else if (sink == QLatin1String("cache")) {
            auto cache = std::make_shared<HttpMetaCache>(m_files.filePath(QStringLiteral("metacache")));
            // The base maps to the folder cache and the entry is called x, so a stored answer
            // would lie at cache/x, the path checked at the end.
            cache->addBase(QStringLiteral("root"), m_files.filePath(QStringLiteral("cache")));
            m_services->cache = cache;
            request = Net::Download::makeCached(url, cache->resolveEntry(QStringLiteral("root"), QStringLiteral("x")), Net::Resend::Safe);
        } else {
            request =
                makeShared<PasteUpload>(QStringLiteral("log"), m_server->url(QStringLiteral("/paste")).toString(), PasteUpload::Hastebin);
        }
        QString said;
        const QMap<QString, Net::SizeLimitValidator::Kind> kinds = {
            {QStringLiteral("logo"), Net::SizeLimitValidator::Kind::Logo},
            {QStringLiteral("description image"), Net::SizeLimitValidator::Kind::DescriptionImage},
            {QStringLiteral("skin"), Net::SizeLimitValidator::Kind::Skin},
            {QStringLiteral("banner metadata"), Net::SizeLimitValidator::Kind::BannerMetadata},
            {QStringLiteral("banner image"), Net::SizeLimitValidator::Kind::BannerImage},
            {QStringLiteral("tracking answer"), Net::SizeLimitValidator::Kind::TrackingAnswer},
        };
        if (kinds.contains(bound)) {
            // The reason is read before addValidator() passes the raw pointer on, so the validator
            // is not touched here afterwards.
            Net::SizeLimitValidator* validator = Net::SizeLimitValidator::of(kinds.value(bound));
            said = validator->failureReason();
            // Each kind in its own words: only a pack declares a size.
            QVERIFY2(!said.contains(QStringLiteral("declares")), qPrintable(said));
            request->addValidator(validator);
        } else if (bound == QLatin1String("declared")) {
            // A declared size of 1 MiB, against the 17 MiB that are sent.
            auto* validator = new Net::SizeLimitValidator(kMiB);
            said = validator->failureReason();
            request->addValidator(validator);
        } else if (bound == QLatin1String("passed")) {
            // The limit goes out of scope at the end of this branch, before the job starts, so its
            // validator must carry what it needs. pass() marks the bound as passed before a single
            // byte has come in.
            const Net::SharedSizeLimit limit(kMiB, QStringLiteral("The list is too large."));
            limit.pass(QString());
            request->addValidator(limit.validator(std::make_shared<QByteArray>()));
            said = limit.reason();
        } else if (bound == QLatin1String("sink")) {
            said = QStringLiteral("is too large: it goes past 16");
        } else {
            said = QStringLiteral("The answer of the paste service is too large.");
        }
        // contains() is true for an empty string, so an empty expectation would let the check of
        // the reason below pass with any text.
        QVERIFY(!said.isEmpty());

        auto job = makeShared<NetJob>(QStringLiteral("Answer"), m_services->network(), 1);
        job->setAskRetry(false);
        QVERIFY(job->addNetAction(request));
        QSignalSpy finished(job.get(), &Task::finished);
        job->start();
        QVERIFY(finished.wait(60000));
        QVERIFY(!job->wasSuccessful());
        // Looks for the words within the reason, because the row for the sink's own limit knows
        // just a part of the sentence.
        QVERIFY2(request->failReason().contains(said), qPrintable(request->failReason()));
        // Leaving out the first letter catches both "Validators" and "validators".
        QVERIFY2(!request->failReason().contains(QStringLiteral("alidators")), qPrintable(request->failReason()));
        QVERIFY2(!job->failReason().contains(QStringLiteral("alidators")), qPrintable(job->failReason()));
        QVERIFY(request->failedAsTooLarge());
        // Checked for all sinks: an answer that was cut off must leave no partial file under its
        // final name.
        QVERIFY(!QFile::exists(m_files.filePath(QStringLiteral("file"))));
        QVERIFY(!QFile::exists(m_files.filePath(QStringLiteral("cache/x"))));
    }
};

QTEST_GUILESS_MAIN(SinkFailuresTest)
#include "tst_SinkFailures.moc"
