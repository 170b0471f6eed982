/*
 * Runs the log page against a real temporary game folder and checks what it lists, loads, refuses,
 * masks and deletes. Logs are put in place with write(), then a page is built on the instance that
 * init() opened, and opened() makes it list the files and load the first one. The results are read
 * back through child widgets found by object name, and closed() ends the page's work. The folder,
 * the services and the instance are shared through members that are made anew for each run.
 */
#include <zlib.h>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "DialogAnswers.h"
#include "FileSystem.h"
#include "GameInstanceFolder.h"
#include "ScopedEnvironmentVariable.h"
#include "ShellTestServices.h"
#include "UiShots.h"
#include "pages/instance/OtherLogsPage.h"
#include "widgets/LogView.h"

namespace {
// Packs the data in one go into a gzip file image, header and trailer included, so the tests can
// write .gz logs without an outside tool.
QByteArray gzip(const QByteArray& data)
{
    z_stream stream{};
    // Adding 16 to MAX_WBITS asks zlib for the gzip wrapper; without it the result would be a zlib
    // stream, which is not what a .gz file holds.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound() gives the worst-case size for these settings, so the single deflate() call
    // with Z_FINISH has room to finish. It has to follow deflateInit2(), as the bound depends on
    // the stream's settings.
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    // Cuts off the unused zero bytes, which would otherwise follow the gzip trailer as junk.
    out.resize(int(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// Empty lines are dropped, so "a\n\nb\n" gives just "a" and "b". A comparison through this helper
// says nothing about blank lines or a final newline.
QStringList shownLines(LogView* view)
{
    return view->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
}  // namespace

// QTest runs init() and cleanup() around each test function and each data row, so no row sees
// files or settings left by another.
class OtherLogsPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ShellTestServices> m_services;
    std::unique_ptr<ScopedEnvironmentVariable> m_xdg;
    // The pages take this as a raw pointer, so it has to outlive them; they are locals of the
    // tests, and cleanup() runs after those have returned.
    std::shared_ptr<MinecraftInstance> m_instance;

    // Takes the same relative form that the page shows in its list, such as "logs/latest.log".
    QString game(const QString& relative) const { return QDir(m_instance->gameRoot()).filePath(relative); }
    // Writes a file below the game folder and dates it ageSeconds back. The list is sorted by age,
    // so files written within the same moment need distinct ages for a fixed order: 100 means
    // changed 100 seconds ago.
    void write(const QString& relative, const QByteArray& data, int ageSeconds = 0)
    {
        FS::write(game(relative), data);
        QFile file(game(relative));
        // setFileTime() needs an open file, and ReadWrite opens it without emptying it, which
        // WriteOnly alone would do.
        file.open(QIODevice::ReadWrite);
        file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
    }
    static LogView* viewOf(OtherLogsPage& page) { return page.findChild<LogView*>(QStringLiteral("text")); }
    static QComboBox* listOf(OtherLogsPage& page) { return page.findChild<QComboBox*>(QStringLiteral("selectLogBox")); }
    static QStringList listed(OtherLogsPage& page)
    {
        QStringList items;
        for (int i = 0; i < listOf(page)->count(); ++i)
            items.append(listOf(page)->itemText(i));
        return items;
    }
    // Picks a log by its shown text, as a user would. Callers read the view straight afterwards,
    // so they rely on the page loading the file during setCurrentIndex().
    void select(OtherLogsPage& page, const QString& file)
    {
        const int index = listOf(page)->findText(file);
        QVERIFY(index >= 0);
        listOf(page)->setCurrentIndex(index);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // Set before the services and the instance are made, so that whatever looks the variable
        // up while they start finds the temporary folder.
        m_xdg = std::make_unique<ScopedEnvironmentVariable>("XDG_DATA_HOME", m_dir->filePath(QStringLiteral("xdg")));
        m_services = std::make_unique<ShellTestServices>(m_dir->path());
        GameInstanceFolder folder(QDir(m_dir->path()).filePath(QStringLiteral("instances/inst")));
        // The component list has to be on disk before open(); an empty JSON array is enough for
        // these tests.
        folder.writeComponents("[]");
        m_instance = folder.open(m_services->settings());
        QDir().mkpath(m_instance->gameRoot());
    }
    // Takes things down in the reverse order of init(): the instance was opened on the services'
    // settings, so it goes before them, and the folder goes last because its removal deletes the
    // files under all of them.
    void cleanup()
    {
        m_instance.reset();
        m_services.reset();
        m_xdg.reset();
        m_dir.reset();
    }

    // The ages show that the folder outranks the date: crash-reports come first (10 s before 100
    // s), then logs (50, 500, 600), and launcher_log.log from the game folder itself is last
    // although it is only 5 s old.
    void listsFolderOrderNewestFirst()
    {
        write(QStringLiteral("crash-reports/crash-old.txt"), "old crash\n", 100);
        write(QStringLiteral("crash-reports/crash-new.txt"), "new crash\n", 10);
        write(QStringLiteral("logs/latest.log"), "[12:00:00] [main/INFO]: hi\n", 50);
        write(QStringLiteral("logs/2026-12-01-1.log.gz"), gzip("[12:00:00] [main/INFO]: zipped\n"), 500);
        write(QStringLiteral("logs/notes.txt"), "text in logs\n", 600);
        write(QStringLiteral("launcher_log.log"), "root log\n", 5);
        write(QStringLiteral("options.txt"), "not a log\n", 5);
        OtherLogsPage page(QStringLiteral("logs"), QStringLiteral("Other Logs"), QStringLiteral("Other-Logs"), m_instance.get());
        page.opened();
        // options.txt is missing from the expected list while logs/notes.txt is in it: a .txt file
        // counts as a log inside logs, but not directly in the game folder.
        QCOMPARE(listed(page), QStringList({QStringLiteral("crash-reports/crash-new.txt"), QStringLiteral("crash-reports/crash-old.txt"),
                                            QStringLiteral("logs/latest.log"), QStringLiteral("logs/2026-12-01-1.log.gz"),
                                            QStringLiteral("logs/notes.txt"), QStringLiteral("launcher_log.log")}));
        // The newest crash report is loaded first.
        QCOMPARE(page.currentFile(), QStringLiteral("crash-reports/crash-new.txt"));
        QCOMPARE(shownLines(viewOf(page)), QStringList({QStringLiteral("new crash")}));
        // Choosing the zipped log has to show its inflated text, not the stored bytes.
        select(page, QStringLiteral("logs/2026-12-01-1.log.gz"));
        QCOMPARE(shownLines(viewOf(page)), QStringList({QStringLiteral("[12:00:00] [main/INFO]: zipped")}));
        UiShots::save(&page, QStringLiteral("OtherLogsPage"));
        page.closed();
    }

    // The limit is inclusive: a file of exactly MaxFileSize bytes loads, and one byte more is
    // refused.
    void sizeLimit_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("tooBig");
        QTest::newRow("at the limit") << OtherLogsPage::MaxFileSize << false;
        QTest::newRow("one more") << OtherLogsPage::MaxFileSize + 1 << true;
    }
    void sizeLimit()
    {
        QFETCH(qint64, size);
        QFETCH(bool, tooBig);
        QByteArray data(size, 'a');
        // Ends a line at every 1024th byte: 1023 letters, then the newline at index 1023, 2047 and
        // so on. Each MiB thus gives 1024 rows, which the row count below depends on.
        for (qint64 i = 1023; i < size; i += 1024)
            data[i] = '\n';
        write(QStringLiteral("logs/big.log"), data);
        OtherLogsPage page(QStringLiteral("logs"), QStringLiteral("Other Logs"), QStringLiteral("Other-Logs"), m_instance.get());
        page.opened();
        QCOMPARE(page.currentFile(), QStringLiteral("logs/big.log"));
        // A refused file stays the current one, and the refusal is shown as text in the view.
        QCOMPARE(viewOf(page)->toPlainText().contains(QStringLiteral("is too big")), tooBig);
        if (!tooBig)
            QVERIFY(page.logModel()->rowCount() > 1000);
        page.closed();
    }

    void compressedEdgeCases()
    {
        // A character split across two 16 KiB chunks stays whole; the last line has no newline.
        QByteArray text;
        // Fills 16383 bytes, so that of the two bytes added next the first is the last of a
        // 16384-byte chunk and the second opens the following chunk.
        while (text.size() < 16383)
            text += "x";
        // C3 A9 is one character in UTF-8. If each chunk were decoded by itself, both halves would
        // turn into replacement characters. The space after \xa9 also ends the hex escape, which
        // would otherwise take in any further hex digits.
        text += "\xc3\xa9 split\nlast";
        write(QStringLiteral("logs/a.log.gz"), gzip(text), 10);
        const QByteArray whole = gzip("one\ntwo\n");
        // A gzip trailer is eight bytes long, a checksum and a length. Dropping six leaves the
        // packed text whole but its end check incomplete, so the error has to come from the
        // trailer.
        write(QStringLiteral("logs/b.log.gz"), whole.left(whole.size() - 6), 20);
        write(QStringLiteral("logs/c.LOG.GZ"), "plain\r\n\r\nlines\r\n", 30);
        OtherLogsPage page(QStringLiteral("logs"), QStringLiteral("Other Logs"), QStringLiteral("Other-Logs"), m_instance.get());
        page.opened();
        select(page, QStringLiteral("logs/a.log.gz"));
        const QStringList lines = shownLines(viewOf(page));
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].endsWith(QStringLiteral("\u00e9 split")));
        QCOMPARE(lines[1], QStringLiteral("last"));

        select(page, QStringLiteral("logs/b.log.gz"));
        QVERIFY2(viewOf(page)->toPlainText().contains(QStringLiteral("invalid or incomplete deflate data")),
                 qPrintable(viewOf(page)->toPlainText()));
        // Both lines can be inflated before the cut is noticed, yet none of that text may stay on
        // show beside the error.
        QVERIFY(!viewOf(page)->toPlainText().contains(QStringLiteral("one")));
        page.closed();
    }

