/*
 * Checks how MinecraftTarget::parse turns text into either a server address with a port or a world
 * name, the second argument choosing which. Qt Test calls the slot ending in _data first and then
 * runs the matching test once per row. In server mode a port that is missing or unusable is
 * expected to become 25565 without the address being lost.
 */
#include <QTest>

#include "MinecraftTarget.h"

class MinecraftTargetTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parsesServerAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("port");

        QTest::newRow("host alone") << "mc.example.org"
                                    << "mc.example.org" << 25565;
        QTest::newRow("host and port") << "mc.example.org:25570"
                                       << "mc.example.org" << 25570;
        QTest::newRow("highest port") << "host:65535"
                                      << "host" << 65535;
        // Zero is in range and is kept, so it cannot double as the marker for a missing port.
        QTest::newRow("port zero") << "host:0"
                                   << "host" << 0;
        QTest::newRow("empty port") << "host:"
                                    << "host" << 25565;
        QTest::newRow("letters as port") << "host:abc"
                                         << "host" << 25565;
        // 65536 is one past the 16-bit maximum; cutting it down to 16 bits would give 0, not the
        // expected default.
        QTest::newRow("port too large") << "host:65536"
                                        << "host" << 25565;
        QTest::newRow("negative port") << "host:-1"
                                       << "host" << 25565;
        QTest::newRow("ipv4 and port") << "127.0.0.1:25566"
                                       << "127.0.0.1" << 25566;
        QTest::newRow("bracketed v6 and port") << "[2001:db8::1]:25570"
                                               << "2001:db8::1" << 25570;
        QTest::newRow("blanks between bracket and colon") << "[::1]  :25570"
                                                          << "::1" << 25570;
        QTest::newRow("bracketed v6 alone") << "[::1]"
                                            << "::1" << 25565;
        // Only blanks may stand between bracket and colon; other text discards the port but keeps
        // the bracketed address.
        QTest::newRow("bracketed v6 then junk") << "[::1]x:25570"
                                                << "::1" << 25565;
        // Several colons without brackets leave no clear port, so the trailing 1 stays part of the
        // address.
        QTest::newRow("bare v6") << "2001:db8::1"
                                 << "2001:db8::1" << 25565;
        QTest::newRow("two colons") << "a:b:c"
                                    << "a:b:c" << 25565;
        QTest::newRow("empty brackets and port") << "[]:25570"
                                                 << "" << 25565;
        // Without a closing bracket the single colon splits as usual, and the bracket stays in the
        // host.
        QTest::newRow("unclosed bracket") << "[host:25570"
                                          << "[host" << 25570;
        QTest::newRow("empty text") << ""
                                    << "" << 25565;
    }
    void parsesServerAddresses()
    {
        QFETCH(QString, text);
        QFETCH(QString, address);
        QFETCH(int, port);

        const MinecraftTarget target = MinecraftTarget::parse(text, false);
        QCOMPARE(target.address, address);
        QCOMPARE(int(target.port), port);
        QVERIFY(target.world.isEmpty());
        QVERIFY(!target.isWorld());
    }

    void worldNamesAreTakenWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "New World";
        // In server mode this text would be split up; as a world name it must come back unchanged.
        QTest::newRow("colons and brackets") << "[my]:world:1";
    }
    void worldNamesAreTakenWhole()
    {
        QFETCH(QString, text);
        const MinecraftTarget target = MinecraftTarget::parse(text, true);
        QCOMPARE(target.world, text);
        QVERIFY(target.address.isEmpty());
        QVERIFY(target.isWorld());
    }
};

QTEST_GUILESS_MAIN(MinecraftTargetTest)
#include "tst_MinecraftTarget.moc"
