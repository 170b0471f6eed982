#pragma once

#include <QString>
#include <memory>

// What a launch needs of an account: filled from the account (MinecraftAccount::fillSession),
// then given its mode and, offline, its player name by whoever starts the launch.
struct AuthSession {
    enum LaunchMode { Online = 0, Offline = 1, Demo = 2 };

    // The placeholders of a session without a game token, which the launch log does not censor.
    static constexpr const char* kNoSessionId = "-";
    static constexpr const char* kNoAccessToken = "0";

    QString sessionId = QString::fromLatin1(kNoSessionId);
    QString accessToken = QString::fromLatin1(kNoAccessToken);
    QString playerName;
    QString profileId;
    QString userType;
    LaunchMode launchMode = Online;
    // An offline game (no tokens) whose files are still resolved and downloaded online, as an
    // offline account's game is: the account is a way to sign in, not a network mode. Only the
    // offline launch the user asks for keeps to the local copies.
    bool onlineGameFiles = false;
    bool usesCustomAuthServer = false;
    QString authServerUrl;
    // The custom server's metadata (its API root's answer, compact JSON), for the authentication
    // agent to use instead of fetching it again; empty when it is not known.
    QByteArray authServerMetadata;

    // Whether the launch may use only what is already on disk.
    bool localFilesOnly() const { return launchMode == Offline && !onlineGameFiles; }
};

using AuthSessionPtr = std::shared_ptr<AuthSession>;
