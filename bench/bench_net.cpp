// Network layer against curl, fetching the same files from the same local server in the same run:
// 3,000 small files through one NetJob, one 1 GiB file, and the HTTP cache index at 5,000 and 50,000
// entries. The server runs as a child process (this program with --serve) so that the CPU time measured
// here is the launcher's own.
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <functional>
#include <memory>

#include "ApplicationServices.h"
#include "Download.h"
#include "FileSystem.h"
#include "HttpMetaCache.h"
#include "MemorySettingsObject.h"
#include "NetJob.h"
#include "TestHttpServer.h"

namespace {

// Each loop over the small files and the CPU cost per request use this count. fileName pads to
// four digits, so names keep one width up to 10,000 files.
constexpr int kFileCount = 3000;
// 1,073,741,824 bytes. Keep it a multiple of the 4 MiB block in makeLargeFile: that loop writes
// whole blocks, so any other size would overshoot and fail the exact size checks on the downloaded
// copies.
constexpr qint64 kLargeSize = qint64(1) << 30;
constexpr int kRounds = 5;  // best of each: one slow round on a shared machine does not decide

// Stands in for the application while NetJob runs in this process. The constructor registers the
// object as the process-wide services through a raw pointer and the destructor clears it, so keep
// a single instance and let it outlive the jobs that run against it.
class BenchServices : public Tarvel::ApplicationServices {
public:
    BenchServices() : m_settings(std::make_shared<MemorySettingsObject>())
    {
        // Six here matches curl's --parallel-max and the limit of six replies in bareQt. Change
        // all three together, or the contestants no longer run at equal concurrency.
        m_settings->registerSetting(QStringLiteral("NumberOfConcurrentDownloads"), 6);
        m_settings->registerSetting(QStringLiteral("NumberOfManualRetries"), 1);
        m_settings->registerSetting(QStringLiteral("RequestTimeout"), 60);
        // As the application sets it up with the default proxy setting "None".
        m_network.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        // Comes last, so that the settings and the proxy are in place before other code can reach
        // this object.
        Tarvel::setServices(this);
    }
    ~BenchServices() override { Tarvel::setServices(nullptr); }

    std::shared_ptr<SettingsObject> settings() const override { return m_settings; }
    QNetworkAccessManager* network() override { return &m_network; }
    // No shared cache is offered: the downloads here go straight to files, and metacacheTimes
    // builds its own HttpMetaCache objects.
    std::shared_ptr<HttpMetaCache> metacache() override { return nullptr; }
    QString getUserAgent() const override { return QStringLiteral("TarvelBench/1.0"); }
    QString getFlameAPIKey() const override { return {}; }
    int capabilities() const override { return 0; }
    Meta::Index* metadataIndex() override { return nullptr; }

private:
    std::shared_ptr<MemorySettingsObject> m_settings;
    QNetworkAccessManager m_network;
};

// User plus system time of this process over all its threads, in seconds. RUSAGE_SELF leaves out
// child processes, so neither the server nor curl is counted. The value grows from process start,
// so callers take the difference of two readings.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void print(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    // The parent reads the server's PORT line through a pipe, where stdout is normally block
    // buffered. Without the flush that line would stay in the buffer while the server sits in its
    // event loop, and the parent would give up waiting.
    std::fflush(stdout);
}

// Body of the child process. It serves the folder under /f/ and stays in the event loop until the
// parent kills it.
int serve(const QString& folder)
{
    TestHttpServer server;
    server.setRecording(false);
    server.serveDirectory(QStringLiteral("/f/"), folder);
    if (!server.listen())
        return 1;
    // Printed after listen() has succeeded, so a parent that has read the line can connect at
    // once. On failure nothing is printed, and the parent reports that the server did not start.
    print(QStringLiteral("PORT %1").arg(server.port()));
    return QCoreApplication::exec();
}

// Zero-padded to four digits: 7 gives 0007.bin. The served files, curl's config and all download
// targets build their names here, which is what lets sameSizes pair them up.
QString fileName(int i)
{
    return QStringLiteral("%1.bin").arg(i, 4, 10, QLatin1Char('0'));
}

