/*
 * Checks the pack kinds without running a parser: format text, validity, ordering, filtering and
 * icons. The table tests fill a fresh pack through setPackFormat and compare what its readers
 * return, with a _data function supplying the rows for the slot of the same name. The icon tests
 * put a TestIconCache in place first, then steer it by evicting or refusing entries and count its
 * misses and the captured warnings. The temporary folder is the only state the slots share, so
 * each one uses its own file names in it.
 */
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "MessageCapture.h"
#include "TestArchive.h"
#include "TestIconCache.h"
#include "TestImage.h"
#include "content/DataPack.h"
#include "content/ResourcePack.h"
#include "content/ShaderPack.h"
#include "content/TexturePack.h"
#include "content/WorldSave.h"

// Test columns travel through QVariant, so addColumn and QFETCH need PackFormat registered as a
// metatype.
Q_DECLARE_METATYPE(PackFormat)

namespace {

// Gives encoded PNG bytes, not an image: callers decode them with QImage::fromData or store them
// in an archive as pack.png.
QByteArray png(int width, int height)
{
    return TestImage::png(width, height, Qt::blue);
}

}  // namespace

class PackKindsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    // Qt Test runs this first and skips the other slots if it fails, so they can use m_dir without
    // checking it.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Rows cover a single number, which is looked up in the table of the pack kind, and a minimum
    // and maximum pair, which is used when the number is 0.
    void formatText_data()
    {
        QTest::addColumn<bool>("resourcePack");
        QTest::addColumn<int>("format");
        QTest::addColumn<PackFormat>("min");
        QTest::addColumn<PackFormat>("max");
        QTest::addColumn<QString>("text");

        // A major number of 0 means that this end of the range was not given.
        const PackFormat none{0, 0};
        // The number wins over the range: 1 to 99 is set as well, yet the text speaks of 15 only.
        QTest::newRow("data 15") << false << 15 << PackFormat{1, 0} << PackFormat{99, 0} << "15 (1.20 - 1.20.1)";
        QTest::newRow("data 9, one version") << false << 9 << none << none << "9 (1.18.2 - 1.18.2)";
        QTest::newRow("data 87") << false << 87 << none << none << "87 (25w37a - 1.21.9-pre1)";
        // A number without a table entry is still printed, just without versions, whereas a range
        // with an unmapped end becomes "Unrecognized".
        QTest::newRow("data 105, not in the table") << false << 105 << none << none << "105";
        QTest::newRow("data 1, resource packs only") << false << 1 << none << none << "1";
        QTest::newRow("resource 1") << true << 1 << none << none << "1 (1.6.1 - 1.8.9)";
        QTest::newRow("resource 10, a gap") << true << 10 << none << none << "10";
        QTest::newRow("resource 27, a gap") << true << 27 << none << none << "27";
        QTest::newRow("resource 83, the last") << true << 83 << none << none << "83 (26.1-snap11 - 26.1-snap11)";
        QTest::newRow("resource 84, after the last") << true << 84 << none << none << "84";
        QTest::newRow("data 100, the last") << false << 100 << none << none << "100 (26.1-snap11 - 26.1-snap11)";
        QTest::newRow("negative") << false << -4 << none << none << "-4";
        // The versions come from two entries: 25w31a is where 82 begins and 1.21.10 is where 88
        // ends.
        QTest::newRow("range") << false << 0 << PackFormat{82, 0} << PackFormat{88, 0} << "[82 - 88] (25w31a - 1.21.10)";
        QTest::newRow("range with minors") << false << 0 << PackFormat{83, 1} << PackFormat{94, 1} << "[83.1 - 94.1] (25w33a - 1.21.11)";
        QTest::newRow("minor alone") << false << 0 << PackFormat{87, 1} << PackFormat{87, 1} << "[87.1 - 87.1] (1.21.9-pre1 - 1.21.9-pre1)";
        // Only the exact pair counts. 94.1 is in the table, but 94.2 is not replaced by it or by
        // 94.0.
        QTest::newRow("unknown minor, no fallback") << false << 0 << PackFormat{94, 2} << PackFormat{94, 1} << "Unrecognized";
        QTest::newRow("maximum not mapped") << false << 0 << PackFormat{82, 0} << PackFormat{200, 0} << "Unrecognized";
        QTest::newRow("nothing") << false << 0 << none << none << "Unrecognized";
        QTest::newRow("resource range") << true << 0 << PackFormat{65, 1} << PackFormat{70, 1} << "[65.1 - 70.1] (25w32a - 25w42a)";
    }
    void formatText()
    {
        QFETCH(bool, resourcePack);
        QFETCH(int, format);
        QFETCH(PackFormat, min);
        QFETCH(PackFormat, max);
        QFETCH(QString, text);
        // The pack is used and deleted through a DataPack pointer, so the ResourcePack table must
        // be reached by virtual dispatch and the base needs a virtual destructor.
        std::unique_ptr<DataPack> pack(resourcePack ? new ResourcePack : new DataPack);
        pack->setPackFormat(format, min, max);
        QCOMPARE(pack->packFormatStr(), text);
    }

    // Pins the table sizes, so adding an entry means changing the count here too. The 105 counts
    // entries, not formats: 94.1 has an entry of its own, while format 105 has none.
    void tables()
    {
        const PackFormatMappings data = DataPack().mappings();
        const PackFormatMappings resource = ResourcePack().mappings();
        QCOMPARE(data.size(), 105);
        QCOMPARE(resource.size(), 85);
        for (const auto* table : {&data, &resource}) {
            for (auto it = table->cbegin(); it != table->cend(); ++it) {
                // Major 0 stands for a format that was not given, so it must not appear as a key.
                QVERIFY(it.key().first > 0);
                QVERIFY(!it.value().first.toString().isEmpty());
                QVERIFY(!it.value().second.toString().isEmpty());
            }
        }
        QCOMPARE(data.value({94, 1}).first.toString(), QString("1.21.11-pre4"));
        QCOMPARE(data.value({94, 1}).second.toString(), QString("1.21.11"));
        QCOMPARE(resource.value({81, 1}).second.toString(), QString("26.1-snap9"));
    }

    // A pack is valid with a format number, or with both ends of a range. One end alone is not
    // enough, and {0, 1} counts as not given because its major number is 0.
    void validity_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<PackFormat>("min");
        QTest::addColumn<PackFormat>("max");
        QTest::addColumn<bool>("valid");
        QTest::newRow("format") << 15 << PackFormat{0, 0} << PackFormat{0, 0} << true;
        QTest::newRow("minimum only") << 0 << PackFormat{82, 0} << PackFormat{0, 0} << false;
        QTest::newRow("minimum and maximum") << 0 << PackFormat{82, 0} << PackFormat{88, 0} << true;
        QTest::newRow("minors only") << 0 << PackFormat{0, 1} << PackFormat{0, 1} << false;
        QTest::newRow("nothing") << 0 << PackFormat{0, 0} << PackFormat{0, 0} << false;
    }
    void validity()
    {
        QFETCH(int, format);
        QFETCH(PackFormat, min);
        QFETCH(PackFormat, max);
        DataPack pack;
        pack.setPackFormat(format, min, max);
        QTEST(pack.valid(), "valid");
    }

    // These kinds have no format number, so each becomes valid by its own rule: a description, a
    // shader status, or a save format set together with a folder name.
    void otherKindsValidity()
    {
        TexturePack texture;
        QVERIFY(!texture.valid());
        texture.setDescription("An old pack");
        QVERIFY(texture.valid());

        ShaderPack shader;
        QVERIFY(!shader.valid());
        shader.setPackStatus(ShaderPackFormat::VALID);
        QVERIFY(shader.valid());

        WorldSave save;
        QVERIFY(!save.valid());
        save.setSaveFormat(WorldSaveFormat::MULTI);
        save.setSaveDirName("World");
        QVERIFY(save.valid());
        QCOMPARE(save.saveDirName(), QString("World"));
    }

    // The order is numeric, so 15 comes after 4 and before 48. Only the single number takes part:
    // rangeOnly keeps format 0 and sorts below 4 in spite of its range from 82 to 88.
    void compareByFormat()
    {
        DataPack fifteen, four, fortyEight, other15, rangeOnly;
        fifteen.setPackFormat(15, {}, {});
        four.setPackFormat(4, {}, {});
        fortyEight.setPackFormat(48, {}, {});
        other15.setPackFormat(15, {}, {});
        rangeOnly.setPackFormat(0, {82, 0}, {88, 0});
        QCOMPARE(fifteen.compare(four, SortType::PACK_FORMAT), 1);
        QCOMPARE(fifteen.compare(fortyEight, SortType::PACK_FORMAT), -1);
        QCOMPARE(fifteen.compare(other15, SortType::PACK_FORMAT), 0);
        QCOMPARE(rangeOnly.compare(four, SortType::PACK_FORMAT), -1);
        // Both packs have the same enabled state, so sorting by it ignores their differing
        // formats.
        QCOMPARE(fifteen.compare(four, SortType::ENABLED), 0);
    }

    // The pattern may match any of several texts of one pack. "color" occurs only in the markup of
    // the description, which shows that the raw text is searched, and 1.21.10 is reachable only
    // through the maximum of 88.
    void filter_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("matches");
        QTest::newRow("mapped version") << "1\\.20\\.1" << true;
        QTest::newRow("number") << "^15$" << true;
        QTest::newRow("rendered colour") << "color" << true;
        QTest::newRow("maximum's range") << "1\\.21\\.10" << true;
        QTest::newRow("nothing") << "quux" << false;
    }
    void filter()
    {
        QFETCH(QString, pattern);
        DataPack pack;
        pack.setPackFormat(15, {0, 0}, {88, 0});
        pack.setDescription("<span style=\"color: red;\">Red</span>");
        QTEST(pack.applyFilter(QRegularExpression(pattern)), "matches");
    }

    void imageFromTheCache()
    {
        TestIconCache cache;
        DataPack pack;
        MessageCapture capture;
        // A pack that never had an image returns a null one quietly, with no attempt that would
        // log a warning.
        QVERIFY(pack.image(QSize(32, 32)).isNull());
        QCOMPARE(capture.count(QtWarningMsg), 0);

        pack.setImage(QImage::fromData(png(16, 16)));
        // An empty size returns the stored picture, which is 64x64 although a 16x16 one was set.
        QCOMPARE(pack.image(QSize(0, 0)).size(), QSize(64, 64));
        QCOMPARE(pack.image(QSize(32, 32), Qt::KeepAspectRatioByExpanding).size(), QSize(32, 32));
    }

    // After an eviction the pack reads pack.png from its archive again. The first eviction happens
    // while the archive exists, the second just before it is deleted, so that reload has to fail.
    // Each later call tries once more and adds one warning, hence the counts 1 and 2.
    void evictedImageIsReloadedOnce()
    {
        TestIconCache cache;
        const QString path = m_dir.filePath("evicted.zip");
        QVERIFY(TestArchive::write(path, "zip", {TestArchive::file("pack.png", png(32, 32))}));
        ResourcePack pack{QFileInfo(path)};
        pack.setImage(QImage::fromData(png(32, 32)));

        cache.evictAll();
        QCOMPARE(pack.image(QSize(16, 16)).size(), QSize(16, 16));
        QCOMPARE(cache.evictionMisses, 1);

        cache.evictAll();
        QVERIFY(QFile::remove(path));
        MessageCapture capture;
        QVERIFY(pack.image(QSize(16, 16)).isNull());
        QCOMPARE(capture.countContaining(QtWarningMsg, "does not have a valid pack.png"), 1);
        QVERIFY(pack.image(QSize(16, 16)).isNull());
        QCOMPARE(capture.countContaining(QtWarningMsg, "does not have a valid pack.png"), 2);
    }

    // With the cache refusing entries, setImage warns and the data pack acts as if it had no
    // image, so no miss is counted. The texture pack's folder is left empty, so its reloads find
    // nothing, and since the count is still 0 before it, both misses are its own.
    void refusedImage()
    {
        TestIconCache cache;
        cache.refuse = true;
        const QString folder = m_dir.filePath("texturefolder");
        QVERIFY(QDir().mkpath(folder));

        DataPack data;
        MessageCapture capture;
        data.setImage(QImage::fromData(png(8, 8)));
        QCOMPARE(capture.count(QtWarningMsg, "Could not insert a image cache entry! Ignoring it."), 1);
        QVERIFY(data.image(QSize(0, 0)).isNull());
        QCOMPARE(cache.evictionMisses, 0);

        // A texture pack keeps trying one reload per call.
        TexturePack texture{QFileInfo(folder)};
        texture.setImage(QImage::fromData(png(8, 8)));
        QVERIFY(texture.image(QSize(0, 0)).isNull());
        QVERIFY(texture.image(QSize(0, 0)).isNull());
        QCOMPARE(cache.evictionMisses, 2);
    }
};

// The class is declared in a .cpp file, so the moc file has to be included below for its
// meta-object to be defined.
QTEST_MAIN(PackKindsTest)
#include "tst_PackKinds.moc"
