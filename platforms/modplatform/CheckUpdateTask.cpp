/*
 * Holds what update checks share: the resources, game versions and loaders to check for, and
 * helpers that describe a resource or compare it with an offered version. The comparison tries
 * hashes first and falls back to file ids.
 */
#include "modplatform/CheckUpdateTask.h"

#include "content/Mod.h"
#include "content/Resource.h"
#include "content/modplatform/PackwizMod.h"

CheckUpdateTask::CheckUpdateTask(QList<Resource*>& resources,
                                 QList<Version>& gameVersions,
                                 QList<ModPlatform::ModLoaderType> loaders,
                                 ResourceFolderModel* folderModel)
    : Task(true), m_resources(resources), m_gameVersions(gameVersions), m_loaders(std::move(loaders)), m_folderModel(folderModel)
{
}

QString CheckUpdateTask::oldVersionText(const Resource& resource)
{
    // The version number is looked for first, so the status only matters when the metadata is
    // missing or has none.
    const auto meta = resource.metadata();
    if (meta && !meta->versionNumber.isEmpty())
        return meta->versionNumber;
    if (resource.status() == ResourceStatus::NOT_INSTALLED)
        return tr("Not installed");
    return tr("Unknown");
}

bool CheckUpdateTask::differsFromInstalled(const Packwiz::V1::Mod& installed,
                                           const QString& installedHash,
                                           const QString& installedHashFormat,
                                           const ModPlatform::IndexedVersion& version)
{
    // Hashes count only when both use the same format, as digests of different algorithms cannot
    // be compared. installedHash is tried before the one in the metadata, and case is ignored:
    // "AB12" equals "ab12".
    if (!version.hash.isEmpty()) {
        if (!installedHash.isEmpty() && version.hashFormat == installedHashFormat)
            return version.hash.compare(installedHash, Qt::CaseInsensitive) != 0;
        if (!installed.hash.isEmpty() && version.hashFormat == installed.hashFormat)
            return version.hash.compare(installed.hash, Qt::CaseInsensitive) != 0;
    }
    if (version.fileId.isValid() && installed.fileId.isValid())
        return !ModPlatform::sameId(version.fileId, installed.fileId);
    // Nothing to tell them apart by: offering the file again is the safe side.
    return true;
}

QString CheckUpdateTask::noVersionReason(const Resource& resource)
{
    // The loader is named as a possible cause for mods only; other resources get the shorter text.
    if (qobject_cast<const Mod*>(&resource))
        return tr("No valid version found for this resource. It's probably unavailable for the current game version / mod loader.");
    return tr("No valid version found for this resource. It's probably unavailable for the current game version.");
}
