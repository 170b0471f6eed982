/*
 * Builds textured boxes as vertex and index buffers and draws them as triangle strips. boxVertices
 * does the arithmetic on the CPU, initGeometry uploads its result, and draw binds the buffers and
 * describes their layout to the shader program. The box faces share one corner order, which ties
 * together the vertices table, the index strip and the texture corners. Buffers are made in the
 * constructor and destroyed in the destructor, so the GL context must be current for both.
 */
#include "BoxGeometry.h"

#include <QOpenGLShaderProgram>

namespace opengl {

// Within a face the corners run lower left, lower right, upper left, upper right, seen from
// outside with the bottom face's lower edge at the back. Corner c of face f is entry f * 4 + c,
// which boxVertices and the index strip rely on.
const std::array<QVector4D, 24> vertices = {
    // +z
    QVector4D(-0.5f, -0.5f, 0.5f, 1.0f),
    QVector4D(0.5f, -0.5f, 0.5f, 1.0f),
    QVector4D(-0.5f, 0.5f, 0.5f, 1.0f),
    QVector4D(0.5f, 0.5f, 0.5f, 1.0f),
    // +x
    QVector4D(0.5f, -0.5f, 0.5f, 1.0f),
    QVector4D(0.5f, -0.5f, -0.5f, 1.0f),
    QVector4D(0.5f, 0.5f, 0.5f, 1.0f),
    QVector4D(0.5f, 0.5f, -0.5f, 1.0f),
    // -z
    QVector4D(0.5f, -0.5f, -0.5f, 1.0f),
    QVector4D(-0.5f, -0.5f, -0.5f, 1.0f),
    QVector4D(0.5f, 0.5f, -0.5f, 1.0f),
    QVector4D(-0.5f, 0.5f, -0.5f, 1.0f),
    // -x
    QVector4D(-0.5f, -0.5f, -0.5f, 1.0f),
    QVector4D(-0.5f, -0.5f, 0.5f, 1.0f),
    QVector4D(-0.5f, 0.5f, -0.5f, 1.0f),
    QVector4D(-0.5f, 0.5f, 0.5f, 1.0f),
    // -y
    QVector4D(-0.5f, -0.5f, -0.5f, 1.0f),
    QVector4D(0.5f, -0.5f, -0.5f, 1.0f),
    QVector4D(-0.5f, -0.5f, 0.5f, 1.0f),
    QVector4D(0.5f, -0.5f, 0.5f, 1.0f),
    // +y
    QVector4D(-0.5f, 0.5f, 0.5f, 1.0f),
    QVector4D(0.5f, 0.5f, 0.5f, 1.0f),
    QVector4D(-0.5f, 0.5f, -0.5f, 1.0f),
    QVector4D(0.5f, 0.5f, -0.5f, 1.0f),
};

// Between faces the last corner and the next first corner are repeated: 3, 3, 4, 4 gives only
// triangles without area. The two extra entries per join make face n start at position 6n, an even
// one, so the winding is the same on all six faces; 6 * 4 + 5 * 2 = 34.
const std::array<GLushort, 34> indices = {0,  1,  2,  3,  3,  4,  4,  5,  6,  7,  7,  8,  8,  9,  10, 11, 11,
                                          12, 12, 13, 14, 15, 15, 16, 16, 17, 18, 19, 19, 20, 20, 21, 22, 23};

const std::array<VertexData, 4> planeVertices = {
    VertexData{QVector4D(-1.0f, -1.0f, -0.5f, 1.0f), QVector2D(0.0f, 0.0f)},
    VertexData{QVector4D(1.0f, -1.0f, -0.5f, 1.0f), QVector2D(1.0f, 0.0f)},
    VertexData{QVector4D(-1.0f, 1.0f, -0.5f, 1.0f), QVector2D(0.0f, 1.0f)},
    VertexData{QVector4D(1.0f, 1.0f, -0.5f, 1.0f), QVector2D(1.0f, 1.0f)},
};

// The repeated 3 adds one triangle without area, which draws nothing.
const std::array<GLushort, 5> planeIndices = {0, 1, 2, 3, 3};

// width, height and depth are in texels and pick the texture areas, while size sets the extent of
// the box. Keeping them apart lets a 9-unit box wear an 8-texel layout.
std::array<VertexData, 24> boxVertices(const QVector3D& size,
                                       const QVector3D& position,
                                       float u,
                                       float v,
                                       float width,
                                       float height,
                                       float depth,
                                       float textureWidth,
                                       float textureHeight)
{
    struct Rect {
        float left, top, w, h;
    };
    // The game's box layout, in the face order of `vertices`.
    const std::array<Rect, 6> faces = {
        Rect{u + depth, v + depth, width, height},              // +z, the front
        Rect{u + depth + width, v + depth, depth, height},      // +x
        Rect{u + 2 * depth + width, v + depth, width, height},  // -z, the back
        Rect{u, v + depth, depth, height},                      // -x
        Rect{u + depth + width, v, width, depth},               // -y, the bottom
        Rect{u + depth, v, width, depth},                       // +y, the top
    };
    // Textures are uploaded from images mirrored top to bottom, so t counts from the bottom.
    const auto coord = [&](float x, float y) { return QVector2D(x / textureWidth, 1.0f - y / textureHeight); };

    QMatrix4x4 transform;
    // Qt multiplies on the right, so a vertex is scaled first and then moved. With size 8 and
    // position 4, the y range -0.5 to 0.5 becomes 0 to 8; in the other order the position would be
    // scaled too.
    transform.translate(position);
    transform.scale(size);

    std::array<VertexData, 24> result;
    for (int face = 0; face < 6; ++face) {
        const Rect& r = faces[face];
        const QVector2D ll = coord(r.left, r.top + r.h);
        const QVector2D lr = coord(r.left + r.w, r.top + r.h);
        const QVector2D ul = coord(r.left, r.top);
        const QVector2D ur = coord(r.left + r.w, r.top);
        // The bottom face lists its back edge first, so its texture rows are swapped. The lower
        // edge of the area then lies at the front of the box, as it does on the top face.
        const std::array<QVector2D, 4> corners =
            face == 4 ? std::array<QVector2D, 4>{ul, ur, ll, lr} : std::array<QVector2D, 4>{ll, lr, ul, ur};
        for (int corner = 0; corner < 4; ++corner) {
            const int i = face * 4 + corner;
            result[i] = VertexData{transform.map(vertices[i]), corners[corner]};
        }
    }
    return result;
}

BoxGeometry::BoxGeometry() : m_vertexBuffer(QOpenGLBuffer::VertexBuffer), m_indexBuffer(QOpenGLBuffer::IndexBuffer)
{
    initializeOpenGLFunctions();
    m_vertexBuffer.create();
    m_indexBuffer.create();
}

BoxGeometry::BoxGeometry(QVector3D size, QVector3D position, QPoint textureOrigin, QVector3D textureDimensions, QSize textureSize)
    : BoxGeometry()
{
    // Both must be set before initGeometry, which reads them to place the vertices.
    m_size = size;
    m_position = position;
    initGeometry(float(textureOrigin.x()), float(textureOrigin.y()), textureDimensions.x(), textureDimensions.y(), textureDimensions.z(),
                 float(textureSize.width()), float(textureSize.height()));
}

BoxGeometry::~BoxGeometry()
{
    m_vertexBuffer.destroy();
    m_indexBuffer.destroy();
}

// The caller owns the returned object. Its model matrix stays the identity, and its size and
// position stay zero because the vertices are used as they are.
BoxGeometry* BoxGeometry::Plane()
{
    auto* plane = new BoxGeometry;
    plane->m_vertexBuffer.bind();
    plane->m_vertexBuffer.allocate(planeVertices.data(), int(planeVertices.size() * sizeof(VertexData)));
    plane->m_indexBuffer.bind();
    plane->m_indexBuffer.allocate(planeIndices.data(), int(planeIndices.size() * sizeof(GLushort)));
    plane->m_indexCount = int(planeIndices.size());
    return plane;
}

void BoxGeometry::initGeometry(float u, float v, float width, float height, float depth, float textureWidth, float textureHeight)
{
    const std::array<VertexData, 24> data = boxVertices(m_size, m_position, u, v, width, height, depth, textureWidth, textureHeight);
    m_vertexBuffer.bind();
    m_vertexBuffer.allocate(data.data(), int(data.size() * sizeof(VertexData)));
    m_indexBuffer.bind();
    m_indexBuffer.allocate(indices.data(), int(indices.size() * sizeof(GLushort)));
    m_indexCount = int(indices.size());
}

// The matrix is set on each call because the program keeps the value of the box drawn before. The
// buffers are bound first: the attribute setup refers to the bound vertex buffer.
void BoxGeometry::draw(QOpenGLShaderProgram* program)
{
    program->setUniformValue("model_matrix", m_modelMatrix);
    m_vertexBuffer.bind();
    m_indexBuffer.bind();

    const int position = program->attributeLocation("a_position");
    program->enableAttributeArray(position);
    program->setAttributeBuffer(position, GL_FLOAT, 0, 4, sizeof(VertexData));

    const int texcoord = program->attributeLocation("a_texcoord");
    program->enableAttributeArray(texcoord);
    // The texture coordinates start after the four position floats, at byte 16 of each 24-byte
    // vertex.
    program->setAttributeBuffer(texcoord, GL_FLOAT, sizeof(QVector4D), 2, sizeof(VertexData));

    // With an index buffer bound, the null pointer means offset 0 in that buffer.
    glDrawElements(GL_TRIANGLE_STRIP, m_indexCount, GL_UNSIGNED_SHORT, nullptr);
}

}  // namespace opengl
