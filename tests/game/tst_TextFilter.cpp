/*
 * Checks that TextFilter gives the same answer as the QRegularExpression it was built from, for
 * one text and for a prepared group of texts. The first and last tests compare the expression with
 * a written expectation before the filter, so a wrong expectation shows up as such. The middle one
 * has no expectation and takes the expression itself as the reference. The rows mix plain words,
 * which can be searched for directly, with patterns and texts where such a search would give
 * another answer.
 */
#include <QRegularExpression>
#include <QTest>

#include "content/TextFilter.h"

namespace {

const QRegularExpression::PatternOptions ignoreCase = QRegularExpression::CaseInsensitiveOption;
// Without options the match is case-sensitive.
const QRegularExpression::PatternOptions keepCase = QRegularExpression::NoPatternOption;

}  // namespace

class TextFilterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A _data function fills the table, and QtTest then runs the function of the same name once
    // for each row.
    void matchesLikeTheExpression_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QRegularExpression::PatternOptions>("options");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");
        QTest::newRow("word inside a text") << "k" << ignoreCase << "Core API providing key hooks" << true;
        QTest::newRow("other case") << "MOD menu" << ignoreCase << "Adds a mod menu" << true;
        QTest::newRow("case kept, same case") << "Mod" << keepCase << "Mod Menu" << true;
        QTest::newRow("case kept, other case") << "mod" << keepCase << "Mod Menu" << false;
        QTest::newRow("absent") << "zzz" << ignoreCase << "Mod Menu" << false;
        QTest::newRow("at the very end") << "jar" << ignoreCase << "mod000.jar" << true;
        // The match starts at index 1 of "aaab", inside the failed attempt at index 0. A search
        // that skipped everything it had compared would miss it.
        QTest::newRow("after a false start") << "aab" << ignoreCase << "aaab" << true;
        QTest::newRow("longer than the text") << "menus" << ignoreCase << "menu" << false;
        // An empty expression matches at the start of whatever text it gets, the empty one
        // included.
        QTest::newRow("empty pattern") << "" << ignoreCase << "Mod Menu" << true;
        QTest::newRow("empty pattern, empty text") << "" << ignoreCase << "" << true;
        QTest::newRow("empty text") << "a" << ignoreCase << "" << false;
        QTest::newRow("empty pattern, case kept") << "" << keepCase << "Mod" << true;
        QTest::newRow("case kept, at the very end") << "jar" << keepCase << "mod000.jar" << true;
        QTest::newRow("case kept, longer than the text") << "Menus" << keepCase << "Menu" << false;
        QTest::newRow("punctuation") << "create: all" << ignoreCase << "Create: Alloyed" << true;
        // The dot is a metacharacter here too. It matches itself, so the result is the same as for
        // a plain word.
        QTest::newRow("digits") << "1.20" << ignoreCase << "for 1.20.1" << true;
        QTest::newRow("a dot is any character") << "a.c" << ignoreCase << "abc" << true;
        QTest::newRow("anchored") << "^menu" << ignoreCase << "Mod Menu" << false;
        // The text contains the pattern letter for letter, but an invalid expression has no match,
        // so the filter may not fall back to a literal search.
        QTest::newRow("broken expression") << "(menu" << ignoreCase << "(menu" << false;
        QTest::newRow("text beyond ASCII") << "ann" << ignoreCase << QString::fromUtf8("\xc3\x84rger Ann") << true;
        // Ignoring case has to work for letters outside ASCII too, where changing a single bit of
        // a byte is not enough.
        QTest::newRow("pattern beyond ASCII") << QString::fromUtf8("\xc3\xa4rger") << ignoreCase << QString::fromUtf8("\xc3\x84rger Ann")
                                              << true;
        // Extended syntax drops the blank from the pattern, leaving "modmenu". A literal search
        // for "mod menu" would fail on this text.
        QTest::newRow("spaces skipped in extended syntax")
            << "mod menu" << (ignoreCase | QRegularExpression::ExtendedPatternSyntaxOption) << "modmenu" << true;
        // The options are flags: ignoring case must still be recognised when another flag is set
        // beside it.
        QTest::newRow("case ignored with another option")
            << "menu" << (ignoreCase | QRegularExpression::DontCaptureOption) << "Mod Menu" << true;
    }

    void matchesLikeTheExpression()
    {
        QFETCH(QString, pattern);
        QFETCH(QRegularExpression::PatternOptions, options);
        QFETCH(QString, text);
        QFETCH(bool, matches);
        const QRegularExpression expression(pattern, options);
        QCOMPARE(expression.match(text).hasMatch(), matches);
        QCOMPARE(TextFilter(expression).matches(text), matches);
    }

    // Where the answer is the expression's own rules for case beyond ASCII, or for text that is
    // not valid UTF-16, the filter answers as the expression does.
    void followsTheExpressionBeyondAscii_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        // Unicode case folding turns this sign into a plain k, so an ASCII pattern can match a
        // text without any ASCII letter.
        QTest::newRow("Kelvin sign") << "k" << QString(QChar(0x212a));
        QTest::newRow("long s") << "s" << QString(QChar(0x17f));
        QTest::newRow("capital I with a dot") << "i" << QString(QChar(0x130));
        QTest::newRow("dotless i") << "i" << QString(QChar(0x131));
        QTest::newRow("sharp s") << "ss" << QString(QChar(0xdf));
        QTest::newRow("word beside a lone surrogate") << "a" << QStringLiteral("a") + QChar(0xd800);
        QTest::newRow("empty pattern, lone surrogate") << "" << QString(QChar(0xdc00));
    }

    void followsTheExpressionBeyondAscii()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        // Each row runs with and without case, as folding applies to one of the two only.
        for (const QRegularExpression::PatternOptions options : {ignoreCase, keepCase}) {
            const QRegularExpression expression(pattern, options);
            QCOMPARE(TextFilter(expression).matches(text), expression.match(text).hasMatch());
        }
    }

    // A row's texts prepared once answer as each text asked on its own: a plain word found in
    // the ASCII texts joined never runs from one text into the next.
    void matchesAnyLikeEachText_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QRegularExpression::PatternOptions>("options");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("matches");
        // The order matters to the rows below: "Shiny things" stands right before "Bob", so
        // joining them carelessly would make "thingsbob" appear.
        const QStringList texts{"Alpha Tools", "alpha-tools.jar", "Shiny things", "Bob"};
        QTest::newRow("first text") << "tools" << ignoreCase << texts << true;
        QTest::newRow("last text, other case") << "BOB" << ignoreCase << texts << true;
        QTest::newRow("case kept") << "bob" << keepCase << texts << false;
        QTest::newRow("end of one text, start of the next") << "thingsbob" << ignoreCase << texts << false;
        QTest::newRow("across with a space") << "tools shiny" << ignoreCase << texts << false;
        // Would be found if the texts were joined with a plain line break and searched as one.
        QTest::newRow("line break between texts") << "things\nbob" << ignoreCase << texts << false;
        QTest::newRow("absent") << "carol" << ignoreCase << texts << false;
        QTest::newRow("empty pattern") << "" << ignoreCase << texts << true;
        // No text means nothing to match, even for a pattern that matches everything. One empty
        // text, as in the next row, is enough for true.
        QTest::newRow("empty pattern, no texts") << "" << ignoreCase << QStringList{} << false;
        QTest::newRow("empty pattern, one empty text") << "" << ignoreCase << QStringList{""} << true;
        // The anchors refer to the single text "Bob", not to the start and end of the whole group.
        QTest::newRow("expression over one text") << "^bob$" << ignoreCase << texts << true;
        QTest::newRow("one text beyond ASCII") << "ann" << ignoreCase << QStringList{"Beta", QString::fromUtf8("\xc3\x84rger Ann")}
                                               << true;
        QTest::newRow("Kelvin sign beside ASCII") << "k" << ignoreCase << QStringList{"Beta", QString(QChar(0x212a))} << true;
        // The invalid text fails on its own and must not spoil the match in its neighbour.
        QTest::newRow("lone surrogate beside a match") << "beta" << ignoreCase << QStringList{"Beta", QString(QChar(0xd800))} << true;
    }

    void matchesAnyLikeEachText()
    {
        QFETCH(QString, pattern);
        QFETCH(QRegularExpression::PatternOptions, options);
        QFETCH(QStringList, texts);
        QFETCH(bool, matches);
        const QRegularExpression expression(pattern, options);
        // The reference answer: the expression is asked about each text separately, and any_of
        // gives false for an empty list.
        const bool each = std::any_of(texts.cbegin(), texts.cend(), [&](const QString& text) { return expression.match(text).hasMatch(); });
        QCOMPARE(each, matches);
        QCOMPARE(TextFilter(expression).matchesAny(TextFilter::Texts(texts)), matches);
    }
};

QTEST_GUILESS_MAIN(TextFilterTest)
#include "tst_TextFilter.moc"
