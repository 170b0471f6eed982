#pragma once

#include <QStringList>

// The mod platforms and the facts about them that the layers below the platform code need.
namespace ModPlatform {

enum class ResourceProvider { Modrinth = 0, Flame = 1 };

namespace ProviderCapabilities {
// Hash algorithm names the platform gives for its files, in order of preference. Never empty.
QStringList hashType(ResourceProvider provider);
}  // namespace ProviderCapabilities

}  // namespace ModPlatform
