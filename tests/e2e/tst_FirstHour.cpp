/*
 * Plays a user's session with the launcher and checks what it leaves on disk. One executable has
 * two roles, and main() picks one by argument: FirstHourTest sets up servers and a sandbox, then
 * starts a copy of itself for each phase, passing the phase number and the server addresses in
 * environment variables. In that copy, runRoad() builds the launcher and queues moves in a
 * RoadDriver, whose timer waits for each move's condition and then acts. The copy reports through
 * lines starting with "road:" and its exit code, and runPhase() judges both. The two phases share
 * one data folder, so startAgain() needs what firstStart() left there.
 */
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWizard>
#include <cstdio>
#include <functional>

#include "AccountList.h"
#include "Application.h"
#include "BaseVersionList.h"
#include "EntryPoint.h"
#include "FakeModPlatforms.h"
#include "GameServers.h"
#include "InstanceList.h"
#include "LauncherSandbox.h"
#include "MinecraftAccount.h"
#include "TestArchive.h"
#include "TestUtil.h"
#include "UiShots.h"
#include "XvfbDisplay.h"
#include "content/ModFolderModel.h"
#include "dialogs/ExportPackDialog.h"
#include "dialogs/NewInstanceDialog.h"
#include "home/TarvelHomePage.h"
#include "java/JavaWizardWidget.h"
#include "mainwindow/MainWindow.h"
#include "pages/instance/ModFolderPage.h"
#include "resourcedownload/ResourceDownloadDialog.h"
#include "resourcedownload/ResourceModel.h"
#include "resourcedownload/ResourcePage.h"
#include "settings/INIFile.h"
#include "versionselect/VersionListView.h"
#include "versionselect/VersionProxyModel.h"
#include "versionselect/VersionSelectWidget.h"

// A new user's first hour in the real program: the test runs itself again as the program (the
// same start-up as the shipped executable, its real windows and dialogs on an X server of its
// own) and drives it through its widgets only, found by object name and worked with events.
// The program reaches nothing but the servers the test runs on 127.0.0.1.
namespace {

// Makes main() take the program's role. runRoad() removes it again, so the launcher's own argument
// parsing does not meet it.
constexpr const char* kRoadArgument = "--first-hour-road";
// The longest wait for one move, counted from the moment the move before it was ready. The same
// limit applies to the program's quitting after the last move.
constexpr int kStepTimeoutMs = 60000;
// The limit the outer process sets for a whole phase. It equals four full step waits (4 × 60000
// ms), so several slow moves together can reach it although none of them timed out, and then the
// driver's own failure report is not printed.
constexpr int kRunTimeoutMs = 240000;
// Typed in the offline name dialog, then looked for in the account list, in accounts.json and on
// the accounts button after the restart.
const QString kAccountName = QStringLiteral("Wanderer");
// Also becomes the file name of the exported pack, so it must hold nothing a file name cannot.
const QString kInstanceName = QStringLiteral("First World");
// The release the user picks, from the vendor manifest's list.
const QString kChosenRelease = QStringLiteral("26.2");
// initTestCase() publishes this version in the loader's metadata; the dialog's list is searched
// for the same constant.
const QString kFabricVersion = QStringLiteral("0.16.14");

// ---------------------------------------------------------------------------------------------
// The driver, inside the program.

// The window a person looks at: the modal dialog, else the active window, else the last one shown.
QWidget* windowOnTop()
{
    // A modal dialog blocks input to the windows behind it, so it comes before whatever window is
    // marked active.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    // The fallback when no window is active. The result stays null when no window is shown at all.
    QWidget* last = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // An open menu is a top-level widget as well; it is left out so that the picture and the
        // report show the window behind it.
        if (window->isVisible() && window->isWindow() && !window->inherits("QMenu"))
            last = window;
    }
    return last;
}

// What is on the screen, for a failure report: every shown window and the texts of the one on top.
QString describeScreen()
{
    QStringList lines;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        lines.append(QStringLiteral("window %1 \"%2\" (%3)")
                         .arg(QString::fromLatin1(window->metaObject()->className()), window->windowTitle(), window->objectName()));
    }
    if (QWidget* top = windowOnTop()) {
        for (QLabel* label : top->findChildren<QLabel*>()) {
            // Rich or long label texts are squeezed to single spaces and cut at 200 characters, so
            // one label cannot flood the report.
            if (label->isVisible() && !label->text().trimmed().isEmpty())
                lines.append(QStringLiteral("  label: ") + label->text().simplified().left(200));
        }
        for (QAbstractButton* button : top->findChildren<QAbstractButton*>()) {
            if (button->isVisible() && !button->text().isEmpty())
                lines.append(
                    QStringLiteral("  button: %1%2").arg(button->text(), button->isEnabled() ? QString() : QStringLiteral(" (disabled)")));
        }
        // Building the report also saves a picture, so the function has to run while the windows
        // still stand.
        UiShots::save(top, QStringLiteral("e2e-failure"));
    }
    // runPhase() keeps the output lines that start with "road:" and drops the rest from its
    // summary. Without this prefix the screen's description would be lost among the launcher's
    // log.
    for (QString& line : lines)
        line.prepend(QStringLiteral("road: "));
    return lines.join(QLatin1Char('\n'));
}

// Finds an object by name among the shown windows, looking afresh on each call and keeping no
// pointer. Null therefore means "not on the screen now", and moves use that both to wait for a
// page and to notice that it was left.
template <typename T>
T* findShown(const QString& name)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        // findChildren() returns descendants and not the window itself, so the window is compared
        // separately.
        if (auto* self = qobject_cast<T*>(window); self && window->objectName() == name)
            return self;
        for (T* child : window->findChildren<T*>(name)) {
            // An object that is no widget has no visibility of its own; it is accepted by its name
            // alone.
            if (auto* widget = qobject_cast<QWidget*>(child); !widget || widget->isVisible())
                return child;
        }
    }
    return nullptr;
}

// The same search without a name, for widget types only, since it asks the child itself whether it
// is visible. With several on the screen the first one met wins, so it suits types shown once at a
// time.
template <typename T>
T* findShownOfType()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        if (auto* self = qobject_cast<T*>(window))
            return self;
        for (T* child : window->findChildren<T*>()) {
            if (child->isVisible())
                return child;
        }
    }
    return nullptr;
}

// A person's click, delivered from the event loop rather than from the driver's own call, so
// that a dialog the click opens runs its loop while the driver keeps watching.
void clickLater(QAbstractButton* button)
{
    // The button may be destroyed before the queued call runs, in which case the click is dropped.
    // A null button is dropped the same way, and the failure then shows as the next move timing
    // out.
    QPointer<QAbstractButton> target(button);
    // Called directly inside a move's act, a click that opens a dialog would return only after the
    // dialog closed. RoadDriver's m_busy would stay set that long and no further move could work
    // the dialog.
    QTimer::singleShot(0, qApp, [target] {
        if (target)
            QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    });
}

// The counterpart of clickLater() for an action. It needs no visible button or open menu, so it
// also reaches actions the current window layout hides.
void triggerLater(QAction* action)
{
    QPointer<QAction> target(action);
    QTimer::singleShot(0, qApp, [target] {
        if (target)
            target->trigger();
    });
}

// Picks a version by its exact VersionRole text among the rows the proxy model lets through. It
// returns false when the version is not listed; the moves below do not look at the result, because
// the next move's check of selectedVersion() would catch a missed click.
bool clickVersionRow(VersionSelectWidget* chooser, const QString& version)
{
    VersionProxyModel* proxy = chooser->proxy();
    for (int row = 0; row < proxy->rowCount(); row++) {
        const QModelIndex index = proxy->index(row, 0);
        if (index.data(BaseVersionList::VersionRole).toString() != version)
            continue;
        // The click position is relative to the viewport, and a row scrolled out of view lies
        // outside it. Scrolling first brings the row's centre where a click can land.
        chooser->view()->scrollTo(index);
        QTest::mouseClick(chooser->view()->viewport(), Qt::LeftButton, {}, chooser->view()->visualRect(index).center());
        return true;
    }
    return false;
}

// The road as a list of moves: each waits for what the person would see, then acts. A polling
// timer checks the condition, so the moves go on while a dialog runs its own loop.
class RoadDriver : public QObject {
public:
    // One wait and one action. "ready" is polled until it returns true, so it must not block,
    // though it may itself do small clicks on the way; "act" runs once and may be empty. "shot"
    // names a picture taken between the two, empty for none. "step" is used in messages only, and
    // several moves share a number.
    struct Move {
        int step;
        QString what;
        std::function<bool()> ready;
        std::function<void()> act;
        QString shot;
    };

    // Moves run in the order they were added. The text in "what" serves both as the progress line
    // and as the end of "while waiting for:", so it is worded as the thing awaited.
    void add(int step, const QString& what, std::function<bool()> ready, std::function<void()> act = {}, const QString& shot = {})
    {
        m_moves.append({step, what, std::move(ready), std::move(act), shot});
    }

    // To be called once the moves are added and before the event loop runs. The list must hold at
    // least one move, because the watch on the program's quitting reads the last one.
    void start()
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, &RoadDriver::tick);
        // The road ends as a person leaves: the last move closes the window and the program
        // quits by itself. Quitting before the last move is a failure the test sees.
        connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
            // runPhase() requires the "road: done" line. A program that quits early can still
            // return exit code 0, and the other text is what tells the two cases apart.
            std::fprintf(stdout, m_next >= m_moves.size() ? "road: done\n" : "road: the program quit before the road's end\n");
            std::fflush(stdout);
        });
        m_clock.start();
        m_timer.start();
    }

