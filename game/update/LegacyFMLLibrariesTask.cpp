/*
 * Fetches the libraries that old Forge versions expect and places them in the instance's library
 * folder. executeTask() works out which files are missing and starts one download job for them
 * into the shared cache; fmllibsFinished() then copies them from the cache into the instance. Both
 * stages work on m_fmlLibsToProcess, filled before the job starts. A failed or aborted job ends
 * the task without copying anything.
 */
#include "LegacyFMLLibrariesTask.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include "ApiDownload.h"
#include "ApplicationServices.h"
#include "BuildConfig.h"
#include "ChecksumValidator.h"
#include "FileSystem.h"
#include "HttpMetaCache.h"
#include "profile/PackProfile.h"
#include "profile/PackProfileHost.h"
#include "settings/SettingsObject.h"

LegacyFMLLibrariesTask::LegacyFMLLibrariesTask(PackProfileHost* instance) : m_instance(instance)
{
}

void LegacyFMLLibrariesTask::executeTask()
{
    // abort() was called before there was a job to stop; the request is honoured here, before any
    // work.
    if (m_abortedEarly) {
        emitAborted();
        return;
    }
    PackProfile* components = m_instance->packProfile();
    const auto profile = components->getProfile();
    // The trait, a table row for the game version and the Forge component must all be present;
    // lacking one of them, there is nothing to do and the task succeeds.
    if (!profile->getTraits().contains(QStringLiteral("legacyFML"))) {
        emitSucceeded();
        return;
    }
    const QString version = components->getComponentVersion(QStringLiteral("net.minecraft"));
    const auto row = g_VersionFilterData.fmlLibsMapping.constFind(version);
    if (row == g_VersionFilterData.fmlLibsMapping.cend()) {
        emitSucceeded();
        return;
    }

    setStatus(tr("Checking for FML libraries..."));
    if (!components->getComponent(QStringLiteral("net.minecraftforge"))) {
        emitSucceeded();
        return;
    }

    const QString libDir = m_instance->libDir();
    for (const FMLlib& lib : *row) {
        // Goes by file name: if the row lists four libraries and one is in the folder, three are
        // queued.
        if (!QFileInfo::exists(FS::PathCombine(libDir, lib.filename)))
            m_fmlLibsToProcess.append(lib);
    }
    if (m_fmlLibsToProcess.isEmpty()) {
        emitSucceeded();
        return;
    }

    setStatus(tr("Downloading FML libraries..."));
    auto* services = Tarvel::services();
    m_job = makeShared<NetJob>(tr("FML libraries"), services ? services->network() : nullptr);
    // The file name is appended to this as it stands, so a base address, the user's override
    // included, has to bring its own closing slash.
    QString prefix = BuildConfig.fmlLibsBaseUrl;
    if (services && services->settings()) {
        const QString override = services->settings()->get(QStringLiteral("LegacyFMLLibsURLOverride")).toString();
        if (!override.isEmpty())
            prefix = override;
    }
    const auto cache = services ? services->metacache() : nullptr;
    for (const FMLlib& lib : std::as_const(m_fmlLibsToProcess)) {
        // The file name is the key within "fmllibs"; fmllibsFinished() uses the same pair to find
        // the downloaded file. Without a cache an empty entry takes its place.
        MetaEntry::Ptr entry = cache ? cache->resolveEntry(QStringLiteral("fmllibs"), lib.filename) : std::make_shared<MetaEntry>();
        auto download =
            Net::ApiDownload::makeCached(QUrl(prefix + lib.filename), entry, Net::Resend::Safe, Net::NetRequest::Option::EternalEntry);
        // A file whose SHA-1 differs from the table's fails its download, so it does not get as
        // far as the copying.
        download->addValidator(new Net::ChecksumValidator(QCryptographicHash::Sha1, lib.checksum));
        m_job->addNetAction(download);
    }

    // Connected before start(), so that no outcome of the job can be missed.
    connect(m_job.get(), &NetJob::succeeded, this, &LegacyFMLLibrariesTask::fmllibsFinished);
    connect(m_job.get(), &NetJob::failed, this, &LegacyFMLLibrariesTask::fmllibsFailed);
    connect(m_job.get(), &NetJob::aborted, this, &LegacyFMLLibrariesTask::emitAborted);
    connect(m_job.get(), &NetJob::progress, this, &LegacyFMLLibrariesTask::setProgress);
    connect(m_job.get(), &NetJob::stepProgress, this, &LegacyFMLLibrariesTask::propagateStepProgress);
    m_job->start();
}

void LegacyFMLLibrariesTask::fmllibsFinished()
{
    m_job.reset();
    if (!m_fmlLibsToProcess.isEmpty()) {
        setStatus(tr("Copying FML libraries into the instance..."));
        auto* services = Tarvel::services();
        const auto cache = services ? services->metacache() : nullptr;
        const QString libDir = m_instance->libDir();
        const qsizetype total = m_fmlLibsToProcess.size();
        for (qsizetype i = 0; i < total; ++i) {
            const FMLlib& lib = m_fmlLibsToProcess.at(i);
            // Counts the files already copied: with four libraries it goes 0, 1, 2, 3, and the
            // call after the loop reports 4 of 4.
            setProgress(i, total);
            const QString source = cache ? cache->resolveEntry(QStringLiteral("fmllibs"), lib.filename)->getFullPath() : QString();
            const QString target = FS::PathCombine(libDir, lib.filename);
            // The library folder may not exist yet, and QFile::copy() does not create it.
            if (!FS::ensureFilePathExists(target)) {
                emitFailed(tr("Failed creating FML library folder inside the instance."));
                return;
            }
            // An empty source means there is no cache to copy from. QFile::copy() refuses to
            // overwrite, which fits here because the queued files were found missing. The first
            // failure ends the task; files copied before it stay and are skipped by the next run.
            if (source.isEmpty() || !QFile::copy(source, target)) {
                emitFailed(tr("Failed copying Forge/FML library: %1.").arg(lib.filename));
                return;
            }
        }
        setProgress(total, total);
    }
    emitSucceeded();
}

void LegacyFMLLibrariesTask::fmllibsFailed(QString reason)
{
    QStringList failed;
    // The job is still held here, unlike in fmllibsFinished(), so it can be asked which requests
    // failed.
    if (m_job) {
        for (const Net::NetRequest* request : m_job->getFailedActions())
            failed.append(request->url().toString());
    }
    emitFailed(
        tr("Failed to download the following files:\n%1\n\nReason:%2\nPlease try again.").arg(failed.join(QLatin1Char('\n')), reason));
}

bool LegacyFMLLibrariesTask::abort()
{
    // The job's aborted signal then ends this task, so nothing is emitted here.
    if (m_job)
        return m_job->abort();
    qWarning() << "Prematurely aborted LegacyFMLLibrariesTask";
    // Without a job there is nothing to stop; the flag makes executeTask() end as aborted as soon
    // as it is run.
    m_abortedEarly = true;
    return true;
}
