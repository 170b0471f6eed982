// Commits an update of 15,000 files over an instance of as many (half of them at the same paths, the
// other half removed) and prints the GUI thread's longest stall while the commit runs, measured by
// a 1 ms timer on the GUI thread, beside the same timer's longest stall over a plain event loop in
// this run. Goal: at most 100 ms.
// Then the commit's time when it syncs only its own files against syncing the whole file system,
// with and without another thread writing a large file beside it. Goal: syncing its own files is
// not slower without the write, and faster with it.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QTemporaryDir>
#include <QTimer>
#include <QtConcurrent>

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <thread>
#include <vector>

#include "BaseInstance.h"
#include "FileSystem.h"
#include "InstanceList.h"
#include "InstanceStaging.h"
#include "TestInstanceKind.h"

#include "BenchSupport.h"

namespace {

constexpr int kRounds = 3;
constexpr int kFiles = 15000;
// Few enough files to be synced one by one.
constexpr int kFewFiles = 1000;
constexpr qint64 kBesideBytes = qint64(2) << 30;

// Half the files are configuration at paths both versions have, half mods of the version's own.
bool writeVersion(const QString& root, const QByteArray& version, int files)
{
    for (int i = 0; i < files; ++i) {
        const QString path = i % 2 == 0 ? QStringLiteral("%1/minecraft/config/group%2/c%3.cfg").arg(root).arg(i % 40).arg(i)
                                        : QStringLiteral("%1/minecraft/mods/%2-%3.jar").arg(root, QString::fromLatin1(version)).arg(i);
        if (!QDir().mkpath(QFileInfo(path).path()) || !Bench::writeFile(path, version + ' ' + QByteArray::number(i)))
            return false;
    }
    return true;
}

// The update, staged on the thread pool so that only the commit falls into the measurement.
class StagedUpdate : public InstanceTask {
public:
    StagedUpdate(const QString& root, int files) : m_files(files)
    {
        setModifiedName(QStringLiteral("Pack 2.0"));
        setOverride(true, QFileInfo(root).fileName());
        for (int i = 1; i < files; i += 2)
            removeAtCommit(QStringLiteral("%1/minecraft/mods/1.0-%2.jar").arg(root).arg(i), root + QStringLiteral("/minecraft"));
        setReplacedSettingsChange([](BaseInstance& replaced) {
            replaced.setName(QStringLiteral("Pack 2.0"));
            replaced.settings()->set(QStringLiteral("ManagedPackVersionName"), QStringLiteral("2.0"));
        });
    }

protected:
    void executeTask() override
    {
        const QString staging = stagingPath();
        const int files = m_files;
        connect(&m_watcher, &QFutureWatcherBase::finished, this, [this] {
            if (m_watcher.result())
                emitSucceeded();
            else
                emitFailed(QStringLiteral("could not stage the update"));
        });
        m_watcher.setFuture(QtConcurrent::run([staging, files] {
            return writeTestInstance(staging, "InstanceType=OneSix\nname=Pack 2.0\n") && writeVersion(staging, "2.0", files);
        }));
    }

private:
    int m_files;
    QFutureWatcher<bool> m_watcher;
};

// The longest time between two turns of a 1 ms timer on the GUI thread, up to the stop.
class StallWatch {
public:
    StallWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { turn(); });
    }
    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    double stopMs()
    {
        turn();
        m_timer.stop();
        return m_longest / 1e6;
    }

private:
    void turn()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

struct Round {
    double stallMs = -1;
    double commitMs = -1;
};

// Writes the file in large blocks, as a download or a copy beside the launcher does.
void writeLargeFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const QByteArray block = Bench::pseudoText(8 << 20, 7);
    for (qint64 written = 0; written < kBesideBytes;) {
        const ssize_t n = ::write(fd, block.constData(), block.size());
        if (n <= 0)
            break;
        written += n;
    }
    ::close(fd);
}

