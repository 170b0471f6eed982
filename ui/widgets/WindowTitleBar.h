#pragma once

#include <QIcon>
#include <QWidget>

class QLabel;
class QToolButton;

// The title bar the launcher draws on its own frameless dialogs: title, optional minimise and
// maximise buttons, close; dragging moves the window, a double click maximises, and the edges
// resize it. A child of the window it decorates, put there by applyTo().
class WindowTitleBar : public QWidget {
    Q_OBJECT
public:
    enum class Glyph { Minimize = 0, Maximize = 1, Restore = 2, Close = 3 };

    // The edges under a global point, given the window's frame; exposed for the resize logic.
    enum Edge { NoEdge = 0, LeftEdge = 1, RightEdge = 2, TopEdge = 4, BottomEdge = 8 };
    static int edgesAt(const QRect& frame, const QPoint& globalPos);
    static Qt::CursorShape cursorForEdges(int edges);

    static void applyTo(QWidget* window, bool withMinMax);
    static QIcon makeGlyphIcon(Glyph glyph, const QColor& colour);

    void toggleMaximize();
    void updateMaximizeIcon();

    bool isResizable() const { return m_resizable; }
    bool cursorOverridden() const { return m_cursorOverridden; }

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    WindowTitleBar(QWidget* window, bool withMinMax);
    QToolButton* makeButton(const QString& name, Glyph glyph, const QString& toolTip);
    void restoreCursor();
    QColor glyphColour() const;
    // Whether the edge logic applies to this event's object right now.
    bool edgeResizeApplies(QObject* object) const;

    QWidget* m_window;
    QLabel* m_titleLabel = nullptr;
    QToolButton* m_minimizeButton = nullptr;
    QToolButton* m_maximizeButton = nullptr;
    QToolButton* m_closeButton = nullptr;
    bool m_minMaxEnabled;
    bool m_resizable;
    bool m_cursorOverridden = false;
};
