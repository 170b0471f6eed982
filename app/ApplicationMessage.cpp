/*
 * Converts a command and its string arguments to JSON and back. Both directions spell the keys
 * "command" and "args" themselves, so a rename must be made in both.
 */
#include "ApplicationMessage.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "Json.h"

QByteArray ApplicationMessage::serialize() const
{
    QJsonObject argsObject;
    // QHash has no fixed order, but QJsonObject sorts its keys, so equal arguments give equal
    // bytes.
    for (auto it = args.cbegin(); it != args.cend(); ++it)
        argsObject.insert(it.key(), it.value());

    QJsonObject root;
    root.insert(QStringLiteral("command"), command);
    root.insert(QStringLiteral("args"), argsObject);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

ApplicationMessage ApplicationMessage::parse(const QByteArray& input)
{
    const QJsonObject root =
        Json::requireObject(Json::requireDocument(input, QStringLiteral("ApplicationMessage")), QStringLiteral("ApplicationMessage"));
    ApplicationMessage message;
    message.command = root.value(QStringLiteral("command")).toString();
    // Without "args" this is an empty object, and the loop adds nothing.
    const QJsonObject argsObject = root.value(QStringLiteral("args")).toObject();
    for (auto it = argsObject.constBegin(); it != argsObject.constEnd(); ++it)
        message.args.insert(it.key(), it.value().toString());
    return message;
}
