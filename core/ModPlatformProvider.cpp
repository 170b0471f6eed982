#include "ModPlatformProvider.h"

namespace ModPlatform {

QStringList ProviderCapabilities::hashType(ResourceProvider provider)
{
    if (provider == ResourceProvider::Flame)
        return {QStringLiteral("sha1"), QStringLiteral("md5"), QStringLiteral("murmur2")};
    return {QStringLiteral("sha512"), QStringLiteral("sha1")};
}

}  // namespace ModPlatform
