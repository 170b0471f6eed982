/*
 * Checks how version text and numeric parts become comparable Java versions, and how a JSON object
 * becomes a metadata entry with defaults for what is absent or of the wrong type. Where a method
 * has a partner ending in _data, that partner fills a table and Qt Test runs the method once per
 * row. Entries are ordered by version first, then release time, then name, so the ordering checks
 * for entries rest on those for versions. The tests share no state and may run in any order.
 */
#include <QJsonDocument>
#include <QTest>

#include "Json.h"
#include "java/JavaMetadata.h"

class JavaMetadataTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parseText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parseable");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("security");
        QTest::addColumn<QString>("prerelease");
        // In the form starting with "1." the leading 1 is dropped: 8 becomes the major, 0 the
        // minor, and the number after the underscore the security part.
        QTest::newRow("legacy") << "1.8.0_392" << true << 8 << 0 << 392 << "";
        QTest::newRow("legacy build") << "1.8.0_392-b08" << true << 8 << 0 << 392 << "b08";
        QTest::newRow("modern") << "17.0.2" << true << 17 << 0 << 2 << "";
        // A suffix after a plus sign leaves the prerelease empty, whereas one after a dash, such
        // as "b08" or "ea", fills it.
        QTest::newRow("plus build") << "17.0.2+8" << true << 17 << 0 << 2 << "";
        QTest::newRow("major only") << "21" << true << 21 << 0 << 0 << "";
        QTest::newRow("ea") << "21-ea" << true << 21 << 0 << 0 << "ea";
        QTest::newRow("ten") << "10.0.2" << true << 10 << 0 << 2 << "";
        QTest::newRow("words before") << "openjdk 11.0.20" << true << 11 << 0 << 20 << "";
        // A leading "1." with no number behind it makes the text unparseable; it must not be read
        // as major 1.
        QTest::newRow("legacy without digits") << "1.x" << false << 0 << 0 << 0 << "";
        QTest::newRow("java") << "java" << false << 0 << 0 << 0 << "";
        // 12345678901 is above the int limit of 2147483647, so that part falls back to 0 while the
        // rest of the version still counts.
        QTest::newRow("overflow") << "17.0.12345678901" << true << 17 << 0 << 0 << "";
    }

    void parseText()
    {
        QFETCH(QString, text);
        const JavaVersion version(text);
        // The text is kept as given, even when no number could be read from it.
        QCOMPARE(version.toString(), text);
        QTEST(version.isParseable(), "parseable");
        QTEST(version.major(), "major");
        QTEST(version.minor(), "minor");
        QTEST(version.security(), "security");
        QTEST(version.prerelease(), "prerelease");
    }

    void fromParts_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("security");
        QTest::addColumn<int>("build");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("prerelease");
        QTest::newRow("21.0.3") << 21 << 0 << 3 << 0 << "21.0.3"
                                << "";
        // Trailing zero parts are not written, so 17, 0, 0, 0 gives "17".
        QTest::newRow("17") << 17 << 0 << 0 << 0 << "17"
                            << "";
        // A build other than 0 forces the zeros before it to be written, or 5 would land in the
        // wrong place; it also serves as the prerelease.
        QTest::newRow("8 build") << 8 << 0 << 0 << 5 << "8.0.0.5"
                                 << "5";
        QTest::newRow("21.0.3.9") << 21 << 0 << 3 << 9 << "21.0.3.9"
                                  << "9";
    }

    void fromParts()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, security);
        QFETCH(int, build);
        JavaVersion version(major, minor, security, build, QStringLiteral("name"));
        QTEST(version.toString(), "text");
        QTEST(version.prerelease(), "prerelease");
        QVERIFY(version.isParseable());
        // Assigning text replaces the version, but the name given at construction has to survive.
        version = QStringLiteral("11");
        QCOMPARE(version.name(), QStringLiteral("name"));
    }

    void ordering()
    {
        // Parts compare as numbers; as text, "10" would sort before "2".
        QVERIFY(JavaVersion(QStringLiteral("17.0.2")) < JavaVersion(QStringLiteral("17.0.10")));
        QVERIFY(JavaVersion(QStringLiteral("21-ea")) < JavaVersion(QStringLiteral("21")));
        QVERIFY(JavaVersion(17, 0, 9, 7) < JavaVersion(17, 0, 9, 11));
        // Build 0 means no prerelease, so this is the finished release and ranks above build 7.
        QVERIFY(JavaVersion(17, 0, 9, 7) < JavaVersion(17, 0, 9, 0));
        // With no numbers on either side the texts themselves are compared, and "a" comes before
        // "d".
        QVERIFY(JavaVersion(QStringLiteral("java")) < JavaVersion(QStringLiteral("jdk")));
        QVERIFY(!(JavaVersion(QStringLiteral("17")) == JavaVersion(QStringLiteral("java"))));
        QVERIFY(JavaVersion(QStringLiteral("17.0.0")) == JavaVersion(QStringLiteral("17")));
        QVERIFY(JavaVersion(QStringLiteral("21")) > JavaVersion(QStringLiteral("17")));
    }

    void emptyEntry()
    {
        const Java::Metadata::Ptr meta = Java::parseJavaMeta(QJsonObject{});
        QVERIFY(meta->name().isEmpty() && meta->vendor.isEmpty() && meta->url.isEmpty() && meta->packageType.isEmpty());
        QVERIFY(meta->checksumHash.isEmpty() && meta->checksumType.isEmpty());
        QVERIFY(!meta->releaseTime.isValid());
        QCOMPARE(meta->downloadType, Java::DownloadType::Unknown);
        QCOMPARE(meta->runtimeOS, QStringLiteral("unknown"));
        QVERIFY(meta->version.toString().isEmpty() && !meta->version.isParseable());
    }

    void fullEntry()
    {
        // Three values have the wrong type or form: the hash is a number, the minor is 0.5 and the
        // version name is 3. They fall back to empty, 0 and empty without failing the entry, which
        // is why the descriptor reads 21.0.5.
        const auto meta = Java::parseJavaMeta(QJsonDocument::fromJson(R"({"name": "temurin", "vendor": "eclipse", "downloadType": "Archive",
            "runtimeOS": "linux-x64", "checksum": {"type": "sha256", "hash": 5}, "version": {"major": 21, "minor": 0.5, "security": 5, "name": 3}})")
                                                  .object());
        QCOMPARE(meta->typeString(), QStringLiteral("eclipse"));
        QCOMPARE(meta->downloadType, Java::DownloadType::Unknown);  // case matters
        QCOMPARE(meta->checksumType, QStringLiteral("sha256"));
        QVERIFY(meta->checksumHash.isEmpty());
        QCOMPARE(meta->descriptor(), QStringLiteral("21.0.5"));
        QVERIFY(meta->version.name().isEmpty());

        // A version that is not an object is an error and throws, unlike the wrong values inside
        // one.
        QVERIFY_THROWS_EXCEPTION(Json::JsonException, Java::parseJavaMeta(QJsonObject{{"version", 17}}));
    }

    void entryOrder()
    {
        auto make = [](const char* json) { return Java::parseJavaMeta(QJsonDocument::fromJson(json).object()); };
        auto older = make(R"({"name": "b", "version": {"major": 17}})");
        auto newer = make(R"({"name": "a", "version": {"major": 21}})");
        auto sameEarlier = make(R"({"name": "z", "version": {"major": 21}, "releaseTime": "2020-01-01T00:00:00Z"})");
        auto sameLater = make(R"({"name": "a", "version": {"major": 21}, "releaseTime": "2021-01-01T00:00:00Z"})");
        auto sameName10 = make(R"({"name": "Build10", "version": {"major": 21}, "releaseTime": "2021-01-01T00:00:00Z"})");
        auto sameName9 = make(R"({"name": "build9", "version": {"major": 21}, "releaseTime": "2021-01-01T00:00:00Z"})");
        QVERIFY(*older < static_cast<BaseVersion&>(*newer));
        QVERIFY(*newer > static_cast<BaseVersion&>(*older));
        // The names z and a would give the opposite order, so this shows that the release time is
        // looked at before the name.
        QVERIFY(*sameEarlier < static_cast<BaseVersion&>(*sameLater));
        // Number runs in names compare by value and case is ignored. Plain character order would
        // put "Build10" first, both for its capital B and for 1 before 9.
        QVERIFY(*sameName9 < static_cast<BaseVersion&>(*sameName10));
        QVERIFY(!(*sameLater >
                  static_cast<BaseVersion&>(*make(R"({"name": "a", "version": {"major": 21}, "releaseTime": "2021-01-01T00:00:00Z"})"))));
    }
};

// The guiless main creates no GUI application, so the test needs no display. The moc file is
// included below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(JavaMetadataTest)
#include "tst_JavaMetadata.moc"
