#pragma once

#include <QDateTime>
#include <QPointer>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "AuthSession.h"
#include "LaunchScript.h"
#include "LaunchStep.h"
#include "LoggedProcess.h"
#include "MinecraftTarget.h"

class MinecraftInstance;

// The launch step that runs the game: starts Java with the launch's natives folder, the game's
// class path and the Java-side launcher jar (behind the user's wrapper command, if any), hands
// it the launch script on its standard input, holds it at readyForLaunch until proceed() and
// then lets the game start. The game's output goes to the launch log; play time is recorded
// from the start of the process to its end. It ends with the game: exit status 0 succeeds,
// anything else fails. Owned by its launch task.
class LauncherPartLaunch : public LaunchStep {
    Q_OBJECT
public:
    explicit LauncherPartLaunch(LaunchTask* parent);
    ~LauncherPartLaunch() override;

    void setWorkingDirectory(const QString& folder) { m_workingDirectory = folder; }
    void setAuthSession(AuthSessionPtr session) { m_session = std::move(session); }
    void setTargetToJoin(MinecraftTargetPtr target) { m_targetToJoin = std::move(target); }

    bool canAbort() const override;
    LoggedProcess::State processState() const { return m_process.currentState(); }

    // A game told "abort" that has not gone after this long is killed.
    static constexpr int kAbortGraceMs = 5000;

    // The JVM options that make the game load its native libraries from the launch's natives
    // folder (made absolute) and unpack the ones it carries itself there too.
    static QStringList nativesArguments(const QString& nativesFolder);
    // Empty when the system can start the command with that environment, else the reason.
    static QString commandLineTooLong(const QStringList& command, const QProcessEnvironment& environment);

public Q_SLOTS:
    bool abort() override;
    void proceed() override;

protected:
    void executeTask() override;

private:
    // The program and its arguments: the wrapper command, then Java with its options, the
    // class path and the jar's entry class. Empty, with a reason, when something is missing.
    QStringList commandLine(QString* error) const;
    LaunchScript makeScript() const;
    void onStateChanged(LoggedProcess::State state);
    void onGameStarted();
    void onGameEnded();
    void writeLine(const char* line);

    QPointer<MinecraftInstance> m_instance;
    AuthSessionPtr m_session;
    MinecraftTargetPtr m_targetToJoin;
    QString m_workingDirectory;
    QByteArray m_script;
    LoggedProcess m_process;
    QDateTime m_playStart;
    bool m_started = false;
    bool m_waitingForProceed = false;
    bool m_abortWritten = false;
    bool m_killed = false;
    bool m_ended = false;
};
