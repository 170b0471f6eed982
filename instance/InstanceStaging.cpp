#include "InstanceStaging.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>
#include <QtConcurrent>
#include <algorithm>
#include <system_error>

#include "BaseInstance.h"
#include "Exception.h"
#include "FileSystem.h"
#include "FileSystemCopy.h"
#include "InstanceCreationTask.h"
#include "InstanceList.h"
#include "PackGuard.h"
#include "settings/INISettingsObject.h"

namespace {

std::function<bool()> commitProbe;

bool existsOrLinks(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString systemMessage(std::errc code)
{
    return QString::fromLocal8Bit(std::make_error_code(code).message().c_str());
}

// Where a commit stopped, for its message.
QString named(const FS::MoveFailure& failure)
{
    return QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(failure.path), failure.reason);
}

// What a commit over an instance has done so far, to put back when it fails.
class CommitJournal {
public:
    CommitJournal(QString staging, QString destination, QString kept)
        : m_staging(std::move(staging)), m_destination(std::move(destination)), m_kept(std::move(kept))
    {
        // Links are entries of their own, never walked into.
        QDirIterator it(m_staging, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QString relative = QDir(m_staging).relativeFilePath(it.filePath());
            if (it.fileInfo().isDir() && !it.fileInfo().isSymLink()) {
                m_folders.append(relative);
                if (QFileInfo(FS::PathCombine(m_destination, relative)).isDir())
                    m_existingFolders.insert(relative);
            } else {
                m_files.append(relative);
            }
        }
    }

    // Moves a file of the instance out of the way, into the folder of what the commit replaced.
    bool setAside(const QString& path, FS::MoveFailure* failure = nullptr)
    {
        // Never over something kept already: a rename would replace it.
        const QString kept = FS::PathCombine(m_kept, QString::number(m_setAside.size()));
        FS::MoveFailure why;
        if (existsOrLinks(kept))
            why = {kept, systemMessage(std::errc::file_exists)};
        else if (!FS::ensureFolderPathExists(m_kept))
            why = {m_kept, InstanceStaging::tr("the folder could not be made")};
        if (!why.path.isEmpty() || !FS::move(path, kept, &why)) {
            qWarning() << "Could not set" << path << "aside:" << why.reason;
            if (failure)
                *failure = why;
            return false;
        }
        m_setAside.append({path, kept});
        return true;
    }

    // Sets aside every file of the instance that a staged file of the same path would replace.
    bool setAsideReplaced(FS::MoveFailure* failure)
    {
        for (const QString& relative : std::as_const(m_files)) {
            const QString target = FS::PathCombine(m_destination, relative);
            const QFileInfo info(target);
            // A folder in a file's place blocks the move itself, which then fails.
            if (info.isDir() && !info.isSymLink())
                continue;
            if (existsOrLinks(target) && !setAside(target, failure))
                return false;
        }
        return true;
    }

    void keepSettings(const QString& path)
    {
        m_settingsPath = path;
        QFile file(path);
        m_hadSettings = file.open(QIODevice::ReadOnly);
        if (m_hadSettings)
            m_settings = file.readAll();
    }

    // The instance's settings object as it was, in memory and on disk.
    bool restoreSettings(SettingsObject* settings)
    {
        if (m_settingsPath.isEmpty())
            return true;
        const auto writeBack = [this] {
            try {
                // A failed write left the file as it was.
                QFile current(m_settingsPath);
                if (m_hadSettings && current.open(QIODevice::ReadOnly) && current.readAll() == m_settings)
                    return true;
                if (m_hadSettings)
                    FS::write(m_settingsPath, m_settings);
                else if (existsOrLinks(m_settingsPath))
                    return FS::deletePath(m_settingsPath);
                return true;
            } catch (const Exception& e) {
                qCritical() << "Could not put back" << m_settingsPath << ":" << e.cause();
                return false;
            }
        };
        if (!writeBack())
            return false;
        if (settings) {
            // Read again from the file put back; the write this makes is replaced by its exact bytes once more.
            settings->suspendSave();
            settings->reload();
            settings->resumeSave();
            return writeBack();
        }
        return true;
    }

