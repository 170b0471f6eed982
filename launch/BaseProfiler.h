#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class LaunchTask;

// Attaches one profiling tool to a game that waits to be started. Made by a profiler factory
// for one launch; it ends with exactly one of its two signals. An empty program only reports.
class BaseProfiler : public QObject {
    Q_OBJECT
public:
    // The tool's program and arguments; "%PID%" in an argument becomes the game's process id.
    BaseProfiler(const QString& name, const QString& program, const QStringList& arguments, QObject* parent = nullptr);
    ~BaseProfiler() override = default;

    QString name() const { return m_name; }

    void beginProfiling(LaunchTask* task);

Q_SIGNALS:
    // The game may start now; the message goes into the launch's log.
    void readyToLaunch(const QString& message);
    void abortLaunch(const QString& message);

private:
    QString m_name;
    QString m_program;
    QStringList m_arguments;
};
