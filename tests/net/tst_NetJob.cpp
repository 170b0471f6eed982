#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <new>

#include "Download.h"
#include "NetJob.h"
#include "NetTestServices.h"
#include "TestHttpServer.h"
#include "Upload.h"

namespace {

using Response = TestHttpServer::Response;

// How many requests of a job run at the same time, seen from the requests' own signals.
struct ConcurrencyProbe {
    int running = 0;
    int peak = 0;

    void watch(Task* task)
    {
        QObject::connect(task, &Task::started, [this] { peak = qMax(peak, ++running); });
        QObject::connect(task, &Task::finished, [this] { --running; });
    }
};

// A network access manager that can be destroyed while a job still holds it, as the services' own
// goes when they do. Its storage is cleared after its death, so that any use of it crashes at once
// instead of by chance.
class DoomedNetwork {
public:
    DoomedNetwork() : m_manager(new (m_storage) QNetworkAccessManager) {}
    ~DoomedNetwork() { destroy(); }
    DoomedNetwork(const DoomedNetwork&) = delete;
    DoomedNetwork& operator=(const DoomedNetwork&) = delete;

    QNetworkAccessManager* manager() const { return m_manager; }
    void destroy()
    {
        if (!m_alive)
            return;
        m_alive = false;
        m_manager->~QNetworkAccessManager();
        std::memset(static_cast<void*>(m_storage), 0, sizeof(m_storage));
    }

private:
    alignas(QNetworkAccessManager) unsigned char m_storage[sizeof(QNetworkAccessManager)];
    QNetworkAccessManager* m_manager;
    bool m_alive = true;
};

// Sends a body with a method of its own choosing, as the skin, cape and upload requests do.
class MethodRequest : public Net::NetRequest {
public:
    MethodRequest(QByteArray method, QByteArray body) : m_method(std::move(method)), m_body(std::move(body)) {}

protected:
    QNetworkReply* getReply(QNetworkRequest& request) override
    {
        if (m_method == "PUT")
            return m_network->put(request, m_body);
        return m_network->sendCustomRequest(request, m_method, m_body);
    }

private:
    QByteArray m_method;
    QByteArray m_body;
};

// Refuses every answer once it has come whole, as a reader refuses a page that is not what it asked for.
class RefusesEveryAnswer : public Net::Validator {
public:
    bool init(QNetworkRequest&) override { return true; }
    bool write(QByteArray&) override { return true; }
    bool abort() override { return true; }
    bool validate(QNetworkReply&) override { return false; }
    QString failureReason() const override { return QStringLiteral("unreadable"); }
};

}  // namespace

class NetJobTest : public QObject {
    Q_OBJECT

    NetTestServices* m_services = nullptr;
    TestHttpServer* m_server = nullptr;

    NetJob::Ptr jobOf(const QStringList& paths,
                      int maxConcurrent = -1,
                      QList<std::shared_ptr<QByteArray>>* bodies = nullptr,
                      QList<Net::Download::Ptr>* requests = nullptr)
    {
        auto job = makeShared<NetJob>(QStringLiteral("test job"), m_services->network(), maxConcurrent);
        for (const QString& path : paths) {
            auto [download, body] = Net::Download::makeByteArray(m_server->url(path));
            job->addNetAction(download);
            if (bodies)
                bodies->append(body);
            if (requests)
                requests->append(download);
        }
        return job;
    }

private Q_SLOTS:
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