private:
    // Handles at most one move per timer tick: it either keeps waiting, fails on the time limit,
    // or completes the move and advances.
    void tick()
    {
        // A condition or an action can run an event loop of its own, in which this timer fires
        // again. Without the guard the same move would be entered a second time from within
        // itself.
        if (m_busy)
            return;
        // All moves are done and the program should now be leaving by itself. If it is still here
        // after the step limit, a move made up on the spot carries the message into fail().
        if (m_next >= m_moves.size()) {
            if (m_clock.elapsed() > kStepTimeoutMs)
                fail({m_moves.constLast().step, QStringLiteral("the program quitting after its window closed"), {}, {}, {}});
            return;
        }
        // This refers into m_moves, so neither "ready" nor "act" may add moves: growing the list
        // could leave the reference dangling.
        const Move& move = m_moves.at(m_next);
        m_busy = true;
        const bool ready = move.ready();
        m_busy = false;
        if (!ready) {
            // The condition is asked before the clock, so a move that becomes true at the last
            // moment still passes.
            if (m_clock.elapsed() > kStepTimeoutMs)
                fail(move);
            return;
        }
        if (!move.shot.isEmpty()) {
            // The picture waits for a screen change's cross-fade to end.
            QWidget* top = windowOnTop();
            // Returning here leaves m_next as it is, so the next tick asks "ready" again. A
            // condition that goes with a picture must therefore stay true, or be harmless to
            // repeat, while the fade runs.
            if (top && top->findChild<QLabel*>(QStringLiteral("tarvelFadeOverlay")))
                return;
            UiShots::save(top, move.shot);
        }
        std::fprintf(stdout, "road: step %d: %s\n", move.step, qPrintable(move.what));
        // In the child process stdout is a pipe and thus buffered, and fail() leaves through
        // _Exit(), which need not write buffers out. Flushing after each step keeps the finished
        // steps in the report.
        std::fflush(stdout);
        // Advanced before acting, so that the quit the last move causes finds m_next equal to the
        // number of moves and prints "road: done". The clock restarts here too, so the time "act"
        // takes counts towards the next move's wait.
        ++m_next;
        m_clock.restart();
        if (move.act) {
            m_busy = true;
            move.act();
            m_busy = false;
        }
    }

    // Ends the process on the spot. Dialogs may be running nested event loops at this point, so no
    // orderly return to main() is tried; no destructors run and aboutToQuit is not sent. Exit code
    // 3 tells this from the code 2 of a failed start.
    [[noreturn]] static void fail(const Move& move)
    {
        std::fprintf(stderr, "road: FAILED at step %d while waiting for: %s\nroad: on the screen:\n%s\n", move.step, qPrintable(move.what),
                     qPrintable(describeScreen()));
        std::fflush(stderr);
        std::_Exit(3);
    }

    QList<Move> m_moves;
    // The index of the move being waited for; equal to the size of m_moves once all are done.
    qsizetype m_next = 0;
    bool m_busy = false;
    QTimer m_timer;
    // Time since start(), or since the last move became ready.
    QElapsedTimer m_clock;
};

// The program as shipped, with only the mod platform's address pointed at the test's server.
class RoadApplication : public Application {
public:
    RoadApplication(int& argc, char** argv) : Application(argc, argv) {}
    // Read from the environment on each call; runPhase() sets the variable, and without it the
    // address would be empty.
    QString modrinthApiBaseUrl() const override { return qEnvironmentVariable("FIRST_HOUR_MODRINTH"); }
    // The stand-in serves the mods' files too, as Modrinth's own hosts do.
    QStringList modrinthTrustedHosts() const override { return Application::modrinthTrustedHosts() << QStringLiteral("127.0.0.1"); }
};

// Takes the setup wizard from its language page to Finish and waits for the main window. The pages
// in between are walked by the condition of a single move, because which of them appear depends on
// the machine and the settings.
void addFirstStart(RoadDriver& road)
{
    // Looked up on each use and not kept, since the wizard is gone after Finish. The last move
    // here relies on this returning null then.
    auto wizard = [] { return findShown<QWizard>(QStringLiteral("SetupWizard")); };
    // Each link can be missing while the wizard opens or changes pages, and the answer is then
    // simply false.
    auto onPage = [wizard](const char* name) {
        QWizard* w = wizard();
        return w && w->currentPage() && w->currentPage()->objectName() == QLatin1String(name);
    };
    // Uses the wizard without a null check; it is run only after onPage() has held in the same
    // tick.
    auto next = [wizard] { clickLater(wizard()->button(QWizard::NextButton)); };

    road.add(
        1, QStringLiteral("the setup wizard on its language page"), [onPage] { return onPage("languagePage"); }, next,
        QStringLiteral("e2e-01-language"));
    // The pages in between take their defaults (Java management, the paste service, the theme,
    // the sign-in): Next once on each, until the last page. Where the Java page is shown, the
    // machine's own JDK is chosen from the list and probed first.
    auto clicked = std::make_shared<QPointer<QWizardPage>>();
    // The moves run long after this function has returned, so their state lives in shared pointers
    // captured by value.
    auto javaChosen = std::make_shared<bool>(false);
    // The condition does the walking: it presses Next on the pages in between and returns false,
    // and true comes only on the last page. The whole walk shares one step limit.
    road.add(
        1, QStringLiteral("the first-instance page"),
        [wizard, onPage, clicked, javaChosen] {
            if (onPage("FirstInstanceWizardPage"))
                return true;
            QWizard* w = wizard();
            // Next has been queued for this page and the wizard has not moved on yet. Polling
            // comes round every 20 ms, so without this test several clicks could pile up and skip
            // pages unseen.
            if (!w || !w->currentPage() || *clicked == w->currentPage())
                return false;
            if (onPage("javaPage")) {
                auto* download = findShown<QCheckBox>(QStringLiteral("autodownloadCheckBox"));
                // A check box reacts to clicks on its box and label, not on the empty space to
                // their right. In a wide layout the widget's centre may fall in that space, so the
                // click goes 4 pixels from the left edge. The same point is used for the other
                // boxes below.
                if (download && download->isChecked())
                    QTest::mouseClick(download, Qt::LeftButton, {}, QPoint(4, download->height() / 2));
                auto* list = findShown<VersionSelectWidget>(QStringLiteral("javaList"));
                if (!*javaChosen) {
                    // The list fills while the machine is being searched; an empty or loading list
                    // means asking again on the next tick.
                    if (!list || list->isLoading() || list->proxy()->rowCount() == 0)
                        return false;
                    const QModelIndex first = list->proxy()->index(0, 0);
                    QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, list->view()->visualRect(first).center());
                    *javaChosen = true;
                    // The page must first take in the selection and probe that Java, so the status
                    // is read on a later tick.
                    return false;
                }
                auto* widget = findShownOfType<JavaWizardWidget>();
                // Next waits for the probe to report a working Java. Until then the page is not
                // marked as clicked, so this branch is entered again on each tick.
                if (!widget || widget->status() != JavaWizardWidget::JavaStatus::Working)
                    return false;
            }
            *clicked = w->currentPage();
            // The page's object name completes the picture's name, for example "e2e-01-javaPage",
            // so pages that appear on some machines only still get a name of their own.
            UiShots::save(w, QStringLiteral("e2e-01-") + w->currentPage()->objectName());
            clickLater(w->button(QWizard::NextButton));
            return false;
        },
        [wizard] {
            // Cleared when it is there and ticked. If the page shows no such box, the move goes
            // straight on to Finish.
            auto* launchAfter = findShown<QCheckBox>(QStringLiteral("launchAfterCheckBox"));
            if (launchAfter && launchAfter->isChecked())
                QTest::mouseClick(launchAfter, Qt::LeftButton, {}, QPoint(4, launchAfter->height() / 2));
            UiShots::save(wizard(), QStringLiteral("e2e-01-first-instance"));
            clickLater(wizard()->button(QWizard::FinishButton));
        });
    road.add(
        1, QStringLiteral("the main window after Finish"),
        [wizard] {
            // Here the main window may not exist yet, hence the null test before its use. Most
            // moves that follow call mainWindow() unchecked and rely on this one having passed.
            return !wizard() && APPLICATION->mainWindow() && APPLICATION->mainWindow()->isVisible() && !QApplication::activeModalWidget();
        },
        {}, QStringLiteral("e2e-01-main-window"));
}

// Item views take mouse events on their viewport, and visualRect() is given in its coordinates.
// The index must be valid; the callers make sure of the row before they click.
void clickRow(QAbstractItemView* view, const QModelIndex& index)
{
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

// Clicks the entry of that name in a page list inside the window, unless it is the one shown; true once it is.
bool selectEntryIn(QWidget* window, const QString& name)
{
    // Searches the visible item views of the window for a top-level row with exactly this text.
    // The first match decides, so the name should not appear in another list of the same window.
    for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
        if (!view->isVisible() || !view->model() || !view->selectionModel())
            continue;
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            const QModelIndex index = view->model()->index(row, 0);
            if (index.data(Qt::DisplayRole).toString() != name)
                continue;
            if (view->selectionModel()->isSelected(index) || view->currentIndex() == index)
                return true;
            clickRow(view, index);
            // A click is no proof that the entry got selected, so this call still answers false.
            // Polled from a move, the first call clicks and a later one confirms.
            return false;
        }
    }
    return false;
}

// The same in the page list of the main window's current screen.
bool selectPageEntry(const QString& name)
{
    return selectEntryIn(APPLICATION->mainWindow(), name);
}

// The machine's Java instead of a download: on the Java settings page, which the wizard leaves out
// while the launcher manages Java itself.
void addJavaChoice(RoadDriver& road)
{
    road.add(
        1, QStringLiteral("the main window's settings action"),
        [] { return APPLICATION->mainWindow()->findChild<QAction*>(QStringLiteral("actionSettings")) != nullptr; },
        [] { triggerLater(APPLICATION->mainWindow()->findChild<QAction*>(QStringLiteral("actionSettings"))); });
    // The condition also navigates: selectPageEntry() clicks the entry until it is the selected
    // one, and only then is the page's check box looked for.
    road.add(
        1, QStringLiteral("the Java settings page"),
        [] { return selectPageEntry(QStringLiteral("Java")) && findShown<QCheckBox>(QStringLiteral("manageJavaCheckBox")); },
        [] {
            auto* manage = findShown<QCheckBox>(QStringLiteral("manageJavaCheckBox"));
            // A click toggles, so it is sent only when the box is ticked; on a cleared box it
            // would switch the management on.
            if (manage->isChecked())
                QTest::mouseClick(manage, Qt::LeftButton, {}, QPoint(4, manage->height() / 2));
        });
    // Waits for a box that is looked up by visibility, so the move passes once the choices are
    // really on the screen and not merely created.
    road.add(
        1, QStringLiteral("the Java installation choices"), [] { return findShown<QCheckBox>(QStringLiteral("autodownloadJavaCheckBox")); },
        [] {
            auto* download = findShown<QCheckBox>(QStringLiteral("autodownloadJavaCheckBox"));
            if (download->isChecked())
                QTest::mouseClick(download, Qt::LeftButton, {}, QPoint(4, download->height() / 2));
        });
    road.add(
        1, QStringLiteral("Java downloads switched off, installed Javas still chosen automatically"),
        [] {
            // Both boxes are looked up again instead of being carried over from the move before.
            // Detection has to remain ticked after downloads are cleared, which shows that the one
            // choice did not take the other with it.
            auto* download = findShown<QCheckBox>(QStringLiteral("autodownloadJavaCheckBox"));
            auto* detect = findShown<QCheckBox>(QStringLiteral("autodetectJavaCheckBox"));
            return download && !download->isChecked() && detect && detect->isChecked();
        },
        [] { clickLater(findShown<QAbstractButton>(QStringLiteral("embeddedBackButton"))); }, QStringLiteral("e2e-01-java-settings"));
    // Checks the stored setting as well as the page being gone, so a box that changed on the
    // screen without reaching the settings would not pass. There is nothing to do afterwards, so
    // the move has no act.
    road.add(1, QStringLiteral("the home page again, the Java choice stored"), [] {
        return !findShown<QCheckBox>(QStringLiteral("autodownloadJavaCheckBox")) &&
               !APPLICATION->settings()->get(QStringLiteral("AutomaticJavaDownload")).toBool();
    });
}

