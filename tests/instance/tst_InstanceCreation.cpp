/*
 * Drives instance creation tasks through their whole course: the update step, the creation step,
 * the optional download of game files and, in some tests, the commit into an instance list.
 * ScriptedCreation lets a test write the first two steps as lambdas, while DownloadStep and
 * InstanceStep stand for the downloads and end as the test wants. Tests about the task alone call
 * runToEnd, and tests about what happens to an installed instance go through InstanceStaging,
 * since old files are removed at the commit. A fresh temporary folder, global settings and
 * instance factory are set up before each test, and the paths are built inside that folder.
 */
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <system_error>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include "InstanceCreationTask.h"
#include "InstanceList.h"
#include "InstanceStaging.h"
#include "LockedFile.h"
#include "NullInstance.h"
#include "TestInstanceKind.h"
#include "TestUtil.h"
#include "VanillaCreationTask.h"
#include "settings/INISettingsObject.h"

// A version item with a fixed descriptor and name.
class TestVersion : public BaseVersion {
public:
    // Both strings are taken by value and moved, so a test can pass literals and share the version
    // through a shared_ptr without keeping anything else alive.
    TestVersion(QString descriptor, QString name) : m_descriptor(std::move(descriptor)), m_name(std::move(name)) {}
    QString descriptor() const override { return m_descriptor; }
    QString name() const override { return m_name; }
    QString typeString() const override { return QStringLiteral("release"); }

private:
    QString m_descriptor;
    QString m_name;
};

// A step of the game-file download that ends when told to, or at once.
class DownloadStep : public Task {
public:
    // gameFiles sends these values through its data table as ints, with -1 for no step at all.
    // Wait emits no result, so such a step keeps running until it is aborted.
    enum class End { Succeed, Fail, Wait };
    explicit DownloadStep(End end) : m_end(end) {}

protected:
    void executeTask() override
    {
        // A Wait step has no end of its own, so it has to accept an abort, or the skip test would
        // have no way to finish it.
        setAbortable(true);
        if (m_end == End::Succeed)
            emitSucceeded();
        else if (m_end == End::Fail)
            emitFailed("server gone");
    }

private:
    End m_end;
};

// A step of the game-file download that does something to the new instance, as the load of
// its components does, and then ends or waits to be skipped.
class InstanceStep : public Task {
public:
    InstanceStep(std::function<void()> action, bool wait) : m_action(std::move(action)), m_wait(wait) {}

protected:
    void executeTask() override
    {
        setAbortable(true);
        // The action runs inside the step, before success is emitted, so its change to the
        // instance is in place by the time the creation task goes on. With m_wait set, the change
        // is made and the step then stays running, ready to be skipped.
        m_action();
        if (!m_wait)
            emitSucceeded();
    }

private:
    std::function<void()> m_action;
    bool m_wait;
};

// A creation task whose two steps the test writes.
class ScriptedCreation : public InstanceCreationTask {
public:
    // False means the update did not deal with the request, so the task goes on to createInstance.
    // That is the default, and a test about creation or downloads need not set it.
    std::function<bool(ScriptedCreation&)> onUpdate = [](ScriptedCreation&) { return false; };
    // Left empty, createInstance falls back to makeInstance. A function set here may return null,
    // which the task treats as a failed creation.
    std::function<std::unique_ptr<BaseInstance>(ScriptedCreation&)> onCreate;
    // Counts the calls of createInstance, so a test can prove that the task ended before it got
    // that far.
    int creates = 0;

    // Makes a test instance over the staging folder.
    std::unique_ptr<BaseInstance> makeInstance()
    {
        // The settings file lies in the staging folder, so the staging path and the global
        // settings have to be set before this is called. makeTask does both, and in the staged
        // tests InstanceStaging provides them.
        auto settings = std::make_shared<INISettingsObject>(stagingPath() + "/instance.cfg");
        auto instance = std::make_unique<TestGameInstance>(m_globalSettings, settings, stagingPath());
        // The steps are handed over when the instance is made, so a test has to append them before
        // it starts the task.
        instance->updateTasks = updateTasks;
        return instance;
    }

