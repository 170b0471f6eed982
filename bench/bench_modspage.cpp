// The mods page over a folder of 1,000 and 10,000 mod jars under the default theme, as users get
// it, each against a reference measured in the same run:
// - the first opening of a shown page until every row shows its parsed name, against the folder
//   model alone from update() to its last parseFinished (goal: at most 1.3x);
// - one character typed into the search field until the rows settle, against a
//   QSortFilterProxyModel with the same expression over a QStringListModel of the names (goal:
//   at most 5x);
// - both at 10,000 against 1,000 jars (goal: at most 12x);
// - the first two at 1,000 jars under the dark theme besides, for a figure under another sheet.
// The jars carry no classes, so that ten thousand stay small on disk; the work of the page does
// not depend on their size. Medians of a few rounds; a keystroke and its reference take about a
// millisecond or less, so each round takes the median of many of both.
// Both sides of the keystroke line run on a processor kept busy: between keystrokes the page
// settles with the event loop running, not sleeping, as the reference runs right after its
// set-up. After a pause of some milliseconds this machine takes about half a millisecond longer
// for the same work, whatever it is; the keystroke and the reference after such a pause, as
// between a user's keys, are printed beside it.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <vector>

#include "BenchSupport.h"
#include "BenchTheme.h"
#include "GameInstanceFolder.h"
#include "ModJars.h"
#include "PaintWatch.h"
#include "ShellTestServices.h"
#include "content/ModFolderModel.h"
#include "pages/instance/ModFolderPage.h"
#include "themes/DarkTheme.h"
#include "widgets/ModListView.h"

namespace {

const QByteArray modernGame =
    R"({"formatVersion": 1, "uid": "net.minecraft", "name": "Minecraft", "version": "1.20.1", "type": "release",
        "releaseTime": "2023-06-12T13:25:51+00:00", "mainClass": "net.minecraft.client.main.Main"})";
const QByteArray fabric = R"({"formatVersion": 1, "uid": "net.fabricmc.fabric-loader", "name": "Fabric Loader", "version": "0.15.0"})";
const QString kTyped = QStringLiteral("k");
constexpr int kKeystrokes = 15;  // per round, for a median that one slow keystroke does not move

// Counts the paints of one widget and the time they take: the share of the page's opening that
// goes to drawing the rows while results arrive.
class BenchApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (receiver != watched || event->type() != QEvent::Paint)
            return QApplication::notify(receiver, event);
        QElapsedTimer timer;
        timer.start();
        const bool result = QApplication::notify(receiver, event);
        paintNs += timer.nsecsElapsed();
        ++paints;
        return result;
    }

    static inline QObject* watched = nullptr;
    static inline qint64 paintNs = 0;
    static inline int paints = 0;
};

constexpr int kQuietMs = 20;

// Whether the event loop sleeps while the page settles, or keeps running.
enum class Between { Busy, Pause };

// Runs the events until the widget has gone 20 ms without a paint.
void settle(QWidget* widget, Between between)
{
    Bench::PaintWatch watch(widget);
    do {
        watch.reset();
        if (between == Between::Pause) {
            QTest::qWait(kQuietMs);
        } else {
            QElapsedTimer quiet;
            quiet.start();
            while (quiet.elapsed() < kQuietMs)
                QCoreApplication::processEvents();
        }
    } while (watch.painted());
}

// Runs the event loop until the model has scanned the folder and parsed every jar.
void waitUntilParsed(ModFolderModel& model)
{
    QEventLoop loop;
    bool scanned = false;
    auto check = [&] {
        if (scanned && !model.hasPendingParseTasks())
            loop.quit();
    };
    QObject::connect(&model, &ResourceFolderModel::updateFinished, &loop, [&] {
        scanned = true;
        check();
    });
    QObject::connect(&model, &ResourceFolderModel::parseFinished, &loop, check, Qt::QueuedConnection);
    QTimer::singleShot(300000, &loop, &QEventLoop::quit);
    loop.exec();
}

