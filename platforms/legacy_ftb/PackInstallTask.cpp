/*
 * Installs one pack version in a chain of steps, each started by the end of the one before:
 * downloadPack() fetches the archive into the cache, unzip() extracts it on a pool thread into
 * "unzip" of the staging folder, and install() builds the instance from it. The extraction's
 * result comes back through the future watcher to onUnzipFinished(). A step can end the task
 * early, so isRunning() is checked before going on where that may have happened. abort() may come
 * during the download or the extraction; the cancel flag is the state it shares with the worker.
 */
#include "PackInstallTask.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>
#include <QUrl>
#include <QtConcurrent>
#include <atomic>

#include "ApiDownload.h"
#include "ApplicationServices.h"
#include "FileSystem.h"
#include "FileSystemCopy.h"
#include "HttpMetaCache.h"
#include "MinecraftInstance.h"
#include "PackGuard.h"
#include "profile/PackProfile.h"
#include "settings/INISettingsObject.h"
#include "versionfile/GradleSpecifier.h"

namespace LegacyFTB {

namespace {

// The pack list names the archive's folder and file; they must stay one name each, so that
// neither the address nor the cache entry can lead anywhere else.
bool isPlainName(const QString& name)
{
    // "." and ".." would walk the path and a slash would add a level; the backslash counts as well
    // because Windows takes it as a separator.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

QString segment(const QString& name)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(name));
}

// A pack.json larger than this is no pack description.
constexpr qint64 MaxPackJsonSize = 16 * 1024 * 1024;

}  // namespace

PackInstallTask::PackInstallTask(QNetworkAccessManager* network, const Modpack& pack, const QString& version)
    : m_network(network), m_pack(pack), m_version(version)
{
}

PackInstallTask::~PackInstallTask()
{
    // The worker writes into the staging folder; it must be done before that folder can go.
    m_extraction.waitForFinished();
}

void PackInstallTask::executeTask()
{
    downloadPack();
}

void PackInstallTask::downloadPack()
{
    setStatus(tr("Downloading zip for %1").arg(m_pack.name));
    setProgress(1, 4);
    setAbortable(false);

    QString versionFolder = m_version;
    // Version "1.2.3" is looked up as folder "1_2_3". This comes before the name check, so the
    // check sees the name really used.
    versionFolder.replace(QLatin1Char('.'), QLatin1Char('_'));
    if (!isPlainName(m_pack.dir) || !isPlainName(versionFolder) || !isPlainName(m_pack.url)) {
        emitFailed(tr("The pack list names an archive that is not a plain file name: %1/%2/%3").arg(m_pack.dir, versionFolder, m_pack.url));
        return;
    }
    const QString archiveKey = QStringLiteral("%1/%2/%3").arg(m_pack.dir, versionFolder, m_pack.url);

    auto* services = Tarvel::services();
    const auto cache = services ? services->metacache() : nullptr;
    MetaEntry::Ptr entry = cache ? cache->resolveEntry(QStringLiteral("FTBPacks"), archiveKey) : nullptr;
    // No services, no cache and no entry all end as an empty path, so the one check below covers
    // them and entry is not null after it.
    m_cachedArchivePath = entry ? entry->getFullPath() : QString();
    if (m_cachedArchivePath.isEmpty()) {
        emitFailed(tr("The pack's archive has no place in the download cache: %1").arg(archiveKey));
        return;
    }
    entry->setStale(true);

    m_downloadJob = makeShared<NetJob>(QStringLiteral("Download FTB Pack"), m_network);
    const QString folder = m_pack.type == PackType::Private ? QStringLiteral("privatepacks/") : QStringLiteral("modpacks/");
    const QString base = services ? services->legacyFtbCdnBaseUrl() : QString();
    // Each part is encoded by itself, so "My Pack" becomes "My%20Pack" while the slashes between
    // the parts stay separators.
    const QUrl url(base + folder + segment(m_pack.dir) + QLatin1Char('/') + segment(versionFolder) + QLatin1Char('/') + segment(m_pack.url),
                   QUrl::StrictMode);
    m_downloadJob->addNetAction(Net::ApiDownload::makeCached(url, entry, Net::Resend::Safe));

    NetJob* job = m_downloadJob.get();
    connect(job, &NetJob::succeeded, this, [this] {
        // Let go before unzip(), so that a later abort() does not reach for a job already done.
        m_downloadJob.reset();
        unzip();
    });
    connect(job, &NetJob::failed, this, [this](QString reason) {
        m_downloadJob.reset();
        emitFailed(reason);
    });
    connect(job, &NetJob::stepProgress, this, &PackInstallTask::propagateStepProgress);
    connect(job, &NetJob::aborted, this, [this] {
        m_downloadJob.reset();
        if (isRunning())
            emitAborted();
    });
    job->start();
    // A job may end inside start(); a task that has failed by then must not be made abortable
    // again.
    if (!isRunning())
        return;
    setAbortable(true);
    setProgress(1, 4);
}

