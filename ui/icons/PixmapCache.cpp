/*
 * Carries pixmap cache calls from any thread to the thread the PixmapCache object lives on. A
 * static function wraps its work in a lambda for onCacheThread, which runs it at once on that
 * thread, or else puts it into s_pendingCalls and blocks until runPendingCalls or shutdown
 * releases it. The slots with a leading underscore then do the work on QPixmapCache. s_callsMutex
 * orders queueing against shutdown, so that no caller is left waiting in a queue nobody serves.
 */
#include "icons/PixmapCache.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSemaphore>
#include <QThread>
#include <functional>
#include <mutex>
#include <vector>

#include "content/ResourceIconCache.h"

namespace {

// The content folders' view of the cache.
class PixmapCacheIcons final : public ResourceIconCache {
public:
    bool find(const QPixmapCache::Key& key, QPixmap* pixmap) override { return PixmapCache::find(key, pixmap); }
    QPixmapCache::Key insert(const QPixmap& pixmap) override { return PixmapCache::insert(pixmap); }
    bool remove(const QPixmapCache::Key& key) override { return PixmapCache::remove(key); }
    bool markCacheMissByEviction() override { return PixmapCache::markCacheMissByEviciton(); }
};

// Shared by the waiting caller and the queue: the caller may return as soon as the semaphore is
// released, while the releasing thread is still inside release().
struct PendingCall {
    QSemaphore done;
    std::function<void(PixmapCache*)> run;
};

// Calls waiting for the GUI thread. One queued event runs all calls waiting by then, so many
// threads asking at once cost the GUI thread one wake-up; shutdown lets them all go unanswered.
std::mutex s_callsMutex;
std::vector<std::shared_ptr<PendingCall>> s_pendingCalls;

void runPendingCalls(PixmapCache* cache)
{
    std::vector<std::shared_ptr<PendingCall>> calls;
    {
        std::lock_guard lock(s_callsMutex);
        // Emptying the queue under the lock makes the next caller post a new event. The work
        // itself runs unlocked, so other threads can queue calls meanwhile.
        calls.swap(s_pendingCalls);
    }
    // Their callers still wait, so what the calls write to is still there.
    for (const auto& call : calls) {
        call->run(cache);
        call->done.release();
    }
}

// Runs work on the cache's thread and gives its result: directly there, else queued while the
// calling thread waits. Without a cache, or when it shuts down meanwhile, the fallback.
template <typename Result, typename Work>
Result onCacheThread(Result fallback, Work work)
{
    PixmapCache* cache = PixmapCache::instance();
    if (!cache)
        return fallback;
    // Queueing from this thread would deadlock: it would wait for an event that only it can
    // process.
    if (QThread::currentThread() == cache->thread())
        return work(cache);
    Result result = fallback;
    auto call = std::make_shared<PendingCall>();
    call->run = [&result, &work](PixmapCache* target) { result = work(target); };
    {
        std::lock_guard lock(s_callsMutex);
        // Read again under the lock, because shutdown clears the instance under the same mutex. A
        // call queued after this check is therefore sure to be found and released by shutdown.
        cache = PixmapCache::instance();
        if (!cache)
            return fallback;
        const bool first = s_pendingCalls.empty();
        s_pendingCalls.push_back(call);
        // With cache as the context object, Qt drops the event if the cache is destroyed first;
        // shutdown has released the callers by then.
        if (first)
            QMetaObject::invokeMethod(
                cache, [cache] { runPendingCalls(cache); }, Qt::QueuedConnection);
    }
    // Returns once the work has run, or once shutdown has released the call without running it; in
    // that case result still holds the fallback.
    call->done.acquire();
    return result;
}

}  // namespace

PixmapCache::PixmapCache(QObject* parent) : QObject(parent), m_resourceIcons(std::make_unique<PixmapCacheIcons>())
{
    s_instance.store(this, std::memory_order_release);
    ResourceIconCache::install(m_resourceIcons.get());
}

PixmapCache::~PixmapCache()
{
    shutdown();
}

void PixmapCache::shutdown()
{
    {
        std::lock_guard lock(s_callsMutex);
        PixmapCache* self = this;
        // Only the registered object goes on. A second call, such as the destructor's after an
        // explicit shutdown, finds another value there and returns.
        if (!s_instance.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel))
            return;
        for (const auto& call : s_pendingCalls)
            call->done.release();
        s_pendingCalls.clear();
    }
    // Withdrawn only while it is still the installed one; m_resourceIcons dies with this object
    // and must not stay reachable.
    if (&ResourceIconCache::instance() == m_resourceIcons.get())
        ResourceIconCache::install(nullptr);
}

int PixmapCache::cacheLimit()
{
    return onCacheThread(0, [](PixmapCache* cache) { return cache->_cacheLimit(); });
}

bool PixmapCache::clear()
{
    return onCacheThread(false, [](PixmapCache* cache) { return cache->_clear(); });
}

bool PixmapCache::find(const QString& key, QPixmap* pixmap)
{
    return onCacheThread(false, [&key, pixmap](PixmapCache* cache) { return cache->_find(key, pixmap); });
}

