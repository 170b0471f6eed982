#pragma once

#include <QString>
#include <QStringList>

namespace Commandline {

// Splits a user-typed argument line at blanks. Double or single quotes keep blanks; inside
// quotes a backslash takes the next character as it is. Quotes never make an argument alone.
QStringList splitArgs(const QString& line);

}  // namespace Commandline
