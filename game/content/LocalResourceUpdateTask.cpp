/*
 * Builds a metadata record from a platform project and version and writes it to the index folder.
 * executeTask first searches the folder for a record of the same project, announces it through
 * hasOldResource and borrows its slug if the project has none. It then fills and checks the new
 * record, and a valid one reaches updateModIndex before success is reported.
 */
#include "content/LocalResourceUpdateTask.h"

#include <QDebug>
#include <algorithm>

#include "FileSystem.h"
#include "content/modplatform/Packwiz.h"
#include "modplatform/ModIndex.h"

// The project and version are copied into members, so a slug filled in later does not reach the
// caller's objects.
LocalResourceUpdateTask::LocalResourceUpdateTask(QDir index_dir, ModPlatform::IndexedPack& project, ModPlatform::IndexedVersion& version)
    : Task(true), m_index_dir(std::move(index_dir)), m_project(project), m_version(version)
{
    // Not running yet: the base only logs this; the writer makes the folder itself later.
    if (!FS::ensureFolderPathExists(m_index_dir.path()))
        emitFailed(QStringLiteral("Unable to create index directory at %1!").arg(m_index_dir.absolutePath()));
}

bool LocalResourceUpdateTask::abort()
{
    emitAborted();
    return true;
}

void LocalResourceUpdateTask::executeTask()
{
    setStatus(tr("Updating index for resource:\n%1").arg(m_project.name));

    Packwiz::V1::Mod older;
    const QStringList files = m_index_dir.entryList(QDir::Files, QDir::Unsorted);
    for (const QString& file : files) {
        Packwiz::V1::Mod record = Packwiz::V1::getIndexForMod(m_index_dir, file);
        if (ModPlatform::sameId(record.projectId, m_project.addonId)) {
            older = record;
            break;
        }
    }
    // Without a match older stays default-built, fails isValid and is not announced.
    if (older.isValid()) {
        Q_EMIT hasOldResource(older.name, older.filename);
        if (m_project.slug.isEmpty())
            m_project.slug = older.slug;
    }

    Packwiz::V1::Mod mod;
    mod.slug = m_project.slug;
    mod.name = m_project.name;
    mod.filename = m_version.fileName;
    // A Flame record leaves url unset and is marked by its mode; other providers store the
    // download address.
    if (m_project.provider == ModPlatform::ResourceProvider::Flame) {
        mod.mode = QStringLiteral("metadata:curseforge");
    } else {
        mod.mode = QStringLiteral("url");
        mod.url = QUrl(m_version.downloadUrl);
    }
    mod.hashFormat = m_version.hashFormat;
    mod.hash = m_version.hash;
    mod.provider = m_project.provider;
    mod.fileId = m_version.fileId;
    mod.projectId = m_project.addonId;
    // The version's side wins unless it is None: None with a Client project gives Client.
    mod.side = m_version.side == ModPlatform::Side::None ? m_project.side : m_version.side;
    mod.loaders = m_version.loaders;
    mod.mcVersions = m_version.gameVersions;
    mod.mcVersions.removeDuplicates();
    std::sort(mod.mcVersions.begin(), mod.mcVersions.end(), Packwiz::sortMCVersions);
    mod.releaseType = m_version.releaseType;
    mod.versionNumber = m_version.versionNumber.isNull() ? m_version.name : m_version.versionNumber;
    mod.dependencies = m_version.dependencies;

    // The check comes before the write, so a rejected record leaves the index as it was.
    if (!mod.isValid()) {
        qCritical() << "Tried to update an invalid resource!";
        emitFailed(tr("Invalid metadata"));
        return;
    }
    Packwiz::V1::updateModIndex(m_index_dir, mod);
    emitSucceeded();
}
