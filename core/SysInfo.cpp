#include "SysInfo.h"

#include "HardwareInfo.h"

#include <QSysInfo>
#include <algorithm>

namespace SysInfo {

namespace {

QString buildSystemName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("osx");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("linux");
#else
    return QString();
#endif
}

}  // namespace

QString javaArchitectureFor(const QString& system, const QString& cpu)
{
    if (system == QLatin1String("windows") || system == QLatin1String("linux")) {
        if (cpu == QLatin1String("x86_64"))
            return system + QStringLiteral("-x64");
        if (cpu == QLatin1String("i386"))
            return system + QStringLiteral("-x86");
        return system + QLatin1Char('-') + cpu;
    }
    if (system == QLatin1String("osx")) {
        if (cpu == QLatin1String("arm64"))
            return QStringLiteral("mac-os-arm64");
        if (cpu.contains(QLatin1String("64")))
            return QStringLiteral("mac-os-x64");
        if (cpu.contains(QLatin1String("86")))
            return QStringLiteral("mac-os-x86");
        return QStringLiteral("mac-os-") + cpu;
    }
    return QString();
}

QString getSupportedJavaArchitecture()
{
    return javaArchitectureFor(buildSystemName(), QSysInfo::currentCpuArchitecture());
}

// Small machines give the game all they have; above 2 GiB the game gets half the memory,
// but never less than 2 GiB nor more than 8 GiB. Keeping 2 GiB back for the system on
// every machine would hand a 2049 MiB machine a 1 MiB heap, and the suggestion must never
// shrink as memory grows.
uint64_t maxJvmMemFor(uint64_t totalMiB)
{
    if (totalMiB == 0)
        return kUnknownMemoryMaxJvmMem;
    if (totalMiB <= 2048)
        return totalMiB;
    return std::clamp<uint64_t>(totalMiB / 2, 2048, 8192);
}

uint64_t automaticMaxJvmMem()
{
    return maxJvmMemFor(HardwareInfo::totalRamMiB());
}

}  // namespace SysInfo
