// The instance icon store, the PO reader and the pixmap cache, each against a reference measured
// in the same run:
// - rescanning after one added file, 1,000 and 10,000 nested icons, against
//   `find <folder> -type f | wc -l` (goal: at most 3 times; linear);
// - reading a 5 MB ".po" file against `msgfmt --check -o /dev/null` (goal: at most 1 time;
//   5,000 against 50,000 entries linear);
// - 5,000 pixmap cache inserts and finds from pool threads against the GUI thread alone (goal: at
//   most 10 times; 500 against 5,000 linear).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtConcurrent>
#include <algorithm>

#include "TestImage.h"
#include "TestUtil.h"
#include "icons/IconList.h"
#include "icons/PixmapCache.h"
#include "translations/POTranslator.h"

namespace {

// Runs up to three independent measurements, picked by name on the command line, and prints each
// as a time, a ratio to its reference and a growth factor between two sizes. The timings go
// through bestMs, which keeps the shortest of three runs, and external commands go through shellMs
// on top of it. The results are only printed; the exit status does not reflect them.
QTextStream out(stdout);
constexpr int rounds = 3;

template <typename Work>
double bestMs(Work work)
{
    double best = 1e18;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

// Running through sh allows pipes in the command; the time includes starting the shell and the
// programs it runs.
double shellMs(const QString& command)
{
    return bestMs([&] {
        QProcess process;
        process.start("sh", {"-c", command});
        process.waitForFinished(-1);
    });
}

// The last two digits of the number pick the folder: icon 123 goes to set3/group23. That makes 100
// group folders at both sizes, holding 10 icons each for 1,000 and 100 each for 10,000.
void writeIconTree(const QString& folder, int count)
{
    const QByteArray png = TestImage::png(8, 8, Qt::red);
    for (int i = 0; i < count; ++i) {
        const QString path = QStringLiteral("%1/set%2/group%3/icon%4.png").arg(folder).arg(i % 10).arg(i % 100).arg(i);
        QDir().mkpath(QFileInfo(path).path());
        TestUtil::writeFile(path, png);
    }
}

double rescanMs(int count)
{
    QTemporaryDir folder;
    writeIconTree(folder.path(), count);
    // The list is built before the timing starts, so only the later rescans count.
    IconList icons({}, folder.path());
    const QByteArray png = TestImage::png(8, 8, Qt::blue);
    // Lives outside the timed work so that every round adds a file with a new name; a repeated
    // name would only overwrite an icon.
    int added = 0;
    return bestMs([&] {
        TestUtil::writeFile(folder.filePath(QStringLiteral("set0/added%1.png").arg(added++)), png);
        // Called directly, so the time does not include waiting for a file system notification.
        // Writing the one small file is included.
        icons.directoryChanged(folder.path());
    });
}

void benchRescan()
{
    double ms[2] = {};
    double findMs[2] = {};
    const int counts[2] = {1000, 10000};
    for (int i = 0; i < 2; ++i) {
        ms[i] = rescanMs(counts[i]);
        // rescanMs deletes its own folder when it returns, so find gets a fresh tree with the same
        // number of icons.
        QTemporaryDir folder;
        writeIconTree(folder.path(), counts[i]);
        findMs[i] = shellMs(QStringLiteral("find '%1' -type f | wc -l").arg(folder.path()));
        out << QStringLiteral("icon rescan, %1 icons: %2 ms, find: %3 ms, ratio %4\n")
                   .arg(counts[i])
                   .arg(ms[i], 0, 'f', 1)
                   .arg(findMs[i], 0, 'f', 1)
                   .arg(ms[i] / findMs[i], 0, 'f', 2);
    }
    out << QStringLiteral("icon rescan growth 1,000 -> 10,000: %1x (linear: 10x)\n").arg(ms[1] / ms[0], 0, 'f', 2);
}

QString writePo(const QString& folder, int entries)
{
    const QString path = QStringLiteral("%1/bench%2.po").arg(folder).arg(entries);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    // The entry with the empty msgid is the PO header, which declares the file to be UTF-8.
    file.write("msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n");
    for (int i = 0; i < entries; ++i) {
        // Entry 100 gets the context Page3 and the text number 100, so contexts repeat but no two
        // entries share a msgid. The translation starts with an empty string and continues on the
        // next line, and holds escaped quotes, so the reader has to join and unescape as well. The
        // spelled-out code for the capital U umlaut is replaced by its two UTF-8 bytes after the
        // conversion.
        file.write(QStringLiteral("#: ui/pages/Page%1.cpp:%2\nmsgctxt \"Page%1\"\nmsgid \"Source text number %2 with some words\"\n"
                                  "msgstr \"\"\n\"\\u00DCbersetzter Text Nummer %2 mit \\\"einigen\\\" W\xC3\xB6rtern\\n\"\n\n")
                       .arg(i % 97)
                       .arg(i)
                       .toUtf8()
                       .replace("\\u00DC", "\xC3\x9C"));
    }
    return path;
}

void benchPo()
{
    QTemporaryDir folder;
    const QString small = writePo(folder.path(), 5000);
    const QString large = writePo(folder.path(), 50000);
    // The translator is a local of the timed work, so its destruction is counted along with the
    // reading.
    const double smallMs = bestMs([&] { POTranslator translator(small); });
    const double largeMs = bestMs([&] { POTranslator translator(large); });
    const double msgfmtMs = shellMs(QStringLiteral("msgfmt --check -o /dev/null '%1'").arg(large));
    out << QStringLiteral("po read, 50,000 entries (%1 MB): %2 ms, msgfmt: %3 ms, ratio %4\n")
               .arg(QFileInfo(large).size() / 1048576.0, 0, 'f', 1)
               .arg(largeMs, 0, 'f', 1)
               .arg(msgfmtMs, 0, 'f', 1)
               .arg(largeMs / msgfmtMs, 0, 'f', 2);
    out << QStringLiteral("po read growth 5,000 -> 50,000: %1x (linear: 10x)\n").arg(largeMs / smallMs, 0, 'f', 2);
}

void cacheWork(int count)
{
    QPixmap pixmap(4, 4);
    pixmap.fill(Qt::green);
    QPixmap found;
    for (int i = 0; i < count; ++i) {
        const QPixmapCache::Key key = PixmapCache::insert(pixmap);
        PixmapCache::find(key, &found);
    }
}

// The work spread over the pool's threads, the GUI thread serving them meanwhile.
double poolMs(int count)
{
    // The remainder goes to the first jobs, so the total is exact: 500 over 8 threads is 62 each
    // with 4 left, giving four jobs of 63 and four of 62.
    const int threads = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    return bestMs([&] {
        QList<QFuture<void>> jobs;
        for (int thread = 0; thread < threads; ++thread)
            jobs << QtConcurrent::run([count, threads, thread] { cacheWork(count / threads + (thread < count % threads ? 1 : 0)); });
        // Blocking on the futures here would stop the GUI thread from serving the jobs, which
        // could then never finish. Each call handles events for at most 5 ms before the jobs are
        // checked again.
        while (!std::all_of(jobs.cbegin(), jobs.cend(), [](const QFuture<void>& job) { return job.isFinished(); }))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    });
}

void benchCache()
{
    PixmapCache cache;
    // The limit is in kilobytes, so this is 512 MiB. The 4 by 4 pixmaps come nowhere near it, and
    // evictions do not disturb the timing.
    QPixmapCache::setCacheLimit(512 * 1024);
    const double guiMs = bestMs([] { cacheWork(5000); });
    const double small = poolMs(500);
    const double large = poolMs(5000);
    out << QStringLiteral("pixmap cache, 5,000 inserts and finds: pool %1 ms, GUI thread %2 ms, ratio %3\n")
               .arg(large, 0, 'f', 1)
               .arg(guiMs, 0, 'f', 1)
               .arg(large / guiMs, 0, 'f', 2);
    out << QStringLiteral("pixmap cache growth 500 -> 5,000: %1x (linear: 10x)\n").arg(large / small, 0, 'f', 2);
}

}  // namespace

int main(int argc, char** argv)
{
    // Both variables must be set before the QApplication is made, which reads the platform name;
    // offscreen lets the pixmaps work without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    QApplication app(argc, argv);
    // Names on the command line run only those parts: rescan, po, cache.
    const QStringList parts = app.arguments().mid(1);
    // A name that matches none of the parts runs nothing and still exits with 0.
    if (parts.isEmpty() || parts.contains("rescan"))
        benchRescan();
    if (parts.isEmpty() || parts.contains("po"))
        benchPo();
    if (parts.isEmpty() || parts.contains("cache"))
        benchCache();
    out.flush();
    return 0;
}
