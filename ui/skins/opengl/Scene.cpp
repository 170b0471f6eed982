/*
 * Assembles a player model from boxes and draws it with a skin texture and a cape texture. The
 * static functions describe the model without GL: layout gives sizes and texture areas,
 * modelMatrix the extra turns, skinParts and capeParts the drawing order. The constructor builds
 * the boxes for both arm widths, the cape and the wings up front, so the switches only change
 * which ones draw picks. Building, drawing, changing textures and destroying need the GL context
 * current.
 */
#include "Scene.h"

#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>

#include "BoxGeometry.h"

namespace opengl {

namespace {

const QSize kSkinSize(64, 64);
const QSize kCapeSize(64, 32);

}  // namespace

// y = 0 is the neck: the head spans 0 to 8, the body -12 to 0 and the legs -24 to -12. Right-hand
// parts lie at negative x. A part's texture dimensions stay those of the inner box even where its
// size is larger.
Scene::PartLayout Scene::layout(Part part)
{
    const auto skin = [](QVector3D size, QVector3D position, QPoint origin, QVector3D dims) {
        return PartLayout{size, position, origin, dims, kSkinSize};
    };
    // One model unit is one texel; the outer layers stretch the inner layout over a larger box.
    switch (part) {
        case Head:
            return skin({8, 8, 8}, {0, 4, 0}, {0, 0}, {8, 8, 8});
        case Body:
            return skin({8, 12, 4}, {0, -6, 0}, {16, 16}, {8, 12, 4});
        case RightLeg:
            // At 1.9 from the centre, a leg 4 wide reaches 0.1 past the middle, so the two legs
            // overlap slightly.
            return skin({4, 12, 4}, {-1.9f, -18, -0.1f}, {0, 16}, {4, 12, 4});
        case LeftLeg:
            return skin({4, 12, 4}, {1.9f, -18, -0.1f}, {16, 48}, {4, 12, 4});
        case Hat:
            // The hat is 9 wide around an 8-wide head, so it stands out 0.5 on each side; the
            // other outer layers stand out 0.25.
            return skin({9, 9, 9}, {0, 4, 0}, {32, 0}, {8, 8, 8});
        case Jacket:
            return skin({8.5f, 12.5f, 4.5f}, {0, -6, 0}, {16, 32}, {8, 12, 4});
        case RightTrouserLeg:
            return skin({4.5f, 12.5f, 4.5f}, {-1.9f, -18, -0.1f}, {0, 32}, {4, 12, 4});
        case LeftTrouserLeg:
            return skin({4.5f, 12.5f, 4.5f}, {1.9f, -18, -0.1f}, {0, 48}, {4, 12, 4});
        case RightArm:
            return skin({4, 12, 4}, {-6, -6, 0}, {40, 16}, {4, 12, 4});
        case LeftArm:
            return skin({4, 12, 4}, {6, -6, 0}, {32, 48}, {4, 12, 4});
        case RightSleeve:
            return skin({4.5f, 12.5f, 4.5f}, {-6, -6, 0}, {40, 32}, {4, 12, 4});
        case LeftSleeve:
            return skin({4.5f, 12.5f, 4.5f}, {6, -6, 0}, {48, 48}, {4, 12, 4});
        case SlimRightArm:
            // The inner edge stays against the body at x = 4: a slim arm spans 4 to 7 (5.5 ± 1.5),
            // a classic one 4 to 8 (6 ± 2).
            return skin({3, 12, 4}, {-5.5f, -6, 0}, {40, 16}, {3, 12, 4});
        case SlimLeftArm:
            return skin({3, 12, 4}, {5.5f, -6, 0}, {32, 48}, {3, 12, 4});
        case SlimRightSleeve:
            return skin({3.5f, 12.5f, 4.5f}, {-5.5f, -6, 0}, {40, 32}, {3, 12, 4});
        case SlimLeftSleeve:
            return skin({3.5f, 12.5f, 4.5f}, {5.5f, -6, 0}, {48, 48}, {3, 12, 4});
        case Cape:
            return PartLayout{{10, 16, 1}, {0, -8, 2.5f}, {0, 0}, {10, 16, 1}, kCapeSize};
        case Wing:
        case MirroredWing:
            // The cape's areas take 2 * (10 + 1) = 22 texels across, so the wing's begin at x = 22
            // of the same texture. The box is 2 units larger than its texel dimensions on each
            // axis.
            return PartLayout{{12, 22, 4}, {0, -13, -2}, {22, 0}, {10, 20, 2}, kCapeSize};
        case PartCount:
            break;
    }
    return {};
}

// The calls multiply on the right, so the last one written acts on the vertices first.
QMatrix4x4 Scene::modelMatrix(Part part)
{
    QMatrix4x4 matrix;
    switch (part) {
        case Cape:
            // Behind the body, its lower end swung backwards.
            matrix.rotate(10.8f, 1, 0, 0);
            // The half turn acts first and takes the cape from z 2 to 3 round to -3 to -2, just
            // behind the body. The tilt then moves its lower end further back, to about z = -5.
            matrix.rotate(180.0f, 0, 1, 0);
            break;
        case MirroredWing:
            // Written first, the mirroring acts last: it reflects the fully turned wing across x =
            // 0. It also reverses the winding of the triangles.
            matrix.scale(-1, 1, 1);
            [[fallthrough]];
        case Wing:
            matrix.rotate(15.0f, 1, 0, 0);
            matrix.rotate(15.0f, 0, 0, 1);
            matrix.rotate(1.0f, 1, 0, 0);
            break;
        default:
            break;
    }
    return matrix;
}

QList<Scene::Part> Scene::skinParts(bool slim)
{
    // Inner boxes before their outer layers: the layers' transparent texels are discarded and
    // leave the inner box showing.
    QList<Part> parts{Head, Body, RightLeg, LeftLeg};
    parts << (slim ? QList<Part>{SlimRightArm, SlimLeftArm} : QList<Part>{RightArm, LeftArm});
    parts << QList<Part>{Hat, Jacket, RightTrouserLeg, LeftTrouserLeg};
    parts << (slim ? QList<Part>{SlimRightSleeve, SlimLeftSleeve} : QList<Part>{RightSleeve, LeftSleeve});
    return parts;
}

QList<Scene::Part> Scene::capeParts(bool capeVisible, bool elytraVisible)
{
    // A hidden cape hides the wings too, whatever elytraVisible says, since both use the cape
    // texture.
    if (!capeVisible)
        return {};
    return elytraVisible ? QList<Part>{Wing, MirroredWing} : QList<Part>{Cape};
}

Scene::Scene(const QImage& skin, bool slim, const QImage& cape)
{
    initializeOpenGLFunctions();
    const auto make = [](Part part) {
        const PartLayout l = layout(part);
        auto* box = new BoxGeometry(l.size, l.position, l.textureOrigin, l.textureDimensions, l.textureSize);
        box->modelMatrix() = modelMatrix(part);
        return box;
    };
    // The parts in these lists must follow the order of the enum, because box() finds them by
    // subtracting the first part's value.
    for (Part part : {Head, Body, RightLeg, LeftLeg})
        m_staticParts.append(make(part));
    for (Part part : {Hat, Jacket, RightTrouserLeg, LeftTrouserLeg})
        m_staticOverlays.append(make(part));
    for (Part part : {RightArm, LeftArm})
        m_classicArms.append(make(part));
    for (Part part : {RightSleeve, LeftSleeve})
        m_classicSleeves.append(make(part));
    for (Part part : {SlimRightArm, SlimLeftArm})
        m_slimArms.append(make(part));
    for (Part part : {SlimRightSleeve, SlimLeftSleeve})
        m_slimSleeves.append(make(part));
    m_capeBox = make(Cape);
    m_elytraWings.append(make(Wing));
    m_elytraWings.append(make(MirroredWing));

    m_skinTexture = new QOpenGLTexture(QOpenGLTexture::Target2D);
    refreshTexture(m_skinTexture, skin);
    m_capeTexture = new QOpenGLTexture(QOpenGLTexture::Target2D);
    refreshTexture(m_capeTexture, cape);
    m_slim = slim;
    // A null cape image leaves both cape and wings undrawn until setCape brings a picture; the
    // wings also wait for setElytraVisible.
    m_capeVisible = !cape.isNull();
    m_elytraVisible = false;
}

Scene::~Scene()
{
    for (const QList<BoxGeometry*>* list :
         {&m_staticParts, &m_classicArms, &m_slimArms, &m_elytraWings, &m_staticOverlays, &m_classicSleeves, &m_slimSleeves})
        qDeleteAll(*list);
    delete m_capeBox;
    m_skinTexture->destroy();
    delete m_skinTexture;
    m_capeTexture->destroy();
    delete m_capeTexture;
}

// Turns a part into a list position by its distance from the first of its group: LeftTrouserLeg is
// 7 and Hat is 4, so it is entry 3 of the overlays. Reordering the enum or inserting a value
// inside a group breaks this. The returned box stays owned by the scene.
BoxGeometry* Scene::box(Part part) const
{
    switch (part) {
        case Head:
        case Body:
        case RightLeg:
        case LeftLeg:
            return m_staticParts.at(part - Head);
        case Hat:
        case Jacket:
        case RightTrouserLeg:
        case LeftTrouserLeg:
            return m_staticOverlays.at(part - Hat);
        case RightArm:
        case LeftArm:
            return m_classicArms.at(part - RightArm);
        case RightSleeve:
        case LeftSleeve:
            return m_classicSleeves.at(part - RightSleeve);
        case SlimRightArm:
        case SlimLeftArm:
            return m_slimArms.at(part - SlimRightArm);
        case SlimRightSleeve:
        case SlimLeftSleeve:
            return m_slimSleeves.at(part - SlimRightSleeve);
        case Cape:
            return m_capeBox;
        case Wing:
        case MirroredWing:
            return m_elytraWings.at(part - Wing);
        case PartCount:
            break;
    }
    return nullptr;
}

void Scene::draw(QOpenGLShaderProgram* program)
{
    // A texture without content (a null image) is never created; drawing then samples none.
    const auto bind = [](QOpenGLTexture* texture) {
        if (texture->isCreated())
            texture->bind();
    };
    const auto release = [](QOpenGLTexture* texture) {
        if (texture->isCreated())
            texture->release();
    };
    bind(m_skinTexture);
    program->setUniformValue("texture", 0);
    for (Part part : skinParts(m_slim))
        box(part)->draw(program);
    release(m_skinTexture);

    const QList<Part> cape = capeParts(m_capeVisible, m_elytraVisible);
    if (!cape.isEmpty()) {
        bind(m_capeTexture);
        program->setUniformValue("texture", 0);
        for (Part part : cape)
            box(part)->draw(program);
        release(m_capeTexture);
    }
}

// The slim flag only selects among boxes that already exist, so changing the arm width rebuilds no
// geometry.
void Scene::setSkin(const QImage& skin, bool slim)
{
    m_slim = slim;
    refreshTexture(m_skinTexture, skin);
}

void Scene::setCape(const QImage& cape)
{
    m_capeVisible = !cape.isNull();
    refreshTexture(m_capeTexture, cape);
}

// Touches no GL state; the choice between cape and wings takes effect at the next draw.
void Scene::setElytraVisible(bool visible)
{
    m_elytraVisible = visible;
}

void Scene::refreshTexture(QOpenGLTexture* texture, const QImage& image)
{
    if (!texture)
        return;
    if (texture->isCreated() && texture->isBound())
        texture->release();
    // The old texture is destroyed first because allocated storage cannot take an image of another
    // size or format. A null image stops after this step, leaving the texture not created, which
    // is what draw tests for.
    texture->destroy();
    if (image.isNull())
        return;
    texture->create();
    // setData sizes the texture from the image; the texels stay sharp and there are no mipmaps.
    texture->setData(image.mirrored(), QOpenGLTexture::DontGenerateMipMaps);
    // The filters belong to the texture object just created, so they are set again after each
    // refresh.
    texture->setMinificationFilter(QOpenGLTexture::Nearest);
    texture->setMagnificationFilter(QOpenGLTexture::Nearest);
}

}  // namespace opengl
