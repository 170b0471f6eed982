/*
 * Runs sign-ins and refreshes end to end against a fake identity server, from the first request to
 * the tokens, profile and state kept in the account. A slot sets fields on the server to choose
 * its answers, starts a flow, waits through Ends for its one ending, then checks the account, the
 * server's hit counts and the log. Hit counts matter as much as results, since they show which
 * requests were left out. Flow and browser share the test's event loop, so a wait has to keep that
 * loop turning.
 */
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <limits>

#include <unistd.h>

#include "AccountList.h"
#include "AccountsTestServices.h"
#include "FakeIdentityServer.h"
#include "FileSystem.h"
#include "MessageCapture.h"
#include "MinecraftAccount.h"
#include "NetJob.h"
#include "ShownToolTip.h"
#include "TestLogging.h"
#include "steps/CustomSkinServerStep.h"

// Lets the state travel inside a QVariant; customSkinServerStep() reads it from a recorded signal
// with value<AccountTaskState>().
Q_DECLARE_METATYPE(AccountTaskState)

namespace {

// A 64x64 skin in which just the face is coloured, the pixels 8 to 15 in both directions; the rest
// is transparent. Another colour gives other bytes, so a test can tell which picture an account
// holds.
QByteArray makePng(QColor face)
{
    QImage skin(64, 64, QImage::Format_ARGB32);
    skin.fill(Qt::transparent);
    for (int y = 8; y < 16; ++y)
        for (int x = 8; x < 16; ++x)
            skin.setPixelColor(x, y, face);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    skin.save(&buffer, "PNG");
    return png;
}

// How a task ended; it must end exactly once.
struct Ends {
    // Has to be constructed before the task starts, as a spy does not hear signals sent earlier.
    explicit Ends(Task* task) : succeeded(task, &Task::succeeded), failed(task, &Task::failed), aborted(task, &Task::aborted) {}
    // Returns at the first ending. The result is true for exactly one signal of the three kinds
    // together; a timeout (0) and a task that both fails and succeeds (2) give false. Check
    // count() again later to catch an ending that comes after this returned.
    bool wait(int timeoutMs = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        // qWait() runs the event loop in slices of 5 ms, without which neither network answers nor
        // timers would get through.
        while (count() == 0 && timer.elapsed() < timeoutMs)
            QTest::qWait(5);
        return count() == 1;
    }
    int count() const { return int(succeeded.count() + failed.count() + aborted.count()); }
    // Empty unless the task failed, so it can be given to QVERIFY2 whatever the ending was.
    QString reason() const { return failed.isEmpty() ? QString() : failed.first().first().toString(); }
    QSignalSpy succeeded;
    QSignalSpy failed;
    QSignalSpy aborted;
};

// What the process holds in memory now, from the kernel's count of resident pages.
qint64 residentBytes()
{
    // Where this cannot be read the result is 0 before and after alike, so the growth computed
    // from two readings is 0.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field counts resident pages: 2500 pages of 4096 bytes are 10240000 bytes.
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

}  // namespace

class AuthFlowTest : public QObject {
    Q_OBJECT

private:
    // This and the two members below are made anew by init() and released by cleanup(), so changed
    // routes, counts and log lines do not carry over to the next slot or row.
    std::unique_ptr<AccountsTestServices> m_services;
    std::unique_ptr<FakeIdentityServer> m_server;
    std::unique_ptr<MessageCapture> m_log;
    // Drawn once in initTestCase() and given to each new server. Comparing an account's picture
    // with it shows that the bytes arrived unchanged.
    QByteArray m_skin;

    // The test is the user's browser: it opens the sign-in page, which sends it on to the launcher's
    // loopback address.
    QNetworkReply* openInBrowser(QNetworkAccessManager& browser, const QUrl& url)
    {
        QNetworkRequest request(url);
        // Lets the browser follow the sign-in page's redirect to the loopback address by itself.
        // The reply belongs to the caller, who releases it with deleteLater().
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        return browser.get(request);
    }

    // No secret the services handed out may show in the log or in an address the launcher asked for.
    void checkNoSecretLeaked()
    {
        // Read at the end of a slot, so that tokens handed out during the sign-in are covered.
        const QStringList secrets = m_server->secrets();
        // With an empty list the loops below would check nothing and pass. A failed check returns
        // from this helper, not from the slot, though the slot still counts as failed.
        QVERIFY(!secrets.isEmpty());
        for (const auto& message : m_log->messages())
            for (const QString& secret : secrets)
                QVERIFY2(!message.text.contains(secret), qPrintable(message.text));
        // Addresses are decoded first, or a secret with escaped characters would slip by: "a/b" is
        // written a%2Fb in a target.
        for (const auto& request : m_server->http().requests())
            for (const QString& secret : secrets)
                QVERIFY2(!QUrl::fromPercentEncoding(request.target).contains(secret), request.target.constData());
    }

    // Signs in by device code, as that needs no browser. Returns null on failure, so callers check
    // the pointer first. Fields set on the server beforehand, such as profileMissing, apply here
    // as well, and the requests made count towards the hits.
    MinecraftAccountPtr signedInAccount()
    {
        // No waiting polls, so the sign-in costs one request to the token endpoint.
        m_server->pendingPolls = 0;
        auto account = makeShared<MinecraftAccount>();
        AuthFlow flow(account->accountData(), AuthFlow::Action::DeviceCode);
        Ends ends(&flow);
        flow.start();
        if (!ends.wait() || !flow.wasSuccessful())
            return nullptr;
        return account;
    }

    // Browser codes, device polls and refreshes all go to this one path, so its hit count covers
    // the three together.
    QString tokenPath() const { return QStringLiteral("/msa/consumers/oauth2/v2.0/token"); }

private Q_SLOTS:
    void initTestCase()
    {
        TestLogging::enableDebugOutput();
        m_skin = makePng(Qt::green);
    }

    void init()
    {
        m_services = std::make_unique<AccountsTestServices>();
        m_server = std::make_unique<FakeIdentityServer>();
        // When a check in init() fails, Qt Test skips the slot, so none runs without a server.
        QVERIFY(m_server->start());
        m_server->skinPng = m_skin;
        // After start(), since the services are to reach the running server.
        m_services->pointAt(*m_server);
        // Begins last, so the log holds what the slot causes and not the set-up.
        m_log = std::make_unique<MessageCapture>();
    }

    void cleanup()
    {
        // Taken down in the reverse order of init().
        m_log.reset();
        m_server.reset();
        m_services.reset();
    }

