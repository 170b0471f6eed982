#pragma once

#include <QLoggingCategory>
#include <QStringList>

// Turns on the debug output of the named categories ("default" for plain qDebug), whatever the
// logging rules of the test run say, for tests that check what is logged.
namespace DebugLogging {

inline QStringList& categories()
{
    static QStringList names;
    return names;
}

inline QLoggingCategory::CategoryFilter& previousFilter()
{
    static QLoggingCategory::CategoryFilter filter = nullptr;
    return filter;
}

inline void filter(QLoggingCategory* category)
{
    if (previousFilter())
        previousFilter()(category);
    if (categories().contains(QString::fromLatin1(category->categoryName())))
        category->setEnabled(QtDebugMsg, true);
}

inline void enable(const QStringList& names)
{
    categories() = names;
    if (!previousFilter())
        previousFilter() = QLoggingCategory::installFilter(filter);
    else
        QLoggingCategory::installFilter(filter);
}

}  // namespace DebugLogging
