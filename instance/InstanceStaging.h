#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>

#include "InstanceTask.h"
#include "settings/SettingsObject.h"

class InstanceList;

// Runs an instance-producing task in a fresh staging folder inside ".tmp" of the instances
// folder and, when the task succeeds, commits the folder into the instances folder, retrying
// with back-off while something blocks it. What a task brings from outside is first held to the
// rules of PackGuard, whichever installer staged it. A failed or aborted task leaves nothing
// behind: the staging folder goes, and the instances folder was never touched. An update changes
// the instance it replaces only in its commit, once its game is known not to run, and a commit
// that fails puts back every file and setting it changed. Owns the task.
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
    // set-aside file let go.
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
    // that the record of an interrupted commit still names.
    static void clearStagingFolder(const QString& instancesFolder);

protected:
    void executeTask() override;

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
    // Moves the staged update over the instance folder; on failure everything is put back.
    CommitOutcome commitOver(const QString& id, const QString& destination, QString& failure);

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
};
