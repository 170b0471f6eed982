/*
 * Keeps a box centred over another window by listening in two places: an event filter on the
 * anchor widget and the state signal of its native window. Shows and state changes from either
 * lead to followAnchor, which hides the box or places and raises it, unless closing is set.
 */
#include "LaunchNotice.h"

#include <QEvent>
#include <QWindow>

#include <algorithm>

LaunchNotice::LaunchNotice(QWidget* anchor) : QWidget(nullptr, Qt::Dialog | Qt::FramelessWindowHint), m_anchor(anchor)
{
    if (!m_anchor)
        return;
    m_anchor->installEventFilter(this);
    watchAnchorWindow();
}

void LaunchNotice::reposition()
{
    adjustSize();
    if (!m_anchor)
        return;
    const QRect over = m_anchor->frameGeometry();
    const int x = over.x() + (over.width() - width()) / 2;
    const int y = over.y() + (over.height() - height()) / 2;
    // A notice wider than its anchor can land left of zero: anchor x 10 and width 200 with a
    // notice 300 wide give 10 - 50 = -40, which becomes 0.
    move(std::max(0, x), std::max(0, y));
}

bool LaunchNotice::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_anchor)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            // A hidden notice needs no move, as followAnchor positions it before showing it.
            if (isVisible())
                reposition();
            break;
        case QEvent::Show:
        case QEvent::WindowStateChange:
            watchAnchorWindow();
            followAnchor(m_anchor->isMinimized());
            break;
        case QEvent::Hide:
            if (!m_closing)
                hide();
            break;
        case QEvent::Close:
            close();
            break;
        case QEvent::WinIdChange:
            watchAnchorWindow();
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

// The native window can change state without the widget hearing of it first (the window
// manager minimising it, for one), and its own state is the current one when it does.
void LaunchNotice::watchAnchorWindow()
{
    QWindow* window = m_anchor ? m_anchor->windowHandle() : nullptr;
    // The native window may not exist yet at construction, so this is tried again on show, state
    // change and window id change. The same window is not connected twice.
    if (!window || window == m_anchorWindow)
        return;
    if (m_anchorWindow)
        disconnect(m_anchorWindow, nullptr, this, nullptr);
    m_anchorWindow = window;
    connect(window, &QWindow::windowStateChanged, this, [this](Qt::WindowState state) { followAnchor(state == Qt::WindowMinimized); });
}

void LaunchNotice::followAnchor(bool anchorMinimised)
{
    if (!m_anchor || m_closing)
        return;
    if (!m_anchor->isVisible() || anchorMinimised) {
        hide();
        return;
    }
    reposition();
    show();
    raise();
}
