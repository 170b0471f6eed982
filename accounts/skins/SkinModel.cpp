/*
 * Turns a skin file into what the list shows: getSkin decodes it, improveSkin brings it to one
 * 64×64 pixel layout, and generatePreviews draws a small figure from that texture. read runs these
 * steps after noting the file's stamp, which isCurrent later compares, so that a new entry can
 * take over the texture of an unchanged file. Building an entry works on QImage and changes no
 * shared state, so entries can be built on several threads.
 */
#include "SkinModel.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QTransform>

#include <sys/stat.h>

namespace {

struct Face {
    QRect source;
    // Added to the top left of source: the face at (4, 16) with offset (16, 32) lands at (20, 48).
    QPoint offset;
};

// The old 64×32 layout has no left limbs: they are the right ones mirrored.
const Face kFaces[] = {
    {{4, 16, 4, 4}, {16, 32}},  {{8, 16, 4, 4}, {16, 32}},   {{0, 20, 4, 12}, {24, 32}},   {{4, 20, 4, 12}, {16, 32}},
    {{8, 20, 4, 12}, {8, 32}},  {{12, 20, 4, 12}, {16, 32}}, {{44, 16, 4, 4}, {-8, 32}},   {{48, 16, 4, 4}, {-8, 32}},
    {{40, 20, 4, 12}, {0, 32}}, {{44, 20, 4, 12}, {-8, 32}}, {{48, 20, 4, 12}, {-16, 32}}, {{52, 20, 4, 12}, {-8, 32}},
};

// The base layers the game draws without transparency.
const QRect kOpaqueParts[] = {{0, 0, 32, 16}, {0, 16, 64, 16}, {16, 48, 32, 16}};

// Works on 32-bit words with alpha in the top byte, so the image must be ARGB32 and contain rect.
// The colour bits stay even at alpha 0: 0x80112233 with alpha 255 becomes 0xff112233.
void setAlpha(QImage& image, const QRect& rect, int alpha)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = rect.left(); x <= rect.right(); ++x)
            line[x] = (line[x] & 0x00ffffffu) | (QRgb(alpha) << 24);
    }
}

bool allAlphaAtLeast(const QImage& image, const QRect& rect, int alpha)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (qAlpha(line[x]) < alpha)
                return false;
    }
    return true;
}

struct PreviewPart {
    QPoint source;
    QPoint slimSource;
    int width;
    // Marks the arms, drawn 3 pixels wide instead of 4 on a slim figure. The front arm at x 0 then
    // starts at 1, so it still meets the body at 4, and its back face is read from 44 + 3 + 4 = 51
    // instead of 52.
    bool slimNarrow;
    QPoint destination;
    QPoint slimDestination;
    int height;
};

// Front view first, then the back; each overlay right after its base part.
const PreviewPart kPreviewParts[] = {
    {{8, 8}, {8, 8}, 8, false, {4, 2}, {4, 2}, 8},          {{40, 8}, {40, 8}, 8, false, {4, 2}, {4, 2}, 8},
    {{20, 20}, {20, 20}, 8, false, {4, 10}, {4, 10}, 12},   {{20, 36}, {20, 36}, 8, false, {4, 10}, {4, 10}, 12},
    {{4, 20}, {4, 20}, 4, false, {4, 22}, {4, 22}, 12},     {{4, 36}, {4, 36}, 4, false, {4, 22}, {4, 22}, 12},
    {{20, 52}, {20, 52}, 4, false, {8, 22}, {8, 22}, 12},   {{4, 52}, {4, 52}, 4, false, {8, 22}, {8, 22}, 12},
    {{44, 20}, {44, 20}, 4, true, {0, 10}, {1, 10}, 12},    {{44, 36}, {44, 36}, 4, true, {0, 10}, {1, 10}, 12},
    {{36, 52}, {36, 52}, 4, true, {12, 10}, {12, 10}, 12},  {{52, 52}, {52, 52}, 4, true, {12, 10}, {12, 10}, 12},
    {{24, 8}, {24, 8}, 8, false, {24, 2}, {24, 2}, 8},      {{56, 8}, {56, 8}, 8, false, {24, 2}, {24, 2}, 8},
    {{32, 20}, {32, 20}, 8, false, {24, 10}, {24, 10}, 12}, {{32, 36}, {32, 36}, 8, false, {24, 10}, {24, 10}, 12},
    {{12, 20}, {12, 20}, 4, false, {24, 22}, {24, 22}, 12}, {{12, 36}, {12, 36}, 4, false, {24, 22}, {24, 22}, 12},
    {{28, 52}, {28, 52}, 4, false, {28, 22}, {28, 22}, 12}, {{12, 52}, {12, 52}, 4, false, {28, 22}, {28, 22}, 12},
    {{52, 20}, {51, 20}, 4, true, {20, 10}, {21, 10}, 12},  {{52, 36}, {51, 36}, 4, true, {20, 10}, {21, 10}, 12},
    {{44, 52}, {43, 52}, 4, true, {32, 10}, {32, 10}, 12},  {{60, 52}, {59, 52}, 4, true, {32, 10}, {32, 10}, 12},
};

}  // namespace

