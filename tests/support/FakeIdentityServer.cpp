#include "FakeIdentityServer.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace {

using Request = TestHttpServer::Request;
using Response = TestHttpServer::Response;

Response json(const QJsonObject& object, int status = 200)
{
    Response response = Response::withStatus(status, QJsonDocument(object).toJson(QJsonDocument::Compact));
    response.header("Content-Type", "application/json");
    return response;
}

Response oauthError(const QString& error, const QString& description = QString())
{
    return json({{QStringLiteral("error"), error}, {QStringLiteral("error_description"), description}}, 400);
}

QUrlQuery form(const Request& request)
{
    QUrlQuery query;
    query.setQuery(QString::fromUtf8(request.body).replace(QLatin1Char('+'), QStringLiteral("%20")));
    return query;
}

QString formValue(const QUrlQuery& query, const QString& key)
{
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

QJsonObject bodyObject(const Request& request)
{
    return QJsonDocument::fromJson(request.body).object();
}

QString bearer(const Request& request)
{
    const QByteArray value = request.header("Authorization");
    return value.startsWith("Bearer ") ? QString::fromUtf8(value.mid(7)) : QString();
}

QJsonObject xToken(const QString& token, const QString& uhs)
{
    QJsonObject claim{{QStringLiteral("uhs"), uhs}};
    return {{QStringLiteral("IssueInstant"), QStringLiteral("2024-01-01T00:00:00.0000000Z")},
            {QStringLiteral("NotAfter"), QDateTime::currentDateTimeUtc().addDays(1).toString(Qt::ISODateWithMs)},
            {QStringLiteral("Token"), token},
            {QStringLiteral("DisplayClaims"), QJsonObject{{QStringLiteral("xui"), QJsonArray{claim}}}}};
}

}  // namespace

FakeIdentityServer::FakeIdentityServer(QObject* parent) : QObject(parent)
{
}

QString FakeIdentityServer::mint(const QString& prefix)
{
    const QString value = QStringLiteral("%1-%2-%3").arg(prefix).arg(++m_serial).arg(QString::number(quintptr(this), 36));
    m_secrets.append(value);
    return value;
}

