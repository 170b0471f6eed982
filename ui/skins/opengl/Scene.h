#pragma once

#include <QImage>
#include <QList>
#include <QMatrix4x4>
#include <QOpenGLFunctions>
#include <QPoint>
#include <QSize>
#include <QVector3D>

class QOpenGLShaderProgram;
class QOpenGLTexture;

namespace opengl {

class BoxGeometry;

// The player model of the skin preview: every box with the skin and cape textures and the
// switches that choose which are drawn. Owned by the preview window, built and destroyed with
// its context current.
class Scene : protected QOpenGLFunctions {
public:
    // The boxes of the model, in the order they are built.
    enum Part {
        Head,
        Body,
        RightLeg,
        LeftLeg,
        Hat,
        Jacket,
        RightTrouserLeg,
        LeftTrouserLeg,
        RightArm,
        LeftArm,
        RightSleeve,
        LeftSleeve,
        SlimRightArm,
        SlimLeftArm,
        SlimRightSleeve,
        SlimLeftSleeve,
        Cape,
        Wing,
        MirroredWing,
        PartCount
    };
    struct PartLayout {
        QVector3D size;
        QVector3D position;
        QPoint textureOrigin;
        QVector3D textureDimensions;
        QSize textureSize;
    };
    static PartLayout layout(Part part);
    // Extra turns of the cape and the wings; identity for the rest.
    static QMatrix4x4 modelMatrix(Part part);
    // What one frame draws with the skin texture, then with the cape texture, in drawing order.
    static QList<Part> skinParts(bool slim);
    static QList<Part> capeParts(bool capeVisible, bool elytraVisible);

    Scene(const QImage& skin, bool slim, const QImage& cape);
    virtual ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // With the model program bound and "mvp_matrix" set.
    void draw(QOpenGLShaderProgram* program);
    void setSkin(const QImage& skin, bool slim);
    void setCape(const QImage& cape);
    void setElytraVisible(bool visible);

    bool isSlim() const { return m_slim; }
    bool isCapeVisible() const { return m_capeVisible; }
    bool isElytraVisible() const { return m_elytraVisible; }

private:
    BoxGeometry* box(Part part) const;
    void refreshTexture(QOpenGLTexture* texture, const QImage& image);

    QList<BoxGeometry*> m_staticParts;
    QList<BoxGeometry*> m_classicArms;
    QList<BoxGeometry*> m_slimArms;
    QList<BoxGeometry*> m_staticOverlays;
    QList<BoxGeometry*> m_classicSleeves;
    QList<BoxGeometry*> m_slimSleeves;
    BoxGeometry* m_capeBox = nullptr;
    QList<BoxGeometry*> m_elytraWings;
    QOpenGLTexture* m_skinTexture = nullptr;
    QOpenGLTexture* m_capeTexture = nullptr;
    bool m_slim = false;
    bool m_capeVisible = false;
    bool m_elytraVisible = false;
};

}  // namespace opengl
