#include "EnsureOfflineLibraries.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include "ApplicationServices.h"
#include "HttpMetaCache.h"
#include "MinecraftInstance.h"
#include "assets/AssetsUtils.h"
#include "profile/LaunchProfile.h"
#include "profile/PackProfile.h"

namespace {

void addMissing(const QStringList& files, QStringList& missing)
{
    for (const QString& file : files) {
        if (!QFileInfo(file).isFile())
            missing.append(file);
    }
}

// The files of the libraries for this runtime, as the launch and the library download place them.
void addMissingLibraryFiles(const QList<Library::Ptr>& libraries,
                            const RuntimeContext& runtime,
                            const QString& localFolder,
                            QStringList& missing)
{
    for (const Library::Ptr& library : libraries) {
        if (!library)
            continue;
        QStringList jars;
        QStringList natives;
        QStringList natives32;
        QStringList natives64;
        library->getApplicableFiles(runtime, jars, natives, natives32, natives64, localFolder);
        addMissing(jars + natives, missing);
        if (runtime.javaArchitecture == QLatin1String("32"))
            addMissing(natives32, missing);
        else if (runtime.javaArchitecture == QLatin1String("64"))
            addMissing(natives64, missing);
    }
}

// The library files present that an online launch would not serve as they are, for their SHA-1.
QStringList filesFailingChecksum(const LaunchProfile& profile, const RuntimeContext& runtime, QList<LibraryFileCheck>* unread)
{
    auto* services = Tarvel::services();
    const std::shared_ptr<HttpMetaCache> cache = services ? services->metacache() : nullptr;
    if (!cache)
        return {};
    QList<Library::Ptr> pool = profile.getLibraries() + profile.getNativeLibraries() + profile.getMavenFiles() + profile.getJarMods();
    for (const Agent& agent : profile.getAgents())
        pool.append(agent.library);
    pool.append(profile.getMainJar());
    QStringList failing;
    for (const Library::Ptr& library : std::as_const(pool)) {
        if (library)
            failing += library->filesFailingChecksum(runtime, *cache, unread);
    }
    return failing;
}

void addMissingAssets(const LaunchProfile& profile, QStringList& missing)
{
    const MojangAssetIndexInfo::Ptr assets = profile.getMinecraftAssets();
    if (!assets)
        return;
    const QString indexPath = AssetsUtils::indexPath(assets->id);
    // An id that cannot name a file is the asset download's to report.
    if (!AssetsUtils::isValidIndexId(assets->id) || !QFileInfo(indexPath).isFile()) {
        missing.append(indexPath);
        return;
    }
    AssetsIndex index;
    if (!AssetsUtils::loadAssetsIndexJson(assets->id, indexPath, index)) {
        missing.append(indexPath);
        return;
    }
    // Present objects are judged as the asset download judges them: by their size.
    for (const AssetObject& object : std::as_const(index.objects)) {
        if (!object.hasValidHash())
            continue;
        const QString path = AssetsUtils::objectPath(object);
        const QFileInfo info(path);
        if (!info.isFile() || info.size() != object.size)
            missing.append(path);
    }
}

}  // namespace

EnsureOfflineLibraries::EnsureOfflineLibraries(LaunchTask* parent, MinecraftInstance* instance) : LaunchStep(parent), m_instance(instance)
{
}

QStringList EnsureOfflineLibraries::missingFiles(MinecraftInstance& instance, QStringList* refused, QList<LibraryFileCheck>* unread)
{
    QStringList missing;
    const std::shared_ptr<LaunchProfile> profile = instance.packProfile()->getProfile();
    if (!profile)
        return missing;
    const RuntimeContext runtime = instance.runtimeContext();
    const QString localFolder = instance.getLocalLibraryPath();

    // Class-path libraries, the main jar itself (not the one patched with the jar mods) and natives.
    QStringList jars;
    QStringList natives;
    profile->getLibraryFiles(runtime, jars, natives, localFolder, instance.binRoot(), false);
    addMissing(jars + natives, missing);

    addMissingLibraryFiles(profile->getMavenFiles(), runtime, localFolder, missing);
    QList<Library::Ptr> agents;
    for (const Agent& agent : profile->getAgents())
        agents.append(agent.library);
    addMissingLibraryFiles(agents, runtime, localFolder, missing);
    addMissingLibraryFiles(profile->getJarMods(), runtime, QDir(instance.jarModsDir()).absolutePath(), missing);

    // A file in the shared folder may have been put there by something else than its download (a
    // pack, another record): it serves only once checked, as for an online launch.
    QStringList failing = filesFailingChecksum(*profile, runtime, unread);
    failing.removeDuplicates();
    if (refused)
        *refused = failing;
    missing += failing;

    addMissingAssets(*profile, missing);
    missing.removeDuplicates();
    return missing;
}

