#include "EnsureAuthlibInjector.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include "ApplicationServices.h"
#include "Download.h"
#include "FileSystem.h"
#include "Hashing.h"
#include "HttpMetaCache.h"
#include "LaunchTask.h"
#include "MinecraftInstance.h"

namespace {

QString agentFolder()
{
    Tarvel::ApplicationServices* services = Tarvel::services();
    if (services) {
        if (const auto cache = services->metacache()) {
            const QString folder = cache->getBasePath(QStringLiteral("authlib_injector"));
            if (!folder.isEmpty())
                return folder;
        }
    }
    // The data folder is the working folder; this is where the cache base lies in it.
    return QDir::current().absoluteFilePath(QStringLiteral("cache/authlib-injector"));
}

}  // namespace

EnsureAuthlibInjector::EnsureAuthlibInjector(LaunchTask* parent, AuthSessionPtr session)
    : LaunchStep(parent), m_instance(dynamic_cast<MinecraftInstance*>(instance())), m_session(std::move(session))
{
}

void EnsureAuthlibInjector::executeTask()
{
    if (!m_instance) {
        emitFailed(tr("The instance of this launch is gone."));
        return;
    }
    // A launch that fails below must not start the game with the agent of an earlier launch.
    m_instance->setAuthlibInjector(QString(), QString());
    const bool customServer = m_session && m_session->launchMode != AuthSession::Offline && m_session->usesCustomAuthServer;
    if (!customServer) {
        emitSucceeded();
        return;
    }
    if (m_session->authServerUrl.trimmed().isEmpty()) {
        // Without the agent the game would hand the custom server's token to the vendor's servers.
        emitFailed(tr("The account uses a custom authentication server, but its address is unknown. Sign the account in again."));
        return;
    }

    Tarvel::ApplicationServices* services = Tarvel::services();
    m_expectedSha256 = services ? services->authlibInjectorSha256().trimmed().toLower() : QString();
    static const QRegularExpression sha256Hex(QStringLiteral("^[0-9a-f]{64}$"));
    if (!sha256Hex.match(m_expectedSha256).hasMatch()) {
        emitFailed(
            tr("Accounts of custom authentication servers need the authentication agent (authlib-injector), but this build of the "
               "launcher names no checksum to verify it with, so it is not used. Launch with another account or offline."));
        return;
    }

    const QString folder = agentFolder();
    m_jarPath = QDir(folder).filePath(QString::fromLatin1(kJarName));
    m_downloadPath = m_jarPath + QStringLiteral(".download");
    if (isVerified(m_jarPath)) {
        useAgent();
        return;
    }
    if (QFileInfo::exists(m_jarPath)) {
        Q_EMIT logLine(tr("The authentication agent on disk does not match its checksum; downloading it again."), MessageLevel::Warning);
        FS::deletePath(m_jarPath);
    }

    const QUrl url(services->authlibInjectorUrl());
    if (!url.isValid() || url.isRelative()) {
        emitFailed(tr("This build of the launcher names no valid download address for the authentication agent (authlib-injector)."));
        return;
    }
    if (!FS::ensureFolderPathExists(folder)) {
        emitFailed(tr("Could not create the folder \"%1\" for the authentication agent.").arg(folder));
        return;
    }

    Q_EMIT logLine(tr("Downloading the authentication agent from %1").arg(url.toString()), MessageLevel::Launcher);
    m_job = makeShared<NetJob>(tr("Authentication agent download"), services->network(), 1);
    m_job->addNetAction(Net::Download::makeFile(url, m_downloadPath, Net::Resend::Safe));
    connect(m_job.get(), &Task::finished, this, &EnsureAuthlibInjector::onDownloadFinished);
    propagateFromOther(m_job.get());
    m_job->start();
}

void EnsureAuthlibInjector::onDownloadFinished()
{
    if (!isRunning())
        return;
    const Task::State state = m_job->getState();
    if (state != Task::State::Succeeded) {
        FS::deletePath(m_downloadPath);
        if (state == Task::State::AbortedByUser && m_abortRequested)
            emitAborted();
        else
            emitFailed(tr("Could not download the authentication agent: %1").arg(m_job->failReason()));
        return;
    }
    if (!isVerified(m_downloadPath)) {
        // Downloaded code that is not what the build expects is never run, nor kept.
        FS::deletePath(m_downloadPath);
        emitFailed(
            tr("The downloaded authentication agent does not match its expected checksum and was deleted. "
               "The download may be damaged or tampered with."));
        return;
    }
    if (!QFile::rename(m_downloadPath, m_jarPath)) {
        FS::deletePath(m_downloadPath);
        emitFailed(tr("Could not store the authentication agent as \"%1\".").arg(m_jarPath));
        return;
    }
    useAgent();
}

bool EnsureAuthlibInjector::isVerified(const QString& path) const
{
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    return Hashing::hash(&file, Hashing::Algorithm::Sha256) == m_expectedSha256;
}

void EnsureAuthlibInjector::useAgent()
{
    m_instance->setAuthlibInjector(m_jarPath, m_session->authServerUrl, m_session->authServerMetadata);
    Q_EMIT logLine(tr("Using the authentication agent %1 with the server %2").arg(m_jarPath, m_session->authServerUrl),
                   MessageLevel::Launcher);
    emitSucceeded();
}

bool EnsureAuthlibInjector::canAbort() const
{
    return m_job && m_job->canAbort();
}

bool EnsureAuthlibInjector::abort()
{
    if (!isRunning() || !m_job || !m_job->canAbort())
        return false;
    m_abortRequested = true;
    return m_job->abort();
}
