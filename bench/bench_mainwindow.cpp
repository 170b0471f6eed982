// The main window over 1,000 and 10,000 instances, offscreen, each against a reference measured in
// the same run:
// - start to a shown window with a painted sidebar (a fresh process each time: application,
//   instance list load, window, first paint of the list) against a process that shows an empty
//   QMainWindow (goal: 1,000 within 5x; 10,000 against 1,000 linear);
// - the search timer's timeout to the painted, filtered list, and the re-sort after one
//   instance's launch time changes, against a fixed-string QSortFilterProxyModel over a
//   QStringListModel of the names in a plain QListView of the same size (goal: within 3x at
//   10,000; 10,000 against 1,000 linear);
// - opening the switch menu (filled on opening) against a QMenu filled with the names on
//   opening (10,000 against 1,000 linear).
// The program runs itself with "--child" for the start-up measurements.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "../tests/ui/ShellTestServices.h"
#include "BaseInstance.h"
#include "GameInstanceFactory.h"
#include "InstanceList.h"
#include "home/InstanceSidebar.h"
#include "home/InstanceSidebarModel.h"
#include "home/TarvelHomePage.h"
#include "mainwindow/MainWindow.h"
#include "settings/SettingsObject.h"

#include "BenchSupport.h"
#include "BenchTheme.h"
#include "PaintWatch.h"

