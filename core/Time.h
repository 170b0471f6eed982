#pragma once

#include <QString>
#include <QtGlobal>

namespace Time {

// Play time as "2d 3h 0min", "1h 5min" or "0min 42s"; with noDays, hours are not folded into days.
QString prettifyDuration(qint64 seconds, bool noDays = false);

}  // namespace Time
