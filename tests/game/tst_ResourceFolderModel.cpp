/*
 * Runs a resource folder model against real files in a temporary folder. Fixture builds one
 * instance and one model per test; a test writes files, starts a scan, waits for its signals and
 * then compares rows, cell data and what is left on disk. The model subclasses override the hooks
 * that create resources, steps before the scan and parse work, so a test can count, delay or hold
 * that work. Work on the global thread pool meets the test thread through semaphores and atomics,
 * so a test has to open its gates before it waits for the pool to drain.
 */
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "ContentTestServices.h"
#include "FileSystem.h"
#include "LockedFile.h"
#include "PSaveFile.h"
#include "SavePathRegistry.h"
#include "SettingSignalLog.h"
#include "ShownToolTip.h"
#include "TestInstanceKind.h"
#include "TestUserPrompt.h"
#include "content/ResourceFolderModel.h"
#include "content/modplatform/Packwiz.h"

namespace {

// Creates missing parent folders first, so tests can name nested paths such as
// "downloads/Pack/assets/x.png" directly. WriteOnly truncates, so a second call replaces the
// content. The default content is one byte, which makes files written without data equal in size.
bool writeFile(const QString& path, const QByteArray& data = "x")
{
    FS::ensureFilePathExists(path);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// A file that cannot be opened gives the same empty array as an empty one, so comparing the result
// with non-empty content also proves that the file exists.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Qt sets file times only on an open file. ReadWrite does not truncate, so content and size stay
// as they were and the modification time is the only difference a scan can see.
void setModified(const QString& path, const QDateTime& time)
{
    QFile f(path);
    if (f.open(QIODevice::ReadWrite))
        f.setFileTime(time, QFileDevice::FileModificationTime);
}

// Gives the metadata text for one file: record("a.zip") holds filename = "a.zip" and mod-id =
// "P1". Both values go into a single arg() call, which fills the places in one pass, so a "%2"
// inside a file name would not be replaced again.
QByteArray record(const QString& filename, const QString& projectId = "P1")
{
    return QStringLiteral(
               "name = \"Record\"\nfilename = \"%1\"\n[download]\nmode = \"url\"\n[update.modrinth]\nmod-id = \"%2\"\nversion = \"V1\"\n")
        .arg(filename, projectId)
        .toUtf8();
}

class FlakyParseTask : public Task {
public:
    // The outcome is decided here and kept as a bool, so the task holds no reference to the
    // resource, which a later scan may replace. The test is "contains", so "bad <b>bold.zip" fails
    // as well as "bad.zip".
    explicit FlakyParseTask(const Resource& resource) : Task(false), m_fail(resource.fileinfo().fileName().contains("bad")) {}

protected:
    void executeTask() override
    {
        if (m_fail)
            emitFailed("unreadable");
        else
            emitSucceeded();
    }

private:
    bool m_fail;
};

// The base model with a parse task that fails for files named "bad".
class ParsingModel : public ResourceFolderModel {
public:
    using ResourceFolderModel::ResourceFolderModel;
    // shutDown is called in the destructor of each subclass because the overrides and members of a
    // class are gone once its own destructor has ended; work still running must stop before that.
    // For a GatedModel it therefore runs twice, first there and then here.
    ~ParsingModel() override { shutDown(); }

    // Counts parse tasks, not rows. A row kept by a later scan adds nothing, so the difference
    // between two readings tells how many files were read again.
    int created = 0;
    // The resources in the order their parse tasks were made.
    QStringList parseOrder;
    // Makes each parse task take this long to create, so a scan's rows arrive in many slices.
    int createDelayMs = 0;

protected:
    // Id and count are recorded before the delay, in the order of the calls. The sleep blocks the
    // calling thread: 60 files at 1 ms each hold it for at least 60 ms in total, enough to split
    // the insertion of rows.
    Task* createParseTask(Resource& resource) override
    {
        ++created;
        parseOrder.append(resource.internal_id());
        if (createDelayMs > 0)
            QThread::msleep(createDelayMs);
        return new FlakyParseTask(resource);
    }
};

// The base model whose files are read by parse jobs: a file named "bad..." gives no answer, one
// named "throw..." throws. While the gate is shut every job waits at it before reading.
class JobModel : public ResourceFolderModel {
public:
    // Shared by the model and each of its jobs through a shared_ptr, so a job that outlives the
    // model still has valid counters and a valid gate. The counters are atomic because pool
    // threads write them while the test thread reads.
    struct Jobs {
        // A waiting job takes one permit. Tests release 100 at once, more than their jobs need,
        // and leave "shut" set: jobs that start later still go through the gate but find a permit
        // there.
        QSemaphore gate;
        std::atomic<bool> shut = false;
        // Only ever raised, so it counts the jobs that have reached the gate, not those standing
        // at it now.
        std::atomic<int> waiting = 0;
        // Counts each job that got through its read, including those that then throw or give no
        // answer.
        std::atomic<int> ran = 0;
        std::atomic<int> running = 0;
        std::atomic<int> peak = 0;
        std::atomic<int> onThisThread = 0;
        // Counts applied answers, like the model's own list of the same name, but can still be
        // read after the model is destroyed.
        std::atomic<int> answered = 0;
    };

    // The last argument is the one Fixture passes as createDir. It is false here because the
    // Fixture's own model has already made the folder.
    JobModel(const QDir& dir, BaseInstance* instance) : ResourceFolderModel(dir, instance, true, false) {}
    ~JobModel() override { shutDown(); }

    std::shared_ptr<Jobs> jobs = std::make_shared<Jobs>();
    // The resources answered, in the order the answers were applied, and whether all were
    // applied on the model's thread.
    QList<const Resource*> answered;
    // Each answer is and-ed in, so one answer on another thread turns it false for good. It also
    // stays true when no answer comes at all, which is why the test checks the number of answers
    // too.
    bool answeredHere = true;

protected:
    // Works in two stages. The outer function runs on the pool and touches only its captured
    // copies; it merely carries "this" along. The inner function it returns is the answer, and
    // only that one uses the model's members. Using a member in the outer stage would break as
    // soon as a model is destroyed while its job reads.
    ParseJob createParseJob(const Resource& resource) override
    {
        return [this, name = resource.fileinfo().fileName(), jobs = jobs, model = QThread::currentThread()]() -> ParseAnswer {
            if (jobs->shut) {
                // Raised before the wait, so a test that sees the expected number knows that these
                // jobs have begun and cannot get past the gate without a permit.
                ++jobs->waiting;
                jobs->gate.acquire();
            }
            const int now = ++jobs->running;
            // Raises the peak without a lock. A failed exchange loads the current value into the
            // local peak and the condition is tested again: with now = 2 and a stored 1 it writes
            // 2, but if another job has stored 3 meanwhile, 2 > 3 ends the loop.
            for (int peak = jobs->peak; now > peak && !jobs->peak.compare_exchange_weak(peak, now);) {
            }
            if (QThread::currentThread() == model)
                ++jobs->onThisThread;
            // Keeps the job in the "running" count for a moment, so jobs that run side by side
            // really overlap and show up in the peak.
            QThread::msleep(2);
            // Lowered before the throw below, so a throwing job does not stay counted as running.
            --jobs->running;
            ++jobs->ran;
            if (name.startsWith("throw"))
                throw std::runtime_error("unreadable");
            if (name.startsWith("bad"))
                return {};
            return [this, jobs](Resource& parsed) {
                ++jobs->answered;
                answered.append(&parsed);
                answeredHere = answeredHere && QThread::currentThread() == thread();
            };
        };
    }
};

// A step before the scan that ends only when the test opens it.
class GateTask : public Task {
public:
    // A task that starts but does not end by itself: executeTask only sets a flag, which leaves
    // the task running until open() reports success. Opening it before it runs or after it has
    // ended does nothing, so a test may call open() without knowing how far the model got.
    GateTask() : Task(false) {}
    void open()
    {
        if (isRunning())
            emitSucceeded();
    }

    bool started = false;

protected:
    void executeTask() override { started = true; }
};

// Resources made by any GatedModel, also by one already destroyed.
std::atomic<int> s_gatedResources = 0;

// Holds its scan behind a gate the test opens.
class GatedModel : public ParsingModel {
public:
    using ParsingModel::ParsingModel;
    ~GatedModel() override { shutDown(); }

    // Becomes null when the task is deleted, so a test can tell whether the gate still exists. It
    // refers to the gate of the latest scan only, as each call of createPreUpdateTask overwrites
    // it.
    QPointer<GateTask> gate;

protected:
    Task* createPreUpdateTask() override
    {
        auto* task = new GateTask;
        gate = task;
        return task;
    }
    Resource* createResource(const QFileInfo& info) override
    {
        ++s_gatedResources;
        return ParsingModel::createResource(info);
    }
};

// Its scan stops inside createResource until the test opens the gate.
class BlockingScanModel : public ParsingModel {
public:
    // Held by shared_ptr so that a test can keep its own copy and open the gate while the model is
    // already inside its destructor. Each resource gives one permit to "entered" and needs one
    // from "gate".
    struct Scan {
        QSemaphore entered;
        QSemaphore gate;
    };
    using ParsingModel::ParsingModel;
    // The scan may be inside this class's createResource at this point, using "scan" and then
    // calling the base version. Waiting for it here, before the members go, keeps both valid until
    // the scan has come out.
    ~BlockingScanModel() override { shutDown(); }

    const std::shared_ptr<Scan> scan = std::make_shared<Scan>();

protected:
    Resource* createResource(const QFileInfo& info) override
    {
        // Announced before blocking. The test opens the gate only after it has seen this permit,
        // so with the two lines swapped neither side would go on.
        scan->entered.release();
        scan->gate.acquire();
        return ParsingModel::createResource(info);
    }
};

// Members are destroyed in reverse order, and the order matters: the model goes first, while the
// instance it was given as a raw pointer still exists, then the instance, then the temporary
// folder, and the prompt and services last.
struct Fixture {
    ContentTestServices services;
    TestUserPrompt prompt;
    QTemporaryDir tmp;
    std::unique_ptr<TestGameInstance> instance;
    QString folder;
    // Held by pointer so that a test can end the model early and look at what its destruction
    // does.
    std::unique_ptr<ParsingModel> model;

    // With false the resource folder stays absent, for tests that need it missing at first or want
    // to put a link in its place.
    explicit Fixture(bool createDir = true)
    {
        instance = std::make_unique<TestGameInstance>(makeInstanceGlobalSettings(), std::make_shared<MemorySettingsObject>(),
                                                      tmp.filePath("inst"));
        folder = tmp.filePath("inst/minecraft/resourcepacks");
        model = std::make_unique<ParsingModel>(QDir(folder), instance.get(), true, createDir);
    }

    QString path(const QString& name) const { return folder + "/" + name; }

    // Scans and then waits for the parse work as well, since updateFinished covers only the rows.
    // Gives false if either wait exceeds five seconds. The result of update() is ignored on
    // purpose: when a scan is already running, the request is folded into it and the same signal
    // ends both.
    bool rescan()
    {
        // Connected before update(), so the signal cannot be missed.
        QSignalSpy finished(model.get(), &ResourceFolderModel::updateFinished);
        model->update();
        if (!finished.wait(5000))
            return false;
        QDeadlineTimer deadline(5000);
        while (model->hasPendingParseTasks() && !deadline.hasExpired())
            QTest::qWait(5);
        return !model->hasPendingParseTasks();
    }

    // Sorted, so tests of which files are listed do not depend on row order. Tests of the order
    // itself walk the rows instead.
    QStringList ids() const
    {
        QStringList list;
        for (Resource* resource : model->allResources())
            list.append(resource->internal_id());
        list.sort();
        return list;
    }

    // Searches anew at each call, because a scan can move rows and a rename changes the id: after
    // disabling, "a.zip" is found only as "a.zip.disabled". Gives -1 for an unknown id.
    int rowOf(const QString& id) const
    {
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->at(row).internal_id() == id)
                return row;
        return -1;
    }

    QModelIndex indexOf(const QString& id, int column = 0) const { return model->index(rowOf(id), column); }
};

}  // namespace

