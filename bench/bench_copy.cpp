// Copies a tree of 20,000 small files with FS::copy and with `cp -a` in the same run and
// prints the speed ratio (cp's time divided by ours; 1.0 means as fast as cp).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "FileSystem.h"
#include "FileSystemCopy.h"

#include "BenchSupport.h"

namespace {

// The program builds one source tree in a temporary folder, copies it several times with each tool
// into new targets, and compares the medians of the two lists of seconds. Both timing functions
// return only after a copy that passed its check and otherwise end the process with status 1, so
// no failed run reaches a median. The folder and file constants set the size of the tree and also
// the count that timeFsCopy expects, so makeTree must write exactly their product.
constexpr int kFolders = 200;
constexpr int kFilesPerFolder = 100;
constexpr int kRounds = 5;

bool makeTree(const QString& root)
{
    QByteArray content;
    for (int folder = 0; folder < kFolders; ++folder) {
        // A few levels, as in a game folder: config/<mod>/..., mods, saves/<world>/region.
        const QString dir = QStringLiteral("%1/group%2/folder%3").arg(root).arg(folder % 10).arg(folder);
        if (!QDir().mkpath(dir))
            return false;
        for (int file = 0; file < kFilesPerFolder; ++file) {
            // Sizes run from 200 to 3,999 bytes and repeat from run to run: folder 1, file 2 gives
            // 200 + (37 + 202) % 3800 = 439 bytes of 'c'.
            content.fill(char('a' + file % 26), 200 + (folder * 37 + file * 101) % 3800);
            QFile out(QStringLiteral("%1/file%2.txt").arg(dir).arg(file));
            if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
                return false;
        }
    }
    return true;
}

double timeCp(const QString& source, const QString& destination)
{
    QElapsedTimer timer;
    timer.start();
    // execute blocks until cp has ended, so the measured time includes starting the process.
    const int rc = QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), source, destination});
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (rc != 0) {
        std::fprintf(stderr, "cp -a failed with %d\n", rc);
        std::exit(1);
    }
    return seconds;
}

double timeFsCopy(const QString& source, const QString& destination)
{
    QElapsedTimer timer;
    timer.start();
    FS::copy copier(source, destination);
    const bool ok = copier();
    const double seconds = timer.nsecsElapsed() / 1e9;
    // A true result is not enough: the copier must also have counted 200 * 100 = 20,000 files, or
    // a partial copy would pass as a fast one.
    if (!ok || copier.copiedCount() != kFolders * kFilesPerFolder) {
        std::fprintf(stderr, "FS::copy failed (%lld files copied)\n", static_cast<long long>(copier.copiedCount()));
        std::exit(1);
    }
    return seconds;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source"));
    if (!dir.isValid() || !makeTree(source)) {
        std::fprintf(stderr, "cannot build the source tree\n");
        return 1;
    }

    std::vector<double> cpTimes, fsTimes;
    for (int round = 0; round < kRounds; ++round) {
        // Alternate who goes first so that neither always meets a warmer cache.
        const QString cpTarget = dir.filePath(QStringLiteral("cp%1").arg(round));
        const QString fsTarget = dir.filePath(QStringLiteral("fs%1").arg(round));
        if (round % 2 == 0) {
            cpTimes.push_back(timeCp(source, cpTarget));
            fsTimes.push_back(timeFsCopy(source, fsTarget));
        } else {
            fsTimes.push_back(timeFsCopy(source, fsTarget));
            cpTimes.push_back(timeCp(source, cpTarget));
        }
        // Removed outside both timers, so that the disk holds at most the source and one round's
        // two copies.
        FS::deletePath(cpTarget);
        FS::deletePath(fsTarget);
    }

    const double cp = Bench::median(cpTimes);
    const double fs = Bench::median(fsTimes);
    std::printf("bench_copy: %d small files, median of %d rounds\n", kFolders * kFilesPerFolder, kRounds);
    std::printf("  cp -a    %.3f s\n", cp);
    std::printf("  FS::copy %.3f s\n", fs);
    // cp's time is on top, so higher is better: 0.9 s for cp against 1.0 s for FS::copy gives
    // 0.90x.
    std::printf("  speed ratio FS::copy / cp -a: %.2fx (goal >= 0.80x)\n", cp / fs);
    return 0;
}
