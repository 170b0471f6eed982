/*
 * Drives the two Technic pack installers, one for a single archive and one for a Solder build,
 * from a local HTTP server through download and unpacking to the files left in a staging folder. A
 * typical test routes canned answers, passes a task through prepare and runOnce, then checks the
 * failure text, the files on disk and the requests seen. The abort tests start the task by hand to
 * choose the moment of the cancel, and the hidden file test uses installStaged to end in an
 * instance list. Folder, services and server are made anew for each data row.
 */
#include <QCryptographicHash>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "CommitProbe.h"
#include "FileSystem.h"
#include "GameInstanceFactory.h"
#include "HttpMetaCache.h"
#include "InstanceList.h"
#include "InstanceStaging.h"
#include "PartFile.h"
#include "RunTask.h"
#include "TestArchive.h"
#include "TestHttpServer.h"
#include "TestServices.h"
#include "TestUtil.h"
#include "technic/SingleZipPackInstallTask.h"
#include "technic/SolderPackInstallTask.h"
#include "technic/TechnicPackFinish.h"

using TestArchive::file;

namespace {

// The digest as 32 lower-case hex digits, the form a build's md5 field carries; one test
// upper-cases it to show that case does not matter.
QByteArray md5Hex(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex();
}

// The component list the processor saved, as uid=version.
QStringList savedComponents(const QString& staging)
{
    // The install's result is read back from disk, so a test sees what was really saved and not
    // what the task holds in memory.
    QFile file(staging + "/zvt-pack.json");
    // The marker text stands in for a list, so a missing file shows up in the comparison's output
    // and is not mistaken for a saved list without components.
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<no component list>")};
    // Entries keep the order of the file, and the tests compare in that order: net.minecraft comes
    // before net.minecraftforge.
    QStringList result;
    for (const QJsonValue& value : QJsonDocument::fromJson(file.readAll()).object().value("components").toArray())
        result.append(value.toObject().value("uid").toString() + "=" + value.toObject().value("version").toString());
    return result;
}

// A pack jar naming Forge 1.12.2.
QByteArray forgeJar()
{
    // The jar holds nothing but version.json. That is enough for the install to save
    // net.minecraftforge=14.23.5.2860 beside the game version.
    return TestArchive::bytes("zip", {file("version.json", TestUtil::readData("technic/forge-1.12.2.json"))});
}

}  // namespace