SkinModel::SkinModel(const QString& path) : m_path(path)
{
    read();
}

SkinModel::SkinModel(const QDir& skinDir, const QJsonObject& entry, const SkinModel* unchanged)
{
    const QString name = entry.value(QStringLiteral("name")).toString();
    m_capeId = entry.value(QStringLiteral("capeId")).toString();
    m_url = entry.value(QStringLiteral("url")).toString();
    m_model = entry.value(QStringLiteral("model")).toString() == QLatin1String("SLIM") ? SLIM : CLASSIC;
    m_path = skinDir.absoluteFilePath(name + QStringLiteral(".png"));
    if (unchanged && unchanged->m_path == m_path) {
        // The stamp comes along with the texture, so isCurrent keeps comparing against the moment
        // the file was really read. The preview is reused only for the same arm model.
        m_read = unchanged->m_read;
        m_texture = unchanged->m_texture;
        m_preview = unchanged->m_model == m_model ? unchanged->m_preview : generatePreviews(m_texture, m_model == SLIM);
        return;
    }
    read();
}

// A missing file gives a stamp with valid false. Inode and change time catch what size and
// modification time miss, such as a file replaced by one of equal size with its time set back.
// Times are joined into nanoseconds: 2 s and 5 ns give 2000000005.
SkinModel::FileStamp SkinModel::FileStamp::of(const QString& path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {true,
            quint64(info.st_dev),
            quint64(info.st_ino),
            qint64(info.st_size),
            qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
            qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec};
}

void SkinModel::read()
{
    // Taken before the read, so a file written meanwhile looks changed the next time.
    m_read = FileStamp::of(m_path);
    m_texture = getSkin(m_path);
    m_preview = generatePreviews(m_texture, m_model == SLIM);
}

bool SkinModel::isCurrent() const
{
    // Two failed stamps compare equal, so without the valid test a missing file would pass for an
    // unchanged one.
    return m_read.valid && FileStamp::of(m_path) == m_read;
}

QString SkinModel::name() const
{
    // Drops only the last suffix: "a.b.png" gives "a.b", and the ".png" added by the index
    // constructor leads back to the same file.
    return QFileInfo(m_path).completeBaseName();
}

bool SkinModel::isValid() const
{
    return !m_texture.isNull() && m_texture.width() == 64 && (m_texture.height() == 32 || m_texture.height() == 64);
}

void SkinModel::setModel(Model model)
{
    if (model == m_model && !m_preview.isNull())
        return;
    m_model = model;
    m_preview = generatePreviews(m_texture, m_model == SLIM);
}

void SkinModel::reload()
{
    read();
}

QJsonObject SkinModel::toJson() const
{
    return {{QStringLiteral("name"), name()},
            {QStringLiteral("capeId"), m_capeId},
            {QStringLiteral("url"), m_url},
            {QStringLiteral("model"), modelText(m_model)}};
}

