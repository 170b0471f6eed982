#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>

#include "BaseInstance.h"
#include "InstanceCreationTask.h"
#include "flame/PackManifest.h"
#include "modplatform/BlockedMod.h"

class InstanceList;
class MinecraftInstance;
class QWidget;

// Turns an extracted CurseForge pack ("manifest.json" and its overrides folder in the staging
// folder) into an instance, or into the new version of an instance installed from the same pack.
// The files are resolved through the CurseForge API, those it withholds are asked of the user,
// the rest downloaded and checked by their digests. The paths the files were placed at are kept
// in "flame" beside the manifest, so that the next update removes exactly those.
class FlameCreationTask final : public InstanceCreationTask {
    Q_OBJECT
public:
    FlameCreationTask(const QString& stagingPath,
                      SettingsObjectPtr globalSettings,
                      QWidget* parent,
                      const QString& id,
                      const QString& versionId,
                      const QString& originalInstanceId = {},
                      InstanceList* instances = nullptr);
    ~FlameCreationTask() override;

    // The kernel's memory report the cap of the recommended memory is read from; tests choose the figures.
    void setMemoryReportPath(const QString& path) { m_memoryReportPath = path; }

public Q_SLOTS:
    bool abort() override;

protected:
    bool updateInstance() override;
    std::unique_ptr<BaseInstance> createInstance() override;

private:
    bool loadManifest(Flame::Manifest& manifest, const QString& path);
    void fetchOldFileDetails();
    void prepareLoader();
    void buildInstance();
    void resolved();
    void startDownloads();
    void downloadsFinished();
    void startMetadata();
    void finishInstance();
    void fail(const QString& error);
    void runSubtask(const Task::Ptr& task, std::function<void()> then);
    QString gameFolder() const;

    QWidget* m_parent = nullptr;
    InstanceList* m_instances = nullptr;
    QString m_managedId;
    QString m_managedVersionId;
    Flame::Manifest m_manifest;
    BaseInstance::Ptr m_instanceToUpdate;
    // The old version's files no longer wanted, to be removed once their places are known.
    QList<Flame::File> m_oldFiles;
    QHash<int, QString> m_oldPlaced;
    bool m_oldPlacedKnown = false;

    QString m_loaderUid;
    QString m_loaderType;
    QString m_loaderVersion;
    std::unique_ptr<MinecraftInstance> m_building;
    QMap<int, Flame::File> m_resolved;
    QStringList m_selectedOptional;
    QList<BlockedMod> m_blocked;
    QStringList m_moveSources;
    // Where each file of this version was put, by file id, relative to the game folder.
    QHash<int, QString> m_placed;
    QHash<int, Task::Ptr> m_downloads;
    Task::Ptr m_runningSubtask;
    QString m_memoryReportPath = QStringLiteral("/proc/meminfo");
};