double timeModel(const QString& folder, BaseInstance* instance, int count)
{
    QElapsedTimer timer;
    timer.start();
    ModFolderModel model(QDir(folder), instance, true, false);
    QMetaObject::invokeMethod(
        &model, [&model] { model.update(); }, Qt::QueuedConnection);
    waitUntilParsed(model);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (model.rowCount() != count)
        std::exit(1);
    return seconds;
}

struct PageRun {
    double opening = -1;
    double building = -1;   // of the opening: the page built and shown, before it is opened
    double sorting = -1;    // of the opening: the view's rows re-sorted once the names are parsed
    double painting = -1;
    int paints = 0;
    int layoutChanges = 0;
    double keystroke = -1;
    double keyAndFilter = -1;  // of the keystroke: the key's handling, the filter included, before the view is laid out and drawn
    double filterAlone = -1;   // the same search set on the page's proxy directly, without the field
    int shownAfterKeystroke = 0;
    QStringList names;
};

// Between keystrokes the page settles as "between" says; the page's filter alone is timed only
// when busy.
PageRun timePage(const QString& folder, BaseInstance* instance, int count, Between between)
{
    PageRun run;
    QElapsedTimer timer;
    timer.start();
    ModFolderModel model(QDir(folder), instance, true, false);
    ModFolderPage page(instance, &model);
    auto* tree = page.findChild<ModListView*>(QStringLiteral("treeView"));
    BenchApplication::watched = tree->viewport();
    BenchApplication::paintNs = 0;
    BenchApplication::paints = 0;
    qint64 sortStartNs = 0;
    qint64 sortNs = 0;
    QObject::connect(tree->model(), &QAbstractItemModel::layoutAboutToBeChanged, [&] { sortStartNs = timer.nsecsElapsed(); });
    QObject::connect(tree->model(), &QAbstractItemModel::layoutChanged, [&] {
        ++run.layoutChanges;
        sortNs += timer.nsecsElapsed() - sortStartNs;
    });
    page.resize(1100, 700);
    page.show();
    run.building = timer.nsecsElapsed() / 1e9;
    QMetaObject::invokeMethod(
        &page, [&page] { page.opened(); }, Qt::QueuedConnection);
    waitUntilParsed(model);
    QCoreApplication::processEvents();
    run.opening = timer.nsecsElapsed() / 1e9;
    run.sorting = sortNs / 1e9;
    run.painting = BenchApplication::paintNs / 1e9;
    run.paints = BenchApplication::paints;
    BenchApplication::watched = nullptr;

    QAbstractItemModel* shown = tree->model();
    static const QRegularExpression fileName(QStringLiteral("^mod\\d+"));
    for (int row = 0; row < shown->rowCount(); ++row) {
        const QString name = shown->index(row, ModFolderModel::NameColumn).data().toString();
        if (name.isEmpty() || fileName.match(name).hasMatch()) {
            std::fprintf(stderr, "row %d shows \"%s\", not a parsed name\n", row, qPrintable(name));
            std::exit(1);
        }
        run.names.append(name);
    }
    if (run.names.size() != count) {
        std::fprintf(stderr, "the page shows %d of %d rows\n", int(run.names.size()), count);
        std::exit(1);
    }

    auto* search = page.findChild<QLineEdit*>(QStringLiteral("filterEdit"));
    std::vector<double> keystrokes;
    std::vector<double> keyParts;
    for (int i = 0; i < kKeystrokes; ++i) {
        search->clear();
        // The rows the clear brings back are laid out and painted later; that is not the keystroke's.
        settle(tree->viewport(), between);
        timer.restart();
        QTest::keyClicks(search, kTyped);
        keyParts.push_back(timer.nsecsElapsed() / 1e9);
        QCoreApplication::processEvents();
        keystrokes.push_back(timer.nsecsElapsed() / 1e9);
        run.shownAfterKeystroke = shown->rowCount();
    }
    run.keystroke = Bench::median(keystrokes);
    run.keyAndFilter = Bench::median(keyParts);
    search->clear();
    auto* proxy = qobject_cast<QSortFilterProxyModel*>(shown);
    std::vector<double> filters;
    for (int i = 0; i < kKeystrokes && proxy && between == Between::Busy; ++i) {
        proxy->setFilterRegularExpression(QRegularExpression());
        settle(tree->viewport(), between);
        timer.restart();
        proxy->setFilterRegularExpression(QRegularExpression(kTyped, QRegularExpression::CaseInsensitiveOption));
        filters.push_back(timer.nsecsElapsed() / 1e9);
        settle(tree->viewport(), between);
    }
    run.filterAlone = Bench::median(filters);
    page.closed();
    return run;
}

