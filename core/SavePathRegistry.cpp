#include "SavePathRegistry.h"

#include <QMutexLocker>
#include <atomic>

namespace {
std::atomic<SavePathRegistry*> g_installed{nullptr};
}

void SavePathRegistry::addQSavePath(const QString& key)
{
    QMutexLocker locker(&m_mutex);
    ++m_paths[key];
}

void SavePathRegistry::removeQSavePath(const QString& key)
{
    QMutexLocker locker(&m_mutex);
    auto it = m_paths.find(key);
    if (it != m_paths.end() && it.value() >= 2)
        --it.value();
    else
        m_paths.remove(key);
}

bool SavePathRegistry::isQSavePathInProgress(const QString& path) const
{
    QMutexLocker locker(&m_mutex);
    for (auto it = m_paths.cbegin(); it != m_paths.cend(); ++it) {
        if (path.startsWith(it.key()))
            return true;
    }
    return false;
}

SavePathRegistry* SavePathRegistry::installed()
{
    return g_installed.load();
}

void SavePathRegistry::install(SavePathRegistry* registry)
{
    g_installed.store(registry);
}
