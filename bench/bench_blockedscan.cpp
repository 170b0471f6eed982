// The blocked-files dialog looking through a Downloads folder of 1,000 and 10,000 files for 200
// records, 30 of which are there: the time from opening until the listing names all 30, against
// a plain QDir listing of the folder plus sha1sum of the 30 files in the same run (goal <= 2x),
// and the growth from 1,000 to 10,000 files (10 is linear).
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchTheme.h"
#include "TestServices.h"
#include "dialogs/BlockedModsDialog.h"
#include "modplatform/BlockedMod.h"

#include "BenchSupport.h"

namespace {

constexpr int kRecords = 200;
// Must not exceed kRecords or the smallest folder size: timeDialog waits for exactly this many
// matches and ends the program if they do not come.
constexpr int kPresent = 30;
constexpr int kRounds = 3;

// The content is unique for each index: 7 gives 9 + 60 = 69 bytes, 1234 gives 9 + 240 = 249, and
// equal lengths imply different digits.
QByteArray contentOf(int i)
{
    return QByteArray("mod file ") + QByteArray::number(i).repeated(60);
}

QString sha1(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex());
}

// Returns false at the first file that cannot be opened or takes fewer bytes than given, leaving
// the files written so far.
bool fill(const QString& folder, int files)
{
    QDir().mkpath(folder);
    for (int i = 0; i < files; ++i) {
        // The first kPresent files are the records' files; the rest are other downloads.
        const QString name = i < kPresent ? QStringLiteral("blocked-%1.jar").arg(i) : QStringLiteral("download-%1.bin").arg(i);
        QFile file(folder + QLatin1Char('/') + name);
        const QByteArray data = contentOf(i);
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
            return false;
    }
    return true;
}

QList<BlockedMod> records()
{
    QList<BlockedMod> mods;
    for (int i = 0; i < kRecords; ++i) {
        BlockedMod mod;
        mod.name = QStringLiteral("blocked-%1.jar").arg(i);
        mod.websiteUrl = QStringLiteral("https://www.curseforge.com/minecraft/mc-mods/m%1/download/%1").arg(i);
        // Computed from the generator, not from a file, so absent records have a digest too. The
        // files download-30.bin to download-199.bin hold the bytes of records 30 to 199, so the
        // count stays at kPresent only while the dialog goes by name as well as digest.
        mod.hash = sha1(contentOf(i));
        mod.targetFolder = QStringLiteral("mods");
        mods.append(mod);
    }
    return mods;
}

// Creates the dialog without showing it and handles events by hand until the result is there, so
// the time includes construction, scan and listing.
double timeDialog()
{
    // Built before the clock starts, which keeps hashing the 200 records out of the time. The loop
    // below reads the matches from this same list, so it has to outlive the dialog.
    QList<BlockedMod> mods = records();
    QElapsedTimer timer;
    timer.start();
    BlockedModsDialog dialog(nullptr, QStringLiteral("Blocked mods"), QStringLiteral("Download these"), mods);
    auto* listing = dialog.findChild<QTextBrowser*>(QStringLiteral("textBrowserModsListing"));
    for (;;) {
        const int found = int(std::count_if(mods.cbegin(), mods.cend(), [](const BlockedMod& mod) { return mod.matched; }));
        // The flags alone are not enough, as the text can lag behind them; the run ends once both
        // show 30. If no text browser has the expected name, listing is null and the time limit
        // ends the wait.
        if (found == kPresent && listing && listing->toPlainText().count(QStringLiteral("Found at")) == kPresent)
            break;
        if (timer.elapsed() > 120000) {
            std::fprintf(stderr, "the dialog found %d of %d files\n", found, kPresent);
            std::exit(1);
        }
        // Handles pending events for at most about 5 ms, then returns to the check, so the finish
        // is noticed soon after it happens.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return timer.nsecsElapsed() / 1e9;
}

double timeReference(const QString& folder)
{
    QElapsedTimer timer;
    timer.start();
    const QStringList names = QDir(folder).entryList(QDir::Files);
    QStringList present;
    for (const QString& name : names) {
        // fill gives this prefix to the first kPresent files only, so sha1sum reads 30 files at
        // either size and just the listing grows.
        if (name.startsWith(QStringLiteral("blocked-")))
            present.append(folder + QLatin1Char('/') + name);
    }
    QProcess sha1sum;
    sha1sum.start(QStringLiteral("sha1sum"), present);
    sha1sum.waitForFinished(60000);
    return timer.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv)
{
    // Has to come before the QApplication, which picks its platform plugin on construction;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench::applyDefaultTheme();
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QTemporaryDir dir;
    TestServices services(dir.path());
    services.set(QStringLiteral("MoveModsFromDownloadsDir"), false);
    services.set(QStringLiteral("DownloadsDirWatchRecursive"), false);
    services.set(QStringLiteral("CentralModsDir"), dir.filePath(QStringLiteral("central")));

    const int sizes[2] = {1000, 10000};
    double dialogTimes[2];
    double referenceTimes[2];
    for (int s = 0; s < 2; ++s) {
        const QString folder = dir.filePath(QStringLiteral("Downloads%1").arg(sizes[s]));
        if (!fill(folder, sizes[s])) {
            std::fprintf(stderr, "could not write the downloads\n");
            return 1;
        }
        // Set before the first timeDialog of this size. The folder is filled once and then scanned
        // four times, one warm-up and three timed runs, so a scan must leave the files in place.
        services.set(QStringLiteral("DownloadsDir"), folder);
        std::vector<double> dialog;
        std::vector<double> reference;
        timeDialog();  // warm up
        for (int round = 0; round < kRounds; ++round) {
            dialog.push_back(timeDialog());
            reference.push_back(timeReference(folder));
        }
        dialogTimes[s] = Bench::median(dialog);
        referenceTimes[s] = Bench::median(reference);
        std::printf("bench_blockedscan: %d files: dialog %.1f ms, listing + sha1sum %.1f ms, ratio %.2f (goal <= 2)\n", sizes[s],
                    dialogTimes[s] * 1e3, referenceTimes[s] * 1e3, dialogTimes[s] / referenceTimes[s]);
    }
    // For example, 20 ms and 150 ms print 7.50. Work that is the same at both sizes, such as the
    // 200 records, pulls the figure below 10.
    std::printf("bench_blockedscan: 10000/1000 files = %.2f (10.00 is linear)\n", dialogTimes[1] / dialogTimes[0]);
    return 0;
}
