#pragma once

#include "BaseInstance.h"

// Stands for an instance folder whose kind the program does not know, and serves as a
// plain settings wrapper over a staged or template folder. Always broken, never launched.
class NullInstance : public BaseInstance {
    Q_OBJECT
public:
    NullInstance(SettingsObjectPtr globalSettings, SettingsObjectPtr settings, const QString& rootDir);

    void saveNow() override {}
    QString modsRoot() const override { return QString(); }
    QSet<QString> traits() const override { return {}; }
    void loadSpecificSettings() override { setSpecificSettingsLoaded(true); }
    QList<Task::Ptr> createUpdateTask() override { return {}; }
    shared_qobject_ptr<LaunchTask> createLaunchTask(AuthSessionPtr, MinecraftTargetPtr) override { return nullptr; }
    QProcessEnvironment createEnvironment() override { return QProcessEnvironment(); }
    QProcessEnvironment createLaunchEnvironment() override { return QProcessEnvironment(); }
    QStringList getLogFileSearchPaths() override { return {}; }
    QString getStatusbarDescription() override;
    QString instanceConfigFolder() const override { return instanceRoot(); }
    QMap<QString, QString> getVariables() override { return {}; }
    QString typeName() const override { return QStringLiteral("Null"); }
    bool canLaunch() const override { return false; }
    bool canEdit() const override { return false; }
    bool canExport() const override { return false; }
    void populateLaunchMenu(QMenu*) override {}
    QStringList verboseDescription(AuthSessionPtr, MinecraftTargetPtr) override;
};
