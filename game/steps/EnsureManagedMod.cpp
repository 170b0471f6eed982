/*
 * Supplies the setting key and display name; BundledModStep does the rest.
 */
#include "EnsureManagedMod.h"

EnsureManagedMod::EnsureManagedMod(LaunchTask* parent, MinecraftInstance* instance)
    : BundledModStep(parent, instance, QStringLiteral("BundleTarvelOverlay"), tr("Tarvel overlay mod"))
{
}
