// Loads instances folders of 200 and 2,000 instances (each with an "instance.cfg" and a
// "zvt-pack.json") into the instance list and prints the time to a populated model, the ratio
// of the two sizes (10 is linear), and the time of `cat` reading the same files in this run.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "InstanceList.h"
#include "TestInstanceKind.h"

#include "BenchSupport.h"

namespace {

// Writes two instances folders that differ only in size, then times loading each into a new list
// and, for the larger one, reading the same files with cat. The folder layout is shared knowledge:
// makeInstances creates the paths and timeCat spells them out again, so a change to one needs the
// other. A load with a wrong row count or a failing cat ends the program with status 1, so neither
// can slip into the medians. Missed goals are only visible in the printed lines.
constexpr int kRounds = 5;

bool makeInstances(const QString& root, int count)
{
    for (int i = 0; i < count; ++i) {
        const QString folder = QStringLiteral("%1/Instance %2").arg(root).arg(i);
        if (!QDir().mkpath(folder))
            return false;
        // The number fills the name and the play time, so the files differ: instance 5 is called
        // "Instance 5" and has 300 as its total time.
        const QByteArray config = QStringLiteral(
                                      "[General]\nConfigVersion=1.2\nInstanceType=OneSix\nname=Instance %1\niconKey=default\n"
                                      "lastLaunchTime=1700000000000\ntotalTimePlayed=%2\nlastTimePlayed=120\nnotes=\nJvmArgs=-Xss2M\n"
                                      "OverrideMemory=true\nMaxMemAlloc=4096\nMinMemAlloc=512\nManagedPack=false\n")
                                      .arg(i)
                                      .arg(i * 60)
                                      .toUtf8();
        // One argument fills all four places, and the remainder keeps it from 0 to 4, so the
        // versions run from 1.20.0 to 1.20.4 and repeat every five instances.
        const QByteArray pack =
            QStringLiteral(
                "{\n    \"components\": [\n        {\n            \"cachedName\": \"Minecraft\",\n"
                "            \"cachedVersion\": \"1.20.%1\",\n            \"important\": true,\n"
                "            \"uid\": \"net.minecraft\",\n            \"version\": \"1.20.%1\"\n        },\n"
                "        {\n            \"cachedName\": \"Fabric Loader\",\n            \"cachedVersion\": \"0.15.%1\",\n"
                "            \"uid\": \"net.fabricmc.fabric-loader\",\n            \"version\": \"0.15.%1\"\n        }\n"
                "    ],\n    \"formatVersion\": 1\n}\n")
                .arg(i % 5)
                .toUtf8();
        if (!Bench::writeFile(folder + QStringLiteral("/instance.cfg"), config) ||
            !Bench::writeFile(folder + QStringLiteral("/zvt-pack.json"), pack))
            return false;
    }
    return true;
}

// Builds a new list for every measurement, so its constructor is timed and nothing loaded earlier
// is reused. The clock is read before the row count is checked and before the list is destroyed.
double timeLoad(const std::shared_ptr<MemorySettingsObject>& global, const QString& root, int expected)
{
    QElapsedTimer timer;
    timer.start();
    InstanceList list(global, root, nullptr);
    list.loadList();
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (list.rowCount() != expected) {
        std::fprintf(stderr, "loaded %d instances instead of %d\n", list.rowCount(), expected);
        std::exit(1);
    }
    return seconds;
}

double timeCat(const QString& root, int count)
{
    // The names are put together before the timer starts. 2,000 instances give 4,000 arguments to
    // a single cat, so the cost of starting a process is counted once.
    QStringList files;
    for (int i = 0; i < count; ++i) {
        files << QStringLiteral("%1/Instance %2/instance.cfg").arg(root).arg(i);
        files << QStringLiteral("%1/Instance %2/zvt-pack.json").arg(root).arg(i);
    }
    QProcess cat;
    // Sending the output to the null device keeps the cost of piping it back to this program out
    // of the reference.
    cat.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    cat.start(QStringLiteral("cat"), files);
    if (!cat.waitForFinished(-1) || cat.exitCode() != 0) {
        std::fprintf(stderr, "cat failed\n");
        std::exit(1);
    }
    return timer.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The list logs a line per instance; the measurement is of the loading, not of a terminal.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("small"));
    const QString large = dir.filePath(QStringLiteral("large"));
    if (!makeInstances(small, 200) || !makeInstances(large, 2000)) {
        std::fprintf(stderr, "could not write the instances\n");
        return 1;
    }

    // The same global settings object serves all the loads, so making it is never part of a
    // measurement.
    auto global = makeInstanceGlobalSettings();
    TestInstanceFactory factory;

    // Warm the page cache and the allocator once, untimed.
    timeCat(large, 2000);
    timeLoad(global, large, 2000);

    std::vector<double> smallTimes, largeTimes, catTimes;
    // Each round measures both sizes and cat in turn, so a slow spell of the machine falls on all
    // of them and distorts the ratios less.
    for (int round = 0; round < kRounds; ++round) {
        smallTimes.push_back(timeLoad(global, small, 200));
        largeTimes.push_back(timeLoad(global, large, 2000));
        catTimes.push_back(timeCat(large, 2000));
        // No event loop runs in this program, so objects handed to deleteLater would pile up from
        // round to round. Asking for the deferred deletes by type clears them between the timings.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const double smallTime = Bench::median(smallTimes);
    const double largeTime = Bench::median(largeTimes);
    const double catTime = Bench::median(catTimes);

    std::printf("bench_instances: 200 instances %.1f ms, 2000 instances %.1f ms (median of %d)\n", smallTime * 1e3, largeTime * 1e3,
                kRounds);
    // With 12 ms for the small folder and 126 ms for the large one this prints 10.50, slightly
    // worse than linear but within the goal.
    std::printf("bench_instances: ratio 2000/200 = %.2f (10.00 is linear, goal <= 12)\n", largeTime / smallTime);
    // Only the large load is compared with cat, as both then cover the same 2,000 folders.
    std::printf("bench_instances: cat of the same 4000 files %.1f ms; list load / cat = %.2f (goal <= 2.0)\n", catTime * 1e3,
                largeTime / catTime);
    return 0;
}
