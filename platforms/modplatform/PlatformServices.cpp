/*
 * Looks the application services up anew on each call, so callers work before and after they are
 * installed.
 */
#include "modplatform/PlatformServices.h"

#include "ApplicationServices.h"
#include "settings/SettingsObject.h"

namespace PlatformServices {

QNetworkAccessManager* network()
{
    auto* services = Tarvel::services();
    return services ? services->network() : nullptr;
}

int concurrentTasks()
{
    auto* services = Tarvel::services();
    const auto settings = services ? services->settings() : nullptr;
    const int limit = settings ? settings->get(QStringLiteral("NumberOfConcurrentTasks")).toInt() : 0;
    // Zero, negative and non-numeric settings all end as 10.
    return limit > 0 ? limit : 10;
}

}  // namespace PlatformServices
