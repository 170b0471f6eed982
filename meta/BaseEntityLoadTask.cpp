#include "BaseEntityLoadTask.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include "ApiDownload.h"
#include "ApplicationServices.h"
#include "BaseEntity.h"
#include "ChecksumValidator.h"
#include "FileSystem.h"
#include "Hashing.h"
#include "HttpMetaCache.h"
#include "Json.h"
#include "ParsingValidator.h"

namespace Meta {

BaseEntityLoadTask::BaseEntityLoadTask(BaseEntity* entity, Net::Mode mode, bool force) : m_entity(entity), m_mode(mode), m_force(force)
{
}

BaseEntityLoadTask::~BaseEntityLoadTask()
{
    stopDownload();
}

void BaseEntityLoadTask::stopDownload()
{
    if (!m_netJob)
        return;
    disconnect(m_netJob.get(), nullptr, this, nullptr);
    if (m_netJob->isRunning())
        m_netJob->abort();
}

void BaseEntityLoadTask::entityDestroyed()
{
    m_entity = nullptr;
    stopDownload();
    if (isRunning())
        emitAborted();
}

QString BaseEntityLoadTask::localPath() const
{
    QString metaFolder;
    if (auto* services = Tarvel::services(); services && services->metacache())
        metaFolder = services->metacache()->getBasePath(QStringLiteral("meta"));
    if (metaFolder.isEmpty())
        metaFolder = QDir::current().absoluteFilePath(QStringLiteral("meta"));
    return FS::PathCombineSafe(metaFolder, m_entity->localFilename());
}

void BaseEntityLoadTask::executeTask()
{
    if (!m_entity) {
        emitAborted();
        return;
    }
    const QString path = m_entity->hasSafeFilename() ? localPath() : QString();
    if (path.isEmpty()) {
        emitFailed(tr("Refusing to load the metadata file \"%1\": its name would lead outside the metadata folder.")
                       .arg(m_entity->localFilename()));
        return;
    }

    bool hashMatches = false;
    if (QFileInfo::exists(path)) {
        try {
            QByteArray data;
            if (m_entity->m_loadStatus == BaseEntity::LoadStatus::NotLoaded || m_entity->m_fileSha256.isEmpty()) {
                setStatus(tr("Loading local file"));
                data = FS::read(path);
                QBuffer buffer(&data);
                m_entity->m_fileSha256 = Hashing::hash(&buffer, Hashing::Algorithm::Sha256);
            }
            hashMatches = m_entity->m_sha256 == m_entity->m_fileSha256;
            if (m_mode == Net::Mode::Online && !m_entity->m_sha256.isEmpty() && !hashMatches) {
                throw Exception(
                    QStringLiteral("Checksum mismatch, expected sha256: %1, got: %2").arg(m_entity->m_sha256, m_entity->m_fileSha256));
            }
            if (m_entity->m_loadStatus == BaseEntity::LoadStatus::NotLoaded) {
                m_entity->parse(Json::requireObject(Json::requireDocument(data, path), path));
                m_entity->m_loadStatus = BaseEntity::LoadStatus::Local;
            }
        } catch (const Exception& e) {
            qDebug() << QStringLiteral("Unable to parse file %1: %2").arg(path, e.cause());
            FS::deletePath(path);
            m_entity->m_loadStatus = BaseEntity::LoadStatus::NotLoaded;
            // Also after a matching checksum: a copy that does not parse is fetched afresh
            // instead of counting as current.
            hashMatches = false;
        }
    }

    if (m_entity->m_loadStatus != BaseEntity::LoadStatus::NotLoaded && m_mode == Net::Mode::Offline) {
        // Nothing can confirm the copy offline; it is what there is, so it counts as loaded.
        m_entity->m_acceptedOffline = true;
        emitSucceeded();
        return;
    }
    const bool current = m_entity->m_sha256.isEmpty() ? m_entity->m_loadStatus == BaseEntity::LoadStatus::Remote : hashMatches;
    if (!m_force && current) {
        emitSucceeded();
        return;
    }

    auto* services = Tarvel::services();
    if (!services || !services->metacache()) {
        emitFailed(tr("Cannot download the metadata file \"%1\": the download cache is not available.").arg(m_entity->localFilename()));
        return;
    }

    m_netJob = makeShared<NetJob>(QObject::tr("Download of meta file %1").arg(m_entity->localFilename()), services->network());
    MetaEntry::Ptr entry = services->metacache()->resolveEntry(QStringLiteral("meta"), m_entity->localFilename());
    // Without a parsed copy a "not modified" answer would leave nothing loaded, so such a request
    // must not be conditional either.
    if (m_force || m_entity->m_loadStatus == BaseEntity::LoadStatus::NotLoaded) {
        entry->setETag(QString());
        entry->setRemoteChangedTimestamp(QString());
    }
    entry->setStale(true);

    // A copy read above stands in when the server cannot be reached, as the game files' copies do;
    // a refresh the user asked for reports the failure instead.
    const bool haveLocalCopy = !m_force && m_entity->m_loadStatus != BaseEntity::LoadStatus::NotLoaded;
    auto download = Net::ApiDownload::makeCached(
        m_entity->url(), entry, Net::Resend::Safe,
        haveLocalCopy ? Net::NetRequest::Options(Net::NetRequest::Option::KeepLocalOnFailure) : Net::NetRequest::Options());
    m_download = download;
    if (!m_entity->m_sha256.isEmpty())
        download->addValidator(new Net::ChecksumValidator(QCryptographicHash::Sha256, m_entity->m_sha256));
    m_parsedFromServer = std::make_shared<bool>(false);
    download->addValidator(new ParsingValidator(m_entity, m_parsedFromServer));
    m_netJob->addNetAction(download);
    m_netJob->setAskRetry(false);

    connect(m_netJob.get(), &Task::failed, this, [this](const QString& reason) { emitFailed(reason); });
    connect(m_netJob.get(), &Task::aborted, this, [this] { emitAborted(); });
    connect(m_netJob.get(), &Task::succeeded, this, &BaseEntityLoadTask::finishDownload);
    connect(m_netJob.get(), &Task::progress, this, &Task::setProgress);
    connect(m_netJob.get(), &Task::stepProgress, this, &BaseEntityLoadTask::propagateStepProgress);
    connect(m_netJob.get(), &Task::status, this, &Task::setStatus);
    connect(m_netJob.get(), &Task::details, this, &Task::setDetails);
    m_netJob->start();
}

void BaseEntityLoadTask::finishDownload()
{
    if (!m_entity)
        return;
    if (m_download && m_download->error() != QNetworkReply::NoError && !*m_parsedFromServer &&
        m_entity->m_loadStatus == BaseEntity::LoadStatus::Local) {
        // Not confirmed by the server, so it stays a local copy that the next load asks about again.
        qWarning() << "Could not update the metadata file" << m_entity->localFilename() << "(" << m_download->errorString()
                   << "); using the copy on disk";
        emitSucceeded();
        return;
    }
    if (m_entity->m_loadStatus == BaseEntity::LoadStatus::NotLoaded && !*m_parsedFromServer) {
        emitFailed(tr("The metadata server sent no usable copy of \"%1\".").arg(m_entity->localFilename()));
        return;
    }
    // The entity is marked before success is reported, so that whoever reacts to the success
    // sees it loaded.
    m_entity->m_loadStatus = BaseEntity::LoadStatus::Remote;
    m_entity->m_fileSha256 = m_entity->m_sha256;
    emitSucceeded();
}

bool BaseEntityLoadTask::canAbort() const
{
    return m_netJob && m_netJob->canAbort();
}

bool BaseEntityLoadTask::abort()
{
    if (!m_netJob)
        return false;
    if (canAbort() && isRunning())
        emitAborted();
    return m_netJob->abort();
}

}  // namespace Meta
