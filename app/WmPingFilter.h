#pragma once

#include <QObject>

// Installed on the application: takes _NET_WM_PING off each of the launcher's own top-level
// windows at its first show on X11 (see WmPing). Keeps no state; lives until the process ends.
class WmPingFilter : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Never swallows an event.
    bool eventFilter(QObject* watched, QEvent* event) override;
};
