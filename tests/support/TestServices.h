#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

#include "ApplicationServices.h"
#include "MemorySettingsObject.h"

// Global settings in memory with every key of the program's table and its default, for tests
// that hand global settings to an instance without installing services.
std::shared_ptr<MemorySettingsObject> makeTestGlobalSettings();

// The one test implementation of the application services. It starts as the program does: the
// global settings hold every key of the program's table with its default (and the sign-in
// endpoints), kept in memory; there is a real network access manager. With a data folder it also
// has an HTTP cache with the program's bases below that folder and, on first use, the metadata
// index. Everything else is what the test sets: the public fields, the settings (set()), the
// account and Java lists (made on first use when enabled). Installed from construction to
// destruction, when the services installed before are installed again.
class TestServices : public Tarvel::ApplicationServices {
public:
    TestServices();
    explicit TestServices(const QString& dataFolder);
    ~TestServices() override;

    TestServices(const TestServices&) = delete;
    TestServices& operator=(const TestServices&) = delete;

    std::shared_ptr<SettingsObject> settings() const override { return m_settings; }
    QNetworkAccessManager* network() override { return &m_network; }
    std::shared_ptr<HttpMetaCache> metacache() override { return cache; }
    QString getUserAgent() const override { return userAgent; }
    QString getFlameAPIKey() const override { return flameKey; }
    int capabilities() const override { return capabilityBits; }
    Meta::Index* metadataIndex() override;
    QString getMSAClientID() const override { return msaClientId; }
    InstanceIconStore* instanceIcons() override { return iconStore; }
    QString modrinthApiBaseUrl() const override { return modrinthBase; }
    QString flameApiBaseUrl() const override { return flameBase; }
    QStringList modrinthTrustedHosts() const override { return trustedHosts; }
    QString atlDownloadServerUrl() const override { return atlDownloadBase; }
    QString atlApiBaseUrl() const override { return atlApiBase; }
    QString technicApiBaseUrl() const override { return technicBase; }
    QString ftbApiBaseUrl() const override { return ftbBase; }
    QString legacyFtbCdnBaseUrl() const override { return legacyFtbBase; }
    QString authlibInjectorUrl() const override { return agentUrl; }
    QString authlibInjectorSha256() const override { return agentSha256; }
    // The file of that name in jarFolder; empty when there is none or no folder is set.
    QString getJarPath(const QString& jarFile) const override;
    JavaInstallList* javalist() override;
    AccountList* accounts() const override;
    LaunchInteraction* launchInteraction() override { return interaction; }
    QString detectedGlfwLibrary() const override { return glfwLibrary; }
    QString detectedOpenalLibrary() const override { return openalLibrary; }
    // Records the request and answers iconPng.
    QByteArray instanceIconPng(const QString& iconKey, int size) override;

    void set(const QString& key, const QVariant& value) { m_settings->set(key, value); }
    std::shared_ptr<MemorySettingsObject> memorySettings() const { return m_settings; }
    std::shared_ptr<MemorySettingsObject> globalSettings() const { return m_settings; }
    void setCapabilities(int capabilities) { capabilityBits = capabilities; }

    // A path below the data folder.
    QString path(const QString& relative) const;
    QString dataFolder() const { return m_dataFolder; }
    QString metaFolder() const { return path(QStringLiteral("meta")); }
    QString javaFolder() const { return javaPath(); }
    // The folder of the cache base "general".
    QString cacheFolder() const;

    // A new run of the program: the cache index is written and read again, and the metadata
    // index starts empty.
    void restart();

    // What the test chooses; the defaults are the build's or none.
    std::shared_ptr<HttpMetaCache> cache;
    QString userAgent = QStringLiteral("TarvelTest/1.0");
    QString flameKey;
    int capabilityBits = 0;
    QString msaClientId;
    QString modrinthBase;
    QString flameBase;
    QStringList trustedHosts;
    QString atlDownloadBase;
    QString atlApiBase;
    QString technicBase;
    QString ftbBase;
    QString legacyFtbBase;
    QString agentUrl;
    QString agentSha256;
    QString jarFolder;
    // Whether there is an installed-Java list, and whether it holds only the runtimes in the Java
    // folder (set both before its first use).
    bool javaListEnabled = false;
    bool managedJavaOnly = true;
    // Whether there is an account list (without a file).
    bool accountListEnabled = false;
    // Whether a data folder brings a metadata index.
    bool metadataIndexEnabled = true;
    InstanceIconStore* iconStore = nullptr;
    LaunchInteraction* interaction = nullptr;
    QString glfwLibrary;
    QString openalLibrary;
    QByteArray iconPng;
    QStringList iconRequests;

    // The build's folder of the launcher's jars, where the probe program and the Java-side
    // launchers are built.
    static QString buildJarFolder();

protected:
    void install() { Tarvel::setServices(this); }
    void uninstall();

    std::shared_ptr<MemorySettingsObject> m_settings;

private:
    void makeCache();

    QString m_dataFolder;
    Tarvel::ApplicationServices* m_previous = nullptr;
    QNetworkAccessManager m_network;
    std::shared_ptr<Meta::Index> m_index;
    std::shared_ptr<JavaInstallList> m_javalist;
    mutable std::shared_ptr<AccountList> m_accounts;
};
