/*
 * Runs TarvelExternalUpdater against a shell script in a temporary program root and checks the
 * boxes, offer dialog, settings and script arguments that result. A test writes the script and any
 * settings into an UpdaterSandbox first and builds the updater afterwards, because the timer is
 * set up from those settings during construction. runCheck then turns the event loop until
 * checkFinished; tests that answer an offer start the check themselves, since it finishes only
 * after the answer. Boxes and offers are found among the application's top-level windows, so boxes
 * left open by one test would be counted by the next, which is why cleanup closes them.
 */
#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <memory>

#include "ShownText.h"
#include "SizeChecks.h"
#include "UiShots.h"
#include "updater/TarvelExternalUpdater.h"
#include "updater/UpdateAvailableDialog.h"
#include "widgets/WindowCenterFilter.h"

namespace {

// An answer as the script prints it before exit code 100: three header lines, then the notes.
// Tests paste it into a single-quoted shell printf, so it must contain no single quote, percent
// sign or backslash.
const QByteArray UpdateOutput = "Name: 2.0\nTag: release-2.0\nDate: 2026-12-01T10:00:00Z\n# Notes\nsecond line\n";

// A program root with the updater stand-in, and a data folder for its settings.
class UpdaterSandbox {
public:
    UpdaterSandbox()
    {
        // QFile does not create missing folders, so bin has to exist before writeUpdater opens the
        // script in it.
        QDir(root.path()).mkpath(QStringLiteral("bin"));
        QDir(root.path()).mkpath(QStringLiteral("data"));
    }

    QString dataDir() const { return root.filePath(QStringLiteral("data")); }
    QString argsFile() const { return root.filePath(QStringLiteral("args.txt")); }
    // Tests fill and read this file directly, so the path has to match the one the updater derives
    // from its data folder.
    QString settingsFile() const { return root.filePath(QStringLiteral("data/dorozozirivodu_update.cfg")); }

