#include "Parsers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "Json.h"

namespace Parsers {

namespace {

bool readObject(const QByteArray& data, QJsonObject& out)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    out = document.object();
    return true;
}

QDateTime readIsoTime(const QJsonValue& value)
{
    QDateTime time = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(value.toString(), Qt::ISODate);
    return time.toUTC();
}

// The answer's object, and the id and name that both kinds of profile answer carry; false when the
// answer is not an object or names no id.
bool readProfileIdentity(const QByteArray& data, QJsonObject& root, MinecraftProfile& profile)
{
    if (!readObject(data, root))
        return false;
    profile.id = root.value(QStringLiteral("id")).toString();
    profile.name = root.value(QStringLiteral("name")).toString();
    return !profile.id.isEmpty();
}

}  // namespace

bool parseMinecraftProfileMojang(const QByteArray& data, MinecraftProfile& output)
{
    QJsonObject root;
    MinecraftProfile profile;
    if (!readProfileIdentity(data, root, profile))
        return false;

    QJsonObject textures;
    const QJsonArray properties = root.value(QStringLiteral("properties")).toArray();
    for (const QJsonValue& value : properties) {
        const QJsonObject property = value.toObject();
        if (property.value(QStringLiteral("name")).toString() != QLatin1String("textures"))
            continue;
        const QByteArray decoded = QByteArray::fromBase64(property.value(QStringLiteral("value")).toString().toLatin1());
        QJsonObject texturesRoot;
        if (!readObject(decoded, texturesRoot))
            return false;
        textures = texturesRoot.value(QStringLiteral("textures")).toObject();
        break;
    }

    const QJsonObject skin = textures.value(QStringLiteral("SKIN")).toObject();
    profile.skin.url = skin.value(QStringLiteral("url")).toString();
    const QString model = skin.value(QStringLiteral("metadata")).toObject().value(QStringLiteral("model")).toString();
    profile.skin.variant =
        model.compare(QLatin1String("slim"), Qt::CaseInsensitive) == 0 ? QStringLiteral("SLIM") : QStringLiteral("CLASSIC");

    const QJsonObject cape = textures.value(QStringLiteral("CAPE")).toObject();
    const QString capeUrl = cape.value(QStringLiteral("url")).toString();
    if (!capeUrl.isEmpty()) {
        MinecraftCape entry;
        entry.id = QStringLiteral("cape");
        entry.url = capeUrl;
        profile.capes.insert(entry.id, entry);
        profile.currentCape = entry.id;
    }
    output = profile;
    return true;
}

bool parseMinecraftProfile(const QByteArray& data, MinecraftProfile& output)
{
    QJsonObject root;
    MinecraftProfile profile;
    if (!readProfileIdentity(data, root, profile))
        return false;

    const QJsonArray skins = root.value(QStringLiteral("skins")).toArray();
    for (const QJsonValue& value : skins) {
        const QJsonObject skin = value.toObject();
        if (skin.value(QStringLiteral("state")).toString() != QLatin1String("ACTIVE"))
            continue;
        profile.skin.id = skin.value(QStringLiteral("id")).toString();
        profile.skin.url = skin.value(QStringLiteral("url")).toString();
        profile.skin.variant = skin.value(QStringLiteral("variant")).toString();
        break;
    }

    const QJsonArray capes = root.value(QStringLiteral("capes")).toArray();
    for (const QJsonValue& value : capes) {
        const QJsonObject object = value.toObject();
        MinecraftCape cape;
        cape.id = object.value(QStringLiteral("id")).toString();
        if (cape.id.isEmpty())
            continue;
        cape.url = object.value(QStringLiteral("url")).toString();
        cape.alias = object.value(QStringLiteral("alias")).toString();
        profile.capes.insert(cape.id, cape);
        if (object.value(QStringLiteral("state")).toString() == QLatin1String("ACTIVE"))
            profile.currentCape = cape.id;
    }
    output = profile;
    return true;
}

bool parseMinecraftEntitlements(const QByteArray& data, MinecraftEntitlement& output)
{
    QJsonObject root;
    if (!readObject(data, root))
        return false;
    MinecraftEntitlement entitlement;
    const QJsonArray items = root.value(QStringLiteral("items")).toArray();
    for (const QJsonValue& value : items) {
        const QString name = value.toObject().value(QStringLiteral("name")).toString();
        if (name == QLatin1String("product_minecraft") || name == QLatin1String("game_minecraft")) {
            entitlement.ownsMinecraft = true;
            entitlement.canPlayMinecraft = true;
        }
    }
    output = entitlement;
    return true;
}

bool parseXTokenResponse(const QByteArray& data, AuthToken& output)
{
    QJsonObject root;
    if (!readObject(data, root))
        return false;
    AuthToken token;
    token.token = root.value(QStringLiteral("Token")).toString();
    if (token.token.isEmpty())
        return false;
    token.issueInstant = readIsoTime(root.value(QStringLiteral("IssueInstant")));
    token.notAfter = readIsoTime(root.value(QStringLiteral("NotAfter")));
    const QJsonArray xui = root.value(QStringLiteral("DisplayClaims")).toObject().value(QStringLiteral("xui")).toArray();
    const QString uhs = xui.isEmpty() ? QString() : xui.first().toObject().value(QStringLiteral("uhs")).toString();
    if (uhs.isEmpty())
        return false;
    token.extra.insert(QStringLiteral("uhs"), uhs);
    output = token;
    return true;
}

bool parseOAuthTokenResponse(const QByteArray& data, AuthToken& output)
{
    QJsonObject root;
    if (!readObject(data, root))
        return false;
    AuthToken token;
    token.token = root.value(QStringLiteral("access_token")).toString();
    if (token.token.isEmpty())
        return false;
    token.refreshToken = root.value(QStringLiteral("refresh_token")).toString();
    token.issueInstant = QDateTime::currentDateTimeUtc();
    const QJsonValue expiresIn = root.value(QStringLiteral("expires_in"));
    // Bounded to some 68 years either way, so that the end stays a date.
    if (expiresIn.isDouble())
        token.notAfter = token.issueInstant.addSecs(Json::saturatedInteger<int>(expiresIn.toDouble()));
    output = token;
    return true;
}

}  // namespace Parsers
