#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>

#include "BaseInstance.h"
#include "InstanceTask.h"
#include "settings/SettingsObject.h"

class InstanceList;
class QLockFile;

// Runs an instance-producing task in a fresh staging folder inside ".tmp" of the instances
// folder and, when the task succeeds, commits the folder into the instances folder, retrying
// with back-off while something blocks it. What a task brings from outside is first held to the
// rules of PackGuard, whichever installer staged it. A failed or aborted task leaves nothing
// behind: the staging folder goes, and the instances folder was never touched. An update changes
// the instance it replaces only in its commit, once its game is known not to run, and a commit
// that fails puts back every file and setting it changed. Its file work runs on the thread pool;
// only the instance's settings are changed on the GUI thread. While it runs the task holds a lock
// on its staging folder, and a commit over an instance one on that instance, which every copy of
// the program over the same instances folder respects. Owns the task.
class InstanceStaging : public Task {
    Q_OBJECT
public:
    InstanceStaging(InstanceList* parent, InstanceTask* child, SettingsObjectPtr settings);
    ~InstanceStaging() override;

    bool canAbort() const override;
    bool abort() override;
    QStringList warnings() const override;

    QString stagingPath() const { return m_stagingPath; }

    // Called once a commit over an instance has moved every file and written the settings, just
    // before it lets go of what it replaced; false fails the commit there, as a failed write would.
    static void setCommitProbeForTesting(std::function<bool()> probe);
    // The steps of a commit over an instance after which a test may stop it: a file of the instance
    // set aside, an entry of the staging folder moved in, the record that the commit stands, a
    // set-aside file let go. Called on the thread of the commit's file work, not the GUI thread.
    enum class CommitStep { SetAside, MovedIn, Recorded, LetGo };
    static void setCommitStepProbeForTesting(std::function<void(CommitStep)> probe);

    // Finishes or undoes, from the record each keeps, every commit over an instance that a kill or
    // a power loss cut off, so that the instance holds one version whole; called at start-up
    // before the instance list is loaded. Only a record the program's commits keep is followed
    // (or one an earlier version kept in the instance), only when it is no larger than a commit
    // writes and would move nothing through a link or out of its instance, nor write settings
    // that turn on what the pack's rules keep off. Gives back what to tell the user of each that
    // was not finished nor undone, nothing of it changed; records, when given, gets for each what
    // setAsideInterruptedCommit takes to set it aside.
    static QStringList recoverInterruptedCommits(const QString& instancesFolder, QStringList* records = nullptr);
    // Sets aside, at the user's word, the record of an interrupted commit that recovery named, so
    // that no start acts on it again: the files it kept go, with it, to a folder of the instance the
    // user can see. Gives back what to tell the user; empty when it could not be set aside.
    static QString setAsideInterruptedCommit(const QString& instancesFolder, const QString& record);
    // Clears the staging folder of the instances folder at start-up, but for the staging folders
    // that the record of an interrupted commit still names and those another task still holds.
    static void clearStagingFolder(const QString& instancesFolder);

protected:
    void executeTask() override;
    void emitSucceeded() override;
    void emitFailed(QString reason = QString()) override;
    void emitAborted() override;

private Q_SLOTS:
    void childSucceeded();
    void childFailed(const QString& reason);
    void childAborted();

private:
    struct PackRulesOutcome {
        QStringList warnings;
        QString refusal;  // why the install fails; empty when it may be committed
    };
    // What every install from outside follows before its commit (PackGuard), and an update's
    // keeping of the user's settings file; run once, on the thread pool, before the first commit.
    void startPackRules();
    void packRulesFinished();
    static PackRulesOutcome applyPackRules(const QString& staging,
                                           bool outside,
                                           const QString& replacedSettings,
                                           const QString& keepWorldsOf,
                                           const std::atomic_bool& stop);
    // Takes out of the staged update every file that would land in a world the user has in the
    // instance at root (or on a file of theirs in saves); the paths left out, below the staging.
    static QStringList leaveOutWorldFiles(const QString& staging, const QString& root);

    // What a cut-off commit over an instance leaves to tell the user; empty when it was finished or
    // undone. path is its record beside the staging folders or, legacy, the folder an earlier
    // version kept in the instance.
    static QString recoverCommit(const QString& instancesFolder, const QString& path, bool legacy);
    static QString listedPaths(const QStringList& paths);

    enum class CommitOutcome { Committed, Blocked, Failed };
    // Moves the staged update over the instance folder; on failure everything is put back. Runs on
    // the thread pool, holding the instance's lock.
    CommitOutcome commitOver(const BaseInstance::Ptr& replaced, const QString& id, const QString& destination, QString& failure);
    void startCommitOver(const QString& id, const QString& destination);
    void commitOverFinished();
    // The instance is no longer marked as being updated by this task's commit.
    void unmarkUpdating();
    // Tries the commit again after a wait, or fails once the waits are used up.
    void retryLater();
    // Runs the step on the GUI thread and waits for it; false when the task went before it ran.
    bool onGuiThread(const std::function<void()>& step);
    void releaseStagingLock();

    // Doubles the wait after every blocked commit, from minimum up to maximum.
    struct ExponentialSeries {
        unsigned current;
        unsigned minimum;
        unsigned maximum;
        unsigned factor;
        unsigned operator()()
        {
            const unsigned value = current;
            current *= factor;
            if (current < minimum)
                current = minimum;
            if (current > maximum)
                current = maximum;
            return value;
        }
    };

    const unsigned m_minBackoff = 1;
    const unsigned m_maxBackoff = 16;
    InstanceList* m_instanceList;
    ExponentialSeries m_backoff;
    QString m_stagingPath;
    std::unique_ptr<InstanceTask> m_child;
    QTimer m_backoffTimer;
    // What the last blocked commit could not move, and why.
    QString m_blockedBy;
    // Who answers Abort: the task until it has ended, then the walk of the rules; the commit cannot be stopped.
    enum class Phase { Task, Walk, Commit };
    Phase m_phase = Phase::Task;
    bool m_childChangedButtonText = false;
    std::shared_ptr<std::atomic_bool> m_stopWalk = std::make_shared<std::atomic_bool>(false);
    bool m_rulesApplied = false;
    QFuture<PackRulesOutcome> m_rules;
    QFutureWatcher<PackRulesOutcome> m_rulesWatcher;
    // Held from the staging folder's making to the task's end: no clear-up takes the folder meanwhile.
    std::unique_ptr<QLockFile> m_stagingLock;
    struct GuiSteps;
    std::shared_ptr<GuiSteps> m_guiSteps;
    unsigned m_attempt = 0;
    QString m_commitId;
    QString m_commitDestination;
    QString m_commitFailure;
    qint64 m_commitFiles = 0;
    CommitOutcome m_commitOutcome = CommitOutcome::Failed;
    QFuture<void> m_commit;
    QFutureWatcher<void> m_commitWatcher;
    // The instance the commit that runs moves files into, marked so that no launch starts meanwhile.
    BaseInstance::Ptr m_markedUpdating;
};
