// The shell's two hot paths, each against a reference measured in the same run:
// - a ConcurrentTask of trivial steps under ProgressDialog::execWithTask against the same task
//   run without a dialog (goal: at most 2x), at 1,000 and 10,000 steps (linear);
// - sorting instances in InstanceProxyModel against std::sort of the names with the same
//   QCollator (goal: at most 3x), at 1,000 and 10,000 instances (n log n).
#include <QApplication>
#include <QCollator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStandardItemModel>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "BenchTheme.h"
#include "ConcurrentTask.h"
#include "InstanceList.h"
#include "dialogs/ProgressDialog.h"
#include "instanceview/InstanceProxyModel.h"

namespace {

// Times pairs of equivalent runs and prints their ratios; a missed goal changes only the printed
// number, not the exit code. Each timing function builds its own fixture before starting the clock
// and returns seconds, so construction stays out of the figures. main passes these functions to
// best, which keeps the fastest round, and then measures the small and large sizes again for the
// growth lines.
class TrivialStep : public Task {
protected:
    void executeTask() override { emitSucceeded(); }
};

Task::Ptr makeSteps(int steps)
{
    auto task = makeShared<ConcurrentTask>(QStringLiteral("steps"), 10);
    for (int i = 0; i < steps; ++i)
        task->addTask(makeShared<TrivialStep>());
    return task;
}

double runPlain(int steps)
{
    auto task = makeSteps(steps);
    QEventLoop loop;
    QObject::connect(task.get(), &Task::finished, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    // The start is queued so that it happens inside loop.exec(). Started directly, steps that
    // succeed at once could emit finished before the loop runs; that quit would be lost and exec()
    // would never return.
    QMetaObject::invokeMethod(task.get(), &Task::start, Qt::QueuedConnection);
    loop.exec();
    return timer.nsecsElapsed() / 1e9;
}

double runDialog(int steps)
{
    auto task = makeSteps(steps);
    ProgressDialog dialog;
    QElapsedTimer timer;
    timer.start();
    // The dialog gets a raw pointer, so the local shared pointer must keep the task alive until
    // this call returns. A result of 1 is QDialog::Accepted; anything else ends the program, as
    // its time would mean nothing.
    if (dialog.execWithTask(task.get()) != 1) {
        std::fprintf(stderr, "the task under the dialog failed\n");
        std::exit(1);
    }
    return timer.nsecsElapsed() / 1e9;
}

void fillInstances(QStandardItemModel& model, int count)
{
    for (int i = 0; i < count; ++i) {
        // 7919 shares no factor with 1,000 or 10,000, so the names are a shuffled set without
        // duplicates: with 1,000 rows, rows 0, 1 and 2 get 0, 919 and 838. sortReference must use
        // the same formula to sort the same names.
        auto* item = new QStandardItem(QStringLiteral("Instance %1").arg((i * 7919) % count));
        item->setData(QStringLiteral("Group %1").arg(i % 5), InstanceList::InstanceGroupRole);
        model.appendRow(item);
    }
}

double sortProxy(int count)
{
    QStandardItemModel model;
    fillInstances(model, count);
    InstanceProxyModel proxy;
    proxy.setSourceModel(&model);
    QElapsedTimer timer;
    timer.start();
    proxy.sort(0, Qt::AscendingOrder);
    return timer.nsecsElapsed() / 1e9;
}

double sortReference(int count)
{
    std::vector<QString> names;
    for (int i = 0; i < count; ++i)
        names.push_back(QStringLiteral("Instance %1").arg((i * 7919) % count));
    QCollator collator;
    // Numeric mode puts "Instance 2" before "Instance 10".
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QElapsedTimer timer;
    timer.start();
    std::sort(names.begin(), names.end(), [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return timer.nsecsElapsed() / 1e9;
}

template <typename F>
double best(F run, int arg)
{
    // Starts above any realistic time, so the first round replaces it. The minimum is kept because
    // outside load only makes a round slower.
    double fastest = 1e9;
    for (int round = 0; round < 3; ++round)
        fastest = std::min(fastest, run(arg));
    return fastest;
}

}  // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this must come first. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench::applyDefaultTheme();

    for (int steps : {1000, 10000}) {
        const double plain = best(runPlain, steps);
        const double dialog = best(runDialog, steps);
        std::printf("execWithTask, %d steps: %.3f s with the dialog, %.3f s without: ratio %.2f (goal <= 2)\n", steps, dialog, plain,
                    dialog / plain);
    }
    const double dialogSmall = best(runDialog, 1000);
    const double dialogLarge = best(runDialog, 10000);
    std::printf("execWithTask growth 1,000 -> 10,000 steps: %.1fx (linear is 10x)\n", dialogLarge / dialogSmall);

    for (int count : {1000, 10000}) {
        const double proxy = best(sortProxy, count);
        const double reference = best(sortReference, count);
        std::printf("InstanceProxyModel sort, %d instances: %.4f s against %.4f s: ratio %.2f (goal <= 3)\n", count, proxy, reference,
                    proxy / reference);
    }
    const double small = best(sortProxy, 1000);
    const double large = best(sortProxy, 10000);
    // 10 times the rows and 4/3 the logarithm give about 13.3.
    const double nlogn = (10000 * std::log(10000.0)) / (1000 * std::log(1000.0));
    std::printf("InstanceProxyModel growth 1,000 -> 10,000: %.1fx (n log n is %.1fx)\n", large / small, nlogn);
    return 0;
}
