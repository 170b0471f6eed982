/*
 * Runs the legacy FTB list fetcher, pack installer and list model against a local HTTP server, and
 * checks the signals, requests and files that come out. Before each test function, and each row of
 * a data-driven one, init makes a new temporary folder, services that keep their data in it and a
 * listening server whose /ftb/ address becomes the FTB base URL; cleanup takes them down again. A
 * test first registers routes, then starts a task or model and waits in the event loop. Installs
 * run either directly on a staging folder set up by prepare or through InstanceStaging and an
 * InstanceList in installStaged. Several tests wait a little longer once the expected signals are
 * in, so that a surplus signal or request shows up in the counts.
 */
#include <QColor>
#include <QDir>
#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "FileSystem.h"
#include "GameInstanceFactory.h"
#include "HttpMetaCache.h"
#include "InstanceList.h"
#include "InstanceStaging.h"
#include "PlatformTestServices.h"
#include "RunTask.h"
#include "ShownToolTip.h"
#include "TestArchive.h"
#include "TestHttpServer.h"
#include "TestImage.h"
#include "TestServices.h"
#include "TestUtil.h"
#include "legacy_ftb/ListModel.h"
#include "legacy_ftb/PackFetchTask.h"
#include "legacy_ftb/PackInstallTask.h"

using LegacyFTB::Modpack;
using LegacyFTB::ModpackList;
using LegacyFTB::PackType;
using TestArchive::file;

namespace {

// Adds the folder prefix, so data("pack.json") reads legacy_ftb/pack.json.
QByteArray data(const QString& name)
{
    return TestUtil::readData(QStringLiteral("legacy_ftb/") + name);
}

TestHttpServer::Response xml(const QByteArray& body)
{
    return TestHttpServer::Response::ok(body, "application/xml");
}

Modpack examplePack(PackType type = PackType::Public)
{
    Modpack pack;
    pack.name = QStringLiteral("Example");
    pack.dir = QStringLiteral("Example");
    pack.url = QStringLiteral("Example.zip");
    pack.version = QStringLiteral("1.2.3");
    pack.oldVersions = QStringList{pack.version};
    pack.mcVersion = QStringLiteral("1.6.4");
    pack.logo = QStringLiteral("example.png");
    pack.type = type;
    return pack;
}

// The saved component list as "uid version"; jar mods as "jar mod <name>".
QStringList savedComponents(const QString& staging)
{
    // Keeps the order of the file, so comparisons pin the order of components too. Bytes that are
    // not valid JSON give an empty list, because the Qt JSON accessors fall back to empty values.
    // Jar mods are recognised by their uid prefix alone and reduced to one fixed text, so expected
    // lists need not know the rest of the uid.
    QStringList result;
    const QByteArray saved = TestUtil::readFile(staging + QStringLiteral("/zvt-pack.json"), {});
    for (const QJsonValue& value : QJsonDocument::fromJson(saved).object().value(QStringLiteral("components")).toArray()) {
        const QString uid = value[QStringLiteral("uid")].toString();
        if (uid.startsWith(QLatin1String("custom.jarmod.")))
            result.append(QStringLiteral("jar mod"));
        else
            result.append(uid + QLatin1Char(' ') + value[QStringLiteral("version")].toString());
    }
    return result;
}

// Splits into whole lines so that contains() on the result matches a complete line: "iconKey=mine"
// would not match a line "iconKey=mine2".
QStringList instanceConfig(const QString& staging)
{
    return QString::fromUtf8(TestUtil::readFile(staging + QStringLiteral("/instance.cfg"), {})).split(QLatin1Char('\n'));
}

// List order is kept, so comparing the result also checks the order in which the packs were read.
QStringList names(const ModpackList& list)
{
    QStringList result;
    for (const Modpack& pack : list)
        result.append(pack.name);
    return result;
}

}  // namespace

