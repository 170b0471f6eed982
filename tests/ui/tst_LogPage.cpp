/*
 * Drives an instance's console page with real launch tasks and real widgets, and compares what the
 * page shows, copies and uploads with what the launch's log model holds. Each test gets a fresh
 * instance from init(), then either appends lines to a task's model by hand after startLaunch() or
 * lets a scripted step write them during a run. The page is built on the instance and not on a
 * task, so tests open it with no launch, during one and after one, and also swap the task under an
 * open page. Text reaches the view later than rows reach the model, which is why checks that wait
 * for new text use the QTRY macros.
 */
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include "GameInstanceFolder.h"
#include "LaunchTask.h"
#include "ShellTestServices.h"
#include "TestLaunchSteps.h"
#include "UiShots.h"
#include "pages/instance/LogFormatProxyModel.h"
#include "pages/instance/LogPage.h"
#include "pages/instance/LogUpload.h"
#include "widgets/LogView.h"

namespace {
// Test services with a theme that colours warnings and errors only.
class ColouredServices : public ShellTestServices {
public:
    using ShellTestServices::ShellTestServices;
    // Info has no entry, so a test can look at a line the theme does not colour. Error is the one
    // level with both a foreground and a background.
    LogColors logColors() const override
    {
        LogColors colors;
        colors.foreground[MessageLevel::Warning] = QColor(Qt::darkYellow);
        colors.foreground[MessageLevel::Error] = QColor(Qt::red);
        colors.background[MessageLevel::Error] = QColor(Qt::black);
        return colors;
    }
};

// Empty parts are skipped before counting, so the newline that ends a copied log does not use up
// one of the requested lines.
QStringList lastLines(const QString& text, int count)
{
    QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // With fewer lines than asked for, the start is held at 0 and the whole list comes back: 2
    // lines and a count of 3 give max(0, -1) = 0.
    return lines.mid(qMax(0, lines.size() - count));
}
}  // namespace

class LogPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Supplies the settings m_instance is opened with, so it has to outlive the instance;
    // cleanup() resets them in that order.
    std::unique_ptr<ColouredServices> m_services;
    std::shared_ptr<MinecraftInstance> m_instance;

    // Finds a widget by object name and ends the whole test program through qFatal when there is
    // none, so callers use the result without a null check. The type has to fit as well: findChild
    // gives null for the right name on another class. The pointer is valid only as long as the
    // page.
    template <typename T>
    static T* child(QWidget* page, const char* name)
    {
        T* widget = page->findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("missing widget %s", name);
        return widget;
    }
    static LogView* viewOf(QWidget* page) { return child<LogView>(page, "text"); }

    // Makes a new task the instance's current launch without starting it. No step runs, so the
    // tests decide themselves which lines go into the model and when.
    LaunchTask::Ptr startLaunch()
    {
        LaunchTask::Ptr task = LaunchTask::create(m_instance.get());
        m_instance->setLaunchTask(task);
        return task;
    }
    // Runs one launch of the instance to its end, the game writing the lines; hands the ended task back.
    static LaunchTask::Ptr runLaunch(BaseInstance& instance, const QStringList& lines)
    {
        LaunchTask::Ptr task = LaunchTask::create(&instance);
        instance.setLaunchTask(task);
        // The raw pointer is kept just to set outputLines before the run; appendStep() then
        // receives the step as a LaunchStep::Ptr.
        auto* step = new ScriptedStep(task.get(), QStringLiteral("game"), ScriptedStep::Behaviour::Succeed, nullptr);
        step->outputLines = lines;
        task->appendStep(LaunchStep::Ptr(step));
        task->start();
        // A Succeed step has to end inside start(), with no turn of the event loop. The check uses
        // qFatal because QVERIFY leaves through a plain return, which does not fit a function that
        // returns a pointer.
        if (!task->isFinished())
            qFatal("the launch did not end");
        return task;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so no log or setting carries
    // over. The order is fixed: the services need the folder's path, and the instance needs the
    // services' settings.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_services = std::make_unique<ColouredServices>(m_dir->path());
        GameInstanceFolder folder(QDir(m_dir->path()).filePath(QStringLiteral("instances/inst")));
        // An empty component list is enough, since the launches here run scripted steps or no
        // steps at all.
        folder.writeComponents("[]");
        m_instance = folder.open(m_services->settings());
    }
    void cleanup()
    {
        // The handler is global and the tests' lambdas capture local variables by reference. Left
        // in place, it would refer to variables of a test that has already returned.
        LogUpload::handler() = {};
        // The reverse of the order in init(): the instance goes while its settings and its folder
        // still exist.
        m_instance.reset();
        m_services.reset();
        m_dir.reset();
    }

    void identity()
    {
        LogPage page(m_instance);
        QCOMPARE(page.id(), QStringLiteral("console"));
        QCOMPARE(page.displayName(), QStringLiteral("Minecraft Log"));
        QCOMPARE(page.helpPage(), QStringLiteral("Minecraft-Logs"));
        QVERIFY(page.shouldDisplay());
        QVERIFY(page.apply());
    }

    // With no launch set there is no log behind the buttons: Copy must leave the clipboard alone,
    // Paste must not reach the upload handler, and Clear must cope with an empty view.
    void neverRunInstanceHasNothingToDo()
    {
        LogPage page(m_instance);
        int uploads = 0;
        LogUpload::handler() = [&uploads](const QString&, const QString&, QWidget*) {
            ++uploads;
            return std::optional<QString>();
        };
        QApplication::clipboard()->setText(QStringLiteral("untouched"));
        QTest::mouseClick(child<QPushButton>(&page, "btnCopy"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(&page, "btnPaste"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(&page, "btnClear"), Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("untouched"));
        QCOMPARE(uploads, 0);
        QCOMPARE(viewOf(&page)->toPlainText(), QString());

        // One click ends in NoWrap, so the box starts out checked. The switch has to reach the
        // view even though there is no model to carry it.
        QTest::mouseClick(child<QCheckBox>(&page, "wrapCheckbox"), Qt::LeftButton);
        QCOMPARE(viewOf(&page)->lineWrapMode(), QPlainTextEdit::NoWrap);
    }

    void linesAreShownColouredByLevel()
    {
        LaunchTask::Ptr task = startLaunch();
        LogPage page(m_instance);
        page.resize(700, 400);
        page.show();
        auto model = task->getLogModel();
        model->append(MessageLevel::Info, QStringLiteral("[Render thread/INFO]: Setting user: Steve"));
        model->append(MessageLevel::Warning, QStringLiteral("[Render thread/WARN]: Missing sound"));
        model->append(MessageLevel::Error, QStringLiteral("[Render thread/ERROR]: Crashed"));
        LogView* view = viewOf(&page);
        // Three lines make four blocks: each line ends in a block break, which leaves an empty
        // block at the end.
        QTRY_COMPARE(view->document()->blockCount(), 4);
        // The document's cap counts blocks and not lines. Without the extra one for the empty last
        // block, the view would hold one line fewer than the model.
        QCOMPARE(view->document()->maximumBlockCount(), model->getMaxLines() + 1);

        // Takes the format of the block's first fragment, which stands for the whole line because
        // a line is written in a single format. Block numbers start at 0, so 1 is the warning and
        // 2 the error.
        const auto formatOf = [view](int block) { return view->document()->findBlockByNumber(block).begin().fragment().charFormat(); };
        QCOMPARE(formatOf(1).foreground().color(), QColor(Qt::darkYellow));
        QCOMPARE(formatOf(2).foreground().color(), QColor(Qt::red));
        QCOMPARE(formatOf(2).background().color(), QColor(Qt::black));
        // A level the theme has no colour for keeps the view's own colour.
        QVERIFY(formatOf(0).foreground().color() != QColor(Qt::red));
        // A missing colour does not cost the line its font, which still comes from the page's
        // proxy.
        QCOMPARE(formatOf(0).font().family(), page.formatProxy()->font().family());
        UiShots::save(&page, QStringLiteral("LogPage"));
    }

    // The console that opens on a failed launch: with "Keep updating" on it shows the failure at
    // the end, with it off the view stays at the top.
    void opensAtTheEndWhileFollowing_data()
    {
        QTest::addColumn<bool>("following");
        QTest::newRow("keep updating") << true;
        QTest::newRow("not updating") << false;
    }
    void opensAtTheEndWhileFollowing()
    {
        QFETCH(bool, following);
        LaunchTask::Ptr task = startLaunch();
        auto model = task->getLogModel();
        // With the crash line this makes 301 lines, far more than a page 400 pixels high can show,
        // so the scroll bar gets the range that is checked below.
        for (int i = 0; i < 300; i++)
            model->append(MessageLevel::Info, QStringLiteral("[main/INFO]: loading part %1").arg(i));
        model->append(MessageLevel::Error, QStringLiteral("Game crashed"));
        // Suspended only once the lines are in, because a suspended model drops what is appended
        // to it. The page built next has to take this state over into its checkbox.
        model->suspend(!following);
        LogPage page(m_instance);
        QCOMPARE(child<QCheckBox>(&page, "trackLogCheckbox")->isChecked(), following);
        page.resize(700, 400);
        page.show();
        // The scroll range depends on the laid out viewport, so nothing about the bar is checked
        // before the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        LogView* view = viewOf(&page);
        QScrollBar* bar = view->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // The last line is in view, or the first one is.
        const auto shown = [view](const QString& text) {
            // When the text is absent, find() returns a null cursor whose block is invalid, and
            // the lambda gives false. Otherwise the cursor rectangle at the start of the line has
            // to lie wholly inside the viewport.
            const QTextBlock block = view->document()->find(text).block();
            QTextCursor at(block);
            return block.isValid() && view->viewport()->rect().contains(view->cursorRect(at));
        };
        if (following) {
            QTRY_VERIFY(shown(QStringLiteral("Game crashed")));
            QCOMPARE(bar->value(), bar->maximum());
            UiShots::save(&page, QStringLiteral("LogPage-failed-launch"));
        } else {
            // A view that should stay put gives no event to wait for, so a late scroll gets 50 ms
            // to show itself before the position is compared with 0.
            QTest::qWait(50);
            QCOMPARE(bar->value(), 0);
            QVERIFY(shown(QStringLiteral("loading part 0")));
        }
    }

    // A launch that has ended and been let go by whoever ran it leaves its log to the page.
    void lastLaunchsLogStays_data()
    {
        // The behaviour travels as an int and is cast back in the test, so the enum needs no meta
        // type of its own.
        QTest::addColumn<int>("behaviour");
        QTest::newRow("ended well") << int(ScriptedStep::Behaviour::Succeed);
        QTest::newRow("failed") << int(ScriptedStep::Behaviour::Fail);
        QTest::newRow("aborted") << int(ScriptedStep::Behaviour::AbortItself);
    }
    void lastLaunchsLogStays()
    {
        QFETCH(int, behaviour);
        {
            // The inner scope ends the test's own hold on the task. The page opened afterwards has
            // to find the log through the instance.
            LaunchTask::Ptr task = startLaunch();
            auto* step = new ScriptedStep(task.get(), QStringLiteral("game"), ScriptedStep::Behaviour(behaviour), nullptr);
            step->outputLines = {QStringLiteral("[Render thread/INFO]: Stopping!")};
            task->appendStep(LaunchStep::Ptr(step));
            task->start();
            // All three outcomes count as finished, and each has to be reached before start()
            // returns.
            QVERIFY(task->isFinished());
        }
        QVERIFY(!m_instance->isRunning());
        LogPage page(m_instance);
        QVERIFY(page.logModel());
        QTRY_VERIFY(viewOf(&page)->toPlainText().contains(QStringLiteral("[Render thread/INFO]: Stopping!")));

        // The next launch takes the page over.
        LaunchTask::Ptr next = startLaunch();
        // The page was already open when this launch was set, so it has to follow the instance's
        // change of task. The comparison does not retry: the model must be switched by the time
        // startLaunch() returns, while the old text may leave the view a little later.
        QCOMPARE(page.logModel(), next->getLogModel());
        QTRY_VERIFY(!viewOf(&page)->toPlainText().contains(QStringLiteral("Stopping!")));
    }

    // Two copies of the instance: the second ended while the first still runs. The page opened
    // now shows the running one, whether or not the ended launch is still held by anyone.
    void runningCopyIsShownOverTheOneThatEnded_data()
    {
        QTest::addColumn<bool>("endedIsHeld");
        QTest::newRow("ended launch let go") << false;
        QTest::newRow("ended launch still held") << true;
    }
    void runningCopyIsShownOverTheOneThatEnded()
    {
        QFETCH(bool, endedIsHeld);
        // The order matters. The second launch is set after the first has started, so the latest
        // task is the ended one, and a page that simply took the latest would show the wrong log.
        LaunchTask::Ptr first = startLaunch();
        // Hang writes its line and then does not end, so start() returns with this task still
        // running.
        auto* playing = new ScriptedStep(first.get(), QStringLiteral("game"), ScriptedStep::Behaviour::Hang, nullptr);
        playing->outputLines = {QStringLiteral("first copy playing")};
        first->appendStep(LaunchStep::Ptr(playing));
        first->start();
        LaunchTask::Ptr second = runLaunch(*m_instance, {QStringLiteral("second copy ended")});
        QVERIFY(first->isRunning());
        if (!endedIsHeld)
            second.reset();

        LogPage page(m_instance);
        QCOMPARE(page.logModel(), first->getLogModel());
        QTRY_VERIFY(viewOf(&page)->toPlainText().contains(QStringLiteral("first copy playing")));
        // No retry is needed: the wait above has already seen the view filled from the chosen
        // model.
        QVERIFY(!viewOf(&page)->toPlainText().contains(QStringLiteral("second copy ended")));
        // The hanging step does not end by itself, so the launch is stopped before the task and
        // the instance are released.
        first->abort();
    }

    // The logs kept after launches end hold two full console logs at most, over all instances:
    // the oldest goes first, and its page says so.
    void keptLogsAreBoundedOldestFirst()
    {
        // All three instances share these settings, so two full logs come to 20 lines. Counting
        // the eight scripted lines of each launch, two kept logs make 16 and fit; a third makes 24
        // and pushes out the oldest, which brings the total back to 16.
        m_services->settings()->set(QStringLiteral("ConsoleMaxLines"), 10);
        GameInstanceFolder secondFolder(QDir(m_dir->path()).filePath(QStringLiteral("instances/second")));
        secondFolder.writeComponents("[]");
        const std::shared_ptr<MinecraftInstance> second = secondFolder.open(m_services->settings());
        GameInstanceFolder thirdFolder(QDir(m_dir->path()).filePath(QStringLiteral("instances/third")));
        thirdFolder.writeComponents("[]");
        const std::shared_ptr<MinecraftInstance> third = thirdFolder.open(m_services->settings());
        const auto eightLines = [](const QString& name) {
            QStringList lines;
            for (int i = 0; i < 8; i++)
                lines.append(QStringLiteral("%1 line %2").arg(name).arg(i));
            return lines;
        };
        runLaunch(*m_instance, eightLines(QStringLiteral("first")));
        runLaunch(*second, eightLines(QStringLiteral("second")));
        // Two logs are within the bound, so the first is still kept here. This shows that it is
        // the third launch that removes it.
        QVERIFY(m_instance->lastLaunchLog());
        runLaunch(*third, eightLines(QStringLiteral("third")));

        QVERIFY(!m_instance->lastLaunchLog());
        QVERIFY(second->lastLaunchLog());
        QVERIFY(third->lastLaunchLog());
        {
            LogPage page(m_instance);
            page.resize(700, 400);
            page.show();
            QVERIFY(!page.logModel());
            // Only the opening words are compared, so the rest of the message may change without
            // breaking the test.
            QVERIFY2(viewOf(&page)->placeholderText().startsWith(QStringLiteral("The log of the last launch was let go")),
                     qPrintable(viewOf(&page)->placeholderText()));
            UiShots::save(&page, QStringLiteral("LogPage-let-go"));
        }
        {
            LogPage page(second);
            QTRY_VERIFY(viewOf(&page)->toPlainText().contains(QStringLiteral("second line 7")));
            // The explanation belongs to a log that was let go; a page with a log to show has no
            // placeholder.
            QCOMPARE(viewOf(&page)->placeholderText(), QString());
        }

        // Launching the first again keeps its new log, and the oldest kept one, the second's, goes.
        runLaunch(*m_instance, eightLines(QStringLiteral("again")));
        QVERIFY(m_instance->lastLaunchLog());
        // The mark left by the earlier round has to be gone once the instance keeps a newer log.
        QVERIFY(!m_instance->lastLaunchLogLetGo());
        QVERIFY(!second->lastLaunchLog());
        QVERIFY(third->lastLaunchLog());
    }

    // The lines go into the model unmasked, and the copied text must contain neither the user's
    // folder name nor the session token.
    void copyEndsWithTheMaskedCopyLine()
    {
        LaunchTask::Ptr task = startLaunch();
        LogPage page(m_instance);
        task->getLogModel()->append(MessageLevel::Info, QStringLiteral("Loading /home/alice/.local/share/tarvel/x.jar"));
        task->getLogModel()->append(MessageLevel::Info, QStringLiteral("(Session ID is token:abc:def)"));
        QTest::mouseClick(child<QPushButton>(&page, "btnCopy"), Qt::LeftButton);
        const QString copied = QApplication::clipboard()->text();
        const QStringList lines = lastLines(copied, 3);
        // A failed comparison leaves the function here, which keeps the indexing below within the
        // list.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("Loading /home/********/.local/share/tarvel/x.jar"));
        QCOMPARE(lines[1], QStringLiteral("(Session ID is <SESSION_TOKEN>)"));
        // The line goes on with a time that differs from run to run, so only its start is
        // compared.
        QVERIFY2(lines[2].startsWith(QStringLiteral("Clipboard copy at: ")), qPrintable(lines[2]));
        QVERIFY(copied.endsWith(QLatin1Char('\n')));
    }

    // A suspended model takes no new lines, and that covers the page's own copy line as much as
    // the game's output. The clipboard therefore holds exactly the one line from before.
    void copyWhileSuspendedHasNoCopyLine()
    {
        LaunchTask::Ptr task = startLaunch();
        LogPage page(m_instance);
        task->getLogModel()->append(MessageLevel::Info, QStringLiteral("before"));
        QTest::mouseClick(child<QCheckBox>(&page, "trackLogCheckbox"), Qt::LeftButton);
        QVERIFY(task->getLogModel()->suspended());
        task->getLogModel()->append(MessageLevel::Info, QStringLiteral("dropped"));
        QTest::mouseClick(child<QPushButton>(&page, "btnCopy"), Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before\n"));
        // Checked again: what was printed meanwhile never appears.
        QTest::mouseClick(child<QCheckBox>(&page, "trackLogCheckbox"), Qt::LeftButton);
        // Asked of the model and not of the view, so there is no batch of text to wait for.
        QVERIFY(!task->getLogModel()->toPlainText().contains(QStringLiteral("dropped")));
    }

    void uploadOutcomeIsLogged_data()
    {
        // withLink decides what the fake handler returns; expected and level describe the row the
        // page then logs. A link is reported at Launcher level, an empty optional as a cancelled
        // upload at Error level.
        QTest::addColumn<bool>("withLink");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("level");
        QTest::newRow("uploaded") << true << QStringLiteral("Log uploaded to: https://paste.example/abc") << int(MessageLevel::Launcher);
        QTest::newRow("declined") << false << QStringLiteral("Log upload canceled") << int(MessageLevel::Error);
    }
    void uploadOutcomeIsLogged()
    {
        QFETCH(bool, withLink);
        QFETCH(QString, expected);
        QFETCH(int, level);
        LaunchTask::Ptr task = startLaunch();
        LogPage page(m_instance);
        task->getLogModel()->append(MessageLevel::Info, QStringLiteral("game line"));
        QString sentName;
        QString sentText;
        QWidget* sentParent = nullptr;
        // The return type is spelled out because the two return statements have different types, a
        // QString and std::nullopt.
        LogUpload::handler() = [&](const QString& name, const QString& text, QWidget* parent) -> std::optional<QString> {
            sentName = name;
            sentText = text;
            sentParent = parent;
            if (withLink)
                return QStringLiteral("https://paste.example/abc");
            return std::nullopt;
        };
        QTest::mouseClick(child<QPushButton>(&page, "btnPaste"), Qt::LeftButton);
        QCOMPARE(sentName, QStringLiteral("Minecraft Log"));
        QCOMPARE(sentParent, &page);
        // The trigger line is logged before the text is gathered, so it is part of what is sent.
        // The outcome cannot be, as the handler has not returned yet.
        QVERIFY(sentText.startsWith(QStringLiteral("game line\nLog upload triggered at: ")));
        auto model = task->getLogModel();
        // The outcome is logged after the handler returns, so it has to be the last row.
        const QModelIndex last = model->index(model->rowCount() - 1);
        QCOMPARE(last.data().toString(), expected);
        QCOMPARE(last.data(LogModel::LevelRole).toInt(), level);
    }

    // The first page is gone before the second is built, while the task stays the same. The second
    // page must start from the switches held by the model and not from its own defaults.
    void laterPageAdoptsTheModelsSwitches()
    {
        LaunchTask::Ptr task = startLaunch();
        {
            LogPage first(m_instance);
            QTest::mouseClick(child<QCheckBox>(&first, "colorCheckbox"), Qt::LeftButton);
            QTest::mouseClick(child<QCheckBox>(&first, "wrapCheckbox"), Qt::LeftButton);
        }
        LogPage second(m_instance);
        QVERIFY(!child<QCheckBox>(&second, "colorCheckbox")->isChecked());
        QVERIFY(!child<QCheckBox>(&second, "wrapCheckbox")->isChecked());
        QVERIFY(!viewOf(&second)->colorLines());
        QCOMPARE(viewOf(&second)->lineWrapMode(), QPlainTextEdit::NoWrap);
        // The box nobody clicked has to stay on, so taking over two switches must not disturb the
        // third.
        QVERIFY(child<QCheckBox>(&second, "trackLogCheckbox")->isChecked());
    }

    // The opposite direction to laterPageAdoptsTheModelsSwitches(): here the page stays and the
    // model is new, so the page's switches win over the model's defaults.
    void relaunchPushesThePagesSwitches()
    {
        LaunchTask::Ptr first = startLaunch();
        LogPage page(m_instance);
        QTest::mouseClick(child<QCheckBox>(&page, "colorCheckbox"), Qt::LeftButton);
        QTest::mouseClick(child<QCheckBox>(&page, "trackLogCheckbox"), Qt::LeftButton);
        // Leaves the page without a model for a while, so the switches have to survive in the page
        // itself.
        m_instance->setLaunchTask(nullptr);
        QCOMPARE(page.logModel(), nullptr);
        first.reset();

        LaunchTask::Ptr second = startLaunch();
        auto model = second->getLogModel();
        QCOMPARE(page.logModel(), model);
        QVERIFY(!model->colorLines());
        // Wrapping was not clicked and stays on. Suspended is the inverse of the "Keep updating"
        // box, so switching that off makes it true.
        QVERIFY(model->wrapLines());
        QVERIFY(model->suspended());
        // The new model's defaults must not flow back into the page's boxes.
        QVERIFY(!child<QCheckBox>(&page, "colorCheckbox")->isChecked());
    }

    void clearEmptiesModelAndView()
    {
        LaunchTask::Ptr task = startLaunch();
        LogPage page(m_instance);
        auto model = task->getLogModel();
        model->append(MessageLevel::Info, QStringLiteral("old"));
        // Waits until the line is really in the view. Otherwise the empty text after the click
        // could simply mean that the batch had not been written yet.
        QTRY_VERIFY(viewOf(&page)->toPlainText().contains(QStringLiteral("old")));
        QTest::mouseClick(child<QPushButton>(&page, "btnClear"), Qt::LeftButton);
        QCOMPARE(model->rowCount(), 0);
        QCOMPARE(viewOf(&page)->toPlainText(), QString());
        model->append(MessageLevel::Info, QStringLiteral("new"));
        // The exact text is one line and its block break, so a leftover of the cleared log or a
        // line written twice would fail.
        QTRY_COMPARE(viewOf(&page)->toPlainText(), QStringLiteral("new\n"));
    }

    void findSearchesTheView()
    {
        LaunchTask::Ptr task = startLaunch();
        LogPage page(m_instance);
        page.show();
        task->getLogModel()->append(MessageLevel::Info, QStringLiteral("one Exception here"));
        child<QLineEdit>(&page, "searchBar")->setText(QStringLiteral("exception"));
        // Nothing waits between the append and the key press, so the search itself has to bring
        // pending lines into the view first. It also ignores case: "exception" selects
        // "Exception".
        QTest::keyClick(child<QLineEdit>(&page, "searchBar"), Qt::Key_Return);
        QCOMPARE(viewOf(&page)->textCursor().selectedText(), QStringLiteral("Exception"));
    }
};

QTEST_MAIN(LogPageTest)
#include "tst_LogPage.moc"
