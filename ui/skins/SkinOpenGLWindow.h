#pragma once

#include <QColor>
#include <QImage>
#include <QMatrix4x4>
#include <QOpenGLFunctions>
#include <QOpenGLWindow>
#include <QTimer>
#include <QVector2D>

#include "SkinProvider.h"

class QOpenGLShaderProgram;
class QOpenGLTexture;
class SkinModel;

namespace opengl {
class BoxGeometry;
class Scene;
}  // namespace opengl

// The 3D skin preview: the player model on a checkerboard or a plain background, turned by
// dragging with the left button (coasting after a flick) and moved nearer or farther by the
// wheel. Embedded through a window container by its owner, which provides the skin.
class SkinOpenGLWindow : public QOpenGLWindow, protected QOpenGLFunctions {
    Q_OBJECT
public:
    SkinOpenGLWindow(SkinProvider* provider, QColor color);
    ~SkinOpenGLWindow() override;

    // Whether the preview may be created: not when the environment switch is set or no GL
    // context can be made. Owners ask before constructing a window.
    static bool hasOpenGL();
    // The two checker colours drawn from the background colour.
    static QImage checkerboard(const QColor& base);

    // Null shows the default skin.
    void updateScene(SkinModel* skin);
    void updateCape(const QImage& cape);
    void setElytraVisible(bool visible);
    void setFlatBackground(const QColor& color);
    // A new background colour (another theme): the checkerboard is made again from it.
    void setBackgroundColor(const QColor& color);

    QVector2D rotation() const { return m_rotation; }
    float distance() const { return m_distance; }
    float spinVelocity() const { return m_spinVelocity; }
    bool isSpinning() const { return m_spinTimer.isActive(); }
    bool hasScene() const { return m_scene != nullptr; }
    opengl::Scene* scene() const { return m_scene; }
    QMatrix4x4 projection() const { return m_projection; }

Q_SIGNALS:
    void glInitFailed(const QString& reason);

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void spinStep();
    void failInit(const QString& reason);
    void makeBackgroundTexture();
    QOpenGLShaderProgram* buildProgram(const QString& vertexShader, const QString& what);

    QOpenGLShaderProgram* m_modelProgram = nullptr;
    QOpenGLShaderProgram* m_backgroundProgram = nullptr;
    opengl::Scene* m_scene = nullptr;
    QMatrix4x4 m_projection;
    QVector2D m_mousePosition;
    bool m_mousePressed = false;
    float m_distance = 48;
    QVector2D m_rotation{90, 0};
    QTimer m_spinTimer;
    float m_spinVelocity = 0;
    bool m_repaintOnce = true;
    opengl::BoxGeometry* m_backgroundQuad = nullptr;
    QOpenGLTexture* m_backgroundTexture = nullptr;
    QColor m_baseColor;
    bool m_flatBackground = false;
    bool m_backgroundStale = false;
    SkinProvider* m_provider = nullptr;
};
