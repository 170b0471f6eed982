/*
 * Runs jobs of small downloads against a local HTTP server and checks when a failing job asks
 * whether to try again, what the question contains and how the job ends. The prompt installed in
 * init() records the question in m_prompt, takes the next prepared answer and sends it back
 * through the event loop, while run() waits for the job. Answers have to be set before the job
 * runs. cleanup() takes the prompt out again, because it is installed through a static function
 * and would outlive the test.
 */
#include <QSignalSpy>
#include <QTest>

#include "Download.h"
#include "NetJob.h"
#include "NetTestServices.h"
#include "TestHttpServer.h"

using Response = TestHttpServer::Response;

// The hook through which a failing job asks the user to retry, answered here by the test.
class NetJobRetryPromptTest : public QObject {
    Q_OBJECT

    struct Prompt {
        QList<NetJob::RetryQuestion> questions;
        QList<bool> answers;
    };

    NetTestServices* m_services = nullptr;
    TestHttpServer* m_server = nullptr;
    Prompt m_prompt;

    NetJob::Ptr jobOf(const QStringList& paths)
    {
        auto job = makeShared<NetJob>(QStringLiteral("retry job"), m_services->network());
        // Only the request is kept of the pair; the tests look at the job's outcome, not at the
        // bytes received.
        for (const QString& path : paths)
            job->addNetAction(Net::Download::makeByteArray(m_server->url(path), Net::Resend::Safe).first);
        return job;
    }

    bool run(const NetJob::Ptr& job)
    {
        QSignalSpy finished(job.get(), &Task::finished);
        job->start();
        // The job may finish inside start(), which the spy has then already counted, and waiting
        // for another signal would run into the twenty-second limit. A timeout reads as false,
        // like a failed job.
        if (finished.isEmpty() && !finished.wait(20000))
            return false;
        return job->wasSuccessful();
    }

private Q_SLOTS:
    void init()
    {
        m_services = new NetTestServices;
        m_server = new TestHttpServer;
        QVERIFY(m_server->listen());
        m_prompt = {};
        NetJob::installRetryPrompt([this](const NetJob::RetryQuestion& question, std::function<void(bool)> answer) {
            m_prompt.questions.append(question);
            // With no answer left the reply is no.
            const bool retry = m_prompt.answers.isEmpty() ? false : m_prompt.answers.takeFirst();
            // The route is mended before the answer is sent, so the next attempt meets a server
            // that works.
            if (retry)
                m_server->route(QStringLiteral("/flaky"), Response::ok("now fine"));
            // The answer comes later, as from a dialog.
            QMetaObject::invokeMethod(
                this, [answer, retry] { answer(retry); }, Qt::QueuedConnection);
        });
    }

    void cleanup()
    {
        // The installed function captures this test object and uses m_server, so it goes first.
        NetJob::installRetryPrompt({});
        delete m_server;
        delete m_services;
    }

    void retryAnsweredYesContinuesTheJob()
    {
        m_server->route(QStringLiteral("/ok"), Response::ok("fine"));
        m_server->route(QStringLiteral("/flaky"), Response::withStatus(500));
        m_prompt.answers = {true};
        auto job = jobOf({QStringLiteral("/ok"), QStringLiteral("/flaky")});
        QVERIFY(run(job));
        QCOMPARE(m_prompt.questions.size(), 1);
        const auto& question = m_prompt.questions.first();
        QCOMPARE(question.jobName, QStringLiteral("retry job"));
        QCOMPARE(question.attempts, 3);
        // The failed request counts as finished too: /ok and /flaky make two, of which one failed.
        QCOMPARE(question.finishedRequests, 2);
        QCOMPARE(question.failedRequests, 1);
        QCOMPARE(question.failed.size(), 1);
        QCOMPARE(question.failed.first().url, m_server->url(QStringLiteral("/flaky")));
        QVERIFY(!question.failed.first().error.isEmpty());
    }

    void retryAnsweredNoFailsWithTheReason()
    {
        m_server->route(QStringLiteral("/flaky"), Response::withStatus(500));
        auto job = jobOf({QStringLiteral("/flaky")});
        QVERIFY(!run(job));
        QCOMPARE(m_prompt.questions.size(), 1);
        QVERIFY(!job->failReason().isEmpty());
    }

    void spentBudgetFailsAtOnce_data()
    {
        QTest::addColumn<int>("budget");
        QTest::addColumn<int>("expectedQuestions");
        QTest::newRow("none allowed") << 0 << 0;
        QTest::newRow("one allowed, then spent") << 1 << 1;
        // Two questions are answered yes, and the failure after the second retry ends the job
        // without a third.
        QTest::newRow("two allowed") << 2 << 2;
    }
    void spentBudgetFailsAtOnce()
    {
        QFETCH(int, budget);
        QFETCH(int, expectedQuestions);
        m_services->settings()->set(QStringLiteral("NumberOfManualRetries"), budget);
        // Every retry is answered yes, but the server keeps failing.
        m_prompt.answers = {true, true, true};
        NetJob::installRetryPrompt([this](const NetJob::RetryQuestion& question, std::function<void(bool)> answer) {
            m_prompt.questions.append(question);
            QMetaObject::invokeMethod(
                this, [answer] { answer(true); }, Qt::QueuedConnection);
        });
        m_server->route(QStringLiteral("/broken"), Response::withStatus(500));
        auto job = jobOf({QStringLiteral("/broken")});
        QVERIFY(!run(job));
        QCOMPARE(m_prompt.questions.size(), expectedQuestions);
    }

    void jobWithoutAskingFailsAtOnce()
    {
        m_server->route(QStringLiteral("/flaky"), Response::withStatus(500));
        auto job = jobOf({QStringLiteral("/flaky")});
        job->setAskRetry(false);
        QVERIFY(!run(job));
        QVERIFY(m_prompt.questions.isEmpty());
    }
};

QTEST_GUILESS_MAIN(NetJobRetryPromptTest)
#include "tst_NetJobRetryPrompt.moc"