bool PixmapCache::find(const QPixmapCache::Key& key, QPixmap* pixmap)
{
    return onCacheThread(false, [&key, pixmap](PixmapCache* cache) { return cache->_find(key, pixmap); });
}

bool PixmapCache::insert(const QString& key, const QPixmap& pixmap)
{
    return onCacheThread(false, [&key, &pixmap](PixmapCache* cache) { return cache->_insert(key, pixmap); });
}

QPixmapCache::Key PixmapCache::insert(const QPixmap& pixmap)
{
    return onCacheThread(QPixmapCache::Key(), [&pixmap](PixmapCache* cache) { return cache->_insert(pixmap); });
}

bool PixmapCache::remove(const QString& key)
{
    return onCacheThread(false, [&key](PixmapCache* cache) { return cache->_remove(key); });
}

bool PixmapCache::remove(const QPixmapCache::Key& key)
{
    return onCacheThread(false, [&key](PixmapCache* cache) { return cache->_remove(key); });
}

bool PixmapCache::replace(QPixmapCache::Key* key, const QPixmap& pixmap)
{
    return onCacheThread(false, [key, &pixmap](PixmapCache* cache) { return cache->_replace(key, pixmap); });
}

bool PixmapCache::setCacheLimit(int limit)
{
    return onCacheThread(false, [limit](PixmapCache* cache) { return cache->_setCacheLimit(limit); });
}

bool PixmapCache::markCacheMissByEviciton()
{
    return onCacheThread(false, [](PixmapCache* cache) { return cache->_markCacheMissByEviciton(); });
}

bool PixmapCache::setFastEvictionThreshold(int threshold)
{
    return onCacheThread(false, [threshold](PixmapCache* cache) { return cache->_setFastEvictionThreshold(threshold); });
}

int PixmapCache::_cacheLimit()
{
    return QPixmapCache::cacheLimit();
}

bool PixmapCache::_clear()
{
    QPixmapCache::clear();
    return true;
}

bool PixmapCache::_find(const QString& key, QPixmap* pixmap)
{
    return QPixmapCache::find(key, pixmap);
}

bool PixmapCache::_find(const QPixmapCache::Key& key, QPixmap* pixmap)
{
    return QPixmapCache::find(key, pixmap);
}

bool PixmapCache::_insert(const QString& key, const QPixmap& pixmap)
{
    return QPixmapCache::insert(key, pixmap);
}

QPixmapCache::Key PixmapCache::_insert(const QPixmap& pixmap)
{
    return QPixmapCache::insert(pixmap);
}

bool PixmapCache::_remove(const QString& key)
{
    QPixmapCache::remove(key);
    // QPixmapCache::remove reports nothing, so true means that the call ran, not that the key was
    // there. False comes only from onCacheThread's fallback.
    return true;
}

bool PixmapCache::_remove(const QPixmapCache::Key& key)
{
    QPixmapCache::remove(key);
    return true;
}

// Works only on a key that is still valid; otherwise it answers false and leaves the key as it is.
// The old pixmap goes before the new one is inserted, so after a failed insert the caller holds an
// invalid key and neither picture is cached.
bool PixmapCache::_replace(QPixmapCache::Key* key, const QPixmap& pixmap)
{
    if (!key->isValid())
        return false;
    QPixmapCache::remove(*key);
    *key = QPixmapCache::insert(pixmap);
    return key->isValid();
}

bool PixmapCache::_setCacheLimit(int limit)
{
    QPixmapCache::setCacheLimit(limit);
    return true;
}

// Counts misses that follow the previous one by at most 999 ms; a longer gap sets the count back
// to 0. With a threshold of 15 the first miss only records the time, the next 14 answer false, and
// the 16th in quick succession raises the limit and answers true.
bool PixmapCache::_markCacheMissByEviciton()
{
    const QTime now = QTime::currentTime();
    if (!m_lastEvictionMiss.isNull()) {
        // Across midnight the interval is negative and so counts as fast.
        if (m_lastEvictionMiss.msecsTo(now) > 999)
            m_consecutiveFastEvictionMisses = 0;
        else
            ++m_consecutiveFastEvictionMisses;
    }
    m_lastEvictionMiss = now;
    if (m_consecutiveFastEvictionMisses < m_fastEvictionThreshold)
        return false;

    // The limit is in kilobytes, so each step adds 10 MB: 10240 becomes 20480. A sum above
    // 536870910 is set to 536870911.
    int newLimit = QPixmapCache::cacheLimit() + 10240;
    if (newLimit > 536870910) {
        qDebug() << m_consecutiveFastEvictionMisses
                 << tr("pixmap cache misses by eviction happened too fast, doing nothing as the cache size reached it's limit");
        newLimit = 536870911;
    } else {
        qDebug() << m_consecutiveFastEvictionMisses << tr("pixmap cache misses by eviction happened too fast, increasing cache size to")
                 << newLimit;
    }
    QPixmapCache::setCacheLimit(newLimit);
    m_consecutiveFastEvictionMisses = 0;
    return true;
}

bool PixmapCache::_setFastEvictionThreshold(int threshold)
{
    // At 0 or below, every reported miss raises the limit.
    m_fastEvictionThreshold = threshold;
    return true;
}
