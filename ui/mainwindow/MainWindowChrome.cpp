// The window's own title bar: the frameless frame, the window buttons, moving and resizing by
// the window system, the sidebar keys, the Alt key and the ten-key sequence.

#include "MainWindow.h"
#include "ui_MainWindow.h"

#include <QApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include "InstanceList.h"
#include "home/TarvelHomePage.h"
#include "mainwindow/MainWindowSupport.h"
#include "mainwindow/MenuBarAltKey.h"
#include "widgets/TarvelUI.h"

using namespace MainWindowSupport;

namespace {

// Gives the window a frame of its own: drawn window buttons in the tool bar, edges that resize and
// a strip that drags. Setup makes the window an event filter on the whole application, so
// eventFilter sees events meant for the child widgets and hands resizing and moving to the window
// system. ownFrame gates that mouse handling, while changeEvent keeps the button icons and the
// resize cursor in step with state, palette and activation. The same filter passes key presses in
// the instance list to the key sequence counter before acting on its own shortcuts.
enum class WindowControlGlyph { Minimize = 0, Maximize = 1, Restore = 2, Close = 3 };

// Rectangle corners are inclusive pixel coordinates.
QRectF pixelRect(int left, int top, int right, int bottom)
{
    // Built from two points, the rectangle is right minus left wide: corners 4 and 11 give 7
    // units, and the outline runs through both coordinates.
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// The glyphs take the window's text colour, which the bar under them shares, so they read on the
// light bars of light themes as well.
QColor glyphColour(const QWidget* window)
{
    return window->palette().color(QPalette::Active, QPalette::WindowText);
}

// The colour is painted into the pixmap, so an icon does not follow a later palette change by
// itself; changeEvent has to build it again.
QIcon makeWindowControlIcon(WindowControlGlyph glyph, const QColor& colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(colour);
    pen.setWidthF(1.3);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (glyph) {
        case WindowControlGlyph::Minimize:
            painter.drawLine(QPointF(4, 8), QPointF(12, 8));
            break;
        case WindowControlGlyph::Maximize:
            painter.drawRect(pixelRect(4, 4, 11, 11));
            break;
        case WindowControlGlyph::Restore:
            // Two squares of 5 units, shifted by 2 against each other. Without a brush the second
            // does not cover the first, so the crossing lines of both stay visible.
            painter.drawRect(pixelRect(4, 6, 9, 11));
            painter.drawRect(pixelRect(6, 4, 11, 9));
            break;
        case WindowControlGlyph::Close:
            painter.drawLine(QPointF(4, 4), QPointF(12, 12));
            painter.drawLine(QPointF(12, 4), QPointF(4, 12));
            break;
    }
    // Painting ends before the pixmap goes into the icon, so the icon gets a finished image with
    // no painter still active on it.
    painter.end();
    return QIcon(pixmap);
}

constexpr int kResizeEdge = 6;

// Measures the distance to the four border lines, up to 6 pixels on either side. For a frame with
// left 100 and right 899, x = 105 gives the left edge, x = 107 none and x = 894 the right edge.
// Near a corner two flags are set. Whether the point lies in the window is not tested here; the
// caller has to see to that.
Qt::Edges edgesAt(const QRect& frame, const QPoint& global)
{
    Qt::Edges edges;
    if (std::abs(global.x() - frame.left()) <= kResizeEdge)
        edges |= Qt::LeftEdge;
    if (std::abs(global.x() - frame.right()) <= kResizeEdge)
        edges |= Qt::RightEdge;
    if (std::abs(global.y() - frame.top()) <= kResizeEdge)
        edges |= Qt::TopEdge;
    if (std::abs(global.y() - frame.bottom()) <= kResizeEdge)
        edges |= Qt::BottomEdge;
    return edges;
}

// Expects at least one edge: an empty set would fall through to the vertical cursor. Corners are
// tested first, since a corner also has the left or right flag and would otherwise get the
// horizontal cursor.
Qt::CursorShape cursorFor(Qt::Edges edges)
{
    const bool left = edges & Qt::LeftEdge;
    const bool right = edges & Qt::RightEdge;
    const bool top = edges & Qt::TopEdge;
    const bool bottom = edges & Qt::BottomEdge;
    if ((top && left) || (bottom && right))
        return Qt::SizeFDiagCursor;
    if ((top && right) || (bottom && left))
        return Qt::SizeBDiagCursor;
    if (left || right)
        return Qt::SizeHorCursor;
    return Qt::SizeVerCursor;
}

}  // namespace

const QList<int>& KonamiCode::sequence()
{
    static const QList<int> keys = {Qt::Key_Up,    Qt::Key_Up,   Qt::Key_Down,  Qt::Key_Down, Qt::Key_Left,
                                    Qt::Key_Right, Qt::Key_Left, Qt::Key_Right, Qt::Key_B,    Qt::Key_A};
    return keys;
}

// m_progress is the index of the next expected key and stays between 0 and 9, so at() is in range.
// A wrong key sets it to 0 and is not itself counted as a first key.
void KonamiCode::input(int key)
{
    if (key != sequence().at(m_progress)) {
        m_progress = 0;
        return;
    }
    if (++m_progress == sequence().size()) {
        // Set back before the signal goes out, so the slots run with a fresh count and the next
        // key is compared with the first entry.
        m_progress = 0;
        Q_EMIT triggered();
    }
}

void MainWindow::setupCustomTitleBar()
{
    // Mouse events go to the child widget under the pointer, so a filter on the window alone would
    // miss them. Qt also passes moves without a pressed button through application filters when
    // the widget has no mouse tracking.
    qApp->installEventFilter(this);
    setWindowFlag(Qt::FramelessWindowHint, true);
    m_customTitleBar = true;

    const auto makeButton = [this](const char* name, WindowControlGlyph glyph, const QString& tip) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setIcon(makeWindowControlIcon(glyph, glyphColour(this)));
        button->setIconSize(QSize(16, 16));
        button->setAutoRaise(true);
        // A click on a window button leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::ArrowCursor);
        button->setToolTip(tip);
        return button;
    };
    m_minimizeButton = makeButton("windowMinimizeButton", WindowControlGlyph::Minimize, tr("Minimize"));
    connect(m_minimizeButton, &QToolButton::clicked, this, &QWidget::showMinimized);
    m_maximizeButton = makeButton("windowMaximizeButton", WindowControlGlyph::Maximize, tr("Maximize"));
    connect(m_maximizeButton, &QToolButton::clicked, this, [this] { isMaximized() ? showNormal() : showMaximized(); });
    m_closeButton = makeButton("windowCloseButton", WindowControlGlyph::Close, tr("Close"));
    connect(m_closeButton, &QToolButton::clicked, this, &QWidget::close);

