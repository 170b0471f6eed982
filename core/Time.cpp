/*
 * Turns a count of seconds into a translated text that shows the largest units and drops the
 * smaller ones.
 */
#include "Time.h"

#include <QCoreApplication>

namespace Time {

QString prettifyDuration(qint64 seconds, bool noDays)
{
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds / 60) % 60;
    const qint64 secs = seconds % 60;

    if (!noDays) {
        const qint64 days = seconds / 86400;
        // hours covers the whole duration, so full days come off: 93784 seconds are 26 hours,
        // giving "1d 2h 3min", or "26h 3min" with noDays.
        const qint64 hourOfDay = hours - days * 24;
        if (days != 0)
            return QCoreApplication::translate("QObject", "%1d %2h %3min").arg(days).arg(hourOfDay).arg(minutes);
        if (hourOfDay != 0)
            return QCoreApplication::translate("QObject", "%1h %2min").arg(hourOfDay).arg(minutes);
        return QCoreApplication::translate("QObject", "%1min %2s").arg(minutes).arg(secs);
    }
    if (hours != 0)
        return QCoreApplication::translate("QObject", "%1h %2min").arg(hours).arg(minutes);
    return QCoreApplication::translate("QObject", "%1min %2s").arg(minutes).arg(secs);
}

}  // namespace Time
