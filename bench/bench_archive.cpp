// Extraction speed against bsdtar -xf on the same zips, in the same run: 10,000 small files, and
// one 200 MiB file. Prints each time and the ratio (bsdtar's time / ours; above 1 is faster).

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "archive/ExtractZipTask.h"
#include "archive/ZVTZip.h"

namespace {

QByteArray pseudoText(qsizetype size, quint32 seed)
{
    // Words from a small alphabet: compresses about as well as the mods and configs of a pack.
    QByteArray data(size, Qt::Uninitialized);
    quint32 state = seed;
    for (char& c : data) {
        state = state * 1103515245u + 12345u;
        const quint32 r = (state >> 16) & 0x3f;
        c = r < 8 ? ' ' : r < 10 ? '\n' : char('a' + r % 26);
    }
    return data;
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

bool run(const QString& program, const QStringList& arguments, const QString& folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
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

// The extraction task, which counts the files in a walk of its own first for its progress.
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

bool compare(const char* label, const QString& zip, const QString& scratch, int runs, bool withTask = false)
{
    const QString target = QDir(scratch).filePath(QStringLiteral("out"));
    const auto ours = [&zip, withTask](const QString& to) {
        return withTask ? extractWithTask(zip, to) : ZVTZip::extractDir(zip, to).has_value();
    };
    const auto theirs = [&zip](const QString& to) { return run("bsdtar", {"-xf", zip, "-C", to}, to); };
    // Taking turns, so that both see the same page cache and the same load; a first round warms up.
    double oursMs = -1;
    double bsdtarMs = -1;
    for (int i = 0; i <= runs; ++i) {
        const double a = timeOnce(target, ours);
        const double b = timeOnce(target, theirs);
        if (a < 0 || b < 0) {
            std::printf("%s: extraction failed\n", label);
            return false;
        }
        if (i > 0) {
            oursMs = oursMs < 0 ? a : std::min(oursMs, a);
            bsdtarMs = bsdtarMs < 0 ? b : std::min(bsdtarMs, b);
        }
    }
    std::printf("%-24s ours %9.1f ms   bsdtar %9.1f ms   ratio %.2fx %s\n", label, oursMs, bsdtarMs, bsdtarMs / oursMs,
                bsdtarMs / oursMs >= 0.9 ? "(goal >= 0.9x met)" : "(goal >= 0.9x NOT met)");
    return true;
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

    const QString small = dir.filePath("small");
    for (int i = 0; i < 10000; ++i) {
        const QString folder = QStringLiteral("%1/d%2").arg(small).arg(i / 100);
        if (i % 100 == 0)
            QDir().mkpath(folder);
        if (!writeFile(QStringLiteral("%1/f%2.txt").arg(folder).arg(i), pseudoText(512 + (i * 37) % 3584, i)))
            return 1;
    }
    const QString large = dir.filePath("large");
    QDir().mkpath(large);
    if (!writeFile(large + "/big.bin", pseudoText(200 * 1024 * 1024, 42)))
        return 1;

    const QString smallZip = dir.filePath("small.zip");
    const QString largeZip = dir.filePath("large.zip");
    if (!run("bsdtar", {"--format", "zip", "-cf", smallZip, "."}, small) ||
        !run("bsdtar", {"--format", "zip", "-cf", largeZip, "."}, large)) {
        std::printf("bsdtar could not make the test zips\n");
        return 1;
    }
    QDir(small).removeRecursively();
    QDir(large).removeRecursively();

    std::printf("Archive extraction against bsdtar -xf (best of 7 runs each, taking turns)\n");
    const bool ok = compare("10,000 small files", smallZip, dir.path(), 7) && compare("one 200 MiB file", largeZip, dir.path(), 7) &&
                    compare("10,000 files, task", smallZip, dir.path(), 7, true) &&
                    compare("200 MiB file, task", largeZip, dir.path(), 7, true);
    return ok ? 0 : 1;
}
