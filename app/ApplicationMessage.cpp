#include "ApplicationMessage.h"

#include <QJsonDocument>
#include <QJsonObject>

QByteArray ApplicationMessage::serialize() const
{
    QJsonObject argsObject;
    for (auto it = args.cbegin(); it != args.cend(); ++it)
        argsObject.insert(it.key(), it.value());

    QJsonObject root;
    root.insert(QStringLiteral("command"), command);
    root.insert(QStringLiteral("args"), argsObject);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}
