/*
 * Checks how a LanServerScanner turns LAN game announcements into a list of games, and when it
 * reports that list through gamesChanged. Most tests hand datagrams straight to handleDatagram and
 * look at games() and a signal spy right after, with no socket or event loop involved. The expiry
 * tests also replace the scanner's clock, so a game's lifetime passes without waiting. The last
 * two tests go through real sockets on this machine: one floods the scanner from a second thread
 * to measure timing, the other sends through the multicast group and is skipped where loopback
 * multicast does not work.
 */
#include <QElapsedTimer>
#include <QNetworkInterface>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>
#include <atomic>

#include "server/LanServerScanner.h"

namespace {

// Gives the first interface that is both loopback and up, or an invalid QNetworkInterface if there
// is none, so callers have to check isValid() before using it.
QNetworkInterface loopbackInterface()
{
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& interface : interfaces) {
        if (interface.flags().testFlag(QNetworkInterface::IsLoopBack) && interface.flags().testFlag(QNetworkInterface::IsUp))
            return interface;
    }
    return {};
}

// A sender that puts its multicast datagrams on the loopback interface only.
bool prepareSender(QUdpSocket& sender, const QNetworkInterface& loopback)
{
    // Binding comes first because QUdpSocket refuses a multicast interface on a socket that is not
    // bound. Port 0 lets the system choose a free port, and the loopback address becomes the
    // sender address that the receiver sees.
    if (!sender.bind(QHostAddress(QHostAddress::LocalHost), 0))
        return false;
    sender.setMulticastInterface(loopback);
    // The receiver runs on the same machine, so the system has to hand the sender's own multicast
    // back to local listeners.
    sender.setSocketOption(QAbstractSocket::MulticastLoopbackOption, 1);
    // A TTL of 0 keeps the datagrams from leaving this host.
    sender.setSocketOption(QAbstractSocket::MulticastTtlOption, 0);
    return true;
}

const QHostAddress group(QStringLiteral("224.0.2.60"));

// A peer that sends announcements to a port on this machine as fast as it can, from a thread of its
// own: ever new names for more games than the list holds.
class AnnouncementFlood : public QThread {
public:
    // Both values are set before the thread starts and never change, so run() reads them without a
    // lock. The counter is atomic because it belongs to an object that two threads use.
    AnnouncementFlood(quint16 port, int durationMs) : m_port(port), m_durationMs(durationMs) {}
    std::atomic<int> sent = 0;

protected:
    void run() override
    {
        // Created inside run() so that the socket lives in the flooding thread; a member would
        // belong to the thread that built this object.
        QUdpSocket sender;
        QElapsedTimer flooding;
        flooding.start();
        for (int i = 0; flooding.elapsed() < m_durationMs; ++i) {
            // The name changes with every round while the port cycles through 1 to 300: i = 0
            // announces port 1, i = 299 port 300, and i = 300 port 1 again under the name "Flood
            // 300". A known game therefore keeps changing, and each datagram can call for an
            // update.
            const QByteArray announcement = QStringLiteral("[MOTD]Flood %1[/MOTD][AD]%2[/AD]").arg(i).arg(1 + i % 300).toUtf8();
            if (sender.writeDatagram(announcement, QHostAddress::LocalHost, m_port) > 0)
                ++sent;
        }
    }

private:
    quint16 m_port;
    int m_durationMs;
};

}  // namespace

class LanServerScannerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before matchesAnnouncements and then runs that test once per row. Column
    // names and types must match its QFETCH lines. Rejected rows carry an empty name and port 0,
    // which are not compared.
    void matchesAnnouncements_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("motd");
        QTest::addColumn<int>("port");

        QTest::newRow("plain") << QByteArray("[MOTD]A world[/MOTD][AD]25565[/AD]") << true << "A world" << 25565;
        QTest::newRow("final line break") << QByteArray("[MOTD]w[/MOTD][AD]40000[/AD]\n") << true << "w" << 40000;
        // One trailing line break is accepted, as in the row above, but a second counts as text
        // after the announcement.
        QTest::newRow("two line breaks") << QByteArray("[MOTD]w[/MOTD][AD]40000[/AD]\n\n") << false << "" << 0;
        QTest::newRow("text before") << QByteArray("x[MOTD]w[/MOTD][AD]40000[/AD]") << false << "" << 0;
        QTest::newRow("text after") << QByteArray("[MOTD]w[/MOTD][AD]40000[/AD]x") << false << "" << 0;
        QTest::newRow("motd over lines") << QByteArray("[MOTD]line one\nline two[/MOTD][AD]1[/AD]") << true << "line one\nline two" << 1;
        // The first [/MOTD] is followed by "b" rather than [AD], so the name runs on to the next
        // one that does fit, giving "a[/MOTD]b".
        QTest::newRow("shortest motd") << QByteArray("[MOTD]a[/MOTD]b[/MOTD][AD]2[/AD]") << true << "a[/MOTD]b" << 2;
        QTest::newRow("empty motd") << QByteArray("[MOTD][/MOTD][AD]3[/AD]") << true << "" << 3;
        QTest::newRow("leading zeros") << QByteArray("[MOTD]w[/MOTD][AD]00080[/AD]") << true << "w" << 80;
        QTest::newRow("port zero") << QByteArray("[MOTD]w[/MOTD][AD]0[/AD]") << false << "" << 0;
        // One above the largest port; cut to 16 bits it would turn into 0.
        QTest::newRow("port too large") << QByteArray("[MOTD]w[/MOTD][AD]65536[/AD]") << false << "" << 0;
        // This is 2^32 + 1, which would pass as port 1 if the number wrapped at 32 bits.
        QTest::newRow("port beyond 32 bits") << QByteArray("[MOTD]w[/MOTD][AD]4294967297[/AD]") << false << "" << 0;
        QTest::newRow("no port") << QByteArray("[MOTD]w[/MOTD][AD][/AD]") << false << "" << 0;
        QTest::newRow("utf-8 motd") << QByteArray("[MOTD]Welt \xc3\xbc[/MOTD][AD]5[/AD]") << true << QStringLiteral("Welt ü") << 5;
    }
    void matchesAnnouncements()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(bool, accepted);
        QFETCH(QString, motd);
        QFETCH(int, port);

        LanServerScanner scanner;
        QSignalSpy changed(&scanner, &LanServerScanner::gamesChanged);
        scanner.handleDatagram(datagram, QStringLiteral("192.0.2.7"));
        // The count is read without running the event loop, so a change made by a direct
        // handleDatagram call has to be signalled before that call returns.
        QCOMPARE(changed.count(), accepted ? 1 : 0);
        QCOMPARE(scanner.games().size(), accepted ? 1 : 0);
        if (accepted) {
            const LanGame game = scanner.games().first();
            QCOMPARE(game.motd, motd);
            QCOMPARE(game.address, QStringLiteral("192.0.2.7"));
            QCOMPARE(int(game.port), port);
            QCOMPARE(changed.first().at(0).value<QList<LanGame>>(), scanner.games());
        }
    }

    void cutsLongMotd()
    {
        LanServerScanner scanner;
        // A name of 300 characters is shortened to 256, and the announcement is still accepted
        // rather than dropped.
        scanner.handleDatagram("[MOTD]" + QByteArray(300, 'm') + "[/MOTD][AD]25565[/AD]", QStringLiteral("10.0.0.1"));
        QCOMPARE(scanner.games().first().motd, QString(256, QLatin1Char('m')));
    }

    void keepsGamesBySenderAndPort()
    {
        LanServerScanner scanner;
        QSignalSpy changed(&scanner, &LanServerScanner::gamesChanged);
        scanner.handleDatagram("[MOTD]one[/MOTD][AD]1000[/AD]", QStringLiteral("10.0.0.1"));
        scanner.handleDatagram("[MOTD]two[/MOTD][AD]2000[/AD]", QStringLiteral("10.0.0.1"));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(scanner.games().size(), 2);

        // The same game again changes nothing.
        scanner.handleDatagram("[MOTD]one[/MOTD][AD]1000[/AD]", QStringLiteral("10.0.0.1"));
        QCOMPARE(changed.count(), 2);

        // A new MOTD updates the game in place and sends the list again.
        scanner.handleDatagram("[MOTD]renamed[/MOTD][AD]1000[/AD]", QStringLiteral("10.0.0.1"));
        QCOMPARE(changed.count(), 3);
        QCOMPARE(scanner.games().size(), 2);
        // The renamed game is still first, so an update keeps its place in the list.
        QCOMPARE(scanner.games().first().motd, QStringLiteral("renamed"));
        QCOMPARE(changed.last().at(0).value<QList<LanGame>>(), scanner.games());

        // Another sender with the same port is another game.
        scanner.handleDatagram("[MOTD]one[/MOTD][AD]1000[/AD]", QStringLiteral("10.0.0.2"));
        QCOMPARE(scanner.games().size(), 3);
    }

    void listIsBounded()
    {
        LanServerScanner scanner;
        for (int i = 1; i <= LanServerScanner::MaxGames; ++i)
            scanner.handleDatagram(QStringLiteral("[MOTD]g[/MOTD][AD]%1[/AD]").arg(i).toUtf8(), QStringLiteral("10.0.0.1"));
        // The literal pins the value of MaxGames, which the loop above uses as its bound.
        QCOMPARE(scanner.games().size(), 256);

        QSignalSpy changed(&scanner, &LanServerScanner::gamesChanged);
        // Port 9999 would be game 257. With the list full it is turned away, and no signal goes
        // out because nothing changed.
        scanner.handleDatagram("[MOTD]g[/MOTD][AD]9999[/AD]", QStringLiteral("10.0.0.1"));
        QCOMPARE(scanner.games().size(), 256);
        QCOMPARE(changed.count(), 0);
        // Known games still update.
        scanner.handleDatagram("[MOTD]new[/MOTD][AD]7[/AD]", QStringLiteral("10.0.0.1"));
        QCOMPARE(changed.count(), 1);
        // Ports were added in order from 1, so port 7 sits at index 6.
        QCOMPARE(scanner.games().at(6).motd, QStringLiteral("new"));
    }

    void gamesNotHeardFromGo()
    {
        qint64 now = 1000;
        LanServerScanner scanner;
        // The lambda reads the local variable by reference, so raising it moves the scanner's
        // time. The variable is declared before the scanner and thus outlives it.
        scanner.setClock([&now] { return now; });
        QSignalSpy changed(&scanner, &LanServerScanner::gamesChanged);
        scanner.handleDatagram("[MOTD]Still open[/MOTD][AD]1000[/AD]", QStringLiteral("10.0.0.1"));
        now += 2000;
        scanner.handleDatagram("[MOTD]Closed[/MOTD][AD]2000[/AD]", QStringLiteral("10.0.0.2"));
        now += 3000;
        // The same announcement again changes nothing shown, but the game is heard from.
        scanner.handleDatagram("[MOTD]Still open[/MOTD][AD]1000[/AD]", QStringLiteral("10.0.0.1"));
        QCOMPARE(changed.count(), 2);

        // Time is now 3000 + GameLifetimeMs. "Closed" was last heard at 3000, so its age equals
        // the lifetime exactly, and that still counts as alive.
        now += LanServerScanner::GameLifetimeMs - 3000;
        scanner.removeStaleGames();
        QCOMPARE(scanner.games().size(), 2);
        QCOMPARE(changed.count(), 2);

        // One millisecond past the lifetime removes "Closed". "Still open" was heard again at 6000
        // and is only GameLifetimeMs - 2999 old.
        now += 1;
        scanner.removeStaleGames();
        QCOMPARE(scanner.games().size(), 1);
        QCOMPARE(scanner.games().first().motd, QStringLiteral("Still open"));
        QCOMPARE(changed.count(), 3);
        QCOMPARE(changed.last().at(0).value<QList<LanGame>>(), scanner.games());

        // Now "Still open" is GameLifetimeMs + 1 old as well, and the emptied list is sent too.
        now += 3000;
        scanner.removeStaleGames();
        QVERIFY(scanner.games().isEmpty());
        QCOMPARE(changed.count(), 4);
        QVERIFY(changed.last().at(0).value<QList<LanGame>>().isEmpty());
    }

    // Made-up games that stop announcing do not keep the list full for good.
    void staleGamesMakeRoomInAFullList()
    {
        qint64 now = 0;
        LanServerScanner scanner;
        scanner.setClock([&now] { return now; });
        for (int i = 1; i <= LanServerScanner::MaxGames; ++i)
            scanner.handleDatagram(QStringLiteral("[MOTD]fake[/MOTD][AD]%1[/AD]").arg(i).toUtf8(), QStringLiteral("10.0.0.9"));
        now += 5000;
        scanner.handleDatagram("[MOTD]fake[/MOTD][AD]7[/AD]", QStringLiteral("10.0.0.9"));
        // Time is GameLifetimeMs + 1000: games last heard at 0 are too old, while port 7, heard at
        // 5000, has an age of GameLifetimeMs - 4000.
        now += LanServerScanner::GameLifetimeMs - 4000;

        QSignalSpy changed(&scanner, &LanServerScanner::gamesChanged);
        scanner.handleDatagram("[MOTD]Real world[/MOTD][AD]25565[/AD]", QStringLiteral("10.0.0.3"));
        // Dropping 255 stale games and adding the new one are reported together in a single
        // signal.
        QCOMPARE(changed.count(), 1);
        const QList<LanGame> games = scanner.games();
        QCOMPARE(games.size(), 2);
        QCOMPARE(games.at(0).port, quint16(7));
        QCOMPARE(games.at(1).motd, QStringLiteral("Real world"));
        QCOMPARE(changed.first().at(0).value<QList<LanGame>>(), games);
    }

    // However fast a peer announces, the list goes out a few times a second and the event loop
    // keeps turning: a 20 ms timer measures how late it gets.
    void floodOfAnnouncementsKeepsTheLoopResponsive()
    {
        QElapsedTimer clock;
        clock.start();
        qint64 skipped = 0;
        LanServerScanner scanner;
        // Real time plus an offset, so the end of the test can jump past the lifetime without
        // sleeping.
        scanner.setClock([&] { return clock.elapsed() + skipped; });
        // Port 0 has the system pick a free port, which localPort() then reports to the flood.
        scanner.setPort(0);
        QVERIFY(scanner.start());
        QVERIFY(scanner.localPort() != 0);
        QSignalSpy changed(&scanner, &LanServerScanner::gamesChanged);
        // Each list costs its receiver a moment, as a window that rebuilds its rows.
        connect(&scanner, &LanServerScanner::gamesChanged, this, [] { QThread::usleep(1000); });

        QElapsedTimer sinceTick;
        qint64 worstGap = 0;
        QTimer ticker;
        ticker.setInterval(20);
        // restart() returns the time since the previous tick and begins the next measurement, so
        // the largest gap is kept.
        connect(&ticker, &QTimer::timeout, this, [&] { worstGap = qMax(worstGap, sinceTick.restart()); });
        constexpr int FloodMs = 2000;
        AnnouncementFlood flood(scanner.localPort(), FloodMs);
        QElapsedTimer flooding;
        flooding.start();
        sinceTick.start();
        ticker.start();
        flood.start();
        // qWait runs the event loop of this thread, where the scanner and the ticker live;
        // blocking on the thread would stall both. No check that can return early stands before
        // this point, since destroying a running QThread aborts the program.
        while (!flood.isFinished())
            QTest::qWait(10);
        const qint64 elapsed = flooding.elapsed();
        // Counts the gap still open at the end, which matters if the timer hardly fired at all.
        worstGap = qMax(worstGap, sinceTick.elapsed());
        ticker.stop();

        // Guards against a pass without real load: 10000 datagrams in 2000 ms is five per
        // millisecond.
        QVERIFY2(flood.sent > 10000, qPrintable(QString::number(flood.sent)));
        QVERIFY2(worstGap < 500, qPrintable(QStringLiteral("the timer came %1 ms late").arg(worstGap)));
        // One update per interval, plus two for those at the edges of the measured time. With an
        // interval of 250 ms, for instance, 2000 ms would allow 10.
        const qint64 allowed = elapsed / LanServerScanner::UpdateIntervalMs + 2;
        QVERIFY2(changed.count() <= allowed, qPrintable(QStringLiteral("%1 updates in %2 ms").arg(changed.count()).arg(elapsed)));
        // At least two updates show that the list is not held back until the flood ends.
        QVERIFY2(changed.count() >= 2, qPrintable(QString::number(changed.count())));
        QCOMPARE(scanner.games().size(), LanServerScanner::MaxGames);
        // The last of the flood still goes out.
        QTRY_COMPARE(changed.last().at(0).value<QList<LanGame>>(), scanner.games());

        // Once the peer is silent its games go, without a call from outside.
        skipped = LanServerScanner::GameLifetimeMs + 1;
        // The clock has jumped by more than a lifetime, so every listed game is too old. The test
        // just runs the event loop, so the scanner has to remove them by itself.
        QTRY_VERIFY_WITH_TIMEOUT(scanner.games().isEmpty(), 5000);
        QTRY_VERIFY(changed.last().at(0).value<QList<LanGame>>().isEmpty());
    }

    // A real announcement through the multicast group on the loopback interface.
    void receivesAnnouncementsFromTheGroup()
    {
        const QNetworkInterface loopback = loopbackInterface();
        if (!loopback.isValid())
            QSKIP("no loopback interface");

        // Does this machine carry multicast over the loopback interface at all?
        {
            // The inner scope closes this listener before the scanner binds the same discovery
            // port.
            QUdpSocket listener;
            if (!listener.bind(QHostAddress::AnyIPv4, LanServerScanner::DiscoveryPort,
                               QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint) ||
                !listener.joinMulticastGroup(group, loopback))
                QSKIP("the machine refuses multicast on the loopback interface");
            QUdpSocket sender;
            if (!prepareSender(sender, loopback) || sender.writeDatagram("probe", group, LanServerScanner::DiscoveryPort) < 0 ||
                !(listener.hasPendingDatagrams() || listener.waitForReadyRead(1000)))
                QSKIP("the machine refuses multicast on the loopback interface");
        }

        LanServerScanner scanner;
        // Set before start() so that the scanner listens on the interface the sender uses.
        scanner.setMulticastInterface(loopback);
        QVERIFY(scanner.start());
        QVERIFY(scanner.start());  // a second start keeps the one socket
        QSignalSpy changed(&scanner, &LanServerScanner::gamesChanged);

        QUdpSocket sender;
        QVERIFY(prepareSender(sender, loopback));
        // Sent first on purpose: the single signal expected below shows that this datagram
        // produced no update.
        QVERIFY(sender.writeDatagram("not an announcement", group, LanServerScanner::DiscoveryPort) > 0);
        QVERIFY(sender.writeDatagram("[MOTD]Lan world[/MOTD][AD]41234[/AD]", group, LanServerScanner::DiscoveryPort) > 0);
        QVERIFY(changed.wait(5000));
        QCOMPARE(changed.count(), 1);
        const QList<LanGame> games = changed.first().at(0).value<QList<LanGame>>();
        QCOMPARE(games.size(), 1);
        QCOMPARE(games.first().motd, QStringLiteral("Lan world"));
        QCOMPARE(games.first().port, quint16(41234));
        // Holds because prepareSender bound the sender to the loopback address, and the game's
        // address is taken from the sender.
        QVERIFY(QHostAddress(games.first().address).isLoopback());
    }
};

QTEST_GUILESS_MAIN(LanServerScannerTest)
#include "tst_LanServerScanner.moc"
