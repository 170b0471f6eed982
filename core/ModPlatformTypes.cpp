/*
 * Holds the tables that tie the enumerations to their text forms, and the lookups over them in
 * both directions. Loaders and dependency kinds each use one table for writing and reading, so the
 * two directions agree. Loader flags are split into single loaders by walking the listing order.
 * Unmatched input gives a fallback value rather than an error.
 */
#include "ModPlatformTypes.h"

#include <QCoreApplication>
#include <QHash>

namespace ModPlatform {

namespace {

struct LoaderId {
    ModLoaderType type;
    const char* id;
};

// Both loader lookups scan this table, and each type and id occurs once, so its order does not
// affect results. A new loader needs an entry here and, to be listed, one in loaderList.
constexpr LoaderId kLoaderIds[] = {
    {ModLoaderType::NeoForge, "neoforge"},          {ModLoaderType::Forge, "forge"},     {ModLoaderType::Cauldron, "cauldron"},
    {ModLoaderType::LiteLoader, "liteloader"},      {ModLoaderType::Fabric, "fabric"},   {ModLoaderType::Quilt, "quilt"},
    {ModLoaderType::DataPack, "datapack"},          {ModLoaderType::Babric, "babric"},   {ModLoaderType::BTA, "bta-babric"},
    {ModLoaderType::LegacyFabric, "legacy-fabric"}, {ModLoaderType::Ornithe, "ornithe"}, {ModLoaderType::Rift, "rift"},
};

// Indexed by the numeric value of DependencyType, so the order must follow the enumeration:
// INCOMPATIBLE is 2 and finds the third name.
const char* const kDependencyTypeNames[] = {"REQUIRED", "OPTIONAL", "INCOMPATIBLE", "EMBEDDED", "TOOL", "INCLUDE", "UNKNOWN"};

// Known by name from the start, so that model data and queued signals can carry them.
const int s_metaTypesRegistered = [] {
    qRegisterMetaType<ResourceProvider>();
    qRegisterMetaType<std::optional<ModLoaderTypes>>();
    qRegisterMetaType<Dependency>();
    qRegisterMetaType<QList<Dependency>>();
    return 0;
}();

}  // namespace

// The macro marks the texts for translation without translating them; its context must match the
// one getName passes, or the translation is not found. The map is built during static
// initialisation, so static initialisers in other source files must not rely on it.
const QMap<ResourceType, QString> s_packedTypeNames = {
    {ResourceType::Mod, QStringLiteral(QT_TRANSLATE_NOOP("QObject", "mod"))},
    {ResourceType::ResourcePack, QStringLiteral(QT_TRANSLATE_NOOP("QObject", "resource pack"))},
    {ResourceType::ShaderPack, QStringLiteral(QT_TRANSLATE_NOOP("QObject", "shader pack"))},
    {ResourceType::DataPack, QStringLiteral(QT_TRANSLATE_NOOP("QObject", "data pack"))},
    {ResourceType::World, QStringLiteral(QT_TRANSLATE_NOOP("QObject", "world save"))},
    {ResourceType::TexturePack, QStringLiteral(QT_TRANSLATE_NOOP("QObject", "texture pack"))},
    {ResourceType::Unknown, QStringLiteral(QT_TRANSLATE_NOOP("QObject", "unknown"))},
};

const std::set<ResourceType> ResourceTypeUtils::VALID_RESOURCES = {
    ResourceType::Mod,      ResourceType::ResourcePack, ResourceType::ShaderPack,
    ResourceType::DataPack, ResourceType::World,        ResourceType::TexturePack,
};

QString ResourceTypeUtils::getName(ResourceType type)
{
    const auto it = s_packedTypeNames.constFind(type);
    if (it == s_packedTypeNames.constEnd())
        return {};
    // Translated when asked, so the name follows the language loaded by then.
    return QCoreApplication::translate("QObject", it.value().toUtf8().constData());
}

// This order is what modLoaderTypesToList returns, and it differs from the bit order: Quilt, bit
// 32, comes before Fabric, bit 16.
const QList<ModLoaderType> loaderList = {
    ModLoaderType::NeoForge,     ModLoaderType::Forge,   ModLoaderType::Cauldron, ModLoaderType::LiteLoader,
    ModLoaderType::Quilt,        ModLoaderType::Fabric,  ModLoaderType::Babric,   ModLoaderType::BTA,
    ModLoaderType::LegacyFabric, ModLoaderType::Ornithe, ModLoaderType::Rift,
};

QString getModLoaderAsString(ModLoaderType type)
{
    for (const LoaderId& entry : kLoaderIds) {
        // Compares the whole value, not single bits, so Fabric and Quilt together (16 + 32 = 48)
        // match no entry.
        if (entry.type == type)
            return QString::fromLatin1(entry.id);
    }
    return {};
}

ModLoaderType getModLoaderFromString(const QString& id)
{
    for (const LoaderId& entry : kLoaderIds) {
        // The data pack entry serves writing only: its id can be produced by getModLoaderAsString
        // but is not read back as a loader.
        if (entry.type != ModLoaderType::DataPack && id == QLatin1String(entry.id))
            return entry.type;
    }
    return ModLoaderType(0);
}

QList<ModLoaderType> modLoaderTypesToList(ModLoaderTypes types)
{
    QList<ModLoaderType> list;
    for (ModLoaderType type : loaderList) {
        // For the value 50 (2 + 16 + 32) this appends Forge, Quilt, Fabric. A set data pack bit is
        // dropped, since the list has no such entry.
        if (types.testFlag(type))
            list.append(type);
    }
    return list;
}

QString SideUtils::toString(Side side)
{
    switch (side) {
        case Side::Client:
            return QStringLiteral("client");
        case Side::Server:
            return QStringLiteral("server");
        case Side::Both:
            return QStringLiteral("both");
        case Side::None:
            break;
    }
    return {};
}

Side SideUtils::fromString(const QString& side)
{
    if (side == QLatin1String("client"))
        return Side::Client;
    if (side == QLatin1String("server"))
        return Side::Server;
    // None does not survive a round trip: it is written as empty text, which reads back as Both.
    return Side::Both;
}

const QMap<QString, IndexedVersionType::VersionType> s_indexed_version_type_names = {
    {QStringLiteral("release"), IndexedVersionType::Release},
    {QStringLiteral("beta"), IndexedVersionType::Beta},
    {QStringLiteral("alpha"), IndexedVersionType::Alpha},
};

QString IndexedVersionType::toString() const
{
    // Searches the name table by value, so the three names are kept in one place. Unknown has no
    // entry and ends at the text below, which fromString in turn reads as Unknown.
    for (auto it = s_indexed_version_type_names.cbegin(); it != s_indexed_version_type_names.cend(); ++it) {
        if (it.value() == m_type)
            return it.key();
    }
    return QStringLiteral("unknown");
}

IndexedVersionType IndexedVersionType::fromString(const QString& type)
{
    return s_indexed_version_type_names.value(type, Unknown);
}

QString DependencyTypeUtils::toString(DependencyType type)
{
    const auto index = static_cast<quint8>(type);
    // Keeps the index inside the table for values cast from elsewhere: 6 and anything above it
    // stop here, and 0 to 5 go on.
    if (index > static_cast<quint8>(DependencyType::INCLUDE))
        return QStringLiteral("UNKNOWN");
    return QString::fromLatin1(kDependencyTypeNames[index]);
}

DependencyType DependencyTypeUtils::fromString(const QString& type)
{
    // A function-local static: built once, thread-safely, on first use.
    static const QHash<QString, DependencyType> byName = [] {
        QHash<QString, DependencyType> names;
        // Runs up to and including UNKNOWN, so the seven names take the values 0 to 6.
        for (quint8 i = 0; i <= static_cast<quint8>(DependencyType::UNKNOWN); ++i)
            names.insert(QString::fromLatin1(kDependencyTypeNames[i]), static_cast<DependencyType>(i));
        return names;
    }();
    // The table's names are upper case, so the text is raised to match: "Optional" becomes
    // "OPTIONAL" and gives 1. A new name must be upper case too, or it would never be found.
    return byName.value(type.toUpper(), DependencyType::UNKNOWN);
}

}  // namespace ModPlatform
