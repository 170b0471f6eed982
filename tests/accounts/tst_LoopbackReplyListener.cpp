/*
 * Drives a LoopbackReplyListener over real local TCP connections and checks three things: the
 * bytes the peer reads back, the values callbackReceived carries, and whether listening goes on.
 * Listener and peers share one thread, so neither side moves unless a test runs the event loop;
 * waitForClose does that while it gathers the answer. A handler on callbackReceived gives the
 * verdict through acceptCallback or refuseCallback, or puts it off with holdCallback, and the
 * status line and page text show which one took effect. Each test builds its own listener, so no
 * state passes from one to the next.
 */
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <memory>

#include "LoopbackReplyListener.h"

using namespace std::chrono_literals;

namespace {

// A peer on this machine that connects to the listener.
std::unique_ptr<QTcpSocket> connectTo(const LoopbackReplyListener& listener)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, listener.port());
    // This blocks without running the event loop, yet it succeeds: the system completes the
    // handshake for a listening port before the listener has accepted the connection. A test that
    // needs the listener to know the peer must therefore run the event loop afterwards.
    if (!socket->waitForConnected(5000))
        return nullptr;
    return socket;
}

// Waits for the listener to close the connection; what it answered, if anything.
bool waitForClose(QTcpSocket& socket, QByteArray& answer, int timeoutMs = 5000)
{
    // Reads append to answer, so a caller that passes the same array twice goes on with what it
    // already holds.
    QElapsedTimer waited;
    waited.start();
    while (socket.state() == QAbstractSocket::ConnectedState && waited.elapsed() < timeoutMs) {
        // Running the event loop here gives the listener its turn to accept, read and answer. A
        // blocking wait on the socket would serve this one socket and leave the listener idle.
        QTest::qWait(5);
        answer += socket.readAll();
    }
    // Covers a socket that was already closed on entry: the loop body never runs then, and bytes
    // still buffered would be lost.
    answer += socket.readAll();
    // False means the time ran out with the connection still open, which
    // heldAnswerGetsItsLaterVerdict uses as proof that nothing ended it.
    return socket.state() != QAbstractSocket::ConnectedState;
}

