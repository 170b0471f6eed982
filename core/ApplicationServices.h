#pragma once

#include <QString>
#include <memory>

class SettingsObject;
class QNetworkAccessManager;
class HttpMetaCache;
namespace Meta {
class Index;
}

namespace Tarvel {

// What the layers below the application need of it. Application implements this and
// installs itself at start-up; tests install their own implementation. Lower layers
// never include app/, they call services() instead.
class ApplicationServices {
public:
    // Bits of capabilities(), fixed at start-up.
    enum Capability {
        SupportsMSA = 1 << 0,       // a Microsoft client id is configured
        SupportsFlame = 1 << 1,     // a CurseForge API key is configured
        SupportsGameMode = 1 << 2,
        SupportsMangoHud = 1 << 3,
    };

    virtual ~ApplicationServices() = default;

    virtual std::shared_ptr<SettingsObject> settings() const = 0;
    virtual QNetworkAccessManager* network() = 0;
    virtual std::shared_ptr<HttpMetaCache> metacache() = 0;
    virtual QString getUserAgent() const = 0;
    virtual QString getFlameAPIKey() const = 0;
    virtual int capabilities() const = 0;
    // The one metadata index of the run, created empty on first use and owned by the application.
    virtual Meta::Index* metadataIndex() = 0;
};

// The installed services, or null before start-up installed them.
ApplicationServices* services();
void setServices(ApplicationServices* services);

}  // namespace Tarvel
