#include "OAuthError.h"

#include <QJsonDocument>
#include <QJsonObject>

OAuthError OAuthError::read(const QByteArray& body)
{
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    OAuthError error;
    error.error = object.value(QStringLiteral("error")).toString();
    error.description = object.value(QStringLiteral("error_description")).toString();
    return error;
}

QString OAuthError::describe(const QString& fallback) const
{
    if (!description.isEmpty())
        return description;
    if (!error.isEmpty())
        return error;
    return fallback;
}
