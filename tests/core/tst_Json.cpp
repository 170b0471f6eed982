/*
 * Pins the results of the Json helpers and the wording of their errors. One local helper turns a
 * literal into an object, another runs a call and gives back the text of its exception for
 * comparison. The require functions throw on a wrong or absent value, apart from a few lenient
 * cases shown here, while optionalString, toStringList and toMap fall back to a default or an
 * empty result. What the writers produce is read back through the same helpers.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "FileSystem.h"
#include "Json.h"
#include "TestUtil.h"

namespace {

// Text that does not parse gives an empty object without any error, so a typing mistake in a
// literal shows up later as an absent key.
QJsonObject parseObject(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

// Only JsonException is caught. Another type leaves the function and fails the test. The text
// returned when nothing is thrown matches none of the expected messages, so an absent exception
// fails the comparison and is named in its output.
template <typename Call>
QString messageOf(Call call)
{
    try {
        call();
    } catch (const Json::JsonException& e) {
        return e.cause();
    }
    return QStringLiteral("<no exception>");
}

}  // namespace

class JsonTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void requireDocumentFromBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Only the start is compared, as the rest of a parse error is Qt's own wording and may
        // differ between its versions.
        QTest::addColumn<QString>("messageStart");
        // The length is given because the bytes contain zeros. The next row shows that the four
        // letters at the start decide: whatever follows them, the message speaks of binary JSON
        // and not of a parse error.
        QTest::newRow("binary JSON") << QByteArray("qbjs\x01\x00\x00\x00", 8) << "meta: Invalid JSON. Binary JSON unsupported";
        QTest::newRow("binary prefix on valid text") << QByteArray("qbjs{}") << "meta: Invalid JSON. Binary JSON unsupported";
        QTest::newRow("empty") << QByteArray() << "meta: Error parsing JSON: ";
        QTest::newRow("truncated") << QByteArray("{\"a\": [1, 2") << "meta: Error parsing JSON: ";
        QTest::newRow("garbage after the end") << QByteArray("{} trailing") << "meta: Error parsing JSON: ";
    }
    void requireDocumentFromBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, messageStart);
        const QString message = messageOf([&] { Json::requireDocument(bytes, QStringLiteral("meta")); });
        QVERIFY2(message.startsWith(messageStart), qPrintable(message));
    }

    void requireDocumentFromFile()
    {
        const QJsonObject mod =
            Json::requireObject(Json::requireDocument(TestUtil::dataPath("json/fabric.mod.json-compact"), "fabric.mod.json"));
        QCOMPARE(Json::requireIsType<QString>(mod, "id"), QString("mr_xaeros_mapserverutils"));
        QCOMPARE(Json::requireIsType<int>(mod, "schemaVersion"), 1);
        QCOMPARE(Json::requireIsType<QJsonObject>(mod, "depends").keys(), QStringList{"fabric-resource-loader-v0"});

        // Raw line feeds inside a string, as real mods ship them, are accepted.
        const QJsonObject lenient =
            Json::requireObject(Json::requireDocument(TestUtil::dataPath("json/fabric.mod.json-raw-newlines"), "mod"));
        QVERIFY(Json::requireIsType<QString>(lenient, "description").contains("\n\nCopyright"));

        // The file layer's own exception passes through unchanged.
        QVERIFY_THROWS_EXCEPTION(FS::FileSystemException, Json::requireDocument(TestUtil::dataPath("json/missing.json"), "x"));
    }

    void requireTopLevel()
    {
        const QJsonDocument array = QJsonDocument::fromJson("[1]");
        const QJsonDocument object = QJsonDocument::fromJson("{}");
        QCOMPARE(Json::requireArray(array, "list").size(), 1);
        QVERIFY(Json::requireObject(object, "obj").isEmpty());
        // The name passed in appears without quotes, unlike the key in the messages of
        // keyedMessages().
        QCOMPARE(messageOf([&] { Json::requireObject(array, "index"); }), QString("index is not an object"));
        QCOMPARE(messageOf([&] { Json::requireArray(object, "index"); }), QString("index is not an array"));
    }

    void requireIntValue_data()
    {
        QTest::addColumn<QByteArray>("member");
        QTest::addColumn<int>("value");
        // An empty message means that the call must succeed and "value" counts. Otherwise "value"
        // is just a filler.
        QTest::addColumn<QString>("message");
        QTest::newRow("whole double") << QByteArray("3.0") << 3 << "";
        QTest::newRow("negative") << QByteArray("-42") << -42 << "";
        QTest::newRow("exponent") << QByteArray("1e3") << 1000 << "";
        // JSON numbers are doubles, and 1e12 does not fit an int. The result stops at the limit,
        // 2147483647, instead of wrapping or throwing, so a caller cannot tell it from a real
        // value of that size.
        QTest::newRow("above the range saturates") << QByteArray("1e12") << std::numeric_limits<int>::max() << "";
        QTest::newRow("below the range saturates") << QByteArray("-1e12") << std::numeric_limits<int>::min() << "";
        QTest::newRow("fraction") << QByteArray("3.5") << 0 << "'n' is not an integer";
        // The number is first required as a double and then checked for a fraction, so a value of
        // another type is reported as "not a double" although an int was asked for. A string of
        // digits is not converted.
        QTest::newRow("string") << QByteArray("\"3\"") << 0 << "'n' is not a double";
        QTest::newRow("bool") << QByteArray("true") << 0 << "'n' is not a double";
        QTest::newRow("null") << QByteArray("null") << 0 << "'n' is not a double";
    }
    void requireIntValue()
    {
        QFETCH(QByteArray, member);
        QFETCH(int, value);
        QFETCH(QString, message);
        const QJsonObject parent = QJsonDocument::fromJson("{\"n\": " + member + "}").object();
        // The row's text goes into the document as it is. If it broke the syntax, the parent would
        // be empty and the call would report an absent key instead of the error under test.
        QVERIFY(parent.contains("n"));
        if (message.isEmpty())
            QCOMPARE(Json::requireIsType<int>(parent, "n"), value);
        else
            QCOMPARE(messageOf([&] { Json::requireIsType<int>(parent, "n"); }), message);
    }

    void keyedMessages()
    {
        const QJsonObject parent = parseObject(R"({"s": 1, "b": "yes", "o": [], "a": {}, "t": true})");
        QCOMPARE(messageOf([&] { Json::requireIsType<QString>(parent, "s"); }), QString("'s' is not a string"));
        QCOMPARE(messageOf([&] { Json::requireIsType<bool>(parent, "b"); }), QString("'b' is not a bool"));
        QCOMPARE(messageOf([&] { Json::requireIsType<QJsonObject>(parent, "o"); }), QString("'o' is not an object"));
        QCOMPARE(messageOf([&] { Json::requireIsType<QJsonArray>(parent, "a"); }), QString("'a' is not an array"));
        QVERIFY(Json::requireIsType<bool>(parent, "t"));

        // The description stands in this message twice, the first time with an s attached: 'name'
        // gives "'name's parent". Without a description of its own the call uses the key in single
        // quotes.
        QCOMPARE(messageOf([&] { Json::requireIsType<QString>(parent, "name"); }), QString("'name's parent does not contain 'name'"));
        QCOMPARE(messageOf([&] { Json::requireIsType<QString>(parent, "name", "Catpack name"); }),
                 QString("Catpack names parent does not contain Catpack name"));
        // Both placeholders are replaced, and the quotes around the key come with the replacement,
        // so a description needs none of its own.
        QCOMPARE(messageOf([&] { Json::requireIsType<QString>(parent, "s", "Entry __placeholder__ of __placeholder__"); }),
                 QString("Entry 's' of 's' is not a string"));
        // The placeholder is matched with its letter case.
        QCOMPARE(messageOf([&] { Json::requireIsType<QString>(parent, "s", "__PLACEHOLDER__"); }),
                 QString("__PLACEHOLDER__ is not a string"));
    }

    void valueForms()
    {
        QCOMPARE(Json::requireIsType<QString>(QJsonValue("x"), "v"), QString("x"));
        QCOMPARE(Json::requireIsType<int>(QJsonValue(7.0), "v"), 7);
        QCOMPARE(Json::requireIsType<QJsonArray>(QJsonValue(QJsonArray{1, 2}), "v").size(), 2);
        QCOMPARE(Json::requireIsType<QJsonObject>(QJsonValue(QJsonObject{{"k", 1}}), "v").size(), 1);
        // A default QJsonValue is null, which counts as a wrong type here and not as an absent
        // value.
        QCOMPARE(messageOf([] { Json::requireIsType<QString>(QJsonValue(), "value"); }), QString("value is not a string"));
    }

    void arrayOfObjects()
    {
        const QJsonObject parent = parseObject(R"({"list": [{"a": 1}, {"b": 2}], "mixed": [{}, 3], "notArray": {"x": 1}})");
        const QList<QJsonObject> list = Json::requireIsArrayOf<QJsonObject>(parent, "list");
        QCOMPARE(list.size(), 2);
        QVERIFY(list.at(0).contains("a"));
        QVERIFY(list.at(1).contains("b"));
        // The elements are checked without a name of their own, so the message says "Document" and
        // does not tell which list or position failed.
        QCOMPARE(messageOf([&] { Json::requireIsArrayOf<QJsonObject>(parent, "mixed"); }), QString("Document is not an object"));
        // A member that is there but is no array gives an empty list, while an absent one throws,
        // as the next check shows. A caller that has to tell an empty list from a wrong type must
        // look at the member itself.
        QVERIFY(Json::requireIsArrayOf<QJsonObject>(parent, "notArray").isEmpty());
        QCOMPARE(messageOf([&] { Json::requireIsArrayOf<QJsonObject>(parent, "files", "Files"); }),
                 QString("Filess parent does not contain Files"));
    }

    void optionalString()
    {
        const QJsonObject object = parseObject(R"({"text": "x", "empty": "", "null": null, "number": 5, "list": ["x"]})");
        QCOMPARE(Json::optionalString(object, "text", "fallback"), QString("x"));
        // An empty string that is present counts as a value and does not give way to the fallback.
        // The keys in the loop below do: absent, null, or of another type, even a list that holds
        // a string.
        QCOMPARE(Json::optionalString(object, "empty", "fallback"), QString(""));
        for (const char* key : {"missing", "null", "number", "list"})
            QCOMPARE(Json::optionalString(object, key, "fallback"), QString("fallback"));
        QVERIFY(Json::optionalString(object, "number").isNull());
    }

    void writers()
    {
        QJsonObject object;
        // Empty values are left out altogether, so the object does not even get the key. A reader
        // must treat an absent key as empty.
        Json::writeString(object, "empty", "");
        Json::writeStringList(object, "none", {});
        QVERIFY(object.isEmpty());
        Json::writeString(object, "name", "x");
        Json::writeStringList(object, "list", {"b", "a"});
        QCOMPARE(object.value("name").toString(), QString("x"));
        // The order is kept as given, b before a.
        QCOMPARE(object.value("list").toArray(), (QJsonArray{"b", "a"}));

        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        // The folder "sub" does not exist, so write() has to create it.
        const QString file = tmp.filePath("sub/out.json");
        Json::write(object, file);
        const QByteArray written = FS::read(file);
        // The line break and the four spaces show the indented form, meant for files.
        // fromStringList() and fromMap() give one line instead.
        QVERIFY(written.contains("\n    \"name\": \"x\""));
        QCOMPARE(Json::requireObject(Json::requireDocument(file)), object);
    }

    void stringLists_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("list");
        QTest::newRow("strings") << R"(["a", "b c", "ü"])" << QStringList{"a", "b c", "ü"};
        QTest::newRow("empty array") << "[]" << QStringList();
        // One entry of another type empties the whole list: "a" is not returned alone. The caller
        // cannot tell this from the empty array two rows above the object case, as both give an
        // empty list.
        QTest::newRow("a number among them") << R"(["a", 1])" << QStringList();
        QTest::newRow("object") << R"({"a": "b"})" << QStringList();
        QTest::newRow("not JSON") << "a,b" << QStringList();
        QTest::newRow("empty text") << "" << QStringList();
    }
    void stringLists()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, list);
        QCOMPARE(Json::toStringList(text), list);
    }

    void stringListRoundTrip()
    {
        const QStringList list{"-Xmx2G", "quote \" and \\", "ü"};
        const QString text = Json::fromStringList(list);
        // The text has to stay on one line. The line feed check would catch a switch to indented
        // output.
        QVERIFY(!text.contains('\n'));
        QCOMPARE(Json::toStringList(text), list);
        QCOMPARE(Json::fromStringList({}), QString("[]"));
    }

    void maps()
    {
        QVariantMap map;
        map.insert("name", "x");
        map.insert("count", 3);
        const QString text = Json::fromMap(map);
        QVERIFY(!text.contains('\n'));
        const QVariantMap back = Json::toMap(text);
        QCOMPARE(back.value("name").toString(), QString("x"));
        // JSON has a single number type, so the value may come back as another numeric type than
        // the int put in. Converting both sides keeps the test apart from that.
        QCOMPARE(back.value("count").toInt(), 3);
        // Valid JSON of the wrong kind and broken JSON give the same empty map, without an
        // exception.
        QVERIFY(Json::toMap("[1, 2]").isEmpty());
        QVERIFY(Json::toMap("{broken").isEmpty());
        QCOMPARE(Json::fromMap({}), QString("{}"));
    }

    void parseUntilGarbage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("clean") << QByteArray(R"({"a": 1})") << true;
        QTest::newRow("object then text") << QByteArray(R"({"a": 1}ack and more)") << true;
        // The second object counts as garbage too and is dropped, not merged: the test reads "a"
        // from the first one.
        QTest::newRow("object then object") << QByteArray(R"({"a": 1} {"b": 2})") << true;
        // Cutting off the tail helps only when what stands before it is a whole document. Here the
        // error lies inside the object, so the result is null.
        QTest::newRow("broken before the end") << QByteArray(R"({"a": } tail)") << false;
        QTest::newRow("unterminated") << QByteArray(R"({"a": 1)") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void parseUntilGarbage()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QJsonParseError record;
        const QJsonDocument document = Json::parseUntilGarbage(bytes, &record);
        QCOMPARE(!document.isNull(), valid);
        if (valid) {
            // For the rows with a tail a plain parse would report garbage at the end. The record
            // must hold the outcome of the parse that succeeded.
            QCOMPARE(record.error, QJsonParseError::NoError);
        } else {
            // The first parse's own error, not a garbage report.
            QVERIFY(record.error != QJsonParseError::NoError);
            QVERIFY(record.error != QJsonParseError::GarbageAtEnd);
        }
        if (valid)
            QCOMPARE(document.object().value("a").toInt(), 1);
        // The error record is optional. Nothing is compared here: the call has to get through both
        // outcomes without using the null pointer.
        Json::parseUntilGarbage(bytes, nullptr);
    }
};

QTEST_GUILESS_MAIN(JsonTest)
#include "tst_Json.moc"
