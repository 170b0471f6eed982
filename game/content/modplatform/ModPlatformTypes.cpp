/*
 * Converts the loader, side, dependency and release-type values to the texts stored in metadata
 * files and back. Packwiz.cpp writes through the toString side and reads through the fromString
 * side, so changing a text here makes files already written read back differently. Unrecognised
 * text never fails: it yields an empty flag set, the universal side or an unknown value.
 */
#include "content/modplatform/ModPlatformTypes.h"

#include <QStringList>
#include <array>

namespace ModPlatform {

QList<ModLoaderType> modLoaderTypesToList(ModLoaderTypes flags)
{
    // This order, not the bit order, is what callers get: Fabric|Quilt (16|32) lists Quilt first.
    // A loader left out here, as DataPack is, disappears from the list and so from written
    // metadata.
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
            // The id differs from the enumerator's name, so ids cannot be derived from the names.
            return QStringLiteral("bta-babric");
        case ModLoaderType::LegacyFabric:
            return QStringLiteral("legacy-fabric");
        case ModLoaderType::Ornithe:
            return QStringLiteral("ornithe");
        case ModLoaderType::Rift:
            return QStringLiteral("rift");
    }
    // Reached only by a value that is no single enumerator, such as two flags combined.
    return {};
}

ModLoaderTypes getModLoaderFromString(const QString& id)
{
    // Ids are compared through getModLoaderAsString(), so both directions agree, but a new loader
    // must be added to this array as well to be readable.
    static constexpr std::array loaders = {
        ModLoaderType::NeoForge,     ModLoaderType::Forge,   ModLoaderType::Cauldron, ModLoaderType::LiteLoader,
        ModLoaderType::Fabric,       ModLoaderType::Quilt,   ModLoaderType::Babric,   ModLoaderType::BTA,
        ModLoaderType::LegacyFabric, ModLoaderType::Ornithe, ModLoaderType::Rift,
    };
    for (ModLoaderType loader : loaders) {
        if (getModLoaderAsString(loader) == id)
            return loader;
    }
    // An empty set, which a caller can OR into its flags without effect.
    return {};
}

namespace SideUtils {

QString toString(Side side)
{
    switch (side) {
        case Side::ClientSide:
            return QStringLiteral("client");
        case Side::ServerSide:
            return QStringLiteral("server");
        case Side::UniversalSide:
            return QStringLiteral("both");
        // NoSide does not survive a round trip: it is written as an empty text, which fromString()
        // reads as UniversalSide.
        case Side::NoSide:
            break;
    }
    return QString();
}

Side fromString(const QString& side)
{
    if (side == QLatin1String("client"))
        return Side::ClientSide;
    if (side == QLatin1String("server"))
        return Side::ServerSide;
    return Side::UniversalSide;
}

}  // namespace SideUtils

namespace DependencyTypeUtils {

namespace {
// Built once, on first use (thread-safe), and only read afterwards.
const QStringList& names()
{
    // A name's position is its enum value (REQUIRED 0 to UNKNOWN 6), since both conversions cast
    // between the two; keep the order in step with DependencyType.
    static const QStringList table = {QStringLiteral("REQUIRED"), QStringLiteral("OPTIONAL"), QStringLiteral("INCOMPATIBLE"),
                                      QStringLiteral("EMBEDDED"), QStringLiteral("TOOL"),     QStringLiteral("INCLUDE"),
                                      QStringLiteral("UNKNOWN")};
    return table;
}
}  // namespace

QString toString(DependencyType type)
{
    return names().value(static_cast<int>(type), QStringLiteral("UNKNOWN"));
}

DependencyType fromString(const QString& text)
{
    // "optional" is upper-cased, found at index 1 and cast to OPTIONAL.
    const int index = names().indexOf(text.toUpper());
    return index < 0 ? DependencyType::UNKNOWN : static_cast<DependencyType>(index);
}

}  // namespace DependencyTypeUtils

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
    // The match is case-sensitive, so "Release" ends here, as does the "unknown" that toString()
    // writes.
    return VersionType::Unknown;
}

}  // namespace ModPlatform
