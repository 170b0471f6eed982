/*
 * Runs metadata loads against a local HTTP server and checks what is fetched, what is reused, and
 * when an entity counts as loaded. The metadata forms a tree: the index carries the SHA-256 of a
 * version list, and the list that of a version file. A load walks it from the top down, while
 * publish() builds it from the bottom up. Before each test the folder, services and server are
 * created anew; restarting the services in a test acts as a new run that keeps the files but not
 * what was confirmed. Most results are read from the server's request counts, the entity's status
 * and the files on disk.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "BaseEntityLoadTask.h"
#include "FileSystem.h"
#include "Index.h"
#include "MetaTestServices.h"
#include "TestHttpServer.h"
#include "TestUtil.h"

namespace {

using Response = TestHttpServer::Response;

// The builders below and the routes repeat these two values as literal text, so a change here has
// to be made there too.
const QString kUid = QStringLiteral("net.minecraft");
const QString kVersion = QStringLiteral("1.21.4");

// Gives lower-case hex, the form written into the parent documents and compared with getSha256().
QString sha256(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

// The main class is the part that varies. Another value gives different bytes and so another
// checksum, which is how the tests make an updated or a changed file.
QByteArray versionFile(const QByteArray& mainClass = "net.minecraft.client.main.Main")
{
    return QByteArray(
               "{\"formatVersion\": 1, \"uid\": \"net.minecraft\", \"version\": \"1.21.4\", \"name\": \"Minecraft\", "
               "\"releaseTime\": \"2024-12-03T10:12:57+00:00\", \"type\": \"release\", \"mainClass\": \"") +
           mainClass + "\"}";
}

// The optional extra version is listed without a checksum, so only the first one can be checked
// against its list.
QByteArray listFile(const QString& versionSha, const QString& extraVersion = QString())
{
    QByteArray text =
        "{\"formatVersion\": 1, \"uid\": \"net.minecraft\", \"name\": \"Minecraft\", \"versions\": ["
        "{\"version\": \"1.21.4\", \"releaseTime\": \"2024-12-03T10:12:57+00:00\", \"type\": \"release\", "
        "\"recommended\": true, \"sha256\": \"" +
        versionSha.toLatin1() + "\"}";
    if (!extraVersion.isEmpty())
        text += ", {\"version\": \"" + extraVersion.toUtf8() + "\", \"releaseTime\": \"2020-01-01T00:00:00Z\", \"type\": \"old\"}";
    return text + "]}";
}

QByteArray indexFile(const QString& listSha)
{
    return "{\"formatVersion\": 1, \"packages\": [{\"uid\": \"net.minecraft\", \"name\": \"Minecraft\", \"sha256\": \"" +
           listSha.toLatin1() + "\"}]}";
}

// Runs a task to its end; true when it succeeded.
bool run(const Task::Ptr& task, QString* reason = nullptr)
{
    // The spy is attached before the start because a task may finish inside start(). The check for
    // an empty spy then avoids waiting for a signal that has already passed. After 15 seconds
    // without an end the result is false and the reason is left untouched.
    QSignalSpy finished(task.get(), &Task::finished);
    task->start();
    if (finished.isEmpty() && !finished.wait(15000))
        return false;
    if (reason)
        *reason = task->failReason();
    return task->wasSuccessful();
}

QByteArray readFile(const QString& path)
{
    return TestUtil::readFile(path, "<missing>");
}

}  // namespace

class MetaLoadingTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MetaTestServices> m_services;
    std::unique_ptr<TestHttpServer> m_server;
    // The bytes being served at present, kept so that tests can compare them with the files on
    // disk and derive checksums from them.
    QByteArray m_version;
    QByteArray m_list;
    QByteArray m_index;

    // Asked for on each use because a restart of the services replaces the index; a pointer kept
    // from before would no longer be valid.
    Meta::Index* index() { return m_services->metadataIndex(); }
    QString metaPath(const QString& relative) const { return QDir(m_services->metaFolder()).filePath(relative); }
    // Counts from the start of the test. A restart of the services leaves the server running, so
    // requests from before and after it add up.
    int hits(const QString& relative) const { return m_server->hits(QStringLiteral("/v1/") + relative); }

    // Publishes a tree whose parents list the SHA-256 of their children.
    void publish(const QByteArray& version, const QByteArray& listOverride = QByteArray())
    {
        m_version = version;
        // The order matters: the list contains the hash of the version file, and the index that of
        // the list. An override lets a test publish a list that disagrees with the version file
        // while the index still matches the list.
        m_list = listOverride.isEmpty() ? listFile(sha256(m_version)) : listOverride;
        m_index = indexFile(sha256(m_list));
        m_server->route(QStringLiteral("/v1/net.minecraft/1.21.4.json"), Response::ok(m_version, "application/json"));
        m_server->route(QStringLiteral("/v1/net.minecraft/index.json"), Response::ok(m_list, "application/json"));
        // Only the index is served with an ETag, since it has no parent to announce its checksum.
        // etag() reads m_index, so that must be set by now.
        m_server->routeResource(QStringLiteral("/v1/index.json"), m_index, etag());
    }

    // Quoted as HTTP requires and taken from the content, so publishing a different index also
    // changes the tag.
    QByteArray etag() const { return '"' + sha256(m_index).left(12).toLatin1() + '"'; }

    bool loadVersionOnline(QString* reason = nullptr) { return run(index()->loadVersion(kUid, kVersion, Net::Mode::Online), reason); }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_services = std::make_unique<MetaTestServices>(m_dir->path());
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->listen());
        // The port is known only once the server listens, and the address has to be in place
        // before the first load.
        m_services->set(QStringLiteral("MetaURLOverride"), m_server->url(QStringLiteral("/v1/")).toString());
        publish(versionFile());
    }

    // The services go first because they use both the server and the folder; the folder is removed
    // last.
    void cleanup()
    {
        m_services.reset();
        m_server.reset();
        m_dir.reset();
    }

    void onlineLoadFetchesTheTreeParentFirst()
    {
        QString reason;
        QVERIFY2(loadVersionOnline(&reason), qPrintable(reason));
        QCOMPARE(hits(QStringLiteral("index.json")), 1);
        QCOMPARE(hits(QStringLiteral("net.minecraft/index.json")), 1);
        QCOMPARE(hits(QStringLiteral("net.minecraft/1.21.4.json")), 1);
        const Meta::Version::Ptr version = index()->get(kUid, kVersion);
        QVERIFY(version->isLoaded());
        QVERIFY(version->isFullyLoaded());
        QCOMPARE(version->data()->mainClass, QStringLiteral("net.minecraft.client.main.Main"));
        QVERIFY(version->isRecommended());
        // The stored file has to be byte for byte what was served, or its checksum would not match
        // on the next run.
        QCOMPARE(readFile(metaPath(QStringLiteral("net.minecraft/1.21.4.json"))), m_version);
        QCOMPARE(readFile(metaPath(QStringLiteral("index.json"))), m_index);

        // The index has been confirmed by the server during this run, so it is not asked again.
        QVERIFY(loadVersionOnline());
        QCOMPARE(hits(QStringLiteral("index.json")), 1);
        QCOMPARE(hits(QStringLiteral("net.minecraft/1.21.4.json")), 1);
    }

    void loadedStateComesBeforeSuccess()
    {
        // Loading both parents first leaves the version file as the only thing for the task below
        // to fetch.
        QVERIFY(run(index()->loadTask(Net::Mode::Online)));
        QVERIFY(run(index()->get(kUid)->loadTask(Net::Mode::Online)));
        const Meta::Version::Ptr version = index()->get(kUid, kVersion);
        auto task = version->loadTask(Net::Mode::Online);
        bool loadedAtSuccess = false;
        // Records the state at the moment the signal arrives. Looking after run() returns would
        // miss a version that becomes loaded only after reporting success.
        connect(task.get(), &Task::succeeded, this, [&] { loadedAtSuccess = version->isLoaded(); });
        QVERIFY(run(task));
        QCOMPARE(hits(QStringLiteral("net.minecraft/1.21.4.json")), 1);
        QVERIFY(loadedAtSuccess);
    }

    void currentLocalCopiesAreReusedAfterARestart()
    {
        QVERIFY(loadVersionOnline());
        m_services->restart();
        QVERIFY(loadVersionOnline());
        // The top index carries no checksum and is asked again once per run; its children match.
        QCOMPARE(hits(QStringLiteral("index.json")), 2);
        QCOMPARE(hits(QStringLiteral("net.minecraft/index.json")), 1);
        QCOMPARE(hits(QStringLiteral("net.minecraft/1.21.4.json")), 1);
        const Meta::Version::Ptr version = index()->get(kUid, kVersion);
        // The file on disk matched the checksum in its list, so it was used without a request and
        // the status is Local, not Remote.
        QCOMPARE(version->status(), Meta::BaseEntity::LoadStatus::Local);
        QVERIFY(version->isFullyLoaded());
    }

    void changedLocalCopiesAreReplaced()
    {
        QVERIFY(loadVersionOnline());
        m_services->restart();
        // Valid metadata with a different main class: it would parse, so only the checksum from
        // the list can show that it was changed. The restart comes first, so the version is not
        // yet in memory.
        FS::write(metaPath(QStringLiteral("net.minecraft/1.21.4.json")), versionFile("tampered.Main"));
        QVERIFY(loadVersionOnline());
        QCOMPARE(hits(QStringLiteral("net.minecraft/1.21.4.json")), 2);
        QCOMPARE(readFile(metaPath(QStringLiteral("net.minecraft/1.21.4.json"))), m_version);
        QCOMPARE(index()->get(kUid, kVersion)->data()->mainClass, QStringLiteral("net.minecraft.client.main.Main"));
        QVERIFY(index()->get(kUid, kVersion)->isLoaded());
    }

    void newChecksumFromTheParentReplacesTheChild()
    {
        QVERIFY(loadVersionOnline());
        // The server publishes a new version file; the index and list announce it.
        publish(versionFile("updated.Main"));
        m_services->restart();
        QVERIFY(loadVersionOnline());
        // The new version file changes the list's content, and that changes the checksum in the
        // index. So one changed leaf causes a second request at each level.
        QCOMPARE(hits(QStringLiteral("net.minecraft/index.json")), 2);
        QCOMPARE(hits(QStringLiteral("net.minecraft/1.21.4.json")), 2);
        QCOMPARE(index()->get(kUid, kVersion)->data()->mainClass, QStringLiteral("updated.Main"));
    }

    // A copy whose checksum matches but which does not parse is not a loaded version: it is
    // fetched again, and since the server has the same broken file, the load fails.
    void brokenFileWithMatchingChecksumIsNeverASuccess()
    {
        // Valid JSON, but without the uid, name and other members that versionFile() writes.
        // publish() derives the checksums from these very bytes, so the checksum test passes and
        // only the parse can fail.
        const QByteArray broken = "{\"formatVersion\": 1, \"version\": \"1.21.4\"}";
        publish(broken);
        FS::write(metaPath(QStringLiteral("net.minecraft/1.21.4.json")), broken);
        QString reason;
        QVERIFY(!loadVersionOnline(&reason));
        QVERIFY(!reason.isEmpty());
        QVERIFY(hits(QStringLiteral("net.minecraft/1.21.4.json")) >= 1);
        const Meta::Version::Ptr version = index()->get(kUid, kVersion);
        QCOMPARE(version->status(), Meta::BaseEntity::LoadStatus::NotLoaded);
        QVERIFY(!version->isLoaded());
        // Neither the copy written above nor the downloaded one may stay behind, or the next run
        // would find it with a matching checksum.
        QVERIFY(!QFileInfo::exists(metaPath(QStringLiteral("net.minecraft/1.21.4.json"))));
    }

    void downloadWithWrongChecksumFails()
    {
        // The list promises the checksum of other bytes while the index matches the list, so the
        // load gets as far as the version file and fails there.
        publish(versionFile(), listFile(sha256("something else")));
        QVERIFY(!loadVersionOnline());
        const Meta::Version::Ptr version = index()->get(kUid, kVersion);
        QCOMPARE(version->status(), Meta::BaseEntity::LoadStatus::NotLoaded);
        QVERIFY(!version->data());
        QVERIFY(!QFileInfo::exists(metaPath(QStringLiteral("net.minecraft/1.21.4.json"))));
        // The list itself was good.
        QVERIFY(index()->get(kUid)->isLoaded());
    }

    void brokenLocalIndexIsDownloadedAgain()
    {
        FS::write(metaPath(QStringLiteral("index.json")), "{not json");
        QVERIFY(run(index()->loadTask(Net::Mode::Online)));
        QCOMPARE(hits(QStringLiteral("index.json")), 1);
        // Deleted first, so the request was not conditional.
        QVERIFY(!m_server->requestsTo(QStringLiteral("/v1/index.json")).first().hasHeader("If-None-Match"));
        // One row for the single package in the published index, which shows that the new download
        // was parsed.
        QCOMPARE(index()->rowCount(), 1);
        QCOMPARE(readFile(metaPath(QStringLiteral("index.json"))), m_index);
    }

    void offlineAfterRestartCountsAsLoaded()
    {
        QVERIFY(loadVersionOnline());
        m_services->restart();
        const int before = int(m_server->requests().size());
        auto task = index()->loadVersion(kUid, kVersion, Net::Mode::Offline);
        QSignalSpy succeeded(task.get(), &Task::succeeded);
        // Started directly and not through run(), which would also wait. The count checked next is
        // then reached without returning to the event loop.
        task->start();
        // Ends during its start, from the local copy alone.
        QCOMPARE(succeeded.count(), 1);
        QCOMPARE(int(m_server->requests().size()), before);
        const Meta::Version::Ptr version = index()->get(kUid, kVersion);
        QCOMPARE(version->status(), Meta::BaseEntity::LoadStatus::Local);
        // The list was not read in this run, so there is no expected checksum; the copy was
        // accepted for offline use without one.
        QVERIFY(version->getSha256().isEmpty());
        QVERIFY(version->data());
        // Whether something is loaded depends on the mode asked about. The same copy is enough for
        // offline work but not for the online default below.
        QVERIFY(version->isLoadedFor(Net::Mode::Offline));
        // Online work does not take the offline acceptance.
        QVERIFY(!version->isLoaded());
        QVERIFY(!version->isFullyLoaded());

        // Back online, the version is checked against its list again.
        QVERIFY(loadVersionOnline());
        // The version object is the same one as before; the online load has filled in the checksum
        // from the list.
        QCOMPARE(version->getSha256(), sha256(m_version));
        QVERIFY(version->isLoaded());
    }

    // An offline launch early in the run must not spare a later online update its check.
    void onlineWorkAfterAnOfflineLoadAsksTheServer()
    {
        const Meta::VersionList::Ptr list = index()->get(kUid);
        list->waitToLoad();
        QCOMPARE(hits(QStringLiteral("net.minecraft/index.json")), 1);
        m_services->restart();

        const Meta::VersionList::Ptr restarted = index()->get(kUid);
        QVERIFY(run(restarted->loadTask(Net::Mode::Offline)));
        // Still the one request from before the restart, so the offline load asked for nothing.
        QCOMPARE(hits(QStringLiteral("index.json")), 1);
        QVERIFY(restarted->isLoadedFor(Net::Mode::Offline));
        QVERIFY(!restarted->isLoaded());

        // The index, asked again, confirms the local copy of the list by its checksum.
        restarted->waitToLoad();
        QCOMPARE(hits(QStringLiteral("index.json")), 2);
        QVERIFY(restarted->isLoaded());
    }

    void offlineWithoutCopyDownloads()
    {
        // Offline mode prefers a local copy but does not forbid the network. With no copy present
        // it fetches the version alone, and the index is not asked for.
        QVERIFY(run(index()->loadVersion(kUid, kVersion, Net::Mode::Offline)));
        QCOMPARE(hits(QStringLiteral("net.minecraft/1.21.4.json")), 1);
        QCOMPARE(hits(QStringLiteral("index.json")), 0);
    }

    void notModifiedKeepsTheLocalCopy()
    {
        QVERIFY(run(index()->loadTask(Net::Mode::Online)));
        m_services->restart();
        // Attached after the restart, because the index from before it is gone.
        QSignalSpy resets(index(), &QAbstractItemModel::modelReset);
        QVERIFY(run(index()->loadTask(Net::Mode::Online)));
        const auto requests = m_server->requestsTo(QStringLiteral("/v1/index.json"));
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.last().header("If-None-Match"), etag());
        // A not-modified answer confirms the local copy and counts as much as a fresh download, so
        // the status is Remote and a further load is free.
        QCOMPARE(index()->status(), Meta::BaseEntity::LoadStatus::Remote);
        QVERIFY(index()->isLoaded());
        QCOMPARE(resets.count(), 1);  // the local parse only
        QCOMPARE(readFile(metaPath(QStringLiteral("index.json"))), m_index);

        // Already confirmed: no further request.
        QVERIFY(run(index()->loadTask(Net::Mode::Online)));
        QCOMPARE(hits(QStringLiteral("index.json")), 2);
    }

    void forceAsksUnconditionally()
    {
        QVERIFY(run(index()->loadTask(Net::Mode::Online)));
        m_services->restart();
        // The second argument forces the load. A local copy and its ETag exist here as in the test
        // before, but the request must not offer the tag, so the server sends the whole file.
        QVERIFY(run(index()->loadTask(Net::Mode::Online, true)));
        const auto requests = m_server->requestsTo(QStringLiteral("/v1/index.json"));
        QCOMPARE(requests.size(), 2);
        QVERIFY(!requests.last().hasHeader("If-None-Match"));
        QCOMPARE(index()->status(), Meta::BaseEntity::LoadStatus::Remote);
    }

    void unsafeIdsAreRefusedBeforeAnyFileIsTouched_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("version");
        // With the metadata folder directly inside the temporary folder,
        // net.minecraft/../../outside.json ends at outside.json there, which is the first of the
        // two files watched below.
        QTest::newRow("climbing version") << kUid << "../../outside";
        QTest::newRow("slash in version") << kUid << "a/b";
        // A backslash separates folders on Windows, and it is refused on other platforms as well.
        QTest::newRow("backslash in version") << kUid << "..\\outside";
        QTest::newRow("climbing uid") << "../outside"
                                      << "1";
        QTest::newRow("empty version") << kUid << "";
    }

    void unsafeIdsAreRefusedBeforeAnyFileIsTouched()
    {
        QFETCH(QString, uid);
        QFETCH(QString, version);
        // Where the climbing names would lead: these files must survive untouched.
        const QString outsideVersion = m_dir->filePath(QStringLiteral("outside.json"));
        const QString outsideList = m_dir->filePath(QStringLiteral("outside/index.json"));
        FS::write(outsideVersion, "keep");
        FS::write(outsideList, "keep");
        const int before = int(m_server->requests().size());

        QString reason;
        QVERIFY(!run(index()->get(uid, version)->loadTask(Net::Mode::Online), &reason));
        QVERIFY(reason.contains(QStringLiteral("Refusing")));
        // Offline is tried too, since that mode reads a local copy without a checksum and could
        // otherwise pick up a file from outside.
        QVERIFY(!run(index()->get(uid, version)->loadTask(Net::Mode::Offline)));
        QCOMPARE(readFile(outsideVersion), QByteArray("keep"));
        QCOMPARE(readFile(outsideList), QByteArray("keep"));
        // The refusal comes before any request, also for the parent list, whose path is made from
        // the uid.
        QCOMPARE(int(m_server->requests().size()), before);
        QVERIFY(!index()->get(uid, version)->isLoaded());
    }

    void unsafeVersionsListedByTheServerAreNotFetched()
    {
        const QByteArray list = listFile(sha256(versionFile()), QStringLiteral("../../../outside"));
        // The index is built from this very list, so its checksum matches and the list is
        // accepted. One bad name in it must not keep the good version from loading.
        publish(versionFile(), list);
        QVERIFY(loadVersionOnline());
        // An entity is returned even though its load was refused, so the caller has to look at
        // isLoaded().
        const auto bad = index()->getLoadedVersion(kUid, QStringLiteral("../../../outside"));
        QVERIFY(!bad->isLoaded());
        for (const auto& request : m_server->requests())
            QVERIFY2(!request.path.contains(QStringLiteral("outside")), qPrintable(request.path));
    }

    void runningTaskIsHandedOut()
    {
        const Meta::Version::Ptr version = index()->get(kUid, kVersion);
        auto first = version->loadTask(Net::Mode::Online);
        // Not started: abort has nothing to stop.
        QVERIFY(!first->canAbort());
        QVERIFY(!first->abort());
        // The refused abort must not end the task, which is started further down.
        QVERIFY(!first->isFinished());

        m_server->route(QStringLiteral("/v1/net.minecraft/1.21.4.json"), [this](const TestHttpServer::Request&) {
            Response slow = Response::ok(m_version);
            // Holds back the last file of the tree so that the task is still running when the
            // second loadTask() call is made.
            slow.delayMs = 300;
            return slow;
        });
        QSignalSpy finished(first.get(), &Task::finished);
        first->start();
        QVERIFY(first->isRunning());
        // The running task is returned even though mode and force differ from the first call, so
        // one entity never has two loads writing the same file. After it has finished, a new task
        // is made.
        QCOMPARE(version->loadTask(Net::Mode::Offline, true), first);
        QVERIFY(finished.wait(15000));
        QVERIFY(version->loadTask(Net::Mode::Online) != first);
    }

    void abortEndsTheLoad()
    {
        m_server->route(QStringLiteral("/v1/index.json"), [](const TestHttpServer::Request&) {
            Response stall = Response::ok(QByteArray(1000, ' '));
            // Sends 10 of the 1000 announced bytes and then nothing more, so the load cannot end
            // by itself before the abort.
            stall.stallAfter = 10;
            return stall;
        });
        auto task = index()->loadTask(Net::Mode::Online);
        QSignalSpy aborted(task.get(), &Task::aborted);
        QSignalSpy finished(task.get(), &Task::finished);
        task->start();
        // Aborting becomes possible only once the download is under way, so this polls while the
        // event loop runs.
        QTRY_VERIFY(task->canAbort());
        QVERIFY(task->abort());
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(aborted.count(), 1);
        QCOMPARE(index()->status(), Meta::BaseEntity::LoadStatus::NotLoaded);
    }

    // The index goes (as with the services at exit) while the server is answering; whoever still
    // holds the task sees it end then, and the answer that follows reaches no freed entity.
    void entityGoneDuringItsDownload_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("index") << "/v1/index.json";
        QTest::newRow("version list") << "/v1/net.minecraft/index.json";
        QTest::newRow("version") << "/v1/net.minecraft/1.21.4.json";
    }
    void entityGoneDuringItsDownload()
    {
        QFETCH(QString, path);
        // Loads what lies above the tested entity, so that the request intercepted below is the
        // entity's own. For a version the list is loaded as well.
        QVERIFY(run(index()->loadTask(Net::Mode::Online)));
        if (path != QLatin1String("/v1/index.json"))
            QVERIFY(run(index()->get(kUid)->loadTask(Net::Mode::Online)));
        Task::Ptr task;
        if (path == QLatin1String("/v1/index.json"))
            task = index()->loadTask(Net::Mode::Online, true);
        else if (path == QLatin1String("/v1/net.minecraft/index.json"))
            task = index()->get(kUid)->loadTask(Net::Mode::Online, true);
        else
            task = index()->get(kUid, kVersion)->loadTask(Net::Mode::Online, true);

        const QByteArray body = path == QLatin1String("/v1/index.json") ? m_index : path.endsWith("1.21.4.json") ? m_version : m_list;
        // Only the first request restarts the services. The load at the end of the test may ask
        // for the same path again and must then get a plain answer.
        int answered = 0;
        QSignalSpy finished(task.get(), &Task::finished);
        m_server->route(path, [&](const TestHttpServer::Request&) {
            if (answered++ == 0)
                m_services->restart();
            return Response::ok(body, "application/json");
        });
        task->start();
        QTRY_COMPARE_WITH_TIMEOUT(answered, 1, 15000);
        // Checked without waiting: the task must have ended during the restart itself, before the
        // answer was sent.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(task->getState(), Task::State::AbortedByUser);
        // Long enough for the answer to arrive were the download still running.
        QTest::qWait(200);
        QCOMPARE(finished.count(), 1);
        // The new services start from a clean state and can load the whole tree, although the old
        // task is still being held.
        QVERIFY(run(index()->loadVersion(kUid, kVersion, Net::Mode::Online)));
    }

    void withoutRefreshOnlyTheVersionLoads()
    {
        QVERIFY(loadVersionOnline());
        m_services->restart();
        // With this setting off a load does not refresh the index and the list first. Their counts
        // therefore stay at 1, and the version file alone is asked for a second time.
        m_services->set(QStringLiteral("MetaRefreshOnLaunch"), false);
        // The version has no expected checksum now, so online it is confirmed with the server.
        const Meta::Version::Ptr version = index()->getLoadedVersion(kUid, kVersion);
        QVERIFY(version->isFullyLoaded());
        QCOMPARE(hits(QStringLiteral("index.json")), 1);
        QCOMPARE(hits(QStringLiteral("net.minecraft/index.json")), 1);
        QCOMPARE(hits(QStringLiteral("net.minecraft/1.21.4.json")), 2);

        // Offline, or once confirmed, the bare load ends during its start.
        auto task = index()->loadVersion(kUid, kVersion, Net::Mode::Online);
        QSignalSpy succeeded(task.get(), &Task::succeeded);
        task->start();
        QCOMPARE(succeeded.count(), 1);
    }

    void versionListWaitsForItsLoad()
    {
        const Meta::VersionList::Ptr list = index()->get(kUid);
        QVERIFY(!list->isLoaded());
        // Waiting on the list brings in its parent as well, hence the one request for the index
        // below.
        list->waitToLoad();
        QVERIFY(list->isLoaded());
        QCOMPARE(list->count(), 1);
        QCOMPARE(hits(QStringLiteral("index.json")), 1);
        // Already loaded, so this call returns without another request.
        list->waitToLoad();
        QCOMPARE(hits(QStringLiteral("net.minecraft/index.json")), 1);

        // A forced reload asks the server for both again.
        QVERIFY(run(list->getLoadTask(true)));
        QCOMPARE(hits(QStringLiteral("index.json")), 2);
        QCOMPARE(hits(QStringLiteral("net.minecraft/index.json")), 2);
    }

    void unreachableServerLeavesTheLocalCopyInUse()
    {
        QVERIFY(loadVersionOnline());
        m_services->restart();
        // The server takes connections and drops them without an answer.
        m_server->clearRoutes();
        Response drop;
        drop.dropConnection = true;
        m_server->setFallback([drop](const TestHttpServer::Request&) { return drop; });

        QString reason;
        QVERIFY2(loadVersionOnline(&reason), qPrintable(reason));
        // A lower bound, because a dropped connection may be tried more than once.
        QVERIFY(hits(QStringLiteral("index.json")) >= 2);
        const Meta::Version::Ptr version = index()->get(kUid, kVersion);
        QVERIFY(version->isFullyLoaded());
        // Nothing confirmed it: the next load asks the server again.
        QCOMPARE(index()->status(), Meta::BaseEntity::LoadStatus::Local);
        QCOMPARE(readFile(metaPath(QStringLiteral("net.minecraft/1.21.4.json"))), m_version);

        // A refresh the user asks for says that it failed.
        QVERIFY(!run(index()->loadTask(Net::Mode::Online, true), &reason));
        QVERIFY(!reason.isEmpty());
    }

    void serverErrorsFailTheLoad()
    {
        // There is no local copy in this test, so an ordinary load has nothing to fall back on and
        // must fail.
        m_server->route(QStringLiteral("/v1/index.json"), Response::withStatus(500));
        QString reason;
        QVERIFY(!run(index()->loadTask(Net::Mode::Online), &reason));
        QVERIFY(!reason.isEmpty());
        QCOMPARE(index()->status(), Meta::BaseEntity::LoadStatus::NotLoaded);
        // The body of an error answer must not be stored as if it were the index.
        QVERIFY(!QFileInfo::exists(metaPath(QStringLiteral("index.json"))));
    }

    // A metadata answer is held in memory to be parsed, so it is bounded: one past the bound fails the
    // load as too large, and the local copy stays as it was.
    void answersPastTheBoundFailTheLoad()
    {
        QVERIFY(run(index()->loadTask(Net::Mode::Online)));
        const QByteArray kept = readFile(metaPath(QStringLiteral("index.json")));
        QByteArray huge = indexFile(sha256(m_list));
        // Removes the closing brace so that a padding member of 17 MiB, 17825792 characters, can
        // be added before a new one. The result is still valid JSON, which leaves its size as the
        // only reason to fail.
        huge.chop(1);
        huge += ", \"padding\": \"" + QByteArray(17 * 1024 * 1024, 'x') + "\"}";
        m_server->route(QStringLiteral("/v1/index.json"), Response::ok(huge, "application/json"));
        m_services->restart();
        QString reason;
        // Forced, so that the failure is reported; an ordinary load could carry on with the local
        // copy and succeed.
        QVERIFY(!run(index()->loadTask(Net::Mode::Online, true), &reason));
        QVERIFY2(reason.contains(QStringLiteral("too large")), qPrintable(reason));
        QCOMPARE(readFile(metaPath(QStringLiteral("index.json"))), kept);
    }
};

QTEST_GUILESS_MAIN(MetaLoadingTest)
#include "tst_MetaLoading.moc"
