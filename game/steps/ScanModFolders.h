#pragma once

#include <QList>
#include <QMetaObject>

#include "LaunchStep.h"
#include "QObjectPtr.h"

class MinecraftInstance;
class ModFolderModel;

// The launch step that has the instance's loader-mods, core-mods and nil-mods folder models
// rescanned, so that what the launch log lists and what the game gets agree with the folders as
// they are now. It succeeds once all three scans have ended; a scan that fails does not stop the
// launch. A model that is already scanning runs one more scan after the current one, and the step
// waits for that.
class ScanModFolders : public LaunchStep {
    Q_OBJECT
public:
    explicit ScanModFolders(LaunchTask* parent);
    ~ScanModFolders() override;

protected:
    void executeTask() override;

private:
    void onModelFinished(ModFolderModel* model);

    MinecraftInstance* m_instance;
    // Held so a model dropped by the instance meanwhile still reports.
    QList<shared_qobject_ptr<ModFolderModel>> m_pending;
    QList<QMetaObject::Connection> m_connections;
};
