#pragma once

#include <QHash>
#include <QMargins>
#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

// Installed on the application: the one place every top-level window the program shows passes.
// Each opens inside the free area of its screen, frame included: one larger than that is made
// smaller (never below its least size), dialogs and main windows open in the middle of it on
// their first show (later shows keep where the user put it), and a window that grows later, or
// that the window manager framed past the edge, moves back inside.
class WindowCenterFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Puts a window over the middle of the window it belongs to (its parent's), within that
    // screen's available area, and marks it placed; false, leaving it where it is, when it belongs
    // to no shown window.
    static bool placeOverOwner(QWidget* window);

    // Makes the window no larger than its screen's free area less its frame, and moves its frame
    // inside that area; a maximised, full-screen or hidden window is left alone.
    static void keepInside(QWidget* window);

    // The frame the window manager puts around the window: its own once framed, before that the
    // one around the program's other framed windows.
    static QMargins frameOf(const QWidget* window);

    // Whether the rule applies to the widget: a window of its own, not a menu, tip or splash.
    static bool isFitted(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shown and not yet on the screen: the window manager's frame and place come with it.
    QHash<QWindow*, QPointer<QWidget>> m_framing;
};
