/*
 * Runs hand-driven tasks through the progress dialog and the progress widget and checks what is
 * shown, offered and returned. execWithTask() blocks in its own event loop, so what should happen
 * while the dialog is open is put into a script by whenStarted() before the call, and the script
 * must end the task for the call to return. The answer is 1 for success and 0 otherwise. Texts,
 * step rows and the bars may reach the screen later than the task's signals, so the scripts wait
 * for them with the QTRY macros.
 */
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

#include "ConcurrentTask.h"
#include "ShownText.h"
#include "SizeChecks.h"
#include "Task.h"
#include "UiLaunchInteraction.h"
#include "UiShots.h"
#include "dialogs/ProgressDialog.h"
#include "widgets/ProgressWidget.h"
#include "widgets/SubTaskProgressBar.h"
#include "widgets/WindowCenterFilter.h"
#include "widgets/WindowTitleBar.h"

namespace {
// A task the test drives by hand.
class ManualTask : public Task {
    Q_OBJECT
public:
    // Read through isMultiStep(), so it has to be set before the task is handed to a dialog.
    bool multiStep = false;
    // Makes executeTask() fail right away, so the task ends during its own start.
    bool failOnStart = false;
    // Decides whether abort() does anything. It is separate from setAbortable(), which sets what
    // the task tells others about itself, so the two can be set to disagree.
    bool abortable = true;
    // Says it can stop, as a task does whose abort works.
    ManualTask() { setAbortable(true); }
    bool isMultiStep() const override { return multiStep; }
    bool abort() override
    {
        // Counted before the check, so refused calls show up as well and a test can prove that
        // abort() was not called at all.
        ++abortCalls;
        if (!abortable || !isRunning())
            return false;
        emitAborted();
        return true;
    }
    void succeed() { emitSucceeded(); }
    void fail(const QString& reason) { emitFailed(reason); }
    void step(const TaskStepProgress& progress) { Q_EMIT stepProgress(progress); }
    void sendDetails(const QString& text)
    {
        // Stored before the signal goes out, so a receiver that asks the task for its details gets
        // the new text.
        m_details = text;
        Q_EMIT details(text);
    }
    int abortCalls = 0;

protected:
    // Returns without ending the task unless it is told to fail, so the task keeps running until
    // the test calls succeed(), fail() or abort().
    void executeTask() override
    {
        if (failOnStart)
            emitFailed(QStringLiteral("broken at start"));
    }
};

// Runs the test's script once the dialog's event loop has started the task.
void whenStarted(Task& task, std::function<void()> script)
{
    // The queued connection puts the script off until control is back in the event loop, when the
    // start has finished and the dialog is up. The task is also the context object, so the script
    // cannot run after the task is destroyed.
    QObject::connect(&task, &Task::started, &task, std::move(script), Qt::QueuedConnection);
}

// Finds a widget by its object name and type. The result is null when either does not fit, so a
// renamed widget shows up as a null pointer in the test that uses it.
template <typename T>
T* child(QWidget* parent, const char* name)
{
    return parent->findChild<T*>(QString::fromLatin1(name));
}

// Counts the work the window system does for one window: widgets made ready (polished),
// layout passes asked for, widgets moved or resized by a layout, and paints.
class WindowWorkCounter : public QObject {
public:
    // The filter sits on the application and not on the window, so it also sees events of rows
    // that are created while it is counting.
    explicit WindowWorkCounter(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    ~WindowWorkCounter() override { qApp->removeEventFilter(this); }
    int polishes = 0;
    int layouts = 0;
    int geometryChanges = 0;
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Events of other windows, and of objects that are not widgets, are left out of the
        // counts.
        if (!widget || (widget != m_window && !m_window->isAncestorOf(widget)))
            return false;
        switch (event->type()) {
            case QEvent::Polish:
                ++polishes;
                break;
            case QEvent::LayoutRequest:
                ++layouts;
                break;
            case QEvent::Resize:
            // Moves and resizes share one counter, so a widget that gets both a new place and a
            // new size adds two.
            case QEvent::Move:
                ++geometryChanges;
                break;
            case QEvent::Paint:
                ++paints;
                break;
            default:
                break;
        }
        // Returning false lets the event go on to its receiver; the counter only watches.
        return false;
    }

private:
    QWidget* m_window;
};
}  // namespace

