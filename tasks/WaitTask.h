#pragma once

#include "Task.h"

// A placeholder step that stays running until quit() is called, then succeeds. Its
// creator calls quit() once the condition it stands for is met; a quit() that comes
// before the start makes the run succeed at once.
class WaitTask : public Task {
    Q_OBJECT
public:
    using Ptr = shared_qobject_ptr<WaitTask>;

    WaitTask() : Task(true) {}

public Q_SLOTS:
    void quit();

protected:
    void executeTask() override;

private:
    bool m_done = false;
};
