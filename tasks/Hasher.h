#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QString>

#include "Hashing.h"
#include "ModPlatformProvider.h"
#include "Task.h"

namespace Hashing {

// Digests one file on the global thread pool and hands the result out on its own thread.
// An abort lets the running digest finish and then ends the task as aborted.
class Hasher : public Task {
    Q_OBJECT
public:
    using Ptr = shared_qobject_ptr<Hasher>;

    Hasher(const QString& path, const QString& algorithmName);
    Hasher(const QString& path, Algorithm algorithm);

    QString getResult() const { return m_result; }
    QString getPath() const { return m_path; }
    Algorithm getAlgorithm() const { return m_algorithm; }

public Q_SLOTS:
    bool abort() override;

Q_SIGNALS:
    void resultsReady(QString hash);

protected:
    void executeTask() override;

private Q_SLOTS:
    void jobEnded();

private:
    QString m_result;
    QString m_path;
    Algorithm m_algorithm;
    QFuture<QString> m_future;
    QFutureWatcher<QString> m_watcher;
};

// The hasher whose digest the platform compares files by; null for an unknown platform.
Hasher::Ptr createHasher(const QString& path, ModPlatform::ResourceProvider provider);

}  // namespace Hashing
