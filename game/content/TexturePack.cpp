/*
 * Guards a texture pack's setters with its lock and serves its icon from the shared cache, reading
 * pack.png again when the icon has been evicted. The reload runs through processPackPNG(), which
 * calls setImage() to refill the cache key, and image() then asks the key again.
 */
#include "content/TexturePack.h"

#include <QDebug>
#include <QMutexLocker>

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
    // Unlike a data pack, a refused icon stays marked as stored.
    m_pack_image_cache_key.store(new_image);
}

// Must not hold m_data_lock: a reload ends in setImage(), which takes that non-recursive mutex.
QPixmap TexturePack::image(QSize size, Qt::AspectRatioMode mode) const
{
    if (QPixmap cached = m_pack_image_cache_key.find(size, mode); !cached.isNull())
        return cached;
    // No icon was ever stored, so there is nothing to reload.
    if (!m_pack_image_cache_key.wasEverUsed())
        return {};

    qDebug() << "Texture Pack" << name() << "Had it's image evicted from the cache. reloading...";
    ResourceIconCache::instance().markCacheMissByEviction();

    if (type() != ResourceType::ZIPFILE && type() != ResourceType::FOLDER) {
        qWarning() << "Invalid type for texture pack parse task!";
        return m_pack_image_cache_key.find(size, mode);
    }
    QByteArray png;
    if (!PackImageCacheKey::readPackPng(*this, png) || !TexturePackUtils::processPackPNG(*this, std::move(png)))
        qWarning() << "Texture pack at" << fileinfo().filePath() << "does not have a valid pack.png";
    return m_pack_image_cache_key.find(size, mode);
}
