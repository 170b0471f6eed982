/*
 * Works a profile's component list towards a state where version data is loaded and the
 * requirements between components are met. A cycle loads data from instance files, local metadata
 * or the network, carries out pending update actions, then drops, adds or re-versions components
 * by their merged requirements; a change starts another cycle, up to a limit. Download results
 * return through signals, keyed by an index into m_remoteLoads. Check-only and offline runs report
 * open requirements instead of filling them. Because loading takes time, the code asks again
 * whether the task still runs before it goes on.
 */
#include "ComponentUpdateTask.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <algorithm>

#include "ApplicationServices.h"
#include "BaseEntityLoadTask.h"
#include "ComponentRequirements.h"
#include "FileSystem.h"
#include "HttpMetaCache.h"
#include "Index.h"
#include "PSaveFile.h"
#include "PackProfile.h"
#include "PackProfileHost.h"
#include "ProfileLogging.h"
#include "ProfileUtils.h"
#include "versionfile/OneSixVersionFormat.h"
#include "versionfile/VersionFile.h"

namespace {

const QString kMinecraftUid = QStringLiteral("net.minecraft");

// Whether an offline load of the entity can succeed without the network: it was read before, or
// its copy lies in the local metadata folder.
bool hasLocalCopy(const Meta::BaseEntity& entity)
{
    if (entity.status() != Meta::BaseEntity::LoadStatus::NotLoaded)
        return true;
    // The name becomes part of a path below, so an entity without a usable file name counts as
    // having no copy.
    if (!entity.hasSafeFilename())
        return false;
    QString metaFolder;
    if (auto* services = Tarvel::services(); services && services->metacache())
        metaFolder = services->metacache()->getBasePath(QStringLiteral("meta"));
    // Fallback when there are no application services, no metadata cache or no base path for it.
    if (metaFolder.isEmpty())
        metaFolder = QDir::current().absoluteFilePath(QStringLiteral("meta"));
    const QString path = FS::PathCombineSafe(metaFolder, entity.localFilename());
    // An empty result of the join counts as no copy, and isFile() also turns down a folder of that
    // name.
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// Runs an offline load that can only read the local copy. One that would still fetch something
// (a copy that turned out broken) is stopped at once.
void runLocalLoad(const Task::Ptr& task)
{
    // Callers look at the entity right after this function returns, not at the task, so no load
    // may be left going on.
    task->start();
    if (task->isRunning())
        task->abort();
}

// Looks a requirement up by uid alone, which is why the probe leaves its versions empty. The
// pointer aims into the set, so it holds only as long as that entry stays there; null means there
// is no such requirement.
const Meta::Require* findRequire(const Meta::RequireSet& set, const QString& uid)
{
    Meta::Require probe;
    probe.uid = uid;
    const auto found = set.find(probe);
    return found == set.end() ? nullptr : &*found;
}

// The records of a component file of the instance's own: what they fetch never replaces a file
// of the shared libraries folder.
void markFromInstanceFile(const VersionFile& file)
{
    // Tolerates null, so that the lists and mainJar can be passed on without a check of their own.
    const auto mark = [](const Library::Ptr& library) {
        if (library)
            library->setFromInstanceFile(true);
    };
    // The four lists share one element type, so a loop over pointers marks them without copying a
    // list. Agents wrap their library and are handled apart.
    for (const QList<Library::Ptr>* list : {&file.libraries, &file.mavenFiles, &file.jarMods, &file.mods})
        std::for_each(list->begin(), list->end(), mark);
    for (const Agent& agent : file.agents)
        mark(agent.library);
    mark(file.mainJar);
}

}  // namespace

ComponentUpdateTask::ComponentUpdateTask(Mode mode, Net::Mode netMode, PackProfile* list)
    : m_profile(list), m_mode(mode), m_netMode(netMode)
{
}

ComponentUpdateTask::~ComponentUpdateTask() = default;

QString ComponentUpdateTask::instanceName() const
{
    // Empty when there is no profile or instance; the name only goes into log lines.
    return m_profile && m_profile->getInstance() ? m_profile->getInstance()->name() : QString();
}

bool ComponentUpdateTask::canAbort() const
{
    // With no load in flight nothing can refuse, so the answer is true.
    for (const RemoteLoadStatus& status : m_remoteLoads) {
        if (status.task && !status.task->canAbort())
            return false;
    }
    return true;
}

bool ComponentUpdateTask::abort()
{
    // Remembered even before the start or between loads, so the task never goes on afterwards.
    m_abortRequested = true;
    bool result = true;
    // Iterates over a copy: an aborted load reports to remoteLoadFailed, and the last one to do so
    // clears m_remoteLoads while this loop is still running.
    const QList<RemoteLoadStatus> loads = m_remoteLoads;
    for (const RemoteLoadStatus& status : loads) {
        if (status.task && !status.task->abort())
            result = false;
    }
    // Aborted loads end the task as a failed download; with none in flight (or none that
    // stopped) it ends here, so that nothing it would still do reaches the list.
    if (isRunning())
        emitAborted();
    return result;
}

// Asked after steps that can take time or end the task. True means the caller must return at once:
// either the task has already ended and must not signal its end twice, or it was abandoned and is
// ended here as aborted.
bool ComponentUpdateTask::stopIfAbandoned()
{
    if (!isRunning())
        return true;
    if (abandoned()) {
        emitAborted();
        return true;
    }
    return false;
}

void ComponentUpdateTask::executeTask()
{
    if (stopIfAbandoned())
        return;
    qCDebug(instanceProfileResolveC) << "Loading components";
    setStatus(tr("Loading components"));
    // Never ends during its own start: whoever started it (a reload before a launch) can always
    // follow it to its end, also when everything is at hand and it would end at once.
    QMetaObject::invokeMethod(this, &ComponentUpdateTask::loadComponents, Qt::QueuedConnection);
}

// Tries the sources in a fixed order: data already loaded, the instance's own patch file, metadata
// at hand, then a load. loadTask is set only together with NeedsRemote and has not been started
// yet. On Loaded the caller still has to refresh the component's cached data.
ComponentUpdateTask::LoadResult ComponentUpdateTask::loadComponent(const ComponentPtr& component, Task::Ptr& loadTask)
{
    if (component->m_loaded) {
        qCDebug(instanceProfileResolveC) << component->getName() << "is already loaded";
        return LoadResult::Loaded;
    }

    // A patch file takes precedence over the metadata index, so a component that has one needs
    // neither the index nor the network.
    const QString patchPath = m_profile->patchFilePath(component->m_uid);
    if (!patchPath.isEmpty() && QFileInfo::exists(patchPath)) {
        VersionFile::Ptr file = ProfileUtils::parseJsonFile(QFileInfo(patchPath), false);
        // The component's uid wins over the one in the file, because requirements and look-ups go
        // by it. The file is rewritten to agree. If that fails, only a warning is logged and the
        // corrected copy in memory is used.
        if (file->uid != component->m_uid) {
            file->uid = component->m_uid;
            PSaveFile out(patchPath);
            if (!out.open(QIODevice::WriteOnly)) {
                qWarning() << "Couldn't open" << patchPath << "for writing:" << out.errorString();
                out.cancelWriting();
            } else {
                const QByteArray data = OneSixVersionFormat::versionFileToJson(file).toJson(QJsonDocument::Indented);
                // A failed flush is not reported by the commit, which would put a cut file in place.
                if (out.write(data) != data.size() || !out.flush()) {
                    qWarning() << "Couldn't save" << patchPath << "error:" << out.errorString();
                    out.cancelWriting();
                } else if (!out.commit()) {
                    qWarning() << "Couldn't save" << patchPath << "error:" << out.errorString();
                }
            }
        }
        markFromInstanceFile(*file);
        component->m_file = file;
        component->m_loaded = true;
        return LoadResult::Loaded;
    }

    auto* index = ProfileUtils::metadataIndex();
    if (!index)
        return LoadResult::Failed;
    const Meta::Version::Ptr version = index->get(component->m_uid, component->m_version);
    // Stored before the load has run, because nothing sets it afterwards: remoteLoadSucceeded only
    // marks the component as loaded and refreshes its cached data.
    component->m_metaVersion = version;
    // An entry can exist before its data does, so it must hold data and also count as loaded for
    // the current net mode.
    if (version->data() && version->isLoadedFor(m_netMode)) {
        component->m_loaded = true;
        return LoadResult::Loaded;
    }

    if (m_netMode == Net::Mode::Offline) {
        // Offline means offline: only a local copy may be read, nothing is fetched.
        if (!hasLocalCopy(*version))
            return LoadResult::Failed;
        runLocalLoad(index->loadVersion(component->m_uid, component->m_version, Net::Mode::Offline));
        // Success is read from the entry itself, as runLocalLoad reports nothing back.
        return version->data() && version->isLoadedFor(Net::Mode::Offline) ? LoadResult::Loaded : LoadResult::Failed;
    }

    // Started by the caller once its bookkeeping is in place: a load may end during its start.
    loadTask = index->loadVersion(component->m_uid, component->m_version, Net::Mode::Online);
    return LoadResult::NeedsRemote;
}

// Serves both the problem of a single component and the failure of the whole task, so the argument
// is one name or a comma-separated list.
QString ComponentUpdateTask::notStoredText(const QString& components)
{
    return tr("The metadata of %1 is not stored on this computer (or could not be read), and an offline launch "
              "cannot download it. Launch the instance once while online, then it can be played offline.")
        .arg(components);
}

// Runs one cycle, and is entered again by resolveDependencies after it changed the list. The
// combined result of all components decides whether to go on at once, fail, or wait for downloads.
// The task may have ended by the time this returns, so a caller must do nothing after it.
void ComponentUpdateTask::loadComponents()
{
    if (stopIfAbandoned())
        return;
    // Cycles 1 to kMaxCycles run and the next one gives up. Without this limit, components that
    // keep changing each other's versions would cycle for ever.
    if (++m_cycles > kMaxCycles) {
        finalizeComponents();
        emitFailed(tr("The components could not be resolved: their requirements keep changing each other's versions."));
        return;
    }

    // Task indices start at zero again in each cycle, so the entries and the failure flag of the
    // previous one must go first.
    m_allLoadsSucceeded = true;
    m_remoteLoads.clear();
    LoadResult result = LoadResult::Loaded;
    QStringList notStored;
    qsizetype counter = 0;
    const QList<ComponentPtr> components = m_profile->m_components;
    for (qsizetype position = 0; position < components.size(); ++position) {
        const ComponentPtr& component = components.at(position);
        // Problems are found anew in each cycle; without the reset those of an earlier cycle would
        // pile up.
        component->resetComponentProblems();
        Task::Ptr loadTask;
        const LoadResult singleResult = loadComponent(component, loadTask);
        if (singleResult == LoadResult::Loaded)
            component->updateCachedData();
        else if (singleResult == LoadResult::Failed && m_netMode == Net::Mode::Offline) {
            // trimmed() drops the trailing space that is left when the version is empty.
            const QString what = QStringLiteral("%1 %2").arg(component->getName(), component->m_version).trimmed();
            notStored.append(what);
            component->addLoadProblem(notStoredText(what));
        }
        // Relies on the order of the LoadResult enumerators: the greatest value seen decides what
        // the cycle does, so reordering them changes the outcome.
        result = std::max(result, singleResult);
        if (loadTask) {
            qCDebug(instanceProfileResolveC) << instanceName() << "|"
                                             << "Remote loading is being run for" << component->getName();
            // Counts remote tasks, not components. With three components of which the middle one
            // is already loaded, the tasks get indices 0 and 1 while their componentIndex is 0 and
            // 2. The lambdas capture the index by value to find their entry in m_remoteLoads
            // later.
            const qsizetype taskIndex = counter;
            connect(loadTask.get(), &Task::succeeded, this, [this, taskIndex] { remoteLoadSucceeded(taskIndex); });
            connect(loadTask.get(), &Task::failed, this, [this, taskIndex](const QString& error) { remoteLoadFailed(taskIndex, error); });
            // An aborted load has to be counted as finished too, otherwise m_loadsInProgress would
            // not reach zero and the cycle would hang.
            connect(loadTask.get(), &Task::aborted, this, [this, taskIndex] { remoteLoadFailed(taskIndex, tr("Aborted")); });
            RemoteLoadStatus status;
            status.kind = RemoteLoadStatus::Kind::Version;
            status.componentIndex = position;
            status.uid = component->m_uid;
            status.task = loadTask;
            m_remoteLoads.append(status);
            ++counter;
        }
    }

    // Set before any task starts, because a load that ends inside start() lowers the count at
    // once. With three loads the first then takes it from 3 to 2, and the cycle rightly waits for
    // the others.
    m_loadsInProgress = counter;
    m_progressTotal = counter;

    switch (result) {
        case LoadResult::Loaded:
            // Update actions come before the resolution, as they change versions and with them the
            // requirements that are merged there.
            performUpdateActions();
            if (stopIfAbandoned())
                return;
            // Offline, an added component could not be fetched, so open requirements are only
            // reported, as in check-only mode.
            resolveDependencies(m_mode == Mode::CheckOnly || m_netMode == Net::Mode::Offline);
            break;
        case LoadResult::Failed:
            // Tasks are started only in the NeedsRemote case, so those collected here have not run
            // and can simply be dropped.
            m_remoteLoads.clear();
            if (!notStored.isEmpty()) {
                // Offline nothing can be fetched: say what is missing and how to get it.
                emitFailed(notStoredText(notStored.join(QStringLiteral(", "))));
                break;
            }
            emitFailed(tr("Some component metadata load tasks failed."));
            break;
        case LoadResult::NeedsRemote: {
            setDetails(tr("Downloading metadata for %1 components").arg(counter));
            QList<Task::Ptr> tasks;
            for (const RemoteLoadStatus& status : std::as_const(m_remoteLoads))
                tasks.append(status.task);
            // Any of these may finish during its start and carry the cycle on; the list is a copy.
            for (const Task::Ptr& task : tasks) {
                // An abort during one of the starts ends the task; the remaining loads are then
                // left unstarted.
                if (!isRunning())
                    break;
                task->start();
            }
            break;
        }
    }
}

// Books one finished download, refreshes its component and lets checkIfAllFinished decide whether
// the cycle goes on. A result that arrives after the task has ended is ignored.
void ComponentUpdateTask::remoteLoadSucceeded(qsizetype taskIndex)
{
    if (!isRunning())
        return;
    if (taskIndex >= m_remoteLoads.size()) {
        qCWarning(instanceProfileResolveC) << "Got task index outside of results" << taskIndex;
        return;
    }
    RemoteLoadStatus& status = m_remoteLoads[taskIndex];
    // Indices are reused in each cycle. Cutting the connections keeps a second signal of this task
    // from being taken for the result of another load that has the same index later.
    disconnect(status.task.get(), nullptr, this, nullptr);
    if (status.finished) {
        qCWarning(instanceProfileResolveC) << "Got multiple results from remote load task" << taskIndex;
        return;
    }
    qCDebug(instanceProfileResolveC) << "Remote task" << taskIndex << "succeeded";
    status.succeeded = true;
    status.finished = true;
    --m_loadsInProgress;
    if (status.kind == RemoteLoadStatus::Kind::Version && m_profile) {
        // Looked up by uid and not by componentIndex, since the list may have changed during the
        // download. If the component is gone, its load still counts as finished.
        if (const ComponentPtr component = m_profile->getComponent(status.uid)) {
            component->m_loaded = true;
            component->updateCachedData();
        }
    }
    // The reference status must not be used after this call, which may clear m_remoteLoads and
    // even start a new cycle.
    checkIfAllFinished();
}

// Counterpart for failed and aborted loads. One failure does not end the task: the other loads run
// on, so that checkIfAllFinished can name all failed components in a single message.
void ComponentUpdateTask::remoteLoadFailed(qsizetype taskIndex, const QString& error)
{
    if (!isRunning())
        return;
    if (taskIndex >= m_remoteLoads.size()) {
        qCWarning(instanceProfileResolveC) << "Got task index outside of results" << taskIndex;
        return;
    }
    RemoteLoadStatus& status = m_remoteLoads[taskIndex];
    disconnect(status.task.get(), nullptr, this, nullptr);
    if (status.finished) {
        qCWarning(instanceProfileResolveC) << "Got multiple results from remote load task" << taskIndex;
        return;
    }
    qCDebug(instanceProfileResolveC) << "Remote task" << taskIndex << "failed:" << error;
    m_allLoadsSucceeded = false;
    status.error = error;
    status.succeeded = false;
    status.finished = true;
    --m_loadsInProgress;
    checkIfAllFinished();
}

void ComponentUpdateTask::checkIfAllFinished()
{
    setProgress(m_progress + 1, m_progressTotal);
    // Whichever load reports last brings the count to zero and carries the cycle on from inside
    // its own signal.
    if (m_loadsInProgress)
        return;
    if (m_allLoadsSucceeded) {
        // Emptied before going on, so that canAbort() and abort() no longer look at finished loads
        // during the steps below.
        m_remoteLoads.clear();
        performUpdateActions();
        if (stopIfAbandoned())
            return;
        // Remote loads are created only in online mode, so unlike in loadComponents the net mode
        // need not be asked here.
        resolveDependencies(m_mode == Mode::CheckOnly);
        return;
    }
    QStringList lines;
    for (const RemoteLoadStatus& status : std::as_const(m_remoteLoads)) {
        if (status.succeeded)
            continue;
        // A component that was removed in the meantime is still reported, under its bare uid and
        // without a version.
        const ComponentPtr component = m_profile ? m_profile->getComponent(status.uid) : nullptr;
        const QString name = component ? component->getName() : status.uid;
        const QString version = component ? component->m_version : QString();
        const QString line = tr("Could not download metadata for %1 %2. Please change the version or try again later.").arg(name, version);
        lines.append(line);
        if (component)
            component->addLoadProblem(status.error.isEmpty() ? line : line + QLatin1Char('\n') + status.error);
    }
    m_remoteLoads.clear();
    emitFailed(tr("Component metadata update task failed while downloading from remote server:\n%1").arg(lines.join(QLatin1Char('\n'))));
}

// Drops dependency components that nothing requires, compares the rest with the merged
// requirements, stops on a conflict or when only checking, and otherwise adds and re-versions
// components. It ends the task itself or hands over to a new cycle, so nothing that relies on a
// running task may follow a call.
void ComponentUpdateTask::resolveDependencies(bool checkOnly)
{
    qCDebug(instanceProfileResolveC) << "Resolving dependencies";
    PackProfile* profile = m_profile;

    RequireExSet allRequires;
    // Removals the list refused (an important component, a file that stays) are not tried again.
    QSet<QString> refusedRemovals;
    // Repeated because one removal can make another possible: if only Y needs X and Y goes, X
    // turns out to be unneeded in the next pass. Each uid listed for removal either leaves the
    // list or is noted as refused, so the loop comes to an end.
    while (true) {
        allRequires.clear();
        if (!gatherRequirementsFromComponents(profile->m_components, allRequires)) {
            finalizeComponents();
            emitFailed(tr("Conflicting requirements detected during dependency checking!"));
            return;
        }
        // Collected first and removed afterwards, because remove() changes the list that is being
        // walked through.
        QStringList toRemove;
        for (const ComponentPtr& component : std::as_const(profile->m_components)) {
            RequireEx probe;
            probe.uid = component->m_uid;
            // A customised component is the user's work; it is never dropped with its file.
            if (component->m_dependencyOnly && component->m_cachedVolatile && !component->isCustom() &&
                !refusedRemovals.contains(component->m_uid) && allRequires.find(probe) == allRequires.end())
                toRemove.append(component->m_uid);
        }
        if (toRemove.isEmpty())
            break;
        qCDebug(instanceProfileResolveC) << "Removing obsolete components...";
        for (const QString& uid : std::as_const(toRemove)) {
            qCDebug(instanceProfileResolveC) << "Removing" << uid;
            profile->remove(uid);
            if (profile->getComponent(uid))
                refusedRemovals.insert(uid);
        }
    }

    RequireExSet toAdd;
    RequireExSet toChange;
    bool succeeded = true;
    for (const RequireEx& required : allRequires) {
        const QString label = required.equals.isEmpty() ? QStringLiteral("Req: %1").arg(required.uid)
                                                        : QStringLiteral("Req: %1 == %2").arg(required.uid, required.equals);
        // Suggestions play no part here; finalizeComponents warns about them. With org.lwjgl3
        // present at 3.3.1, a requirement without an exact version is met. One for exactly 3.3.3
        // goes to toChange if the component is dependency-only and not customised, and is a
        // conflict otherwise.
        const ComponentPtr component = profile->getComponent(required.uid);
        if (!component) {
            qCDebug(instanceProfileResolveC) << label << "Is missing and should be added at" << required.firstRequirerIndex;
            toAdd.insert(required);
        } else if (required.equals.isEmpty() || component->getVersion() == required.equals) {
            qCDebug(instanceProfileResolveC) << label << "Is met.";
        } else if (component->isCustom() || !component->m_dependencyOnly) {
            qCDebug(instanceProfileResolveC) << label << "already has different version that cannot be changed.";
            succeeded = false;
        } else {
            qCDebug(instanceProfileResolveC) << label << "already has different version that can be changed.";
            toChange.insert(required);
        }
    }
    // Checked after the loop, so that the log shows each unmet requirement and not just the first.
    if (!succeeded) {
        finalizeComponents();
        emitFailed(tr("Instance has conflicting dependencies."));
        return;
    }
    // Check-only stops before anything is added or given another version. Open requirements make
    // it fail, which tells the caller that the list is not ready.
    if (checkOnly) {
        finalizeComponents();
        if (!toAdd.empty() || !toChange.empty())
            emitFailed(tr("Instance has unresolved dependencies while loading/checking for launch."));
        else
            emitSucceeded();
        return;
    }

    bool changed = false;
    // Positions were counted before the first insertion. A component still lands ahead of its
    // requirer, which can only have moved back: with the list A, B, where A needs X and B needs Y,
    // X goes to 0 and Y to 1, giving X, Y, A, B.
    for (const RequireEx& added : toAdd) {
        if (!ProfileUtils::isValidComponentUid(added.uid)) {
            // Such a uid cannot name a component; the requirement shows as missing instead.
            qCWarning(instanceProfileResolveC) << "Not adding the required component" << added.uid << "because its uid is not valid";
            continue;
        }
        // The exact version is binding and comes first, then the suggestion, then a rule by uid.
        // Intermediary and hashed follow the game, so with net.minecraft at 1.20.1 they get
        // 1.20.1. For LWJGL no version can be derived, so the task fails rather than pick one.
        QString version;
        if (!added.equals.isEmpty()) {
            qCDebug(instanceProfileResolveC) << "Adding" << added.uid << "version" << added.equals << "at position"
                                             << added.firstRequirerIndex;
            version = added.equals;
        } else {
            qCDebug(instanceProfileResolveC) << "Adding" << added.uid << "at position" << added.firstRequirerIndex;
            if (!added.suggests.isEmpty()) {
                version = added.suggests;
            } else if (added.uid == QLatin1String("org.lwjgl") || added.uid == QLatin1String("org.lwjgl3")) {
                qCCritical(instanceProfileResolveC)
                    << added.uid << "is required but no dependent suggested a version; refusing to guess one";
                finalizeComponents();
                emitFailed(tr("Could not determine which version of %1 to install: nothing suggested a version for it.").arg(added.uid));
                return;
            } else if (added.uid == QLatin1String("net.fabricmc.intermediary") || added.uid == QLatin1String("org.quiltmc.hashed")) {
                version = profile->getComponentVersion(kMinecraftUid);
            }
        }
        auto component = makeShared<Component>(profile, added.uid);
        component->m_version = version;
        // Marks the component as brought in by a requirement, which lets later cycles remove it or
        // change its version without a conflict.
        component->m_dependencyOnly = true;
        profile->insertComponent(added.firstRequirerIndex, component);
        // Counts only a component that really is in the list now. One that was turned down must
        // not start another cycle, which would meet the same requirement again.
        changed = changed || profile->getComponent(added.uid) == component;
    }
    for (const RequireEx& change : toChange) {
        qCDebug(instanceProfileResolveC) << "Setting version of" << change.uid << "to" << change.equals;
        if (const ComponentPtr component = profile->getComponent(change.uid)) {
            component->setVersion(change.equals);
            changed = true;
        }
    }

    // New components and versions bring requirements that are known only once they are loaded, so
    // a whole cycle runs again. Those already loaded pass through quickly, and m_cycles bounds the
    // recursion.
    if (changed) {
        loadComponents();
        return;
    }
    finalizeComponents();
    emitSucceeded();
}

// Turns unmet requirements and known conflicts into problems on the components, without changing
// the list. It adds to what is there, so it relies on the reset at the start of the cycle. It is
// called just before the end signal, so that whoever reacts to that signal finds the problems in
// place.
void ComponentUpdateTask::finalizeComponents()
{
    if (!m_profile)
        return;
    const QList<ComponentPtr> components = m_profile->m_components;
    for (const ComponentPtr& component : components) {
        for (const Meta::Require& required : component->m_cachedRequires) {
            const ComponentPtr dependency = m_profile->getComponent(required.uid);
            if (!dependency) {
                component->addComponentProblem(
                    ProblemSeverity::Error,
                    tr("%1 is missing requirement %2 %3")
                        .arg(component->getName(), required.uid, required.equals.isEmpty() ? required.suggests : required.equals));
                continue;
            }
            if (!dependency->getProblems().isEmpty()) {
                component->addComponentProblem(dependency->getProblemSeverity(),
                                               tr("%1, a dependency of this component, has reported issues").arg(dependency->getName()));
            }
            // A wrong exact version is an error, a missed suggestion only a warning. The two are
            // independent: with equals 3.3.1, suggests 3.3.3 and 3.3.1 installed, the exact
            // version is met and the warning is still given.
            if (!required.equals.isEmpty() && required.equals != dependency->getVersion()) {
                component->addComponentProblem(
                    ProblemSeverity::Error,
                    tr("%1, a dependency of this component, is not the required version %2").arg(dependency->getName(), required.equals));
            } else if (!required.suggests.isEmpty() && required.suggests != dependency->getVersion()) {
                component->addComponentProblem(ProblemSeverity::Warning,
                                               tr("%1, a dependency of this component, is not the suggested version %2")
                                                   .arg(dependency->getName(), required.suggests));
            }
        }
        const auto loader = Component::KNOWN_MODLOADERS.constFind(component->m_uid);
        if (loader == Component::KNOWN_MODLOADERS.cend())
            continue;
        // A known conflict between mod loaders is only warned about, and a customised counterpart
        // is passed over.
        for (const QString& conflicting : loader->conflictingUids) {
            const ComponentPtr other = m_profile->getComponent(conflicting);
            if (other && !other->isCustom()) {
                component->addComponentProblem(ProblemSeverity::Warning,
                                               tr("%1 and %2 are known to not work together. It is recommended to remove one of them.")
                                                   .arg(component->getName(), other->getName()));
            }
        }
    }
}

// Update actions

Meta::Version::Ptr ComponentUpdateTask::loadVersionNow(const QString& uid, const QString& version)
{
    // Online this waits until the version is loaded. Offline it reads at most the local copy, so
    // the entry can come back without data, which ensureLoaded tests for. Null is returned when
    // there is no metadata index. Since the wait takes time, callers ask abandoned() right
    // afterwards.
    auto* index = ProfileUtils::metadataIndex();
    if (!index)
        return nullptr;
    if (m_netMode == Net::Mode::Online)
        return index->getLoadedVersion(uid, version);
    const Meta::Version::Ptr found = index->get(uid, version);
    if (!(found->data() && found->isLoadedFor(Net::Mode::Offline)) && hasLocalCopy(*found))
        runLocalLoad(index->loadVersion(uid, version, Net::Mode::Offline));
    return found;
}

void ComponentUpdateTask::loadListNow(const Meta::VersionList::Ptr& list)
{
    // Follows the same split as loadVersionNow. Nothing is returned: the caller asks the list for
    // a fitting version and deals with getting none.
    if (m_netMode == Net::Mode::Online) {
        list->waitToLoad();
        return;
    }
    if (!list->isLoadedFor(Net::Mode::Offline) && hasLocalCopy(*list))
        runLocalLoad(list->loadTask(Net::Mode::Offline));
}

// Loads a component on the spot after its version was changed, because later actions of the same
// run may read its requirements.
void ComponentUpdateTask::ensureLoaded(const ComponentPtr& component)
{
    if (component->m_loaded)
        return;
    // An entry that already holds data for this net mode is reused without another load.
    const Meta::Version::Ptr current = component->m_metaVersion;
    if (!current || !current->data() || !current->isLoadedFor(m_netMode))
        component->m_metaVersion = loadVersionNow(component->m_uid, component->m_version);
    // The load may have lasted until the task was abandoned; the loaded flag and the cached data
    // are then left as they were.
    if (abandoned())
        return;
    const Meta::Version::Ptr loaded = component->m_metaVersion;
    // A version whose data could not be fetched stays unloaded, so the next resolution tries again.
    if (loaded && loaded->data() && loaded->isLoadedFor(m_netMode))
        component->m_loaded = true;
    component->updateCachedData();
}

// Gathers direct links in both directions: components that require uid, and components that uid
// itself requires. One linked both ways appears twice and is just given the same action twice.
QList<ComponentPtr> ComponentUpdateTask::collectTreeLinked(const QString& uid)
{
    QList<ComponentPtr> linked;
    const QString name = instanceName();
    const QList<ComponentPtr> components = m_profile->m_components;
    for (const ComponentPtr& component : components) {
        qCDebug(instanceProfileResolveC) << name << "|"
                                         << "scanning" << component->m_uid << ":" << component->getVersion() << "for tree link";
        if (findRequire(component->m_cachedRequires, uid)) {
            qCDebug(instanceProfileResolveC) << name << "|" << component->m_uid << ":" << component->getVersion() << "depends on" << uid;
            linked.append(component);
        }
    }
    if (const ComponentPtr self = m_profile->getComponent(uid)) {
        // Refreshed first, so that the loop below reads the requirements of the current version.
        self->updateCachedData();
        qCDebug(instanceProfileResolveC) << name << "|" << uid << ":" << self->getVersion() << "has" << self->m_cachedRequires.size()
                                         << "dependencies";
        for (const Meta::Require& required : self->m_cachedRequires) {
            qCDebug(instanceProfileC) << name << "|" << uid << "depends on" << required.uid;
            if (const ComponentPtr dependency = m_profile->getComponent(required.uid)) {
                qCDebug(instanceProfileC) << name << "|" << required.uid << "is present";
                linked.append(dependency);
            }
        }
    }
    return linked;
}

// Carries out the pending action of each component. An important component that changed can put
// actions on others, also on ones earlier in the list, so passes repeat until one adds none. When
// the task is abandoned this returns midway, which is why callers ask stopIfAbandoned() next.
void ComponentUpdateTask::performUpdateActions()
{
    auto* index = ProfileUtils::metadataIndex();
    const QString name = instanceName();
    bool addedActions = true;
    while (addedActions && !abandoned()) {
        addedActions = false;
        QStringList toRemove;
        // A copy: components removed during the pass are passed over, none is handled twice.
        const QList<ComponentPtr> components = m_profile->m_components;
        for (const ComponentPtr& component : components) {
            if (abandoned())
                return;
            if (m_profile->getComponent(component->m_uid) != component)
                continue;
            // Copied because get_if returns pointers into this variant, while m_updateAction can
            // be overwritten before they are last used.
            const UpdateAction action = component->m_updateAction;
            const QString uid = component->m_uid;

            if (const auto* change = std::get_if<UpdateActionChangeVersion>(&action)) {
                qCDebug(instanceProfileResolveC)
                    << name << "|"
                    << "UpdateActionChangeVersion" << uid << ":" << component->getVersion() << "change to" << change->version;
                // The version has to be set first, as ensureLoaded fetches the one the component
                // names at that moment.
                component->setVersion(change->version);
                ensureLoaded(component);
            } else if (const auto* latest = std::get_if<UpdateActionLatestRecommendedCompatible>(&action)) {
                qCDebug(instanceProfileResolveC)
                    << name << "|"
                    << "UpdateActionLatestRecommendedCompatible" << uid << ":" << component->getVersion()
                    << "updating to latest recommend or compatible with" << latest->parentUid << latest->parentVersion;
                Meta::Version::Ptr version;
                if (index) {
                    const Meta::VersionList::Ptr list = index->get(uid);
                    loadListNow(list);
                    if (abandoned())
                        return;
                    // A recommended version wins over the latest one, and both are looked up for
                    // the given parent version. If neither exists, the component keeps its version
                    // and gets an error.
                    version = list->getRecommendedForParent(latest->parentUid, latest->parentVersion);
                    if (!version)
                        version = list->getLatestForParent(latest->parentUid, latest->parentVersion);
                }
                if (version) {
                    component->setVersion(version->descriptor());
                    ensureLoaded(component);
                } else {
                    component->addComponentProblem(ProblemSeverity::Error,
                                                   tr("No compatible version of %1 found for %2 %3")
                                                       .arg(component->getName(), latest->parentName, latest->parentVersion));
                }
            } else if (std::holds_alternative<UpdateActionRemove>(action)) {
                qCDebug(instanceProfileResolveC) << name << "|"
                                                 << "UpdateActionRemove" << uid << ":" << component->getVersion() << "removing";
                toRemove.append(uid);
            } else if (const auto* important = std::get_if<UpdateActionImportantChanged>(&action)) {
                qCDebug(instanceProfileResolveC) << name << "|"
                                                 << "UpdateImportantChanged" << uid << ":" << component->getVersion() << "was changed from"
                                                 << important->previousVersion << "updating linked components";
                // The requirements of the previous version show what came in for it. If the old
                // one needed org.lwjgl and the new one needs org.lwjgl3, org.lwjgl is marked for
                // removal here, and org.lwjgl3 is added later by resolveDependencies.
                const Meta::Version::Ptr oldVersion = loadVersionNow(uid, important->previousVersion);
                if (abandoned())
                    return;
                if (oldVersion) {
                    for (const Meta::Require& required : oldVersion->requiredSet()) {
                        if (findRequire(component->m_cachedRequires, required.uid))
                            continue;
                        const ComponentPtr obsolete = m_profile->getComponent(required.uid);
                        // A customised component is the user's work: a version change never removes it.
                        if (obsolete && !obsolete->isCustom()) {
                            // Only marked here. The component may stand earlier in the list, so
                            // addedActions asks for one more pass to carry the removal out.
                            obsolete->m_updateAction = UpdateActionRemove{};
                            addedActions = true;
                        }
                    }
                }
                for (const ComponentPtr& linked : collectTreeLinked(uid)) {
                    if (linked->isCustom())
                        continue;
                    // What the changed component itself demands comes first. If net.minecraft
                    // 1.20.1 suggests org.lwjgl3 3.3.1, that one is set to 3.3.1. A component that
                    // merely requires net.minecraft is not found here and gets the recommended or
                    // latest version for 1.20.1.
                    const Meta::Require* required = findRequire(component->m_cachedRequires, linked->m_uid);
                    if (required && !required->equals.isEmpty())
                        linked->m_updateAction = UpdateActionChangeVersion{required->equals};
                    else if (required && !required->suggests.isEmpty())
                        linked->m_updateAction = UpdateActionChangeVersion{required->suggests};
                    else
                        linked->m_updateAction =
                            UpdateActionLatestRecommendedCompatible{uid, component->getName(), component->getVersion()};
                    addedActions = true;
                }
            }
            if (abandoned())
                return;
            // Reset only once the action is done: it stays pending if the task is abandoned
            // midway, and a further pass does not repeat it.
            component->m_updateAction = UpdateActionNone{};
            for (const QString& removed : std::as_const(toRemove))
                m_profile->remove(removed);
        }
    }
}
