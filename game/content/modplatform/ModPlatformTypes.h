#pragma once

#include <QFlags>
#include <QList>
#include <QString>
#include <QVariant>

#include "ModPlatformProvider.h"

// The platform vocabulary that local content shares with the mod platform code: loaders,
// sides, release types, dependency kinds and content kinds. The platform layer builds its
// project and version records on these.
namespace ModPlatform {

enum class ModLoaderType : quint32 {
    NeoForge = 1 << 0,
    Forge = 1 << 1,
    Cauldron = 1 << 2,
    LiteLoader = 1 << 3,
    Fabric = 1 << 4,
    Quilt = 1 << 5,
    DataPack = 1 << 6,
    Babric = 1 << 7,
    BTA = 1 << 8,
    LegacyFabric = 1 << 9,
    Ornithe = 1 << 10,
    Rift = 1 << 11,
};
Q_DECLARE_FLAGS(ModLoaderTypes, ModLoaderType)

// The single loaders of a set, Quilt before Fabric; the data-pack flag is never listed.
QList<ModLoaderType> modLoaderTypesToList(ModLoaderTypes flags);
// The lower-case loader id ("neoforge", "fabric", ...); empty for anything else.
QString getModLoaderAsString(ModLoaderType type);
// The loader of exactly that id (case-sensitive); no flag for any other text, "datapack" too.
ModLoaderTypes getModLoaderFromString(const QString& id);

enum class Side : quint8 { NoSide = 0, ClientSide = 1, ServerSide = 2, UniversalSide = 3 };

namespace SideUtils {
// "client", "server", "both"; empty for a side not known.
QString toString(Side side);
// Client for exactly "client", server for exactly "server", both for anything else.
Side fromString(const QString& side);
}  // namespace SideUtils

enum class DependencyType : quint8 { REQUIRED = 0, OPTIONAL = 1, INCOMPATIBLE = 2, EMBEDDED = 3, TOOL = 4, INCLUDE = 5, UNKNOWN = 6 };

namespace DependencyTypeUtils {
// The upper-case name ("REQUIRED", ...); "UNKNOWN" for anything out of range.
QString toString(DependencyType type);
// The type whose name equals the text in upper case; UNKNOWN when none does.
DependencyType fromString(const QString& text);
}  // namespace DependencyTypeUtils

struct Dependency {
    QVariant addonId;  // a number or a text, as the platform gives it
    DependencyType type = DependencyType::UNKNOWN;
    QString version;  // the required version's id; empty when none
};

// A version's release type: 0 unknown, 1 release, 2 beta, 3 alpha.
class IndexedVersionType {
public:
    enum class VersionType : quint8 { Unknown = 0, Release = 1, Beta = 2, Alpha = 3 };

    IndexedVersionType() = default;
    IndexedVersionType(VersionType type) : m_type(type) {}

    VersionType type() const { return m_type; }
    bool operator==(const IndexedVersionType& other) const = default;

    // "release", "beta", "alpha", else "unknown".
    QString toString() const;
    static IndexedVersionType fromString(const QString& text);

private:
    VersionType m_type = VersionType::Unknown;
};

// The kind of content a file holds.
enum class ResourceType { Mod = 0, ResourcePack = 1, ShaderPack = 2, Modpack = 3, DataPack = 4, World = 5, TexturePack = 7, Unknown = 8 };

}  // namespace ModPlatform

Q_DECLARE_OPERATORS_FOR_FLAGS(ModPlatform::ModLoaderTypes)