// Fills the folder with kFileCount files of pseudo-random bytes and adds up their sizes. Returns
// false on the first file that cannot be opened or fully written; totalBytes then covers just the
// files before it.
bool makeSmallFiles(const QString& folder, qint64* totalBytes)
{
    QDir().mkpath(folder);
    // A fixed seed gives the same sizes and contents on each run, so figures from different runs
    // describe the same work.
    QRandomGenerator random(42);
    *totalBytes = 0;
    for (int i = 0; i < kFileCount; ++i) {
        // bounded() excludes its upper limit, hence the + 1: the sizes run from 8,192 to 65,536
        // bytes, both included.
        const int size = 8 * 1024 + int(random.bounded(56 * 1024 + 1));
        QByteArray data(size, Qt::Uninitialized);
        for (int j = 0; j < size; j += 4) {
            const quint32 value = random.generate();
            // The last copy may be shorter than a word. With a size of 8,193, j ends at 8,192 and
            // one byte is copied; a full four would write past the buffer. The loop reaches every
            // byte, so nothing uninitialized gets into the file.
            std::memcpy(data.data() + j, &value, qMin(4, size - j));
        }
        QFile file(QDir(folder).filePath(fileName(i)));
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != size)
            return false;
        *totalBytes += size;
    }
    return true;
}

// Writes one random 4 MiB block 256 times to reach 1 GiB, which avoids generating or holding the
// whole content. A short write ends it with false.
bool makeLargeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(4 << 20, Qt::Uninitialized);
    QRandomGenerator random(7);
    for (qsizetype j = 0; j < block.size(); j += 4) {
        const quint32 value = random.generate();
        std::memcpy(block.data() + j, &value, 4);
    }
    for (qint64 written = 0; written < kLargeSize; written += block.size()) {
        if (file.write(block) != block.size())
            return false;
    }
    return true;
}

// Wall seconds of a curl run, or a negative value when it failed.
double runCurl(const QStringList& arguments)
{
    QProcess curl;
    QElapsedTimer timer;
    // Started before the process, so curl's own start-up is part of its time.
    timer.start();
    curl.start(QStringLiteral("curl"), arguments);
    // -1 waits without a time limit. A curl that cannot be started, crashes or exits with a
    // nonzero code all end up as -1 for the caller.
    if (!curl.waitForFinished(-1) || curl.exitStatus() != QProcess::NormalExit || curl.exitCode() != 0) {
        print(QStringLiteral("curl failed: ") + QString::fromLocal8Bit(curl.readAllStandardError()));
        return -1;
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

// Downloads all small files with one curl process, so that curl can reuse connections and pays its
// start-up once. The list goes through a config file of url and output pairs; writing it is not
// timed.
double curlSmallFiles(const QString& base, const QString& target)
{
    QDir().mkpath(target);
    // The config lies beside the target folder, not among the downloads. The path passes through
    // target, so the folder has to exist first. Each round overwrites the same file.
    const QString configPath = QDir(target).filePath(QStringLiteral("../curl.cfg"));
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly))
        return -1;
    QTextStream out(&config);
    for (int i = 0; i < kFileCount; ++i)
        out << "url = \"" << base << fileName(i) << "\"\noutput = \"" << QDir(target).filePath(fileName(i)) << "\"\n";
    out.flush();
    config.close();
    // --fail turns an HTTP error status into a failure instead of saving the error page as if it
    // were the file.
    return runCurl({QStringLiteral("--silent"), QStringLiteral("--fail"), QStringLiteral("--parallel"), QStringLiteral("--parallel-max"),
                    QStringLiteral("6"), QStringLiteral("--config"), configPath});
}

// Result of one job. The default wall of -1 marks a failure, and runJob returns a default JobRun
// in that case, so callers test wall < 0.
struct JobRun {
    double wall = -1;
    double cpu = 0;
};

// Runs a job that is already filled and waits for it in a nested event loop, which the downloads
// need to make progress. Building the job lies outside both measurements.
JobRun runJob(NetJob::Ptr job)
{
    // The spy is connected before start(), so it is in place for whatever the job emits from then
    // on.
    QSignalSpy finished(job.get(), &Task::finished);
    const double cpuBefore = cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    job->start();
    // Waits at most 600,000 ms, which is ten minutes. Finishing is not enough: a job that ended
    // with failed downloads must not yield a time.
    if (!finished.wait(600000) || !job->wasSuccessful()) {
        print(QStringLiteral("job failed: ") + job->failReason());
        return {};
    }
    return {double(timer.nsecsElapsed()) / 1e9, cpuSeconds() - cpuBefore};
}