    // The full path through the browser: the flow announces an address, the test opens it, the
    // page redirects to the loopback address with a code, and the flow turns that code into
    // tokens, a profile and a skin.
    void browserSignIn()
    {
        auto account = makeShared<MinecraftAccount>();
        QSignalSpy activity(account.get(), &MinecraftAccount::activityChanged);
        auto flow = account->login();
        // login() records the flow as the account's current task at once, but leaves it to the
        // caller to start it. That allows the spies to be attached first.
        QCOMPARE(account->currentTask(), flow);
        QCOMPARE(activity.count(), 1);
        QVERIFY(flow->getState() == Task::State::Inactive);

        QSignalSpy browserAsked(flow.get(), &AuthFlow::authorizeWithBrowser);
        Ends ends(flow.get());
        flow->start();
        QTRY_COMPARE(browserAsked.count(), 1);

        const QUrl url = browserAsked.first().first().toUrl();
        const QUrlQuery query(url);
        // The address carries a hash of a secret (PKCE), and the secret itself goes with the token
        // request. Someone who sees the address or the code alone cannot redeem the code.
        QCOMPARE(query.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
        QCOMPARE(query.queryItemValue(QStringLiteral("prompt")), QStringLiteral("select_account"));
        // The state ties the browser's answer to this attempt, so it must be long enough not to be
        // guessed.
        QVERIFY(query.queryItemValue(QStringLiteral("state")).size() >= 16);
        // The address sits percent-encoded inside the query, with http%3A%2F%2F in front; without
        // full decoding it would not parse as a URL with a host.
        const QUrl redirect(query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
        QCOMPARE(redirect.host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(redirect.scheme(), QStringLiteral("http"));

        QNetworkAccessManager browser;
        QNetworkReply* page = openInBrowser(browser, url);
        // The flow and the page end independently, so both are waited for before the page is read.
        QVERIFY(ends.wait());
        QTRY_VERIFY(page->isFinished());
        QCOMPARE(page->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QVERIFY(page->readAll().contains("close this page"));
        page->deleteLater();

        QVERIFY2(flow->wasSuccessful(), qPrintable(ends.reason()));
        // The account lets go of the task itself when the flow ends. That is the second activity
        // signal; the first came from login().
        QVERIFY(!account->currentTask());
        QCOMPARE(activity.count(), 2);
        const AccountData* data = account->accountData();
        QCOMPARE(data->msaClientID, m_server->clientId);
        QCOMPARE(data->msaToken.refreshToken, m_server->currentRefreshToken);
        QCOMPARE(account->accessToken(), m_server->lastGameToken);
        QCOMPARE(account->profileId(), m_server->profileId);
        QCOMPARE(account->profileName(), m_server->profileName);
        QCOMPARE(account->profile().skin.variant, QStringLiteral("SLIM"));
        // The bytes as served, not a picture encoded anew.
        QCOMPARE(account->profile().skin.data, m_skin);
        QCOMPARE(account->profile().capes.size(), 2);
        QCOMPARE(account->currentCapeId(), QStringLiteral("cape-a"));
        QVERIFY(data->entitlement.ownsMinecraft);
        QCOMPARE(account->accountState(), AccountState::Online);
        QVERIFY(!account->getFace(24, 24).isNull());
        checkNoSecretLeaked();
    }

    // An answer with a state that is not this attempt's reaches the right address. It must neither
    // end the flow nor cause a token request, and the real answer afterwards must still work.
    void browserReplyOfAnotherAttemptIsIgnored()
    {
        auto account = makeShared<MinecraftAccount>();
        auto flow = account->login();
        QSignalSpy browserAsked(flow.get(), &AuthFlow::authorizeWithBrowser);
        Ends ends(flow.get());
        flow->start();
        QTRY_COMPARE(browserAsked.count(), 1);
        const QUrl url = browserAsked.first().first().toUrl();
        QUrl forged(QUrlQuery(url).queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
        forged.setQuery(QStringLiteral("code=forged&state=guessed"));

        QNetworkAccessManager browser;
        QNetworkReply* forgedReply = browser.get(QNetworkRequest(forged));
        QTRY_VERIFY(forgedReply->isFinished());
        forgedReply->deleteLater();
        // Gives a wrong exchange the time to show itself; without the pause, zero hits could just
        // mean that nothing had run yet.
        QTest::qWait(50);
        QVERIFY(flow->isRunning());
        QCOMPARE(m_server->http().hits(tokenPath()), 0);

        QNetworkReply* page = openInBrowser(browser, url);
        QVERIFY(ends.wait());
        QVERIFY2(flow->wasSuccessful(), qPrintable(ends.reason()));
        QTRY_VERIFY(page->isFinished());
        page->deleteLater();
        // One exchange in total, that of the real code.
        QCOMPARE(m_server->http().hits(tokenPath()), 1);
    }

    // The browser hears what became of its answer once the sign-in has judged it: one the sign-in
    // does not take gets a page that says so, never the signed-in page, while the sign-in waits on
    // for the real answer or ends with the refusal it carries.
    void browserIsToldWhatBecameOfItsAnswer_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("waitsOn");
        QTest::addColumn<QString>("shown");
        QTest::newRow("another attempt's state") << "code=forged&state=guessed" << true << "not waiting for this answer";
        QTest::newRow("no state") << "code=forged" << true << "not waiting for this answer";
        // %1 is replaced by the attempt's real state. This row and the next are therefore turned
        // down for the code alone.
        QTest::newRow("no code") << "state=%1" << true << "no sign-in code";
        QTest::newRow("an empty code") << "code=&state=%1" << true << "no sign-in code";
        // The description decodes to "The user said <no>". The page has to show it escaped, as
        // &lt;no&gt;, while the flow's reason keeps the plain text.
        QTest::newRow("refused") << "error=access_denied&error_description=The%20user%20said%20%3Cno%3E&state=%1" << false
                                 << "The user said &lt;no&gt;";
    }
    void browserIsToldWhatBecameOfItsAnswer()
    {
        QFETCH(QString, query);
        QFETCH(bool, waitsOn);
        QFETCH(QString, shown);
        auto account = makeShared<MinecraftAccount>();
        auto flow = account->login();
        QSignalSpy browserAsked(flow.get(), &AuthFlow::authorizeWithBrowser);
        Ends ends(flow.get());
        flow->start();
        QTRY_COMPARE(browserAsked.count(), 1);
        const QUrl url = browserAsked.first().first().toUrl();
        const QUrlQuery asked(url);
        QUrl reply(asked.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
        // arg() fills the marker with the lowest number, which is %1. The %20 and %3C of the
        // refused row are left as they are, and a query without a marker comes back unchanged.
        reply.setQuery(query.arg(asked.queryItemValue(QStringLiteral("state"))));

        QNetworkAccessManager browser;
        QNetworkReply* page = browser.get(QNetworkRequest(reply));
        QTRY_VERIFY(page->isFinished());
        const QByteArray body = page->readAll();
        page->deleteLater();
        QCOMPARE(page->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 400);
        QVERIFY2(!body.contains("signed in"), body.constData());
        QVERIFY2(body.contains(shown.toUtf8()), body.constData());
        // A refusal with the right state is a real answer: it ends the flow, and without a code
        // there is nothing to send to the token endpoint.
        if (!waitsOn) {
            QVERIFY(ends.wait());
            QVERIFY(!flow->wasSuccessful());
            QVERIFY2(ends.reason().contains(QStringLiteral("The user said <no>")), qPrintable(ends.reason()));
            QCOMPARE(m_server->http().hits(tokenPath()), 0);
            return;
        }
        // The same pause as in browserReplyOfAnotherAttemptIsIgnored(), so that zero hits mean
        // something.
        QTest::qWait(50);
        QVERIFY(flow->isRunning());
        QCOMPARE(m_server->http().hits(tokenPath()), 0);

        // The listener must have stayed open after turning the first answer away; the real one
        // arrives at the same address.
        QNetworkReply* real = openInBrowser(browser, url);
        QVERIFY(ends.wait());
        QVERIFY2(flow->wasSuccessful(), qPrintable(ends.reason()));
        QTRY_VERIFY(real->isFinished());
        QCOMPARE(real->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QVERIFY(real->readAll().contains("You are signed in"));
        real->deleteLater();
    }

    // The browser's page tells what became of the code once the token exchange has ended: signed in
    // only when Microsoft gave the tokens, else why not; the connection waits for that.
    void browserPageWaitsForTheTokenExchange_data()
    {
        QTest::addColumn<QString>("exchange");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown");
        QTest::newRow("tokens given") << "good" << 200 << "You are signed in";
        QTest::newRow("code refused") << "wrong code" << 400 << "Microsoft did not accept the sign-in";
        // The page names the status the service answered with, so the body has to contain 500.
        QTest::newRow("service down") << "down" << 400 << "500";
    }
    void browserPageWaitsForTheTokenExchange()
    {
        QFETCH(QString, exchange);
        QFETCH(int, status);
        QFETCH(QString, shown);
        // Affects the third row alone; the other two get a working endpoint.
        m_server->tokenEndpointBroken = exchange == QLatin1String("down");
        auto account = makeShared<MinecraftAccount>();
        auto flow = account->login();
        QSignalSpy browserAsked(flow.get(), &AuthFlow::authorizeWithBrowser);
        Ends ends(flow.get());
        flow->start();
        QTRY_COMPARE(browserAsked.count(), 1);

        // The sign-in page sends the browser back with the code; the refused row changes the code.
        QNetworkAccessManager browser;
        QNetworkRequest signInPage(browserAsked.first().first().toUrl());
        // Stops at the redirect instead of following it, so that the test can change the code
        // before the browser goes on.
        signInPage.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* authorize = browser.get(signInPage);
        QTRY_VERIFY(authorize->isFinished());
        // A Location header may be relative; resolved() completes it against the page's address
        // and leaves an absolute one alone.
        QUrl back = authorize->url().resolved(QUrl::fromEncoded(authorize->rawHeader("Location")));
        authorize->deleteLater();
        QUrlQuery backQuery(back);
        QVERIFY(backQuery.hasQueryItem(QStringLiteral("code")));
        // Just the code is exchanged and the state stays right. The flow thus accepts the answer,
        // and the refusal comes from the token endpoint.
        if (exchange == QLatin1String("wrong code")) {
            backQuery.removeQueryItem(QStringLiteral("code"));
            backQuery.addQueryItem(QStringLiteral("code"), QStringLiteral("not-the-code"));
            back.setQuery(backQuery);
        }
        QNetworkReply* page = browser.get(QNetworkRequest(back));
        QTRY_VERIFY(page->isFinished());
        const QByteArray body = page->readAll();
        page->deleteLater();
        // By the time the page came the exchange had been made and answered.
        QCOMPARE(m_server->http().hits(tokenPath()), 1);
        QCOMPARE(page->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
        QVERIFY2(body.contains(shown.toUtf8()), body.constData());
        if (status != 200)
            QVERIFY2(!body.contains("signed in"), body.constData());
        QVERIFY(ends.wait());
        // The flow's ending and the page must tell the same story: success exactly where the page
        // came with status 200.
        QCOMPARE(flow->wasSuccessful(), status == 200);
    }

    // Anyone on this machine can reach the loopback address: a peer whose request line never ends
    // is cut off after a request's worth, holding no more memory than that, and the browser's
    // answer still completes the sign-in.
    void loopbackPeerThatNeverEndsItsRequestIsCutOff()
    {
        auto account = makeShared<MinecraftAccount>();
        auto flow = account->login();
        QSignalSpy browserAsked(flow.get(), &AuthFlow::authorizeWithBrowser);
        Ends ends(flow.get());
        flow->start();
        QTRY_COMPARE(browserAsked.count(), 1);
        const QUrl url = browserAsked.first().first().toUrl();
        const QUrl redirect(QUrlQuery(url).queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));

        QTcpSocket flood;
        flood.connectToHost(QHostAddress::LocalHost, quint16(redirect.port()));
        QVERIFY(flood.waitForConnected(5000));
        const qint64 residentBefore = residentBytes();
        // A request line without an end: no line break follows, so the receiver cannot find where
        // the request stops.
        flood.write("GET /");
        const QByteArray letters(64 * 1024, 'a');
        // Together with the 30 seconds below this ends the loop even if the connection is not cut.
        constexpr qint64 FloodLimit = 256LL * 1024 * 1024;
        qint64 sent = 0;
        QElapsedTimer flooding;
        flooding.start();
        while (flood.state() == QAbstractSocket::ConnectedState && sent < FloodLimit && flooding.elapsed() < 30000) {
            // QTcpSocket buffers writes without a bound of its own. Sender and receiver are the
            // same process, so an unchecked buffer here would count as growth and hide what the
            // listener holds. Staying near 1 MiB keeps the measurement useful.
            if (flood.bytesToWrite() < 1024 * 1024) {
                flood.write(letters);
                sent += letters.size();
            }
            // Both ends need the event loop: the socket to send, the listener to read and to
            // close.
            QCoreApplication::processEvents();
        }
        const qint64 grown = residentBytes() - residentBefore;
        // Tells a cut connection from a loop that ran into its size or time limit.
        QVERIFY2(flood.state() != QAbstractSocket::ConnectedState, qPrintable(QStringLiteral("%1 bytes sent").arg(sent)));
        // What the system's buffers take before the close is seen; far less than the flood.
        QVERIFY2(sent < 64LL * 1024 * 1024, qPrintable(QStringLiteral("%1 bytes sent").arg(sent)));
        // The sum leaves room for the sender's 1 MiB and ordinary noise, but not for a listener
        // that stores tens of megabytes.
        QVERIFY2(grown < 32LL * 1024 * 1024, qPrintable(QStringLiteral("grew by %1 bytes").arg(grown)));
        QVERIFY(flow->isRunning());

        QNetworkAccessManager browser;
        QNetworkReply* page = openInBrowser(browser, url);
        QVERIFY(ends.wait());
        QVERIFY2(flow->wasSuccessful(), qPrintable(ends.reason()));
        QTRY_VERIFY(page->isFinished());
        QCOMPARE(page->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QVERIFY(page->readAll().contains("close this page"));
        page->deleteLater();
    }

    // The user needs a while to confirm: two polls are answered as pending and the third brings
    // the tokens, hence three hits on the token endpoint.
    void deviceCode()
    {
        m_server->pendingPolls = 2;
        auto account = makeShared<MinecraftAccount>();
        AuthFlow flow(account->accountData(), AuthFlow::Action::DeviceCode);
        // Carries the page to open, the code to type there and the lifetime in seconds, in that
        // order.
        QSignalSpy codeShown(&flow, &AuthFlow::authorizeWithBrowserWithExtra);
        QSignalSpy statuses(&flow, &Task::status);
        Ends ends(&flow);
        flow.start();
        QVERIFY(ends.wait());
        QVERIFY2(flow.wasSuccessful(), qPrintable(ends.reason()));
        QCOMPARE(codeShown.count(), 1);
        QCOMPARE(codeShown.first().at(0).toString(), QStringLiteral("https://www.microsoft.com/link"));
        QCOMPARE(codeShown.first().at(1).toString(), QStringLiteral("ABCD-EFGH"));
        QCOMPARE(codeShown.first().at(2).toInt(), 900);
        QCOMPARE(m_server->http().hits(tokenPath()), 3);
        QCOMPARE(account->accessToken(), m_server->lastGameToken);
        QVERIFY(statuses.count() >= 7);
        QCOMPARE(flow.getStatus(), QStringLiteral("Finished"));
        checkNoSecretLeaked();
        // Waiting for the user is no fault: the pending polls leave nothing above debug in the log.
        for (const auto& message : m_log->messages())
            QVERIFY2(message.type == QtDebugMsg || message.type == QtInfoMsg, qPrintable(message.text));
    }

    // The answer's numbers are bounded to what the step can hold: the lifetime shown stays the
    // server's as far as an int goes, and a wait between polls too long for the timer is its longest.
    void deviceCodeNumbersFromOutside_data()
    {
        QTest::addColumn<double>("expiresIn");
        QTest::addColumn<double>("interval");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("polls");  // within the test's wait
        // Converting a double outside the range of int is undefined in C++, so the value has to be
        // bounded before the conversion. The largest int is what should be shown.
        QTest::newRow("lifetime past any integer") << 1e300 << 0.0 << std::numeric_limits<int>::max() << true;
        QTest::newRow("lifetime below any integer") << -1e300 << 0.0 << std::numeric_limits<int>::min() << true;
        // 3000000 seconds are 3000000000 ms, more than the 2147483647 an int of milliseconds can
        // hold. The lifetime is ordinary here, so the row tests the interval alone.
        QTest::newRow("wait past the timer") << 900.0 << 3000000.0 << 900 << false;
        QTest::newRow("wait past any integer") << 900.0 << 1e300 << 900 << false;
    }

    void deviceCodeNumbersFromOutside()
    {
        QFETCH(double, expiresIn);
        QFETCH(double, interval);
        QFETCH(int, shown);
        QFETCH(bool, polls);
        m_server->pendingPolls = 0;
        m_server->deviceExpiresIn = expiresIn;
        m_server->deviceInterval = interval;
        auto account = makeShared<MinecraftAccount>();
        AuthFlow flow(account->accountData(), AuthFlow::Action::DeviceCode);
        QSignalSpy codeShown(&flow, &AuthFlow::authorizeWithBrowserWithExtra);
        Ends ends(&flow);
        flow.start();
        QTRY_COMPARE(codeShown.count(), 1);
        QCOMPARE(codeShown.first().at(2).toInt(), shown);
        // These rows have an interval of 0, so the poll follows at once and the sign-in completes.
        if (polls) {
            QVERIFY(ends.wait());
            QVERIFY2(flow.wasSuccessful(), qPrintable(ends.reason()));
            return;
        }
        // A wait that had wrapped round to a small or negative number would poll at once. No hit
        // after 300 ms shows that it stayed long.
        QTest::qWait(300);
        QCOMPARE(m_server->http().hits(tokenPath()), 0);
        // The flow is still waiting and would not end within the test, so it is aborted, which
        // must be reported once.
        QVERIFY(flow.abort());
        QCOMPARE(ends.aborted.count(), 1);
    }

    // A refusal by the user is final: the flow fails with a plain sentence and the account counts
    // as expired. Compare deviceCodeAbort(), which leaves the account's state alone.
    void deviceCodeDeclined()
    {
        m_server->pendingPolls = 0;
        m_server->declineDevice = true;
        auto account = makeShared<MinecraftAccount>();
        AuthFlow flow(account->accountData(), AuthFlow::Action::DeviceCode);
        Ends ends(&flow);
        flow.start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.failed.count(), 1);
        QCOMPARE(ends.reason(), QStringLiteral("The sign-in was declined."));
        QCOMPARE(account->accountState(), AccountState::Expired);
    }

    void deviceCodeAbort()
    {
        // More pending answers than the test can use up, so the abort is what ends the flow.
        m_server->pendingPolls = 1000000;
        auto account = makeShared<MinecraftAccount>();
        AuthFlow flow(account->accountData(), AuthFlow::Action::DeviceCode);
        QSignalSpy codeShown(&flow, &AuthFlow::authorizeWithBrowserWithExtra);
        Ends ends(&flow);
        flow.start();
        QTRY_COMPARE(codeShown.count(), 1);
        // Waits until polling is under way, so that the abort lands between polls and not before
        // the first.
        QTRY_VERIFY(m_server->http().hits(tokenPath()) >= 2);
        QVERIFY(flow.abort());
        QCOMPARE(ends.aborted.count(), 1);
        const int polls = m_server->http().hits(tokenPath());
        QTest::qWait(100);
        // The one extra hit allows for a request already sent when abort() was called.
        QVERIFY(m_server->http().hits(tokenPath()) <= polls + 1);
        // Asked again after the pause, so a late answer that ended the flow a second time would be
        // seen.
        QCOMPARE(ends.count(), 1);
        QCOMPARE(account->accountState(), AccountState::Unchecked);
    }

    // Two flows work on the same account data, one by browser and one by device code. Nobody
    // answers the browser; when the device sign-in succeeds, the other flow must end as successful
    // too.
    void bothSignInsEndTogether()
    {
        m_server->pendingPolls = 1;
        auto account = makeShared<MinecraftAccount>();
        auto browserFlow = account->login();
        // Made directly on the data, so the account's current task remains the browser flow. That
        // the account is free at the end therefore shows that the browser flow ended.
        AuthFlow deviceFlow(account->accountData(), AuthFlow::Action::DeviceCode);
        Ends browserEnds(browserFlow.get());
        Ends deviceEnds(&deviceFlow);
        browserFlow->start();
        deviceFlow.start();
        QVERIFY(deviceEnds.wait());
        QVERIFY(deviceFlow.wasSuccessful());
        // The browser sign-in no longer waits, and the account is free again.
        QCOMPARE(browserEnds.succeeded.count(), 1);
        QVERIFY(!account->currentTask());
        QCOMPARE(account->accountState(), AccountState::Online);
    }

    void refresh()
    {
        auto account = signedInAccount();
        QVERIFY(account);
        const QString oldGameToken = account->accessToken();
        // Drops the sign-in's requests, so that the counts below belong to the refresh.
        m_server->http().clearRequests();

        auto flow = account->refresh();
        // Asking again while a refresh is pending gives the same flow. Two of them would each
        // present the same refresh token, which the server replaces with each use.
        QCOMPARE(account->refresh(), flow);
        Ends ends(flow.get());
        flow->start();
        QVERIFY(ends.wait());
        QVERIFY2(flow->wasSuccessful(), qPrintable(ends.reason()));
        QCOMPARE(m_server->http().hits(tokenPath()), 1);
        // The game token must be a new one, and equal to the last one the server gave out.
        QVERIFY(account->accessToken() != oldGameToken);
        QCOMPARE(account->accessToken(), m_server->lastGameToken);
        // The token endpoint hands out a new refresh token each time; the account keeps the new one.
        QCOMPARE(account->accountData()->msaToken.refreshToken, m_server->currentRefreshToken);
        // The picture of an unchanged skin is not fetched again.
        QCOMPARE(m_server->http().hits(QStringLiteral("/textures/skin.png")), 0);
        checkNoSecretLeaked();
    }

    // The service answers but no longer takes the refresh token. Trying again would not help, so
    // the account becomes expired, the reason asks for a new sign-in, and the name shown gets a
    // warning sign.
    void refreshRefused()
    {
        auto account = signedInAccount();
        QVERIFY(account);
        m_server->revokeRefreshTokens();
        auto flow = account->refresh();
        Ends ends(flow.get());
        flow->start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.failed.count(), 1);
        QVERIFY(ends.reason().contains(QStringLiteral("sign in again")));
        QCOMPARE(account->accountState(), AccountState::Expired);
        QVERIFY(account->displayName().startsWith(QStringLiteral("⚠ ")));
    }

    void xboxErrorCodes_data()
    {
        // The codes do not fit into a 32-bit int: 2148916233 is above 2147483647. The type has to
        // stay 64 bits wide from the server's answer to the message.
        QTest::addColumn<qint64>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("no Xbox profile") << qint64(2148916233) << "does not have an Xbox profile";
        QTest::newRow("country") << qint64(2148916235) << "not available in your country";
        QTest::newRow("adult verification") << qint64(2148916236) << "adult verification";
        QTest::newRow("adult verification too") << qint64(2148916237) << "adult verification";
        QTest::newRow("child") << qint64(2148916238) << "Microsoft family";
        // A code without a text of its own still shows its number, so the user has something to
        // look up.
        QTest::newRow("unknown") << qint64(2148916239) << "error 2148916239";
    }
    void xboxErrorCodes()
    {
        QFETCH(qint64, code);
        QFETCH(QString, text);
        m_server->xstsError = code;
        m_server->pendingPolls = 0;
        auto account = makeShared<MinecraftAccount>();
        AuthFlow flow(account->accountData(), AuthFlow::Action::DeviceCode);
        Ends ends(&flow);
        flow.start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.failed.count(), 1);
        QVERIFY2(ends.reason().contains(text), qPrintable(ends.reason()));
        QCOMPARE(flow.taskState(), AccountTaskState::FailedHard);
        // The flow stops at the failed step; the game's login must not be tried without what that
        // step was to deliver.
        QCOMPARE(m_server->http().hits(QStringLiteral("/mc/authentication/login_with_xbox")), 0);
    }

    // Owning the game and having created a profile are separate things. Without a profile the
    // sign-in still succeeds and gives a token, the id stays empty, and the name is the
    // placeholder.
    void accountWithoutProfile()
    {
        m_server->profileMissing = true;
        auto account = signedInAccount();
        QVERIFY(account);
        QVERIFY(account->profileId().isEmpty());
        QCOMPARE(account->profileName(), QStringLiteral("No Minecraft profile"));
        QVERIFY(account->accountData()->entitlement.ownsMinecraft);
        QVERIFY(!account->accessToken().isEmpty());
        QCOMPARE(account->accountState(), AccountState::Online);
    }

    void accountThatDoesNotOwnTheGame()
    {
        // A subscription may list no entitlement and still have its profile: it plays.
        m_server->ownsGame = false;
        auto account = signedInAccount();
        QVERIFY(account);
        QVERIFY(!account->accountData()->entitlement.ownsMinecraft);
        QCOMPARE(account->accountState(), AccountState::Online);
        QVERIFY(!account->needsAttention());

        // Without the game and without a profile it is signed in, and says why it cannot play.
        m_server->profileMissing = true;
        auto without = signedInAccount();
        QVERIFY(without);
        // The sign-in itself succeeded, and there is a token, but the state says why playing is
        // not possible. The account asks for attention yet is not refreshed by itself, since a
        // refresh alone would not change who owns the game.
        QCOMPARE(without->accountState(), AccountState::NotOwned);
        QCOMPARE(without->stateText(), QStringLiteral("Does not own the game"));
        QVERIFY2(without->lastError().contains(QStringLiteral("does not own Minecraft")), qPrintable(without->lastError()));
        QVERIFY(without->needsAttention());
        QVERIFY(!without->shouldRefresh());
        QVERIFY(!without->accessToken().isEmpty());
        AccountList list(nullptr);
        list.addAccount(without);
        // The list shows the same state text and gives the reason as the tool tip.
        const QModelIndex status = list.index(0, AccountList::StatusColumn);
        QCOMPARE(list.data(status, Qt::DisplayRole).toString(), QStringLiteral("Does not own the game"));
        QCOMPARE(list.data(status, Qt::ToolTipRole).toString(), without->lastError());

        // Once it owns the game, the next sign-in says so.
        m_server->ownsGame = true;
        auto refresh = without->refresh();
        // An explicit refresh works even though shouldRefresh() said no. It reads the ownership
        // again, sets the state to online and clears the old error.
        Ends ends(refresh.get());
        refresh->start();
        QVERIFY(ends.wait());
        QVERIFY(refresh->wasSuccessful());
        QCOMPARE(without->accountState(), AccountState::Online);
        QVERIFY(without->lastError().isEmpty());
    }

    // A refresh can be one task among others in a job. The job starts the flow, so it is not
    // started by hand, and the account must be free again once the job is done.
    void refreshQueuedInANetworkJob()
    {
        auto account = signedInAccount();
        QVERIFY(account);
        NetJob job(QStringLiteral("Apply skin"), m_services->network(), 1);
        job.addTask(account->refresh());
        Ends ends(&job);
        job.start();
        QVERIFY(ends.wait());
        QVERIFY2(job.wasSuccessful(), qPrintable(ends.reason()));
        QCOMPARE(account->accessToken(), m_server->lastGameToken);
        QVERIFY(!account->currentTask());
    }

    // A service that is down says nothing about the account's tokens. The failure is soft, the
    // state is Errored instead of Expired, and the account remains due for another refresh, unlike
    // in refreshRefused().
    void serviceDownIsPassingTrouble()
    {
        auto account = signedInAccount();
        QVERIFY(account);
        m_server->tokenEndpointBroken = true;
        auto flow = account->refresh();
        Ends ends(flow.get());
        flow->start();
        QVERIFY(ends.wait());
        QCOMPARE(flow->taskState(), AccountTaskState::FailedSoft);
        QCOMPARE(account->accountState(), AccountState::Errored);
        QVERIFY(account->shouldRefresh());
    }

    // Every answer of an authentication server is read into memory: an endless one ends the flow as
    // too large, whichever server sends it, one the user added included.
    void endlessAnswersFailTheFlow_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("custom");
        // The rows with false sit at different steps of the refresh chain, and the last one at a
        // custom server's login, so the limit is tried at several places where an answer is read.
        QTest::newRow("Microsoft token") << tokenPath() << false;
        QTest::newRow("Xbox user") << "/xbl/user/authenticate" << false;
        QTest::newRow("game login") << "/mc/authentication/login_with_xbox" << false;
        QTest::newRow("custom server") << "/api/yggdrasil/authserver/authenticate" << true;
    }
    void endlessAnswersFailTheFlow()
    {
        QFETCH(QString, path);
        QFETCH(bool, custom);
        // The sign-in comes before the route is changed, because it needs proper answers from the
        // same paths.
        MinecraftAccountPtr account = custom ? MinecraftAccount::createAuthlib(m_server->authlibGivenRoot()) : signedInAccount();
        QVERIFY(account);
        // The answer starts as harmless JSON, so it is its length and not its content that must be
        // turned down.
        TestHttpServer::Response endless = TestHttpServer::Response::ok("{\"a\": 1}   ", "application/json");
        endless.endless = true;
        m_server->http().route(path, endless);
        auto flow = custom ? account->loginAuthlib(m_server->authlibUser, m_server->authlibPassword) : account->refresh();
        Ends ends(flow.get());
        flow->start();
        // More time than usual, as the data has to arrive up to the limit before the flow can give
        // up.
        QVERIFY(ends.wait(30000));
        QCOMPARE(ends.failed.count(), 1);
        QVERIFY2(ends.reason().contains(QStringLiteral("is too large")), qPrintable(ends.reason()));
        QVERIFY(m_server->http().hits(path) >= 1);
    }

    // The custom server's refusal is the account's tip in the list as the server wrote it.
    void refusalShowsInTheListAsWritten()
    {
        auto account = MinecraftAccount::createAuthlib(m_server->authlibGivenRoot());
        // Qt tool tips draw text that looks like HTML. Passed on as it is, the tags would be
        // interpreted and "Banned" shown in bold, so the list has to hand out a form that displays
        // these very characters.
        const QString refusal = QStringLiteral("<img src=\"/etc/hostname\"><b>Banned</b> & gone");
        m_server->http().route(
            QStringLiteral("/api/yggdrasil/authserver/authenticate"),
            TestHttpServer::Response::withStatus(403, QJsonDocument(QJsonObject{{QStringLiteral("errorMessage"), refusal}}).toJson()));
        auto flow = account->loginAuthlib(m_server->authlibUser, m_server->authlibPassword);
        Ends ends(flow.get());
        flow->start();
        QVERIFY(ends.wait(30000));
        QCOMPARE(ends.failed.count(), 1);
        AccountList list(nullptr);
        // The list is made after the failure and reads the message from the account, which
        // therefore has to have kept it.
        list.addAccount(account);
        QCOMPARE(shownToolTip(list.data(list.index(0, AccountList::StatusColumn), Qt::ToolTipRole).toString()), refusal);
    }

    // The address the user gave points to the server's real root. The flow asks the given one once
    // and sends the login and the profile request to the real one, while the account keeps the
    // address as given.
    void customServerMovesItsRoot()
    {
        auto account = MinecraftAccount::createAuthlib(m_server->authlibGivenRoot());
        auto flow = account->loginAuthlib(m_server->authlibUser, m_server->authlibPassword);
        QCOMPARE(account->currentTask(), flow);
        Ends ends(flow.get());
        flow->start();
        QVERIFY(ends.wait());
        QVERIFY2(flow->wasSuccessful(), qPrintable(ends.reason()));
        QCOMPARE(m_server->http().hits(QStringLiteral("/given")), 1);
        QCOMPARE(m_server->http().hits(QStringLiteral("/api/yggdrasil/authserver/authenticate")), 1);
        QCOMPARE(m_server->http().hits(QStringLiteral("/api/yggdrasil/sessionserver/session/minecraft/profile/") + m_server->profileId), 1);
        QCOMPARE(account->authServerUrl(), m_server->authlibGivenRoot());
        QCOMPARE(account->accessToken(), m_server->authlibAccessToken);
        QCOMPARE(account->profileName(), m_server->profileName);
        QCOMPARE(account->profile().skin.data, m_skin);
        QCOMPARE(account->profile().skin.variant, QStringLiteral("SLIM"));

        // The password went in the body, never in an address.
        for (const auto& request : m_server->http().requests())
            QVERIFY(!QUrl::fromPercentEncoding(request.target).contains(m_server->authlibPassword));
        // The log must be free of the password as well.
        for (const auto& message : m_log->messages())
            QVERIFY(!message.text.contains(m_server->authlibPassword));

        // A skin the user set in the launcher stays over a refresh.
        const QByteArray ownSkin = makePng(Qt::yellow);
        account->profile().skin.data = ownSkin;
        const QString oldToken = account->accessToken();
        // Runs one complete refresh and tells whether it ended once and successfully. The Ends
        // object lives in here, so the lambda can be used again for the next refresh.
        const auto renew = [&account] {
            auto refresh = account->refresh();
            Ends refreshEnds(refresh.get());
            refresh->start();
            return refreshEnds.wait() && refresh->wasSuccessful();
        };
        // A token the server still takes is only validated: refreshing would end it for a running game.
        QVERIFY(renew());
        // The counts run from the start of the slot: one validation and no refresh now, two
        // validations and one refresh after the second round.
        QCOMPARE(m_server->http().hits(QStringLiteral("/api/yggdrasil/authserver/validate")), 1);
        QCOMPARE(m_server->http().hits(QStringLiteral("/api/yggdrasil/authserver/refresh")), 0);
        QCOMPARE(account->accessToken(), oldToken);
        QCOMPARE(account->accountState(), AccountState::Online);

        // One it no longer takes is refreshed.
        m_server->authlibTokenInvalid = true;
        QVERIFY(renew());
        QCOMPARE(m_server->http().hits(QStringLiteral("/api/yggdrasil/authserver/validate")), 2);
        QCOMPARE(m_server->http().hits(QStringLiteral("/api/yggdrasil/authserver/refresh")), 1);
        // A new token this time, the one the server now holds, while the user's own skin is still
        // in place.
        QVERIFY(account->accessToken() != oldToken);
        QCOMPARE(account->accessToken(), m_server->authlibAccessToken);
        QCOMPARE(account->profile().skin.data, ownSkin);
        checkNoSecretLeaked();
        // The refused validation is an expected answer, not a fault of the network.
        QCOMPARE(m_log->count(QtCriticalMsg), 0);
    }

    // The last resort fails: validation is refused, then the refresh is refused. The flow tries
    // each of them once, fails hard, and tells the user to log in again.
    void customServerSessionThatCannotBeRefreshed()
    {
        auto account = MinecraftAccount::createAuthlib(m_server->authlibGivenRoot());
        auto login = account->loginAuthlib(m_server->authlibUser, m_server->authlibPassword);
        Ends loginEnds(login.get());
        login->start();
        QVERIFY(loginEnds.wait());
        QVERIFY(login->wasSuccessful());

        // The server ended the session: neither validation nor refresh take it.
        m_server->authlibAccessToken = QStringLiteral("another-session");
        auto refresh = account->refresh();
        Ends ends(refresh.get());
        refresh->start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.failed.count(), 1);
        QCOMPARE(refresh->taskState(), AccountTaskState::FailedHard);
        QCOMPARE(account->accountState(), AccountState::Expired);
        QVERIFY2(ends.reason().contains(QStringLiteral("log in again")), qPrintable(ends.reason()));
        QCOMPARE(m_server->http().hits(QStringLiteral("/api/yggdrasil/authserver/validate")), 1);
        QCOMPARE(m_server->http().hits(QStringLiteral("/api/yggdrasil/authserver/refresh")), 1);
    }

    // The sign-in collects the server's description of itself. It has to reach the session the
    // game is started with and survive saving and loading.
    void customServerMetadataIsKeptForTheAgent()
    {
        auto account = MinecraftAccount::createAuthlib(m_server->authlibGivenRoot());
        // Before any sign-in the agent gets the address as given, and no metadata.
        auto before = std::make_shared<AuthSession>();
        account->fillSession(before);
        QCOMPARE(before->authServerUrl, m_server->authlibGivenRoot());
        QVERIFY(before->authServerMetadata.isEmpty());

        auto login = account->loginAuthlib(m_server->authlibUser, m_server->authlibPassword);
        Ends ends(login.get());
        login->start();
        QVERIFY(ends.wait());
        QVERIFY2(login->wasSuccessful(), qPrintable(ends.reason()));
        // The metadata is the real root's answer, not the one of the address that points to it.
        QCOMPARE(m_server->http().hits(QStringLiteral("/api/yggdrasil/")), 1);
        QCOMPARE(account->accountData()->authServerMetadata, m_server->authlibMetadata);

        auto session = std::make_shared<AuthSession>();
        account->fillSession(session);
        // The session gets the real root found during the sign-in, not the address the user typed,
        // which is what it held before the sign-in.
        QCOMPARE(session->authServerUrl, m_server->authlibRealRoot());
        // Compared as JSON objects, since the same content may be written with other spacing or
        // key order.
        QCOMPARE(QJsonDocument::fromJson(session->authServerMetadata).object(), m_server->authlibMetadata);

        // Stored with the account.
        const QJsonObject saved = account->accountData()->saveState();
        QCOMPARE(saved.value(QStringLiteral("authServerMetadata")).toObject(), m_server->authlibMetadata);
        // Loading what was saved shows that the key is read back as well as written.
        const auto loaded = MinecraftAccount::loadFromJsonV3(saved);
        QVERIFY(loaded);
        QCOMPARE(loaded->accountData()->authServerMetadata, m_server->authlibMetadata);

        // A root that answers with too much is not kept; the sign-in does not depend on it.
        m_server->authlibMetadata.insert(QStringLiteral("padding"), QString(AccountData::kMaxAuthServerMetadataBytes, QLatin1Char('x')));
        auto again = account->refresh();
        Ends againEnds(again.get());
        again->start();
        QVERIFY(againEnds.wait());
        QVERIFY2(again->wasSuccessful(), qPrintable(againEnds.reason()));
        // The earlier metadata must go too; keeping it would describe the server as it was, not as
        // it is. The padding alone has as many characters as the limit, so with its key and quotes
        // the answer is above it.
        QVERIFY(account->accountData()->authServerMetadata.isEmpty());
        QVERIFY(!account->accountData()->saveState().contains(QStringLiteral("authServerMetadata")));
    }

    // The login's answer names no chosen profile. The flow then binds one through the refresh
    // endpoint, which explains the one hit there during a first login.
    void customServerBindsAProfile()
    {
        m_server->authlibNoSelectedProfile = true;
        auto account = MinecraftAccount::createAuthlib(m_server->authlibRealRoot());
        auto flow = account->loginAuthlib(m_server->authlibUser, m_server->authlibPassword);
        Ends ends(flow.get());
        flow->start();
        QVERIFY(ends.wait());
        QVERIFY2(flow->wasSuccessful(), qPrintable(ends.reason()));
        QCOMPARE(m_server->http().hits(QStringLiteral("/api/yggdrasil/authserver/refresh")), 1);
        QCOMPARE(account->profileId(), m_server->profileId);
    }

    // The reason is the server's own sentence, so the user reads what was wrong. The account is
    // free afterwards and can be tried again.
    void customServerWrongPassword()
    {
        auto account = MinecraftAccount::createAuthlib(m_server->authlibGivenRoot());
        auto flow = account->loginAuthlib(m_server->authlibUser, QStringLiteral("wrong"));
        Ends ends(flow.get());
        flow->start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.reason(), QStringLiteral("Invalid credentials. Invalid username or password."));
        QCOMPARE(account->accountState(), AccountState::Expired);
        QVERIFY(!account->currentTask());
    }

    void passwordDoesNotFollowARedirectElsewhere()
    {
        // The same fake server under another host name. To the client it is a different host, yet
        // its hits can still be counted here.
        const QUrl elsewhere = m_server->http().url(QStringLiteral("/collect"), QStringLiteral("localhost"));
        // Status 307 keeps the method and the body, so following it would post the password to the
        // new address. Zero hits on /collect show that it was not followed.
        m_server->http().route(QStringLiteral("/api/yggdrasil/authserver/authenticate"),
                               TestHttpServer::Response::redirect(307, elsewhere.toEncoded()));
        auto account = MinecraftAccount::createAuthlib(m_server->authlibGivenRoot());
        auto flow = account->loginAuthlib(m_server->authlibUser, m_server->authlibPassword);
        Ends ends(flow.get());
        flow->start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.failed.count(), 1);
        QVERIFY2(ends.reason().contains(QStringLiteral("redirect")), qPrintable(ends.reason()));
        QCOMPARE(m_server->http().hits(QStringLiteral("/collect")), 0);
    }

