/*
 * Builds the predicates as lambdas that own copies of their arguments, so a filter may outlive
 * what it was made from.
 */
#include "Filters.h"

namespace Filters {

Filter equals(const QString& text)
{
    return [text](const QString& value) { return value == text; };
}

Filter equalsAny(const QStringList& texts)
{
    return [texts](const QString& value) { return texts.isEmpty() || texts.contains(value, Qt::CaseSensitive); };
}

Filter equalsOrEmpty(const QString& text)
{
    return [text](const QString& value) { return value.isEmpty() || value == text; };
}

Filter startsWith(const QString& prefix)
{
    // Compares plain text, not path parts: the prefix "mods" also accepts "mods2/a.jar".
    return [prefix](const QString& value) { return value.startsWith(prefix, Qt::CaseSensitive); };
}

Filter regexp(const QRegularExpression& expression)
{
    return [expression](const QString& value) { return expression.match(value).hasMatch(); };
}

Filter any(const QList<Filter>& filters)
{
    return [filters](const QString& value) {
        for (const Filter& filter : filters) {
            // Unset filters are skipped, because calling an empty std::function throws
            // std::bad_function_call.
            if (filter && filter(value))
                return true;
        }
        return false;
    };
}

}  // namespace Filters
