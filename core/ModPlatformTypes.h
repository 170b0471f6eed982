#pragma once

#include <QFlags>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>
#include <set>

#include "ModPlatformProvider.h"

// The vocabulary shared by the platform clients and the local content code: kinds of resource,
// loaders, sides, release types and dependency kinds, with their text forms. The text forms are a
// stored format (metadata index files and instance settings hold them exactly as written here).
namespace ModPlatform {

enum class ResourceType : qint32 {
    Mod = 0,
    ResourcePack = 1,
    ShaderPack = 2,
    Modpack = 3,
    DataPack = 4,
    World = 5,
    TexturePack = 7,
    Unknown = 8,
};

// Untranslated display names by kind; Modpack has none. getName translates them.
extern const QMap<ResourceType, QString> s_packedTypeNames;

namespace ResourceTypeUtils {
// The kinds a file dropped on or opened by the main window may be imported into an instance as.
extern const std::set<ResourceType> VALID_RESOURCES;
// The translated display name; empty for a kind without one.
QString getName(ResourceType type);
}  // namespace ResourceTypeUtils

enum class ModLoaderType : quint16 {
    NeoForge = 1 << 0,
    Forge = 1 << 1,
    Cauldron = 1 << 2,
    LiteLoader = 1 << 3,
    Fabric = 1 << 4,
    Quilt = 1 << 5,
    DataPack = 1 << 6,  // data packs, which platform searches treat as a loader category
    Babric = 1 << 7,
    BTA = 1 << 8,
    LegacyFabric = 1 << 9,
    Ornithe = 1 << 10,
    Rift = 1 << 11,
};
Q_DECLARE_FLAGS(ModLoaderTypes, ModLoaderType)

// The eleven loaders in listing order (Quilt before Fabric); DataPack is not among them.
extern const QList<ModLoaderType> loaderList;

// The loader's id; empty for 0, for a combination of bits and for any other value.
QString getModLoaderAsString(ModLoaderType type);
// The listed loader whose id equals the text exactly; ModLoaderType(0) for anything else,
// "datapack" included.
ModLoaderType getModLoaderFromString(const QString& id);
// The single loaders set in types, in loaderList order.
QList<ModLoaderType> modLoaderTypesToList(ModLoaderTypes types);

// Where a project or file runs; Both is the two bits together.
enum class Side : quint8 { None = 0, Client = 1, Server = 2, Both = 3 };

namespace SideUtils {
// "client", "server", "both"; empty for None.
QString toString(Side side);
// Client for exactly "client", Server for exactly "server", Both for anything else.
Side fromString(const QString& side);
}  // namespace SideUtils

// The release type of a file, one byte.
class IndexedVersionType {
public:
    enum class VersionType : quint8 { Unknown = 0, Release = 1, Beta = 2, Alpha = 3 };
    using enum VersionType;

    constexpr IndexedVersionType(VersionType type = VersionType::Unknown) : m_type(type) {}

    constexpr VersionType type() const { return m_type; }
    constexpr bool operator==(const IndexedVersionType& other) const = default;

    // The name of the type; "unknown" when no name maps to it.
    QString toString() const;
    // Exact, case-sensitive; Unknown for anything else.
    static IndexedVersionType fromString(const QString& type);

private:
    VersionType m_type = VersionType::Unknown;
};

// "release", "beta" and "alpha" by name; Unknown has no entry.
extern const QMap<QString, IndexedVersionType::VersionType> s_indexed_version_type_names;

enum class DependencyType : quint8 { REQUIRED = 0, OPTIONAL = 1, INCOMPATIBLE = 2, EMBEDDED = 3, TOOL = 4, INCLUDE = 5, UNKNOWN = 6 };

namespace DependencyTypeUtils {
// The name; "UNKNOWN" for any value above INCLUDE.
QString toString(DependencyType type);
// Matched in any letter case, so that metadata written by hand reads back; UNKNOWN when none matches.
DependencyType fromString(const QString& type);
}  // namespace DependencyTypeUtils

// One dependency of a file. Here rather than with the other records because the metadata of
// installed content keeps them too.
struct Dependency {
    QVariant addonId;  // the project depended on
    DependencyType type = DependencyType::REQUIRED;
    QString version;  // the exact version's id; empty when any version will do
};

}  // namespace ModPlatform

Q_DECLARE_OPERATORS_FOR_FLAGS(ModPlatform::ModLoaderTypes)
Q_DECLARE_METATYPE(std::optional<ModPlatform::ModLoaderTypes>)
Q_DECLARE_METATYPE(ModPlatform::Dependency)
