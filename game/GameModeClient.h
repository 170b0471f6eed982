#pragma once

#include <QString>
#include <QtGlobal>

// Asks Feral GameMode to optimise a process for gaming. The client library is optional and is
// looked up at run time; without it nothing happens.
namespace GameModeClient {

// Registers the process with the GameMode daemon. False, with the reason in error, when the
// library is missing or the daemon refuses.
bool registerProcess(qint64 processId, QString* error = nullptr);

}  // namespace GameModeClient
