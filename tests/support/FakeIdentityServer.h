#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>

#include "TestHttpServer.h"

// The outside sign-in services on one test server on 127.0.0.1, speaking their protocols and
// checking what they are sent: the Microsoft identity platform (authorize with PKCE, device code,
// token), Xbox Live user and XSTS tokens, the game services (login, entitlements, profile), the
// session server, a custom authentication server whose given root points elsewhere by header, and a
// CustomSkinAPI skin server. The knobs below script its answers.
class FakeIdentityServer : public QObject {
    Q_OBJECT
public:
    explicit FakeIdentityServer(QObject* parent = nullptr);

    bool start();
    TestHttpServer& http() { return m_http; }

    QString msaBase() const { return m_http.url(QStringLiteral("/msa/consumers/oauth2/v2.0/")).toString(); }
    QString xboxUserBase() const { return m_http.url(QStringLiteral("/xbl/")).toString(); }
    QString xstsBase() const { return m_http.url(QStringLiteral("/xsts/")).toString(); }
    QString servicesBase() const { return m_http.url(QStringLiteral("/mc")).toString(); }
    QString sessionBase() const { return m_http.url(QStringLiteral("/session")).toString(); }
    // The address a user types; it answers with the header that moves the root to authlibRealRoot().
    QString authlibGivenRoot() const { return m_http.url(QStringLiteral("/given")).toString(); }
    QString authlibRealRoot() const { return m_http.url(QStringLiteral("/api/yggdrasil/")).toString(); }
    QString skinServerRoot() const { return m_http.url(QStringLiteral("/csl")).toString(); }

    // Microsoft.
    QString clientId = QStringLiteral("test-client-id");
    int pendingPolls = 2;          // device-code polls answered "authorization_pending" before success
    bool declineDevice = false;    // answer "authorization_declined" instead of success
    int deviceCodeFailures = 0;    // device-code requests answered 500 before one is served
    double deviceExpiresIn = 900;  // the device code answer's "expires_in"
    double deviceInterval = 0;     // and its "interval"
    QString currentRefreshToken;   // the refresh token handed out last
    // Every refresh token is good for one use; this ends all that are still good.
    void revokeRefreshTokens() { m_refreshTokens.clear(); }
    // Takes a refresh token as if handed out earlier, for an account written to disk by hand.
    void acceptRefreshToken(const QString& token)
    {
        m_refreshTokens.append(token);
        m_secrets.append(token);
    }
    QString lastMsaAccessToken;
    bool tokenEndpointBroken = false;  // 500 from the token endpoint

    // Xbox Live.
    qint64 xstsError = 0;  // an XErr to refuse the XSTS token with (401)
    QString userHash = QStringLiteral("uhs-4711");

    // Game services.
    bool ownsGame = true;
    bool profileMissing = false;  // 404 from the profile
    QString profileId = QStringLiteral("0123456789abcdef0123456789abcdef");
    QString profileName = QStringLiteral("TestPlayer");
    QByteArray skinPng;  // served as the profile's skin
    QString lastGameToken;
    // Name availability: the "status" answered, or, when nameAnswer is set, that body as it is.
    QString nameStatus = QStringLiteral("AVAILABLE");
    QByteArray nameAnswer;
    int nameAnswerCode = 200;
    int nameAnswerDelayMs = 0;  // how long an answer is held back, read when the question comes
    QStringList checkedNames;   // every name asked about, in order
    QStringList lookedUpNames;  // every player name looked up, in order
    QByteArray lookupAnswer;    // when set, the body of every name lookup
    // Profile creation: a status other than 200 answers createProfileError (may be empty).
    int createProfileCode = 200;
    QByteArray createProfileError;
    QStringList createdProfileNames;  // the "profileName" of every creation asked for
    // Skin and cape changes answer this status; what they were sent is in http().requests().
    int skinChangeCode = 200;

    // Custom server.
    QString authlibUser = QStringLiteral("alice@example.org");
    QString authlibPassword = QStringLiteral("open sesame");
    bool authlibNoSelectedProfile = false;  // answer with available profiles only, to be bound by refresh
    QString authlibAccessToken;
    QString authlibClientToken;
    bool authlibTokenInvalid = false;  // validate refuses the token (403) that refresh still takes
    // What the real API root answers: the server's public metadata.
    QJsonObject authlibMetadata;

    // Skin server.
    QByteArray cslSkinPng;
    bool cslSlim = true;

    // Every secret handed out, to look for in logs and URLs.
    QStringList secrets() const { return m_secrets; }

private:
    TestHttpServer::Response authorize(const TestHttpServer::Request& request);
    TestHttpServer::Response token(const TestHttpServer::Request& request);
    TestHttpServer::Response issueMsaTokens();
    QString mint(const QString& prefix);

    TestHttpServer m_http;
    QString m_codeChallenge;
    QString m_redirectUri;
    QString m_issuedCode;
    QString m_deviceCode;
    int m_polls = 0;
    QString m_userToken;
    QString m_xstsToken;
    int m_serial = 0;
    QStringList m_secrets;
    QStringList m_refreshTokens;
};
