// Discovering and probing every Java runtime of the machine through the installed-Java list
// (parallel probes) against probing the same candidates one after another with
// "java -jar Dornick.jar" in a shell loop, measured in the same run. The machine's runtimes are
// joined by extra runtimes in the launcher's Java folder whose bin/java links to a real JDK's.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

#include "JavaInstallList.h"
#include "JavaTestServices.h"
#include "JavaUtils.h"

namespace {

constexpr int rounds = 3;
constexpr int extraRuntimes = 6;

QTextStream out(stdout);

double parallelSeconds(int& found)
{
    JavaInstallList list;
    QElapsedTimer timer;
    timer.start();
    const Task::Ptr task = list.getLoadTask();
    if (!task->isFinished()) {
        QSignalSpy finished(task.get(), &Task::finished);
        finished.wait(120000);
    }
    found = list.count();
    return timer.nsecsElapsed() / 1e9;
}

double sequentialSeconds(const QStringList& candidates, const QString& jar)
{
    QString script = QStringLiteral("for j in");
    for (const QString& candidate : candidates)
        script += QStringLiteral(" '") + QString(candidate).replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
    script += QStringLiteral("; do \"$j\" -jar '") + jar + QStringLiteral("' >/dev/null 2>&1; done");
    QElapsedTimer timer;
    timer.start();
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
    shell.waitForFinished(-1);
    return timer.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString java = QStandardPaths::findExecutable(QStringLiteral("java"));
    if (java.isEmpty()) {
        out << "bench_java: no java on this machine, skipped\n";
        return 0;
    }
    QTemporaryDir dir;
    JavaTestServices services(dir.path());
    const QString jar = JavaUtils::getJavaCheckPath();
    if (jar.isEmpty()) {
        out << "bench_java: the probe program is not built, skipped\n";
        return 0;
    }
    // Keep the home folders out of it: a developer's own runtimes there would count only sometimes.
    qputenv("HOME", dir.filePath(QStringLiteral("home")).toLocal8Bit());
    const QString real = QFileInfo(java).canonicalFilePath();
    for (int i = 0; i < extraRuntimes; ++i) {
        const QString bin = QDir(services.javaFolder()).filePath(QStringLiteral("linked-%1/bin").arg(i));
        QDir().mkpath(bin);
        QFile::link(real, QDir(bin).filePath(QStringLiteral("java")));
    }

    const QStringList candidates = JavaUtils::FindJavaPaths();
    double parallel = 1e9;
    double sequential = 1e9;
    int found = 0;
    for (int round = 0; round < rounds; ++round) {
        parallel = std::min(parallel, parallelSeconds(found));
        sequential = std::min(sequential, sequentialSeconds(candidates, jar));
    }
    out << "bench_java: " << candidates.size() << " candidates, " << found << " runtimes answered\n";
    out << QStringLiteral("  installed-Java list (parallel probes): %1 s\n").arg(parallel, 0, 'f', 3);
    out << QStringLiteral("  shell loop, one after another:       %1 s\n").arg(sequential, 0, 'f', 3);
    out << QStringLiteral("  ratio: %1x (goal <= 0.5x)\n").arg(parallel / sequential, 0, 'f', 2);
    return 0;
}