void PackInstallTask::unzip()
{
    setStatus(tr("Extracting modpack"));
    setAbortable(false);
    setProgress(2, 4);
    if (!isRunning())
        return;

    const QString archive = m_cachedArchivePath;
    const QString target = QDir(m_stagingPath).absolutePath() + QStringLiteral("/unzip");
    // The worker gets copies and a shared flag rather than this, so it touches no member while the
    // task's own thread goes on.
    const std::shared_ptr<std::atomic_bool> cancelled = m_extractionCancelled;
    m_extraction = QtConcurrent::run(QThreadPool::globalInstance(), [archive, target, cancelled]() -> ZVTZip::ExtractionResult {
        ZVTZip::ArchiveReader reader(archive);
        ZVTZip::ExtractHooks hooks;
        hooks.replaceInvalidChars = true;
        hooks.countFirst = false;
        hooks.isCancelled = [cancelled] { return cancelled->load(); };
        // A failed or cancelled extraction takes away what it wrote.
        const ZVTZip::ExtractReport report = ZVTZip::extractEntries(reader, QString(), target, hooks);
        if (report.failure != ZVTZip::ExtractReport::Failure::None) {
            qWarning() << "Failed to extract" << archive << "entry" << report.entryName;
            return std::nullopt;
        }
        // A read-only folder of the archive could not even be moved into the game folder.
        PackGuard::repairModes(target);
        return report.files;
    });
    // Connected before setFuture(), so that an extraction that ends quickly is still heard. The
    // unique connection keeps a slot from running twice.
    connect(&m_extractionWatcher, &QFutureWatcherBase::finished, this, &PackInstallTask::onUnzipFinished, Qt::UniqueConnection);
    connect(&m_extractionWatcher, &QFutureWatcherBase::canceled, this, &PackInstallTask::onUnzipCanceled, Qt::UniqueConnection);
    m_extractionWatcher.setFuture(m_extraction);
}

void PackInstallTask::onUnzipFinished()
{
    // An abort during the extraction has ended the task; its staging folder is on its way out.
    if (!isRunning() || m_extraction.isCanceled())
        return;
    if (!m_extraction.result()) {
        emitFailed(tr("Failed to extract modpack"));
        return;
    }
    install();
}

void PackInstallTask::onUnzipCanceled()
{
    if (isRunning())
        emitAborted();
}

