/*
 * Converts requirement sets between JSON arrays and RequireSet, and compares them in full. Empty
 * "equals" and "suggests" are left out when writing and read back as empty, so a set survives the
 * round trip.
 */
#include "Require.h"

#include <QJsonArray>

#include "Json.h"

namespace Meta {

void parseRequires(const QJsonObject& obj, RequireSet* ptr, const QString& keyName)
{
    // A missing key is valid and adds nothing. If a later element throws, those before it are
    // already in the set.
    if (!obj.contains(keyName))
        return;
    const QJsonArray array = Json::requireIsType<QJsonArray>(obj, keyName);
    for (const QJsonValue& element : array) {
        const QJsonObject requireObj = Json::requireIsType<QJsonObject>(element, QStringLiteral("Value"));
        Require require;
        require.uid = Json::requireIsType<QString>(requireObj, QStringLiteral("uid"));
        // Optional: a missing or non-string value reads as empty.
        require.equals = requireObj.value(QStringLiteral("equals")).toString();
        require.suggests = requireObj.value(QStringLiteral("suggests")).toString();
        ptr->insert(require);
    }
}

void serializeRequires(QJsonObject& obj, const RequireSet* ptr, const QString& keyName)
{
    if (ptr->empty())
        return;
    QJsonArray array;
    for (const Require& require : *ptr) {
        QJsonObject requireObj;
        requireObj.insert(QStringLiteral("uid"), require.uid);
        if (!require.equals.isEmpty())
            requireObj.insert(QStringLiteral("equals"), require.equals);
        if (!require.suggests.isEmpty())
            requireObj.insert(QStringLiteral("suggests"), require.suggests);
        array.append(requireObj);
    }
    obj.insert(keyName, array);
}

bool deepEquals(const RequireSet& a, const RequireSet& b)
{
    // Both sets iterate in uid order, so equal sets pair up entry by entry. The same uid with
    // "equals" 1.0 and 1.1 differs here, and so do sets of different size.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Require& x, const Require& y) { return x.deepEquals(y); });
}

}  // namespace Meta
