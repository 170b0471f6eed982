#include "content/modplatform/ModPlatformTypes.h"

#include <array>

namespace ModPlatform {

QList<ModLoaderType> modLoaderTypesToList(ModLoaderTypes flags)
{
    static constexpr std::array order = {
        ModLoaderType::NeoForge,     ModLoaderType::Forge,   ModLoaderType::Cauldron, ModLoaderType::LiteLoader,
        ModLoaderType::Quilt,        ModLoaderType::Fabric,  ModLoaderType::Babric,   ModLoaderType::BTA,
        ModLoaderType::LegacyFabric, ModLoaderType::Ornithe, ModLoaderType::Rift,
    };
    QList<ModLoaderType> list;
    for (ModLoaderType type : order) {
        if (flags.testFlag(type))
            list.append(type);
    }
    return list;
}

QString getModLoaderAsString(ModLoaderType type)
{
    switch (type) {
        case ModLoaderType::NeoForge:
            return QStringLiteral("neoforge");
        case ModLoaderType::Forge:
            return QStringLiteral("forge");
        case ModLoaderType::Cauldron:
            return QStringLiteral("cauldron");
        case ModLoaderType::LiteLoader:
            return QStringLiteral("liteloader");
        case ModLoaderType::Fabric:
            return QStringLiteral("fabric");
        case ModLoaderType::Quilt:
            return QStringLiteral("quilt");
        case ModLoaderType::DataPack:
            return QStringLiteral("datapack");
        case ModLoaderType::Babric:
            return QStringLiteral("babric");
        case ModLoaderType::BTA:
            return QStringLiteral("bta-babric");
        case ModLoaderType::LegacyFabric:
            return QStringLiteral("legacy-fabric");
        case ModLoaderType::Ornithe:
            return QStringLiteral("ornithe");
        case ModLoaderType::Rift:
            return QStringLiteral("rift");
    }
    return {};
}

QString IndexedVersionType::toString() const
{
    switch (m_type) {
        case VersionType::Release:
            return QStringLiteral("release");
        case VersionType::Beta:
            return QStringLiteral("beta");
        case VersionType::Alpha:
            return QStringLiteral("alpha");
        case VersionType::Unknown:
            break;
    }
    return QStringLiteral("unknown");
}

IndexedVersionType IndexedVersionType::fromString(const QString& text)
{
    if (text == QLatin1String("release"))
        return VersionType::Release;
    if (text == QLatin1String("beta"))
        return VersionType::Beta;
    if (text == QLatin1String("alpha"))
        return VersionType::Alpha;
    return VersionType::Unknown;
}

}  // namespace ModPlatform
