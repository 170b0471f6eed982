#include "AssetUpdateTask.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include "ApiDownload.h"
#include "ApplicationServices.h"
#include "AssetsUtils.h"
#include "BuildConfig.h"
#include "ChecksumValidator.h"
#include "FileSystem.h"
#include "Hashing.h"
#include "HttpMetaCache.h"
#include "profile/PackProfile.h"
#include "profile/PackProfileHost.h"
#include "settings/SettingsObject.h"

AssetUpdateTask::AssetUpdateTask(PackProfileHost* instance) : m_instance(instance)
{
}

QString AssetUpdateTask::resourceUrl()
{
    if (auto* services = Tarvel::services(); services && services->settings()) {
        const QString override = services->settings()->get(QStringLiteral("ResourceURLOverride")).toString();
        if (!override.isEmpty())
            return override;
    }
    return BuildConfig.resourceBaseUrl;
}

void AssetUpdateTask::connectJob()
{
    connect(m_job.get(), &NetJob::aborted, this, &AssetUpdateTask::emitAborted);
    connect(m_job.get(), &NetJob::progress, this, &AssetUpdateTask::setProgress);
    connect(m_job.get(), &NetJob::stepProgress, this, &AssetUpdateTask::propagateStepProgress);
}

void AssetUpdateTask::executeTask()
{
    if (m_abortedEarly) {
        emitAborted();
        return;
    }
    setStatus(tr("Updating assets index..."));
    const auto assets = m_instance->packProfile()->getProfile()->getMinecraftAssets();
    // The id names the index file and the legacy folder; it must stay one file name.
    if (!AssetsUtils::isValidIndexId(assets->id)) {
        emitFailed(tr("The asset index id \"%1\" is not valid.").arg(assets->id));
        return;
    }

    auto* services = Tarvel::services();
    const auto cache = services ? services->metacache() : nullptr;
    if (!cache) {
        emitFailed(tr("Failed to download the assets index:\n%1").arg(tr("The download cache is not available.")));
        return;
    }
    m_job = makeShared<NetJob>(tr("Asset index for %1").arg(m_instance->name()), services->network());
    MetaEntry::Ptr entry = cache->resolveEntry(QStringLiteral("asset_indexes"), assets->id + QStringLiteral(".json"));
    entry->setStale(true);
    qDebug() << "Asset index SHA1:" << assets->sha1;
    // The index on disk stands in when the server cannot be reached, but only the one asked for.
    bool indexOnDisk = false;
    if (!assets->sha1.isEmpty()) {
        QFile local(AssetsUtils::indexPath(assets->id));
        indexOnDisk = local.exists() && Hashing::hash(&local, Hashing::Algorithm::Sha1).compare(assets->sha1, Qt::CaseInsensitive) == 0;
    }
    auto download = Net::ApiDownload::makeCached(
        QUrl(assets->url, QUrl::TolerantMode), entry, Net::Resend::Safe,
        indexOnDisk ? Net::NetRequest::Options(Net::NetRequest::Option::KeepLocalOnFailure) : Net::NetRequest::Options());
    download->addValidator(new Net::ChecksumValidator(QCryptographicHash::Sha1, assets->sha1));
    m_job->addNetAction(download);

    connect(m_job.get(), &NetJob::succeeded, this, &AssetUpdateTask::assetIndexFinished);
    connect(m_job.get(), &NetJob::failed, this, &AssetUpdateTask::assetIndexFailed);
    connectJob();
    qDebug() << "Starting asset index download for" << m_instance->name();
    m_job->start();
}

