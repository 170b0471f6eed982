#include "AutoInstallJavaTask.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

#include "ApplicationServices.h"
#include "ArchiveDownloadTask.h"
#include "FileSystem.h"
#include "Index.h"
#include "JavaInstall.h"
#include "JavaInstallList.h"
#include "JavaUtils.h"
#include "ManifestDownloadTask.h"
#include "SysInfo.h"
#include "settings/SettingsObject.h"

namespace {

const QString kJavaUid = QStringLiteral("net.minecraft.java");

QVariant globalSetting(const QString& key)
{
    const auto* services = Tarvel::services();
    return services && services->settings() ? services->settings()->get(key) : QVariant();
}

QString javaFolder()
{
    const auto* services = Tarvel::services();
    return QDir(services ? services->javaPath() : QStringLiteral("java")).absolutePath();
}

}  // namespace

AutoInstallJavaTask::AutoInstallJavaTask(std::shared_ptr<SettingsObject> instanceSettings,
                                         QList<int> compatibleJavaMajors,
                                         QString compatibleJavaName)
    : m_instanceSettings(std::move(instanceSettings)),
      m_compatibleMajors(std::move(compatibleJavaMajors)),
      m_compatibleJavaName(std::move(compatibleJavaName)),
      m_supportedArch(SysInfo::getSupportedJavaArchitecture())
{
}

bool AutoInstallJavaTask::canAbort() const
{
    return m_currentTask && m_currentTask->canAbort();
}

bool AutoInstallJavaTask::abort()
{
    if (!canAbort())
        return false;
    m_aborting = true;
    const bool aborted = m_currentTask->abort();
    m_aborting = false;
    emitAborted();
    return aborted;
}

void AutoInstallJavaTask::follow(const Task::Ptr& task)
{
    connect(task.get(), &Task::progress, this, &Task::setProgress);
    connect(task.get(), &Task::stepProgress, this, &AutoInstallJavaTask::propagateStepProgress);
    connect(task.get(), &Task::status, this, &Task::setStatus);
    connect(task.get(), &Task::details, this, &Task::setDetails);
}

QString AutoInstallJavaTask::runtimeExecutable() const
{
    return QDir(javaFolder()).absoluteFilePath(FS::PathCombine(m_compatibleJavaName, QStringLiteral("bin"), JavaUtils::javaExecutable));
}

bool AutoInstallJavaTask::previousChoiceFits() const
{
    // The user's own choice stands as it is. One made here was right for the game version of its
    // time: a game version that needs another Java major makes it stale.
    if (!m_instanceSettings->get(QStringLiteral("AutomaticJava")).toBool() || m_compatibleMajors.isEmpty())
        return true;
    const JavaVersion version(m_instanceSettings->get(QStringLiteral("JavaVersion")).toString());
    return !version.isParseable() || m_compatibleMajors.contains(version.major());
}

void AutoInstallJavaTask::executeTask()
{
    if (globalSetting(QStringLiteral("ManageJavaAutomatically")).toBool()) {
        setStatus(tr("Preparing everything…"));
        Q_EMIT logLine(tr("Tarvel is getting the right Java ready for this instance…"), MessageLevel::Launcher);
    }
    if (!globalSetting(QStringLiteral("AutomaticJavaSwitch")).toBool()) {
        emitSucceeded();
        return;
    }

    const QString configured = m_instanceSettings->get(QStringLiteral("JavaPath")).toString();
    if (m_instanceSettings->get(QStringLiteral("OverrideJavaLocation")).toBool() && !configured.isEmpty() &&
        QFileInfo(configured).isFile()) {
        if (previousChoiceFits()) {
            emitSucceeded();
            return;
        }
        Q_EMIT logLine(tr("The Java chosen automatically before does not suit this game version. Choosing again."), MessageLevel::Launcher);
    }

    if (!globalSetting(QStringLiteral("AutomaticJavaDownload")).toBool()) {
        auto* list = Tarvel::services() ? Tarvel::services()->javalist() : nullptr;
        if (!list) {
            Q_EMIT logLine(tr("No compatible Java version was found. Using the default one."), MessageLevel::Warning);
            emitSucceeded();
            return;
        }
        m_currentTask = list->getLoadTask();
        follow(m_currentTask);
        if (m_currentTask->isFinished()) {
            chooseInstalledJava();
            return;
        }
        connect(m_currentTask.get(), &Task::finished, this, &AutoInstallJavaTask::chooseInstalledJava);
        Q_EMIT progressReportingRequest();
        return;
    }

    if (m_supportedArch.isEmpty()) {
        Q_EMIT logLine(tr("Your system (%1-%2) is not compatible with automatic Java installation. Using the default Java path.")
                           .arg(QStringLiteral("linux"), QSysInfo::currentCpuArchitecture()),
                       MessageLevel::Warning);
        emitSucceeded();
        return;
    }
    if (m_compatibleJavaName.isEmpty()) {
        Q_EMIT logLine(tr("Your meta information is out of date or doesn't have the information necessary to determine what installation "
                          "of Java should be used. Using the default Java path."),
                       MessageLevel::Warning);
        emitSucceeded();
        return;
    }
    if (!JavaUtils::isPlainFolderName(m_compatibleJavaName)) {
        Q_EMIT logLine(tr("The Java runtime name \"%1\" of the meta information is not a plain folder name. Using the default Java path.")
                           .arg(m_compatibleJavaName),
                       MessageLevel::Warning);
        emitSucceeded();
        return;
    }
    if (QFileInfo(runtimeExecutable()).isFile()) {
        setJavaPathFromPartial();
        return;
    }

    auto* index = Tarvel::services() ? Tarvel::services()->metadataIndex() : nullptr;
    if (!index) {
        emitFailed(tr("The meta information is not available."));
        return;
    }
    m_currentTask = index->get(kJavaUid)->getLoadTask(false);
    connect(m_currentTask.get(), &Task::succeeded, this, &AutoInstallJavaTask::tryNextMajorJava);
    connect(m_currentTask.get(), &Task::failed, this, &AutoInstallJavaTask::emitFailed);
    follow(m_currentTask);
    if (!m_currentTask->isRunning())
        m_currentTask->start();
    Q_EMIT progressReportingRequest();
}

