#include "AccountData.h"

#include <QCoreApplication>
#include <QJsonArray>

#include "Json.h"

namespace {

QJsonObject tokenToJson(const AuthToken& token)
{
    QJsonObject out;
    if (!token.token.isEmpty())
        out.insert(QStringLiteral("token"), token.token);
    if (!token.refreshToken.isEmpty())
        out.insert(QStringLiteral("refresh_token"), token.refreshToken);
    if (token.issueInstant.isValid())
        out.insert(QStringLiteral("iat"), double(token.issueInstant.toSecsSinceEpoch()));
    if (token.notAfter.isValid())
        out.insert(QStringLiteral("exp"), double(token.notAfter.toSecsSinceEpoch()));
    if (!token.extra.isEmpty())
        out.insert(QStringLiteral("extra"), QJsonObject::fromVariantMap(token.extra));
    return out;
}

QDateTime readTime(const QJsonValue& value)
{
    if (!value.isDouble())
        return {};
    return QDateTime::fromSecsSinceEpoch(Json::saturatedInteger<qint64>(value.toDouble()), Qt::UTC);
}

AuthToken tokenFromJson(const QJsonValue& value)
{
    AuthToken token;
    const QJsonObject object = value.toObject();
    token.token = object.value(QStringLiteral("token")).toString();
    token.refreshToken = object.value(QStringLiteral("refresh_token")).toString();
    token.issueInstant = readTime(object.value(QStringLiteral("iat")));
    token.notAfter = readTime(object.value(QStringLiteral("exp")));
    token.extra = object.value(QStringLiteral("extra")).toObject().toVariantMap();
    return token;
}

void insertToken(QJsonObject& out, const QString& key, const AuthToken& token)
{
    if (token.isStored())
        out.insert(key, tokenToJson(token));
}

QJsonObject profileToJson(const MinecraftProfile& profile)
{
    QJsonObject out;
    out.insert(QStringLiteral("id"), profile.id);
    out.insert(QStringLiteral("name"), profile.name);
    QJsonObject skin;
    skin.insert(QStringLiteral("id"), profile.skin.id);
    skin.insert(QStringLiteral("url"), profile.skin.url);
    skin.insert(QStringLiteral("variant"), profile.skin.variant);
    if (!profile.skin.data.isEmpty())
        skin.insert(QStringLiteral("data"), QString::fromLatin1(profile.skin.data.toBase64()));
    out.insert(QStringLiteral("skin"), skin);
    QJsonArray capes;
    for (const MinecraftCape& cape : profile.capes) {
        QJsonObject entry;
        entry.insert(QStringLiteral("id"), cape.id);
        entry.insert(QStringLiteral("url"), cape.url);
        entry.insert(QStringLiteral("alias"), cape.alias);
        if (!cape.data.isEmpty())
            entry.insert(QStringLiteral("data"), QString::fromLatin1(cape.data.toBase64()));
        capes.append(entry);
    }
    out.insert(QStringLiteral("capes"), capes);
    out.insert(QStringLiteral("cape"), profile.currentCape);
    return out;
}

MinecraftProfile profileFromJson(const QJsonObject& object)
{
    MinecraftProfile profile;
    profile.id = object.value(QStringLiteral("id")).toString();
    profile.name = object.value(QStringLiteral("name")).toString();
    const QJsonObject skin = object.value(QStringLiteral("skin")).toObject();
    profile.skin.id = skin.value(QStringLiteral("id")).toString();
    profile.skin.url = skin.value(QStringLiteral("url")).toString();
    profile.skin.variant = skin.value(QStringLiteral("variant")).toString();
    profile.skin.data = QByteArray::fromBase64(skin.value(QStringLiteral("data")).toString().toLatin1());
    const QJsonArray capes = object.value(QStringLiteral("capes")).toArray();
    for (const QJsonValue& value : capes) {
        const QJsonObject entry = value.toObject();
        MinecraftCape cape;
        cape.id = entry.value(QStringLiteral("id")).toString();
        if (cape.id.isEmpty())
            continue;
        cape.url = entry.value(QStringLiteral("url")).toString();
        cape.alias = entry.value(QStringLiteral("alias")).toString();
        cape.data = QByteArray::fromBase64(entry.value(QStringLiteral("data")).toString().toLatin1());
        profile.capes.insert(cape.id, cape);
    }
    profile.currentCape = object.value(QStringLiteral("cape")).toString();
    return profile;
}

void insertIfSet(QJsonObject& out, const QString& key, const QString& value)
{
    if (!value.isEmpty())
        out.insert(key, value);
}

}  // namespace

