#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <atomic>
#include <memory>

#include "BaseInstance.h"
#include "Filters.h"
#include "InstanceCopyPrefs.h"
#include "InstanceTask.h"

// Reproduces an instance folder in the staging folder, by copying, cloning or linking its
// files on the thread pool, and then gives the copy its own name, icon and play time. Runs
// inside InstanceStaging, which commits or removes the copy. The new instance never takes
// over the source's shortcuts or links, so removing it never touches the source's files.
class InstanceCopyTask : public InstanceTask {
    Q_OBJECT
public:
    InstanceCopyTask(BaseInstance::Ptr origInstance, const InstanceCopyPrefs& prefs);
    ~InstanceCopyTask() override;

    // The user's own instance: its settings and files are copied as they are.
    bool bringsOutsideFiles() const override { return false; }

public Q_SLOTS:
    // Only the copy on the pool can be stopped.
    // Until its end is handled here: a worker done a moment ago still leaves the stop to count.
    bool canAbort() const override { return m_copying; }
    bool abort() override;

protected:
    void executeTask() override;

private Q_SLOTS:
    void copyFinished();
    void copyAborted();

private:
    enum class Outcome { Done, Failed, Cancelled };

    BaseInstance::Ptr m_origInstance;
    QFuture<Outcome> m_copyFuture;
    QFutureWatcher<Outcome> m_copyFutureWatcher;
    Filters::Filter m_copyFilter;
    bool m_keepPlaytime;
    bool m_useSymbolicLinks;
    bool m_useHardLinks;
    bool m_copySavesSeparately;
    bool m_linkRecursively;
    bool m_useClone;
    // Set by abort; the worker then skips every file it has not reached yet.
    std::shared_ptr<std::atomic_bool> m_cancel = std::make_shared<std::atomic_bool>(false);
    bool m_copying = false;
    std::shared_ptr<std::atomic<qint64>> m_done = std::make_shared<std::atomic<qint64>>(0);
};
