/*
 * Writes small gettext files into a temporary folder, loads them with POTranslator and compares
 * what translate() returns with the expected text. Files come from write() and lookups go through
 * tr(), so the cases share just the folder and a file counter. Two kinds of failure are kept
 * apart: a load that fails as a whole shows in isEmpty(), while a single entry that was not read
 * shows as a null string. Functions ending in _data supply the rows for the test of the same name.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "translations/POTranslator.h"

// The gettext reader: entries with contexts and disambiguations, fuzzy marks, escapes, line
// ends, plural entries and the errors that leave a translator empty.
class POTranslatorTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Returns the path of a new file, or an empty path when it cannot be opened. The counter is
    // raised first, so the files are 1.po, 2.po and so on and no case reads another's content. The
    // QFile closes on return, which flushes the bytes before a translator opens the path.
    QString write(const QByteArray& content)
    {
        const QString path = m_dir.filePath(QString::number(++m_files) + ".po");
        QFile file(path);
        // Without QIODevice::Text the bytes land exactly as given, which the test with \r\n line
        // ends relies on.
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(content);
        return path;
    }
    int m_files = 0;

    // Overloads the tr() that Q_OBJECT declares; the translator as first argument tells them
    // apart.
    static QString tr(const POTranslator& translator, const char* context, const char* source, const char* disambiguation = nullptr)
    {
        return translator.translate(context, source, disambiguation);
    }

private Q_SLOTS:
    void headerAndFuzzy()
    {
        // A hex escape in a C++ literal takes every hex digit that follows, so the letters f and e
        // right after the UTF-8 bytes are written as \x66 and \x65. With a plain f, \x96 would run
        // on into the next letters.
        POTranslator translator(
            write("#, fuzzy\n"
                  "msgid \"\"\n"
                  "msgstr \"\"\n"
                  "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                  "\n"
                  "msgctxt \"MainWindow\"\n"
                  "msgid \"Open\"\n"
                  "msgstr \"\xC3\x96\x66\x66nen\"\n"
                  "\n"
                  "#, fuzzy, c-format\n"
                  "msgctxt \"MainWindow\"\n"
                  "msgid \"Close\"\n"
                  "msgstr \"Schlie\xC3\x9F\x65n\"\n"));
        QVERIFY(!translator.isEmpty());
        QCOMPARE(tr(translator, "MainWindow", "Open"), QStringLiteral("\u00D6ffnen"));
        // A fuzzy mark does not withhold an entry: this one is found like the unmarked one.
        QCOMPARE(tr(translator, "MainWindow", "Close"), QStringLiteral("Schlie\u00DFen"));
        // The header has an empty msgid; its msgstr must not come back as the translation of an
        // empty source.
        QVERIFY(tr(translator, "", "").isNull());
        QVERIFY(tr(translator, "Other", "Open").isNull());
    }

    void contextsWithDisambiguation()
    {
        POTranslator translator(
            write("msgctxt \"Dialog|short\"\n"
                  "msgid \"Open\"\n"
                  "msgstr \"Auf\"\n"
                  "msgctxt \"Dialog|empty\"\n"
                  "msgid \"Save\"\n"
                  "msgstr \"\"\n"
                  "msgctxt \"Dialog\"\n"
                  "msgid \"Save\"\n"
                  "msgstr \"Speichern\"\n"
                  "msgctxt \"Dialog\"\n"
                  "msgid \"Save\"\n"
                  "msgstr \"Sichern\"\n"));
        // The part of msgctxt behind the | is the disambiguation. "Dialog|short" is found with
        // "short", but also with none or with an unknown one.
        QCOMPARE(tr(translator, "Dialog", "Open", "short"), QStringLiteral("Auf"));
        QCOMPARE(tr(translator, "Dialog", "Open"), QStringLiteral("Auf"));
        QCOMPARE(tr(translator, "Dialog", "Open", "other"), QStringLiteral("Auf"));
        // The exact entry has an empty msgstr. The result is null and does not fall back to the
        // plain "Dialog" entry, which does have a text.
        QVERIFY(tr(translator, "Dialog", "Save", "empty").isNull());
        // The later of two equal entries wins.
        QCOMPARE(tr(translator, "Dialog", "Save"), QStringLiteral("Sichern"));
    }

    void continuationsAndLineEnds()
    {
        // Fragments are joined with nothing between them, so the blank in "Two parts" has to stand
        // inside the first pair of quotes. With no msgctxt the entry belongs to the empty context.
        POTranslator translator(
            write("msgid \"Two \"\r\n"
                  "\"parts\"\r\n"
                  "msgstr \"Zwei \"\r\n"
                  "\"Teile\"\r\n"));
        QCOMPARE(tr(translator, "", "Two parts"), QStringLiteral("Zwei Teile"));
    }

    void escapes_data()
    {
        QTest::addColumn<QByteArray>("fragment");
        QTest::addColumn<QString>("expected");  // null: the entry is not read

        // Backslashes are doubled for C++; the file itself holds "\101B". Octal 101 is 65, the
        // letter A.
        QTest::newRow("octal") << QByteArray("\"\\101B\"") << QStringLiteral("AB");
        // G is no hex digit, so the escape ends after 41, which is again A in the row above's
        // sense: 0x41 is 65.
        QTest::newRow("hex") << QByteArray("\"\\x41G\"") << QStringLiteral("AG");
        QTest::newRow("named") << QByteArray("\"a\\tb\\nc\\\"d\\\\e\"") << QStringLiteral("a\tb\nc\"d\\e");
        // The same escapes as above are refused when the closing quote follows them directly.
        QTest::newRow("hex at the end") << QByteArray("\"A\\x41\"") << QString();
        QTest::newRow("octal at the end") << QByteArray("\"A\\101\"") << QString();
        QTest::newRow("unknown escape") << QByteArray("\"A\\qB\"") << QString();
        // The file holds "A\" here, so the last quote belongs to the escape and none is left to
        // close the string.
        QTest::newRow("backslash at the end") << QByteArray("\"A\\\"") << QString();
        QTest::newRow("one quote") << QByteArray("\"") << QString();
        QTest::newRow("no closing quote") << QByteArray("\"AB") << QString();
    }

    // A malformed fragment on a keyword line drops that line only.
    void escapes()
    {
        QFETCH(QByteArray, fragment);
        QFETCH(QString, expected);
        POTranslator translator(write("msgid \"Key\"\nmsgstr " + fragment + "\n"));
        QVERIFY(!translator.isEmpty());
        const QString found = tr(translator, "", "Key");
        // QString compares null and empty as equal, so QCOMPARE alone would accept an empty
        // translation where no entry was read.
        if (expected.isNull())
            QVERIFY(found.isNull());
        else
            QCOMPARE(found, expected);
    }

    void twoBlanksBeforeTheQuote()
    {
        // The first line is dropped because of its second blank. Had it counted, the next line
        // would be a second msgid in a row, which leaves the translator empty.
        POTranslator translator(write("msgid  \"Key\"\nmsgid \"Key\"\nmsgstr \"Wert\"\n"));
        QVERIFY(!translator.isEmpty());
        QCOMPARE(tr(translator, "", "Key"), QStringLiteral("Wert"));
    }

    // Plural entries give their first form, and reading goes on behind them.
    void pluralEntries()
    {
        // The "!" lines continue msgid_plural and msgstr[1]. They must be passed over with those
        // lines: joined to the msgid or to the first form, they would break the lookup of "One
        // file" or change its result.
        POTranslator translator(
            write("msgid \"One file\"\n"
                  "msgid_plural \"%n files\"\n"
                  "\"!\"\n"
                  "msgstr[0] \"Eine Datei\"\n"
                  "msgstr[1] \"%n Dateien\"\n"
                  "\"!\"\n"
                  "msgid \"Next\"\n"
                  "msgstr \"Weiter\"\n"));
        QVERIFY(!translator.isEmpty());
        QCOMPARE(tr(translator, "", "One file"), QStringLiteral("Eine Datei"));
        QCOMPARE(tr(translator, "", "Next"), QStringLiteral("Weiter"));
    }

    void fatalErrorsLeaveItEmpty_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("continuation first") << QByteArray("\"text\"\nmsgid \"a\"\nmsgstr \"b\"\n");
        QTest::newRow("msgid twice") << QByteArray("msgid \"a\"\nmsgid \"b\"\nmsgstr \"c\"\n");
        QTest::newRow("msgstr first") << QByteArray("msgstr \"a\"\n");
        QTest::newRow("msgctxt after msgid") << QByteArray("msgid \"a\"\nmsgctxt \"b\"\n");
        // A bad escape in a continuation is fatal, whereas on a keyword line it costs just that
        // line.
        QTest::newRow("bad continuation") << QByteArray("msgid \"a\"\n\"b\\q\"\nmsgstr \"c\"\n");
    }

    void fatalErrorsLeaveItEmpty()
    {
        QFETCH(QByteArray, content);
        POTranslator translator(write(content));
        QVERIFY(translator.isEmpty());
        QVERIFY(tr(translator, "", "a").isNull());
    }

    void missingAndEmptyFiles()
    {
        QVERIFY(POTranslator(m_dir.filePath("missing.po")).isEmpty());
        // A file of no bytes loads properly, so isEmpty() speaks of a failed load and not of a
        // lack of entries.
        POTranslator empty(write(""));
        QVERIFY(!empty.isEmpty());
    }
};

// A QCoreApplication is enough here, so no display is needed. The moc output is included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(POTranslatorTest)
#include "tst_POTranslator.moc"
