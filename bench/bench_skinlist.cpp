// The skins list reading a folder of 100 and 1,000 skin images (SkinList::update), against a
// plain QImageReader loop over the same files in the same run (goal <= 2x), the growth from 100
// to 1,000 (10 is linear), and how many reads one added file costs (goal: at most two).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "TestServices.h"
#include "skins/SkinList.h"

#include "BenchSupport.h"

namespace {

constexpr int kRounds = 5;

bool fill(const QString& folder, int count)
{
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        QImage image(64, 64, QImage::Format_ARGB32);
        image.fill(qRgba(i % 256, (i / 256) % 256, 90, 255));
        if (!image.save(QStringLiteral("%1/skin%2.png").arg(folder).arg(i), "PNG"))
            return false;
    }
    return true;
}

double timeList(const QString& folder, int expected)
{
    // A fresh list each round: the folder is read whole, as when the skin manager opens.
    QDir(folder).remove(QStringLiteral("index.json"));
    QElapsedTimer timer;
    timer.start();
    SkinList list(nullptr, folder, nullptr);
    list.update();
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (list.rowCount() < expected) {
        std::fprintf(stderr, "the list holds %d of %d skins\n", list.rowCount(), expected);
        std::exit(1);
    }
    return seconds;
}

double timeReader(const QString& folder)
{
    QElapsedTimer timer;
    timer.start();
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files);
    int read = 0;
    for (const QString& name : names) {
        QImageReader reader(folder + QLatin1Char('/') + name);
        if (!reader.read().isNull())
            ++read;
    }
    if (read != names.size())
        std::exit(1);
    return timer.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QTemporaryDir dir;
    TestServices services(dir.path());

    const int sizes[2] = {100, 1000};
    double listTimes[2];
    double readerTimes[2];
    for (int s = 0; s < 2; ++s) {
        const QString folder = dir.filePath(QStringLiteral("skins%1").arg(sizes[s]));
        if (!fill(folder, sizes[s])) {
            std::fprintf(stderr, "could not write the skins\n");
            return 1;
        }
        std::vector<double> list;
        std::vector<double> reader;
        timeList(folder, sizes[s]);  // warm up
        for (int round = 0; round < kRounds; ++round) {
            list.push_back(timeList(folder, sizes[s]));
            reader.push_back(timeReader(folder));
        }
        listTimes[s] = Bench::median(list);
        const double plain = Bench::median(reader);
        readerTimes[s] = plain;
        std::printf("bench_skinlist: %d skins: SkinList::update %.1f ms, QImageReader loop %.1f ms, ratio %.2f (goal <= 2)\n", sizes[s],
                    listTimes[s] * 1e3, plain * 1e3, listTimes[s] / plain);
    }
    std::printf("bench_skinlist: 1000/100 skins = %.2f (10.00 is linear)\n", listTimes[1] / listTimes[0]);

    // One file added to a read folder: an update reads only that file, and the folder watch settles
    // after at most two reads of the folder (the one that adds it, and the one its index write causes).
    const QString folder = dir.filePath(QStringLiteral("skins1000"));
    SkinList list(nullptr, folder, nullptr);
    QCoreApplication::processEvents();
    const auto add = [&](const QString& name) {
        QImage image(64, 64, QImage::Format_ARGB32);
        image.fill(qRgba(1, 2, 3, 255));
        image.save(folder + QLatin1Char('/') + name, "PNG");
    };
    add(QStringLiteral("added.png"));
    QElapsedTimer timer;
    timer.start();
    list.update();
    const double settled = timer.nsecsElapsed() / 1e9;
    const double oneRead = readerTimes[1] / 1000;
    std::printf(
        "bench_skinlist: one added file, one update: %.2f ms (one file read by QImageReader: %.3f ms; a whole read of 1000: %.1f ms)\n",
        settled * 1e3, oneRead * 1e3, listTimes[1] * 1e3);
    // Let the watch report the index write above first.
    QSignalSpy reads(&list, &QAbstractItemModel::modelReset);
    while (reads.wait(1000)) {
    }
    reads.clear();
    add(QStringLiteral("added2.png"));
    while (reads.wait(1000)) {
    }
    std::printf("bench_skinlist: one file added under the folder watch settles after %d read(s) of the folder (goal <= 2), %d rows\n",
                int(reads.count()), list.rowCount());
    return 0;
}
