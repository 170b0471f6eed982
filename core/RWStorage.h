#pragma once

#include <QMap>
#include <QReadLocker>
#include <QReadWriteLock>
#include <QSet>
#include <QWriteLocker>

// A map shared between threads, with keys that can be marked out of date without losing their
// value (it is still shown until a fresh one replaces it).
template <typename K, typename V>
class RWStorage {
public:
    void add(const K& key, const V& value)
    {
        QWriteLocker locker(&m_lock);
        m_cache[key] = value;
        m_stale.remove(key);
    }
    bool get(const K& key, V& value) const
    {
        QReadLocker locker(&m_lock);
        auto it = m_cache.constFind(key);
        if (it == m_cache.constEnd())
            return false;
        value = it.value();
        return true;
    }
    bool stale(const K& key) const
    {
        QReadLocker locker(&m_lock);
        return !m_cache.contains(key) || m_stale.contains(key);
    }
    void setStale(const K& key)
    {
        QWriteLocker locker(&m_lock);
        if (m_cache.contains(key))
            m_stale.insert(key);
    }

private:
    mutable QReadWriteLock m_lock;
    QMap<K, V> m_cache;
    QSet<K> m_stale;
};