namespace {

// Counted rounds. The loops run from 0 up to and including this number, so six rounds are run and
// the first is thrown away.
constexpr int kRounds = 5;
const QSize kWindowSize(1100, 720);
// As a fixed string this matches 12 and 120 to 129 among 1,000 names, which is 11 rows, and also
// 1200 to 1299 among 10,000, which makes 111.
const QString kSearch = QStringLiteral("Instance 12");

// Shuffles the numbers without repeating any: 7919 shares no factor with 1,000 or 10,000, so each
// i below count gets its own name. With 1,000 names, i = 1 gives "Instance 919" and i = 2
// "Instance 838". A count that is a multiple of 7919 would give duplicates.
QString instanceName(int i, int count)
{
    return QStringLiteral("Instance %1").arg((i * 7919) % count);
}

// Folders as the launcher writes them; launch times repeat every 100 instances, so the sidebar
// orders by time first and then by name.
bool makeInstances(const QString& root, int count)
{
    for (int i = 0; i < count; ++i) {
        // The folder name serves as the instance's id: childWindow selects "inst500" by it.
        const QString folder = QStringLiteral("%1/inst%2").arg(root).arg(i);
        if (!QDir().mkpath(folder))
            return false;
        // Instance 250 gets the launch time 1700000050000, the same as 50, 150 and 350. Among
        // 1,000 instances each time is shared by 10, among 10,000 by 100, so the order by name has
        // real work to do.
        const QByteArray config = QStringLiteral(
                                      "[General]\nConfigVersion=1.2\nInstanceType=OneSix\nname=%1\niconKey=default\n"
                                      "lastLaunchTime=%2\ntotalTimePlayed=%3\nlastTimePlayed=120\nnotes=\n")
                                      .arg(instanceName(i, count))
                                      .arg(1700000000000LL + (i % 100) * 1000)
                                      .arg(i * 60)
                                      .toUtf8();
        // arg() replaces every %1 at once, so the versions in one file agree: i = 7 gives
        // Minecraft 1.20.2 and loader 0.15.2.
        const QByteArray pack = QStringLiteral(
                                    "{\"components\":[{\"cachedName\":\"Minecraft\",\"cachedVersion\":\"1.20.%1\",\"important\":true,"
                                    "\"uid\":\"net.minecraft\",\"version\":\"1.20.%1\"},{\"cachedName\":\"Fabric Loader\","
                                    "\"cachedVersion\":\"0.15.%1\",\"uid\":\"net.fabricmc.fabric-loader\",\"version\":\"0.15.%1\"}],"
                                    "\"formatVersion\":1}\n")
                                    .arg(i % 5)
                                    .toUtf8();
        if (!Bench::writeFile(folder + QStringLiteral("/instance.cfg"), config) ||
            !Bench::writeFile(folder + QStringLiteral("/zvt-pack.json"), pack))
            return false;
    }
    return true;
}

// The instance icons as the icon store hands them out: one loaded icon per key.
class BenchShellServices : public ShellTestServices {
public:
    // Draws the icon once. A QPixmap needs a running QApplication, so this object may be created
    // only after one.
    explicit BenchShellServices(const QString& dataFolder) : ShellTestServices(dataFolder)
    {
        QPixmap pixmap(48, 48);
        pixmap.fill(QColor(70, 130, 90));
        QPainter painter(&pixmap);
        painter.fillRect(8, 8, 32, 32, QColor(200, 180, 60));
        // Painting is finished before the pixmap goes into the icon, so the icon gets the complete
        // picture.
        painter.end();
        m_icon = QIcon(pixmap);
    }
    QIcon instanceIcon(const QString&) const override { return m_icon; }

private:
    QIcon m_icon;
};

// ---- start-up, in a child process ----

// As in the program, where debug lines go to the log file and not through a terminal; the
// construction marks stay when they are asked for.
void quietDebugLines()
{
    // Only whether the variable is set matters, so an empty value keeps the debug lines too.
    // timeStart sets it when its caller wants the error output.
    if (!qEnvironmentVariableIsSet("TARVEL_PERF"))
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
}

// The smallest start to compare with: an application and an empty window up to its first paint. It
// reports READY the same way as childWindow, so timeStart treats both alike.
int childReference(int argc, char** argv)
{
    QApplication app(argc, argv);
    quietDebugLines();
    QMainWindow window;
    window.resize(kWindowSize);
    // Created before show(), so that the first paint cannot pass unseen.
    Bench::PaintWatch watch(&window);
    window.show();
    if (!watch.wait())
        return 1;
    std::printf("READY\n");
    // Standard output is a pipe here and therefore buffered. Without the flush READY would reach
    // the parent only at exit, and the time to shut down would be counted as well.
    std::fflush(stdout);
    return 0;
}

// Builds the services, the instance list and the main window in the order they depend on each
// other, and prints how long each stage took. The clock readings are all taken from the start of
// the function, so each stage is the difference between two of them.
int childWindow(int argc, char** argv, const QString& instancesRoot)
{
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    quietDebugLines();
    const double appMs = clock.nsecsElapsed() / 1e6;
    QTemporaryDir data;
    BenchShellServices services(data.path());
    // Applied after the first reading, so the theme counts towards the printed list load time and
    // not the application's.
    Bench::applyDefaultTheme();
    GameInstanceFactory factory;
    // Installed before the list is loaded, so that it is in place when the instances are created.
    InstanceFactory::install(&factory);
    InstanceList instances(services.settings(), instancesRoot, nullptr);
    services.instances = &instances;
    instances.loadList();
    const double loadMs = clock.nsecsElapsed() / 1e6;
    // Selects an instance from the middle of the folders, for example inst500 of 1,000.
    services.set(QStringLiteral("SelectedInstance"), QStringLiteral("inst%1").arg(instances.count() / 2));
    int result = 0;
    {
        // The inner block destroys the window before the list is taken away from the services
        // below.
        MainWindow window;
        window.resize(kWindowSize);
        const double constructMs = clock.nsecsElapsed() / 1e6;
        // Watches the list's viewport and not the window, so the wait ends when the sidebar's rows
        // are painted and not just the frame around them.
        Bench::PaintWatch watch(window.homePage()->instanceView()->viewport());
        window.show();
        if (!watch.wait())
            result = 1;
        const double shownMs = clock.nsecsElapsed() / 1e6;
        std::printf("READY app %.1f ms, list load %.1f ms, window %.1f ms, show and paint %.1f ms\n", appMs, loadMs - appMs,
                    constructMs - loadMs, shownMs - constructMs);
        std::fflush(stdout);
    }
    services.instances = nullptr;
    // The factory is a local variable, so the installed pointer is cleared before it goes away.
    InstanceFactory::install(nullptr);
    return result;
}

// Milliseconds from starting the child to its READY line; the line's details land in detail.
double timeStart(const QStringList& arguments, QString* detail, QString* errors = nullptr)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Asking for the error output also turns on the construction marks, which are debug lines and
    // otherwise filtered out in the child.
    if (errors)
        env.insert(QStringLiteral("TARVEL_PERF"), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    process.start(QCoreApplication::applicationFilePath(), arguments);
    QByteArray out;
    double ms = -1;
    // The wait ends with false on a timeout or when the child exits, and the result then stays -1.
    // The output is collected across reads, since READY may arrive in pieces.
    while (process.waitForReadyRead(120000)) {
        out += process.readAllStandardOutput();
        if (out.contains("READY")) {
            ms = timer.nsecsElapsed() / 1e6;
            break;
        }
    }
    // The child's shutdown comes after the time was taken. What it printed in the meantime is
    // added afterwards, so detail holds the whole line.
    process.waitForFinished(120000);
    out += process.readAllStandardOutput();
    if (detail)
        *detail = QString::fromUtf8(out).trimmed();
    if (errors)
        *errors = QString::fromUtf8(process.readAllStandardError());
    return ms;
}

// Times the three kinds of child process and prints the medians, then starts one more child for
// the construction marks. Returns false as soon as one start gives no READY line.
bool measureStart(const QString& root1k, const QString& root10k)
{
    std::vector<double> reference, small, large;
    QString detailSmall, detailLarge;
    // Taking turns, so that all three see the same load; a first round warms the caches.
    for (int round = 0; round <= kRounds; ++round) {
        const double r = timeStart({QStringLiteral("--child"), QStringLiteral("reference")}, nullptr);
        const double s = timeStart({QStringLiteral("--child"), QStringLiteral("window"), root1k}, &detailSmall);
        const double l = timeStart({QStringLiteral("--child"), QStringLiteral("window"), root10k}, &detailLarge);
        if (r < 0 || s < 0 || l < 0) {
            std::printf("a start-up child failed: %s\n", qPrintable(r < 0 ? QStringLiteral("reference") : detailSmall + detailLarge));
            return false;
        }
        if (round == 0)
            continue;
        reference.push_back(r);
        small.push_back(s);
        large.push_back(l);
    }
    const double ref = Bench::median(reference);
    const double s = Bench::median(small);
    const double l = Bench::median(large);
    std::printf("Start to a shown window with a painted sidebar (median of %d processes)\n", kRounds);
    std::printf("  empty QMainWindow (reference)  %8.1f ms\n", ref);
    std::printf("  1,000 instances               %8.1f ms   ratio %.2fx %s\n", s, s / ref,
                s / ref <= 5 ? "(goal <= 5x met)" : "(goal <= 5x NOT met)");
    std::printf("    last run: %s\n", qPrintable(detailSmall));
    std::printf("  10,000 instances              %8.1f ms   ratio %.2fx\n", l, l / ref);
    std::printf("    last run: %s\n", qPrintable(detailLarge));
    // The second figure leaves out the fixed cost of any start. With a reference of 100 ms, 200 ms
    // for 1,000 and 1,100 ms for 10,000, the plain growth is 5.5x, while the part above the
    // reference grows 10x, which is linear.
    std::printf("  growth 1,000 -> 10,000: %.2fx (linear is 10x); above the reference: %.2fx\n", l / s, (l - ref) / (s - ref));
    QString perf;
    // A separate run that enters no median, because writing the marks takes time itself.
    timeStart({QStringLiteral("--child"), QStringLiteral("window"), root10k}, nullptr, &perf);
    std::printf("  construction marks at 10,000 (TARVEL_PERF):\n");
    for (const QString& line : perf.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Keeps only the main window's marks and cuts off whatever the log format puts in front of
        // "[perf]".
        if (line.contains(QStringLiteral("[perf] MainWindow")))
            std::printf("    %s\n", qPrintable(line.mid(line.indexOf(QStringLiteral("[perf]")))));
    }
    return true;
}

// ---- search, re-sort and switch menu, in this process ----

struct Times {
    // Milliseconds from the trigger of each step to the paint that follows it. measureWindow and
    // measureReference fill the same fields, so printRow can set them side by side.
    double search = 0;
    double clear = 0;
    double resort = 0;
    double menu = 0;
};

// The rounds after the first (which warms the caches), and their medians.
struct Rounds {
    std::vector<double> search, clear, resort, menu;

