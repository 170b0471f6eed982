#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <functional>

// Predicates on texts, used to choose files by their relative paths. Each captures its
// argument by value.
namespace Filters {

using Filter = std::function<bool(const QString&)>;

Filter equals(const QString& text);
// An empty list accepts every value.
Filter equalsAny(const QStringList& texts);
Filter equalsOrEmpty(const QString& text);
Filter startsWith(const QString& prefix);
// Matches anywhere in the value.
Filter regexp(const QRegularExpression& expression);
// True as soon as one of the filters is; an empty list accepts nothing.
Filter any(const QList<Filter>& filters);

}  // namespace Filters
