/*
 * Gathers the files a launch profile names into one network job and makes that job's end the end
 * of the task. executeTask first looks for conflicts with files other instances share, then queues
 * the downloads and notes local files that are missing. The job is started only when both steps
 * found nothing wrong, so a refused instance downloads nothing. abort hands over to the job once
 * there is one; before that it leaves a flag that executeTask reads first.
 */
#include "LibrariesTask.h"

#include <QDebug>

#include "ApplicationServices.h"
#include "profile/PackProfile.h"
#include "profile/PackProfileHost.h"

LibrariesTask::LibrariesTask(PackProfileHost* instance) : m_instance(instance)
{
}

void LibrariesTask::executeTask()
{
    if (m_abortedEarly) {
        emitAborted();
        return;
    }
    setStatus(tr("Downloading required library files..."));
    qDebug() << m_instance->name() << ": downloading libraries";
    const auto profile = m_instance->packProfile()->getProfile();

    auto* services = Tarvel::services();
    m_job = makeShared<NetJob>(tr("Libraries for instance %1").arg(m_instance->name()), services ? services->network() : nullptr);
    const auto cache = services ? services->metacache() : nullptr;
    const RuntimeContext runtimeContext = m_instance->runtimeContext();

    // Jar mods stay out of this list because their local files are looked for in another folder.
    // The main jar goes in unchecked: if it is null, addLibraries ends the task.
    QList<Library::Ptr> pool;
    pool += profile->getLibraries();
    pool += profile->getNativeLibraries();
    pool += profile->getMavenFiles();
    for (const Agent& agent : profile->getAgents())
        pool.append(agent.library);
    pool.append(profile->getMainJar());

    // On false the task has already failed, so callers just return. Missing local files do not
    // stop the loop; they collect in the list passed in, so that one message can name them all.
    auto addLibraries = [&](const QList<Library::Ptr>& libraries, const QString& localFolder, QStringList& missing) {
        for (const Library::Ptr& library : libraries) {
            if (!library) {
                emitFailed(tr("Null jar is specified in the metadata, aborting."));
                return false;
            }
            for (const auto& request : library->getDownloads(runtimeContext, cache, missing, localFolder))
                m_job->addNetAction(request);
        }
        return true;
    };

    // A file another instance uses stays as it is: a component of this one that wants other bytes
    // there cannot have them.
    QStringList refused;
    if (cache) {
        // Null entries are skipped here because addLibraries reports them later.
        for (const QList<Library::Ptr>& libraries : {pool, profile->getJarMods()}) {
            for (const Library::Ptr& library : libraries) {
                if (library)
                    refused += library->sharedFilesKept(runtimeContext, *cache);
            }
        }
    }
    if (!refused.isEmpty()) {
        m_job.reset();
        emitFailed(tr("A component of this instance names a library that differs from the file in the shared libraries folder, which "
                      "other instances use; that file is not replaced:\n%1\n\nRevert or remove the component that names it.")
                       .arg(refused.join(QLatin1Char('\n'))));
        return;
    }

    QStringList missingLibraries;
    QStringList missingJarMods;
    if (!addLibraries(pool, m_instance->getLocalLibraryPath(), missingLibraries))
        return;
    if (!addLibraries(profile->getJarMods(), m_instance->jarModsDir(), missingJarMods))
        return;

    if (!missingLibraries.isEmpty() || !missingJarMods.isEmpty()) {
        m_job.reset();
        emitFailed(tr("Some artifacts marked as 'local' are missing their files:\n%1\n\nYou need to either add the files, or removed the "
                      "packages that require them.\nYou'll have to correct this problem manually.")
                       .arg((missingLibraries + missingJarMods).join(QLatin1Char('\n'))));
        return;
    }

    // Connected before the start so that no signal of the job is missed. An abort also comes back
    // this way, which is why abort() emits nothing itself.
    connect(m_job.get(), &NetJob::succeeded, this, &LibrariesTask::emitSucceeded);
    connect(m_job.get(), &NetJob::failed, this, &LibrariesTask::jarlibFailed);
    connect(m_job.get(), &NetJob::aborted, this, &LibrariesTask::emitAborted);
    connect(m_job.get(), &NetJob::progress, this, &LibrariesTask::setProgress);
    connect(m_job.get(), &NetJob::stepProgress, this, &LibrariesTask::propagateStepProgress);
    m_job->start();
}

void LibrariesTask::jarlibFailed(QString reason)
{
    emitFailed(tr("Game update failed: it was impossible to fetch the required libraries.\nReason:\n%1").arg(reason));
}

bool LibrariesTask::abort()
{
    if (m_job)
        return m_job->abort();
    qWarning() << "Prematurely aborted LibrariesTask";
    // Not started yet: when it is started after all, it ends at once.
    m_abortedEarly = true;
    return true;
}
