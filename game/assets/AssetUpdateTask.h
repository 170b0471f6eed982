#pragma once

#include <functional>

#include "NetJob.h"
#include "Task.h"

class PackProfileHost;

// Brings the instance's asset index into the shared store (revalidating it with the server each
// time) and downloads every object of it that is missing or has the wrong size, checking each
// download against its SHA-1. Present files are judged by size only, so a complete store costs one
// file-status query per object.
class AssetUpdateTask : public Task {
    Q_OBJECT
public:
    explicit AssetUpdateTask(PackProfileHost* instance);
    ~AssetUpdateTask() override = default;

    bool canAbort() const override { return true; }

    // The base location of asset objects: the setting "ResourceURLOverride", else the build's default.
    static QString resourceUrl();

public Q_SLOTS:
    void assetIndexFinished();
    void assetIndexFailed(QString reason);
    void assetsFailed(QString reason);
    bool abort() override;

protected:
    void executeTask() override;

private:
    void connectJob();
    void syncThen(std::function<void()> finish);

    PackProfileHost* m_instance;
    NetJob::Ptr m_job;
    QString m_objectsFolder;  // where the objects of the running job go
    bool m_abortedEarly = false;
    bool m_syncing = false;
    bool m_abortedWhileSyncing = false;
};
