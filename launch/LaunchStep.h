#pragma once

#include <QString>
#include <QStringList>

#include "MessageLevel.h"
#include "QObjectPtr.h"
#include "Task.h"

class LaunchTask;
class BaseInstance;

// One step of a launch, run by its LaunchTask after the step before it succeeded. A step
// reports through its log signals into the launch's log, may hold the launch at
// readyForLaunch until proceed() comes, and undoes what it left behind in finalize(), which the
// launch calls in reverse order when it ends. Owned by its launch task.
class LaunchStep : public Task {
    Q_OBJECT
public:
    using Ptr = shared_qobject_ptr<LaunchStep>;

    explicit LaunchStep(LaunchTask* parent);
    ~LaunchStep() override = default;

    LaunchTask* launchTask() const { return m_parent; }
    BaseInstance* instance() const;

Q_SIGNALS:
    void logLines(QStringList lines, MessageLevel level);
    void logLine(QString line, MessageLevel level);
    void readyForLaunch();
    void progressReportingRequest();

public Q_SLOTS:
    virtual void proceed() {}
    virtual void finalize() {}

protected Q_SLOTS:
    // The reason reaches the launcher's own log: the launch's censor map goes over it first.
    void emitFailed(QString reason = QString()) override;

protected:
    LaunchTask* m_parent;
};
