/*
 * Builds a title bar as a child of a frameless window and gives that window moving, maximising and
 * edge resizing. applyTo() rebuilds the window so that the bar sits above its former content, and
 * the bar then watches the whole application through an event filter. Through that filter the bar
 * follows the window's title, state and activation, and turns presses near the frame into system
 * resizes. Presses that reach the bar itself start a system move. The override cursor is shared by
 * the whole application, so m_cursorOverridden records whether this bar has one set.
 */
#include "WindowTitleBar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <cstdlib>

#include "widgets/TarvelUI.h"

namespace {
// Counts on both sides of a frame line: with a left edge at 100, x from 94 to 106 is a hit.
constexpr int EdgeReach = 6;
}

// Resizability is decided once, from the maximum size at this moment: a window fixed at 400 x 300
// gets no edge resizing, and a limit changed later is not noticed.
WindowTitleBar::WindowTitleBar(QWidget* window, bool withMinMax)
    : QWidget(window),
      m_window(window),
      m_minMaxEnabled(withMinMax),
      m_resizable(window->maximumWidth() > 99999 && window->maximumHeight() > 99999)
{
    setObjectName(QStringLiteral("customTitleBar"));
    setAttribute(Qt::WA_StyledBackground, true);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 0, 0);
    layout->setSpacing(0);
    m_titleLabel = new QLabel(window->windowTitle(), this);
    m_titleLabel->setObjectName(QStringLiteral("customTitleBarLabel"));
    m_titleLabel->setTextFormat(Qt::PlainText);  // a window title is plain text, and may name an instance
    layout->addWidget(m_titleLabel);
    layout->addStretch(1);
    if (withMinMax) {
        m_minimizeButton = makeButton(QStringLiteral("windowMinimizeButton"), Glyph::Minimize, tr("Minimize"));
        connect(m_minimizeButton, &QToolButton::clicked, window, &QWidget::showMinimized);
        layout->addWidget(m_minimizeButton);
        m_maximizeButton = makeButton(QStringLiteral("windowMaximizeButton"), Glyph::Maximize, tr("Maximize"));
        connect(m_maximizeButton, &QToolButton::clicked, this, &WindowTitleBar::toggleMaximize);
        layout->addWidget(m_maximizeButton);
    }
    m_closeButton = makeButton(QStringLiteral("windowCloseButton"), Glyph::Close, tr("Close"));
    connect(m_closeButton, &QToolButton::clicked, window, &QWidget::close);
    layout->addWidget(m_closeButton);

    // Mouse events go to whichever child lies under the pointer, so a filter on the window alone
    // would miss them. The filter therefore sees other windows' events too and has to sort them
    // out itself.
    qApp->installEventFilter(this);
    updateMaximizeIcon();
}

QToolButton* WindowTitleBar::makeButton(const QString& name, Glyph glyph, const QString& toolTip)
{
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setIcon(makeGlyphIcon(glyph, glyphColour()));
    button->setIconSize(QSize(16, 16));
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::ArrowCursor);
    return button;
}

void WindowTitleBar::applyTo(QWidget* window, bool withMinMax)
{
    // The property makes a second call harmless; without it the window would get another bar
    // around the first.
    if (!window || window->property("hasCustomTitleBar").toBool())
        return;
    window->setProperty("hasCustomTitleBar", true);
    // Changing the flag hides a window that is already shown, so the caller shows it after this
    // call.
    window->setWindowFlag(Qt::FramelessWindowHint, true);
    Tarvel::UI::attachRoundedCorners(window, 12);

    auto* content = new QWidget(window);
    content->setObjectName(QStringLiteral("customTitleBarContent"));
    // Setting the layout takes it from the window and re-parents the widgets it manages.
    if (QLayout* former = window->layout())
        content->setLayout(former);

    // Comes after the former layout has moved to the content widget, because a widget that still
    // has a layout does not accept a new one.
    auto* bar = new WindowTitleBar(window, withMinMax);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(content, 1);
}

// Naming the Active group keeps the glyph colour the same when icons are redrawn while the window
// is inactive.
QColor WindowTitleBar::glyphColour() const
{
    // The bar shows the window's fill, or a sheet's fill in the window's shade: the window's text
    // colour reads on both, on the light windows of light themes as well.
    return palette().color(QPalette::Active, QPalette::WindowText);
}

QIcon WindowTitleBar::makeGlyphIcon(Glyph glyph, const QColor& colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(colour, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    switch (glyph) {
        case Glyph::Maximize:
            painter.drawRect(QRect(4, 4, 8, 8));
            break;
        case Glyph::Restore:
            painter.drawRect(QRect(4, 6, 6, 6));
            painter.drawRect(QRect(6, 4, 6, 6));
            break;
        case Glyph::Close:
            painter.drawLine(QPoint(4, 4), QPoint(12, 12));
            painter.drawLine(QPoint(12, 4), QPoint(4, 12));
            break;
        case Glyph::Minimize:
        default:
            painter.drawLine(QPoint(4, 8), QPoint(12, 8));
            break;
    }
    painter.end();
    return QIcon(pixmap);
}

// Reads the window's real state, so the icon is also right when something other than the button
// maximised it. Without min/max buttons there is nothing to update.
void WindowTitleBar::updateMaximizeIcon()
{
    if (!m_maximizeButton)
        return;
    if (m_window->isMaximized()) {
        m_maximizeButton->setIcon(makeGlyphIcon(Glyph::Restore, glyphColour()));
        m_maximizeButton->setToolTip(tr("Restore"));
    } else {
        m_maximizeButton->setIcon(makeGlyphIcon(Glyph::Maximize, glyphColour()));
        m_maximizeButton->setToolTip(tr("Maximize"));
    }
}

void WindowTitleBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A theme switch brings a new palette: the glyphs are drawn again in its text colour.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        if (m_minimizeButton)
            m_minimizeButton->setIcon(makeGlyphIcon(Glyph::Minimize, glyphColour()));
        if (m_closeButton)
            m_closeButton->setIcon(makeGlyphIcon(Glyph::Close, glyphColour()));
        updateMaximizeIcon();
    }
}