    m_windowControls = new QWidget(this);
    m_windowControls->setObjectName(QStringLiteral("windowControls"));
    auto* layout = new QHBoxLayout(m_windowControls);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Adding a button to the layout makes the container its parent in place of the window, so the
    // three are shown, moved and deleted together.
    layout->addWidget(m_minimizeButton);
    layout->addWidget(m_maximizeButton);
    layout->addWidget(m_closeButton);
    ui->mainToolBar->addWidget(m_windowControls);

    // The button was made with the maximize glyph; this corrects it if the window is already
    // maximized at setup.
    updateMaximizeButtonIcon();
    Tarvel::UI::attachRoundedCorners(this, 12);
}

void MainWindow::setOwnFrame(bool own)
{
    // Asking for the frame already in use returns here, so a visible window is not taken down and
    // shown again for nothing.
    if (ownFrame() == own)
        return;
    // Changing the flag takes a shown window off the screen; it comes back as it was.
    const bool shown = isVisible();
    // Read before the flag changes and set again before show(), so a maximized window comes back
    // maximized. A hidden window just gets the new flag and stays hidden.
    const Qt::WindowStates state = windowState();
    setWindowFlag(Qt::FramelessWindowHint, own);
    if (shown) {
        setWindowState(state);
        show();
    }
}

bool MainWindow::ownFrame() const
{
    return m_customTitleBar && windowFlags().testFlag(Qt::FramelessWindowHint);
}

void MainWindow::updateMaximizeButtonIcon()
{
    // State changes can arrive before the title bar has been set up, when there is no button yet.
    if (!m_maximizeButton)
        return;
    const bool maximized = isMaximized();
    m_maximizeButton->setIcon(
        makeWindowControlIcon(maximized ? WindowControlGlyph::Restore : WindowControlGlyph::Maximize, glyphColour(this)));
    m_maximizeButton->setToolTip(maximized ? tr("Restore") : tr("Maximize"));
}

