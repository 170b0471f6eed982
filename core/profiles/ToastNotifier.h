#pragma once

#include <QObject>
#include <QString>

// Where the launch profiles show their short notices. The interface side gives one that
// shows a toast over its window and lives as long as that window; the profiles hold it
// weakly and stay silent once it is gone.
class ToastNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void showToast(const QString& text) = 0;
};