bool FakeIdentityServer::start()
{
    if (!m_http.listen())
        return false;

    m_http.route(QStringLiteral("/msa/consumers/oauth2/v2.0/authorize"), [this](const Request& r) { return authorize(r); });
    m_http.route(QStringLiteral("/msa/consumers/oauth2/v2.0/token"), [this](const Request& r) { return token(r); });
    m_http.route(QStringLiteral("/msa/consumers/oauth2/v2.0/devicecode"), [this](const Request& r) {
        const QUrlQuery query = form(r);
        if (formValue(query, QStringLiteral("client_id")) != clientId)
            return oauthError(QStringLiteral("unauthorized_client"), QStringLiteral("Unknown client"));
        if (deviceCodeFailures > 0) {
            --deviceCodeFailures;
            return Response::withStatus(500);
        }
        m_deviceCode = mint(QStringLiteral("device-code"));
        m_polls = 0;
        return json({{QStringLiteral("device_code"), m_deviceCode},
                     {QStringLiteral("user_code"), QStringLiteral("ABCD-EFGH")},
                     {QStringLiteral("verification_uri"), QStringLiteral("https://www.microsoft.com/link")},
                     {QStringLiteral("expires_in"), deviceExpiresIn},
                     {QStringLiteral("interval"), deviceInterval},
                     {QStringLiteral("message"), QStringLiteral("Go and type the code")}});
    });

    m_http.route(QStringLiteral("/xbl/user/authenticate"), [this](const Request& r) {
        const QJsonObject body = bodyObject(r);
        const QJsonObject properties = body.value(QStringLiteral("Properties")).toObject();
        if (properties.value(QStringLiteral("RpsTicket")).toString() != QStringLiteral("d=") + lastMsaAccessToken ||
            body.value(QStringLiteral("RelyingParty")).toString() != QLatin1String("http://auth.xboxlive.com"))
            return Response::withStatus(400);
        m_userToken = mint(QStringLiteral("xbl-user"));
        return json(xToken(m_userToken, userHash));
    });

    m_http.route(QStringLiteral("/xsts/xsts/authorize"), [this](const Request& r) {
        const QJsonObject body = bodyObject(r);
        const QJsonArray userTokens = body.value(QStringLiteral("Properties")).toObject().value(QStringLiteral("UserTokens")).toArray();
        if (userTokens.size() != 1 || userTokens.first().toString() != m_userToken ||
            body.value(QStringLiteral("RelyingParty")).toString() != QLatin1String("rp://api.minecraftservices.com/"))
            return Response::withStatus(400);
        if (xstsError != 0)
            return json({{QStringLiteral("Identity"), QStringLiteral("0")},
                         {QStringLiteral("XErr"), double(xstsError)},
                         {QStringLiteral("Message"), QString()}},
                        401);
        m_xstsToken = mint(QStringLiteral("xsts"));
        return json(xToken(m_xstsToken, userHash));
    });

    m_http.route(QStringLiteral("/mc/authentication/login_with_xbox"), [this](const Request& r) {
        if (bodyObject(r).value(QStringLiteral("identityToken")).toString() != QStringLiteral("XBL3.0 x=%1;%2").arg(userHash, m_xstsToken))
            return Response::withStatus(401);
        lastGameToken = mint(QStringLiteral("game-token"));
        return json({{QStringLiteral("access_token"), lastGameToken},
                     {QStringLiteral("expires_in"), 86400},
                     {QStringLiteral("token_type"), QStringLiteral("Bearer")}});
    });

    m_http.route(QStringLiteral("/mc/entitlements/license"), [this](const Request& r) {
        if (bearer(r) != lastGameToken || r.query.queryItemValue(QStringLiteral("requestId")).isEmpty())
            return Response::withStatus(401);
        QJsonArray items;
        if (ownsGame) {
            items.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("product_minecraft")}});
            items.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("game_minecraft")}});
        }
        return json({{QStringLiteral("items"), items}});
    });

    m_http.routePrefix(QStringLiteral("/mc/minecraft/profile/name/"), [this](const Request& r) {
        if (bearer(r) != lastGameToken)
            return Response::withStatus(401);
        static const QString prefix = QStringLiteral("/mc/minecraft/profile/name/");
        QString name = r.path.mid(prefix.size());
        if (!name.endsWith(QLatin1String("/available")))
            return Response::withStatus(404);
        name.chop(QStringLiteral("/available").size());
        checkedNames.append(name);
        Response response = (!nameAnswer.isEmpty() || nameAnswerCode != 200) ? Response::withStatus(nameAnswerCode, nameAnswer)
                                                                             : json({{QStringLiteral("status"), nameStatus}});
        response.delayMs = nameAnswerDelayMs;
        return response;
    });

    // Player name lookup: the profile's id for its name in any letter case, else 404; lookupAnswer
    // replaces the answer's body when set.
    m_http.routePrefix(QStringLiteral("/mc/minecraft/profile/lookup/name/"), [this](const Request& r) {
        static const QString prefix = QStringLiteral("/mc/minecraft/profile/lookup/name/");
        const QString name = QUrl::fromPercentEncoding(r.path.mid(prefix.size()).toUtf8());
        lookedUpNames.append(name);
        if (!lookupAnswer.isEmpty())
            return Response::ok(lookupAnswer, "application/json");
        if (name.compare(profileName, Qt::CaseInsensitive) != 0)
            return Response::withStatus(404);
        return json({{QStringLiteral("id"), profileId}, {QStringLiteral("name"), profileName}});
    });

    const auto skinChange = [this](const QByteArray& method) {
        return [this, method](const Request& r) {
            if (bearer(r) != lastGameToken)
                return Response::withStatus(401);
            if (r.method != method && !(method == "PUT" && r.method == "DELETE"))
                return Response::withStatus(405);
            if (skinChangeCode != 200)
                return Response::withStatus(skinChangeCode);
            return json({{QStringLiteral("id"), profileId}, {QStringLiteral("name"), profileName}});
        };
    };
    m_http.route(QStringLiteral("/mc/minecraft/profile/skins"), skinChange("POST"));
    m_http.route(QStringLiteral("/mc/minecraft/profile/skins/active"), skinChange("DELETE"));
    m_http.route(QStringLiteral("/mc/minecraft/profile/capes/active"), skinChange("PUT"));

    m_http.route(QStringLiteral("/mc/minecraft/profile"), [this](const Request& r) {
        if (bearer(r) != lastGameToken)
            return Response::withStatus(401);
        if (r.method == "POST") {
            const QString name = bodyObject(r).value(QStringLiteral("profileName")).toString();
            createdProfileNames.append(name);
            if (createProfileCode != 200) {
                Response response = Response::withStatus(createProfileCode, createProfileError);
                if (createProfileError.startsWith('{'))
                    response.header("Content-Type", "application/json");
                return response;
            }
            profileName = name;
            profileMissing = false;
            return json({{QStringLiteral("id"), profileId}, {QStringLiteral("name"), profileName}});
        }
        if (profileMissing)
            return json({{QStringLiteral("path"), QStringLiteral("/minecraft/profile")},
                         {QStringLiteral("errorType"), QStringLiteral("NOT_FOUND")},
                         {QStringLiteral("error"), QStringLiteral("NOT_FOUND")}},
                        404);
        QJsonArray skins{QJsonObject{{QStringLiteral("id"), QStringLiteral("skin-1")},
                                     {QStringLiteral("state"), QStringLiteral("ACTIVE")},
                                     {QStringLiteral("url"), m_http.url(QStringLiteral("/textures/skin.png")).toString()},
                                     {QStringLiteral("variant"), QStringLiteral("SLIM")}}};
        QJsonArray capes{QJsonObject{{QStringLiteral("id"), QStringLiteral("cape-a")},
                                     {QStringLiteral("state"), QStringLiteral("ACTIVE")},
                                     {QStringLiteral("url"), m_http.url(QStringLiteral("/textures/cape-a.png")).toString()},
                                     {QStringLiteral("alias"), QStringLiteral("Migrator")}},
                         QJsonObject{{QStringLiteral("id"), QStringLiteral("cape-b")},
                                     {QStringLiteral("state"), QStringLiteral("INACTIVE")},
                                     {QStringLiteral("url"), m_http.url(QStringLiteral("/textures/cape-b.png")).toString()},
                                     {QStringLiteral("alias"), QStringLiteral("Vanilla")}}};
        return json({{QStringLiteral("id"), profileId},
                     {QStringLiteral("name"), profileName},
                     {QStringLiteral("skins"), skins},
                     {QStringLiteral("capes"), capes}});
    });

    m_http.route(QStringLiteral("/textures/skin.png"), [this](const Request&) { return Response::ok(skinPng, "image/png"); });

    // The custom server: the given root only points onwards.
    m_http.route(QStringLiteral("/given"), [this](const Request&) {
        return Response::ok("{}", "application/json").header("X-Authlib-Injector-API-Location", "/api/yggdrasil/");
    });
    authlibMetadata = {
        {QStringLiteral("meta"), QJsonObject{{QStringLiteral("serverName"), QStringLiteral("Test")},
                                             {QStringLiteral("implementationName"), QStringLiteral("fake")}}},
        {QStringLiteral("skinDomains"), QJsonArray{QStringLiteral("127.0.0.1")}},
        {QStringLiteral("signaturePublickey"),
         QStringLiteral("-----BEGIN PUBLIC KEY-----\nMIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEAtest\n-----END PUBLIC KEY-----\n")}};
    m_http.route(QStringLiteral("/api/yggdrasil/"), [this](const Request&) { return json(authlibMetadata); });
    m_http.route(QStringLiteral("/api/yggdrasil/authserver/validate"), [this](const Request& r) {
        const QJsonObject body = bodyObject(r);
        const bool known =
            body.value(QStringLiteral("accessToken")).toString() == authlibAccessToken && !authlibAccessToken.isEmpty() &&
            (!body.contains(QStringLiteral("clientToken")) || body.value(QStringLiteral("clientToken")).toString() == authlibClientToken);
        if (!known || authlibTokenInvalid)
            return json({{QStringLiteral("error"), QStringLiteral("ForbiddenOperationException")},
                         {QStringLiteral("errorMessage"), QStringLiteral("Invalid token.")}},
                        403);
        return Response::withStatus(204);
    });
    auto authlibAnswer = [this](bool withSelected) {
        QJsonObject profile{{QStringLiteral("id"), profileId}, {QStringLiteral("name"), profileName}};
        QJsonObject answer{{QStringLiteral("accessToken"), authlibAccessToken},
                           {QStringLiteral("clientToken"), authlibClientToken},
                           {QStringLiteral("availableProfiles"), QJsonArray{profile}},
                           {QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), QStringLiteral("user-1")}}}};
        if (withSelected)
            answer.insert(QStringLiteral("selectedProfile"), profile);
        return json(answer);
    };
    m_http.route(QStringLiteral("/api/yggdrasil/authserver/authenticate"), [this, authlibAnswer](const Request& r) {
        const QJsonObject body = bodyObject(r);
        if (body.value(QStringLiteral("username")).toString() != authlibUser ||
            body.value(QStringLiteral("password")).toString() != authlibPassword)
            return json({{QStringLiteral("error"), QStringLiteral("ForbiddenOperationException")},
                         {QStringLiteral("errorMessage"), QStringLiteral("Invalid credentials. Invalid username or password.")}},
                        403);
        if (body.value(QStringLiteral("agent")).toObject().value(QStringLiteral("name")).toString() != QLatin1String("Minecraft"))
            return Response::withStatus(400);
        authlibClientToken = body.value(QStringLiteral("clientToken")).toString();
        authlibAccessToken = mint(QStringLiteral("ygg-token"));
        return authlibAnswer(!authlibNoSelectedProfile);
    });
    m_http.route(QStringLiteral("/api/yggdrasil/authserver/refresh"), [this, authlibAnswer](const Request& r) {
        const QJsonObject body = bodyObject(r);
        if (body.value(QStringLiteral("accessToken")).toString() != authlibAccessToken ||
            body.value(QStringLiteral("clientToken")).toString() != authlibClientToken)
            return json({{QStringLiteral("error"), QStringLiteral("ForbiddenOperationException")},
                         {QStringLiteral("errorMessage"), QStringLiteral("Invalid token.")}},
                        403);
        const bool binds = body.contains(QStringLiteral("selectedProfile"));
        authlibAccessToken = mint(QStringLiteral("ygg-token"));
        authlibTokenInvalid = false;
        return authlibAnswer(!authlibNoSelectedProfile || binds);
    });
    auto sessionProfile = [this](const Request& r, const QString& prefix) {
        if (r.path != prefix + profileId)
            return Response::withStatus(404);
        QJsonObject skin{{QStringLiteral("url"), m_http.url(QStringLiteral("/textures/skin.png")).toString()}};
        skin.insert(QStringLiteral("metadata"), QJsonObject{{QStringLiteral("model"), QStringLiteral("slim")}});
        const QJsonObject textures{{QStringLiteral("textures"), QJsonObject{{QStringLiteral("SKIN"), skin}}}};
        const QByteArray value = QJsonDocument(textures).toJson(QJsonDocument::Compact).toBase64();
        return json({{QStringLiteral("id"), profileId},
                     {QStringLiteral("name"), profileName},
                     {QStringLiteral("properties"), QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("textures")},
                                                                           {QStringLiteral("value"), QString::fromLatin1(value)}}}}});
    };
    m_http.routePrefix(QStringLiteral("/api/yggdrasil/sessionserver/session/minecraft/profile/"), [sessionProfile](const Request& r) {
        return sessionProfile(r, QStringLiteral("/api/yggdrasil/sessionserver/session/minecraft/profile/"));
    });
    m_http.routePrefix(QStringLiteral("/session/session/minecraft/profile/"), [sessionProfile](const Request& r) {
        return sessionProfile(r, QStringLiteral("/session/session/minecraft/profile/"));
    });

    // The skin server.
    m_http.routePrefix(QStringLiteral("/csl/"), [this](const Request& r) {
        if (r.path == QStringLiteral("/csl/textures/f00dcafe"))
            return Response::ok(cslSkinPng, "image/png");
        if (r.path == QStringLiteral("/csl/%1.json").arg(profileName) && !cslSkinPng.isEmpty())
            return json({{QStringLiteral("username"), profileName},
                         {QStringLiteral("skins"),
                          QJsonObject{{cslSlim ? QStringLiteral("slim") : QStringLiteral("default"), QStringLiteral("f00dcafe")}}}});
        return Response::withStatus(404);
    });
    return true;
}

