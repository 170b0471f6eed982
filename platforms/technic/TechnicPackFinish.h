#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace Technic {

// Lets the owner read and write every extracted file and search every folder below root before
// the pack is processed: packs made on other systems carry read-only modes that would keep the
// instance from being updated or deleted. The walk of PackGuard::repairModes; a mode that cannot
// be set is reported through warn and the walk goes on.
void fixPackPermissions(const QString& root, const std::function<void(const QString&)>& warn);

}  // namespace Technic
