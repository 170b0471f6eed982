#pragma once

#include <QStringList>

#include "LaunchStep.h"
#include "QObjectPtr.h"
#include "SequentialTask.h"

class MinecraftInstance;

// An offline launch downloads nothing it does not need: this step looks whether every file the
// game needs is already in place (libraries and natives for this machine, the main jar, jar mods,
// agents, the asset index and its objects) and only when some are missing runs the instance's
// game-file update tasks to fetch them.
class EnsureOfflineLibraries : public LaunchStep {
    Q_OBJECT
public:
    EnsureOfflineLibraries(LaunchTask* parent, MinecraftInstance* instance);
    ~EnsureOfflineLibraries() override = default;

    bool canAbort() const override;

    // The files the launch of the instance needs that are not there, as absolute or
    // data-folder-relative paths.
    static QStringList missingFiles(MinecraftInstance& instance);

public Q_SLOTS:
    bool abort() override;

protected:
    void executeTask() override;

private:
    void onDownloadFinished();

    MinecraftInstance* m_instance;
    shared_qobject_ptr<SequentialTask> m_download;
    bool m_abortRequested = false;
};
