#pragma once

#include "InstanceFactory.h"

// The instance kinds of the game layer, for the instance list and the instance tasks: every
// "OneSix" (or untyped) folder becomes a MinecraftInstance. The application installs one at
// start-up and keeps it for the whole run.
class GameInstanceFactory : public InstanceFactory {
public:
    BaseInstance* createInstance(const QString& instanceType,
                                 SettingsObjectPtr globalSettings,
                                 SettingsObjectPtr settings,
                                 const QString& rootDir) override;
    bool setNewComponents(BaseInstance& instance, const QList<Component>& components) override;
    QString componentVersion(BaseInstance& instance, const QString& uid) override;
    Task::Ptr createLoadAndCheckTask(BaseInstance& instance) override;
};