    // A small archive can inflate to gigabytes: what it inflates to is bounded as a plain log's
    // bytes are, while one larger than the stored limit but within the bound still loads.
    void inflatedSizeIsBounded_data()
    {
        QTest::addColumn<qint64>("lineLength");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("tooBig");
        // Line length equals size, so the test's loop places no newline at all. The last row loads
        // twice MaxFileSize, so it is the length of the single line that is refused here, not the
        // total.
        QTest::newRow("one endless line") << OtherLogsPage::MaxFileSize + 1 << OtherLogsPage::MaxFileSize + 1 << true;
        QTest::newRow("past the inflated bound") << qint64(4096) << OtherLogsPage::MaxInflatedSize + 4096 << true;
        QTest::newRow("past the stored limit") << qint64(4096) << 2 * OtherLogsPage::MaxFileSize << false;
    }
    void inflatedSizeIsBounded()
    {
        QFETCH(qint64, lineLength);
        QFETCH(qint64, size);
        QFETCH(bool, tooBig);
        QByteArray data(size, 'a');
        // The step is one more than the line length because the newline takes a byte too: with
        // 4096 the newlines fall at 4096, 8193, 12290 and so on.
        for (qint64 i = lineLength; i < size; i += lineLength + 1)
            data[i] = '\n';
        const QByteArray packed = gzip(data);
        // Frees the large unpacked buffer before the page builds its own text from the packed
        // file.
        data.clear();
        // The packed file has to be under the stored limit; otherwise the refusal could come from
        // the file's size and would prove nothing about the inflated size.
        QVERIFY(packed.size() < OtherLogsPage::MaxFileSize);
        write(QStringLiteral("logs/big.log.gz"), packed);
        OtherLogsPage page(QStringLiteral("logs"), QStringLiteral("Other Logs"), QStringLiteral("Other-Logs"), m_instance.get());
        page.opened();
        QCOMPARE(page.currentFile(), QStringLiteral("logs/big.log.gz"));
        const QString shown = viewOf(page)->toPlainText();
        QCOMPARE(shown.contains(QStringLiteral("is too big")), tooBig);
        // On refusal the message is in the view only, and the model holds no rows, not even the
        // ones read before the bound was reached.
        if (tooBig)
            QCOMPARE(page.logModel()->rowCount(), 0);
        else
            QVERIFY(page.logModel()->rowCount() > 1000);
        page.closed();
    }

