/*
 * Builds the map of resources for one content folder, keyed by file name, in up to three passes
 * over a shared result. The index pass adds an entry per usable metadata file and marks it as not
 * installed. The folder pass then marks those whose file it finds, or adds entries without
 * metadata. The last pass deletes the records of entries still unmarked, so it has to come after
 * the other two. At the end the objects move to the thread the task was made in.
 */
#include "content/ResourceFolderLoadTask.h"

#include <QDebug>

#include "FileSystem.h"
#include "FileSystemCopy.h"
#include "SavePathRegistry.h"
#include "content/modplatform/Packwiz.h"

namespace {

const QLatin1String s_disabledSuffix(".disabled");

// Metadata names its file; only a plain name in the content folder may be paired with it,
// since a record without its file is deleted as an orphan.
bool isPlainFileName(const QString& name)
{
    // Both separators are refused on every platform, so neither "../a.jar" nor "sub\a.jar" gets
    // through.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\'));
}

bool isBeingWritten(const QString& path)
{
    // Without an installed registry no path counts as being written.
    const auto* registry = SavePathRegistry::installed();
    return registry && registry->isQSavePathInProgress(path);
}

}  // namespace

// The thread is noted at construction; executeTask compares it with the current one to tell
// whether the task was moved to a worker.
ResourceFolderLoadTask::ResourceFolderLoadTask(const QDir& resource_dir,
                                               const QDir& index_dir,
                                               bool is_indexed,
                                               bool clean_orphan,
                                               CreateFunction create_function)
    : Task(false),
      m_resource_dir(resource_dir),
      m_index_dir(index_dir),
      m_is_indexed(is_indexed),
      m_clean_orphan(clean_orphan),
      m_create_func(std::move(create_function)),
      m_result(std::make_shared<Result>()),
      m_thread_to_spawn_into(thread())
{
}

bool ResourceFolderLoadTask::abort()
{
    // Sets a flag and does not wait. The passes do not look at it, so a run that has begun them
    // completes them and then ends without the success signal.
    m_aborted.exchange(true);
    return true;
}

void ResourceFolderLoadTask::executeTask()
{
    // On a thread of its own, the task ends that thread's event loop when it finishes.
    if (thread() != m_thread_to_spawn_into)
        connect(this, &Task::finished, thread(), &QThread::quit);

    // Aborted before it ran: the model that made it may be gone, so it is never called.
    if (!m_aborted) {
        if (m_is_indexed)
            readIndex();
        readFolder();
        if (m_clean_orphan)
            cleanOrphans();
    }

    // An object can be moved only from the thread it lives in, so this happens here, before the
    // end of the task is signalled.
    for (const auto& resource : std::as_const(m_result->resources))
        resource->moveToThread(m_thread_to_spawn_into);
    // Released through deleteLater, which needs the event loop of the thread they live in.
    for (const auto& resource : std::as_const(m_dropped))
        resource->moveToThread(m_thread_to_spawn_into);
    m_dropped.clear();

    if (m_aborted)
        Q_EMIT finished();
    else
        emitSucceeded();
}

void ResourceFolderLoadTask::readIndex()
{
    // QDir caches its listing; without the refresh, files added since would be missed.
    m_index_dir.refresh();
    const QStringList files = m_index_dir.entryList(QDir::Files);
    for (const QString& file : files) {
        if (!file.endsWith(QLatin1String(".pw.toml")))
            continue;
        Packwiz::V1::Mod metadata = Packwiz::V1::getIndexForMod(m_index_dir, file);
        if (!metadata.isValid())
            continue;
        if (!isPlainFileName(metadata.filename)) {
            qWarning() << "Ignoring the metadata file" << file << "naming" << metadata.filename << "outside its folder";
            continue;
        }
        // The file need not exist yet. The resource takes its id from the name alone, and the
        // folder pass looks it up by that id.
        Resource::Ptr resource(m_create_func(QFileInfo(m_resource_dir.filePath(metadata.filename))));
        resource->setMetadata(metadata);
        resource->setStatus(ResourceStatus::NOT_INSTALLED);
        // When two records name the same file, the later in the listing wins. The earlier is held
        // in m_dropped, so that its last reference does not go on this thread.
        if (auto earlier = m_result->resources.value(resource->internal_id()))
            m_dropped.append(earlier);
        m_result->resources.insert(resource->internal_id(), resource);
    }
}

