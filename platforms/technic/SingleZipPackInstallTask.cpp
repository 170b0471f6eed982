/*
 * Installs a pack that comes as one zip archive. Control moves on by signals: executeTask starts
 * the download into the cache, downloadSucceeded hands the archive to a worker thread, and
 * extractFinished passes the unpacked folder to TechnicPackProcessor, whose outcome ends the task.
 * m_downloadJob and m_extracting tell which stage is running, and abort() goes by them. The cancel
 * flag is shared with the worker.
 */
#include "SingleZipPackInstallTask.h"

#include <QDir>
#include <QThreadPool>
#include <QtConcurrent>

#include "ApplicationServices.h"
#include "Download.h"
#include "FileSystem.h"
#include "HttpMetaCache.h"
#include "NetUtils.h"
#include "QObjectPtr.h"
#include "technic/TechnicPackFinish.h"
#include "technic/TechnicPackProcessor.h"

namespace Technic {

SingleZipPackInstallTask::SingleZipPackInstallTask(const QUrl& sourceUrl, const QString& minecraftVersion)
    : m_sourceUrl(sourceUrl), m_minecraftVersion(minecraftVersion)
{
}

SingleZipPackInstallTask::~SingleZipPackInstallTask()
{
    // The worker writes into the staging folder; it must be done before that folder can go.
    m_cancelled->store(true);
    // Blocks until the worker has noticed the flag or finished; if no extraction was started, it
    // returns at once.
    m_extractFuture.waitForFinished();
}

bool SingleZipPackInstallTask::abort()
{
    if (!isRunning() || !canAbort())
        return false;
    if (m_downloadJob)
        return m_downloadJob->abort();
    if (m_extracting) {
        // The worker takes away what it unpacked; its end reports the task as aborted.
        m_cancelled->store(true);
        // A second abort is refused while the worker winds down. The true returned here means only
        // that the abort was accepted; the task ends later, in extractFinished.
        setAbortable(false);
        return true;
    }
    return false;
}

void SingleZipPackInstallTask::executeTask()
{
    setStatus(tr("Downloading modpack:\n%1").arg(m_sourceUrl.toString()));

    // The address comes from the pack's data: only a web address, never a local file or another scheme.
    if (!Net::isWebAddress(m_sourceUrl)) {
        emitFailed(tr("The modpack's address is not a web address: %1").arg(m_sourceUrl.toString()));
        return;
    }
    Tarvel::ApplicationServices* services = Tarvel::services();
    // The cache name is built from host and path alone, so addresses that differ only in their
    // query share one entry.
    const QString relative = m_sourceUrl.host(QUrl::FullyDecoded) + QLatin1Char('/') + m_sourceUrl.path(QUrl::FullyDecoded);
    MetaEntry::Ptr entry =
        services && services->metacache() ? services->metacache()->resolveEntry(QStringLiteral("general"), relative) : nullptr;
    // No services, no cache and an unresolved entry all end as an empty path, so the check below
    // also guards the uses of entry and services further down.
    m_archivePath = entry ? entry->getFullPath() : QString();
    if (m_archivePath.isEmpty()) {
        emitFailed(tr("The modpack's address names no place in the download cache: %1").arg(m_sourceUrl.toString()));
        return;
    }
    entry->setStale(true);

    m_downloadJob = makeShared<NetJob>(QStringLiteral("Modpack download"), services->network());
    // A plain download: the platforms' API headers go only to their own hosts.
    m_downloadJob->addNetAction(Net::Download::makeCached(m_sourceUrl, entry, Net::Resend::Safe));

    connect(m_downloadJob.get(), &NetJob::succeeded, this, &SingleZipPackInstallTask::downloadSucceeded);
    connect(m_downloadJob.get(), &NetJob::progress, this, &SingleZipPackInstallTask::downloadProgressChanged);
    connect(m_downloadJob.get(), &NetJob::stepProgress, this, &SingleZipPackInstallTask::propagateStepProgress);
    connect(m_downloadJob.get(), &NetJob::failed, this, &SingleZipPackInstallTask::downloadFailed);
    connect(m_downloadJob.get(), &NetJob::aborted, this, [this] {
        setAbortable(false);
        m_downloadJob.reset();
        emitAborted();
    });
    setAbortable(true);
    m_downloadJob->start();
}

void SingleZipPackInstallTask::downloadSucceeded()
{
    setStatus(tr("Extracting modpack"));
    const QString target = QDir(FS::PathCombine(m_stagingPath, QStringLiteral("minecraft"))).absolutePath();
    qDebug() << "Attempting to create instance from" << m_archivePath;

    m_archive = std::make_shared<ZVTZip::ArchiveReader>(m_archivePath);
    std::shared_ptr<ZVTZip::ArchiveReader> archive = m_archive;
    m_extracting = true;
    // The lambda captures the archive and the flag by shared pointer and the target by value, not
    // the task itself, so the worker touches no member and the archive outlives a reset of
    // m_archive.
    m_extractFuture = QtConcurrent::run(QThreadPool::globalInstance(), [archive, target, cancelled = m_cancelled] {
        return ZVTZip::extractSubDir(*archive, QString(), target, [cancelled] { return cancelled->load(); });
    });
    // Connected before the future is set, so that the end of a very short extraction is not
    // missed.
    connect(&m_extractFutureWatcher, &QFutureWatcherBase::finished, this, &SingleZipPackInstallTask::extractFinished, Qt::UniqueConnection);
    connect(&m_extractFutureWatcher, &QFutureWatcherBase::canceled, this, &SingleZipPackInstallTask::extractAborted, Qt::UniqueConnection);
    m_extractFutureWatcher.setFuture(m_extractFuture);
    // From here on abort() no longer finds a download job and reaches the extraction branch
    // instead.
    m_downloadJob.reset();
}

void SingleZipPackInstallTask::downloadFailed(QString reason)
{
    setAbortable(false);
    m_downloadJob.reset();
    emitFailed(reason);
}

void SingleZipPackInstallTask::downloadProgressChanged(qint64 current, qint64 total)
{
    // The download fills the first half of the bar: 40 of 100 bytes show as 20 of 100, and a
    // complete download as 50.
    setProgress(current / 2, total);
}

void SingleZipPackInstallTask::extractFinished()
{
    m_archive.reset();
    m_extracting = false;
    setAbortable(false);
    // A canceled future is reported by extractAborted; returning here keeps the task from ending
    // twice and from asking for a result that may not exist.
    if (m_extractFuture.isCanceled())
        return;
    // Checked before the result, so that an extraction stopped by the user is reported as aborted
    // and not as failed, even if the worker finished just before the flag was set.
    if (m_cancelled->load()) {
        emitAborted();
        return;
    }
    if (!m_extractFuture.result()) {
        emitFailed(tr("Failed to extract modpack"));
        return;
    }
    fixPackPermissions(m_stagingPath, [this](const QString& warning) { logWarning(warning); });

    shared_qobject_ptr<TechnicPackProcessor> processor(new TechnicPackProcessor);
    // Both outcomes are connected before run, so one emitted during that call still ends the task.
    connect(processor.get(), &TechnicPackProcessor::succeeded, this, &SingleZipPackInstallTask::emitSucceeded);
    connect(processor.get(), &TechnicPackProcessor::failed, this, &SingleZipPackInstallTask::emitFailed);
    processor->run(m_globalSettings, name(), m_instIcon, m_stagingPath, m_minecraftVersion);
}

void SingleZipPackInstallTask::extractAborted()
{
    emitFailed(tr("Instance import has been aborted."));
}

}  // namespace Technic
