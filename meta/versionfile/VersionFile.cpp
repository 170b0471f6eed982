/*
 * Reads optional strings; a key holding JSON null counts as present and throws.
 */
#include "VersionFile.h"

#include "Json.h"

void readString(const QJsonObject& root, const QString& key, QString& variable)
{
    if (root.contains(key))
        variable = Json::requireIsType<QString>(root.value(key), QStringLiteral("Value"));
}
