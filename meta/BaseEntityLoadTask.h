#pragma once

#include <memory>

#include "Download.h"
#include "Mode.h"
#include "NetJob.h"
#include "Task.h"

namespace Meta {

class BaseEntity;

// Loads one metadata entity: from the local copy when it is current (or when offline), else from
// the server through the HTTP cache, checking the body's SHA-256 and that it parses. The entity
// outlives its tasks.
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

    BaseEntity* m_entity;
    Net::Mode m_mode;
    bool m_force;
    NetJob::Ptr m_netJob;
    std::shared_ptr<bool> m_parsedFromServer;
    Net::Download::Ptr m_download;
};

}  // namespace Meta
