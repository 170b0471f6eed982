/*
 * Looks up the asset index id in the launch profile and hands it, with the game root's "resources"
 * path, to AssetsUtils. The step has no failing end: a missing instance, missing profile or failed
 * rebuild gives an error line in the log and then success.
 */
#include "ReconstructAssets.h"

#include "FileSystem.h"
#include "LaunchTask.h"
#include "MinecraftInstance.h"
#include "assets/AssetsUtils.h"
#include "profile/LaunchProfile.h"
#include "profile/PackProfile.h"

ReconstructAssets::ReconstructAssets(LaunchTask* parent) : LaunchStep(parent), m_instance(dynamic_cast<MinecraftInstance*>(instance()))
{
}

void ReconstructAssets::executeTask()
{
    PackProfile* components = m_instance ? m_instance->packProfile() : nullptr;
    const std::shared_ptr<LaunchProfile> profile = components ? components->getProfile() : nullptr;
    const QString assetsId = profile ? profile->getMinecraftAssets()->id : QString();
    const QString resources = m_instance ? FS::PathCombine(m_instance->gameRoot(), QStringLiteral("resources")) : QString();
    // The profile is tested first, so the rebuild is not tried with the empty id that stands in
    // for a missing profile.
    if (!profile || !AssetsUtils::reconstructAssets(assetsId, resources))
        Q_EMIT logLine(tr("Failed to reconstruct Minecraft assets."), MessageLevel::Error);
    emitSucceeded();
}