// Opens the accounts page, adds an offline account through its dialog and waits until the launcher
// has it as the default account.
void addAccount(RoadDriver& road)
{
    road.add(
        2, QStringLiteral("the accounts action of the main window"),
        [] { return APPLICATION->mainWindow()->findChild<QAction*>(QStringLiteral("actionManageAccounts")) != nullptr; },
        [] { triggerLater(APPLICATION->mainWindow()->findChild<QAction*>(QStringLiteral("actionManageAccounts"))); });
    // The toolbar's button for the page's "actionAddOffline", as a person sees it.
    auto addOffline = []() -> QAbstractButton* {
        // Null while the page is not shown; the action is then not looked up at all.
        auto* page = findShown<QWidget>(QStringLiteral("AccountListPage"));
        auto* action = page ? page->findChild<QAction*>(QStringLiteral("actionAddOffline")) : nullptr;
        if (!action)
            return nullptr;
        for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
            // The tool bar's button carries the text of its action, so the two are matched by that
            // text.
            if (button->isVisible() && button->text() == action->text())
                return button;
        }
        return nullptr;
    };
    road.add(
        2, QStringLiteral("the accounts page with its Add Offline button"), [addOffline] { return addOffline() != nullptr; },
        [addOffline] { clickLater(addOffline()); }, QStringLiteral("e2e-02-accounts-empty"));
    road.add(
        2, QStringLiteral("the offline name dialog"),
        [] {
            QWidget* modal = QApplication::activeModalWidget();
            // inherits() compares the class name at run time, so the dialog's type need not be
            // declared here. Looking for the name field as well ensures that the act below has it
            // to type into.
            return modal && modal->inherits("ChooseOfflineNameDialog") && modal->findChild<QLineEdit*>(QStringLiteral("usernameTextBox"));
        },
        [] {
            QWidget* dialog = QApplication::activeModalWidget();
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("usernameTextBox"));
            // The click gives the field the keyboard focus as a user would. Typing can be done
            // directly, while the OK click is queued because it ends the dialog's loop.
            QTest::mouseClick(name, Qt::LeftButton);
            QTest::keyClicks(name, kAccountName);
            UiShots::save(dialog, QStringLiteral("e2e-02-offline-name"));
            clickLater(dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok));
        });
    road.add(
        2, QStringLiteral("the offline account listed and the default"),
        [] {
            // Asks the account list itself and not the page, and waits for the name dialog to be
            // gone first. The pointer is null as long as there is no default account.
            const MinecraftAccountPtr account = APPLICATION->accounts()->defaultAccount();
            return !QApplication::activeModalWidget() && account && account->profileName() == kAccountName;
        },
        {}, QStringLiteral("e2e-02-accounts"));
}

// The home page's instance list holds a row of that name with an icon.
bool instanceListed(const QString& name)
{
    // The view must be visible, so this also tells that the home page is the current screen.
    auto* home = APPLICATION->mainWindow()->findChild<TarvelHomePage*>();
    QListView* view = home ? home->instanceView() : nullptr;
    if (!view || !view->isVisible() || !view->model())
        return false;
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        // A row that is there but has no icon yet counts as not listed, and a polling move keeps
        // waiting for the icon.
        if (index.data(Qt::DisplayRole).toString() == name)
            return !index.data(Qt::DecorationRole).value<QIcon>().isNull();
    }
    return false;
}

// Finds a part of the New Instance dialog by name, or null while the dialog is not shown. Unlike
// findShown() it does not ask whether the part itself is visible, so widgets on a hidden page are
// found too.
template <typename T>
T* inNewInstanceDialog(const char* name)
{
    auto* dialog = findShownOfType<NewInstanceDialog>();
    return dialog ? dialog->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

// Creates the Fabric instance in the dialog: first the game version and the loader's filter, then
// the loader version and the name, then OK. Each stage waits for the lists to finish loading,
// since selections are made by clicking rows.
void addInstance(RoadDriver& road)
{
    road.add(
        3, QStringLiteral("the main window's Add Instance action"),
        [] {
            return !QApplication::activeModalWidget() &&
                   APPLICATION->mainWindow()->findChild<QAction*>(QStringLiteral("actionAddInstance"));
        },
        [] { triggerLater(APPLICATION->mainWindow()->findChild<QAction*>(QStringLiteral("actionAddInstance"))); });
    road.add(
        3, QStringLiteral("the New Instance dialog listing the served versions"),
        [] {
            // An error box over the dialog would stop a person here.
            auto* games = inNewInstanceDialog<VersionSelectWidget>("versionList");
            auto* loaders = inNewInstanceDialog<VersionSelectWidget>("loaderVersionList");
            // The New Instance dialog itself is not modal, so an active modal widget here is
            // something else lying in front of it.
            if (!games || games->isLoading() || !loaders || loaders->isLoading() || QApplication::activeModalWidget())
                return false;
            VersionProxyModel* proxy = games->proxy();
            for (int row = 0; row < proxy->rowCount(); ++row) {
                if (proxy->index(row, 0).data(BaseVersionList::VersionRole).toString() == kChosenRelease)
                    return true;
            }
            return false;
        },
        [] {
            // The next move confirms this selection through selectedVersion(), together with the
            // loader rows that the filter brings.
            clickVersionRow(inNewInstanceDialog<VersionSelectWidget>("versionList"), kChosenRelease);
            auto* fabric = inNewInstanceDialog<QRadioButton>("fabricFilter");
            QTest::mouseClick(fabric, Qt::LeftButton, {}, QPoint(4, fabric->height() / 2));
        },
        QStringLiteral("e2e-03-new-instance"));
    road.add(
        3, QStringLiteral("the Fabric loader versions"),
        [] {
            auto* games = inNewInstanceDialog<VersionSelectWidget>("versionList");
            auto* loaders = inNewInstanceDialog<VersionSelectWidget>("loaderVersionList");
            const BaseVersion::Ptr game = games ? games->selectedVersion() : nullptr;
            // A list that is not loading can still be empty, so the row count is asked as well.
            // The game version is compared again to be sure that the earlier click took effect.
            return game && game->descriptor() == kChosenRelease && loaders && !loaders->isLoading() && loaders->proxy()->rowCount() > 0;
        },
        [] {
            auto* loaders = inNewInstanceDialog<VersionSelectWidget>("loaderVersionList");
            clickVersionRow(loaders, kFabricVersion);
            auto* name = inNewInstanceDialog<QLineEdit>("instNameTextBox");
            QTest::mouseClick(name, Qt::LeftButton);
            // Selects whatever the field already holds, so the typed name replaces it instead of
            // being added to it.
            QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(name, kInstanceName);
        });
    road.add(
        3, QStringLiteral("the loader chosen and the name typed"),
        [] {
            auto* loaders = inNewInstanceDialog<VersionSelectWidget>("loaderVersionList");
            auto* name = inNewInstanceDialog<QLineEdit>("instNameTextBox");
            const BaseVersion::Ptr loader = loaders ? loaders->selectedVersion() : nullptr;
            auto* buttons = inNewInstanceDialog<QDialogButtonBox>("buttonBox");
            // The typed text, the chosen loader and an enabled OK button are required together,
            // because a click on a disabled button would do nothing and show up only as a later
            // timeout.
            return loader && loader->descriptor() == kFabricVersion && name && name->text() == kInstanceName && buttons &&
                   buttons->button(QDialogButtonBox::Ok)->isEnabled();
        },
        [] { clickLater(inNewInstanceDialog<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Ok)); },
        QStringLiteral("e2e-03-new-instance-chosen"));
    road.add(
        3, QStringLiteral("the new instance in the list with its name and icon"),
        [] {
            // While the instance is being made, a modal progress dialog stands in front. It is no
            // error, so the condition takes one picture of it and goes on waiting.
            if (auto* progress = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                progress && progress->inherits("ProgressDialog")) {
                static bool shot = false;
                // The flag takes save()'s own result, so an attempt that saved nothing is repeated
                // on the next tick while the dialog lasts.
                if (!shot)
                    shot = UiShots::save(progress, QStringLiteral("e2e-03-progress"));
                return false;
            }
            return !QApplication::activeModalWidget() && instanceListed(kInstanceName);
        },
        {}, QStringLiteral("e2e-03-instance-listed"));
}

// Looks in the launcher's instance list and not at the view, returning the first instance of that
// name or null. The shared pointer keeps the instance alive while a condition examines it.
std::shared_ptr<BaseInstance> instanceNamed(const QString& name)
{
    InstanceList* instances = APPLICATION->instances();
    for (int row = 0; row < instances->count(); ++row) {
        if (instances->at(row)->name() == name)
            return instances->at(row);
    }
    return nullptr;
}

// The row of the home page's instance list of that name.
QModelIndex instanceRow(const QString& name)
{
    // Looked up anew for each use, since a model index must not be kept across changes of the
    // model. Unlike instanceListed() it asks neither for visibility nor for an icon.
    auto* home = APPLICATION->mainWindow()->findChild<TarvelHomePage*>();
    QListView* view = home ? home->instanceView() : nullptr;
    if (!view || !view->model())
        return {};
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QModelIndex index = view->model()->index(row, 0);
        if (index.data(Qt::DisplayRole).toString() == name)
            return index;
    }
    return {};
}