// Puts all small files into a single NetJob with the same URLs and file names as curlSmallFiles.
// The folder and the actions are made before runJob starts its clock.
JobRun jobSmallFiles(BenchServices& services,
                     const QString& base,
                     const QString& target,
                     Net::NetRequest::Options options = Net::NetRequest::Option::NoOptions)
{
    QDir().mkpath(target);
    auto job = makeShared<NetJob>(QStringLiteral("bench"), services.network());
    for (int i = 0; i < kFileCount; ++i)
        job->addNetAction(
            Net::Download::makeFile(QUrl(base + fileName(i)), QDir(target).filePath(fileName(i)), Net::Resend::Safe, options));
    return runJob(job);
}

// The least a Qt program does for the same downloads: the network manager alone, with at most six
// replies at a time, each body written to its file with QFile as it arrives. What the job cannot
// go below on this machine, since it receives through the same manager.
double bareQt(QNetworkAccessManager& network, const QString& base, const QStringList& names, const QString& target)
{
    // names must hold at least one entry: the loop is quit from a finished reply, so with none it
    // would wait forever.
    QDir().mkpath(target);
    QEventLoop loop;
    // next, running and failed are shared by reference with the callbacks. These run on this
    // thread while loop.exec() is active, so the variables need no lock and outlive their use.
    int next = 0;
    int running = 0;
    bool failed = false;
    // A std::function, because the finished callback calls it again by name. It fills the free
    // slots up to six; with 3,000 names it first starts six, and after that each finished reply
    // makes room for one more.
    std::function<void()> startNext = [&] {
        while (running < 6 && next < names.size()) {
            const QString name = names.at(next++);
            QNetworkRequest request(QUrl(base + name));
            // Redirects are not followed: the files are expected directly from the test server.
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
            QNetworkReply* reply = network.get(request);
            // Both callbacks hold the shared pointer, so the file stays open and alive until the
            // reply and its connections are gone.
            auto file = std::make_shared<QFile>(QDir(target).filePath(name));
            // A file that does not open marks the whole run as failed, but the request still goes
            // out, so running is counted down as usual and the loop ends.
            if (!file->open(QIODevice::WriteOnly))
                failed = true;
            ++running;
            QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, file] { file->write(reply->readAll()); });
            QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply, file] {
                // Takes what arrived after the last readyRead; without it the end of a body could
                // be lost.
                file->write(reply->readAll());
                file->close();
                if (reply->error() != QNetworkReply::NoError)
                    failed = true;
                // Deferred, because this code runs inside a signal of the reply itself.
                reply->deleteLater();
                --running;
                // Both conditions are needed. When the last six of 3,000 are in flight, next is
                // already 3,000 while running falls from 5 to 0, and the loop may quit only at 0.
                // In between, startNext finds no name left and does nothing.
                if (running == 0 && next == names.size())
                    loop.quit();
                else
                    startNext();
            });
        }
    };
    QElapsedTimer timer;
    timer.start();
    startNext();
    loop.exec();
    return failed ? -1 : double(timer.nsecsElapsed()) / 1e9;
}

QStringList smallNames()
{
    QStringList names;
    for (int i = 0; i < kFileCount; ++i)
        names.append(fileName(i));
    return names;
}

// Compares sizes, not contents. A missing file reports size 0 while the served files have at least
// 8,192 bytes, so a file absent from one side shows up as a difference.
bool sameSizes(const QString& a, const QString& b)
{
    for (int i = 0; i < kFileCount; ++i) {
        if (QFileInfo(QDir(a).filePath(fileName(i))).size() != QFileInfo(QDir(b).filePath(fileName(i))).size())
            return false;
    }
    return true;
}

