/*
 * Runs the creation of an instance from start to end and schedules old files of an updated one for
 * removal. executeTask first lets the subclass update in place, then asks it for a new instance,
 * and instanceReady takes that instance on, either at once or after a deferred download. Game
 * files are then fetched by a sequence of tasks whose end arrives in gameFilesFinished. An abort
 * before that stage ends the task as aborted, while one during it only skips the download. Each
 * way of ending first saves the new instance's pending changes.
 */
#include "InstanceCreationTask.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include "FileSystem.h"
#include "InstanceFactory.h"
#include "InstanceList.h"
#include "SequentialTask.h"

namespace {
// One handler serves all tasks of the program, since it is set through a static method.
InstanceCreationTask::QuestionHandler questionHandler;
}  // namespace

bool InstanceCreationTask::liesInsideOnDisk(const QString& folder, const QString& path)
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QFileInfo parentInfo(QFileInfo(path).absolutePath());
    // This test comes before the root is looked at, so a missing parent counts as inside even when
    // the folder itself does not exist.
    if (!parentInfo.exists())
        return true;
    const QString parent = parentInfo.canonicalFilePath();
    // The added slash keeps siblings apart: "/g/mods-old" starts with "/g/mods" but does not lie
    // in it.
    return !root.isEmpty() && (parent == root || parent.startsWith(root + QLatin1Char('/')));
}

InstanceCreationTask::~InstanceCreationTask() = default;

void InstanceCreationTask::setQuestionHandler(QuestionHandler handler)
{
    questionHandler = std::move(handler);
}

void InstanceCreationTask::executeTask()
{
    setAbortable(true);

    if (updateInstance()) {
        emitSucceeded();
        return;
    }
    // A subclass that cancelled by itself has reported nothing yet; an abort() already did.
    if (m_abort || !isRunning()) {
        if (isRunning())
            emitAborted();
        return;
    }

    std::unique_ptr<BaseInstance> created = createInstance();
    // A deferred task simply returns and stays running until the subclass calls instanceReady. If
    // it was aborted meanwhile, the call below settles the end instead.
    if (m_deferred && !m_abort && isRunning())
        return;
    instanceReady(std::move(created));
}

void InstanceCreationTask::deferInstance()
{
    m_deferred = true;
}

void InstanceCreationTask::instanceReady(std::unique_ptr<BaseInstance> instance)
{
    m_deferred = false;
    // The instance is stored before the abort check, so that emitAborted can still save its
    // pending changes.
    m_instance = std::move(instance);
    if (m_abort || !isRunning()) {
        if (isRunning())
            emitAborted();
        return;
    }
    if (!m_instance) {
        qWarning() << "Instance creation failed!";
        if (!m_error_message.isEmpty()) {
            qWarning() << "Reason:" << m_error_message;
            emitFailed(tr("Error while creating new instance:\n%1").arg(m_error_message));
        } else {
            emitFailed(tr("Error while creating new instance."));
        }
        return;
    }

    // Without global settings the game files are downloaded.
    const bool downloadGameFiles =
        !m_globalSettings || m_globalSettings->get(QStringLiteral("DownloadGameFilesDuringInstanceCreation")).toBool();
    if (!downloadGameFiles) {
        emitSucceeded();
        return;
    }

    setAbortable(true);
    // From here an abort gives up only the download, and the finished instance is kept.
    setAbortButtonText(tr("Skip"));
    qDebug() << "Downloading game files";

    const QList<Task::Ptr> updateTasks = m_instance->createUpdateTask();
    if (updateTasks.isEmpty()) {
        emitSucceeded();
        return;
    }

    auto sequence = makeShared<SequentialTask>();
    // The factory's task, if there is one, is added first and so runs before the update tasks.
    if (InstanceFactory* factory = InstanceFactory::installed()) {
        if (Task::Ptr load = factory->createLoadAndCheckTask(*m_instance))
            sequence->addTask(load);
    }
    for (const Task::Ptr& task : updateTasks)
        sequence->addTask(task);

    connect(sequence.get(), &Task::finished, this, &InstanceCreationTask::gameFilesFinished);
    propagateFromOther(sequence.get());
    setDetails(tr("Downloading game files"));
    // The member is set before the start because abort and gameFilesFinished both reach the
    // sequence through it.
    m_gameFilesTask = sequence;
    m_gameFilesTask->start();
}

void InstanceCreationTask::gameFilesFinished()
{
    if (!isRunning())
        return;
    // After a skip the sequence has not succeeded, yet the instance is complete, so m_abort counts
    // as success here.
    if (m_gameFilesTask->wasSuccessful() || m_abort)
        emitSucceeded();
    else
        emitFailed(tr("Could not download game files: %1").arg(m_gameFilesTask->failReason()));
}

void InstanceCreationTask::flushInstance()
{
    // The instance object stays with the task, but the folder it was made over does not.
    if (m_instance && isRunning())
        m_instance->saveNow();
}

void InstanceCreationTask::emitSucceeded()
{
    // The flush has to come first: the base call ends the task, and flushInstance does nothing
    // once the task is no longer running.
    flushInstance();
    InstanceTask::emitSucceeded();
}

