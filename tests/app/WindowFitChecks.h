#pragma once

#include <QAbstractScrollArea>
#include <QRect>
#include <QString>
#include <QWidget>

// What the screen-fit sweeps say of a place and where they may let a control lie past its window.
namespace WindowFitChecks {

inline QString rectText(const QRect& rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// A control inside a scroll area may lie past the window: it is scrolled into view.
inline bool insideScrollArea(const QWidget* widget, const QWidget* top)
{
    for (const QWidget* parent = widget->parentWidget(); parent && parent != top; parent = parent->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(parent))
            return true;
    }
    return false;
}

}  // namespace WindowFitChecks
