#include "archive/ExportToZipTask.h"

#include <QDebug>
#include <QFile>
#include <QSaveFile>
#include <QScopeGuard>
#include <QThreadPool>
#include <QtConcurrent>
#include <algorithm>

#include "FileSystem.h"
#include "archive/ZVTZip.h"

namespace ZVTZip {

ExportToZipTask::ExportToZipTask(const QString& outputPath,
                                 const QDir& dir,
                                 const QFileInfoList& files,
                                 const QString& destinationPrefix,
                                 bool followSymlinks,
                                 const QString& passphrase)
    : m_outputPath(outputPath),
      m_output(outputPath, QStringLiteral("zip"), passphrase),
      m_dir(dir),
      m_files(files),
      m_destinationPrefix(destinationPrefix),
      m_followSymlinks(followSymlinks)
{
    setAbortable(true);
    connect(&m_watcher, &QFutureWatcher<ZipResult>::finished, this, &ExportToZipTask::finish);
}

ExportToZipTask::~ExportToZipTask()
{
    // The job works on this object's members: never leave it running on a dead task.
    m_future.cancel();
    m_future.waitForFinished();
}

void ExportToZipTask::executeTask()
{
    setStatus(QStringLiteral("Adding files..."));
    setProgress(0, m_files.size());
    m_future = QtConcurrent::run(QThreadPool::globalInstance(), [this](QPromise<ZipResult>& promise) { exportZip(promise); });
    m_watcher.setFuture(m_future);
}

void ExportToZipTask::exportZip(QPromise<ZipResult>& promise)
{
    if (!m_dir.exists()) {
        promise.addResult(tr("Folder doesn't exist"));
        return;
    }
    // Written beside the target and moved over it once complete: an export that fails or is
    // stopped keeps the file it would have replaced. The writer ends before the file it writes to.
    // Not a PSaveFile: the target's folder is the user's, whose files no clean-up should touch.
    QSaveFile staged(m_outputPath);
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The staged copy takes the permissions of a file it replaces, or the umask's.
    if (!staged.open(QIODevice::WriteOnly) || (m_ownerOnly && !staged.setPermissions(ownerOnly)) || !m_output.open(staged.handle())) {
        promise.addResult(tr("Could not create file"));
        return;
    }
    const auto closeOutput = qScopeGuard([this] { m_output.close(); });

    for (auto it = m_extraFiles.cbegin(); it != m_extraFiles.cend(); ++it) {
        if (promise.isCanceled())
            return;
        if (!m_output.addData(it.key(), it.value())) {
            promise.addResult(tr("Could not add:") + it.key());
            return;
        }
    }

    qint64 done = 0;
    const qint64 total = m_files.size();
    QStringList allowed{QFileInfo(m_dir.absolutePath()).canonicalFilePath()};
    for (const QString& root : std::as_const(m_linkRoots)) {
        const QString canonical = QFileInfo(root).canonicalFilePath();
        if (!canonical.isEmpty())
            allowed.append(canonical);
    }
    const auto isAllowed = [&allowed](const QString& path) {
        return std::any_of(allowed.cbegin(), allowed.cend(), [&path](const QString& root) { return isInsideFolder(root, path); });
    };
    // Most files lie in a few folders: each folder's real path is asked once, not each file's.
    QHash<QString, QString> realFolders;
    const auto realPathOf = [&realFolders](const QFileInfo& file) {
        const QString folder = file.absolutePath();
        auto known = realFolders.constFind(folder);
        if (known == realFolders.cend())
            known = realFolders.insert(folder, QFileInfo(folder).canonicalFilePath());
        if (known->isEmpty())
            return QString();
        return known->endsWith(QLatin1Char('/')) ? QString(*known + file.fileName()) : QString(*known + QLatin1Char('/') + file.fileName());
    };
    // The listed files lie below the folder, whose clean path then starts theirs.
    const QString dirPrefix = m_dir.absolutePath() + QLatin1Char('/');
    for (const QFileInfo& file : std::as_const(m_files)) {
        if (promise.isCanceled())
            return;
        const QString absolute = file.absoluteFilePath();
        const QString relative = absolute.startsWith(dirPrefix) ? absolute.mid(dirPrefix.size()) : m_dir.relativeFilePath(absolute);
        ++done;
        showProgress(relative, done, total);

        if (m_excludeFiles.contains(relative))
            continue;
        QString path = absolute;
        if (m_followSymlinks) {
            // A link is followed only into the exported folder and the link roots: whatever lies
            // elsewhere (a linked "saves" in the home folder, say) never goes into a zip the user
            // may share. A file that is no link itself lies where its folder really is, asked once
            // per folder. A file that vanished is no link: adding it fails below.
            const bool isLink = file.isSymLink();
            const QString target = isLink ? file.canonicalFilePath() : realPathOf(file);
            if (target.isEmpty() && isLink) {
                qDebug() << "Leaving out" << relative << "- a link that leads nowhere";
                m_leftOut.append(tr("%1 was left out: it is a link to a file that does not exist.").arg(relative));
                continue;
            }
            if (!target.isEmpty()) {
                if (!isAllowed(target) || (isLink && !QFileInfo(target).isFile())) {
                    qDebug() << "Leaving out" << relative << "- a link that leads outside of the exported folders";
                    m_leftOut.append(tr("%1 was left out: it is a link to %2, which is not part of the export.").arg(relative, target));
                    continue;
                }
                path = target;
            }
        }
        if (!m_output.addFile(path, m_destinationPrefix + relative)) {
            promise.addResult(tr("Could not read and compress %1").arg(relative));
            return;
        }
    }

    if (!m_output.close()) {
        promise.addResult(tr("A zip error occurred"));
        return;
    }
    if (promise.isCanceled())
        return;
    if (!staged.commit()) {
        promise.addResult(tr("Could not save %1: %2").arg(m_outputPath, staged.errorString()));
        return;
    }
    if (m_ownerOnly)
        QFile::setPermissions(m_outputPath, ownerOnly);
    m_saved = true;
    promise.addResult(ZipResult());
}

void ExportToZipTask::showProgress(const QString& file, qint64 done, qint64 total)
{
    QMutexLocker lock(&m_shownMutex);
    m_shownFile = file;
    m_shownDone = done;
    if (m_showPending)
        return;
    m_showPending = true;
    QMetaObject::invokeMethod(
        this,
        [this, total] {
            QString shownFile;
            qint64 shownDone = 0;
            {
                QMutexLocker lock(&m_shownMutex);
                m_showPending = false;
                shownFile = m_shownFile;
                shownDone = m_shownDone;
            }
            setStatus(QStringLiteral("Compressing: ") + shownFile);
            setProgress(shownDone, total);
        },
        Qt::QueuedConnection);
}

void ExportToZipTask::finish()
{
    if (!isRunning())
        return;
    // Nothing is left to delete: the job discards its unfinished file itself. A stop asked for
    // after the zip was saved comes too late to undo it.
    if (m_future.isCanceled() && !m_saved) {
        emitAborted();
        return;
    }
    const ZipResult error = m_future.resultCount() > 0 ? m_future.result() : ZipResult();
    if (error) {
        emitFailed(*error);
        return;
    }
    for (const QString& leftOut : std::as_const(m_leftOut))
        logWarning(leftOut);
    emitSucceeded();
}

bool ExportToZipTask::abort()
{
    // A job still waiting for a thread counts: once cancelled it never starts.
    if (isRunning() && !m_future.isFinished()) {
        m_future.cancel();
        return true;
    }
    return false;
}

}  // namespace ZVTZip
