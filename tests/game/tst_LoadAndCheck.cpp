/*
 * Exercises the check that loads a game's component list and the launch step that, for an offline
 * launch, makes sure the game's files are on disk. Each test gets a fresh temporary folder, a
 * local HTTP server that stands in for the metadata and download hosts, and an instance folder
 * whose list is written before the instance is opened. Tasks run to their end, or are aborted part
 * way, and are judged by their result, their log lines, the files on disk and the requests the
 * server recorded. Those requests add up until they are cleared, so a test clears them before the
 * run it wants to measure. Relative paths such as libraries/... work because the temporary folder
 * is the working folder during a test.
 */
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "FileSystem.h"
#include "GameInstanceFactory.h"
#include "GameInstanceFolder.h"
#include "GameTestServices.h"
#include "HttpMetaCache.h"
#include "LaunchTask.h"
#include "MessageCapture.h"
#include "RunTask.h"
#include "ScopedCurrentFolder.h"
#include "TestHttpServer.h"
#include "TestMetadataRepo.h"
#include "profile/ComponentUpdateTask.h"
#include "profile/PackProfile.h"
#include "steps/EnsureOfflineLibraries.h"
#include "steps/MinecraftLoadAndCheck.h"

namespace {

using R = std::array<const char*, 3>;

// The checksum and size are computed from the very bytes that get served, so a download passes
// verification unless a test changes the file or the route afterwards.
QJsonObject artifact(const QString& url, const QByteArray& content)
{
    return QJsonObject{
        {QStringLiteral("url"), url}, {QStringLiteral("sha1"), TestUtil::sha1Hex(content)}, {QStringLiteral("size"), int(content.size())}};
}

// Flattens the log into one string per row, in order, so that a test can look for a whole line
// with contains().
QStringList rows(LogModel& model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result.append(model.data(model.index(row)).toString());
    return result;
}

// Tests look for this as a complete log line, both to prove that a download was begun and, when it
// is absent, that none was needed. It has to match the step's wording exactly.
const QString kMissingLine = QStringLiteral("Some required files are missing, attempting to download them...");

// Whether a line of the log refuses the file for its checksum.
bool refusesForChecksum(const QStringList& log, const QString& file)
{
    // The log names the absolute path while the tests pass paths relative to the working folder,
    // so this has to run while the temporary folder is still current.
    const QString line = QStringLiteral("The library %1 does not match its SHA-1 checksum and is not used as it is.")
                             .arg(QFileInfo(file).absoluteFilePath());
    return log.contains(line);
}

}  // namespace