    void insecureCustomServerIsNeverAsked_data()
    {
        QTest::addColumn<bool>("fromFile");
        QTest::newRow("new account") << false;
        QTest::newRow("loaded from the file") << true;
    }
    // An address without HTTPS that is not this machine's usual loopback name must be turned down
    // before a connection is made. The rule has to hold for an account read from the file as well,
    // where createAuthlib() had no part in it.
    void insecureCustomServerIsNeverAsked()
    {
        QFETCH(bool, fromFile);
        // The fake server under a name that is neither a loopback address nor localhost.
        const QString insecure = QStringLiteral("http://127.0.0.2:%1/given").arg(m_server->http().port());
        MinecraftAccountPtr account;
        AuthFlow::Ptr flow;
        if (fromFile) {
            // Carries a token and a profile id, so that refresh() has a session to renew and the
            // address is what stops it.
            account =
                MinecraftAccount::loadFromJsonV3({{QStringLiteral("type"), QStringLiteral("Authlib")},
                                                  {QStringLiteral("authServerUrl"), insecure},
                                                  {QStringLiteral("ygg"), QJsonObject{{QStringLiteral("token"), QStringLiteral("t")}}},
                                                  {QStringLiteral("profile"), QJsonObject{{QStringLiteral("id"), QStringLiteral("1")}}}});
            QVERIFY(account);
            flow = account->refresh();
        } else {
            account = MinecraftAccount::createAuthlib(insecure);
            flow = account->loginAuthlib(m_server->authlibUser, m_server->authlibPassword);
        }
        Ends ends(flow.get());
        flow->start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.failed.count(), 1);
        QVERIFY(ends.reason().contains(QStringLiteral("HTTPS")));
        // Not even the lookup of the server's root was sent.
        QCOMPARE(m_server->http().requests().size(), 0);
    }

