#pragma once

#include <QIcon>
#include <QImage>
#include <QRunnable>
#include <QString>
#include <memory>

#include "RWStorage.h"
#include "ThumbnailingResult.h"

using SharedIconCache = RWStorage<QString, QIcon>;

// Makes one square 256 × 256 thumbnail of a PNG screenshot on a pool thread.
class ThumbnailRunnable : public QRunnable {
public:
    ThumbnailRunnable(const QString& path, std::shared_ptr<SharedIconCache> cache) : m_path(path), m_cache(std::move(cache)) {}

    void run() override;

    // The screenshot scaled into a transparent square, centred; a null image for a null source.
    static QImage makeThumbnail(const QImage& image);

    ThumbnailingResult m_resultEmitter;

private:
    QString m_path;
    std::shared_ptr<SharedIconCache> m_cache;
};
