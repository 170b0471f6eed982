/*
 * Keeps one pack icon in the shared pixmap cache and reads the icon's raw bytes from an archive or
 * folder. Storing replaces the entry behind the key, and finding goes through the current key. The
 * cache may evict an entry in between, so callers must expect a null pixmap. Reading the bytes
 * does not touch the cache.
 */
#include "content/PackImageCacheKey.h"

#include <QFile>
#include <QFileInfo>

#include "FileSystem.h"
#include "archive/ArchiveReader.h"
#include "content/Resource.h"
#include "content/ResourceIconCache.h"

bool PackImageCacheKey::store(const QImage& image)
{
    ResourceIconCache& cache = ResourceIconCache::instance();
    // Once the key is overwritten nothing here could reach the old entry, so it is removed first.
    if (m_key.isValid())
        cache.remove(m_key);

    // Expanding covers the square without cropping: a 256 by 128 image becomes 128 by 64.
    const QPixmap pixmap = QPixmap::fromImage(image.scaled(64, 64, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    m_key = cache.insert(pixmap);
    m_was_ever_used = true;
    return m_key.isValid();
}

QPixmap PackImageCacheKey::find(QSize size, Qt::AspectRatioMode mode) const
{
    QPixmap cached;
    if (!ResourceIconCache::instance().find(m_key, &cached))
        return {};
    if (size.width() == 0 && size.height() == 0)
        return cached;
    return cached.scaled(size, mode, Qt::SmoothTransformation);
}

bool PackImageCacheKey::readPackPng(const Resource& pack, QByteArray& data)
{
    switch (pack.type()) {
        case ResourceType::ZIPFILE: {
            ZVTZip::ArchiveReader zip(pack.fileinfo().filePath());
            try {
                auto file = zip.goToFile(QStringLiteral("pack.png"));
                if (!file)
                    return false;
                data = file->readAll();
                return true;
            } catch (const std::exception&) {
                return false;
            }
        }
        case ResourceType::FOLDER: {
            const QString path = FS::PathCombine(pack.fileinfo().filePath(), QStringLiteral("pack.png"));
            QFile file(path);
            // The isFile check turns down a folder that happens to be called "pack.png".
            if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
                return false;
            data = file.readAll();
            return true;
        }
        default:
            return false;
    }
}