    // An offline account has no identity service to ask. Without a skin server its login makes no
    // request at all; with one it fetches the picture and the model, and the state remains Offline
    // either way.
    void offlineAccountAsksItsSkinServer()
    {
        const QByteArray served = makePng(Qt::cyan);
        m_server->cslSkinPng = served;
        auto account = MinecraftAccount::createOffline(m_server->profileName, true);
        {
            // The block releases the finished flow before the account is asked for the next login.
            auto flow = account->login();
            Ends ends(flow.get());
            flow->start();
            QVERIFY(ends.wait());
            QVERIFY(flow->wasSuccessful());
            QCOMPARE(m_server->http().requests().size(), 0);
        }
        account->setSkinServerUrl(m_server->skinServerRoot());
        auto flow = account->login();
        Ends ends(flow.get());
        flow->start();
        QVERIFY(ends.wait());
        QVERIFY(flow->wasSuccessful());
        QCOMPARE(account->profile().skin.data, served);
        QCOMPARE(account->profile().skin.variant, QStringLiteral("SLIM"));
        QCOMPARE(account->accountState(), AccountState::Offline);

        // A skin server that is down does not stop the offline account.
        m_server->cslSkinPng.clear();
        // Removes the picture fetched above, so the next login has a reason to ask the server that
        // no longer has one.
        account->profile().skin.data.clear();
        auto again = account->login();
        Ends againEnds(again.get());
        again->start();
        QVERIFY(againEnds.wait());
        QVERIFY(again->wasSuccessful());
    }

