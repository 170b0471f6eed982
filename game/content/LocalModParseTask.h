#pragma once

#include <QFileInfo>
#include <QFutureWatcher>
#include <atomic>
#include <memory>

#include "Task.h"
#include "content/ModDetails.h"

// Reads one mod file's declared details for the mods folder model. Created and started on the
// thread it belongs to (the GUI thread for the folder model); the file is read on the global
// thread pool and the end is reported on the task's own thread. An abort does not interrupt the
// reading, it only reports the end as aborted.
class LocalModParseTask : public Task {
    Q_OBJECT
public:
    struct Result {
        ModDetails details;
    };
    using ResultPtr = std::shared_ptr<Result>;

    explicit LocalModParseTask(QFileInfo file);

    ResultPtr result() const { return m_result; }

    bool canAbort() const override { return true; }
    bool abort() override;

protected:
    void executeTask() override;

private:
    void finishReading();

    QFileInfo m_file_info;
    ResultPtr m_result;
    std::atomic<bool> m_aborted = false;
    QFutureWatcher<ModDetails> m_watcher;
};