// With beside, another thread writes a large file in the same folder while the commit runs.
Round commitOnce(const std::shared_ptr<MemorySettingsObject>& global, const QString& instances, int files = kFiles, bool beside = false)
{
    Round round;
    const QString root = instances + QStringLiteral("/existing");
    if (!writeTestInstance(
            root, "InstanceType=OneSix\nname=Pack 1.0\nManagedPack=true\nManagedPackType=modrinth\nManagedPackVersionName=1.0\n") ||
        !writeVersion(root, "1.0", files))
        return round;
    // The instance was on disk long before its update.
    FS::syncFileSystem(root);
    const QString large = QFileInfo(instances).absolutePath() + QStringLiteral("/beside.bin");
    std::thread writer;
    InstanceList list(global, instances, nullptr);
    list.loadList();
    auto* update = new StagedUpdate(root, files);
    InstanceStaging staging(&list, update, global);
    StallWatch watch;
    QElapsedTimer commit;
    // From the end of the staging on: the walk of the rules and the commit.
    QObject::connect(update, &Task::succeeded, &staging, [&] {
        if (beside)
            writer = std::thread(writeLargeFile, large);
        commit.start();
        watch.start();
    });
    QEventLoop loop;
    QObject::connect(&staging, &Task::finished, &loop, &QEventLoop::quit);
    staging.start();
    if (!staging.isFinished())
        loop.exec();
    const qint64 commitNs = commit.isValid() ? commit.nsecsElapsed() : 0;
    if (writer.joinable()) {
        writer.join();
        QFile::remove(large);
        // The next round starts with nothing of this one left to write.
        FS::syncFileSystem(instances);
    }
    if (!staging.wasSuccessful() || !commit.isValid()) {
        std::fprintf(stderr, "bench_commit: the commit failed: %s\n", qPrintable(staging.failReason()));
        return round;
    }
    round.stallMs = watch.stopMs();
    round.commitMs = commitNs / 1e6;
    const BaseInstance::Ptr instance = list.getInstanceById(QStringLiteral("existing"));
    if (!instance || instance->getManagedPackVersionName() != QStringLiteral("2.0"))
        round.stallMs = -1;
    return round;
}

// The same watch over a plain event loop that runs for as long.
double plainStallMs(double forMs)
{
    StallWatch watch;
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(forMs), &loop, &QEventLoop::quit);
    watch.start();
    loop.exec();
    return watch.stopMs();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The commit logs what it keeps; the measurement is of the commit, not of a terminal.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    auto global = makeInstanceGlobalSettings();
    TestInstanceFactory factory;

    std::vector<double> stalls, commits, plains;
    for (int i = 0; i < kRounds; ++i) {
        QTemporaryDir dir;
        const Round round = commitOnce(global, dir.filePath(QStringLiteral("instances")));
        if (round.stallMs < 0) {
            std::fprintf(stderr, "bench_commit: the update did not commit\n");
            return 1;
        }
        stalls.push_back(round.stallMs);
        commits.push_back(round.commitMs);
        plains.push_back(plainStallMs(round.commitMs));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Both ways in turns, each first in every other round, with and without the write beside.
    struct Ways {
        std::vector<double> whole[2], own[2];
    };
    Ways ways[2];
    for (const int files : {kFiles, kFewFiles}) {
        Ways& measured = ways[files == kFewFiles];
        for (int i = 0; i < kRounds * 2; ++i) {
            const bool beside = i % 2 == 1;
            for (const bool whole : {i % 4 < 2, i % 4 >= 2}) {
                FS::setSyncPathsLimitForTesting(whole ? 0 : std::numeric_limits<qsizetype>::max());
                QTemporaryDir dir;
                const Round round = commitOnce(global, dir.filePath(QStringLiteral("instances")), files, beside);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                if (round.stallMs < 0) {
                    std::fprintf(stderr, "bench_commit: the update did not commit\n");
                    return 1;
                }
                (whole ? measured.whole : measured.own)[beside].push_back(round.commitMs);
            }
        }
    }
    FS::setSyncPathsLimitForTesting(-1);

    const double stall = Bench::median(stalls);
    const double plain = Bench::median(plains);
    std::printf("bench_commit: commit of %d files over as many, %.0f ms (median of %d)\n", kFiles, Bench::median(commits), kRounds);
    std::printf(
        "bench_commit: GUI thread's longest stall during the commit %.1f ms (goal <= 100 ms); plain event loop's %.1f ms; "
        "ratio %.1f\n",
        stall, plain, plain > 0 ? stall / plain : 0.0);
    for (const int files : {kFiles, kFewFiles}) {
        const Ways& measured = ways[files == kFewFiles];
        for (const bool beside : {false, true}) {
            const double wholeMs = Bench::median(measured.whole[beside]);
            const double ownMs = Bench::median(measured.own[beside]);
            std::printf(
                "bench_commit: commit of %d files %s: syncing the whole file system %.0f ms, each of its own files %.0f ms "
                "(medians of %d); ratio own/whole %.2f\n",
                files,
                beside ? qPrintable(QStringLiteral("while a thread writes %1 MiB beside it").arg(kBesideBytes >> 20))
                       : "with nothing written beside it",
                wholeMs, ownMs, kRounds, wholeMs > 0 ? ownMs / wholeMs : 0.0);
        }
    }
    return 0;
}
