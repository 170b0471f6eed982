/*
 * Drives ServersModel against a servers.dat in a temporary game folder and checks both what the
 * model reports and the bytes it leaves on disk. A typical test writes a file, builds a model on
 * the folder, sets a save interval, loads or starts observing, then edits rows and waits for the
 * delayed save. The interval picks the case: 0 or a few milliseconds lets the save run within the
 * test, 60000 keeps it pending. init and cleanup give each test function and each data row a
 * folder of its own.
 */
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "FileSystem.h"
#include "InstanceTestServices.h"
#include "ServersModel.h"
#include "TestStatusServer.h"
#include "TestUtil.h"

namespace {
QByteArray emptyFile()
{
    // The length is passed because the bytes contain zeros; built from the bare literal, the array
    // would end at the first one. It must be kept in step with the literal: 3 + 3 + 7 + 6 = 19.
    return QByteArray("\x0a\x00\x00\x09\x00\x07servers\x00\x00\x00\x00\x00\x00", 19);
}
QByteArray oneServerFile()
{
    // The literal is split before "b" and "A" because both are hex digits: "\x01b" would be read
    // as one escape instead of two bytes. The pieces add up to 18 + 7 + 1 + 9 + 3 = 38.
    return QByteArray(
        "\x0a\x00\x00\x09\x00\x07servers\x0a\x00\x00\x00\x01"
        "\x08\x00\x02ip\x00\x01"
        "b"
        "\x08\x00\x04name\x00\x01"
        "A\x00\x00",
        38);
}
QByteArray playersReply(int online)
{
    return TestStatusServer::statusReply(QStringLiteral(R"({"players": {"online": %1, "max": 20}})").arg(online).toUtf8());
}
}  // namespace

class ServersModelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Built on the path of m_dir, so it is created after the folder and released before it.
    std::unique_ptr<InstanceTestServices> m_services;

    QString folder() const { return m_dir->filePath(QStringLiteral(".minecraft")); }
    QString file() const { return QDir(folder()).filePath(QStringLiteral("servers.dat")); }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_services = std::make_unique<InstanceTestServices>(m_dir->path());
        QDir().mkpath(folder());
    }
    void cleanup()
    {
        m_services.reset();
        m_dir.reset();
    }

    void encodesTheExactBytes()
    {
        QCOMPARE(ServersModel::encode({}), emptyFile());
        Server server;
        server.name = QStringLiteral(" A ");
        server.address = QStringLiteral("b");
        // The blanks around " A " are gone in the expected bytes: encode trims the name. Besides
        // address and name nothing else is written for a server left at its defaults.
        QCOMPARE(ServersModel::encode({server}), oneServerFile());
    }

    void missingFileLoadsEmptyAndCanBeWritten()
    {
        ServersModel model(folder());
        model.setSaveInterval(0);
        // beginObserving also loads the list, so isLoaded holds right after it without a call to
        // load().
        model.beginObserving();
        QVERIFY(model.isLoaded());
        QVERIFY(model.canSave());
        QCOMPARE(model.rowCount(), 0);
        // A row of -1 appends. The return value is the row the server got, here 0 in an empty
        // list.
        QCOMPARE(model.insertNewServer(-1), 0);
        QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("Minecraft Server"));
        QCOMPARE(model.data(model.index(0, 2)).toString(), QStringLiteral("..."));
        QTRY_VERIFY(QFile::exists(file()));
    }

    void unusableFileBlocksSaving_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not NBT") << QByteArray("garbage that is no tag");
        // 20 of 38 bytes: the list announces one server, but the data stops inside its first key.
        QTest::newRow("truncated") << oneServerFile().left(20);
        QTest::newRow("named root") << QByteArray("\x0a\x00\x01x\x00", 5);
        QTest::newRow("servers not a list") << QByteArray("\x0a\x00\x00\x08\x00\x07servers\x00\x01x\x00", 16);
    }
    void unusableFileBlocksSaving()
    {
        QFETCH(QByteArray, bytes);
        FS::write(file(), bytes);
        ServersModel model(folder());
        model.setSaveInterval(0);
        model.beginObserving();
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!model.canSave());
        QVERIFY(model.loadError().startsWith(QStringLiteral("The server list %1 could not be read").arg(file())));
        // Refused, not shown and lost at the next start.
        QCOMPARE(model.insertNewServer(-1), -1);
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!model.isSavePending());
        // With an interval of 0 a save started by mistake would run during this wait and change
        // the file compared next.
        QTest::qWait(20);
        QCOMPARE(FS::read(file()), bytes);

        // A load that succeeds allows saving again.
        FS::write(file(), oneServerFile());
        model.load();
        QVERIFY(model.canSave());
        QVERIFY(model.loadError().isEmpty());
        QCOMPARE(model.rowCount(), 1);
        QVERIFY(model.setServerName(0, QStringLiteral("editable again")));
    }

    void unreadableFileRefusesEdits()
    {
        FS::write(file(), oneServerFile());
        ServersModel model(folder());
        // One minute is longer than the test runs, so a save scheduled by a refused edit would
        // still show as pending at the end.
        model.setSaveInterval(60000);
        model.beginObserving();
        QCOMPARE(model.rowCount(), 1);
        // The game leaves a file that cannot be read; the list re-reads it.
        FS::write(file(), oneServerFile().left(30));
        model.load();
        QVERIFY(!model.canSave());
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!model.setServerName(0, QStringLiteral("x")));
        QVERIFY(!model.setServerAddress(0, QStringLiteral("x")));
        QVERIFY(!model.setServerResourcePolicy(0, ServerResourcePolicy::Never));
        QVERIFY(!model.removeServer(0));
        QCOMPARE(model.insertNewServer(0), -1);
        QVERIFY(!model.isSavePending());
        QCOMPARE(FS::read(file()), oneServerFile().left(30));
    }

    void gameKeysSurviveASave()
    {
        const QString real = TestUtil::dataPath(QStringLiteral("nbt/servers.dat"));
        QVERIFY(QFile::exists(real));
        const QByteArray original = FS::read(real);
        FS::write(file(), original);
        ServersModel model(folder());
        model.beginObserving();
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.at(0)->address, QStringLiteral("radtunez.mcserver.us"));
        // Calls the write directly instead of waiting for the timer, so the bytes can be compared
        // at once.
        QVERIFY(model.save_internal());
        // Unchanged content writes the same bytes, the game's "hidden" key included.
        QCOMPARE(FS::read(file()), original);

        model.setServerResourcePolicy(0, ServerResourcePolicy::Always);
        QVERIFY(model.save_internal());
        const QByteArray saved = FS::read(file());
        QVERIFY(saved.contains("hidden"));
        QVERIFY(saved.contains("acceptTextures"));
    }

    void editsAreCoalescedIntoOneWrite()
    {
        FS::write(file(), emptyFile());
        ServersModel model(folder());
        model.setSaveInterval(100);
        model.beginObserving();
        // The insert and the three address edits follow each other without returning to the event
        // loop, so the 100 ms timer cannot fire between them.
        const int row = model.insertNewServer(-1);
        for (const QString& typed : {QStringLiteral("p"), QStringLiteral("pl"), QStringLiteral("play")})
            model.setServerAddress(row, typed);
        QVERIFY(model.isSavePending());
        QCOMPARE(FS::read(file()), emptyFile());
        QTRY_VERIFY(!model.isSavePending());
        // A second model reads the file afresh, which proves that the last typed text reached the
        // disk and not just the first model's memory.
        ServersModel reread(folder());
        reread.load();
        QCOMPARE(reread.rowCount(), 1);
        QCOMPARE(reread.at(0)->address, QStringLiteral("play"));
    }

    void editsRefusedWhileRunning()
    {
        FS::write(file(), oneServerFile());
        ServersModel model(folder());
        // The timer cannot be what writes the file here, so the "pending" found on disk comes from
        // setGameRunning(true).
        model.setSaveInterval(60000);
        model.beginObserving();
        model.setServerName(0, QStringLiteral("pending"));
        // A pending save is written before edits are locked.
        model.setGameRunning(true);
        QVERIFY(!model.isSavePending());
        QVERIFY(FS::read(file()).contains("pending"));
        // The file is watched while the game runs, since the game may change it, and the watch
        // ends with the game.
        QVERIFY(model.isWatching());
        QCOMPARE(model.insertNewServer(-1), -1);
        QVERIFY(!model.removeServer(0));
        QVERIFY(!model.setServerName(0, QStringLiteral("x")));
        QVERIFY(!model.isSavePending());
        model.setGameRunning(false);
        QVERIFY(!model.isWatching());
    }

    void failedSaveIsToldOnce()
    {
        ServersModel model(m_dir->filePath(QStringLiteral("blocked")));
        // A file where the game folder should be: the folder cannot be made.
        FS::write(m_dir->filePath(QStringLiteral("blocked")), "x");
        model.setSaveInterval(10);
        model.load();
        QSignalSpy failures(&model, &ServersModel::saveFailed);
        // The pattern has to be announced before the save runs. QtTest also fails the test if the
        // warning does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Failed to save server list:")));
        model.insertNewServer(-1);
        QTRY_COMPARE(failures.count(), 1);
        // Ten save intervals: a retry after the failure would raise the count to 2 by then.
        QTest::qWait(100);
        QCOMPARE(failures.count(), 1);
        QVERIFY(!model.isSavePending());
    }

    void tooLongTextIsRefused()
    {
        Server server;
        // NBT stores the length of a string in 16 bits, so 65535 bytes is the limit and 70000
        // cannot be written.
        server.name = QString(70000, QLatin1Char('n'));
        QVERIFY_THROWS_EXCEPTION(std::exception, ServersModel::encode({server}));
    }

    void answersLandOnTheirServer()
    {
        TestStatusServer first;
        TestStatusServer second;
        QVERIFY(first.listen());
        QVERIFY(second.listen());
        first.setReply({playersReply(3)}, 0);
        second.setReply({playersReply(7)}, 0);
        // Port 0 lets the system choose a free port. The probe stops listening at the end of the
        // block, which leaves a port where a connection is refused.
        quint16 closedPort;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            closedPort = probe.serverPort();
        }
        ServersModel model(folder());
        model.beginObserving();
        for (quint16 port : {first.port(), second.port(), closedPort}) {
            const int row = model.insertNewServer(-1);
            model.setServerAddress(row, QStringLiteral("127.0.0.1:%1").arg(port));
        }
        model.queryServersStatus();
        // Moved while the answers are on their way: they follow the servers.
        model.moveServerDown(0);
        // The move swaps the first two rows, so the expected order is 7, 3 and then -1 for the
        // server that did not answer. An answer stored by row number would give 3, 7.
        QTRY_VERIFY(model.at(0)->onlinePlayers && model.at(1)->onlinePlayers && model.at(2)->onlinePlayers);
        QCOMPARE(*model.at(0)->onlinePlayers, 7);
        QCOMPARE(*model.at(1)->onlinePlayers, 3);
        QCOMPARE(*model.at(2)->onlinePlayers, -1);
        QCOMPARE(model.data(model.index(2, 2)).toInt(), -1);

        // Refresh twice: the rows show "..." again until the second query answers.
        model.queryServersStatus();
        model.queryServersStatus();
        QCOMPARE(model.data(model.index(0, 2)).toString(), QStringLiteral("..."));
        QTRY_VERIFY(model.at(0)->onlinePlayers.has_value());
    }
};

// Timers and sockets need an event loop but no display, so a core application is enough. The class
// is declared in a .cpp file, which is why the moc output is included below.
QTEST_GUILESS_MAIN(ServersModelTest)
#include "tst_ServersModel.moc"
