/*
 * Feeds the account services' JSON answers, from fixture files and inline text, to the Parsers
 * functions and checks the structures they fill. Each parser returns whether the answer was usable
 * and writes into an object the caller passes in, so the tests look at both: the values after a
 * success, and for a bad profile that the object was left alone. No network is involved.
 */
#include <QTest>
#include <limits>

#include "FileSystem.h"
#include "Parsers.h"
#include "TestUtil.h"

class ParsersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sessionProfile_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<bool>("cape");
        QTest::newRow("slim with cape") << "accounts/session-profile-slim-cape.json"
                                        << "SLIM" << true;
        QTest::newRow("classic without cape") << "accounts/session-profile-classic.json"
                                              << "CLASSIC" << false;
    }
    void sessionProfile()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, variant);
        QFETCH(bool, cape);
        MinecraftProfile profile;
        // A cape from an earlier answer, put in to show that parsing replaces the list and does
        // not add to it.
        profile.capes.insert(QStringLiteral("old"), MinecraftCape{QStringLiteral("old"), {}, {}, {}});
        QVERIFY(Parsers::parseMinecraftProfileMojang(FS::read(TestUtil::dataPath(fixture)), profile));
        QCOMPARE(profile.id, QStringLiteral("069a79f444e94726a5befca90e38aaf5"));
        QCOMPARE(profile.name, QStringLiteral("Notch"));
        QVERIFY(profile.skin.url.startsWith(QStringLiteral("http://textures.minecraft.net/texture/2920")));
        QCOMPARE(profile.skin.variant, variant);
        QVERIFY(!profile.capes.contains(QStringLiteral("old")));
        if (cape) {
            QCOMPARE(profile.currentCape, QStringLiteral("cape"));
            QCOMPARE(profile.capes.size(), 1);
            QVERIFY(profile.capes.value(QStringLiteral("cape")).url.endsWith(QStringLiteral("a933")));
        } else {
            // An answer without a cape leaves no current cape and an empty list, so the old entry
            // is gone in this case too.
            QVERIFY(profile.currentCape.isEmpty());
            QVERIFY(profile.capes.isEmpty());
        }
    }

    // A token's lifetime from the answer: the end is always a date, however far off the answer puts it.
    void tokenLifetime_data()
    {
        // Raw JSON text, placed into the answer unquoted below, so that a row can hold null or a
        // number too large for an integer type.
        QTest::addColumn<QByteArray>("expiresIn");
        QTest::addColumn<qint64>("seconds");  // from the issue; 0: no end
        // Lifetimes are held within the range of int, 2147483647 seconds or about 68 years.
        const qint64 most = std::numeric_limits<int>::max();
        QTest::newRow("an hour") << QByteArray("3600") << qint64(3600);
        QTest::newRow("none") << QByteArray("null") << qint64(0);
        QTest::newRow("past any integer") << QByteArray("1e300") << most;
        // The lower end is -2147483648, one further from zero than the upper. The end then lies
        // before the issue, so the token has a date and has already expired. Converting such a
        // number to an integer without limiting it first would be undefined in C++.
        QTest::newRow("below any integer") << QByteArray("-1e300") << -most - 1;
    }
    void tokenLifetime()
    {
        QFETCH(QByteArray, expiresIn);
        QFETCH(qint64, seconds);
        AuthToken token;
        QVERIFY(Parsers::parseOAuthTokenResponse(R"({"access_token": "t", "expires_in": )" + expiresIn + "}", token));
        // 0 stands for an answer that names no lifetime, where notAfter must stay invalid; the
        // other rows must give a valid date.
        QCOMPARE(token.notAfter.isValid(), seconds != 0);
        if (seconds != 0)
            QCOMPARE(token.issueInstant.secsTo(token.notAfter), seconds);
    }

    void notAProfile_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("not JSON") << QByteArray("<html>Too many requests</html>");
        QTest::newRow("array") << QByteArray("[]");
        QTest::newRow("no id") << QByteArray(R"({"name":"x"})");
        // The id and name are fine here; the unreadable textures property alone is enough to make
        // the whole answer fail.
        QTest::newRow("textures not JSON") << QByteArray(
            R"({"id":"a","name":"b","properties":[{"name":"textures","value":"bm90IGpzb24="}]})");
    }
    void notAProfile()
    {
        QFETCH(QByteArray, data);
        MinecraftProfile profile;
        // Two of the rows carry a name of their own, so a parser that wrote fields before it had
        // checked the whole answer would be caught here.
        profile.name = QStringLiteral("untouched");
        QVERIFY(!Parsers::parseMinecraftProfileMojang(data, profile));
        QCOMPARE(profile.name, QStringLiteral("untouched"));
    }

    void servicesProfile()
    {
        MinecraftProfile profile;
        QVERIFY(Parsers::parseMinecraftProfile(FS::read(TestUtil::dataPath(QStringLiteral("accounts/services-profile.json"))), profile));
        QCOMPARE(profile.name, QStringLiteral("Notch"));
        QCOMPARE(profile.skin.id, QStringLiteral("6a6e65e5-76dd-4c3c-a625-162924514568"));
        QCOMPARE(profile.skin.variant, QStringLiteral("CLASSIC"));
        QCOMPARE(profile.capes.size(), 2);
        // currentCape is the key of one entry in capes, so the alias below is found through it.
        QCOMPARE(profile.currentCape, QStringLiteral("1981aad3-73d6-4a3f-a7f9-7d0f4a5c1a1f"));
        QCOMPARE(profile.capes.value(profile.currentCape).alias, QStringLiteral("Vanilla"));
    }

    void entitlements_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("owns");
        // Either of the two names is enough to count as owning the game.
        QTest::newRow("product") << QByteArray(R"({"items":[{"name":"product_minecraft","signature":"x"}]})") << true;
        QTest::newRow("game") << QByteArray(R"({"items":[{"name":"game_minecraft"}]})") << true;
        QTest::newRow("other products only") << QByteArray(R"({"items":[{"name":"product_dungeons"}]})") << false;
        QTest::newRow("none") << QByteArray(R"({"items":[]})") << false;
    }
    void entitlements()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, owns);
        MinecraftEntitlement entitlement;
        // Parsing succeeds in all the rows, the empty list included: owning nothing is a valid
        // answer and shows in ownsMinecraft, not in the return value.
        QVERIFY(Parsers::parseMinecraftEntitlements(data, entitlement));
        QCOMPARE(entitlement.ownsMinecraft, owns);
    }

    void xboxToken()
    {
        AuthToken token;
        // The times have seven decimals, finer than the milliseconds a QDateTime holds, and must
        // be read all the same. The uhs claim has no field of its own and goes into extra.
        QVERIFY(Parsers::parseXTokenResponse(
            R"({"IssueInstant":"2024-03-01T10:00:00.1234567Z","NotAfter":"2024-03-02T02:00:00.1234567Z","Token":"tok","DisplayClaims":{"xui":[{"uhs":"1234"}]}})",
            token));
        QCOMPARE(token.token, QStringLiteral("tok"));
        QCOMPARE(token.extra.value(QStringLiteral("uhs")).toString(), QStringLiteral("1234"));
        QCOMPARE(token.notAfter.date(), QDate(2024, 3, 2));
        // Without a uhs claim the answer is refused even though it has a token. The object still
        // holds values from the first call, so the return value is what counts here.
        QVERIFY(!Parsers::parseXTokenResponse(R"({"Token":"tok","DisplayClaims":{"xui":[]}})", token));
    }
};

QTEST_GUILESS_MAIN(ParsersTest)
#include "tst_Parsers.moc"
