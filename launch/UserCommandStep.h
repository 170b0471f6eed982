#pragma once

#include <QString>

#include "LaunchStep.h"
#include "LoggedProcess.h"

// Runs one of the user's commands around a launch (before the game, or after it exited) in
// the instance's environment, with its output in the launch's log. The command is split into
// a program and its arguments at blanks (quotes keep them), but no shell runs it; "$NAME" and
// "${NAME}" outside single quotes are filled from the command's environment, the instance's
// variables among them, each within its one argument.
// A command that cannot start, crashes or exits with a code other than 0 fails the launch.
class UserCommandStep : public LaunchStep {
    Q_OBJECT
public:
    ~UserCommandStep() override = default;

    void setWorkingDirectory(const QString& folder) { m_workingDirectory = folder; }
    // In place of the instance's own command.
    void setCommand(const QString& command) { m_command = command; }
    QString command() const { return m_command; }

    bool canAbort() const override;

public Q_SLOTS:
    bool abort() override;

protected:
    UserCommandStep(LaunchTask* parent, const QString& command);

    void executeTask() override;
    // "Running Pre-Launch command: %1" and the like, translated.
    virtual QString runningMessage(const QString& command) const = 0;

private:
    void onStateChanged(LoggedProcess::State state);

    QString m_command;
    QString m_workingDirectory;
    LoggedProcess m_process;
};
