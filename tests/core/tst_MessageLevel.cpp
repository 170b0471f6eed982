#include <QMap>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QVariant>

#include "MessageLevel.h"

class LevelEmitter : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void line(MessageLevel level);
};

class MessageLevelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fromName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("level");

        QTest::newRow("launcher") << "LAUNCHER" << int(MessageLevel::Launcher);
        QTest::newRow("trace lower case") << "trace" << int(MessageLevel::Trace);
        QTest::newRow("debug mixed case") << "DeBuG" << int(MessageLevel::Debug);
        QTest::newRow("info") << "Info" << int(MessageLevel::Info);
        QTest::newRow("message") << "message" << int(MessageLevel::Message);
        QTest::newRow("warning") << "Warning" << int(MessageLevel::Warning);
        QTest::newRow("warn") << "warn" << int(MessageLevel::Warning);
        QTest::newRow("error") << "ERROR" << int(MessageLevel::Error);
        QTest::newRow("critical") << "Critical" << int(MessageLevel::Error);
        QTest::newRow("fatal") << "fatal" << int(MessageLevel::Fatal);
        QTest::newRow("notice") << "notice" << int(MessageLevel::Unknown);
        QTest::newRow("empty") << "" << int(MessageLevel::Unknown);
        QTest::newRow("padded") << " INFO" << int(MessageLevel::Unknown);
        QTest::newRow("stdout is not a name") << "STDOUT" << int(MessageLevel::Unknown);
    }

    void fromName()
    {
        QFETCH(QString, name);
        QFETCH(int, level);
        QCOMPARE(int(MessageLevel::fromName(name)), level);
    }

    void takeFromLauncherLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("rest");

        QTest::newRow("time and warning") << "  12.345 Warning: disk full" << int(MessageLevel::Warning) << "disk full";
        QTest::newRow("critical is error") << "Critical: x" << int(MessageLevel::Error) << "x";
        QTest::newRow("character after colon dropped") << "12.5 Info:x" << int(MessageLevel::Info) << "";
        QTest::newRow("unknown word still cut") << "note: see above" << int(MessageLevel::Unknown) << "see above";
        QTest::newRow("white space only") << "   \t " << int(MessageLevel::Unknown) << "   \t ";
        QTest::newRow("no colon") << "no colon here" << int(MessageLevel::Unknown) << "no colon here";
        QTest::newRow("empty") << "" << int(MessageLevel::Unknown) << "";
        QTest::newRow("digits only with colon") << "12.5 :" << int(MessageLevel::Unknown) << "";
        QTest::newRow("only first colon counts") << "1.0 Debug: a: b" << int(MessageLevel::Debug) << "a: b";
        QTest::newRow("unicode digits and spaces")
            << QString::fromUtf8("\u0661\u0662.\u00a0\u3000Fatal: boom") << int(MessageLevel::Fatal) << "boom";
        QTest::newRow("colon at end") << "5 Error:" << int(MessageLevel::Error) << "";
    }

    void takeFromLauncherLine()
    {
        QFETCH(QString, line);
        QFETCH(int, level);
        QFETCH(QString, rest);
        QCOMPARE(int(MessageLevel::takeFromLauncherLine(line)), level);
        QCOMPARE(line, rest);
    }

    void orderedAsMapKey()
    {
        QMap<MessageLevel, QString> colours;
        colours[MessageLevel::Fatal] = "red";
        colours[MessageLevel::Launcher] = "blue";
        colours[MessageLevel::Warning] = "orange";
        QCOMPARE(colours.keys(), (QList<MessageLevel>{MessageLevel::Launcher, MessageLevel::Warning, MessageLevel::Fatal}));
        QVERIFY(MessageLevel(MessageLevel::Debug) < MessageLevel(MessageLevel::Info));
        QVERIFY(MessageLevel::fromName("warn") == MessageLevel::Warning);
        QVERIFY(!colours.contains(MessageLevel::Info));
    }

    void travelsThroughVariantsAndQueuedSignals()
    {
        const QVariant variant = QVariant::fromValue(MessageLevel(MessageLevel::Error));
        QCOMPARE(variant.value<MessageLevel>(), MessageLevel(MessageLevel::Error));

        LevelEmitter emitter;
        QThread thread;
        QObject receiver;
        receiver.moveToThread(&thread);
        MessageLevel received;
        QThread* receivedOn = nullptr;
        connect(
            &emitter, &LevelEmitter::line, &receiver,
            [&](MessageLevel level) {
                received = level;
                receivedOn = QThread::currentThread();
            },
            Qt::QueuedConnection);
        thread.start();
        Q_EMIT emitter.line(MessageLevel::StdErr);
        QTRY_COMPARE(receivedOn, &thread);
        QCOMPARE(received, MessageLevel(MessageLevel::StdErr));
        thread.quit();
        thread.wait();
    }
};

QTEST_GUILESS_MAIN(MessageLevelTest)
#include "tst_MessageLevel.moc"
