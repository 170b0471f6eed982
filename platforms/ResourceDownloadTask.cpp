#include "ResourceDownloadTask.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>
#include <optional>

#include "ApiDownload.h"
#include "ChecksumValidator.h"
#include "FileSystem.h"
#include "FileSystemCopy.h"
#include "Hashing.h"
#include "Murmur2.h"
#include "QIODeviceReader.h"
#include "Validator.h"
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

// Checks what a platform declares beside (or instead of) a digest: the file's size, and CurseForge's
// Murmur2 fingerprint. The fingerprint's length term comes first, so the body is kept beside the
// target until its end (the name begins with the target's, so folder scans leave it alone).
class DeclaredFileValidator : public Net::Validator {
public:
    DeclaredFileValidator(QString target, qint64 size, QString fingerprint)
        : m_target(std::move(target)), m_size(size), m_fingerprint(std::move(fingerprint))
    {
    }

    bool init(QNetworkRequest&) override
    {
        m_received = 0;
        m_reason.clear();
        m_copy.reset();
        if (m_fingerprint.isEmpty())
            return true;
        m_copy = std::make_unique<QTemporaryFile>(m_target + QStringLiteral(".fingerprint-XXXXXX"));
        if (!m_copy->open())
            return refuse(tr("the file could not be kept for its fingerprint check: %1").arg(m_copy->errorString()));
        return true;
    }

    bool write(QByteArray& data) override
    {
        m_received += data.size();
        if (m_size >= 0 && m_received > m_size)
            return refuse(tr("the file is larger than the %1 bytes the platform declares").arg(m_size));
        if (m_copy && m_copy->write(data) != data.size())
            return refuse(tr("the file could not be kept for its fingerprint check: %1").arg(m_copy->errorString()));
        return true;
    }

    bool abort() override
    {
        m_copy.reset();
        return true;
    }

    bool validate(QNetworkReply&) override
    {
        if (m_size >= 0 && m_received != m_size)
            return refuse(tr("the file has %1 bytes, the platform declares %2").arg(m_received).arg(m_size));
        if (!m_copy)
            return true;
        if (!m_copy->flush() || !m_copy->seek(0))
            return refuse(tr("the file could not be kept for its fingerprint check: %1").arg(m_copy->errorString()));
        Hashing::QIODeviceReader reader(m_copy.get());
        const auto fingerprint = Murmur2::hash(&reader);
        m_copy.reset();
        if (!fingerprint)
            return refuse(tr("the fingerprint of the file could not be computed"));
        if (QString::number(*fingerprint) != m_fingerprint)
            return refuse(tr("the fingerprint of the file does not match"));
        return true;
    }

    QString failureReason() const override { return m_reason; }

private:
    static QString tr(const char* text) { return QCoreApplication::translate("ResourceDownloadTask", text); }

    bool refuse(const QString& reason)
    {
        m_reason = reason;
        m_copy.reset();
        qWarning().noquote() << "Refusing the download of" << m_target << "-" << reason;
        return false;
    }

    QString m_target;
    qint64 m_size;
    QString m_fingerprint;
    qint64 m_received = 0;
    std::unique_ptr<QTemporaryFile> m_copy;
    QString m_reason;
};