// The console of the instance screen, once it shows.
QPlainTextEdit* console()
{
    // The object name "text" is not specific enough, so the class name and the visibility decide.
    // Null means the console is not the current page; addLaunch() uses that to find its way there
    // and to see that it was left.
    for (QPlainTextEdit* text : APPLICATION->mainWindow()->findChildren<QPlainTextEdit*>(QStringLiteral("text"))) {
        if (text->isVisible() && text->inherits("LogView"))
            return text;
    }
    return nullptr;
}

// The colour the console draws the first line holding that text in; invalid when there is none.
QColor lineColour(QPlainTextEdit* text, const QString& needle)
{
    for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next()) {
        if (!block.text().contains(needle))
            continue;
        // The colour is read from the first piece of text in the line. A line without any piece
        // falls back to the format of the block itself.
        const QTextCharFormat format = block.begin().atEnd() ? block.charFormat() : block.begin().fragment().charFormat();
        // Text without a foreground of its own is drawn in the widget's palette colour, so a line
        // that was found always gives a colour to compare.
        return format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color() : text->palette().color(QPalette::Text);
    }
    return {};
}

// The entry of that text in a menu on the screen, with or without a submenu of its own.
QAction* launchMenuEntry(const QString& text, bool withSubmenu, QMenu** in = nullptr)
{
    // Open menus and submenus are top-level widgets, so one search covers both levels.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* menu = qobject_cast<QMenu*>(window);
        if (!menu || !menu->isVisible())
            continue;
        for (QAction* action : menu->actions()) {
            // The text is compared with its "&" mnemonic mark. The submenu test tells a "&Launch"
            // that opens a further menu from a plain entry of the same text.
            if (action->text() == text && (action->menu() != nullptr) == withSubmenu) {
                // Set on a match only; otherwise the caller's pointer keeps its value.
                if (in)
                    *in = menu;
                return action;
            }
        }
    }
    return nullptr;
}

// Selects the instance, starts it offline through its context menu, watches it run and end in the
// console, and returns to the home page. A move earlier in the chain leaves behind what the next
// one needs: an open menu, a running game, or the shown console.
void addLaunch(RoadDriver& road)
{
    road.add(
        4, QStringLiteral("the instance in the list, to select"), [] { return instanceRow(kInstanceName).isValid(); },
        [] { clickRow(APPLICATION->mainWindow()->findChild<TarvelHomePage*>()->instanceView(), instanceRow(kInstanceName)); });
    // The person plays offline from the instance's menu: Launch, then Launch Offline.
    road.add(
        4, QStringLiteral("the launch button of the selected instance, to open the instance's menu"),
        [] {
            // The button's text names the instance it would start, which proves that the click on
            // the row selected the right one.
            auto* launch = findShown<QAbstractButton>(QStringLiteral("heroLaunchButton"));
            return launch && launch->isEnabled() && launch->text().contains(kInstanceName);
        },
        [] {
            QListView* view = APPLICATION->mainWindow()->findChild<TarvelHomePage*>()->instanceView();
            // Worked out while the row is known to be there. The queued call then needs the
            // viewport alone, which it checks before use.
            const QPoint at = view->visualRect(instanceRow(kInstanceName)).center();
            QPointer<QWidget> viewport(view->viewport());
            QTimer::singleShot(0, qApp, [viewport, at] {
                if (!viewport)
                    return;
                // The request for a context menu is an event of its own, with the position in the
                // viewport's coordinates and on the screen. It is sent from the event loop, since
                // a menu may run its own loop until it closes.
                QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
                QApplication::sendEvent(viewport, &event);
            });
        },
        QStringLiteral("e2e-04-before-launch"));
    road.add(
        4, QStringLiteral("the instance's menu with its Launch entry"), [] { return launchMenuEntry(QStringLiteral("&Launch"), true); },
        [] {
            QMenu* menu = nullptr;
            QAction* launch = launchMenuEntry(QStringLiteral("&Launch"), true, &menu);
            QPointer<QMenu> target(menu);
            QTimer::singleShot(0, qApp, [target, launch] {
                if (!target)
                    return;
                // Opens the submenu by keyboard: with the entry active, the Right key unfolds it.
                // The next move then finds "Launch Offline" in a second open menu.
                target->setActiveAction(launch);
                QTest::keyClick(target, Qt::Key_Right);
            });
        });
    road.add(
        4, QStringLiteral("the launch menu's Launch Offline entry"),
        [] {
            QAction* offline = launchMenuEntry(QStringLiteral("Launch &Offline"), false);
            return offline && offline->isEnabled();
        },
        [] {
            QMenu* menu = nullptr;
            QAction* offline = launchMenuEntry(QStringLiteral("Launch &Offline"), false, &menu);
            QPointer<QMenu> target(menu);
            // The position is in the menu's own coordinates, so the click must go to the very menu
            // that holds the entry. That is why launchMenuEntry() hands the menu back.
            const QPoint at = menu->actionGeometry(offline).center();
            QTimer::singleShot(0, qApp, [target, at] {
                if (target)
                    QTest::mouseClick(target, Qt::LeftButton, {}, at);
            });
        },
        QStringLiteral("e2e-04-launch-menu"));
    road.add(
        4, QStringLiteral("the game running"),
        [] {
            // Has to be seen while the game still runs. The test game stays up for the 2500 ms set
            // in runPhase(), against a poll every 20 ms.
            const std::shared_ptr<BaseInstance> instance = instanceNamed(kInstanceName);
            return instance && instance->isRunning();
        },
        [] { triggerLater(APPLICATION->mainWindow()->findChild<QAction*>(QStringLiteral("actionEditInstance"))); });
    road.add(
        4, QStringLiteral("the game's lines in the instance's console"),
        [] {
            QPlainTextEdit* text = console();
            if (!text) {
                // The instance screen opened on another page: its list holds the log page.
                selectPageEntry(QStringLiteral("Minecraft Log"));
                return false;
            }
            // Waits for a line written by the game; the launcher's own lines already in the
            // console are not enough.
            return text->toPlainText().contains(QStringLiteral("[main/INFO]"));
        },
        {}, QStringLiteral("e2e-04-console"));
    road.add(
        4, QStringLiteral("the game ended, its lines coloured by level"),
        [] {
            const std::shared_ptr<BaseInstance> instance = instanceNamed(kInstanceName);
            QPlainTextEdit* text = console();
            // "Not running" is also true before a launch, but the earlier move has already seen
            // the game run, so here it means ended. The "native: loaded" line is awaited as well,
            // because output may still be arriving when the process is gone.
            if (!instance || instance->isRunning() || !text || !text->toPlainText().contains(QStringLiteral("native: loaded")))
                return false;
            // The launcher's own lines and the game's information stand apart.
            const QColor launcher = lineColour(text, QStringLiteral("Minecraft folder is"));
            const QColor game = lineColour(text, QStringLiteral("[main/INFO]"));
            // No particular colours are expected, only that both lines exist and differ, so a
            // change of theme does not break the check.
            return launcher.isValid() && game.isValid() && launcher != game;
        },
        [] { clickLater(findShown<QAbstractButton>(QStringLiteral("embeddedBackButton"))); }, QStringLiteral("e2e-04-console-ended"));
    road.add(
        4, QStringLiteral("the play time on the instance"),
        [] {
            const std::shared_ptr<BaseInstance> instance = instanceNamed(kInstanceName);
            // Both values must have been recorded for the session that just ended. A missing
            // console together with a visible list shows that the back button worked.
            return instance && instance->lastTimePlayed() > 0 && instance->totalTimePlayed() > 0 && instanceListed(kInstanceName) &&
                   !console();
        },
        {}, QStringLiteral("e2e-04-played"));
}

// ---------------------------------------------------------------------------------------------
// Mods, export and import.

// The mod the user downloads, and the one it needs, as their jars name themselves.
const QString kModName = QStringLiteral("Chunky");
// Must equal the name serveMods() writes into the jar, because the Mods page and the review are
// compared with it.
const QString kDependencyName = QStringLiteral("Fabric API");
// The name while the mod is enabled. Disabling appends ".disabled", giving
// "Chunky-1.4.16.jar.disabled", and the checks look for both forms.
const QString kModFile = QStringLiteral("Chunky-1.4.16.jar");
const QString kDependencyFile = QStringLiteral("fabric-api-0.102.1+1.21.1.jar");

// The tool bar button a person presses for that action of the page; only while it can be pressed.
QAbstractButton* barButton(QWidget* page, const char* actionName)
{
    // Accepts a null page, so calls can be chained. A disabled action also gives null, which lets
    // a move wait for "can be pressed" with a single test.
    auto* action = page ? page->findChild<QAction*>(QString::fromLatin1(actionName)) : nullptr;
    if (!action || !action->isEnabled())
        return nullptr;
    for (QToolButton* button : page->findChildren<QToolButton*>()) {
        // A button may be tied to the action as its default or merely show the same text; either
        // is accepted.
        if (button->isVisible() && button->isEnabled() && (button->defaultAction() == action || button->text() == action->text()))
            return button;
    }
    return nullptr;
}

// Null unless a mod folder page is on the screen. The export step uses that to tell that the page
// has been left.
QTreeView* modList()
{
    auto* page = findShownOfType<ModFolderPage>();
    return page ? page->findChild<QTreeView*>(QStringLiteral("treeView")) : nullptr;
}

// The rows of the Mods page: each mod's name and whether its box is ticked.
QMap<QString, bool> listedMods()
{
    // Keyed by name, so two rows of the same name would count as one. An absent page gives the
    // same empty map as an empty one, and callers that care test modList() too.
    QMap<QString, bool> rows;
    QTreeView* view = modList();
    if (!view || !view->model())
        return rows;
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString name = model->index(row, ModFolderModel::NameColumn).data(Qt::DisplayRole).toString();
        rows.insert(name, model->index(row, ModFolderModel::ActiveColumn).data(Qt::CheckStateRole).toInt() == Qt::Checked);
    }
    return rows;
}

// The position of a mod's row by its displayed name, for clicking or asking about the selection;
// invalid when the row or the whole page is missing.
QModelIndex listedMod(const QString& name)
{
    QTreeView* view = modList();
    if (!view || !view->model())
        return {};
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QModelIndex index = view->model()->index(row, ModFolderModel::NameColumn);
        if (index.data(Qt::DisplayRole).toString() == name)
            return index;
    }
    return {};
}

