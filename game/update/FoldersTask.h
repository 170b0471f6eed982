#pragma once

#include "Task.h"

class PackProfileHost;

// Makes sure the instance's game folder exists before the other update tasks run.
class FoldersTask : public Task {
    Q_OBJECT
public:
    explicit FoldersTask(PackProfileHost* instance);
    ~FoldersTask() override = default;

protected:
    void executeTask() override;

private:
    PackProfileHost* m_instance;
};
