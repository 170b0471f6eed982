/*
 * Builds the services object the tests run against and controls when it is the installed one.
 * Construction registers the settings, copies the base class's defaults into public fields and
 * then installs the object; the overload with a data folder adds the HTTP cache after that. The
 * lists and the metadata index are made by their getters on first use and then kept. Teardown
 * drops the lists, gives up the installed place, and only then releases index and cache.
 */
#include "TestServices.h"

#include <QDir>
#include <QFileInfo>

#include "AccountList.h"
#include "AuthEndpoints.h"
#include "HttpMetaCache.h"
#include "Index.h"
#include "JavaInstallList.h"
#include "settings/GlobalSettings.h"

namespace {

// A machine that gives every default its plain value, whatever machine runs the tests.
GlobalSettings::Machine testMachine()
{
    GlobalSettings::Machine machine;
    machine.consoleFontFamily = QStringLiteral("Monospace");
    return machine;
}

}  // namespace

std::shared_ptr<MemorySettingsObject> makeTestGlobalSettings()
{
    auto settings = std::make_shared<MemorySettingsObject>();
    GlobalSettings::registerAll(*settings, testMachine());
    AuthEndpoints::registerSettings(*settings);
    return settings;
}

TestServices::TestServices() : m_settings(makeTestGlobalSettings())
{
    // The qualified calls reach the base class's own versions. An unqualified call would run the
    // override, which returns the very field being filled, and so leave it empty.
    msaClientId = ApplicationServices::getMSAClientID();
    modrinthBase = ApplicationServices::modrinthApiBaseUrl();
    flameBase = ApplicationServices::flameApiBaseUrl();
    trustedHosts = ApplicationServices::modrinthTrustedHosts();
    atlDownloadBase = ApplicationServices::atlDownloadServerUrl();
    atlApiBase = ApplicationServices::atlApiBaseUrl();
    technicBase = ApplicationServices::technicApiBaseUrl();
    ftbBase = ApplicationServices::ftbApiBaseUrl();
    legacyFtbBase = ApplicationServices::legacyFtbCdnBaseUrl();
    agentUrl = ApplicationServices::authlibInjectorUrl();
    agentSha256 = ApplicationServices::authlibInjectorSha256();
    // The outer services are saved before this object takes their place; read afterwards,
    // m_previous would point at this object and uninstall() would restore nothing.
    m_previous = Tarvel::services();
    Tarvel::setServices(this);
}

TestServices::TestServices(const QString& dataFolder) : TestServices()
{
    m_dataFolder = dataFolder;
    makeCache();
}

TestServices::~TestServices()
{
    // The lists may still read the services while they go.
    m_javalist.reset();
    m_accounts.reset();
    uninstall();
    m_index.reset();
    cache.reset();
}

void TestServices::uninstall()
{
    // Services made inside another's lifetime (a helper's own) hand back to the outer ones.
    if (Tarvel::services() == this)
        Tarvel::setServices(m_previous);
}

Meta::Index* TestServices::metadataIndex()
{
    if (m_dataFolder.isEmpty() || !metadataIndexEnabled)
        return nullptr;
    if (!m_index)
        m_index = std::make_shared<Meta::Index>();
    return m_index.get();
}

QString TestServices::getJarPath(const QString& jarFile) const
{
    // QDir takes an empty name as the current directory, so without this check a jar lying there
    // would be found.
    if (jarFolder.isEmpty())
        return {};
    const QString file = QDir(jarFolder).filePath(jarFile);
    return QFileInfo(file).isFile() ? file : QString();
}

JavaInstallList* TestServices::javalist()
{
    if (!javaListEnabled)
        return nullptr;
    if (!m_javalist)
        m_javalist = std::make_shared<JavaInstallList>(nullptr, managedJavaOnly);
    return m_javalist.get();
}

AccountList* TestServices::accounts() const
{
    if (!accountListEnabled)
        return nullptr;
    if (!m_accounts)
        m_accounts = std::make_shared<AccountList>(nullptr);
    return m_accounts.get();
}

QByteArray TestServices::instanceIconPng(const QString& iconKey, int size)
{
    // Key "grass" at size 32 is logged as "grass@32".
    iconRequests.append(QStringLiteral("%1@%2").arg(iconKey).arg(size));
    return iconPng;
}

QString TestServices::path(const QString& relative) const
{
    return QDir(m_dataFolder).filePath(relative);
}

QString TestServices::cacheFolder() const
{
    return cache ? cache->getBasePath(QStringLiteral("general")) : QString();
}

void TestServices::restart()
{
    m_index.reset();
    // Releases only this reference: a caller still holding the pointer from metacache() keeps the
    // old cache alive beside the new one. Without a data folder, cache stays null afterwards.
    cache.reset();
    makeCache();
}

void TestServices::makeCache()
{
    if (m_dataFolder.isEmpty())
        return;
    cache = std::make_shared<HttpMetaCache>(path(QStringLiteral("metacache")));
    cache->addLauncherBases(path(QString()));
    cache->Load();
}

QString TestServices::buildJarFolder()
{
    return QStringLiteral(TARVEL_BINARY_DIR "/jars");
}
