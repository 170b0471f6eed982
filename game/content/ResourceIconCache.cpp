/*
 * Keeps the pointer to the installed icon cache and falls back to one that stores nothing while
 * the pointer is null, so callers of instance() need no null check.
 */
#include "content/ResourceIconCache.h"

#include <atomic>

namespace {

class NoIconCache final : public ResourceIconCache {
public:
    bool find(const QPixmapCache::Key&, QPixmap*) override { return false; }
    QPixmapCache::Key insert(const QPixmap&) override { return {}; }
    bool remove(const QPixmapCache::Key&) override { return true; }
    bool markCacheMissByEviction() override { return false; }
};

NoIconCache s_noCache;
std::atomic<ResourceIconCache*> s_installed = nullptr;

}  // namespace

ResourceIconCache& ResourceIconCache::instance()
{
    ResourceIconCache* cache = s_installed.load(std::memory_order_acquire);
    return cache ? *cache : s_noCache;
}

void ResourceIconCache::install(ResourceIconCache* cache)
{
    // Release pairs with the acquire in instance(): a thread that sees the pointer also sees what
    // was written to the cache before install().
    s_installed.store(cache, std::memory_order_release);
}