// The members depend on one another: the metadata repo is built on the server, and the services
// and the current folder lie in the temporary directory. init() builds them in that order and
// cleanup() releases them explicitly, instead of leaving it to the order of declaration.
class LoadAndCheckTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<GameTestServices> m_services;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TestMetadataRepo> m_repo;
    std::unique_ptr<GameInstanceFolder> m_folder;
    std::optional<ScopedCurrentFolder> m_currentFolder;

    // Needs a listening server, since the address is taken from it; init() calls listen() before
    // the first use.
    QString url(const QString& path) const { return m_server->url(path).toString(); }

    int metaRequests() const
    {
        int count = 0;
        // The comparison yields a bool that is added as 0 or 1, so this counts the metadata
        // requests since the last clearRequests().
        for (const auto& request : m_server->requests())
            count += request.path.startsWith(QStringLiteral("/meta/"));
        return count;
    }

    // Sorted so that failure messages read the same whatever order parallel downloads arrived in.
    // A path requested twice appears twice.
    QStringList requestedPaths() const
    {
        QStringList paths;
        for (const auto& request : m_server->requests())
            paths.append(request.path);
        paths.sort();
        return paths;
    }

    // Runs the check on its own, without a launch around it. The capture is created before the
    // task starts and lives until it has ended, so it covers messages from the whole run.
    bool runLoadAndCheck(MinecraftInstance& instance, Net::Mode mode, QString* reason)
    {
        MinecraftLoadAndCheck task(&instance, mode);
        MessageCapture capture;
        return TestUtil::runTask(task, reason);
    }

    // Runs the step alone in a launch of the instance; the launch's log lines come back.
    QStringList runInLaunch(MinecraftInstance& instance,
                            LaunchStep* (*make)(LaunchTask*, MinecraftInstance*),
                            bool* succeeded,
                            QString* reason = nullptr)
    {
        // The step needs its launch at construction, so callers pass a function that makes it
        // rather than a finished step. The log is read after the run has ended, so it holds the
        // lines of the whole launch, and the task is still alive at that point.
        LaunchTask::Ptr task = LaunchTask::create(&instance);
        task->appendStep(LaunchStep::Ptr(make(task.get(), &instance)));
        MessageCapture capture;
        *succeeded = TestUtil::runTask(*task, reason);
        return rows(*task->getLogModel());
    }

    // A game whose files are all served here: a main jar, a library, a native library for this
    // system, one for another system only, and an asset index with two objects.
    std::unique_ptr<MinecraftInstance> openGameWithFiles()
    {
        // Registers the content with the server and returns the JSON that describes it. Because it
        // is called inside the JSON literals below, building the game description also sets up the
        // routes.
        const auto serve = [this](const QString& path, const QByteArray& content) {
            m_server->route(path, TestHttpServer::Response::ok(content));
            return artifact(url(path), content);
        };
        QJsonObject assetObjects;
        // Asset objects are addressed by their hash: the folder is its first two characters and
        // the file name is the whole hash, both in the URL here and below assets/objects on disk.
        for (const QByteArray& content : {QByteArray("sound"), QByteArray("texture")}) {
            const QString hash = TestUtil::sha1Hex(content);
            serve(QStringLiteral("/res/%1/%2").arg(hash.left(2), hash), content);
            assetObjects.insert(QString::fromLatin1(content) + QStringLiteral(".bin"),
                                QJsonObject{{QStringLiteral("hash"), hash}, {QStringLiteral("size"), int(content.size())}});
        }
        const QByteArray indexBody = QJsonDocument(QJsonObject{{QStringLiteral("objects"), assetObjects}}).toJson();
        QJsonObject index = serve(QStringLiteral("/indexes/test.json"), indexBody);
        // The id decides the local file name, assets/indexes/test.json, which a row of
        // offlineCheck_data() relies on.
        index.insert(QStringLiteral("id"), QStringLiteral("test"));
        // Sum of the two objects: "sound" has 5 bytes and "texture" has 7, which makes 12. Change
        // it along with the contents above.
        index.insert(QStringLiteral("totalSize"), 12);

        const QJsonObject game{
            {QStringLiteral("formatVersion"), 1},
            {QStringLiteral("uid"), QStringLiteral("net.minecraft")},
            {QStringLiteral("version"), QStringLiteral("1.21")},
            {QStringLiteral("name"), QStringLiteral("Minecraft")},
            {QStringLiteral("mainClass"), QStringLiteral("net.minecraft.client.main.Main")},
            {QStringLiteral("mainJar"),
             QJsonObject{
                 {QStringLiteral("name"), QStringLiteral("com.mojang:minecraft:1.21:client")},
                 {QStringLiteral("downloads"), QJsonObject{{QStringLiteral("artifact"), serve(QStringLiteral("/client.jar"), "client")}}}}},
            {QStringLiteral("libraries"),
             QJsonArray{
                 QJsonObject{{QStringLiteral("name"), QStringLiteral("org.example:lib:1.0")},
                             {QStringLiteral("downloads"),
                              QJsonObject{{QStringLiteral("artifact"), serve(QStringLiteral("/lib.jar"), "library")}}}},
                 QJsonObject{
                     {QStringLiteral("name"), QStringLiteral("org.example:glue:1.0")},
                     {QStringLiteral("natives"), QJsonObject{{QStringLiteral("linux"), QStringLiteral("natives-linux")}}},
                     {QStringLiteral("downloads"),
                      QJsonObject{{QStringLiteral("classifiers"),
                                   QJsonObject{{QStringLiteral("natives-linux"), serve(QStringLiteral("/glue-natives.jar"), "native")}}}}}},
                 QJsonObject{
                     {QStringLiteral("name"), QStringLiteral("org.example:mac-only:1.0")},
                     {QStringLiteral("rules"),
                      QJsonArray{QJsonObject{{QStringLiteral("action"), QStringLiteral("allow")},
                                             {QStringLiteral("os"), QJsonObject{{QStringLiteral("name"), QStringLiteral("osx")}}}}}},
                     {QStringLiteral("downloads"),
                      QJsonObject{{QStringLiteral("artifact"), serve(QStringLiteral("/mac-only.jar"), "mac")}}}},
             }},
            {QStringLiteral("assetIndex"), index},
        };
        // The whole game comes from a patch in the instance, which carries version 1.21 itself;
        // the list entry below therefore names no version. Both files must be written before
        // open().
        m_folder->writePatch(QStringLiteral("net.minecraft"), QJsonDocument(game).toJson());
        m_folder->writeComponents(R"([{"uid": "net.minecraft", "important": true}])");
        auto instance = m_folder->open(m_services->settings());
        // Natives are chosen for the Java the last Java check found: a 64-bit one on x86.
        const SettingsObjectPtr s = instance->settings();
        s->set(QStringLiteral("OverrideJavaLocation"), true);
        s->set(QStringLiteral("JavaArchitecture"), QStringLiteral("64"));
        s->set(QStringLiteral("JavaRealArchitecture"), QStringLiteral("amd64"));
        // Must follow the three settings above, as the context is worked out from them and the
        // choice of native libraries depends on it.
        instance->updateRuntimeContext();
        MessageCapture capture;
        // A null result tells the caller that the list did not load. The tests check for it with
        // QVERIFY, which can return from a test method but not from this helper.
        if (!GameInstanceFolder::load(*instance))
            return nullptr;
        return instance;
    }

    // Static so that it can be passed as a plain function pointer to runInLaunch(). The new step
    // belongs to the LaunchStep::Ptr that each caller wraps it in at once.
    static LaunchStep* makeOfflineCheck(LaunchTask* task, MinecraftInstance* instance)
    {
        return new EnsureOfflineLibraries(task, instance);
    }

    // The game's files all in place, downloaded once, then the cache's records gone, as after an
    // import or a data migration, which copy the libraries without the cache index.
    std::unique_ptr<MinecraftInstance> openGameWithFilesWithoutRecords()
    {
        // The files get here by a real offline check, so their names and contents are just what
        // the step itself expects later.
        auto instance = openGameWithFiles();
        if (!instance)
            return nullptr;
        bool succeeded = false;
        runInLaunch(*instance, makeOfflineCheck, &succeeded);
        // The cache object is dropped before its index file is deleted, so no live object still
        // holds the records. restart() then provides a cache that begins without them.
        m_services->cache.reset();
        if (!succeeded || !QFile::remove(m_services->path(QStringLiteral("metacache"))))
            return nullptr;
        m_services->restart();
        // Forgets the downloads of the preparation, so that the tests using this can demand a
        // request count of exactly zero.
        m_server->clearRequests();
        return instance;
    }

