// Installs a single-archive Technic pack of 2,000 and of 20,000 small files (download from a
// server on 127.0.0.1 answered from the HTTP cache, extraction, the permission walk and the pack
// processor) and prints its time against `bsdtar -xf` plus `chmod -R u+rwX` of the same archive
// in this run, and how the time grows from 2,000 to 20,000 files.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "RunTask.h"
#include "TestArchive.h"
#include "TestHttpServer.h"
#include "TestServices.h"
#include "technic/SingleZipPackInstallTask.h"

#include "BenchSupport.h"

namespace {

// Times the same archive through the install task and through the command line tools, and prints
// medians and ratios. measure builds one archive, serves it by URL to the task and writes it to
// disk for the tools, so both sides unpack identical bytes. Its rounds alternate the two sides in
// fresh folders. The server and services are shared by both pack sizes and must be running before
// measure is called. Any failure ends the benchmark with exit code 1 instead of printing a partial
// ratio.
constexpr int kRounds = 3;
constexpr int kFileSize = 512;

QByteArray packArchive(int files)
{
    QList<TestArchive::Entry> entries;
    for (int i = 0; i < files; ++i) {
        QByteArray data(kFileSize, '\0');
        // The bytes depend on the file index: file 0 starts 0, 31, 62 and file 1 starts 7, 38, 69.
        // The pattern repeats every 256 bytes, so each file holds it twice.
        for (int b = 0; b < kFileSize; ++b)
            data[b] = char((b * 31 + i * 7) & 0xff);
        // 50 and 7 share no factor, so the files spread over 350 folders; file 57 becomes
        // config/7/1/file57.cfg. measure looks for file 0 by this path, so the two must change
        // together.
        entries.append(TestArchive::file(QStringLiteral("config/%1/%2/file%3.cfg").arg(i % 50).arg(i % 7).arg(i), data));
    }
    return TestArchive::bytes(QStringLiteral("zip"), entries);
}

// Both values are in seconds; main converts them to milliseconds.
struct Times {
    double install = 0;
    double tools = 0;
};

// Median times of the install and of the tools for one archive, or false when one failed.
bool measure(int files, const QString& folder, TestServices& services, TestHttpServer& server, Times& times)
{
    const QByteArray archive = packArchive(files);
    const QString path = QStringLiteral("/packs/pack-%1.zip").arg(files);
    server.routeResource(path, archive, QByteArrayLiteral("\"pack-%1\"").replace("%1", QByteArray::number(files)));
    const QString archiveFile = QDir(folder).filePath(QStringLiteral("pack-%1.zip").arg(files));
    QFile out(archiveFile);
    if (!out.open(QIODevice::WriteOnly) || out.write(archive) != archive.size())
        return false;
    // Closing flushes the buffered bytes, so bsdtar finds the whole archive.
    out.close();

    // The loop runs kRounds + 1 times, and both lists end with kRounds entries.
    std::vector<double> installTimes, toolTimes;
    // The first round fills the HTTP cache and is not counted; later rounds are answered 304.
    for (int round = 0; round <= kRounds; ++round) {
        const QString staging = QDir(folder).filePath(QStringLiteral("staging-%1-%2").arg(files).arg(round));
        QDir().mkpath(staging);
        Technic::SingleZipPackInstallTask task(server.url(path), QStringLiteral("1.12.2"));
        task.setStagingPath(staging);
        task.setGlobalSettings(services.settings());
        task.setOriginalName(QStringLiteral("Bench"));
        task.setIcon(QStringLiteral("default"));
        QElapsedTimer timer;
        timer.start();
        QString reason;
        if (!TestUtil::runTask(task, &reason, 600000)) {
            std::fprintf(stderr, "the install failed: %s\n", qPrintable(reason));
            return false;
        }
        // Taken before the check below, so that looking for the file is not counted.
        const double installTime = timer.nsecsElapsed() / 1e9;
        if (!QFileInfo::exists(QDir(staging).filePath(QStringLiteral("minecraft/config/0/0/file0.cfg")))) {
            std::fprintf(stderr, "the install did not extract the pack\n");
            return false;
        }

        const QString target = QDir(folder).filePath(QStringLiteral("tool-%1-%2").arg(files).arg(round));
        QDir().mkpath(target);
        timer.restart();
        // bsdtar is given no destination and unpacks into its working directory. The capital X
        // adds execute permission to folders, and to files only if they already have it for
        // someone. chmod runs only after a successful extraction, and the time includes starting
        // both processes.
        if (!Bench::run(QStringLiteral("bsdtar"), {QStringLiteral("-xf"), archiveFile}, target) ||
            !Bench::run(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("u+rwX"), target}, folder)) {
            std::fprintf(stderr, "bsdtar or chmod failed\n");
            return false;
        }
        const double toolTime = timer.nsecsElapsed() / 1e9;
        // Round 0 is dropped for the tools as well, which keeps both medians over the same rounds.
        if (round > 0) {
            installTimes.push_back(installTime);
            toolTimes.push_back(toolTime);
        }
        // Deleted outside both timings, so trees do not pile up on disk: a round of the large pack
        // leaves about 40,000 files.
        QDir(staging).removeRecursively();
        QDir(target).removeRecursively();
    }
    times.install = Bench::median(installTimes);
    times.tools = Bench::median(toolTimes);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Silences Qt's own log messages; the errors here go through fprintf and still appear.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    // Declared before the services and the server, so it is destroyed after them and its folder
    // outlives both.
    QTemporaryDir dir;
    TestServices services(dir.filePath(QStringLiteral("data")));
    TestHttpServer server;
    if (!server.listen()) {
        std::fprintf(stderr, "could not listen on 127.0.0.1\n");
        return 1;
    }
    server.setRecording(false);

    Times small, large;
    if (!measure(2000, dir.path(), services, server, small) || !measure(20000, dir.path(), services, server, large))
        return 1;
    std::printf("bench_technicinstall: 2,000 files: install %.0f ms, bsdtar -xf + chmod -R u+rwX %.0f ms (median of %d)\n",
                small.install * 1e3, small.tools * 1e3, kRounds);
    std::printf("bench_technicinstall: 20,000 files: install %.0f ms, bsdtar -xf + chmod -R u+rwX %.0f ms (median of %d)\n",
                large.install * 1e3, large.tools * 1e3, kRounds);
    // Divides seconds by seconds, so 3.0 s against 2.0 s prints 1.50.
    std::printf("bench_technicinstall: install / tools at 20,000 files = %.2f (goal <= 1.5)\n", large.install / large.tools);
    // If 2,000 files take 0.2 s and 20,000 take 2 s, both cost 0.1 ms per file and this prints
    // 1.00; a higher value means the cost per file grows with the pack.
    std::printf("bench_technicinstall: time per file at 20,000 / at 2,000 = %.2f (linear: about 1)\n",
                (large.install / 20000) / (small.install / 2000));
    return 0;
}
