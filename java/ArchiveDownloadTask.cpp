/*
 * Installs a Java runtime as a chain of steps: a cached download, a second hash of the file on
 * disk, the extraction into the final folder and a probe of the result. The success of one step
 * starts the next, and each stores itself in m_task so that abort reaches the one in progress. The
 * later steps first check that this task is still running, because a signal may arrive after it
 * has ended. Up to the extraction the final folder is left untouched; an extraction that fails or
 * is aborted removes it.
 */
#include "ArchiveDownloadTask.h"

#include <QDir>
#include <QFile>

#include "ApplicationServices.h"
#include "ChecksumValidator.h"
#include "Download.h"
#include "DownloadChecksum.h"
#include "FileSystem.h"
#include "Hasher.h"
#include "HttpMetaCache.h"
#include "NetJob.h"
#include "RuntimeProbe.h"
#include "archive/ArchiveReader.h"
#include "archive/ExtractZipTask.h"

namespace Java {

namespace {

// The runtime's folder in the archive: the top folder of the first file, which every file has to
// share. Empty when one does not, with that file in *stray: unpacked as it is, such an archive
// would count as a runtime without its java where the launcher looks for it.
QString runtimeTopFolder(const QStringList& files, QString* stray)
{
    // Needs at least one file, which extractJava makes sure of. For "jdk/bin/java" the top folder
    // is "jdk".
    const QString top = files.first().split(QLatin1Char('/'), Qt::SkipEmptyParts).value(0);
    for (const QString& file : files) {
        const QStringList segments = file.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // A file with a single segment lies in no folder and is refused even if its name equals
        // the top folder's.
        if (segments.size() < 2 || segments.first() != top) {
            *stray = file;
            return {};
        }
    }
    return top;
}

}  // namespace

ArchiveDownloadTask::ArchiveDownloadTask(const QString& url, QString finalPath, QString checksumType, QString checksumHash)
    : m_url(url, QUrl::TolerantMode),
      m_finalPath(std::move(finalPath)),
      m_checksumType(std::move(checksumType)),
      m_checksumHash(std::move(checksumHash))
{
}

// Passes on only what a step reports while it runs. How it ends is connected by each caller, since
// every step has its own successor and cleanup.
void ArchiveDownloadTask::follow(const Task::Ptr& task)
{
    connect(task.get(), &Task::progress, this, &Task::setProgress);
    connect(task.get(), &Task::stepProgress, this, &ArchiveDownloadTask::propagateStepProgress);
    connect(task.get(), &Task::status, this, &Task::setStatus);
    connect(task.get(), &Task::details, this, &Task::setDetails);
}

void ArchiveDownloadTask::executeTask()
{
    setStatus(tr("Downloading Java"));

    QString error;
    // Settled before anything is fetched: without a usable checksum no download starts. The parsed
    // value is kept for verifyArchive.
    m_checksum = DownloadChecksum::fromMetadata(m_checksumType, m_checksumHash, &error);
    if (!m_checksum) {
        emitFailed(error);
        return;
    }

    auto* services = Tarvel::services();
    // Without services the cache, the entry and the path all come out empty, so the return below
    // is taken before services is used for the network. An address ending in a slash has no file
    // name and ends there too.
    const auto cache = services ? services->metacache() : nullptr;
    const QString fileName = m_url.fileName(QUrl::FullyDecoded);
    const auto entry = cache && !fileName.isEmpty() ? cache->resolveEntry(QStringLiteral("java"), fileName) : nullptr;
    const QString archivePath = entry ? entry->getFullPath() : QString();
    if (archivePath.isEmpty()) {
        emitFailed(tr("The Java download address %1 does not name a file that can be kept.").arg(m_url.toDisplayString()));
        return;
    }

    auto job = makeShared<NetJob>(QStringLiteral("JRE::DownloadJava"), services->network());
    auto download = Net::Download::makeCached(m_url, entry, Net::Resend::Safe);
    download->addValidator(new Net::ChecksumValidator(m_checksum->algorithm, m_checksum->digest));
    job->addNetAction(download);

    connect(job.get(), &Task::failed, this, &ArchiveDownloadTask::emitFailed);
    connect(job.get(), &Task::aborted, this, &ArchiveDownloadTask::emitAborted);
    follow(job);
    connect(job.get(), &Task::succeeded, this, [this, archivePath] { verifyArchive(archivePath); });
    m_task = job;
    job->start();
}

void ArchiveDownloadTask::verifyArchive(const QString& input)
{
    if (!isRunning())
        return;
    // Whatever is not SHA-256 is hashed as SHA-1, so a further algorithm accepted by
    // DownloadChecksum needs its own case here.
    const auto algorithm = m_checksum->algorithm == QCryptographicHash::Sha256 ? Hashing::Algorithm::Sha256 : Hashing::Algorithm::Sha1;
    auto hasher = makeShared<Hashing::Hasher>(input, algorithm);
    // The digest is raw bytes while the hasher gives text, hence the hex form and the comparison
    // that ignores case.
    const QByteArray expected = m_checksum->digest.toHex();
    // The hasher is captured as a plain pointer: a shared one held by a connection on its own
    // signal would keep it alive for good. m_task owns it meanwhile.
    connect(hasher.get(), &Task::succeeded, this, [this, input, expected, hasher = hasher.get()] {
        if (hasher->getResult().compare(QString::fromLatin1(expected), Qt::CaseInsensitive) != 0) {
            // The next try must fetch it again.
            QFile::remove(input);
            emitFailed(tr("The downloaded Java archive does not match its checksum."));
            return;
        }
        extractJava(input);
    });
    connect(hasher.get(), &Task::failed, this, &ArchiveDownloadTask::emitFailed);
    connect(hasher.get(), &Task::aborted, this, &ArchiveDownloadTask::emitAborted);
    m_task = hasher;
    hasher->start();
}

void ArchiveDownloadTask::extractJava(QString input)
{
    if (!isRunning())
        return;
    setStatus(tr("Extracting Java"));

    ZVTZip::ArchiveReader reader(input);
    if (!reader.collectFiles(true)) {
        emitFailed(tr("Unable to open supplied zip file."));
        return;
    }
    const QStringList entries = reader.collectedNames();
    if (entries.isEmpty()) {
        emitFailed(tr("No files were found in the supplied zip file."));
        return;
    }

    QString stray;
    const QString top = runtimeTopFolder(entries, &stray);
    if (top.isEmpty()) {
        const QString first = entries.first().split(QLatin1Char('/'), Qt::SkipEmptyParts).value(0);
        // The first file can only be the stray one when it lies in no folder, so there is no
        // runtime folder to name. With "jdk/bin/java" followed by "docs/readme", the other message
        // names "docs/readme" and "jdk".
        if (stray == entries.first())
            emitFailed(tr("The Java archive was refused: its entry %1 lies in no folder, and a runtime archive holds everything in one "
                          "folder.")
                           .arg(stray));
        else
            emitFailed(tr("The Java archive was refused: its entry %1 lies outside the runtime's folder %2, and a runtime archive holds "
                          "everything in one folder.")
                           .arg(stray, first));
        return;
    }

    auto extraction = makeShared<ZVTZip::ExtractZipTask>(input, QDir(m_finalPath), top);
    extraction->setMaxUncompressedSize(m_maxExtractedSize);
    m_task = extraction;

    // One step object shared by all the handlers below, so that progress, text and state add up in
    // the same step instead of each signal reporting a new one.
    auto step = std::make_shared<TaskStepProgress>();
    connect(extraction.get(), &Task::progress, this, [this, step](qint64 current, qint64 total) {
        step->update(current, total);
        Q_EMIT stepProgress(*step);
    });
    connect(extraction.get(), &Task::status, this, [this, step](const QString& text) {
        step->status = text;
        Q_EMIT stepProgress(*step);
    });
    connect(extraction.get(), &Task::failed, this, [this, step](const QString& reason) {
        step->state = TaskStepState::Failed;
        Q_EMIT stepProgress(*step);
        failInstall(reason);
    });
    connect(extraction.get(), &Task::finished, this, [this, step] {
        step->state = TaskStepState::Succeeded;
        Q_EMIT stepProgress(*step);
    });
    // Queued because checkRuntime replaces m_task, which holds the extraction: the switch waits
    // until the extraction has finished delivering its signals. An abort in between is caught by
    // the check at the top of checkRuntime.
    connect(extraction.get(), &Task::succeeded, this, &ArchiveDownloadTask::checkRuntime, Qt::QueuedConnection);
    connect(extraction.get(), &Task::aborted, this, [this] {
        FS::deletePath(m_finalPath);
        emitAborted();
    });
    connect(extraction.get(), &Task::stepProgress, this, &ArchiveDownloadTask::propagateStepProgress);
    extraction->start();
}

void ArchiveDownloadTask::checkRuntime()
{
    if (!isRunning())
        return;
    setStatus(tr("Checking Java"));
    // The probe answers with an empty text for a working runtime and with the reason otherwise.
    // Its answer may come after this task has ended, so the state is checked again.
    m_task = probeRuntime(m_finalPath, this, [this](const QString& failure) {
        if (!isRunning())
            return;
        if (failure.isEmpty())
            emitSucceeded();
        else
            emitFailed(failure);
    });
}

void ArchiveDownloadTask::failInstall(const QString& reason)
{
    // Checked before the deletion, so that a late failure cannot remove the folder once this task
    // has ended.
    if (!isRunning())
        return;
    // Half a runtime is no runtime: nothing of it may be taken for one later.
    FS::deletePath(m_finalPath);
    emitFailed(reason);
}

bool ArchiveDownloadTask::abort()
{
    // Only the current step is told to stop. For the download, the hashing and the extraction, its
    // aborted signal is what then ends this task. Before the first step there is nothing to stop.
    if (m_task)
        return m_task->abort();
    return true;
}

}  // namespace Java
