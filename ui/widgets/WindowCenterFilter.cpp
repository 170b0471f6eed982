#include "WindowCenterFilter.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMessageBox>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace {

// The frame a window was last fitted with: when the window manager's frame comes (or changes)
// later, the window is fitted again.
constexpr const char* kFittedFrame = "tarvelFittedFrame";

QRect frameKey(const QMargins& margins)
{
    return QRect(QPoint(margins.left(), margins.top()), QPoint(margins.right(), margins.bottom()));
}

QMargins marginsOf(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(), frame.bottom() - inner.bottom()};
}

QScreen* screenOf(const QWidget* window)
{
    if (QScreen* screen = window->screen())
        return screen;
    return QGuiApplication::primaryScreen();
}

// The frame's outer size for that inner size.
QSize framed(const QSize& size, const QMargins& frame)
{
    return size.grownBy(frame);
}

// Where move() must be given for the frame's corner to land at that place: before the window
// manager has framed the window, Qt places its inside there.
QPoint moveTarget(const QWidget* window, const QPoint& frameCorner, const QMargins& frame)
{
    const QMargins now = marginsOf(window);
    return frameCorner + QPoint(frame.left() - now.left(), frame.top() - now.top());
}

// The frame's corner that puts a frame of that size inside the area, as near the wish as it can;
// larger than the area, its upper left corner (the title bar) stays on it.
QPoint insideCorner(QPoint wish, const QSize& outer, const QRect& area)
{
    wish.setX(qMax(area.left(), qMin(wish.x(), area.right() + 1 - outer.width())));
    wish.setY(qMax(area.top(), qMin(wish.y(), area.bottom() + 1 - outer.height())));
    return wish;
}

// No larger than the room the area leaves inside the frame, never below the least size.
void shrinkToRoom(QWidget* window, const QRect& area, const QMargins& frame)
{
    const QSize room = area.size().shrunkBy(frame).expandedTo(QSize(1, 1));
    // A message box fixes its own size, on a small screen to the screen's whole width, its frame
    // forgotten; its text wraps anywhere then, so it takes the narrower room as well.
    if (auto* box = qobject_cast<QMessageBox*>(window); box && box->minimumWidth() > room.width() && box->layout()) {
        const int height = box->layout()->hasHeightForWidth() ? box->layout()->totalHeightForWidth(room.width()) : box->height();
        box->setFixedSize(room.width(), qMin(qMax(height, box->height()), room.height()));
    }
    const QSize size = window->size();
    if (size.width() <= room.width() && size.height() <= room.height())
        return;
    const QSize fitted = size.boundedTo(room).expandedTo(window->minimumSize());
    if (fitted != size)
        window->resize(fitted);
}

}  // namespace

bool WindowCenterFilter::isFitted(const QWidget* widget)
{
    if (!widget || !widget->isWindow())
        return false;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet || type == Qt::Tool;
}

QMargins WindowCenterFilter::frameOf(const QWidget* window)
{
    if (window->windowFlags() & Qt::FramelessWindowHint)
        return {};
    const QMargins own = marginsOf(window);
    if (!own.isNull())
        return own;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == window || !other->isVisible() || !isFitted(other) || (other->windowFlags() & Qt::FramelessWindowHint))
            continue;
        const QMargins theirs = marginsOf(other);
        if (!theirs.isNull())
            return theirs;
    }
    return {};
}

bool WindowCenterFilter::placeOverOwner(QWidget* window)
{
    QWidget* owner = window && window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible())
        return false;
    window->setProperty("tarvelCentered", true);
    const QMargins frame = frameOf(window);
    QScreen* screen = screenOf(owner);
    if (screen)
        shrinkToRoom(window, screen->availableGeometry(), frame);
    const QSize outer = framed(window->size(), frame);
    QPoint corner = owner->frameGeometry().center() - QPoint(outer.width() / 2, outer.height() / 2);
    if (screen)
        corner = insideCorner(corner, outer, screen->availableGeometry());
    window->move(moveTarget(window, corner, frame));
    return true;
}

void WindowCenterFilter::keepInside(QWidget* window)
{
    if (!window || !window->isVisible() || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        return;
    QScreen* screen = screenOf(window);
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = frameOf(window);
    shrinkToRoom(window, area, frame);
    const QSize outer = framed(window->size(), frame);
    const QPoint from = window->frameGeometry().topLeft();
    const QPoint corner = insideCorner(from, outer, area);
    if (corner != from || frame != marginsOf(window))
        window->move(moveTarget(window, corner, frame));
    window->setProperty(kFittedFrame, frameKey(marginsOf(window)));
}

bool WindowCenterFilter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
        case QEvent::Show:
            break;
        case QEvent::Expose: {
            // Once on the screen the window manager has framed and placed it: its frame goes inside.
            auto* window = qobject_cast<QWindow*>(watched);
            if (!window || !window->isExposed())
                return false;
            const QPointer<QWidget> widget = m_framing.take(window);
            if (widget)
                QTimer::singleShot(0, widget, [widget] { keepInside(widget); });
            return false;
        }
        case QEvent::Move:
        case QEvent::Resize: {
            // A window that grows (a longer text, a screen shown in it) may now reach past the edge,
            // and so may one that the window manager has framed since it was fitted.
            if (!watched->isWidgetType())
                return false;
            auto* widget = static_cast<QWidget*>(watched);
            if (!isFitted(widget) || !widget->isVisible())
                return false;
            bool grew = false;
            if (event->type() == QEvent::Resize) {
                const auto* resize = static_cast<QResizeEvent*>(event);
                grew = resize->oldSize().isValid() &&
                       (resize->size().width() > resize->oldSize().width() || resize->size().height() > resize->oldSize().height());
            }
            const QVariant fitted = widget->property(kFittedFrame);
            const bool reframed = fitted.isValid() && fitted.toRect() != frameKey(marginsOf(widget));
            if (!grew && !reframed)
                return false;
            const QPointer<QWidget> guard(widget);
            QTimer::singleShot(0, widget, [guard] { keepInside(guard); });
            return false;
        }
        case QEvent::Hide:
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->windowHandle())
                m_framing.remove(static_cast<QWidget*>(watched)->windowHandle());
            return false;
        default:
            return false;
    }
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!isFitted(widget))
        return false;
    if (QWindow* window = widget->windowHandle())
        m_framing.insert(window, widget);
    const bool centres = qobject_cast<QDialog*>(widget) || qobject_cast<QMainWindow*>(widget);
    if (!centres || widget->property("tarvelCentered").toBool()) {
        keepInside(widget);
        return false;
    }
    widget->setProperty("tarvelCentered", true);

    QScreen* screen = screenOf(widget);
    if (!screen)
        return false;
    const QRect area = screen->availableGeometry();
    const QMargins frame = frameOf(widget);
    shrinkToRoom(widget, area, frame);
    const QSize outer = framed(widget->size(), frame);
    const QPoint middle = area.topLeft() + QPoint((area.width() - outer.width()) / 2, (area.height() - outer.height()) / 2);
    widget->move(moveTarget(widget, insideCorner(middle, outer, area), frame));
    return false;
}
