#include "content/TexturePack.h"

#include <QDebug>
#include <QFile>
#include <QMutexLocker>

#include "FileSystem.h"
#include "archive/ArchiveReader.h"
#include "content/ResourceIconCache.h"
#include "content/TexturePackUtils.h"

void TexturePack::setDescription(const QString& new_description)
{
    QMutexLocker locker(&m_data_lock);
    m_description = new_description;
}

void TexturePack::setImage(const QImage& new_image) const
{
    QMutexLocker locker(&m_data_lock);
    ResourceIconCache& cache = ResourceIconCache::instance();
    if (m_pack_image_cache_key.key.isValid())
        cache.remove(m_pack_image_cache_key.key);

    const QPixmap pixmap = QPixmap::fromImage(new_image.scaled(64, 64, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    m_pack_image_cache_key.key = cache.insert(pixmap);
    m_pack_image_cache_key.was_ever_used = true;
}

QPixmap TexturePack::image(QSize size, Qt::AspectRatioMode mode) const
{
    ResourceIconCache& cache = ResourceIconCache::instance();
    const auto answer = [&]() -> QPixmap {
        QPixmap cached;
        if (!cache.find(m_pack_image_cache_key.key, &cached))
            return {};
        if (size.width() == 0 && size.height() == 0)
            return cached;
        return cached.scaled(size, mode, Qt::SmoothTransformation);
    };

    if (QPixmap cached = answer(); !cached.isNull())
        return cached;
    if (!m_pack_image_cache_key.was_ever_used)
        return {};

    qDebug() << "Texture Pack" << name() << "Had it's image evicted from the cache. reloading...";
    cache.markCacheMissByEviction();

    bool reloaded = false;
    switch (type()) {
        case ResourceType::ZIPFILE: {
            ZVTZip::ArchiveReader zip(fileinfo().filePath());
            try {
                if (auto file = zip.goToFile(QStringLiteral("pack.png")))
                    reloaded = TexturePackUtils::processPackPNG(*this, file->readAll());
            } catch (const std::exception&) {
                reloaded = false;
            }
            break;
        }
        case ResourceType::FOLDER: {
            const QString path = FS::PathCombine(fileinfo().filePath(), QStringLiteral("pack.png"));
            QFile file(path);
            if (QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly)) {
                QByteArray data = file.readAll();
                file.close();
                reloaded = TexturePackUtils::processPackPNG(*this, std::move(data));
            }
            break;
        }
        default:
            qWarning() << "Invalid type for texture pack parse task!";
            return answer();
    }
    if (!reloaded)
        qWarning() << "Texture pack at" << fileinfo().filePath() << "does not have a valid pack.png";
    return answer();
}
