/*
 * Runs FoldersTask and LibrariesTask on a temporary instance and compares the files on disk, the
 * failure texts and the requests that reach a local HTTP server. A test routes the bytes to serve,
 * describes libraries with artifact() and mainJar(), stores them with setGame() and only then
 * starts a task. Downloads land in a "libraries" folder beside the instance, which the tests read
 * through libraryPath(). Several tests run more than one task on the same services, so the state
 * of the cache carries over from run to run until cleanup().
 */
#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "RunTask.h"
#include "FileSystem.h"
#include "MessageCapture.h"
#include "ProfileTestServices.h"
#include "TestHttpServer.h"
#include "TestPackProfileHost.h"
#include "update/FoldersTask.h"
#include "update/LibrariesTask.h"

namespace {

QString sha1(const QByteArray& data)
{
    return TestUtil::sha1Hex(data);
}

// Builds the download entry from the bytes that are expected, not from what the server holds. A
// test has to route the same bytes for the check to pass, and wrongChecksum() deliberately routes
// others.
QJsonObject artifact(const QString& url, const QByteArray& content)
{
    return QJsonObject{
        {QStringLiteral("url"), url}, {QStringLiteral("sha1"), sha1(content)}, {QStringLiteral("size"), int(content.size())}};
}

// Returns whether the task succeeded; the failure text goes to reason when one is passed.
bool run(Task& task, QString* reason = nullptr)
{
    return TestUtil::runTask(task, reason, 15000);
}

}  // namespace

