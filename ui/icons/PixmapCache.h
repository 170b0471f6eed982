#pragma once

#include <QObject>
#include <QPixmap>
#include <QPixmapCache>
#include <QTime>
#include <atomic>
#include <memory>

class ResourceIconCache;

// The one road from any thread to Qt's pixmap cache, which may only be used on the GUI thread.
// Each operation is a slot run on the GUI thread; the class-wide function of the same name calls
// it directly there and as a blocking queued call from other threads. Created by the application
// at start-up and owned by it; it also serves the content folders' icons (ResourceIconCache).
// Once shut down (or gone), the class-wide functions answer "not found" without waiting, and
// callers still waiting are let go with that answer.
class PixmapCache : public QObject {
    Q_OBJECT
public:
    explicit PixmapCache(QObject* parent = nullptr);
    ~PixmapCache() override;

    static PixmapCache* instance() { return s_instance.load(std::memory_order_acquire); }

    static int cacheLimit();
    static bool clear();
    static bool find(const QString& key, QPixmap* pixmap);
    static bool find(const QPixmapCache::Key& key, QPixmap* pixmap);
    static bool insert(const QString& key, const QPixmap& pixmap);
    static QPixmapCache::Key insert(const QPixmap& pixmap);
    static bool remove(const QString& key);
    static bool remove(const QPixmapCache::Key& key);
    static bool replace(QPixmapCache::Key* key, const QPixmap& pixmap);
    static bool setCacheLimit(int limit);
    static bool markCacheMissByEviciton();
    static bool setFastEvictionThreshold(int threshold);

    // Stops serving: waiting callers are released with "not found" and later calls answer so at
    // once. The application calls it when its event loop ends, before pool jobs are waited for.
    void shutdown();

public Q_SLOTS:
    int _cacheLimit();
    bool _clear();
    bool _find(const QString& key, QPixmap* pixmap);
    bool _find(const QPixmapCache::Key& key, QPixmap* pixmap);
    bool _insert(const QString& key, const QPixmap& pixmap);
    QPixmapCache::Key _insert(const QPixmap& pixmap);
    bool _remove(const QString& key);
    bool _remove(const QPixmapCache::Key& key);
    bool _replace(QPixmapCache::Key* key, const QPixmap& pixmap);
    bool _setCacheLimit(int limit);
    bool _markCacheMissByEviciton();
    bool _setFastEvictionThreshold(int threshold);

private:
    static inline std::atomic<PixmapCache*> s_instance = nullptr;

    QTime m_lastEvictionMiss;
    int m_consecutiveFastEvictionMisses = 0;
    int m_fastEvictionThreshold = 15;
    std::unique_ptr<ResourceIconCache> m_resourceIcons;
};