    void linesStayWholeAcrossReads_data()
    {
        QTest::addColumn<bool>("compressed");
        QTest::newRow("plain") << false;
        QTest::newRow("gzipped") << true;
    }
    void linesStayWholeAcrossReads()
    {
        QFETCH(bool, compressed);
        // A character split between two 16 KiB reads, a line longer than one read, CRLF, an empty
        // line and a last line without a newline.
        QByteArray text(16383, 'x');
        // The run of 40000 letters starts at byte 16392 and ends at 56392, so it crosses the read
        // borders at 32768 and 49152 and has to be joined from three reads.
        text += "\xc3\xa9 split\n" + QByteArray(40000, 'y') + "\r\n\nlast";
        const QString name = compressed ? QStringLiteral("logs/a.log.gz") : QStringLiteral("logs/a.log");
        write(name, compressed ? gzip(text) : text);
        OtherLogsPage page(QStringLiteral("logs"), QStringLiteral("Other Logs"), QStringLiteral("Other-Logs"), m_instance.get());
        page.opened();
        QCOMPARE(page.currentFile(), name);
        // The carriage return must be gone from the second line. The empty line is not expected
        // here because shownLines() skips it.
        QCOMPARE(shownLines(viewOf(page)), QStringList({QString(16383, QLatin1Char('x')) + QStringLiteral("\u00e9 split"),
                                                        QString(40000, QLatin1Char('y')), QStringLiteral("last")}));
        page.closed();
    }

