#pragma once

#include <QDir>
#include <QFuture>
#include <QFutureWatcher>
#include <QPromise>
#include <QString>
#include <optional>

#include "Task.h"
#include "archive/ArchiveReader.h"
#include "archive/ZVTZip.h"

namespace ZVTZip {

// Extracts an archive (or one sub-folder of it) into a folder on the global thread pool. Every
// entry, and every link's target on disk, stays inside the output folder or the whole extraction
// fails; a failure takes away what it wrote. The owner keeps the task alive until it has finished.
class ExtractZipTask : public Task {
    Q_OBJECT
public:
    // Error text of the job, none on success.
    using ZipResult = std::optional<QString>;

    // The limit for archives from outside (runtime archives, downloaded packs): far more than any
    // of them needs, far less than a bomb fills.
    static constexpr qint64 kDefaultMaxUncompressedSize = qint64(2048) * 1024 * 1024;

    ExtractZipTask(const QString& input, const QDir& outputDir, const QString& subdirectory = {});
    ~ExtractZipTask() override;

    // Both must be set before the start.
    void setPassphrase(const QString& passphrase) { m_input.setPassphrase(passphrase); }
    // Most bytes the extraction may write in all; 0 or less means no limit.
    void setMaxUncompressedSize(qint64 bytes) { m_maxUncompressedSize = bytes; }
    qint64 maxUncompressedSize() const { return m_maxUncompressedSize; }

    // What the extraction ended with (the written files left out), for callers that word their own
    // reasons. Valid once the task has ended.
    const ExtractReport& report() const { return m_report; }

public Q_SLOTS:
    // Stoppable for as long as it runs: the extraction stops at its next entry and takes away what
    // it wrote. A stop after the job's last entry, before its end is handled here, still ends the
    // task as aborted; what was written is then the owner's to take away, as its owners do on any
    // abort.
    bool canAbort() const override { return isRunning(); }
    bool abort() override;

protected:
    void executeTask() override;

private:
    void extractZip(QPromise<ZipResult>& promise);
    void finish();

    ArchiveReader m_input;
    QDir m_outputDir;
    QString m_subdirectory;
    qint64 m_maxUncompressedSize = 0;
    ExtractReport m_report;
    QFuture<ZipResult> m_future;
    QFutureWatcher<ZipResult> m_watcher;
    bool m_abortRequested = false;
};

}  // namespace ZVTZip
