#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include "MinecraftProfile.h"

enum class AccountType { MSA = 0, Offline = 1, Authlib = 2 };

// Where an account stands in this run. Not stored: a loaded account is unchecked until a flow ran.
enum class AccountState {
    Unchecked,  // loaded, no flow has run yet
    Offline,    // an offline account, always usable
    Working,    // a sign-in or refresh flow runs
    Online,     // the last flow succeeded
    Errored,    // the last flow failed on something passing (network, server trouble); tried again later
    Expired,    // the sign-in is no longer accepted; the user has to sign in again
    Gone,       // the account no longer exists at its service
    NotOwned,   // signed in, but the Microsoft account does not own the game and has no profile
};

// One stored token with its lifetime. A token object is written only when it is stored.
struct AuthToken {
    QString token;
    QString refreshToken;
    QDateTime issueInstant;
    QDateTime notAfter;  // invalid when the service did not say
    QVariantMap extra;   // "uhs" of the Xbox tokens, "clientToken" of a custom server's token

    bool isStored() const { return !token.isEmpty() || !refreshToken.isEmpty(); }
    // True without a known expiry as well: such a token is not trusted for long.
    bool expiresWithin(qint64 seconds) const;
};

struct MinecraftEntitlement {
    bool ownsMinecraft = false;
    bool canPlayMinecraft = false;
};

// The stored state of one account: what the accounts file keeps, plus the few things a run learns.
// Owned by its MinecraftAccount; the sign-in flows write into it.
struct AccountData {
    AccountType type = AccountType::MSA;

    QString msaClientID;       // the Microsoft client id that obtained the tokens
    AuthToken msaToken;        // "msa": Microsoft access and refresh token
    AuthToken userToken;       // "utoken": Xbox Live user token
    AuthToken xboxApiToken;    // "xrp-mc": XSTS token for the game services
    AuthToken yggdrasilToken;  // "ygg": the game access token handed to the game

    MinecraftProfile profile;
    MinecraftEntitlement entitlement;

    QString alias;
    QString skinServerUrl;
    QString authServerUrl;  // custom servers: the API root as the user gave it
    // Custom servers: the answer of the API root (the server's public metadata), which the
    // authentication agent is handed so that the game does not fetch it again.
    QJsonObject authServerMetadata;

    // Not stored.
    AccountState accountState = AccountState::Unchecked;
    QString lastError;
    QString resolvedAuthServerUrl;  // the root a custom server pointed to by its API-location header

    // The account's object of the accounts file (format version 3). It marks no default account.
    QJsonObject saveState() const;
    // Reads such an object; false when it is not one. Leaves the data unusable on false.
    bool resumeStateFromV3(const QJsonObject& data);

    QString accessToken() const { return yggdrasilToken.token; }
    QString profileId() const { return profile.id; }
    // The profile name, or "No Minecraft profile".
    QString profileName() const;
    QString typeString() const;

    // Tokens may go only over HTTPS, or to this machine.
    static bool isSecureAuthServerUrl(const QUrl& url);
    // Larger metadata is not kept: it would bloat the accounts file and the game's command line.
    static constexpr qsizetype kMaxAuthServerMetadataBytes = 48 * 1024;
};