    void lineLimitStopsOrKeepsTheNewest_data()
    {
        QTest::addColumn<bool>("compressed");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<QStringList>("expected");
        // With a limit of five, stopping leaves four lines of the log and gives the fifth place to
        // the message.
        const QStringList stopped{"line 1", "line 2", "line 3", "line 4",
                                  "Cannot display this log since the log length surpassed 5 lines."};
        // Without stopping, the oldest lines make way: of nine lines the last five, 5 to 9,
        // remain.
        const QStringList newest{"line 5", "line 6", "line 7", "line 8", "line 9"};
        QTest::newRow("plain, stop") << false << true << stopped;
        QTest::newRow("gzipped, stop") << true << true << stopped;
        QTest::newRow("plain, newest") << false << false << newest;
        QTest::newRow("gzipped, newest") << true << false << newest;
    }
    void lineLimitStopsOrKeepsTheNewest()
    {
        QFETCH(bool, compressed);
        QFETCH(bool, stop);
        QFETCH(QStringList, expected);
        // The instance was opened on this same settings object, and both values are set before the
        // page is built, so the limit holds from the first line loaded.
        m_services->settings()->set(QStringLiteral("ConsoleMaxLines"), 5);
        m_services->settings()->set(QStringLiteral("ConsoleOverflowStop"), stop);
        QByteArray text;
        for (int i = 1; i <= 9; ++i)
            text += "line " + QByteArray::number(i) + "\n";
        const QString name = compressed ? QStringLiteral("logs/a.log.gz") : QStringLiteral("logs/a.log");
        write(name, compressed ? gzip(text) : text);
        OtherLogsPage page(QStringLiteral("logs"), QStringLiteral("Other Logs"), QStringLiteral("Other-Logs"), m_instance.get());
        page.opened();
        QCOMPARE(shownLines(viewOf(page)), expected);
        page.closed();
    }