    void runsAllRequests()
    {
        QStringList paths;
        for (int i = 0; i < 20; ++i) {
            paths << QStringLiteral("/f%1").arg(i);
            m_server->route(paths.last(), Response::ok(QByteArray::number(i)));
        }
        QList<std::shared_ptr<QByteArray>> bodies;
        auto job = jobOf(paths, -1, &bodies);
        QCOMPARE(job->size(), 20);
        QSignalSpy progress(job.get(), &Task::progress);
        TaskEnds ends(job.get());
        job->start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.ends(), 1);
        QCOMPARE(ends.succeeded.count(), 1);
        for (int i = 0; i < 20; ++i)
            QCOMPARE(*bodies.at(i), QByteArray::number(i));
        QCOMPARE(progress.last().at(0).toLongLong(), 20);
        QCOMPARE(progress.last().at(1).toLongLong(), 20);
        QCOMPARE(job->getStatus(), QStringLiteral("Executing 0 task(s) (20 out of 20 are done)"));
    }

    void emptyJobSucceeds()
    {
        auto job = jobOf({});
        TaskEnds ends(job.get());
        job->start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.succeeded.count(), 1);
    }

    void concurrencyLimit_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<int>("argument");
        QTest::addColumn<int>("expected");
        QTest::newRow("explicit two") << 6 << 2 << 2;
        QTest::newRow("setting three") << 3 << -1 << 3;
        QTest::newRow("setting zero falls back to six") << 0 << -1 << 6;
    }

    void concurrencyLimit()
    {
        QFETCH(int, setting);
        QFETCH(int, argument);
        QFETCH(int, expected);
        m_services->set(QStringLiteral("NumberOfConcurrentDownloads"), setting);
        Response slow = Response::ok("x");
        slow.delayMs = 50;
        m_server->routePrefix(QStringLiteral("/"), [slow](const TestHttpServer::Request&) { return slow; });

        QStringList paths;
        for (int i = 0; i < 12; ++i)
            paths << QStringLiteral("/s%1").arg(i);
        QList<Net::Download::Ptr> requests;
        auto job = jobOf(paths, argument, nullptr, &requests);
        QCOMPARE(job->maxConcurrent(), expected);
        ConcurrencyProbe probe;
        for (const auto& request : requests)
            probe.watch(request.get());
        TaskEnds ends(job.get());
        job->start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.succeeded.count(), 1);
        QCOMPARE(m_server->requests().size(), qsizetype(12));
        QCOMPARE(probe.peak, expected);
        QVERIFY(m_server->connectionCount() <= expected);
    }

    // The limit is on transfers: the next one starts while the file of the one before is still being
    // committed on the writer thread, and never more transfers than the limit run at once.
    void theNextTransferStartsWhileAFileIsCommitted()
    {
        m_server->routePrefix(QStringLiteral("/"), [](const TestHttpServer::Request&) { return Response::ok(QByteArray(40000, 'x')); });
        QTemporaryDir dir;
        auto job = makeShared<NetJob>(QStringLiteral("files"), m_services->network(), 1);
        QStringList events;
        for (int i = 0; i < 4; ++i) {
            auto download =
                Net::Download::makeFile(m_server->url(QStringLiteral("/f%1").arg(i)), dir.filePath(QStringLiteral("f%1").arg(i)));
            const QString name = QString::number(i);
            connect(download.get(), &Task::started, [&events, name] { events << name + QStringLiteral(" started"); });
            connect(download.get(), &Task::finished, [&events, name] { events << name + QStringLiteral(" finished"); });
            job->addNetAction(download);
        }
        TaskEnds ends(job.get());
        job->start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.succeeded.count(), 1);
        QVERIFY2(events.indexOf(QStringLiteral("1 started")) < events.indexOf(QStringLiteral("0 finished")), qPrintable(events.join(u',')));
        QCOMPARE(m_server->connectionCount(), 1);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("f%1").arg(i))).size(), 40000);
    }

    void failedRequestsAreRetriedTwice_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("attempts");
        QTest::newRow("server error") << 500 << 3;
        QTest::newRow("not found") << 404 << 1;
    }

    void failedRequestsAreRetriedTwice()
    {
        QFETCH(int, status);
        QFETCH(int, attempts);
        m_server->route(QStringLiteral("/bad"), Response::withStatus(status));
        m_server->route(QStringLiteral("/good"), Response::ok("fine"));
        auto job = jobOf({QStringLiteral("/bad"), QStringLiteral("/good")});
        TaskEnds ends(job.get());
        job->start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.ends(), 1);
        QCOMPARE(ends.failed.count(), 1);
        QCOMPARE(m_server->hits(QStringLiteral("/bad")), attempts);
        QCOMPARE(m_server->hits(QStringLiteral("/good")), 1);
        QCOMPARE(job->getFailedActions().size(), qsizetype(1));
        QCOMPARE(job->getFailedActions().first()->url().path(), QStringLiteral("/bad"));
        QCOMPARE(ends.reason(), job->getFailedActions().first()->failReason());
    }

    // The automatic rounds send a request again only when that cannot do anything twice at the server
    // and may heal; a redirect that asks for another method gets it, without the body.
    void whatTheServerReceives_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("sent");               // requests with the body that reached /from
        QTest::addColumn<QByteArray>("redirected");  // the method that reached /target; empty: none
        QTest::addColumn<bool>("succeeds");
        const QList<QByteArray> methods = {"GET", "POST", "PUT", "PATCH"};
        const auto again = [](const QByteArray& method) { return method == "GET" || method == "PUT" ? 3 : 1; };
        for (const QByteArray& method : methods) {
            const char* name = method.constData();
            QTest::addRow("%s, server error", name) << method << "502" << again(method) << QByteArray() << false;
            QTest::addRow("%s, unreadable answer", name) << method << "unreadable" << again(method) << QByteArray() << false;
            QTest::addRow("%s, time-out", name) << method << "timeout" << again(method) << QByteArray() << false;
            QTest::addRow("%s, too large", name) << method << "large" << 1 << QByteArray() << false;
            QTest::addRow("%s, see other", name) << method << "303" << 1 << QByteArray("GET") << true;
            // Browsers turn a POST into a GET on these two; every other method keeps itself and its body.
            for (const char* status : {"301", "302"})
                QTest::addRow("%s, %s", name, status) << method << status << 1 << (method == "POST" ? QByteArray("GET") : method) << true;
        }
    }

    void whatTheServerReceives()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, answer);
        QFETCH(int, sent);
        QFETCH(QByteArray, redirected);
        QFETCH(bool, succeeds);
        const QByteArray body = method == "GET" ? QByteArray() : QByteArray(94000, 'l');
        m_services->set(QStringLiteral("RequestTimeout"), 1);
        Response response = Response::ok("{}");
        if (answer == QLatin1String("502")) {
            response = Response::withStatus(502, "bad gateway");
        } else if (answer == QLatin1String("timeout")) {
            response.delayMs = 1500;
        } else if (answer == QLatin1String("large")) {
            response = Response::ok(QByteArray(5000, 'x'));
        } else if (answer.front().isDigit()) {
            response = Response::redirect(answer.toInt(), "/target");
        }
        m_server->route(QStringLiteral("/from"), response);
        m_server->route(QStringLiteral("/target"), Response::ok("{}"));

        const QUrl url = m_server->url(QStringLiteral("/from"));
        Net::NetRequest::Ptr request;
        if (method == "GET") {
            request = Net::Download::makeByteArray(url, Net::NetRequest::Option::NoOptions, 1000).first;
        } else if (method == "POST") {
            request = Net::Upload::makeByteArray(url, body, 1000).first;
        } else {
            request = makeShared<MethodRequest>(method, body);
            request->setUrl(url);
            request->setSink(new Net::ByteArraySink(1000));
        }
        if (answer == QLatin1String("unreadable"))
            request->addValidator(new RefusesEveryAnswer);
        auto job = makeShared<NetJob>(QStringLiteral("test job"), m_services->network());
        job->addNetAction(request);
        TaskEnds ends(job.get());
        job->start();
        QVERIFY(ends.wait(20000));
        QCOMPARE(ends.ends(), 1);
        QCOMPARE(ends.succeeded.count(), succeeds ? 1 : 0);

        const QList<TestHttpServer::Request> first = m_server->requestsTo(QStringLiteral("/from"));
        QCOMPARE(first.size(), sent);
        for (const TestHttpServer::Request& received : first) {
            QCOMPARE(received.method, method);
            QCOMPARE(received.body.size(), body.size());
        }
        const QList<TestHttpServer::Request> second = m_server->requestsTo(QStringLiteral("/target"));
        QCOMPARE(second.size(), redirected.isEmpty() ? 0 : 1);
        if (redirected.isEmpty())
            return;
        QCOMPARE(second.first().method, redirected);
        QCOMPARE(second.first().body.size(), redirected == "GET" ? 0 : body.size());
        if (redirected == "GET")
            QVERIFY(!second.first().hasHeader("Content-Type"));
    }

    void retryRoundCanSucceed()
    {
        m_server->routeSequence(QStringLiteral("/flaky"), {Response::withStatus(502), Response::ok("second time")});
        QList<std::shared_ptr<QByteArray>> bodies;
        auto job = jobOf({QStringLiteral("/flaky")}, -1, &bodies);
        TaskEnds ends(job.get());
        job->start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.succeeded.count(), 1);
        QCOMPARE(*bodies.first(), QByteArray("second time"));
    }

    void severalFailuresCollectTheirReasons()
    {
        m_server->route(QStringLiteral("/a"), Response::withStatus(404));
        m_server->route(QStringLiteral("/b"), Response::withStatus(404));
        auto job = jobOf({QStringLiteral("/a"), QStringLiteral("/b")});
        TaskEnds ends(job.get());
        job->start();
        QVERIFY(ends.wait());
        QVERIFY(ends.reason().startsWith(QStringLiteral("Multiple subtasks failed\n")));
    }

    void abortWithRequestsRunning()
    {
        Response stalled = Response::ok(QByteArray(1000, 'x'));
        stalled.stallAfter = 10;
        m_server->routePrefix(QStringLiteral("/"), [stalled](const TestHttpServer::Request&) { return stalled; });
        auto job = jobOf({QStringLiteral("/1"), QStringLiteral("/2"), QStringLiteral("/3")}, 2);
        TaskEnds ends(job.get());
        QSignalSpy seen(m_server, &TestHttpServer::requestReceived);
        job->start();
        while (seen.count() < 2)
            QVERIFY(seen.wait());
        QVERIFY(job->abort());
        QCOMPARE(ends.aborted.count(), 1);
        QCOMPARE(ends.finished.count(), 1);
        QCOMPARE(job->getState(), Task::State::AbortedByUser);
        QTest::qWait(300);
        QCOMPARE(ends.finished.count(), 1);
        QCOMPARE(m_server->requests().size(), qsizetype(2));
    }

    // Between two retry rounds nothing runs; the abort still ends the job, and no further round starts.
    void abortBetweenRetryRounds()
    {
        m_server->route(QStringLiteral("/bad"), Response::withStatus(500));
        auto job = jobOf({QStringLiteral("/bad")});
        TaskEnds ends(job.get());
        bool aborted = false;
        connect(job.get(), &Task::stepProgress, this, [&](const TaskStepProgress& step) {
            if (step.state == TaskStepState::Failed && !aborted) {
                aborted = true;
                QVERIFY(job->abort());
            }
        });
        job->start();
        QVERIFY(ends.wait());
        QTest::qWait(300);
        QCOMPARE(ends.aborted.count(), 1);
        QCOMPARE(ends.finished.count(), 1);
        QCOMPARE(ends.succeeded.count() + ends.failed.count(), 0);
        QCOMPARE(job->getState(), Task::State::AbortedByUser);
        QCOMPARE(m_server->hits(QStringLiteral("/bad")), 1);
    }

    void abortBeforeAnyRequestStarted()
    {
        m_server->route(QStringLiteral("/a"), Response::ok("a"));
        auto job = jobOf({QStringLiteral("/a"), QStringLiteral("/a")});
        TaskEnds ends(job.get());
        job->start();
        QVERIFY(job->abort());
        QCOMPARE(ends.aborted.count(), 1);
        QTest::qWait(300);
        QCOMPARE(ends.finished.count(), 1);
        QCOMPARE(m_server->requests().size(), qsizetype(0));
    }

    // The manager goes before a request of the job gets to send through it: the request fails with a
    // reason instead of using the dead manager.
    void aRequestWhoseNetworkIsGoneFails_data()
    {
        QTest::addColumn<QString>("when");
        QTest::addColumn<int>("status");  // of the first answer
        QTest::addColumn<int>("hits");
        QTest::newRow("before the job starts") << "before" << 200 << 0;
        QTest::newRow("as the request starts") << "started" << 200 << 0;
        QTest::newRow("between retry rounds") << "failed" << 500 << 1;
    }
    void aRequestWhoseNetworkIsGoneFails()
    {
        QFETCH(QString, when);
        QFETCH(int, status);
        QFETCH(int, hits);
        m_server->route(QStringLiteral("/first"), Response::withStatus(status, "body"));
        DoomedNetwork network;
        auto job = makeShared<NetJob>(QStringLiteral("test job"), network.manager(), 1);
        auto [first, firstBody] = Net::Download::makeByteArray(m_server->url(QStringLiteral("/first")));
        job->addNetAction(first);
        if (when == QLatin1String("before"))
            network.destroy();
        else if (when == QLatin1String("started"))
            connect(first.get(), &Task::started, this, [&network] { network.destroy(); });
        else if (when == QLatin1String("failed"))
            connect(first.get(), &Task::failed, this, [&network] { network.destroy(); });
        TaskEnds ends(job.get());
        job->start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.failed.count(), 1);
        QCOMPARE(m_server->hits(QStringLiteral("/first")), hits);
        QVERIFY2(first->failReason().startsWith(QLatin1String("No network access for the request to")), qPrintable(first->failReason()));
    }

    void abortOfAJobThatIsNotRunning()
    {
        auto job = jobOf({QStringLiteral("/a")});
        TaskEnds ends(job.get());
        QVERIFY(job->abort());
        QCOMPARE(ends.finished.count(), 0);
        QVERIFY(job->canAbort());
    }
};

QTEST_GUILESS_MAIN(NetJobTest)
#include "tst_NetJob.moc"