private Q_SLOTS:
    // Runs before each test and each data row. The folder must be entered before anything resolves
    // a relative path, and the server must listen before its address is put into the settings.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // The shared library and asset folders lie below the working folder, as in the program.
        m_currentFolder.emplace(m_dir->path());
        QVERIFY(m_currentFolder->entered());
        m_services = std::make_unique<GameTestServices>(m_dir->path());
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->listen());
        m_repo = std::make_unique<TestMetadataRepo>(*m_server);
        m_services->set(QStringLiteral("MetaURLOverride"), m_repo->baseUrl());
        m_services->set(QStringLiteral("ResourceURLOverride"), url(QStringLiteral("/res/")));
        m_folder = std::make_unique<GameInstanceFolder>(QDir(m_dir->path()).filePath(QStringLiteral("instances/inst")));

        QJsonObject game{{QStringLiteral("name"), QStringLiteral("Minecraft")}};
        // The game requires org.lwjgl3 3.3.3, which the tests' lists leave out. Finding that
        // component afterwards proves that the dependencies were really resolved.
        game.insert(QStringLiteral("requires"), TestMetadataRepo::requirements({R{"org.lwjgl3", "", "3.3.3"}}));
        m_repo->addVersion(QStringLiteral("net.minecraft"), QStringLiteral("1.21"), game);
        m_repo->addVersion(QStringLiteral("org.lwjgl3"), QStringLiteral("3.3.3"), {{QStringLiteral("volatile"), true}});
        // Comes after both addVersion() calls, so that what is published covers the two versions.
        m_repo->publish();
    }

    void cleanup()
    {
        // Objects released with deleteLater() are destroyed here, while the services and the
        // server they may still refer to exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Users go before what they use: the repo before its server, and the working folder is
        // left before the temporary directory is deleted, which some systems refuse for a current
        // folder.
        m_folder.reset();
        m_repo.reset();
        m_server.reset();
        m_services.reset();
        m_currentFolder.reset();
        m_dir.reset();
    }

    // For a failing row, an empty reasonStart has a second meaning: the list itself could not be
    // read, and the test then also demands that no update task exists.
    void loadAndCheck_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QString>("reasonStart");

        QTest::newRow("resolved from the metadata") << QByteArray(R"({"formatVersion": 1, "components": [
                {"uid": "net.minecraft", "version": "1.21", "important": true}]})")
                                                    << true << QString();
        // Nothing to resolve counts as success, not as an error.
        QTest::newRow("empty list") << QByteArray(R"({"formatVersion": 1, "components": []})") << true << QString();
        QTest::newRow("version the server lacks")
            << QByteArray(R"({"formatVersion": 1, "components": [{"uid": "net.minecraft", "version": "9.9", "important": true}]})") << false
            << QStringLiteral("Component metadata update task failed while downloading from remote server:");
        QTest::newRow("unreadable list file") << QByteArray("{ broken") << false << QString();
    }
    void loadAndCheck()
    {
        QFETCH(QByteArray, list);
        QFETCH(bool, succeeds);
        QFETCH(QString, reasonStart);

        // Written raw instead of through writeComponents(), because one row needs content that is
        // not valid JSON.
        FS::write(m_folder->path(QStringLiteral("zvt-pack.json")), list);
        auto instance = m_folder->open(m_services->settings());
        // The instance tasks get the same check from the instance kinds.
        Task::Ptr task = GameInstanceFactory().createLoadAndCheckTask(*instance);
        // The factory returns a general Task, so the cast yields null if it ever hands out another
        // kind of check.
        QVERIFY(qobject_cast<MinecraftLoadAndCheck*>(task.get()));
        QString reason;
        MessageCapture capture;
        QCOMPARE(TestUtil::runTask(*task, &reason), succeeds);
        if (succeeds)
            return;
        // Only failing rows get this far. Any text starts with the empty string, so for the
        // unreadable list the next check passes and this one is what demands a reason.
        QVERIFY(!reason.isEmpty());
        QVERIFY2(reason.startsWith(reasonStart), qPrintable(reason));
        // A list that could not be read starts no resolution at all.
        if (reasonStart.isEmpty())
            QVERIFY(!instance->packProfile()->currentUpdateTask());
    }

    // The first run fills the local copies from the server, and the second has to manage with
    // those alone.
    void onlineThenOfflineFromTheLocalCopy()
    {
        m_folder->writeComponents(R"([{"uid": "net.minecraft", "version": "1.21", "important": true}])");
        QString reason;
        {
            auto instance = m_folder->open(m_services->settings());
            QVERIFY2(runLoadAndCheck(*instance, Net::Mode::Online, &reason), qPrintable(reason));
            // Guards the second half: had the online run asked for no metadata, the offline run
            // without requests would prove little.
            QVERIFY(metaRequests() > 0);
            PackProfile* list = instance->packProfile();
            QVERIFY(list->getComponent(QStringLiteral("org.lwjgl3")));
            QCOMPARE(list->getProfile()->getMinecraftVersion(), QStringLiteral("1.21"));
            // Puts the resolved list on disk before the instance goes out of scope, since the
            // second half opens the folder anew.
            list->saveNow();
        }

        // A new run of the program with the server gone: the offline check reads only local copies.
        m_services->restart();
        m_server->clearRequests();
        // With the routes gone, a request could not be answered with metadata either, so success
        // can't come from the server.
        m_server->clearRoutes();
        auto instance = m_folder->open(m_services->settings());
        QVERIFY2(runLoadAndCheck(*instance, Net::Mode::Offline, &reason), qPrintable(reason));
        QCOMPARE(m_server->requests().size(), 0);
        QVERIFY(instance->packProfile()->getComponent(QStringLiteral("net.minecraft"))->getVersionFile());
        QCOMPARE(instance->packProfile()->getProfile()->getMinecraftVersion(), QStringLiteral("1.21"));
    }

    void followsAResolutionAlreadyRunning()
    {
        m_folder->writeComponents(R"([{"uid": "net.minecraft", "version": "1.21", "important": true}])");
        auto instance = m_folder->open(m_services->settings());
        PackProfile* list = instance->packProfile();
        MessageCapture capture;
        // Starts the resolution that the check is to join. No events are processed between here
        // and the check's run, so it is still under way then.
        QVERIFY(list->reload(Net::Mode::Online).success);
        // Holds its own reference, so the task can still be asked for its result after the list
        // has let go of it.
        const shared_qobject_ptr<ComponentUpdateTask> running = list->currentUpdateTask();
        QVERIFY(running && running->isRunning());

        // The same mode: the list is not read again, the check ends with the resolution under way.
        MinecraftLoadAndCheck check(instance.get(), Net::Mode::Online);
        QString reason;
        QVERIFY2(TestUtil::runTask(check, &reason), qPrintable(reason));
        // Looks at the task held from before the check, which shows that this resolution was
        // completed and not replaced by a second one.
        QVERIFY(running->wasSuccessful());
        QVERIFY(list->getComponent(QStringLiteral("org.lwjgl3")));
    }

    void abortEndsWithTheResolution()
    {
        m_folder->writeComponents(R"([{"uid": "net.minecraft", "version": "1.21", "important": true}])");
        // The metadata answers too late for the check to end on its own.
        TestHttpServer::Response slow = TestHttpServer::Response::ok("{}", "application/json");
        // Longer than the 3000 ms waited below. If the abort did nothing, the wait would run out
        // before the answer came at 5000 ms, and the test would fail instead of passing by
        // accident.
        slow.delayMs = 5000;
        m_server->route(QStringLiteral("/meta/net.minecraft/index.json"), slow);
        auto instance = m_folder->open(m_services->settings());
        MinecraftLoadAndCheck check(instance.get(), Net::Mode::Online);
        QSignalSpy finished(&check, &Task::finished);
        MessageCapture capture;
        check.start();
        QVERIFY(check.isRunning());
        QVERIFY(check.canAbort());
        QVERIFY(check.abort());
        // abort() may emit finished before it returns. Waiting for a signal that has already come
        // would time out, so the count is looked at first.
        QVERIFY(finished.count() == 1 || finished.wait(3000));
        QCOMPARE(check.getState(), Task::State::AbortedByUser);
        // The abort has to reach the resolution too; ending the check alone would leave the list
        // with a running task.
        QVERIFY(!instance->packProfile()->currentUpdateTask());
    }

    // An empty "removed" leaves the files untouched. "fetched" names paths that must be among the
    // requests, not the complete set, but when it is empty no request at all is allowed.
    void offlineCheck_data()
    {
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QStringList>("fetched");
        // When set, the file is not removed but written over with this (a pack, say, planted it).
        QTest::addColumn<QByteArray>("planted");

        // The paths follow from the names in openGameWithFiles(): org.example:lib:1.0 becomes
        // org/example/lib/1.0/lib-1.0.jar, and a classifier such as natives-linux or client is
        // added after the version.
        const QString library = QStringLiteral("libraries/org/example/lib/1.0/lib-1.0.jar");
        const QString native = QStringLiteral("libraries/org/example/glue/1.0/glue-1.0-natives-linux.jar");
        const QString mainJar = QStringLiteral("libraries/com/mojang/minecraft/1.21/minecraft-1.21-client.jar");
        QTest::newRow("all present") << QString() << QStringList() << QByteArray();
        QTest::newRow("library") << library << QStringList{"/lib.jar"} << QByteArray();
        QTest::newRow("native library") << native << QStringList{"/glue-natives.jar"} << QByteArray();
        QTest::newRow("main jar") << mainJar << QStringList{"/client.jar"} << QByteArray();
        // The asset index is always asked for again when assets are updated.
        const QString sound = TestUtil::sha1Hex("sound");
        // Two requests are expected: the index, which tells what objects there are, and the one
        // object whose file is gone.
        QTest::newRow("asset object") << QStringLiteral("assets/objects/%1/%2").arg(sound.left(2), sound)
                                      << QStringList{"/indexes/test.json", QStringLiteral("/res/%1/%2").arg(sound.left(2), sound)}
                                      << QByteArray();
        QTest::newRow("asset index") << "assets/indexes/test.json" << QStringList{"/indexes/test.json"} << QByteArray();
        // Present, but not what the SHA-1 names: refused and fetched again, as an online launch does.
        QTest::newRow("library of other content") << library << QStringList{"/lib.jar"} << QByteArray("planted");
        QTest::newRow("native library of other content") << native << QStringList{"/glue-natives.jar"} << QByteArray("planted");
        QTest::newRow("main jar of other content") << mainJar << QStringList{"/client.jar"} << QByteArray("planted");
        // Written again with what the SHA-1 names: it serves.
        QTest::newRow("library of its own content") << library << QStringList() << QByteArray("library");
    }
    // Runs the step twice on one game: the first run fills the empty folder, then one file is
    // removed or overwritten, and the second run must repair just that.
    void offlineCheck()
    {
        QFETCH(QString, removed);
        QFETCH(QStringList, fetched);
        QFETCH(QByteArray, planted);

        auto instance = openGameWithFiles();
        QVERIFY(instance);
        bool succeeded = false;
        QString reason;
        // Nothing downloaded yet: the check fetches everything the launch needs, and only that.
        QStringList log = runInLaunch(*instance, makeOfflineCheck, &succeeded, &reason);
        QVERIFY2(succeeded, qPrintable(reason));
        QVERIFY(log.contains(kMissingLine));
        QVERIFY(!requestedPaths().contains(QStringLiteral("/mac-only.jar")));
        QVERIFY(QFileInfo::exists(QStringLiteral("libraries/org/example/lib/1.0/lib-1.0.jar")));
        QVERIFY(EnsureOfflineLibraries::missingFiles(*instance).isEmpty());

        // Kept from before the damage, both to tell whether the planted bytes differ and to
        // compare the file with at the end.
        QByteArray content;
        if (!removed.isEmpty()) {
            QFile file(removed);
            QVERIFY(file.open(QIODevice::ReadOnly));
            content = file.readAll();
        }
        if (!planted.isEmpty()) {
            QFile file(removed);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(planted), planted.size());
            // Later than the record of the download, whatever the clock's grain.
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
        } else if (!removed.isEmpty()) {
            QVERIFY(QFile::remove(removed));
        }
        // Without this the requests of the first run would satisfy the checks on the second.
        m_server->clearRequests();
        log = runInLaunch(*instance, makeOfflineCheck, &succeeded, &reason);
        QVERIFY2(succeeded, qPrintable(reason));
        QCOMPARE(log.contains(kMissingLine), !fetched.isEmpty());
        // A missing file is fetched without a checksum complaint; only a file with other content
        // gets one. Planting "planted" over "library" expects the line, planting "library" over
        // "library" does not.
        QCOMPARE(refusesForChecksum(log, removed), !planted.isEmpty() && planted != content);
        for (const QString& path : fetched)
            QVERIFY2(requestedPaths().contains(path), qPrintable(requestedPaths().join(QLatin1Char(' '))));
        if (fetched.isEmpty())
            QCOMPARE(m_server->requests().size(), 0);
        // Whatever was done to the file, it must end with its first content, be it downloaded
        // again or left in place.
        if (!removed.isEmpty()) {
            QFile file(removed);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), content);
        }
    }

    // Libraries placed without the cache's records, as an import or a data migration leaves them:
    // the check reads each once, outside the launch's own thread of events, and remembers it until
    // the file changes.
    void offlineCheckReadsAFileWithoutRecordOnce()
    {
        auto instance = openGameWithFilesWithoutRecords();
        QVERIFY(instance);
        bool succeeded = false;
        QString reason;
        const QString library = QStringLiteral("org/example/lib/1.0/lib-1.0.jar");
        const QString libraryPath = QStringLiteral("libraries/") + library;
        // Confirms the starting point: the file is on disk, yet the cache has no valid record of
        // it.
        QVERIFY(m_services->cache->resolveEntry(QStringLiteral("libraries"), library)->isStale());

        // The launch goes on while the files are read, and ends with nothing fetched.
        LaunchTask::Ptr launch = LaunchTask::create(instance.get());
        launch->appendStep(LaunchStep::Ptr(makeOfflineCheck(launch.get(), instance.get())));
        // Connected before start(), so that the end of the launch can't be missed.
        QSignalSpy finished(launch.get(), &Task::finished);
        launch->start();
        // Still running right after start() means that the reading did not block the call; the
        // result arrives later through the event loop.
        QVERIFY(launch->isRunning());
        QVERIFY(finished.wait(10000));
        QVERIFY2(launch->wasSuccessful(), qPrintable(launch->failReason()));
        QCOMPARE(m_server->requests().size(), 0);
        const MetaEntry::Ptr entry = m_services->cache->resolveEntry(QStringLiteral("libraries"), library);
        QVERIFY(!entry->isStale());
        // No download took place, so this checksum can only come from reading the file.
        QCOMPARE(entry->getSha1(), TestUtil::sha1Hex("library"));

        // Unchanged since, by its time: not read again, so content put in its place unseen serves.
        const QDateTime modified = QFileInfo(libraryPath).lastModified();
        {
            // "planted" and "library" both have 7 bytes, so the size does not give the swap away,
            // and the restored time hides it as well.
            QFile file(libraryPath);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write("planted"), 7);
            // Closed first so that the bytes are written out before the time is set; a later write
            // would move the time again. Opening with ReadWrite keeps the content, where WriteOnly
            // with Truncate would empty it.
            file.close();
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
        }
        QVERIFY(EnsureOfflineLibraries::missingFiles(*instance).isEmpty());
        // Changed: read again, refused and fetched.
        {
            QFile file(libraryPath);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Only the time changes here, by 60 seconds; the planted bytes are the ones accepted a
            // moment ago. That is enough for the file to be read again.
            QVERIFY(file.setFileTime(modified.addSecs(60), QFileDevice::FileModificationTime));
        }
        const QStringList log = runInLaunch(*instance, makeOfflineCheck, &succeeded, &reason);
        QVERIFY2(succeeded, qPrintable(reason));
        QVERIFY(refusesForChecksum(log, libraryPath));
        QVERIFY2(requestedPaths().contains(QStringLiteral("/lib.jar")), qPrintable(requestedPaths().join(QLatin1Char(' '))));
        QCOMPARE(TestUtil::readFile(libraryPath), QByteArray("library"));
    }

    // Stopped while it reads: the launch ends as stopped once the files are read, fetching nothing.
    void offlineCheckStopsWhileReading()
    {
        // Files without records are what gives the step something to read, so that the launch is
        // still busy when the abort arrives.
        auto instance = openGameWithFilesWithoutRecords();
        QVERIFY(instance);
        LaunchTask::Ptr launch = LaunchTask::create(instance.get());
        launch->appendStep(LaunchStep::Ptr(makeOfflineCheck(launch.get(), instance.get())));
        QSignalSpy finished(launch.get(), &Task::finished);
        launch->start();
        QVERIFY(launch->isRunning());
        QVERIFY(launch->canAbort());
        QVERIFY(launch->abort());
        // As the end may come only after the reading is done, the signal can be emitted during
        // abort() or later; both are accepted.
        QVERIFY(finished.count() == 1 || finished.wait(10000));
        QCOMPARE(launch->getState(), Task::State::AbortedByUser);
        QCOMPARE(m_server->requests().size(), 0);
    }

    void offlineCheckPassesTheDownloadFailureOn()
    {
        auto instance = openGameWithFiles();
        QVERIFY(instance);
        bool succeeded = false;
        QString reason;
        // Brings all files into place first, so that the library removed below is the only thing
        // the second run lacks.
        runInLaunch(*instance, makeOfflineCheck, &succeeded, &reason);
        QVERIFY2(succeeded, qPrintable(reason));

        QVERIFY(QFile::remove(QStringLiteral("libraries/org/example/lib/1.0/lib-1.0.jar")));
        // The library can no longer be had from the server, so the repair is tried and must fail.
        m_server->route(QStringLiteral("/lib.jar"), TestHttpServer::Response::withStatus(404));
        const QStringList log = runInLaunch(*instance, makeOfflineCheck, &succeeded, &reason);
        // The flag was true after the first run, so this also relies on runInLaunch() setting it
        // anew each time.
        QVERIFY(!succeeded);
        QVERIFY(log.contains(kMissingLine));
        // Only the beginning is compared; what follows in the reason is left open.
        QVERIFY2(reason.startsWith(QStringLiteral("Game update failed: it was impossible to fetch the required libraries.")),
                 qPrintable(reason));
    }
};

// Runs the tests with a QCoreApplication, which gives the event loop that tasks and the server
// need without a display. The moc include comes last because the Q_OBJECT class is defined in this
// source file, and its generated code must see that definition.
QTEST_GUILESS_MAIN(LoadAndCheckTest)
#include "tst_LoadAndCheck.moc"
