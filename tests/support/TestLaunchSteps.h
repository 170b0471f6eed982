#pragma once

// Header only: usable by the tests that link the launch layer.

#include <QStringList>

#include "LaunchStep.h"
#include "LaunchTask.h"

// A launch step that does what the test asks: end at once (succeeded, failed, aborted), hang
// until it is aborted, or hold the launch at readyForLaunch until proceed(). It can play the game
// step: report a process id and write lines as the game's output. What happens is written into a
// journal shared by the steps of one test.
class ScriptedStep : public LaunchStep {
public:
    enum class Behaviour { Succeed, Fail, AbortItself, Hang, WaitForProceed };

    ScriptedStep(LaunchTask* parent, const QString& name, Behaviour behaviour, QStringList* journal)
        : LaunchStep(parent), m_name(name), m_behaviour(behaviour), m_journal(journal)
    {
        setObjectName(name);
    }

    QString failure = QStringLiteral("step failed");
    // With a pid above 0, the step reports the game process started before it goes on.
    qint64 gamePid = 0;
    QStringList outputLines;
    MessageLevel outputLevel = MessageLevel::StdOut;
    bool abortable = true;

    bool canAbort() const override { return abortable; }

    bool abort() override
    {
        if (!isRunning() || !abortable)
            return false;
        note(QStringLiteral("abort"));
        emitAborted();
        return true;
    }
    void proceed() override
    {
        note(QStringLiteral("proceed"));
        if (isRunning())
            emitSucceeded();
    }
    void finalize() override { note(QStringLiteral("finalize")); }

protected:
    void executeTask() override
    {
        note(QStringLiteral("run"));
        if (gamePid != 0)
            m_parent->onGameProcessStarted(gamePid);
        if (!outputLines.isEmpty())
            Q_EMIT logLines(outputLines, outputLevel);
        switch (m_behaviour) {
            case Behaviour::Succeed:
                emitSucceeded();
                break;
            case Behaviour::Fail:
                emitFailed(failure);
                break;
            case Behaviour::AbortItself:
                emitAborted();
                break;
            case Behaviour::Hang:
                break;
            case Behaviour::WaitForProceed:
                Q_EMIT readyForLaunch();
                break;
        }
    }

private:
    void note(const QString& what)
    {
        if (m_journal)
            m_journal->append(m_name + QLatin1Char(':') + what);
    }

    QString m_name;
    Behaviour m_behaviour;
    QStringList* m_journal;
};