void AssetUpdateTask::assetIndexFinished()
{
    qDebug() << "Finished asset index download for" << m_instance->name();
    const auto assets = m_instance->packProfile()->getProfile()->getMinecraftAssets();
    AssetsIndex index;
    const QString indexPath = AssetsUtils::indexPath(assets->id);
    if (!AssetsUtils::isValidIndexId(assets->id) || !AssetsUtils::loadAssetsIndexJson(assets->id, indexPath, index)) {
        if (auto* services = Tarvel::services(); services && services->metacache()) {
            const auto cache = services->metacache();
            cache->resolveEntry(QStringLiteral("asset_indexes"), assets->id + QStringLiteral(".json"))->setStale(true);
            cache->SaveEventually();
        }
        emitFailed(tr("Failed to read the assets index!"));
        return;
    }

    auto* services = Tarvel::services();
    auto job = makeShared<NetJob>(tr("Assets for %1").arg(index.id), services ? services->network() : nullptr);
    const QString base = resourceUrl();
    // Made absolute once: the store is below the working folder, and a relative path would have
    // every later step of every object (its status query, its part file) ask for that folder again.
    m_objectsFolder = QFileInfo(AssetsUtils::objectsFolder()).absoluteFilePath();
    const QString objectsPrefix = m_objectsFolder + QLatin1Char('/');
    int skipped = 0;
    for (auto it = index.objects.constBegin(); it != index.objects.constEnd(); ++it) {
        const AssetObject& object = it.value();
        // The hash names the object's file; anything but a SHA-1 would place it elsewhere.
        if (!object.hasValidHash()) {
            ++skipped;
            continue;
        }
        const QString relPath = object.getRelPath();
        const QString localPath = objectsPrefix + relPath;
        const QFileInfo info(localPath);
        if (info.isFile() && info.size() == object.size)
            continue;
        // The store syncs its folder once the job is done.
        auto download = Net::ApiDownload::makeFile(QUrl(base + relPath, QUrl::TolerantMode), localPath, Net::Resend::Safe,
                                                   Net::NetRequest::Option::SyncedLater);
        download->addValidator(new Net::ChecksumValidator(QCryptographicHash::Sha1, object.hash));
        download->setProgress(download->getProgress(), object.size);
        job->addNetAction(download);
    }
    if (skipped)
        qWarning() << "Skipped" << skipped << "objects of the asset index" << index.id << "whose hash is not a SHA-1";

    if (job->size() == 0) {
        m_job.reset();
        emitSucceeded();
        return;
    }

    QString source = tr("Mojang");
    if (base != BuildConfig.resourceBaseUrl)
        source = QUrl(base).host();
    setStatus(tr("Getting the asset files from %1...").arg(source));
    m_job = job;
    // An object counts as present by its size alone, so what arrived goes to disk once the job
    // ends, in one step for all the objects instead of one per file.
    connect(m_job.get(), &NetJob::succeeded, this, [this] { syncThen([this] { emitSucceeded(); }); });
    connect(m_job.get(), &NetJob::failed, this, [this](const QString& reason) { syncThen([this, reason] { assetsFailed(reason); }); });
    connectJob();
    m_job->start();
}

// The sync runs on the pool: under load it takes up to seconds, and the window stays responsive
// meanwhile. Only the folder's path goes along, so a task deleted meanwhile leaves nothing behind.
void AssetUpdateTask::syncThen(std::function<void()> finish)
{
    m_syncing = true;
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher, finish = std::move(finish)] {
        watcher->deleteLater();
        m_syncing = false;
        if (m_abortedWhileSyncing)
            emitAborted();
        else
            finish();
    });
    watcher->setFuture(QtConcurrent::run([folder = m_objectsFolder] { FS::syncFileSystem(folder); }));
}

void AssetUpdateTask::assetIndexFailed(QString reason)
{
    qDebug() << m_instance->name() << ": Failed asset index download";
    emitFailed(tr("Failed to download the assets index:\n%1").arg(reason));
}

void AssetUpdateTask::assetsFailed(QString reason)
{
    emitFailed(tr("Failed to download assets:\n%1").arg(reason));
}

bool AssetUpdateTask::abort()
{
    if (m_syncing) {
        // What arrived is going to disk and is kept; the task ends as aborted once that is done.
        m_abortedWhileSyncing = true;
        return true;
    }
    if (m_job)
        return m_job->abort();
    qWarning() << "Prematurely aborted AssetUpdateTask";
    m_abortedEarly = true;
    return true;
}
