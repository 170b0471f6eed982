// The 3D skin preview's geometry, draw lists and camera handling: pure logic, no GL context.
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <cmath>

#include "ScopedEnvironmentVariable.h"
#include "skins/SkinOpenGLWindow.h"
#include "skins/opengl/BoxGeometry.h"
#include "skins/opengl/Scene.h"

using opengl::Scene;

// Lets Scene::Part be used in test data columns. The macro specialises a Qt template and therefore
// has to stand outside any namespace.
Q_DECLARE_METATYPE(Scene::Part)

namespace {

// The texel rectangle a face samples, measured from the image's top-left corner.
QRectF faceRect(const std::array<opengl::VertexData, 24>& box, int face, const QSizeF& texture)
{
    // Start values beyond any texel, so the first corner replaces all four.
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    // A box has 24 vertices, four for each of its six faces, so face 2 is vertices 8 to 11.
    for (int i = face * 4; i < face * 4 + 4; ++i) {
        const float x = box[i].texCoord.x() * float(texture.width());
        // Texture coordinates count upwards from the bottom, image rows downwards: 0.75 in a 64
        // high texture is row 16. Taking the minimum and maximum loses the orientation, so a
        // flipped face passes here; bottomFaceHasItsTopEdgeAtTheBack() checks the corners for
        // that.
        const float y = (1.0f - box[i].texCoord.y()) * float(texture.height());
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

std::array<opengl::VertexData, 24> partVertices(Scene::Part part)
{
    // The box's size and its texture dimensions are separate values, because an outer layer is
    // larger than the texels it shows. The vertices are those before modelMatrix() is applied.
    const Scene::PartLayout l = Scene::layout(part);
    return opengl::boxVertices(l.size, l.position, float(l.textureOrigin.x()), float(l.textureOrigin.y()), l.textureDimensions.x(),
                               l.textureDimensions.y(), l.textureDimensions.z(), float(l.textureSize.width()),
                               float(l.textureSize.height()));
}

// Lets the test send the window's mouse and wheel events without a screen.
class TestWindow : public SkinOpenGLWindow {
public:
    // The provider is null, and no test in this program shows the window, so only the input
    // handling runs.
    TestWindow() : SkinOpenGLWindow(nullptr, QColor(0x12, 0x0f, 0x18)) {}
    void press(QPointF at, Qt::MouseButton button = Qt::LeftButton)
    {
        // The handlers are called directly, so each takes effect before the helper returns. Local
        // and global position are the same, as there is no real screen position.
        QMouseEvent event(QEvent::MouseButtonPress, at, at, button, button, Qt::NoModifier);
        mousePressEvent(&event);
    }
    void move(QPointF at, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        // A move has no causing button; what counts is which buttons are held.
        QMouseEvent event(QEvent::MouseMove, at, at, Qt::NoButton, buttons, Qt::NoModifier);
        mouseMoveEvent(&event);
    }
    void release(QPointF at)
    {
        QMouseEvent event(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        mouseReleaseEvent(&event);
    }
    void wheel(int delta)
    {
        // The delta goes in as the angle, in eighths of a degree, so 120 is one notch of an
        // ordinary wheel. The pixel delta stays empty.
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        wheelEvent(&event);
    }
};

}  // namespace

// Checks the tables and layouts as numbers, without drawing, and drives the camera through
// TestWindow's events. The window tests rely on the same rules, such as half a degree per pixel
// from a start of 90.
class SkinPreviewGeometryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void unitCubeTables()
    {
        for (const QVector4D& corner : opengl::vertices) {
            for (int axis = 0; axis < 3; ++axis)
                QVERIFY(qAbs(qAbs(corner[axis]) - 0.5f) < 1e-6f);
            QCOMPARE(corner.w(), 1.0f);
        }
        // Each face's four corners share the coordinate that names the face.
        const int axes[6] = {2, 0, 2, 0, 1, 1};
        // Read together with the axes this gives the order of the faces used throughout: front
        // (+z), +x, back (-z), -x, bottom (-y), top (+y).
        const float signs[6] = {0.5f, 0.5f, -0.5f, -0.5f, -0.5f, 0.5f};
        for (int face = 0; face < 6; ++face)
            for (int i = face * 4; i < face * 4 + 4; ++i)
                QCOMPARE(opengl::vertices[i][axes[face]], signs[face]);
        // 34 fits six strips of four corners, joined at five seams by two repeated indices each:
        // 24 + 10.
        QCOMPARE(opengl::indices.size(), size_t(34));
        QCOMPARE(opengl::indices.front(), GLushort(0));
        QCOMPARE(opengl::indices.back(), GLushort(23));
        QCOMPARE(opengl::planeIndices, (std::array<GLushort, 5>{0, 1, 2, 3, 3}));
        QCOMPARE(opengl::planeVertices[3].position, QVector4D(1, 1, -0.5f, 1));
        QCOMPARE(opengl::planeVertices[3].texCoord, QVector2D(1, 1));
    }

    void facesSampleTheGameLayout_data()
    {
        QTest::addColumn<Scene::Part>("part");
        QTest::addColumn<int>("face");
        QTest::addColumn<QRectF>("texels");
        // The unfolded box runs -x, front, +x, back from left to right, below a row with top and
        // bottom. For the head, 8 in each direction, that gives columns 0, 8, 16 and 24 in row 8,
        // and the top and bottom at columns 8 and 16 in row 0.
        QTest::newRow("head front") << Scene::Head << 0 << QRectF(8, 8, 8, 8);
        QTest::newRow("head +x") << Scene::Head << 1 << QRectF(16, 8, 8, 8);
        QTest::newRow("head back") << Scene::Head << 2 << QRectF(24, 8, 8, 8);
        QTest::newRow("head -x") << Scene::Head << 3 << QRectF(0, 8, 8, 8);
        QTest::newRow("head bottom") << Scene::Head << 4 << QRectF(16, 0, 8, 8);
        QTest::newRow("head top") << Scene::Head << 5 << QRectF(8, 0, 8, 8);
        QTest::newRow("hat front") << Scene::Hat << 0 << QRectF(40, 8, 8, 8);
        QTest::newRow("body back") << Scene::Body << 2 << QRectF(32, 20, 8, 12);
        QTest::newRow("left leg +x") << Scene::LeftLeg << 1 << QRectF(24, 52, 4, 12);
        QTest::newRow("left trouser front") << Scene::LeftTrouserLeg << 0 << QRectF(4, 52, 4, 12);
        QTest::newRow("classic right arm back") << Scene::RightArm << 2 << QRectF(52, 20, 4, 12);
        QTest::newRow("slim right arm front") << Scene::SlimRightArm << 0 << QRectF(44, 20, 3, 12);
        // The narrower front moves the back one texel to the left: 40 + 4 + 3 + 4 = 51, where the
        // classic arm has 40 + 4 + 4 + 4 = 52.
        QTest::newRow("slim right arm back") << Scene::SlimRightArm << 2 << QRectF(51, 20, 3, 12);
        QTest::newRow("slim left sleeve top") << Scene::SlimLeftSleeve << 5 << QRectF(52, 48, 3, 4);
        // The cape is one texel deep, so its front starts at (1, 1).
        QTest::newRow("cape front") << Scene::Cape << 0 << QRectF(1, 1, 10, 16);
        QTest::newRow("wing front") << Scene::Wing << 0 << QRectF(24, 2, 10, 20);
    }
    void facesSampleTheGameLayout()
    {
        QFETCH(Scene::Part, part);
        QFETCH(int, face);
        QFETCH(QRectF, texels);
        const Scene::PartLayout l = Scene::layout(part);
        const QRectF got = faceRect(partVertices(part), face, QSizeF(l.textureSize));
        // The coordinates were divided by the texture size and multiplied back in float, so they
        // are compared with a tolerance of a thousandth of a texel.
        QVERIFY2(qAbs(got.left() - texels.left()) < 1e-3 && qAbs(got.top() - texels.top()) < 1e-3 &&
                     qAbs(got.width() - texels.width()) < 1e-3 && qAbs(got.height() - texels.height()) < 1e-3,
                 qPrintable(QStringLiteral("got %1,%2 %3x%4").arg(got.left()).arg(got.top()).arg(got.width()).arg(got.height())));
    }

    void bottomFaceHasItsTopEdgeAtTheBack()
    {
        const auto head = partVertices(Scene::Head);
        // Corner 0 of the bottom face is at the back (-z) and takes the rectangle's upper left.
        QCOMPARE(head[16].position, QVector4D(-4, 0, -4, 1));
        // Vertex 16 is the first corner of face 4, the bottom. A v of 1 is image row 0, and vertex
        // 18, in the same column, is at row 8.
        QCOMPARE(head[16].texCoord, QVector2D(16.0f / 64, 1.0f));
        QCOMPARE(head[18].texCoord, QVector2D(16.0f / 64, 1.0f - 8.0f / 64));
        // The front face's first corner is its lower left.
        QCOMPARE(head[0].position, QVector4D(-4, 0, 4, 1));
        // The lower left of the front is texel column 8 and row 16, so v is 1 - 16 / 64 = 0.75.
        QCOMPARE(head[0].texCoord, QVector2D(8.0f / 64, 1.0f - 16.0f / 64));
    }

    void boxesSpanTheirSizeAroundTheirCentre()
    {
        // Runs over all the parts, so one added to the enum is checked without a new test row.
        for (int p = 0; p < Scene::PartCount; ++p) {
            const auto part = Scene::Part(p);
            const Scene::PartLayout l = Scene::layout(part);
            QVector3D low(1e9f, 1e9f, 1e9f), high(-1e9f, -1e9f, -1e9f);
            for (const opengl::VertexData& vertex : partVertices(part)) {
                QCOMPARE(vertex.position.w(), 1.0f);
                for (int axis = 0; axis < 3; ++axis) {
                    low[axis] = std::min(low[axis], vertex.position[axis]);
                    high[axis] = std::max(high[axis], vertex.position[axis]);
                }
            }
            QVERIFY(qFuzzyCompare(high - low, l.size));
            // An absolute tolerance, because a centre may have zero coordinates, where the
            // relative qFuzzyCompare() is of no use.
            QVERIFY(((high + low) / 2 - l.position).length() < 1e-5f);
        }
    }

    void outerLayersWrapTheirInnerBoxes_data()
    {
        QTest::addColumn<Scene::Part>("inner");
        QTest::addColumn<Scene::Part>("outer");
        // The growth is for the whole box, half of it on either side: a hat with 1.0 stands out by
        // 0.5 from the head, a jacket by 0.25 from the body. Without a gap the two surfaces would
        // lie in the same plane and flicker.
        QTest::addColumn<float>("grow");
        QTest::newRow("hat") << Scene::Head << Scene::Hat << 1.0f;
        QTest::newRow("jacket") << Scene::Body << Scene::Jacket << 0.5f;
        QTest::newRow("right trouser") << Scene::RightLeg << Scene::RightTrouserLeg << 0.5f;
        QTest::newRow("left sleeve") << Scene::LeftArm << Scene::LeftSleeve << 0.5f;
        QTest::newRow("slim right sleeve") << Scene::SlimRightArm << Scene::SlimRightSleeve << 0.5f;
    }
    void outerLayersWrapTheirInnerBoxes()
    {
        QFETCH(Scene::Part, inner);
        QFETCH(Scene::Part, outer);
        QFETCH(float, grow);
        const Scene::PartLayout in = Scene::layout(inner);
        const Scene::PartLayout out = Scene::layout(outer);
        QCOMPARE(out.position, in.position);
        QCOMPARE(out.size, in.size + QVector3D(grow, grow, grow));
        // The larger box shows the same number of texels, slightly stretched.
        QCOMPARE(out.textureDimensions, in.textureDimensions);
    }

    void capeHangsBehindTheBodyAndSwingsBack()
    {
        const QMatrix4x4 cape = Scene::modelMatrix(Scene::Cape);
        // The points are the middle of the cape's upper and lower edge in its own coordinates, in
        // front of the body at z 2.5. The half turn in the matrix carries them behind it, to
        // negative z.
        const QVector3D top = cape.map(QVector3D(0, 0, 2.5f));
        const QVector3D bottom = cape.map(QVector3D(0, -16, 2.5f));
        QVERIFY(top.z() < -2.0f);
        // Over a length of 16, moving the lower edge back by more than 2 takes a tilt of more than
        // about 7 degrees.
        QVERIFY(bottom.z() < top.z() - 2.0f);
        // Without the tilt the centre would be exactly behind the body.
        QMatrix4x4 turn;
        turn.rotate(180, 0, 1, 0);
        QVERIFY(qFuzzyCompare(turn.map(Scene::layout(Scene::Cape).position), QVector3D(0, -8, -2.5f)));

        const QVector3D corner(6, -2, -2);
        const QVector3D wing = Scene::modelMatrix(Scene::Wing).map(corner);
        // The mirrored wing gets the mirrored corner, so the two calls follow matching points of
        // the pair.
        const QVector3D mirrored = Scene::modelMatrix(Scene::MirroredWing).map(QVector3D(-corner.x(), corner.y(), corner.z()));
        QVERIFY(qAbs(wing.x() - mirrored.x()) > 1.0f);
        // The head's vertices are already in their final place and need no further transform.
        QVERIFY(Scene::modelMatrix(Scene::Head).isIdentity());
    }

    void framesDrawTheChosenBoxes_data()
    {
        QTest::addColumn<bool>("slim");
        QTest::addColumn<bool>("cape");
        QTest::addColumn<bool>("elytra");
        QTest::addColumn<int>("boxes");
        // Six inner boxes and six outer layers make 12. A cape adds one; the elytra adds two wings
        // in its place.
        QTest::newRow("classic") << false << false << false << 12;
        QTest::newRow("slim") << true << false << false << 12;
        QTest::newRow("cape") << false << true << false << 13;
        QTest::newRow("elytra") << false << true << true << 14;
        // The elytra has no image of its own, so without a cape nothing is added.
        QTest::newRow("elytra without cape") << true << false << true << 12;
    }
    void framesDrawTheChosenBoxes()
    {
        QFETCH(bool, slim);
        QFETCH(bool, cape);
        QFETCH(bool, elytra);
        QFETCH(int, boxes);
        const QList<Scene::Part> skin = Scene::skinParts(slim);
        const QList<Scene::Part> capes = Scene::capeParts(cape, elytra);
        QCOMPARE(int(skin.size() + capes.size()), boxes);
        // Inner boxes before outer layers.
        QVERIFY(skin.indexOf(Scene::Head) < skin.indexOf(Scene::Hat));
        QCOMPARE(skin.contains(Scene::SlimLeftArm), slim);
        QCOMPARE(skin.contains(Scene::SlimRightSleeve), slim);
        QCOMPARE(skin.contains(Scene::LeftArm), !slim);
        QCOMPARE(skin.contains(Scene::RightSleeve), !slim);
        QCOMPARE(capes.contains(Scene::Cape), cape && !elytra);
        QCOMPARE(capes.contains(Scene::Wing), cape && elytra);
    }

    void slimSwapsOnlyTheArms()
    {
        const QList<Scene::Part> classic = Scene::skinParts(false);
        const QList<Scene::Part> slim = Scene::skinParts(true);
        int differing = 0;
        // Compares position by position, so the slim arms must also keep the classic ones' places
        // in the list. The four are two arms and two sleeves.
        for (int i = 0; i < classic.size(); ++i)
            differing += classic[i] != slim[i];
        QCOMPARE(differing, 4);
    }

    void checkerboardFollowsTheBackground_data()
    {
        QTest::addColumn<QColor>("base");
        QTest::addColumn<bool>("lighter");
        // Dark backgrounds get lighter cells and light ones darker cells, as white leaves no room
        // above it.
        QTest::newRow("dark") << QColor(0x12, 0x0f, 0x18) << true;
        QTest::newRow("white") << QColor(Qt::white) << false;
        QTest::newRow("light grey") << QColor(0xe0, 0xe0, 0xe0) << false;
    }
    void checkerboardFollowsTheBackground()
    {
        QFETCH(QColor, base);
        QFETCH(bool, lighter);
        const QImage board = SkinOpenGLWindow::checkerboard(base);
        QCOMPARE(board.size(), QSize(32, 32));
        // A row of 32 RGB888 pixels is 96 bytes, a multiple of four, so QImage adds no padding
        // between the rows.
        QCOMPARE(board.format(), QImage::Format_RGB888);
        const QColor a = board.pixelColor(0, 0);
        const QColor b = board.pixelColor(1, 0);
        QVERIFY(a != b);
        // The colour depends on whether x + y is even: (1, 1) is, like (0, 0), while (0, 31) is
        // odd, like (1, 0).
        QCOMPARE(board.pixelColor(1, 1), a);
        QCOMPARE(board.pixelColor(0, 31), b);
        // Both colours have to lie on the same side of the background, not one above and one below
        // it.
        for (const QColor& cell : {a, b}) {
            if (lighter)
                QVERIFY(cell.lightness() > base.lightness());
            else
                QVERIFY(cell.lightness() < base.lightness());
        }
    }

    void environmentSwitchDisablesThePreview_data()
    {
        QTest::addColumn<QString>("value");
        // Zero has a row of its own because it disables the preview just as one does.
        QTest::newRow("zero") << QStringLiteral("0");
        QTest::newRow("one") << QStringLiteral("1");
    }
    void environmentSwitchDisablesThePreview()
    {
        QFETCH(QString, value);
        ScopedEnvironmentVariable disable("DOROZOZIRIVODU_DISABLE_GLVULKAN", value);
        QVERIFY(!SkinOpenGLWindow::hasOpenGL());
    }

    void dragTurnsHalfADegreePerWholePixel_data()
    {
        QTest::addColumn<float>("startAngle");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QVector2D>("rotation");
        QTest::newRow("10 right") << 90.0f << QPointF(110, 100) << QVector2D(95, 0);
        // The position is cut to whole pixels, so 100.9 still counts as 100 and nothing turns.
        QTest::newRow("0.9 right") << 90.0f << QPointF(100.9, 100) << QVector2D(90, 0);
        QTest::newRow("10 down") << 90.0f << QPointF(100, 110) << QVector2D(90, 5);
        // The horizontal angle stays within one turn: 355 + 10 gives 5, and 0 - 2 in the next row
        // gives 358.
        QTest::newRow("wrap past 360") << 355.0f << QPointF(120, 100) << QVector2D(5, 0);
        QTest::newRow("wrap below 0") << 0.0f << QPointF(96, 100) << QVector2D(358, 0);
    }
    void dragTurnsHalfADegreePerWholePixel()
    {
        QFETCH(float, startAngle);
        QFETCH(QPointF, to);
        QFETCH(QVector2D, rotation);
        TestWindow window;
        // Turn to the start angle by a drag of its own.
        window.press(QPointF(0, 0));
        // The window starts at 90 degrees and turns half a degree per pixel, hence the factor 2:
        // reaching 355 takes 530 pixels, reaching 0 takes -180.
        window.move(QPointF((startAngle - 90) * 2, 0));
        window.release(QPointF(0, 0));
        // The first drag may have left the figure coasting. This press stops it, and as no event
        // loop runs in between, the start angle is still exact.
        window.press(QPointF(100, 100));
        window.move(to);
        QCOMPARE(window.rotation(), rotation);
        // The window was never shown or resized, so the projection is still the identity.
        QCOMPARE(window.projection(), QMatrix4x4());
    }

    void rightButtonAloneDoesNotTurn()
    {
        TestWindow window;
        window.press(QPointF(10, 10), Qt::RightButton);
        window.move(QPointF(50, 10), Qt::RightButton);
        // The left button is reported as held here but was never pressed on the window, so no drag
        // is under way and the angle stays at 90.
        window.move(QPointF(90, 10), Qt::LeftButton);
        QCOMPARE(window.rotation(), QVector2D(90, 0));
    }

    void verticalAngleIsNotClamped()
    {
        TestWindow window;
        window.press(QPointF(0, 0));
        window.move(QPointF(0, 400));
        // 400 pixels are 200 degrees, so the figure can be turned over its head; only the
        // horizontal angle wraps.
        QCOMPARE(window.rotation().y(), 200.0f);
    }

    void slowReleaseDoesNotCoast()
    {
        TestWindow window;
        window.press(QPointF(0, 0));
        // The drag goes straight down and gives no horizontal speed to coast on.
        window.move(QPointF(0, 30));
        window.release(QPointF(0, 30));
        QVERIFY(!window.isSpinning());
    }

    void flickCoastsAndStopsByItself()
    {
        TestWindow window;
        window.press(QPointF(0, 0));
        window.move(QPointF(20, 0));
        window.move(QPointF(40, 0));
        // Each move turns 10 degrees. The value fits a speed that goes half way towards the latest
        // step each time: 0, then 5, then 7.5.
        QCOMPARE(window.spinVelocity(), 7.5f);
        window.release(QPointF(40, 0));
        QVERIFY(window.isSpinning());
        const float afterDrag = window.rotation().x();
        // The timer that drives the coasting needs the event loop, which runs inside this macro.
        QTRY_VERIFY_WITH_TIMEOUT(window.rotation().x() != afterDrag, 2000);
        QVERIFY(window.spinVelocity() < 7.5f);
        // 7.5 × 0.92^n < 0.05 after 61 steps of 16 ms.
        QTRY_VERIFY_WITH_TIMEOUT(!window.isSpinning(), 10000);
        // The speed ends at exactly zero instead of staying at some small rest below 0.05.
        QCOMPARE(window.spinVelocity(), 0.0f);
    }

    void pressStopsCoasting()
    {
        TestWindow window;
        window.press(QPointF(0, 0));
        window.move(QPointF(40, 0));
        window.release(QPointF(40, 0));
        QVERIFY(window.isSpinning());
        window.press(QPointF(40, 0));
        QVERIFY(!window.isSpinning());
        // The press clears the speed as well as the movement, so a plain click on a coasting
        // figure leaves it standing.
        QCOMPARE(window.spinVelocity(), 0.0f);
    }

    void wheelStopsAtSixteenTowardsTheModel()
    {
        TestWindow window;
        window.wheel(120);
        // One notch moves the camera by 1.2.
        QCOMPARE(window.distance(), 46.8f);
        // From 46.8 the limit is reached after 26 notches; the other 14 must leave the distance at
        // exactly 16.
        for (int i = 0; i < 40; ++i)
            window.wheel(120);
        QCOMPARE(window.distance(), 16.0f);
        for (int i = 0; i < 100; ++i)
            window.wheel(-120);
        // 100 notches back from 16 come to about 136, so the way out has no limit up to there.
        QVERIFY(window.distance() > 135.0f);
    }

    void updatesBeforeTheFirstShowChangeNothing()
    {
        TestWindow window;
        SkinModel* none = nullptr;
        // Without a scene there is nothing to update. These calls must pass quietly and must not
        // create a scene early, as that needs a GL context.
        window.updateScene(none);
        window.updateCape(QImage(64, 32, QImage::Format_ARGB32));
        window.setElytraVisible(true);
        QVERIFY(!window.hasScene());
    }
};

// Supplies the application object, whose event loop the coasting tests need for their timer.
QTEST_MAIN(SkinPreviewGeometryTest)
#include "tst_SkinPreviewGeometry.moc"