// The slots with a _data partner run once per row of that table. In a script, a failed QVERIFY or
// QCOMPARE returns from the script alone and not from the test slot, so results needed afterwards
// are stored in locals outside it.
class ProgressDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nullTaskReturnsZero()
    {
        ProgressDialog dialog;
        // Without a task there is nothing to wait for, so the call must return 0 at once and not
        // open a window that nothing would close.
        QCOMPARE(dialog.execWithTask(nullptr), 0);
        QVERIFY(!dialog.isVisible());
    }

    void finishedTaskAnswersAtOnce_data()
    {
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("expected");
        // The first number picks how the task is ended (0 succeeds, 1 fails, 2 aborts) and the
        // second is the answer expected from the dialog.
        QTest::newRow("succeeded") << 0 << 1;
        QTest::newRow("failed") << 1 << 0;
        QTest::newRow("aborted") << 2 << 0;
    }
    void finishedTaskAnswersAtOnce()
    {
        QFETCH(int, end);
        QFETCH(int, expected);
        ManualTask task;
        // The task starts and ends before the dialog knows it, so no signal is left to wait for.
        // The dialog has to read the result from the task's state, or it would stay open forever.
        task.start();
        if (end == 0)
            task.succeed();
        else if (end == 1)
            task.fail(QStringLiteral("no"));
        else
            task.abort();
        QVERIFY(task.isFinished());
        ProgressDialog dialog;
        QCOMPARE(dialog.execWithTask(&task), expected);
        QVERIFY(!dialog.isVisible());
    }

    void succeedingTaskAccepts()
    {
        ManualTask task;
        ProgressDialog dialog;
        whenStarted(task, [&] {
            QVERIFY(dialog.isVisible());
            task.setStatus(QStringLiteral("Working"));
            task.sendDetails(QStringLiteral("1 of 2"));
            // Texts are drawn on the next frame.
            QTRY_COMPARE(child<QLabel>(&dialog, "globalStatusLabel")->text(), QStringLiteral("Working"));
            QTRY_COMPARE(child<QLabel>(&dialog, "globalStatusDetailsLabel")->text(), QStringLiteral("1 of 2"));
            UiShots::save(&dialog, QStringLiteral("ProgressDialog"));
            task.succeed();
        });
        QCOMPARE(dialog.execWithTask(&task), 1);
    }

    // A progress dialog opens over the window it belongs to, whether it was made for the window,
    // for a page inside it or for a dialog over it, and stays there as it grows, with the program's
    // placing of new windows in force.
    void opensOverItsWindow_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<bool>("multiStep");
        for (const char* owner : {"window", "page", "dialog"}) {
            QTest::newRow(owner) << QString::fromLatin1(owner) << false;
            QTest::newRow(qPrintable(QLatin1String(owner) + QStringLiteral(" with steps"))) << QString::fromLatin1(owner) << true;
        }
    }
    void opensOverItsWindow()
    {
        QFETCH(QString, owner);
        QFETCH(bool, multiStep);
        // A filter on the application sees new windows as they appear, so the dialog has to keep
        // its place although this filter is at work too.
        WindowCenterFilter placing;
        qApp->installEventFilter(&placing);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // The placement needs this room: a window of 400 by 300 at offset (320, 180) has its
        // middle near (520, 330), which leaves space on all sides for a dialog that is larger than
        // the window.
        QVERIFY(area.width() >= 800 && area.height() >= 600);
        // Away from the screen's middle, with room for the dialog around its own.
        QWidget window;
        window.resize(400, 300);
        window.show();
        window.move(area.topLeft() + QPoint(320, 180));
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* page = new QWidget(&window);
        // With the window at 400 by 300 the page gets 320 by 240 at (40, 30), so it has the same
        // middle as its window.
        page->setGeometry(40, 30, window.width() - 80, window.height() - 60);
        page->show();
        QDialog over(&window);
        QWidget* parent = &window;
        if (owner == QLatin1String("page")) {
            parent = page;
        } else if (owner == QLatin1String("dialog")) {
            over.resize(window.size() - QSize(60, 40));
            over.show();
            over.move(window.geometry().center() - QPoint(over.width() / 2, over.height() / 2));
            QVERIFY(QTest::qWaitForWindowExposed(&over));
            parent = &over;
        }
        // window() goes from the page up to the top-level window, while the window and the dialog
        // give themselves. It is taken here, once all of them have been shown and moved.
        const QPoint middle = parent->window()->geometry().center();

        ManualTask task;
        task.multiStep = multiStep;
        ProgressDialog dialog(parent);
        QPoint opened;
        QPoint grown;
        whenStarted(task, [&] {
            opened = dialog.geometry().center();
            // Each record gets a new id and so a row of its own, which makes the dialog taller.
            // The centre is taken again after the wait, when the rows have been laid out.
            task.step(TaskStepProgress(QUuid::createUuid()));
            task.step(TaskStepProgress(QUuid::createUuid()));
            QTest::qWait(100);
            grown = dialog.geometry().center();
            task.succeed();
        });
        QCOMPARE(dialog.execWithTask(&task), 1);
        // Removed before the comparisons, because a failed one leaves the function at once.
        qApp->removeEventFilter(&placing);
        // The allowance covers rounding when odd sizes are halved: a centre that is off by 2 in
        // both directions has the length 4 and still passes.
        for (const QPoint& centre : {opened, grown})
            QVERIFY2((centre - middle).manhattanLength() <= 4, qPrintable(QStringLiteral("at %1,%2, its window's middle at %3,%4")
                                                                              .arg(centre.x())
                                                                              .arg(centre.y())
                                                                              .arg(middle.x())
                                                                              .arg(middle.y())));
    }

    // Statuses, details and failures name files, packs and instances, and window titles name
    // instances: each is shown as written, with no link to follow.
    void outsideTextIsShownAsWritten_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("text");
        const QString italics = QStringLiteral("Copying instance a <i>b</i>");
        const QString link = QStringLiteral("Downloading <a href=\"smb://host/share\">x</a>.jar");
        QTest::newRow("dialog status") << "dialog status" << italics;
        QTest::newRow("dialog details") << "dialog details" << link;
        QTest::newRow("step status") << "step status" << italics;
        QTest::newRow("step details") << "step details" << link;
        QTest::newRow("progress widget status") << "widget status" << link;
        QTest::newRow("progress widget failure") << "widget failure" << italics;
        QTest::newRow("window title") << "title" << QStringLiteral("Settings for a <i>b</i>");
    }
    void outsideTextIsShownAsWritten()
    {
        QFETCH(QString, where);
        QFETCH(QString, text);
        QWidget holder;
        QWidget* shownIn = &holder;
        ManualTask task;
        if (where.startsWith(QLatin1String("dialog"))) {
            // Made as a child of holder, so it is still there after this branch, when its labels
            // are read through shownIn, and is deleted with holder.
            auto* dialog = new ProgressDialog(&holder);
            shownIn = dialog;
            whenStarted(task, [&] {
                if (where == QLatin1String("dialog status"))
                    task.setStatus(text);
                else
                    task.sendDetails(text);
                // Texts are drawn on the next frame.
                QTRY_VERIFY(child<QLabel>(dialog, "globalStatusLabel")->text() == text ||
                            child<QLabel>(dialog, "globalStatusDetailsLabel")->text() == text);
                task.succeed();
            });
            QCOMPARE(dialog->execWithTask(&task), 1);
        } else if (where.startsWith(QLatin1String("step"))) {
            auto* bar = new SubTaskProgressBar(&holder);
            if (where == QLatin1String("step status"))
                bar->setStatus(text);
            else
                bar->setDetails(text);
        } else if (where.startsWith(QLatin1String("widget"))) {
            auto* widget = new ProgressWidget(&holder);
            // The widget watches the task before it starts, so it misses none of the signals that
            // follow.
            widget->watch(&task);
            task.start();
            if (where == QLatin1String("widget status"))
                task.setStatus(text);
            else
                task.fail(text);
            // The label is first awaited and its text compared further down, so a late update is
            // not mistaken for a wrong one.
            QTRY_VERIFY(!widget->statusLabel()->text().isEmpty());
        } else {
            holder.setWindowTitle(text);
            WindowTitleBar::applyTo(&holder, false);
        }
        const QStringList texts = ShownText::texts(shownIn);
        // The text must be found with its tags as plain characters. Had the label read it as rich
        // text, the tags would be missing from what is shown, and the second check would find a
        // link in the rows that carry one.
        QVERIFY2(ShownText::anyContains(texts, text), qPrintable(texts.join(QLatin1Char('|'))));
        QCOMPARE(ShownText::links(shownIn), QStringList());
    }

    void failureInTheQueuedStartRejects()
    {
        ManualTask task;
        task.failOnStart = true;
        ProgressDialog dialog;
        // The task fails inside its own start, before a script could act. The dialog must notice
        // this end too, answer 0 and be gone.
        QCOMPARE(dialog.execWithTask(&task), 0);
        QVERIFY(task.isFinished());
        QVERIFY(!dialog.isVisible());
    }

    // Whoever opens the dialog, it offers Abort and takes Escape and its own close while its task
    // says it can stop, and offers nothing while it cannot; the launch's steps show it this way.
    void escapeAndClose_data()
    {
        QTest::addColumn<QString>("road");  // "dialog", or the launch's "launch"
        QTest::addColumn<int>("skip");      // 0 none set, 1 set by the caller
        QTest::addColumn<bool>("canStop");
        QTest::addColumn<bool>("closeInstead");
        QTest::addColumn<bool>("aborts");
        QTest::addColumn<bool>("offered");
        QTest::newRow("escape, no skip button, can stop") << "dialog" << 0 << true << false << true << true;
        QTest::newRow("close, no skip button, can stop") << "dialog" << 0 << true << true << true << true;
        QTest::newRow("escape, no skip button, cannot stop") << "dialog" << 0 << false << false << false << false;
        QTest::newRow("close, no skip button, cannot stop") << "dialog" << 0 << false << true << false << false;
        QTest::newRow("escape, skip button, can stop") << "dialog" << 1 << true << false << true << true;
        QTest::newRow("close, skip button, can stop") << "dialog" << 1 << true << true << true << true;
        // A button set by the caller stays visible when the task cannot stop, but it is disabled,
        // and Escape must not reach abort(). Without a caller's button, nothing is shown in the
        // same case.
        QTest::newRow("escape, skip button, cannot stop") << "dialog" << 1 << false << false << false << true;
        QTest::newRow("close, skip button, cannot stop") << "dialog" << 1 << false << true << false << true;
        QTest::newRow("launch step, escape, can stop") << "launch" << 0 << true << false << true << true;
        QTest::newRow("launch step, close, can stop") << "launch" << 0 << true << true << true << true;
        QTest::newRow("launch step, escape, cannot stop") << "launch" << 0 << false << false << false << false;
        QTest::newRow("launch step, close, cannot stop") << "launch" << 0 << false << true << false << false;
    }
    void escapeAndClose()
    {
        QFETCH(QString, road);
        QFETCH(int, skip);
        QFETCH(bool, canStop);
        QFETCH(bool, closeInstead);
        QFETCH(bool, aborts);
        QFETCH(bool, offered);
        ManualTask task;
        // Changes only what the task says about itself. The abortable field stays true, so abort()
        // would work if it were called, and a count of 0 proves that the dialog did not try.
        task.setAbortable(canStop);
        // Empty on the launch road, where UiLaunchInteraction brings its own dialog and a second
        // one here would only be in the way.
        std::optional<ProgressDialog> own;
        if (road == QLatin1String("dialog")) {
            own.emplace();
            if (skip > 0)
                own->setSkipButton(true, QStringLiteral("Abort"));
        }
        // Noted while the task runs and checked once it has ended, so a failure cannot leave it running.
        bool ran = false;
        bool shown = false;
        bool enabled = false;
        QString text;
        // Starts at -1, so a script that never got as far as the key press is not taken for one
        // that saw no abort.
        int abortCalls = -1;
        bool stayedWhileRunning = true;
        whenStarted(task, [&] {
            // On the launch road the test holds no pointer to the dialog, but it is modal while it
            // runs, so it can be found as the active modal widget.
            ProgressDialog* dialog = own ? &*own : qobject_cast<ProgressDialog*>(QApplication::activeModalWidget());
            ran = dialog && dialog->isVisible();
            if (ran) {
                auto* abort = child<QPushButton>(dialog, "skipButton");
                shown = abort->isVisible();
                enabled = abort->isEnabled();
                text = abort->text();
                if (closeInstead)
                    dialog->close();
                else
                    QTest::keyClick(dialog, Qt::Key_Escape);
                // Taken right after the key or close, so it counts just what that one action
                // caused.
                abortCalls = task.abortCalls;
                // The dialog stays while the task runs; it ends with the task.
                stayedWhileRunning = !task.isRunning() || dialog->isVisible();
            }
            // When the abort was refused the task is still running and has to be ended here. When
            // it worked the task is already over, and ending it again would be wrong.
            if (task.isRunning())
                task.succeed();
        });
        if (own) {
            // An aborted task makes the dialog answer 0. One that could not be stopped goes on to
            // succeed() and gives 1.
            QCOMPARE(own->execWithTask(&task), aborts ? 0 : 1);
        } else {
            UiLaunchInteraction interaction;
            interaction.showProgress(&task, nullptr);
        }
        QVERIFY(ran);
        QCOMPARE(shown, offered);
        if (offered) {
            QCOMPARE(text, QStringLiteral("Abort"));
            // Checked only where a button is offered, as the state of a hidden one does not
            // matter.
            QCOMPARE(enabled, canStop);
        }
        QCOMPARE(abortCalls, aborts ? 1 : 0);
        QVERIFY(stayedWhileRunning);
        QCOMPARE(task.wasSuccessful(), !aborts);
    }

    // A task that can stop only at some of its steps is offered Abort at those.
    void abortFollowsWhatTheTaskAllows()
    {
        ManualTask task;
        task.setAbortable(false);
        ProgressDialog dialog;
        // The button exists from the moment the dialog is built and is shown or hidden later, so
        // it can be looked up before the task starts.
        auto* abort = child<QPushButton>(&dialog, "skipButton");
        QList<bool> shown;
        whenStarted(task, [&] {
            // Visibility is read directly after each setAbortable() without waiting, so the button
            // has to follow in the same call. The three readings are false, true, false.
            shown.append(abort->isVisible());
            task.setAbortable(true);
            shown.append(abort->isVisible() && abort->isEnabled());
            task.setAbortable(false);
            shown.append(abort->isVisible());
            // Allowed once more so that the click meets a visible, enabled button. The click
            // aborts the task, which is why the dialog answers 0.
            task.setAbortable(true);
            QTest::mouseClick(abort, Qt::LeftButton);
            if (task.isRunning())
                task.succeed();
        });
        QCOMPARE(dialog.execWithTask(&task), 0);
        QCOMPARE(shown, (QList<bool>{false, true, false}));
        QCOMPARE(task.abortCalls, 1);
    }

    void progressIsScaledIntoIntRange_data()
    {
        QTest::addColumn<qint64>("current");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("value");
        QTest::newRow("zero total") << qint64(0) << qint64(0) << 0 << 0;
        QTest::newRow("small") << qint64(5) << qint64(10) << 10 << 5;
        // 3 and 6 times 2^31 do not fit in an int, so both are scaled: the maximum becomes INT_MAX
        // and the value half of it. The row before, 5 of 10, fits and is passed on unchanged.
        QTest::newRow("over 2^31") << qint64(3) * (qint64(1) << 31) << qint64(6) * (qint64(1) << 31) << INT_MAX << INT_MAX / 2;
    }
    void progressIsScaledIntoIntRange()
    {
        QFETCH(qint64, current);
        QFETCH(qint64, total);
        QFETCH(int, maximum);
        QFETCH(int, value);
        QProgressBar bar;
        ProgressDialog::setScaledProgress(&bar, current, total);
        QCOMPARE(bar.maximum(), maximum);
        // Scaling goes through a division, so the value may be off by one.
        QVERIFY(qAbs(bar.value() - value) <= 1);

        ManualTask task;
        ProgressWidget widget;
        widget.watch(&task);
        // The task is never started: a widget that watches it has to follow its progress anyway,
        // with the same scaling as the dialog.
        task.setProgress(current, total);
        QCOMPARE(widget.progressBar()->maximum(), maximum);
        QVERIFY(qAbs(widget.progressBar()->value() - value) <= 1);
    }

    void stepRowsFollowTheirIds()
    {
        ManualTask task;
        ProgressDialog dialog;
        // Away from the screen's edge, as the program places it, so that it can grow around its middle.
        dialog.move(200, 200);
        // One record is reused for the whole script. Its uid stays the same while its numbers and
        // state change, and the uid is what ties it to a row.
        TaskStepProgress record;
        whenStarted(task, [&] {
            auto* area = child<QScrollArea>(&dialog, "taskProgressScrollArea");
            QVERIFY(area->isHidden());
            // Size and centre are noted before the first row appears, to show that the dialog
            // grows in height but stays where its middle was.
            const QSize before = dialog.size();
            const QPoint centreBefore = dialog.geometry().center();
            record.update(5, 10);
            record.status = QStringLiteral("Downloading");
            task.step(record);
            QTRY_VERIFY(!area->isHidden());
            QVERIFY(dialog.height() > before.height());
            QVERIFY((dialog.geometry().center() - centreBefore).manhattanLength() <= 2);
            QCOMPARE(dialog.stepRows().size(), 1);
            SubTaskProgressBar* row = dialog.stepRows().value(record.uid);
            QVERIFY(row);
            // A row has the range up to INT_MAX for small totals too: 5 of 10 becomes INT_MAX / 2,
            // where the overall bar would show 5 of 10.
            QCOMPARE(row->maximum(), INT_MAX);
            QCOMPARE(row->value(), INT_MAX / 2);
            QCOMPARE(row->status(), QStringLiteral("Downloading"));

            record.update(5, 20);
            task.step(record);
            // 5 of 20 is a quarter. The record with the same uid has to change the existing row,
            // so the pointer taken earlier must still be the one in the list.
            QTRY_COMPARE(row->value(), int(0.25 * INT_MAX));
            QCOMPARE(dialog.stepRows().size(), 1);
            QCOMPARE(dialog.stepRows().value(record.uid), row);
            record.update(0, 0);
            task.step(record);
            // A step with no known total gets the maximum 0, which QProgressBar draws as a busy
            // bar instead of a fraction.
            QTRY_COMPARE(row->maximum(), 0);
            UiShots::save(&dialog, QStringLiteral("ProgressDialog-steps"));
            record.state = TaskStepState::Succeeded;
            task.step(record);
            QTRY_VERIFY(dialog.stepRows().isEmpty());
            // The row may be deleted at some point after it left the list. QPointer turns null in
            // that case, so the next line can accept either a deleted or a hidden row without
            // touching freed memory.
            const QPointer<SubTaskProgressBar> ended = row;
            QTRY_VERIFY(!ended || !ended->isVisible());
            // An ended step that reports again must get a visible row back under the same uid.
            record.state = TaskStepState::Running;
            task.step(record);
            QTRY_COMPARE(dialog.stepRows().size(), 1);
            QVERIFY(!dialog.stepRows().value(record.uid)->isHidden());
            task.succeed();
        });
        QCOMPARE(dialog.execWithTask(&task), 1);
    }

    void burstOfStepUpdatesIsDrawnInBoundedWork()
    {
        // 200 steps, ten at a time, five records each: a start, three progress records and the end.
        // The dialog shows where the burst ends, without a row, layout or paint per record.
        constexpr int kSteps = 200;
        constexpr int kParallel = 10;
        ManualTask task;
        task.multiStep = true;
        ProgressDialog dialog;
        // Kept outside the script and reused for all five parts, so each step keeps its uid from
        // its first record to its last.
        std::vector<TaskStepProgress> records(kSteps);
        whenStarted(task, [&] {
            // Let the window settle first, so only the burst is counted.
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QTest::qWait(50);
            // Lives to the end of the script, so it counts the whole burst and the drawing that
            // follows it, but not the opening of the window.
            WindowWorkCounter work(&dialog);
            int sent = 0;
            // Steps 0 to 9 all send part 0, then all send part 1, and so on to part 4, before
            // steps 10 to 19 begin. The records of ten steps are thus mixed as in parallel
            // downloads, with no return to the event loop in between.
            for (int first = 0; first < kSteps; first += kParallel) {
                for (int part = 0; part <= 4; ++part) {
                    for (int i = first; i < first + kParallel; ++i) {
                        TaskStepProgress& record = records[i];
                        record.status = QStringLiteral("Downloading file %1").arg(i);
                        record.details = QStringLiteral("%1 of 4").arg(part);
                        record.update(part, 4);
                        // The last group stays running.
                        if (part == 4 && first + kParallel < kSteps)
                            record.state = TaskStepState::Succeeded;
                        task.step(record);
                        task.setStatus(QStringLiteral("Step %1").arg(i));
                        // The overall value is i * 5 + part out of 1000. The last record has i =
                        // 199 and part = 4, which gives 999, the value checked below.
                        task.setProgress(i * 5 + part, kSteps * 5);
                        ++sent;
                    }
                }
            }
            QCOMPARE(sent, kSteps * 5);
            const int last = kSteps - kParallel;
            // Of 200 steps, 190 have ended and the last ten are still running, so exactly their
            // rows may remain.
            QTRY_COMPARE(dialog.stepRows().size(), kParallel);
            QTRY_COMPARE(child<QLabel>(&dialog, "globalStatusLabel")->text(), QStringLiteral("Step %1").arg(kSteps - 1));
            QCOMPARE(child<QProgressBar>(&dialog, "globalProgressBar")->value(), kSteps * 5 - 1);
            for (int i = last; i < kSteps; ++i) {
                SubTaskProgressBar* row = dialog.stepRows().value(records[i].uid);
                QVERIFY(row);
                QVERIFY(row->isVisible());
                QCOMPARE(row->status(), QStringLiteral("Downloading file %1").arg(i));
                QCOMPARE(row->details(), QStringLiteral("4 of 4"));
                QCOMPARE(row->value(), INT_MAX);
            }
            // Gives pending layout and paint events time to run, so that the rows have their final
            // places and the work is fully counted.
            QTest::qWait(50);
            // The rows stand in the order their steps started.
            for (int i = last + 1; i < kSteps; ++i)
                QVERIFY(dialog.stepRows().value(records[i - 1].uid)->y() < dialog.stepRows().value(records[i].uid)->y());
            // Printed on passing runs as well, so a slow rise of the numbers can be seen before a
            // limit is reached.
            qInfo("burst of %d records: %d polishes, %d layout requests, %d moves or resizes, %d paints", sent, work.polishes, work.layouts,
                  work.geometryChanges, work.paints);
            // Drawn one by one, the burst made a row per step (800 polished widgets), about 200 layout
            // requests, 7,500 moves or resizes and 4,400 paints; drawn together it needs a small, fixed part.
            QVERIFY2(work.polishes <= 8 * kParallel, qPrintable(QString::number(work.polishes)));
            // The limits of the checks here do not grow with the number of steps; the one for
            // polished widgets is 8 for each of the ten rows that remain, so 80.
            QVERIFY2(work.layouts <= 60, qPrintable(QString::number(work.layouts)));
            QVERIFY2(work.geometryChanges <= 2000, qPrintable(QString::number(work.geometryChanges)));
            QVERIFY2(work.paints <= 200, qPrintable(QString::number(work.paints)));
            task.succeed();
        });
        QCOMPARE(dialog.execWithTask(&task), 1);
    }

    void rowsKeepFollowingWhenDrawingIsSlow()
    {
        // Many rows of long wrapped text make each drawing slow, which spaces the drawings out;
        // every later change still reaches its row, and the window keeps the latest of each.
        constexpr int kRows = 30;
        ManualTask task;
        task.multiStep = true;
        ProgressDialog dialog;
        std::vector<TaskStepProgress> records(kRows);
        const QString words = QStringLiteral("a long status that wraps over several lines of the row ").repeated(6);
        whenStarted(task, [&] {
            for (int round = 0; round < 3; ++round) {
                for (int i = 0; i < kRows; ++i) {
                    records[i].status = QStringLiteral("%1 %2 %3").arg(round).arg(i).arg(words);
                    // The rounds send 1 of 3, 2 of 3 and 3 of 3, so after the last one the bar of
                    // a row has to be full.
                    records[i].update(round + 1, 3);
                    task.step(records[i]);
                }
                task.setStatus(QStringLiteral("Round %1").arg(round));
                for (int i = 0; i < kRows; ++i) {
                    const QString expected = records[i].status;
                    // The row may not exist yet when this is first tried. The macro evaluates the
                    // expression again on each try, so the lookup is repeated, and an empty string
                    // stands for a missing row instead of a call through null.
                    QTRY_COMPARE(dialog.stepRows().value(records[i].uid) ? dialog.stepRows().value(records[i].uid)->status() : QString(),
                                 expected);
                }
                QTRY_COMPARE(child<QLabel>(&dialog, "globalStatusLabel")->text(), QStringLiteral("Round %1").arg(round));
            }
            QCOMPARE(dialog.stepRows().value(records[0].uid)->value(), INT_MAX);
            // Only the first step ends here, so one row has to go and the other 29 have to stay.
            records[0].state = TaskStepState::Succeeded;
            task.step(records[0]);
            QTRY_COMPARE(dialog.stepRows().size(), kRows - 1);
            task.succeed();
        });
        QCOMPARE(dialog.execWithTask(&task), 1);
    }

    // Several files downloading at once, as the resource, shader and data pack dialogs run them: the
    // overall bar moves as bytes arrive, not only when a file is complete, and the rows of the
    // steps stay above the Abort button however many there are, also with the window made as small
    // as it lets itself be made; measured in the window's own coordinates, below its title bar.
    void concurrentStepsMoveTheOverallBarAndStayAboveAbort_data()
    {
        QTest::addColumn<int>("steps");
        QTest::addColumn<bool>("smallest");
        QTest::newRow("six") << 6 << false;
        QTest::newRow("one at the smallest size") << 1 << true;
        QTest::newRow("six at the smallest size") << 6 << true;
        QTest::newRow("thirty at the smallest size") << 30 << true;
    }
    void concurrentStepsMoveTheOverallBarAndStayAboveAbort()
    {
        QFETCH(int, steps);
        QFETCH(bool, smallest);
        // Given the number of files as its second argument; the script relies on all of them
        // running at the same time and waits for that first.
        ConcurrentTask all(QStringLiteral("Download Resources"), steps);
        std::vector<Task::Ptr> files;
        for (int i = 0; i < steps; ++i) {
            auto file = makeShared<ManualTask>();
            files.push_back(file);
            all.addTask(file);
        }
        QWidget owner;
        owner.resize(900, 600);
        owner.show();
        ProgressDialog dialog(&owner);
        dialog.setSkipButton(true, QStringLiteral("Abort"));
        whenStarted(all, [&] {
            // The files end whatever the checks found, so that a failing check ends the dialog too.
            struct EndFiles {
                // A reference to the test's own list; the destructor runs whichever way the script
                // is left.
                std::vector<Task::Ptr>& files;
                ~EndFiles()
                {
                    // Files that have already ended are skipped. When the last running one
                    // succeeds, the task around them ends, and the dialog with it.
                    for (const auto& file : files)
                        if (file->isRunning())
                            static_cast<ManualTask*>(file.get())->succeed();
                }
            } endFiles{files};
            QTRY_VERIFY(std::all_of(files.begin(), files.end(), [](const Task::Ptr& file) { return file->isRunning(); }));
            for (const auto& file : files) {
                file->setStatus(QStringLiteral("Downloading a file with a long name.zip"));
                // Each file is half done and none is complete, so a bar that counted finished
                // files would still stand at 0. Half of each makes half of the whole, whatever the
                // number of files.
                file->setProgress(50, 100);
            }
            auto* bar = child<QProgressBar>(&dialog, "globalProgressBar");
            QTRY_VERIFY(bar->maximum() > 0 && bar->value() > 0);
            // Compared as a fraction, because the maximum of the overall bar depends on how the
            // progress was scaled.
            QVERIFY2(qAbs(double(bar->value()) / bar->maximum() - 0.5) < 0.01,
                     qPrintable(QStringLiteral("%1 of %2").arg(bar->value()).arg(bar->maximum())));

            QTRY_COMPARE(dialog.stepRows().size(), steps);
            // The minimum is read after the rows have appeared, so that it takes them into
            // account.
            if (smallest)
                dialog.resize(dialog.minimumSize());
            auto* area = child<QScrollArea>(&dialog, "taskProgressScrollArea");
            auto* abort = child<QPushButton>(&dialog, "skipButton");
            // The scroll area and the button may have different parents, so both are converted to
            // the dialog's coordinates before they are compared.
            const auto inWindow = [&dialog](QWidget* widget) { return QRect(widget->mapTo(&dialog, QPoint(0, 0)), widget->size()); };
            // QRect::bottom() is the last row of pixels inside the rectangle, so a strict
            // comparison means that the two do not share a line.
            QTRY_VERIFY2(inWindow(area).bottom() < inWindow(abort).top() && inWindow(abort).bottom() < dialog.height(),
                         qPrintable(QStringLiteral("rows end at %1, Abort from %2 to %3 in a window of %4")
                                        .arg(inWindow(area).bottom())
                                        .arg(inWindow(abort).top())
                                        .arg(inWindow(abort).bottom())
                                        .arg(dialog.height())));
            if (!smallest)
                UiShots::save(&dialog, QStringLiteral("ProgressDialog-downloads"));
        });
        QCOMPARE(dialog.execWithTask(&all), 1);
    }

    // Built, it takes no size of its own; running its task, it is at what its lines ask for.
    void opensAtTheSizeOfItsContent()
    {
        ManualTask task;
        ProgressDialog dialog;
        // The check describes what is wrong and returns an empty text when the size fits, so the
        // text also serves as the failure message.
        const QString built = SizeChecks::contentFault(&dialog);
        QVERIFY2(built.isEmpty(), qPrintable(built));
        QString running;
        whenStarted(task, [&] {
            // Only stored here and judged once the dialog has closed, so a wrong size cannot keep
            // the task from being ended.
            running = SizeChecks::contentFault(&dialog);
            task.succeed();
        });
        QCOMPARE(dialog.execWithTask(&task), 1);
        QVERIFY2(running.isEmpty(), qPrintable(running));
    }

    void neverSmallerThanTheMinimum()
    {
        ProgressDialog dialog;
        // Called with no task and no rows, when the content asks for the least room and the lower
        // bounds have to hold by themselves.
        dialog.updateSize();
        QVERIFY(dialog.minimumWidth() >= 480);
        QVERIFY(dialog.minimumHeight() >= 60);
    }

    void progressWidgetHidesWhenInactive()
    {
        ManualTask first;
        ProgressWidget widget(nullptr, true);
        widget.setHideIfInactive(true);
        widget.hide();
        // The widget was hidden by hand, so being visible afterwards shows that starting the task
        // brought it back.
        widget.start(&first);
        QTRY_VERIFY(first.isRunning());
        QVERIFY(!widget.isHidden());
        first.fail(QStringLiteral("it broke"));
        // The failure hides the widget again, yet the reason must stay in its label for whoever
        // shows it later.
        QVERIFY(widget.isHidden());
        QCOMPARE(widget.statusLabel()->text(), QStringLiteral("it broke"));

        ManualTask second;
        // Watching a task that is not running yet leaves the widget hidden; it appears when that
        // task starts.
        widget.watch(&second);
        QVERIFY(widget.isHidden());
        second.start();
        QVERIFY(!widget.isHidden());
        // The first task still exists and can send signals. Once the widget watches another task
        // these must no longer reach its label.
        first.setStatus(QStringLiteral("stale"));
        QVERIFY(widget.statusLabel()->text() != QStringLiteral("stale"));
    }
};

QTEST_MAIN(ProgressDialogTest)
#include "tst_ProgressDialog.moc"
