/*
 * Hands BundledModStep the setting key and name it works with.
 */
#include "EnsureOptiFine.h"

EnsureOptiFine::EnsureOptiFine(LaunchTask* parent, MinecraftInstance* instance)
    : BundledModStep(parent, instance, QStringLiteral("BundleOptiFine"), tr("OptiFine"))
{
}