// The files of the instance's mods folder and of its metadata folder.
QStringList modFiles(const QString& instanceName)
{
    // An unknown instance gives an empty list, just as an empty folder does.
    const std::shared_ptr<BaseInstance> instance = instanceNamed(instanceName);
    if (!instance)
        return {};
    const QDir mods(instance->modsRoot());
    QStringList files = mods.entryList(QDir::Files);
    // The records get their folder as a prefix, for example ".index/chunky.pw.toml", so they
    // cannot be mistaken for files of the mods folder itself.
    for (const QString& record : QDir(mods.filePath(QStringLiteral(".index"))).entryList(QDir::Files))
        files.append(QStringLiteral(".index/") + record);
    // Sorted by character code, so "Chunky-…" comes before "fabric-api-…". A list to be compared
    // as a whole must be sorted in the same way.
    files.sort();
    return files;
}

// Null unless the mod download dialog is the modal window in front and its "modrinth" page is
// selected. A message box over the dialog therefore makes the moves wait.
ResourceDownload::ResourcePage* shownDownloadPage()
{
    auto* dialog = qobject_cast<ResourceDownload::ModDownloadDialog*>(QApplication::activeModalWidget());
    ResourceDownload::ResourcePage* page = dialog ? dialog->selectedPage() : nullptr;
    return page && page->id() == QLatin1String("modrinth") ? page : nullptr;
}

// The row of that title in the download dialog's list, once no search runs.
QModelIndex foundProject(const QString& title)
{
    ResourceDownload::ResourcePage* page = shownDownloadPage();
    // While a search runs the rows may be about to change, so none is handed out.
    if (!page || page->model()->searching())
        return {};
    for (int row = 0; row < page->model()->rowCount(); ++row) {
        const QModelIndex index = page->model()->index(row, 0);
        if (index.data(Qt::UserRole + 1).toString() == title)
            return index;
    }
    return {};
}

// The names the review lists, with their "Required by" lines.
QStringList reviewedResources(QWidget* review)
{
    QStringList lines;
    auto* tree = review ? review->findChild<QTreeWidget*>(QStringLiteral("modTreeWidget")) : nullptr;
    if (!tree)
        return lines;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        lines.append(item->text(0));
        for (int c = 0; c < item->childCount(); ++c) {
            // Gives a second line next to the name. For the dependency the result holds "Fabric
            // API" and then "Fabric API Required by: Chunky".
            if (item->child(c)->text(0).startsWith(QStringLiteral("Required by")))
                lines.append(item->text(0) + QStringLiteral(" ") + item->child(c)->text(0));
        }
    }
    return lines;
}

// Downloads a mod with its dependency through the download dialog, checks files and rows, then
// disables the mod. The export step builds on this state of one enabled and one disabled jar.
void addMods(RoadDriver& road)
{
    road.add(
        5, QStringLiteral("the instance selected, to edit"),
        [] {
            auto* edit = APPLICATION->mainWindow()->findChild<QAction*>(QStringLiteral("actionEditInstance"));
            return !QApplication::activeModalWidget() && instanceListed(kInstanceName) && edit && edit->isEnabled();
        },
        [] { triggerLater(APPLICATION->mainWindow()->findChild<QAction*>(QStringLiteral("actionEditInstance"))); });
    road.add(
        5, QStringLiteral("the instance's Mods page, empty, with its Download Mods button"),
        [] {
            if (!selectPageEntry(QStringLiteral("Mods")))
                return false;
            // listedMods() is empty without a page as well, so modList() has to confirm first that
            // the page is there.
            return modList() && listedMods().isEmpty() && barButton(findShownOfType<ModFolderPage>(), "actionDownloadItem");
        },
        [] { clickLater(barButton(findShownOfType<ModFolderPage>(), "actionDownloadItem")); }, QStringLiteral("e2e-05-mods-empty"));
    road.add(
        5, QStringLiteral("the Download mods dialog with the Modrinth search's results"),
        [] {
            ResourceDownload::ResourcePage* page = shownDownloadPage();
            // The unfiltered list shows both served projects. Requiring more than one row here
            // makes the later narrowing to a single row a real sign that the typed search was
            // answered.
            return page && !page->model()->searching() && page->model()->rowCount() > 1;
        },
        [] {
            QLineEdit* search = shownDownloadPage()->searchEdit();
            QTest::mouseClick(search, Qt::LeftButton);
            // No Enter follows, so the page has to start the search from the typing alone.
            QTest::keyClicks(search, kModName);
        },
        QStringLiteral("e2e-05-download"));
    // Between the typing and the start of the search the old rows still stand and nothing is
    // searching. The row count of 1 keeps that moment from passing as the answer.
    road.add(
        5, QStringLiteral("the search for the mod, answered with it alone"),
        [] { return foundProject(kModName).isValid() && shownDownloadPage()->model()->rowCount() == 1; },
        [] { clickRow(shownDownloadPage()->packView(), foundProject(kModName)); });
    road.add(
        5, QStringLiteral("the mod's versions offered"),
        [] {
            ResourceDownload::ResourcePage* page = shownDownloadPage();
            // The box must have been filled with versions and the button enabled; a click before
            // that would select nothing.
            return page && page->versionSelectionBox()->count() > 0 && page->resourceSelectionButton()->isEnabled();
        },
        [] { clickLater(shownDownloadPage()->resourceSelectionButton()); });
    road.add(
        5, QStringLiteral("the mod chosen, the dialog's OK button"),
        [] {
            auto* dialog = qobject_cast<ResourceDownload::ModDownloadDialog*>(QApplication::activeModalWidget());
            return dialog && dialog->buttons()->button(QDialogButtonBox::Ok)->isEnabled();
        },
        [] {
            auto* dialog = qobject_cast<ResourceDownload::ModDownloadDialog*>(QApplication::activeModalWidget());
            clickLater(dialog->buttons()->button(QDialogButtonBox::Ok));
        },
        QStringLiteral("e2e-05-download-chosen"));
    road.add(
        5, QStringLiteral("the review listing the mod and the dependency it requires"),
        [] {
            // Compares the whole list, order included: the mod, the dependency, then the line
            // saying which mod requires it. An extra or missing entry keeps the move waiting until
            // it times out.
            QWidget* review = QApplication::activeModalWidget();
            return review && review->inherits("ReviewMessageBox") &&
                   reviewedResources(review) ==
                       QStringList{kModName, kDependencyName, kDependencyName + QStringLiteral(" Required by: ") + kModName};
        },
        [] {
            auto* buttons = QApplication::activeModalWidget()->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            clickLater(buttons->button(QDialogButtonBox::Ok));
        },
        QStringLiteral("e2e-05-review"));
    road.add(
        5, QStringLiteral("both jars and their records in the mods folder, both listed by the names in their jars"),
        [] {
            const QStringList expected{QStringLiteral(".index/chunky.pw.toml"), QStringLiteral(".index/fabric-api.pw.toml"), kModFile,
                                       kDependencyFile};
            QStringList wanted = expected;
            wanted.sort();
            const QMap<QString, bool> rows = listedMods();
            // value() gives false for a name that is not there, so these tests mean "listed and
            // ticked". The count of 2 rules out other rows, as the sorted file list rules out
            // leftover files.
            return !QApplication::activeModalWidget() && modFiles(kInstanceName) == wanted && rows.value(kModName) &&
                   rows.value(kDependencyName) && rows.size() == 2;
        },
        [] { clickRow(modList(), listedMod(kModName)); }, QStringLiteral("e2e-05-mods-listed"));
    road.add(
        5, QStringLiteral("the mod selected, its Disable button"),
        [] {
            QTreeView* view = modList();
            // The button alone could be enabled by another selection, so the row of this mod is
            // checked too.
            return view && view->selectionModel()->isRowSelected(listedMod(kModName).row(), listedMod(kModName).parent()) &&
                   barButton(findShownOfType<ModFolderPage>(), "actionDisableItem");
        },
        [] { clickLater(barButton(findShownOfType<ModFolderPage>(), "actionDisableItem")); });
    road.add(
        5, QStringLiteral("the mod disabled: its box cleared, its jar renamed"),
        [] {
            const QStringList files = modFiles(kInstanceName);
            const QMap<QString, bool> rows = listedMods();
            // contains() is asked separately because value() answers false both for a cleared box
            // and for a missing row. The dependency must stay ticked with its jar unrenamed.
            return rows.contains(kModName) && !rows.value(kModName) && rows.value(kDependencyName) &&
                   files.contains(kModFile + QStringLiteral(".disabled")) && !files.contains(kModFile) && files.contains(kDependencyFile);
        },
        [] { clickLater(findShown<QAbstractButton>(QStringLiteral("embeddedBackButton"))); }, QStringLiteral("e2e-05-mod-disabled"));
}

// The path of the pack the user exports and imports again.
QString exportedPack()
{
    // "First World.mrpack" in the home directory. The export writes it and the import reads it, so
    // both must get the path from here.
    return QDir::home().filePath(kInstanceName + QStringLiteral(".mrpack"));
}

// "fileNameEdit" belongs to the file dialog Qt draws itself. A native dialog of the platform has
// no such visible field, gives null here and could not be worked with these events.
QFileDialog* fileChooser()
{
    auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    auto* name = chooser ? chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
    return name && name->isVisible() ? chooser : nullptr;
}

// Chosen by role, since the button's text differs between saving and opening. Null choosers are
// accepted, so lookups can be chained.
QAbstractButton* fileChooserAccept(QFileDialog* chooser)
{
    auto* buttons = chooser ? chooser->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")) : nullptr;
    for (QAbstractButton* button : buttons ? buttons->buttons() : QList<QAbstractButton*>()) {
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
            return button;
    }
    return nullptr;
}

QLineEdit* fileChooserName(QFileDialog* chooser)
{
    return chooser ? chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
}

