#pragma once

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QPixmapCache>
#include <QSize>

class Resource;

// Where a pack's "pack.png" icon stands in the shared resource icon cache, and whether one was
// ever put there (an entry missing after that was evicted and can be read again from the pack).
// Data, resource and texture packs keep one each; the pack guards store() and forgetStored()
// with its own lock, lookups take none (see ResourceIconCache).
class PackImageCacheKey {
public:
    // Puts the image, scaled to 64 by 64, in the cache in place of the previous icon and marks
    // the icon as once stored. False when the cache refused the entry.
    bool store(const QImage& image);
    // Drops the mark of store(), so that a missing entry no longer counts as evicted.
    void forgetStored() { m_was_ever_used = false; }
    bool wasEverUsed() const { return m_was_ever_used; }

    // The cached icon scaled to size (unchanged at 0 by 0); null when the cache does not hold it.
    QPixmap find(QSize size, Qt::AspectRatioMode mode) const;

    // Reads "pack.png" from a pack archive or folder into data; false when there is none or it
    // cannot be read. Never throws.
    static bool readPackPng(const Resource& pack, QByteArray& data);

private:
    QPixmapCache::Key m_key;
    bool m_was_ever_used = false;
};