void EnsureOfflineLibraries::executeTask()
{
    if (!m_instance) {
        emitFailed(tr("The instance of this launch is gone."));
        return;
    }
    m_refused.clear();
    QList<LibraryFileCheck> unread;
    m_missing = missingFiles(*m_instance, &m_refused, &unread);
    if (unread.isEmpty()) {
        fetchMissing();
        return;
    }
    // A file shared by several records is read once for each SHA-1 it is declared with.
    QSet<std::pair<QString, QString>> seen;
    unread.removeIf([&seen](const LibraryFileCheck& file) {
        const std::pair<QString, QString> key{file.path, file.sha1};
        if (seen.contains(key))
            return true;
        seen.insert(key);
        return false;
    });
    // Libraries placed by an import come without records: reading them all may take a while.
    m_reading = true;
    auto* watcher = new QFutureWatcher<QList<LibraryFileCheck>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        m_reading = false;
        onFilesRead(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run([files = std::move(unread)]() mutable {
        for (LibraryFileCheck& file : files)
            file.check();
        return files;
    }));
}

void EnsureOfflineLibraries::onFilesRead(QList<LibraryFileCheck> files)
{
    if (!isRunning())
        return;
    if (m_abortRequested) {
        emitAborted();
        return;
    }
    auto* services = Tarvel::services();
    const std::shared_ptr<HttpMetaCache> cache = services ? services->metacache() : nullptr;
    for (const LibraryFileCheck& file : std::as_const(files)) {
        if (cache)
            file.record(*cache);
        if (!file.matches) {
            m_refused.append(file.path);
            m_missing.append(file.path);
        }
    }
    m_refused.removeDuplicates();
    m_missing.removeDuplicates();
    fetchMissing();
}

void EnsureOfflineLibraries::fetchMissing()
{
    if (m_missing.isEmpty()) {
        emitSucceeded();
        return;
    }
    for (const QString& file : std::as_const(m_refused))
        Q_EMIT logLine(tr("The library %1 does not match its SHA-1 checksum and is not used as it is.").arg(file), MessageLevel::Warning);
    for (const QString& file : std::as_const(m_missing))
        qDebug() << m_instance->name() << "|"
                 << "Missing for an offline launch:" << file;
    Q_EMIT logLine(tr("Some required files are missing, attempting to download them..."), MessageLevel::Launcher);

    m_download = makeShared<SequentialTask>(tr("Download required game files"));
    for (const Task::Ptr& task : m_instance->createUpdateTask())
        m_download->addTask(task);
    connect(m_download.get(), &Task::finished, this, &EnsureOfflineLibraries::onDownloadFinished);
    connect(m_download.get(), &Task::abortStatusChanged, this, &Task::setAbortable);
    propagateFromOther(m_download.get());
    Q_EMIT progressReportingRequest();
    m_download->start();
}

void EnsureOfflineLibraries::onDownloadFinished()
{
    if (!isRunning())
        return;
    finishLike(*m_download, m_abortRequested, tr("Task aborted."));
}

bool EnsureOfflineLibraries::canAbort() const
{
    return m_reading || (m_download && m_download->canAbort());
}

bool EnsureOfflineLibraries::abort()
{
    if (isRunning() && m_reading) {
        // The files being read are read to the end; the step ends as aborted then.
        m_abortRequested = true;
        return true;
    }
    if (!isRunning() || !m_download || !m_download->canAbort())
        return false;
    m_abortRequested = true;
    return m_download->abort();
}
