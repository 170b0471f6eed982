#include "EnsureAvailableMemory.h"

#include "HardwareInfo.h"
#include "LaunchInteraction.h"
#include "LaunchTask.h"
#include "MinecraftInstance.h"
#include "SysInfo.h"
#include "settings/SettingsObject.h"

EnsureAvailableMemory::EnsureAvailableMemory(LaunchTask* parent, MinecraftInstance* instance) : LaunchStep(parent), m_instance(instance)
{
}

void EnsureAvailableMemory::executeTask()
{
    if (!m_instance) {
        emitSucceeded();
        return;
    }
    const SettingsObjectPtr s = m_instance->settings();
    if (!s->get(QStringLiteral("LowMemWarning")).toBool()) {
        emitSucceeded();
        return;
    }

    // The same heap the Java arguments ask for.
    const uint64_t total = HardwareInfo::readMemInfo(QStringLiteral("MemTotal"), m_reportPath);
    const uint64_t automaticSize = total > 0 ? SysInfo::maxJvmMemFor(total) : 0;
    const qint64 maximumHeap =
        MinecraftInstance::heapSizes(s->get(QStringLiteral("AutomaticMemory")).toBool(), automaticSize,
                                     s->get(QStringLiteral("MinMemAlloc")).toLongLong(), s->get(QStringLiteral("MaxMemAlloc")).toLongLong())
            .second;

    const uint64_t available = HardwareInfo::readMemInfo(QStringLiteral("MemAvailable"), m_reportPath);
    if (available == 0) {
        Q_EMIT logLine(tr("The free memory of the system could not be read; it is not checked."), MessageLevel::Warning);
        emitSucceeded();
        return;
    }
    if (maximumHeap <= qint64(available)) {
        emitSucceeded();
        return;
    }

    const QString text = tr("The maximum memory of this instance (%1 MiB) is more than the system has free (%2 MiB).\n"
                            "The game may run slowly or crash, and other programs may be pushed out of memory.\n\n"
                            "Launch anyway?")
                             .arg(maximumHeap)
                             .arg(available);
    Q_EMIT logLine(tr("Not enough free memory: the instance may use up to %1 MiB, %2 MiB are free.").arg(maximumHeap).arg(available),
                   MessageLevel::Warning);
    if (LaunchInteraction::current()->askToLaunchAnyway(tr("Low free memory"), text)) {
        emitSucceeded();
        return;
    }
    Q_EMIT logLine(tr("The launch was cancelled because of low free memory."), MessageLevel::Launcher);
    emitAborted();
}
