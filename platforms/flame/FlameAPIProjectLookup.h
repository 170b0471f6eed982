#pragma once

#include "content/modplatform/FlameProjectLookup.h"
#include "flame/FlameAPI.h"

// The CurseForge project lookup of the program, over the CurseForge API: the application owns one
// and installs it at start-up, so that files installed with CurseForge data get their metadata.
class FlameAPIProjectLookup : public FlameProjectLookup {
public:
    // The job may offer the user a retry of a failed request.
    std::pair<Task::Ptr, std::shared_ptr<QByteArray>> getProject(const QString& projectId) override;
    void loadIndexedPack(ModPlatform::IndexedPack& pack, const QJsonObject& project) override;

private:
    FlameAPI m_api;
};
