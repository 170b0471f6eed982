/*
 * Fills the staging folder from a source instance on a pool thread, then writes the copy's own
 * settings on the task's thread. The constructor turns the preferences into flags and a path
 * filter; executeTask packs them into a job whose worker clones, copies or links, in that order of
 * precedence. The worker shares just an atomic cancel flag and a progress counter with the task,
 * and sends progress back through queued calls. Its outcome arrives in copyFinished, which adjusts
 * instance.cfg and reports the end of the task.
 */
#include "InstanceCopyTask.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtConcurrent>

#include "Exception.h"
#include "FileSystem.h"
#include "FileSystemCopy.h"
#include "FileSystemLinks.h"
#include "Json.h"
#include "NullInstance.h"
#include "settings/INISettingsObject.h"

namespace {

// The game folder's name inside an instance folder, as the game instance chooses it.
QString gameFolderName(const QString& instanceRoot)
{
    // ".minecraft" is chosen only when it stands alone; with both folders present, or neither, the
    // answer is "minecraft".
    const QDir root(instanceRoot);
    if (root.exists(QStringLiteral(".minecraft")) && !root.exists(QStringLiteral("minecraft")))
        return QStringLiteral(".minecraft");
    return QStringLiteral("minecraft");
}

// Everything the worker needs, copied on the GUI thread: the worker touches neither the
// task nor the source instance.
struct CopyJob {
    QString source;
    QString staging;
    QString gameFolder;
    Filters::Filter filter;
    bool useClone = false;
    bool useSymbolicLinks = false;
    bool useHardLinks = false;
    bool linkRecursively = false;
    bool copySavesSeparately = false;
    std::shared_ptr<std::atomic_bool> cancel;
};

}  // namespace

// Hard links and separately copied saves take effect only together with recursiveLink; without it
// their preferences are ignored here.
InstanceCopyTask::InstanceCopyTask(BaseInstance::Ptr origInstance, const InstanceCopyPrefs& prefs)
    : m_origInstance(std::move(origInstance)),
      m_keepPlaytime(prefs.keepPlaytime),
      m_useSymbolicLinks(prefs.symbolicLinks),
      m_useHardLinks(prefs.recursiveLink && prefs.hardLinks),
      m_copySavesSeparately(prefs.recursiveLink && prefs.dontLinkSaves && prefs.copySaves),
      m_linkRecursively(prefs.recursiveLink),
      m_useClone(prefs.useClone)
{
    InstanceCopyPrefs filterPrefs = prefs;
    // A clone takes precedence in the worker and never reaches the separate saves pass, so its
    // saves must not be filtered out below.
    const bool linking = (m_useSymbolicLinks || m_useHardLinks) && !m_useClone;
    // The linking pass has to skip the saves, because a second pass copies them as real files into
    // the same place.
    if (linking && m_copySavesSeparately)
        filterPrefs.copySaves = false;
    QString expression = filterPrefs.getSelectedFiltersAsRegex();
    if (m_useSymbolicLinks || m_useHardLinks) {
        // The bar is added only between two alternatives: a leading '|' would form an empty
        // alternative, which matches every path and would leave out everything. Without mods the
        // whole expression ends in "[.]?minecraft/config|instance.cfg".
        if (!expression.isEmpty())
            expression += QLatin1Char('|');
        // A linked instance.cfg would lead back to the source's settings, while copyFinished gives
        // the copy settings of its own.
        expression += QStringLiteral("instance.cfg");
    }
    qDebug() << "CopyFilters:" << expression;
    // With nothing to leave out the filter stays empty, which executeTask tests for before calling
    // it.
    if (!expression.isEmpty())
        m_copyFilter = Filters::regexp(QRegularExpression(expression, QRegularExpression::CaseInsensitiveOption));

    // Both connections are made before executeTask hands the future to the watcher, so the end of
    // even a very short copy is noticed.
    connect(&m_copyFutureWatcher, &QFutureWatcher<Outcome>::finished, this, &InstanceCopyTask::copyFinished);
    connect(&m_copyFutureWatcher, &QFutureWatcher<Outcome>::canceled, this, &InstanceCopyTask::copyAborted);
}

InstanceCopyTask::~InstanceCopyTask()
{
    // The worker reports its progress to this object.
    m_cancel->store(true);
    // The worker's lambdas hold this object's pointer, so it must outlive them. Progress calls
    // still queued afterwards are dropped by Qt together with the object they were meant for.
    m_copyFuture.waitForFinished();
}

bool InstanceCopyTask::abort()
{
    if (!m_copying)
        return false;
    // This only asks the worker to stop; the task ends later, when copyFinished sees the flag.
    m_cancel->store(true);
    return true;
}