// One fixture for both installers. The three members are empty between tests; init fills them and
// cleanup empties them, so a helper that uses them must run inside a test and not in a _data
// function.
class TechnicInstallTasksTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // Keeps its data in the "data" folder under dir, which therefore has to exist before the
    // services and outlive them.
    std::unique_ptr<TestServices> services;
    std::unique_ptr<TestHttpServer> server;

    // A sibling of "data" under dir. The folder itself is made by prepare, so a test that skips
    // prepare has none.
    QString staging() const { return dir->path() + "/staging"; }

    // Gives a task what it needs before start when no InstanceStaging is around to do it. A
    // template, because the setters are called on the concrete task type.
    template <typename T>
    void prepare(T& task) const
    {
        // The staging folder exists before the task runs; the "minecraft" folder below it does
        // not, which lets the abort tests take its absence as proof that nothing was unpacked.
        QDir().mkpath(staging());
        task.setStagingPath(staging());
        task.setGlobalSettings(services->settings());
        task.setOriginalName("Pack");
        task.setIcon("technic_pack");
    }

    // Runs the task and counts its ends: every road ends exactly once.
    static bool runOnce(Task& task, QString* reason)
    {
        // The spy is connected before the run, so an end that comes synchronously from start is
        // counted too.
        QSignalSpy finished(&task, &Task::finished);
        const bool ok = TestUtil::runTask(task, reason);
        // A second end may still be queued when the first returns control. These 20 ms of event
        // loop let it arrive and be counted.
        QTest::qWait(20);
        if (finished.size() != 1)
            qWarning() << "task ended" << finished.size() << "times";
        // A task that succeeds but ends twice gives false here. In a test that expects failure the
        // same false would pass, and only the warning above tells of the double end.
        return ok && finished.size() == 1;
    }

    // Runs the task through the staging into an instance list, as the page does; the folder of the
    // instance made, or empty with the reason in failure.
    QString installStaged(InstanceTask* task, QString* failure, QStringList* warnings)
    {
        // The factory is declared before the guard, so the guard runs first on the way out and the
        // global pointer is cleared while the factory still exists.
        GameInstanceFactory factory;
        InstanceFactory::install(&factory);
        const auto uninstall = qScopeGuard([] { InstanceFactory::install(nullptr); });
        // Declared before the staging that points at it, so the list is destroyed after the
        // staging.
        InstanceList list(services->settings(), dir->path() + "/instances", nullptr);
        list.loadList();
        task->setOriginalName("Pack");
        task->setIcon("technic_pack");
        InstanceStaging staging(&list, task, services->settings());
        // The new instance's id is known only from this signal, so the spy has to be in place
        // before the start.
        QSignalSpy select(&list, &InstanceList::instanceSelectRequest);
        QSignalSpy finished(&staging, &Task::finished);
        staging.start();
        // The task may be finished by the time start returns, and waiting for a signal that has
        // already fired would use up the full 20 seconds. On a real timeout the result is empty
        // and failure stays as the caller left it.
        if (!staging.isFinished() && !finished.wait(20000))
            return {};
        *failure = staging.failReason();
        *warnings = staging.warnings();
        // Success without a select request counts as no instance, since there would be no folder
        // name to return.
        if (!staging.wasSuccessful() || select.isEmpty())
            return {};
        // The signal's first argument is the instance id, which is also the name of its folder
        // under "instances".
        return dir->path() + "/instances/" + select.first().first().toString();
    }

