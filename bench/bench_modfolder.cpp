// Scanning and parsing a mods folder of real-shaped mod jars into a fully parsed ModFolderModel,
// against Python's zipfile opening every jar and reading its metadata entry, in the same run.
// Also prints how the time grows from 50 to 500 jars and how long the GUI thread was busy.
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <algorithm>

#include "ContentTestServices.h"
#include "ModJars.h"
#include "TestInstanceKind.h"
#include "TestUtil.h"
#include "content/ModFolderModel.h"

namespace {

// Times ModFolderModel scanning and parsing folders of 50, 500 and 5000 generated jars, with a
// Python script reading the 500 as the yardstick. Each scan runs in its own event loop while the
// application object adds up the time spent in GUI-thread event handlers; those totals are static,
// so a scan resets them first and scans must run one after another. The fastest run of each series
// is kept. The exit code depends on the parsed counts and on every step having worked, while the
// printed goals are not enforced.
QTextStream out(stdout);
constexpr int rounds = 5;

// Counts the time the GUI thread spends handling events: every piece of work the model does
// there runs inside an event handler.
class BenchApplication : public QGuiApplication {
public:
    using QGuiApplication::QGuiApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        // Nested events are already inside the outer handler's time: a 5 ms handler that sends a 2
        // ms event counts as 5, not 7. Worker threads deliver events through here too, and leaving
        // early keeps them off the unsynchronised counters.
        if (m_depth > 0 || QThread::currentThread() != thread())
            return QGuiApplication::notify(receiver, event);
        ++m_depth;
        QElapsedTimer timer;
        timer.start();
        const bool result = QGuiApplication::notify(receiver, event);
        const qint64 spent = timer.nsecsElapsed();
        busyNs += spent;
        longestNs = std::max(longestNs, spent);
        --m_depth;
        return result;
    }

    static inline qint64 busyNs = 0;
    // The longest single stretch: what a user sees as a frozen window.
    static inline qint64 longestNs = 0;

private:
    int m_depth = 0;
};

// Seconds Python's zipfile takes to open every jar and read its metadata entry (its own clock,
// so the interpreter's start-up is left out).
double pythonSeconds(const QString& folder)
{
    // At most one entry is read per jar, the first present in the order of names. The output is
    // the seconds, a space and the bytes read.
    static const char* script = R"(
import os, sys, time, zipfile
folder = sys.argv[1]
names = ["fabric.mod.json", "quilt.mod.json", "META-INF/mods.toml", "META-INF/neoforge.mods.toml", "mcmod.info"]
jars = sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.endswith(".jar"))
start = time.perf_counter()
read = 0
for jar in jars:
    with zipfile.ZipFile(jar) as z:
        present = set(z.namelist())
        for name in names:
            if name in present:
                read += len(z.read(name))
                break
print(time.perf_counter() - start, read)
)";
    QProcess python;
    python.start("python3", {"-c", script, folder});
    // No time limit on the wait. An interpreter that cannot start or exits with an error gives -1,
    // which bestPython skips.
    if (!python.waitForFinished(-1) || python.exitCode() != 0)
        return -1;
    // Keeps the first field: "0.125 40960" gives 0.125.
    return QString::fromLatin1(python.readAllStandardOutput()).section(' ', 0, 0).toDouble();
}

struct ScanResult {
    // Negative means no run yet; bestScan and main both test for it.
    double seconds = -1;
    double guiBusySeconds = -1;
    double longestStretchSeconds = -1;
    int rows = 0;
    int parsed = 0;
};

ScanResult scanOnce(const QString& folder, BaseInstance* instance)
{
    ScanResult result;
    BenchApplication::busyNs = 0;
    BenchApplication::longestNs = 0;
    QElapsedTimer timer;
    timer.start();
    {
        // The timer already runs, so construction counts towards the seconds; destruction at the
        // end of this block does not.
        ModFolderModel model(QDir(folder), instance, true, false);
        // A running event loop, as in the program: deleteLater only takes effect inside one.
        QEventLoop loop;
        bool scanned = false;
        // Both conditions are needed: before the scan ends there may be no parse tasks simply
        // because none have been created.
        auto check = [&] {
            if (scanned && !model.hasPendingParseTasks())
                loop.quit();
        };
        // Checks here as well, since a folder that leaves nothing to parse would bring no
        // parseFinished to end the loop.
        QObject::connect(&model, &ResourceFolderModel::updateFinished, &loop, [&] {
            scanned = true;
            check();
        });
        // Queued, so the check runs from the event loop after the code that emitted the signal has
        // returned.
        QObject::connect(&model, &ResourceFolderModel::parseFinished, &loop, check, Qt::QueuedConnection);
        // Upper limit of 120 s: the loop then ends anyway, and the counts below show only what had
        // arrived.
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        {
            // This direct call does not pass through notify(), so its time is added to the
            // GUI-thread figures by hand.
            QElapsedTimer call;
            call.start();
            model.update();
            const qint64 spent = call.nsecsElapsed();
            BenchApplication::busyNs += spent;
            BenchApplication::longestNs = std::max(BenchApplication::longestNs, spent);
        }
        loop.exec();
        result.seconds = timer.nsecsElapsed() / 1e9;
        result.guiBusySeconds = BenchApplication::busyNs / 1e9;
        result.longestStretchSeconds = BenchApplication::longestNs / 1e9;
        result.rows = model.rowCount();
        // A mod counts only if it is resolved and has an id, so a jar whose parsing yielded no
        // metadata lowers the total.
        for (Mod* mod : model.allMods())
            result.parsed += mod->isResolved() && !mod->details().mod_id.isEmpty();
    }
    return result;
}

