// Extraction speed against bsdtar -xf on the same zips, in the same run: 10,000 small files and one
// 200 MiB file, by the plain walk and through the extraction task; and the task's growth from 1,000
// to 10,000 small files. Prints each median and the ratio (bsdtar's time / ours; above 1 is faster).

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

#include "archive/ExtractZipTask.h"
#include "archive/ZVTZip.h"

#include "BenchSupport.h"

namespace {

constexpr int kRounds = 7;
constexpr double kGoal = 0.9;
constexpr double kGrowthGoal = 12;

// A zip of count files of 0.5 to 4 KiB in folders of 100, made by bsdtar.
bool makeSmallZip(const QString& zip, const QString& scratch, int count)
{
    for (int i = 0; i < count; ++i) {
        const QString folder = QStringLiteral("%1/d%2").arg(scratch).arg(i / 100);
        if (i % 100 == 0)
            QDir().mkpath(folder);
        if (!Bench::writeFile(QStringLiteral("%1/f%2.txt").arg(folder).arg(i), Bench::pseudoText(512 + (i * 37) % 3584, i)))
            return false;
    }
    const bool made = Bench::run("bsdtar", {"--format", "zip", "-cf", zip, "."}, scratch);
    QDir(scratch).removeRecursively();
    return made;
}

// One run into a fresh folder, in milliseconds; -1 when it failed.
template <typename Extract>
double timeOnce(const QString& target, Extract extract)
{
    QDir(target).removeRecursively();
    QDir().mkpath(target);
    QElapsedTimer timer;
    timer.start();
    const bool ok = extract(target);
    const double ms = timer.nsecsElapsed() / 1e6;
    QDir(target).removeRecursively();
    return ok ? ms : -1;
}

// The extraction task as its users run it, counting the files for its progress first.
bool extractWithTask(const QString& zip, const QString& to)
{
    ZVTZip::ExtractZipTask task(zip, QDir(to));
    QEventLoop loop;
    QObject::connect(&task, &Task::finished, &loop, &QEventLoop::quit);
    task.start();
    if (!task.isFinished())
        loop.exec();
    return task.wasSuccessful();
}

struct Times {
    double ours = -1;
    double bsdtar = -1;
};

// Medians of kRounds runs each, taking turns so that both see the same page cache and the same
// load; a first round warms up.
Times compare(const char* label, const QString& zip, const QString& scratch, bool withTask)
{
    const QString target = QDir(scratch).filePath(QStringLiteral("out"));
    const auto ours = [&zip, withTask](const QString& to) {
        return withTask ? extractWithTask(zip, to) : ZVTZip::extractDir(zip, to).has_value();
    };
    const auto theirs = [&zip](const QString& to) { return Bench::run("bsdtar", {"-xf", zip, "-C", to}, to); };
    std::vector<double> oursTimes;
    std::vector<double> bsdtarTimes;
    for (int i = 0; i <= kRounds; ++i) {
        const double a = timeOnce(target, ours);
        const double b = timeOnce(target, theirs);
        if (a < 0 || b < 0) {
            std::printf("%s: extraction failed\n", label);
            return {};
        }
        if (i > 0) {
            oursTimes.push_back(a);
            bsdtarTimes.push_back(b);
        }
    }
    const Times times{Bench::median(oursTimes), Bench::median(bsdtarTimes)};
    const double ratio = times.bsdtar / times.ours;
    std::printf("  %-24s ours %9.1f ms   bsdtar %9.1f ms   ratio %.2fx %s\n", label, times.ours, times.bsdtar, ratio,
                ratio >= kGoal ? "(goal >= 0.9x met)" : "(goal >= 0.9x NOT met)");
    return times;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // As in the program, where debug lines go to the log file and not through a terminal.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    const QString smallZip = dir.filePath("small.zip");
    const QString fewZip = dir.filePath("few.zip");
    const QString largeZip = dir.filePath("large.zip");
    const QString large = dir.filePath("large");
    QDir().mkpath(large);
    if (!makeSmallZip(smallZip, dir.filePath("small"), 10000) || !makeSmallZip(fewZip, dir.filePath("few"), 1000) ||
        !Bench::writeFile(large + "/big.bin", Bench::pseudoText(200 * 1024 * 1024, 42)) ||
        !Bench::run("bsdtar", {"--format", "zip", "-cf", largeZip, "."}, large)) {
        std::printf("could not make the test zips\n");
        return 1;
    }
    QDir(large).removeRecursively();

    std::printf("Archive extraction against bsdtar -xf (median of %d runs each, taking turns)\n", kRounds);
    const Times plainSmall = compare("10,000 small files", smallZip, dir.path(), false);
    const Times plainLarge = compare("one 200 MiB file", largeZip, dir.path(), false);
    const Times taskFew = compare("1,000 files, task", fewZip, dir.path(), true);
    const Times taskSmall = compare("10,000 files, task", smallZip, dir.path(), true);
    const Times taskLarge = compare("200 MiB file, task", largeZip, dir.path(), true);
    if (plainSmall.ours < 0 || plainLarge.ours < 0 || taskFew.ours < 0 || taskSmall.ours < 0 || taskLarge.ours < 0)
        return 1;
    const double growth = taskSmall.ours / taskFew.ours;
    std::printf("  growth 1,000 -> 10,000 small files through the task: %.1fx, bsdtar %.1fx (linear is 10x; goal within %.0fx %s)\n",
                growth, taskSmall.bsdtar / taskFew.bsdtar, kGrowthGoal, growth <= kGrowthGoal ? "met" : "NOT met");
    return 0;
}