    void add(int round, const Times& times)
    {
        if (round == 0)
            return;
        search.push_back(times.search);
        clear.push_back(times.clear);
        resort.push_back(times.resort);
        menu.push_back(times.menu);
    }
    Times medians() const { return {Bench::median(search), Bench::median(clear), Bench::median(resort), Bench::median(menu)}; }
};

// Starts a clock when the timer fires, before its timeout reaches the sidebar; only paints
// after that count.
class TimerWatch : public QObject {
public:
    TimerWatch(QTimer* timer, QElapsedTimer* clock, Bench::PaintWatch* paint) : m_clock(clock), m_paint(paint)
    {
        // A QTimer gets its own timer event before it emits timeout(), so a filter on the timer
        // runs ahead of everything connected to that signal. The clock and the paint watch are
        // only borrowed and must outlive this object.
        timer->installEventFilter(this);
    }
    // Has to be called before the search text changes; otherwise the firing of the step before
    // would satisfy wait() at once.
    void reset() { m_fired = false; }
    // Waits in two stages: up to 30 seconds for the timer to fire, then for a paint after that. A
    // timer that never fires gives false instead of hanging.
    bool wait()
    {
        QElapsedTimer guard;
        guard.start();
        while (!m_fired && guard.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return m_fired && m_paint->wait();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Timer) {
            // Starting here leaves the search delay itself out of the time. Resetting the paint
            // watch discards earlier paints, which still showed the old list.
            m_clock->start();
            m_paint->reset();
            m_fired = true;
        }
        // Returning true would swallow the event, and the timer would never emit its timeout.
        return false;
    }

private:
    QElapsedTimer* m_clock;
    Bench::PaintWatch* m_paint;
    bool m_fired = false;
};

// Measures from popup() to the menu's first paint and returns -1 if none comes. popup() emits
// aboutToShow() before it shows the menu, so filling it on opening is included.
double openMenu(QMenu* menu)
{
    Bench::PaintWatch watch(menu);
    QElapsedTimer timer;
    timer.start();
    menu->popup(QPoint(10, 10));
    if (!watch.wait())
        return -1;
    const double ms = timer.nsecsElapsed() / 1e6;
    // Closed again after the time was taken, so the next round opens and fills it afresh and the
    // main list is not left behind an open menu.
    menu->hide();
    QCoreApplication::processEvents();
    return ms;
}

// Runs search, clearing, re-sort and menu in turn on one real main window. The nested blocks fix
// the order of destruction: first the window, then the services let go of the list, then the list
// itself, and the factory is uninstalled last.
bool measureWindow(const QString& root, Times* out)
{
    QTemporaryDir data;
    BenchShellServices services(data.path());
    GameInstanceFactory factory;
    InstanceFactory::install(&factory);
    bool ok = true;
    {
        InstanceList instances(services.settings(), root, nullptr);
        services.instances = &instances;
        instances.loadList();
        {
            MainWindow window;
            window.resize(kWindowSize);
            QListView* view = window.homePage()->instanceView();
            InstanceSidebar* sidebar = window.homePage()->sidebar();
            Bench::PaintWatch watch(view->viewport());
            window.show();
            // The first paint must be over before the rounds start, or it could be taken for the
            // answer to the first search.
            ok = watch.wait();

            QElapsedTimer clock;
            TimerWatch timerWatch(sidebar->searchTimer(), &clock, &watch);
            Rounds rounds;
            // The loop ends after the first round in which a step failed, and ok carries that to
            // the caller.
            for (int round = 0; ok && round <= kRounds; ++round) {
                timerWatch.reset();
                sidebar->searchField()->setText(kSearch);
                ok = timerWatch.wait();
                // Read directly after the wait, since the next firing of the timer starts the same
                // clock again.
                const double s = clock.nsecsElapsed() / 1e6;
                timerWatch.reset();
                sidebar->searchField()->clear();
                ok = ok && timerWatch.wait();
                const double c = clock.nsecsElapsed() / 1e6;

                // One instance from the middle of the list becomes the most recent launch.
                BaseInstance::Ptr moved = instances.at((round * 997 + instances.count() / 2) % instances.count());
                // Later than every time makeInstances wrote, the last of which is 1700000099000.
                // Adding the round makes each moved instance newer than the one before, and the
                // index moves on too: with 1,000 instances it is 500, then 497, then 494.
                moved->settings()->set(QStringLiteral("lastLaunchTime"), 1800000000000LL + round);
                // Reset and started only after the setting was stored, so the measured time is the
                // sidebar's reaction to the signal below.
                watch.reset();
                clock.start();
                Q_EMIT moved->propertiesChanged(moved.get());
                ok = ok && watch.wait();
                const double r = clock.nsecsElapsed() / 1e6;

                const double m = openMenu(window.homePage()->switchMenu());
                ok = ok && m >= 0;
                rounds.add(round, {s, c, r, m});
            }
            *out = rounds.medians();
        }
        services.instances = nullptr;
    }
    InstanceFactory::install(nullptr);
    return ok;
}

// Does the same four steps with plain Qt classes on the same names and window size, as the
// yardstick for the sidebar.
bool measureReference(int count, Times* out)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(instanceName(i, count));
    QStringListModel model(names);
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    // Together with sort(0) this keeps the proxy sorted when a name changes, so the setData()
    // below causes a re-sort without another call.
    proxy.setDynamicSortFilter(true);
    proxy.sort(0);
    QListView view;
    view.setUniformItemSizes(true);
    view.setModel(&proxy);
    view.resize(kWindowSize);
    Bench::PaintWatch watch(view.viewport());
    view.show();
    bool ok = watch.wait();

