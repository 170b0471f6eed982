/*
 * Checks ResourceUtils::identify by building small zip archives from lists of entries and
 * comparing the detected type with the expected one. A data table gives each archive's file
 * suffix, contents and type, and the archives test writes one file per row into a shared temporary
 * directory before identifying it. Several rows mix the marks of two types, so the table also
 * fixes which type wins. A separate test covers a folder, a missing path and a plain text file,
 * which must all come out as Unknown.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "TestArchive.h"
#include "TestUtil.h"
#include "content/ResourceUtils.h"

using ModPlatform::ResourceType;
using TestArchive::Entry;

// The test table stores its cells as meta-type values, so the list of entries has to be a known
// meta type before addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(QList<Entry>)

namespace {

QByteArray fixture(const QString& name)
{
    return TestUtil::readData("content/" + name);
}

// Small pack metadata shared by the rows in which the other entries, or the place of the file,
// decide the result.
const QByteArray s_mcmeta = "{\"pack\":{\"pack_format\":15,\"description\":\"d\"}}";

}  // namespace

class ResourceIdentifyTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Numbers the archives so that no two rows write to the same path: the first row gives
    // file1.jar, the third file3.zip.
    int m_counter = 0;

private Q_SLOTS:
    // A failure here stops the whole run, as later tests would have no directory to write to.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void archives_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<ResourceType>("type");

        const Entry fabric = TestArchive::file("fabric.mod.json", fixture("fabric.mod.json--xaeros-map-server-utils"));
        const Entry mcmeta = TestArchive::file("pack.mcmeta", s_mcmeta);
        // Holds the marks of a mod, a pack and a data pack at once; the mod metadata must win over
        // pack.mcmeta and the data folder.
        QTest::newRow("mod") << ".jar" << QList<Entry>{fabric, mcmeta, TestArchive::file("data/x/recipes/a.json", "{}")}
                             << ResourceType::Mod;
        // The .jar suffix alone does not make a mod. Without mod metadata the pack.mcmeta decides,
        // and the assets folder makes it a resource pack.
        QTest::newRow("mod jar without metadata, with pack.mcmeta")
            << ".jar" << QList<Entry>{mcmeta, TestArchive::file("assets/x/lang/en_us.json", "{}")} << ResourceType::ResourcePack;
        QTest::newRow("resource pack") << ".zip"
                                       << QList<Entry>{TestArchive::file("pack.mcmeta", fixture("pack.mcmeta--appleskin-resourcepack")),
                                                       TestArchive::file("assets/appleskin/textures/a.png", "x")}
                                       << ResourceType::ResourcePack;
        QTest::newRow("data pack") << ".zip"
                                   << QList<Entry>{TestArchive::file("pack.mcmeta", fixture("pack.mcmeta--radpack-aero-recipes-datapack")),
                                                   TestArchive::file("data/aero/recipes/a.json", "{}")}
                                   << ResourceType::DataPack;
        // With pack.mcmeta present, only data without assets means a data pack. Both folders
        // together, or neither as in the next row, give a resource pack.
        QTest::newRow("pack with data and assets")
            << ".zip" << QList<Entry>{mcmeta, TestArchive::file("data/a/b.json", "{}"), TestArchive::file("assets/a/b.json", "{}")}
            << ResourceType::ResourcePack;
        QTest::newRow("pack with only pack.mcmeta") << ".zip" << QList<Entry>{mcmeta} << ResourceType::ResourcePack;
        // Pack metadata counts only at the root of the archive, whereas level.dat and a shaders
        // folder are also found below a top folder in later rows.
        QTest::newRow("mcmeta in a top folder")
            << ".zip" << QList<Entry>{TestArchive::file("Pack/pack.mcmeta", s_mcmeta)} << ResourceType::Unknown;
        QTest::newRow("texture pack") << ".zip" << QList<Entry>{TestArchive::file("pack.txt", "Old")} << ResourceType::TexturePack;
        // The file must have content: the row above differs only in its text and is a texture
        // pack.
        QTest::newRow("empty pack.txt") << ".zip" << QList<Entry>{TestArchive::file("pack.txt", "")} << ResourceType::Unknown;
        QTest::newRow("world") << ".zip" << QList<Entry>{TestArchive::file("MyWorld/level.dat", "x")} << ResourceType::World;
        QTest::newRow("worlds in saves") << ".zip"
                                         << QList<Entry>{TestArchive::file("saves/A/level.dat", "x"),
                                                         TestArchive::file("saves/B/level.dat", "x")}
                                         << ResourceType::World;
        // Either entry would be enough for a type of its own, so this row fixes that a world is
        // preferred to a shader pack.
        QTest::newRow("world with shaders") << ".zip"
                                            << QList<Entry>{TestArchive::file("W/level.dat", "x"), TestArchive::file("shaders/a.fsh", "x")}
                                            << ResourceType::World;
        QTest::newRow("shader pack") << ".zip" << QList<Entry>{TestArchive::file("shaders/final.fsh", "x")} << ResourceType::ShaderPack;
        QTest::newRow("shader pack in a top folder")
            << ".zip" << QList<Entry>{TestArchive::file("BSL/shaders/final.fsh", "x")} << ResourceType::ShaderPack;
        QTest::newRow("nothing known") << ".zip" << QList<Entry>{TestArchive::file("readme.md", "x")} << ResourceType::Unknown;
    }
    void archives()
    {
        QFETCH(QString, suffix);
        QFETCH(QList<Entry>, entries);
        const QString path = m_dir.filePath(QString("file%1%2").arg(++m_counter).arg(suffix));
        QVERIFY(TestArchive::write(path, "zip", entries));
        // QTEST compares the result with the "type" column of the current row, which is why that
        // column is not fetched above.
        QTEST(ResourceUtils::identify(QFileInfo(path)), "type");
    }

    void thingsThatAreNotArchives()
    {
        const QString folder = m_dir.filePath("WorldFolder");
        QVERIFY(QDir().mkpath(folder + "/region"));
        QFile level(folder + "/level.dat");
        QVERIFY(level.open(QIODevice::WriteOnly));
        level.close();
        // The same layout inside a zip is a World, but a folder on disk is not looked into and
        // stays Unknown.
        QCOMPARE(ResourceUtils::identify(QFileInfo(folder)), ResourceType::Unknown);

        QCOMPARE(ResourceUtils::identify(QFileInfo(m_dir.filePath("missing.jar"))), ResourceType::Unknown);

        const QString text = m_dir.filePath("notes.txt");
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("hello");
        file.close();
        // Each expected warning must be registered before the call that prints it, and the test
        // fails if one does not appear. The five messages therefore prove that a plain file is
        // offered to the mod, data pack, texture pack, world and shader pack parsers before it is
        // given up as Unknown.
        QTest::ignoreMessage(QtWarningMsg, "Invalid type SINGLEFILE for mod parse task!");
        QTest::ignoreMessage(QtWarningMsg, "Invalid type for data pack parse task!");
        QTest::ignoreMessage(QtWarningMsg, "Invalid type for texture pack parse task!");
        QTest::ignoreMessage(QtWarningMsg, "Invalid type for world save parse task!");
        QTest::ignoreMessage(QtWarningMsg, "Invalid type for shader pack parse task!");
        QCOMPARE(ResourceUtils::identify(QFileInfo(text)), ResourceType::Unknown);
    }
};

QTEST_MAIN(ResourceIdentifyTest)
#include "tst_ResourceIdentify.moc"
