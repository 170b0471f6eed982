#include "ApplicationServices.h"

namespace Tarvel {

namespace {
ApplicationServices* installed = nullptr;
}

ApplicationServices* services()
{
    return installed;
}

void setServices(ApplicationServices* services)
{
    installed = services;
}

}  // namespace Tarvel
