/*
 * Runs jobs made of several requests against a local HTTP server and checks how they are
 * scheduled, repeated, redirected, aborted and ended. Each test registers answers, builds a job,
 * attaches its signal watchers before start(), waits for the end and then compares the job's
 * signals with what the server counted. The helpers supply what the real classes do not offer: a
 * count of requests running at once, a network manager that can die early, a request with any HTTP
 * method, and a validator that refuses everything. Server and services are created anew for every
 * test.
 */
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
    // Requests that have emitted started but not yet finished; peak keeps the highest value this
    // ever reached.
    int running = 0;
    int peak = 0;

    // Has to be called before the job starts, or the first started signals are missed. The
    // connections capture this without a context object, so the probe must live until the watched
    // tasks have emitted their last signal.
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
    // Placement new builds the manager inside the member array instead of on the heap. The memory
    // thus stays part of this object after the manager has died, which allows it to be
    // overwritten.
    DoomedNetwork() : m_manager(new (m_storage) QNetworkAccessManager) {}
    ~DoomedNetwork() { destroy(); }
    // A copy would hold a pointer into the storage of the first object, and both would destroy the
    // same manager.
    DoomedNetwork(const DoomedNetwork&) = delete;
    DoomedNetwork& operator=(const DoomedNetwork&) = delete;

    QNetworkAccessManager* manager() const { return m_manager; }
    // May be called by a test and again by the destructor; the flag makes the second call do
    // nothing.
    void destroy()
    {
        if (!m_alive)
            return;
        m_alive = false;
        // The destructor is called by hand because the memory was not allocated by new. It also
        // clears every QPointer to the manager, so code that holds one can notice the loss. The
        // storage may be cleared only afterwards, since the destructor still needs its contents.
        m_manager->~QNetworkAccessManager();
        std::memset(static_cast<void*>(m_storage), 0, sizeof(m_storage));
    }

private:
    // A plain byte array may start at any address; alignas gives it the alignment the manager
    // needs.
    alignas(QNetworkAccessManager) unsigned char m_storage[sizeof(QNetworkAccessManager)];
    QNetworkAccessManager* m_manager;
    bool m_alive = true;
};

// Sends a body with a method of its own choosing, as the skin, cape and upload requests do.
class MethodRequest : public Net::NetRequest {
public:
    MethodRequest(QByteArray method, QByteArray body, Net::Resend resend)
        : NetRequest(resend), m_method(std::move(method)), m_body(std::move(body))
    {
    }

protected:
    // Only the creation of the reply differs; whether the request may be repeated was settled by
    // the value passed to the base class.
    QNetworkReply* getReply(QNetworkRequest& request) override { return send(request, m_method, m_body); }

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
    // The steps before this one accept everything, so the body arrives in full and the request
    // fails only at the end, despite a successful status.
    bool validate(QNetworkReply&) override { return false; }
    QString failureReason() const override { return QStringLiteral("unreadable"); }
};

}  // namespace

class NetJobTest : public QObject {
    Q_OBJECT

    NetTestServices* m_services = nullptr;
    // Made by init() and deleted by cleanup(), so neither pointer may be kept beyond one test.
    TestHttpServer* m_server = nullptr;

