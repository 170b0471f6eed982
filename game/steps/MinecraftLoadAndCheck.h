#pragma once

#include "Mode.h"
#include "QObjectPtr.h"
#include "Task.h"

class ComponentUpdateTask;
class MinecraftInstance;

// Reads the instance's component list from its file again and resolves it, online or offline,
// so a launch (or the first download of an instance's game files) works on the list as it is on
// disk and with every component's version file at hand. Ends as the resolution ends.
class MinecraftLoadAndCheck : public Task {
    Q_OBJECT
public:
    MinecraftLoadAndCheck(MinecraftInstance* instance, Net::Mode netmode);
    ~MinecraftLoadAndCheck() override = default;

    bool canAbort() const override;
    Net::Mode netmode() const { return m_netmode; }

public Q_SLOTS:
    bool abort() override;

protected:
    void executeTask() override;

private:
    void onResolutionFinished();

    MinecraftInstance* m_instance;
    Net::Mode m_netmode;
    shared_qobject_ptr<ComponentUpdateTask> m_task;
    bool m_abortRequested = false;
};
