#include "ProcessPriority.h"

#include <sys/resource.h>
#include <unistd.h>
#include <QDebug>
#include <cerrno>
#include <cstring>

namespace ProcessPriority {

namespace {
bool lowered = false;
int normalNice = 0;

int currentNice()
{
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    return errno == 0 ? nice : 0;
}
}  // namespace

bool canRestore()
{
    if (geteuid() == 0)
        return true;
    // RLIMIT_NICE allows nice values down to 20 - limit.
    struct rlimit limit {};
    if (getrlimit(RLIMIT_NICE, &limit) != 0)
        return false;
    return limit.rlim_cur != RLIM_INFINITY ? 20 - static_cast<long>(limit.rlim_cur) <= currentNice() : true;
}

bool setLowered(bool lower)
{
    if (lower == lowered)
        return lowered;
    if (lower) {
        const int nice = currentNice();
        if (nice >= kGameRunningNice || !canRestore())
            return false;
        if (setpriority(PRIO_PROCESS, 0, kGameRunningNice) != 0) {
            qWarning() << "Could not lower the launcher's priority:" << std::strerror(errno);
            return false;
        }
        normalNice = nice;
        lowered = true;
        return true;
    }
    if (setpriority(PRIO_PROCESS, 0, normalNice) != 0)
        qWarning() << "Could not restore the launcher's priority:" << std::strerror(errno);
    lowered = false;
    return false;
}

bool isLowered()
{
    return lowered;
}

}  // namespace ProcessPriority
