#include "ResourceDownloadTask.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFileInfo>
#include <QUrl>
#include <optional>

#include "ApiDownload.h"
#include "ChecksumValidator.h"
#include "FileSystem.h"
#include "FileSystemCopy.h"
#include "Hashing.h"
#include "content/LocalResourceUpdateTask.h"
#include "content/ResourceFolderModel.h"
#include "content/ShaderPackFolderModel.h"
#include "content/modplatform/Packwiz.h"
#include "modplatform/GameInstanceInfo.h"
#include "modplatform/PlatformServices.h"

namespace {

std::optional<QCryptographicHash::Algorithm> digestFor(const QString& hashFormat)
{
    switch (Hashing::algorithmFromString(hashFormat)) {
        case Hashing::Algorithm::Md4:
            return QCryptographicHash::Md4;
        case Hashing::Algorithm::Md5:
            return QCryptographicHash::Md5;
        case Hashing::Algorithm::Sha1:
            return QCryptographicHash::Sha1;
        case Hashing::Algorithm::Sha256:
            return QCryptographicHash::Sha256;
        case Hashing::Algorithm::Sha512:
            return QCryptographicHash::Sha512;
        default:
            return std::nullopt;
    }
}

// A name that names a file directly inside the folder, never a path.
bool isBareFileName(const QString& name, const QDir& folder)
{
    return !name.isEmpty() && ModPlatform::safeFileName(name) == name && !FS::PathCombineSafe(folder.absolutePath(), name).isEmpty();
}

}  // namespace

ResourceDownloadTask::ResourceDownloadTask(ModPlatform::IndexedPack::Ptr pack,
                                           ModPlatform::IndexedVersion version,
                                           ResourceFolderModel* packs,
                                           bool is_indexed,
                                           QString reason)
    : SequentialTask(QString()), m_pack(std::move(pack)), m_pack_version(std::move(version)), m_pack_model(packs)
{
    if (!m_pack)
        m_pack = std::make_shared<ModPlatform::IndexedPack>();

    const QUrl url(m_pack_version.downloadUrl);
    if (!m_pack_model) {
        m_problem = tr("There is no folder to install '%1' into.").arg(m_pack->name);
    } else if (!isBareFileName(m_pack_version.fileName, m_pack_model->dir())) {
        m_problem = tr("The file name '%1' of '%2' is not a plain file name.").arg(m_pack_version.fileName, m_pack->name);
    } else if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        m_problem = tr("'%1' has no usable download address.").arg(m_pack->name);
    }
    if (!m_problem.isEmpty())
        return;

    if (const auto profile = GameInstanceInfo::profileOf(m_pack_model->instance())) {
        m_downloadMeta.reason = reason;
        m_downloadMeta.gameVersion = profile->gameVersion;
        if (!profile->loaders.isEmpty())
            m_downloadMeta.loader = ModPlatform::getModLoaderAsString(profile->loaders.first());
    }

    m_filesNetJob = makeShared<NetJob>(tr("Resource download"), PlatformServices::network());
    m_filesNetJob->setStatus(tr("Downloading resource:\n%1").arg(m_pack_version.downloadUrl));

    const QString target = m_pack_model->dir().absoluteFilePath(m_pack_version.fileName);
    auto download = Net::ApiDownload::makeFile(url, target, Net::NetRequest::Option::NoOptions, m_downloadMeta);
    const auto algorithm = digestFor(m_pack_version.hashFormat);
    if (algorithm && !m_pack_version.hash.isEmpty()) {
        download->addValidator(new Net::ChecksumValidator(*algorithm, m_pack_version.hash));
    } else {
        // The platform gave nothing to check the file by; it is installed as it arrives.
        logWarning(QStringLiteral("No usable digest for %1 (hash format '%2'); it is installed unchecked")
                       .arg(m_pack_version.fileName, m_pack_version.hashFormat));
    }
    m_filesNetJob->addNetAction(download);

    connect(m_filesNetJob.get(), &Task::succeeded, this, &ResourceDownloadTask::downloadSucceeded);
    connect(m_filesNetJob.get(), &Task::progress, this, &ResourceDownloadTask::downloadProgressChanged);
    connect(m_filesNetJob.get(), &Task::stepProgress, this, &ResourceDownloadTask::propagateStepProgress);
    connect(m_filesNetJob.get(), &Task::failed, this, &ResourceDownloadTask::downloadFailed);
    addTask(m_filesNetJob);

    // After the download, so that a failed one leaves the older record in place.
    if (is_indexed) {
        m_update_task = makeShared<LocalResourceUpdateTask>(m_pack_model->indexDir(), *m_pack, m_pack_version);
        connect(m_update_task.get(), &LocalResourceUpdateTask::hasOldResource, this, &ResourceDownloadTask::hasOldResource);
        connect(m_update_task.get(), &Task::succeeded, this, &ResourceDownloadTask::removeOldResource);
        addTask(m_update_task);
    }
}

void ResourceDownloadTask::executeTask()
{
    if (!m_problem.isEmpty()) {
        emitFailed(m_problem);
        return;
    }
    SequentialTask::executeTask();
}

void ResourceDownloadTask::hasOldResource(QString name, QString filename)
{
    m_resource_name_to_remove = name;
    m_resource_to_remove = filename;
}

void ResourceDownloadTask::downloadSucceeded()
{
    m_filesNetJob.reset();
}

void ResourceDownloadTask::downloadFailed(QString reason)
{
    Q_UNUSED(reason)
    // The sequence fails with the job's reason; nothing after the download runs.
    m_filesNetJob.reset();
}

void ResourceDownloadTask::downloadProgressChanged(qint64 current, qint64 total)
{
    setProgress(current, total);
}

void ResourceDownloadTask::removeOldResource()
{
    // The record is what later checks go by; a file without it would never be offered an update.
    if (!m_pack->slug.isEmpty() && !Packwiz::V1::getIndexForMod(m_pack_model->indexDir(), m_pack->slug).isValid()) {
        emitFailed(tr("The metadata of '%1' could not be written.").arg(m_pack->name));
        return;
    }
    if (m_resource_name_to_remove.isEmpty() || m_resource_to_remove == m_pack_version.fileName)
        return;
    const QDir folder = m_pack_model->dir();
    if (!isBareFileName(m_resource_to_remove, folder)) {
        qWarning().noquote() << "Not removing the older file of" << m_pack->name << "recorded as" << m_resource_to_remove;
        return;
    }

    m_pack_model->uninstallResource(m_resource_to_remove, true);

    if (!qobject_cast<ShaderPackFolderModel*>(m_pack_model))
        return;
    const QString oldConfig = m_resource_to_remove + QStringLiteral(".txt");
    const QString newConfig = m_pack_version.fileName + QStringLiteral(".txt");
    const QString oldPath = folder.absoluteFilePath(oldConfig);
    const QString newPath = folder.absoluteFilePath(newConfig);
    if (QFileInfo::exists(oldPath) && !QFileInfo::exists(newPath) && !FS::move(oldPath, newPath))
        logWarning(tr("Failed to rename shader config from '%1' to '%2'").arg(oldConfig, newConfig));
}
