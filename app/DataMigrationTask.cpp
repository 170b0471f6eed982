/*
 * Runs one FS::copy object twice on the global thread pool, first as a dry run and then for real.
 * executeTask starts the first pass, and dryRunFinished takes its count as the total and starts
 * the second. A single watcher serves both passes and reports their ends on the task's thread, so
 * its connections are exchanged in between.
 */
#include "DataMigrationTask.h"

#include <QtConcurrent>

namespace {

// Long paths are cut in the middle so that the status line keeps both ends.
QString shortenForDisplay(const QString& path)
{
    if (path.size() <= 50)
        return path;
    // The result has 20 + 1 + 29 = 50 characters, the same as the longest path left whole. A path
    // of 80 loses the 31 in the middle.
    return path.left(20) + QChar(0x2026) + path.right(29);
}

}  // namespace

DataMigrationTask::DataMigrationTask(const QString& sourcePath, const QString& targetPath, Filters::Filter pathFilter)
    : Task(), m_pathFilter(std::move(pathFilter)), m_copy(sourcePath, targetPath)
{
    m_copy.setMatcher(m_pathFilter);
    m_copy.setWhitelist(true);
}

void DataMigrationTask::executeTask()
{
    setStatus(tr("Scanning files..."));

    m_copyFuture = QtConcurrent::run(QThreadPool::globalInstance(), [this] { return m_copy(QString(), true); });
    // Connected before setFuture, so that a pass that ends at once is not missed.
    connect(&m_copyFutureWatcher, &QFutureWatcher<bool>::finished, this, &DataMigrationTask::dryRunFinished);
    connect(&m_copyFutureWatcher, &QFutureWatcher<bool>::canceled, this, &DataMigrationTask::dryRunAborted);
    m_copyFutureWatcher.setFuture(m_copyFuture);
}

void DataMigrationTask::dryRunFinished()
{
    // Left connected, the end of the real copy would come back here and start yet another copy.
    disconnect(&m_copyFutureWatcher, &QFutureWatcher<bool>::finished, this, &DataMigrationTask::dryRunFinished);
    disconnect(&m_copyFutureWatcher, &QFutureWatcher<bool>::canceled, this, &DataMigrationTask::dryRunAborted);

    // A future can end without a result, and result() needs one, so the count is tested first.
    if (m_copyFuture.resultCount() < 1 || !m_copyFuture.result()) {
        emitFailed(tr("Failed to scan source path."));
        return;
    }

    m_toCopy = int(m_copy.copiedCount());
    // Runs on the copying thread; the task's own state changes only on its thread.
    connect(
        &m_copy, &FS::copy::fileCopied, this,
        [this](const QString& relativeName) {
            const QString shown = shortenForDisplay(relativeName);
            // Both numbers are captured by value here, because the copy has moved on by the time
            // the queued call runs. m_toCopy is set before the second pass starts and does not
            // change during it.
            const qint64 done = m_copy.copiedCount();
            const qint64 total = m_toCopy;
            QMetaObject::invokeMethod(
                this,
                [this, shown, done, total] {
                    setProgress(done, total);
                    setStatus(tr("Copying %1…").arg(shown));
                },
                Qt::QueuedConnection);
        },
        Qt::DirectConnection);

    m_copyFuture = QtConcurrent::run(QThreadPool::globalInstance(), [this] { return m_copy(QString(), false); });
    connect(&m_copyFutureWatcher, &QFutureWatcher<bool>::finished, this, &DataMigrationTask::copyFinished);
    connect(&m_copyFutureWatcher, &QFutureWatcher<bool>::canceled, this, &DataMigrationTask::copyAborted);
    m_copyFutureWatcher.setFuture(m_copyFuture);
}

void DataMigrationTask::dryRunAborted()
{
    emitAborted();
}

void DataMigrationTask::copyFinished()
{
    disconnect(&m_copyFutureWatcher, &QFutureWatcher<bool>::finished, this, &DataMigrationTask::copyFinished);
    disconnect(&m_copyFutureWatcher, &QFutureWatcher<bool>::canceled, this, &DataMigrationTask::copyAborted);

    // A false or missing result fails the task; files already copied stay where they are.
    if (m_copyFuture.resultCount() > 0 && m_copyFuture.result())
        emitSucceeded();
    else
        emitFailed(tr("Some paths could not be copied!"));
}

void DataMigrationTask::copyAborted()
{
    emitAborted();
}
