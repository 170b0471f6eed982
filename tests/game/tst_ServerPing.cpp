/*
 * Tests the Minecraft server ping from the VarInt decoder up to the whole task, against a status
 * server and a DNS responder run by the test itself. McResolver turns a typed host and port into
 * an address, McClient talks to that address, and ServerPingTask joins both and reports a player
 * count or a reason for failure. Tests set the server's reply or behaviour first, then run the
 * task and look at its result, and some also compare the bytes the server received. Services are
 * rebuilt around every test, because the time-out is read from their settings.
 */
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "Exception.h"
#include "InstanceTestServices.h"
#include "TestDnsServer.h"
#include "TestStatusServer.h"
#include "server/McClient.h"
#include "server/McResolver.h"
#include "server/ServerPingTask.h"

namespace {

// Builds the exact bytes a client must send: a handshake packet and then a status request, each
// led by its length as a VarInt. For play.test the body is 3 + 1 + 9 + 2 + 1 = 16 bytes, so the
// first byte is 0x10.
QByteArray handshakeFor(const QByteArray& host, quint16 port)
{
    // The explicit length 3 is needed because the literal begins with a zero byte, which would
    // otherwise end it. The host length counts bytes, not characters, so callers pass the name
    // already encoded as UTF-8.
    QByteArray body = QByteArray("\x00\x80\x05", 3) + TestStatusServer::varInt(static_cast<quint32>(host.size())) + host;
    // The port goes out high byte first: 25565 is 0x63dd, sent as 0x63 and then 0xdd.
    body.append(static_cast<char>(port >> 8));
    body.append(static_cast<char>(port & 0xff));
    // The value 1 asks for the status state, in which the server accepts the request appended
    // below.
    body.append('\x01');
    return TestStatusServer::varInt(static_cast<quint32>(body.size())) + body + QByteArray("\x01\x00", 2);
}

// Runs a task to its end, which must come within the given time.
bool runToEnd(ServerPingTask& task, int withinMs = 10000)
{
    // The spy must exist before start(), or a task that finishes inside start() would go
    // unnoticed.
    QSignalSpy finished(&task, &Task::finished);
    task.start();
    // The count is checked first because wait() only sees signals emitted after it is called; a
    // task already finished would make it run into the time limit.
    return finished.count() > 0 || finished.wait(withinMs);
}

}  // namespace

class ServerPingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before every test function and every data row, and cleanup() after each,
    // so services never outlive the row that used them.
    void init()
    {
        QVERIFY(m_data.isValid());
        m_services = std::make_unique<InstanceTestServices>(m_data.path());
    }
    void cleanup() { m_services.reset(); }

    void readsVarInts_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("left");
        QTest::addColumn<QString>("error");

        // Literals with a zero byte need an explicit size, as the one-argument constructor stops
        // at the first zero.
        QTest::newRow("zero") << QByteArray("\x00", 1) << 0 << 0 << QString();
        QTest::newRow("one byte, rest kept") << QByteArray("\x7f\x01", 2) << 127 << 1 << QString();
        // Each byte gives seven bits, lowest group first, and its top bit says that another byte
        // follows: 0x80 gives 0 and 0x05 gives 5 * 128 = 640.
        QTest::newRow("two bytes") << QByteArray("\x80\x05") << 640 << 0 << QString();
        // Four full bytes fill the low 28 bits and the fifth adds the top ones: 7 gives the
        // largest int, while 0x0f in the next row also sets the sign bit and gives -1.
        QTest::newRow("five bytes") << QByteArray("\xff\xff\xff\xff\x07") << 2147483647 << 0 << QString();
        QTest::newRow("negative") << QByteArray("\xff\xff\xff\xff\x0f") << -1 << 0 << QString();
        // A 32-bit value fits in five bytes, so a fifth byte that still announces another is an
        // error. In the error rows the value and left columns are fillers that are not compared.
        QTest::newRow("six bytes") << QByteArray("\xff\xff\xff\xff\xff\x01") << 0 << 0 << "VarInt is too big";
        QTest::newRow("ends inside") << QByteArray("\x80\x80") << 0 << 0 << "No more bytes to read";
        QTest::newRow("empty") << QByteArray() << 0 << 0 << "No more bytes to read";
    }
    void readsVarInts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, value);
        QFETCH(int, left);
        QFETCH(QString, error);

        try {
            // The call takes the bytes it reads off the front of the array, so the size afterwards
            // shows how much was consumed.
            const int read = McClient::readVarInt(bytes);
            // Reached only when nothing was thrown, so a row that expects an error must fail here.
            QVERIFY2(error.isEmpty(), "expected an exception");
            QCOMPARE(read, value);
            QCOMPARE(bytes.size(), left);
        } catch (const Exception& e) {
            QCOMPARE(e.cause(), error);
        }
    }

    void sendsHandshakeAndStatusRequest_data()
    {
        QTest::addColumn<QString>("host");
        QTest::newRow("short") << "127.0.0.1";
        // 130 does not fit in seven bits, so the host length becomes the two bytes 0x82 0x01, and
        // the length of the whole packet needs two bytes as well.
        QTest::newRow("long, two-byte length") << QString(130, QLatin1Char('a'));
        // 14 characters but 15 bytes in UTF-8, which shows whether the length prefix counts bytes.
        QTest::newRow("non-ascii") << QStringLiteral("bücher.example");
    }
    void sendsHandshakeAndStatusRequest()
    {
        QFETCH(QString, host);
        TestStatusServer server;
        QVERIFY(server.listen());
        server.setReply({TestStatusServer::statusReply(R"({"players":{"online":3}})")});

        // The host only goes into the handshake, while the connection is made to the address given
        // after it. That lets names that do not resolve be tested here.
        McClient client(nullptr, host, QStringLiteral("127.0.0.1"), server.port());
        QSignalSpy succeeded(&client, &McClient::succeeded);
        QSignalSpy finished(&client, &McClient::finished);
        client.getStatusData();
        QVERIFY(finished.wait(5000));
        QCOMPARE(succeeded.count(), 1);
        // value(0) gives an empty default if nothing was received, so the comparison fails instead
        // of reading out of range.
        QCOMPARE(server.received().value(0), handshakeFor(host.toUtf8(), server.port()));
    }

    void readsReplies_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<int>("players");

        const QByteArray whole = TestStatusServer::statusReply(R"({"version":{"protocol":767},"players":{"max":20,"online":7}})");
        QTest::newRow("whole") << QList<QByteArray>{whole} << 7;
        // TCP may split a reply anywhere, so the client has to collect pieces until the announced
        // length is there. The next row even sends the first bytes one at a time.
        QTest::newRow("in pieces, four bytes first") << QList<QByteArray>{whole.left(4), whole.mid(4, 10), whole.mid(14)} << 7;
        QTest::newRow("byte by byte start") << QList<QByteArray>{whole.left(1), whole.mid(1, 1), whole.mid(2)} << 7;
        // Bytes beyond the announced length must be ignored. In the next row the extra text lies
        // inside the packet, after the closing brace of the JSON, and must not spoil it either.
        QTest::newRow("extra bytes after the packet") << QList<QByteArray>{whole + "trailing"} << 7;
        QTest::newRow("garbage after the json") << QList<QByteArray>{TestStatusServer::statusReply(R"({"players":{"online":2}}xyz)")} << 2;
        // Valid JSON without a usable number of players still counts as an answer: the task
        // succeeds with 0 players, as in the two rows below.
        QTest::newRow("array root") << QList<QByteArray>{TestStatusServer::statusReply("[1,2]")} << 0;
        QTest::newRow("online as text") << QList<QByteArray>{TestStatusServer::statusReply(R"({"players":{"online":"7"}})")} << 0;
        QTest::newRow("no players") << QList<QByteArray>{TestStatusServer::statusReply(R"({"description":"hi"})")} << 0;
    }
    void readsReplies()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(int, players);

        TestStatusServer server;
        QVERIFY(server.listen());
        server.setReply(pieces);
        ServerPingTask task(QStringLiteral("127.0.0.1"), server.port());
        // -1 means that no count is known, which keeps an unanswered ping apart from an empty
        // server with 0 players.
        QCOMPARE(task.onlinePlayers(), -1);
        QVERIFY(runToEnd(task));
        QVERIFY2(task.wasSuccessful(), qPrintable(task.failReason()));
        QCOMPARE(task.onlinePlayers(), players);
    }

    void failsOnBadReplies_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QString>("reason");

        QTest::newRow("wrong packet id") << QList<QByteArray>{TestStatusServer::statusReply("{}", 0x1f)}
                                         << "Packet ID doesn't match expected value (0x00 vs 0x1f)";
        QTest::newRow("length VarInt too long") << QList<QByteArray>{QByteArray("\xff\xff\xff\xff\xff\x01")} << "VarInt is too big";
        // The packet is complete with its two bytes, but the second, 0x80, promises another byte
        // of the JSON length that lies outside the packet.
        QTest::newRow("json length cut") << QList<QByteArray>{QByteArray("\x02\x00\x80", 3)} << "No more bytes to read";
        // 1 << 21 is 2097152, one more than a three-byte VarInt can hold. The length must be
        // refused as soon as it is read, since the eight bytes sent never come near it.
        QTest::newRow("length over the protocol's limit") << QList<QByteArray>{TestStatusServer::varInt(1u << 21) + QByteArray(8, 'x')}
                                                          << "The server announced a reply of 2097152 bytes, which is not a valid length";
        // These bytes decode to -1, as in the VarInt table; a signed length has to be checked for
        // its lower bound too.
        QTest::newRow("negative length") << QList<QByteArray>{QByteArray("\xff\xff\xff\xff\x0f\x00")}
                                         << "The server announced a reply of -1 bytes, which is not a valid length";
    }
    void failsOnBadReplies()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QString, reason);

        TestStatusServer server;
        QVERIFY(server.listen());
        server.setReply(pieces);
        ServerPingTask task(QStringLiteral("127.0.0.1"), server.port());
        QVERIFY(runToEnd(task));
        QVERIFY(!task.wasSuccessful());
        QCOMPARE(task.failReason(), reason);
        // A failed ping must leave the count unknown and not turn it into 0.
        QCOMPARE(task.onlinePlayers(), -1);
    }

    void failsOnJsonThatDoesNotParse()
    {
        TestStatusServer server;
        QVERIFY(server.listen());
        // The packet itself is complete and well framed; only the JSON breaks off. The reason is
        // the parser's own text, so the test asks only that there is one.
        server.setReply({TestStatusServer::statusReply("{\"players\": ")});
        ServerPingTask task(QStringLiteral("127.0.0.1"), server.port());
        QVERIFY(runToEnd(task));
        QVERIFY(!task.wasSuccessful());
        QVERIFY(!task.failReason().isEmpty());
    }

    // A whole reply of fewer than five bytes from a server that then stays quiet must be read
    // at once, not waited on until the time-out.
    void shortReplyIsReadAtOnce()
    {
        TestStatusServer server;
        QVERIFY(server.listen());
        // Length 2, packet id 0 and a JSON length of 0: a complete packet of three bytes whose
        // empty JSON cannot be parsed, so the task has to fail.
        server.setReply({QByteArray("\x02\x00\x00", 3)});
        ServerPingTask task(QStringLiteral("127.0.0.1"), server.port());
        QElapsedTimer clock;
        clock.start();
        QVERIFY(runToEnd(task, 5000));
        QVERIFY(clock.elapsed() < 5000);
        QVERIFY(!task.wasSuccessful());
        // This phrase belongs to the time-out message, so its absence shows that the failure came
        // from reading the reply.
        QVERIFY(!task.failReason().contains(QStringLiteral("did not answer")));
    }

    void silentServerTimesOut()
    {
        // The setting is in seconds and has to be in place before the task runs; the expected
        // message below repeats the number.
        m_services->settings()->set(QStringLiteral("RequestTimeout"), 1);
        TestStatusServer server;
        QVERIFY(server.listen());
        server.setBehaviour(TestStatusServer::Behaviour::Silent);
        ServerPingTask task(QStringLiteral("127.0.0.1"), server.port());
        QElapsedTimer clock;
        clock.start();
        QVERIFY(runToEnd(task, 10000));
        // The lower bound shows that the task really waited, with some room for a timer that fires
        // slightly early.
        QVERIFY(clock.elapsed() >= 900);
        QVERIFY(!task.wasSuccessful());
        QCOMPARE(task.failReason(), QStringLiteral("The server did not answer within 1 second(s)"));
    }

    void replyCutShortFails()
    {
        TestStatusServer server;
        QVERIFY(server.listen());
        const QByteArray whole = TestStatusServer::statusReply(R"({"players":{"online":7}})");
        // Ten bytes are less than the announced length, so the client is still waiting when the
        // server closes. The disconnect has to end the task, not the time-out.
        server.setReply({whole.left(10)});
        server.setCloseAfterReply(true);
        ServerPingTask task(QStringLiteral("127.0.0.1"), server.port());
        QVERIFY(runToEnd(task));
        QVERIFY(!task.wasSuccessful());
        QVERIFY2(task.failReason().startsWith(QStringLiteral("Socket disconnected: ")), qPrintable(task.failReason()));
    }

    void connectionErrorsFail_data()
    {
        QTest::addColumn<bool>("listening");
        QTest::newRow("refused") << false;
        QTest::newRow("closed at once") << true;
    }
    void connectionErrorsFail()
    {
        QFETCH(bool, listening);
        quint16 port = 0;
        TestStatusServer server;
        if (listening) {
            QVERIFY(server.listen());
            server.setBehaviour(TestStatusServer::Behaviour::CloseAtOnce);
            port = server.port();
        } else {
            // A port that was free a moment ago: nothing listens there now.
            QTcpServer probe;
            // Port 0 lets the system pick a free port. The probe closes at the end of this block,
            // so the later connection is refused.
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        ServerPingTask task(QStringLiteral("127.0.0.1"), port);
        QVERIFY(runToEnd(task));
        QVERIFY(!task.wasSuccessful());
        QVERIFY2(task.failReason().startsWith(QStringLiteral("Socket disconnected: ")), qPrintable(task.failReason()));
    }

    // Checks that a client gives one result only: the disconnect that follows a good reply must
    // not add a failure or a second finished signal.
    void clientReportsOnce()
    {
        TestStatusServer server;
        QVERIFY(server.listen());
        server.setReply({TestStatusServer::statusReply(R"({"players":{"online":1}})")});
        server.setCloseAfterReply(true);
        McClient client(nullptr, QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1"), server.port());
        QSignalSpy succeeded(&client, &McClient::succeeded);
        QSignalSpy failed(&client, &McClient::failed);
        QSignalSpy finished(&client, &McClient::finished);
        client.getStatusData();
        QVERIFY(finished.wait(5000));
        // qWait keeps the event loop running, so a late disconnect would be delivered and counted
        // before the checks.
        QTest::qWait(200);  // the server hangs up meanwhile
        QCOMPARE(succeeded.count(), 1);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(finished.count(), 1);
    }

    void ipAddressNeedsNoServiceRecord()
    {
        McResolver resolver(nullptr, QStringLiteral("::1"), 25570);
        QSignalSpy succeeded(&resolver, &McResolver::succeeded);
        QSignalSpy finished(&resolver, &McResolver::finished);
        resolver.pingWithDomainSRV(QStringLiteral("::1"), 25570);
        // The resolver may finish inside the call for a literal address, and waiting alone would
        // then miss the signal.
        QVERIFY(finished.count() == 1 || finished.wait(5000));
        QCOMPARE(succeeded.count(), 1);
        // The signal carries the address first and the port second; both must come back unchanged.
        QCOMPARE(succeeded.first().at(0).toString(), QStringLiteral("::1"));
        QCOMPARE(succeeded.first().at(1).toInt(), 25570);
    }

    void hostWithoutAddressFails()
    {
        McResolver resolver(nullptr, QString(), 25565);
        QSignalSpy succeeded(&resolver, &McResolver::succeeded);
        QSignalSpy failed(&resolver, &McResolver::failed);
        QSignalSpy finished(&resolver, &McResolver::finished);
        resolver.pingWithDomainA(QString(), 25565);
        QVERIFY(finished.count() == 1 || finished.wait(5000));
        QCOMPARE(succeeded.count(), 0);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().at(0).toString(), QStringLiteral("A record lookup failed"));
        // A failure must be closed by exactly one finished signal, as whoever waits for the lookup
        // relies on it.
        QCOMPARE(finished.count(), 1);
    }

    // Service records from a DNS responder on 127.0.0.1; needs the privilege to bind port 53.
    void serviceRecordNamesHostAndPort()
    {
        TestDnsServer dns;
        if (!dns.listen())
            QSKIP("cannot bind a DNS responder on 127.0.0.1:53 here");
        TestStatusServer server;
        QVERIFY(server.listen());
        server.setReply({TestStatusServer::statusReply(R"({"players":{"online":12}})")});
        // The record sends the client to the test server's port, so a successful ping proves that
        // the 25565 given to the task was replaced.
        dns.addServiceRecord(QStringLiteral("_minecraft._tcp.play.test"), {QStringLiteral("127.0.0.1"), server.port()});

        ServerPingTask task(QStringLiteral("play.test"), 25565);
        task.setNameserver(dns.address());
        QVERIFY(runToEnd(task));
        QVERIFY2(task.wasSuccessful(), qPrintable(task.failReason()));
        QCOMPARE(task.onlinePlayers(), 12);
        // The whole list is compared, so a second question to this responder would fail the test
        // as well.
        QCOMPARE(dns.questions(), QStringList{QStringLiteral("_minecraft._tcp.play.test")});
        // The handshake carries the host as typed and the port of the record.
        QCOMPARE(server.received().value(0), handshakeFor("play.test", server.port()));
    }

    void withoutServiceRecordTheTypedHostIsUsed_data()
    {
        QTest::addColumn<bool>("nameKnown");
        // DNS can say "no record" in two ways: the name does not exist, or it exists with an empty
        // answer. Both must fall back to the typed host and port.
        QTest::newRow("no such name") << false;
        QTest::newRow("name without records") << true;
    }
    void withoutServiceRecordTheTypedHostIsUsed()
    {
        QFETCH(bool, nameKnown);
        TestDnsServer dns;
        if (!dns.listen())
            QSKIP("cannot bind a DNS responder on 127.0.0.1:53 here");
        if (nameKnown)
            dns.addEmptyName(QStringLiteral("_minecraft._tcp.localhost"));

        McResolver resolver(nullptr, QStringLiteral("localhost"), 25599);
        resolver.setNameserver(dns.address());
        QSignalSpy succeeded(&resolver, &McResolver::succeeded);
        QSignalSpy finished(&resolver, &McResolver::finished);
        resolver.pingWithDomainSRV(QStringLiteral("localhost"), 25599);
        QVERIFY(finished.wait(10000));
        QCOMPARE(succeeded.count(), 1);
        QCOMPARE(succeeded.first().at(1).toInt(), 25599);
        QVERIFY(QHostAddress(succeeded.first().at(0).toString()).isLoopback());
        // Only the service question reaches this responder; the address of localhost is looked up
        // elsewhere.
        QCOMPARE(dns.questions(), QStringList{QStringLiteral("_minecraft._tcp.localhost")});
    }

    void serviceRecordWithoutUsableTargetFails()
    {
        TestDnsServer dns;
        if (!dns.listen())
            QSKIP("cannot bind a DNS responder on 127.0.0.1:53 here");
        // A record that exists but names no host is not treated like a missing one: there is no
        // return to the typed host, and the failed address lookup becomes the task's reason.
        dns.addServiceRecord(QStringLiteral("_minecraft._tcp.broken.test"), {QString(), 25570});

        ServerPingTask task(QStringLiteral("broken.test"), 25565);
        task.setNameserver(dns.address());
        QVERIFY(runToEnd(task));
        QVERIFY(!task.wasSuccessful());
        QCOMPARE(task.failReason(), QStringLiteral("A record lookup failed"));
    }

private:
    // Declared before the services that work in its path, so that it is destroyed after them.
    QTemporaryDir m_data;
    std::unique_ptr<InstanceTestServices> m_services;
};

// Sockets, timers and signal spies need an event loop but no display, so a core application is
// enough. The moc include after it is needed because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(ServerPingTest)
#include "tst_ServerPing.moc"
