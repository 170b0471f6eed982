#include "BundledModStep.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "ApplicationServices.h"
#include "FileSystem.h"
#include "LaunchTask.h"
#include "MinecraftInstance.h"
#include "profile/Component.h"
#include "profile/PackProfile.h"
#include "settings/SettingsObject.h"

BundledModStep::BundledModStep(LaunchTask* parent, MinecraftInstance* instance, const QString& settingKey, const QString& bundleName)
    : LaunchStep(parent), m_instance(instance), m_settingKey(settingKey), m_bundleName(bundleName)
{
}

QStringList BundledModStep::bundledFiles(const QString& gameVersion, const QString& loaderUid) const
{
    Q_UNUSED(gameVersion)
    Q_UNUSED(loaderUid)
    return {};
}

void BundledModStep::executeTask()
{
    Tarvel::ApplicationServices* services = Tarvel::services();
    const auto global = services ? services->settings() : nullptr;
    const QVariant wanted = global ? global->get(m_settingKey) : QVariant();
    if (!m_instance || (wanted.isValid() && !wanted.toBool())) {
        emitSucceeded();
        return;
    }

    PackProfile* components = m_instance->packProfile();
    const QString gameVersion = components->getComponentVersion(QStringLiteral("net.minecraft"));
    QString loaderUid;
    QString loaderName;
    for (auto it = Component::KNOWN_MODLOADERS.cbegin(); it != Component::KNOWN_MODLOADERS.cend(); ++it) {
        const ComponentPtr loader = components->getComponent(it.key());
        if (loader && loader->isEnabled()) {
            loaderUid = it.key();
            loaderName = loader->getName();
            break;
        }
    }

    const QStringList files = bundledFiles(gameVersion, loaderUid);
    if (files.isEmpty()) {
        const QString version = gameVersion.isEmpty() ? tr("an unknown version") : gameVersion;
        Q_EMIT logLine(loaderUid.isEmpty() ? tr("%1: nothing is bundled for Minecraft %2 without a mod loader.").arg(m_bundleName, version)
                                           : tr("%1: nothing is bundled for Minecraft %2 with %3.").arg(m_bundleName, version, loaderName),
                       MessageLevel::Launcher);
        emitSucceeded();
        return;
    }

    const QDir mods(m_instance->modsRoot());
    if (!FS::ensureFolderPathExists(mods.absolutePath())) {
        emitFailed(tr("Could not create the mods folder \"%1\".").arg(mods.absolutePath()));
        return;
    }
    for (const QString& source : files) {
        const QString target = mods.filePath(QFileInfo(source).fileName());
        if (QFileInfo::exists(target))
            continue;
        // Copied beside the target first, so that the game never sees half a file.
        const QString partial = target + QStringLiteral(".part");
        QFile::remove(partial);
        if (!QFile::copy(source, partial) || !QFile::rename(partial, target)) {
            QFile::remove(partial);
            emitFailed(tr("Could not add %1 to the mods folder: \"%2\" could not be copied.").arg(m_bundleName, source));
            return;
        }
        Q_EMIT logLine(tr("%1: added %2 to the mods folder.").arg(m_bundleName, QFileInfo(target).fileName()), MessageLevel::Launcher);
    }
    emitSucceeded();
}
