#pragma once

#include <QCryptographicHash>
#include <QSignalSpy>
#include <QString>

#include "Task.h"

namespace TestUtil {

// Starts the task and waits for its end; true when it succeeded. The reason, when asked for,
// is the task's fail reason.
inline bool runTask(Task& task, QString* reason = nullptr, int timeoutMs = 20000)
{
    QSignalSpy finished(&task, &Task::finished);
    task.start();
    if (finished.isEmpty() && !finished.wait(timeoutMs))
        return false;
    if (reason)
        *reason = task.failReason();
    return task.wasSuccessful();
}

inline QString sha1Hex(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex());
}

}  // namespace TestUtil
