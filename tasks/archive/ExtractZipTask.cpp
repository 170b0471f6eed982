#include "archive/ExtractZipTask.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QThreadPool>
#include <QtConcurrent>

#include "archive/ZVTZip.h"

namespace ZVTZip {

ExtractZipTask::ExtractZipTask(const QString& input, const QDir& outputDir, const QString& subdirectory)
    : m_input(input), m_outputDir(outputDir), m_subdirectory(subdirectory)
{
    connect(&m_watcher, &QFutureWatcher<ZipResult>::finished, this, &ExtractZipTask::finish);
}

ExtractZipTask::~ExtractZipTask()
{
    // The job works on this object's members: never leave it running on a dead task.
    m_future.cancel();
    m_future.waitForFinished();
}

void ExtractZipTask::executeTask()
{
    m_future = QtConcurrent::run(QThreadPool::globalInstance(), [this](QPromise<ZipResult>& promise) { extractZip(promise); });
    m_watcher.setFuture(m_future);
}

void ExtractZipTask::extractZip(QPromise<ZipResult>& promise)
{
    const QString target = m_outputDir.absolutePath();
    qDebug() << "Extracting subdir" << m_subdirectory << "from" << m_input.archivePath() << "to" << target;

    // The task belongs to its own thread: what the job reports is handed over there, in order.
    const auto report = [this](auto&& apply) {
        QMetaObject::invokeMethod(this, std::forward<decltype(apply)>(apply), Qt::QueuedConnection);
    };

    // Per entry, status and progress would flood the task's thread with thousands of calls for
    // an archive of small files; they go over at most every few milliseconds, and once at the end.
    int total = 0;
    int visited = 0;
    QString unpacking;
    bool pending = false;
    QElapsedTimer sinceReport;
    const auto flush = [&] {
        report([this, current = visited, total, text = QString(QStringLiteral("Unpacking: ") + unpacking)] {
            setStatus(text);
            setProgress(current, total);
        });
        pending = false;
        sinceReport.restart();
    };
    const auto changed = [&] {
        pending = true;
        if (!sinceReport.isValid() || sinceReport.elapsed() >= 20)
            flush();
    };

    ExtractHooks hooks;
    hooks.maxSize = m_maxUncompressedSize;
    hooks.isCancelled = [&promise] { return promise.isCanceled(); };
    hooks.started = [&](int count) {
        total = count;
        report([this, count] {
            setStatus(QStringLiteral("Extracting files..."));
            setProgress(0, count);
        });
    };
    hooks.visited = [&] { ++visited; };
    hooks.unpacking = [&](const QString& relative) {
        unpacking = relative;
        changed();
    };

    const ExtractReport result = extractEntries(m_input, m_subdirectory, target, hooks);
    m_report = result;
    m_report.files.clear();
    if (pending)
        flush();
    switch (result.failure) {
        case ExtractReport::Failure::None:
            if (result.empty) {
                const QString warning = tr("Extracting empty archives seems odd...");
                report([this, warning] { logWarning(warning); });
            }
            promise.addResult(ZipResult());
            return;
        case ExtractReport::Failure::Enumerate:
            promise.addResult(tr("Failed to enumerate files in archive"));
            return;
        case ExtractReport::Failure::Outside:
            promise.addResult(
                tr("Extracting %1 was cancelled, because it was effectively outside of the target path %2").arg(result.name, result.path));
            return;
        case ExtractReport::Failure::Link:
            promise.addResult(
                tr("Extracting %1 was cancelled, because it is a link that leads outside of the target path %2").arg(result.name, target));
            return;
        case ExtractReport::Failure::Damaged:
            promise.addResult(tr("Failed to extract file %1: the file is damaged or cut short").arg(result.name));
            return;
        case ExtractReport::Failure::BadName:
            promise.addResult(
                tr("Extracting was cancelled, because the archive holds an entry whose name is not valid text: %1").arg(result.name));
            return;
        case ExtractReport::Failure::Write:
            promise.addResult(tr("Failed to extract file %1 to %2").arg(result.name, result.path));
            return;
        case ExtractReport::Failure::TooLarge:
            promise.addResult(tr("Extraction aborted: the archive expands to more than %1 MiB, which looks like a corrupted or "
                                 "malicious file.")
                                  .arg(m_maxUncompressedSize / 1048576));
            return;
        case ExtractReport::Failure::Parse:
            promise.addResult(tr("Failed to parse file %1").arg(m_input.archivePath()));
            return;
        case ExtractReport::Failure::Cancelled:
            return;
    }
}

void ExtractZipTask::finish()
{
    if (!isRunning())
        return;
    if (m_abortRequested || m_future.isCanceled()) {
        emitAborted();
        return;
    }
    const ZipResult error = m_future.resultCount() > 0 ? m_future.result() : ZipResult();
    if (error)
        emitFailed(*error);
    else
        emitSucceeded();
}

bool ExtractZipTask::abort()
{
    if (!isRunning())
        return false;
    // A job still waiting for a thread never starts once cancelled. One already done may have its
    // end still on the way here: the stop counts all the same, as the task was still offering it.
    m_abortRequested = true;
    m_future.cancel();
    return true;
}

}  // namespace ZVTZip
