// The live log of a running game: 100,000 coloured lines arriving in bursts of 1,000 until a
// shown LogPage shows them all, against the same lines appended to a LogModel alone and written
// one by one into a shown QPlainTextEdit, all in the same run. Goals: at most 0.1x the line-by-line
// editor, at most 50x the time and 3x the memory of the model alone. Then 400,000 against
// 200,000 lines under the 100,000-line cap: at most 2.7x the time, and the memory stays flat.
// Each measurement runs in a fresh process of this program, so that memory is counted from a
// clean heap; the medians of a few rounds are printed.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "BenchTheme.h"
#include "GameInstanceFolder.h"
#include "LaunchTask.h"
#include "LogModel.h"
#include "ShellTestServices.h"
#include "pages/instance/LogPage.h"
#include "settings/SettingsObject.h"
#include "widgets/LogView.h"

#include "BenchSupport.h"

namespace {

constexpr int kRounds = 3;
constexpr int kBurst = 1000;
constexpr int kCap = 100000;

// A theme that colours every level but plain game output, as the built-in themes do.
class ColouredServices : public ShellTestServices {
public:
    explicit ColouredServices(const QString& folder) : ShellTestServices(folder)
    {
        m_colors.foreground[MessageLevel::Launcher] = QColor(Qt::darkGreen);
        m_colors.foreground[MessageLevel::Debug] = QColor(Qt::gray);
        m_colors.foreground[MessageLevel::Warning] = QColor(Qt::darkYellow);
        m_colors.foreground[MessageLevel::Error] = QColor(Qt::red);
        m_colors.background[MessageLevel::Fatal] = QColor(Qt::black);
        m_colors.foreground[MessageLevel::Fatal] = QColor(Qt::red);
    }
    LogColors logColors() const override { return m_colors; }

private:
    LogColors m_colors;
};

struct Line {
    MessageLevel::Enum level;
    QString text;
};

// The lines a modded game prints while it loads: mostly info, some warnings, errors and debug.
Line lineAt(int i)
{
    static const MessageLevel::Enum levels[] = {MessageLevel::Info,    MessageLevel::Info,  MessageLevel::Info, MessageLevel::Warning,
                                                MessageLevel::Info,    MessageLevel::Debug, MessageLevel::Info, MessageLevel::Error,
                                                MessageLevel::Message, MessageLevel::Info};
    static const char* words[] = {"INFO", "INFO", "INFO", "WARN", "INFO", "DEBUG", "INFO", "ERROR", "INFO", "INFO"};
    const int kind = i % 10;
    return {levels[kind], QStringLiteral("[12:%1:%2] [Render thread/%3]: Loaded model minecraft:block/stone_%4 from resource pack (%5 ms)")
                              .arg((i / 60) % 60, 2, 10, QLatin1Char('0'))
                              .arg(i % 60, 2, 10, QLatin1Char('0'))
                              .arg(QLatin1String(words[kind]))
                              .arg(i)
                              .arg(i % 97)};
}

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Hands the lines out in bursts from the event loop, as the game's output arrives, and returns
// when `done` holds after the last burst.
double feed(int lines, const std::function<void(const Line&)>& write, const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    int next = 0;
    QTimer bursts;
    bursts.setInterval(0);
    QObject::connect(&bursts, &QTimer::timeout, [&] {
        const int end = std::min(lines, next + kBurst);
        for (; next < end; ++next)
            write(lineAt(next));
        if (next >= lines)
            bursts.stop();
    });
    bursts.start();
    while (next < lines || !done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    return timer.nsecsElapsed() / 1e9;
}

// One measurement in this process: prints "seconds KiB".
int runVariant(const QString& variant, int lines, int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QApplication app(argc, argv);
    Bench::applyDefaultTheme();
    QTemporaryDir dir;
    ColouredServices services(dir.path());
    // The growth is measured under the cap: the oldest lines make room for the newest.
    services.settings()->set(QStringLiteral("ConsoleOverflowStop"), false);
    services.settings()->set(QStringLiteral("ConsoleMaxLines"), kCap);
    GameInstanceFolder folder(QDir(dir.path()).filePath(QStringLiteral("instances/inst")));
    folder.writeComponents("[]");
    std::shared_ptr<MinecraftInstance> instance = folder.open(services.settings());

    double seconds = -1;
    long before = 0;
    long after = 0;
    const QString last = lineAt(lines - 1).text;
    if (variant == QLatin1String("page")) {
        LaunchTask::Ptr task = LaunchTask::create(instance.get());
        instance->setLaunchTask(task);
        auto page = std::make_unique<LogPage>(instance);
        page->resize(1000, 700);
        page->show();
        if (!QTest::qWaitForWindowExposed(page.get()))
            return 1;
        auto* view = page->findChild<LogView*>(QStringLiteral("text"));
        shared_qobject_ptr<LogModel> model = task->getLogModel();
        QCoreApplication::processEvents();
        before = residentKiB();
        seconds = feed(
            lines, [&](const Line& line) { model->append(line.level, line.text); },
            [&] {
                if (view->pendingLineCount() > 0 || view->isFlushPending())
                    return false;
                const QTextBlock end = view->document()->lastBlock();
                // The view writes a block break after every line.
                return end.previous().text() == last;
            });
        after = residentKiB();
        const int expected = std::min(lines, kCap) + 1;
        if (view->document()->blockCount() != expected) {
            std::fprintf(stderr, "the view holds %d blocks, not %d\n", view->document()->blockCount(), expected);
            return 1;
        }
    } else if (variant == QLatin1String("model")) {
        LogModel model;
        model.setMaxLines(kCap);
        model.setStopOnOverflow(false);
        QCoreApplication::processEvents();
        before = residentKiB();
        seconds = feed(
            lines, [&](const Line& line) { model.append(line.level, line.text); }, [] { return true; });
        after = residentKiB();
        if (model.rowCount() != std::min(lines, kCap))
            return 1;
    } else if (variant == QLatin1String("plain")) {
        // The plain way: every line is one edit of a shown editor's document, coloured as the
        // page colours it.
        const LogColors colors = services.logColors();
        QPlainTextEdit edit;
        edit.setReadOnly(true);
        edit.setUndoRedoEnabled(false);
        edit.document()->setMaximumBlockCount(kCap + 1);
        edit.resize(1000, 700);
        edit.show();
        if (!QTest::qWaitForWindowExposed(&edit))
            return 1;
        const QTextCharFormat plainFormat = edit.currentCharFormat();
        QCoreApplication::processEvents();
        before = residentKiB();
        seconds = feed(
            lines,
            [&](const Line& line) {
                QTextCharFormat format = plainFormat;
                if (const QColor fg = colors.foreground.value(line.level); fg.isValid())
                    format.setForeground(fg);
                if (const QColor bg = colors.background.value(line.level); bg.isValid())
                    format.setBackground(bg);
                QTextCursor cursor(edit.document());
                cursor.movePosition(QTextCursor::End);
                cursor.insertText(line.text, format);
                cursor.insertBlock();
                edit.verticalScrollBar()->setValue(edit.verticalScrollBar()->maximum());
            },
            [] { return true; });
        after = residentKiB();
    } else {
        return 2;
    }
    std::printf("%.6f %ld\n", seconds, after - before);
    return 0;
}

struct Measure {
    double seconds = -1;
    double mib = -1;
};

Measure measure(const QString& program, const QString& variant, int lines)
{
    std::vector<double> seconds;
    std::vector<double> mib;
    for (int round = 0; round < kRounds; ++round) {
        QProcess child;
        child.start(program, {QStringLiteral("--run"), variant, QString::number(lines)});
        if (!child.waitForFinished(-1) || child.exitCode() != 0) {
            std::fprintf(stderr, "the %s run of %d lines failed: %s\n", qPrintable(variant), lines,
                         child.readAllStandardError().constData());
            std::exit(1);
        }
        const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
        seconds.push_back(fields.value(0).toDouble());
        mib.push_back(fields.value(1).toDouble() / 1024.0);
    }
    return {Bench::median(seconds), Bench::median(mib)};
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && QByteArray(argv[1]) == "--run")
        return runVariant(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt(), argc, argv);

    QCoreApplication app(argc, argv);
    const QString program = QCoreApplication::applicationFilePath();
    const Measure page = measure(program, QStringLiteral("page"), 100000);
    const Measure model = measure(program, QStringLiteral("model"), 100000);
    const Measure plain = measure(program, QStringLiteral("plain"), 100000);
    std::printf("bench_livelog: 100000 lines in bursts of %d, median of %d runs\n", kBurst, kRounds);
    std::printf("  LogPage until shown:       %8.3f s  %7.1f MiB\n", page.seconds, page.mib);
    std::printf("  LogModel alone:            %8.3f s  %7.1f MiB\n", model.seconds, model.mib);
    std::printf("  QPlainTextEdit line by line: %6.3f s  %7.1f MiB\n", plain.seconds, plain.mib);
    std::printf("  page / line by line time:  %8.3f (goal <= 0.1)\n", page.seconds / plain.seconds);
    std::printf("  page / model time:         %8.2f (goal <= 50)\n", page.seconds / model.seconds);
    std::printf("  page / model memory:       %8.2f (goal <= 3)\n", page.mib / model.mib);

    const Measure half = measure(program, QStringLiteral("page"), 200000);
    const Measure full = measure(program, QStringLiteral("page"), 400000);
    std::printf("bench_livelog: under the %d-line cap\n", kCap);
    std::printf("  LogPage 200000 lines:      %8.3f s  %7.1f MiB\n", half.seconds, half.mib);
    std::printf("  LogPage 400000 lines:      %8.3f s  %7.1f MiB\n", full.seconds, full.mib);
    std::printf("  400000 / 200000 time:      %8.2f (goal <= 2.7)\n", full.seconds / half.seconds);
    std::printf("  400000 / 200000 memory:    %8.2f (goal: flat, 1.0)\n", full.mib / half.mib);
    return 0;
}
