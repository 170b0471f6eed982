/*
 * Installs a category filter that runs the earlier one, then enables debug.
 */
#include "TestLogging.h"

#include <QLoggingCategory>

namespace TestLogging {

namespace {
QLoggingCategory::CategoryFilter previousFilter = nullptr;

void enableDebug(QLoggingCategory* category)
{
    if (previousFilter)
        previousFilter(category);
    category->setEnabled(QtDebugMsg, true);
}
}  // namespace

void enableDebugOutput()
{
    // A second install would make enableDebug its own predecessor, recursing without end.
    if (!previousFilter)
        previousFilter = QLoggingCategory::installFilter(&enableDebug);
}

}  // namespace TestLogging
