// The 3D skin preview drawing real frames: OpenGL through Mesa's software driver on an Xvfb of
// the test's own (the offscreen platform makes no GL context).
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "../accounts/AccountsTestServices.h"
#include "MinecraftAccount.h"
#include "ScopedEnvironmentVariable.h"
#include "ThemeContrast.h"
#include "UiShots.h"
#include "XvfbDisplay.h"
#include "home/HeroCard.h"
#include "skins/SkinManageDialog.h"
#include "skins/SkinModel.h"
#include "skins/SkinOpenGLWindow.h"
#include "skins/SkinViewport.h"
#include "skins/opengl/Scene.h"

namespace {

// The fixture colours differ by far more than near()'s tolerance in at least one channel, so a
// sampled pixel tells which part of the figure, or the background, was drawn there.
const QColor kFace(255, 0, 0);
const QColor kArm(0, 200, 0);
const QColor kOther(90, 90, 90);
const QColor kBackground(0x30, 0x30, 0x40);

// A 64×64 skin: a red face, green arms (classic and slim share their origin), grey elsewhere,
// and a clear outer layer except for the hat's front, which takes `hatAlpha` of blue.
QImage fixtureSkin(int hatAlpha)
{
    // ARGB32 is not premultiplied, so a faint hat keeps its full blue of 255 next to its alpha.
    QImage skin(64, 64, QImage::Format_ARGB32);
    // A new QImage has undefined pixels. Clearing them also gives the outer layer its
    // transparency, since only the inner boxes are filled below.
    skin.fill(Qt::transparent);
    // QRect's right() and bottom() are inclusive, hence the <= in both loops: QRect(8, 8, 8, 8)
    // covers 8 to 15.
    const auto fill = [&](QRect r, QColor c) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                skin.setPixelColor(x, y, c);
    };
    fill(QRect(0, 0, 32, 16), kOther);    // head
    fill(QRect(16, 16, 24, 16), kOther);  // body
    fill(QRect(0, 16, 16, 16), kOther);   // right leg
    fill(QRect(16, 48, 16, 16), kOther);  // left leg
    // The block is 16 texels wide, which a classic arm uses fully (4 + 4 + 4 + 4). A slim one uses
    // 14 of them, so one fill serves both models.
    fill(QRect(40, 16, 16, 16), kArm);    // right arm
    fill(QRect(32, 48, 16, 16), kArm);    // left arm
    // Must follow the head's grey fill, which covers the same texels.
    fill(QRect(8, 8, 8, 8), kFace);
    if (hatAlpha > 0)
        fill(QRect(40, 8, 8, 8), QColor(0, 0, 255, hatAlpha));
    return skin;
}

// Hands the window a fixed skin and fixed capes. It does not own the skin, so the tests declare
// the skin first, then the provider, then the window; destruction runs the other way and the
// pointer outlives its users.
class FixedProvider : public SkinProvider {
public:
    SkinModel* skin = nullptr;
    // Keyed by the id that a skin carries through setCapeId().
    QHash<QString, QImage> capeImages;
    SkinModel* getSelectedSkin() override { return skin; }
    QHash<QString, QImage> capes() override { return capeImages; }
};

// Compares each channel on its own and ignores alpha. With the default tolerance (229, 0, 26)
// matches (231, 1, 24) but not (233, 0, 26).
bool near(QColor a, QColor b, int tolerance = 3)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance && qAbs(a.blue() - b.blue()) <= tolerance;
}

// Text for the failure messages, so a failed colour check shows what was really drawn.
QString describe(QColor c)
{
    return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

}  // namespace

// The program registers its bundles at start; an offline account's face comes from the default skin in one.
static void initBundles()
{
    // Q_INIT_RESOURCE declares an external function and cannot be used inside a namespace, which
    // is why this wrapper stands outside the anonymous one.
    Q_INIT_RESOURCE(tarvel);
}

