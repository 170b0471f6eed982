// The instance zip export and its file tree, each against a reference measured in the same run:
// - exporting 10,000 small files and one 200 MiB file with a 1,000-line ".packignore" through the
//   export dialog (collect, filter, archive) against `bsdtar -a -cf out.zip` on the same files
//   (goal: within 1.3x), the GUI thread's collecting time, and the growth from 1,000 to 10,000
//   small files (10 is linear);
// - checking one file again in a blocked folder of 500 and 5,000 loaded entries, to the painted
//   tree (linear growth).
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemModel>
#include <QLoggingCategory>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "../tests/ui/ShellTestServices.h"
#include "BenchTheme.h"
#include "DialogAnswers.h"
#include "InstanceList.h"
#include "TestInstanceKind.h"
#include "archive/ZVTZip.h"
#include "dialogs/ExportInstanceDialog.h"
#include "dialogs/FileIgnoreProxy.h"

#include "BenchSupport.h"
#include "PaintWatch.h"

namespace {

// The program writes five instances into a temporary folder, loads them through one InstanceList
// and drives a real ExportInstanceDialog on each. For three of them measureExport clicks the
// dialog's OK button with a prepared answer for the file chooser, then gives bsdtar the list of
// files that the dialog's own filter let through. For the other two measureRecheck opens a large
// folder in the dialog's tree and times a single check mark up to the next paint. The instances
// must be on disk before the list loads, and a failure in any step ends the run with status 1
// instead of printing a ratio from partial data.
constexpr int kRounds = 3;

// An instance folder with `small` files of 0.5 to 4 KiB in folders of 100, optionally one large
// file, and a ".packignore" of 1,000 lines: 900 paths that are not there (old worlds and
// configs) and every 100th small file.
bool makeInstance(const QString& root, const QString& name, int small, qint64 large)
{
    if (!writeTestInstance(root, "InstanceType=OneSix\nname=" + name.toUtf8() + "\n"))
        return false;
    // File i lies in folder i / 100, so the folder is made just once, when i reaches a multiple of
    // 100. Sizes run from 512 to 4,095 bytes: file 100 gets 512 + 3700 % 3584 = 628. The index is
    // also passed to pseudoText, so that the contents can be told apart by file.
    for (int i = 0; i < small; ++i) {
        const QString folder = QStringLiteral("%1/minecraft/config/d%2").arg(root).arg(i / 100);
        if (i % 100 == 0 && !QDir().mkpath(folder))
            return false;
        if (!Bench::writeFile(QStringLiteral("%1/f%2.txt").arg(folder).arg(i), Bench::pseudoText(512 + (i * 37) % 3584, i)))
            return false;
    }
    if (large > 0 && (!QDir().mkpath(root + QStringLiteral("/minecraft/mods")) ||
                      !Bench::writeFile(root + QStringLiteral("/minecraft/mods/big.jar"), Bench::pseudoText(large, 42))))
        return false;
    QStringList ignore;
    for (int i = 0; i < 900; ++i)
        ignore.append(QStringLiteral("minecraft/saves/Old World %1/region/r.%1.0.mca").arg(i));
    // This always names 100 existing files, spread evenly: the step is small / 100, so 1,000 files
    // give f1, f11, f21 and 10,000 give f1, f101, f201. The folder number must follow the same
    // file / 100 rule as the loop that wrote the files, or the lines would match nothing.
    for (int i = 0; i < 100; ++i) {
        const int file = i * small / 100 + 1;
        ignore.append(QStringLiteral("minecraft/config/d%1/f%2.txt").arg(file / 100).arg(file));
    }
    return Bench::writeFile(root + QStringLiteral("/.packignore"), ignore.join(QLatin1Char('\n')).toUtf8());
}

// The names in the list are relative to root, so bsdtar has to run with root as its working
// directory. The zip format comes from the suffix of output, through -a. There is no time limit on
// the wait, and a bsdtar that cannot be started, crashes or exits with another code than 0 all
// give false.
bool runBsdtar(const QString& root, const QString& list, const QString& output)
{
    QProcess process;
    process.setWorkingDirectory(root);
    process.start(QStringLiteral("bsdtar"), {QStringLiteral("-a"), QStringLiteral("-cf"), output, QStringLiteral("-T"), list});
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Times are medians in milliseconds over the counted rounds; sizes in bytes and the file count
// come from the last round. ours starts at the file chooser's answer, while clicked starts at the
// click on OK and so includes the chooser.
struct ExportTimes {
    double ours = 0;
    double clicked = 0;
    double collect = 0;
    double bsdtar = 0;
    qint64 oursSize = 0;
    qint64 bsdtarSize = 0;
    int files = 0;
};

// Fills out completely only when it returns true; after a failure it may hold the sizes of an
// earlier round and no times.
bool measureExport(InstanceList& instances, const QString& id, const QString& scratch, ExportTimes* out)
{
    BaseInstance::Ptr instance = instances.getInstanceById(id);
    if (!instance)
        return false;
    const QString root = instance->instanceRoot();
    std::vector<double> ours, clicked, collect, bsdtar;
    // The bound is inclusive: four rounds run, round 0 is dropped below, and three remain for the
    // medians.
    for (int round = 0; round <= kRounds; ++round) {
        const QString output = QDir(scratch).filePath(QStringLiteral("ours-%1.zip").arg(id));
        const QString reference = QDir(scratch).filePath(QStringLiteral("bsdtar-%1.zip").arg(id));
        // With the old archive gone, the check for an existing file after the click proves that
        // this round wrote it.
        QFile::remove(output);
        QFile::remove(reference);

        ExportInstanceDialog dialog(instance.get());
        dialog.show();
        // The same collection the dialog makes on its thread, timed alone.
        QElapsedTimer timer;
        timer.start();
        QFileInfoList files;
        // The collected list has a second use: it becomes bsdtar's input further down, so both
        // tools archive the same selection.
        if (!ZVTZip::collectFileListRecursively(root, QString(), files,
                                                [&dialog](const QFileInfo& file) { return dialog.proxyModel()->filterFile(file); }))
            return false;
        const double c = timer.nsecsElapsed() / 1e6;

        // Timed from the answer of the file chooser: what follows is the collecting, filtering
        // and archiving; the chooser is the user's time.
        DialogAnswers answers;
        QElapsedTimer afterChooser;
        // The answer must be queued before the click, because the chooser opens inside it and
        // nothing else would answer it. The clock starts after the answer is given. Both captured
        // variables are locals of this round and outlive the click.
        answers.queue([&output, &afterChooser](QDialog* chooser) {
            const int result = DialogAnswers::chooseFiles({output})(chooser);
            afterChooser.start();
            return result;
        });
        timer.start();
        // The clocks are read as soon as click() returns, so the measurement relies on the dialog
        // having finished the export by then; the check of its result below confirms it.
        dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
        const double o = afterChooser.nsecsElapsed() / 1e6;
        const double withChooser = timer.nsecsElapsed() / 1e6;
        if (dialog.result() != QDialog::Accepted || !QFileInfo::exists(output)) {
            std::printf("the export of %s failed\n", qPrintable(id));
            return false;
        }

        QStringList relative;
        for (const QFileInfo& file : std::as_const(files))
            relative.append(QDir(root).relativeFilePath(file.absoluteFilePath()));
        // The list is written before the timer restarts, so preparing it does not count against
        // bsdtar.
        const QString list = QDir(scratch).filePath(QStringLiteral("list-%1.txt").arg(id));
        if (!Bench::writeFile(list, relative.join(QLatin1Char('\n')).toUtf8()))
            return false;
        timer.start();
        if (!runBsdtar(root, list, reference)) {
            std::printf("bsdtar failed on %s\n", qPrintable(id));
            return false;
        }
        const double b = timer.nsecsElapsed() / 1e6;
        out->files = int(files.size());
        out->oursSize = QFileInfo(output).size();
        out->bsdtarSize = QFileInfo(reference).size();
        QFile::remove(output);
        QFile::remove(reference);
        // The first round warms the page cache for both.
        if (round == 0)
            continue;
        ours.push_back(o);
        clicked.push_back(withChooser);
        collect.push_back(c);
        bsdtar.push_back(b);
    }
    out->ours = Bench::median(ours);
    out->clicked = Bench::median(clicked);
    out->collect = Bench::median(collect);
    out->bsdtar = Bench::median(bsdtar);
    return true;
}

// Waits for the file-system model to list a folder.
bool loadFolder(QFileSystemModel* model, const QString& path)
{
    // Each turn looks the index up again and processes events, since the model lists folders in
    // the background and delivers the rows through the event loop. An empty folder cannot be told
    // from one that is not listed yet, so it ends in false after 60 seconds.
    QElapsedTimer guard;
    guard.start();
    QModelIndex index = model->index(path);
    while (guard.elapsed() < 60000) {
        index = model->index(path);
        if (index.isValid()) {
            if (model->canFetchMore(index))
                model->fetchMore(index);
            if (model->rowCount(index) > 0 && !model->canFetchMore(index))
                return true;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return false;
}

// Milliseconds from checking one file of a blocked folder to the painted tree; -1 on failure.
double measureRecheck(InstanceList& instances, const QString& id, int entries)
{
    BaseInstance::Ptr instance = instances.getInstanceById(id);
    if (!instance)
        return -1;
    const QString root = instance->instanceRoot();
    const QString folder = QDir(root).filePath(QStringLiteral("minecraft/blocked"));
    ExportInstanceDialog dialog(instance.get());
    dialog.show();
    FileIgnoreProxy* proxy = dialog.proxyModel();
    auto* files = qobject_cast<QFileSystemModel*>(proxy->sourceModel());
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    // The parent goes first, then the folder inside it. A true result only means that some rows
    // have arrived, which is why the loop below waits for the full count.
    if (!loadFolder(files, QDir(root).filePath(QStringLiteral("minecraft"))) || !loadFolder(files, folder))
        return -1;
    // Every entry listed, then shown open in the tree.
    QElapsedTimer guard;
    guard.start();
    while (files->rowCount(files->index(folder)) < entries && guard.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (files->rowCount(files->index(folder)) < entries)
        return -1;
    // Proxy rows move as the tree sorts what it loads, so each is looked up when it is used.
    const auto row = [proxy, files](const QString& path) { return proxy->mapFromSource(files->index(path)); };
    // Opened from the outside in: the blocked folder's row is only visible once its parent is
    // expanded.
    tree->expand(row(QDir(root).filePath(QStringLiteral("minecraft"))));
    tree->expand(row(folder));
    Bench::PaintWatch watch(tree->viewport());
    std::vector<double> times;
    // Six rounds run and the first is not counted, which leaves the kRounds + 2 = 5 that the
    // printed line names.
    for (int round = 0; round <= kRounds + 2; ++round) {
        // Unchecking the folder undoes the previous round's check mark, so every round starts from
        // a blocked folder. Processing events here keeps the work this causes out of the time
        // measured below.
        proxy->setData(row(folder), Qt::Unchecked, Qt::CheckStateRole);
        QCoreApplication::processEvents();
        // A different file each round: 0, 37, 74 and so on up to 185, which stays below 500, so
        // none comes up twice.
        const QModelIndex file = row(QStringLiteral("%1/e%2.txt").arg(folder).arg((round * 37) % entries));
        if (!file.isValid())
            return -1;
        // Reset right before the change, so that a paint from the unchecking cannot end the wait
        // early.
        watch.reset();
        QElapsedTimer timer;
        timer.start();
        proxy->setData(file, Qt::Checked, Qt::CheckStateRole);
        if (!watch.wait())
            return -1;
        if (round > 0)
            times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return Bench::median(times);
}

}  // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform while QApplication is constructed, so this has to come first. A
    // platform already set in the environment is kept, for instance to measure on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench::applyDefaultTheme();
    // As in the program, where debug lines go to the log file and not through a terminal.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    ShellTestServices services(dir.path());
    TestInstanceFactory factory;
    const QString instancesRoot = dir.filePath(QStringLiteral("instances"));
    const QString scratch = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(scratch);
    bool made = makeInstance(instancesRoot + QStringLiteral("/big"), QStringLiteral("Big"), 10000, 200LL * 1024 * 1024) &&
                makeInstance(instancesRoot + QStringLiteral("/small1k"), QStringLiteral("Small 1k"), 1000, 0) &&
                makeInstance(instancesRoot + QStringLiteral("/small10k"), QStringLiteral("Small 10k"), 10000, 0);
    // made carries any earlier failure along: once it is false, nothing more is written and the
    // one check below reports it.
    for (const auto& [id, entries] : {std::pair{QStringLiteral("blocked500"), 500}, std::pair{QStringLiteral("blocked5000"), 5000}}) {
        made = made && writeTestInstance(instancesRoot + QLatin1Char('/') + id, "InstanceType=OneSix\nname=" + id.toUtf8() + "\n");
        const QString folder = QStringLiteral("%1/%2/minecraft/blocked").arg(instancesRoot, id);
        made = made && QDir().mkpath(folder);
        for (int i = 0; made && i < entries; ++i)
            made = Bench::writeFile(QStringLiteral("%1/e%2.txt").arg(folder).arg(i), "x");
    }
    if (!made) {
        std::printf("could not write the instances\n");
        return 1;
    }
    // Created after the folders are written, because loadList has to find them on disk.
    InstanceList instances(services.settings(), instancesRoot, nullptr);
    services.instances = &instances;
    instances.loadList();

    // Unbuffered, so that each line shows up at once during a long run, even when the output goes
    // to a pipe.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    ExportTimes big, small1k, small10k;
    if (!measureExport(instances, QStringLiteral("big"), scratch, &big) ||
        !measureExport(instances, QStringLiteral("small1k"), scratch, &small1k) ||
        !measureExport(instances, QStringLiteral("small10k"), scratch, &small10k))
        return 1;
    std::printf("Zip export through the export dialog against bsdtar -a -cf on the same files (median of %d)\n", kRounds);
    const auto row = [](const char* what, const ExportTimes& t) {
        // Our time is on top, so lower is better: 1,200 ms against 1,000 ms gives 1.20x and meets
        // the goal.
        std::printf("  %-34s ours %8.1f ms  bsdtar %8.1f ms  ratio %.2fx %s\n", what, t.ours, t.bsdtar, t.ours / t.bsdtar,
                    t.ours / t.bsdtar <= 1.3 ? "(goal <= 1.3x met)" : "(goal <= 1.3x NOT met)");
        std::printf("  %-34s %d files, GUI thread collecting %.1f ms; from the OK click, file chooser included, %.1f ms\n", "", t.files,
                    t.collect, t.clicked);
        std::printf("  %-34s zip %.1f MiB (bsdtar %.1f MiB)\n", "", t.oursSize / 1048576.0, t.bsdtarSize / 1048576.0);
    };
    row("10,000 files + 200 MiB, .packignore", big);
    row("1,000 small files", small1k);
    row("10,000 small files", small10k);
    // The file count grows tenfold, so 50 ms growing to 500 ms prints 10.0x; clearly more means a
    // cost per file that rises with their number.
    std::printf("  growth 1,000 -> 10,000 small files: export %.1fx, collecting %.1fx, bsdtar %.1fx (linear is 10x)\n",
                small10k.ours / small1k.ours, small10k.collect / small1k.collect, small10k.bsdtar / small1k.bsdtar);

    const double recheck500 = measureRecheck(instances, QStringLiteral("blocked500"), 500);
    const double recheck5000 = measureRecheck(instances, QStringLiteral("blocked5000"), 5000);
    // A median of real times is never negative, so -1 can stand for failure.
    if (recheck500 < 0 || recheck5000 < 0) {
        std::printf("the blocked folder measurement failed\n");
        return 1;
    }
    std::printf("Checking one file again in a blocked folder, to the painted tree (median of %d)\n", kRounds + 2);
    std::printf("  500 entries %.2f ms, 5,000 entries %.2f ms: growth %.1fx (linear is 10x)\n", recheck500, recheck5000,
                recheck5000 / recheck500);
    // instances is declared after services and destroyed before it, so the pointer is cleared
    // while the list still exists.
    services.instances = nullptr;
    return 0;
}
