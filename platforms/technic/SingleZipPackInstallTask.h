#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QUrl>
#include <atomic>
#include <memory>

#include "InstanceTask.h"
#include "NetJob.h"
#include "archive/ZVTZip.h"

namespace Technic {

// Installs a Technic pack published as one archive: downloads it through the HTTP cache,
// extracts it into the staging folder's "minecraft" folder on a pool thread, fixes the
// extracted files' modes and lets the pack processor write the instance. The staging wrapper
// owns the task and removes the folder when it does not succeed.
class SingleZipPackInstallTask : public InstanceTask {
    Q_OBJECT
public:
    SingleZipPackInstallTask(const QUrl& sourceUrl, const QString& minecraftVersion);
    ~SingleZipPackInstallTask() override;

    // Abortable while the archive downloads and while it is unpacked.
    bool abort() override;

protected:
    void executeTask() override;

private Q_SLOTS:
    void downloadSucceeded();
    void downloadFailed(QString reason);
    void downloadProgressChanged(qint64 current, qint64 total);
    void extractFinished();
    void extractAborted();

private:
    QUrl m_sourceUrl;
    QString m_minecraftVersion;
    QString m_archivePath;
    NetJob::Ptr m_downloadJob;
    // Shared with the extraction worker, so that the task's end never pulls it from under it.
    std::shared_ptr<ZVTZip::ArchiveReader> m_archive;
    QFuture<ZVTZip::ExtractionResult> m_extractFuture;
    QFutureWatcher<ZVTZip::ExtractionResult> m_extractFutureWatcher;
    bool m_extracting = false;
    // Set by an abort while unpacking (or the task's end); the worker stops at its next entry.
    std::shared_ptr<std::atomic_bool> m_cancelled = std::make_shared<std::atomic_bool>(false);
};

}  // namespace Technic