// Builds an index of count entries, times one save, then times a load of that index into a new
// object. The pair holds the load first and the save second, the reverse of the order in which
// they are measured. The jar files themselves are not created.
std::pair<double, double> metacacheTimes(const QString& folder, int count)
{
    const QString index = QDir(folder).filePath(QStringLiteral("metacache-%1").arg(count));
    const QString base = QDir(folder).filePath(QStringLiteral("libraries"));
    double saveSeconds = 0;
    {
        // This scope ends before the second cache opens the same index, so that the load reads a
        // finished file and starts from an empty object.
        HttpMetaCache cache(index);
        cache.addBase(QStringLiteral("libraries"), base);
        cache.Load();
        for (int i = 0; i < count; ++i) {
            // Spreads the entries over 977 library folders with i as the version, so each path is
            // unique: 1,000 gives org/example/lib23/1000/lib23-1000.jar.
            auto entry =
                cache.staleEntry(QStringLiteral("libraries"), QStringLiteral("org/example/lib%1/%2/lib%1-%2.jar").arg(i % 977).arg(i));
            // Gives each entry a 32-character value shaped like an MD5 sum: 12 becomes 3132
            // followed by 28 zeros.
            entry->setMD5Sum(QString::fromLatin1(QByteArray::number(i).toHex().leftJustified(32, '0')));
            entry->setETag(QStringLiteral("\"%1\"").arg(i * 31));
            entry->setLocalChangedTimestamp(1700000000000 + i);
            entry->setRemoteChangedTimestamp(QStringLiteral("Fri, 01 Mar 2024 10:00:00 GMT"));
            entry->setMaximumAge(604800);
            entry->setStale(false);
            cache.updateEntry(entry);
        }
        QElapsedTimer timer;
        timer.start();
        cache.SaveNow();
        saveSeconds = double(timer.nsecsElapsed()) / 1e9;
    }  // destruction saves once more, outside the measurement
    HttpMetaCache cache(index);
    cache.addBase(QStringLiteral("libraries"), base);
    QElapsedTimer timer;
    timer.start();
    cache.Load();
    return {double(timer.nsecsElapsed()) / 1e9, saveSeconds};
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Has to come before the rest of main: the child is this same program and would otherwise
    // create files and start a server of its own.
    if (args.size() >= 3 && args.at(1) == QLatin1String("--serve"))
        return serve(args.at(2));

    // Parts to run: "small", "synced", "large", "metacache"; all when none is named.
    const QStringList parts = args.mid(1);
    auto wanted = [&parts](const char* part) { return parts.isEmpty() || parts.contains(QLatin1String(part)); };

    // As shipped: routine debug lines are not printed to a terminal.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\nlauncher.*.warning=false"));

    // Holds everything the run writes and is removed on return. It is declared before the server
    // process, so on an early return the QProcess is destroyed, which kills the child, before the
    // folder goes.
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString source = dir.filePath(QStringLiteral("src"));
    qint64 smallBytes = 0;
    // The small files are made whichever parts are chosen, the 1 GiB file just for "large", as it
    // costs the most time and space.
    if (!makeSmallFiles(source, &smallBytes) || (wanted("large") && !makeLargeFile(QDir(source).filePath(QStringLiteral("large.bin"))))) {
        print(QStringLiteral("could not write the files to serve"));
        return 1;
    }

    QProcess server;
    // The child's stderr goes straight to ours, while its stdout stays readable here for the PORT
    // line.
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve"), source});
    if (!server.waitForReadyRead(10000)) {
        print(QStringLiteral("the server did not start"));
        return 1;
    }
    const QString portLine = QString::fromLatin1(server.readLine()).trimmed();
    // "PORT 45123" split at the space gives 45123 as section 1. The path ends in /f/, so a file
    // name can be appended directly.
    const QString base = QStringLiteral("http://127.0.0.1:%1/f/").arg(portLine.section(QLatin1Char(' '), 1));

    BenchServices services;
    print(QStringLiteral("bench_net: %1 files of 8-64 KiB (%2 MiB), 6 at a time")
              .arg(kFileCount)
              .arg(double(smallBytes) / 1048576.0, 0, 'f', 1));

    // Rounds alternate between curl, the job and the bare Qt download, best of each: the first round
    // also warms the page cache.
    if (wanted("small")) {
        // Start value above any real time, so the first round replaces it.
        double curlBest = 1e9;
        double bareBest = 1e9;
        JobRun jobBest;
        jobBest.wall = 1e9;
        const QStringList names = smallNames();
        for (int round = 0; round < kRounds; ++round) {
            // New folders for each round, so no run writes over existing files. They stay until
            // the sizes are compared and are removed before the next round.
            const QString curlTarget = dir.filePath(QStringLiteral("curl-%1").arg(round));
            const QString jobTarget = dir.filePath(QStringLiteral("job-%1").arg(round));
            const QString bareTarget = dir.filePath(QStringLiteral("bare-%1").arg(round));
            ::sync();
            const double curlWall = curlSmallFiles(base, curlTarget);
            ::sync();
            const JobRun job = jobSmallFiles(services, base, jobTarget);
            ::sync();
            const double bareWall = bareQt(*services.network(), base, names, bareTarget);
            // Both are compared with curl's result, which also settles that the job and bare Qt
            // agree. One failed run ends the program, since a best time over incomplete rounds
            // would mislead.
            if (curlWall < 0 || job.wall < 0 || bareWall < 0 || !sameSizes(curlTarget, jobTarget) || !sameSizes(curlTarget, bareTarget)) {
                print(QStringLiteral("small files: a run failed or the results differ"));
                return 1;
            }
            print(QStringLiteral("  round %1: curl %2 s, NetJob %3 s, bare Qt %4 s")
                      .arg(round + 1)
                      .arg(curlWall, 0, 'f', 3)
                      .arg(job.wall, 0, 'f', 3)
                      .arg(bareWall, 0, 'f', 3));
            curlBest = qMin(curlBest, curlWall);
            bareBest = qMin(bareBest, bareWall);
            // Keeps the whole run, so the CPU time printed below belongs to the same round as the
            // best wall time.
            if (job.wall < jobBest.wall)
                jobBest = job;
            QDir(curlTarget).removeRecursively();
            QDir(jobTarget).removeRecursively();
            QDir(bareTarget).removeRecursively();
        }
        // A ratio of times, so lower is better: 0.8 s against curl's 1.0 s prints 0.80x.
        print(QStringLiteral("small files: curl %1 s, NetJob %2 s, ratio %3x curl (goal <= 1.0x)")
                  .arg(curlBest, 0, 'f', 3)
                  .arg(jobBest.wall, 0, 'f', 3)
                  .arg(jobBest.wall / curlBest, 0, 'f', 2));
        print(QStringLiteral("small files: bare Qt %1 s, %2x curl; NetJob %3x bare Qt")
                  .arg(bareBest, 0, 'f', 3)
                  .arg(bareBest / curlBest, 0, 'f', 2)
                  .arg(jobBest.wall / bareBest, 0, 'f', 2));
        // Seconds to milliseconds, spread over the files: 1.5 s of CPU makes 0.5 ms per request.
        print(QStringLiteral("small files: launcher CPU %1 s, %2 ms per request")
                  .arg(jobBest.cpu, 0, 'f', 3)
                  .arg(jobBest.cpu * 1000.0 / kFileCount, 0, 'f', 3));
    }

    // The same files as kept files (asset objects, libraries): the job, then the one sync of their
    // file system that comes before the cache index records them.
    if (wanted("synced")) {
        double plainBest = 1e9;
        double syncedBest = 1e9;
        for (int round = 0; round < 3; ++round) {
            const QString plainTarget = dir.filePath(QStringLiteral("plain-%1").arg(round));
            const QString syncedTarget = dir.filePath(QStringLiteral("synced-%1").arg(round));
            ::sync();
            // The plain run uses the same SyncedLater option as the synced one, so the comparison
            // shows the cost of the sync and not of a different download mode.
            const JobRun plain = jobSmallFiles(services, base, plainTarget, Net::NetRequest::Option::SyncedLater);
            ::sync();
            QElapsedTimer timer;
            timer.start();
            const JobRun synced = jobSmallFiles(services, base, syncedTarget, Net::NetRequest::Option::SyncedLater);
            // Called before the clock is read, so the sync counts in syncedWall. That clock also
            // covers building the job, as it starts before jobSmallFiles.
            const bool syncedOk = FS::syncFileSystem(syncedTarget);
            const double syncedWall = double(timer.nsecsElapsed()) / 1e9;
            if (plain.wall < 0 || synced.wall < 0 || !syncedOk || !sameSizes(plainTarget, syncedTarget)) {
                print(QStringLiteral("synced small files: a run failed or the results differ"));
                return 1;
            }
            print(QStringLiteral("  round %1: NetJob %2 s, with the sync %3 s")
                      .arg(round + 1)
                      .arg(plain.wall, 0, 'f', 3)
                      .arg(syncedWall, 0, 'f', 3));
            plainBest = qMin(plainBest, plain.wall);
            syncedBest = qMin(syncedBest, syncedWall);
            QDir(plainTarget).removeRecursively();
            QDir(syncedTarget).removeRecursively();
        }
        print(QStringLiteral("synced small files: NetJob %1 s, with the sync %2 s, ratio %3x")
                  .arg(plainBest, 0, 'f', 3)
                  .arg(syncedBest, 0, 'f', 3)
                  .arg(syncedBest / plainBest, 0, 'f', 2));
    }

    // One large file, in turn by curl, the job and the bare Qt download.
    if (wanted("large")) {
        const QString curlLarge = dir.filePath(QStringLiteral("large-curl.bin"));
        const QString jobLarge = dir.filePath(QStringLiteral("large-job.bin"));
        const QString bareFolder = dir.filePath(QStringLiteral("large-bare"));
        // Must match what bareQt writes, which is its target folder plus the name it is given.
        const QString bareLarge = QDir(bareFolder).filePath(QStringLiteral("large.bin"));
        const double mib = double(kLargeSize) / 1048576.0;
        double curlLargeBest = 1e9;
        double jobLargeBest = 1e9;
        double bareLargeBest = 1e9;
        for (int round = 0; round < kRounds; ++round) {
            // Each run starts with no dirty pages left by the one before.
            ::sync();
            const double curlWall = runCurl({QStringLiteral("--silent"), QStringLiteral("--fail"), QStringLiteral("--output"), curlLarge,
                                             base + QStringLiteral("large.bin")});
            // Each copy is deleted before the next run, so at most one download of 1 GiB lies
            // beside the served file.
            QFile::remove(curlLarge);
            ::sync();
            auto job = makeShared<NetJob>(QStringLiteral("large"), services.network());
            job->addNetAction(Net::Download::makeFile(QUrl(base + QStringLiteral("large.bin")), jobLarge, Net::Resend::Safe));
            const JobRun run = runJob(job);
            // Read before the file is removed, and checked in addition to the job's own verdict.
            const bool complete = QFileInfo(jobLarge).size() == kLargeSize;
            QFile::remove(jobLarge);
            ::sync();
            const double bareWall = bareQt(*services.network(), base, {QStringLiteral("large.bin")}, bareFolder);
            const bool bareComplete = QFileInfo(bareLarge).size() == kLargeSize;
            QFile::remove(bareLarge);
            if (curlWall < 0 || run.wall < 0 || !complete || bareWall < 0 || !bareComplete) {
                print(QStringLiteral("large file: a run failed"));
                return 1;
            }
            print(QStringLiteral("  round %1: curl %2 MiB/s, NetJob %3 MiB/s, bare Qt %4 MiB/s")
                      .arg(round + 1)
                      .arg(mib / curlWall, 0, 'f', 0)
                      .arg(mib / run.wall, 0, 'f', 0)
                      .arg(mib / bareWall, 0, 'f', 0));
            curlLargeBest = qMin(curlLargeBest, curlWall);
            jobLargeBest = qMin(jobLargeBest, run.wall);
            bareLargeBest = qMin(bareLargeBest, bareWall);
        }
        // Throughput is the inverse of time, so curl's time goes on top here, unlike the small
        // files' ratio. With 0.9 s for curl and 1.0 s for the job this prints 0.90x, and higher is
        // better.
        print(QStringLiteral("1 GiB file: curl %1 MiB/s, NetJob %2 MiB/s, ratio %3x curl's throughput (goal >= 0.9x)")
                  .arg(mib / curlLargeBest, 0, 'f', 0)
                  .arg(mib / jobLargeBest, 0, 'f', 0)
                  .arg(curlLargeBest / jobLargeBest, 0, 'f', 2));
        print(QStringLiteral("1 GiB file: bare Qt %1 MiB/s, %2x curl's throughput; NetJob %3x bare Qt's")
                  .arg(mib / bareLargeBest, 0, 'f', 0)
                  .arg(curlLargeBest / bareLargeBest, 0, 'f', 2)
                  .arg(bareLargeBest / jobLargeBest, 0, 'f', 2));
    }

    // The downloads are over, and stopping the server keeps it from taking CPU time during the
    // index measurement.
    server.kill();
    server.waitForFinished();

    // The cache index.
    if (!wanted("metacache"))
        return 0;
    // The count is part of the index file's name, so the two sizes do not load each other's
    // entries.
    const auto [load5k, save5k] = metacacheTimes(dir.path(), 5000);
    const auto [load50k, save50k] = metacacheTimes(dir.path(), 50000);
    print(QStringLiteral("metacache 5,000 entries: load %1 ms, save %2 ms").arg(load5k * 1000, 0, 'f', 1).arg(save5k * 1000, 0, 'f', 1));
    print(QStringLiteral("metacache 50,000 entries: load %1 ms, save %2 ms").arg(load50k * 1000, 0, 'f', 1).arg(save50k * 1000, 0, 'f', 1));
    // Ten times the entries: a load going from 2 ms to 20 ms prints 10.0x, and a clearly larger
    // factor points to worse than linear cost.
    print(QStringLiteral("metacache growth 50,000 / 5,000: load %1x, save %2x (linear is 10x)")
              .arg(load50k / load5k, 0, 'f', 1)
              .arg(save50k / save5k, 0, 'f', 1));
    return 0;
}