    // Puts back everything moved so far: the staged files into the staging folder, the
    // instance's own to where they were. False when something could not be put back.
    bool rollBack()
    {
        bool restored = FS::ensureFolderPathExists(m_staging);
        for (const QString& relative : std::as_const(m_files)) {
            const QString staged = FS::PathCombine(m_staging, relative);
            const QString moved = FS::PathCombine(m_destination, relative);
            if (existsOrLinks(staged) || !existsOrLinks(moved))
                continue;
            if (!FS::move(moved, staged)) {
                qCritical() << "Could not take" << moved << "back out of the instance";
                restored = false;
            }
        }
        for (const QString& relative : std::as_const(m_folders))
            FS::ensureFolderPathExists(FS::PathCombine(m_staging, relative));
        // The folders the move made, deepest first: only empty ones, never one of the instance's own.
        QStringList made;
        for (const QString& relative : std::as_const(m_folders)) {
            if (!m_existingFolders.contains(relative))
                made.append(relative);
        }
        std::sort(made.begin(), made.end(), [](const QString& a, const QString& b) { return a.count('/') > b.count('/'); });
        for (const QString& relative : std::as_const(made)) {
            const QString folder = FS::PathCombine(m_destination, relative);
            if (QFileInfo(folder).isDir() && !QFileInfo(folder).isSymLink())
                QDir().rmdir(folder);
        }
        for (auto it = m_setAside.crbegin(); it != m_setAside.crend(); ++it) {
            if (existsOrLinks(it->first) || !FS::move(it->second, it->first)) {
                qCritical() << "Could not put" << it->first << "back; it is kept in" << it->second;
                restored = false;
            }
        }
        if (restored)
            FS::deletePath(m_kept);
        return restored;
    }

    // Lets go of what the commit replaced, once it stands.
    void finish() { FS::deletePath(m_kept); }

    QString kept() const { return m_kept; }

private:
    QString m_staging;
    QString m_destination;
    QString m_kept;
    QStringList m_files;
    QStringList m_folders;
    QSet<QString> m_existingFolders;
    QList<std::pair<QString, QString>> m_setAside;
    QString m_settingsPath;
    QByteArray m_settings;
    bool m_hadSettings = false;
};

}  // namespace

InstanceStaging::InstanceStaging(InstanceList* parent, InstanceTask* child, SettingsObjectPtr settings)
    : m_instanceList(parent), m_backoff{1, 1, 16, 2}, m_child(child)
{
    const QString base = FS::PathCombine(m_instanceList->instanceDir(), QStringLiteral(".tmp"));
    for (int attempt = 0; attempt < 256; ++attempt) {
        const QString candidate = FS::PathCombine(base, QUuid::createUuid().toString(QUuid::Id128).left(6));
        if (QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink())
            continue;
        if (QDir().mkpath(candidate))
            m_stagingPath = candidate;
        break;
    }

    m_child->setStagingPath(m_stagingPath);
    m_child->setGlobalSettings(std::move(settings));

    connect(m_child.get(), &Task::succeeded, this, &InstanceStaging::childSucceeded);
    connect(m_child.get(), &Task::failed, this, &InstanceStaging::childFailed);
    connect(m_child.get(), &Task::aborted, this, &InstanceStaging::childAborted);
    connect(m_child.get(), &Task::abortStatusChanged, this, [this](bool canAbort) {
        if (m_phase == Phase::Task)
            setAbortable(canAbort);
    });
    connect(m_child.get(), &Task::abortButtonTextChanged, this, [this](const QString& text) {
        m_childChangedButtonText = true;
        setAbortButtonText(text);
    });
    connect(m_child.get(), &Task::status, this, &Task::setStatus);
    connect(m_child.get(), &Task::details, this, &Task::setDetails);
    connect(m_child.get(), &Task::progress, this, &Task::setProgress);
    connect(m_child.get(), &Task::stepProgress, this, &InstanceStaging::propagateStepProgress);
    m_backoffTimer.setSingleShot(true);
    connect(&m_backoffTimer, &QTimer::timeout, this, &InstanceStaging::childSucceeded);
}

