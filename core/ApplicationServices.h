#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class SettingsObject;
class QNetworkAccessManager;
class HttpMetaCache;
class InstanceIconStore;
class JavaInstallList;
class AccountList;
class LaunchInteraction;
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
        SupportsMSA = 1 << 0,    // a Microsoft client id is configured
        SupportsFlame = 1 << 1,  // a CurseForge API key is configured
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
    // The Microsoft client id the sign-in uses: the override setting, else the build's. The default
    // answers the build's id, for tools and tests that have no settings of their own.
    virtual QString getMSAClientID() const;
    // The store of instance icons, for the icons that imported packs bring along. Not pure so
    // that services without a user interface need not provide one: null means no icon store.
    virtual InstanceIconStore* instanceIcons() { return nullptr; }

    // Where the mod platforms' APIs are, without a trailing "/". The build's locations; only a
    // test points them elsewhere, which is why these are not pure.
    virtual QString modrinthApiBaseUrl() const;
    virtual QString flameApiBaseUrl() const;
    // The hosts a Modrinth pack may download its files from, compared exactly.
    virtual QStringList modrinthTrustedHosts() const;
    // The ATLauncher download server and API, each with its trailing "/".
    virtual QString atlDownloadServerUrl() const;
    virtual QString atlApiBaseUrl() const;
    // The Technic platform API, the FTB modpacks API and the legacy FTB file distribution: the
    // build's, like the above.
    virtual QString technicApiBaseUrl() const;
    virtual QString ftbApiBaseUrl() const;
    virtual QString legacyFtbCdnBaseUrl() const;
    // The authentication agent's download and its SHA-256 (hex): the build's, like the above.
    virtual QString authlibInjectorUrl() const;
    virtual QString authlibInjectorSha256() const;

    // Not pure, so that services of tests and tools that never touch Java need not provide them.
    // The first file of that name in the launcher's jar folders; empty when there is none.
    virtual QString getJarPath(const QString& jarFile) const;
    // The folder of downloaded Java runtimes (the setting "JavaDir", "java" without settings).
    virtual QString javaPath() const;
    // The installed-Java list of the run, created on first use and owned by the services; null
    // where there is none.
    virtual JavaInstallList* javalist() { return nullptr; }
    // The account list of the run; null where there is none.
    virtual AccountList* accounts() const { return nullptr; }
    // The dialogs and windows of a launch; null means none, as for tools and tests without a user
    // interface.
    virtual LaunchInteraction* launchInteraction() { return nullptr; }

    // The system GLFW and OpenAL libraries found at start-up; empty when not found (or not looked for).
    virtual QString detectedGlfwLibrary() const { return {}; }
    virtual QString detectedOpenalLibrary() const { return {}; }
    // The instance icon of that key rendered as a PNG image of size x size pixels; empty where
    // there is no icon store.
    virtual QByteArray instanceIconPng(const QString& iconKey, int size)
    {
        Q_UNUSED(iconKey)
        Q_UNUSED(size)
        return {};
    }
};

// The installed services, or null before start-up installed them.
ApplicationServices* services();
void setServices(ApplicationServices* services);

}  // namespace Tarvel
