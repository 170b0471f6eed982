#pragma once

#include <QList>
#include <QPointer>
#include <QTimer>

#include "SequentialTask.h"
#include "Task.h"
#include "Version.h"
#include "flame/FlameCheckUpdate.h"
#include "modplatform/ModIndex.h"
#include "modrinth/ModrinthCheckUpdate.h"

class BaseInstance;
class ModFolderModel;
class Resource;

// Counts how many of one game instance's mods have a newer version on Modrinth or CurseForge, and
// stores the count on the instance for the main window. Installs nothing and creates no metadata:
// only mods whose metadata names a platform take part. Ends exactly once: succeeded with the count,
// failed (the instance's count left as it was) when a check could not be made, or aborted.
class ModUpdateCheckTask : public Task {
    Q_OBJECT
public:
    explicit ModUpdateCheckTask(BaseInstance* instance);

    int updateCount() const { return m_updateCount; }

public Q_SLOTS:
    bool abort() override;

protected Q_SLOTS:
    void executeTask() override;
    void onModsLoaded();
    void onCheckFinished();

private:
    void finishWithCount(int count);
    void finishFailed(const QString& reason);
    int countUpdates();

    QPointer<BaseInstance> m_instance;
    QPointer<ModFolderModel> m_modsModel;
    QList<Version> m_gameVersions;
    QList<ModPlatform::ModLoaderType> m_loaders;
    QList<Resource*> m_modrinthResources;
    QList<Resource*> m_flameResources;
    SequentialTask::Ptr m_checkSequence;
    shared_qobject_ptr<ModrinthCheckUpdate> m_modrinthChecker;
    shared_qobject_ptr<FlameCheckUpdate> m_flameChecker;
    QTimer m_waitTimer;
    QMetaObject::Connection m_modsLoadedConnection;
    bool m_finished = false;
    bool m_modsLoaded = false;
    int m_updateCount = 0;
};
