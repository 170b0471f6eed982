#pragma once

#include <QString>

#include "LaunchStep.h"

class MinecraftInstance;

// The launch step that warns before a game whose maximum heap is larger than the memory the
// system has free ("MemAvailable"). With "LowMemWarning" on, the user is asked whether to launch
// anyway; No ends the launch. Unreadable figures never stop a launch.
class EnsureAvailableMemory : public LaunchStep {
    Q_OBJECT
public:
    EnsureAvailableMemory(LaunchTask* parent, MinecraftInstance* instance);
    ~EnsureAvailableMemory() override = default;

    // The kernel's memory report to read; another file lets tests choose the figures.
    void setMemoryReportPath(const QString& path) { m_reportPath = path; }

protected:
    void executeTask() override;

private:
    MinecraftInstance* m_instance;
    QString m_reportPath = QStringLiteral("/proc/meminfo");
};