// Qt Test runs each private slot as one test. Each makes its own Fixture and so its own folder and
// model, but the global thread pool, the resource counter and the installed registry are shared by
// the whole process, so tests that use them drain or reset them.
class ResourceFolderModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scanListsFilesAndFolders()
    {
        Fixture f;
        QVERIFY(QFileInfo(f.folder).isDir());
        writeFile(f.path("a.zip"));
        writeFile(f.path("b.jar.disabled"));
        QVERIFY(QDir().mkpath(f.path("folder")));
        writeFile(f.path(".hidden"));
        QVERIFY(f.rescan());
        QCOMPARE(f.ids(), (QStringList{"a.zip", "b.jar.disabled", "folder"}));
        QCOMPARE(f.model->at(f.rowOf("a.zip")).status(), ResourceStatus::NO_METADATA);
        QVERIFY(!f.model->at(f.rowOf("b.jar.disabled")).enabled());
        QVERIFY(!f.model->find("missing"));
        QCOMPARE(f.model->find("a.zip")->internal_id(), QStringLiteral("a.zip"));
        // Three for a.zip, b.jar.disabled and the folder: folders get a parse task too, while the
        // hidden file gets neither a row nor a task.
        QCOMPARE(f.model->created, 3);
    }

    // The scan waits behind a step the model destroyed meanwhile never sees end: the sequence
    // that would start it must not reach the freed model.
    void destroyedBeforeItsScanStarts()
    {
        Fixture f;
        writeFile(f.path("a.zip"));
        auto model = std::make_unique<GatedModel>(QDir(f.folder), f.instance.get(), true, true);
        // The counter belongs to the process, not to the model, so it can still be read after the
        // model is gone and has to start from zero here.
        s_gatedResources = 0;
        QVERIFY(model->update());
        // update() only starts the sequence. The test waits until the gate really runs, so the
        // model is destroyed with its scan still to come.
        QTRY_VERIFY(model->gate && model->gate->started);
        // A copy, because the model's own pointer disappears with it. The task may or may not
        // survive the model, hence the check before open().
        QPointer<GateTask> gate = model->gate;
        model.reset();
        if (gate)
            gate->open();
        // Gives a wrongly started scan every chance to show itself: first the pool is drained,
        // then the event loop runs for 100 ms to deliver calls that were still queued.
        QThreadPool::globalInstance()->waitForDone();
        QTest::qWait(100);
        QCOMPARE(s_gatedResources.load(), 0);
    }

    // A model's end waits for its own work on the pool only: the pool also runs other models'
    // reading, downloads' hashing and archives, which may take minutes.
    void endWaitsOnlyForItsOwnPoolWork()
    {
        Fixture f;
        writeFile(f.path("a.zip"));
        QVERIFY(f.rescan());
        QSemaphore other;
        // Takes up a pool thread with work that has nothing to do with the model and cannot end
        // without a permit.
        QThreadPool::globalInstance()->start([&other] { other.acquire(); });
        // Were the end to wait for the whole pool, this thread's events would release it meanwhile.
        bool released = false;
        QTimer release;
        release.setSingleShot(true);
        connect(&release, &QTimer::timeout, [&] {
            released = true;
            other.release();
        });
        release.start(300);
        f.model.reset();
        // Still false means that destroying the model neither waited for the foreign job nor ran
        // events for the 300 ms the timer needs.
        QVERIFY(!released);
        release.stop();
        // The job holds a reference to the local semaphore, so it must be released and finished
        // before this function returns.
        other.release();
        QVERIFY(QThreadPool::globalInstance()->waitForDone(5000));
    }

    // A model ended while its scan is inside createResource waits for the scan to come out.
    void endWaitsForItsScan()
    {
        Fixture f;
        writeFile(f.path("a.zip"));
        auto model = std::make_unique<BlockingScanModel>(QDir(f.folder), f.instance.get(), true, true);
        const auto scan = model->scan;
        QVERIFY(model->update());
        // Blocks this thread without running its events, so the permit can only come from a scan
        // running on another thread.
        QVERIFY(scan->entered.tryAcquire(1, 5000));
        bool opened = false;
        QTimer open;
        open.setSingleShot(true);
        connect(&open, &QTimer::timeout, [&] {
            opened = true;
            scan->gate.release(100);
        });
        open.start(50);
        model.reset();
        // No event loop runs between starting the timer and the reset, so the timer can only have
        // fired inside the model's destruction. That proves both that the end waited for the scan
        // and that it kept handling events meanwhile.
        QVERIFY(opened);
        QVERIFY(QThreadPool::globalInstance()->waitForDone(5000));
    }

    void burstOfChangesGivesOneMoreScan()
    {
        Fixture f;
        writeFile(f.path("a.zip"));
        QSignalSpy finished(f.model.get(), &ResourceFolderModel::updateFinished);
        QVERIFY(f.model->update());
        // false means that no new scan was started; the request is remembered. However many
        // requests arrive during a scan, one follow-up scan serves them all, and updateFinished
        // comes once, after that follow-up.
        QVERIFY(!f.model->update());
        writeFile(f.path("b.zip"));
        QVERIFY(!f.model->update());
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.size(), 1);
        // b.zip was written after the first scan had been started, so the follow-up is what makes
        // sure it is listed by the time of the signal.
        QCOMPARE(f.ids(), (QStringList{"a.zip", "b.zip"}));
        QTest::qWait(100);
        QCOMPARE(finished.size(), 1);
    }

    void largeScanArrivesInSlicesBeforeFinishing()
    {
        Fixture f;
        const int count = 60;
        for (int i = 0; i < count; ++i)
            writeFile(f.path(QStringLiteral("pack%1.zip").arg(i)));
        f.model->createDelayMs = 1;
        QSignalSpy inserted(f.model.get(), &QAbstractItemModel::rowsInserted);
        QSignalSpy finished(f.model.get(), &ResourceFolderModel::updateFinished);
        int rowsAtFinish = -1;
        // Takes the row count at the very moment of the signal; reading it after the wait could
        // hide rows that arrived late.
        connect(f.model.get(), &ResourceFolderModel::updateFinished, this, [&] { rowsAtFinish = f.model->rowCount(); });
        QVERIFY(f.model->update());
        // A change noticed while the rows still arrive asks for one more scan, which starts only
        // once they are all in (else it would see them as new and add them twice).
        QVERIFY(inserted.wait(5000));
        QVERIFY(f.model->rowCount() < count);
        writeFile(f.path("late.zip"));
        QVERIFY(!f.model->update());
        QVERIFY(finished.wait(10000));
        // 60 first files and late.zip make 61 rows: the signal comes only after the rows of the
        // follow-up scan are in as well.
        QCOMPARE(rowsAtFinish, count + 1);
        QVERIFY(inserted.size() > 2);
        // 61 parse tasks for 61 files, so the follow-up scan recognised the first 60 as known and
        // did not read them again.
        QCOMPARE(f.model->created, count + 1);
        for (int i = 0; i < count; ++i) {
            const QString id = QStringLiteral("pack%1.zip").arg(i);
            // Checks the rows and the lookup by id separately, since both have to stay in step
            // while rows arrive in slices.
            QCOMPARE(f.model->at(f.rowOf(id)).internal_id(), id);
            QCOMPARE(f.model->find(id)->internal_id(), id);
        }
        QVERIFY(f.model->find("late.zip"));
        QTest::qWait(50);
        QCOMPARE(finished.size(), 1);
    }

    void newRowsArriveAndParseInFileNameOrder()
    {
        Fixture f;
        // Written in a mixed order, so a listing that merely follows the order of creation would
        // not pass as sorted.
        const QStringList first = {"m.zip", "c.zip", "x.zip", "a.zip", "q.zip", "f.zip",
                                   "k.zip", "b.zip", "t.zip", "e.zip", "w.zip", "h.zip"};
        for (const QString& name : first)
            writeFile(f.path(name));
        QVERIFY(f.rescan());
        QStringList sorted = first;
        sorted.sort();
        QStringList rows;
        for (int row = 0; row < f.model->rowCount(); ++row)
            rows.append(f.model->at(row).internal_id());
        QCOMPARE(rows, sorted);
        QCOMPARE(f.model->parseOrder, sorted);

        // A later scan appends the new files after the rows already listed, again in order.
        const QStringList later = {"r.zip", "d.zip", "z.zip", "g.zip", "n.zip", "a2.zip"};
        for (const QString& name : later)
            writeFile(f.path(name));
        QVERIFY(f.rescan());
        QStringList added = later;
        added.sort();
        rows.clear();
        for (int row = 0; row < f.model->rowCount(); ++row)
            rows.append(f.model->at(row).internal_id());
        // Sorting holds within one scan, not over the whole list: a2.zip sorts right after a.zip,
        // but as the first of the later files it lands in row 12, behind the twelve rows already
        // there.
        QCOMPARE(rows, sorted + added);
        QCOMPARE(f.model->parseOrder, sorted + added);
    }

    void mergeKeepsUnchangedRows()
    {
        Fixture f;
        writeFile(f.path("a.zip"));
        writeFile(f.path("b.zip"));
        writeFile(f.path("c.zip"));
        QVERIFY(f.rescan());
        // Kept as identities: the same address after a scan means that the row kept its resource.
        // The old pointer to b must not be followed after the next scan, which replaces that
        // resource.
        Resource* a = f.model->find("a.zip").get();
        Resource* b = f.model->find("b.zip").get();
        const int rowB = f.rowOf("b.zip");
        QCOMPARE(f.model->created, 3);

        // Content and size stay the same and the time moves back by an hour, so an older date
        // counts as a change just like a newer one.
        setModified(f.path("b.zip"), QDateTime::currentDateTime().addSecs(-3600));
        QSignalSpy changed(f.model.get(), &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(f.model.get(), &QAbstractItemModel::rowsInserted);
        QVERIFY(f.rescan());
        QCOMPARE(f.model->find("a.zip").get(), a);
        QVERIFY(f.model->find("b.zip").get() != b);
        QCOMPARE(f.rowOf("b.zip"), rowB);
        // Three tasks from the first scan plus one for b.zip. The changed file is replaced within
        // its row, which shows as dataChanged without any insertion.
        QCOMPARE(f.model->created, 4);
        QCOMPARE(inserted.size(), 0);
        QVERIFY(!changed.isEmpty());

        // A rename is a removal and an addition at the end.
        QVERIFY(QFile::rename(f.path("a.zip"), f.path("z.zip")));
        QVERIFY(f.rescan());
        // With a.zip gone from row 0, b.zip and c.zip move up to rows 0 and 1, and the new name is
        // appended as row 2.
        QCOMPARE(f.rowOf("z.zip"), 2);
        QCOMPARE(f.ids(), (QStringList{"b.zip", "c.zip", "z.zip"}));
    }

    void removalsGoFromTheHighestRow()
    {
        Fixture f;
        for (const char* name : {"a.zip", "b.zip", "c.zip", "d.zip"})
            writeFile(f.path(name));
        QVERIFY(f.rescan());
        const int rowA = f.rowOf("a.zip");
        const int rowC = f.rowOf("c.zip");
        QFile::remove(f.path("a.zip"));
        QFile::remove(f.path("c.zip"));
        QSignalSpy removed(f.model.get(), &QAbstractItemModel::rowsRemoved);
        QVERIFY(f.rescan());
        QCOMPARE(removed.size(), 2);
        // The arguments of rowsRemoved are parent, first and last row. With a.zip in row 0 and
        // c.zip in row 2, row 2 goes first and then row 0; the other way round, c.zip would have
        // moved to row 1 before its turn.
        QCOMPARE(removed[0].at(1).toInt(), std::max(rowA, rowC));
        QCOMPARE(removed[0].at(2).toInt(), std::max(rowA, rowC));
        QCOMPARE(removed[1].at(1).toInt(), std::min(rowA, rowC));
        QCOMPARE(f.ids(), (QStringList{"b.zip", "d.zip"}));
    }

    void missingFolderEmptiesTheModel()
    {
        Fixture f(false);
        QVERIFY(!QFileInfo::exists(f.folder));
        QVERIFY(QDir().mkpath(f.folder));
        writeFile(f.path("a.zip"));
        QVERIFY(f.rescan());
        QCOMPARE(f.model->rowCount(), 1);
        QVERIFY(QDir(f.folder).removeRecursively());
        // A scan of a folder that no longer exists still finishes with its signal and removes the
        // rows, rather than failing and leaving the old ones listed.
        QVERIFY(f.rescan());
        QCOMPARE(f.model->rowCount(), 0);
    }

    void failedParseKeepsTheRowMarked()
    {
        Fixture f;
        writeFile(f.path("bad.zip"));
        writeFile(f.path("good.zip"));
        QSignalSpy parsed(f.model.get(), &ResourceFolderModel::parseFinished);
        QVERIFY(f.rescan());
        // Parse tasks report one by one, and a failed one reports as well. Parse jobs differ:
        // answers taken in together share a single signal.
        QCOMPARE(parsed.size(), 2);
        QCOMPARE(f.ids(), (QStringList{"bad.zip", "good.zip"}));
        QVERIFY(f.model->parseFailed(f.rowOf("bad.zip")));
        QVERIFY(!f.model->parseFailed(f.rowOf("good.zip")));
        QVERIFY(f.indexOf("bad.zip", 1).data(Qt::ToolTipRole).toString().contains("could not be read"));
        QVERIFY(!f.indexOf("good.zip", 1).data(Qt::ToolTipRole).toString().contains("could not be read"));
    }

    // A file name is shown in its tool tip as written, also when it starts like markup.
    void namesShowInToolTipsAsWritten_data()
    {
        QTest::addColumn<QString>("name");
        // The tags have no closing part, because a slash cannot occur in a file name.
        QTest::newRow("bold") << "<b>bold.zip";
        QTest::newRow("image") << "<img src=\"icon.png\">.zip";
        QTest::newRow("heading and entity") << "<h1>big &amp; small.zip";
        QTest::newRow("plain") << "plain <1>.zip";
    }

    void namesShowInToolTipsAsWritten()
    {
        QFETCH(QString, name);
        Fixture f;
        writeFile(f.path(name));
        // The prefix makes the parse task fail, so the same name is also checked in the longer
        // tool tip that carries the error text.
        writeFile(f.path("bad " + name));
        QVERIFY(f.rescan());
        QCOMPARE(shownToolTip(f.indexOf(name, 1).data(Qt::ToolTipRole).toString()), name);
        QCOMPARE(shownToolTip(f.indexOf("bad " + name, 1).data(Qt::ToolTipRole).toString()),
                 "bad " + name + "\nThis file could not be read: it may be damaged or of another kind.");
    }

    // Jobs read on the pool, at most the set number at once, without this thread; the answers
    // that came meanwhile are taken in one turn of its event loop, and a job that gave no answer
    // or threw leaves its row marked as unreadable.
    void parseJobsAnswerTogetherOnTheModelThread()
    {
        Fixture f;
        f.services.set("NumberOfConcurrentTasks", 2);
        const QStringList names = {"a.zip", "bad.zip", "c.zip", "throw.zip", "e.zip"};
        for (const QString& name : names)
            writeFile(f.path(name));
        JobModel model(QDir(f.folder), f.instance.get());
        // Must be set before update(), or the first jobs could run through before the test has
        // looked at the pending state.
        model.jobs->shut = true;
        QSignalSpy finished(&model, &ResourceFolderModel::updateFinished);
        QSignalSpy parsed(&model, &ResourceFolderModel::parseFinished);
        QVERIFY(model.update());
        QVERIFY(finished.wait(5000));
        // All five rows are listed while no job has got past the gate, so updateFinished does not
        // wait for the reading.
        QCOMPARE(model.rowCount(), names.size());
        QVERIFY(model.hasPendingParseTasks());

        // This thread takes nothing while the jobs run: every answer waits for the same turn.
        model.jobs->gate.release(100);
        // Waiting for the pool runs no events on this thread. With two jobs allowed at once, the
        // other three must therefore be started from the pool itself; were the model's thread
        // needed for that, only two would have run.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(5000));
        QCOMPARE(model.jobs->ran.load(), names.size());
        QCOMPARE(parsed.size(), 0);
        QCoreApplication::processEvents();
        // One signal for five finished jobs: a single pass of the event loop takes in everything
        // that has come so far.
        QCOMPARE(parsed.size(), 1);
        QVERIFY(!model.hasPendingParseTasks());

        QCOMPARE(model.jobs->onThisThread.load(), 0);
        QVERIFY(model.jobs->peak <= 2);
        QVERIFY(model.answeredHere);
        // Five files less bad.zip, which gives an empty answer, and throw.zip, which throws. The
        // loop below checks that exactly these two rows are marked as failed.
        QCOMPARE(model.answered.size(), 3);
        for (int row = 0; row < model.rowCount(); ++row) {
            const QString name = model.at(row).internal_id();
            const bool readable = !name.startsWith("bad") && !name.startsWith("throw");
            QCOMPARE(model.parseFailed(row), !readable);
            QCOMPARE(model.answered.contains(&model.at(row)), readable);
        }
    }

    // A file changed while its first read runs is read again; the first answer, coming later,
    // is dropped instead of landing on the new row.
    void changedFileDropsTheAnswerOfItsEarlierRead()
    {
        Fixture f;
        writeFile(f.path("a.zip"));
        JobModel model(QDir(f.folder), f.instance.get());
        model.jobs->shut = true;
        QSignalSpy finished(&model, &ResourceFolderModel::updateFinished);
        QVERIFY(model.update());
        QVERIFY(finished.wait(5000));
        // Used only for comparing addresses; after the next scan this resource is no longer in the
        // model.
        const Resource* first = &model.at(0);

        setModified(f.path("a.zip"), QDateTime::currentDateTime().addSecs(-3600));
        // This scan finishes while the first job still stands at the gate, so the row is replaced
        // with its read unfinished and a second job is queued for the new resource.
        QVERIFY(model.update());
        QVERIFY(finished.wait(5000));
        QCOMPARE(model.rowCount(), 1);
        QVERIFY(&model.at(0) != first);

        model.jobs->gate.release(100);
        QTRY_VERIFY(!model.hasPendingParseTasks());
        // Both jobs ran to their end, so the single entry in the list below comes from dropping an
        // answer, not from skipping a read.
        QCOMPARE(model.jobs->ran.load(), 2);
        QCOMPARE(model.answered, (QList<const Resource*>{&model.at(0)}));
    }

    // A model gone while its jobs read: the queued jobs never start, the running ones end
    // without handing their answer to it.
    void modelGoneWhileItsJobsRead()
    {
        Fixture f;
        f.services.set("NumberOfConcurrentTasks", 2);
        for (int i = 0; i < 8; ++i)
            writeFile(f.path(QStringLiteral("pack%1.zip").arg(i)));
        // Declared outside the block so that the gate and counters can be used after the model has
        // been destroyed.
        std::shared_ptr<JobModel::Jobs> jobs;
        {
            JobModel model(QDir(f.folder), f.instance.get());
            jobs = model.jobs;
            jobs->shut = true;
            QSignalSpy finished(&model, &ResourceFolderModel::updateFinished);
            QVERIFY(model.update());
            QVERIFY(finished.wait(5000));
            // The limit of two lets two jobs reach the gate while the other six stay queued. The
            // model is destroyed in exactly this state.
            QTRY_COMPARE(jobs->waiting.load(), 2);
        }
        // The jobs read only their paths: the model's end does not wait for them.
        jobs->gate.release(100);
        QVERIFY(QThreadPool::globalInstance()->waitForDone(5000));
        // An answer handed over through the event loop would be delivered here, so the zero below
        // is not just a matter of looking too early.
        QCoreApplication::processEvents();
        QCOMPARE(jobs->ran.load(), 2);
        QCOMPARE(jobs->answered.load(), 0);
    }

    void enableAndDisableRename()
    {
        Fixture f;
        writeFile(f.path("a.zip"));
        writeFile(f.path("b.zip.disabled"));
        QVERIFY(QDir().mkpath(f.path("folder")));
        QVERIFY(f.rescan());
        Resource* a = f.model->find("a.zip").get();
        const int rowA = f.rowOf("a.zip");

        QVERIFY(f.model->setResourceEnabled({f.indexOf("a.zip")}, EnableAction::DISABLE));
        QVERIFY(QFileInfo::exists(f.path("a.zip.disabled")));
        QVERIFY(!QFileInfo::exists(f.path("a.zip")));
        // Row and object stay, but the id follows the file name, so the old id no longer finds the
        // resource.
        QCOMPARE(f.rowOf("a.zip.disabled"), rowA);
        // Disabling what is already disabled changes nothing and gives false, and so does toggling
        // a folder.
        QVERIFY(!f.model->setResourceEnabled({f.indexOf("a.zip.disabled")}, EnableAction::DISABLE));
        QVERIFY(!f.model->setResourceEnabled({f.indexOf("folder")}, EnableAction::TOGGLE));

        // The rename survives a rescan, in the same row and object.
        QVERIFY(f.rescan());
        QCOMPARE(f.model->find("a.zip.disabled").get(), a);
        QCOMPARE(f.rowOf("a.zip.disabled"), rowA);
        QCOMPARE(f.indexOf("a.zip.disabled").data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

        // The check box toggles whatever value it is given.
        QVERIFY(f.model->setData(f.indexOf("b.zip.disabled"), int(Qt::Unchecked), Qt::CheckStateRole));
        QVERIFY(QFileInfo::exists(f.path("b.zip")));
        QVERIFY(!f.model->setData(f.indexOf("b.zip"), int(Qt::Checked), Qt::EditRole));
        QVERIFY(f.prompt.asked.isEmpty());
    }

    void enablingOntoATakenNameIsRefused()
    {
        Fixture f;
        writeFile(f.path("a.zip.disabled"), "disabled copy");
        QVERIFY(f.rescan());
        // Written after the scan, so the model has no row for it. The refusal has to come from
        // looking at the disk; going by the rows alone, the rename would put this copy at risk.
        writeFile(f.path("a.zip"), "enabled copy");
        QVERIFY(!f.model->setResourceEnabled({f.indexOf("a.zip.disabled")}, EnableAction::ENABLE));
        QCOMPARE(f.prompt.told.size(), 1);
        QVERIFY(f.prompt.told[0].contains("a.zip.disabled"));
        QCOMPARE(readFile(f.path("a.zip.disabled")), QByteArray("disabled copy"));
        QCOMPARE(readFile(f.path("a.zip")), QByteArray("enabled copy"));
        QVERIFY(QDir(f.folder).entryList({"*duplicate*"}, QDir::Files).isEmpty());
    }

    void runningGameAsksFirst()
    {
        Fixture f;
        writeFile(f.path("a.zip"));
        QVERIFY(f.rescan());
        f.instance->setRunning(true);
        // An empty selection succeeds without a question even while the game runs, as there is
        // nothing to change.
        QVERIFY(f.model->setResourceEnabled({}, EnableAction::TOGGLE));
        QVERIFY(f.prompt.asked.isEmpty());

        f.prompt.answers = {UserPrompt::Answer::No};
        QVERIFY(!f.model->setResourceEnabled({f.indexOf("a.zip")}, EnableAction::TOGGLE));
        QCOMPARE(f.prompt.asked.size(), 1);
        QCOMPARE(f.prompt.asked[0].title, QStringLiteral("Confirm toggle"));
        QVERIFY(QFileInfo::exists(f.path("a.zip")));

        f.prompt.answers = {UserPrompt::Answer::Yes};
        QVERIFY(f.model->setResourceEnabled({f.indexOf("a.zip")}, EnableAction::TOGGLE));
        QVERIFY(QFileInfo::exists(f.path("a.zip.disabled")));
        f.instance->setRunning(false);
    }

    // The question is a modal box: a rescan that merges while it waits moves the rows. The answer
    // applies to the resources chosen, wherever they are after it, and to nothing else.
    void rescanWhileAsking()
    {
        Fixture f;
        for (const char* name : {"a.zip", "b.zip", "c.zip", "d.zip"})
            writeFile(f.path(name));
        QVERIFY(f.rescan());
        QStringList byRow;
        for (int row = 0; row < f.model->rowCount(); ++row)
            byRow.append(f.model->at(row).internal_id());
        QCOMPARE(byRow.size(), 4);
        f.instance->setRunning(true);

        // The first row goes, which moves the chosen ones up; the last chosen one goes too.
        bool rescanned = false;
        // Runs in the middle of setResourceEnabled, while the question is open. The rescan inside
        // it completes, so the model's rows have changed by the time the answer is given.
        f.prompt.whileAsking = [&] {
            QVERIFY(QFile::remove(f.path(byRow[0])));
            QVERIFY(QFile::remove(f.path(byRow[3])));
            rescanned = f.rescan();
        };
        f.prompt.answers = {UserPrompt::Answer::Yes};
        const QModelIndexList chosen{f.model->index(1, 0), f.model->index(2, 0), f.model->index(3, 0)};
        // After the rescan the files chosen in rows 1 and 2 sit in rows 0 and 1. Going by the old
        // row numbers would miss the first of them. The chosen file that has vanished does not
        // turn the result into a failure.
        QVERIFY(f.model->setResourceEnabled(chosen, EnableAction::DISABLE));
        // A failed QVERIFY inside the callback leaves only the callback, so this flag is what
        // shows that it ran to its end.
        QVERIFY(rescanned);
        f.instance->setRunning(false);

        for (const QString& id : {byRow[1], byRow[2]}) {
            QVERIFY2(QFileInfo::exists(f.path(id + ".disabled")), qPrintable(id));
            QVERIFY2(!QFileInfo::exists(f.path(id)), qPrintable(id));
        }
        QVERIFY(!QFileInfo::exists(f.path(byRow[3] + ".disabled")));
        QCOMPARE(QDir(f.folder).entryList(QDir::Files).size(), 2);
    }

    void deletingAndUninstalling()
    {
        Fixture f;
        const QString marker = f.tmp.filePath("flatpak-info");
        writeFile(marker);
        FS::setFlatpakMarkerForTesting(marker);
        writeFile(f.path("a.zip"));
        writeFile(f.path("b.zip.disabled"));
        writeFile(f.path("c.zip"));
        QVERIFY(f.rescan());

        // Three cells of one row delete its file once.
        const QModelIndexList cells = {f.indexOf("a.zip", 0), f.indexOf("a.zip", 1), f.indexOf("a.zip", 2)};
        QVERIFY(f.model->deleteResources(cells));
        QVERIFY(!QFileInfo::exists(f.path("a.zip")));
        QVERIFY(f.model->deleteResources({}));

        // The name to uninstall is given without the ".disabled" ending: "b.zip" finds the file in
        // its disabled form, while the full name on disk matches nothing.
        QVERIFY(!f.model->uninstallResource("b.zip.disabled"));
        QVERIFY(f.model->uninstallResource("b.zip"));
        QVERIFY(!QFileInfo::exists(f.path("b.zip.disabled")));

        // A deletion that fails is reported.
        QVERIFY(QDir().mkpath(f.path("stuck")));
        writeFile(f.path("stuck/inner"));
        QVERIFY(f.rescan());
        {
            LockedFile lock(f.path("stuck/inner"));
            // Without a working lock the deletion could succeed, and the check below would say
            // nothing about how failures are reported.
            QVERIFY2(lock.active(), "the file could not be locked");
            QVERIFY(!f.model->deleteResources({f.indexOf("stuck")}));
        }
        QVERIFY(f.rescan());
        FS::setFlatpakMarkerForTesting(QString());
    }

    void installing()
    {
        Fixture f;
        const QString source = f.tmp.filePath("downloads/a.zip");
        writeFile(source, "new");
        // The source is ten days old, so an installed file that took over its date would fail the
        // check below. The two seconds taken off "before" allow for file systems that store times
        // coarsely.
        setModified(source, QDateTime::currentDateTime().addDays(-10));
        writeFile(f.path("a.zip"), "old");

        const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
        QVERIFY(f.model->installResource(source));
        QCOMPARE(readFile(f.path("a.zip")), QByteArray("new"));
        QVERIFY(QFileInfo(f.path("a.zip")).lastModified() >= before);
        // Hidden entries are listed too, so a temporary file left over from the installation would
        // show up here.
        QCOMPARE(QDir(f.folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"a.zip"});

        // The target itself, also by another path to it.
        QVERIFY(!f.model->installResource(f.path("a.zip")));
        QVERIFY(QFile::link(f.tmp.filePath("inst/minecraft"), f.tmp.filePath("alias")));
        // The path differs but leads to the same file through the link, so comparing path texts
        // would not be enough. Copying a file onto itself could destroy it; the content check
        // below shows it intact.
        QVERIFY(!f.model->installResource(f.tmp.filePath("alias/resourcepacks/a.zip")));
        QCOMPARE(readFile(f.path("a.zip")), QByteArray("new"));

        QVERIFY(!f.model->installResource(f.tmp.filePath("missing.zip")));
        QVERIFY(QFile::link(f.tmp.filePath("nowhere"), f.tmp.filePath("broken.zip")));
        QVERIFY(!f.model->installResource(f.tmp.filePath("broken.zip")));
        // Opening a pipe for reading blocks until something writes to it, so it has to be refused
        // by its kind, before any attempt to read it.
        QCOMPARE(::mkfifo(QFile::encodeName(f.tmp.filePath("pipe.zip")).constData(), 0600), 0);
        QVERIFY(!f.model->installResource(f.tmp.filePath("pipe.zip")));

        // Folders are copied whole, and never merged into what is there.
        writeFile(f.tmp.filePath("downloads/Pack/pack.mcmeta"), "{}");
        writeFile(f.tmp.filePath("downloads/Pack/assets/x.png"), "png");
        QVERIFY(f.model->installResource(f.tmp.filePath("downloads/Pack")));
        QCOMPARE(readFile(f.path("Pack/assets/x.png")), QByteArray("png"));
        writeFile(f.tmp.filePath("downloads/Pack/extra"), "extra");
        // The second installation is refused as a whole: the folder already exists, and the added
        // file does not slip into it.
        QVERIFY(!f.model->installResource(f.tmp.filePath("downloads/Pack")));
        QVERIFY(!QFileInfo::exists(f.path("Pack/extra")));
        QVERIFY(QDir().mkpath(f.tmp.filePath("downloads/Empty")));
        QVERIFY(f.model->installResource(f.tmp.filePath("downloads/Empty")));
        QVERIFY(QFileInfo(f.path("Empty")).isDir());
    }

    void failedInstallKeepsTheOldFile()
    {
        Fixture f;
        writeFile(f.tmp.filePath("downloads/a.zip"), "new");
        // A folder with content holds the target's name, so a file cannot simply replace it. The
        // installation has to fail, keep that content and leave no partial copy behind, not even a
        // hidden one.
        QVERIFY(QDir().mkpath(f.path("a.zip")));
        writeFile(f.path("a.zip/keep"), "old");
        QVERIFY(!f.model->installResource(f.tmp.filePath("downloads/a.zip")));
        QCOMPARE(readFile(f.path("a.zip/keep")), QByteArray("old"));
        QCOMPARE(QDir(f.folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"a.zip"});
    }

    void dropping()
    {
        Fixture f;
        writeFile(f.tmp.filePath("downloads/a.zip"));
        writeFile(f.tmp.filePath("downloads/b.zip"));
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(f.tmp.filePath("downloads/a.zip")), QUrl("https://example.com/c.zip"),
                      QUrl::fromLocalFile(f.tmp.filePath("downloads/b.zip"))});
        // IgnoreAction is accepted but copies nothing, whereas LinkAction is turned down.
        QVERIFY(f.model->dropMimeData(&mime, Qt::IgnoreAction, -1, -1, {}));
        QVERIFY(!QFileInfo::exists(f.path("a.zip")));
        QVERIFY(!f.model->dropMimeData(&mime, Qt::LinkAction, -1, -1, {}));
        // Row 3 and column 2 do not exist in this empty model: the drop position has no effect.
        // The web address among the local files does not make the drop fail either.
        QVERIFY(f.model->dropMimeData(&mime, Qt::CopyAction, 3, 2, {}));
        QVERIFY(QFileInfo::exists(f.path("a.zip")));
        QVERIFY(QFileInfo::exists(f.path("b.zip")));
        QVERIFY(f.model->flags({}) & Qt::ItemIsDropEnabled);
        QCOMPARE(f.model->mimeTypes(), QStringList{"text/uri-list"});
    }

    // What a drop brings follows the rules of every install from outside: a name the page would not
    // list is not installed, and nobody but the owner may write what is, nor run it as another.
    void droppedFilesFollowTheRulesOfEveryInstall()
    {
        Fixture f;
        for (const QString& name : {QStringLiteral(".dropped.zip"), QStringLiteral("shared.zip"), QStringLiteral("setid.zip")})
            writeFile(f.tmp.filePath("downloads/" + name));
        // Set with chmod after writing, because the mode of a newly created file is narrowed by
        // the process's umask.
        QCOMPARE(::chmod(QFile::encodeName(f.tmp.filePath("downloads/shared.zip")).constData(), 0666), 0);
        QCOMPARE(::chmod(QFile::encodeName(f.tmp.filePath("downloads/setid.zip")).constData(), 06755), 0);
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(f.tmp.filePath("downloads/.dropped.zip")),
                      QUrl::fromLocalFile(f.tmp.filePath("downloads/shared.zip")),
                      QUrl::fromLocalFile(f.tmp.filePath("downloads/setid.zip"))});
        QSignalSpy refused(f.model.get(), &ResourceFolderModel::installFailed);
        // Gives true although one of the three files is refused; the refusal is told through
        // installFailed, which carries the path and the reason.
        QVERIFY(f.model->dropMimeData(&mime, Qt::CopyAction, -1, -1, {}));
        QCOMPARE(QDir(f.folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"setid.zip", "shared.zip"}));
        // The file left out is named with why, for the page to tell.
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused.first().at(0).toString(), f.tmp.filePath("downloads/.dropped.zip"));
        QVERIFY(refused.first().at(1).toString().contains("is not a plain file name"));
        const auto modeOf = [&f](const QString& name) {
            // The mask 07777 keeps the set-user, set-group and sticky bits besides the
            // permissions, so 06755 becoming 0755 is visible. A missing file gives -1, which
            // matches no expected mode.
            struct stat info {};
            return ::lstat(QFile::encodeName(f.path(name)).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
        };
        QCOMPARE(modeOf("shared.zip"), 0644);
        QCOMPARE(modeOf("setid.zip"), 0755);
        QVERIFY(!f.model->installResource(f.tmp.filePath("downloads/.dropped.zip")));
    }

    void metadataPairing()
    {
        Fixture f;
        // The first scan of a model cleans orphans; the ones after it keep them.
        QVERIFY(f.rescan());
        const QString index = f.path(".index");
        writeFile(index + "/a.pw.toml", record("a.zip"));
        writeFile(index + "/b.pw.toml", record("b.zip"));
        writeFile(index + "/gone.pw.toml", record("gone.zip"));
        // Has no mod-id, so the record does not count as metadata and c.zip is listed as having
        // none.
        writeFile(index + "/noproject.pw.toml", "filename = \"c.zip\"\n[download]\n[update.modrinth]\nversion = \"x\"\n");
        writeFile(f.path("a.zip"));
        writeFile(f.path("b.zip.disabled"));
        writeFile(f.path("c.zip"));
        QVERIFY(f.rescan());
        // gone.zip is listed without a file: a record alone makes a row, with status
        // NOT_INSTALLED. The record for b.zip is matched to b.zip.disabled, so the disabled ending
        // plays no part in the pairing.
        QCOMPARE(f.ids(), (QStringList{"a.zip", "b.zip.disabled", "c.zip", "gone.zip"}));
        QCOMPARE(f.model->find("a.zip")->status(), ResourceStatus::INSTALLED);
        QCOMPARE(f.model->find("a.zip")->provider(), QStringLiteral("Modrinth"));
        QCOMPARE(f.model->find("b.zip.disabled")->status(), ResourceStatus::INSTALLED);
        QVERIFY(f.model->find("b.zip.disabled")->metadata());
        QCOMPARE(f.model->find("c.zip")->status(), ResourceStatus::NO_METADATA);
        QCOMPARE(f.model->find("gone.zip")->status(), ResourceStatus::NOT_INSTALLED);

        // Watching arms the orphan cleaning, also when already watching.
        QSignalSpy finished(f.model.get(), &ResourceFolderModel::updateFinished);
        QVERIFY(f.model->startWatching());
        QVERIFY(finished.wait(5000));
        QVERIFY(!QFileInfo::exists(index + "/gone.pw.toml"));
        QVERIFY(!f.model->find("gone.zip"));
        writeFile(index + "/gone2.pw.toml", record("gone2.zip", "P2"));
        // false means that watching was already on, yet the call still arms the cleaning, so the
        // following scan removes the new orphan. A record whose file exists stays.
        QVERIFY(!f.model->startWatching());
        QVERIFY(f.rescan());
        QVERIFY(!QFileInfo::exists(index + "/gone2.pw.toml"));
        QVERIFY(QFileInfo::exists(index + "/a.pw.toml"));
        QVERIFY(f.model->stopWatching());
        QVERIFY(!f.model->stopWatching());
    }

    void metadataNeverDeletesElsewhere()
    {
        Fixture f;
        const QString index = f.path(".index");
        writeFile(f.tmp.filePath("inst/minecraft/outside.zip"), "keep");
        // The path leads out of the resource folder. The cleaning that startWatching arms must not
        // remove the file such a record points to.
        writeFile(index + "/evil.pw.toml", record("../outside.zip"));
        writeFile(index + "/empty.pw.toml", record(""));
        writeFile(f.path(".hidden.zip"), "keep");
        writeFile(index + "/hidden.pw.toml", record(".hidden.zip"));
        QSignalSpy finished(f.model.get(), &ResourceFolderModel::updateFinished);
        f.model->startWatching();
        QVERIFY(finished.wait(5000));
        QCOMPARE(readFile(f.tmp.filePath("inst/minecraft/outside.zip")), QByteArray("keep"));
        QCOMPARE(readFile(f.path(".hidden.zip")), QByteArray("keep"));
        QVERIFY(QFileInfo(f.folder).isDir());
        // The scan does not list hidden files, so this one has no row, but it exists on disk. Its
        // record therefore is no orphan and stays.
        QVERIFY(QFileInfo::exists(index + "/hidden.pw.toml"));
        f.model->stopWatching();
    }

    void filesBeingWritten()
    {
        Fixture f;
        SavePathRegistry registry;
        // Installs a pointer to a local object for the whole process, so it has to be taken back
        // before this function returns. That happens after the inner block, when the save file
        // that may use it is gone.
        SavePathRegistry::install(&registry);
        writeFile(f.path(".index/new.pw.toml"), record("new.zip"));
        {
            PSaveFile download(f.path("new.zip"));
            QVERIFY(download.open(QIODevice::WriteOnly));
            download.write("partial");
            QSignalSpy finished(f.model.get(), &ResourceFolderModel::updateFinished);
            f.model->startWatching();
            QVERIFY(finished.wait(5000));
            // The half-written file is left out, and its metadata is no orphan.
            for (Resource* resource : f.model->allResources())
                QVERIFY(!resource->internal_id().startsWith("new.zip."));
            QVERIFY(QFileInfo::exists(f.path(".index/new.pw.toml")));
            // Only now does the finished content appear under its final name; the next scan then
            // pairs it with the record that was kept.
            QVERIFY(download.commit());
        }
        SavePathRegistry::install(nullptr);
        QVERIFY(f.rescan());
        QCOMPARE(f.model->find("new.zip")->status(), ResourceStatus::INSTALLED);
        f.model->stopWatching();
    }

    void metadataAddedForAnUnchangedFile()
    {
        Fixture f;
        writeFile(f.path("a.zip"));
        QVERIFY(f.rescan());
        // Followed after later scans, which works only because the file stays unchanged and its
        // row keeps the same object; metadata that comes or goes is put into or taken out of that
        // object.
        Resource* a = f.model->find("a.zip").get();
        QCOMPARE(a->provider(), QStringLiteral("Unknown"));
        writeFile(f.path(".index/a.pw.toml"), record("a.zip"));
        QVERIFY(f.rescan());
        QCOMPARE(f.model->find("a.zip").get(), a);
        QCOMPARE(a->provider(), QStringLiteral("Modrinth"));
        QCOMPARE(a->status(), ResourceStatus::INSTALLED);
        QFile::remove(f.path(".index/a.pw.toml"));
        QVERIFY(f.rescan());
        QCOMPARE(a->provider(), QStringLiteral("Unknown"));
    }

    void duplicateTwinsAreRenamed()
    {
        Fixture f;
        writeFile(f.path("a.zip"));
        writeFile(f.path("a.zip.disabled"));
        writeFile(f.path("a.zip.duplicate"));
        QVERIFY(f.rescan());
        // a.zip and a.zip.disabled are one resource in two states, and only one can keep the name.
        // The scan renames the disabled file on disk, and as a.zip.duplicate is taken, a number is
        // added.
        QCOMPARE(f.ids(), (QStringList{"a.zip", "a.zip.duplicate", "a.zip.duplicate2"}));
    }

    void cellsAndHeaders()
    {
        Fixture f;
        writeFile(f.path("a.zip.disabled"), QByteArray(500, 'x'));
        QVERIFY(f.rescan());
        const int row = f.rowOf("a.zip.disabled");
        // The name column drops both endings, ".disabled" and ".zip", while column 5 shows the
        // full file name.
        QCOMPARE(f.model->index(row, 1).data().toString(), QStringLiteral("a"));
        QCOMPARE(f.model->index(row, 3).data().toString(), QStringLiteral("Unknown"));
        // 500 bytes shown as 0.50 KB means units of 1000 bytes; with 1024 it would read 0.49.
        QCOMPARE(f.model->index(row, 4).data().toString(), QStringLiteral("0.50 KB"));
        QCOMPARE(f.model->index(row, 5).data().toString(), QStringLiteral("a.zip.disabled"));
        QCOMPARE(f.model->index(row, 4).data(Qt::ToolTipRole).toString(), QStringLiteral("a.zip.disabled"));
        QCOMPARE(f.model->index(row, 1).data(Qt::ToolTipRole).toString(), QStringLiteral("a.zip.disabled"));
        QVERIFY(!f.model->index(row, 0).data().isValid());
        QCOMPARE(f.model->index(row, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QVERIFY(f.model->flags(f.model->index(row, 0)) & Qt::ItemIsUserCheckable);
        QCOMPARE(f.model->columnCount(), 6);
        QCOMPARE(f.model->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Size"));
        QCOMPARE(f.model->headerData(0, Qt::Vertical, Qt::ToolTipRole).toString(), QStringLiteral("Is the resource enabled?"));
        QVERIFY(!f.model->headerData(6, Qt::Horizontal).isValid());
        QVERIFY(!f.model->headerData(6, Qt::Horizontal, Qt::ToolTipRole).isValid());
        QCOMPARE(f.model->rowBackground(row), QBrush());
    }

    void issuesShowOnlyWhenAsked()
    {
        Fixture f;
        TestInstanceFactory factory;
        writeFile(f.tmp.filePath("inst/zvt-pack.json"), R"({"formatVersion":1,"components":[{"uid":"net.minecraft","version":"1.20.1"}]})");
        QVERIFY(f.rescan());
        writeFile(f.path("a.zip"));
        writeFile(f.path("b.zip"));
        // The version line goes in front of the record, because in TOML a key written after a
        // table header belongs to that table and not to the top level.
        writeFile(f.path(".index/a.pw.toml"), "x-corvanelauncher-mc-versions = [\"1.19.2\"]\n" + record("a.zip"));
        writeFile(f.path(".index/b.pw.toml"), "x-corvanelauncher-mc-versions = [\"1.20.1\"]\n" + record("b.zip", "P2"));
        QVERIFY(f.rescan());
        const int a = f.rowOf("a.zip");
        QCOMPARE(f.model->at(a).issues().size(), 1);
        QVERIFY(f.model->at(f.rowOf("b.zip")).issues().isEmpty());

        QCOMPARE(f.model->rowBackground(a), QBrush());
        QCOMPARE(f.model->index(a, 1).data(Qt::ToolTipRole).toString(), QStringLiteral("a.zip"));
        QVERIFY(!f.model->index(a, 1).data(Qt::DecorationRole).isValid());

        // No rescan follows: the issues were found by the scan, and the setting decides only
        // whether colour, icon and tool tip show them, read at each request.
        f.services.memorySettings()->set("ShowModIncompat", true);
        QCOMPARE(f.model->rowBackground(a).color(), QColor(255, 0, 0, 40));
        QCOMPARE(f.model->index(a, 3).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 0, 0, 40));
        QCOMPARE(f.model->index(a, 1).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("a.zip\nNot marked as compatible with the instance's game version."));
        QCOMPARE(f.model->rowBackground(f.rowOf("b.zip")), QBrush());
    }

    void linkedResources()
    {
        Fixture f;
        writeFile(f.tmp.filePath("elsewhere/linked.zip"));
        QVERIFY(QFile::link(f.tmp.filePath("elsewhere/linked.zip"), f.path("linked.zip")));
        writeFile(f.path("hard.zip"));
        // A second name raises the file's link count to two. Both names are equal, so the count is
        // the only trace of the link.
        QCOMPARE(::link(QFile::encodeName(f.path("hard.zip")).constData(), QFile::encodeName(f.tmp.filePath("other")).constData()), 0);
        QVERIFY(f.rescan());
        const QString tip = f.indexOf("linked.zip", 1).data(Qt::ToolTipRole).toString();
        QVERIFY(tip.startsWith("linked.zip\nWarning: This resource is symbolically linked"));
        QVERIFY(tip.endsWith("Canonical Path: " + QFileInfo(f.tmp.filePath("elsewhere/linked.zip")).canonicalFilePath()));
        // The file name opens the tool tip once and is not repeated in front of the warning.
        QCOMPARE(tip.count("linked.zip\n"), 1);
        QVERIFY(f.indexOf("hard.zip", 1).data(Qt::ToolTipRole).toString().contains("hard linked elsewhere"));
        QVERIFY(f.indexOf("hard.zip", 1).data(Qt::DecorationRole).isValid());
    }

    // The folder's real path is resolved once per scan: a folder reached through a link marks
    // every file in it, and one put in the link's place marks none after the next scan.
    void filesOfALinkedFolder()
    {
        Fixture f(false);
        QVERIFY(QDir().mkpath(f.tmp.filePath("shared")));
        // Only the parent is created; the folder's own name must stay free for the link.
        QVERIFY(QDir().mkpath(QFileInfo(f.folder).path()));
        writeFile(f.tmp.filePath("shared/a.zip"));
        writeFile(f.tmp.filePath("shared/b.zip"));
        QVERIFY(QFile::link(f.tmp.filePath("shared"), f.folder));
        QVERIFY(f.rescan());
        for (const char* name : {"a.zip", "b.zip"}) {
            QVERIFY2(f.indexOf(name, 1).data(Qt::ToolTipRole).toString().contains("symbolically linked"), name);
            QVERIFY(f.indexOf(name, 1).data(Qt::DecorationRole).isValid());
        }

        // Removes the link itself and leaves the folder it points to, so a.zip can be moved out of
        // there below.
        QVERIFY(QFile::remove(f.folder));
        QVERIFY(QDir().mkpath(f.folder));
        QVERIFY(QFile::rename(f.tmp.filePath("shared/a.zip"), f.path("a.zip")));
        writeFile(f.path("c.zip"));
        QVERIFY(f.rescan());
        for (const char* name : {"a.zip", "c.zip"}) {
            QVERIFY2(!f.indexOf(name, 1).data(Qt::ToolTipRole).toString().contains("symbolically linked"), name);
            QVERIFY(!f.indexOf(name, 1).data(Qt::DecorationRole).isValid());
        }
    }

    // A link made or removed while the file itself stays unchanged shows after the next scan,
    // although the row keeps its resource.
    void linkChangesBesideAnUnchangedFile()
    {
        Fixture f;
        writeFile(f.path("plain.zip"));
        writeFile(f.path("hard.zip"));
        QCOMPARE(::link(QFile::encodeName(f.path("hard.zip")).constData(), QFile::encodeName(f.tmp.filePath("other")).constData()), 0);
        QVERIFY(f.rescan());
        Resource* plain = f.model->find("plain.zip").get();
        QVERIFY(!f.indexOf("plain.zip", 1).data(Qt::DecorationRole).isValid());
        QVERIFY(f.indexOf("hard.zip", 1).data(Qt::DecorationRole).isValid());

        // Raises the link count of plain.zip from 1 to 2, and the next line lowers that of
        // hard.zip from 2 to 1. Neither touches content or modification time, so link details must
        // be refreshed even for rows that are kept.
        QCOMPARE(::link(QFile::encodeName(f.path("plain.zip")).constData(), QFile::encodeName(f.tmp.filePath("copy")).constData()), 0);
        QVERIFY(QFile::remove(f.tmp.filePath("other")));
        QVERIFY(f.rescan());
        QCOMPARE(f.model->find("plain.zip").get(), plain);
        QVERIFY(f.indexOf("plain.zip", 1).data(Qt::DecorationRole).isValid());
        QVERIFY(f.indexOf("plain.zip", 1).data(Qt::ToolTipRole).toString().contains("hard linked elsewhere"));
        QVERIFY(!f.indexOf("hard.zip", 1).data(Qt::DecorationRole).isValid());
        QVERIFY(!f.indexOf("hard.zip", 1).data(Qt::ToolTipRole).toString().contains("hard linked elsewhere"));
    }

    void columnVisibility()
    {
        Fixture f;
        QCOMPARE(f.model->columnsShown(), (QList<bool>{true, true, true, true, false, false}));
        f.services.memorySettings()->set("UI/resource_Page/ColumnsVisibility", "not json");
        // A stored value that cannot be read falls back to the name columns alone, which differs
        // from the default shown when nothing has been stored.
        QCOMPARE(f.model->columnsShown(), (QList<bool>{true, true, false, false, false, false}));

        f.model->saveColumnsShown({true, true, true, false, true, false});
        QCOMPARE(f.model->columnsShown(), (QList<bool>{true, true, true, false, true, false}));

        int notified = 0;
        QObject context;
        f.model->connectColumnVisibilityChanged(&context, [&notified] { ++notified; });
        // While the override is on, columns are saved separately: the shared choice stays
        // untouched and its listeners hear nothing. Switching the override off brings the earlier
        // shared choice back.
        f.model->setColumnsOverride(true);
        f.model->saveColumnsShown({true, true, false, false, false, true});
        QCOMPARE(f.model->columnsShown(), (QList<bool>{true, true, false, false, false, true}));
        QCOMPARE(notified, 0);
        f.model->setColumnsOverride(false);
        QCOMPARE(f.model->columnsShown(), (QList<bool>{true, true, true, false, true, false}));
        f.model->saveColumnsShown({true, true, true, true, true, true});
        QCOMPARE(notified, 1);

        // The length is given explicitly as two control bytes plus five letters. The state is
        // binary and has to come back byte for byte.
        f.model->saveHeaderState(QByteArray("\x01\x02state", 7));
        QCOMPARE(f.model->savedHeaderState(), QByteArray("\x01\x02state", 7));

        // The header reports resizes that leave it as it was: saving what is stored writes nothing.
        SettingSignalLog written(f.instance->settings().get());
        f.model->saveColumnsShown({true, true, true, true, true, true});
        QCOMPARE(notified, 1);
        f.model->saveHeaderState(QByteArray("\x01\x02state", 7));
        QCOMPARE(written.changedIds, QStringList{});
        f.model->saveHeaderState(QByteArray("\x01\x02other", 7));
        QCOMPARE(f.model->savedHeaderState(), QByteArray("\x01\x02other", 7));
        QCOMPARE(written.changedIds.size(), 1);
    }

    void proxySorting()
    {
        Fixture f;
        writeFile(f.path("big.zip"), QByteArray(5000, 'x'));
        writeFile(f.path("small.zip"), "x");
        QVERIFY(QDir().mkpath(f.path("folder")));
        writeFile(f.path("The Apple.zip"));
        QVERIFY(f.rescan());
        // Declared after the fixture, so it is destroyed before the source model it refers to.
        ResourceFolderModel::ProxyModel proxy;
        proxy.setSourceModel(f.model.get());
        proxy.sort(4);
        // Sorted by size, folders come before files. small.zip and The Apple.zip are both one byte
        // long, so only the two ends of the order are checked.
        QCOMPARE(proxy.index(0, 5).data().toString(), QStringLiteral("folder"));
        QCOMPARE(proxy.index(3, 5).data().toString(), QStringLiteral("big.zip"));
        proxy.sort(1);
        // Sorted as "Apple", ahead of "big": a leading article does not count, although the shown
        // name keeps it.
        QCOMPARE(proxy.index(0, 1).data().toString(), QStringLiteral("The Apple"));
        // The proxy answers flags without mapping rows back; they stay those of the row shown.
        for (int row = 0; row < proxy.rowCount(); ++row) {
            // Takes a different column in each row, so the flags of the check box column and of
            // other columns are both compared.
            const QModelIndex shown = proxy.index(row, row % proxy.columnCount());
            QCOMPARE(proxy.flags(shown), f.model->flags(proxy.mapToSource(shown)));
        }
        QCOMPARE(proxy.flags({}), f.model->flags({}));
        // An index that belongs to the source model is foreign to the proxy and is treated like an
        // invalid one.
        QCOMPARE(proxy.flags(f.model->index(0, 0)), f.model->flags({}));
        proxy.setFilterRegularExpression(QRegularExpression("small"));
        QCOMPARE(proxy.rowCount(), 1);
    }
};

// Supplies main() with an application object, which the timers, queued calls and waits in these
// tests need. The moc file is included below because a class with Q_OBJECT is defined in this
// source file rather than in a header.
QTEST_MAIN(ResourceFolderModelTest)
#include "tst_ResourceFolderModel.moc"
