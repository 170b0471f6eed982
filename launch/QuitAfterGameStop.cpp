#include "QuitAfterGameStop.h"

#include <QCoreApplication>

void QuitAfterGameStop::executeTask()
{
    // Queued, so the launch ends and finalises first.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    emitSucceeded();
}
