#pragma once

#include "AutoInstallJavaTask.h"
#include "LaunchStep.h"

class MinecraftInstance;

// The launch step that lets the launcher pick or download a Java the game accepts before the
// Java check runs. The choosing itself is AutoInstallJavaTask's; this step hands it the launch
// profile's compatible Java majors and runtime name and passes its log and progress on.
class AutoInstallJava : public LaunchStep {
    Q_OBJECT
public:
    explicit AutoInstallJava(LaunchTask* parent);
    ~AutoInstallJava() override = default;

    bool canAbort() const override;

public Q_SLOTS:
    bool abort() override;

protected:
    void executeTask() override;

private:
    void onTaskFinished();

    MinecraftInstance* m_instance;
    shared_qobject_ptr<AutoInstallJavaTask> m_task;
    bool m_abortRequested = false;
};
