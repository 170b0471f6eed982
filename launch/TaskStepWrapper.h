#pragma once

#include "LaunchStep.h"
#include "Task.h"

// Runs an ordinary task as a launch step (the profile check, the game-file updates) and ends
// as it ends. A task that ends aborted on its own fails the launch with "Task aborted.".
class TaskStepWrapper : public LaunchStep {
    Q_OBJECT
public:
    TaskStepWrapper(LaunchTask* parent, Task::Ptr task);
    ~TaskStepWrapper() override = default;

    Task::Ptr wrappedTask() const { return m_task; }

    bool canAbort() const override;

public Q_SLOTS:
    bool abort() override;

protected:
    void executeTask() override;

private:
    void onTaskFinished();

    Task::Ptr m_task;
    bool m_abortRequested = false;
};
