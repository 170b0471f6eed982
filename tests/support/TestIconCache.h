#pragma once

#include <QPixmapCache>

#include "content/ResourceIconCache.h"

// An icon cache over Qt's pixmap cache for tests that run on the GUI thread; installs itself
// while it lives and counts what it was asked to do.
class TestIconCache final : public ResourceIconCache {
public:
    TestIconCache()
    {
        QPixmapCache::clear();
        ResourceIconCache::install(this);
    }
    ~TestIconCache() override
    {
        ResourceIconCache::install(nullptr);
        QPixmapCache::clear();
    }

    bool find(const QPixmapCache::Key& key, QPixmap* pixmap) override { return QPixmapCache::find(key, pixmap); }
    QPixmapCache::Key insert(const QPixmap& pixmap) override
    {
        ++inserts;
        return refuse ? QPixmapCache::Key() : QPixmapCache::insert(pixmap);
    }
    bool remove(const QPixmapCache::Key& key) override
    {
        QPixmapCache::remove(key);
        return true;
    }
    bool markCacheMissByEviction() override
    {
        ++evictionMisses;
        return false;
    }

    // Drops every entry, as an eviction would.
    void evictAll() { QPixmapCache::clear(); }

    int inserts = 0;
    int evictionMisses = 0;
    bool refuse = false;
};
