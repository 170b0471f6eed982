#pragma once

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QString>
#include <QWidget>
#include <algorithm>

#include "widgets/OpeningSize.h"

// The size a window opens at, for the dialogs' tests. Each gives an empty text when right and
// what is wrong otherwise.
namespace SizeChecks {

inline QString sizeText(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// A shown window of a few lines, a form or a short table: no larger than what its layout asks
// for, no smaller than its least, and on a 1280 by 800 screen.
inline QString contentFault(const QWidget* window)
{
    QSize needed = window->sizeHint().expandedTo(window->minimumSizeHint()).expandedTo(window->minimumSize());
    // A wrapped line takes the height it needs at the width given, and a window that can grow
    // opens at least 200 by 100, as Qt gives any window its own size.
    if (const QLayout* layout = window->layout()) {
        if (layout->hasHeightForWidth())
            needed.setHeight(std::max(needed.height(), layout->totalHeightForWidth(window->width())));
        if (layout->expandingDirections() & Qt::Horizontal)
            needed.setWidth(std::max(needed.width(), 200));
        if (layout->expandingDirections() & Qt::Vertical)
            needed.setHeight(std::max(needed.height(), 100));
    }
    const QSize size = window->size();
    if (size.width() > needed.width() || size.height() > needed.height())
        return QStringLiteral("%1 for content of %2").arg(sizeText(size), sizeText(needed));
    if (size.width() < window->minimumSizeHint().width() || size.height() < window->minimumSizeHint().height())
        return QStringLiteral("%1 under the least of %2").arg(sizeText(size), sizeText(window->minimumSizeHint()));
    if (size.width() > 1280 || size.height() > 800)
        return QStringLiteral("%1 is larger than a 1280x800 screen").arg(sizeText(size));
    return {};
}

// A window whose list or page grows with the user's data: at the roomy size chosen for it,
// inside the free area of the screen unless its layout needs more.
inline QString roomyFault(const QWidget* window)
{
    const QSize size = window->size();
    const QSize chosen = Tarvel::UI::roomyOpeningSize(window);
    if (size != chosen)
        return QStringLiteral("%1 instead of %2").arg(sizeText(size), sizeText(chosen));
    // Only a window that cannot be smaller goes past the screen's edge.
    const QSize area = QGuiApplication::primaryScreen()->availableGeometry().size();
    const QSize least = window->minimumSizeHint();
    if ((size.width() > area.width() && size.width() > least.width()) || (size.height() > area.height() && size.height() > least.height()))
        return QStringLiteral("%1 is larger than the screen's %2").arg(sizeText(size), sizeText(area));
    if (size.width() < window->minimumSizeHint().width() || size.height() < window->minimumSizeHint().height())
        return QStringLiteral("%1 under the least of %2").arg(sizeText(size), sizeText(window->minimumSizeHint()));
    return {};
}

}  // namespace SizeChecks