void InstanceCopyTask::executeTask()
{
    setStatus(tr("Copying instance %1").arg(m_origInstance->name()));

    CopyJob job;
    job.source = m_origInstance->instanceRoot();
    job.staging = m_stagingPath;
    job.gameFolder = gameFolderName(job.source);
    job.filter = m_copyFilter;
    job.useClone = m_useClone;
    job.useSymbolicLinks = m_useSymbolicLinks;
    job.useHardLinks = m_useHardLinks;
    job.linkRecursively = m_linkRecursively;
    job.copySavesSeparately = m_copySavesSeparately;
    job.cancel = m_cancel;

    // A file the worker has not reached yet counts as left out once the copy is cancelled.
    const auto cancel = m_cancel;
    // The original filter is kept in its own variable because job.filter is replaced by a wrapper
    // that calls it.
    const Filters::Filter filter = job.filter;
    job.filter = [cancel, filter](const QString& path) { return cancel->load() || (filter && filter(path)); };

    auto done = m_done;
    auto stepTo = [this, done](qint64 total) {
        // The increment yields the new value, so the first file reports 1. The counter is shared
        // by pointer and thus lives as long as any lambda that uses it.
        const qint64 current = ++*done;
        // Progress belongs to the task's thread, so the pool thread queues the call instead of
        // making it directly.
        QMetaObject::invokeMethod(
            this, [this, current, total] { setProgress(current, total); }, Qt::QueuedConnection);
    };
    auto startAt = [this, done](qint64 total) {
        done->store(0);
        QMetaObject::invokeMethod(
            this, [this, total] { setProgress(0, total); }, Qt::QueuedConnection);
    };

    m_copyFuture = QtConcurrent::run(QThreadPool::globalInstance(), [job, stepTo, startAt]() -> Outcome {
        // Cancellation outranks the result: skipped files are no error, so a stopped copy could
        // otherwise pass for a complete one.
        auto outcome = [&job](bool ok) { return job.cancel->load() ? Outcome::Cancelled : (ok ? Outcome::Done : Outcome::Failed); };

        if (job.useClone) {
            FS::clone clone(job.source, job.staging);
            clone.setMatcher(job.filter);
            // This first call supplies the total before the real run below. The progress signal is
            // connected only after it, so counting does not advance the progress.
            clone(true);
            const qint64 total = clone.clonedCount();
            startAt(total);
            QObject::connect(&clone, &FS::clone::fileCloned, [&](const QString&, const QString&) { stepTo(total); });
            return outcome(clone());
        }

        if (!job.useSymbolicLinks && !job.useHardLinks) {
            FS::copy copy(job.source, job.staging);
            copy.setMatcher(job.filter);
            // A link stays a link: followed, it could bring in (or lead the copy through) files
            // outside the instance.
            copy.setFollowSymlinks(false);
            copy(true);
            const qint64 total = copy.copiedCount();
            startAt(total);
            QObject::connect(&copy, &FS::copy::fileCopied, [&](const QString&) { stepTo(total); });
            // Success needs both a true result and an empty list of failed paths.
            const bool ok = copy() && copy.failedPaths().isEmpty();
            return outcome(ok);
        }

        // From here on the files are linked; savesCopy stays null unless the saves are to be real
        // copies.
        std::unique_ptr<FS::copy> savesCopy;
        qint64 savesCount = 0;
        if (job.copySavesSeparately) {
            const QString sourceSaves = FS::PathCombine(job.source, job.gameFolder, QStringLiteral("saves"));
            const QString targetSaves = FS::PathCombine(job.staging, job.gameFolder, QStringLiteral("saves"));
            savesCopy = std::make_unique<FS::copy>(sourceSaves, targetSaves);
            const auto cancelFlag = job.cancel;
            // Only the cancel flag matters here: the job's own filter leaves the saves out for the
            // linking pass.
            savesCopy->setMatcher([cancelFlag](const QString&) { return cancelFlag->load(); });
            (*savesCopy)(true);
            savesCount = savesCopy->copiedCount();
        }

        FS::create_link link(job.source, job.staging);
        link.setRecursive(true);
        // Hard links are set only along with recursion, so depth 0 occurs with symbolic links
        // alone.
        link.setMaxDepth(job.linkRecursively ? -1 : 0);
        link.setUseHardLinks(job.useHardLinks);
        link.setMatcher(job.filter);
        link(true);
        // One total spans both passes, and the counter is not reset between them: with 120 links
        // and 30 save files the total is 150, and the first save file reports 121.
        const qint64 total = link.linkCount() + savesCount;
        startAt(total);
        QObject::connect(&link, &FS::create_link::fileLinked, [&](const QString&, const QString&) { stepTo(total); });
        if (!link()) {
            qDebug() << "Link Failed!" << link.getOSError().value() << QString::fromStdString(link.getOSError().message());
            return outcome(false);
        }
        if (savesCopy) {
            QObject::connect(savesCopy.get(), &FS::copy::fileCopied, [&](const QString&) { stepTo(total); });
            // A source without a saves folder counts as success, and the copy is then not started.
            const bool ok = !QFileInfo::exists(FS::PathCombine(job.source, job.gameFolder, QStringLiteral("saves"))) ||
                            ((*savesCopy)() && savesCopy->failedPaths().isEmpty());
            return outcome(ok);
        }
        return outcome(true);
    });
    // The finished signal is delivered through the event loop, so copyFinished cannot run before
    // this function has returned.
    m_copying = true;
    m_copyFutureWatcher.setFuture(m_copyFuture);
}