// A person's answer to a file chooser: a click into its name field, the path typed once the
// field has the keys (the chooser marks what is typed in its list only then), the list of
// suggestions closed with Escape, then its accept button.
void addFileChooserAnswer(RoadDriver& road, int step, const QString& what, const QString& path, const QString& shot)
{
    road.add(
        step, what,
        [] {
            QLineEdit* name = fileChooserName(fileChooser());
            if (!name)
                return false;
            if (!name->hasFocus())
                QTest::mouseClick(name, Qt::LeftButton);
            // Asked again right after the click; if the focus has not arrived yet, the next tick
            // clicks once more.
            return name->hasFocus();
        },
        [path] {
            QLineEdit* name = fileChooserName(fileChooser());
            QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(name, path);
        });
    road.add(
        step, QStringLiteral("the path typed, the chooser's accept button"),
        [path] {
            QFileDialog* chooser = fileChooser();
            QLineEdit* name = fileChooserName(chooser);
            if (!name || name->text() != path)
                return false;
            // An open list of suggestions would take the click meant for the accept button. After
            // Escape the condition answers false, so the next tick sees whether the list is really
            // closed.
            if (QCompleter* completer = name->completer(); completer && completer->popup() && completer->popup()->isVisible()) {
                QTest::keyClick(completer->popup(), Qt::Key_Escape);
                return false;
            }
            QAbstractButton* accept = fileChooserAccept(chooser);
            // The dialog's own idea of the selection must match the typed path, because that is
            // what its caller will read.
            return accept && accept->isEnabled() && chooser->selectedFiles() == QStringList{path};
        },
        [] { clickLater(fileChooserAccept(fileChooser())); }, shot);
}

// Exports the instance, deletes it, and imports the pack under the same name. The deletion in the
// middle makes the later checks meaningful: what is listed afterwards can come from the pack
// alone.
void addExportAndImport(RoadDriver& road)
{
    road.add(
        6, QStringLiteral("the home page, the instance's Modrinth export action"),
        [] {
            auto* action = APPLICATION->mainWindow()->findChild<QAction*>(QStringLiteral("actionExportInstanceMrPack"));
            return !QApplication::activeModalWidget() && !modList() && instanceListed(kInstanceName) && action && action->isEnabled();
        },
        [] { triggerLater(APPLICATION->mainWindow()->findChild<QAction*>(QStringLiteral("actionExportInstanceMrPack"))); });
    road.add(
        6, QStringLiteral("the Modrinth export dialog offering the instance's name, disabled files as optional"),
        [] {
            auto* dialog = findShownOfType<ExportPackDialog>();
            auto* name = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("name")) : nullptr;
            auto* optional = dialog ? dialog->findChild<QCheckBox*>(QStringLiteral("optionalFiles")) : nullptr;
            // The name may be real text or a placeholder in an empty field; both count as offered.
            // The box for optional files must be ticked, since the question asked during the
            // import depends on it.
            return name && (name->text() == kInstanceName || (name->text().isEmpty() && name->placeholderText() == kInstanceName)) &&
                   optional && optional->isChecked();
        },
        [] {
            auto* buttons = findShownOfType<ExportPackDialog>()->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            clickLater(buttons->button(QDialogButtonBox::Ok));
        },
        QStringLiteral("e2e-06-export"));
    addFileChooserAnswer(road, 6, QStringLiteral("the file chooser for the pack"), exportedPack(), QStringLiteral("e2e-06-export-chooser"));
    // The size of a file that does not exist is 0, so one test covers both "missing" and "empty".
    // The file information is created anew on each poll and cannot hold an old size.
    road.add(
        6, QStringLiteral("the pack written, the export dialog closed"),
        [] { return !QApplication::activeModalWidget() && !findShownOfType<ExportPackDialog>() && QFileInfo(exportedPack()).size() > 0; },
        {}, QStringLiteral("e2e-06-exported"));
    road.add(
        6, QStringLiteral("the instance's Delete action"),
        [] {
            auto* action = APPLICATION->mainWindow()->findChild<QAction*>(QStringLiteral("actionDeleteInstance"));
            return instanceListed(kInstanceName) && action && action->isEnabled();
        },
        [] { triggerLater(APPLICATION->mainWindow()->findChild<QAction*>(QStringLiteral("actionDeleteInstance"))); });
    road.add(
        6, QStringLiteral("the question whether to delete the instance"),
        [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // The text must name the instance, so another question that happens to have a Yes
            // button is not answered by mistake.
            return box && box->text().contains(kInstanceName) && box->button(QMessageBox::Yes);
        },
        [] { clickLater(qobject_cast<QMessageBox*>(QApplication::activeModalWidget())->button(QMessageBox::Yes)); },
        QStringLiteral("e2e-06-delete"));
    // Asks both the launcher's list and the view, as one could be updated before the other.
    road.add(
        6, QStringLiteral("the instance gone from the list"),
        [] { return !QApplication::activeModalWidget() && !instanceNamed(kInstanceName) && !instanceRow(kInstanceName).isValid(); }, {},
        QStringLiteral("e2e-06-deleted"));
    road.add(
        6, QStringLiteral("the main window's Add Instance action"),
        [] { return APPLICATION->mainWindow()->findChild<QAction*>(QStringLiteral("actionAddInstance")) != nullptr; },
        [] { triggerLater(APPLICATION->mainWindow()->findChild<QAction*>(QStringLiteral("actionAddInstance"))); });
    road.add(
        6, QStringLiteral("the New Instance dialog's Import page"),
        [] {
            auto* dialog = findShownOfType<NewInstanceDialog>();
            // The null test comes first because selectEntryIn() uses the window at once. It
            // answers true only after the entry is selected, so the button is looked for on the
            // right page.
            if (!dialog || QApplication::activeModalWidget() || !selectEntryIn(dialog, QStringLiteral("Import")))
                return false;
            auto* browse = dialog->findChild<QPushButton*>(QStringLiteral("modpackBtn"));
            return browse && browse->isVisible();
        },
        [] { clickLater(findShownOfType<NewInstanceDialog>()->findChild<QPushButton*>(QStringLiteral("modpackBtn"))); },
        QStringLiteral("e2e-06-import-page"));
    addFileChooserAnswer(road, 6, QStringLiteral("the file chooser for the pack to import"), exportedPack(),
                         QStringLiteral("e2e-06-import-chooser"));
    road.add(
        6, QStringLiteral("the chosen pack and its name in the dialog"),
        [] {
            auto* edit = inNewInstanceDialog<QLineEdit>("modpackEdit");
            auto* name = inNewInstanceDialog<QLineEdit>("instNameTextBox");
            auto* buttons = inNewInstanceDialog<QDialogButtonBox>("buttonBox");
            // The pack's name is offered as the instance's, shown until the user types another.
            const bool named =
                name && (name->text() == kInstanceName || (name->text().isEmpty() && name->placeholderText() == kInstanceName));
            // The path must have arrived from the chooser and the chooser itself must be gone; an
            // enabled OK button then shows that the dialog accepts the pack.
            return edit && edit->text() == exportedPack() && named && buttons && buttons->button(QDialogButtonBox::Ok)->isEnabled() &&
                   !QApplication::activeModalWidget();
        },
        [] { clickLater(inNewInstanceDialog<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Ok)); },
        QStringLiteral("e2e-06-import-chosen"));
    // The disabled mod was exported as an optional file; left unticked, it comes back disabled.
    road.add(
        6, QStringLiteral("the pack's optional files offered, none ticked"),
        [] {
            QWidget* dialog = QApplication::activeModalWidget();
            auto* list =
                dialog && dialog->inherits("OptionalModDialog") ? dialog->findChild<QListWidget*>(QStringLiteral("list")) : nullptr;
            // The pack lists the mod under its enabled name, "mods/Chunky-1.4.16.jar", without
            // ".disabled". The ticks decide its state on import, and OK is pressed with the box
            // left clear.
            return list && list->count() == 1 && list->item(0)->text() == QStringLiteral("mods/") + kModFile &&
                   list->item(0)->checkState() == Qt::Unchecked;
        },
        [] {
            auto* buttons = QApplication::activeModalWidget()->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            clickLater(buttons->button(QDialogButtonBox::Ok));
        },
        QStringLiteral("e2e-06-optional-files"));
    road.add(
        6, QStringLiteral("the instance back in the list with the same enabled and disabled mods"),
        [] {
            if (QApplication::activeModalWidget() || !instanceListed(kInstanceName))
                return false;
            const QStringList files = modFiles(kInstanceName);
            // The same three tests of the files as after disabling the mod, now on the folder the
            // import made.
            return files.contains(kModFile + QStringLiteral(".disabled")) && files.contains(kDependencyFile) && !files.contains(kModFile);
        },
        {}, QStringLiteral("e2e-06-imported"));
}

// Quit as a person quits: the main window's close button, with nothing else open.
void addQuit(RoadDriver& road, int step)
{
    // Must be the last group added, because the driver then expects the program to quit without
    // further help. The modal test matters since a click on a window behind a modal dialog has no
    // effect.
    road.add(
        step, QStringLiteral("the main window alone, its close button"),
        [] {
            MainWindow* window = APPLICATION->mainWindow();
            auto* close = window ? window->findChild<QAbstractButton*>(QStringLiteral("windowCloseButton")) : nullptr;
            return window && window->isVisible() && !QApplication::activeModalWidget() && close && close->isVisible();
        },
        [] { clickLater(APPLICATION->mainWindow()->findChild<QAbstractButton*>(QStringLiteral("windowCloseButton"))); });
}

