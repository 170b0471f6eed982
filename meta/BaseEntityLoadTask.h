#pragma once

#include <memory>

#include "Download.h"
#include "Mode.h"
#include "NetJob.h"
#include "Task.h"

namespace Meta {

class BaseEntity;

// Loads one metadata entity: from the local copy when it is current (or when offline), else from
// the server through the HTTP cache, checking the body's SHA-256 and that it parses. Whoever holds
// the task may keep it past its entity; an entity that goes ends its running load as aborted.
class BaseEntityLoadTask : public Task {
    Q_OBJECT
public:
    using Ptr = shared_qobject_ptr<BaseEntityLoadTask>;

    BaseEntityLoadTask(BaseEntity* entity, Net::Mode mode, bool force);
    ~BaseEntityLoadTask() override;

    bool canAbort() const override;

public Q_SLOTS:
    bool abort() override;

protected:
    void executeTask() override;

private:
    // The local copy's path, below the folder of the cache base "meta".
    QString localPath() const;
    void finishDownload();
    // Called by the entity as it goes: the download stops and nothing touches the entity again.
    void entityDestroyed();
    // Silences the download and stops it, so that it neither reports here nor parses into the entity.
    void stopDownload();

    friend class BaseEntity;

    BaseEntity* m_entity;
    Net::Mode m_mode;
    bool m_force;
    NetJob::Ptr m_netJob;
    std::shared_ptr<bool> m_parsedFromServer;
    Net::Download::Ptr m_download;
};

}  // namespace Meta
