/*
 * Checks how play sessions become an instance's time counters and a JSON log on disk. Tests that
 * play a session call setMinecraftRunning(): with true it yields the start time, with false it
 * takes a start time and books the seconds since then. Results are read back through the
 * instance's getters, Playtime::load() or the raw bytes of playtime.json. Qt Test runs init()
 * before each test and each data row, so folder, global settings and instance are new every time
 * and no counts carry over.
 */
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

#include "Playtime.h"
#include "TestInstanceKind.h"

class PlaytimeTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::shared_ptr<MemorySettingsObject> global;
    std::unique_ptr<TestGameInstance> instance;

    QString logPath() const { return dir->filePath("playtime.json"); }

    // If the open fails, QVERIFY returns from this helper only; the calling test runs on, already
    // marked as failed. The file is closed when it goes out of scope, so the bytes are on disk
    // before the next read.
    void writeLog(const QByteArray& data)
    {
        QFile file(logPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    // A missing file and an empty one both give an empty array, so tests that care about the
    // difference ask QFile::exists() instead.
    QByteArray readLog()
    {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        global = makeInstanceGlobalSettings();
        instance = std::make_unique<TestGameInstance>(global, std::make_shared<MemorySettingsObject>(), dir->path());
    }

    void recordingOff_data()
    {
        QTest::addColumn<bool>("gate");
        QTest::addColumn<bool>("globalValue");
        QTest::addColumn<bool>("instanceValue");
        // With the gate on, the instance's false beats the global true. In the next row the gate
        // is off, so the instance's true is ignored and the global false decides.
        QTest::newRow("instance off") << true << true << false;
        QTest::newRow("global off") << false << false << true;
    }

    void recordingOff()
    {
        QFETCH(bool, gate);
        QFETCH(bool, globalValue);
        QFETCH(bool, instanceValue);
        global->set("RecordGameTime", globalValue);
        instance->settings()->set("OverrideGameTime", gate);
        instance->settings()->set("RecordGameTime", instanceValue);
        QSignalSpy spy(instance.get(), &BaseInstance::propertiesChanged);
        QVERIFY(!instance->setMinecraftRunning(true, {}).isValid());
        QCOMPARE(instance->lastLaunch(), 0);
        QVERIFY(!instance->setMinecraftRunning(false, QDateTime::currentDateTime().addSecs(-90)).isValid());
        QCOMPARE(instance->totalTimePlayed(), 0);
        QVERIFY(!QFile::exists(logPath()));
        QCOMPARE(spy.count(), 0);
    }

    void sessionIsRecorded()
    {
        const QDateTime start = instance->setMinecraftRunning(true, {});
        QVERIFY(start.isValid());
        QCOMPARE(instance->lastLaunch(), start.toMSecsSinceEpoch());
        // Long enough for one whole second to count: 1100 ms are logged as 1. The spy is created
        // after the start, so its single signal belongs to the end of the session.
        QTest::qWait(1100);
        QSignalSpy spy(instance.get(), &BaseInstance::propertiesChanged);
        QVERIFY(!instance->setMinecraftRunning(false, start).isValid());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(instance->lastTimePlayed(), 1);
        QCOMPARE(instance->totalTimePlayed(), 1);
        const QList<Playtime::Session> sessions = Playtime::load(*instance);
        QCOMPARE(sessions.size(), 1);
        QCOMPARE(sessions.first().seconds, 1);
        QCOMPARE(sessions.first().startedAt, start.toMSecsSinceEpoch());
        QVERIFY(sessions.first().endedAt - sessions.first().startedAt >= 1000);
        QCOMPARE(QJsonDocument::fromJson(readLog()).object().value("formatVersion").toInt(), 1);
    }

    void startFromElsewhereUsesTheWallClock()
    {
        // A total from earlier sessions shows that time is added, not replaced: 10 + 90 = 100.
        instance->settings()->set("totalTimePlayed", 10);
        instance->setMinecraftRunning(false, QDateTime::currentDateTime().addSecs(-90));
        QCOMPARE(instance->lastTimePlayed(), 90);
        QCOMPARE(instance->totalTimePlayed(), 100);
        QCOMPARE(Playtime::load(*instance).first().seconds, 90);
    }

    void clockSetBackNeverTakesTimeAway()
    {
        instance->settings()->set("totalTimePlayed", 10);
        // A start one hour ahead would give -3600 seconds. It counts as 0, the total stays at 10,
        // and the session still gets its entry in the log.
        instance->setMinecraftRunning(false, QDateTime::currentDateTime().addSecs(3600));
        QCOMPARE(instance->lastTimePlayed(), 0);
        QCOMPARE(instance->totalTimePlayed(), 10);
        QCOMPARE(Playtime::load(*instance).size(), 1);
    }

    void invalidStartChangesNothing()
    {
        QSignalSpy spy(instance.get(), &BaseInstance::propertiesChanged);
        instance->setMinecraftRunning(false, {});
        QCOMPARE(spy.count(), 0);
        QVERIFY(!QFile::exists(logPath()));
    }

    void logIsBounded()
    {
        QList<Playtime::Session> sessions;
        // Fills the log to its limit, each entry's seconds being its index. One more session
        // pushes out the oldest, so the first entry left has 1 second and the last is the new one
        // with 5.
        for (int i = 0; i < Playtime::maxSessions; ++i)
            sessions.append({i * 1000, i * 1000 + 500, i});
        Playtime::save(logPath(), sessions);
        instance->setMinecraftRunning(false, QDateTime::currentDateTime().addSecs(-5));
        const QList<Playtime::Session> loaded = Playtime::load(*instance);
        QCOMPARE(loaded.size(), Playtime::maxSessions);
        QCOMPARE(loaded.first().seconds, 1);
        QCOMPARE(loaded.last().seconds, 5);
    }

    void corruptLogIsNeverOverwritten_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not json") << QByteArray("not json at all");
        QTest::newRow("array") << QByteArray("[1, 2]");
    }

    void corruptLogIsNeverOverwritten()
    {
        QFETCH(QByteArray, content);
        writeLog(content);
        QVERIFY(Playtime::load(*instance).isEmpty());
        QVERIFY(!Playtime::tryLoad(logPath()));
        // The session still reaches the counters; only the log is left alone, byte for byte,
        // because its content could not be read as a log.
        instance->setMinecraftRunning(false, QDateTime::currentDateTime().addSecs(-30));
        QCOMPARE(instance->lastTimePlayed(), 30);
        QCOMPARE(readLog(), content);
    }

    void oddElements()
    {
        // Four elements yield two sessions: of the first two objects only one is kept, with 0
        // seconds, 4.7 is cut to 4, and the plain string is no session.
        writeLog(R"({"formatVersion": 1, "sessions": [
            {"startedAt": 1, "endedAt": 2},
            {"startedAt": 1, "endedAt": 2, "seconds": -3},
            {"startedAt": 5, "endedAt": 9, "seconds": 4.7},
            "text"
        ]})");
        const QList<Playtime::Session> sessions = Playtime::load(*instance);
        QCOMPARE(sessions.size(), 2);
        QCOMPARE(sessions.at(0).seconds, 0);
        QCOMPARE(sessions.at(1).seconds, 4);
    }

    // Numbers beyond what the program stores take the nearest value it can hold.
    void outOfRangeNumbersSaturate()
    {
        // The largest qint64 is about 9.22e18, so 9.3e18 lies just above it and 1e19 clearly so.
        // The second element also carries the exact limits, which must come through unchanged.
        writeLog(R"({"formatVersion": 1, "sessions": [
            {"startedAt": -1e300, "endedAt": 1e300, "seconds": 9.3e18},
            {"startedAt": -9223372036854775808, "endedAt": 9223372036854775807, "seconds": 1e19}
        ]})");
        const QList<Playtime::Session> sessions = Playtime::load(*instance);
        QCOMPARE(sessions.size(), 2);
        constexpr qint64 most = std::numeric_limits<qint64>::max();
        constexpr qint64 least = std::numeric_limits<qint64>::min();
        QCOMPARE(sessions.at(0).startedAt, least);
        QCOMPARE(sessions.at(0).endedAt, most);
        QCOMPARE(sessions.at(0).seconds, most);
        QCOMPARE(sessions.at(1).startedAt, least);
        QCOMPARE(sessions.at(1).endedAt, most);
        QCOMPARE(sessions.at(1).seconds, most);
    }
};

QTEST_GUILESS_MAIN(PlaytimeTest)
#include "tst_Playtime.moc"