// The second start: the main window with the instance of the last session selected, and what was
// chosen before still chosen.
void addRestart(RoadDriver& road)
{
    // With Java no longer managed by the launcher, the wizard asks once on this machine which Java
    // to use: the machine's JDK is found, chosen and probed.
    auto chosen = std::make_shared<bool>(false);
    // Set once Finish or Next has been queued, so the page is not worked again while the wizard is
    // still closing.
    auto finished = std::make_shared<bool>(false);
    // Keeps Refresh to a single click; otherwise it would be pressed again on each tick while the
    // list is still empty.
    auto refreshed = std::make_shared<bool>(false);
    // One condition for two cases: without a wizard it passes as soon as the main window shows,
    // and with one it works the Java page step by step. It answers true only after the wizard is
    // gone.
    road.add(7, QStringLiteral("past the wizard's Java page, where it asks"), [chosen, finished, refreshed] {
        auto* wizard = findShown<QWizard>(QStringLiteral("SetupWizard"));
        if (!wizard)
            return APPLICATION->mainWindow() && APPLICATION->mainWindow()->isVisible();
        // Any other page is left alone, so a wizard that stops elsewhere ends in the step's
        // timeout with a picture of that page.
        if (*finished || !wizard->currentPage() || wizard->currentPage()->objectName() != QLatin1String("javaPage"))
            return false;
        auto* download = findShown<QCheckBox>(QStringLiteral("autodownloadCheckBox"));
        if (download && download->isChecked())
            QTest::mouseClick(download, Qt::LeftButton, {}, QPoint(4, download->height() / 2));
        auto* list = findShown<VersionSelectWidget>(QStringLiteral("javaList"));
        if (!*chosen) {
            if (!list || list->isLoading())
                return false;
            if (list->proxy()->rowCount() == 0) {
                // The page opens with an empty list; its Refresh button looks for the installed Javas.
                if (!*refreshed) {
                    clickLater(wizard->button(QWizard::CustomButton1));
                    *refreshed = true;
                }
                return false;
            }
            clickRow(list->view(), list->proxy()->index(0, 0));
            *chosen = true;
            // As in the first start, the probe needs time after the selection, so its status is
            // read on a later tick.
            return false;
        }
        auto* widget = findShownOfType<JavaWizardWidget>();
        if (!widget || widget->status() != JavaWizardWidget::JavaStatus::Working)
            return false;
        UiShots::save(wizard, QStringLiteral("e2e-07-java-page"));
        QAbstractButton* finish = wizard->button(QWizard::FinishButton);
        // Whether the Java page is the last one decides which button is shown; Finish is preferred
        // when it is visible.
        clickLater(finish->isVisible() ? finish : wizard->button(QWizard::NextButton));
        *finished = true;
        return false;
    });
    road.add(
        7, QStringLiteral("the main window again, the same instance selected"),
        [] {
            auto* launch = findShown<QAbstractButton>(QStringLiteral("heroLaunchButton"));
            if (!APPLICATION->mainWindow() || !APPLICATION->mainWindow()->isVisible() || QApplication::activeModalWidget())
                return false;
            auto* home = APPLICATION->mainWindow()->findChild<TarvelHomePage*>();
            QListView* list = home ? home->instanceView() : nullptr;
            // No click precedes this, so the selection must come from the launcher itself. An
            // invalid current index gives an empty text and does not match.
            return list && list->currentIndex().data(Qt::DisplayRole).toString() == kInstanceName && launch &&
                   launch->text().contains(kInstanceName);
        },
        {}, QStringLiteral("e2e-07-restarted"));
    road.add(7, QStringLiteral("the account, language and Java choices kept"), [] {
        const MinecraftAccountPtr account = APPLICATION->accounts()->defaultAccount();
        auto* pill = findShown<QAbstractButton>(QStringLiteral("accountsPill"));
        const auto settings = APPLICATION->settings();
        // The language was never typed or clicked: the first start merely pressed Next on that
        // page, so "en_US" is its default, kept over the restart. The account is checked in the
        // list and on the button.
        return account && account->profileName() == kAccountName && pill && pill->text().contains(kAccountName) &&
               settings->get(QStringLiteral("Language")).toString() == QStringLiteral("en_US") &&
               !settings->get(QStringLiteral("ManageJavaAutomatically")).toBool() &&
               !settings->get(QStringLiteral("AutomaticJavaDownload")).toBool();
    });
}

}  // namespace