// Override cursors form a stack shared by the application. The flag records that one entry there
// is ours, so it is popped once and no cursor set elsewhere is removed in its place.
void MainWindow::restoreResizeCursor()
{
    if (!m_resizeCursorActive)
        return;
    QApplication::restoreOverrideCursor();
    m_resizeCursorActive = false;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    auto* widget = qobject_cast<QWidget*>(watched);
    // Resizing needs a native window, and a maximized one has no free edges. Comparing window()
    // leaves out dialogs and pop-ups, whose events pass through this filter too.
    if (ownFrame() && isActiveWindow() && !isMaximized() && windowHandle() && widget && widget->window() == this &&
        (type == QEvent::MouseButtonPress || type == QEvent::MouseMove)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const Qt::Edges edges = edgesAt(frameGeometry(), mouse->globalPosition().toPoint());
        if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton && edges) {
            // Popped before the window system takes over the pointer, as moves may then stop
            // arriving here and the resize cursor would stay.
            restoreResizeCursor();
            windowHandle()->startSystemResize(edges);
            // The press is swallowed, so a button lying within the edge strip is not clicked when
            // a resize starts.
            return true;
        }
        if (type == QEvent::MouseMove && mouse->buttons() == Qt::NoButton) {
            if (edges) {
                const QCursor cursor(cursorFor(edges));
                if (m_resizeCursorActive) {
                    // Replaces our entry on the cursor stack; a second push here would need a
                    // second pop.
                    QApplication::changeOverrideCursor(cursor);
                } else {
                    QApplication::setOverrideCursor(cursor);
                    m_resizeCursorActive = true;
                }
            } else {
                restoreResizeCursor();
            }
        }
    }

    // Comes after the edge test, so a press within 6 pixels of the border resizes rather than
    // moves. When maximized, the edge test is skipped and the whole area drags.
    if (ownFrame() && watched == m_titleDragArea && windowHandle()) {
        if (type == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            windowHandle()->startSystemMove();
            return true;
        }
        if (type == QEvent::MouseButtonDblClick && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            isMaximized() ? showNormal() : showMaximized();
            return true;
        }
    }

    if (m_homePage && watched == m_homePage->instanceView() && type == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Fed before the shortcuts are looked at, so F2, F5 and Delete count as wrong keys. Arrows
        // and letters then go on to the list, which still reacts to them.
        m_konami->input(key->key());
        switch (key->key()) {
            case Qt::Key_F2:
                if (m_selectedInstance)
                    m_homePage->instanceView()->edit(m_homePage->instanceView()->currentIndex());
                return true;
            case Qt::Key_F5:
                refreshInstances();
                return true;
            case Qt::Key_Delete:
                on_actionDeleteInstance_triggered();
                return true;
            default:
                break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::setupAltKey()
{
    // In the tool bar mode a lone Alt shows and hides the menu bar; an Alt+letter chord is the
    // letter's, and leaves the menu bar as it is.
    auto* altKey = new MenuBarAltKey(this, ui->menuBar);
    // The setting is read at every lone Alt, so a changed mode applies at once; in the menu bar
    // mode the key does nothing here.
    connect(altKey, &MenuBarAltKey::loneAlt, this, [this] {
        if (!setting(QStringLiteral("MenuBarInsteadOfToolBar"), false).toBool())
            ui->menuBar->setVisible(!ui->menuBar->isVisible());
    });
}

void MainWindow::changeEvent(QEvent* event)
{
    switch (event->type()) {
        case QEvent::LanguageChange:
            retranslateUi();
            break;
        // The banner is called by method name, so its type need not be known here; a renamed or
        // changed method shows up at run time, not when compiling.
        case QEvent::WindowStateChange:
            updateMaximizeButtonIcon();
            // A minimised window shows nothing of the strip: its page sleeps until the window is back.
            if (m_adWebBanner)
                QMetaObject::invokeMethod(m_adWebBanner, "setWindowMinimized", Qt::DirectConnection, Q_ARG(bool, isMinimized()));
            break;
        case QEvent::PaletteChange:
            // A theme switch brings a new palette; the glyphs follow its text colour.
            if (m_minimizeButton && m_closeButton) {
                m_minimizeButton->setIcon(makeWindowControlIcon(WindowControlGlyph::Minimize, glyphColour(this)));
                m_closeButton->setIcon(makeWindowControlIcon(WindowControlGlyph::Close, glyphColour(this)));
                updateMaximizeButtonIcon();
            }
            break;
        case QEvent::ActivationChange:
            // eventFilter skips its edge handling while the window is inactive, so a resize cursor
            // left from before would not be popped there.
            if (!isActiveWindow())
                restoreResizeCursor();
            break;
        default:
            break;
    }
    QMainWindow::changeEvent(event);
}

QMenu* MainWindow::createPopupMenu()
{
    // The base class returns null when it has nothing to list. The main tool bar's entry is taken
    // out because that bar holds the window buttons, which would vanish with it.
    QMenu* menu = QMainWindow::createPopupMenu();
    if (menu)
        menu->removeAction(ui->mainToolBar->toggleViewAction());
    return menu;
}

void MainWindow::konamiTriggered()
{
    const QString stops = QStringLiteral(
        " stop:0 rgba(125, 0, 0, 255), stop:0.166 rgba(125, 125, 0, 255), stop:0.333 rgba(0, 125, 0, 255), stop:0.5 rgba(0, 125, 125, "
        "255), stop:0.666 rgba(0, 0, 125, 255), stop:0.833 rgba(125, 0, 125, 255), stop:1 rgba(125, 0, 0, 255));");
    const QString horizontal = QStringLiteral("background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0,") + stops;
    const QString diagonal = QStringLiteral("background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:1,") + stops;
    // The tool bar's style sheet is itself the on/off state, compared as a whole string. Any other
    // sheet set on the bar therefore counts as off, and switching off empties all three sheets.
    if (ui->mainToolBar->styleSheet() == horizontal) {
        ui->mainToolBar->setStyleSheet(QString());
        ui->centralWidget->setStyleSheet(QString());
        ui->statusBar->setStyleSheet(QString());
        qDebug() << "Super Secret Mode DEACTIVATED!";
    } else {
        ui->mainToolBar->setStyleSheet(horizontal);
        ui->centralWidget->setStyleSheet(diagonal);
        ui->statusBar->setStyleSheet(horizontal);
        qDebug() << "Super Secret Mode ACTIVATED!";
    }
}
