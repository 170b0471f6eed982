/*
 * Runs on a pool thread, rules out paths that need no picture, and reports exactly one outcome per
 * run through the emitter.
 */
#include "ThumbnailRunnable.h"

#include <QDebug>
#include <QFileInfo>
#include <QPainter>

QImage ThumbnailRunnable::makeThumbnail(const QImage& image)
{
    if (image.isNull())
        return {};
    // A fast pass first, so that only the last step from 512 smooths, not the full-size picture.
    QImage scaled;
    // The longer side is fixed, so both fit the square: 1920 × 1080 becomes 512 × 288, then 256 ×
    // 144, and is drawn at x 0, y 56.
    if (image.width() > image.height())
        scaled = image.scaledToWidth(512, Qt::FastTransformation).scaledToWidth(256, Qt::SmoothTransformation);
    else
        scaled = image.scaledToHeight(512, Qt::FastTransformation).scaledToHeight(256, Qt::SmoothTransformation);
    QImage square(QSize(256, 256), QImage::Format_ARGB32);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    painter.drawImage((256 - scaled.width()) / 2, (256 - scaled.height()) / 2, scaled);
    painter.end();
    return square;
}

void ThumbnailRunnable::run()
{
    const QFileInfo info(m_path);
    if (info.isDir() || info.suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) != 0) {
        m_resultEmitter.emitResultsSkipped(m_path);
        return;
    }
    // Asked again at run time, before the costly decode. It relies on stale() being true for a
    // path without an icon, or no first thumbnail would be made.
    if (!m_cache->stale(m_path)) {
        m_resultEmitter.emitResultsSkipped(m_path);
        return;
    }
    const QImage image(m_path);
    if (image.isNull()) {
        m_resultEmitter.emitResultsFailed(m_path);
        qDebug() << "Error loading screenshot (perhaps too large?):" + m_path;
        return;
    }
    m_resultEmitter.emitResultsReady(m_path, makeThumbnail(image));
}