InstanceStaging::~InstanceStaging()
{
    // The rules work in the staging folder, which goes with this task's end.
    m_rulesWatcher.disconnect(this);
    m_stopWalk->store(true);
    m_rules.waitForFinished();
}

void InstanceStaging::setCommitProbeForTesting(std::function<bool()> probe)
{
    commitProbe = std::move(probe);
}

bool InstanceStaging::canAbort() const
{
    switch (m_phase) {
        case Phase::Task:
            return m_child && m_child->canAbort();
        case Phase::Walk:
            return isRunning();
        case Phase::Commit:
            break;
    }
    return false;
}

bool InstanceStaging::abort()
{
    if (!canAbort())
        return false;
    if (m_phase == Phase::Walk) {
        // The walk stops at its next step; its end then throws the staging folder away.
        m_stopWalk->store(true);
        return true;
    }
    return m_child->abort();
}

QStringList InstanceStaging::warnings() const
{
    return (m_child ? m_child->warnings() : QStringList()) + m_warnings;
}

void InstanceStaging::executeTask()
{
    if (m_stagingPath.isEmpty()) {
        emitFailed(tr("Could not create staging folder"));
        return;
    }
    m_child->start();
}

void InstanceStaging::childSucceeded()
{
    if (!isRunning())
        return;
    if (!m_rulesApplied) {
        startPackRules();
        return;
    }
    const unsigned attempt = m_backoff();

    const QString group = m_child->group();
    const bool replace = m_child->shouldOverride();
    const QString instancesFolder = m_instanceList->instanceDir();
    const QString id = replace ? m_child->originalInstanceId() : FS::DirNameFromString(m_child->modifiedName(), instancesFolder);

    // An empty or climbing id would commit into the instances folder itself, or beside it.
    const QString destination = FS::PathCombineSafe(instancesFolder, id);
    if (id.isEmpty() || destination.isEmpty() || QFileInfo(destination).path() != instancesFolder) {
        m_backoffTimer.stop();
        FS::deletePath(m_stagingPath);
        emitFailed(replace ? tr("Could not commit the instance: the instance to update is not known.")
                           : tr("Could not commit the instance: no free folder name was found for it."));
        return;
    }

    // Moving an update over the folder of a game that runs would change its files under it.
    if (replace) {
        const auto existing = m_instanceList->getInstanceById(id);
        if (existing && existing->isRunning()) {
            m_backoffTimer.stop();
            FS::deletePath(m_stagingPath);
            emitFailed(tr("Could not update the instance while its game is running. Close the game and update again."));
            return;
        }
        QString failure;
        switch (commitOver(id, destination, failure)) {
            case CommitOutcome::Committed:
                m_backoffTimer.stop();
                for (const QString& path : m_child->filesToRemoveOnceCommitted())
                    FS::deletePath(path);
                emitSucceeded();
                return;
            case CommitOutcome::Failed:
                m_backoffTimer.stop();
                FS::deletePath(m_stagingPath);
                emitFailed(failure);
                return;
            case CommitOutcome::Blocked:
                break;
        }
    } else {
        FS::MoveFailure stopped;
        if (m_instanceList->commitStagedInstance(m_stagingPath, id, group, replace, &stopped)) {
            m_backoffTimer.stop();
            for (const QString& path : m_child->filesToRemoveOnceCommitted())
                FS::deletePath(path);
            emitSucceeded();
            return;
        }
        m_blockedBy = stopped.path.isEmpty() ? QString() : named(stopped);
    }

    if (attempt == m_maxBackoff) {
        m_backoffTimer.stop();
        FS::deletePath(m_stagingPath);
        emitFailed(
            m_blockedBy.isEmpty()
                ? tr("Failed to commit instance, even after multiple retries. It is being blocked by something.")
                : tr("Failed to commit instance, even after multiple retries. It is being blocked by something: %1.").arg(m_blockedBy));
        return;
    }
    qDebug() << "Failed to commit instance" << m_child->name() << "Initiating backoff:" << attempt;
    m_backoffTimer.start(static_cast<int>(attempt) * 500);
}

