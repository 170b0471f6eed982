#pragma once

#include <QObject>

class QWidget;

// Installed on the application: places every dialog and main window in the middle of its
// screen's available area on its first show; later shows keep where the user put it.
class WindowCenterFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Puts a window over the middle of the window it belongs to (its parent's), within that
    // screen's available area, and marks it placed; false, leaving it where it is, when it belongs
    // to no shown window.
    static bool placeOverOwner(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
