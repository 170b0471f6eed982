#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <memory>
#include <utility>

#include "Task.h"
#include "modplatform/ModIndex.h"

// How local content asks CurseForge about a project: the platform layer installs one at
// start-up. Without one, files that come with CurseForge data install without metadata.
class FlameProjectLookup {
public:
    virtual ~FlameProjectLookup() = default;

    // The job fetching the project (not started; it may offer the user a retry) and the
    // buffer that receives the answer.
    virtual std::pair<Task::Ptr, std::shared_ptr<QByteArray>> getProject(const QString& projectId) = 0;
    // Fills the record from the project object (the answer's "data"); throws
    // Json::JsonException for a missing member, leaving what was read filled.
    virtual void loadIndexedPack(ModPlatform::IndexedPack& pack, const QJsonObject& project) = 0;

    // The lookup in use, or null. Not owned; the installer keeps it alive while installed.
    static FlameProjectLookup* installed();
    static void install(FlameProjectLookup* lookup);
};