    QMenu menu;
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&menu, &names] {
        // Emptied on each opening; otherwise the names would pile up from round to round.
        menu.clear();
        for (const QString& name : std::as_const(names))
            menu.addAction(name);
    });

    Rounds rounds;
    QElapsedTimer clock;
    for (int round = 0; ok && round <= kRounds; ++round) {
        watch.reset();
        clock.start();
        // There is no search delay here, so the clock starts right at the filter call, which
        // corresponds to the moment the sidebar's timer fires.
        proxy.setFilterFixedString(kSearch);
        ok = watch.wait();
        const double s = clock.nsecsElapsed() / 1e6;
        watch.reset();
        clock.start();
        proxy.setFilterFixedString(QString());
        ok = ok && watch.wait();
        const double c = clock.nsecsElapsed() / 1e6;

        const QModelIndex moved = model.index((round * 997 + count / 2) % count);
        watch.reset();
        clock.start();
        // "Aardvark" sorts before "Instance", so the row jumps from the middle to the top and the
        // visible rows have to be painted again.
        model.setData(moved, QStringLiteral("Aardvark %1").arg(round));
        ok = ok && watch.wait();
        const double r = clock.nsecsElapsed() / 1e6;

        const double m = openMenu(&menu);
        ok = ok && m >= 0;
        rounds.add(round, {s, c, r, m});
    }
    *out = rounds.medians();
    return ok;
}

