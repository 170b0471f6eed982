#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "skins/SkinModel.h"

namespace {

// A skin of a few grey levels, opaque: every colour type can hold it exactly.
QImage greySkin(int height)
{
    QImage image(64, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 64; ++x) {
            const int level = ((x / 4 + y / 4) % 4) * 85;
            image.setPixel(x, y, qRgba(level, level, level, 255));
        }
    return image;
}

QString save(const QTemporaryDir& dir, const QString& name, const QImage& image, const char* format = "PNG")
{
    const QString path = dir.filePath(name);
    QImageWriter writer(path, format);
    if (!writer.write(image))
        qWarning() << "Could not write" << path << writer.errorString();
    return path;
}

}  // namespace

class SkinModelTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void everyColourTypeGivesTheSameTexture_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("rgb") << int(QImage::Format_RGB32);
        QTest::newRow("palette") << int(QImage::Format_Indexed8);
        QTest::newRow("grey") << int(QImage::Format_Grayscale8);
        QTest::newRow("16-bit") << int(QImage::Format_RGBA64);
        QTest::newRow("premultiplied") << int(QImage::Format_ARGB32_Premultiplied);
    }
    void everyColourTypeGivesTheSameTexture()
    {
        QFETCH(int, format);
        const QImage reference = SkinModel::improveSkin(greySkin(64));
        const QList<QRgb> greys{qRgb(0, 0, 0), qRgb(85, 85, 85), qRgb(170, 170, 170), qRgb(255, 255, 255)};
        const QImage converted = format == QImage::Format_Indexed8 ? greySkin(64).convertToFormat(QImage::Format_Indexed8, greys)
                                                                   : greySkin(64).convertToFormat(QImage::Format(format));
        const QString path = save(m_dir, QStringLiteral("colour-%1.png").arg(format), converted);
        const QImage texture = SkinModel::getSkin(path);
        QCOMPARE(texture.format(), QImage::Format_ARGB32);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                QVERIFY2(
                    texture.pixel(x, y) == reference.pixel(x, y),
                    qPrintable(
                        QStringLiteral("%1,%2: %3 %4").arg(x).arg(y).arg(texture.pixel(x, y), 0, 16).arg(reference.pixel(x, y), 0, 16)));
        QVERIFY(SkinModel(path).isValid());
    }

    void paletteWithTransparencyKeepsItsHat()
    {
        QImage image = greySkin(64);
        image.setPixel(40, 8, qRgba(0, 0, 0, 0));
        const QList<QRgb> colours{qRgba(0, 0, 0, 0), qRgb(0, 0, 0), qRgb(85, 85, 85), qRgb(170, 170, 170), qRgb(255, 255, 255)};
        const QString path = save(m_dir, QStringLiteral("palette-alpha.png"), image.convertToFormat(QImage::Format_Indexed8, colours));
        const QImage texture = SkinModel::getSkin(path);
        QCOMPARE(qAlpha(texture.pixel(40, 8)), 0);
        QCOMPARE(qAlpha(texture.pixel(41, 8)), 255);
    }

    void oldLayoutGetsMirroredLeftLimbs()
    {
        QImage old(64, 32, QImage::Format_ARGB32);
        old.fill(qRgba(10, 20, 30, 255));
        // Marks on the right leg's front and the right arm's front, at their outer columns.
        old.setPixel(4, 20, qRgba(255, 0, 0, 255));
        old.setPixel(44, 20, qRgba(0, 255, 0, 255));
        const QImage texture = SkinModel::improveSkin(old.convertToFormat(QImage::Format_RGB32));
        QCOMPARE(texture.size(), QSize(64, 64));
        // Left leg front at (20, 52), mirrored: the mark moves to the other edge.
        QCOMPARE(texture.pixel(23, 52), qRgba(255, 0, 0, 255));
        QCOMPARE(texture.pixel(20, 52), qRgba(10, 20, 30, 255));
        // Left arm front at (36, 52).
        QCOMPARE(texture.pixel(39, 52), qRgba(0, 255, 0, 255));
        // Nothing in the file was transparent, so its hat region would hide the head: it is cleared.
        QCOMPARE(qAlpha(texture.pixel(40, 8)), 0);
        QCOMPARE(qRed(texture.pixel(40, 8)), 10);
    }

    void oldLayoutWithSeeThroughHatKeepsIt()
    {
        QImage old(64, 32, QImage::Format_ARGB32);
        old.fill(qRgba(10, 20, 30, 255));
        old.setPixel(60, 10, qRgba(10, 20, 30, 127));
        const QImage texture = SkinModel::improveSkin(old);
        QCOMPARE(qAlpha(texture.pixel(40, 8)), 255);
        QCOMPARE(qAlpha(texture.pixel(60, 10)), 127);
    }

    void baseIsForcedOpaque()
    {
        QImage image(64, 64, QImage::Format_ARGB32);
        image.fill(qRgba(0, 0, 0, 0));
        image.setPixel(8, 8, qRgba(1, 2, 3, 0));
        const QImage texture = SkinModel::improveSkin(image);
        QCOMPARE(texture.pixel(8, 8), qRgba(1, 2, 3, 255));
        QCOMPARE(qAlpha(texture.pixel(40, 8)), 0);     // hat untouched
        QCOMPARE(qAlpha(texture.pixel(20, 50)), 255);  // left leg base
        QCOMPARE(qAlpha(texture.pixel(0, 50)), 0);     // left leg overlay
    }

    void otherFilesAreInvalid_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("large") << "large.png";
        QTest::newRow("missing") << "missing.png";
        QTest::newRow("truncated") << "truncated.png";
    }
    void otherFilesAreInvalid()
    {
        QFETCH(QString, name);
        save(m_dir, QStringLiteral("large.png"), QImage(128, 128, QImage::Format_ARGB32));
        {
            const QString full = save(m_dir, QStringLiteral("full.png"), greySkin(64));
            QFile in(full);
            QVERIFY(in.open(QIODevice::ReadOnly));
            QFile out(m_dir.filePath(QStringLiteral("truncated.png")));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(in.read(in.size() / 3));
        }
        const SkinModel skin(m_dir.filePath(name));
        QVERIFY(!skin.isValid());
        QCOMPARE(skin.preview().size(), QSize(36, 36));
        if (name == QLatin1String("large.png")) {
            QCOMPARE(skin.texture().size(), QSize(128, 128));
            return;
        }
        if (!skin.texture().isNull())
            return;  // a reader may hand out the part it got; it is still no skin
        for (int y = 0; y < 36; ++y)
            for (int x = 0; x < 36; ++x)
                QCOMPARE(qAlpha(skin.preview().pixel(x, y)), 0);
    }

    void jpegNamedPngLoadsFromItsContent()
    {
        const QString path = save(m_dir, QStringLiteral("photo.png"), greySkin(64).convertToFormat(QImage::Format_RGB32), "JPEG");
        const SkinModel skin(path);
        QVERIFY(skin.isValid());
        QCOMPARE(skin.texture().format(), QImage::Format_ARGB32);
    }

    // The content decides how a file is read, never its name; broken files are no skin.
    void contentDecidesTheReader_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("valid");
        QByteArray png;
        {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            greySkin(64).save(&buffer, "PNG");
        }
        QByteArray bmp;
        {
            QBuffer buffer(&bmp);
            buffer.open(QIODevice::WriteOnly);
            greySkin(64).save(&buffer, "BMP");
        }
        QTest::newRow("png") << "plain.png" << png << true;
        QTest::newRow("png named gif") << "named.gif" << png << true;
        QTest::newRow("bmp named png") << "bitmap.png" << bmp << true;
        QTest::newRow("png cut short") << "short.png" << png.left(png.size() / 2) << false;
        QTest::newRow("signature only") << "signature.png" << png.left(8) << false;
        QTest::newRow("empty") << "empty.png" << QByteArray() << false;
    }
    void contentDecidesTheReader()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, valid);
        const QString path = m_dir.filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
        file.close();
        const SkinModel skin(path);
        QCOMPARE(skin.isValid(), valid);
        if (valid)
            QCOMPARE(skin.texture(), SkinModel::improveSkin(greySkin(64)));
    }

    void previewArms_data()
    {
        QTest::addColumn<bool>("slim");
        QTest::addColumn<int>("frontStart");
        QTest::addColumn<int>("backStart");
        QTest::newRow("classic") << false << 0 << 20;
        QTest::newRow("slim") << true << 1 << 21;
    }
    void previewArms()
    {
        QFETCH(bool, slim);
        QFETCH(int, frontStart);
        QFETCH(int, backStart);
        QImage texture(64, 64, QImage::Format_ARGB32);
        texture.fill(Qt::transparent);
        for (int y = 20; y < 32; ++y)
            for (int x = 40; x < 56; ++x)
                texture.setPixel(x, y, qRgba(200, 0, 0, 255));
        const QImage preview = SkinModel::generatePreviews(texture, slim);
        QCOMPARE(preview.size(), QSize(36, 36));
        const int width = slim ? 3 : 4;
        for (int x = 0; x < 4; ++x) {
            const bool inFront = x >= frontStart && x < frontStart + width;
            QCOMPARE(qAlpha(preview.pixel(x, 15)) == 255, inFront);
            const bool inBack = 20 + x >= backStart && 20 + x < backStart + width;
            QCOMPARE(qAlpha(preview.pixel(20 + x, 15)) == 255, inBack);
        }
    }

    void indexEntries()
    {
        QDir dir(m_dir.path());
        save(m_dir, QStringLiteral("my.skin.png"), greySkin(64));
        const SkinModel lower(
            dir, QJsonObject{{QStringLiteral("name"), QStringLiteral("my.skin")}, {QStringLiteral("model"), QStringLiteral("slim")}});
        QCOMPARE(lower.model(), SkinModel::CLASSIC);
        QCOMPARE(lower.name(), QStringLiteral("my.skin"));
        QCOMPARE(lower.capeId(), QString());
        QCOMPARE(lower.url(), QString());
        QVERIFY(lower.isValid());
        SkinModel slim(dir, QJsonObject{{QStringLiteral("name"), QStringLiteral("my.skin")},
                                        {QStringLiteral("model"), QStringLiteral("SLIM")},
                                        {QStringLiteral("capeId"), QStringLiteral("cape-a")},
                                        {QStringLiteral("url"), QStringLiteral("https://textures.example/abc")}});
        QCOMPARE(slim.model(), SkinModel::SLIM);
        const QJsonObject json = slim.toJson();
        QCOMPARE(json.value(QStringLiteral("name")).toString(), QStringLiteral("my.skin"));
        QCOMPARE(json.value(QStringLiteral("model")).toString(), QStringLiteral("SLIM"));
        QCOMPARE(json.value(QStringLiteral("capeId")).toString(), QStringLiteral("cape-a"));
        QCOMPARE(json.value(QStringLiteral("url")).toString(), QStringLiteral("https://textures.example/abc"));
        const QImage slimPreview = slim.preview();
        slim.setModel(SkinModel::CLASSIC);
        QVERIFY(slim.preview() != slimPreview);
        QCOMPARE(slim.preview(), SkinModel::generatePreviews(slim.texture(), false));
        QVERIFY(!SkinModel(dir, QJsonObject{{QStringLiteral("name"), QStringLiteral("gone")}}).isValid());
    }

    void capePictures()
    {
        QImage cape(64, 32, QImage::Format_ARGB32);
        cape.fill(qRgba(0, 0, 255, 255));
        QCOMPARE(SkinModel::previewCape(cape, false).size(), QSize(80, 128));
        QCOMPARE(SkinModel::previewCape(cape, true).size(), QSize(84, 114));
        QVERIFY(SkinModel::previewCape(QImage(), false).isNull());
    }

    // Cape files come in every colour type; the elytra wings are drawn from each, on a transparent
    // ground.
    void capePicturesOfEveryColourType_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("argb") << int(QImage::Format_ARGB32);
        QTest::newRow("palette") << int(QImage::Format_Indexed8);
        QTest::newRow("rgb") << int(QImage::Format_RGB32);
        QTest::newRow("grey") << int(QImage::Format_Grayscale8);
    }
    void capePicturesOfEveryColourType()
    {
        QFETCH(int, format);
        QImage drawn(64, 32, QImage::Format_ARGB32);
        drawn.fill(qRgba(255, 255, 255, 255));
        const QList<QRgb> colours{qRgb(255, 255, 255), qRgb(0, 0, 0)};
        const QImage cape = format == QImage::Format_Indexed8 ? drawn.convertToFormat(QImage::Format_Indexed8, colours)
                                                              : drawn.convertToFormat(QImage::Format(format));
        const QString path = save(m_dir, QStringLiteral("cape-%1.png").arg(format), cape);
        QImage loaded(path);
        QCOMPARE(loaded.isNull(), false);
        const QImage front = SkinModel::previewCape(loaded, false).toImage();
        QCOMPARE(front.pixel(40, 64), qRgba(255, 255, 255, 255));
        const QImage elytra = SkinModel::previewCape(loaded, true).toImage();
        QCOMPARE(elytra.size(), QSize(84, 114));
        // Inside each wing, then the column between them and the rows above them.
        QCOMPARE(elytra.pixel(20, 54), qRgba(255, 255, 255, 255));
        QCOMPARE(elytra.pixel(63, 54), qRgba(255, 255, 255, 255));
        QCOMPARE(qAlpha(elytra.pixel(41, 54)), 0);
        QCOMPARE(qAlpha(elytra.pixel(20, 5)), 0);
    }
};

QTEST_MAIN(SkinModelTest)
#include "tst_SkinModel.moc"