    // Opens the protected scheduling to the tests. The path is relative to the folder, and
    // checkDisabled also schedules the twin of the file with or without ".disabled".
    void schedule(const QString& folder, const QString& path, bool checkDisabled = false)
    {
        scheduleToDelete(nullptr, folder, path, checkDisabled);
    }
    // Keeps the order of removalsAtCommit, as disabledTwins compares the whole list, order
    // included.
    QStringList scheduled() const
    {
        QStringList paths;
        for (const Removal& removal : removalsAtCommit())
            paths.append(removal.path);
        return paths;
    }
    // Sets the flag and nothing else, unlike abort(). A test using it checks that the task looks
    // at the flag itself once the running step has returned.
    void cancel() { m_abort = true; }
    // Stores the text without ending the task; the failure comes from the null instance returned
    // afterwards.
    void fail(const QString& reason) { setError(reason); }

    QList<Task::Ptr> updateTasks;

protected:
    bool updateInstance() override { return onUpdate(*this); }
    std::unique_ptr<BaseInstance> createInstance() override
    {
        // Counted before onCreate runs, so a creation that fails or is cancelled counts as well.
        ++creates;
        return onCreate ? onCreate(*this) : makeInstance();
    }
};

// Holds what the tests share. Qt Test calls init and cleanup around each test function and each
// row of its data, so a setting changed by one row does not reach the next.
class InstanceCreationTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::shared_ptr<MemorySettingsObject> global;
    // Tests reach the load step of the instance through its loadTask, and vanillaWithoutGameKind
    // destroys it to leave the creation without a game kind.
    std::unique_ptr<TestInstanceFactory> factory;
    // Written by the question handler that init installs; a test reads the count to see how often
    // the user would have been asked.
    int questions = 0;
    // What the handler replies to the question about save files; it is read at the moment of
    // asking, so a test can change it between two tasks.
    bool answer = false;

    std::unique_ptr<ScriptedCreation> makeTask()
    {
        auto task = std::make_unique<ScriptedCreation>();
        // The folder has to exist before the run, because the new instance keeps its settings file
        // there.
        QDir().mkpath(dir->filePath("staging"));
        task->setStagingPath(dir->filePath("staging"));
        task->setGlobalSettings(global);
        return task;
    }

    void runToEnd(Task& task)
    {
        // The spy is connected before start(), since a task may finish inside that call. For the
        // same reason the wait is skipped when the task has already finished: the signal would not
        // come again, and the wait would run into its 5 seconds.
        QSignalSpy finished(&task, &Task::finished);
        task.start();
        if (!task.isFinished())
            QVERIFY(finished.wait(5000));
        // Exactly one end is part of what is tested: a task that both aborted and then succeeded
        // would give 2 here. Note that a failed check leaves this helper, not the test that called
        // it.
        QCOMPARE(finished.count(), 1);
    }

    static void writeFile(const QString& path) { TestUtil::writeFile(path, {}); }

    // An installed instance "old" in an instance list, which a task's update replaces.
    QString installedFolder() const { return dir->filePath("instances/old"); }
    std::unique_ptr<InstanceList> installedList()
    {
        // The folder is written before loadList, which finds the instances on disk; its folder
        // name "old" is the id the tests pass to setOverride.
        writeTestInstance(installedFolder(), "InstanceType=OneSix\nname=Old\n");
        auto list = std::make_unique<InstanceList>(global, dir->filePath("instances"), nullptr);
        list->loadList();
        return list;
    }

    // Runs the task through the staging, which commits its result into the list.
    static void runStaged(InstanceList& list, std::unique_ptr<ScriptedCreation> task, const SettingsObjectPtr& settings)
    {
        // The task is released into the staging, and the caller's pointer is gone. What a test
        // wants to know about the run has to be captured by the lambdas, and the outcome is left
        // in lastFailure.
        InstanceStaging staging(&list, task.release(), settings);
        QSignalSpy finished(&staging, &Task::finished);
        staging.start();
        if (!staging.isFinished())
            QVERIFY(finished.wait(15000));
        // Read while the staging still exists, as it is destroyed at the end of this function. An
        // empty string means success.
        lastFailure = staging.wasSuccessful() ? QString() : staging.failReason();
    }
    // Static because runStaged is; each completed run overwrites the result of the one before.
    static inline QString lastFailure;

