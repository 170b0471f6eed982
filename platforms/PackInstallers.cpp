#include "PackInstallers.h"

#include "technic/TechnicPackProcessor.h"

InstanceCreationTask* PackInstallers::createFlameTask(const QString&,
                                                      SettingsObjectPtr,
                                                      QWidget*,
                                                      const QString&,
                                                      const QString&,
                                                      const QString&)
{
    return nullptr;
}

InstanceCreationTask* PackInstallers::createModrinthTask(const QString&,
                                                         SettingsObjectPtr,
                                                         QWidget*,
                                                         const QString&,
                                                         const QString&,
                                                         const QString&)
{
    return nullptr;
}

std::optional<QString> PackInstallers::processTechnicPack(SettingsObjectPtr globalSettings,
                                                          const QString& instanceName,
                                                          const QString& iconKey,
                                                          const QString& stagingPath,
                                                          const QString& gameVersion)
{
    Technic::TechnicPackProcessor processor;
    std::optional<QString> failure;
    QObject::connect(&processor, &Technic::TechnicPackProcessor::failed, [&failure](const QString& reason) { failure = reason; });
    processor.run(std::move(globalSettings), instanceName, iconKey, stagingPath, gameVersion);
    return failure;
}