// A goal of 0 prints the ratio without a verdict, as for the switch menu, which is judged by its
// growth alone.
void printRow(const char* what, double ours, double reference, double goal)
{
    if (goal > 0)
        std::printf("  %-28s %9.2f ms  reference %9.2f ms  ratio %5.2fx %s\n", what, ours, reference, ours / reference,
                    ours / reference <= goal ? "(goal <= 3x met)" : "(goal <= 3x NOT met)");
    else
        std::printf("  %-28s %9.2f ms  reference %9.2f ms  ratio %5.2fx\n", what, ours, reference, ours / reference);
}

}  // namespace

int main(int argc, char** argv)
{
    // A platform set from outside is kept, so the program can also be run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Decided before main() creates its own QApplication, because each child function makes one
    // itself and a process may have only one.
    if (argc >= 3 && qstrcmp(argv[1], "--child") == 0) {
        if (qstrcmp(argv[2], "reference") == 0)
            return childReference(argc, argv);
        if (argc >= 4 && qstrcmp(argv[2], "window") == 0)
            return childWindow(argc, argv, QString::fromLocal8Bit(argv[3]));
        return 2;
    }

    QApplication app(argc, argv);
    // The filter is needed in this process too, as the sidebar measurements run here and not in a
    // child.
    quietDebugLines();
    QTemporaryDir dir;
    const QString root1k = dir.filePath(QStringLiteral("i1000"));
    const QString root10k = dir.filePath(QStringLiteral("i10000"));
    if (!dir.isValid() || !makeInstances(root1k, 1000) || !makeInstances(root10k, 10000)) {
        std::printf("could not write the instance folders\n");
        return 1;
    }
    // "--sidebar" skips the start-up part, for looking at the sidebar alone.
    const bool sidebarOnly = argc >= 2 && qstrcmp(argv[1], "--sidebar") == 0;
    if (!sidebarOnly && !measureStart(root1k, root10k))
        return 1;

    Times ours1k, ours10k, ref1k, ref10k;
    // Stops at the first measurement that fails, so the tables below are printed only from four
    // complete sets.
    if (!measureWindow(root1k, &ours1k) || !measureWindow(root10k, &ours10k) || !measureReference(1000, &ref1k) ||
        !measureReference(10000, &ref10k)) {
        std::printf("a window measurement failed\n");
        return 1;
    }
    std::printf("Sidebar at 10,000 instances (median of %d rounds; to the painted list)\n", kRounds);
    printRow("search timeout to filtered", ours10k.search, ref10k.search, 3);
    printRow("clearing the search", ours10k.clear, ref10k.clear, 3);
    printRow("re-sort after a launch", ours10k.resort, ref10k.resort, 3);
    printRow("switch menu opening", ours10k.menu, ref10k.menu, 0);
    std::printf("Sidebar at 1,000 instances\n");
    printRow("search timeout to filtered", ours1k.search, ref1k.search, 3);
    printRow("clearing the search", ours1k.clear, ref1k.clear, 3);
    printRow("re-sort after a launch", ours1k.resort, ref1k.resort, 3);
    printRow("switch menu opening", ours1k.menu, ref1k.menu, 0);
    // The sidebar's growth is printed next to the reference's, which shows whether a step above
    // 10x is due to the sidebar or happens with plain Qt views as well.
    std::printf("Growth 1,000 -> 10,000 (linear is 10x): search %.1fx, clear %.1fx, re-sort %.1fx, switch menu %.1fx\n",
                ours10k.search / ours1k.search, ours10k.clear / ours1k.clear, ours10k.resort / ours1k.resort, ours10k.menu / ours1k.menu);
    std::printf("  reference growth: search %.1fx, clear %.1fx, re-sort %.1fx, menu %.1fx\n", ref10k.search / ref1k.search,
                ref10k.clear / ref1k.clear, ref10k.resort / ref1k.resort, ref10k.menu / ref1k.menu);
    return 0;
}
