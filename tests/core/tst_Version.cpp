/*
 * Checks the ordering of version texts, and that a version keeps the text it was built from. A
 * table gives pairs with their expected order, and the compare slot builds both versions and holds
 * every pair against several operators in both directions. Separate tests cover copying and
 * sorting a list, which relies on the same ordering.
 */
#include <QTest>

#include <algorithm>

#include "Version.h"

namespace {

// A std::strong_ordering can only be compared with a literal 0 or another ordering, so it is
// turned into an int that fits a table column and can be negated.
int sign(std::strong_ordering order)
{
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

}  // namespace

class VersionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void compare_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");

        QTest::newRow("numeric, not text") << "1.9"
                                           << "1.10" << -1;
        // Number parts compare by value, so 01 equals 1 and versions with different texts can be
        // equal.
        QTest::newRow("leading zeros") << "1.01"
                                       << "1.1" << 0;
        QTest::newRow("zero runs") << "1.0"
                                   << "1.00" << 0;
        // A missing part is not taken as 0: the version with more parts is newer, even if the
        // extra part is zero.
        QTest::newRow("extra part is newer") << "1.0"
                                             << "1.0.0" << -1;
        QTest::newRow("patch") << "1.20.1"
                               << "1.20" << 1;
        // A word after the hyphen marks a pre-release, which comes before the same version without
        // it. This reverses the rule that an extra part is newer.
        QTest::newRow("release candidate before release") << "1.0-rc1"
                                                          << "1.0" << -1;
        QTest::newRow("release candidates") << "1.0-rc1"
                                            << "1.0-rc2" << -1;
        QTest::newRow("alpha before beta") << "1.0-alpha"
                                           << "1.0-beta" << -1;
        QTest::newRow("pre-release before a later patch") << "1.0-beta"
                                                          << "1.0.1" << -1;
        // A digit after the hyphen makes it an ordinary extra part, so "1.0-2" is newer than
        // "1.0".
        QTest::newRow("hyphen and number is not a pre-release") << "1.0-2"
                                                                << "1.0" << 1;
        // Everything from the plus sign on is left out of the comparison, so a text that starts
        // with it equals the empty version.
        QTest::newRow("build metadata ignored") << "1.0+abc"
                                                << "1.0+xyz" << 0;
        QTest::newRow("build metadata against none") << "1.0+abc"
                                                     << "1.0" << 0;
        QTest::newRow("plus first means nothing") << "+anything"
                                                  << "" << 0;
        // Both are pre-releases of 1.0, but the separator still counts, with the blank before the
        // hyphen.
        QTest::newRow("blank pre-release before hyphen one") << "1.0 beta"
                                                             << "1.0-beta" << -1;
        QTest::newRow("blank pre-release before release") << "1.0 beta"
                                                          << "1.0" << -1;
        QTest::newRow("empty before a version") << ""
                                                << "1" << -1;
        QTest::newRow("pre-release alone before empty") << "-beta"
                                                        << "" << -1;
        // Numbers inside a pre-release also compare by value, 2 before 10.
        QTest::newRow("multi-part pre-release") << "1.0-beta-2"
                                                << "1.0-beta-10" << -1;
        QTest::newRow("pre-release with a following number") << "1.0-pre-1"
                                                             << "1.0-pre-1.1" << -1;
        // The second part of the first version has 30 digits, beyond any 64-bit integer, and must
        // neither overflow nor be cut short.
        QTest::newRow("long digit runs") << "1.123456789012345678901234567890"
                                         << "1.99999999999999999999999999999" << 1;
        QTest::newRow("equal long runs") << "98765432109876543210"
                                         << "098765432109876543210" << 0;
        QTest::newRow("snapshot text") << "23w13a"
                                       << "23w14a" << -1;
        // Where text meets a number in the same place, the text is newer.
        QTest::newRow("text against number") << "1.a"
                                             << "1.1" << 1;
        // U+0662 and U+0661 are the Arabic-Indic digits two and one, and their order follows those
        // values.
        QTest::newRow("other Unicode digits") << QString::fromUtf8("1.\u0662") << QString::fromUtf8("1.\u0661") << 1;
        QTest::newRow("letter case counts") << "1.0-Beta"
                                            << "1.0-beta" << -1;
        QTest::newRow("underscore text") << "1_2"
                                         << "1.2" << 1;
    }

    void compare()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        const Version va(a);
        const Version vb(b);
        QCOMPARE(sign(va <=> vb), order);
        QCOMPARE(sign(vb <=> va), -order);
        // Equality must agree with the ordering, not with the text: "1.01" == "1.1" has to hold
        // because their order is 0.
        QCOMPARE(va == vb, order == 0);
        QCOMPARE(va < vb, order < 0);
    }

    // The build part plays no role in comparisons but must survive in toString, also in a copy.
    void keepsText()
    {
        const Version v(QStringLiteral("1.0+build.7"));
        QCOMPARE(v.toString(), QStringLiteral("1.0+build.7"));
        const Version copy = v;
        QCOMPARE(copy.toString(), v.toString());
        QVERIFY(copy == v);
    }

    void sortsAList()
    {
        QList<Version> versions{Version("1.10"), Version("1.2-beta"), Version("1.2"), Version("1.9.4"), Version("1.2.0")};
        // No two of these versions are equal, so the result is fully determined although std::sort
        // is not stable.
        std::sort(versions.begin(), versions.end());
        QStringList texts;
        for (const Version& v : versions)
            texts << v.toString();
        QCOMPARE(texts, (QStringList{"1.2-beta", "1.2", "1.2.0", "1.9.4", "1.10"}));
    }
};

QTEST_GUILESS_MAIN(VersionTest)
#include "tst_Version.moc"
