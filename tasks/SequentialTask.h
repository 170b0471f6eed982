#pragma once

#include "ConcurrentTask.h"

// Runs its sub-tasks one at a time in the order added and fails at the first sub-task
// that fails or is aborted; the ones after it never start.
class SequentialTask : public ConcurrentTask {
    Q_OBJECT
public:
    using Ptr = shared_qobject_ptr<SequentialTask>;

    explicit SequentialTask(const QString& name = QString());

protected Q_SLOTS:
    void subTaskFailed(Task::Ptr task, const QString& msg) override;

protected:
    void updateState() override;
};
