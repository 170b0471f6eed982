// The home page's skin view where no OpenGL context can be made (the offscreen platform): it
// keeps to the flat face picture, whatever skin it is given.
#include <QLabel>
#include <QStackedLayout>
#include <QTest>

#include "TestImage.h"
#include "UiShots.h"
#include "skins/SkinViewport.h"

namespace {

QPixmap face()
{
    QImage image(256, 256, QImage::Format_ARGB32);
    image.fill(QColor(200, 150, 100));
    return QPixmap::fromImage(image);
}

}  // namespace

// Runs without a GL window, so each test looks only at the label named heroFace and the viewport's
// own answers.
class SkinViewportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void faceScalesWithTheHeight_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("side");
        // The side follows the height between two bounds: 50 is raised to 96, 180 is used as it
        // is, and 1000 is held at 256.
        QTest::newRow("small") << 50 << 96;
        QTest::newRow("middle") << 180 << 180;
        QTest::newRow("tall") << 1000 << 256;
    }
    void faceScalesWithTheHeight()
    {
        QFETCH(int, height);
        QFETCH(int, side);
        SkinViewport viewport;
        viewport.setFace(face());
        viewport.setFixedHeight(height);
        // The width of 300 exceeds the largest expected side, so the height alone decides the
        // picture's size.
        viewport.resize(300, height);
        viewport.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewport));
        auto* label = viewport.findChild<QLabel*>(QStringLiteral("heroFace"));
        // Compared with retries, because the picture may be scaled only once resize events have
        // been handled.
        QTRY_COMPARE(label->pixmap().size(), QSize(side, side));
        if (height == 180)
            UiShots::save(&viewport, QStringLiteral("SkinViewport-flat"));
    }

    void nullFaceClearsThePicture()
    {
        SkinViewport viewport;
        viewport.setFace(face());
        auto* label = viewport.findChild<QLabel*>(QStringLiteral("heroFace"));
        // Shows that a picture was there, since otherwise the null check at the end would pass
        // without anything being cleared.
        QVERIFY(!label->pixmap().isNull());
        viewport.setFace(QPixmap());
        QVERIFY(label->pixmap().isNull());
    }

    void withoutOpenGLEverySkinShowsTheFace_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Usable bytes, undecodable bytes and a decodable picture of 20 x 20 must all end on the
        // same view.
        QTest::newRow("valid skin") << TestImage::png(64, 64, Qt::green);
        QTest::newRow("not a png") << QByteArray("not a png");
        QTest::newRow("wrong size") << TestImage::png(20, 20, Qt::green);
    }
    void withoutOpenGLEverySkinShowsTheFace()
    {
        QFETCH(QByteArray, bytes);
        SkinViewport viewport;
        QCOMPARE(viewport.objectName(), QStringLiteral("skinViewport"));
        QVERIFY(!viewport.glWindow());
        viewport.setFace(face());
        viewport.setSkin(bytes, false);
        viewport.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewport));
        QCoreApplication::processEvents();
        // Called directly after the pending events have run, so the face must survive an explicit
        // apply as well as setSkin.
        viewport.applySkin();
        QCOMPARE(viewport.currentView()->objectName(), QStringLiteral("heroFace"));
        QVERIFY(!viewport.getSelectedSkin());
        QVERIFY(viewport.capes().isEmpty());
        // Later skins too, and empty bytes.
        viewport.setSkin(bytes, true);
        viewport.setSkin(QByteArray(), true);
        QCOMPARE(viewport.currentView()->objectName(), QStringLiteral("heroFace"));
    }
};

QTEST_MAIN(SkinViewportTest)
#include "tst_SkinViewport.moc"
