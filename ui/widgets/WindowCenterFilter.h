#pragma once

#include <QObject>

// Installed on the application: places every dialog and main window in the middle of its
// screen's available area on its first show; later shows keep where the user put it.
class WindowCenterFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
