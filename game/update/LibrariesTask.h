#pragma once

#include "NetJob.h"
#include "Task.h"

class PackProfileHost;

// Fetches every library file the instance's launch profile names (class-path and native
// libraries, maven files, agents, the main jar and the jar mods) into the shared library cache in
// one download job, and checks that the files marked local are there.
class LibrariesTask : public Task {
    Q_OBJECT
public:
    explicit LibrariesTask(PackProfileHost* instance);
    ~LibrariesTask() override = default;

    bool canAbort() const override { return true; }

public Q_SLOTS:
    void jarlibFailed(QString reason);
    bool abort() override;

protected:
    void executeTask() override;

private:
    PackProfileHost* m_instance;
    NetJob::Ptr m_job;
    bool m_abortedEarly = false;
};