void InstanceCreationTask::emitFailed(QString reason)
{
    flushInstance();
    InstanceTask::emitFailed(std::move(reason));
}

void InstanceCreationTask::emitAborted()
{
    flushInstance();
    InstanceTask::emitAborted();
}

bool InstanceCreationTask::abort()
{
    if (!canAbort())
        return false;
    // The flag is set before anything is stopped, because gameFilesFinished reads it to tell a
    // skip from a failed download.
    m_abort = true;
    if (m_gameFilesTask)
        return m_gameFilesTask->abort();
    return Task::abort();
}

void InstanceCreationTask::scheduleToDelete(QWidget* parent, const QString& folder, const QString& path, bool checkDisabled)
{
    if (path.isEmpty())
        return;
    // The paths come from the installed pack's file list: none may name a file elsewhere.
    const QString root = QFileInfo(folder).absoluteFilePath();
    // An empty result means that the path would leave the folder.
    const QString absolute = FS::PathCombineSafe(root, path);
    if (absolute.isEmpty()) {
        qWarning() << "Refusing to schedule" << path << "for removal: it lies outside" << folder;
        return;
    }
    QStringList files{absolute};
    if (checkDisabled) {
        const QLatin1String disabled(".disabled");
        // "mods/a.jar" brings in "mods/a.jar.disabled", and the reverse. The chopped path is
        // checked anew because chopping can change where it leads: "...disabled" is a name inside
        // the folder, but ".." is left of it.
        if (!absolute.endsWith(disabled))
            files.append(absolute + disabled);
        else if (!FS::PathCombineSafe(root, path.chopped(disabled.size())).isEmpty())
            files.append(absolute.chopped(disabled.size()));
    }

    for (const QString& file : std::as_const(files)) {
        // The checks above went by the text of the path; this one follows the links on disk, for
        // each twin separately.
        if (!liesInsideOnDisk(folder, file)) {
            qWarning() << "Refusing to schedule" << file << "for removal: a linked folder takes it outside" << folder;
            continue;
        }
        if (liesInSavesOnDisk(folder, file)) {
            // A folder or a link there (the saves folder as a twin's name) is the user's, and the
            // commit would keep it anyway: no question for it.
            const QFileInfo info(file);
            if ((info.exists() || info.isSymLink()) && (!info.isFile() || info.isSymLink()))
                continue;
            // 0 means not asked yet, 1 yes and 2 no. The answer is kept for the whole task, so
            // later save files bring no second question.
            if (m_delete_saves == 0) {
                const bool yes =
                    questionHandler && questionHandler(parent, tr("Delete Existing Save Files"),
                                                       tr("An earlier version of this mod pack installed save files.\n"
                                                          "Would you like to remove those existing saves as part of this update?"));
                m_delete_saves = yes ? 1 : 2;
                setSavesMayGo(yes);
            }
            // A no spares only files in saves; the others are still scheduled.
            if (m_delete_saves == 2)
                continue;
        }
        qDebug() << "Scheduling" << file << "for removal";
        removeAtCommit(file, folder);
    }
}

bool InstanceCreationTask::liesInSavesOnDisk(const QString& gameFolder, const QString& path)
{
    // The deepest folder on the way that exists, its links resolved, and the rest as written.
    const auto resolved = [](const QString& folder) -> QString {
        QString existing = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
        QString rest;
        // canonicalFilePath is empty for a missing path, so missing names are moved to rest first.
        // If "/g/saves" links to "/w" and has no "New", then "/g/saves/New" resolves to "/w/New".
        while (!QFileInfo::exists(existing) && existing != QLatin1String("/")) {
            rest.prepend(QLatin1Char('/') + QFileInfo(existing).fileName());
            existing = QFileInfo(existing).path();
        }
        return QFileInfo(existing).canonicalFilePath() + rest;
    };
    const auto inSaves = [](const QString& relative) {
        // The slash keeps a folder such as "saves2" from matching.
        return relative == QLatin1String("saves") || relative.startsWith(QLatin1String("saves/"));
    };
    // As named, too: a saves folder that is a link elsewhere in the game folder still holds worlds.
    const QFileInfo entry(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (inSaves(QDir(QDir::cleanPath(QFileInfo(gameFolder).absoluteFilePath())).relativeFilePath(entry.filePath())))
        return true;
    const QString root = resolved(gameFolder);
    // Only the parent's links are resolved and the entry keeps its own name, so an entry that is
    // itself a link is judged by where it stands, not by where it leads.
    return inSaves(QDir(root).relativeFilePath(resolved(entry.absolutePath()) + QLatin1Char('/') + entry.fileName()));
}

BaseInstance::Ptr InstanceCreationTask::instanceToUpdate(const InstanceList* instances) const
{
    if (!instances)
        return nullptr;
    // A given id is decisive: its result is returned as it is, with no fallback to the name.
    if (!m_originalInstanceId.isEmpty())
        return instances->getInstanceById(m_originalInstanceId);
    if (BaseInstance::Ptr managed = instances->getInstanceByManagedName(originalName()))
        return managed;
    return instances->getInstanceById(originalName());
}