InstanceStaging::CommitOutcome InstanceStaging::commitOver(const QString& id, const QString& destination, QString& failure)
{
    const BaseInstance::Ptr replaced = m_instanceList->getInstanceById(id);
    // Kept in the instance's own folder: the same disk, so setting aside is a rename, and never
    // in ".tmp", which goes at the next start.
    CommitJournal journal(m_stagingPath, destination,
                          FS::PathCombine(destination, QStringLiteral(".replaced-") + QFileInfo(m_stagingPath).fileName()));
    const auto putBack = [&journal, &replaced](const QString& reason) -> QString {
        bool restored = journal.restoreSettings(replaced ? replaced->settings().get() : nullptr);
        restored = journal.rollBack() && restored;
        if (restored)
            return reason;
        return reason + QLatin1Char('\n') +
               tr("Not everything could be put back: what is missing from the instance is kept in %1.").arg(journal.kept());
    };

    // The old version's files go first: a file of the new one may take the same place.
    FS::MoveFailure stopped;
    for (const InstanceTask::Removal& removal : m_child->removalsAtCommit()) {
        const QFileInfo info(removal.path);
        if (!info.exists() && !info.isSymLink())
            continue;
        // What the old version installed is a plain file: a folder or a link at its name (a twin
        // of a ".disabled" name, a name read back wrong) is the user's.
        if (!info.isFile() || info.isSymLink()) {
            qWarning() << "Not removing" << removal.path << ": it is no plain file the old version installed";
            continue;
        }
        if (!InstanceCreationTask::liesInsideOnDisk(removal.folder, removal.path)) {
            qWarning() << "Not removing" << removal.path << ": a linked folder takes it outside the instance";
            continue;
        }
        if (!m_child->savesMayGo() && InstanceCreationTask::liesInSavesOnDisk(removal.folder, removal.path)) {
            qWarning() << "Not removing" << removal.path << ": the user did not agree to remove saves";
            continue;
        }
        if (!journal.setAside(removal.path, &stopped)) {
            failure = putBack(tr("Failed to remove old conflicting files: %1 could not be set aside (%2).")
                                  .arg(QDir::toNativeSeparators(removal.path), stopped.reason));
            return CommitOutcome::Failed;
        }
    }
    if (!journal.setAsideReplaced(&stopped)) {
        failure =
            putBack(tr("Could not commit the instance: a file of the instance to update could not be replaced: %1.").arg(named(stopped)));
        return CommitOutcome::Failed;
    }

    if (!m_instanceList->commitStagedInstance(m_stagingPath, id, m_child->group(), true, &stopped)) {
        // Tried again later only from where it started.
        m_blockedBy = named(stopped);
        const QString reason = tr("Failed to commit instance. It is being blocked by something: %1.").arg(m_blockedBy);
        failure = putBack(reason);
        return failure == reason ? CommitOutcome::Blocked : CommitOutcome::Failed;
    }

    // Last, the instance takes the new version's settings: the claim that it holds the new version.
    const InstanceTask::SettingsChange& change = m_child->replacedSettingsChange();
    bool saved = true;
    if (replaced && change) {
        const SettingsObjectPtr settings = replaced->settings();
        journal.keepSettings(FS::PathCombine(replaced->instanceRoot(), QStringLiteral("instance.cfg")));
        settings->suspendSave();
        change(*replaced);
        settings->resumeSave();
        if (auto* file = dynamic_cast<INISettingsObject*>(settings.get()))
            saved = !file->hasUnsavedChanges();
    }
    if (!saved || (commitProbe && !commitProbe())) {
        failure =
            putBack(tr("Could not commit the instance: the settings of the instance to update could not be saved, so it was left as "
                       "it was."));
        return CommitOutcome::Failed;
    }
    journal.finish();
    return CommitOutcome::Committed;
}