// Runs inside the program: the moves of one phase of the road.
static int runRoad(int argc, char** argv)
{
    // Copies the arguments without the road's own, so the launcher sees the program name, "--dir"
    // and its folder.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        if (qstrcmp(argv[i], kRoadArgument) != 0)
            arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    // Gives 0 when the variable is missing or no number. Any value other than 1 runs the restart
    // moves.
    const int phase = qEnvironmentVariableIntValue("FIRST_HOUR_PHASE");
    // Owns the bytes the argument pointers refer to. It is filled completely before the first
    // pointer is taken and must not change afterwards; being declared before the application, it
    // outlives it.
    std::vector<QByteArray> storage;
    for (const QString& argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char*> programArgv;
    for (QByteArray& argument : storage)
        programArgv.push_back(argument.data());
    // An argument array ends with a null pointer that the count leaves out.
    programArgv.push_back(nullptr);
    // Qt keeps a reference to this count, so it has to live as long as the application object.
    int programArgc = int(storage.size());

    // These two calls come before the application object exists; the remaining resources are
    // registered after it has reported a usable status.
    EntryPoint::applyChromiumFlagsDefault();
    EntryPoint::registerMainResources();
    RoadApplication app(programArgc, programArgv.data());
    // Other states mean that this process is not going to run the launcher's windows. Leaving with
    // code 2 and without "road: done" makes the phase fail.
    if (app.status() != Application::StartingUp && app.status() != Application::Initialized) {
        std::fprintf(stderr, "road: the program did not start (status %d)\n", int(app.status()));
        return 2;
    }
    EntryPoint::registerRemainingResources();
    // The mod platform's stand-in answers over TLS with the test's own certificate.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Added to the default configuration, so the system's authorities stay valid. It has to be set
    // as the default before the moves cause the first request, as connections take the default in
    // force when they are made.
    tls.addCaCertificate(TestHttpServer::testCertificateAuthority());
    QSslConfiguration::setDefaultConfiguration(tls);
    // The servers of the test; a person would type them into the settings.
    app.settings()->set(QStringLiteral("MetaURLOverride"), qEnvironmentVariable("FIRST_HOUR_META"));
    app.settings()->set(QStringLiteral("ResourceURLOverride"), qEnvironmentVariable("FIRST_HOUR_RESOURCES"));

    // Declared after the application and therefore destroyed before it, while its timer and
    // connections are still valid.
    RoadDriver road;
    // The groups build on one another in this order: the instance needs the chosen Java and the
    // account to launch, the mods need the instance, and the export needs the mods.
    if (phase == 1) {
        addFirstStart(road);
        addJavaChoice(road);
        addAccount(road);
        addInstance(road);
        addLaunch(road);
        addMods(road);
        addExportAndImport(road);
    } else {
        addRestart(road);
    }
    addQuit(road, 7);
    road.start();
    return Application::exec();
}

// ---------------------------------------------------------------------------------------------
// The test, outside the program: the servers, the X server and the checks on disk.

class FirstHourTest : public QObject {
    Q_OBJECT

    XvfbDisplay m_display;
    // Holds all that a phase writes: the launcher's data, the game's jars, the marker file and the
    // home folder. It lasts for both phases and is removed with the test object.
    QTemporaryDir m_sandbox;
    GameServers m_servers;
    TestHttpServer m_platformServer;
    // Built on m_platformServer and declared after it, so it is destroyed first.
    std::unique_ptr<FakeModPlatforms> m_platforms;
    // Handed to both phases as "--dir", which is how the second start finds the first one's
    // settings, account and instance.
    QString m_data;

    QString data(const QString& relative) const { return QDir(m_data).filePath(relative); }

    // The folder of the instance of that name; empty when there is none.
    QString instanceFolder(const QString& name) const
    {
        // The folder's name need not be the instance's name, so the name is read from each
        // folder's instance.cfg. Folders without a readable one are passed over.
        const QDir instances(data(QStringLiteral("instances")));
        for (const QString& id : instances.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            INIFile config;
            if (config.loadFile(instances.filePath(id + QStringLiteral("/instance.cfg"))) &&
                config.get(QStringLiteral("name"), QString()).toString() == name)
                return instances.filePath(id);
        }
        return {};
    }

    // "uid version" of each component of the instance.
    static QStringList components(const QString& folder)
    {
        // A missing or broken file gives an empty list, and the caller's contains() check then
        // fails. An entry looks like "net.fabricmc.fabric-loader 0.16.14".
        QStringList result;
        const QJsonObject pack =
            QJsonDocument::fromJson(TestUtil::readFile(QDir(folder).filePath(QStringLiteral("zvt-pack.json")))).object();
        for (const QJsonValue& entry : pack.value(QStringLiteral("components")).toArray())
            result.append(entry[QStringLiteral("uid")].toString() + QLatin1Char(' ') + entry[QStringLiteral("version")].toString());
        return result;
    }

    // The Modrinth records of Chunky and Fabric API, both for the chosen release; Chunky requires
    // Fabric API. Their jars name them in their own metadata.
    void serveMods()
    {
        const auto fixture = [](const char* name) {
            return QJsonDocument::fromJson(TestUtil::readFile(QStringLiteral(TARVEL_TEST_DATA "/modupdates/") + QLatin1String(name)));
        };
        const auto jar = [](const QString& id, const QString& name, const QString& version) {
            // The archive holds this one file, from which a mod's id, version and name can be
            // read. That is enough because the mods are listed and never loaded by a game here.
            const QJsonObject json{{"schemaVersion", 1}, {"id", id}, {"version", version}, {"name", name}};
            return TestArchive::bytes(QStringLiteral("zip"),
                                      {TestArchive::file(QStringLiteral("fabric.mod.json"), QJsonDocument(json).toJson())});
        };
        // Nothing the lists show may reach the internet.
        const auto local = [](QJsonObject project) {
            for (const char* key : {"icon_url", "gallery", "body_url"})
                project.remove(QLatin1String(key));
            // The description is replaced by a plain text such as "About Chunky", since a recorded
            // one could contain links to pictures.
            project.insert(QStringLiteral("body"), QString(QStringLiteral("About ") + project.value(QStringLiteral("title")).toString()));
            return project;
        };
        // The recorded versions name other releases; replacing the list with the chosen one makes
        // them fit the instance.
        const auto forRelease = [](QJsonObject version) {
            version.insert(QStringLiteral("game_versions"), QJsonArray{kChosenRelease});
            return version;
        };
        // Of the recorded projects just these two are served; the others are skipped, so the
        // dialog's first list has two rows.
        for (const QJsonValue& value : fixture("modrinth-projects.json").array()) {
            QJsonObject project = value.toObject();
            const QString slug = project.value(QStringLiteral("slug")).toString();
            if (slug == QLatin1String("fabric-api")) {
                m_platforms->addModrinthProject(local(project));
            } else if (slug == QLatin1String("lithium")) {
                // Chunky's own record has not been recorded: Lithium's under Chunky's id, which its versions name.
                project.insert(QStringLiteral("id"), QStringLiteral("fALzjamp"));
                project.insert(QStringLiteral("slug"), QStringLiteral("chunky"));
                project.insert(QStringLiteral("title"), QStringLiteral("Chunky"));
                project.insert(QStringLiteral("description"), QStringLiteral("Pre-generates chunks, quickly and efficiently"));
                m_platforms->addModrinthProject(local(project));
            }
        }
        // Only the first recorded version is served, so the mod's version box has a single choice.
        // The recording must hold at least one entry.
        const QJsonArray chunky = fixture("modrinth-chunky-versions.json").array();
        m_platforms->addModrinthVersion(forRelease(chunky.first().toObject()),
                                        jar(QStringLiteral("chunky"), QStringLiteral("Chunky"), QStringLiteral("1.4.16")));
        const QJsonArray fabricApi = fixture("modrinth-fabric-api-version.json").array();
        m_platforms->addModrinthVersion(forRelease(fabricApi.first().toObject()),
                                        jar(QStringLiteral("fabric-api"), QStringLiteral("Fabric API"), QStringLiteral("0.102.1")));
    }

    // Runs one phase of the road in a fresh program; its output on failure.
    bool runPhase(int phase, QString* report)
    {
        QProcessEnvironment environment = launcherSandboxEnvironment(m_sandbox.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // Passed on explicitly, so that the program opens its windows on the display this process
        // uses.
        environment.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable("DISPLAY"));
        environment.insert(QStringLiteral("FIRST_HOUR_PHASE"), QString::number(phase));
        // The test game plays long enough for a play time, and tells what it loaded.
        environment.insert(QStringLiteral("GAME_SLEEP_MS"), QStringLiteral("2500"));
        // The game writes this file; firstStart() reads it after the program has ended.
        environment.insert(QStringLiteral("GAME_MARKER"), m_sandbox.filePath(QStringLiteral("marker.txt")));
        environment.insert(QStringLiteral("FIRST_HOUR_META"), m_servers.metaUrl());
        environment.insert(QStringLiteral("FIRST_HOUR_RESOURCES"), m_servers.resourceUrl());
        environment.insert(QStringLiteral("FIRST_HOUR_MODRINTH"), m_platformServer.url(QStringLiteral("/v2")).toString());
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(m_sandbox.path());
        // fail() writes to stderr and the steps go to stdout; merged, they arrive in one stream
        // for the report.
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kRoadArgument), QStringLiteral("--dir"), m_data});
        QByteArray output;
        // qWaitFor() keeps this process's event loop turning, which waitForFinished() would not,
        // so work here that depends on it goes on. Reading on each round also keeps the pipe from
        // filling up and blocking the program.
        const bool ended = QTest::qWaitFor(
            [&] {
                output += program.readAll();
                return program.state() == QProcess::NotRunning;
            },
            kRunTimeoutMs);
        // Picks up what arrived between the last round and the end of the process.
        output += program.readAll();
        if (!ended) {
            program.kill();
            // Gives the killed process up to 5 seconds to be gone before the QProcess object is
            // destroyed.
            program.waitForFinished(5000);
        }
        // Exit code 0 is not enough, as an early quit can return it too, and a program that failed
        // to start would also count as ended. The "road: done" line covers both.
        const bool passed =
            ended && program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0 && output.contains("\nroad: done\n");
        // The program's own log is long; the road's lines and the failure are what matter.
        QStringList lines;
        for (const QByteArray& line : output.split('\n')) {
            if (line.startsWith("road:"))
                lines.append(QString::fromUtf8(line));
        }
        *report = (ended ? QString() : QStringLiteral("the program did not end in time\n")) + lines.join(QLatin1Char('\n'));
        // On a failure the program's last lines tell what it was doing; its whole log goes beside
        // the pictures, where there are pictures.
        if (!passed) {
            *report += QStringLiteral("\nroad: the program's last output:\n") + QString::fromUtf8(output.right(6000));
            // Written only when the variable names a folder that exists or can be made. The phase
            // number in the name keeps the logs of the two phases apart.
            if (const QString shots = qEnvironmentVariable("TARVEL_UI_SHOTS"); !shots.isEmpty() && QDir().mkpath(shots)) {
                QFile log(QDir(shots).filePath(QStringLiteral("e2e-failure-phase%1.log").arg(phase)));
                if (log.open(QIODevice::WriteOnly))
                    log.write(output);
            }
        }
        return passed;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_sandbox.isValid());
        // Skipping in this function skips the whole test, so a machine without the tool reports a
        // skip and not a failure.
        if (!m_display.start())
            QSKIP("Xvfb is not installed");
        QString error;
        const QString jars = m_sandbox.filePath(QStringLiteral("game"));
        // The game is built into the sandbox first, since the servers are started with the folder
        // of its jars. If it cannot be built, the reason becomes the skip's message.
        if (!GameServers::build(jars, &error))
            QSKIP(qPrintable(error));
        QVERIFY(m_servers.start(jars));
        // The releases and snapshots of the vendor's list, each the test game under its name.
        const QJsonObject manifest =
            QJsonDocument::fromJson(TestUtil::readFile(QStringLiteral(TARVEL_TEST_DATA "/e2e/version_manifest_v2.json"))).object();
        QJsonArray versions = manifest.value(QStringLiteral("versions")).toArray();
        // Without a usable manifest one made-up release takes its place. With one, its list must
        // contain the release in kChosenRelease, or the dialog's list will never show it.
        if (versions.isEmpty())
            versions = QJsonArray{QJsonObject{{QStringLiteral("id"), kChosenRelease},
                                              {QStringLiteral("type"), QStringLiteral("release")},
                                              {QStringLiteral("releaseTime"), QStringLiteral("2026-06-01T00:00:00+00:00")}}};
        TestMetadataRepo* metadata = m_servers.metadata();
        for (const QJsonValue& value : versions) {
            const QJsonObject entry = value.toObject();
            // A fresh copy of the test game's description per entry, in which only the type is
            // replaced; the name and the release time are given alongside.
            QJsonObject file = m_servers.versionFile();
            file.insert(QStringLiteral("type"), entry.value(QStringLiteral("type")));
            metadata->addVersion(QStringLiteral("net.minecraft"), entry.value(QStringLiteral("id")).toString(), file, false,
                                 entry.value(QStringLiteral("releaseTime")).toString());
        }
        metadata->addVersion(QStringLiteral("net.fabricmc.fabric-loader"), kFabricVersion, {}, true,
                             QStringLiteral("2026-05-01T00:00:00+00:00"));
        // The New Instance dialog opens on the Forge list, which a real server has; none fits the chosen release.
        metadata->addVersion(QStringLiteral("net.minecraftforge"), QStringLiteral("58.0.0"),
                             {{QStringLiteral("requires"), QJsonArray{QJsonObject{{QStringLiteral("uid"), QStringLiteral("net.minecraft")},
                                                                                  {QStringLiteral("equals"), QStringLiteral("1.21.8")}}}}},
                             true, QStringLiteral("2025-07-20T00:00:00+00:00"));
        // Called after all versions have been added, so that the published lists include them.
        metadata->publish();
        m_data = m_sandbox.filePath(QStringLiteral("data"));

        // Serves over TLS; runRoad() makes the program accept the certificate through its
        // authority.
        QVERIFY(m_platformServer.listenTls());
        m_platforms = std::make_unique<FakeModPlatforms>(m_platformServer);
        serveMods();
        for (const char* type : {"mod", "modpack"})
            m_platforms->modrinthCategories.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("adventure")},
                                                               {QStringLiteral("project_type"), QString::fromLatin1(type)},
                                                               {QStringLiteral("header"), QStringLiteral("categories")},
                                                               {QStringLiteral("icon"), QString()}});
    }

    // Has to run before startAgain(), which Qt Test ensures by running the slots in the order of
    // declaration. The checks after the phase read files, so they cover what reached the disk and
    // not what the program held in memory.
    void firstStart()
    {
        QString report;
        const bool passed = runPhase(1, &report);
        qInfo().noquote() << report;
        QVERIFY2(passed, qPrintable(report));
        INIFile settings;
        QVERIFY(settings.loadFile(data(QStringLiteral("dorozozirivodu.cfg"))));
        // What the wizard's pages chose is stored.
        QCOMPARE(settings.get(QStringLiteral("Language"), QString()).toString(), QStringLiteral("en_US"));
        // The offline account is stored for the next start.
        const QByteArray accounts = TestUtil::readFile(data(QStringLiteral("accounts.json")));
        // Searches the raw bytes, so the check does not depend on how the file is structured.
        QVERIFY2(accounts.contains(kAccountName.toUtf8()), accounts.constData());
        // The instance of the New Instance dialog holds the chosen game and loader.
        const QString folder = instanceFolder(kInstanceName);
        // By now this is the imported instance, because the first one was deleted in step 6. The
        // versions checked below have therefore gone through the exported pack and back.
        QVERIFY(!folder.isEmpty());
        const QStringList parts = components(folder);
        QVERIFY2(parts.contains(QStringLiteral("net.minecraft ") + kChosenRelease), qPrintable(parts.join(QLatin1Char(','))));
        QVERIFY2(parts.contains(QStringLiteral("net.fabricmc.fabric-loader ") + kFabricVersion), qPrintable(parts.join(QLatin1Char(','))));
        // The game ran in the instance's folder with its native library loaded.
        const QString marker = QString::fromUtf8(TestUtil::readFile(m_sandbox.filePath(QStringLiteral("marker.txt"))));
        QVERIFY2(marker.contains(QStringLiteral("native: loaded")), qPrintable(marker));
        // The marker was written when the game ran in the first instance. The check thus also
        // needs the imported instance to have got the same folder path again.
        QVERIFY2(marker.contains(QStringLiteral("dir: ") + QDir(folder).filePath(QStringLiteral("minecraft"))), qPrintable(marker));
        // The deleted instance went to the trash of the sandbox's data folder, not out of existence.
        const QDir trash(m_sandbox.filePath(QStringLiteral("home/.local/share/Trash/files")));
        // Found by the name in instance.cfg, as a folder's name in the trash may differ. Exactly
        // one entry is expected: the instance deleted in step 6.
        QStringList trashed;
        for (const QString& entry : trash.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            INIFile config;
            if (config.loadFile(trash.filePath(entry + QStringLiteral("/instance.cfg"))))
                trashed.append(config.get(QStringLiteral("name"), QString()).toString());
        }
        QCOMPARE(trashed, QStringList{kInstanceName});
    }

    void startAgain()
    {
        QString report;
        // Starts a new process on the same data folder, so what its moves find can only have come
        // from the disk.
        const bool passed = runPhase(2, &report);
        qInfo().noquote() << report;
        QVERIFY2(passed, qPrintable(report));
    }
};

int main(int argc, char** argv)
{
    // Decided before any application object exists: runRoad() creates the launcher's own, and a
    // process can have only one. The outer role shows no windows, so a QCoreApplication is enough
    // for it.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], kRoadArgument) == 0)
            return runRoad(argc, argv);
    }
    QCoreApplication app(argc, argv);
    FirstHourTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_FirstHour.moc"
