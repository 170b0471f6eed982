/*
 * Checks how dependency lists move between JSON objects and Meta::RequireSet, in both directions.
 * JSON text becomes an object through parse, Meta::parseRequires fills a set from one named key,
 * and the cases then look at the order and contents of the set or at the exception thrown. Sets
 * are compared in two ways, by operator== and by Meta::deepEquals, and the round trip depends on
 * the difference.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include "Json.h"
#include "Require.h"

namespace {

QJsonObject parse(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

}  // namespace

class RequireTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstEntryPerUidWins()
    {
        Meta::RequireSet set;
        // The set is ordered by uid, so "a" comes first although it is listed second. The later
        // "b" with equals "2" is dropped because a "b" is already present.
        Meta::parseRequires(parse(R"({"requires": [{"uid": "b", "equals": "1"}, {"uid": "a"}, {"uid": "b", "equals": "2"}]})"), &set,
                            QStringLiteral("requires"));
        QCOMPARE(set.size(), size_t(2));
        QCOMPARE(set.begin()->uid, QStringLiteral("a"));
        QCOMPARE(set.rbegin()->equals, QStringLiteral("1"));
    }

    void nonStringVersionsReadEmpty()
    {
        Meta::RequireSet set;
        // A number or a bool in a version field reads as empty text, while a number in "uid"
        // throws (see faults_data).
        Meta::parseRequires(parse(R"({"requires": [{"uid": "a", "equals": 5, "suggests": true}]})"), &set, QStringLiteral("requires"));
        QVERIFY(set.begin()->equals.isEmpty());
        QVERIFY(set.begin()->suggests.isEmpty());
    }

    void missingKeyAddsNothing()
    {
        Meta::RequireSet set;
        Meta::parseRequires(parse(R"({"conflicts": [{"uid": "a"}]})"), &set, QStringLiteral("requires"));
        QVERIFY(set.empty());
    }

    void faults_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("message");
        // Entries read before the fault stay in the set: in "element not object" the first entry
        // is stored, then the 3 throws, which leaves 1.
        QTest::addColumn<int>("kept");
        QTest::newRow("not array") << QByteArray(R"({"requires": {}})") << "'requires' is not an array" << 0;
        QTest::newRow("element not object") << QByteArray(R"({"requires": [{"uid": "a"}, 3]})") << "Value is not an object" << 1;
        QTest::newRow("no uid") << QByteArray(R"({"requires": [{"equals": "1"}]})") << "'uid's parent does not contain 'uid'" << 0;
        QTest::newRow("uid number") << QByteArray(R"({"requires": [{"uid": 1}]})") << "'uid' is not a string" << 0;
    }

    void faults()
    {
        QFETCH(QByteArray, json);
        Meta::RequireSet set;
        try {
            Meta::parseRequires(parse(json), &set, QStringLiteral("requires"));
            QFAIL("no exception");
        } catch (const Json::JsonException& e) {
            QTEST(e.cause(), "message");
        }
        QTEST(int(set.size()), "kept");
    }

    void serializeRoundTrip()
    {
        // "z" is given first but written second, and its two empty fields are left out of the
        // JSON.
        Meta::RequireSet set{{QStringLiteral("z"), QString(), QString()}, {QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("2")}};
        QJsonObject obj;
        Meta::serializeRequires(obj, &set, QStringLiteral("requires"));
        const QJsonArray array = obj.value("requires").toArray();
        QCOMPARE(array.size(), 2);
        QCOMPARE(array.at(0).toObject(), (QJsonObject{{"uid", "a"}, {"equals", "1"}, {"suggests", "2"}}));
        QCOMPARE(array.at(1).toObject(), (QJsonObject{{"uid", "z"}}));

        Meta::RequireSet back;
        Meta::parseRequires(obj, &back, QStringLiteral("requires"));
        // operator== would pass even if the versions had been lost on the way.
        QVERIFY(Meta::deepEquals(set, back));

        QJsonObject empty;
        Meta::RequireSet none;
        // An empty set adds no key at all, not an empty array.
        Meta::serializeRequires(empty, &none, QStringLiteral("requires"));
        QVERIFY(empty.isEmpty());
    }

    void setEqualityLooksAtUidsOnly()
    {
        const Meta::RequireSet a{{QStringLiteral("net.minecraft"), QStringLiteral("1.20"), QString()}};
        const Meta::RequireSet b{{QStringLiteral("net.minecraft"), QStringLiteral("1.21"), QString()}};
        QVERIFY(a == b);
        QVERIFY(!Meta::deepEquals(a, b));
    }
};

QTEST_GUILESS_MAIN(RequireTest)
#include "tst_Require.moc"
