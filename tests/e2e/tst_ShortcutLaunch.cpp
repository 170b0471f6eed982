/*
 * Runs the launcher end to end by starting this same executable a second time as the program and
 * judging it from outside. main() chooses the role from kProgramArgument: with it, the free
 * runProgram() builds the real Application and a Driver that plays a scripted list of moves;
 * without it, QTest runs the slots below. The scenario name travels to the child in
 * SHORTCUT_SCENARIO, and the answers come back as an exit code, "program: " lines in the output
 * and a marker file. In the two running-copy scenarios the child starts further copies itself, and
 * their output flows up through it to the test.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>

#include "Application.h"
#include "EntryPoint.h"
#include "GameInstanceCreator.h"
#include "GameServers.h"
#include "LauncherSandbox.h"
#include "TestInstanceKind.h"
#include "TestUtil.h"
#include "UiShots.h"
#include "dialogs/ChooseOfflineNameDialog.h"
#include "instancewindow/InstanceWindow.h"
#include "mainwindow/MainWindow.h"

// What a desktop shortcut runs: the program started with "--launch" and no window of its own.
// The test runs itself again as the program (its real start-up, offscreen) and answers the
// launch's dialogs from inside it, as the person at the screen would; the program must end by
// itself with the launch's verdict.
namespace {

// main() looks for this argument and runProgram() strips it, so Application does not receive it.
// Each place that starts a copy has to pass it, or the copy would run the tests instead.
constexpr const char* kProgramArgument = "--shortcut-launch-program";
// Allowed for each single move, since the clock restarts after every one.
constexpr int kMoveTimeoutMs = 120000;
// Allowed for a whole run, and twice the limit for one move: a child stuck on its first move
// reports that move by name after 120 s, well before the test kills it at 240 s.
constexpr int kRunTimeoutMs = 240000;

// ---------------------------------------------------------------------------------------------
// Inside the program.

template <typename T>
T* shown(const std::function<bool(T*)>& fits = {})
{
    // The first visible top-level widget of type T that fits wins, and Qt promises no order for
    // this list, so a caller that may face several such windows has to pass a filter. An empty
    // filter accepts any visible T. Callers look the window up again in each step instead of
    // keeping the pointer, because it may be closed and deleted in between.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* widget = qobject_cast<T*>(window);
        if (widget && widget->isVisible() && (!fits || fits(widget)))
            return widget;
    }
    return nullptr;
}

// The title has to match exactly. Several different boxes are titled "Error", so callers check the
// text as well.
QMessageBox* shownBox(const QString& title)
{
    return shown<QMessageBox>([&title](QMessageBox* box) { return box->windowTitle() == title; });
}

// The click is queued and runs from the event loop after the current move has returned. Clicked
// directly, the button's handlers, with any nested event loop they open, would run inside act()
// while m_busy is set, and no further move could be made until they ended. The QPointer covers a
// button deleted before its turn; then, as with a null button, nothing is clicked and the next
// move runs into its time limit.
void clickLater(QAbstractButton* button)
{
    QPointer<QAbstractButton> target(button);
    QTimer::singleShot(0, qApp, [target] {
        if (target)
            QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    });
}

void say(const QString& line)
{
    // The prefix is what programLines() filters on and what the tests search for, so both sides
    // have to change together.
    std::fprintf(stdout, "program: %s\n", qPrintable(line));
    // Standard output is a pipe here and therefore buffered, and std::_Exit() does not flush it;
    // without this the line naming the failed move would be lost.
    std::fflush(stdout);
}

// The person's moves: each waits for what would be on the screen, then acts.
class Driver : public QObject {
public:
    // Moves run strictly in the order they are added. Add them all before start(): tick() holds a
    // reference into m_moves while a move runs, and an append from inside it could relocate the
    // list.
    void add(const QString& what, std::function<bool()> ready, std::function<void()> act)
    {
        m_moves.append({what, std::move(ready), std::move(act)});
    }

    void start()
    {
        // Tells the test how far the script got. With three moves and m_next at 1, the line is
        // "quit before: " and the name of the second move; "done" means that every act was carried
        // out. The main window line is printed so that a test can require its absence.
        connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
            say(m_next >= m_moves.size() ? QStringLiteral("done") : QStringLiteral("quit before: ") + m_moves.at(m_next).what);
            if (APPLICATION->mainWindow())
                say(QStringLiteral("a main window was shown"));
        });
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, &Driver::tick);
        m_clock.start();
        m_timer.start();
    }

private:
    struct Move {
        QString what;
        std::function<bool()> ready;
        std::function<void()> act;
    };

    // Polls the current move: while it is not ready nothing changes, and once it is, its act runs
    // exactly once. At most one move is made per timeout, which gives the event loop a turn
    // between moves.
    void tick()
    {
        // A ready or act that processes events can let the timer enter here again. The flag makes
        // that a plain return; otherwise the following move could start in the middle of this one.
        if (m_busy || m_next >= m_moves.size())
            return;
        const Move& move = m_moves.at(m_next);
        m_busy = true;
        const bool ready = move.ready();
        m_busy = false;
        if (!ready) {
            if (m_clock.elapsed() > kMoveTimeoutMs) {
                say(QStringLiteral("FAILED waiting for: ") + move.what);
                // Ends at once, without destructors or aboutToQuit, so no "quit before" line
                // follows. Code 3 keeps a stuck script apart from a program that did not start (2)
                // and from the verdicts 0 and 1 that the tests expect.
                std::_Exit(3);
            }
            return;
        }
        say(QStringLiteral("seen: ") + move.what);
        // Advanced before the act, so that a quit caused by the act counts this move as made: in
        // "cancel", the only move takes m_next from 0 to 1, and the quit handler prints "done".
        ++m_next;
        // The next move's wait is measured from here, so the time this act takes counts against
        // it.
        m_clock.restart();
        m_busy = true;
        move.act();
        m_busy = false;
    }

    QList<Move> m_moves;
    qsizetype m_next = 0;
    bool m_busy = false;
    QTimer m_timer;
    QElapsedTimer m_clock;
};

// Without an account the launch says so and offers the ways on.
bool noAccountBox()
{
    // The text alone would not do: "No account has the profile name nobody." contains "No account"
    // too. The two buttons tell this box from that one.
    QMessageBox* box = shownBox(QStringLiteral("Error"));
    return box && box->text().contains(QStringLiteral("No account")) && box->findChild<QPushButton*>(QStringLiteral("playOfflineButton")) &&
           box->findChild<QPushButton*>(QStringLiteral("manageAccountsButton"));
}

// The names compared here are the ones the test slots pass to runProgram(). An unknown name adds
// no moves; the driver then does nothing and reports "done" whenever the program quits.
void addMoves(Driver& driver, const QString& scenario)
{
    if (scenario == QLatin1String("offline")) {
        driver.add(QStringLiteral("the box about the missing account"), noAccountBox, [] {
            QMessageBox* box = shownBox(QStringLiteral("Error"));
            UiShots::save(box, QStringLiteral("shortcut-launch-no-account"));
            clickLater(box->findChild<QPushButton*>(QStringLiteral("playOfflineButton")));
        });
        driver.add(
            QStringLiteral("the player name question"), [] { return shown<ChooseOfflineNameDialog>() != nullptr; },
            [] {
                ChooseOfflineNameDialog* dialog = shown<ChooseOfflineNameDialog>();
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("usernameTextBox"));
                // Typing replaces the selection, so the name is exactly "Drifter" whatever the
                // field held before. The test later looks for "arg: Drifter" in the marker file.
                name->selectAll();
                QTest::keyClicks(name, QStringLiteral("Drifter"));
                clickLater(dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok));
            });
    } else if (scenario == QLatin1String("cancel")) {
        driver.add(QStringLiteral("the box about the missing account"), noAccountBox,
                   [] { clickLater(shownBox(QStringLiteral("Error"))->button(QMessageBox::Cancel)); });
    } else if (scenario == QLatin1String("unknown profile")) {
        driver.add(
            QStringLiteral("the box about the unknown profile"),
            [] {
                QMessageBox* box = shownBox(QStringLiteral("Error"));
                // Compared as a whole, so a change to the message shows up as this move timing
                // out.
                return box && box->text() == QStringLiteral("No account has the profile name nobody.");
            },
            [] {
                QMessageBox* box = shownBox(QStringLiteral("Error"));
                UiShots::save(box, QStringLiteral("shortcut-launch-unknown-profile"));
                clickLater(box->button(QMessageBox::Ok));
            });
    } else if (scenario == QLatin1String("running copy")) {
        // Two shortcuts clicked while the program runs, each naming what is not there: one copy
        // each hands its launch over and ends; the running copy shows why it cannot start.
        const auto handOver = [](const QStringList& arguments) {
            // The copy belongs to qApp and deletes itself once it has finished. Its channels are
            // forwarded to this program's own, which is how its "handed over" line reaches the
            // output that the test counts.
            auto* copy = new QProcess(qApp);
            copy->setProcessChannelMode(QProcess::ForwardedChannels);
            QObject::connect(copy, &QProcess::finished, qApp, [copy](int exitCode, QProcess::ExitStatus status) {
                // A crash is reported as -1, so it cannot pass for a clean exit with 0. A copy
                // that fails to start emits no finished signal and prints no line, which leaves
                // the test's count of two short.
                say(QStringLiteral("hand-over ended: %1").arg(status == QProcess::NormalExit ? exitCode : -1));
                copy->deleteLater();
            });
            // The current directory is read when the copy is started, not when the moves are
            // added. The copy also inherits SHORTCUT_SCENARIO, but one that hands over returns
            // from runProgram() before any moves are added.
            copy->start(QCoreApplication::applicationFilePath(),
                        QStringList{QString::fromLatin1(kProgramArgument), QStringLiteral("--dir"), QDir::currentPath()} + arguments);
        };
        const auto reasonBox = [](const QString& text) {
            // The returned check runs long after addMoves() has ended, so it holds its own copy of
            // the text.
            return [text] {
                QMessageBox* box = shownBox(QStringLiteral("Error"));
                return box && box->text() == text;
            };
        };
        driver.add(
            QStringLiteral("the main window"), [] { return APPLICATION->mainWindow() && APPLICATION->mainWindow()->isVisible(); },
            [handOver] {
                handOver({QStringLiteral("--launch"), QStringLiteral("plain"), QStringLiteral("--profile"), QStringLiteral("nobody")});
            });
        driver.add(QStringLiteral("the box about the unknown profile"),
                   reasonBox(QStringLiteral("No account has the profile name nobody.")), [handOver] {
                       QMessageBox* box = shownBox(QStringLiteral("Error"));
                       UiShots::save(box, QStringLiteral("running-copy-unknown-profile"));
                       clickLater(box->button(QMessageBox::Ok));
                       // Started while the click on the first box is still queued. The next move
                       // compares the full text, so the old box cannot be taken for the new one.
                       handOver({QStringLiteral("--launch"), QStringLiteral("ghost")});
                   });
        driver.add(QStringLiteral("the box about the unknown instance"), reasonBox(QStringLiteral("No instance has the id ghost.")), [] {
            clickLater(shownBox(QStringLiteral("Error"))->button(QMessageBox::Ok));
            // The delay lets the queued click close the box first; closing the main window then
            // brings the program to its end. Both copies must have been reported by then, since
            // their finished handlers need this event loop.
            QTimer::singleShot(200, qApp, [] { APPLICATION->mainWindow()->close(); });
        });
    } else if (scenario == QLatin1String("running copy while updated")) {
        // A shortcut clicked while an update moves the instance's files: the handed-over launch is
        // refused with the reason, and one handed over once the update has ended goes on.
        const auto handOver = [] {
            auto* copy = new QProcess(qApp);
            copy->setProcessChannelMode(QProcess::ForwardedChannels);
            QObject::connect(copy, &QProcess::finished, qApp, [copy](int exitCode, QProcess::ExitStatus status) {
                say(QStringLiteral("hand-over ended: %1").arg(status == QProcess::NormalExit ? exitCode : -1));
                copy->deleteLater();
            });
            copy->start(QCoreApplication::applicationFilePath(),
                        QStringList{QString::fromLatin1(kProgramArgument), QStringLiteral("--dir"), QDir::currentPath(),
                                    QStringLiteral("--launch"), QStringLiteral("plain")});
        };
        // Looked up afresh at each use. The id is the name of the folder that initTestCase()
        // writes under instances.
        const auto plain = [] { return APPLICATION->instances()->getInstanceById(QStringLiteral("plain")); };
        driver.add(
            QStringLiteral("the main window with the instance"),
            [plain] { return APPLICATION->mainWindow() && APPLICATION->mainWindow()->isVisible() && plain(); },
            [handOver, plain] {
                // Set before the copy is started, so the launch cannot arrive ahead of the flag.
                plain()->setUpdating(true);
                handOver();
            });
        driver.add(
            QStringLiteral("the launch's answer while the instance is updated"),
            [] {
                QMessageBox* box = shownBox(QStringLiteral("Error"));
                // Also accepts the wrong answers, a console window or the missing-account box. A
                // launch that was not refused is then reported at once by the act below, instead
                // of after the full 120 s wait.
                return (box && box->text().contains(QStringLiteral("is being updated"))) || shown<InstanceWindow>() || noAccountBox();
            },
            [handOver, plain] {
                if (!shownBox(QStringLiteral("Error")) ||
                    !shownBox(QStringLiteral("Error"))->text().contains(QStringLiteral("is being updated"))) {
                    say(QStringLiteral("FAILED: the launch was not refused"));
                    std::_Exit(3);
                }
                clickLater(shownBox(QStringLiteral("Error"))->button(QMessageBox::Ok));
                // Cleared before the second hand-over, which follows 200 ms later, after the
                // queued click has had its turn at the refusal box.
                plain()->setUpdating(false);
                QTimer::singleShot(200, qApp, handOver);
            });
        driver.add(QStringLiteral("the box about the missing account, once the update has ended"), noAccountBox, [] {
            clickLater(shownBox(QStringLiteral("Error"))->button(QMessageBox::Cancel));
            QTimer::singleShot(200, qApp, [] { APPLICATION->mainWindow()->close(); });
        });
    } else if (scenario == QLatin1String("crash")) {
        driver.add(
            QStringLiteral("the crash assistant over the console"),
            [] {
                QMessageBox* box = shownBox(QStringLiteral("Crash Assistant"));
                // The console must already be open behind the assistant, because the next move
                // expects it to remain once the assistant has gone.
                return box && shown<InstanceWindow>() && box->findChild<QPushButton*>(QStringLiteral("openConsoleButton"));
            },
            [] {
                QMessageBox* box = shownBox(QStringLiteral("Crash Assistant"));
                // Carries the box's wording out to the test, which checks the start of the text
                // and a phrase about the console.
                say(QStringLiteral("assistant: ") + box->text() + QStringLiteral(" | ") + box->informativeText());
                UiShots::save(box, QStringLiteral("shortcut-launch-crash-assistant"));
                clickLater(box->findChild<QPushButton*>(QStringLiteral("openConsoleButton")));
            });
        // A person reads the console a moment before closing it.
        auto alone = std::make_shared<QElapsedTimer>();
        // The timer is shared through a pointer because the check is a stored, copyable function,
        // and its state has to last from one poll to the next.
        driver.add(
            QStringLiteral("the console alone, to close"),
            [alone] {
                if (shownBox(QStringLiteral("Crash Assistant")) || !shown<InstanceWindow>()) {
                    // Only an unbroken stretch counts: if the assistant is seen again after 400
                    // ms, the count starts over from zero and another full second is needed.
                    alone->invalidate();
                    return false;
                }
                if (!alone->isValid())
                    alone->start();
                return alone->elapsed() > 1000;
            },
            [] { shown<InstanceWindow>()->close(); });
    }
}

int runProgram(int argc, char** argv)
{
    // Qt keeps referring to argc and argv for as long as the application object lives, so the
    // strings, the pointers and the count are locals declared before app and are destroyed after
    // it.
    std::vector<QByteArray> storage;
    for (int i = 0; i < argc; ++i) {
        if (qstrcmp(argv[i], kProgramArgument) != 0)
            storage.emplace_back(argv[i]);
    }
    std::vector<char*> programArgv;
    for (QByteArray& argument : storage)
        programArgv.push_back(argument.data());
    // Ends the array with a null pointer, as argv conventionally does. The count is taken from
    // storage so as to leave it out: "tst", the program argument, "--dir" and "d" become a count
    // of 3 and four pointers.
    programArgv.push_back(nullptr);
    int programArgc = int(storage.size());

    // These two calls come before the Application constructor, while the remaining resources wait
    // until the status shows that this process will go on running.
    EntryPoint::applyChromiumFlagsDefault();
    EntryPoint::registerMainResources();
    Application app(programArgc, programArgv.data());
    // Another running copy has taken the launch. This process ends with 0, without a driver or an
    // event loop of its own.
    if (app.status() == Application::Succeeded) {
        say(QStringLiteral("handed over"));
        return 0;
    }
    if (app.status() != Application::StartingUp && app.status() != Application::Initialized) {
        say(QStringLiteral("did not start"));
        return 2;
    }
    EntryPoint::registerRemainingResources();
    // Declared after app and so destroyed before it, which lets its timer go while the application
    // still exists.
    Driver driver;
    addMoves(driver, qEnvironmentVariable("SHORTCUT_SCENARIO"));
    driver.start();
    return Application::exec();
}

// ---------------------------------------------------------------------------------------------
// The test, outside the program.

QByteArray settingsFile(const QString& metaUrl, const QString& resourceUrl)
{
    return launcherSettingsFile({{QStringLiteral("MetaURLOverride"), metaUrl}, {QStringLiteral("ResourceURLOverride"), resourceUrl}});
}

struct Run {
    // Stays -1 when the program crashes or has to be killed, so such a run matches neither of the
    // expected codes 0 and 1.
    int exitCode = -1;
    QString output;
};

}  // namespace

// The slots share one sandbox, one data folder and one set of servers, all prepared by
// initTestCase(); what a launch leaves in the data folder is still there for the next slot.
class ShortcutLaunchTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_sandbox;
    // Declared after m_sandbox and therefore destroyed first, while the folder it was started from
    // still exists.
    GameServers m_servers;
    QString m_data;
    // Stays empty when there is no JDK, so tests that run without one have to name an instance
    // themselves.
    QString m_instanceId;

    // The path is passed on in GAME_MARKER. The tests take the file's existence as the sign that
    // the game was really started.
    QString marker() const { return m_sandbox.filePath(QStringLiteral("marker.txt")); }
    bool m_hasJdk = false;

    // Runs the program with "--launch" and the instance, or, with "-" for the instance, without.
    Run runProgram(const QString& scenario, const QStringList& extraArguments, int gameExit, const QString& instanceId = QString())
    {
        QStringList arguments{QString::fromLatin1(kProgramArgument), QStringLiteral("--dir"), m_data};
        // For example, an empty id launches m_instanceId, "plain" launches that instance, and "-"
        // leaves out "--launch", so that the program comes up with its main window.
        if (instanceId != QLatin1String("-"))
            arguments += QStringList{QStringLiteral("--launch"), instanceId.isEmpty() ? m_instanceId : instanceId};
        QProcessEnvironment environment = launcherSandboxEnvironment(m_sandbox.path());
        environment.insert(QStringLiteral("SHORTCUT_SCENARIO"), scenario);
        environment.insert(QStringLiteral("GAME_MARKER"), marker());
        environment.insert(QStringLiteral("GAME_EXIT"), QString::number(gameExit));
        // Removes what an earlier slot's game left; otherwise the checks that no game was started
        // could fail on an old file.
        QFile::remove(marker());
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(m_sandbox.path());
        // Standard error joins standard output, so a single search covers both the "program: "
        // lines and the messages meant for a terminal.
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QCoreApplication::applicationFilePath(), arguments + extraArguments);
        QByteArray output;
        // Waiting this way keeps this process's events running, which QProcess relies on to notice
        // output and the child's end.
        const bool ended = QTest::qWaitFor(
            [&] {
                output += program.readAll();
                return program.state() == QProcess::NotRunning;
            },
            kRunTimeoutMs);
        // Collects whatever arrived between the last read and the moment the program was seen to
        // have ended.
        output += program.readAll();
        Run run;
        if (!ended) {
            program.kill();
            program.waitForFinished(5000);
        } else if (program.exitStatus() == QProcess::NormalExit) {
            run.exitCode = program.exitCode();
        }
        run.output = QString::fromUtf8(output);
        return run;
    }

    // Builds the message for a failed check: the exit code, the driver's own lines and the last
    // 3000 characters of everything, enough to see which move was reached.
    static QString programLines(const Run& run)
    {
        QStringList lines;
        for (const QString& line : run.output.split(QLatin1Char('\n'))) {
            if (line.startsWith(QStringLiteral("program:")))
                lines.append(line);
        }
        return QStringLiteral("exit code %1\n").arg(run.exitCode) + lines.join(QLatin1Char('\n')) + QStringLiteral("\n--- last output:\n") +
               run.output.right(3000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_sandbox.isValid());
        m_data = m_sandbox.filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(m_data));
        // An instance that no launch here gets as far as starting.
        QVERIFY(writeTestInstance(QDir(m_data).filePath(QStringLiteral("instances/plain")), "InstanceType=OneSix\nname=Plain\n"));
        // Written before the search for a JDK, so the slots that need none have settings too. It
        // is replaced below once the servers are running, because their addresses are known only
        // then.
        TestUtil::writeFile(QDir(m_data).filePath(QStringLiteral("dorozozirivodu.cfg")), settingsFile(QString(), QString()));
        for (const char* tool : {"java", "javac", "jar"}) {
            // One missing tool is enough to leave m_hasJdk false. Returning early is not a
            // failure: the slots that play the real game skip, and those using "plain" still run.
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                return;
        }
        m_hasJdk = true;
        QString error;
        const QString jars = m_sandbox.filePath(QStringLiteral("game"));
        QVERIFY2(GameServers::build(jars, &error), qPrintable(error));
        QVERIFY(m_servers.start(jars));
        // Needs the servers already started, since the instance is created against them.
        m_instanceId = GameInstanceCreator::create(m_data, m_servers, QStringLiteral("Shortcut Game"), &error);
        QVERIFY2(!m_instanceId.isEmpty(), qPrintable(error));
        TestUtil::writeFile(QDir(m_data).filePath(QStringLiteral("dorozozirivodu.cfg")),
                            settingsFile(m_servers.metaUrl(), m_servers.resourceUrl()));
    }

    void withoutAccountThePlayerPlaysOffline()
    {
        if (!m_hasJdk)
            QSKIP("No JDK on this machine");
        const Run run = runProgram(QStringLiteral("offline"), {}, 0);
        QVERIFY2(run.exitCode == 0, qPrintable(programLines(run)));
        QVERIFY2(run.output.contains(QStringLiteral("program: done")), qPrintable(programLines(run)));
        // A launch from a shortcut has to finish without the main window ever having been opened.
        QVERIFY2(!run.output.contains(QStringLiteral("a main window was shown")), qPrintable(programLines(run)));
        const QString game = QString::fromUtf8(TestUtil::readFile(marker()));
        QVERIFY2(game.contains(QStringLiteral("arg: Drifter")), qPrintable(game));
    }

    void withoutAccountCancelledTheRunFails()
    {
        if (!m_hasJdk)
            QSKIP("No JDK on this machine");
        const Run run = runProgram(QStringLiteral("cancel"), {}, 0);
        // The game was told to exit with 0, so the 1 here can only come from the cancelled launch;
        // the missing marker below confirms that no game ran.
        QVERIFY2(run.exitCode == 1, qPrintable(programLines(run)));
        QVERIFY2(run.output.contains(QStringLiteral("program: done")), qPrintable(programLines(run)));
        QVERIFY(!QFileInfo::exists(marker()));
    }

    void crashedGameShowsTheAssistantAndTheRunFails()
    {
        if (!m_hasJdk)
            QSKIP("No JDK on this machine");
        // The offline name is given on the command line because this scenario has no move for the
        // missing-account box; if it appeared, the first wait would time out. The last argument
        // makes the game itself exit with 1.
        const Run run = runProgram(QStringLiteral("crash"), {QStringLiteral("--offline"), QStringLiteral("Player")}, 1);
        // The program ended when the console was closed, with the launch's verdict.
        QVERIFY2(run.exitCode == 1, qPrintable(programLines(run)));
        QVERIFY2(run.output.contains(QStringLiteral("program: done")), qPrintable(programLines(run)));
        QVERIFY2(run.output.contains(QStringLiteral("program: assistant: Shortcut Game stopped")), qPrintable(programLines(run)));
        QVERIFY2(run.output.contains(QStringLiteral("The console of the instance")), qPrintable(programLines(run)));
        QVERIFY(QFileInfo::exists(marker()));
    }

    // The account a shortcut names is gone: nobody reads the standard error of a shortcut, so the
    // reason comes in a box, and the run fails once it is closed.
    void unknownProfileIsShownAndTheRunFails()
    {
        // Uses "plain", which needs neither a JDK nor the servers, because the launch stops at the
        // profile.
        const Run run = runProgram(QStringLiteral("unknown profile"), {QStringLiteral("--profile"), QStringLiteral("nobody")}, 0,
                                   QStringLiteral("plain"));
        QVERIFY2(run.exitCode == 1, qPrintable(programLines(run)));
        QVERIFY2(run.output.contains(QStringLiteral("program: done")), qPrintable(programLines(run)));
        QVERIFY2(!run.output.contains(QStringLiteral("a main window was shown")), qPrintable(programLines(run)));
        // Still also on the standard error, for a run from a terminal.
        QVERIFY2(run.output.contains(QStringLiteral("No account has the profile name nobody.")), qPrintable(programLines(run)));
        QVERIFY(!QFileInfo::exists(marker()));
    }

    // A shortcut clicked while the program runs hands its launch over and ends well; when the
    // launch cannot start, the running copy says why, as a first start does.
    void runningCopyShowsWhyAHandedOverLaunchCannotStart()
    {
        const Run run = runProgram(QStringLiteral("running copy"), {}, 0, QStringLiteral("-"));
        QVERIFY2(run.output.contains(QStringLiteral("program: done")), qPrintable(programLines(run)));
        // These lines are printed by the two copies, and those counted next by the running program
        // when each copy ends. Exactly two of each shows that both launches were passed on and
        // neither copy stayed open.
        QCOMPARE(run.output.count(QStringLiteral("program: handed over")), 2);
        QCOMPARE(run.output.count(QStringLiteral("program: hand-over ended: 0")), 2);
        QVERIFY(!QFileInfo::exists(marker()));
    }

    // While an update moves an instance's files, a launch handed over from a shortcut is refused
    // and says why; once the update has ended the next one goes on.
    void handedOverLaunchWaitsForTheUpdate()
    {
        const Run run = runProgram(QStringLiteral("running copy while updated"), {}, 0, QStringLiteral("-"));
        // Here "done" also proves that the second launch went on: the script's last move waits for
        // the missing-account box, which appears only after the update flag is cleared. That box
        // is cancelled, so there is still no marker.
        QVERIFY2(run.output.contains(QStringLiteral("program: done")), qPrintable(programLines(run)));
        QCOMPARE(run.output.count(QStringLiteral("program: hand-over ended: 0")), 2);
        QVERIFY(!QFileInfo::exists(marker()));
    }
};

int main(int argc, char** argv)
{
    // Decided before any application object is created, because a process can hold only one at a
    // time, and the program needs its own Application where the test runner makes do with a
    // QCoreApplication.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], kProgramArgument) == 0)
            return runProgram(argc, argv);
    }
    QCoreApplication app(argc, argv);
    ShortcutLaunchTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ShortcutLaunch.moc"
