/*
 * Picks a background image by how many days a date lies from three fixed days of its own year.
 */
#include "BasicCatPack.h"

#include <cstdlib>

QString BasicCatPack::path(const QDate& date) const
{
    QString path = QStringLiteral(":/backgrounds/%1").arg(m_id);
    const int year = date.year();
    auto distance = [&](int month, int day) { return std::abs(date.daysTo(QDate(year, month, day))); };
    // The order decides overlaps: 30 October is within 12 days of 1 November but gets "-spooky",
    // leaving "-bday" 20 to 26 October and 5 to 13 November.
    if (distance(12, 25) <= 4)
        path += QStringLiteral("-xmas");
    else if (distance(10, 31) <= 4)
        path += QStringLiteral("-spooky");
    else if (distance(11, 1) <= 12)
        path += QStringLiteral("-bday");
    return path;
}
