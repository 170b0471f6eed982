#include <QFile>
#include <QImage>
#include <QTest>
#include <QXmlStreamReader>

#include "EntryPoint.h"

namespace {

const char* const chromiumFlags = "QTWEBENGINE_CHROMIUM_FLAGS";

}  // namespace

class EntryPointTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { qunsetenv(chromiumFlags); }

    void chromiumFlagsDefault_data()
    {
        QTest::addColumn<bool>("isSet");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("unset") << false << QByteArray() << QByteArray("--disable-gpu");
        QTest::newRow("set") << true << QByteArray("--enable-logging --v=1") << QByteArray("--enable-logging --v=1");
        QTest::newRow("set empty") << true << QByteArray("") << QByteArray("");
    }

    void chromiumFlagsDefault()
    {
        QFETCH(bool, isSet);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        if (isSet)
            qputenv(chromiumFlags, before);
        else
            qunsetenv(chromiumFlags);

        EntryPoint::applyChromiumFlagsDefault();
        QVERIFY(qEnvironmentVariableIsSet(chromiumFlags));
        QCOMPARE(qgetenv(chromiumFlags), after);
        // Applying it again changes nothing: the value is now the user's or ours.
        EntryPoint::applyChromiumFlagsDefault();
        QCOMPARE(qgetenv(chromiumFlags), after);
    }

    void registeredResourcesResolve_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("dash") << ":/tarvel/dash.svg";
        QTest::newRow("check") << ":/tarvel/check.svg";
    }

    void registeredResourcesResolve()
    {
        QFETCH(QString, path);
        EntryPoint::registerMainResources();
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        QXmlStreamReader svg(&file);
        QVERIFY(svg.readNextStartElement());
        QCOMPARE(svg.name(), QLatin1String("svg"));
        QCOMPARE(svg.attributes().value("viewBox"), QLatin1String("0 0 16 16"));
        QVERIFY(svg.readNextStartElement());  // something is drawn
        while (!svg.atEnd())
            svg.readNext();
        QVERIFY2(!svg.hasError(), qPrintable(svg.errorString()));
    }

    void registeredImagesHaveTheirSize_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        QTest::newRow("offline skin") << ":/tarvel/default_offline_skin.png" << QSize(64, 64);
        QTest::newRow("default instance icon") << ":/icons/quorvik/128x128/instances/grass.png" << QSize(128, 128);
    }

    void registeredImagesHaveTheirSize()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        EntryPoint::registerMainResources();
        EntryPoint::registerRemainingResources();
        const QImage image(path);
        QVERIFY2(!image.isNull(), qPrintable(path));
        QCOMPARE(image.size(), size);
        QVERIFY(image.hasAlphaChannel());
    }

    // The skin's second layer and the unused parts of the layout must stay clear, or the game
    // draws them over the player.
    void offlineSkinLeavesTheOverlaysClear()
    {
        EntryPoint::registerMainResources();
        const QImage skin(":/tarvel/default_offline_skin.png");
        QVERIFY(!skin.isNull());
        QCOMPARE(qAlpha(skin.pixel(10, 10)), 255);  // face
        QCOMPARE(qAlpha(skin.pixel(24, 26)), 255);  // body front
        QCOMPARE(qAlpha(skin.pixel(40, 10)), 0);    // hat
        QCOMPARE(qAlpha(skin.pixel(24, 40)), 0);    // jacket
        QCOMPARE(qAlpha(skin.pixel(2, 2)), 0);      // outside every face
    }
};

QTEST_GUILESS_MAIN(EntryPointTest)
#include "tst_EntryPoint.moc"
