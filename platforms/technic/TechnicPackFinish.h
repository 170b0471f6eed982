#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace Technic {

// Lets the owner read and write every extracted file and search every folder below root:
// packs made on other systems carry read-only modes that would keep the instance from being
// updated or deleted. Hidden entries are not visited and links are not followed; a mode that
// cannot be set is reported through warn and the walk goes on.
void fixPackPermissions(const QString& root, const std::function<void(const QString&)>& warn);

}  // namespace Technic
