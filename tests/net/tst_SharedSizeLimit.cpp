#include <QTemporaryDir>
#include <QTest>

#include "Download.h"
#include "NetJob.h"
#include "NetTestServices.h"
#include "PeakMemory.h"
#include "TestHttpServer.h"
#include "TestUtil.h"

namespace {

using Response = TestHttpServer::Response;

constexpr qint64 kMiB = 1024 * 1024;

}  // namespace

// The one bound of a job's in-memory answers and its count of requests added from answers, run
// against the test server on 127.0.0.1.
class SharedSizeLimitTest : public QObject {
    Q_OBJECT

    std::unique_ptr<NetTestServices> m_services;
    std::unique_ptr<TestHttpServer> m_server;
    QTemporaryDir m_files;

    QString bodyOf(qint64 size) { return TestUtil::fileOfSize(m_files.path(), size); }

private Q_SLOTS:
    void init()
    {
        m_services = std::make_unique<NetTestServices>();
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->listen());
    }
    void cleanup()
    {
        m_server.reset();
        m_services.reset();
    }

    // Answers held together past the bound fail the job as too large, once, and what was not yet
    // asked is never asked; answers read and emptied as they come free their room, so the same
    // answers pass. Either way the answers held stay under the bound.
    void answersHeldTogetherStayUnderOneBound_data()
    {
        QTest::addColumn<bool>("emptiedAsRead");
        QTest::newRow("held to the end") << false;
        QTest::newRow("emptied as read") << true;
    }
    void answersHeldTogetherStayUnderOneBound()
    {
        QFETCH(bool, emptiedAsRead);
        constexpr int kAnswers = 24;
        m_server->route(QStringLiteral("/answer"), Response::file(bodyOf(8 * kMiB)));
        auto job = makeShared<NetJob>(QStringLiteral("Answers"), m_services->network(), 2);
        QList<std::shared_ptr<QByteArray>> bodies;
        qint64 mostHeld = 0;
        for (int i = 0; i < kAnswers; ++i) {
            auto [download, body] = Net::Download::makeByteArray(m_server->url(QStringLiteral("/answer?n=%1").arg(i)), Net::Resend::Safe);
            bodies.append(body);
            QObject::connect(download.get(), &Task::succeeded, job.get(), [&, body = body] {
                mostHeld = qMax(mostHeld, job->heldAnswers().held());
                if (emptiedAsRead)
                    *body = QByteArray();
            });
            QVERIFY(job->addNetAction(download));
        }
        TaskEnds ends(job.get());
        const PeakMemory memory;
        job->start();
        QVERIFY(ends.wait(60000));
        QCOMPARE(ends.ends(), 1);
        QVERIFY(mostHeld <= NetJob::kHeldAnswersLimit);
        if (memory.usable())
            QVERIFY2(memory.growth() < 128 * kMiB, qPrintable(QString::number(memory.growth() / kMiB)));
        if (emptiedAsRead) {
            QVERIFY2(ends.succeeded.count() == 1, qPrintable(ends.reason()));
            QCOMPARE(m_server->hits(QStringLiteral("/answer")), kAnswers);
            return;
        }
        QCOMPARE(ends.failed.count(), 1);
        QCOMPARE(ends.reason(), job->heldAnswers().reason());
        QVERIFY(ends.reason().contains(QStringLiteral("too large")));
        QVERIFY(job->failedAsTooLarge());
        // A few fill the bound; the one beside them is cut off and the rest never asked.
        QVERIFY2(m_server->hits(QStringLiteral("/answer")) <= 6, qPrintable(QString::number(m_server->hits(QStringLiteral("/answer")))));
        // Nothing of a job that failed as too large is held.
        for (const auto& body : std::as_const(bodies))
            QVERIFY(body->isEmpty());
        QCOMPARE(job->heldAnswers().held(), 0);
    }

    // What a caller keeps made of answers counts too: past the bound the job fails before asking more.
    void whatIsKeptCounts()
    {
        m_server->route(QStringLiteral("/item"), Response::file(bodyOf(4 * kMiB)));
        auto job = makeShared<NetJob>(QStringLiteral("Items"), m_services->network(), 1);
        for (int i = 0; i < 20; ++i) {
            auto [download, body] = Net::Download::makeByteArray(m_server->url(QStringLiteral("/item?n=%1").arg(i)), Net::Resend::Safe);
            QObject::connect(download.get(), &Task::succeeded, job.get(), [&job, body = body] {
                const QByteArray read = std::exchange(*body, QByteArray());
                job->heldAnswers().keep(read.size());
            });
            job->addNetAction(download);
        }
        TaskEnds ends(job.get());
        job->start();
        QVERIFY(ends.wait(30000));
        QCOMPARE(ends.failed.count(), 1);
        QVERIFY(job->failedAsTooLarge());
        // Eight fill the bound; the ninth is cut off at its first piece.
        QCOMPARE(m_server->hits(QStringLiteral("/item")), 9);
    }

    // An answer may make the job ask for ten thousand more requests, not one more: past that the
    // job fails as too large before any of them is sent, and says so once.
    void answersMayAskForNoMoreThanTheCount_data()
    {
        QTest::addColumn<int>("items");
        QTest::newRow("one past the count") << NetJob::kMaxAddedWhileRunning + 1;
        QTest::newRow("far past the count") << 1000000;
    }
    void answersMayAskForNoMoreThanTheCount()
    {
        QFETCH(int, items);
        m_server->route(QStringLiteral("/list"), Response::ok("[]"));
        m_server->route(QStringLiteral("/item"), Response::ok("{}"));
        auto job = makeShared<NetJob>(QStringLiteral("List"), m_services->network());
        job->setTooLargeReason(QStringLiteral("The list is too large."));
        auto [list, body] = Net::Download::makeByteArray(m_server->url(QStringLiteral("/list")), Net::Resend::Safe);
        int added = 0;
        QObject::connect(list.get(), &Task::succeeded, job.get(), [&] {
            for (int i = 0; i < items; ++i) {
                if (!job->addNetAction(Net::Download::makeByteArray(m_server->url(QStringLiteral("/item")), Net::Resend::Safe).first))
                    break;
                ++added;
            }
        });
        job->addNetAction(list);
        TaskEnds ends(job.get());
        job->start();
        QVERIFY(ends.wait(30000));
        QCOMPARE(ends.ends(), 1);
        QCOMPARE(ends.failed.count(), 1);
        QCOMPARE(ends.reason(), QStringLiteral("The list is too large."));
        QCOMPARE(added, NetJob::kMaxAddedWhileRunning);
        QCOMPARE(m_server->hits(QStringLiteral("/item")), 0);
    }
};

QTEST_GUILESS_MAIN(SharedSizeLimitTest)
#include "tst_SharedSizeLimit.moc"