void PackInstallTask::install()
{
    setStatus(tr("Installing modpack"));
    setProgress(3, 4);

    const QDir staging(m_stagingPath);
    const QString unzipPath = staging.absoluteFilePath(QStringLiteral("unzip"));
    const QString unpackedGame = unzipPath + QStringLiteral("/minecraft");
    // An archive without a "minecraft" folder is no failure here. The move must come before
    // pack.json is looked for, as that is read at the new place.
    if (QFileInfo::exists(unpackedGame) && !FS::move(unpackedGame, staging.absoluteFilePath(QStringLiteral("minecraft")))) {
        emitFailed(tr("Failed to move unpacked Minecraft!"));
        return;
    }

    auto instanceSettings = std::make_shared<INISettingsObject>(staging.absoluteFilePath(QStringLiteral("instance.cfg")));
    // Saving is held back until name and icon are set; a failure before that returns without
    // resumeSave().
    instanceSettings->suspendSave();
    MinecraftInstance instance(m_globalSettings, instanceSettings, m_stagingPath);
    instance.loadSpecificSettings();
    PackProfile* components = instance.packProfile();
    components->markAsNew();
    components->setComponentVersion(QStringLiteral("net.minecraft"), m_pack.mcVersion, true);

    // Stays true until a Forge library or the jar mods give the pack something to install; if
    // neither does, the task fails.
    bool fallback = true;

    const QString packJsonPath = staging.absoluteFilePath(QStringLiteral("minecraft/pack.json"));
    if (QFileInfo::exists(packJsonPath)) {
        QFile packJson(packJsonPath);
        if (!packJson.open(QIODevice::ReadOnly | QIODevice::Text)) {
            qWarning() << "Failed to open file" << packJsonPath << "for reading:" << packJson.errorString();
        } else if (packJson.size() > MaxPackJsonSize) {
            qWarning() << "Failed to open file" << packJsonPath << "for reading:"
                       << "it is too large";
        } else {
            // Broken JSON or a missing key yields an empty array here, so the loop is skipped and
            // only jar mods can still save the install.
            const QJsonArray libraries = QJsonDocument::fromJson(packJson.readAll()).object().value(QStringLiteral("libraries")).toArray();
            // Closed first because Windows refuses to delete a file that is open.
            packJson.close();
            for (const QJsonValue& library : libraries) {
                const QString name = library.toObject().value(QStringLiteral("name")).toString();
                if (!name.startsWith(QLatin1String("net.minecraftforge")))
                    continue;
                // For Minecraft 1.7.10, a version of "1.7.10-10.13.4.1614-1.7.10" loses both
                // "1.7.10" parts and then the dashes, leaving "10.13.4.1614". The first Forge
                // library ends the search.
                QString version = GradleSpecifier(name).version();
                version.remove(m_pack.mcVersion);
                version.remove(QLatin1Char('-'));
                components->setComponentVersion(QStringLiteral("net.minecraftforge"), version);
                QFile::remove(packJsonPath);
                fallback = false;
                break;
            }
        }
    }

    const QString jarModsPath = unzipPath + QStringLiteral("/instMods");
    if (QFileInfo::exists(jarModsPath)) {
        qDebug() << "Found jarmods, installing...";
        QStringList jarMods;
        // Subfolders are left out; QDir sorts by name by default, so the jar mods are handed over
        // in that order.
        for (const QFileInfo& file : QDir(jarModsPath).entryInfoList(QDir::Files)) {
            qDebug() << "Jarmod:" << file.fileName();
            jarMods.append(file.absoluteFilePath());
        }
        const PackProfile::Result installed = components->installJarMods(jarMods);
        if (!installed.success) {
            FS::deletePath(unzipPath);
            emitFailed(installed.error);
            return;
        }
        fallback = false;
    }

    // Only now can the folder go: the jar mod paths above point into it.
    FS::deletePath(unzipPath);

    if (fallback) {
        emitFailed(tr("No installation method found!"));
        return;
    }

    if (!components->saveNow()) {
        emitFailed(tr("Could not save the component list of the new instance."));
        return;
    }
    setProgress(4, 4);
    instance.setName(name());
    instance.setIconKey(m_instIcon == QLatin1String("default") ? QStringLiteral("ftb_logo") : m_instIcon);
    instanceSettings->resumeSave();
    // A folder without its settings file is no instance the list shows.
    if (instanceSettings->hasUnsavedChanges()) {
        emitFailed(tr("Could not save the settings of the new instance."));
        return;
    }
    emitSucceeded();
}

bool PackInstallTask::abort()
{
    // The job's aborted handler may run inside this call, reset m_downloadJob and end the task,
    // which is why isRunning() is asked again below.
    if (m_downloadJob)
        m_downloadJob->abort();
    if (m_extraction.isRunning()) {
        // The staging folder goes once the task has ended: the extraction stops at its next
        // entry and takes its files away before that.
        m_extractionCancelled->store(true);
        // Blocks the caller until the worker has stopped. The watcher's signal comes after the
        // task has ended, and onUnzipFinished() then returns at once.
        m_extraction.waitForFinished();
    }
    if (isRunning())
        emitAborted();
    return true;
}

}  // namespace LegacyFTB
