#pragma once

#include <QString>
#include <QStringList>

// Every value fixed when the program is built. The one instance, BuildConfig, is
// read-only for the whole run; the build system supplies the values.
class Config {
public:
    Config();

    QString name;
    QString binaryName;
    QString displayName;
    QString copyright;
    QString organisationDomain;
    QString configFileName;
    QString sourcePageUrl;
    QString applicationId;
    QString iconName;
    QString environmentPrefix;

    int versionMajor = 0;
    int versionMinor = 0;
    int versionPatch = 0;
    QString versionChannel;
    bool updaterSupported = false;
    bool javaDownloaderEnabled = false;

    QString buildPlatform;
    QString buildArtifact;
    QString buildDate;
    QString compilerName;
    QString compilerVersion;
    QString systemName;
    QString systemVersion;
    QString systemProcessor;

    QString updaterSourceUrl;
    QString updateManifestUrl;
    QString downloadPageUrl;
    QString altUpdaterValue1;
    QString altUpdaterValue2;
    QString userAgent;

    QString gitCommit;
    QString gitTag;
    QString gitRefspec;

    QString releasesFeedUrl;
    QString releasesPageUrl;
    QString wikiUrl;
    QString helpUrlTemplate;
    QString websiteUrl;
    QString imgurClientId;
    QString msaClientId;
    QString flameApiKey;
    QString metaUrl;
    QString glfwLibraryName;
    QString openalLibraryName;
    QString bugTrackerUrl;
    QString translationsHelpUrl;
    QString matrixUrl;
    QString discordUrl;
    QString redditUrl;

    QString resourceBaseUrl;
    QString libraryBaseUrl;
    QString imgurBaseUrl;
    QString fmlLibsBaseUrl;
    QString translationsBaseUrl;
    QString ftbApiBaseUrl;
    QString legacyFtbCdnBaseUrl;
    QString atlCdnBaseUrl;
    QString atlApiBaseUrl;
    QString technicApiBaseUrl;
    QString technicApiBuild;
    QString modrinthStagingApiBaseUrl;
    QString modrinthApiBaseUrl;
    QStringList modrinthTrustedHosts;
    QString modrinthCdnHost;
    QString flameApiBaseUrl;
    QString flameCdnHost;

    // Where the sign-in flows go; each has an override setting (see accounts/AuthEndpoints.h).
    QString msaAuthorityUrl;
    // Microsoft's device-login page; the QR code of the device sign-in carries the code for it.
    QString msaDeviceLoginUrl;
    QString xboxUserAuthUrl;
    QString xstsAuthUrl;
    QString minecraftServicesUrl;
    QString sessionServerUrl;

    // The authentication agent that custom-server accounts launch with, and the SHA-256 (hex) the
    // downloaded jar must have. Without a digest the agent is never used.
    QString authlibInjectorUrl;
    QString authlibInjectorSha256;

    QString versionString() const;
    QString printableVersionString() const;

    // The derivation rules, applied by the constructor to the build's values; public so
    // that other combinations of build values can be checked.
    void deriveFromBuildValues();
};

extern const Config BuildConfig;