    // Runs the step on its own, without a flow around it, three times: keeping the user's skin,
    // replacing it, and not finding one.
    void customSkinServerStep()
    {
        const QByteArray served = makePng(Qt::magenta);
        m_server->cslSkinPng = served;
        m_server->cslSlim = false;
        auto account = MinecraftAccount::createOffline(m_server->profileName, true);
        const QByteArray own = makePng(Qt::yellow);
        account->profile().skin.data = own;
        // The extra slash at the end must not break the addresses built from the root.
        account->setSkinServerUrl(m_server->skinServerRoot() + QStringLiteral("/"));

        // With false, a picture that is already there stays, and the server is not even asked.
        CustomSkinServerStep keep(account->accountData(), false);
        QSignalSpy keepDone(&keep, &AuthStep::finished);
        keep.perform();
        QTRY_COMPARE(keepDone.count(), 1);
        QVERIFY(!keep.skinReplaced());
        QCOMPARE(account->profile().skin.data, own);
        QCOMPARE(m_server->http().requests().size(), 0);

        // With true the server's picture replaces the user's own. The model follows the server
        // too: cslSlim is off, so it becomes CLASSIC.
        CustomSkinServerStep force(account->accountData(), true);
        QSignalSpy forceDone(&force, &AuthStep::finished);
        force.perform();
        QTRY_COMPARE(forceDone.count(), 1);
        QVERIFY(force.skinReplaced());
        QCOMPARE(account->profile().skin.data, served);
        QCOMPARE(account->profile().skin.variant, QStringLiteral("CLASSIC"));
        QVERIFY(account->profile().skin.url.endsWith(QStringLiteral("/csl/textures/f00dcafe")));

        // A name the server does not know. This is a soft failure, which leaves the previous
        // picture in place.
        account->profile().name = QStringLiteral("Unknown");
        CustomSkinServerStep missing(account->accountData(), true);
        QSignalSpy missingDone(&missing, &AuthStep::finished);
        missing.perform();
        QTRY_COMPARE(missingDone.count(), 1);
        QVERIFY(!missing.skinReplaced());
        QCOMPARE(missingDone.first().first().value<AccountTaskState>(), AccountTaskState::FailedSoft);
        QCOMPARE(account->profile().skin.data, served);
    }

