/*
 * Pins down the results of the text helpers for natural ordering, HTML patching, splitting, size
 * and duration formatting, argument parsing and filter building. Most tests come in pairs: a slot
 * ending in _data fills a table, and QTest runs the slot of the same name once per row, where
 * QFETCH reads the columns by name. Column names and types must therefore agree between the two
 * slots. The remaining tests state their cases inline, and no state passes from one test to
 * another.
 */
#include <QTest>

#include <algorithm>

#include "Commandline.h"
#include "Filters.h"
#include "StringUtils.h"
#include "Time.h"

namespace {

// Cuts a comparison result down to -1, 0 or 1, so that a row fixes the direction of the order but
// not the size of the number returned.
int sign(int value)
{
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

}  // namespace

class StringUtilsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void naturalCompare_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<int>("order");
        // Character by character "a10" would come first, as '1' sorts before '2'. The digit runs
        // are compared as the numbers 2 and 10 instead.
        QTest::newRow("numbers by value") << "a2"
                                          << "a10" << true << -1;
        // Without its zero the first run is "10", two digits against the one of "9", and the
        // longer run is the larger number.
        QTest::newRow("zeros skipped, then length") << "a010"
                                                    << "a9" << true << 1;
        // Both runs are worth 1, yet the result is not 0: plain comparison breaks the tie, and '0'
        // sorts before '1'. Texts that differ thus keep a fixed order in a case-sensitive sort.
        QTest::newRow("equal numbers, plain order decides") << "x01"
                                                            << "x1" << true << -1;
        QTest::newRow("same length, digit decides") << "v19"
                                                    << "v21" << true << -1;
        QTest::newRow("longer text after its prefix") << "abc"
                                                      << "abcd" << true << -1;
        QTest::newRow("prefix the other way") << "abcd"
                                              << "abc" << true << 1;
        QTest::newRow("leading blank, plain order decides") << " b"
                                                            << "b" << true << -1;
        QTest::newRow("blanks between") << "a  2"
                                        << "a10" << true << -1;
        QTest::newRow("identical") << "mod-1.2.jar"
                                   << "mod-1.2.jar" << true << 0;
        // Letter case gives no tie-break here, so texts that differ only in case are equal.
        // naturalSort depends on that.
        QTest::newRow("case-insensitive equal") << "B"
                                                << "b" << false << 0;
        // 'F' and 'f' match, so 10 against 9 decides. A case-sensitive comparison would stop at
        // the first letter and give the opposite order.
        QTest::newRow("case-insensitive numbers") << "File10"
                                                  << "file9" << false << 1;
        // The first run has 30 digits, more than a 64-bit integer can hold, so the order must come
        // out right without converting the run to such a number.
        QTest::newRow("huge runs") << "n123456789012345678901234567890"
                                   << "n99999999999999999999999999999" << true << 1;
        QTest::newRow("empty first") << ""
                                     << "a" << true << -1;
        QTest::newRow("both empty") << ""
                                    << "" << true << 0;
    }
    void naturalCompare()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, caseSensitive);
        QFETCH(int, order);
        const auto cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
        QCOMPARE(sign(StringUtils::naturalCompare(a, b, cs)), order);
        // Swapping the operands must flip the sign. A sort needs this, since a comparison that
        // puts both texts first has no valid order.
        QCOMPARE(sign(StringUtils::naturalCompare(b, a, cs)), -order);
    }

    void naturalSort()
    {
        QStringList names{"world10", "world2", "World1", "world1", "world02"};
        // "World1" and "world1" compare as equal here, so only a stable sort guarantees that they
        // keep their input order. "world02" and "world2" tie as numbers, and plain order then puts
        // '0' before '2'.
        std::stable_sort(names.begin(), names.end(),
                         [](const QString& a, const QString& b) { return StringUtils::naturalCompare(a, b, Qt::CaseInsensitive) < 0; });
        QCOMPARE(names, (QStringList{"World1", "world1", "world02", "world2", "world10"}));
    }

    void htmlListPatch_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("patched");
        // The break goes straight after the closing tag, and the blanks before the image stay as
        // they were.
        QTest::newRow("image after list") << "<ul><li>a</li></ul>  <img src=x>"
                                          << "<ul><li>a</li></ul><br>  <img src=x>";
        // Blanks inside the closing tag do not prevent the match, and a line feed counts as a
        // blank between list and image.
        QTest::newRow("spaced tag") << "<ul></ ul >\n<img src=x>"
                                    << "<ul></ ul ><br>\n<img src=x>";
        // Anything other than blanks between list and image leaves the text untouched.
        QTest::newRow("text between") << "<ul></ul> word <img src=x>"
                                      << "<ul></ul> word <img src=x>";
        QTest::newRow("capitals not matched") << "<UL></UL> <img src=x>"
                                              << "<UL></UL> <img src=x>";
        QTest::newRow("no image") << "<ul></ul>"
                                  << "<ul></ul>";
        // Each list that is followed by an image gets its own break, even with no blank in
        // between.
        QTest::newRow("two lists") << "<ul></ul><img a><ul></ul> <img b>"
                                   << "<ul></ul><br><img a><ul></ul><br> <img b>";
        // The first list is followed by "x", so only the one directly before the image is patched.
        QTest::newRow("one image, two lists") << "<ul></ul>x<ul></ul><img a>"
                                              << "<ul></ul>x<ul></ul><br><img a>";
    }
    void htmlListPatch()
    {
        QFETCH(QString, html);
        QFETCH(QString, patched);
        QCOMPARE(StringUtils::htmlListPatch(html), patched);
    }

    void splitFirst()
    {
        using Pair = QPair<QString, QString>;
        // Only the first separator splits. Later ones stay in the second part.
        QCOMPARE(StringUtils::splitFirst("key: value: more", ": "), (Pair{"key", "value: more"}));
        // With no separator the whole text becomes the first part and the second is empty, the
        // same as for a text that ends in its separator.
        QCOMPARE(StringUtils::splitFirst("no separator", ": "), (Pair{"no separator", ""}));
        // A separator at the very start is still found, and leaves the first part empty.
        QCOMPARE(StringUtils::splitFirst(": front", ": "), (Pair{"", "front"}));
        QCOMPARE(StringUtils::splitFirst("a=b=c", QChar('=')), (Pair{"a", "b=c"}));
        QCOMPARE(StringUtils::splitFirst("abc", QChar('=')), (Pair{"abc", ""}));
        // Matching is case-sensitive by default, so the split falls on the 'x' at index 3. The
        // next check ignores case and splits on the 'X' at index 1.
        QCOMPARE(StringUtils::splitFirst("aXbxc", QChar('x')), (Pair{"aXb", "c"}));
        QCOMPARE(StringUtils::splitFirst("aXbxc", QChar('x'), Qt::CaseInsensitive), (Pair{"a", "bxc"}));
    }

    void humanReadableFileSize_data()
    {
        QTest::addColumn<double>("bytes");
        QTest::addColumn<bool>("decimalUnits");
        QTest::addColumn<QString>("text");
        // KiB or KB is the smallest unit, so small sizes become fractions of it: 500 / 1024 is
        // about 0.488 and prints as 0.49.
        QTest::newRow("zero binary") << 0.0 << false << "0.00 KiB";
        QTest::newRow("zero decimal") << 0.0 << true << "0.00 KB";
        QTest::newRow("below one unit") << 500.0 << false << "0.49 KiB";
        QTest::newRow("one and a half") << 1536.0 << false << "1.50 KiB";
        QTest::newRow("one MiB") << 1048576.0 << false << "1.00 MiB";
        // The next unit takes over slightly before 1024 is reached: 1023.96 KiB is 0.99996 MiB and
        // prints as 1.00, while 1023.9 KiB in the next row keeps its unit.
        QTest::newRow("rounds up a unit") << 1023.96 * 1024 << false << "1.00 MiB";
        QTest::newRow("stays below") << 1023.9 * 1024 << false << "1023.90 KiB";
        QTest::newRow("decimal MB") << 1500000.0 << true << "1.50 MB";
        // The units end at TiB, so the number grows instead: 5 * 1024^5 bytes are 5 * 1024 = 5120
        // TiB.
        QTest::newRow("beyond the last unit") << 5.0 * 1024 * 1024 * 1024 * 1024 * 1024 << false << "5120.00 TiB";
        QTest::newRow("beyond the last decimal unit") << 2e15 << true << "2000.00 TB";
    }
    void humanReadableFileSize()
    {
        QFETCH(double, bytes);
        QFETCH(bool, decimalUnits);
        QFETCH(QString, text);
        QCOMPARE(StringUtils::humanReadableFileSize(bytes, decimalUnits, 2), text);
    }

    void prettifyDuration_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<bool>("noDays");
        QTest::addColumn<QString>("text");
        // Seconds appear only below one hour, and the minutes are written even when they are 0.
        QTest::newRow("seconds") << qint64(59) << false << "0min 59s";
        QTest::newRow("zero") << qint64(0) << true << "0min 0s";
        QTest::newRow("an hour") << qint64(3600) << false << "1h 0min";
        QTest::newRow("hour and minutes") << qint64(3900) << true << "1h 5min";
        // 90000 s are 86400 + 3600, one day and one hour. With noDays set, the next row counts the
        // day into the hours and gets 24 + 1 = 25.
        QTest::newRow("a day and an hour") << qint64(90000) << false << "1d 1h 0min";
        QTest::newRow("same without days") << qint64(90000) << true << "25h 0min";
        // Once days are shown, the hours follow even at 0.
        QTest::newRow("exactly a day") << qint64(86400) << false << "1d 0h 0min";
        // The remaining 42 seconds are dropped, not rounded up to a minute.
        QTest::newRow("days hours minutes") << qint64(2 * 86400 + 3 * 3600 + 42) << false << "2d 3h 0min";
        QTest::newRow("minutes and seconds") << qint64(125) << false << "2min 5s";
    }
    void prettifyDuration()
    {
        QFETCH(qint64, seconds);
        QFETCH(bool, noDays);
        QFETCH(QString, text);
        QCOMPARE(Time::prettifyDuration(seconds, noDays), text);
    }

    void splitArgs_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("arguments");
        // A quoted blank does not split, the quotes themselves are removed, and the two blanks
        // between the arguments produce no empty one.
        QTest::newRow("quoted blank kept") << "-Xmx1G  \"-Dx=a b\"" << QStringList{"-Xmx1G", "-Dx=a b"};
        QTest::newRow("escaped quote in single quotes") << "'it\\'s'" << QStringList{"it's"};
        // A backslash escapes only inside quotes, so Windows paths can be written unquoted.
        QTest::newRow("backslash outside quotes kept") << "C:\\path a\\b" << QStringList{"C:\\path", "a\\b"};
        QTest::newRow("only blanks") << "    " << QStringList();
        QTest::newRow("empty") << "" << QStringList();
        // An empty pair of quotes adds no argument, which means an empty argument cannot be
        // expressed this way.
        QTest::newRow("empty quotes give nothing") << "a \"\" b" << QStringList{"a", "b"};
        // A quote does not end an argument, only an unquoted blank does. The three pieces touch
        // each other and become one.
        QTest::newRow("pieces join") << "pre\"mid dle\"'post'" << QStringList{"premid dlepost"};
        QTest::newRow("other quote inside") << "\"it's\" 'say \"hi\"'" << QStringList{"it's", "say \"hi\""};
        QTest::newRow("unclosed quote runs to the end") << "a \"b c" << QStringList{"a", "b c"};
        QTest::newRow("tab is not a separator") << "a\tb c" << QStringList{"a\tb", "c"};
        QTest::newRow("escaped backslash") << "\"a\\\\b\"" << QStringList{"a\\b"};
    }
    void splitArgs()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, arguments);
        QCOMPARE(Commandline::splitArgs(line), arguments);
    }

    void filters()
    {
        QVERIFY(Filters::equals("a")("a"));
        QVERIFY(!Filters::equals("a")("A"));
        QVERIFY(!Filters::equals("a")("ab"));

        // An empty list accepts every text, unlike Filters::any further down, which rejects
        // everything when it is given no filters.
        QVERIFY(Filters::equalsAny({})("anything"));
        QVERIFY(Filters::equalsAny({"x", "y"})("y"));
        QVERIFY(!Filters::equalsAny({"x", "y"})("Y"));

        // The empty text passes besides the exact one, so a value that is not set is let through.
        QVERIFY(Filters::equalsOrEmpty("a")(""));
        QVERIFY(Filters::equalsOrEmpty("a")("a"));
        QVERIFY(!Filters::equalsOrEmpty("a")("b"));

        QVERIFY(Filters::startsWith("saves/")("saves/world/level.dat"));
        QVERIFY(!Filters::startsWith("saves/")("Saves/world"));
        QVERIFY(!Filters::startsWith("saves/")("mods/saves/x"));

        QVERIFY(Filters::regexp(QRegularExpression("\\.jar$"))("mods/a.jar"));
        QVERIFY(Filters::regexp(QRegularExpression("od"))("mods"));  // unanchored
        QVERIFY(!Filters::regexp(QRegularExpression("^od"))("mods"));

        // With no filters in the list none can match, so the result is false.
        QVERIFY(!Filters::any({})("anything"));
        const auto either = Filters::any({Filters::equals("a"), Filters::startsWith("logs/")});
        QVERIFY(either("a"));
        QVERIFY(either("logs/latest.log"));
        QVERIFY(!either("b"));
    }

    // The returned filters are kept and called later, so they must own their values. A reference
    // to a caller's variable would follow its changes or dangle.
    void filtersCaptureByValue()
    {
        QString text = "a";
        QStringList list{"x"};
        const auto equalsA = Filters::equals(text);
        const auto inList = Filters::equalsAny(list);
        text = "b";
        list.clear();
        QVERIFY(equalsA("a"));
        // An empty list would accept "y", so a rejection shows that the filter still holds {"x"}
        // after the caller's list was cleared.
        QVERIFY(!inList("y"));
    }
};

// Runs the tests on a QCoreApplication, so no display is needed. The .moc include must stay
// because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(StringUtilsTest)
#include "tst_StringUtils.moc"
