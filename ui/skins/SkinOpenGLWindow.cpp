/*
 * Draws a player model that can be turned and zoomed inside a QOpenGLWindow, over a checkerboard
 * or a plain colour. Qt calls initializeGL first, which builds both shader programs, the
 * background and the scene from the provider's current skin; resizeGL then sets the projection and
 * paintGL draws each frame from the stored state. Input handlers and setters mostly change that
 * state and ask for a repaint, so drawing stays in paintGL. GL objects belong to this window's
 * context, which must be current whenever they are made, changed or deleted.
 */
#include "SkinOpenGLWindow.h"

#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QProcessEnvironment>
#include <QSurfaceFormat>
#include <QWheelEvent>
#include <QtMath>
#include <algorithm>
#include <cmath>

#include "BuildConfig.h"
#include "opengl/BoxGeometry.h"
#include "opengl/Scene.h"
#include "skins/SkinModel.h"
#include "themes/Rainbow.h"

// Declares the bundle's registration function, which must live outside any namespace.
static void registerShaders()
{
    // Resources linked in from a static library may not register themselves, and the ":/shaders/"
    // paths would then not be found.
    Q_INIT_RESOURCE(shaders);
}

namespace {

constexpr float kDegreesPerPixel = 0.5f;
constexpr float kSpinDecay = 0.92f;
// In degrees per timer step, the same unit as m_spinVelocity.
constexpr float kSpinStop = 0.05f;
constexpr float kMinDistance = 16.0f;

// Corrects by one turn at most, which is enough for steps under 360 degrees: 370 becomes 10 and -5
// becomes 355.
float wrapDegrees(float angle)
{
    if (angle > 360.0f)
        angle -= 360.0f;
    else if (angle < 0.0f)
        angle += 360.0f;
    return angle;
}

}  // namespace

SkinOpenGLWindow::SkinOpenGLWindow(SkinProvider* provider, QColor color)
    : QOpenGLWindow(QOpenGLWindow::NoPartialUpdate), m_baseColor(color), m_provider(provider)
{
    registerShaders();
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    // The format has to be set before the native window exists; a later change would not reach the
    // context.
    format.setDepthBufferSize(24);
    setFormat(format);
    m_spinTimer.setInterval(16);
    connect(&m_spinTimer, &QTimer::timeout, this, &SkinOpenGLWindow::spinStep);
}

SkinOpenGLWindow::~SkinOpenGLWindow()
{
    // Deleting textures, buffers and programs needs their context current. The programs are also
    // children of this window, but QObject would delete them only after this body, when the
    // context has been given up.
    makeCurrent();
    delete m_scene;
    m_scene = nullptr;
    delete m_backgroundQuad;
    m_backgroundQuad = nullptr;
    if (m_backgroundTexture) {
        if (m_backgroundTexture->isCreated())
            m_backgroundTexture->destroy();
        delete m_backgroundTexture;
        m_backgroundTexture = nullptr;
    }
    for (QOpenGLShaderProgram** program : {&m_modelProgram, &m_backgroundProgram}) {
        if (!*program)
            continue;
        if ((*program)->isLinked())
            (*program)->release();
        (*program)->removeAllShaders();
        delete *program;
        *program = nullptr;
    }
    doneCurrent();
    m_spinTimer.stop();
}

// Any non-empty value of the variable turns the preview off, even "0". Otherwise a throwaway
// context is created with the default format to see whether the platform can supply one.
bool SkinOpenGLWindow::hasOpenGL()
{
    const QString variable = QStringLiteral("%1_DISABLE_GLVULKAN").arg(BuildConfig.environmentPrefix);
    if (!QProcessEnvironment::systemEnvironment().value(variable).isEmpty())
        return false;
    QOpenGLContext probe;
    probe.setFormat(QSurfaceFormat::defaultFormat());
    return probe.create();
}

QImage SkinOpenGLWindow::checkerboard(const QColor& base)
{
    const auto linear = [](double c) { return std::pow(std::clamp(c, 0.0, 1.0), 2.2); };
    // Weighted brightness of the linearised channels, from 0 to 1. A mid grey of 0.5 gives about
    // 0.22 and so counts as dark; for greys the switch lies near 0.73.
    const double luma = 0.2126 * linear(base.redF()) + 0.7152 * linear(base.greenF()) + 0.0722 * linear(base.blueF());
    QColor first;
    QColor second;
    if (luma < 0.5) {
        first = Rainbow::lighten(base, 0.05, 1.0);
        second = Rainbow::lighten(Rainbow::lighten(base, 0.05, 1.0), 0.05, 1.0);
    } else {
        first = Rainbow::darken(base, 0.45, 1.0);
        second = Rainbow::darken(Rainbow::darken(base, 0.2, 1.0), 0.45, 1.0);
    }
    QImage image(32, 32, QImage::Format_RGB888);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            image.setPixelColor(x, y, (x + y) % 2 == 0 ? first : second);
    return image;
}