QImage SkinModel::getSkin(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Skins are PNG files nearly always: those go straight to the PNG reader, any other content
    // to the reader that recognises it, whatever the file's suffix says.
    static const QByteArray pngSignature("\x89PNG\r\n\x1a\n", 8);
    // peek leaves the file position at the start, where the reader has to begin.
    const bool png = file.peek(pngSignature.size()) == pngSignature;
    QImageReader reader(&file, png ? QByteArray("png") : QByteArray());
    reader.setDecideFormatFromContent(!png);
    QImage image = reader.read();
    if (image.width() != 64 || (image.height() != 32 && image.height() != 64))
        return image;
    return improveSkin(std::move(image));
}

QImage SkinModel::defaultTexture()
{
    QImage skin(QStringLiteral(":/tarvel/default_offline_skin.png"));
    return skin.isNull() ? skin : improveSkin(std::move(skin));
}

QImage SkinModel::improveSkin(QImage skin)
{
    // The pixel work below reads words as non-premultiplied ARGB, whatever the file held.
    if (skin.format() != QImage::Format_ARGB32)
        skin = skin.convertToFormat(QImage::Format_ARGB32);
    if (skin.height() == 32) {
        QImage full(64, 64, QImage::Format_ARGB32);
        full.fill(Qt::transparent);
        {
            QPainter painter(&full);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(0, 0, skin);
            for (const Face& face : kFaces) {
                // copy makes a separate image, so full can be painted while it is also the source.
                // Sources lie in rows 16 to 31 and targets from row 48 down, so no copied face
                // feeds another.
                const QImage part = full.copy(face.source).mirrored(true, false);
                painter.drawImage(face.source.topLeft() + face.offset, part);
            }
        }
        // An old skin without transparency in its hat region would hide the head under a box.
        const QRect hat(32, 0, 32, 32);
        if (allAlphaAtLeast(full, hat, 128))
            setAlpha(full, hat, 0);
        skin = full;
    }
    // Must follow the hat step: that may clear columns 32 to 63 down to row 31, and this pass
    // makes rows 16 to 31 opaque again, with the colours setAlpha kept. Only rows 0 to 15 of the
    // hat region stay clear.
    for (const QRect& part : kOpaqueParts)
        setAlpha(skin, part, 255);
    return skin;
}

QImage SkinModel::generatePreviews(const QImage& texture, bool slim)
{
    // The front fits in columns 0 to 15 and the back in 20 to 35, both in rows 2 to 33. A null
    // texture still gives a blank image of this size, not a null one.
    QImage preview(36, 36, QImage::Format_ARGB32);
    preview.fill(Qt::transparent);
    if (texture.isNull())
        return preview;
    QPainter painter(&preview);
    for (const PreviewPart& part : kPreviewParts) {
        const int width = (slim && part.slimNarrow) ? 3 : part.width;
        const QPoint source = slim ? part.slimSource : part.source;
        const QPoint destination = slim ? part.slimDestination : part.destination;
        painter.drawImage(destination, texture, QRect(source, QSize(width, part.height)));
    }
    return preview;
}

QPixmap SkinModel::previewCape(const QImage& cape, bool elytra)
{
    if (cape.isNull())
        return {};
    // The 10×16 front grows by 8 to 80×128, with hard pixel edges.
    if (!elytra)
        return QPixmap::fromImage(cape.copy(1, 1, 10, 16).scaled(80, 128, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    const QImage wing = cape.copy(34, 2, 12, 20);
    const QImage mirrored = wing.mirrored(true, false);
    // Painted into ARGB32 whatever the file held: a painter cannot draw into a palette image, and
    // an image without alpha would turn the transparent margins black.
    QImage both(2 * wing.width() + 1, wing.height() + 14, QImage::Format_ARGB32);
    // Wings of 12×20 give a 25×34 canvas: columns 0 to 11, a gap at 12, the mirrored wing from 13
    // to 24, and 7 empty rows above and below. Scaled into 84×128 with its proportions kept, it
    // becomes 84×114.
    both.fill(Qt::transparent);
    {
        QPainter painter(&both);
        painter.drawImage(0, 7, wing);
        painter.drawImage(wing.width() + 1, 7, mirrored);
    }
    return QPixmap::fromImage(both.scaled(84, 128, Qt::KeepAspectRatio, Qt::FastTransformation));
}
