#include "PackInstallers.h"

#include <QCoreApplication>

#include "flame/FlameCreationTask.h"
#include "modrinth/ModrinthCreationTask.h"

InstanceCreationTask* PackInstallers::createFlameTask(const QString& stagingPath,
                                                      SettingsObjectPtr globalSettings,
                                                      QWidget* parent,
                                                      const QString& packId,
                                                      const QString& packVersionId,
                                                      const QString& originalInstanceId)
{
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

std::optional<QString> PackInstallers::processTechnicPack(SettingsObjectPtr, const QString&, const QString&, const QString&, const QString&)
{
    return QCoreApplication::translate("PackInstallers", "Technic modpacks cannot be imported: their installer is not available.");
}
