#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

#include "GetModDependenciesTask.h"
#include "ResourceDownloadTask.h"
#include "Task.h"
#include "Version.h"
#include "modplatform/ModIndex.h"

class Resource;
class ResourceFolderModel;
namespace Packwiz::V1 {
struct Mod;
}

// The base of the platforms' update checks: installed resources that carry platform metadata are
// looked up on their platform, and every newer version becomes an update record with a prepared
// download task. Resources that could not be checked are reported through checkFailed; a check whose
// lookups failed ends failed, so that nobody takes it for "up to date". The caller keeps the resource
// and game version lists alive until the check has ended, then reads the results.
class CheckUpdateTask : public Task {
    Q_OBJECT
public:
    struct Update {
        QString name;
        QString old_hash;
        QString old_version;
        QString new_version;
        std::optional<ModPlatform::IndexedVersionType> new_version_type;
        QString changelog;
        ModPlatform::ResourceProvider provider = ModPlatform::ResourceProvider::Modrinth;
        shared_qobject_ptr<ResourceDownloadTask> download;
        bool enabled = true;
    };

    CheckUpdateTask(QList<Resource*>& resources,
                    QList<Version>& gameVersions,
                    QList<ModPlatform::ModLoaderType> loaders,
                    ResourceFolderModel* folderModel);

    // Left to the caller, which may move them out.
    QList<Update>& getUpdates() { return m_updates; }
    QList<std::shared_ptr<GetModDependenciesTask::PackDependency>> getDependencies() const { return m_dependencies; }

    // The version number of the installed resource, or "Not installed" or "Unknown" without one.
    static QString oldVersionText(const Resource& resource);
    // Whether the platform's file is another file than the installed one. Digests are compared only
    // when both are of one algorithm; otherwise the platform's file ids are.
    static bool differsFromInstalled(const Packwiz::V1::Mod& installed,
                                     const QString& installedHash,
                                     const QString& installedHashFormat,
                                     const ModPlatform::IndexedVersion& version);

Q_SIGNALS:
    void checkFailed(Resource* failed, QString reason, QUrl recoverUrl = {});

protected Q_SLOTS:
    void executeTask() override = 0;

protected:
    // The reason a resource without a fitting version is reported with.
    static QString noVersionReason(const Resource& resource);

    QList<Resource*>& m_resources;
    QList<Version>& m_gameVersions;
    QList<ModPlatform::ModLoaderType> m_loaders;
    ResourceFolderModel* m_folderModel;

    QList<Update> m_updates;
    QList<std::shared_ptr<GetModDependenciesTask::PackDependency>> m_dependencies;
};
