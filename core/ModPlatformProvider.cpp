/*
 * Maps each platform to its fixed texts and hash lists, and streams it as a single byte. The
 * switches have no default branch, so other values fall through to the empty return.
 */
#include "ModPlatformProvider.h"

namespace ModPlatform {

QString ProviderCapabilities::id(ResourceProvider provider)
{
    switch (provider) {
        case ResourceProvider::Modrinth:
            return QStringLiteral("modrinth");
        case ResourceProvider::Flame:
            return QStringLiteral("curseforge");
    }
    return {};
}

QString ProviderCapabilities::displayName(ResourceProvider provider)
{
    switch (provider) {
        case ResourceProvider::Modrinth:
            return QStringLiteral("Modrinth");
        case ResourceProvider::Flame:
            return QStringLiteral("CurseForge");
    }
    return {};
}

QStringList ProviderCapabilities::hashType(ResourceProvider provider)
{
    if (provider == ResourceProvider::Flame)
        return {QStringLiteral("sha1"), QStringLiteral("md5"), QStringLiteral("murmur2")};
    return {QStringLiteral("sha512"), QStringLiteral("sha1")};
}

QDataStream& operator<<(QDataStream& stream, ResourceProvider provider)
{
    return stream << static_cast<quint8>(provider);
}

QDataStream& operator>>(QDataStream& stream, ResourceProvider& provider)
{
    quint8 value = 0;
    stream >> value;
    // The byte is not checked against the enumeration: a stored 7 stays 7, for which id and
    // displayName are empty and hashType gives Modrinth's list.
    provider = static_cast<ResourceProvider>(value);
    return stream;
}

}  // namespace ModPlatform
