#pragma once

#include <QString>
#include <optional>

#include "settings/SettingsObject.h"

class InstanceCreationTask;
class QWidget;

// The installers of the modpack platforms, which live in the platform layers above this one
// and install themselves at start-up. The import hands them the packs it recognised; without
// them it refuses those kinds of pack with a clear reason.
class ModpackInstallers {
public:
    virtual ~ModpackInstallers() = default;

    // A task that builds the instance from "manifest.json" and "overrides" in the staging folder.
    virtual InstanceCreationTask* createFlameTask(const QString& stagingPath,
                                                  SettingsObjectPtr globalSettings,
                                                  QWidget* parent,
                                                  const QString& packId,
                                                  const QString& packVersionId,
                                                  const QString& originalInstanceId) = 0;
    // The same for "modrinth.index.json" with "overrides" and "client-overrides".
    virtual InstanceCreationTask* createModrinthTask(const QString& stagingPath,
                                                     SettingsObjectPtr globalSettings,
                                                     QWidget* parent,
                                                     const QString& packId,
                                                     const QString& packVersionId,
                                                     const QString& originalInstanceId) = 0;
    // Turns a Technic pack extracted under "minecraft" of the staging folder into the instance
    // files there, at once. The reason of a failure, or none.
    virtual std::optional<QString> processTechnicPack(SettingsObjectPtr globalSettings,
                                                      const QString& instanceName,
                                                      const QString& iconKey,
                                                      const QString& stagingPath,
                                                      const QString& gameVersion) = 0;

    // The installers in use, or null.
    static ModpackInstallers* installed();
    // Not owned; the installer keeps them alive while they are installed.
    static void install(ModpackInstallers* installers);
};
