/*
 * Rescans the instance's mods folder, sorts the mods by the platform in their metadata and runs a
 * checker for each platform that has some, one after the other. Control goes from executeTask
 * through the folder's signal or the wait timer to onModsLoaded, and from there through the
 * sequence's signals to an ending. The endings share m_finished, which is set before the end is
 * signalled, so the first one wins and later signals fall through.
 */
#include "ModUpdateCheckTask.h"

#include <algorithm>

#include "BaseInstance.h"
#include "content/ModFolderModel.h"
#include "content/Resource.h"
#include "modplatform/GameInstanceInfo.h"

namespace {
// How long the mods folder may take to rescan before the check goes ahead with what it shows.
constexpr int kRescanWaitMs = 30 * 1000;
}  // namespace

ModUpdateCheckTask::ModUpdateCheckTask(BaseInstance* instance) : Task(false), m_instance(instance)
{
    setAbortable(true);
    m_waitTimer.setSingleShot(true);
    m_waitTimer.setTimerType(Qt::CoarseTimer);
    m_waitTimer.setInterval(kRescanWaitMs);
    connect(&m_waitTimer, &QTimer::timeout, this, &ModUpdateCheckTask::onModsLoaded);
}

void ModUpdateCheckTask::executeTask()
{
    if (!m_instance) {
        finishWithCount(0);
        return;
    }
    auto* info = GameInstanceInfo::installed();
    m_modsModel = info ? info->modsModel(*m_instance) : nullptr;
    if (!m_modsModel) {
        finishWithCount(0);
        return;
    }

    setStatus(tr("Checking mod updates for %1").arg(m_instance->name()));
    // The instance, and with it its folder and profile, may go while the check runs.
    connect(m_instance.data(), &QObject::destroyed, this, [this] { abort(); });
    // Connected before update() is called, so that a rescan which finishes at once is still
    // noticed.
    m_modsLoadedConnection = connect(m_modsModel.data(), &ResourceFolderModel::updateFinished, this, &ModUpdateCheckTask::onModsLoaded,
                                     Qt::SingleShotConnection);
    m_waitTimer.start();
    m_modsModel->update();
}

void ModUpdateCheckTask::onModsLoaded()
{
    if (m_finished || m_modsLoaded)
        return;
    // The folder's signal and the timer both lead here. Whichever comes second finds the flag set
    // and returns, so the checkers are not built twice.
    m_modsLoaded = true;
    disconnect(m_modsLoadedConnection);
    m_waitTimer.stop();

    auto* info = GameInstanceInfo::installed();
    // Time has passed since executeTask, and the guarded pointers turn null when their objects are
    // destroyed, so they are tested again before use.
    if (!m_instance || !m_modsModel || !info) {
        finishWithCount(0);
        return;
    }
    auto profile = info->profile(*m_instance);
    if (!profile) {
        finishWithCount(0);
        return;
    }
    // An empty version gets one offline reload of the components. The profile is fetched anew
    // afterwards because the one in hand is a copy that the reload doesn't change.
    if (profile->gameVersion.isEmpty()) {
        info->reloadProfileOffline(*m_instance);
        profile = info->profile(*m_instance);
        if (!profile || profile->gameVersion.isEmpty()) {
            finishWithCount(0);
            return;
        }
    }
    m_gameVersions = {Version(profile->gameVersion)};
    m_loaders = profile->loaders;

    for (Resource* resource : m_modsModel->allResources()) {
        if (!resource || !resource->metadata())
            continue;
        if (resource->metadata()->provider == ModPlatform::ResourceProvider::Modrinth)
            m_modrinthResources.append(resource);
        else if (resource->metadata()->provider == ModPlatform::ResourceProvider::Flame)
            m_flameResources.append(resource);
    }
    if (m_modrinthResources.isEmpty() && m_flameResources.isEmpty()) {
        finishWithCount(0);
        return;
    }

    m_checkSequence = makeShared<SequentialTask>(tr("Checking for mod updates"));
    if (!m_modrinthResources.isEmpty()) {
        m_modrinthChecker = makeShared<ModrinthCheckUpdate>(m_modrinthResources, m_gameVersions, m_loaders, m_modsModel.data());
        m_checkSequence->addTask(m_modrinthChecker);
    }
    if (!m_flameResources.isEmpty()) {
        m_flameChecker = makeShared<FlameCheckUpdate>(m_flameResources, m_gameVersions, m_loaders, m_modsModel.data());
        m_checkSequence->addTask(m_flameChecker);
    }
    connect(m_checkSequence.get(), &Task::succeeded, this, &ModUpdateCheckTask::onCheckFinished);
    // A check that could not be made is no "no updates": the count stays as it was.
    connect(m_checkSequence.get(), &Task::failed, this, &ModUpdateCheckTask::finishFailed);
    connect(m_checkSequence.get(), &Task::aborted, this, [this] { abort(); });
    m_checkSequence->start();
}

int ModUpdateCheckTask::countUpdates()
{
    qsizetype count = 0;
    // A checker exists only if its platform had mods: three Modrinth updates and no CurseForge
    // checker give 3.
    if (m_modrinthChecker)
        count += m_modrinthChecker->getUpdates().size();
    if (m_flameChecker)
        count += m_flameChecker->getUpdates().size();
    return int(count);
}

void ModUpdateCheckTask::onCheckFinished()
{
    if (m_finished)
        return;
    finishWithCount(countUpdates());
}

// Also the ending when there is nothing to check. That counts as success and stores 0 on the
// instance, replacing an earlier count.
void ModUpdateCheckTask::finishWithCount(int count)
{
    if (m_finished)
        return;
    m_finished = true;
    m_updateCount = std::max(0, count);
    if (m_instance)
        m_instance->setModUpdateCount(m_updateCount);
    emitSucceeded();
}

void ModUpdateCheckTask::finishFailed(const QString& reason)
{
    if (m_finished)
        return;
    m_finished = true;
    // Kept on the task only: if the checkers list two updates when the sequence fails,
    // updateCount() returns 2 while the instance isn't told.
    m_updateCount = std::max(0, countUpdates());
    emitFailed(reason);
}

bool ModUpdateCheckTask::abort()
{
    if (!isRunning() || m_finished)
        return true;
    m_finished = true;
    m_waitTimer.stop();
    disconnect(m_modsLoadedConnection);
    // The local pointer keeps the sequence alive even if a receiver of the aborted signal lets go
    // of this task. Stopping the sequence may call abort() again through its own aborted signal;
    // m_finished is already set, so that call returns at once.
    const auto sequence = m_checkSequence;
    emitAborted();
    if (sequence && sequence->isRunning())
        sequence->abort();
    return true;
}