    // Builds a job with one in-memory download per path but does not start it. The default limit
    // of -1 leaves the number of concurrent requests to the setting. The two optional lists are
    // filled in the order of the paths, so an index into them is an index into paths.
    NetJob::Ptr jobOf(const QStringList& paths,
                      int maxConcurrent = -1,
                      QList<std::shared_ptr<QByteArray>>* bodies = nullptr,
                      QList<Net::Download::Ptr>* requests = nullptr)
    {
        auto job = makeShared<NetJob>(QStringLiteral("test job"), m_services->network(), maxConcurrent);
        for (const QString& path : paths) {
            // The body is a shared buffer that the download fills; a caller that keeps the pointer
            // can read it after the end. The requests are declared safe to repeat, which the retry
            // tests rely on.
            auto [download, body] = Net::Download::makeByteArray(m_server->url(path), Net::Resend::Safe);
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

    // The server goes before the services, the reverse of their creation. The jobs are local to
    // the test functions and are already gone.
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
            // Each path answers with its own number, so a body that ended up with the wrong
            // request would show.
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
        // The last progress signal has to report 20 of 20: argument 0 is the number done, argument
        // 1 the total.
        QCOMPARE(progress.last().at(0).toLongLong(), 20);
        QCOMPARE(progress.last().at(1).toLongLong(), 20);
        QCOMPARE(job->getStatus(), QStringLiteral("Executing 0 task(s) (20 out of 20 are done)"));
    }

    void emptyJobSucceeds()
    {
        // With nothing to wait for, no request can report its end, yet the job has to end by
        // itself and as a success.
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
        // An explicit limit wins over the setting; -1 in the next rows means that the setting
        // decides.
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
        // Holds every request open for a while so that they overlap. With immediate answers one
        // could end before the next starts, and the limit might never be reached.
        slow.delayMs = 50;
        m_server->routePrefix(QStringLiteral("/"), [slow](const TestHttpServer::Request&) { return slow; });

        QStringList paths;
        // Twelve requests are twice the largest limit in the table, so each row has enough to fill
        // its slots.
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
        // Equality checks both sides: the limit was never exceeded, and it was in fact used.
        QCOMPARE(probe.peak, expected);
        // The server may see fewer connections than the limit allows, but not more.
        QVERIFY(m_server->connectionCount() <= expected);
    }

    // The limit is on transfers: the next one starts while the file of the one before is still being
    // committed on the writer thread, and never more transfers than the limit run at once.
    void theNextTransferStartsWhileAFileIsCommitted()
    {
        m_server->routePrefix(QStringLiteral("/"), [](const TestHttpServer::Request&) { return Response::ok(QByteArray(40000, 'x')); });
        QTemporaryDir dir;
        // With a single slot, request 1 can start before request 0 has finished only if the slot
        // is given back at the end of the transfer and not at the end of the commit.
        auto job = makeShared<NetJob>(QStringLiteral("files"), m_services->network(), 1);
        QStringList events;
        for (int i = 0; i < 4; ++i) {
            auto download = Net::Download::makeFile(m_server->url(QStringLiteral("/f%1").arg(i)),
                                                    dir.filePath(QStringLiteral("f%1").arg(i)), Net::Resend::Safe);
            const QString name = QString::number(i);
            // The name is captured by value because it changes with each pass; the event list is
            // shared by reference and outlives the run.
            connect(download.get(), &Task::started, [&events, name] { events << name + QStringLiteral(" started"); });
            connect(download.get(), &Task::finished, [&events, name] { events << name + QStringLiteral(" finished"); });
            job->addNetAction(download);
        }
        TaskEnds ends(job.get());
        job->start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.succeeded.count(), 1);
        // The expected order is "0 started", then "1 started", and only later "0 finished".
        QVERIFY2(events.indexOf(QStringLiteral("1 started")) < events.indexOf(QStringLiteral("0 finished")), qPrintable(events.join(u',')));
        // One connection for four files shows at the server that the transfers ran one after
        // another.
        QCOMPARE(m_server->connectionCount(), 1);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("f%1").arg(i))).size(), 40000);
    }

    void failedRequestsAreRetriedTwice_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("attempts");
        // Three attempts are the first one and two automatic rounds. A 404 is taken as final and
        // asked for once.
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
        // Only failed requests go into the next round; the one that succeeded is not sent again.
        QCOMPARE(m_server->hits(QStringLiteral("/good")), 1);
        QCOMPARE(job->getFailedActions().size(), qsizetype(1));
        QCOMPARE(job->getFailedActions().first()->url().path(), QStringLiteral("/bad"));
        // With a single failure the job passes on that request's own reason unchanged.
        QCOMPARE(ends.reason(), job->getFailedActions().first()->failReason());
    }

    // A request is sent again (by the automatic rounds, or by the network stack under them when the
    // connection closes or resets after the body) only when its maker said that cannot do anything twice
    // at the server, and when asking again may heal; a redirect that asks for another method gets it,
    // without the body. Here a GET and a PUT are said to be safe, a POST and a PATCH (uploads) never.
    void whatTheServerReceives_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<bool>("repeatable");  // what the request's maker said
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("sent");               // requests with the body that reached /from
        QTest::addColumn<QByteArray>("redirected");  // the method that reached /target; empty: none
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QString>("reasonPart");  // of the failure; empty: not looked at
        const QList<QByteArray> methods = {"GET", "POST", "PUT", "PATCH"};
        const QString notAgain = QStringLiteral("It is not sent again on its own");
        for (const QByteArray& method : methods) {
            const char* name = method.constData();
            const bool repeatable = method == "GET" || method == "PUT";
            // A repeatable request that keeps failing is sent three times, the first time and two
            // rounds; the others once.
            const int again = repeatable ? 3 : 1;
            QTest::addRow("%s, server error", name) << method << repeatable << "502" << again << QByteArray() << false << QString();
            QTest::addRow("%s, unreadable answer", name)
                << method << repeatable << "unreadable" << again << QByteArray() << false << QString();
            QTest::addRow("%s, time-out", name) << method << repeatable << "timeout" << again << QByteArray() << false << QString();
            // Sent once even when repeatable: the answer would be too large again.
            QTest::addRow("%s, too large", name) << method << repeatable << "large" << 1 << QByteArray() << false << QString();
            // After a 303 every method goes on as a GET without a body, and the request succeeds
            // with the answer of the target.
            QTest::addRow("%s, see other", name) << method << repeatable << "303" << 1 << QByteArray("GET") << true << QString();
            // Browsers turn a POST into a GET on these two; every other method keeps itself and its body.
            for (const char* status : {"301", "302"})
                QTest::addRow("%s, %s", name, status)
                    << method << repeatable << status << 1 << (method == "POST" ? QByteArray("GET") : method) << true << QString();
            // The server has the whole body, then the connection ends without an answer: the second
            // connection would answer.
            for (const char* end : {"closed", "reset"})
                QTest::addRow("%s, %s after the body", name, end) << method << repeatable << end << (repeatable ? 2 : 1) << QByteArray()
                                                                  << repeatable << (repeatable ? QString() : notAgain);
        }
        // A query sent as a POST (a list of ids or hashes) keeps its rounds, and a PUT said to be sent
        // once is, whatever the method says.
        QTest::newRow("POST query, server error once")
            << QByteArray("POST") << true << "502 once" << 2 << QByteArray() << true << QString();
        // Declared repeatable although it is a POST, so the dropped connection leads to a second
        // request, which gets the good answer.
        QTest::newRow("POST query, closed after the body")
            << QByteArray("POST") << true << "closed" << 2 << QByteArray() << true << QString();
        QTest::newRow("PUT sent once, reset after the body")
            << QByteArray("PUT") << false << "reset" << 1 << QByteArray() << false << notAgain;
        // A redirect refused is the server's answer, the same in every round.
        QTest::newRow("GET, redirect loop") << QByteArray("GET") << true << "loop" << Net::NetRequest::kMaxRedirects + 1 << QByteArray()
                                            << false << QStringLiteral("Too many redirects");
        // The server sees one request; the redirect is refused for its scheme and not tried again.
        QTest::newRow("GET, redirect to ftp") << QByteArray("GET") << true << "ftp" << 1 << QByteArray() << false
                                              << QStringLiteral("only HTTP and HTTPS");
    }

    void whatTheServerReceives()
    {
        QFETCH(QByteArray, method);
        QFETCH(bool, repeatable);
        QFETCH(QString, answer);
        QFETCH(int, sent);
        QFETCH(QByteArray, redirected);
        QFETCH(bool, succeeds);
        QFETCH(QString, reasonPart);
        // A body this large makes a missing or doubled transmission easy to see in the byte count;
        // a GET has none.
        const QByteArray body = method == "GET" ? QByteArray() : QByteArray(94000, 'l');
        m_services->set(QStringLiteral("RequestTimeout"), 1);
        Response response = Response::ok("{}");
        if (answer == QLatin1String("502")) {
            response = Response::withStatus(502, "bad gateway");
        } else if (answer == QLatin1String("timeout")) {
            // With the time limit set to 1 above, an answer held back for 1500 ms comes too late
            // in each round.
            response.delayMs = 1500;
        } else if (answer == QLatin1String("large")) {
            // 5000 bytes against the bound of 1000 given to each kind of request below.
            response = Response::ok(QByteArray(5000, 'x'));
        } else if (answer == QLatin1String("loop")) {
            // The path redirects to itself, so the server sees the first request and one more for
            // each redirect that is followed.
            response = Response::redirect(302, "/from");
        } else if (answer == QLatin1String("ftp")) {
            response = Response::redirect(302, "ftp://127.0.0.1/from");
        } else if (answer.front().isDigit() && answer.size() == 3) {
            // Reached by 301, 302 and 303. 502 is handled above, and "502 once" is longer than
            // three characters, so it keeps the plain answer and is replaced by a sequence below.
            response = Response::redirect(answer.toInt(), "/target");
        }
        if (answer == QLatin1String("502 once")) {
            m_server->routeSequence(QStringLiteral("/from"), {Response::withStatus(502, "bad gateway"), Response::ok("{}")});
        } else if (answer == QLatin1String("closed") || answer == QLatin1String("reset")) {
            // The conditional expression below yields a reference to one of the two flags, so a
            // single assignment sets the chosen one.
            Response ended;
            (answer == QLatin1String("closed") ? ended.dropConnection : ended.resetConnection) = true;
            m_server->routeSequence(QStringLiteral("/from"), {ended, Response::ok("{}")});
        } else {
            m_server->route(QStringLiteral("/from"), response);
        }
        // Registered in all rows, also where no redirect is expected; the requests that reach it
        // are counted at the end.
        m_server->route(QStringLiteral("/target"), Response::ok("{}"));

        const QUrl url = m_server->url(QStringLiteral("/from"));
        const Net::Resend resend = repeatable ? Net::Resend::Safe : Net::Resend::Never;
        Net::NetRequest::Ptr request;
        if (method == "GET") {
            request = Net::Download::makeByteArray(url, resend, Net::NetRequest::Option::NoOptions, 1000).first;
        } else if (method == "POST") {
            request = Net::Upload::makeByteArray(url, body, resend, 1000).first;
        } else {
            // This class has no factory function, so the URL and the sink are set by hand, with
            // the same bound of 1000 as the other two branches.
            request = makeShared<MethodRequest>(method, body, resend);
            request->setUrl(url);
            request->setSink(new Net::ByteArraySink(1000));
        }
        // The answer itself stays a good "{}"; only the validator turns it into a failure.
        if (answer == QLatin1String("unreadable"))
            request->addValidator(new RefusesEveryAnswer);
        auto job = makeShared<NetJob>(QStringLiteral("test job"), m_services->network());
        job->addNetAction(request);
        TaskEnds ends(job.get());
        job->start();
        // A time-out row may need three attempts of at least a second each, one after another.
        QVERIFY(ends.wait(20000));
        QCOMPARE(ends.ends(), 1);
        QCOMPARE(ends.succeeded.count(), succeeds ? 1 : 0);
        if (!reasonPart.isEmpty())
            QVERIFY2(ends.reason().contains(reasonPart), qPrintable(ends.reason()));

        const QList<TestHttpServer::Request> first = m_server->requestsTo(QStringLiteral("/from"));
        QCOMPARE(first.size(), sent);
        qint64 bodyBytes = 0;
        for (const TestHttpServer::Request& received : first) {
            QCOMPARE(received.method, method);
            bodyBytes += received.body.size();
        }
        // Every attempt has to deliver the whole body: a PUT answered with 502 adds up to 3 *
        // 94000 = 282000 bytes, a POST to 94000, a GET to 0.
        QCOMPARE(bodyBytes, qint64(sent) * body.size());
        const QList<TestHttpServer::Request> second = m_server->requestsTo(QStringLiteral("/target"));
        QCOMPARE(second.size(), redirected.isEmpty() ? 0 : 1);
        // Rows without a redirect end here; first() below needs a list that is not empty.
        if (redirected.isEmpty())
            return;
        QCOMPARE(second.first().method, redirected);
        // A request that keeps its method repeats its full body at the target; one that became a
        // GET arrives empty.
        QCOMPARE(second.first().body.size(), redirected == "GET" ? 0 : body.size());
        // The header describes a body that is no longer there, so it has to go along with it.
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
        // The buffer must hold the second answer alone, with nothing left of the failed round.
        QCOMPARE(*bodies.first(), QByteArray("second time"));
    }

    void severalFailuresCollectTheirReasons()
    {
        // A 404 is not repeated, so both requests fail in the first round and the job has two
        // reasons to combine under one heading.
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
        // The server stops after 10 of 1000 bytes, so the requests are surely still running when
        // the abort comes.
        stalled.stallAfter = 10;
        m_server->routePrefix(QStringLiteral("/"), [stalled](const TestHttpServer::Request&) { return stalled; });
        // Two slots for three paths: the third request is waiting at the abort and must not move
        // up into a freed slot. The count of two at the end checks this.
        auto job = jobOf({QStringLiteral("/1"), QStringLiteral("/2"), QStringLiteral("/3")}, 2);
        TaskEnds ends(job.get());
        QSignalSpy seen(m_server, &TestHttpServer::requestReceived);
        job->start();
        // wait() returns after a signal, which may be the first of two, hence the loop. Only then
        // are both requests known to have reached the server.
        while (seen.count() < 2)
            QVERIFY(seen.wait());
        QVERIFY(job->abort());
        // Checked without going back to the event loop: the signals have to be emitted within
        // abort() itself.
        QCOMPARE(ends.aborted.count(), 1);
        QCOMPARE(ends.finished.count(), 1);
        QCOMPARE(job->getState(), Task::State::AbortedByUser);
        // Gives late signals or an already queued start time to show up; the counts after it must
        // not have changed.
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
        // The step signal is the hook for the moment after the request has failed and before the
        // next round. The abort thus comes from inside a signal handler of the job, and the flag
        // keeps it to a single call.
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
        // One hit means that the two rounds a 500 would otherwise get did not take place.
        QCOMPARE(m_server->hits(QStringLiteral("/bad")), 1);
    }

    void abortBeforeAnyRequestStarted()
    {
        m_server->route(QStringLiteral("/a"), Response::ok("a"));
        auto job = jobOf({QStringLiteral("/a"), QStringLiteral("/a")});
        TaskEnds ends(job.get());
        job->start();
        // The event loop has not run since start(), so nothing has gone out yet; the zero at the
        // end shows that nothing goes out later either.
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
        // The first attempt is answered with 500 and counts as the single hit. The manager dies in
        // the handler of that failure, and the next round finds none.
        QTest::newRow("between retry rounds") << "failed" << 500 << 1;
    }
    void aRequestWhoseNetworkIsGoneFails()
    {
        QFETCH(QString, when);
        QFETCH(int, status);
        QFETCH(int, hits);
        m_server->route(QStringLiteral("/first"), Response::withStatus(status, "body"));
        // Declared before the job, so it is destroyed after it; at the end of the test the job
        // never outlives the storage it points into.
        DoomedNetwork network;
        auto job = makeShared<NetJob>(QStringLiteral("test job"), network.manager(), 1);
        auto [first, firstBody] = Net::Download::makeByteArray(m_server->url(QStringLiteral("/first")), Net::Resend::Safe);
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
        // In the last row this replaces the reason of the first attempt, the server's 500: the
        // reason belongs to the latest round.
        QVERIFY2(first->failReason().startsWith(QLatin1String("No network access for the request to")), qPrintable(first->failReason()));
    }

    void abortOfAJobThatIsNotRunning()
    {
        auto job = jobOf({QStringLiteral("/a")});
        TaskEnds ends(job.get());
        // Aborting a job that was never started reports success but emits no signal, and the job
        // can still be aborted later.
        QVERIFY(job->abort());
        QCOMPARE(ends.finished.count(), 0);
        QVERIFY(job->canAbort());
    }
};

// The tests need an event loop for sockets and signals but no display. The moc output follows
// because the test class is declared in this source file.
QTEST_GUILESS_MAIN(NetJobTest)
#include "tst_NetJob.moc"
