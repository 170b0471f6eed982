#pragma once

#include <QByteArray>
#include <QStringList>

#include "Task.h"
#include "flame/PackManifest.h"

// Turns the file ids of a CurseForge modpack manifest into what is needed to fetch and place each
// file: the file records (download address, name, hash), a Modrinth download address for files
// CurseForge withholds (found by SHA-1, when "FallbackMRBlockedMods" is on), and the project records
// with the kind and folder of each entry. Three network stages, one job at a time. The creator holds
// the task and reads resolvedManifest() after it succeeded.
namespace Flame {

class FileResolvingTask : public Task {
    Q_OBJECT
public:
    explicit FileResolvingTask(const Flame::Manifest& manifest);
    ~FileResolvingTask() override = default;

    Flame::Manifest& resolvedManifest() { return m_manifest; }

    bool canAbort() const override { return true; }

public Q_SLOTS:
    bool abort() override;

protected:
    void executeTask() override;

protected Q_SLOTS:
    // The CurseForge file records have come.
    void netJobFinished(QByteArray* response);

private:
    void getFlameProjects();
    void modrinthAnswered(const QByteArray& response);
    void projectsAnswered(const QByteArray& response);
    // Makes job current, wires its progress into a fresh step record and starts it. onFailure true
    // ends the task with the job's reason; false goes on with onSuccess.
    void runStage(Task::Ptr job, std::function<void()> onSuccess, bool failureEndsTask);
    bool isLookUpCandidate(const Flame::File& file) const;

    Flame::Manifest m_manifest;
    Task::Ptr m_currentJob;
    QStringList m_lookUpHashes;
};

}  // namespace Flame
