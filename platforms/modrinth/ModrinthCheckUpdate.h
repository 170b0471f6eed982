#pragma once

#include <QByteArray>
#include <QMap>
#include <QPointer>
#include <memory>
#include <optional>

#include "modplatform/CheckUpdateTask.h"

// The Modrinth update check: every resource is known by the SHA-512 digest of its file, and Modrinth
// is asked in one request per mod loader for the newest fitting version of every file still open.
// The loaders are tried in turn until every resource has an answer or none is left.
class ModrinthCheckUpdate : public CheckUpdateTask {
    Q_OBJECT
public:
    ModrinthCheckUpdate(QList<Resource*>& resources,
                        QList<Version>& gameVersions,
                        QList<ModPlatform::ModLoaderType> loaders,
                        ResourceFolderModel* folderModel);

public Q_SLOTS:
    bool abort() override;

protected Q_SLOTS:
    void executeTask() override;

private:
    void getUpdateModsForLoader(std::optional<ModPlatform::ModLoaderTypes> loader = {}, bool forceModLoaderCheck = false);
    void checkVersionsResponse(const std::shared_ptr<QByteArray>& response, std::optional<ModPlatform::ModLoaderTypes> loader);
    void checkNextLoader();
    void addHash(const QString& hash, Resource* resource);
    void step();

    Task::Ptr m_job;
    // Identical files share a digest; each of them gets its own answer.
    QMap<QString, QList<QPointer<Resource>>> m_resourcesByHash;
    QString m_hashType;
    int m_loaderIndex = 0;
    qsizetype m_givenLoaderCount = 0;
    qint64 m_steps = 0;
    qint64 m_totalSteps = 3;
    QString m_requestFailure;  // the reason of the last request that failed
};