// A name that names a file directly inside the folder, never a path.
// The name the file is stored under in the folder, or empty when the platform's name is no plain file name.
QString storedName(const QString& name, const QDir& folder)
{
    const QString stored = ModPlatform::storedFileName(name);
    return stored.isEmpty() || FS::PathCombineSafe(folder.absolutePath(), stored).isEmpty() ? QString() : stored;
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
    const QString stored = m_pack_model ? storedName(m_pack_version.fileName, m_pack_model->dir()) : QString();
    if (!m_pack_model) {
        m_problem = tr("There is no folder to install '%1' into.").arg(m_pack->name);
    } else if (stored.isEmpty()) {
        m_problem = tr("The file name '%1' of '%2' is not a plain file name.").arg(m_pack_version.fileName, m_pack->name);
    } else if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        m_problem = tr("'%1' has no usable download address.").arg(m_pack->name);
    }
    if (!m_problem.isEmpty())
        return;
    m_pack_version.fileName = stored;

    if (const auto profile = GameInstanceInfo::profileOf(m_pack_model->instance())) {
        m_downloadMeta.reason = reason;
        m_downloadMeta.gameVersion = profile->gameVersion;
        if (!profile->loaders.isEmpty())
            m_downloadMeta.loader = ModPlatform::getModLoaderAsString(profile->loaders.first());
    }

    m_filesNetJob = makeShared<NetJob>(tr("Resource download"), PlatformServices::network());
    m_filesNetJob->setStatus(tr("Downloading resource:\n%1").arg(m_pack_version.downloadUrl));

    const QString target = m_pack_model->dir().absoluteFilePath(m_pack_version.fileName);
    auto download = Net::ApiDownload::makeFile(url, target, Net::Resend::Safe, Net::NetRequest::Option::NoOptions, m_downloadMeta);
    const auto algorithm = digestFor(m_pack_version.hashFormat);
    const bool digest = algorithm && !m_pack_version.hash.isEmpty();
    if (digest)
        download->addValidator(new Net::ChecksumValidator(*algorithm, m_pack_version.hash));
    // The fingerprint counts only where no stronger digest is at hand.
    QString fingerprint;
    if (!digest) {
        if (Hashing::algorithmFromString(m_pack_version.hashFormat) == Hashing::Algorithm::Murmur2)
            fingerprint = m_pack_version.hash;
        else if (m_pack->provider == ModPlatform::ResourceProvider::Flame)
            fingerprint = m_pack_version.fingerprint;
    }
    if (m_pack_version.fileSize >= 0 || !fingerprint.isEmpty())
        download->addValidator(new DeclaredFileValidator(target, m_pack_version.fileSize, fingerprint));
    if (!digest && fingerprint.isEmpty()) {
        // The platform gave nothing to check the content by.
        logWarning(QStringLiteral("No usable digest for %1 (hash format '%2'); %3")
                       .arg(m_pack_version.fileName, m_pack_version.hashFormat,
                            m_pack_version.fileSize >= 0 ? QStringLiteral("only its declared size is checked")
                                                         : QStringLiteral("it is installed unchecked")));
    }
    m_filesNetJob->addNetAction(download);
    // The request, not the job, tells that the file arrived: a job that is aborted ends as aborted even
    // when the file was already in place.
    connect(download.get(), &Task::succeeded, this, [this] { m_fileInPlace = true; });

    connect(m_filesNetJob.get(), &Task::succeeded, this, &ResourceDownloadTask::downloadSucceeded);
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

bool ResourceDownloadTask::abort()
{
    if (!isRunning())
        return true;
    if (m_filesNetJob && m_filesNetJob->isRunning()) {
        // Asked first, since its file may already be in place: then its request ends as succeeded. The
        // job's abort is ours, as in the sequence's own abort, not a failure to report.
        const NetJob::Ptr job = m_filesNetJob;
        disconnect(job.get(), &Task::aborted, this, nullptr);
        job->abort();
        if (!isRunning())
            return false;  // it failed to stop, and the task with it
    }
    if (!m_fileInPlace)
        return SequentialTask::abort();
    finishInstalled();
    return true;
}

void ResourceDownloadTask::finishInstalled()
{
    // Stopping here would leave the new file without its record, beside the older file; what is left
    // is quick and local.
    if (m_update_task && m_update_task->getState() == State::Inactive) {
        const Task::Ptr update = m_update_task;
        if (m_queue.removeOne(update))
            startSubTask(update, StartNow);
        else if (m_awaitingStart.remove(update.get()))
            update->start();
    }
    m_queue.clear();
    if (!isRunning())
        return;
    if (m_update_task && !m_update_task->wasSuccessful())
        emitFailed(m_update_task->failReason());
    else
        emitSucceeded();
}

void ResourceDownloadTask::downloadFailed(QString reason)
{
    Q_UNUSED(reason)
    // The sequence fails with the job's reason; nothing after the download runs.
    m_filesNetJob.reset();
}

void ResourceDownloadTask::removeOldResource()
{
    // The record is what later checks go by; a file without it would never be offered an update.
    if (!m_pack->slug.isEmpty() && !Packwiz::V1::getIndexForMod(m_pack_model->indexDir(), m_pack->slug).isValid()) {
        // The older file and its record stay; the new file beside them would make two versions
        // of one project, which the game refuses. A download that replaced the older file in
        // place is all there is and stays.
        if (m_resource_name_to_remove.isEmpty() || m_resource_to_remove != m_pack_version.fileName) {
            const QString target = m_pack_model->dir().absoluteFilePath(m_pack_version.fileName);
            if (!FS::deletePath(target))
                qWarning().noquote() << "Could not remove" << target << "after its metadata could not be written";
        }
        emitFailed(tr("The metadata of '%1' could not be written.").arg(m_pack->name));
        return;
    }
    if (m_resource_name_to_remove.isEmpty() || m_resource_to_remove == m_pack_version.fileName)
        return;
    const QDir folder = m_pack_model->dir();
    if (storedName(m_resource_to_remove, folder) != m_resource_to_remove) {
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