private Q_SLOTS:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        global = makeInstanceGlobalSettings();
        factory = std::make_unique<TestInstanceFactory>();
        questions = 0;
        answer = false;
        // Counts each question but agrees to one title only, and only with answer set. Any other
        // question gets a no, so an unexpected one cannot quietly let a task go on.
        InstanceCreationTask::setQuestionHandler([this](QWidget*, const QString& title, const QString&) {
            ++questions;
            return title == QStringLiteral("Delete Existing Save Files") && answer;
        });
    }

    // The handler is static and captures this fixture, so it would outlive the test that set it,
    // and at the end the fixture too, if it were not taken away.
    void cleanup() { InstanceCreationTask::setQuestionHandler({}); }

    void updateHandledInPlace()
    {
        auto task = makeTask();
        // True means the update did all the work in the existing instance: the task succeeds and
        // has no new instance to make.
        task->onUpdate = [](ScriptedCreation&) { return true; };
        runToEnd(*task);
        QVERIFY(task->wasSuccessful());
        QCOMPARE(task->creates, 0);
    }

    void cancelledUpdateEndsAborted()
    {
        auto task = makeTask();
        // Returning false would normally lead to createInstance. The cancellation has to win over
        // it, which the count of 0 creations shows.
        task->onUpdate = [](ScriptedCreation& t) {
            t.cancel();
            return false;
        };
        runToEnd(*task);
        QCOMPARE(task->getState(), Task::State::AbortedByUser);
        QCOMPARE(task->creates, 0);
    }

    void cancelledCreateEndsAndRemovesNothing()
    {
        const QString old = dir->filePath("old/mods/a.jar");
        writeFile(old);
        auto task = makeTask();
        // Both conditions for removing the old file are met, the schedule and the override, so the
        // cancellation is what keeps it.
        task->onUpdate = [&](ScriptedCreation& t) {
            t.schedule(dir->filePath("old"), "mods/a.jar");
            t.setOverride(true, "old");
            return false;
        };
        // A usable instance is returned in spite of the cancellation, so the task must check the
        // flag after the creation and not just look for null.
        task->onCreate = [](ScriptedCreation& t) {
            t.cancel();
            return t.makeInstance();
        };
        runToEnd(*task);
        QCOMPARE(task->getState(), Task::State::AbortedByUser);
        QVERIFY(QFile::exists(old));
    }

    void abortDuringCreateEndsOnce()
    {
        auto task = makeTask();
        // Here abort() itself is called from inside the running creation. The task is then still
        // on its way through its own code, and the check for a single finished signal in runToEnd
        // shows that the abort and the returned instance do not both end it.
        task->onCreate = [](ScriptedCreation& t) {
            t.abort();
            return t.makeInstance();
        };
        runToEnd(*task);
        QCOMPARE(task->getState(), Task::State::AbortedByUser);
    }

    void creationFailures_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("message");
        // Without a reason the message ends in a full stop; with one, a colon, a line break and
        // the reason follow instead.
        QTest::newRow("no reason") << QString() << QStringLiteral("Error while creating new instance.");
        QTest::newRow("reason") << QStringLiteral("bad pack") << QStringLiteral("Error while creating new instance:\nbad pack");
    }

    void creationFailures()
    {
        QFETCH(QString, reason);
        QFETCH(QString, message);
        auto task = makeTask();
        // The return type is spelled out because nullptr alone would not give the lambda the
        // pointer type that onCreate needs.
        task->onCreate = [reason](ScriptedCreation& t) -> std::unique_ptr<BaseInstance> {
            if (!reason.isEmpty())
                t.fail(reason);
            return nullptr;
        };
        runToEnd(*task);
        QCOMPARE(task->failReason(), message);
    }

    // The replaced pack's old files go in the commit of the update, not before it.
    void overrideRemovesScheduledFiles()
    {
        auto list = installedList();
        const QString old = installedFolder();
        writeFile(old + "/mods/a.jar");
        writeFile(old + "/config/b.cfg");
        auto task = makeTask();
        QStringList scheduledBeforeTheCommit;
        bool stoodBeforeTheCommit = false;
        task->onUpdate = [&](ScriptedCreation& t) {
            t.schedule(old, "mods/a.jar");
            // Nothing of this name exists on disk. It is scheduled all the same, hence the count
            // of 2 below, and the commit has to pass over it without failing.
            t.schedule(old, "mods/missing.jar");
            t.setOverride(true, "old");
            return false;
        };
        task->onCreate = [&](ScriptedCreation& t) {
            // The creation step lies between the scheduling and the commit, which makes it the
            // place to see that the file is still there. Results are copied into locals because
            // the task is gone once runStaged returns.
            stoodBeforeTheCommit = QFile::exists(old + "/mods/a.jar");
            scheduledBeforeTheCommit = t.scheduled();
            return t.makeInstance();
        };
        // Turned off so that no download comes between the creation and the commit.
        global->set("DownloadGameFilesDuringInstanceCreation", false);
        runStaged(*list, std::move(task), global);
        QVERIFY2(lastFailure.isEmpty(), qPrintable(lastFailure));
        QVERIFY(stoodBeforeTheCommit);
        QCOMPARE(scheduledBeforeTheCommit.size(), 2);
        QVERIFY(!QFile::exists(old + "/mods/a.jar"));
        QVERIFY(QFile::exists(old + "/config/b.cfg"));
        // The commit sets old files aside before it drops them; no leftover with ".replaced" in
        // its name may stay in the instance.
        QCOMPARE(TestUtil::entriesBelow(old).filter(".replaced"), QStringList());
    }

    void withoutOverrideNothingIsRemoved()
    {
        writeFile(dir->filePath("old/mods/a.jar"));
        auto task = makeTask();
        // setOverride is not called, so the entry has no old instance it applies to, and
        // scheduling by itself takes nothing away.
        task->onUpdate = [&](ScriptedCreation& t) {
            t.schedule(dir->filePath("old"), "mods/a.jar");
            return false;
        };
        global->set("DownloadGameFilesDuringInstanceCreation", false);
        runToEnd(*task);
        QVERIFY(task->wasSuccessful());
        QVERIFY(QFile::exists(dir->filePath("old/mods/a.jar")));
    }

    // An old file that cannot be removed fails the update, saying which and why, and nothing of the
    // instance changes.
    void removalFailureFailsTheTask()
    {
        auto list = installedList();
        const QString old = installedFolder();
        writeFile(old + "/locked/a.jar");
        TestUtil::writeFile(old + "/mods/b.jar", "old b");
        // The lock has to be held over the whole run, so it lives in the test's scope. If it did
        // not take hold, the removal would succeed and the test would prove nothing, hence the
        // check right after it.
        LockedFile lock(old + "/locked/a.jar");
        QVERIFY2(lock.active(), "the file could not be locked");
        auto task = makeTask();
        task->onUpdate = [&](ScriptedCreation& t) {
            // The removable file is scheduled ahead of the locked one. Its turn may thus come
            // first, and it then has to be put back when the second removal fails; the content
            // "old b" is compared below to show that it is the same file.
            t.schedule(old, "mods/b.jar");
            t.schedule(old, "locked/a.jar");
            t.setOverride(true, "old");
            return false;
        };
        global->set("DownloadGameFilesDuringInstanceCreation", false);
        runStaged(*list, std::move(task), global);
        // The message names the file that failed and gives the reason of the system in brackets.
        // The expected reason comes from the standard library at run time, so the test does not
        // depend on how a platform words it.
        QVERIFY2(
            lastFailure.startsWith(
                QStringLiteral("Failed to remove old conflicting files: %1 could not be set aside (").arg(old + "/locked/a.jar")) &&
                lastFailure.contains(QString::fromLocal8Bit(std::make_error_code(std::errc::operation_not_permitted).message().c_str())),
            qPrintable(lastFailure));
        QVERIFY(QFile::exists(old + "/locked/a.jar"));
        QCOMPARE(TestUtil::readFile(old + "/mods/b.jar"), QByteArray("old b"));
        QCOMPARE(TestUtil::entriesBelow(old).filter(".replaced"), QStringList());
    }

    void gameFiles_data()
    {
        QTest::addColumn<bool>("setting");
        // The value of a DownloadStep::End, or -1 for an instance without any update task.
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QString>("reason");
        // The step would fail if it ran, so success here shows that the setting keeps the
        // downloads out.
        QTest::newRow("setting off") << false << int(DownloadStep::End::Fail) << true << QString();
        QTest::newRow("no tasks") << true << -1 << true << QString();
        QTest::newRow("download ok") << true << int(DownloadStep::End::Succeed) << true << QString();
        // The expected text is the task's own prefix followed by "server gone", the reason
        // DownloadStep fails with.
        QTest::newRow("download fails") << true << int(DownloadStep::End::Fail) << false
                                        << QStringLiteral("Could not download game files: server gone");
    }

    void gameFiles()
    {
        QFETCH(bool, setting);
        QFETCH(int, step);
        QFETCH(bool, succeeds);
        QFETCH(QString, reason);
        global->set("DownloadGameFilesDuringInstanceCreation", setting);
        auto task = makeTask();
        if (step >= 0)
            task->updateTasks.append(makeShared<DownloadStep>(static_cast<DownloadStep::End>(step)));
        runToEnd(*task);
        QCOMPARE(task->wasSuccessful(), succeeds);
        if (!succeeds)
            QCOMPARE(task->failReason(), reason);
    }

    void loadTaskRunsFirst()
    {
        // The load fails while the update would succeed. A failed task together with an update
        // still Inactive proves both the order and that nothing is started after a failure.
        auto load = makeShared<DownloadStep>(DownloadStep::End::Fail);
        factory->loadTask = load;
        auto task = makeTask();
        auto update = makeShared<DownloadStep>(DownloadStep::End::Succeed);
        task->updateTasks.append(update);
        runToEnd(*task);
        QVERIFY(!task->wasSuccessful());
        QVERIFY(load->isFinished());
        QCOMPARE(update->getState(), Task::State::Inactive);
    }

    void skipDuringDownloadSucceeds()
    {
        auto task = makeTask();
        // This step does not end by itself, so the download is certain to be running when the test
        // aborts it.
        auto waiting = makeShared<DownloadStep>(DownloadStep::End::Wait);
        task->updateTasks.append(waiting);
        QSignalSpy abortText(task.get(), &Task::abortButtonTextChanged);
        QSignalSpy finished(task.get(), &Task::finished);
        task->start();
        // Waiting for the running step matters: an abort before the download is a cancellation and
        // ends the task as aborted, while during the download it skips the rest and keeps the
        // finished instance.
        QTRY_VERIFY(waiting->isRunning());
        // The last signal counts, as the text may change more than once on the way.
        QCOMPARE(abortText.last().at(0).toString(), QStringLiteral("Skip"));
        QVERIFY(task->canAbort());
        task->abort();
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(task->wasSuccessful());
    }

    // The new instance object lives as long as the task, after its staging folder was
    // committed; a change of its component list still unwritten at the end must be written
    // into the staging folder before the commit, and nothing written after it.
    void pendingListChangeIsCommitted_data()
    {
        QTest::addColumn<bool>("download");
        QTest::addColumn<bool>("skip");
        QTest::addColumn<bool>("fails");
        QTest::newRow("no download") << false << false << false;
        QTest::newRow("changed by the download") << true << false << false;
        QTest::newRow("download skipped") << true << true << false;
        QTest::newRow("download fails") << true << false << true;
    }

    void pendingListChangeIsCommitted()
    {
        QFETCH(bool, download);
        QFETCH(bool, skip);
        QFETCH(bool, fails);
        global->set("DownloadGameFilesDuringInstanceCreation", download);
        InstanceList list(global, dir->filePath("instances"), nullptr);
        list.loadList();

        // Compared byte for byte with the committed file, so the pending text has to arrive there
        // unchanged.
        const QByteArray change = R"({"formatVersion": 1, "components": [{"uid": "net.minecraft", "cachedName": "Minecraft"}]})";
        // A plain pointer, because the staging is given the task while the test still needs it to
        // read the staging path.
        auto* task = new ScriptedCreation;
        task->setModifiedName("Fresh");
        // Points into the instance that the task owns. The load step uses it, which works because
        // that step runs after onCreate has set it.
        TestGameInstance* created = nullptr;
        // Shared with the instance, so the record of its writes can still be read after the
        // instance is destroyed.
        std::shared_ptr<QList<TestGameInstance::ListWrite>> writes;
        task->onCreate = [&](ScriptedCreation& self) {
            auto instance = self.makeInstance();
            created = static_cast<TestGameInstance*>(instance.get());
            writes = created->listWrites;
            // Without the download no load step runs to make the change, so it is made here, right
            // after the creation.
            if (!download)
                created->pendingList = change;
            return instance;
        };
        // In the skip row this step makes the change and then waits, so the skip arrives with the
        // change still unwritten.
        factory->loadTask = makeShared<InstanceStep>([&] { created->pendingList = change; }, skip);
        task->updateTasks.append(makeShared<DownloadStep>(fails ? DownloadStep::End::Fail : DownloadStep::End::Succeed));

        auto staging = std::make_unique<InstanceStaging>(&list, task, global);
        // Read after the staging is built and before it runs. The path is needed below, when the
        // folder itself is gone.
        const QString stagingPath = task->stagingPath();
        QSignalSpy finished(staging.get(), &Task::finished);
        staging->start();
        if (skip) {
            QTRY_VERIFY(factory->loadTask->isRunning());
            // Aborting the staging has to reach the creation task as a skip, so this run still
            // ends in success.
            QVERIFY(staging->abort());
        }
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(staging->wasSuccessful(), !fails);
        // Holds for both outcomes: a success moves the folder into the list, a failure throws it
        // away.
        QVERIFY(!QFileInfo::exists(stagingPath));

        if (!fails) {
            // The folder is called "Fresh" after the name given to the task above.
            QFile committed(dir->filePath("instances/Fresh/zvt-pack.json"));
            QVERIFY(committed.open(QIODevice::ReadOnly));
            QCOMPARE(committed.readAll(), change);
        }

        // Nothing is left to write into the folder that moved away or was thrown away.
        const qsizetype writesAtCommit = writes->size();
        // Destroys the task and with it the instance. A write left over for that moment would add
        // an entry to the record, or aim at a path that no longer exists.
        staging.reset();
        QCOMPARE(writes->size(), writesAtCommit);
        for (const auto& write : std::as_const(*writes)) {
            QVERIFY2(write.written, qPrintable(write.path));
            QVERIFY(write.path.startsWith(stagingPath + "/"));
        }
    }

    void savesQuestionIsAskedOnce()
    {
        auto task = makeTask();
        answer = false;
        // The first path below saves asks, and the no is kept for the second one, so the count
        // stays at 1. The mod needs no question and is the one path left.
        task->schedule(dir->path(), "saves/World/level.dat");
        task->schedule(dir->path(), "saves/World/region/r.0.0.mca");
        task->schedule(dir->path(), "mods/a.jar");
        QCOMPARE(questions, 1);
        QCOMPARE(task->scheduled(), QStringList{dir->path() + "/mods/a.jar"});

        // The answer belongs to a task and not to the program: the second task asks again, which
        // takes the count to 2, and its yes covers both of its paths.
        auto yes = makeTask();
        answer = true;
        yes->schedule(dir->path(), "saves/World/level.dat");
        yes->schedule(dir->path(), "Saves/other");
        QCOMPARE(questions, 2);
        QCOMPARE(yes->scheduled().size(), 2);
    }

    void withoutQuestionHandlerSavesAreKept()
    {
        // Removes the handler init has set. With nobody to ask, save files are treated as if the
        // answer were no.
        InstanceCreationTask::setQuestionHandler({});
        auto task = makeTask();
        task->schedule(dir->path(), "saves/World/level.dat");
        QVERIFY(task->scheduled().isEmpty());
    }

    void disabledTwins()
    {
        auto task = makeTask();
        // The given path comes first and its twin second: "a.jar" adds "a.jar.disabled", and
        // "b.jar.disabled" adds "b.jar". The empty path adds nothing, so three calls give four
        // paths.
        task->schedule(dir->path(), "mods/a.jar", true);
        task->schedule(dir->path(), "mods/b.jar.disabled", true);
        task->schedule(dir->path(), "", true);
        QCOMPARE(task->scheduled(), (QStringList{dir->path() + "/mods/a.jar", dir->path() + "/mods/a.jar.disabled",
                                                 dir->path() + "/mods/b.jar.disabled", dir->path() + "/mods/b.jar"}));
    }

    void pathsOutsideTheFolderAreRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("parent") << QStringLiteral("../outside.txt");
        // Starts inside the folder but leaves it: "mods/.." is the folder itself, and the second
        // ".." is its parent. Looking just at the start of the path would miss this.
        QTest::newRow("deep parent") << QStringLiteral("mods/../../outside.txt");
        QTest::newRow("absolute") << QStringLiteral("/etc/passwd");
        // Taken as a path to remove, this would be the whole instance.
        QTest::newRow("the folder itself") << QStringLiteral(".");
    }

    void pathsOutsideTheFolderAreRefused()
    {
        QFETCH(QString, path);
        auto task = makeTask();
        // Called with checkDisabled, so the twin of a refused path has to be refused as well.
        task->schedule(dir->filePath("old"), path, true);
        QVERIFY(task->scheduled().isEmpty());
    }

    // A linked folder inside the old instance ("mods" leading elsewhere) never takes a removal
    // outside it, whether the link was there at scheduling or appeared before the removal.
    void removalsNeverFollowLinkedFoldersOut()
    {
        auto list = installedList();
        const QString old = installedFolder();
        TestUtil::writeFile(dir->filePath("elsewhere/a.jar"), "keep");
        TestUtil::writeFile(dir->filePath("elsewhere/b.jar"), "keep");
        QVERIFY(QDir().mkpath(old + "/config"));
        // This link exists when "mods/a.jar" is scheduled, so that path is turned down at once and
        // is missing from the captured list.
        QVERIFY(QFile::link(dir->filePath("elsewhere"), old + "/mods"));
        auto task = makeTask();
        task->onUpdate = [&](ScriptedCreation& t) {
            t.schedule(old, "mods/a.jar");
            // "config" is still a real folder at this point. The entry can be judged as leading
            // outside only when the commit looks at the path again.
            t.schedule(old, "config/b.jar");
            // A link is the user's, never a file the old version installed: it stays, its target too.
            t.schedule(old, "mods");
            t.setOverride(true, "old");
            // After scheduling, "config" turns into a link out too.
            QDir(old + "/config").removeRecursively();
            // The real folder had to go first to free its name. From here on "config/b.jar"
            // reaches the file in "elsewhere", whose content is checked at the end.
            QFile::link(dir->filePath("elsewhere"), old + "/config");
            return false;
        };
        global->set("DownloadGameFilesDuringInstanceCreation", false);
        QStringList scheduled;
        task->onCreate = [&scheduled](ScriptedCreation& t) {
            scheduled = t.scheduled();
            return t.makeInstance();
        };
        runStaged(*list, std::move(task), global);
        QVERIFY2(lastFailure.isEmpty(), qPrintable(lastFailure));
        QVERIFY(!scheduled.contains(old + "/mods/a.jar"));
        QCOMPARE(TestUtil::readFile(dir->filePath("elsewhere/a.jar")), QByteArray("keep"));
        QCOMPARE(TestUtil::readFile(dir->filePath("elsewhere/b.jar")), QByteArray("keep"));
        QVERIFY(QFileInfo(old + "/mods").isSymLink());
    }

    void vanillaInstance_data()
    {
        QTest::addColumn<bool>("loader");
        QTest::addColumn<bool>("automaticMemory");
        QTest::newRow("plain") << false << false;
        QTest::newRow("loader and memory") << true << true;
    }

    void vanillaInstance()
    {
        QFETCH(bool, loader);
        QFETCH(bool, automaticMemory);
        global->set("DownloadGameFilesDuringInstanceCreation", false);
        // Descriptor and name differ so that the checks can tell them apart: the component must
        // carry "1.20.1", the status message "Release 1.20.1".
        auto game = std::make_shared<TestVersion>("1.20.1", "Release 1.20.1");
        std::unique_ptr<VanillaCreationTask> task;
        if (loader)
            task = std::make_unique<VanillaCreationTask>(game, "net.fabricmc.fabric-loader",
                                                         std::make_shared<TestVersion>("0.15.0", "0.15.0"));
        else
            task = std::make_unique<VanillaCreationTask>(game);
        task->setAutomaticMemory(automaticMemory);
        QDir().mkpath(dir->filePath("staging"));
        task->setStagingPath(dir->filePath("staging"));
        task->setGlobalSettings(global);
        task->setOriginalName("Release 1.20.1");
        task->setIcon("grass");
        // Connected before the run, because the first status message is the one checked.
        QSignalSpy status(task.get(), &Task::status);
        runToEnd(*task);
        QVERIFY2(task->wasSuccessful(), qPrintable(task->failReason()));
        QCOMPARE(status.first().first().toString(), QStringLiteral("Creating instance from version Release 1.20.1"));

        QFile pack(dir->filePath("staging/zvt-pack.json"));
        QVERIFY(pack.open(QIODevice::ReadOnly));
        // A missing or broken document turns into an empty array on the way, which the size check
        // then reports.
        const QJsonArray components = QJsonDocument::fromJson(pack.readAll()).object().value("components").toArray();
        QCOMPARE(components.size(), loader ? 2 : 1);
        QCOMPARE(components.at(0).toObject().value("uid").toString(), QStringLiteral("net.minecraft"));
        QCOMPARE(components.at(0).toObject().value("version").toString(), QStringLiteral("1.20.1"));
        // The game is marked important and the loader is not; the order matters too, with the game
        // first.
        QVERIFY(components.at(0).toObject().value("important").toBool());
        if (loader) {
            QCOMPARE(components.at(1).toObject().value("uid").toString(), QStringLiteral("net.fabricmc.fabric-loader"));
            QVERIFY(!components.at(1).toObject().value("important").toBool());
        }

        QFile config(dir->filePath("staging/instance.cfg"));
        QVERIFY(config.open(QIODevice::ReadOnly));
        const QByteArray text = config.readAll();
        QVERIFY(text.contains("name=Release 1.20.1"));
        QVERIFY(text.contains("iconKey=grass"));
        // Compared with the flag and not just checked for presence, so the plain row also proves
        // that neither memory line is written.
        QCOMPARE(text.contains("OverrideMemory=true"), automaticMemory);
        QCOMPARE(text.contains("AutomaticMemory=true"), automaticMemory);
    }

    // Settings that cannot be written fail the creation, which would otherwise be no instance at all.
    void vanillaWithUnwritableSettings()
    {
        global->set("DownloadGameFilesDuringInstanceCreation", false);
        VanillaCreationTask task(std::make_shared<TestVersion>("1.20.1", "1.20.1"));
        // A folder with the name of the settings file keeps that file from being written. The same
        // call creates the staging folder above it.
        QVERIFY(QDir().mkpath(dir->filePath("staging/instance.cfg")));
        task.setStagingPath(dir->filePath("staging"));
        task.setGlobalSettings(global);
        runToEnd(task);
        QCOMPARE(task.failReason(), QStringLiteral("Error while creating new instance:\nCould not save the settings of the new instance."));
    }

    void vanillaWithoutGameKind()
    {
        // Destroys the factory init has made, so the task finds no kind to make the instance with.
        // Only the start of the message is compared, which is enough to show that a reason
        // follows.
        factory.reset();
        VanillaCreationTask task(std::make_shared<TestVersion>("1.20.1", "1.20.1"));
        QDir().mkpath(dir->filePath("staging"));
        task.setStagingPath(dir->filePath("staging"));
        task.setGlobalSettings(global);
        runToEnd(task);
        QVERIFY(task.failReason().startsWith("Error while creating new instance:\n"));
    }
};

// Runs the tests with a QCoreApplication: no display is needed, yet there is an event loop for the
// waits on signals.
QTEST_GUILESS_MAIN(InstanceCreationTest)
#include "tst_InstanceCreation.moc"