QOpenGLShaderProgram* SkinOpenGLWindow::buildProgram(const QString& vertexShader, const QString& what)
{
    // Stored in its member before anything can fail, because failInit reads the logs through those
    // members.
    auto* program = new QOpenGLShaderProgram(this);
    if (what == QLatin1String("model"))
        m_modelProgram = program;
    else
        m_backgroundProgram = program;
    // The failure texts are fixed log and signal texts, not translated.
    if (!program->addCacheableShaderFromSourceFile(QOpenGLShader::Vertex, vertexShader))
        failInit(what + QStringLiteral(" vertex shader failed to compile"));
    if (!program->addCacheableShaderFromSourceFile(QOpenGLShader::Fragment, QStringLiteral(":/shaders/fshader.glsl")))
        failInit(what + QStringLiteral(" fragment shader failed to compile"));
    // Cacheable shaders may be compiled as late as this call, so an error in their source can
    // first show up here.
    if (!program->link())
        failInit(what + QStringLiteral(" shader program failed to link"));
    if (!program->bind())
        failInit(what + QStringLiteral(" shader program failed to bind"));
    return program;
}

// Needs the context current and does not free an earlier texture; paintGL deletes the old one
// before calling. Nearest filtering keeps the one-pixel squares sharp when they are stretched.
void SkinOpenGLWindow::makeBackgroundTexture()
{
    m_backgroundTexture = new QOpenGLTexture(checkerboard(m_baseColor), QOpenGLTexture::DontGenerateMipMaps);
    m_backgroundTexture->setMinificationFilter(QOpenGLTexture::Nearest);
    m_backgroundTexture->setMagnificationFilter(QOpenGLTexture::Nearest);
}

void SkinOpenGLWindow::initializeGL()
{
    // Must come before any gl call, since it resolves the function pointers for the current
    // context.
    initializeOpenGLFunctions();
    glClearColor(0, 0, 1, 1);

    buildProgram(QStringLiteral(":/shaders/vshader_skin_model.glsl"), QStringLiteral("model"));
    buildProgram(QStringLiteral(":/shaders/vshader_skin_background.glsl"), QStringLiteral("background"));

    makeBackgroundTexture();

    QImage skin;
    bool slim = false;
    QImage cape;
    // The provider is asked here because updateScene and updateCape do nothing until the scene
    // exists, so an earlier choice is picked up now. A cape id missing from the map yields a null
    // image.
    if (SkinModel* entry = m_provider ? m_provider->getSelectedSkin() : nullptr) {
        skin = entry->texture();
        slim = entry->model() == SkinModel::SLIM;
        cape = m_provider->capes().value(entry->capeId());
    } else {
        skin = SkinModel::defaultTexture();
    }
    m_scene = new opengl::Scene(skin, slim, cape);
    m_backgroundQuad = opengl::BoxGeometry::Plane();
    // Only meaningful for the fixed-function compatibility profile; harmless elsewhere.
    if (!context()->isOpenGLES())
        glEnable(GL_TEXTURE_2D);
}

void SkinOpenGLWindow::resizeGL(int width, int height)
{
    // A height of zero would divide by zero. At 800 by 400 the aspect is 2, so x is scaled by
    // about 1.207 and y by 2.414, which keeps the model's proportions.
    const double aspect = height == 0 ? double(width) : double(width) / double(height);
    const float f = 2.414213562373095f;  // cot(22.5°): a vertical field of view of 45°
    // An infinite perspective with reversed depth; the model shader turns it back (see there).
    m_projection = QMatrix4x4(float(f / aspect), 0, 0, 0,  //
                              0, f, 0, 0,                  //
                              0, 0, 0, 15,                 //
                              0, 0, -1, 0);
}