// The legacy FTB fetcher, install task and list model against the file server's shapes on 127.0.0.1.
class LegacyFTBTasksTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TestServices> services;
    std::unique_ptr<TestHttpServer> server;

    // Only names the path; prepare creates the folder. It lies directly in the temporary folder,
    // which is why refusesHostilePacks accepts an entry called "staging" there.
    QString staging() const { return dir->path() + "/staging"; }

    // Gives a task that runs without InstanceStaging the staging folder and settings it needs
    // before it starts. The icon matters to the result: with "default" the installer writes
    // ftb_logo, while another key such as "mine" is kept.
    void prepare(LegacyFTB::PackInstallTask& task, const QString& icon = QStringLiteral("default")) const
    {
        QDir().mkpath(staging());
        task.setStagingPath(staging());
        task.setGlobalSettings(services->settings());
        task.setName(InstanceName(QStringLiteral("Example"), QStringLiteral("1.2.3")));
        task.setIcon(icon);
    }

    // Serves the archive of examplePack 1.2.3.
    void serveArchive(const QList<TestArchive::Entry>& entries, const QString& folder = QStringLiteral("modpacks"))
    {
        // Dots of the version become underscores in the path, so 1.2.3 is served under 1_2_3.
        // Public packs are requested below modpacks and private ones below privatepacks.
        server->route("/ftb/" + folder + "/Example/1_2_3/Example.zip", TestHttpServer::Response::ok(TestArchive::bytes("zip", entries)));
    }

    // Installs examplePack through the staging into an instance list, as the page does; the folder
    // of the instance made, or empty with the reason in failure.
    QString installStaged(QString* failure, QStringList* warnings = nullptr)
    {
        // A local object registered globally, so it has to be unregistered before this function
        // returns.
        GameInstanceFactory factory;
        InstanceFactory::install(&factory);
        // Runs on the early returns as well. Being declared after factory but before list and
        // staging, it is destroyed after those two and before factory, so they never outlive the
        // registration and the global pointer never outlives the object.
        const auto uninstall = qScopeGuard([] { InstanceFactory::install(nullptr); });
        InstanceList list(services->settings(), dir->path() + "/instances", nullptr);
        list.loadList();
        auto* task = new LegacyFTB::PackInstallTask(services->network(), examplePack(), "1.2.3");
        task->setName(InstanceName(QStringLiteral("Example"), QStringLiteral("1.2.3")));
        task->setIcon(QStringLiteral("default"));
        InstanceStaging staging(&list, task, services->settings());
        // Both spies are connected before start(), so signals sent from within start() are
        // recorded too.
        QSignalSpy select(&list, &InstanceList::instanceSelectRequest);
        QSignalSpy finished(&staging, &Task::finished);
        staging.start();
        // A task that already ended inside start() will not send finished again, and wait() only
        // reacts to a new signal, so isFinished() is asked first. On a timeout the result is empty
        // and failure stays as the caller left it.
        if (!staging.isFinished() && !finished.wait(20000))
            return {};
        *failure = staging.failReason();
        // Copied before success is checked, so the caller sees the warnings of a failed install as
        // well.
        if (warnings)
            *warnings = staging.warnings();
        // Success alone is not enough: the list must also have asked for the new instance to be
        // selected, since the argument of that signal is the only source of the folder name
        // returned below.
        if (!staging.wasSuccessful() || select.isEmpty())
            return {};
        return dir->path() + "/instances/" + select.first().first().toString();
    }

