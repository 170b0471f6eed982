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
    bool usesCustomAuthServer = false;
    QString authServerUrl;
};

using AuthSessionPtr = std::shared_ptr<AuthSession>;