void SkinOpenGLWindow::paintGL()
{
    // Window sizes are in device-independent pixels and the viewport in physical ones: a width of
    // 400 at ratio 1.5 needs 600.
    const qreal ratio = devicePixelRatio();
    if (ratio != 1.0)
        glViewport(0, 0, qRound(width() * ratio), qRound(height() * ratio));
    if (m_flatBackground)
        glClearColor(m_baseColor.redF(), m_baseColor.greenF(), m_baseColor.blueF(), 1.0f);
    // Replaced here because the context is current during painting.
    if (m_backgroundStale && m_backgroundTexture) {
        m_backgroundTexture->destroy();
        delete m_backgroundTexture;
        makeBackgroundTexture();
        m_backgroundStale = false;
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    if (!m_flatBackground && m_backgroundProgram && m_backgroundQuad && m_backgroundTexture) {
        m_backgroundProgram->bind();
        // The background neither tests nor writes depth, so the model drawn afterwards always
        // covers it. The mask must be restored, as glClear also obeys it and the next frame's
        // depth would otherwise not be cleared.
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        m_backgroundTexture->bind();
        // The value is the texture unit, not the texture's id.
        m_backgroundProgram->setUniformValue("texture", 0);
        m_backgroundQuad->draw(m_backgroundProgram);
        m_backgroundTexture->release();
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
        m_backgroundProgram->release();
    }

    // Degrees to radians. The eye circles the point (0, -8, 0); the starting rotation (90, 0) at
    // distance 48 puts it at (0, -8, 48), looking along negative z.
    const float h = m_rotation.x() * 0.017453292f;
    const float v = m_rotation.y() * 0.017453292f;
    const QVector3D eye(m_distance * std::cos(v) * std::cos(h), m_distance * std::sin(v) - 8.0f, m_distance * std::cos(v) * std::sin(h));
    QMatrix4x4 view;
    view.lookAt(eye, QVector3D(0, -8, 0), QVector3D(0, 1, 0));

    if (m_modelProgram && m_scene) {
        m_modelProgram->bind();
        m_modelProgram->setUniformValue("mvp_matrix", m_projection * view);
        m_scene->draw(m_modelProgram);
        m_modelProgram->release();
    }

    // Requests one extra frame after the first; the flag is cleared beforehand so that this does
    // not repeat.
    if (m_repaintOnce) {
        m_repaintOnce = false;
        update();
    }
}

void SkinOpenGLWindow::mousePressEvent(QMouseEvent* event)
{
    m_mousePressed = true;
    m_mousePosition = QVector2D(event->position().toPoint());
    // Pressing catches a coasting model, and clearing the speed means a click without a drag does
    // not set it off again.
    m_spinTimer.stop();
    m_spinVelocity = 0;
}

void SkinOpenGLWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        m_mousePressed = false;
        return;
    }
    if (!m_mousePressed)
        return;
    const QVector2D moved = QVector2D(event->position()) - m_mousePosition;
    // Whole pixels only: a sub-pixel jitter turns nothing.
    const QVector2D delta(std::trunc(moved.x()) * kDegreesPerPixel, std::trunc(moved.y()) * kDegreesPerPixel);
    m_rotation += delta;
    m_rotation.setX(wrapDegrees(m_rotation.x()));
    // A running average smooths the flick: from rest, two moves of 4 degrees give speeds of 2 and
    // then 3.
    m_spinVelocity = 0.5f * m_spinVelocity + 0.5f * delta.x();
    m_mousePosition = QVector2D(event->position().toPoint());
    update();
}

void SkinOpenGLWindow::mouseReleaseEvent(QMouseEvent*)
{
    m_mousePressed = false;
    if (std::abs(m_spinVelocity) > kSpinStop)
        m_spinTimer.start();
}

// One coasting step, about every 16 ms. A release at 3 degrees per step fades below the stop limit
// after 50 steps, roughly 0.8 seconds.
void SkinOpenGLWindow::spinStep()
{
    m_rotation.setX(wrapDegrees(m_rotation.x() + m_spinVelocity));
    m_spinVelocity *= kSpinDecay;
    if (std::abs(m_spinVelocity) < kSpinStop) {
        m_spinVelocity = 0;
        m_spinTimer.stop();
    }
    update();
}

void SkinOpenGLWindow::wheelEvent(QWheelEvent* event)
{
    // A usual wheel notch reports 120, which moves the eye 1.2 units; scrolling forward brings it
    // nearer.
    m_distance -= float(event->angleDelta().y()) * 0.01f;
    if (m_distance <= kMinDistance)
        m_distance = kMinDistance;
    update();
}

void SkinOpenGLWindow::failInit(const QString& reason)
{
    const QString modelLog = m_modelProgram ? m_modelProgram->log() : QString();
    const QString backgroundLog = m_backgroundProgram ? m_backgroundProgram->log() : QString();
    qWarning() << "SkinOpenGLWindow: GL init failed:" << reason;
    if (!modelLog.trimmed().isEmpty())
        qWarning() << "SkinOpenGLWindow: model shader log:" << modelLog;
    if (!backgroundLog.trimmed().isEmpty())
        qWarning() << "SkinOpenGLWindow: background shader log:" << backgroundLog;
    // Emitted before closing, so directly connected slots run while the window is still open.
    Q_EMIT glInitFailed(reason);
    close();
}

void SkinOpenGLWindow::updateScene(SkinModel* skin)
{
    if (!m_scene)
        return;
    // Two previews can live at once: the textures belong to this window's context.
    makeCurrent();
    if (skin)
        m_scene->setSkin(skin->texture(), skin->model() == SkinModel::SLIM);
    else
        m_scene->setSkin(SkinModel::defaultTexture(), false);
    update();
}

void SkinOpenGLWindow::updateCape(const QImage& cape)
{
    if (!m_scene)
        return;
    makeCurrent();
    m_scene->setCape(cape);
    update();
}

void SkinOpenGLWindow::setElytraVisible(bool visible)
{
    if (m_scene)
        m_scene->setElytraVisible(visible);
}

void SkinOpenGLWindow::setBackgroundColor(const QColor& color)
{
    // An unchanged colour would only cause a needless texture rebuild.
    if (color == m_baseColor)
        return;
    m_baseColor = color;
    // The texture belongs to the context: it is made again at the next frame, where that is current.
    m_backgroundStale = true;
    update();
}

void SkinOpenGLWindow::setFlatBackground(const QColor& color)
{
    // Nothing here sets the flag back, so the checkerboard stays off for this window; later
    // colours from setBackgroundColor then serve as the plain fill.
    m_flatBackground = true;
    m_baseColor = color;
}