// Leaves the icon alone: the state change comes back through eventFilter(), which updates it.
void WindowTitleBar::toggleMaximize()
{
    if (!m_minMaxEnabled)
        return;
    if (m_window->isMaximized())
        m_window->showNormal();
    else
        m_window->showMaximized();
}

void WindowTitleBar::mousePressEvent(QMouseEvent* event)
{
    // The window system carries out the whole drag, so no move handling is needed here. A press
    // within reach of an edge is taken by eventFilter() first and resizes instead, where edge
    // resizing applies.
    if (event->button() == Qt::LeftButton && m_window->windowHandle()) {
        m_window->windowHandle()->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void WindowTitleBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    if (m_minMaxEnabled)
        toggleMaximize();
    event->accept();
}

// Measures the distance to each edge line on its own, so a corner sets two bits. For a frame at
// (100, 100) sized 400 x 300, bottom() is 399, and the point (103, 396) gives LeftEdge |
// BottomEdge = 9.
int WindowTitleBar::edgesAt(const QRect& frame, const QPoint& globalPos)
{
    int edges = NoEdge;
    if (std::abs(globalPos.x() - frame.left()) <= EdgeReach)
        edges |= LeftEdge;
    if (std::abs(globalPos.x() - frame.right()) <= EdgeReach)
        edges |= RightEdge;
    if (std::abs(globalPos.y() - frame.top()) <= EdgeReach)
        edges |= TopEdge;
    if (std::abs(globalPos.y() - frame.bottom()) <= EdgeReach)
        edges |= BottomEdge;
    return edges;
}

// Corners are tested before single edges, as a corner also has a side bit set: 9 gives the
// SizeBDiagCursor. NoEdge would fall through to the vertical cursor, so callers rule it out first.
Qt::CursorShape WindowTitleBar::cursorForEdges(int edges)
{
    const bool left = edges & LeftEdge, right = edges & RightEdge, top = edges & TopEdge, bottom = edges & BottomEdge;
    if ((top && left) || (bottom && right))
        return Qt::SizeFDiagCursor;
    if ((top && right) || (bottom && left))
        return Qt::SizeBDiagCursor;
    if (left || right)
        return Qt::SizeHorCursor;
    return Qt::SizeVerCursor;
}

// Qt keeps override cursors on a stack; the flag ensures that only an entry pushed by this bar is
// popped.
void WindowTitleBar::restoreCursor()
{
    if (!m_cursorOverridden)
        return;
    QApplication::restoreOverrideCursor();
    m_cursorOverridden = false;
}

bool WindowTitleBar::edgeResizeApplies(QObject* object) const
{
    if (!m_resizable || !m_window->isActiveWindow() || m_window->isMaximized() || !m_window->windowHandle())
        return false;
    auto* widget = qobject_cast<QWidget*>(object);
    // Popups and child dialogs are windows of their own and fail this test, as do objects that
    // aren't widgets.
    return widget && widget->window() == m_window;
}

bool WindowTitleBar::eventFilter(QObject* object, QEvent* event)
{
    if (object == m_window) {
        switch (event->type()) {
            case QEvent::ActivationChange:
                // An inactive window fails edgeResizeApplies(), so later moves could not take the
                // resize cursor away.
                if (!m_window->isActiveWindow())
                    restoreCursor();
                break;
            case QEvent::WindowStateChange:
                updateMaximizeIcon();
                break;
            case QEvent::WindowTitleChange:
                m_titleLabel->setText(m_window->windowTitle());
                break;
            default:
                break;
        }
    }
    const QEvent::Type type = event->type();
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseMove) && edgeResizeApplies(object)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const int edges = edgesAt(m_window->frameGeometry(), mouse->globalPosition().toPoint());
        if (type == QEvent::MouseButtonPress) {
            if (mouse->button() == Qt::LeftButton && edges != NoEdge) {
                restoreCursor();
                // The bits are translated one by one because the values differ: LeftEdge is 1
                // here, while Qt::TopEdge is 1 in Qt.
                Qt::Edges systemEdges;
                if (edges & LeftEdge)
                    systemEdges |= Qt::LeftEdge;
                if (edges & RightEdge)
                    systemEdges |= Qt::RightEdge;
                if (edges & TopEdge)
                    systemEdges |= Qt::TopEdge;
                if (edges & BottomEdge)
                    systemEdges |= Qt::BottomEdge;
                m_window->windowHandle()->startSystemResize(systemEdges);
                // Swallows the press, so a button or field lying under the edge does not react to
                // it as well.
                return true;
            }
        } else if (mouse->buttons() == Qt::NoButton) {
            if (edges == NoEdge) {
                restoreCursor();
            } else {
                const QCursor cursor(cursorForEdges(edges));
                // Replaces the entry already on the stack; pushing a second would leave one behind
                // after restoreCursor().
                if (m_cursorOverridden) {
                    QApplication::changeOverrideCursor(cursor);
                } else {
                    QApplication::setOverrideCursor(cursor);
                    m_cursorOverridden = true;
                }
            }
        }
    }
    return false;
}
