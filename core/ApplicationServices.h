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
    virtual ~ApplicationServices() = default;

    virtual std::shared_ptr<SettingsObject> settings() const = 0;
    virtual QNetworkAccessManager* network() = 0;
    virtual std::shared_ptr<HttpMetaCache> metacache() = 0;
    virtual QString getUserAgent() const = 0;
};

// The installed services, or null before start-up installed them.
ApplicationServices* services();
void setServices(ApplicationServices* services);

}  // namespace Tarvel