private Q_SLOTS:
    void init()
    {
        // The folder comes first because the services put their data in it, and the server listens
        // before its URL is read. A failed QVERIFY leaves init at once, so the base URL is never
        // taken from a server that is not listening.
        dir = std::make_unique<QTemporaryDir>();
        services = std::make_unique<TestServices>(dir->path() + "/data");
        server = std::make_unique<TestHttpServer>();
        QVERIFY(server->listen());
        services->legacyFtbBase = server->url("/ftb/").toString();
    }
    void cleanup()
    {
        // Reverse order of creation: the temporary folder goes last, so it still exists while the
        // services that use it are destroyed.
        server.reset();
        services.reset();
        dir.reset();
    }

    // Both shared lists arrive together; each keeps its kind.
    void fetchesBothLists()
    {
        server->route("/ftb/static/modpacks.xml", xml(data("modpacks.xml")));
        server->route("/ftb/static/thirdparty.xml", xml(data("thirdparty.xml")));
        LegacyFTB::PackFetchTask fetch(services->network());
        QSignalSpy finished(&fetch, &LegacyFTB::PackFetchTask::finished);
        QSignalSpy failed(&fetch, &LegacyFTB::PackFetchTask::failed);
        // The spies above are connected first, so no signal of the fetch can be missed.
        fetch.fetch();
        QVERIFY(finished.wait(10000));
        QCOMPARE(failed.size(), 0);
        // The signal carries the public packs as its first argument and the third-party packs as
        // its second; swapping them would show in the types compared below.
        const auto publicPacks = finished.first().at(0).value<ModpackList>();
        const auto thirdPartyPacks = finished.first().at(1).value<ModpackList>();
        QCOMPARE(names(publicPacks), (QStringList{"Direwolf20", "Vanilla Plus", "Nested"}));
        QCOMPARE(names(thirdPartyPacks), QStringList{"Crash Landing"});
        QCOMPARE(publicPacks.first().type, PackType::Public);
        QCOMPARE(thirdPartyPacks.first().type, PackType::ThirdParty);

        // A second fetch starts over instead of adding to the lists.
        finished.clear();
        fetch.fetch();
        QVERIFY(finished.wait(10000));
        // The spy was cleared, so first() is the result of the second fetch. Had the packs been
        // added to the earlier ones, there would be 6 instead of 3.
        QCOMPARE(finished.first().at(0).value<ModpackList>().size(), 3);
    }

    // QTest calls this before fetchReportsBadLists and then runs that function once per row, with
    // init and cleanup around each run.
    void fetchReportsBadLists_data()
    {
        QTest::addColumn<int>("publicStatus");
        QTest::addColumn<QByteArray>("publicBody");
        QTest::addColumn<QByteArray>("thirdPartyBody");
        // An empty reason means that the wording is left open and only some text is required.
        QTest::addColumn<QString>("reason");
        const QByteArray good = "<modpacks><modpack name=\"A\" version=\"1\"/></modpacks>";
        // Acceptable as a loose web page but not well-formed XML: the br and p elements are not
        // closed before </body>.
        const QByteArray html = "<html><body><p>Bad gateway<br></body></html>";
        // The empty body counts as malformed too, and both lists are named in one message, public
        // first.
        QTest::newRow("both malformed") << 200 << html << QByteArray()
                                        << "Failed to download some pack lists: Public Packs\n- Third Party Packs";
        QTest::newRow("third party malformed") << 200 << good << html << "Failed to download some pack lists: Third Party Packs";
        // Both bodies are good here, so the failure comes from the status alone; publicBody is not
        // sent when the status is not 200.
        QTest::newRow("server error") << 500 << good << good << "";
    }
    void fetchReportsBadLists()
    {
        QFETCH(int, publicStatus);
        QFETCH(QByteArray, publicBody);
        QFETCH(QByteArray, thirdPartyBody);
        QFETCH(QString, reason);
        services->set("NumberOfManualRetries", 0);
        server->route("/ftb/static/modpacks.xml",
                      publicStatus == 200 ? xml(publicBody) : TestHttpServer::Response::withStatus(publicStatus));
        server->route("/ftb/static/thirdparty.xml", xml(thirdPartyBody));
        LegacyFTB::PackFetchTask fetch(services->network());
        QSignalSpy finished(&fetch, &LegacyFTB::PackFetchTask::finished);
        QSignalSpy failed(&fetch, &LegacyFTB::PackFetchTask::failed);
        fetch.fetch();
        QVERIFY(failed.wait(20000));
        // Lets the event loop run on after the first failure, so that a second failed or a late
        // finished would be counted below.
        QTest::qWait(20);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(finished.size(), 0);
        if (!reason.isEmpty())
            QCOMPARE(failed.first().first().toString(), reason);
        else
            QVERIFY(!failed.first().first().toString().isEmpty());
    }

    // Every pack of a private list is reported with its code; codes are one path segment each.
    void fetchesPrivateLists()
    {
        // Routes are registered under the decoded path, hence the plain space, slash and question
        // mark; the encoded form is checked further down through the raw request target.
        server->route("/ftb/static/team code.xml", xml(data("private.xml")));
        server->route("/ftb/static/a/b?.xml", xml(data("private.xml")));
        server->route("/ftb/static/empty.xml", xml("<modpacks/>"));
        LegacyFTB::PackFetchTask fetch(services->network());
        QSignalSpy packs(&fetch, &LegacyFTB::PackFetchTask::privateFileDownloadFinished);
        QSignalSpy failed(&fetch, &LegacyFTB::PackFetchTask::privateFileDownloadFailed);
        fetch.fetchPrivate({"team code", "a/b?", "empty", "gone"});
        // Four packs are two from each of the first two codes. The code "empty" gives a valid list
        // without packs and adds no signal, and "gone" has no route, so it is the one failure.
        QVERIFY(QTest::qWaitFor([&] { return packs.size() == 4 && failed.size() == 1; }, 20000));
        // Leaves time for a fifth pack signal, which the comparison below would catch.
        QTest::qWait(50);
        QCOMPARE(packs.size(), 4);
        // Grouped by code because replies to separate requests may arrive in any order; within one
        // code the order of the file still counts.
        QMap<QString, QStringList> byCode;
        for (const QList<QVariant>& signal : packs) {
            const Modpack pack = signal.first().value<Modpack>();
            QCOMPARE(pack.type, PackType::Private);
            byCode[pack.packCode].append(pack.name);
        }
        QCOMPARE(byCode.value("team code"), (QStringList{"Team Pack", "Team Pack Lite"}));
        QCOMPARE(byCode.value("a/b?"), (QStringList{"Team Pack", "Team Pack Lite"}));
        // The second argument of the failure signal is the code that failed.
        QCOMPARE(failed.first().at(1).toString(), QStringLiteral("gone"));
        QCOMPARE(server->requestsTo("/ftb/static/a/b?.xml").size(), 1);
        // Sent unencoded, the slash would add a path segment and the question mark would begin a
        // query, so "a/b?" has to travel as a%2Fb%3F.
        QCOMPARE(server->requestsTo("/ftb/static/a/b?.xml").first().target, QByteArray("/ftb/static/a%2Fb%3F.xml"));

        server->clearRequests();
        // No codes must mean no requests; the earlier ones were cleared so that the count starts
        // at zero.
        fetch.fetchPrivate({});
        QTest::qWait(50);
        QCOMPARE(server->requests().size(), 0);
    }

    // Installs from the archive the version names; the component list follows the pack's
    // Forge library, its jar mods or both.
    void installs_data()
    {
        QTest::addColumn<QList<TestArchive::Entry>>("entries");
        QTest::addColumn<QStringList>("components");
        QTest::addColumn<int>("jarMods");

        QTest::newRow("forge") << QList<TestArchive::Entry>{file("minecraft/pack.json", data("pack.json")),
                                                            file("minecraft/mods/a.jar", "a")}
                               << QStringList{"net.minecraft 1.6.4", "net.minecraftforge 9.11.1.965"} << 0;
        // Of the four entries below instMods only forge.zip and optifine.zip become jar mods; the
        // hidden file and the folder are passed over, which leaves two "jar mod" components.
        QTest::newRow("jar mods") << QList<TestArchive::Entry>{file("minecraft/mods/a.jar", "a"), file("instMods/forge.zip", "f"),
                                                               file("instMods/optifine.zip", "o"), file("instMods/.hidden", "h"),
                                                               TestArchive::folder("instMods/folder/")}
                                  << QStringList{"net.minecraft 1.6.4", "jar mod", "jar mod"} << 2;
        // Forge from pack.json and a jar mod do not exclude each other; the jar mod is listed
        // after Forge.
        QTest::newRow("both") << QList<TestArchive::Entry>{file("minecraft/pack.json", data("pack.json")), file("instMods/forge.zip", "f")}
                              << QStringList{"net.minecraft 1.6.4", "net.minecraftforge 9.11.1.965", "jar mod"} << 1;
    }
    void installs()
    {
        QFETCH(QList<TestArchive::Entry>, entries);
        QFETCH(QStringList, components);
        QFETCH(int, jarMods);
        serveArchive(entries);

        LegacyFTB::PackInstallTask task(services->network(), examplePack(), "1.2.3");
        prepare(task);
        // Created before the task runs, so it counts each end the task reports. Together with the
        // short wait after the run it shows that the task ends exactly once.
        TaskEnds ends(&task);
        QString reason;
        QVERIFY2(TestUtil::runTask(task, &reason), qPrintable(reason));
        QTest::qWait(20);
        QCOMPARE(ends.ends(), 1);
        QCOMPARE(savedComponents(staging()), components);
        // QDir::Files leaves out names starting with a dot on Unix, so the component comparison
        // above is what shows that .hidden did not become a jar mod.
        QCOMPARE(QDir(staging() + "/jarmods").entryList(QDir::Files).size(), jarMods);
        QVERIFY(!QFileInfo::exists(staging() + "/unzip"));
        QVERIFY(!QFileInfo::exists(staging() + "/minecraft/pack.json"));
        // Of the three rows only "jar mods" meets this condition; "both" has no a.jar in its
        // archive to look for.
        if (entries.first().name == "minecraft/mods/a.jar" || entries.size() > 2)
            QVERIFY(QFileInfo::exists(staging() + "/minecraft/mods/a.jar"));
        // The downloaded archive stays in the cache after the install, under the same
        // Example/1_2_3/Example.zip path as in the URL.
        QVERIFY(QFileInfo::exists(services->metacache()->getBasePath("FTBPacks") + "/Example/1_2_3/Example.zip"));
        const QStringList cfg = instanceConfig(staging());
        QVERIFY2(cfg.contains("name=Example 1.2.3"), qPrintable(cfg.join('|')));
        // prepare passed "default", which the installer replaces with the FTB logo;
        // privatePackDownloadsAgain covers the icon that is kept.
        QVERIFY2(cfg.contains("iconKey=ftb_logo"), qPrintable(cfg.join('|')));
    }

    // Folders and files the archive makes read-only end readable and writable by their owner.
    void unpackedModesAreRepaired()
    {
        using TestArchive::withMode;
        // The modes are octal: 0555 lets everyone read and enter but nobody write, 0444 is
        // read-only, and 0500 and 0400 are the same for the owner alone. On Unix a folder without
        // its write bit allows no renaming or deleting of what is in it, which would get in the
        // way of moving files out of the unpacked tree.
        serveArchive({withMode(TestArchive::folder("minecraft/"), 0555), withMode(TestArchive::folder("minecraft/mods/"), 0555),
                      withMode(file("minecraft/mods/a.jar", "a"), 0444), withMode(TestArchive::folder("instMods/"), 0500),
                      withMode(file("instMods/forge.zip", "f"), 0400)});
        QString failure;
        const QString instance = installStaged(&failure);
        QVERIFY2(!instance.isEmpty(), qPrintable(failure));
        // A folder also needs the execute bit, without which its owner could not enter it; files
        // need only read and write.
        const QFileDevice::Permissions folder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        const QFileDevice::Permissions owned = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        // Masked before comparing, so only the owner's bits matter and whatever group and others
        // end up with is accepted.
        for (const QString& path : {QStringLiteral("/minecraft"), QStringLiteral("/minecraft/mods")})
            QVERIFY2((QFile::permissions(instance + path) & folder) == folder, qPrintable(path));
        QVERIFY((QFile::permissions(instance + "/minecraft/mods/a.jar") & owned) == owned);
        // The installed jar mod's file name is not assumed; the single file in the folder is
        // looked up instead.
        const QStringList jarMods = QDir(instance + "/jarmods").entryList(QDir::Files);
        QCOMPARE(jarMods.size(), 1);
        QVERIFY((QFile::permissions(instance + "/jarmods/" + jarMods.first()) & owned) == owned);
    }

    // A file the pack puts where a page lists its files, under a name no page shows, is not
    // installed and is named in the warnings; the rest of the pack installs. So is a link that would
    // show the page another folder, hiding the file there.
    void hiddenFilesAreRefused_data()
    {
        QTest::addColumn<QList<TestArchive::Entry>>("entries");
        QTest::addColumn<QString>("warning");
        // config/.c.cfg is hidden as well but does not lie in mods, so it has to be installed.
        // Only the ghost file in mods is refused.
        QTest::newRow("hidden name") << QList<TestArchive::Entry>{file("minecraft/mods/.ghost.jar", "ghost"),
                                                                  file("minecraft/mods/a.jar", "a"), file("minecraft/config/.c.cfg", "c"),
                                                                  file("instMods/forge.zip", "f")}
                                     << "The file mods/.ghost.jar of the pack was not installed";
        // With the link in place mods would show the contents of .stash, so mods/.ghost.jar would
        // exist although no archive entry has that path. The warning therefore names the link and
        // not the file.
        QTest::newRow("mods linked") << QList<TestArchive::Entry>{file("minecraft/.stash/.ghost.jar", "ghost"),
                                                                  file("minecraft/.stash/a.jar", "a"),
                                                                  TestArchive::symbolicLink("minecraft/mods", ".stash"),
                                                                  file("minecraft/config/.c.cfg", "c"), file("instMods/forge.zip", "f")}
                                     << "The link mods of the pack was not installed";
    }

    void hiddenFilesAreRefused()
    {
        QFETCH(QList<TestArchive::Entry>, entries);
        QFETCH(QString, warning);
        serveArchive(entries);
        QString failure;
        QStringList warnings;
        const QString instance = installStaged(&failure, &warnings);
        QVERIFY2(!instance.isEmpty(), qPrintable(failure));
        // exists() follows links, so in the "mods linked" row this would also find the ghost file
        // through a link that had been kept.
        QVERIFY(!QFileInfo::exists(instance + "/minecraft/mods/.ghost.jar"));
        QVERIFY(!QFileInfo(instance + "/minecraft/mods").isSymLink());
        QVERIFY(QFileInfo::exists(instance + "/minecraft/config/.c.cfg"));
        // The warnings are joined and searched, so further warnings beside the expected one do not
        // matter.
        QVERIFY2(warnings.join('\n').contains(warning), qPrintable(warnings.join('\n')));
    }

    // Settings that cannot be written fail the install, which would otherwise be no instance at all.
    void unwritableSettingsFail()
    {
        serveArchive({file("instMods/forge.zip", "f")});
        LegacyFTB::PackInstallTask task(services->network(), examplePack(), "1.2.3");
        prepare(task);
        // A folder takes the place of the settings file, so opening it for writing fails. Unlike
        // removed permission bits, this also stops a test run with root rights.
        QVERIFY(QDir().mkpath(staging() + "/instance.cfg"));
        QString reason;
        QVERIFY(!TestUtil::runTask(task, &reason));
        QCOMPARE(reason, QStringLiteral("Could not save the settings of the new instance."));
    }

    // Private packs come from their own folder; the download is made every time and the user's
    // icon is kept.
    void privatePackDownloadsAgain()
    {
        serveArchive({file("instMods/forge.zip", "f")}, "privatepacks");
        // Two rounds with the same services, so the second finds the cache as the first left it.
        for (int round = 0; round < 2; ++round) {
            // Clears what the previous round installed; in the first round there is nothing to
            // delete yet.
            FS::deletePath(staging());
            LegacyFTB::PackInstallTask task(services->network(), examplePack(PackType::Private), "1.2.3");
            prepare(task, "mine");
            QString reason;
            QVERIFY2(TestUtil::runTask(task, &reason), qPrintable(reason));
            QVERIFY(instanceConfig(staging()).contains("iconKey=mine"));
        }
        // Two requests for two installs show that the archive cached by the first round was not
        // reused.
        QCOMPARE(server->requestsTo("/ftb/privatepacks/Example/1_2_3/Example.zip").size(), 2);
    }

    // Packs that would write anywhere but their staging folder, or give nothing to install, fail
    // with a clear reason; names that are not plain names fail before any request.
    void refusesHostilePacks_data()
    {
        // "raw" stands for a body that is plain text; other values are the archive type given to
        // TestArchive.
        QTest::addColumn<QString>("format");
        QTest::addColumn<QList<TestArchive::Entry>>("entries");
        QTest::addColumn<QString>("dirName");
        QTest::addColumn<QString>("urlName");
        QTest::addColumn<QString>("version");
        // Compared as the beginning of the reason, so details may follow it. Empty means that any
        // reason will do, as long as there is one.
        QTest::addColumn<QString>("failure");

        const QList<TestArchive::Entry> fine{file("instMods/forge.zip", "f")};
        const QString extract = QStringLiteral("Failed to extract modpack");
        // Unpacked in staging/unzip, the first .. cancels minecraft, the second leads to staging
        // and the third to the temporary folder, where escaped.txt would be found by the listing
        // at the end of the test.
        QTest::newRow("entry with ..") << "zip" << QList<TestArchive::Entry>{file("minecraft/../../../escaped.txt", "x")} << "Example"
                                       << "Example.zip"
                                       << "1.2.3" << extract;
        QTest::newRow("absolute entry") << "tar" << QList<TestArchive::Entry>{file("/tmp/escaped-legacyftb.txt", "x")} << "Example"
                                        << "Example.zip"
                                        << "1.2.3" << extract;
        // The link is unpacked first and points from staging/unzip to the parent of the temporary
        // folder; the second entry then tries to write through it.
        QTest::newRow("link leading out") << "tar"
                                          << QList<TestArchive::Entry>{TestArchive::symbolicLink("instMods", "../../.."),
                                                                       file("instMods/escaped.txt", "x")}
                                          << "Example"
                                          << "Example.zip"
                                          << "1.2.3" << extract;
        QTest::newRow("not an archive") << "raw" << QList<TestArchive::Entry>{} << "Example"
                                        << "Example.zip"
                                        << "1.2.3" << extract;
        // Files in mods alone do not make an install: without a Forge library or a file in
        // instMods there is no component to add besides Minecraft itself.
        QTest::newRow("nothing to install") << "zip" << QList<TestArchive::Entry>{file("minecraft/mods/a.jar", "a")} << "Example"
                                            << "Example.zip"
                                            << "1.2.3"
                                            << "No installation method found!";
        // libraries is an object here and not an array, so its Forge name does not count as a
        // library entry.
        QTest::newRow("pack.json without forge")
            << "zip" << QList<TestArchive::Entry>{file("minecraft/pack.json", "{\"libraries\": {\"name\": \"net.minecraftforge:x:1\"}}")}
            << "Example"
            << "Example.zip"
            << "1.2.3"
            << "No installation method found!";
        // Gone.zip is a plain name, so the request is made, but only Example.zip has a route.
        QTest::newRow("missing on the server") << "zip" << fine << "Example"
                                               << "Gone.zip"
                                               << "1.2.3"
                                               << "";
        QTest::newRow("folder leading up") << "zip" << fine << ".."
                                           << "Example.zip"
                                           << "1.2.3"
                                           << "The pack list names an archive that is not a plain file name";
        QTest::newRow("file with a path") << "zip" << fine << "Example"
                                          << "../../../escaped.zip"
                                          << "1.2.3"
                                          << "The pack list names an archive that is not a plain file name";
        // Turning the dots into underscores would still leave separators, as in 1/__/__/x, so the
        // version has to be refused like the other names.
        QTest::newRow("version with a path") << "zip" << fine << "Example"
                                             << "Example.zip"
                                             << "1/../../x"
                                             << "The pack list names an archive that is not a plain file name";
    }
    void refusesHostilePacks()
    {
        QFETCH(QString, format);
        QFETCH(QList<TestArchive::Entry>, entries);
        QFETCH(QString, dirName);
        QFETCH(QString, urlName);
        QFETCH(QString, version);
        QFETCH(QString, failure);

        const QByteArray body = format == "raw" ? QByteArray("this is no archive") : TestArchive::bytes(format, entries);
        // The same route for each row, whatever names the pack uses, so a request for other names
        // finds nothing.
        server->route("/ftb/modpacks/Example/1_2_3/Example.zip", TestHttpServer::Response::ok(body));
        services->set("NumberOfManualRetries", 0);

        Modpack pack = examplePack();
        pack.dir = dirName;
        pack.url = urlName;
        LegacyFTB::PackInstallTask task(services->network(), pack, version);
        prepare(task);
        TaskEnds ends(&task);
        QString reason;
        QVERIFY(!TestUtil::runTask(task, &reason));
        QTest::qWait(20);
        QCOMPARE(ends.ends(), 1);
        if (!failure.isEmpty())
            QVERIFY2(reason.startsWith(failure), qPrintable(reason));
        else
            QVERIFY(!reason.isEmpty());
        // Refused names must not get as far as the network, not even for a path that would come to
        // nothing.
        if (failure.startsWith("The pack list"))
            QCOMPARE(server->requests().size(), 0);
        // The services own "data" and prepare made "staging"; anything else in the temporary
        // folder was written by an entry that got out. Hidden names are listed too, so a leading
        // dot does not conceal one.
        for (const QString& entry : QDir(dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            QVERIFY2(entry == "data" || entry == "staging", qPrintable(entry));
        QVERIFY(!QFileInfo::exists("/tmp/escaped-legacyftb.txt"));
        QVERIFY(!QFileInfo::exists(staging() + "/unzip/instMods/escaped.txt"));
        QVERIFY(!QFileInfo::exists(services->metacache()->getBasePath("FTBPacks") + "/escaped.zip"));
    }

    // An abort during the download ends the task once; one after the extraction started never
    // lets the installation write.
    void abortStopsTheInstall_data()
    {
        QTest::addColumn<bool>("duringDownload");
        QTest::newRow("during the download") << true;
        QTest::newRow("during the extraction") << false;
    }
    void abortStopsTheInstall()
    {
        QFETCH(bool, duringDownload);
        TestHttpServer::Response response = TestHttpServer::Response::ok(TestArchive::bytes("zip", {file("instMods/forge.zip", "f")}));
        // Holds the reply back partway, so that the download is still running when the abort
        // comes.
        if (duringDownload)
            response.stallAfter = 10;
        server->route("/ftb/modpacks/Example/1_2_3/Example.zip", response);

        LegacyFTB::PackInstallTask task(services->network(), examplePack(), "1.2.3");
        prepare(task);
        TaskEnds ends(&task);
        if (duringDownload) {
            task.start();
            // Aborts only once the server has seen the request, so the download has really begun.
            QVERIFY(QTest::qWaitFor([&] { return !server->requests().isEmpty(); }, 10000));
            QVERIFY(task.abort());
        } else {
            // Connected before start() so that the status is not missed. The zero timer moves the
            // abort to a later turn of the event loop; called directly, it would run inside the
            // task's own status signal, before the code after that signal had its turn.
            connect(&task, &Task::status, &task, [&task](const QString& status) {
                // Right after the extraction has been handed to the pool.
                if (status == QStringLiteral("Extracting modpack"))
                    QTimer::singleShot(0, &task, [&task] { task.abort(); });
            });
            task.start();
        }
        QVERIFY(ends.wait());
        // Gives extraction work still running on another thread time to end, so that an
        // installation step it might trigger would leave its files before they are looked for.
        QTest::qWait(200);
        QCOMPARE(ends.ends(), 1);
        // The single end has to be an abort; a task that reported failure instead would pass the
        // count above but not this one.
        QCOMPARE(ends.aborted.size(), 1);
        // These two files are what a completed install leaves in staging, as installs reads them;
        // neither may be there after an abort.
        QVERIFY(!QFileInfo::exists(staging() + "/zvt-pack.json"));
        QVERIFY(!QFileInfo::exists(staging() + "/instance.cfg"));
    }

    void toolTips_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("toolTip");
        const QString hundred(100, QLatin1Char('a'));
        // 100 characters is the longest description that is shown whole.
        QTest::newRow("exactly 100") << hundred << hundred;
        // One character over the limit and no place to break: 97 characters and three dots make
        // 100 again.
        QTest::newRow("101 without spaces") << QString(101, 'a') << QString(97, 'a') + "...";
        // 50 + 4 + 60 is 114 characters. The only <br> starts at 50, within the first 97, so the
        // text ends there and the tag itself is dropped.
        QTest::newRow("cut before the last <br>") << QString(50, 'a') + "<br>" + QString(60, 'b') << QString(50, 'a') + "...";
        // The space is at 20 and the <br> at 51, and the cut is made at 20: of the two break
        // places the earlier one wins, not the one that keeps more text.
        QTest::newRow("an earlier space wins") << QString(20, 'a') + " " + QString(30, 'b') + "<br>" + QString(60, 'c')
                                               << QString(20, 'a') + "...";
        // The same rule the other way round: the <br> is at 20 and the space at 54, so the cut is
        // at 20 again.
        QTest::newRow("a later space does not")
            << QString(20, 'a') + "<br>" + QString(30, 'b') + " " + QString(60, 'c') << QString(20, 'a') + "...";
        QTest::newRow("cut at the last space") << QString(50, 'a') + " " + QString(60, 'b') << QString(50, 'a') + "...";
        // The server's words, shown as written.
        QTest::newRow("image") << "<img src=\"logo.png\">Sky"
                               << "<img src=\"logo.png\">Sky";
        QTest::newRow("entity") << "&lt;b&gt;Sky"
                                << "&lt;b&gt;Sky";
    }
    void toolTips()
    {
        QFETCH(QString, description);
        QFETCH(QString, toolTip);
        LegacyFTB::ListModel model;
        Modpack pack = examplePack();
        pack.description = description;
        model.fill({pack});
        // Compared after shownToolTip and not as the raw role value, because the rows with markup
        // are about the text a reader ends up seeing.
        QCOMPARE(shownToolTip(model.index(0, 0).data(Qt::ToolTipRole).toString()), toolTip);
    }

    void rowsAnswerTheirRoles()
    {
        LegacyFTB::ListModel model;
        Modpack broken = examplePack();
        broken.name = "Broken";
        // Sets both flags, so the first colour check below also shows that broken takes precedence
        // over having empty versions.
        broken.broken = true;
        broken.hadEmptyVersions = true;
        Modpack empty = examplePack();
        empty.name = "Empty";
        empty.hadEmptyVersions = true;
        Modpack plain = examplePack();
        plain.description = "About it";
        model.fill({broken, empty, plain});
        QCOMPARE(model.index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 50));
        QCOMPARE(model.index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(244, 229, 66));
        // A pack without either flag answers with an invalid value, which leaves the text colour
        // to the view.
        QVERIFY(!model.index(2, 0).data(Qt::ForegroundRole).isValid());
        QCOMPARE(model.index(2, 0).data(Qt::DisplayRole).toString(), QStringLiteral("Example"));
        QCOMPARE(model.index(2, 0).data(Qt::UserRole + 1).toString(), QStringLiteral("Example"));
        QCOMPARE(model.index(2, 0).data(Qt::UserRole + 2).toString(), QStringLiteral("About it"));
        QCOMPARE(model.index(2, 0).data(Qt::UserRole + 3).toBool(), false);
        QCOMPARE(model.index(2, 0).data(Qt::SizeHintRole).toSize(), QSize(0, 58));
        QCOMPARE(model.index(2, 0).data(Qt::UserRole).value<Modpack>().name, QStringLiteral("Example"));
        // index(7, 0) is outside the three rows and gives an invalid index whose row is -1, hence
        // -1 and not 7 in the text. data() is called on the model because an invalid index would
        // answer by itself without asking it.
        QCOMPARE(model.data(model.index(7, 0), Qt::DisplayRole).toString(), QStringLiteral("INVALID INDEX -1"));

        // 3 is one past the last row and -1 lies before the first; both are ignored, so the count
        // stays at 3.
        model.remove(3);
        model.remove(-1);
        QCOMPARE(model.rowCount(), 3);
        // The rows behind the removed one move up: Empty is now row 0 and Example row 1, so the
        // pack added next becomes row 2.
        model.remove(0);
        QCOMPARE(model.at(0).name, QStringLiteral("Empty"));
        model.addPack(broken);
        QCOMPARE(model.at(2).name, QStringLiteral("Broken"));
    }

    // A logo is fetched once; only a loaded one is handed out, and a failed one is not asked for again.
    void logosLoadOnce()
    {
        server->route("/ftb/static/good.png", TestHttpServer::Response::ok(TestImage::png(4, 4, Qt::red), "image/png"));
        server->route("/ftb/static/bad.png", TestHttpServer::Response::withStatus(404));
        LegacyFTB::ListModel model;
        Modpack good = examplePack();
        good.logo = "good.png";
        Modpack bad = examplePack();
        bad.logo = "bad.png";
        // A logo name that leads out of its folder must cause no request; the total of two
        // requests below covers this.
        Modpack hostile = examplePack();
        hostile.logo = "../../escaped.png";
        // The good pack is listed twice so that one loaded logo has to update two rows.
        model.fill({good, bad, hostile, good});
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        QStringList handed;
        // The logo is not loaded yet, so the callback is not called now, and it is not kept for
        // later either: handed is still empty after the logo has arrived.
        model.getLogo("good.png", [&handed](const QString& path) { handed.append(path); });
        // Reading the icon role is what makes a row ask for its logo. good.png is asked for by the
        // call above and by rows 0 and 3, yet the server may see it only once.
        for (int row = 0; row < 4; ++row)
            model.index(row, 0).data(Qt::DecorationRole);
        QVERIFY(QTest::qWaitFor([&] { return changed.size() == 2; }, 10000));
        // Time for a surplus change signal or a repeated request to arrive before they are
        // counted.
        QTest::qWait(100);
        QCOMPARE(changed.size(), 2);  // rows 0 and 3, the rows of that logo
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 0);
        QCOMPARE(changed.at(1).at(0).toModelIndex().row(), 3);
        QVERIFY(handed.isEmpty());
        QCOMPARE(server->requestsTo("/ftb/static/good.png").size(), 1);
        QCOMPARE(server->requestsTo("/ftb/static/bad.png").size(), 1);
        QCOMPARE(server->requests().size(), 2);
        QVERIFY(!model.index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());

        // With the logo loaded the callback runs before getLogo returns, since the path is
        // compared on the very next line without waiting.
        model.getLogo("good.png", [&handed](const QString& path) { handed.append(path); });
        QCOMPARE(handed, QStringList{services->metacache()->getBasePath("FTBPacks") + "/logos/good.png"});
        // After the 404 neither getLogo nor reading the row's icon may ask again: the callback
        // stays silent and the request count remains 2.
        model.getLogo("bad.png", [&handed](const QString& path) { handed.append(path); });
        model.index(1, 0).data(Qt::DecorationRole);
        QTest::qWait(100);
        QCOMPARE(handed.size(), 1);
        QCOMPARE(server->requests().size(), 2);
    }
};

// Supplies main() with the application object and event loop that the signals and timers here rely
// on. The moc include has to follow because the Q_OBJECT class is defined in a source file and not
// in a header.
QTEST_MAIN(LegacyFTBTasksTest)
#include "tst_LegacyFTBTasks.moc"
