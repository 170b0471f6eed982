// A log file of 100,000 lines opened on a shown log file page, plain and gzipped, until the view
// shows every line, against reading the plain file and handing its text to a shown
// QPlainTextEdit's setPlainText in the same run (goal: at most 3x); and 100,000 against 10,000
// lines (goal: at most 13x). Medians of a few rounds.
#include <zlib.h>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchTheme.h"
#include "GameInstanceFolder.h"
#include "ShellTestServices.h"
#include "pages/instance/OtherLogsPage.h"
#include "settings/SettingsObject.h"
#include "widgets/LogView.h"

#include "BenchSupport.h"

namespace {

// Five results go into each median, so a single slow run does not decide the figure.
constexpr int kRounds = 5;

// Gives the page colours for some message levels, so that showing the log includes the work of
// formatting coloured lines. Levels without an entry here, such as Info, get no colour of their
// own.
class ColouredServices : public ShellTestServices {
public:
    explicit ColouredServices(const QString& folder) : ShellTestServices(folder)
    {
        m_colors.foreground[MessageLevel::Debug] = QColor(Qt::gray);
        m_colors.foreground[MessageLevel::Warning] = QColor(Qt::darkYellow);
        m_colors.foreground[MessageLevel::Error] = QColor(Qt::red);
        m_colors.background[MessageLevel::Fatal] = QColor(Qt::black);
    }
    LogColors logColors() const override { return m_colors; }

private:
    LogColors m_colors;
};

// A game log as log4j writes it: mostly info, some warnings, errors, debug and stack traces.
QByteArray logText(int lines)
{
    static const char* words[] = {"INFO", "INFO", "INFO", "WARN", "INFO", "DEBUG", "INFO", "ERROR", "INFO", "INFO"};
    QByteArray text;
    // The longest line made below is 85 bytes, a stack trace line with a four-digit number, so 100
    // bytes a line hold the whole text without growing the array on the way.
    text.reserve(lines * 100);
    for (int i = 0; i < lines; ++i) {
        // Every fiftieth line is a stack trace line: i = 49, 99, 149 and so on, 2,000 of them in
        // 100,000. Their last digit is always 9, an INFO place in the table, so the warnings,
        // errors and debug lines keep their share.
        if (i % 50 == 49) {
            text +=
                "\tat net.minecraft.client.renderer.LevelRenderer.renderLevel(LevelRenderer.java:" + QByteArray::number(i % 2000) + ")\n";
            continue;
        }
        // For i = 3725 this gives "[12:02:05] [Render thread/DEBUG]: Loaded model
        // minecraft:block/stone_3725 (39 ms)": 3725 / 60 is 62, which wraps to minute 2, and 3725
        // % 97 is 39.
        text += QStringLiteral("[12:%1:%2] [Render thread/%3]: Loaded model minecraft:block/stone_%4 (%5 ms)\n")
                    .arg((i / 60) % 60, 2, 10, QLatin1Char('0'))
                    .arg(i % 60, 2, 10, QLatin1Char('0'))
                    .arg(QLatin1String(words[i % 10]))
                    .arg(i)
                    .arg(i % 97)
                    .toUtf8();
    }
    return text;
}

// Compresses everything in one deflate call, with the whole input and an output buffer of the
// worst-case size set up beforehand.
QByteArray gzip(const QByteArray& data)
{
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
    // wrapper, as a .gz file needs.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The bound is asked for after deflateInit2, so it takes the chosen settings and the gzip
    // wrapper into account. With that much room a single Z_FINISH call can complete the stream.
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    // Cuts off the unused zero bytes, which would otherwise follow the gzip data in the file. The
    // length is read while the stream is still open.
    out.resize(int(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// Creates the parent folders first, as the logs folder need not exist yet. A short write counts as
// a failure, like a file that cannot be opened.
bool write(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Reloads the shown file on the page; it is read, parsed and written to the view at once.
double timePage(OtherLogsPage& page, int lines)
{
    // The button and the view are found by their object names, so renaming them in the page breaks
    // this lookup.
    auto* reload = page.findChild<QPushButton*>(QStringLiteral("btnReload"));
    auto* view = page.findChild<LogView*>(QStringLiteral("text"));
    // Work still queued from choosing the file in the box is finished here, before the clock
    // starts.
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    // click() runs the connected slots before it returns; the processEvents() after it then
    // delivers the pending paints, so both are part of the time.
    reload->click();
    QCoreApplication::processEvents();
    const double seconds = timer.nsecsElapsed() / 1e9;
    // The text ends with a line break, which leaves one empty block at the end: 10,000 lines make
    // 10,001 blocks. A page that cut the log short would look fast, so a wrong count ends the
    // program.
    if (view->document()->blockCount() != lines + 1) {
        std::fprintf(stderr, "the page shows %d blocks, not %d\n", view->document()->blockCount(), lines + 1);
        std::exit(1);
    }
    return seconds;
}

double timePlain(QPlainTextEdit& edit, const QString& path, int lines)
{
    // The text of the round before is removed outside the measurement; otherwise its removal would
    // be counted in setPlainText.
    edit.clear();
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    // Reading the file is inside the measured time because the page also reads its file on every
    // reload.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::exit(1);
    edit.setPlainText(QString::fromUtf8(file.readAll()));
    QCoreApplication::processEvents();
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (edit.document()->blockCount() != lines + 1)
        std::exit(1);
    return seconds;
}

// Median seconds of the three ways for one log size; main() multiplies them by 1e3 to print
// milliseconds.
struct Result {
    double plainPage;
    double gzipPage;
    double reference;
};

// Writes the same text as a plain and a gzipped log under the game folder, then times both on one
// page and the plain one in the editor. A failure ends the program, so a returned result is always
// complete.
Result measure(const ColouredServices& services, MinecraftInstance& instance, int lines)
{
    const QByteArray text = logText(lines);
    const QString plainPath = QDir(instance.gameRoot()).filePath(QStringLiteral("logs/latest.log"));
    const QString gzipPath = QDir(instance.gameRoot()).filePath(QStringLiteral("logs/2026-12-30-1.log.gz"));
    // A plain log above the page's own size limit is refused here, before any timing.
    if (!write(plainPath, text) || !write(gzipPath, gzip(text)) || QFileInfo(plainPath).size() > OtherLogsPage::MaxFileSize) {
        std::fprintf(stderr, "could not write the logs\n");
        std::exit(1);
    }
    Q_UNUSED(services);

    OtherLogsPage page(QStringLiteral("logs"), QStringLiteral("Other Logs"), QStringLiteral("Other-Logs"), &instance);
    page.resize(1000, 700);
    page.show();
    if (!QTest::qWaitForWindowExposed(&page))
        std::exit(1);
    // The page is told it is open only once its window is exposed, and before the box is searched
    // for the two logs. closed() below is its counterpart after the last round.
    page.opened();
    auto* box = page.findChild<QComboBox*>(QStringLiteral("selectLogBox"));
    QPlainTextEdit edit;
    edit.setReadOnly(true);
    edit.setUndoRedoEnabled(false);
    edit.resize(1000, 700);
    edit.show();
    if (!QTest::qWaitForWindowExposed(&edit))
        std::exit(1);

    std::vector<double> plainRuns;
    std::vector<double> gzipRuns;
    std::vector<double> referenceRuns;
    // The three ways take turns within a round, so a change in the machine's load touches them all
    // rather than just one.
    for (int round = 0; round < kRounds; ++round) {
        // The box lists the logs by their path relative to the game folder. The choice is made
        // outside timePage's clock, so only the reload is timed.
        box->setCurrentIndex(box->findText(QStringLiteral("logs/latest.log")));
        plainRuns.push_back(timePage(page, lines));
        box->setCurrentIndex(box->findText(QStringLiteral("logs/2026-12-30-1.log.gz")));
        gzipRuns.push_back(timePage(page, lines));
        referenceRuns.push_back(timePlain(edit, plainPath, lines));
    }
    page.closed();
    return {Bench::median(plainRuns), Bench::median(gzipRuns), Bench::median(referenceRuns)};
}

}  // namespace

int main(int argc, char** argv)
{
    // The platform is chosen while QApplication is constructed, so this has to be set before it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Drops Qt's messages, so that writing them costs no time and the results stand alone in the
    // output.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QApplication app(argc, argv);
    Bench::applyDefaultTheme();
    QTemporaryDir dir;
    ColouredServices services(dir.path());
    // The whole file is shown: 100,000 lines are the default limit, without the overflow line.
    services.settings()->set(QStringLiteral("ConsoleOverflowStop"), false);
    GameInstanceFolder folder(QDir(dir.path()).filePath(QStringLiteral("instances/inst")));
    folder.writeComponents("[]");
    std::shared_ptr<MinecraftInstance> instance = folder.open(services.settings());

    const Result small = measure(services, *instance, 10000);
    const Result large = measure(services, *instance, 100000);
    // Pairs each result with its line count, so both sizes print through the same lines.
    for (const auto& [lines, result] : {std::pair{10000, small}, std::pair{100000, large}}) {
        std::printf("bench_logfile: %d lines, median of %d\n", lines, kRounds);
        std::printf("  log file page, plain:        %8.1f ms\n", result.plainPage * 1e3);
        std::printf("  log file page, gzipped:      %8.1f ms\n", result.gzipPage * 1e3);
        std::printf("  read + setPlainText:         %8.1f ms\n", result.reference * 1e3);
        std::printf("  plain / reference:           %8.2f (goal <= 3)\n", result.plainPage / result.reference);
        std::printf("  gzipped / reference:         %8.2f (goal <= 3)\n", result.gzipPage / result.reference);
    }
    // Ten times as many lines would take 10x the time if the cost were strictly linear; the goal
    // of 13 leaves some room above that.
    std::printf("bench_logfile: 100000 / 10000 lines: plain %.2f, gzipped %.2f, reference %.2f (goal <= 13)\n",
                large.plainPage / small.plainPage, large.gzipPage / small.gzipPage, large.reference / small.reference);
    return 0;
}
