#pragma once

#include <QString>
#include <QUrl>

class SettingsObject;

// The base addresses of the outside sign-in services: the build's defaults, each replaced by its
// override setting when that holds an address tokens may be sent to.
namespace AuthEndpoints {

inline constexpr const char* kMsaAuthorityOverride = "MSAAuthURLOverride";
inline constexpr const char* kXboxUserAuthOverride = "XboxUserAuthURLOverride";
inline constexpr const char* kXstsAuthOverride = "XSTSAuthURLOverride";
inline constexpr const char* kMinecraftServicesOverride = "MinecraftServicesURLOverride";
inline constexpr const char* kSessionServerOverride = "SessionServerURLOverride";

// Registers the override settings, all empty by default.
void registerSettings(SettingsObject& settings);

QUrl msaAuthority();
QUrl xboxUserAuth();
QUrl xstsAuth();
QUrl minecraftServices();
QUrl sessionServer();

// The Microsoft client id of this run.
QString msaClientId();

// The path below the base, with exactly one "/" between them whatever either side holds. Parts that
// come from outside (names, ids) must be percent-encoded by the caller (segment()).
QUrl join(const QUrl& base, const QString& path);
QString segment(const QString& text);

}  // namespace AuthEndpoints