bool AuthToken::expiresWithin(qint64 seconds) const
{
    if (!notAfter.isValid())
        return true;
    return QDateTime::currentDateTimeUtc().addSecs(seconds) >= notAfter;
}

QJsonObject AccountData::saveState() const
{
    QJsonObject out;
    out.insert(QStringLiteral("type"), typeString());
    if (type == AccountType::MSA) {
        out.insert(QStringLiteral("msa-client-id"), msaClientID);
        insertToken(out, QStringLiteral("msa"), msaToken);
        insertToken(out, QStringLiteral("utoken"), userToken);
        insertToken(out, QStringLiteral("xrp-mc"), xboxApiToken);
    }
    insertToken(out, QStringLiteral("ygg"), yggdrasilToken);
    out.insert(QStringLiteral("profile"), profileToJson(profile));
    QJsonObject entitlementObject;
    entitlementObject.insert(QStringLiteral("ownsMinecraft"), entitlement.ownsMinecraft);
    entitlementObject.insert(QStringLiteral("canPlayMinecraft"), entitlement.canPlayMinecraft);
    out.insert(QStringLiteral("entitlement"), entitlementObject);
    insertIfSet(out, QStringLiteral("alias"), alias);
    insertIfSet(out, QStringLiteral("skinServerUrl"), skinServerUrl);
    insertIfSet(out, QStringLiteral("authServerUrl"), authServerUrl);
    if (type == AccountType::Authlib && !authServerMetadata.isEmpty())
        out.insert(QStringLiteral("authServerMetadata"), authServerMetadata);
    return out;
}

bool AccountData::resumeStateFromV3(const QJsonObject& data)
{
    const QString typeText = data.value(QStringLiteral("type")).toString();
    if (typeText == QLatin1String("MSA"))
        type = AccountType::MSA;
    else if (typeText == QLatin1String("Offline"))
        type = AccountType::Offline;
    else if (typeText == QLatin1String("Authlib"))
        type = AccountType::Authlib;
    else
        return false;

    if (type == AccountType::MSA) {
        msaClientID = data.value(QStringLiteral("msa-client-id")).toString();
        msaToken = tokenFromJson(data.value(QStringLiteral("msa")));
        userToken = tokenFromJson(data.value(QStringLiteral("utoken")));
        xboxApiToken = tokenFromJson(data.value(QStringLiteral("xrp-mc")));
    }
    yggdrasilToken = tokenFromJson(data.value(QStringLiteral("ygg")));
    profile = profileFromJson(data.value(QStringLiteral("profile")).toObject());
    const QJsonObject entitlementObject = data.value(QStringLiteral("entitlement")).toObject();
    entitlement.ownsMinecraft = entitlementObject.value(QStringLiteral("ownsMinecraft")).toBool();
    entitlement.canPlayMinecraft = entitlementObject.value(QStringLiteral("canPlayMinecraft")).toBool();
    alias = data.value(QStringLiteral("alias")).toString();
    skinServerUrl = data.value(QStringLiteral("skinServerUrl")).toString();
    authServerUrl = data.value(QStringLiteral("authServerUrl")).toString();
    authServerMetadata = type == AccountType::Authlib ? data.value(QStringLiteral("authServerMetadata")).toObject() : QJsonObject();

    // An offline account is nothing without its name, a custom-server account without its server.
    if (type == AccountType::Offline && profile.name.isEmpty())
        return false;
    if (type == AccountType::Authlib && authServerUrl.isEmpty())
        return false;

    accountState = type == AccountType::Offline ? AccountState::Offline : AccountState::Unchecked;
    if (type == AccountType::Authlib && !isSecureAuthServerUrl(QUrl(authServerUrl))) {
        // Kept, so that nothing of the user's is lost, but never signed in with.
        accountState = AccountState::Errored;
        lastError = QCoreApplication::translate("AccountData", "The auth server address must use HTTPS.");
    }
    return true;
}

QString AccountData::profileName() const
{
    if (profile.name.isEmpty())
        return QCoreApplication::translate("AccountData", "No Minecraft profile");
    return profile.name;
}

QString AccountData::typeString() const
{
    switch (type) {
        case AccountType::MSA:
            return QStringLiteral("MSA");
        case AccountType::Offline:
            return QStringLiteral("Offline");
        case AccountType::Authlib:
            return QStringLiteral("Authlib");
    }
    return QString();
}

bool AccountData::isSecureAuthServerUrl(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host().toLower();
    return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") || host == QLatin1String("::1");
}
