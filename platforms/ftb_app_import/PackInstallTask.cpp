#include "PackInstallTask.h"

#include <QtConcurrent>

#include "FileSystem.h"
#include "FileSystemCopy.h"
#include "MinecraftInstance.h"
#include "profile/PackProfile.h"
#include "settings/INISettingsObject.h"

namespace FTBImportAPP {

PackInstallTask::~PackInstallTask()
{
    // The copy writes into the staging folder, which goes away with the task's end.
    m_copyWatcher.disconnect(this);
    m_copyFuture.waitForFinished();
}

void PackInstallTask::executeTask()
{
    setStatus(tr("Copying files..."));
    setAbortable(false);
    setProgress(1, 2);

    const QString source = m_pack.path;
    const QString destination = FS::PathCombine(m_stagingPath, QStringLiteral("minecraft"));
    m_copyFuture = QtConcurrent::run(QThreadPool::globalInstance(), [source, destination] {
        FS::copy folderCopy(source, destination);
        return folderCopy();
    });
    connect(&m_copyWatcher, &QFutureWatcher<bool>::finished, this, &PackInstallTask::copySettings);
    connect(&m_copyWatcher, &QFutureWatcher<bool>::canceled, this, &PackInstallTask::emitAborted);
    m_copyWatcher.setFuture(m_copyFuture);
}

void PackInstallTask::copySettings()
{
    if (m_copyFuture.isCanceled())
        return;
    if (!m_copyFuture.result()) {
        emitFailed(tr("Instance folder copy failed."));
        return;
    }
    setStatus(tr("Copying settings..."));
    setProgress(2, 2);

    auto instanceSettings = std::make_shared<INISettingsObject>(FS::PathCombine(m_stagingPath, QStringLiteral("instance.cfg")));
    {
        MinecraftInstance instance(m_globalSettings, instanceSettings, m_stagingPath);
        // Through settings(), which registers the instance's own keys first.
        const auto settings = instance.settings();
        instanceSettings->suspendSave();
        settings->set(QStringLiteral("InstanceType"), QStringLiteral("OneSix"));
        settings->set(QStringLiteral("totalTimePlayed"), m_pack.totalPlayTime / 1000);
        if (m_pack.jvmArgs.isValid() && !m_pack.jvmArgs.toString().isEmpty()) {
            settings->set(QStringLiteral("OverrideJavaArgs"), true);
            settings->set(QStringLiteral("JvmArgs"), m_pack.jvmArgs.toString());
        }

        PackProfile* components = instance.packProfile();
        components->markAsNew();
        components->setComponentVersion(QStringLiteral("net.minecraft"), m_pack.mcVersion, true);
        if (m_pack.loaderType) {
            QString uid;
            switch (*m_pack.loaderType) {
                case ModPlatform::ModLoaderType::NeoForge:
                    uid = QStringLiteral("net.neoforged");
                    break;
                case ModPlatform::ModLoaderType::Forge:
                    uid = QStringLiteral("net.minecraftforge");
                    break;
                case ModPlatform::ModLoaderType::Fabric:
                    uid = QStringLiteral("net.fabricmc.fabric-loader");
                    break;
                case ModPlatform::ModLoaderType::Quilt:
                    uid = QStringLiteral("org.quiltmc.quilt-loader");
                    break;
                default:
                    break;
            }
            if (!uid.isEmpty())
                components->setComponentVersion(uid, m_pack.loaderVersion, true);
        }
        components->saveNow();

        instance.setName(name());
        if (m_instIcon == QLatin1String("default"))
            m_instIcon = QStringLiteral("ftb_logo");
        instance.setIconKey(m_instIcon);
        instanceSettings->resumeSave();
    }
    emitSucceeded();
}

}  // namespace FTBImportAPP
