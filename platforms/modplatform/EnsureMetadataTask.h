#pragma once

#include <QDir>
#include <QHash>
#include <QJsonDocument>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

#include "Hasher.h"
#include "Task.h"
#include "modplatform/ModIndex.h"
#include "modplatform/ResourceAPI.h"

class Resource;

// Gives installed resources their metadata entry by finding their files on one platform by digest:
// the caller runs the hashing step first (hashingTask), then this task asks the platform which file
// has each digest and which project it belongs to, writes an entry for every resource found and
// reads it back. Every resource taking part is reported once, by metadataReady or metadataFailed,
// before the task ends; the task fails when a lookup failed, so that a resource left without an
// entry is never taken for one the platform does not know. The resources belong to the caller.
class EnsureMetadataTask : public Task {
    Q_OBJECT
public:
    using Ptr = shared_qobject_ptr<EnsureMetadataTask>;
    enum class RemoveFromList { Yes, No };

    EnsureMetadataTask(Resource* resource, QDir dir, ModPlatform::ResourceProvider prov = ModPlatform::ResourceProvider::Modrinth);
    EnsureMetadataTask(QList<Resource*>& resources, QDir dir, ModPlatform::ResourceProvider prov = ModPlatform::ResourceProvider::Modrinth);
    // Digests known beforehand (SHA-512 or SHA-1 for Modrinth, the fingerprint for CurseForge).
    EnsureMetadataTask(QHash<QString, Resource*>& resources,
                       QDir dir,
                       ModPlatform::ResourceProvider prov = ModPlatform::ResourceProvider::Modrinth);

    // Runs to its end before this task starts; null when there is nothing to hash.
    Task::Ptr hashingTask() const { return m_hashingTask; }

Q_SIGNALS:
    void metadataReady(Resource*);
    void metadataFailed(Resource*);

public Q_SLOTS:
    bool abort() override;

protected Q_SLOTS:
    void executeTask() override;

private:
    Hashing::Hasher::Ptr createNewHash(Resource* resource);
    void connectHasher(const Hashing::Hasher::Ptr& hasher, Resource* resource);
    void addResource(const QString& hash, Resource* resource);
    QString getExistingHash(Resource* resource) const;

    // Takes the resource off the waiting list as asked; true when it is yet to be reported.
    bool takeForReport(Resource* resource, QString key, RemoveFromList remove, const char* nullMessage);
    void emitReady(Resource* resource, QString key = {}, RemoveFromList remove = RemoveFromList::Yes);
    void emitFail(Resource* resource, QString key = {}, RemoveFromList remove = RemoveFromList::Yes);

    // Reads the answer once the request succeeds, while the task still runs; a failed request fails the lookup.
    Task::Ptr lookupJob(const ResourceAPI::JobAndBuffer& request, std::function<void(const QByteArray&)> read);
    // The answer's JSON once `unwrap` has taken out the part it reads; nothing when the answer is not
    // JSON or not of that shape, which fails the lookup.
    std::optional<QJsonDocument> readAnswer(const QByteArray& response,
                                            const char* what,
                                            const std::function<void(const QJsonDocument&)>& unwrap);
    void setParsingStatus(const Resource* resource);

    Task::Ptr modrinthVersionsTask();
    Task::Ptr flameVersionsTask();
    void readModrinthVersions(const QByteArray& response, const QStringList& keys);
    void readFlameVersions(const QByteArray& response);

    Task::Ptr projectsTask();
    void readModrinthProjects(const QByteArray& response, const QHash<QString, QString>& projectHashes);
    void readFlameProjects(const QByteArray& response, const QHash<QString, QString>& projectHashes);
    // Project id text to the digest of the file found for it.
    QHash<QString, QString> projectHashes() const;

    void projectStep();
    void endStep();

    void updateMetadata(ModPlatform::IndexedPack& pack, ModPlatform::IndexedVersion& ver, Resource* resource);
    void updateMetadataCallback(const ModPlatform::IndexedPack& pack, Resource* resource);
    // A failed lookup ends the task failed, once every resource has been reported.
    void lookupFailed(const QString& reason);

    QHash<QString, Resource*> m_resources;
    QDir m_index_dir;
    ModPlatform::ResourceProvider m_provider;
    QHash<QString, ModPlatform::IndexedVersion> m_temp_versions;
    Task::Ptr m_hashingTask;
    Task::Ptr m_current_task;
    QHash<QString, Task::Ptr> m_update_tasks;
    QList<Resource*> m_unhashable;  // reported failed when the task starts
    QSet<Resource*> m_reported;
    QString m_failure;
};
