#pragma once

#include <QDateTime>
#include <QObject>

// Placeholder for the shared pixmap cache: only its eviction bookkeeping. The real cache
// replaces this file.
class PixmapCache : public QObject {
    Q_OBJECT
public:
    explicit PixmapCache(QObject* parent) : QObject(parent) { s_instance = this; }
    ~PixmapCache() override
    {
        if (s_instance == this)
            s_instance = nullptr;
    }

    static inline PixmapCache* s_instance = nullptr;

    QDateTime m_lastEvictionMiss;
    int m_missCount = 0;
    int m_fastMissThreshold = 15;
};
