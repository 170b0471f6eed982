// Imports a theme pack of 2,000 files and 50 MiB from a zip through the appearance page's import
// (unpack into a staging folder, check, copy into the themes folder) and prints its time against
// `bsdtar -xf` plus `cp -r` of the same archive in this run, and the GUI thread's longest stall.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "../tests/ui/ShellTestServices.h"
#include "BenchTheme.h"
#include "DialogAnswers.h"
#include "ScopedCurrentFolder.h"
#include "TestArchive.h"
#include "pages/global/AppearanceWidget.h"
#include "pages/global/AppearanceWidgetForm.h"
#include "themes/ThemeManager.h"

#include "BenchSupport.h"

namespace {

// An odd count, so the median is the time of a real round.
constexpr int kRounds = 3;
// Counts theme.json too, which leaves 1,999 images of 26,200 bytes: 52,373,800 bytes, 55,000 below
// the limit. Raising either number can make the import refuse the pack.
constexpr int kFiles = 2000;
// Just under the import's limit of 52,428,800 bytes in all.
constexpr int kFileSize = 26200;

}  // namespace

int main(int argc, char** argv)
{
    // Has to be set before QApplication is built, which is when Qt picks its platform plugin; the
    // run then needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench::applyDefaultTheme();
    // Drops Qt's log messages, so that printing them costs no time during the import. The results
    // go through printf and are not affected.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    QTemporaryDir dir;
    QList<TestArchive::Entry> entries{TestArchive::file(QStringLiteral("theme.json"), R"({"name": "Bench", "widgets": "Fusion"})")};
    for (int i = 1; i < kFiles; ++i) {
        QByteArray data(kFileSize, '\0');
        // Each image gets a shifted byte pattern: image 1 starts with 7, 38, 69. The files of one
        // folder therefore differ, and the archive is the same on each run.
        for (int b = 0; b < kFileSize; ++b)
            data[b] = char((b * 31 + i * 7) & 0xff);
        entries.append(TestArchive::file(QStringLiteral("images/%1/image%2.png").arg(i % 40).arg(i), data));
    }
    const QString archive = dir.filePath(QStringLiteral("bench.zip"));
    if (!TestArchive::write(archive, QStringLiteral("zip"), entries)) {
        std::fprintf(stderr, "could not write the archive\n");
        return 1;
    }

    const QString data = dir.filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    ScopedCurrentFolder here(data);
    ShellTestServices services(data);
    ThemeManager themes;
    services.themes = &themes;
    AppearanceWidget widget(false);

    // The longest time between two ticks of a 1 ms timer is the longest the GUI thread was busy.
    QElapsedTimer sinceTick;
    // Never reset between rounds, so the figure printed at the end is the worst of all rounds.
    qint64 longestStall = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestStall = std::max(longestStall, sinceTick.nsecsElapsed());
        sinceTick.restart();
    });

    std::vector<double> importTimes, toolTimes;
    for (int round = 0; round < kRounds; ++round) {
        DialogAnswers answers;
        // The answers are queued before the click, because the click does not return until the
        // dialogs have been dealt with: the archive, then the pack's name, then OK.
        answers.queueFiles({archive});
        answers.queue([round](QDialog* dialog) {
            // A name of its own for each round, so no round imports over the pack of an earlier
            // one.
            if (auto* input = qobject_cast<QInputDialog*>(dialog))
                input->setTextValue(QStringLiteral("bench-%1").arg(round));
            return int(QDialog::Accepted);
        });
        answers.queueButton(QMessageBox::Ok);
        // Restarted each round, so the time spent in bsdtar and cp between imports is not taken
        // for a stall.
        sinceTick.start();
        ticker.start(1);
        QElapsedTimer timer;
        timer.start();
        widget.form()->importPackButton->click();
        importTimes.push_back(timer.nsecsElapsed() / 1e9);
        ticker.stop();
        // The click reports no result, so the installed theme.json is the proof that the time
        // belongs to a completed import. If it is absent, the dialogs seen are printed to show the
        // reason.
        if (!QFileInfo::exists(QDir(data).filePath(QStringLiteral("themes/bench-%1/theme.json").arg(round)))) {
            std::fprintf(stderr, "the import did not install the pack\n");
            for (const auto& seen : answers.seen())
                std::fprintf(stderr, "  %s: %s\n", qPrintable(seen.title), qPrintable(seen.text));
            return 1;
        }

        const QString staging = dir.filePath(QStringLiteral("tool-%1").arg(round));
        QDir().mkpath(staging);
        timer.restart();
        // bsdtar gets no target option and unpacks into its working folder, hence staging as the
        // last argument. The copied folder does not exist yet, so cp creates it as the copy
        // itself.
        if (!Bench::run(QStringLiteral("bsdtar"), {QStringLiteral("-xf"), archive}, staging) ||
            !Bench::run(QStringLiteral("cp"), {QStringLiteral("-r"), staging, dir.filePath(QStringLiteral("copied-%1").arg(round))}, dir.path())) {
            std::fprintf(stderr, "bsdtar or cp failed\n");
            return 1;
        }
        toolTimes.push_back(timer.nsecsElapsed() / 1e9);
    }
    const double importTime = Bench::median(importTimes);
    const double toolTime = Bench::median(toolTimes);
    // The size is cut to whole MiB: 2,000 times 26,200 is 52,400,000 bytes, which prints as 49.
    std::printf("bench_packimport: %d files, %d MiB: import %.0f ms, bsdtar -xf + cp -r %.0f ms (median of %d)\n", kFiles,
                int(qint64(kFiles) * kFileSize / (1024 * 1024)), importTime * 1e3, toolTime * 1e3, kRounds);
    std::printf("bench_packimport: import / tools = %.2f (goal <= 2)\n", importTime / toolTime);
    std::printf("bench_packimport: longest GUI thread stall %.0f ms\n", longestStall / 1e6);
    return 0;
}
