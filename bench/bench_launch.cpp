// Launch overhead: with every game file present, the time from starting the program with
// "--launch" to the test game's first sign of life (a connection to a local TCP port), against
// starting the same game with "java -cp <jars> Main" directly, measured in the same run. The
// median of a few rounds each; the goal is at most 1.5 times the direct start.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <algorithm>

#include "BenchSupport.h"
#include "GameInstanceCreator.h"
#include "GameServers.h"
#include "LauncherSandbox.h"
#include "TestUtil.h"
#include "settings/INIFile.h"

namespace {

// Nine rather than five: on a busy machine the median of five still moved by a tenth.
constexpr int rounds = 9;
const QString program = QStringLiteral(TARVEL_BINARY_DIR "/app/dorozozirivodu");

QTextStream out(stdout);

// Starts the process and gives the seconds until the game connects, or -1. The process is
// waited for afterwards, outside the measurement.
double timeToFirstSign(QTcpServer& signal, const QString& executable, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(executable, arguments);
    bool connected = false;
    double seconds = -1;
    while (!connected && timer.elapsed() < 60000) {
        // A connection queued while processEvents() ran is never reported by waitForNewConnection.
        if (signal.hasPendingConnections() || signal.waitForNewConnection(5, nullptr)) {
            seconds = timer.nsecsElapsed() / 1e9;
            connected = true;
            delete signal.nextPendingConnection();
        } else {
            // Keeps the servers of this process answering, should the launch ask them anything.
            QCoreApplication::processEvents();
        }
    }
    (void)QTest::qWaitFor([&process] { return process.state() == QProcess::NotRunning; }, 30000);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        out << "  run failed (" << process.exitCode() << "): " << QString::fromLocal8Bit(process.readAll().right(2000)) << "\n";
        return -1;
    }
    return seconds;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString java = QStandardPaths::findExecutable(QStringLiteral("java"));
    if (java.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("javac")).isEmpty()) {
        out << "bench_launch: no JDK on this machine, skipped\n";
        return 0;
    }
    if (!QFileInfo::exists(program) || !QFileInfo::exists(QStringLiteral(TARVEL_BINARY_DIR "/jars/Brevant.jar"))) {
        out << "bench_launch: the program or its jars are not built, skipped\n";
        return 0;
    }
    QTemporaryDir sandbox;
    const QString gameFolder = sandbox.filePath(QStringLiteral("game"));
    const QString data = sandbox.filePath(QStringLiteral("data"));
    QString error;
    GameServers servers;
    if (!GameServers::build(gameFolder, &error) || !servers.start(gameFolder)) {
        out << "bench_launch: could not make the test game: " << error << "\n";
        return 1;
    }
    QDir().mkpath(data);
    const QString id = GameInstanceCreator::create(data, servers, QStringLiteral("Bench"), &error);
    if (id.isEmpty()) {
        out << "bench_launch: could not create the instance: " << error << "\n";
        return 1;
    }

    QTcpServer signal;
    if (!signal.listen(QHostAddress::LocalHost)) {
        out << "bench_launch: no local port\n";
        return 1;
    }
    const QString port = QString::number(signal.serverPort());

    TestUtil::writeFile(QDir(data).filePath(QStringLiteral("dorozozirivodu.cfg")),
                        QStringLiteral("[General]\nConfigVersion=1.3\nLanguage=en_US\nJavaPath=%1\nLastHostname=%2\n"
                                       "ManageJavaAutomatically=false\nIgnoreJavaWizard=true\nAutomaticJavaDownload=false\n"
                                       "AutomaticJavaSwitch=false\nUserAskedAboutAutomaticJavaDownload=true\n"
                                       "MetaURLOverride=%3\nResourceURLOverride=%4\n")
                            .arg(java, QSysInfo::machineHostName(), servers.metaUrl(), servers.resourceUrl())
                            .toUtf8());
    const QString config = QDir(data).filePath(QStringLiteral("instances/%1/instance.cfg").arg(id));
    INIFile ini;
    ini.loadFile(config);
    ini.insert(QStringLiteral("OverrideEnv"), true);
    ini.insert(QStringLiteral("Env"),
               QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("GAME_SIGNAL_PORT"), port}}).toJson(QJsonDocument::Compact)));
    ini.saveFile(config);

    const QProcessEnvironment launcherEnvironment = launcherSandboxEnvironment(sandbox.path());
    const QStringList launchArguments{QStringLiteral("--dir"), data, QStringLiteral("--launch"), id, QStringLiteral("--offline"),
                                      QStringLiteral("Player")};
    // The first launch probes the Java and settles the caches; it is not counted.
    if (timeToFirstSign(signal, program, launchArguments, launcherEnvironment) < 0) {
        out << "bench_launch: the launch did not reach the game\n";
        return 1;
    }

    QProcessEnvironment directEnvironment = QProcessEnvironment::systemEnvironment();
    directEnvironment.insert(QStringLiteral("GAME_SIGNAL_PORT"), port);
    const QStringList directArguments{
        QStringLiteral("-cp"),
        QDir(gameFolder).filePath(QStringLiteral("game.jar")) + QLatin1Char(':') + QDir(gameFolder).filePath(QStringLiteral("helper.jar")),
        QStringLiteral("Main"), QStringLiteral("--username"), QStringLiteral("Player")};
    timeToFirstSign(signal, java, directArguments, directEnvironment);

    QList<double> launched;
    QList<double> direct;
    for (int round = 0; round < rounds; ++round) {
        direct.append(timeToFirstSign(signal, java, directArguments, directEnvironment));
        launched.append(timeToFirstSign(signal, program, launchArguments, launcherEnvironment));
    }
    if (std::count(launched.cbegin(), launched.cend(), -1.0) || std::count(direct.cbegin(), direct.cend(), -1.0)) {
        out << "bench_launch: a run failed\n";
        return 1;
    }
    const double launchMedian = Bench::median(launched);
    const double directMedian = Bench::median(direct);
    out << QStringLiteral("bench_launch: to the game's first sign of life, median of %1 rounds\n").arg(rounds);
    out << QStringLiteral("  through the launcher (--launch)  %1 ms (best %2 ms)\n")
               .arg(launchMedian * 1000, 0, 'f', 1)
               .arg(*std::min_element(launched.cbegin(), launched.cend()) * 1000, 0, 'f', 1);
    out << QStringLiteral("  java -cp ... Main directly       %1 ms (best %2 ms)\n")
               .arg(directMedian * 1000, 0, 'f', 1)
               .arg(*std::min_element(direct.cbegin(), direct.cend()) * 1000, 0, 'f', 1);
    out << QStringLiteral("  ratio %1x (goal at most 1.5x)\n").arg(launchMedian / directMedian, 0, 'f', 2);
    return 0;
}
