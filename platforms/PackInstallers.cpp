/*
 * Builds the creation tasks for CurseForge and Modrinth packs and runs the Technic processing
 * directly. The first two methods only construct a task, passing the shared instance list along
 * with the caller's arguments, and leave running it to the caller. The Technic method does its
 * work before it returns and turns the processor's failure signal into a return value.
 */
#include "PackInstallers.h"

#include "flame/FlameCreationTask.h"
#include "modrinth/ModrinthCreationTask.h"
#include "technic/TechnicPackProcessor.h"

InstanceCreationTask* PackInstallers::createFlameTask(const QString& stagingPath,
                                                      SettingsObjectPtr globalSettings,
                                                      QWidget* parent,
                                                      const QString& packId,
                                                      const QString& packVersionId,
                                                      const QString& originalInstanceId)
{
    // The new task isn't kept here, so whoever receives the pointer has to see to its lifetime.
    return new FlameCreationTask(stagingPath, std::move(globalSettings), parent, packId, packVersionId, originalInstanceId, m_instances);
}

InstanceCreationTask* PackInstallers::createModrinthTask(const QString& stagingPath,
                                                         SettingsObjectPtr globalSettings,
                                                         QWidget* parent,
                                                         const QString& packId,
                                                         const QString& packVersionId,
                                                         const QString& originalInstanceId)
{
    return new ModrinthCreationTask(stagingPath, std::move(globalSettings), parent, packId, packVersionId, originalInstanceId, m_instances);
}

std::optional<QString> PackInstallers::processTechnicPack(SettingsObjectPtr globalSettings,
                                                          const QString& instanceName,
                                                          const QString& iconKey,
                                                          const QString& stagingPath,
                                                          const QString& gameVersion)
{
    Technic::TechnicPackProcessor processor;
    std::optional<QString> failure;
    // The connection has no receiver object, so the lambda runs directly inside the emit. It
    // writes to a local by reference, which means that only a failure signalled before run()
    // returns reaches the caller; if several are signalled, the last reason stands.
    QObject::connect(&processor, &Technic::TechnicPackProcessor::failed, [&failure](const QString& reason) { failure = reason; });
    processor.run(std::move(globalSettings), instanceName, iconKey, stagingPath, gameVersion);
    return failure;
}
