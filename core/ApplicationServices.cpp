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

void setServices(ApplicationServices* services)
{
    installed = services;
}

}  // namespace Tarvel