// Keeps the whole fastest run, so the busy time and counts belong to the same scan as the seconds:
// of 0.9, 0.7 and 0.8 s, all figures come from the second.
ScanResult bestScan(const QString& folder, BaseInstance* instance, int count = rounds)
{
    ScanResult best;
    for (int i = 0; i < count; ++i) {
        const ScanResult run = scanOnce(folder, instance);
        if (best.seconds < 0 || run.seconds < best.seconds)
            best = run;
    }
    return best;
}

double bestPython(const QString& folder)
{
    double best = -1;
    for (int i = 0; i < rounds; ++i) {
        const double run = pythonSeconds(folder);
        // One failed round is passed over; the result stays -1 only if all fail.
        if (run >= 0 && (best < 0 || run < best))
            best = run;
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    // Must be set before the application is constructed, which is when Qt picks its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.warning=false;*.critical=false");
    BenchApplication app(argc, argv);
    ContentTestServices services;

    QTemporaryDir tmp;
    TestGameInstance instance(makeInstanceGlobalSettings(), std::make_shared<MemorySettingsObject>(), tmp.filePath("inst"));
    const QString small = tmp.filePath("small");
    const QString large = tmp.filePath("large");
    const QString huge = tmp.filePath("huge");
    QDir().mkpath(small);
    QDir().mkpath(large);
    QDir().mkpath(huge);
    if (!ModJars::writeJars(small, 50) || !ModJars::writeJars(large, 500) || !ModJars::writeJars(huge, 5000, false)) {
        out << "could not write the jars\n";
        return 1;
    }

    const double python500 = bestPython(large);
    const ScanResult ours500 = bestScan(large, &instance);
    const ScanResult ours50 = bestScan(small, &instance);
    const ScanResult ours5000 = bestScan(huge, &instance, 2);
    // Zero is refused along with -1 because two of these times are divisors below.
    if (python500 <= 0 || ours500.seconds <= 0 || ours50.seconds <= 0 || ours5000.seconds <= 0) {
        out << "a measurement failed\n";
        return 1;
    }

    out << QStringLiteral("mods folder, 500 jars: %1 rows, %2 parsed\n").arg(ours500.rows).arg(ours500.parsed);
    out << QStringLiteral("  ModFolderModel scan + parse: %1 s (best of %2)\n").arg(ours500.seconds, 0, 'f', 3).arg(rounds);
    out << QStringLiteral("  python3 zipfile reference:   %1 s\n").arg(python500, 0, 'f', 3);
    out << QStringLiteral("  ratio ours / reference:      %1x (goal <= 0.5x)\n").arg(ours500.seconds / python500, 0, 'f', 2);
    // Ten times the jars in ten times the time gives 10, such as 0.30 s against 0.03 s; a higher
    // figure means the cost per jar grows with the folder.
    out << QStringLiteral("  500 / 50 jars time ratio:    %1 (linear = 10)\n").arg(ours500.seconds / ours50.seconds, 0, 'f', 2);
    out << QStringLiteral("  GUI thread busy:             %1 s of %2 s\n")
               .arg(ours500.guiBusySeconds, 0, 'f', 3)
               .arg(ours500.seconds, 0, 'f', 3);
    out << QStringLiteral("  longest GUI-thread stretch:  %1 ms (goal <= 16 ms)\n").arg(ours500.longestStretchSeconds * 1e3, 0, 'f', 1);
    out << QStringLiteral("mods folder, 5000 small jars: %1 rows, %2 parsed, %3 s\n")
               .arg(ours5000.rows)
               .arg(ours5000.parsed)
               .arg(ours5000.seconds, 0, 'f', 3);
    out << QStringLiteral("  GUI thread busy:             %1 s\n").arg(ours5000.guiBusySeconds, 0, 'f', 3);
    out << QStringLiteral("  longest GUI-thread stretch:  %1 ms (goal <= 16 ms)\n").arg(ours5000.longestStretchSeconds * 1e3, 0, 'f', 1);
    out.flush();
    // Judges the fastest run of each size; the 50-jar count is not checked.
    return ours500.parsed == 500 && ours5000.parsed == 5000 ? 0 : 1;
}
