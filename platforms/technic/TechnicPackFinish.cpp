#include "TechnicPackFinish.h"

#include <QCoreApplication>

#include "PackGuard.h"

namespace Technic {

void fixPackPermissions(const QString& root, const std::function<void(const QString&)>& warn)
{
    for (const QString& path : PackGuard::repairModes(root))
        warn(QCoreApplication::translate("Technic", "Could not fix permissions for %1").arg(path));
}

}  // namespace Technic
