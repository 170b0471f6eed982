/*
 * Loads the GameMode client library at run time and asks it to register one process. Library names
 * are tried in turn until one both loads and has the request function; its answer is then final.
 * Failures go through one lambda, which fills the optional error text and returns false.
 */
#include "GameModeClient.h"

#include <sys/types.h>
#include <QCoreApplication>
#include <QLibrary>

namespace GameModeClient {

bool registerProcess(qint64 processId, QString* error)
{
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (processId <= 0)
        return fail(QCoreApplication::translate("GameModeClient", "The game's process id is unknown."));

    for (const char* name : {"libgamemode.so.0", "libgamemode.so"}) {
        // The library stays loaded: the daemon's client keeps its connection in it.
        QLibrary library(QString::fromLatin1(name));
        if (!library.load())
            continue;
        using RequestStartFor = int (*)(pid_t);
        using ErrorString = const char* (*)();
        const auto requestStartFor = reinterpret_cast<RequestStartFor>(library.resolve("real_gamemode_request_start_for"));
        const auto errorString = reinterpret_cast<ErrorString>(library.resolve("real_gamemode_error_string"));
        // A library without the request function counts as not found, and the next name is tried.
        // The error function is optional: without it a general text is used.
        if (!requestStartFor)
            continue;
        if (requestStartFor(static_cast<pid_t>(processId)) < 0) {
            const char* text = errorString ? errorString() : nullptr;
            return fail(text ? QString::fromLocal8Bit(text)
                             : QCoreApplication::translate("GameModeClient", "GameMode refused the request."));
        }
        return true;
    }
    return fail(QCoreApplication::translate("GameModeClient", "The GameMode client library could not be loaded."));
}

}  // namespace GameModeClient
