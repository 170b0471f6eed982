/*
 * Runs the asset update task against a local HTTP server that holds both the index and the
 * objects, then checks the files under assets/ and the requests the server saw. A test usually
 * calls makeIndex, which builds an index body and gives the server its objects, then setIndex,
 * which serves that body and reloads the profile so that the game names it, and only then builds a
 * task on the host. Every test starts in a fresh temporary folder made the current directory,
 * because the asset paths are relative. The later tests abort the task at chosen moments or hold
 * back the thread pool.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include "CommitProbe.h"
#include "FileSystem.h"
#include "HttpMetaCache.h"
#include "MessageCapture.h"
#include "PartFile.h"
#include "ProfileTestServices.h"
#include "RunTask.h"
#include "TestHttpServer.h"
#include "TestPackProfileHost.h"
#include "TestUtil.h"
#include "assets/AssetUpdateTask.h"

namespace {

QString sha1(const QByteArray& data)
{
    return TestUtil::sha1Hex(data);
}

bool run(Task& task, QString* reason = nullptr)
{
    return TestUtil::runTask(task, reason, 20000);
}

}  // namespace

class AssetUpdateTaskTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // The current directory belongs to the whole process, so it is saved here and put back by
    // cleanup().
    QString m_previousCurrent;
    std::unique_ptr<ProfileTestServices> m_services;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TestPackProfileHost> m_host;
    // The server's handler looks in here at request time, so a test can still add or replace
    // objects after init(). The key need not match the content: failures() stores wrong bytes
    // under a right hash on purpose.
    QHash<QString, QByteArray> m_objects;  // by hash, as the server has them

    // Depends on m_dir, so it is usable only between init() and cleanup().
    QString root() const { return QDir(m_dir->path()).filePath(QStringLiteral("instance")); }

    // The game names the asset index with this id, served with this body under /indexes/.
    void setIndex(const QString& id, const QByteArray& body, const QString& announcedSha1)
    {
        // The checksum is passed in apart from the body, so a test can announce one that does not
        // match what the server sends.
        m_server->route(QStringLiteral("/indexes/") + id + QStringLiteral(".json"), TestHttpServer::Response::ok(body, "application/json"));
        m_host->recreateProfile();
        // Taken after recreateProfile(), since the host's profile has just been replaced.
        PackProfile* list = m_host->packProfile();
        QJsonObject assetIndex{
            {QStringLiteral("id"), id},
            {QStringLiteral("sha1"), announcedSha1},
            {QStringLiteral("size"), int(body.size())},
            {QStringLiteral("totalSize"), 0},
            {QStringLiteral("url"), m_server->url(QStringLiteral("/indexes/") + id + QStringLiteral(".json")).toString()}};
        QJsonObject game{{QStringLiteral("formatVersion"), 1},
                         {QStringLiteral("uid"), QStringLiteral("net.minecraft")},
                         {QStringLiteral("version"), QStringLiteral("1.12.2")},
                         {QStringLiteral("assetIndex"), assetIndex}};
        // Two files make up the profile: the patch describes net.minecraft and carries the asset
        // index, and zvt-pack.json lists it as a component. Both must be written before the reload
        // below.
        FS::write(list->patchFilePath(QStringLiteral("net.minecraft")), QJsonDocument(game).toJson());
        FS::write(QDir(root()).filePath(QStringLiteral("zvt-pack.json")),
                  R"({"formatVersion": 1, "components": [{"uid": "net.minecraft"}]})");
        MessageCapture capture;
        // QVERIFY returns only from this helper. A failed reload marks the test as failed, but the
        // calling test still goes on to its next line.
        QVERIFY(m_host->reload(Net::Mode::Offline).success);
    }

    // An index of these logical paths and contents, whose objects the server holds.
    QByteArray makeIndex(const QMap<QString, QByteArray>& files)
    {
        // Besides returning the JSON, this fills m_objects. A path "a.txt" with "alpha" becomes an
        // entry with the SHA-1 of "alpha" and size 5. Two paths with equal contents share a hash,
        // hence one object on the server.
        QJsonObject objects;
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            const QString hash = sha1(it.value());
            m_objects.insert(hash, it.value());
            objects.insert(it.key(), QJsonObject{{QStringLiteral("hash"), hash}, {QStringLiteral("size"), int(it.value().size())}});
        }
        return QJsonDocument(QJsonObject{{QStringLiteral("objects"), objects}}).toJson();
    }

    QString objectPath(const QByteArray& content) const
    {
        // Objects are stored by hash in a folder named after its first two digits: a hash ab12...
        // lies at assets/objects/ab/ab12... The path is relative and relies on the current
        // directory set in init().
        const QString hash = sha1(content);
        return QStringLiteral("assets/objects/%1/%2").arg(hash.left(2), hash);
    }

    int objectRequests() const
    {
        // Each comparison adds 1 or 0. Index downloads under /indexes/ are left out, and a
        // repeated request for one object counts again.
        int count = 0;
        for (const auto& request : m_server->requests())
            count += request.path.startsWith(QStringLiteral("/objects/"));
        return count;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_previousCurrent = QDir::currentPath();
        // The task and the checks use paths such as assets/indexes/test.json; without this they
        // would land in the directory the test program was started from.
        QVERIFY(QDir::setCurrent(m_dir->path()));
        QVERIFY(QDir().mkpath(root()));
        m_services = std::make_unique<ProfileTestServices>(m_dir->path());
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->listen());
        // Set after listen(), because the addresses contain the port the server got.
        m_services->set(QStringLiteral("MetaURLOverride"), m_server->url(QStringLiteral("/meta/")).toString());
        m_services->set(QStringLiteral("ResourceURLOverride"), m_server->url(QStringLiteral("/objects/")).toString());
        m_objects.clear();
        m_server->routePrefix(QStringLiteral("/objects/"), [this](const TestHttpServer::Request& request) {
            // Only the last path part is looked up: /objects/ab/ab12... gives ab12... The folder
            // part is not compared, so checks on it must look at the recorded requests.
            const QString hash = request.path.section(QLatin1Char('/'), -1);
            if (!m_objects.contains(hash))
                return TestHttpServer::Response::withStatus(404);
            return TestHttpServer::Response::ok(m_objects.value(hash));
        });
        m_host = std::make_unique<TestPackProfileHost>(root());
    }

    void cleanup()
    {
        // Released in the reverse order of init(): the host goes before the server and services it
        // was built after. The current directory is restored before the temporary folder is
        // removed, as some platforms refuse to delete a directory in use.
        m_host.reset();
        m_server.reset();
        m_services.reset();
        QDir::setCurrent(m_previousCurrent);
        m_dir.reset();
    }

    void downloadsMissingObjects()
    {
        const QByteArray index = makeIndex(
            {{QStringLiteral("a.txt"), "alpha"}, {QStringLiteral("b/c.ogg"), "bravo charlie"}, {QStringLiteral("d.png"), "delta"}});
        setIndex(QStringLiteral("test"), index, sha1(index));
        AssetUpdateTask task(m_host.get());
        QString reason;
        QVERIFY2(run(task, &reason), qPrintable(reason));
        QCOMPARE(FS::read(QStringLiteral("assets/indexes/test.json")), index);
        QCOMPARE(FS::read(objectPath("alpha")), QByteArray("alpha"));
        QCOMPARE(FS::read(objectPath("bravo charlie")), QByteArray("bravo charlie"));
        // Three different contents mean three objects, each fetched exactly once.
        QCOMPARE(objectRequests(), 3);
        QCOMPARE(task.getStatus(), QStringLiteral("Getting the asset files from 127.0.0.1..."));

        // A complete store: the index is asked for again, no object is.
        m_server->clearRequests();
        AssetUpdateTask again(m_host.get());
        QVERIFY(run(again));
        QCOMPARE(objectRequests(), 0);
        QCOMPARE(m_server->hits(QStringLiteral("/indexes/test.json")), 1);
    }

    void unreachableServerLeavesTheIndexOnDiskInUse()
    {
        const QByteArray index = makeIndex({{QStringLiteral("a.txt"), "alpha"}});
        setIndex(QStringLiteral("test"), index, sha1(index));
        // This run puts the index and its object on disk; the offline run below lives off them.
        AssetUpdateTask first(m_host.get());
        QVERIFY(run(first));

        // The server drops every connection: the complete store on disk is enough.
        TestHttpServer::Response drop;
        drop.dropConnection = true;
        // Drops the routes for the index and the objects, so that their requests reach the
        // fallback too.
        m_server->clearRoutes();
        m_server->setFallback([drop](const TestHttpServer::Request&) { return drop; });
        AssetUpdateTask offline(m_host.get());
        QString reason;
        QVERIFY2(run(offline, &reason), qPrintable(reason));

        // Not an index other than the one the game names.
        FS::write(QStringLiteral("assets/indexes/test.json"), "{\"objects\": {}}");
        // The body just written has a different SHA-1 from the one the game announces, so it
        // cannot stand in for the download, and with the server gone the task must fail.
        AssetUpdateTask changed(m_host.get());
        QVERIFY(!run(changed, &reason));
        QVERIFY2(reason.startsWith(QStringLiteral("Failed to download the assets index")), qPrintable(reason));
    }

    void presenceIsJudgedBySize()
    {
        const QByteArray index = makeIndex({{QStringLiteral("same.txt"), "12345"}, {QStringLiteral("short.txt"), "123456789"}});
        setIndex(QStringLiteral("test"), index, sha1(index));
        // "abcde" has the 5 bytes the index states, so it stays although its content is wrong.
        // "1234" has 4 bytes instead of 9 and is fetched again, which makes the single request
        // counted below.
        FS::write(objectPath("12345"), "abcde");
        FS::write(objectPath("123456789"), "1234");
        AssetUpdateTask task(m_host.get());
        QVERIFY(run(task));
        QCOMPARE(FS::read(objectPath("12345")), QByteArray("abcde"));
        QCOMPARE(FS::read(objectPath("123456789")), QByteArray("123456789"));
        QCOMPARE(objectRequests(), 1);
    }

    void realIndexWithItsChecksum()
    {
        const QByteArray index = FS::read(TestUtil::dataPath(QStringLiteral("profile/assetindex-1.12.json")));
        // The checksum is a literal rather than computed from the file, so the stored index must
        // stay byte for byte as it is; even changed line endings would fail this test.
        setIndex(QStringLiteral("1.12"), index, QStringLiteral("a21e1ded1a24ea1548dd8db0cf30b6acb02655a9"));
        // Every object present with its size: nothing to fetch.
        const QJsonObject objects = QJsonDocument::fromJson(index).object().value(QStringLiteral("objects")).toObject();
        for (const QJsonValue& value : objects) {
            const QString hash = value[QStringLiteral("hash")].toString();
            QFile file(QStringLiteral("assets/objects/%1/%2").arg(hash.left(2), hash));
            QVERIFY(FS::ensureFilePathExists(file.fileName()));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Resizing gives the file its stated length without real content, which is enough
            // because presence goes by size.
            QVERIFY(file.resize(value[QStringLiteral("size")].toInteger()));
        }
        AssetUpdateTask task(m_host.get());
        QString reason;
        QVERIFY2(run(task, &reason), qPrintable(reason));
        QCOMPARE(objectRequests(), 0);
    }

    void failures_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("prefix");
        // The kinds fail at successive stages: the index does not match its checksum, it matches
        // but cannot be read, or an object does not match its hash. Only the start of the message
        // is compared, since details follow the line break.
        QTest::newRow("index checksum") << 0 << QStringLiteral("Failed to download the assets index:\n");
        QTest::newRow("index unreadable") << 1 << QStringLiteral("Failed to read the assets index!");
        QTest::newRow("object checksum") << 2 << QStringLiteral("Failed to download assets:\n");
    }

    void failures()
    {
        QFETCH(int, kind);
        QFETCH(QString, prefix);
        QByteArray index = makeIndex({{QStringLiteral("a.txt"), "alpha"}});
        QString announced = sha1(index);
        if (kind == 0)
            announced = sha1("another index");
        if (kind == 1) {
            // Valid JSON, but an array where an object is expected. The checksum is recomputed so
            // that the download passes and the failure comes from reading the index.
            index = "[1, 2]";
            announced = sha1(index);
        }
        // Must follow makeIndex(), which stored the right bytes under this hash; insert() replaces
        // them while the index keeps naming the original.
        if (kind == 2)
            m_objects.insert(sha1("alpha"), "tampered");
        setIndex(QStringLiteral("test"), index, announced);
        AssetUpdateTask task(m_host.get());
        QString reason;
        MessageCapture capture;
        QVERIFY(!run(task, &reason));
        QVERIFY2(reason.startsWith(prefix), qPrintable(reason));
        if (kind == 1) {
            // The cache forgets the index, so the next run of the program fetches it whole.
            m_services->metacache()->SaveNow();
            m_services->restart();
            QVERIFY(m_services->metacache()->resolveEntry(QStringLiteral("asset_indexes"), QStringLiteral("test.json"))->isStale());
        }
        // Holds for all three kinds: after the first two no object is kept or fetched, and after
        // the third the mismatched bytes must not stay under the object's name.
        QVERIFY(!QFileInfo::exists(objectPath("alpha")));
    }

    void emptyIndex()
    {
        // An index without "objects" lists nothing to fetch. The task succeeds, and its status
        // still shows the index stage because the object stage never set its own.
        setIndex(QStringLiteral("test"), "{}", QString());
        AssetUpdateTask task(m_host.get());
        QVERIFY(run(task));
        QCOMPARE(task.getStatus(), QStringLiteral("Updating assets index..."));
    }

    void overrideWithoutSlash()
    {
        // The address is used as a plain prefix with no slash added: for a hash ab12... the
        // request goes to /objects/baseab/ab12...
        m_services->set(QStringLiteral("ResourceURLOverride"), m_server->url(QStringLiteral("/objects/base")).toString());
        const QByteArray index = makeIndex({{QStringLiteral("a.txt"), "alpha"}});
        setIndex(QStringLiteral("test"), index, sha1(index));
        AssetUpdateTask task(m_host.get());
        MessageCapture capture;
        // The path requested is what matters here, so the outcome of the run is not checked.
        run(task);
        const QString hash = sha1("alpha");
        QVERIFY(m_server->hits(QStringLiteral("/objects/base") + hash.left(2) + QLatin1Char('/') + hash) > 0);
    }

    void hashesNameNothingElse()
    {
        // Neither hash can be a SHA-1: one holds path parts that climb out of the object folder,
        // the other is a single character. The first states size 4, the length of the "evil"
        // served below, so the size would not give it away.
        QJsonObject objects{
            {QStringLiteral("evil"),
             QJsonObject{{QStringLiteral("hash"), QStringLiteral("../../../outside")}, {QStringLiteral("size"), 4}}},
            {QStringLiteral("short"), QJsonObject{{QStringLiteral("hash"), QStringLiteral("a")}, {QStringLiteral("size"), 1}}}};
        const QByteArray index = QJsonDocument(QJsonObject{{QStringLiteral("objects"), objects}}).toJson();
        setIndex(QStringLiteral("test"), index, sha1(index));
        // Answers other paths as well, so a request built from a bad hash would get a file instead
        // of a 404 that hides the attempt.
        m_server->routePrefix(QStringLiteral("/"), [](const TestHttpServer::Request&) { return TestHttpServer::Response::ok("evil"); });
        AssetUpdateTask task(m_host.get());
        MessageCapture capture;
        // Bad entries do not fail the task; they are passed over without a request.
        QVERIFY(run(task));
        QCOMPARE(objectRequests(), 0);
        QVERIFY(!QFileInfo::exists(QStringLiteral("outside")));
        QVERIFY(!QFileInfo::exists(QStringLiteral("assets/outside")));
    }

    void indexIdNamesOneFile()
    {
        // Written by hand instead of through setIndex(), because this game has only the plain
        // "assets" id and no assetIndex object.
        m_host->recreateProfile();
        PackProfile* list = m_host->packProfile();
        QJsonObject game{{QStringLiteral("formatVersion"), 1},
                         {QStringLiteral("uid"), QStringLiteral("net.minecraft")},
                         {QStringLiteral("assets"), QStringLiteral("../../escape")}};
        FS::write(list->patchFilePath(QStringLiteral("net.minecraft")), QJsonDocument(game).toJson());
        FS::write(QDir(root()).filePath(QStringLiteral("zvt-pack.json")),
                  R"({"formatVersion": 1, "components": [{"uid": "net.minecraft"}]})");
        MessageCapture capture;
        QVERIFY(m_host->reload(Net::Mode::Offline).success);
        AssetUpdateTask task(m_host.get());
        QString reason;
        QVERIFY(!run(task, &reason));
        QCOMPARE(reason, QStringLiteral("The asset index id \"../../escape\" is not valid."));
        // The id is refused before the network is used, so not even the index is asked for.
        QCOMPARE(m_server->requests().size(), 0);
    }

    void abortBeforeStart()
    {
        setIndex(QStringLiteral("test"), "{}", QString());
        AssetUpdateTask task(m_host.get());
        // Must exist before abort() so that the warning is there to count.
        MessageCapture capture;
        QVERIFY(task.abort());
        QCOMPARE(capture.count(QtWarningMsg, QStringLiteral("Prematurely aborted AssetUpdateTask")), 1);
        // Attached after abort(), so it counts only what start() emits: an already aborted task
        // reports that once and does no work.
        QSignalSpy aborted(&task, &Task::aborted);
        task.start();
        QCOMPARE(aborted.size(), 1);
        QCOMPARE(m_server->requests().size(), 0);
    }

    void abortWhileDownloading()
    {
        const QByteArray index = makeIndex({{QStringLiteral("a.txt"), "alpha"}});
        setIndex(QStringLiteral("test"), index, sha1(index));
        // Holds each object reply back for five seconds, which leaves time to abort while the
        // download is under way. The index is still served at once.
        m_server->routePrefix(QStringLiteral("/objects/"), [](const TestHttpServer::Request&) {
            TestHttpServer::Response response = TestHttpServer::Response::ok("alpha");
            response.delayMs = 5000;
            return response;
        });
        AssetUpdateTask task(m_host.get());
        QSignalSpy aborted(&task, &Task::aborted);
        task.start();
        // This status shows that the index is done and the object stage has begun; aborting sooner
        // would test a different stage.
        QTRY_VERIFY(task.getStatus().startsWith(QStringLiteral("Getting the asset files")));
        QVERIFY(task.abort());
        QTRY_COMPARE(aborted.size(), 1);
    }

    // A cancel that meets the index just after its rename keeps the new index, and still ends the task
    // as aborted without asking for a single object.
    void abortAfterTheIndexIsInPlace()
    {
        const QByteArray index = makeIndex({{QStringLiteral("a.txt"), "alpha"}, {QStringLiteral("b.txt"), "bravo"}});
        setIndex(QStringLiteral("test"), index, sha1(index));
        // Created before the task starts, so that the rename of the index cannot go by unnoticed.
        CommitProbe probe(Net::PartFile::Step::Renamed);

        AssetUpdateTask task(m_host.get());
        QSignalSpy succeeded(&task, &Task::succeeded);
        QSignalSpy aborted(&task, &Task::aborted);
        QSignalSpy failed(&task, &Task::failed);
        task.start();
        // tryAcquire() does not block, and qWaitFor() keeps events running between tries. A
        // blocking acquire would stall the event loop the task needs to get to the rename.
        QVERIFY(QTest::qWaitFor([&] { return probe.reached.tryAcquire(); }, 10000));
        QVERIFY(task.abort());
        QCOMPARE(aborted.size(), 1);
        QTest::qWait(300);  // whatever was still on its way arrives, and must start nothing
        QCOMPARE(succeeded.size(), 0);
        QCOMPARE(failed.size(), 0);
        // Checked a second time after the wait: late results must not report the abort again.
        QCOMPARE(aborted.size(), 1);
        QCOMPARE(objectRequests(), 0);
        QCOMPARE(FS::read(QStringLiteral("assets/indexes/test.json")), index);
    }

    // What arrived goes to disk on the pool once the downloads end: the task waits for that with its
    // events still running, and an abort meanwhile ends it as aborted with the files kept.
    void endsOnceTheFilesAreOnDisk_data()
    {
        QTest::addColumn<bool>("abortMeanwhile");
        QTest::newRow("completes") << false;
        QTest::newRow("aborted meanwhile") << true;
    }

    void endsOnceTheFilesAreOnDisk()
    {
        QFETCH(bool, abortMeanwhile);
        const QByteArray index = makeIndex({{QStringLiteral("a.txt"), "alpha"}});
        setIndex(QStringLiteral("test"), index, sha1(index));

        // The pool's only thread is held, so the sync cannot start before the test lets it.
        QThreadPool* pool = QThreadPool::globalInstance();
        // The global pool is shared by the whole process, so its size is remembered and restored.
        const int threads = pool->maxThreadCount();
        pool->setMaxThreadCount(1);
        QSemaphore hold;
        pool->start([&hold] { hold.acquire(); });
        // Also runs when a failed check returns early. The release must come before waitForDone(),
        // which would otherwise wait forever on the held thread. The wait in turn ensures the job
        // is finished with hold before hold is destroyed. On the normal path this is a second
        // release, which only leaves a spare permit.
        const auto restore = qScopeGuard([&] {
            hold.release();
            pool->waitForDone();
            pool->setMaxThreadCount(threads);
        });

        AssetUpdateTask task(m_host.get());
        QSignalSpy succeeded(&task, &Task::succeeded);
        QSignalSpy aborted(&task, &Task::aborted);
        task.start();
        // The object is visible under its final name while the sync is still queued, so its
        // existence alone does not mean the task is done.
        QTRY_VERIFY(QFileInfo::exists(objectPath("alpha")));
        // Gives a task that ends too early time to show it; without the pause the next check could
        // pass by luck.
        QTest::qWait(200);
        QVERIFY(!task.isFinished());
        if (abortMeanwhile)
            QVERIFY(task.abort());
        // Lets the held job end, and the pool's one thread can then take up the sync. The aborted
        // case needs this as well before its end is awaited.
        hold.release();
        QTRY_VERIFY(task.isFinished());
        // Exactly one of the two signals fires in each row, and the file is kept in both.
        QCOMPARE(succeeded.size(), abortMeanwhile ? 0 : 1);
        QCOMPARE(aborted.size(), abortMeanwhile ? 1 : 0);
        QCOMPARE(FS::read(objectPath("alpha")), QByteArray("alpha"));
    }
};

// Gives the tests a QCoreApplication and its event loop without needing a display.
QTEST_GUILESS_MAIN(AssetUpdateTaskTest)
#include "tst_AssetUpdateTask.moc"
