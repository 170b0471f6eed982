#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "BaseInstance.h"
#include "LaunchStep.h"
#include "LogModel.h"
#include "MessageLevel.h"
#include "QObjectPtr.h"
#include "Task.h"

// One launch of an instance: its steps, run one after another, the launch's log, and the
// censor map that keeps the session's secrets out of that log. Made by the game instance
// (which appends the steps), held by the launch controller, deleted later on the event loop.
// While it exists the instance counts as running; when it ends, its steps finalise in reverse
// order. The instance keeps only a weak pointer to it. GUI thread only.
class LaunchTask : public Task {
    Q_OBJECT
public:
    using Ptr = shared_qobject_ptr<LaunchTask>;

    // Marks the instance running and gives the task its own natives folder.
    static Ptr create(BaseInstance* instance);
    ~LaunchTask() override;

    void appendStep(LaunchStep::Ptr step);
    const QList<LaunchStep::Ptr>& steps() const { return m_steps; }

    BaseInstance* instance() const { return m_instance.data(); }
    // "natives-N" in the instance folder, N counting every launch task of the run from 0.
    QString nativesFolder() const { return m_nativesFolder; }

    // Secret text to the text shown in its place, applied to every line the log receives.
    void setCensorFilter(const QMap<QString, QString>& filter);
    QString censorPrivateInfo(QString text) const;

    // Made on the first call, with the instance's console limits.
    shared_qobject_ptr<LogModel> getLogModel();

    // The game's process id: above 0 while known, -1 otherwise.
    qint64 pid() const { return m_pid; }

    bool canAbort() const override;

Q_SIGNALS:
    // A step waits for proceed() before it goes on (the game step, before the game starts).
    void readyForLaunch();
    // A step asks for its progress to be shown.
    void requestProgress(Task* task);
    void gameProcessStarted();
    // The game wrote its first line.
    void firstGameOutput();

public Q_SLOTS:
    bool abort() override;
    // Lets the step that asked with readyForLaunch go on.
    void proceed();
    void onLogLines(const QStringList& lines, MessageLevel defaultLevel = MessageLevel::Launcher);
    void onLogLine(QString line, MessageLevel level = MessageLevel::Launcher);
    // Called by the game step: the game process runs now, with that id (0 or less when unknown).
    void onGameProcessStarted(qint64 pid);
    void onGameProcessEnded();

protected:
    void executeTask() override;
    void emitSucceeded() override;
    void emitFailed(QString reason = QString()) override;
    void emitAborted() override;

private:
    explicit LaunchTask(BaseInstance* instance);

    void startNextStep();
    void onStepFinished(LaunchStep* step);
    void finalizeSteps();
    void releaseInstance();
    void reportToLauncherLog(MessageLevel level, const QString& line) const;

    QPointer<BaseInstance> m_instance;
    QList<LaunchStep::Ptr> m_steps;
    int m_currentStep = -1;
    QString m_nativesFolder;

    QMap<QString, QString> m_censorFilter;
    // The same, longest secret first, so one secret inside another is never half replaced.
    QList<QPair<QString, QString>> m_censorOrder;

    shared_qobject_ptr<LogModel> m_logModel;
    MessageLevel m_previousLevel = MessageLevel::Unknown;

    qint64 m_pid = -1;
    bool m_gameStarted = false;
    bool m_gameOutputSeen = false;
    bool m_waitingForProceed = false;
    bool m_abortRequested = false;
    bool m_finalized = false;
    bool m_marksRunning = false;
};
