#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>

#include "LoggedProcess.h"

namespace {

struct Captured {
    QStringList lines;
    QList<int> levels;
    QList<int> states;
};

void capture(LoggedProcess& process, Captured& captured)
{
    QObject::connect(&process, &LoggedProcess::log, [&captured](const QStringList& lines, MessageLevel level) {
        for (const QString& line : lines) {
            captured.lines.append(line);
            captured.levels.append(int(level));
        }
    });
    QObject::connect(&process, &LoggedProcess::stateChanged,
                     [&captured](LoggedProcess::State state) { captured.states.append(int(state)); });
}

bool ended(const LoggedProcess& process)
{
    const auto state = process.currentState();
    return state == LoggedProcess::Finished || state == LoggedProcess::Crashed || state == LoggedProcess::Aborted ||
           state == LoggedProcess::FailedToStart;
}

bool isAlive(qint64 pid)
{
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}

}  // namespace

class LoggedProcessTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void missingProgramFailsToStart()
    {
        LoggedProcess process;
        QSignalSpy states(&process, &LoggedProcess::stateChanged);
        process.start(QStringLiteral("/nonexistent"), {}, QIODevice::ReadWrite);
        QTRY_COMPARE(process.currentState(), LoggedProcess::FailedToStart);
        QVERIFY(!states.isEmpty());
        QCOMPARE(states.last().at(0).value<LoggedProcess::State>(), LoggedProcess::FailedToStart);
        QCOMPARE(int(LoggedProcess::FailedToStart), 2);
    }

    void linesOfBothStreamsWithTheirLevelsAndExitCode()
    {
        LoggedProcess process(QStringConverter::Utf8);
        Captured captured;
        capture(process, captured);
        process.start(
            QStringLiteral("sh"),
            {QStringLiteral("-c"), QStringLiteral("printf 'out one\\r\\nh\\303\\251llo\\n'; echo err >&2; printf 'no end'; exit 3")},
            QIODevice::ReadWrite);
        QTRY_VERIFY(ended(process));
        QCOMPARE(process.currentState(), LoggedProcess::Finished);
        QCOMPARE(process.exitCode(), 3);
        QCOMPARE(captured.states, (QList<int>{LoggedProcess::Starting, LoggedProcess::Running, LoggedProcess::Finished}));

        QStringList out, err;
        for (qsizetype i = 0; i < captured.lines.size(); ++i)
            (captured.levels.at(i) == int(MessageLevel::StdOut) ? out : err).append(captured.lines.at(i));
        QCOMPARE(out, (QStringList{"out one", QStringLiteral("h\u00e9llo"), "no end"}));
        QCOMPARE(err, QStringList{"err"});
    }

    void log4jEventsCarryTheirLevel()
    {
        LoggedProcess process;
        Captured captured;
        capture(process, captured);
        process.start(
            QStringLiteral("sh"),
            {QStringLiteral("-c"), QStringLiteral("echo '<log4j:Event logger=\"a\" timestamp=\"0\" level=\"ERROR\" thread=\"main\">';"
                                                  "echo '<log4j:Message><![CDATA[broken]]></log4j:Message></log4j:Event>'; echo plain")},
            QIODevice::ReadWrite);
        QTRY_VERIFY(ended(process));
        QCOMPARE(captured.lines.size(), 2);
        QVERIFY(captured.lines.at(0).endsWith(QStringLiteral("[main/ERROR]: broken")));
        QCOMPARE(captured.levels.at(0), int(MessageLevel::Error));
        QCOMPARE(captured.lines.at(1), QStringLiteral("plain"));
        QCOMPARE(captured.levels.at(1), int(MessageLevel::StdOut));
    }

    void endlessLineIsCutIntoBoundedPieces()
    {
        LoggedProcess process;
        Captured captured;
        capture(process, captured);
        // 200000 characters without a line end, with a blank now and then.
        process.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("yes 'abcdefghi' | head -c 200000 | tr '\\n' ' '")},
                      QIODevice::ReadWrite);
        QTRY_VERIFY(ended(process));
        QVERIFY(captured.lines.size() >= 3);
        qsizetype total = 0;
        for (const QString& line : std::as_const(captured.lines)) {
            QVERIFY(line.size() <= LoggedProcess::kMaxLineLength);
            total += line.size();
        }
        QCOMPARE(total, qsizetype(200000));
        // The cuts fall on blanks, so no word is split.
        for (const QString& line : std::as_const(captured.lines).first(captured.lines.size() - 1))
            QVERIFY(line.endsWith(QLatin1Char(' ')) || line.endsWith(QLatin1String("abcdefghi")));
    }

    void crashAndAbort_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("abort");
        QTest::addColumn<int>("expected");
        QTest::newRow("killed by a signal") << "kill -SEGV $$" << false << int(LoggedProcess::Crashed);
        QTest::newRow("aborted by us") << "sleep 30" << true << int(LoggedProcess::Aborted);
    }

    void crashAndAbort()
    {
        QFETCH(QString, script);
        QFETCH(bool, abort);
        QFETCH(int, expected);
        LoggedProcess process;
        process.start(QStringLiteral("sh"), {QStringLiteral("-c"), script}, QIODevice::ReadWrite);
        if (abort) {
            QTRY_COMPARE(process.currentState(), LoggedProcess::Running);
            process.abort();
        }
        QTRY_VERIFY(ended(process));
        QCOMPARE(int(process.currentState()), expected);
    }

    void detachableProcessOutlivesItsObject()
    {
        auto process = std::make_unique<LoggedProcess>(QStringConverter::System);
        process->setDetachable(true);
        process->start(QStringLiteral("sleep"), {QStringLiteral("5")}, QIODevice::ReadWrite);
        QTRY_COMPARE(process->currentState(), LoggedProcess::Running);
        const qint64 pid = process->processId();
        process.reset();
        QTest::qWait(100);
        QVERIFY(isAlive(pid));
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    }

    void otherProcessEndsWithItsObject()
    {
        auto process = std::make_unique<LoggedProcess>();
        process->start(QStringLiteral("sleep"), {QStringLiteral("30")}, QIODevice::ReadWrite);
        QTRY_COMPARE(process->currentState(), LoggedProcess::Running);
        const qint64 pid = process->processId();
        process.reset();
        QVERIFY(!isAlive(pid));
    }
};

QTEST_GUILESS_MAIN(LoggedProcessTest)
#include "tst_LoggedProcess.moc"