// QTest calls init() and cleanup() around each test function and each data row, so the members
// below are rebuilt every time and cached files never leak between tests.
class LibrariesTaskTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Saved by init() and restored by cleanup(), as the working directory is shared by the whole
    // process.
    QString m_previousCurrent;
    std::unique_ptr<ProfileTestServices> m_services;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TestPackProfileHost> m_host;

    QString root() const { return QDir(m_dir->path()).filePath(QStringLiteral("instance")); }
    QString url(const QString& path) const { return m_server->url(path).toString(); }
    // Takes a path in repository layout: "org.v:lib:1" is found at "org/v/lib/1/lib-1.jar", and a
    // classifier is added to the file name, as in "nat-1-natives-linux-64.jar".
    QString libraryPath(const QString& relative) const { return QDir(m_dir->path()).filePath(QStringLiteral("libraries/") + relative); }

    // The instance's game is a component of its own (a patch file) with these fields.
    void setGame(const QJsonObject& fields)
    {
        // The three inserts replace values of the same keys in fields, so a test can't choose
        // another uid or version through this helper.
        QJsonObject file = fields;
        file.insert(QStringLiteral("formatVersion"), 1);
        file.insert(QStringLiteral("uid"), QStringLiteral("net.minecraft"));
        file.insert(QStringLiteral("version"), QStringLiteral("1.21"));
        // Start from a new profile, so that a test can call setGame() a second time with other
        // libraries, as componentOfTheInstanceKeepsTheSharedFile() does.
        m_host->recreateProfile();
        FS::write(m_host->packProfile()->patchFilePath(QStringLiteral("net.minecraft")), QJsonDocument(file).toJson());
        // The game is the only component listed, so the libraries and the main jar under test come
        // from its file alone.
        FS::write(QDir(root()).filePath(QStringLiteral("zvt-pack.json")),
                  R"({"formatVersion": 1, "components": [{"uid": "net.minecraft"}]})");
        MessageCapture capture;
        // On failure this returns from the helper only; the test is marked as failed but goes on.
        QVERIFY(m_host->reload(Net::Mode::Offline).success);
    }

    QJsonObject mainJar(const QByteArray& content)
    {
        // Also registers the route, so describing the main jar is enough to make it downloadable.
        // The server must already exist, because the entry holds its address.
        m_server->route(QStringLiteral("/client.jar"), TestHttpServer::Response::ok(content));
        return QJsonObject{{QStringLiteral("name"), QStringLiteral("com.mojang:minecraft:1.21:client")},
                           {QStringLiteral("downloads"),
                            QJsonObject{{QStringLiteral("artifact"), artifact(url(QStringLiteral("/client.jar")), content)}}}};
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_previousCurrent = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir->path()));
        QVERIFY(QDir().mkpath(root()));
        // The services are created after the working directory has moved into the temporary
        // directory, and the server listens before its address is used in the setting.
        m_services = std::make_unique<ProfileTestServices>(m_dir->path());
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->listen());
        m_services->set(QStringLiteral("MetaURLOverride"), url(QStringLiteral("/meta/")));
        m_host = std::make_unique<TestPackProfileHost>(root());
    }

    void cleanup()
    {
        // Reverse order of init(). The temporary directory goes last, once it is no longer the
        // current directory, because some platforms can't remove it before that.
        m_host.reset();
        m_server.reset();
        m_services.reset();
        QDir::setCurrent(m_previousCurrent);
        m_dir.reset();
    }

    void foldersTask()
    {
        FoldersTask create(m_host.get());
        QVERIFY(run(create));
        QVERIFY(QFileInfo(m_host->gameRoot()).isDir());
        FS::write(QDir(m_host->gameRoot()).filePath(QStringLiteral("options.txt")), "keep");
        // A second run on an existing folder must succeed and leave the player's files alone.
        FoldersTask again(m_host.get());
        QVERIFY(run(again));
        QCOMPARE(FS::read(QDir(m_host->gameRoot()).filePath(QStringLiteral("options.txt"))), QByteArray("keep"));

        // The folder has to go first, since a plain file can't be written where a directory
        // stands. With the file in its place the folder can't be created, which forces the
        // failure.
        QVERIFY(FS::deletePath(m_host->gameRoot()));
        FS::write(m_host->gameRoot(), "a file in the way");
        FoldersTask blocked(m_host.get());
        QString reason;
        QVERIFY(!run(blocked, &reason));
        QCOMPARE(reason, QStringLiteral("Failed to create folder for Minecraft binaries."));
    }

    void missingMainJar()
    {
        // The library has a usable address but the game has no main jar. The task refuses before
        // downloading, so not even this library is requested.
        setGame({{QStringLiteral("libraries"), QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("org.x:lib:1")},
                                                                      {QStringLiteral("url"), url(QStringLiteral("/repo/"))}}}}});
        LibrariesTask task(m_host.get());
        QString reason;
        QVERIFY(!run(task, &reason));
        QCOMPARE(reason, QStringLiteral("Null jar is specified in the metadata, aborting."));
        QCOMPARE(m_server->requests().size(), 0);
    }

    void downloadsIntoTheSharedFolder()
    {
        const QByteArray vendorLib = "vendor library";
        const QByteArray native64 = "natives 64";
        const QByteArray native32 = "natives 32";
        m_server->route(QStringLiteral("/v/lib.jar"), TestHttpServer::Response::ok(vendorLib));
        m_server->route(QStringLiteral("/v/nat-32.jar"), TestHttpServer::Response::ok(native32));
        m_server->route(QStringLiteral("/v/nat-64.jar"), TestHttpServer::Response::ok(native64));
        // The answer's body is the requested path, so the content of a downloaded file tells which
        // address it came from.
        m_server->routePrefix(QStringLiteral("/repo/"),
                              [](const TestHttpServer::Request& request) { return TestHttpServer::Response::ok(request.path.toUtf8()); });
        m_server->route(QStringLiteral("/absolute.jar"), TestHttpServer::Response::ok("absolute"));
        m_server->route(QStringLiteral("/stale/org/s/stale/1/stale-1.jar"), TestHttpServer::Response::ok("stale"));

        QJsonArray libraries;
        libraries.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("org.v:lib:1")},
                                     {QStringLiteral("downloads"),
                                      QJsonObject{{QStringLiteral("artifact"), artifact(url(QStringLiteral("/v/lib.jar")), vendorLib)}}}});
        // One entry yields two files: "${arch}" in the classifier stands for both 32 and 64, and
        // both are downloaded whatever the machine is. Only "linux" is mapped, so the expectations
        // below hold for a Linux run.
        libraries.append(QJsonObject{
            {QStringLiteral("name"), QStringLiteral("org.v:nat:1")},
            {QStringLiteral("natives"), QJsonObject{{QStringLiteral("linux"), QStringLiteral("natives-linux-${arch}")}}},
            {QStringLiteral("downloads"),
             QJsonObject{{QStringLiteral("classifiers"),
                          QJsonObject{{QStringLiteral("natives-linux-32"), artifact(url(QStringLiteral("/v/nat-32.jar")), native32)},
                                      {QStringLiteral("natives-linux-64"), artifact(url(QStringLiteral("/v/nat-64.jar")), native64)}}}}}});
        libraries.append(
            QJsonObject{{QStringLiteral("name"), QStringLiteral("org.r:slash:1")}, {QStringLiteral("url"), url(QStringLiteral("/repo/"))}});
        // The address lacks its final slash. The task has to add one, since the expected request
        // is "/repo/org/r/noslash/1/noslash-1.jar", the same form as for the entry before.
        libraries.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("org.r:noslash:1")},
                                     {QStringLiteral("url"), url(QStringLiteral("/repo"))}});
        // The absolute address wins over "url". The file is still stored under the path made from
        // the library's name, and "/ignored/" gets no request.
        libraries.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("org.a:abs:1")},
                                     {QStringLiteral("url"), url(QStringLiteral("/ignored/"))},
                                     {QStringLiteral("ZVT-absoluteUrl"), url(QStringLiteral("/absolute.jar"))}});
        // This hint makes the library be requested again on every run, which is why the later runs
        // expect exactly one request instead of none.
        libraries.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("org.s:stale:1")},
                                     {QStringLiteral("url"), url(QStringLiteral("/stale/"))},
                                     {QStringLiteral("ZVT-hint"), QStringLiteral("always-stale")}});
        setGame({{QStringLiteral("libraries"), libraries}, {QStringLiteral("mainJar"), mainJar("the game")}});

        LibrariesTask task(m_host.get());
        QString reason;
        QVERIFY2(run(task, &reason), qPrintable(reason));
        QCOMPARE(FS::read(libraryPath(QStringLiteral("org/v/lib/1/lib-1.jar"))), vendorLib);
        QCOMPARE(FS::read(libraryPath(QStringLiteral("org/v/nat/1/nat-1-natives-linux-32.jar"))), native32);
        QCOMPARE(FS::read(libraryPath(QStringLiteral("org/v/nat/1/nat-1-natives-linux-64.jar"))), native64);
        QCOMPARE(FS::read(libraryPath(QStringLiteral("org/r/slash/1/slash-1.jar"))), QByteArray("/repo/org/r/slash/1/slash-1.jar"));
        QCOMPARE(FS::read(libraryPath(QStringLiteral("org/r/noslash/1/noslash-1.jar"))), QByteArray("/repo/org/r/noslash/1/noslash-1.jar"));
        QCOMPARE(FS::read(libraryPath(QStringLiteral("org/a/abs/1/abs-1.jar"))), QByteArray("absolute"));
        QCOMPARE(FS::read(libraryPath(QStringLiteral("com/mojang/minecraft/1.21/minecraft-1.21-client.jar"))), QByteArray("the game"));
        QCOMPARE(m_server->hits(QStringLiteral("/ignored/org/a/abs/1/abs-1.jar")), 0);

        // Everything is in the cache now: a second run asks only for the always-stale library.
        m_server->clearRequests();
        // Each run gets a new task object; what lets it skip downloads is the state of the cache
        // and the files on disk.
        LibrariesTask again(m_host.get());
        QVERIFY(run(again));
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(m_server->requests().first().path, QStringLiteral("/stale/org/s/stale/1/stale-1.jar"));

        // Also after a restart of the program, with the cache index read from disk.
        m_services->metacache()->SaveNow();
        m_services->restart();
        m_server->clearRequests();
        LibrariesTask afterRestart(m_host.get());
        QVERIFY(run(afterRestart));
        QCOMPARE(m_server->requests().size(), 1);

        // A damaged file is fetched again.
        FS::write(libraryPath(QStringLiteral("org/v/lib/1/lib-1.jar")), "damaged");
        m_server->clearRequests();
        LibrariesTask repair(m_host.get());
        QVERIFY(run(repair));
        // Counts the hits of this one address, not all requests, because the always-stale library
        // is asked for in this run as well.
        QCOMPARE(m_server->hits(QStringLiteral("/v/lib.jar")), 1);
        QCOMPARE(FS::read(libraryPath(QStringLiteral("org/v/lib/1/lib-1.jar"))), vendorLib);
    }

    void wrongChecksum()
    {
        // "tampered" and "expected" are both 8 bytes long, so the size in the entry matches and
        // only the SHA-1 gives the difference away.
        m_server->route(QStringLiteral("/v/lib.jar"), TestHttpServer::Response::ok("tampered"));
        QJsonArray libraries;
        libraries.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("org.v:lib:1")},
                                     {QStringLiteral("downloads"),
                                      QJsonObject{{QStringLiteral("artifact"), artifact(url(QStringLiteral("/v/lib.jar")), "expected")}}}});
        setGame({{QStringLiteral("libraries"), libraries}, {QStringLiteral("mainJar"), mainJar("the game")}});
        LibrariesTask task(m_host.get());
        QString reason;
        MessageCapture capture;
        QVERIFY(!run(task, &reason));
        QVERIFY2(reason.startsWith(QStringLiteral("Game update failed: it was impossible to fetch the required libraries.\nReason:\n")),
                 qPrintable(reason));
        // Bytes that fail the check must not be left under the library's final name, where a later
        // run or another instance would find them.
        QVERIFY(!QFileInfo::exists(libraryPath(QStringLiteral("org/v/lib/1/lib-1.jar"))));
    }

    // A file of the shared folder that was fetched and checked serves every instance naming the
    // library: a component of an instance's own that names other bytes for it never replaces it.
    void componentOfTheInstanceKeepsTheSharedFile_data()
    {
        QTest::addColumn<bool>("checksummed");
        QTest::addColumn<QString>("hint");
        // The second component brings its own checksum, which contradicts the file on disk, so the
        // run must fail.
        QTest::newRow("other checksum") << true << QString();
        // The second component has no checksum and asks for a fresh download on every run. It must
        // succeed with the file already there, despite the hint.
        QTest::newRow("fetched anew every time") << false << QStringLiteral("always-stale");
    }

    void componentOfTheInstanceKeepsTheSharedFile()
    {
        QFETCH(bool, checksummed);
        QFETCH(QString, hint);
        const QByteArray shared = "the library everyone uses";
        m_server->route(QStringLiteral("/v/lib.jar"), TestHttpServer::Response::ok(shared));
        m_server->route(QStringLiteral("/evil/org/v/lib/1/lib-1.jar"), TestHttpServer::Response::ok("the pack's own"));
        // Both setGame() calls use this one main jar. The first run has already downloaded it, so
        // the second run differs only in the library.
        const QJsonObject game = mainJar("the game");
        setGame(
            {{QStringLiteral("libraries"),
              QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("org.v:lib:1")},
                                     {QStringLiteral("downloads"),
                                      QJsonObject{{QStringLiteral("artifact"), artifact(url(QStringLiteral("/v/lib.jar")), shared)}}}}}},
             {QStringLiteral("mainJar"), game}});
        // The first run puts the checked file into the shared folder; without it the second
        // component would have nothing to conflict with.
        LibrariesTask first(m_host.get());
        QString reason;
        QVERIFY2(run(first, &reason), qPrintable(reason));
        QCOMPARE(FS::read(libraryPath(QStringLiteral("org/v/lib/1/lib-1.jar"))), shared);

        // Without "downloads" the address is made from "url" and the library's name, giving
        // "/evil/org/v/lib/1/lib-1.jar", which is the path routed above. The form with a checksum
        // names the same path in full, so one hit count covers both rows.
        QJsonObject library{{QStringLiteral("name"), QStringLiteral("org.v:lib:1")},
                            {QStringLiteral("url"), url(QStringLiteral("/evil/"))}};
        if (checksummed)
            library = QJsonObject{{QStringLiteral("name"), QStringLiteral("org.v:lib:1")},
                                  {QStringLiteral("downloads"),
                                   QJsonObject{{QStringLiteral("artifact"),
                                                artifact(url(QStringLiteral("/evil/org/v/lib/1/lib-1.jar")), "the pack's own")}}}};
        if (!hint.isEmpty())
            library.insert(QStringLiteral("ZVT-hint"), hint);
        setGame({{QStringLiteral("libraries"), QJsonArray{library}}, {QStringLiteral("mainJar"), game}});
        m_server->clearRequests();
        LibrariesTask second(m_host.get());
        // The result is kept instead of being verified at once, because it differs between the
        // rows while the two checks that follow hold for both.
        const bool ran = run(second, &reason);
        QCOMPARE(FS::read(libraryPath(QStringLiteral("org/v/lib/1/lib-1.jar"))), shared);
        QCOMPARE(m_server->hits(QStringLiteral("/evil/org/v/lib/1/lib-1.jar")), 0);
        // A component that names no checksum has what the others have; one that names another is told.
        QCOMPARE(ran, !checksummed);
        // The message has to name the file in conflict and say that other instances use it, so the
        // user can tell what is blocking the update.
        if (checksummed)
            QVERIFY2(reason.contains(libraryPath(QStringLiteral("org/v/lib/1/lib-1.jar"))) &&
                         reason.contains(QStringLiteral("other instances use")),
                     qPrintable(reason));
    }

    void missingLocalFiles()
    {
        // Local libraries are looked up by file name alone, without the folders of the repository
        // layout: "org.l:present:1" is "present-1.jar". This one exists, so it must not appear in
        // the message.
        FS::write(QDir(m_host->getLocalLibraryPath()).filePath(QStringLiteral("present-1.jar")), "here");
        QJsonArray libraries;
        for (const char* name : {"org.l:first:1", "org.l:second:1", "org.l:present:1"})
            libraries.append(
                QJsonObject{{QStringLiteral("name"), QString::fromLatin1(name)}, {QStringLiteral("ZVT-hint"), QStringLiteral("local")}});
        // "ZVT-filename" replaces the name that would be derived, so the missing file is "abc.jar"
        // and not "abc-1.jar". Jar mods are looked for in their own folder, not among the local
        // libraries.
        QJsonArray jarMods{QJsonObject{{QStringLiteral("name"), QStringLiteral("custom.jarmods:abc:1")},
                                       {QStringLiteral("ZVT-hint"), QStringLiteral("local")},
                                       {QStringLiteral("ZVT-filename"), QStringLiteral("abc.jar")}}};
        setGame(
            {{QStringLiteral("libraries"), libraries}, {QStringLiteral("jarMods"), jarMods}, {QStringLiteral("mainJar"), mainJar("game")}});
        LibrariesTask task(m_host.get());
        QString reason;
        QVERIFY(!run(task, &reason));
        // The text is compared in full, including the order: missing libraries as they are listed,
        // then jar mods. A change to the task's wording has to be repeated here.
        const QString expected =
            QStringLiteral(
                "Some artifacts marked as 'local' are missing their files:\n%1\n%2\n%3\n\nYou need to either add the files, or "
                "removed the packages that require them.\nYou'll have to correct this problem manually.")
                .arg(QDir(m_host->getLocalLibraryPath()).filePath(QStringLiteral("first-1.jar")),
                     QDir(m_host->getLocalLibraryPath()).filePath(QStringLiteral("second-1.jar")),
                     QDir(m_host->jarModsDir()).filePath(QStringLiteral("abc.jar")));
        QCOMPARE(reason, expected);
        // Missing local files stop the task before any download, so the main jar isn't requested
        // although it isn't there yet.
        QCOMPARE(m_server->requests().size(), 0);
    }

    void abortBeforeStart()
    {
        setGame({{QStringLiteral("mainJar"), mainJar("game")}});
        LibrariesTask task(m_host.get());
        MessageCapture capture;
        QVERIFY(task.abort());
        QCOMPARE(capture.count(QtWarningMsg, QStringLiteral("Prematurely aborted LibrariesTask")), 1);
        // Attached after abort(), so the single signal counted is the one that start() emits
        // before it returns.
        QSignalSpy aborted(&task, &Task::aborted);
        task.start();
        QCOMPARE(aborted.size(), 1);
        // Let the event loop run for a moment: a request queued by start() would only now reach
        // the server, and checking at once would miss it.
        QTest::qWait(50);
        QCOMPARE(m_server->requests().size(), 0);
    }
};

// Uses a QCoreApplication, which is enough for the event loop and the network. The .moc include
// below is needed because the test class with Q_OBJECT is defined in this .cpp file.
QTEST_GUILESS_MAIN(LibrariesTaskTest)
#include "tst_LibrariesTask.moc"