double timePlainFilter(const QStringList& names, Between between)
{
    QStringListModel list(names);
    QSortFilterProxyModel proxy;
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy.setSourceModel(&list);
    proxy.sort(0);
    if (between == Between::Pause)
        QTest::qWait(kQuietMs);
    QElapsedTimer timer;
    timer.start();
    proxy.setFilterRegularExpression(QRegularExpression(kTyped, QRegularExpression::CaseInsensitiveOption));
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (proxy.rowCount() > names.size())
        std::exit(1);
    return seconds;
}

struct Result {
    PageRun last;
    double page;
    double model;
    double keystroke;
    double keyAndFilter;
    double filterAlone;
    double plainFilter;
    double keystrokeAfterPause;
    double plainAfterPause;
    int shownAfterKeystroke;
};

Result measure(const QString& folder, BaseInstance* instance, int count, int rounds)
{
    std::vector<double> page;
    std::vector<double> model;
    std::vector<double> keystroke;
    std::vector<double> keyAndFilter;
    std::vector<double> filterAlone;
    std::vector<double> plain;
    int shownAfterKeystroke = 0;
    PageRun last;
    timeModel(folder, instance, count);  // the jars into the page cache
    // The first page of a process also pays for the process's first fonts, style, image plugins
    // and pool threads and for the instance's settings: its opening took half again as long as the
    // others, and with the model's side warmed that one opening counted against the page.
    timePage(folder, instance, count, Between::Busy);
    // The page and the model each open right after the same work, the reference's keystrokes:
    // what came just before moves an opening on this machine by a tenth.
    const auto plainMedian = [](const QStringList& names, Between between) {
        std::vector<double> filters;
        for (int i = 0; i < kKeystrokes; ++i)
            filters.push_back(timePlainFilter(names, between));
        return Bench::median(filters);
    };
    for (int round = 0; round < rounds; ++round) {
        const PageRun run = timePage(folder, instance, count, Between::Busy);
        page.push_back(run.opening);
        keystroke.push_back(run.keystroke);
        keyAndFilter.push_back(run.keyAndFilter);
        filterAlone.push_back(run.filterAlone);
        shownAfterKeystroke = run.shownAfterKeystroke;
        last = run;
        plain.push_back(plainMedian(run.names, Between::Busy));
        model.push_back(timeModel(folder, instance, count));
        plain.push_back(plainMedian(run.names, Between::Busy));
    }
    // The keystroke and the reference with pauses come last: an opening after a pause is slower
    // too, and none of those measured follows one.
    const double keystrokeAfterPause = timePage(folder, instance, count, Between::Pause).keystroke;
    return {last,
            Bench::median(page),
            Bench::median(model),
            Bench::median(keystroke),
            Bench::median(keyAndFilter),
            Bench::median(filterAlone),
            Bench::median(plain),
            keystrokeAfterPause,
            plainMedian(last.names, Between::Pause),
            shownAfterKeystroke};
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    BenchApplication app(argc, argv);
    QTemporaryDir dir;
    ShellTestServices services(dir.path());
    Bench::applyDefaultTheme();

    GameInstanceFolder folder(QDir(dir.path()).filePath(QStringLiteral("instances/inst")));
    folder.writePatch(QStringLiteral("net.minecraft"), modernGame);
    folder.writePatch(QStringLiteral("net.fabricmc.fabric-loader"), fabric);
    folder.writeComponents(R"([{"uid": "net.minecraft", "important": true}, {"uid": "net.fabricmc.fabric-loader"}])");
    std::shared_ptr<MinecraftInstance> instance = folder.open(services.settings());
    GameInstanceFolder::load(*instance);

    const int sizes[2] = {1000, 10000};
    // Nine at 1,000: the median of five openings moved by four hundredths from run to run of the
    // same code, as much as the room the line is asked to keep.
    const int rounds[2] = {9, 3};
    Result results[2];
    for (int s = 0; s < 2; ++s) {
        const QString mods = dir.filePath(QStringLiteral("mods%1").arg(sizes[s]));
        QDir().mkpath(mods);
        if (!ModJars::writeJars(mods, sizes[s], false)) {
            std::fprintf(stderr, "could not write the jars\n");
            return 1;
        }
        results[s] = measure(mods, instance.get(), sizes[s], rounds[s]);
        const Result& r = results[s];
        std::printf("bench_modspage: %d jars, median of %d\n", sizes[s], rounds[s]);
        std::printf("  page opening until every name is parsed: %8.1f ms\n", r.page * 1e3);
        std::printf("  folder model alone, update to parsed:    %8.1f ms\n", r.model * 1e3);
        std::printf("  page / model:                            %8.2f (goal <= 1.3)\n", r.page / r.model);
        std::printf("  last opening: %d paints of the rows taking %.1f ms, %d re-sorts of the view's rows\n", r.last.paints,
                    r.last.painting * 1e3, r.last.layoutChanges);
        // The shares of the last opening that the model has no part in: building and showing the
        // widgets, re-sorting the rows and drawing them; the rest is what the opening took beyond
        // the model's median besides.
        std::printf("  of it the page built and shown %.1f ms, the rows re-sorted %.1f ms and drawn %.1f ms, the rest %.1f ms\n",
                    r.last.building * 1e3, r.last.sorting * 1e3, r.last.painting * 1e3,
                    (r.last.opening - r.model - r.last.building - r.last.sorting - r.last.painting) * 1e3);
        std::printf("  \"%s\" typed into the search, rows settled: %6.2f ms (%d rows left)\n", qPrintable(kTyped), r.keystroke * 1e3,
                    r.shownAfterKeystroke);
        std::printf("  plain proxy over the names:              %8.2f ms\n", r.plainFilter * 1e3);
        std::printf("  keystroke / plain proxy:                 %8.2f (goal <= 5)\n", r.keystroke / r.plainFilter);
        // What the reference has no part in: the view lays out and draws the rows left, the field its text.
        std::printf("  of it the key with the filter %.2f ms (%.2f x the plain proxy), the layout and drawing after it %.2f ms\n",
                    r.keyAndFilter * 1e3, r.keyAndFilter / r.plainFilter, (r.keystroke - r.keyAndFilter) * 1e3);
        // The floor: the keystroke with the page's filter taking only what the plain proxy takes.
        std::printf("  the page's filter alone %.2f ms (%.2f x the plain proxy); with it at the plain proxy's time: %.2f\n",
                    r.filterAlone * 1e3, r.filterAlone / r.plainFilter, (r.keystroke - r.filterAlone + r.plainFilter) / r.plainFilter);
        std::printf("  both after %d ms without work, as between a user's keys: keystroke %.2f ms, plain proxy %.2f ms, %.2f x\n", kQuietMs,
                    r.keystrokeAfterPause * 1e3, r.plainAfterPause * 1e3, r.keystrokeAfterPause / r.plainAfterPause);
    }
    std::printf("bench_modspage: 10000 / 1000 jars: opening %.2f, model %.2f, keystroke %.2f, plain proxy %.2f (goal <= 12)\n",
                results[1].page / results[0].page, results[1].model / results[0].model, results[1].keystroke / results[0].keystroke,
                results[1].plainFilter / results[0].plainFilter);
    // The same page under another built-in theme, one whose sheet leaves the rows to the style.
    DarkTheme().apply(false);
    const Result dark = measure(dir.filePath(QStringLiteral("mods1000")), instance.get(), 1000, 5);
    std::printf("bench_modspage: 1000 jars under the dark theme, median of 5: page / model %.2f, keystroke / plain proxy %.2f\n",
                dark.page / dark.model, dark.keystroke / dark.plainFilter);
    return 0;
}