    // Only the user name within the home path is replaced; the rest of the line and its newline
    // reach the clipboard unchanged.
    void copyIsMasked()
    {
        write(QStringLiteral("logs/latest.log"), "Loading /home/bob/.minecraft/x\n");
        OtherLogsPage page(QStringLiteral("logs"), QStringLiteral("Other Logs"), QStringLiteral("Other-Logs"), m_instance.get());
        page.opened();
        QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("btnCopy")), Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Loading /home/********/.minecraft/x\n"));
        page.closed();
    }

    void deleteAllAsksAndTheWatcherRefreshes()
    {
        write(QStringLiteral("logs/latest.log"), "a\n", 10);
        write(QStringLiteral("logs/older.log"), "b\n", 20);
        OtherLogsPage page(QStringLiteral("logs"), QStringLiteral("Other Logs"), QStringLiteral("Other-Logs"), m_instance.get());
        page.opened();
        {
            // No answer is queued, and the files checked after this block are still there: an
            // unanswered question counts as a no. The block ends this recorder before the next one
            // is made.
            DialogAnswers answers;
            QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("btnClean")), Qt::LeftButton);
            QCOMPARE(answers.seen().first().title, QStringLiteral("Confirm Cleanup"));
        }
        QVERIFY(QFile::exists(game(QStringLiteral("logs/latest.log"))));
        DialogAnswers answers;
        answers.queueButton(QMessageBox::Yes);
        QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("btnClean")), Qt::LeftButton);
        QVERIFY(!QFile::exists(game(QStringLiteral("logs/latest.log"))));
        QVERIFY(!QFile::exists(game(QStringLiteral("logs/older.log"))));
        // The list empties only after the folder's watcher has reported the change, so this keeps
        // the event loop running until it does.
        QTRY_COMPARE(listOf(page)->count(), 0);
        QCOMPARE(page.currentFile(), QString());
        page.closed();
    }

    // The selected log goes while the question about deleting it is open, and the folder's watcher
    // moves the selection on to another log: that log is not deleted in its place.
    void deleteRemovesOnlyTheLogItAskedAbout()
    {
        write(QStringLiteral("logs/latest.log"), "a\n", 10);
        write(QStringLiteral("logs/older.log"), "b\n", 20);
        OtherLogsPage page(QStringLiteral("logs"), QStringLiteral("Other Logs"), QStringLiteral("Other-Logs"), m_instance.get());
        page.opened();
        // The older log is chosen because the newest is selected by default; the selection then
        // has somewhere to move when this file vanishes.
        select(page, QStringLiteral("logs/older.log"));
        QCOMPARE(page.currentFile(), QStringLiteral("logs/older.log"));

        DialogAnswers answers;
        bool movedOn = false;
        // Runs while the question is open: it removes the file, lets events through until the page
        // has moved to latest.log, then answers Yes. The outcome goes into movedOn because QVERIFY
        // leaves with a plain return, which a lambda returning int cannot contain.
        answers.queue([&](QDialog*) {
            QFile::remove(game(QStringLiteral("logs/older.log")));
            movedOn = QTest::qWaitFor([&] { return page.currentFile() == QStringLiteral("logs/latest.log"); }, 5000);
            return int(QMessageBox::Yes);
        });
        QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("btnDelete")), Qt::LeftButton);
        // The first box has to be the question itself; further boxes may follow it, as the file is
        // already gone when Yes arrives.
        QVERIFY(answers.seen().size() >= 1);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Confirm Deletion"));
        QVERIFY(answers.seen().first().text.contains(QStringLiteral("\"logs/older.log\"")));
        QVERIFY(movedOn);
        QVERIFY(QFile::exists(game(QStringLiteral("logs/latest.log"))));
        page.closed();
    }

    // Built without an instance, the page shows the launcher's own logs: the first entry stands
    // for the running log, and the reload button reads Clear.
    void launcherModeStartsOnCurrentLogs()
    {
        OtherLogsPage page(QStringLiteral("launcher-logs"), QStringLiteral("Launcher Logs"), QStringLiteral("Launcher-Logs"));
        page.opened();
        QCOMPARE(listOf(page)->itemText(0), QStringLiteral("Current logs"));
        QCOMPARE(page.findChild<QPushButton*>(QStringLiteral("btnReload"))->text(), QStringLiteral("Clear"));
        page.closed();
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(OtherLogsPageTest)
#include "tst_OtherLogsPage.moc"
