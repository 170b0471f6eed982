#pragma once

#include <QMatrix4x4>
#include <QOpenGLBuffer>
#include <QOpenGLFunctions>
#include <QPoint>
#include <QSize>
#include <QVector2D>
#include <QVector3D>
#include <QVector4D>
#include <array>

class QOpenGLShaderProgram;

namespace opengl {

// The layout of every vertex buffer of the skin preview.
struct VertexData {
    QVector4D position;
    QVector2D texCoord;
};
static_assert(sizeof(VertexData) == 24, "the shaders read 24-byte vertices");

// The unit cube centred on the origin, four corners per face: +z, +x, -z, -x, -y, +y.
extern const std::array<QVector4D, 24> vertices;
// One triangle strip over the six faces, joined by degenerate triangles.
extern const std::array<GLushort, 34> indices;
// The background quad, already in clip space.
extern const std::array<VertexData, 4> planeVertices;
extern const std::array<GLushort, 5> planeIndices;

// The vertices of one box of the player model: the unit cube moved to `position` and stretched
// to `size`, its faces textured from the game's box layout at texel (u, v) of a width × height
// texture. Needs no GL context, so the layout is checked without a display.
std::array<VertexData, 24> boxVertices(const QVector3D& size,
                                       const QVector3D& position,
                                       float u,
                                       float v,
                                       float width,
                                       float height,
                                       float depth,
                                       float textureWidth,
                                       float textureHeight);

// One textured box with its GPU buffers. Created and destroyed with the preview's context current.
class BoxGeometry : protected QOpenGLFunctions {
public:
    BoxGeometry(QVector3D size, QVector3D position, QPoint textureOrigin, QVector3D textureDimensions, QSize textureSize);
    virtual ~BoxGeometry();
    BoxGeometry(const BoxGeometry&) = delete;
    BoxGeometry& operator=(const BoxGeometry&) = delete;

    // The background quad.
    static BoxGeometry* Plane();

    void initGeometry(float u, float v, float width, float height, float depth, float textureWidth, float textureHeight);
    // With the program bound and the texture on unit 0.
    void draw(QOpenGLShaderProgram* program);

    QVector3D size() const { return m_size; }
    QVector3D position() const { return m_position; }
    int indexCount() const { return m_indexCount; }
    QMatrix4x4& modelMatrix() { return m_modelMatrix; }

private:
    BoxGeometry();

    QOpenGLBuffer m_vertexBuffer;
    QOpenGLBuffer m_indexBuffer;
    QVector3D m_size;
    QVector3D m_position;
    QMatrix4x4 m_modelMatrix;
    int m_indexCount = 0;
};

}  // namespace opengl
