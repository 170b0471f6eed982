/*
 * Closes a window from a timer while the call that started a task is still waiting for it, on
 * three different ways of starting one. The timer steps through a refused close and an agreed one,
 * with the button for each message box queued beforehand. Afterwards the test compares the titles
 * of the boxes shown, the window's visibility and the state of the task. Everything an instance
 * list needs is built anew for each row under a temporary folder.
 */
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <optional>

#include "DialogAnswers.h"
#include "InstanceList.h"
#include "InstanceTask.h"
#include "ScopedEnvironmentVariable.h"
#include "ShellTestServices.h"
#include "TestHttpServer.h"
#include "TestInstanceKind.h"
#include "TestUtil.h"
#include "mainwindow/MainWindow.h"
#include "pages/instance/ModrinthManagedPackPage.h"

namespace {

// A task that runs until it is aborted.
class WaitingTask : public InstanceTask {
public:
    // Refuses unless the task runs and may be aborted; otherwise it ends the task on the spot, so
    // the caller need not wait for the abort.
    bool abort() override
    {
        if (!isRunning() || !canAbort())
            return false;
        emitAborted();
        return true;
    }

protected:
    // Returns without reporting success or failure, which leaves the task running until abort() is
    // called.
    void executeTask() override { setAbortable(true); }
};

}  // namespace

