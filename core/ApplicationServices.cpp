/*
 * Holds the one pointer through which lower layers reach the application, and the default answers
 * for services that an implementation need not provide. setServices() stores the pointer and
 * services() returns it as it is, so callers get null until something is installed. Most defaults
 * pass on build values; javaPath() instead goes through the virtual settings().
 */
#include "ApplicationServices.h"

#include "BuildConfig.h"
#include "settings/SettingsObject.h"

namespace Tarvel {

namespace {
ApplicationServices* installed = nullptr;
}

ApplicationServices* services()
{
    return installed;
}

QString ApplicationServices::getMSAClientID() const
{
    return BuildConfig.msaClientId;
}

QString ApplicationServices::modrinthApiBaseUrl() const
{
    return BuildConfig.modrinthApiBaseUrl;
}

QStringList ApplicationServices::modrinthTrustedHosts() const
{
    return BuildConfig.modrinthTrustedHosts;
}

QString ApplicationServices::flameApiBaseUrl() const
{
    return BuildConfig.flameApiBaseUrl;
}

QString ApplicationServices::atlDownloadServerUrl() const
{
    return BuildConfig.atlCdnBaseUrl;
}

QString ApplicationServices::atlApiBaseUrl() const
{
    return BuildConfig.atlApiBaseUrl;
}

QString ApplicationServices::technicApiBaseUrl() const
{
    return BuildConfig.technicApiBaseUrl;
}

QString ApplicationServices::ftbApiBaseUrl() const
{
    return BuildConfig.ftbApiBaseUrl;
}

QString ApplicationServices::legacyFtbCdnBaseUrl() const
{
    return BuildConfig.legacyFtbCdnBaseUrl;
}

QString ApplicationServices::authlibInjectorUrl() const
{
    return BuildConfig.authlibInjectorUrl;
}

QString ApplicationServices::authlibInjectorSha256() const
{
    return BuildConfig.authlibInjectorSha256;
}

QString ApplicationServices::getJarPath(const QString&) const
{
    return {};
}

QString ApplicationServices::javaPath() const
{
    // Settings may be missing, and an empty "JavaDir" is treated the same way: both give the
    // relative folder "java".
    const auto global = settings();
    const QString folder = global ? global->get(QStringLiteral("JavaDir")).toString() : QString();
    return folder.isEmpty() ? QStringLiteral("java") : folder;
}

// Takes no ownership: the object must outlive its use, and passing null uninstalls it.
void setServices(ApplicationServices* services)
{
    installed = services;
}

}  // namespace Tarvel