void AutoInstallJavaTask::chooseInstalledJava()
{
    if (!isRunning())
        return;
    auto* list = Tarvel::services() ? Tarvel::services()->javalist() : nullptr;
    for (int row = 0; list && row < list->count(); ++row) {
        const auto install = std::dynamic_pointer_cast<JavaInstall>(list->at(row));
        if (!install || !m_compatibleMajors.contains(install->version.major()))
            continue;
        if (!install->is64Bit)
            Q_EMIT logLine(tr("The automatic Java mechanism detected a 32-bit installation of Java."), MessageLevel::Launcher);
        setJavaPath(install->path);
        return;
    }
    Q_EMIT logLine(tr("No compatible Java version was found. Using the default one."), MessageLevel::Warning);
    emitSucceeded();
}

void AutoInstallJavaTask::tryNextMajorJava()
{
    if (!isRunning())
        return;
    if (m_majorJavaVersionIndex >= m_compatibleMajors.size()) {
        Q_EMIT logLine(tr("No versions of Java were found for your operating system: %1-%2")
                           .arg(QStringLiteral("linux"), QSysInfo::currentCpuArchitecture()),
                       MessageLevel::Warning);
        Q_EMIT logLine(tr("No compatible version of Java was found. Using the default one."), MessageLevel::Warning);
        emitSucceeded();
        return;
    }
    const int major = m_compatibleMajors.at(m_majorJavaVersionIndex++);
    auto* index = Tarvel::services()->metadataIndex();
    const Meta::Version::Ptr version = index->get(kJavaUid)->getVersion(QStringLiteral("java%1").arg(major));
    if (version->isFullyLoaded()) {
        downloadJava(version, m_compatibleJavaName);
        return;
    }
    m_currentTask = index->loadVersion(kJavaUid, version->descriptor(), Net::Mode::Online);
    connect(m_currentTask.get(), &Task::succeeded, this, [this, version] { downloadJava(version, m_compatibleJavaName); });
    connect(m_currentTask.get(), &Task::failed, this, &AutoInstallJavaTask::tryNextMajorJava);
    // The version's load is shared with whoever else loads it, and they may abort it.
    connect(m_currentTask.get(), &Task::aborted, this, [this] {
        if (!m_aborting)
            tryNextMajorJava();
    });
    follow(m_currentTask);
    if (!m_currentTask->isRunning())
        m_currentTask->start();
}

void AutoInstallJavaTask::downloadJava(const Meta::Version::Ptr& version, const QString& javaName)
{
    if (!isRunning())
        return;
    Java::Metadata::Ptr chosen;
    if (version->data()) {
        for (const Java::Metadata::Ptr& runtime : version->data()->runtimes) {
            if (runtime && runtime->runtimeOS == m_supportedArch && runtime->m_name == javaName &&
                JavaUtils::isPlainFolderName(runtime->m_name)) {
                chosen = runtime;
                break;
            }
        }
    }
    if (!chosen) {
        tryNextMajorJava();
        return;
    }

    const QString target = QDir(javaFolder()).absoluteFilePath(chosen->m_name);
    Task::Ptr download;
    switch (chosen->downloadType) {
        case Java::DownloadType::Manifest:
            download = makeShared<Java::ManifestDownloadTask>(chosen->url, target, chosen->checksumType, chosen->checksumHash);
            break;
        case Java::DownloadType::Archive:
            download = makeShared<Java::ArchiveDownloadTask>(chosen->url, target, chosen->checksumType, chosen->checksumHash);
            break;
        case Java::DownloadType::Unknown:
            FS::deletePath(target);
            emitFailed(tr("Could not determine Java download type!"));
            return;
    }

    m_currentTask = download;
    connect(download.get(), &Task::failed, this, [this, target](const QString& reason) {
        FS::deletePath(target);
        emitFailed(reason);
    });
    connect(download.get(), &Task::aborted, this, [target] { FS::deletePath(target); });
    connect(download.get(), &Task::succeeded, this, &AutoInstallJavaTask::setJavaPathFromPartial);
    follow(download);
    download->start();
}

void AutoInstallJavaTask::setJavaPathFromPartial()
{
    if (!isRunning())
        return;
    const QString path = runtimeExecutable();
    if (QFileInfo(path).isFile()) {
        setJavaPath(path);
        return;
    }
    Q_EMIT logLine(tr("No compatible Java version was found (the binary file does not exist). Using the default one."),
                   MessageLevel::Warning);
    emitSucceeded();
}

void AutoInstallJavaTask::setJavaPath(const QString& path)
{
    m_instanceSettings->set(QStringLiteral("OverrideJavaLocation"), true);
    m_instanceSettings->set(QStringLiteral("JavaPath"), path);
    m_instanceSettings->set(QStringLiteral("AutomaticJava"), true);
    Q_EMIT logLine(tr("Compatible Java found at: %1.").arg(path), MessageLevel::Launcher);
    emitSucceeded();
}