void InstanceCopyTask::copyFinished()
{
    if (!isRunning())
        return;
    // From here the task can no longer be aborted, as canAbort returns this flag.
    m_copying = false;
    const Outcome result = m_copyFuture.result();
    // A stop that came after the worker's last file counts as one that came before it.
    if (result == Outcome::Cancelled || m_cancel->load()) {
        copyAborted();
        return;
    }
    if (result != Outcome::Done) {
        emitFailed(tr("Instance folder copy failed."));
        return;
    }

    auto settings = std::make_shared<INISettingsObject>(FS::PathCombine(m_stagingPath, QStringLiteral("instance.cfg")));
    {
        // The block ends the temporary instance before the settings are checked for unsaved
        // changes.
        NullInstance instance(m_globalSettings, settings, m_stagingPath);
        instance.setName(name());
        instance.setIconKey(m_instIcon);
        if (!m_keepPlaytime)
            instance.resetTimePlayed();
        // The shortcuts and links of the source are the source's: a copy that kept them
        // would take the source's desktop entries along when it is deleted.
        settings->reset(QStringLiteral("shortcuts"));
        settings->reset(QStringLiteral("linkedInstances"));

        if (m_useSymbolicLinks) {
            QStringList linked = instance.getLinkedInstances();
            linked.append(m_origInstance->id());
            settings->set(QStringLiteral("linkedInstances"), Json::fromStringList(linked));

            // The allowance belongs in the copy's game folder, next to the links it allows.
            const QString gameFolder = FS::PathCombine(m_stagingPath, gameFolderName(m_origInstance->instanceRoot()));
            const QString sourceGameFolder =
                FS::PathCombine(m_origInstance->instanceRoot(), gameFolderName(m_origInstance->instanceRoot()));
            const QString allowedPath = FS::PathCombine(gameFolder, QStringLiteral("allowed_symlinks.txt"));
            // A link created for the whole game folder would carry the write through to the
            // source.
            if (QFileInfo(gameFolder).isSymLink()) {
                // The whole game folder is the source's: nothing may be written into it.
                qDebug() << "The game folder of the copy is a link to the source's; leaving" << allowedPath << "alone";
            } else {
                try {
                    QByteArray allowed;
                    const QFileInfo allowedInfo(allowedPath);
                    // exists() follows links and is false for a dangling one, so isSymLink() is
                    // asked as well.
                    if (allowedInfo.exists() || allowedInfo.isSymLink()) {
                        if (allowedInfo.exists())
                            allowed = FS::read(allowedPath);
                        // An unterminated last line would run into the path added next: "/a" has
                        // to become "/a", a line break, and then the new path.
                        if (!allowed.endsWith('\n'))
                            allowed.append('\n');
                    }
                    allowed.append(sourceGameFolder.toUtf8());
                    allowed.append('\n');
                    // The link goes first, so that the write creates a file of the copy's own,
                    // holding the old lines and the new one.
                    if (allowedInfo.isSymLink())
                        QFile::remove(allowedPath);
                    FS::write(allowedPath, allowed);
                } catch (const FS::FileSystemException& e) {
                    // A failure here is only logged; the copy itself still succeeds.
                    qCritical() << "Failed to write symlink :" << e.cause();
                }
            }
        }
    }
    // Unwritten, the source's own file would stand in the copy: its name, and its shortcuts, which
    // deleting the copy would then take away.
    if (settings->hasUnsavedChanges()) {
        emitFailed(tr("Could not save the settings of the copied instance."));
        return;
    }
    emitSucceeded();
}

void InstanceCopyTask::copyAborted()
{
    // This slot is reached from the watcher and from copyFinished; the check keeps the end from
    // being reported twice.
    if (!isRunning())
        return;
    m_copying = false;
    emitFailed(tr("Instance folder copy has been aborted."));
}