private Q_SLOTS:
    // Called before each data row, but after the _data function has built the rows. The server's
    // port is thus unknown while rows are written.
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        services = std::make_unique<TestServices>(dir->path() + "/data");
        server = std::make_unique<TestHttpServer>();
        // Picks up a failed listen here, before any test builds addresses from the server's port.
        QVERIFY(server->listen());
    }
    void cleanup()
    {
        // The reverse of init: the server and the services go first, and the folder that holds the
        // services' data goes last.
        server.reset();
        services.reset();
        dir.reset();
    }

    // A read-only tree from another system ends writable for the owner; the cache keeps the archive
    // under host and path.
    void singleZipInstallsAndFixesModes()
    {
        // A tree outside dir, so that the pack's own source files are not confused with what the
        // install leaves behind.
        QTemporaryDir source;
        TestUtil::writeFile(source.path() + "/bin/modpack.jar", forgeJar());
        TestUtil::writeFile(source.path() + "/mods/locked.jar", "mod");
        TestUtil::writeFile(source.path() + "/config/fine.cfg", "x");
        QFile::setPermissions(source.path() + "/mods/locked.jar", QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        QFile::setPermissions(source.path() + "/config/fine.cfg",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        // A folder without the write bit (mode 0555) is the harder case: files cannot be created
        // in it as long as it has that mode. It is set last, after the files inside were written.
        QFile::setPermissions(source.path() + "/mods", QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                           QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
        // A tar served under a .zip address: the install must go by the content and not by the
        // ending. Tar also records the modes set above.
        const QString archive = dir->path() + "/pack.tar";
        QVERIFY(TestArchive::bsdtar(source.path(), {"-cf", archive, "bin", "mods", "config"}));
        // Write access comes back once the modes are in the archive; without it the temporary
        // folder could not delete locked.jar.
        QFile::setPermissions(source.path() + "/mods", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        server->route("/p/a.zip", TestHttpServer::Response::file(archive));

        Technic::SingleZipPackInstallTask task(server->url("/p/a.zip"), "1.12.2");
        prepare(task);
        QString reason;
        QVERIFY2(runOnce(task, &reason), qPrintable(reason));
        QCOMPARE(savedComponents(staging()), (QStringList{"net.minecraft=1.12.2", "net.minecraftforge=14.23.5.2860"}));
        // Qt keeps four groups of bits: owner, current user, group and other. The archived 0444
        // gains the owner's write bit alone, so the expected value is 0x6644: 6 for owner and
        // user, 4 for group and other.
        QCOMPARE(QFile::permissions(staging() + "/minecraft/mods/locked.jar") & 0x7777,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser |
                     QFileDevice::ReadGroup | QFileDevice::ReadOther);
        // The folder itself must be writable too, or the files in it could be neither removed nor
        // replaced.
        QVERIFY(QFile::permissions(staging() + "/minecraft/mods") & QFileDevice::WriteUser);
        // The double slash is host, separator and then an address path that starts with its own
        // slash. It names the same file as a single slash would.
        QVERIFY(QFileInfo::exists(services->metacache()->getBasePath("general") + "/127.0.0.1//p/a.zip"));
    }

    // Archives that try to write outside the game folder fail before anything lands outside;
    // addresses that are no web address fail before any request.
    void singleZipRefusesHostilePacks_data()
    {
        // "raw" in this column means that the entries are ignored and plain text is served. An
        // empty failure accepts whatever reason the task gives, as long as there is one.
        QTest::addColumn<QString>("format");
        QTest::addColumn<QList<TestArchive::Entry>>("entries");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("failure");

        // A pack that would install. The rows that use it can fail only because of their address.
        const QList<TestArchive::Entry> fine{file("bin/modpack.jar", forgeJar())};
        // Seen from staging/minecraft, the first ".." cancels "mods", the second leaves minecraft
        // and the third leaves staging, so the file would land in dir. The folder listing in the
        // test looks there.
        QTest::newRow("entry with ..") << "zip" << QList<TestArchive::Entry>{file("mods/../../../escaped.txt", "x")} << "/p/a.zip"
                                       << "Failed to extract modpack";
        QTest::newRow("absolute entry") << "tar" << QList<TestArchive::Entry>{file("/tmp/escaped-technic.txt", "x")} << "/p/a.zip"
                                        << "Failed to extract modpack";
        // The order of the entries matters: the link comes first, so that a later entry with a
        // harmless looking name would be written through it, out of the game folder.
        QTest::newRow("link leading out") << "tar"
                                          << QList<TestArchive::Entry>{TestArchive::symbolicLink("mods", "../../.."),
                                                                       file("mods/escaped.txt", "x")}
                                          << "/p/a.zip"
                                          << "Failed to extract modpack";
        QTest::newRow("not an archive") << "raw" << QList<TestArchive::Entry>{} << "/p/a.zip"
                                        << "Failed to extract modpack";
        QTest::newRow("missing on the server") << "zip" << fine << "/p/gone.zip"
                                               << "";
        QTest::newRow("file address") << "zip" << fine << "file:///etc/passwd"
                                      << "The modpack's address is not a web address";
        // The archive unpacks well and the jar inside does not open, so the failure comes from the
        // later step, and its text must reach the user unchanged.
        QTest::newRow("processor failure passes through")
            << "zip" << QList<TestArchive::Entry>{file("bin/modpack.jar", "garbage")} << "/p/a.zip"
            << "Unable to open \"bin/modpack.jar\" file!";
    }
    void singleZipRefusesHostilePacks()
    {
        QFETCH(QString, format);
        QFETCH(QList<TestArchive::Entry>, entries);
        QFETCH(QString, address);
        QFETCH(QString, failure);

        const QByteArray body = format == "raw" ? QByteArray("this is no archive") : TestArchive::bytes(format, entries);
        server->route("/p/a.zip", TestHttpServer::Response::ok(body));
        // An address with a leading slash belongs to the local server; others are used as they
        // stand, which is how the file address gets to the task.
        const QUrl url = address.startsWith('/') ? server->url(address) : QUrl(address);

        Technic::SingleZipPackInstallTask task(url, "1.12.2");
        prepare(task);
        QString reason;
        QVERIFY(!runOnce(task, &reason));
        // Compared by prefix, because details may follow the fixed part of a reason.
        if (!failure.isEmpty())
            QVERIFY2(reason.startsWith(failure), qPrintable(reason));
        else
            QVERIFY(!reason.isEmpty());
        // The address is turned down before the network is touched, so the request count stays at
        // zero.
        if (!address.startsWith('/'))
            QCOMPARE(server->requests().size(), 0);
        // Nothing lands beside the staging folder, nor in the system's temporary folder.
        for (const QString& entry : QDir(dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            QVERIFY2(entry == "data" || entry == "staging", qPrintable(entry));
        QVERIFY(!QFileInfo::exists("/tmp/escaped-technic.txt"));
        // This lookup follows links, so it would also find the file if "mods" had been made as a
        // link and written through.
        QVERIFY(!QFileInfo::exists(staging() + "/minecraft/mods/escaped.txt"));
    }

    // Before the first byte of the archive the wait is on the network all the same: an abort stops it.
    void abortBeforeProgressEndsAborted()
    {
        server->route("/p/a.zip", TestHttpServer::Response::ok(TestArchive::bytes("zip", {file("bin/modpack.jar", forgeJar())})));
        Technic::SingleZipPackInstallTask task(server->url("/p/a.zip"), "1.12.2");
        prepare(task);
        // The task is started by hand, because runOnce would wait for the end and leave no room
        // for the abort.
        QSignalSpy finished(&task, &Task::finished);
        QSignalSpy aborted(&task, &Task::aborted);
        // A task that has not started has nothing to cancel, and says so.
        QVERIFY(!task.canAbort());
        task.start();
        // Control has not gone back to the event loop since start, so no progress has been
        // reported yet. The task must be abortable already.
        QVERIFY(task.canAbort());
        QVERIFY(task.abort());
        // The signal is expected from within abort itself; no events are processed between the two
        // lines.
        QCOMPARE(aborted.size(), 1);
        // Gives a reply that was already under way time to arrive. It must neither end the task a
        // second time nor unpack anything.
        QTest::qWait(100);
        QCOMPARE(finished.size(), 1);
        QVERIFY(!QFileInfo::exists(staging() + "/minecraft"));
    }

    // A cancel that meets the pack's archive just after its rename keeps the archive in the cache, but
    // ends the install as aborted before anything is unpacked.
    void singleZipAbortAfterTheArchiveIsInPlace()
    {
        server->route("/p/a.zip", TestHttpServer::Response::ok(TestArchive::bytes("zip", {file("bin/modpack.jar", forgeJar())})));
        // Created before the start, so the rename of the download cannot slip past unseen.
        CommitProbe probe(Net::PartFile::Step::Renamed);

        Technic::SingleZipPackInstallTask task(server->url("/p/a.zip"), "1.12.2");
        prepare(task);
        QSignalSpy aborted(&task, &Task::aborted);
        QSignalSpy finished(&task, &Task::finished);
        task.start();
        // Polls the semaphore instead of blocking on it, because the event loop has to keep
        // turning while the download goes on.
        QVERIFY(QTest::qWaitFor([&] { return probe.reached.tryAcquire(); }, 10000));
        QVERIFY(task.abort());
        QCOMPARE(aborted.size(), 1);
        QTest::qWait(300);  // whatever was still on its way arrives, and must start nothing
        QCOMPARE(finished.size(), 1);
        QVERIFY(!QFileInfo::exists(staging() + "/minecraft"));
        QVERIFY(!QFileInfo::exists(staging() + "/zvt-pack.json"));
        // The download was complete when the cancel came, so its file is valid for a later install
        // and is not rolled back.
        QVERIFY(QFileInfo::exists(services->metacache()->getBasePath("general") + "/127.0.0.1//p/a.zip"));
    }

    // Calls the permission walk directly, without a download: a read-only file gains write access,
    // while a file reached through a link is left alone.
    void permissionWalkLeavesGoodModesAndLinks()
    {
        QTemporaryDir root;
        TestUtil::writeFile(root.path() + "/a/file", "x");
        TestUtil::writeFile(dir->path() + "/outside", "x");
        // Outside the walked root and without a write bit, so a walk that followed the link would
        // visibly change it.
        QFile::setPermissions(dir->path() + "/outside", QFileDevice::ReadOwner);
        QFile::link(dir->path() + "/outside", root.path() + "/a/link");
        QFile::setPermissions(root.path() + "/a/file", QFileDevice::ReadOwner);
        QStringList warnings;
        Technic::fixPackPermissions(root.path(), [&warnings](const QString& warning) { warnings.append(warning); });
        QVERIFY(warnings.isEmpty());
        // The user bits tell what the running process may do, which is what the launcher needs
        // later to edit the file.
        QCOMPARE(QFile::permissions(root.path() + "/a/file") & (QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadUser | QFileDevice::WriteUser);
        // The link's target outside the pack keeps its mode.
        QCOMPARE(QFile::permissions(dir->path() + "/outside") & QFileDevice::WriteOwner, QFileDevice::Permissions());
    }

    // A file the pack puts where a page lists its files, under a name no page shows, is not
    // installed and is named in the warnings; the rest of the pack installs. So is a link that would
    // show the page another folder, hiding the file there. Both Technic installs.
    void hiddenFilesAreRefused_data()
    {
        QTest::addColumn<bool>("solder");
        QTest::addColumn<bool>("linked");
        QTest::newRow("single zip") << false << false;
        QTest::newRow("solder") << true << false;
        QTest::newRow("single zip, mods linked") << false << true;
        QTest::newRow("solder, mods linked") << true << true;
    }
    void hiddenFilesAreRefused()
    {
        QFETCH(bool, solder);
        QFETCH(bool, linked);
        // Both variants carry a hidden and a plain jar. In the linked one they sit in ".stash" and
        // "mods" is only a link to it, so the page for mods would be showing another folder.
        const QByteArray zip =
            linked ? TestArchive::bytes(
                         "zip", {file("bin/modpack.jar", forgeJar()), file(".stash/.ghost.jar", "ghost"), file(".stash/plain.jar", "plain"),
                                 TestArchive::symbolicLink("mods", ".stash"), file("config/.kept.cfg", "kept")})
                   : TestArchive::bytes("zip", {file("bin/modpack.jar", forgeJar()), file("mods/.ghost.jar", "ghost"),
                                                file("mods/plain.jar", "plain"), file("config/.kept.cfg", "kept")});
        server->route("/p/a.zip", TestHttpServer::Response::ok(zip));
        // Both routes exist in each row. The Solder build names the same archive, so the two
        // installers unpack identical bytes.
        server->route(
            "/api/modpack/p/1.0",
            TestHttpServer::Response::ok(
                QJsonDocument(
                    QJsonObject{{"minecraft", "1.12.2"},
                                {"mods", QJsonArray{QJsonObject{{"name", "a"}, {"md5", ""}, {"url", server->url("/p/a.zip").toString()}}}}})
                    .toJson(),
                "application/json"));
        InstanceTask* task = nullptr;
        if (solder)
            task = new Technic::SolderPackInstallTask(services->network(), server->url("/api"), "p", "1.0", "1.12.2");
        else
            task = new Technic::SingleZipPackInstallTask(server->url("/p/a.zip"), "1.12.2");
        QString failure;
        QStringList warnings;
        // Goes the whole way into an instance list, since the warnings are read from the staging
        // and the paths checked are those of the finished instance.
        const QString instance = installStaged(task, &failure, &warnings);
        QVERIFY2(!instance.isEmpty(), qPrintable(failure));
        QVERIFY(!QFileInfo::exists(instance + "/minecraft/mods/.ghost.jar"));
        QVERIFY(!QFileInfo(instance + "/minecraft/mods").isSymLink());
        // With the link refused there is nothing under "mods", so plain.jar is absent there;
        // without the link it is an ordinary file and stays.
        QCOMPARE(QFileInfo::exists(instance + "/minecraft/mods/plain.jar"), !linked);
        // A leading dot alone is no reason to refuse a file; config/.kept.cfg shares it with the
        // ghost jar and is installed.
        QVERIFY(QFileInfo::exists(instance + "/minecraft/config/.kept.cfg"));
        QVERIFY2(warnings.join('\n').contains(linked ? "The link mods of the pack was not installed"
                                                     : "The file mods/.ghost.jar of the pack was not installed"),
                 qPrintable(warnings.join('\n')));
    }

    // Three archives land in order: a later one replaces an earlier one's file; the build's game
    // version replaces the page's.
    void solderInstallsBuildInOrder()
    {
        // The first and third archives both hold config/a.cfg with different content, so the
        // surviving text tells which was applied last.
        const QByteArray first = TestArchive::bytes("zip", {file("config/a.cfg", "first"), file("bin/modpack.jar", forgeJar())});
        const QByteArray second = TestArchive::bytes("zip", {file("mods/b.jar", "b")});
        const QByteArray third = TestArchive::bytes("zip", {file("config/a.cfg", "third")});
        server->route("/files/first.zip", TestHttpServer::Response::ok(first));
        server->route("/files/second.zip", TestHttpServer::Response::ok(second));
        server->route("/files/third.zip", TestHttpServer::Response::ok(third));
        // The entries differ on purpose: version is a string, a number or left out, and md5 is
        // lower case, empty or upper case. All three must be accepted, the empty one without a
        // digest to compare.
        const QJsonArray mods{
            QJsonObject{
                {"name", "base"}, {"version", "1"}, {"md5", QString(md5Hex(first))}, {"url", server->url("/files/first.zip").toString()}},
            QJsonObject{{"name", "b"}, {"version", 2}, {"md5", ""}, {"url", server->url("/files/second.zip").toString()}},
            QJsonObject{{"name", "c"}, {"md5", QString(md5Hex(third).toUpper())}, {"url", server->url("/files/third.zip").toString()}},
        };
        server->route(
            "/api/modpack/my pack/1.0",
            TestHttpServer::Response::ok(QJsonDocument(QJsonObject{{"minecraft", "1.12.2"}, {"mods", mods}}).toJson(), "application/json"));

        // The page's version is 1.7.10 and the build's is 1.12.2, so the saved component shows
        // which one won.
        Technic::SolderPackInstallTask task(services->network(), server->url("/api"), "my pack", "1.0", "1.7.10");
        prepare(task);
        QString reason;
        QVERIFY2(runOnce(task, &reason), qPrintable(reason));
        // The lookup goes by the decoded path, while target holds the raw request, where the space
        // in the slug must have been sent as %20.
        QCOMPARE(server->requestsTo("/api/modpack/my pack/1.0").first().target, QByteArray("/api/modpack/my%20pack/1.0"));
        QFile config(staging() + "/minecraft/config/a.cfg");
        QVERIFY(config.open(QIODevice::ReadOnly));
        QCOMPARE(config.readAll(), QByteArray("third"));
        QVERIFY(QFileInfo::exists(staging() + "/minecraft/mods/b.jar"));
        QCOMPARE(savedComponents(staging()), (QStringList{"net.minecraft=1.12.2", "net.minecraftforge=14.23.5.2860"}));
    }

    // Every bad answer ends the task once, with a reason, and what a bad build names is never fetched.
    void solderRefusesBadBuilds_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("failure");
        // True in the two rows whose fault shows only once an archive has been downloaded; in the
        // others the build itself is turned down.
        QTest::addColumn<bool>("fetchesFiles");

        // Wraps one element in an otherwise sound build. It takes a JSON value, so a bare string
        // can be put where an object belongs.
        const auto build = [](const QJsonValue& mod) {
            return QJsonDocument(QJsonObject{{"minecraft", ""}, {"mods", QJsonArray{mod}}}).toJson();
        };
        // URL is a placeholder, since the server of the row does not exist yet when the rows are
        // built. The test fills it in.
        const QString good = "URL/files/a.zip";
        QTest::newRow("not JSON") << QByteArray("<html>gateway</html>") << "Could not understand pack manifest:\n" << false;
        QTest::newRow("an array") << QByteArray("[]") << "Could not understand pack manifest:\nDocument is not an object" << false;
        QTest::newRow("no mods") << QByteArray("{\"minecraft\": \"1.12.2\"}")
                                 << "Could not understand pack manifest:\n'mods's parent does not contain 'mods'" << false;
        QTest::newRow("string element") << build("a.zip") << "Could not understand pack manifest:\nValue is not an object" << false;
        QTest::newRow("md5 missing") << build(QJsonObject{{"name", "a"}, {"url", good}})
                                     << "Could not understand pack manifest:\n'md5's parent does not contain 'md5'" << false;
        QTest::newRow("md5 not hex") << build(QJsonObject{{"name", "a"}, {"md5", "zz"}, {"url", good}})
                                     << "Could not understand pack manifest:\nthe MD5 digest of a is not valid" << false;
        QTest::newRow("md5 too short") << build(QJsonObject{{"name", "a"}, {"md5", "abcdef"}, {"url", good}})
                                       << "Could not understand pack manifest:\nthe MD5 digest of a is not valid" << false;
        QTest::newRow("md5 wrong") << build(QJsonObject{{"name", "a"}, {"md5", QString(32, '0')}, {"url", good}}) << "" << true;
        QTest::newRow("file address") << build(QJsonObject{{"name", "a"}, {"md5", ""}, {"url", "file:///etc/passwd"}})
                                      << "Could not understand pack manifest:\nfile:///etc/passwd is not a web address" << false;
        QTest::newRow("archive damaged") << build(QJsonObject{{"name", "a"}, {"md5", ""}, {"url", "URL/files/bad.zip"}})
                                         << "Failed to extract modpack" << true;
    }
    void solderRefusesBadBuilds()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, failure);
        QFETCH(bool, fetchesFiles);

        server->route("/files/a.zip", TestHttpServer::Response::ok(TestArchive::bytes("zip", {file("mods/a.jar", "a")})));
        // Starts with the signature of a ZIP entry and then breaks off, so it looks like an
        // archive at first and fails while being read.
        server->route("/files/bad.zip", TestHttpServer::Response::ok("PK\3\4 cut short"));
        // The server's address ends in a slash and the placeholder is followed by one, so the last
        // character is dropped to avoid "//files". The replacement is case sensitive and leaves
        // the "url" keys alone.
        answer.replace("URL", server->url("/").toString().chopped(1).toUtf8());
        server->route("/api/modpack/p/1.0", TestHttpServer::Response::ok(answer, "application/json"));

        Technic::SolderPackInstallTask task(services->network(), server->url("/api"), "p", "1.0", "1.12.2");
        prepare(task);
        QString reason;
        QVERIFY(!runOnce(task, &reason));
        QVERIFY(!reason.isEmpty());
        if (!failure.isEmpty())
            QVERIFY2(reason.startsWith(failure), qPrintable(reason));
        // The two counters are added first and then compared with zero, so a hit on either file
        // counts as a fetch.
        QCOMPARE(server->hits("/files/a.zip") + server->hits("/files/bad.zip") > 0, fetchesFiles);
        // The component list must not appear after a failure, or the staging folder would look
        // like a finished instance.
        QVERIFY(!QFileInfo::exists(staging() + "/zvt-pack.json"));
    }

    // A build of no archives still makes the plain game instance, ending once.
    void solderEmptyBuild()
    {
        // With no archive there is no jar to name a loader, so the game version is the only
        // component. The page's version is empty here, and 1.20.1 comes from the build.
        server->route("/api/modpack/p/2.0", TestHttpServer::Response::ok("{\"minecraft\": \"1.20.1\", \"mods\": []}", "application/json"));
        Technic::SolderPackInstallTask task(services->network(), server->url("/api"), "p", "2.0", "");
        prepare(task);
        QString reason;
        QVERIFY2(runOnce(task, &reason), qPrintable(reason));
        QCOMPARE(savedComponents(staging()), QStringList{"net.minecraft=1.20.1"});
    }

    // When archive 1 of 3 cannot be extracted, archive 2 is never applied.
    void solderStopsAtTheFirstBadArchive()
    {
        server->route("/files/0.zip", TestHttpServer::Response::ok(TestArchive::bytes("zip", {file("mods/zero.jar", "0")})));
        server->route("/files/1.zip", TestHttpServer::Response::ok("not an archive"));
        server->route("/files/2.zip", TestHttpServer::Response::ok(TestArchive::bytes("zip", {file("mods/two.jar", "2")})));
        QJsonArray mods;
        // The names and addresses follow the index, so archive 1, the damaged one, lies between
        // two good ones.
        for (int i = 0; i < 3; ++i)
            mods.append(
                QJsonObject{{"name", QString::number(i)}, {"md5", ""}, {"url", server->url(QString("/files/%1.zip").arg(i)).toString()}});
        server->route(
            "/api/modpack/p/1.0",
            TestHttpServer::Response::ok(QJsonDocument(QJsonObject{{"minecraft", ""}, {"mods", mods}}).toJson(), "application/json"));
        Technic::SolderPackInstallTask task(services->network(), server->url("/api"), "p", "1.0", "1.12.2");
        prepare(task);
        QString reason;
        QVERIFY(!runOnce(task, &reason));
        // Compared in full, because this reason carries no details after it.
        QCOMPARE(reason, QStringLiteral("Failed to extract modpack"));
        // Archive 2 is sound and would unpack, so its missing jar shows that the chain ended at
        // archive 1.
        QVERIFY(!QFileInfo::exists(staging() + "/minecraft/mods/two.jar"));
    }

    // Resolving the build waits on the Solder server: an abort stops it, and nothing follows.
    void solderAbortWhileResolvingEndsAborted()
    {
        TestHttpServer::Response slow = TestHttpServer::Response::ok("{\"minecraft\": \"1.20.1\", \"mods\": []}", "application/json");
        // Holds the answer back long enough for the abort to come first; the wait of 400 ms below
        // is twice as long, so a late answer would still be noticed.
        slow.delayMs = 200;
        server->route("/api/modpack/p/1.0", slow);
        Technic::SolderPackInstallTask task(services->network(), server->url("/api"), "p", "1.0", "");
        prepare(task);
        QSignalSpy finished(&task, &Task::finished);
        QSignalSpy aborted(&task, &Task::aborted);
        task.start();
        QVERIFY(task.canAbort());
        QVERIFY(task.abort());
        QCOMPARE(aborted.size(), 1);
        QTest::qWait(400);  // the answer arrives meanwhile, and must change nothing
        QCOMPARE(finished.size(), 1);
        QVERIFY(!QFileInfo::exists(staging() + "/zvt-pack.json"));
    }
};

// No window system is needed: the install tasks run on a core application alone.
QTEST_GUILESS_MAIN(TechnicInstallTasksTest)
#include "tst_TechnicInstallTasks.moc"