// The receiver that takes every answer.
void acceptEvery(LoopbackReplyListener& listener)
{
    // With sender and receiver on one thread the lambda runs inside the emission, so the verdict
    // is in before the listener goes on. The listener is also the context object, so the
    // connection ends with it and the captured reference cannot outlive it.
    QObject::connect(&listener, &LoopbackReplyListener::callbackReceived, &listener, [&listener] { listener.acceptCallback(); });
}

}  // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table of rows for the
// slot it is named after.
class LoopbackReplyListenerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void answersTheCallbackAddress()
    {
        LoopbackReplyListener listener;
        listener.setCallbackText(QStringLiteral("Signed in <now>"));
        QVERIFY(listener.listen());
        // The callback address is the root path on the listener's own port, so the requests that
        // should count as the callback ask for "/".
        QCOMPARE(listener.callback(), QStringLiteral("http://127.0.0.1:%1/").arg(listener.port()));
        QSignalSpy received(&listener, &LoopbackReplyListener::callbackReceived);
        acceptEvery(listener);

        auto browser = connectTo(listener);
        QVERIFY(browser);
        // The code's dot, underscore and dash must pass through unchanged, while %3Cb%3E%20no must
        // arrive decoded as "<b> no".
        browser->write(
            "GET /?code=M.C5_a-b&state=xyz&error_description=%3Cb%3E%20no HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/html\r\n\r\n");
        QByteArray answer;
        QVERIFY(waitForClose(*browser, answer));
        QVERIFY2(answer.startsWith("HTTP/1.0 200 OK\r\n"), answer.constData());
        QVERIFY(answer.contains("Content-Type: text/html; charset=\"utf-8\""));
        // Our own words, as text: the page holds no markup of theirs or ours.
        QVERIFY2(answer.endsWith("<body>Signed in &lt;now&gt;</body></html>"), answer.constData());

        QCOMPARE(received.count(), 1);
        // The first emission's first argument: a map from parameter name to decoded value.
        const QVariantMap values = received.first().first().toMap();
        QCOMPARE(values.value(QStringLiteral("code")).toString(), QStringLiteral("M.C5_a-b"));
        QCOMPARE(values.value(QStringLiteral("state")).toString(), QStringLiteral("xyz"));
        QCOMPARE(values.value(QStringLiteral("error_description")).toString(), QStringLiteral("<b> no"));
        // Answering a callback does not end the listening; that is left to close().
        QVERIFY(listener.isListening());
    }

    // The browser hears the receiver's verdict: the callback text only for an answer it accepted.
    void browserIsShownTheVerdict_data()
    {
        // "accept" and "refuse" name the call the handler makes; the empty string makes it return
        // without one.
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<bool>("closeFirst");
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("accepted") << "accept" << false << QByteArray("HTTP/1.0 200 OK\r\n") << QByteArray("<body>Signed in</body>");
        QTest::newRow("accepted after closing")
            << "accept" << true << QByteArray("HTTP/1.0 200 OK\r\n") << QByteArray("<body>Signed in</body>");
        QTest::newRow("refused") << "refuse" << false << QByteArray("HTTP/1.0 400 Bad Request\r\n")
                                 << QByteArray("<body>Not &lt;yours&gt;</body>");
        QTest::newRow("refused after closing") << "refuse" << true << QByteArray("HTTP/1.0 400 Bad Request\r\n")
                                               << QByteArray("<body>Not &lt;yours&gt;</body>");
        // A handler that returns with neither a verdict nor a hold must not leave the browser
        // hanging: it gets a 400 and a page saying so.
        QTest::newRow("not judged") << "" << false << QByteArray("HTTP/1.0 400 Bad Request\r\n")
                                    << QByteArray("not waiting for this answer");
    }
    void browserIsShownTheVerdict()
    {
        QFETCH(QString, verdict);
        QFETCH(bool, closeFirst);
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, body);
        LoopbackReplyListener listener;
        listener.setCallbackText(QStringLiteral("Signed in"));
        QVERIFY(listener.listen());
        QSignalSpy received(&listener, &LoopbackReplyListener::callbackReceived);
        // The handler reads verdict and closeFirst by reference; both are declared before the
        // listener and so outlive the connection.
        connect(&listener, &LoopbackReplyListener::callbackReceived, &listener, [&] {
            // close() drops waiting peers, but the connection whose request is being judged has to
            // survive it, or the verdict would have no way to the browser.
            if (closeFirst)
                listener.close();
            if (verdict == QStringLiteral("accept"))
                listener.acceptCallback();
            else if (verdict == QStringLiteral("refuse"))
                listener.refuseCallback(QStringLiteral("Not <yours>"));
            else
                return;
            // A second verdict changes nothing.
            listener.refuseCallback(QStringLiteral("Too late"));
            // The two late calls cover both directions: after an acceptance the refusal would show
            // "Too late", and after a refusal this one would turn the 400 into a 200.
            listener.acceptCallback();
        });
        auto browser = connectTo(listener);
        QVERIFY(browser);
        browser->write("GET /?code=a&state=b HTTP/1.1\r\n\r\n");
        QByteArray answer;
        QVERIFY(waitForClose(*browser, answer));
        QVERIFY2(answer.startsWith(status), answer.constData());
        QVERIFY2(answer.contains(body), answer.constData());
        QVERIFY2(!answer.contains("Too late"), answer.constData());
        QCOMPARE(received.count(), 1);
        QCOMPARE(listener.isListening(), !closeFirst);
    }

    // A verdict that comes later (once the code has been exchanged) reaches the waiting browser; one
    // that does not come within the request time leaves it a page that claims nothing.
    void heldAnswerGetsItsLaterVerdict_data()
    {
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("accepted later") << "accept" << QByteArray("HTTP/1.0 200 OK\r\n") << QByteArray("<body>Signed in</body>");
        QTest::newRow("refused later") << "refuse" << QByteArray("HTTP/1.0 400 Bad Request\r\n")
                                       << QByteArray("<body>Code &lt;refused&gt;</body>");
        // The timeout page also comes with status 200, so it is the body that tells it from an
        // acceptance; "Signed in" must not appear there.
        QTest::newRow("no verdict in time") << "" << QByteArray("HTTP/1.0 200 OK\r\n") << QByteArray("Return to it to see whether");
    }
    void heldAnswerGetsItsLaterVerdict()
    {
        QFETCH(QString, verdict);
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, body);
        LoopbackReplyListener listener;
        listener.setCallbackText(QStringLiteral("Signed in"));
        // The request time also limits a held answer. 1500 ms lets the row without a verdict run
        // out within the 5 seconds waitForClose allows, and 20000 ms keeps the limit clear of the
        // rows that judge after 500 ms.
        listener.setRequestTimeout(std::chrono::milliseconds(verdict.isEmpty() ? 1500 : 20000));
        QVERIFY(listener.listen());
        connect(&listener, &LoopbackReplyListener::callbackReceived, &listener, [&] {
            // Without the hold, returning from the handler would count as "not judged" and be
            // answered with 400. The held connection must also live through the close() that
            // follows.
            listener.holdCallback();
            listener.close();
        });
        auto browser = connectTo(listener);
        QVERIFY(browser);
        browser->write("GET /?code=a&state=b HTTP/1.1\r\n\r\n");
        QByteArray answer;
        // Held: nothing is answered before the verdict.
        QVERIFY(!waitForClose(*browser, answer, verdict.isEmpty() ? 100 : 500));
        QVERIFY2(answer.isEmpty(), answer.constData());
        if (verdict == QStringLiteral("accept"))
            listener.acceptCallback();
        else if (verdict == QStringLiteral("refuse"))
            listener.refuseCallback(QStringLiteral("Code <refused>"));
        QVERIFY(waitForClose(*browser, answer));
        listener.acceptCallback();  // a verdict after the answer changes nothing
        QVERIFY2(answer.startsWith(status), answer.constData());
        QVERIFY2(answer.contains(body), answer.constData());
        if (verdict != QStringLiteral("accept"))
            QVERIFY2(!answer.contains("Signed in"), answer.constData());
    }

    void requestsThatAreNotTheCallbackAreRefused_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("status");
        // A well-formed GET for a path other than "/" gets 404, even with code and state in its
        // query. Another method, text that is not HTTP, or a whole address as the target gets 400.
        QTest::newRow("another path") << QByteArray("GET /favicon.ico HTTP/1.1\r\n\r\n") << QByteArray("HTTP/1.0 404");
        QTest::newRow("a path below") << QByteArray("GET /x?code=a&state=b HTTP/1.1\r\n\r\n") << QByteArray("HTTP/1.0 404");
        QTest::newRow("not a GET") << QByteArray("POST /?code=a HTTP/1.1\r\nContent-Length: 0\r\n\r\n") << QByteArray("HTTP/1.0 400");
        QTest::newRow("not HTTP") << QByteArray("hello there\r\n\r\n") << QByteArray("HTTP/1.0 400");
        QTest::newRow("whole address") << QByteArray("GET http://127.0.0.1/?code=a HTTP/1.1\r\n\r\n") << QByteArray("HTTP/1.0 400");
    }
    void requestsThatAreNotTheCallbackAreRefused()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, status);
        LoopbackReplyListener listener;
        QVERIFY(listener.listen());
        QSignalSpy received(&listener, &LoopbackReplyListener::callbackReceived);
        auto peer = connectTo(listener);
        QVERIFY(peer);
        peer->write(request);
        QByteArray answer;
        QVERIFY(waitForClose(*peer, answer));
        QVERIFY2(answer.startsWith(status), answer.constData());
        QCOMPARE(received.count(), 0);
        // A refused request must not use up the wait: browsers ask for /favicon.ico on their own,
        // and the real callback may still follow.
        QVERIFY(listener.isListening());
    }

    // Headers without end are cut off at a request's worth, as the endless request line is.
    void endlessHeadersAreCutOff()
    {
        LoopbackReplyListener listener;
        QVERIFY(listener.listen());
        QSignalSpy received(&listener, &LoopbackReplyListener::callbackReceived);
        auto peer = connectTo(listener);
        QVERIFY(peer);
        // The request line is a valid one for the callback, and the blank line that would end the
        // headers never comes, so it is their length that must end the connection.
        peer->write("GET /?state=a HTTP/1.1\r\n");
        qint64 sent = 0;
        QElapsedTimer flooding;
        flooding.start();
        // The limits of 64 MiB and 20 seconds end the loop if the listener never closes; the check
        // below then fails with the amount sent.
        while (peer->state() == QAbstractSocket::ConnectedState && sent < 64 * 1024 * 1024 && flooding.elapsed() < 20000) {
            // Stops queueing at 256 KiB unsent, so a listener that has stopped reading does not
            // make the filler pile up in this process.
            if (peer->bytesToWrite() < 256 * 1024)
                sent += peer->write("X-Filler: " + QByteArray(1000, 'f') + "\r\n");
            // Moves both sides on: without it the filler stays in the peer's buffer and the
            // listener never reads.
            QCoreApplication::processEvents();
        }
        QVERIFY2(peer->state() != QAbstractSocket::ConnectedState, qPrintable(QStringLiteral("%1 bytes sent").arg(sent)));
        QCOMPARE(received.count(), 0);
    }

    void slowPeerIsClosedAndTheListenerWaitsOn()
    {
        LoopbackReplyListener listener;
        listener.setRequestTimeout(300ms);
        QVERIFY(listener.listen());
        QSignalSpy received(&listener, &LoopbackReplyListener::callbackReceived);
        acceptEvery(listener);

        auto slow = connectTo(listener);
        QVERIFY(slow);
        // The request line is left without its end, so the listener has nothing to answer and can
        // only wait for the rest.
        slow->write("GET /?code=a");
        QElapsedTimer waited;
        waited.start();
        QByteArray answer;
        QVERIFY(waitForClose(*slow, answer));
        // The bound lies under the 300 ms request time because a coarse Qt timer may fire up to 5%
        // early, here at 285 ms. A much earlier close would mean something other than the time
        // limit ended the connection.
        QVERIFY(waited.elapsed() >= 250);
        QVERIFY(answer.isEmpty());
        QCOMPARE(received.count(), 0);

        auto browser = connectTo(listener);
        QVERIFY(browser);
        browser->write("GET /?code=b&state=c HTTP/1.1\r\n\r\n");
        // answer was just found empty, so appending to it again still leaves the status line at
        // its start.
        QVERIFY(waitForClose(*browser, answer));
        QVERIFY(answer.startsWith("HTTP/1.0 200 OK"));
        QCOMPARE(received.count(), 1);
    }

    // Idle peers cannot fill the listener: the oldest make room, and the browser still gets through.
    void idlePeersMakeRoomForTheBrowser()
    {
        LoopbackReplyListener listener;
        QVERIFY(listener.listen());
        QSignalSpy received(&listener, &LoopbackReplyListener::callbackReceived);
        acceptEvery(listener);
        std::vector<std::unique_ptr<QTcpSocket>> idle;
        // Four peers more than the listener keeps, so exactly the first four must go.
        for (int i = 0; i < LoopbackReplyListener::MaxWaitingConnections + 4; ++i) {
            idle.push_back(connectTo(listener));
            QVERIFY(idle.back());
            // Lets the listener take the peers in one by one, so that the order of idle is the
            // order in which it met them.
            QTest::qWait(1);
        }
        QByteArray ignored;
        for (int i = 0; i < 4; ++i)
            QVERIFY2(waitForClose(*idle.at(i), ignored), qPrintable(QString::number(i)));
        // Gives a surplus close time to reach its peer; checked at once, a fifth dropped peer
        // could still look connected.
        QTest::qWait(50);
        for (size_t i = 4; i < idle.size(); ++i)
            QCOMPARE(idle.at(i)->state(), QAbstractSocket::ConnectedState);

        // The listener is full again at this point, so the browser's own connection needs a place
        // made for it.
        auto browser = connectTo(listener);
        QVERIFY(browser);
        browser->write("GET /?code=b&state=c HTTP/1.1\r\n\r\n");
        QByteArray answer;
        QVERIFY(waitForClose(*browser, answer));
        QVERIFY(answer.startsWith("HTTP/1.0 200 OK"));
        QCOMPARE(received.count(), 1);
    }

    // A peer that connects and goes away without a word leaves the waiting list at once: neither the
    // idle peers that push out the oldest, nor the browser's answer, nor closing touch it after.
    void peerThatLeavesIsForgotten_data()
    {
        QTest::addColumn<bool>("flood");
        QTest::addColumn<bool>("browser");
        // The rows are the four combinations of the two flags; the last goes straight from the
        // departed peers to close().
        QTest::newRow("then idle peers") << true << false;
        QTest::newRow("then the answer") << false << true;
        QTest::newRow("then idle peers and the answer") << true << true;
        QTest::newRow("then close") << false << false;
    }
    void peerThatLeavesIsForgotten()
    {
        QFETCH(bool, flood);
        QFETCH(bool, browser);
        LoopbackReplyListener listener;
        QVERIFY(listener.listen());
        QSignalSpy received(&listener, &LoopbackReplyListener::callbackReceived);
        acceptEvery(listener);
        for (int i = 0; i < 3; ++i) {
            auto gone = connectTo(listener);
            QVERIFY(gone);
            // The listener must have accepted the peer before it leaves, or there would be no
            // entry to forget.
            QTest::qWait(20);
            gone->abort();
        }
        // The listener sees the peers leave and lets go of their sockets.
        QTest::qWait(100);
        // Sockets passed to deleteLater are freed here, so an entry still pointing at one would
        // dangle in the steps that follow.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        std::vector<std::unique_ptr<QTcpSocket>> idle;
        if (flood) {
            for (int i = 0; i < LoopbackReplyListener::MaxWaitingConnections + 4; ++i) {
                idle.push_back(connectTo(listener));
                QVERIFY(idle.back());
                QTest::qWait(1);
            }
            QByteArray ignored;
            // Making room starts with the oldest entries, which is where the departed peers would
            // stand if they were still listed.
            for (int i = 0; i < 4; ++i)
                QVERIFY2(waitForClose(*idle.at(i), ignored), qPrintable(QString::number(i)));
        }
        if (browser) {
            auto answering = connectTo(listener);
            QVERIFY(answering);
            answering->write("GET /?code=b&state=c HTTP/1.1\r\n\r\n");
            QByteArray answer;
            QVERIFY(waitForClose(*answering, answer));
            QVERIFY2(answer.startsWith("HTTP/1.0 200 OK"), answer.constData());
            QCOMPARE(received.count(), 1);
        }
        listener.close();
        QVERIFY(!listener.isListening());
        QByteArray ignored;
        // The first four are closed already and pass at once; the others must be dropped by
        // close().
        for (size_t i = 0; i < idle.size(); ++i)
            QVERIFY2(waitForClose(*idle.at(i), ignored), qPrintable(QString::number(i)));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void closeStopsListeningAndDropsWaitingPeers()
    {
        LoopbackReplyListener listener;
        QVERIFY(listener.listen());
        const quint16 port = listener.port();
        auto waiting = connectTo(listener);
        QVERIFY(waiting);
        // Without this pause the peer might still be in the system's queue, and close() would have
        // no waiting connection to drop.
        QTest::qWait(20);
        listener.close();
        QVERIFY(!listener.isListening());
        QByteArray answer;
        QVERIFY(waitForClose(*waiting, answer));
        // A peer that asked nothing is dropped without a page.
        QVERIFY(answer.isEmpty());
        QTcpSocket late;
        late.connectToHost(QHostAddress::LocalHost, port);
        // The system itself turns down a connection to a port nobody listens on, so no event loop
        // is needed here.
        QVERIFY(!late.waitForConnected(1000));
    }
};

QTEST_GUILESS_MAIN(LoopbackReplyListenerTest)
#include "tst_LoopbackReplyListener.moc"