void ResourceFolderLoadTask::readFolder()
{
    // Shader packs keep their metadata files beside them; those are no resources.
    const bool sharesIndex = QFileInfo(m_resource_dir.absolutePath()) == QFileInfo(m_index_dir.absolutePath());
    m_resource_dir.refresh();
    const QFileInfoList entries = m_resource_dir.entryInfoList();
    for (QFileInfo entry : entries) {
        QString path = entry.absoluteFilePath();
        if (isBeingWritten(path))
            continue;
        if (sharesIndex && entry.isFile() && entry.fileName().endsWith(QLatin1String(".pw.toml")))
            continue;

        const QString unique = FS::getUniqueResourceName(path);
        if (unique != path) {
            FS::move(path, unique);
            path = unique;
            // Read again after the move, so that the resource gets its id and name from the new
            // path.
            entry = QFileInfo(path);
        }

        Resource* created = m_create_func(entry);
        const QString id = created->internal_id();
        if (created->enabled()) {
            // The index pass already made an entry for this file and it carries the metadata, so
            // that one is kept. The new object is in no shared pointer yet, hence the plain
            // delete.
            if (auto known = m_result->resources.value(id)) {
                known->setStatus(ResourceStatus::INSTALLED);
                delete created;
                continue;
            }
            created->setStatus(ResourceStatus::NO_METADATA);
            m_result->resources.insert(id, Resource::Ptr(created));
            continue;
        }

        Resource::Ptr resource(created);
        if (auto earlier = m_result->resources.value(id))
            m_dropped.append(earlier);

        // A record usually names the enabled file, so "a.jar.disabled" is looked up as "a.jar".
        const QString stripped = id.chopped(s_disabledSuffix.size());
        if (auto twin = m_result->resources.value(stripped)) {
            m_result->resources.insert(id, resource);
            // With metadata, the twin's record passes to the disabled file as a copy and the twin
            // leaves the map. A twin without metadata is a file of its own, so both stay.
            if (auto metadata = twin->metadata()) {
                resource->setMetadata(*metadata);
                resource->setStatus(ResourceStatus::INSTALLED);
                m_dropped.append(twin);
                m_result->resources.remove(stripped);
            }
            continue;
        }
        resource->setStatus(ResourceStatus::NO_METADATA);
        m_result->resources.insert(id, resource);
    }
}

void ResourceFolderLoadTask::cleanOrphans()
{
    for (auto it = m_result->resources.begin(); it != m_result->resources.end();) {
        Resource::Ptr resource = it.value();
        // Still not installed after the folder pass means that the listing showed no file for the
        // record.
        if (resource->status() != ResourceStatus::NOT_INSTALLED) {
            ++it;
            continue;
        }
        // For a link whose target is gone, exists() answers false, so isSymLink is asked as well
        // and the record of such a link is kept.
        const QString path = resource->fileinfo().absoluteFilePath();
        // A file still being written, or one the listing leaves out (hidden, unreadable), is
        // there: its record is no orphan, and the file is never deleted here.
        if (isBeingWritten(path + QLatin1Char('.')) || isBeingWritten(path) || QFileInfo(path).exists() || QFileInfo(path).isSymLink()) {
            ++it;
            continue;
        }
        // Logged before the metadata goes, because the display name comes from it.
        qDebug() << QStringLiteral("Destroying metadata for '%1' on purpose").arg(resource->name());
        resource->destroyMetadata(m_index_dir);
        m_dropped.append(resource);
        // Erasing invalidates the iterator, so the loop goes on from the one returned.
        it = m_result->resources.erase(it);
    }
}
