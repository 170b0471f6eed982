#include "InstanceStaging.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QtConcurrent>

#include "FileSystem.h"
#include "InstanceList.h"
#include "PackGuard.h"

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
    connect(m_child.get(), &Task::abortStatusChanged, this, &Task::setAbortable);
    connect(m_child.get(), &Task::abortButtonTextChanged, this, &Task::setAbortButtonText);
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
    m_rules.waitForFinished();
}

bool InstanceStaging::canAbort() const
{
    return m_child && m_child->canAbort();
}

bool InstanceStaging::abort()
{
    if (!canAbort())
        return false;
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
    }

    if (m_instanceList->commitStagedInstance(m_stagingPath, id, group, replace)) {
        m_backoffTimer.stop();
        for (const QString& path : m_child->filesToRemoveOnceCommitted())
            FS::deletePath(path);
        emitSucceeded();
        return;
    }

    if (attempt == m_maxBackoff) {
        m_backoffTimer.stop();
        emitFailed(tr("Failed to commit instance, even after multiple retries. It is being blocked by something."));
        return;
    }
    qDebug() << "Failed to commit instance" << m_child->name() << "Initiating backoff:" << attempt;
    m_backoffTimer.start(static_cast<int>(attempt) * 500);
}

void InstanceStaging::startPackRules()
{
    m_rulesApplied = true;
    QString replacedSettings;
    if (m_child->shouldOverride() && !m_child->originalInstanceId().isEmpty()) {
        const QString replaced = FS::PathCombineSafe(m_instanceList->instanceDir(), m_child->originalInstanceId());
        if (!replaced.isEmpty())
            replacedSettings = FS::PathCombine(replaced, QStringLiteral("instance.cfg"));
    }
    // The walk over every staged file is no work for the GUI thread.
    const QString staging = m_stagingPath;
    const bool outside = m_child->bringsOutsideFiles();
    m_rules = QtConcurrent::run(QThreadPool::globalInstance(),
                                [staging, outside, replacedSettings] { return applyPackRules(staging, outside, replacedSettings); });
    connect(&m_rulesWatcher, &QFutureWatcherBase::finished, this, &InstanceStaging::packRulesFinished, Qt::UniqueConnection);
    m_rulesWatcher.setFuture(m_rules);
}

void InstanceStaging::packRulesFinished()
{
    if (!isRunning())
        return;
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

InstanceStaging::PackRulesOutcome InstanceStaging::applyPackRules(const QString& staging, bool outside, const QString& replacedSettings)
{
    PackRulesOutcome outcome;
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

    // Either folder may be the game folder of the staged instance; one that is a link goes, as every
    // link on the way to a page's folder does. Their modes were repaired with the rest above.
    for (const QString& name : {QStringLiteral("minecraft"), QStringLiteral(".minecraft")}) {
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