    // body runs after the arguments are recorded, one per line.
    void writeUpdater(const QByteArray& body, bool executable = true)
    {
        QFile file(root.filePath(QStringLiteral("bin/dorozozirivodu_updater")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Arguments are appended, so a check and a later install end up in the same file in the
        // order they ran. The quoted "$@" keeps a folder name with spaces on one line.
        file.write("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done >> '" + argsFile().toUtf8() + "'\n" + body + "\n");
        file.close();
        // Without the execute bit the script still exists but cannot be started, which gives the
        // failed-start case.
        file.setPermissions(executable ? QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                       : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void writeSettings(const std::function<void(QSettings&)>& fill)
    {
        // The values reach the disk at the latest when this object is destroyed on return, so an
        // updater built afterwards reads them.
        QSettings settings(settingsFile(), QSettings::IniFormat);
        fill(settings);
    }

    // Gives the arguments of all runs as one flat list, without empty ones. The list is empty too
    // when the script has never run.
    QStringList recordedArgs() const
    {
        QFile file(argsFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    std::unique_ptr<TarvelExternalUpdater> make()
    {
        auto updater = std::make_unique<TarvelExternalUpdater>(nullptr, root.path(), dataDir());
        // Milliseconds: first the limit for starting, then the limit for finishing. A script that
        // sleeps longer than 2 seconds needs a higher second value.
        updater->setTimeLimits(5000, 2000);
        // Counts the quit request so the test process lives on. The handler holds a pointer to
        // this sandbox, so declare the sandbox before the updater; locals are destroyed in reverse
        // order.
        updater->setQuitHandler([this] { ++quits; });
        return updater;
    }

    QTemporaryDir root;
    int quits = 0;
};

// Catches the links that would go to the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    UrlCatcher()
    {
        // Qt calls the handler by its method name, so open must remain a slot with that name. The
        // registration covers the whole process while this object lives.
        for (const char* scheme : {"file", "https", "http"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    // Unregisters the schemes, so that QDesktopServices does not keep a pointer to a destroyed
    // object.
    ~UrlCatcher() override
    {
        for (const char* scheme : {"file", "https", "http"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

// Collects the message boxes that are visible now; a closed box that still awaits deletion is not
// counted.
QList<QMessageBox*> boxes()
{
    QList<QMessageBox*> result;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            result << box;
    return result;
}

// Returns null while no offer is on screen, so tests can poll it until the script has answered.
UpdateAvailableDialog* offer()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<UpdateAvailableDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// Works on the list taken before the first box closes. Deletions already posted are then carried
// out at once, without waiting for an event loop.
void closeBoxes()
{
    for (QMessageBox* box : boxes())
        box->accept();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Returns true only if checkFinished arrives while the loop turns, so a signal sent from inside
// checkForUpdates would not count. A check that opens an offer would time out here, because nobody
// answers it.
bool runCheck(TarvelExternalUpdater& updater, bool byUser)
{
    QSignalSpy finished(&updater, &TarvelExternalUpdater::checkFinished);
    updater.checkForUpdates(byUser);
    return finished.wait(10000);
}

}  // namespace

class TarvelExternalUpdaterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, including failed ones.
    void cleanup() { closeBoxes(); }

    void parsesTheAnswer()
    {
        const auto info = TarvelExternalUpdater::parseCheckOutput(UpdateOutput);
        QCOMPARE(info.versionName, QStringLiteral("2.0"));
        QCOMPARE(info.versionTag, QStringLiteral("release-2.0"));
        QCOMPARE(info.releaseTime, QStringLiteral("2026-12-01T10:00:00Z"));
        // Everything after the three header lines is kept as it stands, with its line breaks.
        QCOMPARE(info.releaseNotes, QStringLiteral("# Notes\nsecond line\n"));
        // The first line lacks its "Name: " prefix, so the name stays empty instead of taking the
        // whole line. The tag loses the spaces around it, and with no lines left the time and the
        // notes are empty.
        const auto shortInfo = TarvelExternalUpdater::parseCheckOutput("just a name\nTag:  v1  \n");
        QCOMPARE(shortInfo.versionName, QString());
        QCOMPARE(shortInfo.versionTag, QStringLiteral("v1"));
        QCOMPARE(shortInfo.releaseTime, QString());
        QCOMPARE(shortInfo.releaseNotes, QString());
    }

    void exitCodes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("byUser");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("details");
        // Exit code 0 is reported only to a user who asked, while code 1 brings up a box even in a
        // silent check. An empty title means that no box is expected.
        QTest::newRow("0 asked") << QByteArray("exit 0") << true << "No Update Available" << QString();
        QTest::newRow("0 silent") << QByteArray("exit 0") << false << QString() << QString();
        QTest::newRow("1 silent") << QByteArray("echo broken >&2; exit 1") << false << "Update Check Error"
                                  << "broken\n";
        // A code without a meaning of its own shows both output streams, each under its label.
        QTest::newRow("7") << QByteArray("echo out; echo err >&2; exit 7") << true << "Unknown Update Error"
                           << "StdOut: out\n\nStdErr: err\n";
    }
    void exitCodes()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, byUser);
        QFETCH(QString, title);
        QFETCH(QString, details);
        UpdaterSandbox sandbox;
        sandbox.writeUpdater(body);
        auto updater = sandbox.make();
        QVERIFY(runCheck(*updater, byUser));
        const auto shown = boxes();
        if (title.isEmpty()) {
            QVERIFY(shown.isEmpty());
        } else {
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown.first()->windowTitle(), title);
            QCOMPARE(shown.first()->detailedText(), details);
            // Only the box for exit code 1 carries the warning icon; the other two use the
            // information icon.
            QCOMPARE(shown.first()->icon(), title == QLatin1String("Update Check Error") ? QMessageBox::Warning : QMessageBox::Information);
        }
        // Compares the whole list, so the script must have run exactly once, with the same
        // arguments for asked and silent checks.
        QCOMPARE(sandbox.recordedArgs(), (QStringList{"--check-only", "--dir", QDir(sandbox.dataDir()).absolutePath(), "--debug"}));
        // The time of the check is saved in every row, also when the script reports an error.
        QVERIFY(QSettings(sandbox.settingsFile(), QSettings::IniFormat).contains(QStringLiteral("last_check")));
        QVERIFY(!updater->isChecking());
    }

    void aHangIsKilledAndCounts()
    {
        UpdaterSandbox sandbox;
        // exec replaces the shell with sleep, so killing the started process ends the sleep too.
        // Otherwise the sleep could live on as a child and hold the output pipe open.
        sandbox.writeUpdater("echo partial; exec sleep 30");
        auto updater = sandbox.make();
        // Lowers the finish limit to 300 ms. The script would need 30 seconds, so ending within 5
        // seconds shows that it was stopped.
        updater->setTimeLimits(5000, 300);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(runCheck(*updater, true));
        QVERIFY(timer.elapsed() < 5000);
        QCOMPARE(boxes().size(), 1);
        QCOMPARE(boxes().first()->windowTitle(), QStringLiteral("Update Check Failed"));
        QVERIFY(boxes().first()->text().startsWith(QStringLiteral("Updater failed to close 60 seconds\nReason: ")));
        UiShots::save(boxes().first(), QStringLiteral("UpdateCheckFailedBox"));
        // A check that was cut off still counts as done, so the automatic timer measures from it.
        QVERIFY(QSettings(sandbox.settingsFile(), QSettings::IniFormat).contains(QStringLiteral("last_check")));
    }

    void theGuiTurnsWhileTheUpdaterRuns()
    {
        UpdaterSandbox sandbox;
        sandbox.writeUpdater("sleep 0.5; exit 0");
        auto updater = sandbox.make();
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(20);
        QVERIFY(runCheck(*updater, false));
        // About 25 ticks of 20 ms fit into the half second. Five leave room for a slow machine,
        // yet a wait that blocks the event loop would not reach them.
        QVERIFY(ticks >= 5);
    }

    // A check the user did not ask for stays out of sight, even when the updater takes longer than
    // a progress dialog waits before it shows itself.
    void onlyAskedChecksShowProgress_data()
    {
        QTest::addColumn<bool>("byUser");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("asked") << true << QByteArray("sleep 0.5; exit 0");
        // A QProgressDialog shows itself after 4 seconds by default, so 4.6 seconds would reveal
        // one that was created but never shown.
        QTest::newRow("silent") << false << QByteArray("sleep 4.6; exit 0");
    }
    void onlyAskedChecksShowProgress()
    {
        QFETCH(bool, byUser);
        QFETCH(QByteArray, body);
        UpdaterSandbox sandbox;
        sandbox.writeUpdater(body);
        auto updater = sandbox.make();
        // The sandbox's limit of 2 seconds would stop the 4.6 second script before the dialog
        // could appear.
        updater->setTimeLimits(5000, 15000);
        bool shown = false;
        QTimer watch;
        // Looks every 50 ms and remembers a sighting, because the dialog may be gone again once
        // the check has finished.
        connect(&watch, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* progress = qobject_cast<QProgressDialog*>(widget); progress && progress->isVisible())
                    shown = true;
        });
        watch.start(50);
        QSignalSpy finished(updater.get(), &TarvelExternalUpdater::checkFinished);
        updater->checkForUpdates(byUser);
        QVERIFY(finished.wait(20000));
        QCOMPARE(shown, byUser);
        // The script reports no update, which is told in one box when the user asked and not at
        // all otherwise.
        QCOMPARE(boxes().size(), byUser ? 1 : 0);
    }

    // The progress of a check the user asked for opens over the window it was asked from, with the
    // program's placing of new windows in force.
    void progressOpensOverTheWindow()
    {
        WindowCenterFilter placing;
        qApp->installEventFilter(&placing);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget window;
        window.resize(400, 300);
        window.show();
        // Moves the window away from the screen's corner, so that its middle, not the screen's, is
        // what the progress has to match.
        window.move(area.topLeft() + QPoint(320, 180));
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        UpdaterSandbox sandbox;
        sandbox.writeUpdater("sleep 0.3; exit 0");
        // Built directly because make() passes no parent window, and here the progress must become
        // a child of this one.
        TarvelExternalUpdater updater(&window, sandbox.root.path(), sandbox.dataDir());
        updater.setTimeLimits(5000, 2000);
        updater.setQuitHandler([] {});
        updater.checkForUpdates(true);
        // No events have been processed since the check began, so the dialog has to be visible as
        // soon as checkForUpdates returns.
        QProgressDialog* progress = window.findChild<QProgressDialog*>(QStringLiteral("updateCheckProgress"));
        QVERIFY(progress && progress->isVisible());
        // Both middles are read before the wait, while the progress is still open.
        const QPoint centre = progress->geometry().center();
        const QPoint middle = window.geometry().center();
        QSignalSpy finished(&updater, &TarvelExternalUpdater::checkFinished);
        QVERIFY(finished.wait(10000));
        qApp->removeEventFilter(&placing);
        QVERIFY2(
            (centre - middle).manhattanLength() <= 4,
            qPrintable(
                QStringLiteral("at %1,%2, the window's middle at %3,%4").arg(centre.x()).arg(centre.y()).arg(middle.x()).arg(middle.y())));
    }

    void aProgramThatCannotStart()
    {
        UpdaterSandbox sandbox;
        // The script is present but not executable. The check is silent, yet the failed start must
        // still be shown.
        sandbox.writeUpdater("exit 0", false);
        auto updater = sandbox.make();
        QVERIFY(runCheck(*updater, false));
        QCOMPARE(boxes().size(), 1);
        QCOMPARE(boxes().first()->windowTitle(), QStringLiteral("Update Check Failed"));
        QVERIFY(boxes().first()->text().startsWith(QStringLiteral("Failed to start after 5 seconds\nReason: ")));
    }

    void offerAndAnswers_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("skippedAfter");
        QTest::addColumn<int>("quits");
        // Each row begins with the version already marked as skipped, so false afterwards means
        // that the answer removed the mark. Installing removes it as well.
        QTest::newRow("skip") << "skipButton" << true << 0;
        QTest::newRow("remind later clears an old skip") << "remindButton" << false << 0;
        QTest::newRow("install") << "installButton" << false << 1;
    }
    void offerAndAnswers()
    {
        QFETCH(QString, button);
        QFETCH(bool, skippedAfter);
        QFETCH(int, quits);
        UpdaterSandbox sandbox;
        // One script serves both runs: for a check it prints the answer and exits with 100, which
        // means an update is available, and for the install it just exits with 0.
        sandbox.writeUpdater("if [ \"$1\" = --check-only ]; then printf '" + UpdateOutput + "'; exit 100; fi; exit 0");
        sandbox.writeSettings([](QSettings& s) { s.setValue(QStringLiteral("skip/release-2.0"), true); });
        auto updater = sandbox.make();
        updater->setBetaAllowed(true);
        QSignalSpy finished(updater.get(), &TarvelExternalUpdater::checkFinished);
        // A user-asked check ignores the skip list.
        updater->checkForUpdates(true);
        QTRY_VERIFY(offer());
        UpdateAvailableDialog* dialog = offer();
        QVERIFY(dialog->releaseNotesBrowser()->toHtml().contains(QStringLiteral("second line")));
        UiShots::save(dialog, QStringLiteral("UpdateAvailableDialog"));
        // The check counts as running while the offer is open; checkFinished follows only after a
        // button is pressed.
        QVERIFY(updater->isChecking());
        dialog->findChild<QPushButton*>(button)->click();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(sandbox.quits, quits);
        QSettings settings(sandbox.settingsFile(), QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("skip/release-2.0"), false).toBool(), skippedAfter);
        // The install run is a separate process that records its arguments in its own time, so the
        // list is polled.
        if (quits)
            QTRY_VERIFY(sandbox.recordedArgs().contains(QStringLiteral("--install-version")));
        if (quits) {
            const QStringList args = sandbox.recordedArgs();
            // The check's arguments come first in the file, so the slice begins two entries before
            // --install-version, at --dir. It runs to the end, which also shows that --pre-release
            // comes last.
            QCOMPARE(args.mid(args.indexOf(QStringLiteral("--install-version")) - 2),
                     (QStringList{"--dir", QDir(sandbox.dataDir()).absolutePath(), "--install-version", "release-2.0", "--pre-release"}));
        }
    }

    // The updater reports the version from the release feed: the offer names it as written.
    void offeredVersionIsShownAsWritten_data()
    {
        QTest::addColumn<QString>("version");
        QTest::newRow("italics") << "2.0 <i>beta</i>";
        QTest::newRow("link") << "<a href=\"smb://host/share\">2.0</a>";
    }
    void offeredVersionIsShownAsWritten()
    {
        QFETCH(QString, version);
        UpdateAvailableDialog dialog(QStringLiteral("1.0"), version, QStringLiteral("Fixes."));
        const QStringList texts = ShownText::texts(&dialog);
        QVERIFY2(ShownText::anyContains(texts, QStringLiteral("Version %1 is now available").arg(version)),
                 qPrintable(texts.join(QLatin1Char('|'))));
        // With the second row, a version treated as rich text would show up here as a link.
        QCOMPARE(ShownText::links(&dialog), QStringList());
    }

    void releaseNotesOpenOnlyWebLinks()
    {
        UrlCatcher catcher;
        // The notes mix an HTML anchor with a Markdown link, so both forms reach the browser.
        UpdateAvailableDialog dialog(
            QStringLiteral("1.0"), QStringLiteral("2.0"),
            QStringLiteral("See <a href=\"file:///etc/passwd\">this</a> and [the site](https://example.org/notes)."));
        QVERIFY(dialog.releaseNotesBrowser()->toHtml().contains(QStringLiteral("the site")));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Update Available"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY2(SizeChecks::contentFault(&dialog).isEmpty(), qPrintable(SizeChecks::contentFault(&dialog)));
        // Emitting the signal stands in for a click. The file link goes first and must leave no
        // entry, so the web address is the only one caught.
        Q_EMIT dialog.releaseNotesBrowser()->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
        Q_EMIT dialog.releaseNotesBrowser()->anchorClicked(QUrl(QStringLiteral("https://example.org/notes")));
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/notes"))});
    }

    void silentCheckRespectsTheSkipList()
    {
        UpdaterSandbox sandbox;
        sandbox.writeUpdater("printf '" + UpdateOutput + "'; exit 100");
        // Marks the offered tag as skipped. The silent check then ends without a dialog to answer,
        // which is why runCheck can be used even with exit code 100.
        sandbox.writeSettings([](QSettings& s) { s.setValue(QStringLiteral("skip/release-2.0"), true); });
        auto updater = sandbox.make();
        QVERIFY(runCheck(*updater, false));
        QVERIFY(!offer());
        QVERIFY(boxes().isEmpty());
    }

    void installThatCannotStartKeepsTheLauncher()
    {
        UpdaterSandbox sandbox;
        // The script takes away its own execute bit after answering, so the check succeeds and
        // only the start of the install fails.
        sandbox.writeUpdater("printf '" + UpdateOutput + "'; chmod -x \"$0\"; exit 100");
        auto updater = sandbox.make();
        QSignalSpy finished(updater.get(), &TarvelExternalUpdater::checkFinished);
        updater->checkForUpdates(true);
        QTRY_VERIFY(offer());
        offer()->findChild<QPushButton*>(QStringLiteral("installButton"))->click();
        QTRY_COMPARE(finished.size(), 1);
        // The quit request depends on the install having started; here the program stays open and
        // shows a box instead.
        QCOMPARE(sandbox.quits, 0);
        QCOMPARE(boxes().size(), 1);
        QCOMPARE(boxes().first()->windowTitle(), QStringLiteral("Update Failed"));
    }

    void timer_data()
    {
        QTest::addColumn<bool>("autoCheck");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("hoursAgo");  // -1: never checked
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("timeoutSeconds");
        QTest::newRow("never checked") << true << 86400 << -1 << true << 0;
        // The interval is in seconds: 86400 is 24 hours, and with 23 of them gone 3600 seconds
        // remain.
        QTest::newRow("23 hours ago") << true << 86400 << 23 << true << 3600;
        // After 100 hours the difference is negative and becomes 0, so the check is due at once.
        QTest::newRow("long ago") << true << 86400 << 100 << true << 0;
        QTest::newRow("automatic checks off") << false << 86400 << -1 << false << 0;
        // A negative interval leaves the timer off even though automatic checks are on.
        QTest::newRow("negative interval") << true << -5 << -1 << false << 0;
    }
    void timer()
    {
        QFETCH(bool, autoCheck);
        QFETCH(int, interval);
        QFETCH(int, hoursAgo);
        QFETCH(bool, active);
        QFETCH(int, timeoutSeconds);
        UpdaterSandbox sandbox;
        sandbox.writeUpdater("exit 0");
        sandbox.writeSettings([&](QSettings& s) {
            s.setValue(QStringLiteral("auto_check"), autoCheck);
            s.setValue(QStringLiteral("update_interval"), interval);
            // For -1 the key is left out altogether, which is how a first start looks.
            if (hoursAgo >= 0)
                s.setValue(QStringLiteral("last_check"), QDateTime::currentDateTime().addSecs(-hoursAgo * 3600).toString(Qt::ISODate));
        });
        auto updater = sandbox.make();
        // No events are processed between construction and this line, so even a timer with a
        // timeout of 0 is still active.
        QCOMPARE(updater->autoCheckTimerActive(), active);
        // Two seconds of slack cover the time between saving the date and reading the timer. An
        // inactive timer has no timeout to compare.
        if (active)
            QVERIFY(std::abs(updater->autoCheckTimeoutMs() / 1000 - timeoutSeconds) <= 2);
    }

    void dueTimerChecksSilentlyAndRestartsWithAFullInterval()
    {
        UpdaterSandbox sandbox;
        sandbox.writeUpdater("exit 0");
        auto updater = sandbox.make();
        // With no settings file the defaults apply and the check is due at once. The timer can
        // fire only when the loop turns in wait, so the spy is connected in time.
        QSignalSpy finished(updater.get(), &TarvelExternalUpdater::checkFinished);
        QVERIFY(finished.wait(10000));
        QVERIFY(boxes().isEmpty());
        QVERIFY(updater->autoCheckTimerActive());
        // 86400000 ms is the default interval of 24 hours, counted anew once the check has
        // finished.
        QVERIFY(std::abs(updater->autoCheckTimeoutMs() - 86400000) <= 2000);
    }

    void zeroIntervalChecksOnceAtStart()
    {
        UpdaterSandbox sandbox;
        sandbox.writeUpdater("exit 0");
        sandbox.writeSettings([](QSettings& s) { s.setValue(QStringLiteral("update_interval"), 0); });
        auto updater = std::make_unique<TarvelExternalUpdater>(nullptr, sandbox.root.path(), sandbox.dataDir());
        // Interval 0 starts the check inside the constructor rather than through the timer, so it
        // is running before any event is processed.
        QVERIFY(updater->isChecking());
        QVERIFY(!updater->autoCheckTimerActive());
        QSignalSpy finished(updater.get(), &TarvelExternalUpdater::checkFinished);
        QVERIFY(finished.wait(10000));
        // Finishing the check must not start the timer either, since an interval of 0 would then
        // repeat checks without pause.
        QVERIFY(!updater->autoCheckTimerActive());
    }

    void settingsAreWritten()
    {
        UpdaterSandbox sandbox;
        sandbox.writeUpdater("exit 0");
        // Text that is not a number falls back to the default of 86400 seconds.
        sandbox.writeSettings([](QSettings& s) { s.setValue(QStringLiteral("update_interval"), QStringLiteral("soon")); });
        auto updater = sandbox.make();
        QCOMPARE(updater->getUpdateCheckInterval(), 86400.0);
        updater->setAutomaticallyChecksForUpdates(false);
        // The timer was running after construction, as no check had been recorded; turning
        // automatic checks off stops it immediately.
        QVERIFY(!updater->autoCheckTimerActive());
        updater->setUpdateCheckInterval(7200);
        updater->setBetaAllowed(true);
        // Reads through a second QSettings while the updater is still alive, so the setters must
        // not leave saving to its destructor.
        QSettings settings(sandbox.settingsFile(), QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("auto_check")).toBool(), false);
        QCOMPARE(settings.value(QStringLiteral("update_interval")).toDouble(), 7200.0);
        QCOMPARE(settings.value(QStringLiteral("allow_beta")).toBool(), true);
        // A check started by call still runs with automatic checks off, and the beta setting adds
        // its argument at the end.
        QVERIFY(runCheck(*updater, false));
        QCOMPARE(sandbox.recordedArgs().last(), QStringLiteral("--pre-release"));
    }
};

QTEST_MAIN(TarvelExternalUpdaterTest)
#include "tst_TarvelExternalUpdater.moc"
