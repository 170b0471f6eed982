#pragma once

#include <QString>
#include <QUrl>

#include <optional>

#include "DownloadChecksum.h"
#include "QObjectPtr.h"
#include "Task.h"
#include "archive/ExtractZipTask.h"

namespace Java {

// Installs a Java runtime from one archive: downloads it into the HTTP cache (base "java"), checks
// it against its checksum, and unpacks it into the target folder without its top-level folder.
// The archive stays in the cache. The install counts only once the unpacked java answers the probe;
// a failed or aborted install removes the target folder.
class ArchiveDownloadTask : public Task {
    Q_OBJECT
public:
    // Most bytes a runtime archive may unpack to; a JDK takes well under a tenth of it.
    static constexpr qint64 kDefaultMaxExtractedSize = ZVTZip::ExtractZipTask::kDefaultMaxUncompressedSize;

    ArchiveDownloadTask(const QString& url, QString finalPath, QString checksumType, QString checksumHash);

    bool canAbort() const override { return true; }
    // Before the start.
    void setMaxExtractedSize(qint64 bytes) { m_maxExtractedSize = bytes; }

public Q_SLOTS:
    bool abort() override;

protected:
    void executeTask() override;

private Q_SLOTS:
    void extractJava(QString input);

private:
    // The cache may hold the archive from before, unfetched and so unchecked by the download.
    void verifyArchive(const QString& input);
    void follow(const Task::Ptr& task);
    void checkRuntime();
    void failInstall(const QString& reason);

    QUrl m_url;
    QString m_finalPath;
    QString m_checksumType;
    QString m_checksumHash;
    std::optional<DownloadChecksum> m_checksum;
    Task::Ptr m_task;
    qint64 m_maxExtractedSize = kDefaultMaxExtractedSize;
};

}  // namespace Java