Response FakeIdentityServer::authorize(const Request& request)
{
    const QUrlQuery& query = request.query;
    auto value = [&query](const char* key) { return query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded); };
    if (value("client_id") != clientId || value("response_type") != QLatin1String("code") ||
        value("code_challenge_method") != QLatin1String("S256") || value("code_challenge").isEmpty() ||
        value("scope") != QLatin1String("XboxLive.signin offline_access") || value("state").isEmpty())
        return Response::withStatus(400, "bad authorize request");
    m_codeChallenge = value("code_challenge");
    m_redirectUri = value("redirect_uri");
    m_issuedCode = mint(QStringLiteral("auth-code"));
    QUrl target(m_redirectUri);
    QUrlQuery reply;
    reply.addQueryItem(QStringLiteral("code"), m_issuedCode);
    reply.addQueryItem(QStringLiteral("state"), value("state"));
    target.setQuery(reply);
    return Response::redirect(302, target.toEncoded());
}

Response FakeIdentityServer::token(const Request& request)
{
    if (tokenEndpointBroken)
        return Response::withStatus(500, "down for maintenance");
    const QUrlQuery query = form(request);
    if (formValue(query, QStringLiteral("client_id")) != clientId)
        return oauthError(QStringLiteral("unauthorized_client"), QStringLiteral("Unknown client"));
    const QString grant = formValue(query, QStringLiteral("grant_type"));

    if (grant == QLatin1String("authorization_code")) {
        const QByteArray verifier = formValue(query, QStringLiteral("code_verifier")).toLatin1();
        const QString challenge = QString::fromLatin1(QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                                                          .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        if (m_issuedCode.isEmpty() || formValue(query, QStringLiteral("code")) != m_issuedCode || challenge != m_codeChallenge ||
            formValue(query, QStringLiteral("redirect_uri")) != m_redirectUri)
            return oauthError(QStringLiteral("invalid_grant"), QStringLiteral("The code or its verifier is wrong."));
        m_issuedCode.clear();
        return issueMsaTokens();
    }
    if (grant == QLatin1String("urn:ietf:params:oauth:grant-type:device_code")) {
        if (formValue(query, QStringLiteral("device_code")) != m_deviceCode)
            return oauthError(QStringLiteral("invalid_grant"));
        if (m_polls++ < pendingPolls)
            return oauthError(QStringLiteral("authorization_pending"));
        if (declineDevice)
            return oauthError(QStringLiteral("authorization_declined"));
        return issueMsaTokens();
    }
    if (grant == QLatin1String("refresh_token")) {
        if (!m_refreshTokens.removeOne(formValue(query, QStringLiteral("refresh_token"))) ||
            formValue(query, QStringLiteral("scope")) != QLatin1String("XboxLive.signin offline_access"))
            return oauthError(QStringLiteral("invalid_grant"), QStringLiteral("The refresh token has expired."));
        return issueMsaTokens();
    }
    return oauthError(QStringLiteral("unsupported_grant_type"));
}

Response FakeIdentityServer::issueMsaTokens()
{
    lastMsaAccessToken = mint(QStringLiteral("msa-access"));
    currentRefreshToken = mint(QStringLiteral("msa-refresh+/!$"));
    m_refreshTokens.append(currentRefreshToken);
    return json({{QStringLiteral("access_token"), lastMsaAccessToken},
                 {QStringLiteral("refresh_token"), currentRefreshToken},
                 {QStringLiteral("expires_in"), 3600},
                 {QStringLiteral("token_type"), QStringLiteral("bearer")}});
}
