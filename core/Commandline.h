#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace Commandline {

// Splits a user-typed argument line at blanks. Double or single quotes keep blanks; inside
// quotes a backslash takes the next character as it is. Quotes never make an argument alone.
QStringList splitArgs(const QString& line);

// The same split, filling "$NAME" and "${NAME}" from valueOf as a shell would: not inside
// single quotes, and after the split, so a value never becomes more than the one argument it
// stands in.
QStringList splitArgs(const QString& line, const std::function<QString(const QString& name)>& valueOf);

}  // namespace Commandline
