/*
 * Installs a Solder build in three stages on the task's own signals: it fetches the list of
 * archives, downloads them into a temporary folder, and unpacks them into the staging folder on a
 * pool thread before the pack processor runs. m_filesNetJob holds first the list request and then
 * the archive downloads; while it is set, an abort goes to it. Once it is reset and m_extracting
 * is true, an abort goes through the shared m_cancelled flag instead. The archives are named by
 * their position in the manifest, which is how the worker finds them again with nothing but a
 * count.
 */
#include "SolderPackInstallTask.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QThreadPool>
#include <QtConcurrent>

#include "ChecksumValidator.h"
#include "Download.h"
#include "FileSystem.h"
#include "Json.h"
#include "NetUtils.h"
#include "QObjectPtr.h"
#include "SizeLimitValidator.h"
#include "archive/ZVTZip.h"
#include "technic/SolderPackManifest.h"
#include "technic/TechnicPackFinish.h"
#include "technic/TechnicPackProcessor.h"

namespace Technic {

SolderPackInstallTask::SolderPackInstallTask(QNetworkAccessManager* network,
                                             const QUrl& solderUrl,
                                             const QString& pack,
                                             const QString& version,
                                             const QString& minecraftVersion)
    : m_network(network), m_solderUrl(solderUrl), m_pack(pack), m_version(version), m_minecraftVersion(minecraftVersion)
{
}

// Waiting here keeps m_outputDir alive until the worker has returned, since members are destroyed
// only after this body. Raising the flag first shortens the wait, as the worker tests it between
// archives and hands the test to extractDir as well.
SolderPackInstallTask::~SolderPackInstallTask()
{
    // The worker reads the temporary folder and writes the staging folder.
    m_cancelled->store(true);
    m_extractFuture.waitForFinished();
}

bool SolderPackInstallTask::abort()
{
    if (!isRunning() || !canAbort())
        return false;
    // A job takes precedence over the flag; its aborted signal then ends the task through
    // downloadAborted.
    if (m_filesNetJob)
        return m_filesNetJob->abort();
    if (m_extracting) {
        // The worker takes away what the archive it is at unpacked; its end reports the task as aborted.
        m_cancelled->store(true);
        // A second abort is turned away by canAbort() while the worker winds down, and
        // extractFinished reports the end once.
        setAbortable(false);
        return true;
    }
    return false;
}

void SolderPackInstallTask::executeTask()
{
    setStatus(tr("Resolving modpack files"));
    if (!m_outputDir.isValid()) {
        emitFailed(tr("Could not create a temporary folder for the modpack's files: %1").arg(m_outputDir.errorString()));
        return;
    }
    if (!Net::isWebAddress(m_solderUrl)) {
        emitFailed(tr("The modpack's Solder address is not a web address: %1").arg(m_solderUrl.toString()));
        return;
    }

    // This job only asks for the build; fileListSucceeded replaces it with the one that downloads
    // the archives.
    m_filesNetJob = makeShared<NetJob>(tr("Resolving modpack files"), m_network);
    // Pack and build are names from outside: each stays one path segment.
    const QString location = QStringLiteral("%1/modpack/%2/%3")
                                 .arg(m_solderUrl.toString(), QString::fromLatin1(QUrl::toPercentEncoding(m_pack)),
                                      QString::fromLatin1(QUrl::toPercentEncoding(m_version)));
    auto [download, response] = Net::Download::makeByteArray(QUrl(location, QUrl::TolerantMode), Net::Resend::Safe);
    // Read into memory: a larger answer is refused.
    download->addValidator(new Net::SizeLimitValidator(16 * 1024 * 1024, tr("The answer of the pack's Solder server is too large.")));
    m_filesNetJob->addNetAction(download);
    QByteArray* body = response.get();
    // The buffer lives as long as the request, which the job holds.
    connect(m_filesNetJob.get(), &NetJob::succeeded, this, [this, body, response] {
        Q_UNUSED(response)
        fileListSucceeded(body);
    });
    connect(m_filesNetJob.get(), &NetJob::failed, this, &SolderPackInstallTask::downloadFailed);
    connect(m_filesNetJob.get(), &NetJob::aborted, this, &SolderPackInstallTask::downloadAborted);
    // Abortability and every connection are in place before the start, so an end that comes early
    // is still handled.
    setAbortable(true);
    m_filesNetJob->start();
}

void SolderPackInstallTask::fileListSucceeded(QByteArray* response)
{
    // Parsing and checking the answer cannot be interrupted, so aborting is off until the second
    // job is ready.
    setAbortable(false);
    setStatus(tr("Downloading modpack"));

    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(*response, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qWarning() << "Error while parsing JSON response from Solder at" << parseError.offset << "reason:" << parseError.errorString();
        qWarning() << *response;
        m_filesNetJob.reset();
        emitFailed(tr("Could not understand pack manifest:\n") + parseError.errorString());
        return;
    }

    TechnicSolder::PackBuild build;
    try {
        TechnicSolder::loadPackBuild(build, Json::requireObject(document, QStringLiteral("Document")));
    } catch (const Json::JsonException& e) {
        // The job is dropped before the failure is reported, on this path as on the others, so
        // that abort() finds no finished job to forward to.
        m_filesNetJob.reset();
        emitFailed(tr("Could not understand pack manifest:\n") + e.cause());
        return;
    }
    // Every archive is checked before the first request: a bad address or digest fails the whole build.
    static const QRegularExpression md5Hex(QStringLiteral("^[0-9a-fA-F]{32}$"));
    for (const TechnicSolder::PackBuildMod& mod : build.mods) {
        if (!Net::isWebAddress(QUrl(mod.url, QUrl::TolerantMode))) {
            m_filesNetJob.reset();
            emitFailed(tr("Could not understand pack manifest:\n%1 is not a web address").arg(mod.url));
            return;
        }
        // An empty digest passes and simply adds no checksum validator below, whereas a digest
        // that is given has to look like MD5 in hexadecimal.
        if (!mod.md5.isEmpty() && !md5Hex.match(mod.md5).hasMatch()) {
            m_filesNetJob.reset();
            emitFailed(tr("Could not understand pack manifest:\nthe MD5 digest of %1 is not valid: %2").arg(mod.name, mod.md5));
            return;
        }
    }

    // The build's own Minecraft version wins over the one given to the constructor, which remains
    // as the fallback for an empty string.
    if (!build.minecraft.isEmpty())
        m_minecraftVersion = build.minecraft;

    m_filesNetJob = makeShared<NetJob>(tr("Downloading modpack"), m_network);
    int i = 0;
    for (const TechnicSolder::PackBuildMod& mod : build.mods) {
        // The file name is the archive's index, so three mods land in 0, 1 and 2 whatever their
        // names or addresses are. The worker rebuilds the same names from m_modCount, so both
        // places must keep the same numbering.
        const QString path = FS::PathCombine(m_outputDir.path(), QString::number(i));
        auto download = Net::Download::makeFile(QUrl(mod.url, QUrl::TolerantMode), path, Net::Resend::Safe);
        if (!mod.md5.isEmpty())
            download->addValidator(new Net::ChecksumValidator(QCryptographicHash::Md5, mod.md5));
        m_filesNetJob->addNetAction(download);
        ++i;
    }
    m_modCount = build.mods.size();

    connect(m_filesNetJob.get(), &NetJob::succeeded, this, &SolderPackInstallTask::downloadSucceeded);
    connect(m_filesNetJob.get(), &NetJob::progress, this, &SolderPackInstallTask::downloadProgressChanged);
    connect(m_filesNetJob.get(), &NetJob::stepProgress, this, &SolderPackInstallTask::propagateStepProgress);
    connect(m_filesNetJob.get(), &NetJob::failed, this, &SolderPackInstallTask::downloadFailed);
    connect(m_filesNetJob.get(), &NetJob::aborted, this, &SolderPackInstallTask::downloadAborted);
    setAbortable(true);
    m_filesNetJob->start();
}

void SolderPackInstallTask::downloadSucceeded()
{
    setStatus(tr("Extracting modpack"));
    // With the job gone, abort() reaches its m_extracting branch. Abortability is still on from
    // the download.
    m_filesNetJob.reset();

    const QString target = FS::PathCombine(m_stagingPath, QStringLiteral("minecraft"));
    const QString archives = m_outputDir.path();
    const int count = m_modCount;
    m_extracting = true;
    // The lambda captures copies and the shared flag but not the task itself, so no member is read
    // from the pool thread. A count of 0 creates the target folder and succeeds.
    m_extractFuture = QtConcurrent::run(QThreadPool::globalInstance(), [target, archives, count, cancelled = m_cancelled] {
        if (!FS::ensureFolderPathExists(target))
            return false;
        const auto isCancelled = [cancelled] { return cancelled->load(); };
        for (int i = 0; i < count; ++i) {
            if (isCancelled() || !ZVTZip::extractDir(FS::PathCombine(archives, QString::number(i)), target, isCancelled))
                return false;
        }
        return true;
    });
    connect(&m_extractFutureWatcher, &QFutureWatcherBase::finished, this, &SolderPackInstallTask::extractFinished, Qt::UniqueConnection);
    connect(&m_extractFutureWatcher, &QFutureWatcherBase::canceled, this, &SolderPackInstallTask::extractAborted, Qt::UniqueConnection);
    // The future is set after the signals are connected, because a worker that is already done
    // would otherwise finish unnoticed.
    m_extractFutureWatcher.setFuture(m_extractFuture);
}

void SolderPackInstallTask::downloadFailed(QString reason)
{
    setAbortable(false);
    m_filesNetJob.reset();
    emitFailed(reason);
}

// The download fills only half of the bar: 300 of 600 is shown as 150 of 600, and a complete
// download as 300 of 600.
void SolderPackInstallTask::downloadProgressChanged(qint64 current, qint64 total)
{
    setProgress(current / 2, total);
}

void SolderPackInstallTask::downloadAborted()
{
    setAbortable(false);
    m_filesNetJob.reset();
    emitAborted();
}

void SolderPackInstallTask::extractFinished()
{
    m_extracting = false;
    setAbortable(false);
    // A cancelled future has no result to read, and extractAborted already answers its canceled
    // signal; going on would end the task twice.
    if (m_extractFuture.isCanceled())
        return;
    // Tested before the result, since a worker stopped by the flag returns false and would be
    // reported as a failed extraction. An abort that arrives after the last archive also counts,
    // even though the worker returned true.
    if (m_cancelled->load()) {
        emitAborted();
        return;
    }
    if (!m_extractFuture.result()) {
        emitFailed(tr("Failed to extract modpack"));
        return;
    }
    fixPackPermissions(m_stagingPath, [this](const QString& warning) { logWarning(warning); });

    shared_qobject_ptr<TechnicPackProcessor> processor(new TechnicPackProcessor);
    connect(processor.get(), &TechnicPackProcessor::succeeded, this, &SolderPackInstallTask::emitSucceeded);
    connect(processor.get(), &TechnicPackProcessor::failed, this, &SolderPackInstallTask::emitFailed);
    processor->run(m_globalSettings, name(), m_instIcon, m_stagingPath, m_minecraftVersion);
}

// Reached when the future itself is cancelled. An abort() by the user raises m_cancelled instead
// and ends in extractFinished.
void SolderPackInstallTask::extractAborted()
{
    emitFailed(tr("Instance import has been aborted."));
}

}  // namespace Technic
