#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <chrono>

#include "QObjectPtr.h"
#include "Task.h"
#include "java/JavaVersion.h"

// Probes one java executable: runs it with the probe program and reads back its architecture,
// version and vendor. The task ends as succeeded once it has reported its result through
// checkFinished (only a missing probe program fails it); callers judge the runtime by the
// result's validity. Held by its task pointer; no parent.
class JavaChecker : public Task {
    Q_OBJECT
public:
    using Ptr = shared_qobject_ptr<JavaChecker>;

    struct Result {
        enum class Validity { Errored, InvalidOutput, Valid };

        QString path;
        int id = 0;
        QString architecture;      // "64" or "32"
        QString realArchitecture;  // the runtime's "os.arch"
        JavaVersion version;
        QString vendor;
        QString stdoutLog;
        QString stderrLog;
        bool is64Bit = false;
        Validity validity = Validity::Errored;
    };

    // The time a probe may take before it is killed.
    static constexpr std::chrono::milliseconds kDefaultTimeout{15000};

    // Memory sizes in MiB; 0 leaves the option out. id is copied into the result.
    JavaChecker(QString path, QString extraArgs, int minMemory, int maxMemory, int permGen, int id);
    ~JavaChecker() override;

    // Before the start.
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    // The arguments the executable is started with, for the given probe program.
    QStringList arguments(const QString& checkerJar) const;

Q_SIGNALS:
    void checkFinished(const JavaChecker::Result& result);

protected:
    void executeTask() override;

private Q_SLOTS:
    void timeout();
    void finished(int exitCode, QProcess::ExitStatus status);
    void error(QProcess::ProcessError error);
    void stdoutReady();
    void stderrReady();

private:
    void report(const Result& result);

    shared_qobject_ptr<QProcess> m_process;
    QTimer m_killTimer;
    QByteArray m_stdout;
    QByteArray m_stderr;
    QString m_path;
    QString m_extraArgs;
    int m_minMemory = 0;
    int m_maxMemory = 0;
    int m_permGen = 0;
    int m_id = 0;
    std::chrono::milliseconds m_timeout = kDefaultTimeout;
};

Q_DECLARE_METATYPE(JavaChecker::Result)
