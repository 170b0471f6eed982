/*
 * Keeps an instance's play sessions in a JSON object whose "sessions" array holds them in list
 * order. tryLoad tells a missing log, which is an empty list, from one that exists but cannot be
 * used, which is nullopt; load folds both into an empty list. Code that reads, appends and saves
 * has to start from tryLoad, since saving on top of what load gave for an unusable log would
 * replace that log.
 */
#include "Playtime.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

#include "BaseInstance.h"
#include "FileSystem.h"
#include "Json.h"

namespace Playtime {

QString logPath(const BaseInstance& instance)
{
    return FS::PathCombine(instance.instanceRoot(), QStringLiteral("playtime.json"));
}

QList<Session> load(const BaseInstance& instance)
{
    return tryLoad(logPath(instance)).value_or(QList<Session>());
}

std::optional<QList<Session>> tryLoad(const QString& path)
{
    if (!QFileInfo::exists(path))
        return QList<Session>();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "Playtime: could not open session log" << path << ":" << file.errorString();
        return std::nullopt;
    }
    const QByteArray data = file.readAll();
    // readAll has no failure result of its own: after a read error it returns the bytes it got, so
    // the error is checked before they are parsed.
    if (file.error() != QFileDevice::NoError) {
        qWarning() << "Playtime: could not open session log" << path << ":" << file.errorString();
        return std::nullopt;
    }
    file.close();

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        const QString reason = error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not an object");
        qWarning() << "Playtime: ignoring corrupt session log" << path << ":" << reason;
        return std::nullopt;
    }

    QList<Session> sessions;
    // An object without a "sessions" array reads as an empty log, not as a corrupt one.
    const QJsonArray array = document.object().value(QStringLiteral("sessions")).toArray();
    for (const QJsonValue& value : array) {
        if (!value.isObject())
            continue;
        const QJsonObject object = value.toObject();
        Session session;
        // A missing or non-numeric field counts as 0, so such a record is still kept.
        session.startedAt = Json::saturatedInteger<qint64>(object.value(QStringLiteral("startedAt")).toDouble());
        session.endedAt = Json::saturatedInteger<qint64>(object.value(QStringLiteral("endedAt")).toDouble());
        session.seconds = Json::saturatedInteger<qint64>(object.value(QStringLiteral("seconds")).toDouble());
        if (session.seconds < 0)
            continue;
        sessions.append(session);
    }
    return sessions;
}

void save(const QString& path, QList<Session> sessions)
{
    // The oldest stand first, so the surplus goes from the front: of 10002 sessions the first 2
    // are dropped.
    if (sessions.size() > maxSessions)
        sessions.remove(0, sessions.size() - maxSessions);
    QJsonArray array;
    for (const Session& session : sessions) {
        QJsonObject object;
        object.insert(QStringLiteral("startedAt"), static_cast<double>(session.startedAt));
        object.insert(QStringLiteral("endedAt"), static_cast<double>(session.endedAt));
        object.insert(QStringLiteral("seconds"), static_cast<double>(session.seconds));
        array.append(object);
    }
    QJsonObject root;
    root.insert(QStringLiteral("formatVersion"), 1);
    root.insert(QStringLiteral("sessions"), array);
    Json::write(root, path);
}

}  // namespace Playtime
