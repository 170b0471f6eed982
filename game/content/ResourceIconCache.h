#pragma once

#include <QPixmap>
#include <QPixmapCache>

// The application's shared cache of mod and pack icons. Qt's pixmap cache may only be used on
// the GUI thread; an implementation called from another thread must run the operation on the
// GUI thread and wait for it, so the GUI thread must never wait for a resource's own lock.
// The application installs one at start-up; until then a cache that keeps nothing answers.
class ResourceIconCache {
public:
    virtual ~ResourceIconCache() = default;

    // True and fills pixmap when the key's entry is still cached.
    virtual bool find(const QPixmapCache::Key& key, QPixmap* pixmap) = 0;
    // The new entry's key; invalid when the cache refused the pixmap.
    virtual QPixmapCache::Key insert(const QPixmap& pixmap) = 0;
    virtual bool remove(const QPixmapCache::Key& key) = 0;
    // Tells the cache that an entry still needed had been evicted, so it may grow.
    virtual bool markCacheMissByEviction() = 0;

    // The installed cache, or the one that keeps nothing.
    static ResourceIconCache& instance();
    // Not owned; null uninstalls. Install before any resource asks for an icon.
    static void install(ResourceIconCache* cache);
};