void InstanceStaging::startPackRules()
{
    m_rulesApplied = true;
    m_phase = Phase::Walk;
    // The task has ended: Abort now stops the walk, and says so whatever the task called it.
    if (m_childChangedButtonText)
        setAbortButtonText(tr("Abort"));
    setAbortable(true);
    QString replacedSettings;
    if (m_child->shouldOverride() && !m_child->originalInstanceId().isEmpty()) {
        const QString replaced = FS::PathCombineSafe(m_instanceList->instanceDir(), m_child->originalInstanceId());
        if (!replaced.isEmpty())
            replacedSettings = FS::PathCombine(replaced, QStringLiteral("instance.cfg"));
    }
    // The walk over every staged file is no work for the GUI thread.
    const QString staging = m_stagingPath;
    const bool outside = m_child->bringsOutsideFiles();
    const std::shared_ptr<std::atomic_bool> stop = m_stopWalk;
    m_rules = QtConcurrent::run(QThreadPool::globalInstance(), [staging, outside, replacedSettings, stop] {
        return applyPackRules(staging, outside, replacedSettings, *stop);
    });
    connect(&m_rulesWatcher, &QFutureWatcherBase::finished, this, &InstanceStaging::packRulesFinished, Qt::UniqueConnection);
    m_rulesWatcher.setFuture(m_rules);
}

void InstanceStaging::packRulesFinished()
{
    if (!isRunning())
        return;
    if (m_stopWalk->load()) {
        FS::deletePath(m_stagingPath);
        emitAborted();
        return;
    }
    m_phase = Phase::Commit;
    setAbortable(false);
    const PackRulesOutcome outcome = m_rules.result();
    for (const QString& warning : outcome.warnings)
        logWarning(warning);
    if (!outcome.refusal.isEmpty()) {
        FS::deletePath(m_stagingPath);
        emitFailed(outcome.refusal);
        return;
    }
    childSucceeded();
}

