// The screenshots page making the thumbnails of 500 1920x1080 PNG screenshots, from the first
// icon asked for until every file has its fresh thumbnail, against a pool of 4 threads decoding
// the same files and doing the same two scales in the same run (goal: at most 1.2x, one decode
// per file), and 1,000 against 100 screenshots (linear is 10). Medians of a few rounds.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QRunnable>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "BenchTheme.h"
#include "ShellTestServices.h"
#include "pages/instance/ScreenshotsPage.h"
#include "pages/instance/screenshots/FilterModel.h"
#include "pages/instance/screenshots/ScreenshotsFSModel.h"
#include "pages/instance/screenshots/ThumbnailRunnable.h"

#include "BenchSupport.h"

namespace {

constexpr int kRounds = 3;
constexpr int kDistinct = 8;

// A picture with the texture of a game screenshot: a sky gradient, blocks, and noise that keeps
// the file from compressing to nothing.
QImage screenshot(int seed)
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    quint32 noise = 2463534242u + quint32(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            const int grain = int(noise & 15);
            if (y < 500)
                line[x] = qRgb(90 + y / 8 + grain, 140 + y / 10 + grain, 230 - grain);
            else
                line[x] = ((x / 64 + y / 64 + seed) % 3 == 0) ? qRgb(100 + grain, 70 + grain, 40) : qRgb(60 + grain, 150 + grain, 50);
        }
    }
    return image;
}

// The folder of `count` screenshots: a few distinct files, the rest hard links to them, so that
// a thousand screenshots take the disk space of a few.
bool fill(const QString& folder, const QStringList& originals, int count)
{
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        const QString target = QStringLiteral("%1/%2.png").arg(folder).arg(i, 4, 10, QLatin1Char('0'));
        std::error_code error;
        std::filesystem::create_hard_link(originals[i % originals.size()].toStdString(), target.toStdString(), error);
        if (error && !QFile::copy(originals[i % originals.size()], target))
            return false;
    }
    return true;
}

// The page: from its opening, with every item's icon asked for as the view does while it is
// scrolled through, until every thumbnail is fresh.
double timePage(const QString& folder, int count, int* jobs, double* listing)
{
    ScreenshotsPage page(folder);
    page.resize(1000, 700);
    page.show();
    if (!QTest::qWaitForWindowExposed(&page))
        std::exit(1);
    QElapsedTimer timer;
    timer.start();
    page.opened();
    auto* list = page.findChild<QListView*>(QStringLiteral("listView"));
    if (!QTest::qWaitFor([&] { return list->model() && list->model()->rowCount(list->rootIndex()) == count; }, 60000)) {
        std::fprintf(stderr, "the page lists %d of %d screenshots\n", list->model() ? list->model()->rowCount(list->rootIndex()) : -1,
                     count);
        std::exit(1);
    }
    *listing = timer.nsecsElapsed() / 1e9;
    FilterModel* model = page.filterModel();
    QStringList paths;
    for (int row = 0; row < count; ++row)
        paths.append(page.folderModel()->filePath(model->mapToSource(model->index(row, 0, list->rootIndex()))));
    for (int row = 0; row < count; ++row)
        model->index(row, 0, list->rootIndex()).data(Qt::DecorationRole);
    int next = 0;
    while (next < count) {
        if (model->hasFreshThumbnail(paths[next]))
            ++next;
        else
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    *jobs = model->jobsStarted();
    page.closed();
    return seconds;
}

class ScaleJob : public QRunnable {
public:
    ScaleJob(QString path, std::atomic<int>* made) : m_path(std::move(path)), m_made(made) {}
    void run() override
    {
        const QImage image(m_path);
        if (!ThumbnailRunnable::makeThumbnail(image).isNull())
            m_made->fetch_add(1);
    }

private:
    QString m_path;
    std::atomic<int>* m_made;
};

double timePool(const QString& folder, int count)
{
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files);
    std::atomic<int> made = 0;
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    QElapsedTimer timer;
    timer.start();
    for (const QString& name : names)
        pool.start(new ScaleJob(folder + QLatin1Char('/') + name, &made));
    pool.waitForDone();
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (made != count)
        std::exit(1);
    return seconds;
}

struct Result {
    double listing;
    double page;
    double pool;
    int jobs;
};

Result measure(const QString& folder, int count)
{
    std::vector<double> listing;
    std::vector<double> page;
    std::vector<double> pool;
    int jobs = 0;
    timePool(folder, count);  // the files into the page cache
    for (int round = 0; round < kRounds; ++round) {
        int started = 0;
        double listed = 0;
        page.push_back(timePage(folder, count, &started, &listed));
        listing.push_back(listed);
        jobs = std::max(jobs, started);
        pool.push_back(timePool(folder, count));
    }
    return {Bench::median(listing), Bench::median(page), Bench::median(pool), jobs};
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QApplication app(argc, argv);
    Bench::applyDefaultTheme();
    QTemporaryDir dir;
    ShellTestServices services(dir.path());

    QStringList originals;
    for (int i = 0; i < kDistinct; ++i) {
        const QString path = dir.filePath(QStringLiteral("original%1.png").arg(i));
        if (!screenshot(i).save(path, "PNG")) {
            std::fprintf(stderr, "could not write the screenshots\n");
            return 1;
        }
        originals.append(path);
    }
    const int sizes[3] = {100, 500, 1000};
    Result results[3];
    for (int s = 0; s < 3; ++s) {
        const QString folder = dir.filePath(QStringLiteral("shots%1").arg(sizes[s]));
        if (!fill(folder, originals, sizes[s]))
            return 1;
        results[s] = measure(folder, sizes[s]);
        std::printf("bench_thumbnails: %d screenshots of 1920x1080 (%lld KiB each), median of %d\n", sizes[s],
                    QFileInfo(originals[0]).size() / 1024, kRounds);
        std::printf("  screenshots page until cached: %8.1f ms, %d thumbnail jobs\n", results[s].page * 1e3, results[s].jobs);
        std::printf("    of which listing the folder:  %8.1f ms\n", results[s].listing * 1e3);
        std::printf("  pool of 4 decoding and scaling: %7.1f ms\n", results[s].pool * 1e3);
        std::printf("  page / pool:                   %8.2f (goal <= 1.2)\n", results[s].page / results[s].pool);
        std::printf("  decodes per file:              %8.2f (goal 1)\n", double(results[s].jobs) / sizes[s]);
    }
    std::printf("bench_thumbnails: 1000 / 100 screenshots: page %.2f, pool %.2f (linear = 10)\n", results[2].page / results[0].page,
                results[2].pool / results[0].pool);
    return 0;
}
