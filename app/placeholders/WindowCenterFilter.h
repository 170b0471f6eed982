#pragma once

#include <QObject>

// Placeholder for the window-centring filter: it lets every event through and centres
// nothing. The real filter replaces this file.
class WindowCenterFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
};