// The tests show a real window, read single pixels back from its framebuffer and compare them with
// the fixture's colours. They share only m_dir, so each skin or folder written there needs a name
// of its own.
class SkinOpenGLWindowX11Test : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Goes through a file because SkinModel is built from a path; PNG is lossless, so the exact
    // colours and alpha survive. Returns null when the file cannot be written. The caller owns the
    // model and must keep it alive as long as a window uses it.
    std::unique_ptr<SkinModel> writeSkin(const QString& name, const QImage& image, SkinModel::Model model = SkinModel::CLASSIC)
    {
        const QString path = m_dir.filePath(name + QStringLiteral(".png"));
        if (!image.save(path, "PNG"))
            return nullptr;
        auto skin = std::make_unique<SkinModel>(path);
        skin->setModel(model);
        return skin;
    }

    // Shows the window and waits until it has drawn its first two frames.
    static bool showAndSettle(SkinOpenGLWindow& window)
    {
        // The spy has to exist before show(), or frames swapped while waiting for the exposure
        // would not be counted.
        QSignalSpy frames(&window, &QOpenGLWindow::frameSwapped);
        // The pixel positions sampled in the tests, such as (200, 68), hold for this size only.
        window.resize(400, 400);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        // Each wait ends early when a frame arrives, so this takes about ten seconds at worst and
        // usually far less.
        for (int i = 0; i < 100 && frames.size() < 2; ++i)
            frames.wait(100);
        return frames.size() >= 2 && window.hasScene();
    }

    // sendEvent() delivers the event before it returns, so the rotation can be checked on the next
    // line. `button` is the one that caused the event, none for a move; `buttons` are those held
    // afterwards, so a release passes none.
    static void sendMouse(QWindow* window, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, at, window->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &event);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        initBundles();
        // A skip in initTestCase() skips all the tests of the class, not just this function.
        if (!SkinOpenGLWindow::hasOpenGL())
            QSKIP("no OpenGL context on this X server");
    }

    void emptySwitchDoesNotDisable()
    {
        ScopedEnvironmentVariable empty("DOROZOZIRIVODU_DISABLE_GLVULKAN", QString());
        QVERIFY(SkinOpenGLWindow::hasOpenGL());
        // The text "0" is not read as "off": any of the values tried, 0 or 1, disables the
        // preview.
        ScopedEnvironmentVariable set("DOROZOZIRIVODU_DISABLE_GLVULKAN", QStringLiteral("0"));
        QVERIFY(!SkinOpenGLWindow::hasOpenGL());
    }

    void drawsTheFaceOnTheCheckerboard()
    {
        auto skin = writeSkin(QStringLiteral("face"), fixtureSkin(0));
        QVERIFY(skin && skin->isValid());
        FixedProvider provider;
        provider.skin = skin.get();
        SkinOpenGLWindow window(&provider, kBackground);
        // Connected before the window is shown, because a failure would be reported while the
        // first frames are set up.
        QSignalSpy failed(&window, &SkinOpenGLWindow::glInitFailed);
        QVERIFY(showAndSettle(window));
        QCOMPARE(failed.size(), 0);
        const QImage frame = window.grabFramebuffer();
        UiShots::saveImage(frame, QStringLiteral("SkinOpenGLWindow"));
        // Equal sizes also mean a device pixel ratio of 1, so the window coordinates used below
        // are framebuffer pixels.
        QCOMPARE(frame.size(), QSize(400, 400));

        // Half way across and well above the middle of the view, inside the front of the head.
        const QColor face = frame.pixelColor(200, 68);
        QVERIFY2(near(face, kFace), qPrintable(describe(face)));
        // The checkerboard's cells are 400 / 32 pixels wide; its colours come from the background.
        const QImage board = SkinOpenGLWindow::checkerboard(kBackground);
        // The board alternates between two colours, so its first two pixels give both.
        const QColor a = board.pixelColor(0, 0);
        const QColor b = board.pixelColor(1, 0);
        // Cells are 12.5 pixels wide, so x 3 lies in column 0 and x 16 in column 1, while y 396
        // lies in the lowest row. The first colour is expected at the bottom left although the
        // image's own pixel (0, 31) has the second: image row 0 is drawn at the bottom.
        const QColor bottomLeft = frame.pixelColor(3, 396);
        const QColor nextCell = frame.pixelColor(16, 396);
        QVERIFY2(near(bottomLeft, a), qPrintable(describe(bottomLeft) + describe(a)));
        QVERIFY2(near(nextCell, b), qPrintable(describe(nextCell) + describe(b)));
    }

    void outerLayerAlphaBelowATenthIsDiscarded_data()
    {
        // The rows bracket the threshold: 25 / 255 is about 0.098 and is dropped, 26 / 255 is
        // about 0.102 and is blended. Had 25 been blended, the pixel would be about (230, 0, 25),
        // well outside the tolerance around the plain red.
        QTest::addColumn<int>("alpha");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("clear") << 0 << kFace;
        QTest::newRow("alpha 25") << 25 << kFace;
        // 26 of 255 blue blended over the red face.
        QTest::newRow("alpha 26") << 26 << QColor(229, 0, 26);
    }
    void outerLayerAlphaBelowATenthIsDiscarded()
    {
        QFETCH(int, alpha);
        QFETCH(QColor, expected);
        // The alpha is part of the file name, so the data rows do not overwrite each other's skin.
        auto skin = writeSkin(QStringLiteral("hat%1").arg(alpha), fixtureSkin(alpha));
        FixedProvider provider;
        provider.skin = skin.get();
        SkinOpenGLWindow window(&provider, kBackground);
        window.setFlatBackground(kBackground);
        QVERIFY(showAndSettle(window));
        const QColor got = window.grabFramebuffer().pixelColor(200, 68);
        QVERIFY2(near(got, expected), qPrintable(describe(got)));
    }

    // A slim arm is three units wide instead of four, so it leaves free the outermost column that
    // the classic arm covers. One pixel there tells the two models apart: green for classic,
    // background for slim.
    void updateSceneSwitchesTheArms()
    {
        auto skin = writeSkin(QStringLiteral("arms"), fixtureSkin(0));
        FixedProvider provider;
        provider.skin = skin.get();
        SkinOpenGLWindow window(&provider, kBackground);
        // With a flat background the uncovered pixel has one known colour; the checkerboard would
        // offer two others.
        window.setFlatBackground(kBackground);
        QVERIFY(showAndSettle(window));
        // The outer column of the classic right arm (model x -7.5), half way down the arm.
        const QPoint outerColumn(122, 179);
        QVERIFY2(near(window.grabFramebuffer().pixelColor(outerColumn), kArm),
                 qPrintable(describe(window.grabFramebuffer().pixelColor(outerColumn))));

        skin->setModel(SkinModel::SLIM);
        // Created before the update that asks for the frame, so the wait below cannot miss it.
        QSignalSpy frames(&window, &QOpenGLWindow::frameSwapped);
        window.updateScene(skin.get());
        QVERIFY(frames.wait(5000));
        QVERIFY(window.scene()->isSlim());
        const QColor slim = window.grabFramebuffer().pixelColor(outerColumn);
        QVERIFY2(near(slim, kBackground), qPrintable(describe(slim)));
    }

    void capeHangsAtTheBack()
    {
        auto skin = writeSkin(QStringLiteral("caped"), fixtureSkin(0));
        // The id leads to the image that the provider holds under the same key.
        skin->setCapeId(QStringLiteral("c1"));
        FixedProvider provider;
        provider.skin = skin.get();
        QImage cape(64, 32, QImage::Format_ARGB32);
        const QColor capeColour(200, 200, 0);
        // One colour over the whole image, because the cape and the elytra sample different parts
        // of it and both are checked against the same value.
        cape.fill(capeColour);
        provider.capeImages.insert(QStringLiteral("c1"), cape);
        SkinOpenGLWindow window(&provider, kBackground);
        window.setFlatBackground(kBackground);
        QVERIFY(showAndSettle(window));
        QVERIFY(window.scene()->isCapeVisible());
        // Half a turn (360 pixels), then still moves until the tracked speed has died down.
        sendMouse(&window, QEvent::MouseButtonPress, QPointF(10, 200), Qt::LeftButton, Qt::LeftButton);
        // Half a degree per pixel: 360 pixels turn the figure by 180 degrees, from the initial 90
        // to the 270 checked below.
        sendMouse(&window, QEvent::MouseMove, QPointF(370, 200), Qt::NoButton, Qt::LeftButton);
        for (int i = 0; i < 12; ++i)
            sendMouse(&window, QEvent::MouseMove, QPointF(370, 200), Qt::NoButton, Qt::LeftButton);
        sendMouse(&window, QEvent::MouseButtonRelease, QPointF(370, 200), Qt::LeftButton, Qt::NoButton);
        // If the figure were still coasting, the rotation would drift away from 270 and the pixels
        // read below would not be steady.
        QVERIFY(!window.isSpinning());
        QCOMPARE(window.rotation(), QVector2D(270, 0));

        // Waits for one more frame, then reads a point on the figure's back. The result of the
        // wait is ignored on purpose of the flow: if no frame comes within two seconds, the colour
        // check decides.
        const auto backPixel = [&window] {
            QSignalSpy frames(&window, &QOpenGLWindow::frameSwapped);
            frames.wait(2000);
            return window.grabFramebuffer().pixelColor(200, 205);
        };
        QColor back = backPixel();
        QVERIFY2(near(back, capeColour), qPrintable(describe(back)));
        // The flag is set before the cape image is passed again, so that the update finds the
        // elytra already chosen. The wings wear the cape's image, hence the same expected colour.
        window.setElytraVisible(true);
        window.updateCape(cape);
        QVERIFY(window.scene()->isElytraVisible());
        back = backPixel();
        QVERIFY2(near(back, capeColour), qPrintable(describe(back)));
        // A null image takes the cape away, and the same pixel then shows the grey of the body
        // that the cape had covered.
        window.updateCape(QImage());
        QVERIFY(!window.scene()->isCapeVisible());
        back = backPixel();
        QVERIFY2(near(back, kOther), qPrintable(describe(back)));
    }

    void flickCoastsThenIdleDrawsNothing()
    {
        auto skin = writeSkin(QStringLiteral("spin"), fixtureSkin(0));
        FixedProvider provider;
        provider.skin = skin.get();
        SkinOpenGLWindow window(&provider, kBackground);
        QVERIFY(showAndSettle(window));
        QSignalSpy frames(&window, &QOpenGLWindow::frameSwapped);
        // Two quick moves of 40 pixels, 20 degrees each, build up speed. Unlike in the cape test
        // no still moves follow, so the release starts the coasting.
        sendMouse(&window, QEvent::MouseButtonPress, QPointF(100, 200), Qt::LeftButton, Qt::LeftButton);
        sendMouse(&window, QEvent::MouseMove, QPointF(140, 200), Qt::NoButton, Qt::LeftButton);
        sendMouse(&window, QEvent::MouseMove, QPointF(180, 200), Qt::NoButton, Qt::LeftButton);
        sendMouse(&window, QEvent::MouseButtonRelease, QPointF(180, 200), Qt::LeftButton, Qt::NoButton);
        QVERIFY(window.isSpinning());
        QTRY_VERIFY_WITH_TIMEOUT(!window.isSpinning(), 15000);
        // The spy started after the window had settled, so these frames come from the drag and the
        // coasting.
        QVERIFY(frames.size() > 2);
        // Let the last requested frame land, then nothing more is drawn.
        QTest::qWait(200);
        const qsizetype settled = frames.size();
        // 400 ms would hold some 25 animation steps of 16 ms, so a timer left running and
        // repainting would show up in the count.
        QTest::qWait(400);
        QCOMPARE(frames.size(), settled);
    }

    void twoPreviewsKeepTheirOwnSkins()
    {
        auto first = writeSkin(QStringLiteral("first"), fixtureSkin(0));
        QImage blueFace = fixtureSkin(0);
        for (int y = 8; y < 16; ++y)
            for (int x = 8; x < 16; ++x)
                blueFace.setPixelColor(x, y, QColor(0, 0, 255));
        auto second = writeSkin(QStringLiteral("second"), blueFace);
        FixedProvider provider;
        provider.skin = first.get();
        // Both windows read the same provider and therefore start with the red face.
        SkinOpenGLWindow one(&provider, kBackground);
        SkinOpenGLWindow two(&provider, kBackground);
        QVERIFY(showAndSettle(one));
        QVERIFY(showAndSettle(two));
        // The other window's context is current after its paint; the update must still reach `one`.
        QSignalSpy frames(&one, &QOpenGLWindow::frameSwapped);
        // Only `one` is given the second skin; the provider still returns the first. So `two` has
        // to stay red, which would fail if the windows shared a texture.
        one.updateScene(second.get());
        QVERIFY(frames.wait(5000));
        const QColor a = one.grabFramebuffer().pixelColor(200, 68);
        const QColor b = two.grabFramebuffer().pixelColor(200, 68);
        QVERIFY2(near(a, QColor(0, 0, 255)), qPrintable(describe(a)));
        QVERIFY2(near(b, kFace), qPrintable(describe(b)));
    }

    void viewportShowsTheSkinIn3DAfterTheFirstShow()
    {
        QImage skin = fixtureSkin(0);
        QByteArray png;
        // Encodes the skin in memory, because the viewport takes PNG bytes rather than a file
        // path.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        skin.save(&buffer, "PNG");

        SkinViewport viewport;
        QVERIFY(viewport.glWindow());
        viewport.setSkin(png, false);
        // Before the first show the flat face is the current view, even though the GL window
        // exists and a skin has been given.
        QCOMPARE(viewport.currentView()->objectName(), QStringLiteral("heroFace"));
        viewport.resize(300, 300);
        viewport.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewport));
        // The skin is applied some time after the show, so the test polls instead of checking
        // once.
        QTRY_VERIFY(viewport.getSelectedSkin());
        QTRY_COMPARE(viewport.currentView()->objectName(), QStringLiteral("heroSkin3D"));
        QTRY_VERIFY(viewport.glWindow()->hasScene());
        QSignalSpy frames(viewport.glWindow(), &QOpenGLWindow::frameSwapped);
        frames.wait(2000);
        const QImage frame = viewport.glWindow()->grabFramebuffer();
        UiShots::saveImage(frame, QStringLiteral("SkinViewport-3D"));
        // A plain background: the hero colour, no checkerboard.
        QVERIFY(near(frame.pixelColor(2, 2), SkinViewport::kHeroFlatColor));
        // 32 cells across 300 pixels would be about 9.4 wide, so x 2 and x 14 would lie in
        // neighbouring cells. Both having the hero colour rules out a checkerboard.
        QVERIFY(near(frame.pixelColor(14, 2), SkinViewport::kHeroFlatColor));

        // The same bytes with the other flag re-apply the skin with slim arms.
        SkinModel* classic = viewport.getSelectedSkin();
        // The same bytes with the same flag must not rebuild anything: the model is still the same
        // object.
        viewport.setSkin(png, false);
        QCOMPARE(viewport.getSelectedSkin(), classic);
        viewport.setSkin(png, true);
        QCOMPARE(viewport.getSelectedSkin()->model(), SkinModel::SLIM);
        QVERIFY(viewport.glWindow()->scene()->isSlim());

        // Empty bytes fall back to the face.
        viewport.setSkin(QByteArray(), false);
        QCOMPARE(viewport.currentView()->objectName(), QStringLiteral("heroFace"));
        // The skin itself is dropped too, not just hidden behind the face.
        QVERIFY(!viewport.getSelectedSkin());
    }

    // The hero card of an account without skin bytes, on the real screen: the face picture (the
    // built-in skin's for an offline account, none without an account), not an untextured body.
    void heroCardWithoutSkinShowsTheFace_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::newRow("offline account") << true;
        QTest::newRow("no account") << false;
    }
    void heroCardWithoutSkinShowsTheFace()
    {
        QFETCH(bool, offline);
        // The 256 pixel face shows 8 × 8 texels, so each texel is 32 pixels wide; the position
        // sampled at the end relies on that.
        const QImage face = offline ? MinecraftAccount::createOffline(QStringLiteral("Alex"))->getFace(256, 256) : QImage();
        QCOMPARE(face.isNull(), !offline);
        HeroCard card;
        // The card is the parent and deletes the viewport, so the test must not.
        auto* viewport = new SkinViewport(&card);
        card.setFaceWidget(viewport);
        QVERIFY(viewport->glWindow());
        viewport->setFace(QPixmap::fromImage(face));
        viewport->setSkin(QByteArray(), false);
        card.resize(400, 420);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QCOMPARE(viewport->currentView()->objectName(), QStringLiteral("heroFace"));
        QTest::qWait(300);  // a preview window, were it shown, has drawn by now
        auto* label = viewport->findChild<QLabel*>(QStringLiteral("heroFace"));
        // Waits for the layout, since the area compared below is taken from the label's geometry.
        QTRY_VERIFY(label->isVisible() && label->width() >= 96);

        // What the X server shows where the face label lies is what the card paints there.
        const QRect area(label->mapTo(&card, QPoint(0, 0)), label->size());
        // Reads the pixels from the X server, including any native window lying over the card.
        // card.grab() below paints the widgets afresh instead, so a GL window covering the label
        // would make the two pictures differ.
        const QImage shown = card.screen()->grabWindow(card.winId()).toImage();
        UiShots::saveImage(shown, offline ? QStringLiteral("HeroCard-offline") : QStringLiteral("HeroCard-no-account"));
        const QImage screen = shown.copy(area);
        const QImage painted = card.grab().toImage().convertToFormat(screen.format()).copy(area);
        // Checked first, because the loop uses the size of one image to index both.
        QCOMPARE(screen.size(), painted.size());
        int differing = 0;
        for (int y = 0; y < screen.height(); y++)
            for (int x = 0; x < screen.width(); x++)
                if (!near(screen.pixelColor(x, y), painted.pixelColor(x, y), 8))
                    differing++;
        QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels differ from the face label").arg(differing)));
        if (offline) {
            // The middle of the face texel (4, 4), between the eyes, in the picture shown.
            const int side = label->pixmap().width();
            QVERIFY(side >= 96);
            const QPoint middle(screen.width() / 2 + side / 16, screen.height() / 2 + side / 16);
            const QColor expected = face.pixelColor(144, 144);
            QVERIFY2(near(screen.pixelColor(middle), expected, 8), qPrintable(describe(screen.pixelColor(middle)) + describe(expected)));
        }
    }

    void skinManagerPreviewsTheSelectedSkinIn3D()
    {
        const QString skins = m_dir.filePath(QStringLiteral("managed-skins"));
        QVERIFY(QDir().mkpath(skins));
        // The file's base name becomes the skin's name in the list, which is how "red" is found
        // below.
        QVERIFY(fixtureSkin(0).save(QDir(skins).filePath(QStringLiteral("red.png")), "PNG"));
        AccountsTestServices services;
        // Set before the dialog is built, so that its skin list reads this folder.
        services.set(QStringLiteral("SkinsDir"), skins);
        auto account = MinecraftAccount::createOffline(QStringLiteral("Alex"));
        SkinManageDialog dialog(nullptr, account);
        SkinOpenGLWindow* preview = dialog.previewWindow();
        QVERIFY(preview);
        QVERIFY(!dialog.findChild<QLabel*>(QStringLiteral("flatPreview")));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTRY_VERIFY(preview->hasScene());
        auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
        // The list may fill after the dialog is shown, so wait until the name has an index before
        // selecting it.
        QTRY_VERIFY(dialog.skinList()->getSkinIndex(QStringLiteral("red")) >= 0);
        view->setCurrentIndex(dialog.skinList()->index(dialog.skinList()->getSkinIndex(QStringLiteral("red"))));
        QCOMPARE(dialog.selectedSkinName(), QStringLiteral("red"));
        // Checking the button alone must reach the scene: no call to the preview follows.
        dialog.findChild<QRadioButton*>(QStringLiteral("alexBtn"))->setChecked(true);
        QTRY_VERIFY(preview->scene()->isSlim());
        QSignalSpy frames(preview, &QOpenGLWindow::frameSwapped);
        frames.wait(2000);
        const QImage frame = preview->grabFramebuffer();
        UiShots::saveImage(frame, QStringLiteral("SkinManageDialog-3D"));
        // The face sits above the middle of the view.
        const QColor face = frame.pixelColor(frame.width() / 2, frame.height() / 2 - frame.height() / 4);
        QVERIFY2(near(face, kFace), qPrintable(describe(face)));
    }

    // The kept skin manager draws its checkerboard from the theme in force, also one applied
    // after it was opened.
    void skinManagerFollowsATheme()
    {
        const QString skins = m_dir.filePath(QStringLiteral("themed-skins"));
        QVERIFY(QDir().mkpath(skins));
        AccountsTestServices services;
        services.set(QStringLiteral("SkinsDir"), skins);
        // In force before the dialog is built, so it opens with the dark palette.
        ThemeContrast::ThemeScope dark(QStringLiteral("dark"));
        SkinManageDialog dialog(nullptr, MinecraftAccount::createOffline(QStringLiteral("Alex")));
        SkinOpenGLWindow* preview = dialog.previewWindow();
        QVERIFY(preview);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTRY_VERIFY(preview->hasScene());
        // Reads a point near the bottom left, clear of the figure. The window draws nothing while
        // idle, so a frame is requested first.
        const auto corner = [&] {
            QSignalSpy frames(preview, &QOpenGLWindow::frameSwapped);
            preview->update();
            frames.wait(2000);
            const QImage frame = preview->grabFramebuffer();
            return frame.pixelColor(2, frame.height() - 3);
        };
        const auto boardOf = [&] {
            // Computes the expected colours from the dialog's palette at the time of the call, so
            // the same lambda serves both themes. Naming the Active group keeps the result
            // independent of the window's focus.
            const QImage board = SkinOpenGLWindow::checkerboard(dialog.palette().color(QPalette::Active, QPalette::Base));
            return std::pair{board.pixelColor(0, 0), board.pixelColor(1, 0)};
        };
        const auto [darkA, darkB] = boardOf();
        QColor drawn = corner();
        // The preview's size is not fixed here, so the point may fall in a cell of either colour
        // and both are accepted.
        QVERIFY2(near(drawn, darkA) || near(drawn, darkB), qPrintable(describe(drawn) + describe(darkA) + describe(darkB)));

        ThemeContrast::ThemeScope bright(QStringLiteral("bright"));
        const auto [brightA, brightB] = boardOf();
        // The themes must give clearly different boards, or the last check could pass with the old
        // colours still drawn.
        QVERIFY(!near(brightA, darkA));
        drawn = corner();
        QVERIFY2(near(drawn, brightA) || near(drawn, brightB), qPrintable(describe(drawn) + describe(brightA) + describe(brightB)));
    }

    // An offline account without a skin: the figure wears the game's default skin, as the
    // account's card shows it, not a black one.
    void skinManagerShowsTheDefaultSkinWithoutOne()
    {
        const QString skins = m_dir.filePath(QStringLiteral("no-skins"));
        QVERIFY(QDir().mkpath(skins));
        AccountsTestServices services;
        services.set(QStringLiteral("SkinsDir"), skins);
        auto account = MinecraftAccount::createOffline(QStringLiteral("Alex"));
        SkinManageDialog dialog(nullptr, account);
        SkinOpenGLWindow* preview = dialog.previewWindow();
        QVERIFY(preview);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTRY_VERIFY(preview->hasScene());
        QTest::qWait(50);
        // Nothing is selected, so what is drawn next comes from the fallback and not from a skin
        // in the list.
        QCOMPARE(dialog.selectedSkinName(), QString());
        QSignalSpy frames(preview, &QOpenGLWindow::frameSwapped);
        preview->update();
        frames.wait(2000);
        const QImage frame = preview->grabFramebuffer();
        UiShots::saveImage(frame, QStringLiteral("SkinManageDialog-3D-default"));
        const QColor face = frame.pixelColor(frame.width() / 2, frame.height() / 2 - frame.height() / 4);
        // One of the colours of the default skin's face or hat front.
        const QImage skin(QStringLiteral(":/tarvel/default_offline_skin.png"));
        // The resource is only found because initTestCase() registered the bundle.
        QVERIFY(!skin.isNull());
        bool ofTheFace = false;
        // In rows 8 to 15, columns 8 to 15 are the face and 40 to 47 the hat's front; those
        // between are the head's other sides and are left out. Clear hat texels are skipped
        // because they are not drawn.
        for (int y = 8; y < 16; ++y)
            for (int x = 8; x < 48; ++x)
                ofTheFace |= (x < 16 || x >= 40) && skin.pixelColor(x, y).alpha() > 0 && near(face, skin.pixelColor(x, y), 12);
        QVERIFY2(ofTheFace, qPrintable(describe(face)));
    }

    void viewportFallsBackForGoodWhenGLInitFails()
    {
        QImage skin = fixtureSkin(0);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        skin.save(&buffer, "PNG");
        SkinViewport viewport;
        // A QPointer turns null when the window is deleted, so the test can watch the deletion
        // without touching a dead object.
        QPointer<SkinOpenGLWindow> window = viewport.glWindow();
        QVERIFY(window);
        viewport.setSkin(png, false);
        viewport.resize(200, 200);
        viewport.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewport));
        QTRY_COMPARE(viewport.currentView()->objectName(), QStringLiteral("heroSkin3D"));
        // An expected message that never arrives fails the test, so these two lines also check
        // that both warnings are logged.
        QTest::ignoreMessage(QtWarningMsg,
                             "SkinViewport: falling back to 2D face, GL init failed: \"model shader program failed to link\"");
        QTest::ignoreMessage(QtWarningMsg,
                             "SkinViewport: falling back to 2D face, GL init failed: \"model shader program failed to bind\"");
        // Emitting the signal by hand plays a failed initialisation on a working driver. The
        // second emission needs the window to be still alive, so the first may only schedule its
        // deletion.
        Q_EMIT window->glInitFailed(QStringLiteral("model shader program failed to link"));
        Q_EMIT window->glInitFailed(QStringLiteral("model shader program failed to bind"));
        QCOMPARE(viewport.currentView()->objectName(), QStringLiteral("heroFace"));
        // The viewport lets go of the window at once, while the object itself disappears later,
        // when the event loop runs.
        QVERIFY(!viewport.glWindow());
        QTRY_VERIFY(!window);
        QVERIFY(!viewport.findChild<QWidget*>(QStringLiteral("heroSkin3D")));
        // The other flag makes this a real change of skin, and even that must not bring the 3D
        // view back.
        viewport.setSkin(png, true);
        QCOMPARE(viewport.currentView()->objectName(), QStringLiteral("heroFace"));
    }
};

int main(int argc, char** argv)
{
    // Must run before the QApplication is built, because the platform plugin connects to the X
    // server in its constructor.
    XvfbDisplay display;
    if (!display.start()) {
        std::printf("SKIP: Xvfb is not available\n");
        // Without Xvfb the program still exits with 0, so a machine lacking it does not report a
        // failure.
        return 0;
    }
    int result = 0;
    {
        // The inner block destroys the test and then the application before display.stop(), so the
        // connection is closed while the server still runs.
        QApplication app(argc, argv);
        SkinOpenGLWindowX11Test test;
        result = QTest::qExec(&test, argc, argv);
    }
    display.stop();
    return result;
}

#include "tst_SkinOpenGLWindowX11.moc"