    // Works through the queue after a restart: one account that can be renewed, one whose refresh
    // token is refused, and one offline account that needs nothing.
    void backgroundRefresh()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("accounts.json"));
        {
            auto good = signedInAccount();
            QVERIFY(good);
            auto revoked = signedInAccount();
            QVERIFY(revoked);
            // The server did not issue this token, so the refresh of this account will be refused.
            revoked->accountData()->msaToken.refreshToken = QStringLiteral("revoked");
            // Both sign-ins return the same profile id. Without another id here, addAccount()
            // would put this account in place of the first and leave one row fewer.
            revoked->profile().id = QStringLiteral("other-id");
            AccountList list(nullptr);
            list.setListFilePath(file, true);
            list.addAccount(good);
            list.addAccount(revoked);
            list.addAccount(MinecraftAccount::createOffline(QStringLiteral("Offline"), true));
            list.setDefaultAccount(revoked);
        }
        m_server->http().clearRequests();

        // The list above is gone by now, so these accounts come from the file alone, refresh
        // tokens included.
        AccountList list(nullptr);
        list.setListFilePath(file, true);
        QVERIFY(list.loadList());
        QCOMPARE(list.rowCount(), 3);
        QVERIFY(list.at(0)->shouldRefresh());
        QVERIFY(!list.at(2)->shouldRefresh());
        const QString goodToken = list.at(0)->accessToken();

        QSignalSpy activity(&list, &AccountList::listActivityChanged);
        list.fillQueue();
        // The default account goes first.
        QVERIFY(list.at(1)->isActive());
        // Two accounts each become active and idle again, which makes 2 x 2 = 4 signals. The count
        // closes the gap between them, and the queue must be empty so that nothing is still to
        // come.
        QTRY_VERIFY(activity.count() >= 4 && !list.isActive() && list.refreshQueue().isEmpty());

        QCOMPARE(list.rowCount(), 3);
        QCOMPARE(list.at(0)->accountState(), AccountState::Online);
        QVERIFY(list.at(0)->accessToken() != goodToken);
        QCOMPARE(list.at(1)->accountState(), AccountState::Expired);
        QVERIFY(list.at(1)->displayName().startsWith(QStringLiteral("⚠ ")));
        QVERIFY(!list.at(1)->lastError().isEmpty());
        QCOMPARE(list.data(list.index(1, AccountList::StatusColumn)).toString(), QStringLiteral("Expired"));
        // A refused refresh does not remove the account from the list or take the default away
        // from it.
        QCOMPARE(list.defaultAccount(), list.at(1));
        // One token request for each of the two online accounts; the offline one sends none.
        QCOMPARE(m_server->http().hits(tokenPath()), 2);

        // Both kept in the file, the renewed token saved.
        AccountList reread(nullptr);
        // This list just looks at the file, so it passes false where the others pass true.
        reread.setListFilePath(file, false);
        QVERIFY(reread.loadList());
        QCOMPARE(reread.rowCount(), 3);
        QCOMPARE(reread.at(0)->accessToken(), list.at(0)->accessToken());
        QCOMPARE(reread.defaultAccount(), reread.at(1));

        // Nothing more is due: the next pass asks nothing.
        m_server->http().clearRequests();
        // The renewed account is fresh and the refused one waits for the user, so filling the
        // queue again must not start anything.
        list.fillQueue();
        QTest::qWait(50);
        QCOMPARE(m_server->http().requests().size(), 0);
        checkNoSecretLeaked();
    }
};

// The moc file is included below because the class with Q_OBJECT is declared in this source file
// and not in a header.
QTEST_MAIN(AuthFlowTest)
#include "tst_AuthFlow.moc"