// Every road that runs a task in a progress dialog over a window: closing that window while the task
// runs asks first; No keeps both in sight with the task running, Yes stops the task and then closes
// the window, so that no task runs on unseen.
class CloseWhileTaskRunsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Holds a plain pointer to the instance list, which cleanup() has to clear before the list
    // goes.
    std::unique_ptr<ShellTestServices> m_services;
    std::unique_ptr<TestInstanceFactory> m_factory;
    std::unique_ptr<InstanceList> m_instances;
    // Optional, so that init() can set the variable once the temporary folder is known and
    // cleanup() can drop it again.
    std::optional<ScopedEnvironmentVariable> m_dataHome;

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // The services come before the list because the list is built on their settings.
        m_services = std::make_unique<ShellTestServices>(m_dir->path());
        m_factory = std::make_unique<TestInstanceFactory>();
        QDir().mkpath(m_dir->filePath(QStringLiteral("instances")));
        m_instances = std::make_unique<InstanceList>(m_services->settings(), m_dir->filePath(QStringLiteral("instances")), nullptr);
        m_services->instances = m_instances.get();
        m_dataHome.emplace("XDG_DATA_HOME", m_dir->filePath(QStringLiteral("data")));
    }

    void cleanup()
    {
        // Takes down in the reverse order of init(). The services' pointer is cleared before the
        // list is destroyed, and the folder goes last because the others were given paths inside
        // it.
        m_dataHome.reset();
        m_services->instances = nullptr;
        m_instances.reset();
        m_factory.reset();
        m_services.reset();
        m_dir.reset();
    }

    void closingAsksOnEveryRoad_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QStringList>("boxes");  // every box shown, in order
        // The same title comes twice, once for the close answered No and once for the one answered
        // Yes.
        const QStringList asked{"A task is running", "A task is running"};
        // The cancel the user asked for to close needs no notice of its own.
        QTest::newRow("an install in the main window") << "modal task" << asked;
        QTest::newRow("a handed-over link's download") << "handed-over link" << asked;
        // The page tells what became of the update, as for any abort.
        QTest::newRow("a managed pack's update") << "managed pack update" << (asked + QStringList{"Task aborted"});
    }

    void closingAsksOnEveryRoad()
    {
        QFETCH(QString, road);
        QFETCH(QStringList, boxes);
        TestHttpServer server;
        QVERIFY(server.listen());
        auto slow = TestHttpServer::Response::ok("archive");
        // The reply is held back for ten seconds, so the download is still under way when the
        // timer, firing every 5 ms, tries both closes.
        slow.delayMs = 10000;
        server.route(QStringLiteral("/packs/pack.zip"), slow);

        std::unique_ptr<QWidget> host;
        ManagedPackPage* page = nullptr;
        BaseInstance::Ptr instance;
        if (road == "managed pack update") {
            // The instance has to be on disk before loadList() reads the folder; the folder's
            // name, inst, serves as its id.
            QVERIFY(writeTestInstance(m_dir->filePath(QStringLiteral("instances/inst")),
                                      "InstanceType=OneSix\nname=Pack\nManagedPack=true\nManagedPackType=modrinth\nManagedPackID=AB12cd\n"
                                      "ManagedPackVersionName=1.2\n"));
            m_instances->loadList();
            instance = m_instances->getInstanceById(QStringLiteral("inst"));
            QVERIFY(instance);
            // The page as the instance window holds it.
            host = std::make_unique<QWidget>();
            auto* layout = new QVBoxLayout(host.get());
            page = new ModrinthManagedPackPage(instance.get(), nullptr, host.get());
            layout->addWidget(page);
            page->completionCallback = [] {};
        } else {
            m_instances->loadList();
            host = std::make_unique<MainWindow>();
            host->resize(974, 725);
        }
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));

        // A link makes the window start its own download, so there is no task to ask; a request
        // reaching the server shows that it runs.
        auto* task = road == "handed-over link" ? nullptr : new WaitingTask;
        const std::function<bool()> running = [&] {
            return road == "handed-over link" ? server.hits(QStringLiteral("/packs/pack.zip")) > 0 : task->isRunning();
        };
        DialogAnswers answers;
        int step = 0;
        bool shownAfterNo = false;
        bool runningAfterNo = false;
        bool ranOnUnseen = false;
        QTimer drive;
        drive.setInterval(5);
        // Each close comes on its own tick, and its answer is queued first because the question
        // appears during that close. What No left behind is read as soon as close() returns. The
        // task is captured by reference, so the lambda sees the variable's current value.
        connect(&drive, &QTimer::timeout, host.get(), [&] {
            if (step == 0 && running()) {
                step = 1;
                answers.queueButton(QMessageBox::No);
                host->close();
                shownAfterNo = host->isVisible();
                runningAfterNo = road == "handed-over link" || task->isRunning();
            } else if (step == 1) {
                step = 2;
                answers.queueButton(QMessageBox::Yes);
                host->close();
            } else if (step == 2 && task && !host->isVisible() && task->isRunning()) {
                // The fault itself: ended here, or it would run for ever.
                ranOnUnseen = true;
                task->abort();
            }
        });
        drive.start();
        if (road == "modal task") {
            static_cast<MainWindow*>(host.get())->runModalTask(task);
        } else if (road == "handed-over link") {
            static_cast<MainWindow*>(host.get())->processURLs({server.url(QStringLiteral("/packs/pack.zip"))});
        } else {
            page->runUpdateTask(task);
            task = nullptr;  // the page's staging owns it
        }
        drive.stop();

        // Both closes must have been tried, or the flags checked below would say nothing.
        QCOMPARE(step, 2);
        QVERIFY(!answers.seen().isEmpty());
        QCOMPARE(answers.seen().first().title, QStringLiteral("A task is running"));
        QCOMPARE(answers.seen().first().text, QStringLiteral("A task is still running. Cancel it and close the window?"));
        QVERIFY(!ranOnUnseen);
        QVERIFY(shownAfterNo);
        QVERIFY(runningAfterNo);
        QTRY_VERIFY(!host->isVisible());
        // Leaves time for a late notice, so that an unwanted extra box would appear in the list
        // compared next.
        QTest::qWait(50);
        QStringList seen;
        for (const auto& box : answers.seen())
            seen.append(box.title);
        QCOMPARE(seen, boxes);
        // Only the main window's install leaves the task with the test, which deletes it after
        // checking how it ended.
        if (task) {
            QCOMPARE(task->getState(), Task::State::AbortedByUser);
            delete task;
        }
        // Cancelling the update must leave the instance itself in the list.
        if (road == "managed pack update")
            QVERIFY(m_instances->getInstanceById(QStringLiteral("inst")));
    }
};

QTEST_MAIN(CloseWhileTaskRunsTest)
#include "tst_CloseWhileTaskRuns.moc"
