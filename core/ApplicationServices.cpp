#include "ApplicationServices.h"

#include "BuildConfig.h"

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

QString ApplicationServices::flameApiBaseUrl() const
{
    return BuildConfig.flameApiBaseUrl;
}

void setServices(ApplicationServices* services)
{
    installed = services;
}

}  // namespace Tarvel
