#pragma once

#include <QStringList>

#include "LaunchStep.h"
#include "QObjectPtr.h"
#include "SequentialTask.h"
#include "versionfile/LibraryFileCheck.h"

class MinecraftInstance;

// An offline launch downloads nothing it does not need: this step looks whether every file the
// game needs is already in place (libraries and natives for this machine, the main jar, jar mods,
// agents, the asset index and its objects), the libraries checked by their SHA-1 as an online
// launch checks them, and only when some are missing or refused runs the instance's game-file
// update tasks to fetch them. Files the cache has no word on are read off the GUI thread.
class EnsureOfflineLibraries : public LaunchStep {
    Q_OBJECT
public:
    EnsureOfflineLibraries(LaunchTask* parent, MinecraftInstance* instance);
    ~EnsureOfflineLibraries() override = default;

    bool canAbort() const override;

    // The files the launch of the instance needs that are not there, as absolute or
    // data-folder-relative paths. Library files that are there but do not match their SHA-1 count
    // as not there; they are also listed in refused. Library files no cache record vouches for are
    // read here, or, with unread given, left there for the caller to read and count.
    static QStringList missingFiles(MinecraftInstance& instance, QStringList* refused = nullptr, QList<LibraryFileCheck>* unread = nullptr);

public Q_SLOTS:
    bool abort() override;

protected:
    void executeTask() override;

private:
    void onFilesRead(QList<LibraryFileCheck> files);
    void fetchMissing();
    void onDownloadFinished();

    MinecraftInstance* m_instance;
    QStringList m_missing;
    QStringList m_refused;
    bool m_reading = false;
    shared_qobject_ptr<SequentialTask> m_download;
    bool m_abortRequested = false;
};
