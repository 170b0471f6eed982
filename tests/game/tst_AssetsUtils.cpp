/*
 * Checks AssetsUtils and AssetObject against real files: parsing an index JSON, judging index ids,
 * asset paths and hashes, and rebuilding a readable folder tree from objects stored under their
 * hash. A fresh temporary folder is the current directory during each test, so relative paths such
 * as assets/indexes/test.json resolve inside it for the fixture and the tested code alike. The
 * rebuild tests mostly write an index and its objects with writeIndex, call reconstructAssets, and
 * then look at which files exist and what they hold. Some checks read the log, so debug output has
 * to be switched on before the first test.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "RunTask.h"
#include "FileSystem.h"
#include "MessageCapture.h"
#include "TestLogging.h"
#include "TestUtil.h"
#include "assets/AssetsUtils.h"

namespace {

QString sha1(const QByteArray& data)
{
    return TestUtil::sha1Hex(data);
}

}  // namespace

class AssetsUtilsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // The directory to return to; cleanup needs it before m_dir may be deleted.
    QString m_previousCurrent;

    // Writes the index "test" with these logical paths and contents (objects put in the store unless
    // listed in missing) and the given flags.
    void writeIndex(const QMap<QString, QByteArray>& files, const QJsonObject& flags, const QStringList& missing = {})
    {
        QJsonObject objects;
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            // The object's place follows from its content alone: a hash starting with 5ff0 goes to
            // assets/objects/5f/ under the full hash, the layout getRelPath describes. Two logical
            // paths with equal contents therefore share one object.
            const QString hash = sha1(it.value());
            objects.insert(it.key(), QJsonObject{{QStringLiteral("hash"), hash}, {QStringLiteral("size"), int(it.value().size())}});
            // A path listed in missing keeps its index entry, so the index then refers to an
            // object the store does not have.
            if (!missing.contains(it.key()))
                FS::write(QStringLiteral("assets/objects/%1/%2").arg(hash.left(2), hash), it.value());
        }
        QJsonObject root = flags;
        // Inserted after the flags, so this value wins should flags contain the same key.
        root.insert(QStringLiteral("objects"), objects);
        FS::write(QStringLiteral("assets/indexes/test.json"), QJsonDocument(root).toJson());
    }

private Q_SLOTS:
    // What the tests read of the log is written at debug level.
    void initTestCase() { TestLogging::enableDebugOutput(); }

    // Qt Test runs this before each test function and again for each data row, so no files carry
    // over between rows.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_previousCurrent = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir->path()));
    }

    void cleanup()
    {
        // The process has to leave the temporary folder first: Windows does not delete a directory
        // that is some process's current one, and relative paths would otherwise lose their base.
        QDir::setCurrent(m_previousCurrent);
        m_dir.reset();
    }

    void readsTheVendorIndex()
    {
        AssetsIndex index;
        // The current directory is already the temporary folder here, so the path to the test data
        // must not depend on it.
        QVERIFY(AssetsUtils::loadAssetsIndexJson(QStringLiteral("1.12"), TestUtil::dataPath(QStringLiteral("profile/assetindex-1.12.json")),
                                                 index));
        QCOMPARE(index.id, QStringLiteral("1.12"));
        // The count, hash and size are properties of this particular data file and have to be
        // updated together with it.
        QCOMPARE(index.objects.size(), 1305);
        QVERIFY(!index.isVirtual);
        QVERIFY(!index.mapToResources);
        const AssetObject icon = index.objects.value(QStringLiteral("icons/icon_16x16.png"));
        QCOMPARE(icon.hash, QStringLiteral("5ff04807c356f1beed0b86ccf659b44b9983e3fa"));
        QCOMPARE(icon.size, 781);
        // The relative path is the first two characters of the hash, a slash, then the whole hash.
        QCOMPARE(icon.getRelPath(), QStringLiteral("5f/5ff04807c356f1beed0b86ccf659b44b9983e3fa"));
        QVERIFY(icon.hasValidHash());
    }

    void flags_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("isVirtual");
        QTest::addColumn<bool>("mapToResources");
        // Only a JSON true switches a flag on. Null, the string "true" and an absent key all read
        // as false, and none of them makes loading fail.
        QTest::newRow("true") << QByteArray(R"({"virtual": true, "map_to_resources": true})") << true << true;
        QTest::newRow("null") << QByteArray(R"({"virtual": null, "map_to_resources": null})") << false << false;
        QTest::newRow("text") << QByteArray(R"({"virtual": "true", "map_to_resources": "true"})") << false << false;
        QTest::newRow("absent") << QByteArray("{}") << false << false;
    }

    void flags()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, isVirtual);
        QFETCH(bool, mapToResources);
        FS::write(QStringLiteral("index.json"), json);
        AssetsIndex index;
        QVERIFY(AssetsUtils::loadAssetsIndexJson(QStringLiteral("x"), QStringLiteral("index.json"), index));
        QCOMPARE(index.isVirtual, isVirtual);
        QCOMPARE(index.mapToResources, mapToResources);
        // No row has an "objects" key; that is accepted and leaves the map empty.
        QVERIFY(index.objects.isEmpty());
    }

    void badIndexes_data()
    {
        QTest::addColumn<QByteArray>("json");
        // Two rows have the wrong kind of root value, the third is text that ends before its
        // value.
        QTest::newRow("array") << QByteArray("[]");
        QTest::newRow("string") << QByteArray("\"objects\"");
        QTest::newRow("broken") << QByteArray("{\"objects\": ");
    }

    void badIndexes()
    {
        QFETCH(QByteArray, json);
        FS::write(QStringLiteral("index.json"), json);
        AssetsIndex index;
        MessageCapture capture;
        QVERIFY(!AssetsUtils::loadAssetsIndexJson(QStringLiteral("x"), QStringLiteral("index.json"), index));
        // Counted before the second load, so the single critical message belongs to the unusable
        // file and nothing is required of the log for a missing one.
        QCOMPARE(capture.count(QtCriticalMsg), 1);
        QVERIFY(!AssetsUtils::loadAssetsIndexJson(QStringLiteral("x"), QStringLiteral("missing.json"), index));
    }

    void identifiers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("indexId");
        QTest::addColumn<bool>("assetPath");
        QTest::newRow("plain") << QStringLiteral("1.12") << true << true;
        // The row where the two checks part: a slash is fine in an asset path but not in an index
        // id, which names one file directly in assets/indexes.
        QTest::newRow("nested path") << QStringLiteral("minecraft/sounds/a.ogg") << false << true;
        QTest::newRow("parent") << QStringLiteral("../escape") << false << false;
        // Starts inside a folder yet still climbs out: a, back to the base, then one level above
        // it. Looking only at the beginning of the path would not catch this.
        QTest::newRow("inner parent") << QStringLiteral("a/../../b") << false << false;
        QTest::newRow("absolute") << QStringLiteral("/etc/passwd") << false << false;
        QTest::newRow("empty") << QString() << false << false;
    }

    void identifiers()
    {
        QFETCH(QString, text);
        QFETCH(bool, indexId);
        QFETCH(bool, assetPath);
        QCOMPARE(AssetsUtils::isValidIndexId(text), indexId);
        QCOMPARE(AssetsUtils::isSafeAssetPath(text), assetPath);
    }

    void hashes()
    {
        const auto object = [](const QString& hash) {
            AssetObject made;
            made.hash = hash;
            return made;
        };
        QVERIFY(!object(QStringLiteral("abc")).hasValidHash());
        QVERIFY(!object(QStringLiteral("../../../../../../../../../../../../../etc/pas")).hasValidHash());
        // Upper-case hex digits are accepted too, although the vendor index uses lower case.
        QVERIFY(object(QStringLiteral("5FF04807C356F1BEED0B86CCF659B44B9983E3FA")).hasValidHash());
        // getRelPath does not check the hash: a single character serves as both folder and file
        // name. Validity is a separate question for hasValidHash.
        QCOMPARE(object(QStringLiteral("a")).getRelPath(), QStringLiteral("a/a"));
    }

    void noLegacyLayoutTouchesNothing()
    {
        writeIndex({{QStringLiteral("a.txt"), "a"}}, {});
        // With neither flag set there is nothing to build, which counts as success and creates no
        // folder.
        QVERIFY(AssetsUtils::reconstructAssets(QStringLiteral("test"), QStringLiteral("resources")));
        QVERIFY(!QFileInfo::exists(QStringLiteral("assets/virtual")));
        QVERIFY(!QFileInfo::exists(QStringLiteral("resources")));
    }

    void virtualTree()
    {
        // Both flags are set to show that virtual takes precedence: the tree appears under
        // assets/virtual/test and the resources folder is not created. The object of gone.txt is
        // absent from the store, which leaves out that one file without failing the run.
        writeIndex({{QStringLiteral("sound/a.ogg"), "a"}, {QStringLiteral("lang/en.lang"), "en"}, {QStringLiteral("gone.txt"), "gone"}},
                   {{QStringLiteral("virtual"), true}, {QStringLiteral("map_to_resources"), true}}, {QStringLiteral("gone.txt")});
        QVERIFY(AssetsUtils::reconstructAssets(QStringLiteral("test"), QStringLiteral("resources")));
        QCOMPARE(FS::read(QStringLiteral("assets/virtual/test/sound/a.ogg")), QByteArray("a"));
        QCOMPARE(FS::read(QStringLiteral("assets/virtual/test/lang/en.lang")), QByteArray("en"));
        QVERIFY(!QFileInfo::exists(QStringLiteral("assets/virtual/test/gone.txt")));
        QVERIFY(!QFileInfo::exists(QStringLiteral("resources")));

        // A second run copies nothing, keeps a changed file and only reports a stray one.
        FS::write(QStringLiteral("assets/virtual/test/lang/en.lang"), "changed by hand");
        FS::write(QStringLiteral("assets/virtual/test/stray.txt"), "stray");
        // Starts after the first run, so the messages counted below come from the second run only.
        MessageCapture capture;
        QVERIFY(AssetsUtils::reconstructAssets(QStringLiteral("test"), QStringLiteral("resources")));
        QCOMPARE(FS::read(QStringLiteral("assets/virtual/test/lang/en.lang")), QByteArray("changed by hand"));
        QVERIFY(QFileInfo::exists(QStringLiteral("assets/virtual/test/stray.txt")));
        QCOMPARE(capture.count(QtDebugMsg, QStringLiteral("Would remove \"assets/virtual/test/stray.txt\"")), 1);
        // Copies are recognised by this prefix alone, leading space included; if the message were
        // worded differently, the count would be 0 whatever was copied.
        int copies = 0;
        for (const auto& message : capture.messages())
            copies += message.text.startsWith(QStringLiteral(" Copying"));
        QCOMPARE(copies, 0);
    }

    void resourcesFolder()
    {
        writeIndex({{QStringLiteral("sound/a.ogg"), "a"}}, {{QStringLiteral("map_to_resources"), true}});
        // With only map_to_resources set, the files go straight into the folder passed as second
        // argument, without the index id in the path. Its missing parent folders are created on
        // the way.
        QVERIFY(AssetsUtils::reconstructAssets(QStringLiteral("test"), QStringLiteral("instance/minecraft/resources")));
        QCOMPARE(FS::read(QStringLiteral("instance/minecraft/resources/sound/a.ogg")), QByteArray("a"));
    }

    void unsafeEntriesAreSkipped()
    {
        // Seen from assets/virtual/test, this entry would land in assets/outside.txt; the check
        // for outside.txt covers one level further up. The bad entry is dropped on its own: the
        // run succeeds and fine.txt is still written.
        writeIndex({{QStringLiteral("../../outside.txt"), "evil"}, {QStringLiteral("fine.txt"), "fine"}},
                   {{QStringLiteral("virtual"), true}});
        MessageCapture capture;
        QVERIFY(AssetsUtils::reconstructAssets(QStringLiteral("test"), QStringLiteral("resources")));
        QVERIFY(!QFileInfo::exists(QStringLiteral("outside.txt")));
        QVERIFY(!QFileInfo::exists(QStringLiteral("assets/outside.txt")));
        QCOMPARE(FS::read(QStringLiteral("assets/virtual/test/fine.txt")), QByteArray("fine"));
    }

    void missingOrUnusableIndex()
    {
        MessageCapture capture;
        QVERIFY(!AssetsUtils::reconstructAssets(QStringLiteral("absent"), QStringLiteral("resources")));
        FS::write(QStringLiteral("assets/indexes/broken.json"), "[");
        QVERIFY(!AssetsUtils::reconstructAssets(QStringLiteral("broken"), QStringLiteral("resources")));
        // A readable index that really lies where the id points, since
        // assets/indexes/../../escape.json is escape.json in the temporary folder. The failure
        // below is thus due to the id and not to an absent file.
        FS::write(QStringLiteral("escape.json"), R"({"virtual": true, "objects": {}})");
        QVERIFY(!AssetsUtils::reconstructAssets(QStringLiteral("../../escape"), QStringLiteral("resources")));
    }
};

// The class is defined in a source file, so its moc output has to be included below the class
// definition.
QTEST_GUILESS_MAIN(AssetsUtilsTest)
#include "tst_AssetsUtils.moc"
