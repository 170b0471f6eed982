/*
 * Writes small JSON manifests to a temporary folder, or takes stored ones from real packs, runs
 * them through Flame::loadManifest and checks the filled Manifest or the exception. The cases fall
 * into three groups: complete packs, optional keys that are absent or of the wrong type, and input
 * that must be refused. Generated manifests share one path, so each must be loaded before the next
 * is written. A Manifest counts as usable once its loaded flag is set, so the failure cases check
 * that flag as well as the exception.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "FileSystem.h"
#include "Json.h"
#include "TestUtil.h"
#include "flame/PackManifest.h"

namespace {

// The base the generated cases build on. It has no name, author, version, overrides or files, so a
// test can add or replace one key and know that the outcome comes from that key.
QJsonObject minimalManifest()
{
    return QJsonObject{{"manifestType", "minecraftModpack"}, {"manifestVersion", 1}, {"minecraft", QJsonObject{{"version", "1.20.1"}}}};
}

}  // namespace

// The CurseForge "manifest.json" reader, on real packs and on broken ones.
class PackManifestTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Truncating makes a second call in the same test replace the first manifest completely. A
    // failed write ends the run through qFatal, because QVERIFY returns without a value and can't
    // be used in a function that returns a path.
    QString write(const QByteArray& content)
    {
        const QString path = m_dir.filePath(QStringLiteral("manifest.json"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
            qFatal("cannot write the manifest");
        return path;
    }

    QString write(const QJsonObject& object) { return write(QJsonDocument(object).toJson()); }

private Q_SLOTS:
    void realForgePack()
    {
        Flame::Manifest manifest;
        Flame::loadManifest(manifest, TestUtil::dataPath("platforms/manifest-project-arcane.json"));
        QVERIFY(manifest.loaded);
        QCOMPARE(manifest.manifestType, QStringLiteral("minecraftModpack"));
        QCOMPARE(manifest.manifestVersion, 1);
        QCOMPARE(manifest.minecraft.version, QStringLiteral("1.16.5"));
        QCOMPARE(manifest.minecraft.modLoaders.size(), 1);
        QCOMPARE(manifest.minecraft.modLoaders.first().id, QStringLiteral("forge-36.1.25"));
        QVERIFY(manifest.minecraft.modLoaders.first().primary);
        QCOMPARE(manifest.minecraft.recommendedRam, 0);
        QCOMPARE(manifest.name, QStringLiteral("Project Arcane"));
        QCOMPARE(manifest.version, QStringLiteral("2.2.0"));
        QCOMPARE(manifest.author, QStringLiteral("Traverse_Joe"));
        QCOMPARE(manifest.overrides, QStringLiteral("overrides"));
        QCOMPARE(manifest.files.size(), 171);
        // Starts below any real file ID, so the first comparison holds. Strictly rising keys also
        // mean that no file ID occurs twice.
        int previous = -1;
        for (auto it = manifest.files.cbegin(); it != manifest.files.cend(); ++it) {
            QVERIFY(it.key() > previous);
            previous = it.key();
            QCOMPARE(it->fileID, it.key());
            QCOMPARE(it->destinationFolder, QStringLiteral("mods"));
            QCOMPARE(it->resourceKind, ModPlatform::ResourceType::Mod);
            // Loading fills in what the manifest states and leaves the resolved version unset.
            QVERIFY(!it->resolvedVersion.fileId.isValid());
        }
        // value() gives a default entry for a missing key, so matching the project ID also shows
        // that this file was read.
        QCOMPARE(manifest.files.value(3031978).projectID, 233019);
    }

    void realFabricPackWithEmptyAuthor()
    {
        Flame::Manifest manifest;
        Flame::loadManifest(manifest, TestUtil::dataPath("platforms/manifest-client-mods-fabric.json"));
        QVERIFY(manifest.loaded);
        QCOMPARE(manifest.author, QString());  // present but empty stays empty
        QCOMPARE(manifest.minecraft.modLoaders.first().id, QStringLiteral("fabric-0.12.11"));
        QCOMPARE(manifest.overrides, QStringLiteral("overrides"));  // absent
        QCOMPARE(manifest.files.size(), 21);
        QVERIFY(manifest.files.cbegin()->required);
    }

    // Optional keys of the wrong type fall back to their defaults instead of failing the load,
    // unlike the required keys in broken_data().
    void defaults()
    {
        QJsonObject object = minimalManifest();
        QJsonObject minecraft = object.value("minecraft").toObject();
        minecraft.insert("modLoaders", "forge");
        // A fraction is not rounded: 6144.5 gives 0, the same as an absent value.
        minecraft.insert("recommendedRam", 6144.5);
        object.insert("minecraft", minecraft);
        // A decoy beside the game section: the result below stays 0, so this top-level value is
        // not picked up.
        object.insert("recommendedRam", 8192);
        object.insert("files", QJsonObject{});
        object.insert("name", "");
        Flame::Manifest manifest;
        Flame::loadManifest(manifest, write(object));
        QVERIFY(manifest.loaded);
        QCOMPARE(manifest.name, QString());
        QCOMPARE(manifest.author, QStringLiteral("Anonymous"));
        QCOMPARE(manifest.version, QString());
        QCOMPARE(manifest.overrides, QStringLiteral("overrides"));
        QCOMPARE(manifest.minecraft.recommendedRam, 0);
        QVERIFY(manifest.minecraft.modLoaders.isEmpty());
        QVERIFY(manifest.files.isEmpty());

        // An absent name becomes "Unnamed", whereas the empty one above stayed empty.
        object.remove("name");
        Flame::Manifest unnamed;
        Flame::loadManifest(unnamed, write(object));
        QCOMPARE(unnamed.name, QStringLiteral("Unnamed"));
    }

    void files()
    {
        QJsonObject object = minimalManifest();
        // Entries are keyed by file ID, so these four give three: 300 occurs twice and is stored
        // once, while project 11 keeps both 100 and 200.
        object.insert("files", QJsonArray{QJsonObject{{"projectID", 10}, {"fileID", 300}, {"required", false}},
                                          QJsonObject{{"projectID", 11}, {"fileID", 100}}, QJsonObject{{"projectID", 12}, {"fileID", 300}},
                                          QJsonObject{{"projectID", 11}, {"fileID", 200}, {"required", "no"}}});
        QJsonObject minecraft = object.value("minecraft").toObject();
        minecraft.insert("recommendedRam", 4096);
        object.insert("minecraft", minecraft);
        Flame::Manifest manifest;
        Flame::loadManifest(manifest, write(object));
        QCOMPARE(manifest.files.keys(), (QList<int>{100, 200, 300}));
        QCOMPARE(manifest.files.value(300).projectID, 12);  // the later element wins
        // The later 300 replaces the whole entry, so the earlier false does not survive. An absent
        // "required" reads as true, and so does the text "no" in entry 200.
        QVERIFY(manifest.files.value(300).required);
        QVERIFY(manifest.files.value(200).required);
        QCOMPARE(manifest.minecraft.recommendedRam, 4096);
    }

    // Each row is one run of broken(). The message column holds just the start of the expected
    // text, so a row can stop before details such as the JSON parser's own wording.
    void broken_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        const auto with = [](const QString& key, const QJsonValue& value) {
            QJsonObject object = minimalManifest();
            object.insert(key, value);
            return QJsonDocument(object).toJson();
        };
        QTest::newRow("type in other case") << with("manifestType", "MinecraftModpack") << "Not a modpack manifest!";
        QTest::newRow("version 2") << with("manifestVersion", 2) << "Unknown manifest version (2)";
        // Two checks apply to a number: 1.5 passes as a double but fails as an integer, while the
        // text "1" in the next row already fails the first.
        QTest::newRow("version 1.5") << with("manifestVersion", 1.5) << "'manifestVersion' is not an integer";
        QTest::newRow("version as text") << with("manifestVersion", "1") << "'manifestVersion' is not a double";
        QTest::newRow("no game section") << with("minecraft", 5) << "'minecraft' is not an object";
        // The replacement section keeps its version, so that the loader entry is what fails.
        QTest::newRow("loader without id") << with("minecraft",
                                                   QJsonObject{{"version", "1.20.1"}, {"modLoaders", QJsonArray{QJsonObject{}}}})
                                           << "'id's parent does not contain 'id'";
        QTest::newRow("file that is no object") << with("files", QJsonArray{5}) << "Value is not an object";
        QTest::newRow("not JSON") << QByteArray("{\"manifestType\": ") << "Document: Error parsing JSON: ";
        // The explicit length is needed: without it the array would end at the first zero byte,
        // after 5 of the 8 bytes.
        QTest::newRow("binary JSON") << QByteArray("qbjs\x01\x00\x00\x00", 8) << "Document: Invalid JSON. Binary JSON unsupported";
        QTest::newRow("top level array") << QByteArray("[]") << "Document is not an object";
        QTest::newRow("no type") << QByteArray("{}") << "'manifestType's parent does not contain 'manifestType'";
    }

    void broken()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        Flame::Manifest manifest;
        // Caught by hand because the message is compared too, which QVERIFY_THROWS_EXCEPTION
        // doesn't do.
        try {
            Flame::loadManifest(manifest, write(content));
            QFAIL("no exception");
        } catch (const Json::JsonException& e) {
            QVERIFY2(e.cause().startsWith(message), qPrintable(e.cause()));
        }
        QVERIFY(!manifest.loaded);
    }

    // Name and author are stored before the files are read, so a throw in the second entry, which
    // lacks a fileID, leaves a partly filled manifest. Callers can't take a filled name as a sign
    // of success.
    void aFailureInFilesKeepsWhatCameBefore()
    {
        QJsonObject object = minimalManifest();
        object.insert("name", "Pack");
        object.insert("author", "Someone");
        object.insert("files", QJsonArray{QJsonObject{{"projectID", 1}, {"fileID", 2}}, QJsonObject{{"projectID", 1}}});
        Flame::Manifest manifest;
        QVERIFY_THROWS_EXCEPTION(Json::JsonException, Flame::loadManifest(manifest, write(object)));
        QCOMPARE(manifest.name, QStringLiteral("Pack"));
        QCOMPARE(manifest.author, QStringLiteral("Someone"));
        QVERIFY(!manifest.loaded);
    }

    void missingFile()
    {
        Flame::Manifest manifest;
        // An unreadable path raises a file system exception, not the JsonException of bad content,
        // so callers have to handle both.
        QVERIFY_THROWS_EXCEPTION(FS::FileSystemException, Flame::loadManifest(manifest, m_dir.filePath(QStringLiteral("absent.json"))));
        QVERIFY(!manifest.loaded);
    }
};

QTEST_GUILESS_MAIN(PackManifestTest)
#include "tst_PackManifest.moc"
