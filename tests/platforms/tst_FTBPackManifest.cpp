#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "Json.h"
#include "TestUtil.h"
#include "ftb/FTBPackManifest.h"

class FTBPackManifestTest : public QObject {
    Q_OBJECT

    static QJsonObject fixture(const QString& name) { return QJsonDocument::fromJson(TestUtil::readData("ftb/" + name)).object(); }

    // The exception's text, or empty when the pack reads.
    static QString packError(QJsonObject obj)
    {
        FTB::Modpack pack;
        pack.name = "untouched";
        try {
            FTB::loadModpack(pack, obj);
        } catch (const Json::JsonException& e) {
            // What was read before the fault never reaches the caller's record.
            if (pack.name != "untouched")
                return "partly filled";
            return e.cause();
        }
        return {};
    }

private Q_SLOTS:
    void readsARealShapedPack()
    {
        QJsonObject obj = fixture("pack-99.json");
        FTB::Modpack pack;
        FTB::loadModpack(pack, obj);
        QCOMPARE(pack.id, 99);
        QCOMPARE(pack.name, QStringLiteral("FTB Sky Factory 4"));
        QCOMPARE(pack.logoFileName, QStringLiteral("ftbskyfactory4.png"));
        QCOMPARE(pack.synopsis, QStringLiteral("A skyblock pack with quests"));
        QVERIFY(pack.featured);
        QCOMPARE(pack.installs, 125000);
        // Beyond 2038: times are 64-bit.
        QCOMPARE(pack.updated, qint64(4102444800));
        QCOMPARE(pack.refreshed, qint64(1700000500));
        QCOMPARE(pack.art.size(), 2);
        QCOMPARE(pack.art[0].type, QStringLiteral("square"));
        QCOMPARE(pack.art[1].size, 0);
        QCOMPARE(pack.authors.first().name, QStringLiteral("FTB Team"));
        QCOMPARE(pack.versions.size(), 2);
        QCOMPARE(pack.versions[1].name, QStringLiteral("1.1.0"));
        QCOMPARE(pack.versions[1].specs.recommended, 8192);
        QCOMPARE(pack.tags.size(), 2);
        QVERIFY(QVariant::fromValue(pack).canConvert<FTB::Modpack>());
    }

    void readsAVersionManifest()
    {
        QJsonObject obj = fixture("version-99-6002.json");
        FTB::Version version;
        FTB::readVersionManifest(version, obj);
        QCOMPARE(version.parent, 99);
        QCOMPARE(version.targets.size(), 2);
        QCOMPARE(version.targets[1].name, QStringLiteral("forge"));
        QCOMPARE(version.files.size(), 3);
        QCOMPARE(version.files[0].curseforgeProjectId, 0);
        QCOMPARE(version.files[1].url, QString());
        QCOMPARE(version.files[1].curseforgeProjectId, 238222);
        QCOMPARE(version.files[1].curseforgeFileId, 4567890);
        QVERIFY(version.files[2].serverOnly);
        QVERIFY(!version.files[2].clientOnly);
        QCOMPARE(version.updated, qint64(4102444800));
    }

    void reportsTheFirstFault_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("error");
        QTest::newRow("installs fractional") << "installs" << QJsonValue(12.5) << "'installs' is not an integer";
        QTest::newRow("featured a number") << "featured" << QJsonValue(1) << "'featured' is not a bool";
        QTest::newRow("name missing") << "name" << QJsonValue(QJsonValue::Undefined) << "'name's parent does not contain 'name'";
        QTest::newRow("updated a string") << "updated" << QJsonValue("yesterday") << "'updated' is not a double";
        QTest::newRow("tags element a string") << "tags" << QJsonValue(QJsonArray{QJsonObject{{"id", 1}, {"name", "a"}}, "b"})
                                               << "Value is not an object";
        QTest::newRow("art not an array") << "art" << QJsonValue(QJsonObject{}) << "'art' is not an array";
        QTest::newRow("versions empty is fine") << "versions" << QJsonValue(QJsonArray{}) << "";
        QTest::newRow("refreshed lenient") << "refreshed" << QJsonValue("soon") << "";
    }
    void reportsTheFirstFault()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(QString, error);
        QJsonObject obj = fixture("pack-99.json");
        if (value.isUndefined())
            obj.remove(key);
        else
            obj.insert(key, value);
        QCOMPARE(packError(obj), error);
    }

    void logoFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("logo");
        QTest::newRow("academy") << "FTB Academy 1.16"
                                 << "ftbacademy116.png";
        QTest::newRow("no letters") << "!!! ---"
                                    << ".png";
        QTest::newRow("not ASCII") << "Café Pack"
                                   << "cafpack.png";
        QTest::newRow("path characters") << "../../evil"
                                         << "evil.png";
    }
    void logoFileNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, logo);
        QJsonObject obj = fixture("pack-99.json");
        obj.insert("name", name);
        FTB::Modpack pack;
        FTB::loadModpack(pack, obj);
        QCOMPARE(pack.logoFileName, logo);
    }

    void fileEntryLenientKeys()
    {
        QJsonObject obj = fixture("version-99-6002.json");
        QJsonArray files = obj.value("files").toArray();
        QJsonObject first = files[0].toObject();
        first.remove("url");
        first.insert("size", "big");
        first.insert("curseforge", QJsonObject{{"project", 238222}});
        files[0] = first;
        obj.insert("files", files);
        FTB::Version version;
        FTB::readVersionManifest(version, obj);
        QCOMPARE(version.files[0].url, QString());
        QCOMPARE(version.files[0].size, 0);
        QCOMPARE(version.files[0].curseforgeProjectId, 238222);
        QCOMPARE(version.files[0].curseforgeFileId, 0);
    }
};

QTEST_GUILESS_MAIN(FTBPackManifestTest)
#include "tst_FTBPackManifest.moc"
