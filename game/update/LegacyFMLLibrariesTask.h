#pragma once

#include <QList>

#include "NetJob.h"
#include "Task.h"
#include "VersionFilterData.h"

class PackProfileHost;

// Provides the support libraries that early Forge versions (game 1.3.2 to 1.5.2) expect in the game
// folder's "lib": missing ones are downloaded into the shared cache, checked against their SHA-1,
// and copied into the instance. Does nothing for every other instance.
class LegacyFMLLibrariesTask : public Task {
    Q_OBJECT
public:
    explicit LegacyFMLLibrariesTask(PackProfileHost* instance);
    ~LegacyFMLLibrariesTask() override = default;

    bool canAbort() const override { return true; }

public Q_SLOTS:
    void fmllibsFinished();
    void fmllibsFailed(QString reason);
    bool abort() override;

protected:
    void executeTask() override;

private:
    PackProfileHost* m_instance;
    NetJob::Ptr m_job;
    QList<FMLlib> m_fmlLibsToProcess;
    bool m_abortedEarly = false;
};
