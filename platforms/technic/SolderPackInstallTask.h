#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QTemporaryDir>
#include <QUrl>
#include <atomic>
#include <memory>

#include "InstanceTask.h"
#include "NetJob.h"

class QNetworkAccessManager;

namespace Technic {

// Installs a Technic pack whose files a Solder server lists per build: asks for the build,
// downloads its archives into a temporary folder (each checked against the MD5 the server
// gives), extracts them in order into the staging folder's "minecraft" folder on a pool
// thread, then fixes the modes and lets the pack processor write the instance.
class SolderPackInstallTask : public InstanceTask {
    Q_OBJECT
public:
    SolderPackInstallTask(QNetworkAccessManager* network,
                          const QUrl& solderUrl,
                          const QString& pack,
                          const QString& version,
                          const QString& minecraftVersion);
    ~SolderPackInstallTask() override;

    // Abortable while the build is resolved, while its archives download and while they are unpacked.
    bool abort() override;

protected:
    void executeTask() override;

private Q_SLOTS:
    void fileListSucceeded(QByteArray* response);
    void downloadSucceeded();
    void downloadFailed(QString reason);
    void downloadProgressChanged(qint64 current, qint64 total);
    void downloadAborted();
    void extractFinished();
    void extractAborted();

private:
    QPointer<QNetworkAccessManager> m_network;  // the services' own, which may go first
    NetJob::Ptr m_filesNetJob;
    QUrl m_solderUrl;
    QString m_pack;
    QString m_version;
    QString m_minecraftVersion;
    QTemporaryDir m_outputDir;
    int m_modCount = 0;
    QFuture<bool> m_extractFuture;
    QFutureWatcher<bool> m_extractFutureWatcher;
    bool m_extracting = false;
    // Set by an abort while unpacking (or the task's end); the worker stops at its next entry.
    std::shared_ptr<std::atomic_bool> m_cancelled = std::make_shared<std::atomic_bool>(false);
};

}  // namespace Technic
