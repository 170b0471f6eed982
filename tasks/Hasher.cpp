#include "Hasher.h"

#include <QDebug>
#include <QFile>
#include <QThreadPool>
#include <QtConcurrent>

namespace Hashing {

Hasher::Hasher(const QString& path, const QString& algorithmName) : Hasher(path, algorithmFromString(algorithmName))
{
}

Hasher::Hasher(const QString& path, Algorithm algorithm) : m_path(path), m_algorithm(algorithm)
{
    connect(&m_watcher, &QFutureWatcher<QString>::finished, this, &Hasher::jobEnded);
}

void Hasher::executeTask()
{
    m_result.clear();
    m_future = QtConcurrent::run(QThreadPool::globalInstance(), [path = m_path, algorithm = m_algorithm] {
        QFile file(path);
        return hash(&file, algorithm);
    });
    m_watcher.setFuture(m_future);
}

bool Hasher::abort()
{
    if (!isRunning() || m_future.isFinished())
        return false;
    m_future.cancel();
    return true;
}

void Hasher::jobEnded()
{
    if (!isRunning())
        return;
    if (m_future.isCanceled()) {
        emitAborted();
        return;
    }
    m_result = m_future.result();
    if (m_result.isEmpty()) {
        emitFailed(tr("Empty hash!"));
        return;
    }
    Q_EMIT resultsReady(m_result);
    emitSucceeded();
}

Hasher::Ptr createHasher(const QString& path, ModPlatform::ResourceProvider provider)
{
    switch (provider) {
        case ModPlatform::ResourceProvider::Modrinth:
            return makeShared<Hasher>(path, ModPlatform::ProviderCapabilities::hashType(provider).first());
        case ModPlatform::ResourceProvider::Flame:
            return makeShared<Hasher>(path, Algorithm::Murmur2);
    }
    qCritical() << "[Hashing]"
                << "Unrecognized mod platform!";
    return nullptr;
}

}  // namespace Hashing