InstanceStaging::PackRulesOutcome InstanceStaging::applyPackRules(const QString& staging,
                                                                  bool outside,
                                                                  const QString& replacedSettings,
                                                                  const std::atomic_bool& stop)
{
    PackRulesOutcome outcome;
    if (stop.load())
        return outcome;
    // An update keeps the user's own settings file: what it changes there (the pack's version, a
    // new name) its installer wrote into that file already; the staged one would replace the rest.
    const QString stagedSettings = FS::PathCombine(staging, QStringLiteral("instance.cfg"));
    if (!replacedSettings.isEmpty() && QFileInfo(replacedSettings).isFile() && QFileInfo(stagedSettings).isFile() &&
        !QFile::remove(stagedSettings)) {
        outcome.refusal = tr("Could not commit the instance: the settings of the instance to update would be replaced.");
        return outcome;
    }
    if (!outside)
        return outcome;

    for (const QString& path : PackGuard::repairModes(staging))
        outcome.warnings.append(tr("Could not fix permissions for %1").arg(path));
    if (stop.load())
        return outcome;

    // Either folder may be the game folder of the staged instance; one that is a link goes, as every
    // link on the way to a page's folder does. Their modes were repaired with the rest above.
    for (const QString& name : {QStringLiteral("minecraft"), QStringLiteral(".minecraft")}) {
        if (stop.load())
            return outcome;
        const QString game = FS::PathCombine(staging, name);
        const QFileInfo info(game);
        if (!info.isSymLink() && !info.isDir())
            continue;
        const PackGuard::HeldContent held = PackGuard::holdToRules(game, QString());
        // The game folder itself is named as the instance's folder holds it.
        const auto named = [&name](const QString& path) { return path.isEmpty() ? name : path; };
        for (const QString& path : held.links.removed)
            outcome.warnings.append(
                tr("The link %1 of the pack was not installed: a page would not show what it leads to.").arg(named(path)));
        for (const QString& path : held.files.removed)
            outcome.warnings.append(
                tr("The file %1 of the pack was not installed: \"%2\" is not a plain file name.").arg(path, QFileInfo(path).fileName()));
        if (!held.links.kept.isEmpty()) {
            outcome.refusal = tr("The link %1 of the pack could not be removed: a page would not show what it leads to.")
                                  .arg(named(held.links.kept.first()));
            return outcome;
        }
        if (!held.files.kept.isEmpty()) {
            outcome.refusal = tr("The file %1 of the pack could not be removed: \"%2\" is not a plain file name, so no page would show it.")
                                  .arg(held.files.kept.first(), QFileInfo(held.files.kept.first()).fileName());
            return outcome;
        }
    }

    if (stop.load())
        return outcome;
    // What would run on the first launch of a pack from anywhere waits until the user says so.
    const std::optional<QStringList> switchedOff = PackGuard::switchOffRunSettings(stagedSettings);
    if (!switchedOff) {
        outcome.refusal = tr("Could not save the settings of the new instance.");
        return outcome;
    }
    if (!switchedOff->isEmpty())
        outcome.warnings.append(tr("The imported instance brought its own %1. They are kept but switched off, so that nothing of the pack "
                                   "runs unasked: turn them on again in the instance's settings once you trust the pack.")
                                    .arg(switchedOff->join(tr(", "))));

    // So would a profiler started beside the game at every launch.
    const std::optional<QString> profiler = PackGuard::switchOffProfiler(stagedSettings);
    if (!profiler) {
        outcome.refusal = tr("Could not save the settings of the new instance.");
        return outcome;
    }
    if (!profiler->isEmpty())
        outcome.warnings.append(tr("The imported instance would start the profiler \"%1\" with every launch. It was switched off, so "
                                   "that nothing of the pack runs unasked: choose it again in the menu \"Launch\" once you trust "
                                   "the pack.")
                                    .arg(*profiler));

    // A component's own Java arguments would run as those settings would, unseen.
    const PackGuard::ComponentArguments arguments = PackGuard::holdComponentJvmArgs(staging);
    if (!arguments.saved) {
        outcome.refusal = tr("Could not save the components of the new instance.");
        return outcome;
    }
    if (!arguments.components.isEmpty())
        outcome.warnings.append(
            arguments.kept
                ? tr("The components %1 of the imported instance brought Java arguments of their own. They were moved to the "
                     "instance's Java arguments (tab \"Java\") and switched off there, so that nothing of the pack runs unasked: "
                     "turn them on again in the instance's settings once you trust the pack.")
                      .arg(arguments.components.join(tr(", ")))
                : tr("The components %1 of the pack brought Java arguments of their own. They were left out, so that nothing "
                     "of the pack runs unasked.")
                      .arg(arguments.components.join(tr(", "))));

    // Nor may a launch profile the pack brought turn back on what was switched off above.
    const std::optional<QStringList> inProfiles = PackGuard::switchOffProfileRunSettings(stagedSettings);
    if (!inProfiles) {
        outcome.refusal = tr("Could not save the settings of the new instance.");
        return outcome;
    }
    if (!inProfiles->isEmpty())
        outcome.warnings.append(tr("The imported instance's launch profiles would turn on its own %1. They are kept but switched off "
                                   "there too, so that choosing a profile runs nothing of the pack unasked: turn them on again in the "
                                   "instance's settings once you trust the pack.")
                                    .arg(inProfiles->join(tr(", "))));

    // A folder whose files the Data packs page would list and delete stays inside the instance.
    const std::optional<QString> dataPacks = PackGuard::switchOffOutsideDataPacks(stagedSettings);
    if (!dataPacks) {
        outcome.refusal = tr("Could not save the settings of the new instance.");
        return outcome;
    }
    if (!dataPacks->isEmpty())
        outcome.warnings.append(tr("The imported instance brought %1. It is kept but switched off, so that the instance's pages never "
                                   "act on files outside of it: turn it on again in the instance's settings if you want it.")
                                    .arg(*dataPacks));
    return outcome;
}

void InstanceStaging::childFailed(const QString& reason)
{
    m_backoffTimer.stop();
    FS::deletePath(m_stagingPath);
    emitFailed(reason);
}

void InstanceStaging::childAborted()
{
    m_backoffTimer.stop();
    FS::deletePath(m_stagingPath);
    emitAborted();
}
