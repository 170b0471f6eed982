/*
 * Reads the answer to a share code in two steps, the status first and then, through loadShareCode,
 * the pack, its version and the choice of optional mods.
 */
#include "ATLShareCode.h"

#include <QJsonArray>

#include "Json.h"

namespace ATLauncher {

namespace {

void loadShareCode(ShareCode& code, const QJsonObject& obj)
{
    code.pack = Json::requireIsType<QString>(obj, QStringLiteral("pack"));
    code.version = Json::requireIsType<QString>(obj, QStringLiteral("version"));
    const QJsonObject mods = Json::requireIsType<QJsonObject>(obj, QStringLiteral("mods"));
    const QJsonArray optional = Json::requireIsType<QJsonArray>(mods, QStringLiteral("optional"));
    // Keeps a reused record from collecting the mods of two answers. It comes after the containers
    // are checked, so a failure there leaves the old list in place.
    code.mods.clear();
    for (const QJsonValue& value : optional) {
        const QJsonObject modObject = Json::requireIsType<QJsonObject>(value, QStringLiteral("Value"));
        ShareCodeMod mod;
        mod.selected = Json::requireIsType<bool>(modObject, QStringLiteral("selected"));
        mod.name = Json::requireIsType<QString>(modObject, QStringLiteral("name"));
        code.mods.append(mod);
    }
}

}  // namespace

void loadShareCodeResponse(ShareCodeResponse& response, const QJsonObject& obj)
{
    response.error = Json::requireIsType<bool>(obj, QStringLiteral("error"));
    response.code = Json::requireIsType<int>(obj, QStringLiteral("code"));
    const QJsonValue message = obj.value(QStringLiteral("message"));
    // Absent and null are both accepted and leave message as it was; any other non-string value
    // throws.
    if (!message.isUndefined() && !message.isNull())
        response.message = Json::requireIsType<QString>(message, QStringLiteral("'message'"));
    if (!response.error)
        loadShareCode(response.data, Json::requireIsType<QJsonObject>(obj, QStringLiteral("data")));
}

}  // namespace ATLauncher
