#pragma once

#include <QList>
#include <QString>
#include <optional>

class BaseInstance;

// The session log "playtime.json" in an instance folder: one record per game session,
// oldest first, at most maxSessions of them.
namespace Playtime {

struct Session {
    qint64 startedAt = 0;  // milliseconds since the epoch
    qint64 endedAt = 0;    // milliseconds since the epoch
    qint64 seconds = 0;
};

constexpr qsizetype maxSessions = 10000;

QString logPath(const BaseInstance& instance);

// The sessions of the instance's log; empty when there is none or it cannot be used.
QList<Session> load(const BaseInstance& instance);

// The sessions of the log at that path: empty for a missing file, none (with a warning)
// for a file that cannot be read or is not a session log.
std::optional<QList<Session>> tryLoad(const QString& path);

// Writes the newest maxSessions sessions atomically; throws FS::FileSystemException.
void save(const QString& path, QList<Session> sessions);

}  // namespace Playtime
