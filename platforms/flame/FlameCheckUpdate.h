#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <memory>
#include <optional>

#include "ConcurrentTask.h"
#include "NetJob.h"
#include "flame/FlameAPI.h"
#include "modplatform/CheckUpdateTask.h"

// The CurseForge update check: the file list of every resource's project is fetched, the newest
// file that suits the game version and the loaders is picked, and a different one becomes an update.
// Files CurseForge does not let launchers download are reported with their download page instead.
class FlameCheckUpdate : public CheckUpdateTask {
    Q_OBJECT
public:
    FlameCheckUpdate(QList<Resource*>& resources,
                     QList<Version>& gameVersions,
                     QList<ModPlatform::ModLoaderType> loaders,
                     ResourceFolderModel* folderModel);

    // The newest file for the first loader of the loaders, then of the fallback loaders, then of
    // files naming none, in that order of preference; the newest overall without loaders. A file
    // naming no loader wins over a newer-dated loader's file only when it is the one other choice.
    static std::optional<ModPlatform::IndexedVersion> getLatestVersion(const QList<ModPlatform::IndexedVersion>& versions,
                                                                       const QList<ModPlatform::ModLoaderType>& loaders,
                                                                       ModPlatform::ModLoaderTypes fallback);

public Q_SLOTS:
    bool abort() override;

protected Q_SLOTS:
    void executeTask() override;

private:
    using Pages = QList<std::shared_ptr<QByteArray>>;

    void getLatestVersionCallback(Resource* resource, const Pages& pages);
    void versionsFetched();
    void collectBlockedMods();
    void readBlockedProjects(const QByteArray& response, const QHash<QString, Resource*>& byId);
    // Reports the resource as not checked because its lookup failed; the check then ends failed.
    void lookupFailed(Resource* resource, const QString& reason);
    void finish();

    FlameAPI m_flame;
    Task::Ptr m_job;
    NetJob::Ptr m_changelogs;
    // The file id of each resource's newest file that cannot be downloaded through the API.
    QList<std::pair<QPointer<Resource>, QString>> m_blocked;
    QHash<const Net::NetRequest*, QPointer<Resource>> m_requestOwners;
    // The pages of every resource's list, and how many of them are still to come.
    struct Lookup {
        QPointer<Resource> resource;
        std::shared_ptr<Pages> pages;
        std::shared_ptr<int> open;
    };
    QList<Lookup> m_lookups;
    QList<const Resource*> m_reported;
    QString m_lookupFailure;
};
