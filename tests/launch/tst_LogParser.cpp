#include <QDateTime>
#include <QTest>

#include "LogParser.h"

namespace {

QList<LogParser::Entry> feed(LogParser& parser, const QStringList& lines)
{
    QList<LogParser::Entry> entries;
    for (const QString& line : lines)
        entries += parser.parseLine(line, MessageLevel::StdOut);
    return entries;
}

QString localTime(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs).toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace

class LogParserTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void guessLevel_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<MessageLevel>("previous");
        QTest::addColumn<MessageLevel>("expected");

        const MessageLevel any = MessageLevel::Debug;
        QTest::newRow("game pattern, warn") << "[12:00:01] [main/WARN]: x" << any << MessageLevel(MessageLevel::Warning);
        QTest::newRow("game pattern, info") << "[12:00:01] [main/INFO]: x" << any << MessageLevel(MessageLevel::Info);
        QTest::newRow("game pattern, thread with blanks")
            << "[12:00:01] [Render thread/ERROR]: x" << any << MessageLevel(MessageLevel::Error);
        QTest::newRow("game pattern, unknown word") << "[12:00:01] [main/NOTICE]: x" << any << MessageLevel(MessageLevel::Unknown);
        QTest::newRow("severe") << "[SEVERE] x" << any << MessageLevel(MessageLevel::Error);
        QTest::newRow("stderr tag") << "2013 [STDERR] x" << any << MessageLevel(MessageLevel::Error);
        QTest::newRow("config") << "[CONFIG] x" << any << MessageLevel(MessageLevel::Info);
        QTest::newRow("finest") << "a [FINEST] b" << any << MessageLevel(MessageLevel::Info);
        QTest::newRow("warning tag") << "[WARNING] x" << any << MessageLevel(MessageLevel::Warning);
        QTest::newRow("debug tag") << "[DEBUG] x" << any << MessageLevel(MessageLevel::Debug);
        QTest::newRow("info wins over severe") << "[INFO] [SEVERE] x" << any << MessageLevel(MessageLevel::Info);
        QTest::newRow("caused by") << "Caused by: y" << any << MessageLevel(MessageLevel::Error);
        QTest::newRow("exception in thread") << "Exception in thread \"main\" java.lang.Error" << any << MessageLevel(MessageLevel::Error);
        QTest::newRow("exception text") << "java.io.IOException: gone" << any << MessageLevel(MessageLevel::Error);
        QTest::newRow("throwable text") << "x Throwable: y" << any << MessageLevel(MessageLevel::Error);
        QTest::newRow("stack frame keeps error") << "\tat a.b()" << MessageLevel(MessageLevel::Error) << MessageLevel(MessageLevel::Error);
        QTest::newRow("indented keeps warning") << "  more" << MessageLevel(MessageLevel::Warning) << MessageLevel(MessageLevel::Warning);
        QTest::newRow("plain") << "hello" << any << MessageLevel(MessageLevel::Unknown);
        QTest::newRow("empty") << "" << any << MessageLevel(MessageLevel::Unknown);
        QTest::newRow("overwriting") << "foo overwriting existing bar" << any << MessageLevel(MessageLevel::Fatal);
        QTest::newRow("caused by inside a line") << "not Caused by: y" << any << MessageLevel(MessageLevel::Unknown);
    }

    void guessLevel()
    {
        QFETCH(QString, line);
        QFETCH(MessageLevel, previous);
        QFETCH(MessageLevel, expected);
        QCOMPARE(int(LogParser::guessLevel(line, previous)), int(expected));
    }

    void plainLinesPassThrough()
    {
        LogParser parser;
        const auto entries = parser.parseLine(QStringLiteral("  <not an event"), MessageLevel::StdErr);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(int(entries.first().level), int(MessageLevel::StdErr));
        QCOMPARE(entries.first().text, QStringLiteral("  <not an event"));
    }

    void xmlEventBecomesLinesAtItsLevel()
    {
        LogParser parser;
        const qint64 stamp = 1700000000123;
        const QStringList lines{
            QStringLiteral("before"),
            QStringLiteral("<log4j:Event logger=\"net.minecraft.Client\" timestamp=\"%1\" level=\"WARN\" thread=\"Render thread\">")
                .arg(stamp),
            QStringLiteral("  <log4j:Message><![CDATA[first line"),
            QStringLiteral("second <line> & more]]></log4j:Message>"),
            QStringLiteral("  <log4j:Throwable><![CDATA[java.lang.IllegalStateException: boom"),
            QStringLiteral("\tat a.b(C.java:1)"),
            QStringLiteral("]]></log4j:Throwable>"),
            QStringLiteral("</log4j:Event>"),
            QStringLiteral("after"),
        };
        const auto entries = feed(parser, lines);
        QCOMPARE(entries.size(), 6);
        QCOMPARE(entries.at(0).text, QStringLiteral("before"));
        QCOMPARE(int(entries.at(0).level), int(MessageLevel::StdOut));
        QCOMPARE(entries.at(1).text, QStringLiteral("[%1] [Render thread/WARN]: first line").arg(localTime(stamp)));
        QCOMPARE(entries.at(2).text, QStringLiteral("second <line> & more"));
        QCOMPARE(entries.at(3).text, QStringLiteral("java.lang.IllegalStateException: boom"));
        QCOMPARE(entries.at(4).text, QStringLiteral("\tat a.b(C.java:1)"));
        for (int i = 1; i <= 4; ++i)
            QCOMPARE(int(entries.at(i).level), int(MessageLevel::Warning));
        QCOMPARE(entries.at(5).text, QStringLiteral("after"));
    }

    void eventOnOneLineWithEscapesAndTextBehindIt()
    {
        LogParser parser;
        const QString line = QStringLiteral(
            "<log4j:Event logger=\"x\" timestamp=\"0\" level=\"ERROR\" thread=\"main\"><log4j:Message>a &lt;b&gt; &amp; c</log4j:Message>"
            "</log4j:Event> trailing text");
        const auto entries = parser.parseLine(line, MessageLevel::StdOut);
        QCOMPARE(entries.size(), 2);
        QCOMPARE(int(entries.at(0).level), int(MessageLevel::Error));
        QVERIFY(entries.at(0).text.endsWith(QStringLiteral("[main/ERROR]: a <b> & c")));
        QCOMPARE(entries.at(1).text, QStringLiteral(" trailing text"));
        QCOMPARE(int(entries.at(1).level), int(MessageLevel::StdOut));
    }

    void brokenEventComesBackAsPlainLines()
    {
        LogParser parser;
        const QStringList lines{QStringLiteral("<log4j:Event level=\"INFO\" thread=\"main\">"), QStringLiteral("<log4j:Message>unclosed"),
                                QStringLiteral("</log4j:Event>")};
        const auto entries = feed(parser, lines);
        QCOMPARE(entries.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(entries.at(i).text, lines.at(i));
            QCOMPARE(int(entries.at(i).level), int(MessageLevel::StdOut));
        }
    }

    void eventThatNeverEndsIsNotHeldForEver()
    {
        LogParser parser;
        QList<LogParser::Entry> entries = parser.parseLine(QStringLiteral("<log4j:Event level=\"INFO\">"), MessageLevel::StdOut);
        QVERIFY(entries.isEmpty());
        for (int i = 0; i < 5000 && entries.isEmpty(); ++i)
            entries = parser.parseLine(QStringLiteral("line %1").arg(i), MessageLevel::StdOut);
        QVERIFY(!entries.isEmpty());
        QCOMPARE(entries.first().text, QStringLiteral("<log4j:Event level=\"INFO\">"));
        // What the stream holds at its end is handed back as it was.
        parser.parseLine(QStringLiteral("<log4j:Event level=\"INFO\">"), MessageLevel::StdOut);
        const auto rest = parser.flush(MessageLevel::StdErr);
        QCOMPARE(rest.size(), 1);
        QCOMPARE(int(rest.first().level), int(MessageLevel::StdErr));
        QVERIFY(parser.flush(MessageLevel::StdErr).isEmpty());
    }
};

QTEST_GUILESS_MAIN(LogParserTest)
#include "tst_LogParser.moc"
