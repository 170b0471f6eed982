/*
 * Gives callers of the ModpackInstallers interface one object that serves three pack platforms. It
 * holds no state but the instance list, which it passes to the CurseForge and Modrinth tasks it
 * creates.
 */
#pragma once

#include "ModpackInstallers.h"

class InstanceList;

// The installers of the CurseForge and Modrinth pack formats, which the application installs
// at start-up. An update of an installed pack finds its instance in the given list.
class PackInstallers : public ModpackInstallers {
public:
    // The list is neither copied nor owned, so it must outlive this object and the tasks that were
    // given the pointer.
    explicit PackInstallers(InstanceList* instances) : m_instances(instances) {}

    // Returns a newly allocated task that hasn't been started.
    InstanceCreationTask* createFlameTask(const QString& stagingPath,
                                          SettingsObjectPtr globalSettings,
                                          QWidget* parent,
                                          const QString& packId,
                                          const QString& packVersionId,
                                          const QString& originalInstanceId) override;
    InstanceCreationTask* createModrinthTask(const QString& stagingPath,
                                             SettingsObjectPtr globalSettings,
                                             QWidget* parent,
                                             const QString& packId,
                                             const QString& packVersionId,
                                             const QString& originalInstanceId) override;
    // Unlike the two methods above, this one hands back a result, not a task: the reason of a
    // reported failure, or nullopt if none was reported.
    std::optional<QString> processTechnicPack(SettingsObjectPtr globalSettings,
                                              const QString& instanceName,
                                              const QString& iconKey,
                                              const QString& stagingPath,
                                              const QString& gameVersion) override;

private:
    InstanceList* m_instances;
};
