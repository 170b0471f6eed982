/*
 * Returning true ends a tool-tip event; others pass on.
 */
#include "ToolTipFilter.h"

#include <QEvent>

bool ToolTipFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip)
        return true;
    return QObject::eventFilter(watched, event);
}
