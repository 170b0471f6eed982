#pragma once

#include <QByteArray>
#include <QString>

#include "AccountData.h"
#include "MinecraftProfile.h"

// Readers of the answers of the sign-in services. Each gives false, and leaves its output alone, when
// the answer is not what it reads.
namespace Parsers {

// A session-server profile: id, name and the base64 "textures" property. A cape becomes the entry
// "cape", also made the current one.
bool parseMinecraftProfileMojang(const QByteArray& data, MinecraftProfile& output);

// The game services' own profile answer, with its skins and capes.
bool parseMinecraftProfile(const QByteArray& data, MinecraftProfile& output);

bool parseMinecraftEntitlements(const QByteArray& data, MinecraftEntitlement& output);

// An Xbox Live user or XSTS token answer, with its user hash in extra "uhs".
bool parseXTokenResponse(const QByteArray& data, AuthToken& output);

// An OAuth 2.0 token answer (Microsoft, or the game services' login): access token, refresh token when
// given, and the lifetime from "expires_in".
bool parseOAuthTokenResponse(const QByteArray& data, AuthToken& output);

}  // namespace Parsers
