#pragma once

#include <QDataStream>
#include <QMetaType>
#include <QString>
#include <QStringList>

// The mod platforms and the facts about them. Kept in core because hashing and the local content
// code need them below the platform clients.
namespace ModPlatform {

// Stored as one byte (in data streams and in the metadata of installed content).
enum class ResourceProvider : quint8 { Modrinth = 0, Flame = 1 };

namespace ProviderCapabilities {
// "modrinth" or "curseforge", the text form stored in metadata files; empty for any other value.
QString id(ResourceProvider provider);
// "Modrinth" or "CurseForge"; empty for any other value.
QString displayName(ResourceProvider provider);
// Hash algorithm names the platform gives for its files, in order of preference; the first is the
// one local files are hashed with. Any value but Flame gets Modrinth's list, so it is never empty.
QStringList hashType(ResourceProvider provider);
}  // namespace ProviderCapabilities

QDataStream& operator<<(QDataStream& stream, ResourceProvider provider);
QDataStream& operator>>(QDataStream& stream, ResourceProvider& provider);

}  // namespace ModPlatform

Q_DECLARE_METATYPE(ModPlatform::ResourceProvider)
