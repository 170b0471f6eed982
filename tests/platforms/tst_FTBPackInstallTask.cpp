/*
 * Drives FTB::PackInstallTask end to end against a local HTTP server and checks what it leaves on
 * disk, what it asked the server for and how it ended. A test builds file entries with served() or
 * curse(), publishes them with serveManifest(), creates the task with makeTask() and runs it while
 * a TaskEnds object records the outcome. The server, the temporary folder and the scripted answers
 * are members that init() builds afresh for each test function and data row and cleanup() takes
 * down again. Routes have to be in place before the task starts, and TaskEnds has to be attached
 * before that too.
 */
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "FakeModPlatforms.h"
#include "GameInstanceFactory.h"
#include "InstanceList.h"
#include "InstanceStaging.h"
#include "MinecraftInstance.h"
#include "PackInstallFixture.h"
#include "PlatformTestServices.h"
#include "RunTask.h"
#include "TestHttpServer.h"
#include "TestUtil.h"
#include "ftb/FTBPackInstallTask.h"
#include "ftb/FTBPackManifest.h"

namespace {

// Pack 99 and version 6002, the id the pack fixture gives to the version named "1.1.0". The part
// up to "public" has to agree with the ftbBase set in init(); the task adds the rest itself.
const QString kManifestPath = QStringLiteral("/api/v1/modpacks/public/modpack/99/6002");

// Text that does not parse gives an empty object instead of an error, so a damaged fixture shows
// up later as missing keys.
QJsonObject fixture(const QString& name)
{
    return QJsonDocument::fromJson(TestUtil::readData(QStringLiteral("ftb/") + name)).object();
}

// Goes through the real loader, so these tests also depend on loadModpack() accepting the fixture.
// Every call parses anew, which lets a test change its copy freely.
FTB::Modpack skyFactory()
{
    QJsonObject document = fixture(QStringLiteral("pack-99.json"));
    FTB::Modpack pack;
    FTB::loadModpack(pack, document);
    return pack;
}

// Flattens the component list to "uid=version" strings in file order, with "!" after the important
// ones: uid net.minecraft, version 1.12.2, important true gives "net.minecraft=1.12.2!". Since the
// order is kept, comparing two lists also checks the order of the components.
QStringList components(const QString& staging)
{
    QFile file(staging + QStringLiteral("/zvt-pack.json"));
    // The marker keeps a list that was never written apart from one that is empty, and it shows up
    // in the message of the failing comparison.
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<no component list>")};
    QStringList result;
    for (const QJsonValue& value : QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("components")).toArray()) {
        const QJsonObject component = value.toObject();
        result.append(component.value(QStringLiteral("uid")).toString() + QLatin1Char('=') +
                      component.value(QStringLiteral("version")).toString() +
                      (component.value(QStringLiteral("important")).toBool() ? QStringLiteral("!") : QString()));
    }
    return result;
}

// Only type, name and version differ between targets; all share the same id and time, so a test
// cannot tell them apart by those.
QJsonObject target(const QString& type, const QString& name, const QString& version)
{
    return QJsonObject{{"version", version}, {"id", 80}, {"name", name}, {"type", type}, {"updated", 1690000000}};
}

}  // namespace

// Installing a version of an FTB pack into a staging folder, against the service, CurseForge and
// the file hosts served on 127.0.0.1.
class FTBPackInstallTaskTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PlatformTestServices> m_services;
    std::unique_ptr<TestHttpServer> m_server;
    // Built on *m_server and registers its answers there, so it must not outlive the server.
    std::unique_ptr<FakeModPlatforms> m_platforms;
    std::unique_ptr<PackInstall::ScriptedQuestions> m_questions;
    // Templates for curse(), which copies them and overwrites the ids; they are not changed after
    // init().
    QJsonObject m_flameProject;
    QJsonObject m_flameFile;

    // Only a path: makeTask() creates the folder, and the "link" row of refusesBadManifests()
    // creates it earlier through game().
    QString staging() const { return m_dir->path() + QStringLiteral("/staging"); }
    // Ends with a slash, so relative names can be appended directly.
    QString game() const { return staging() + QStringLiteral("/.minecraft/"); }

    // A file entry of the manifest, served under /f/<name> with those bytes.
    QJsonObject served(const QString& path, const QString& name, const QByteArray& bytes)
    {
        // The route depends on the name alone, so two entries of one name in a test share one
        // address.
        m_server->route(QStringLiteral("/f/") + name, TestHttpServer::Response::ok(bytes));
        // Starting from a real entry keeps the keys the tests do not care about. Only the keys set
        // below differ from the fixture.
        QJsonObject entry = fixture(QStringLiteral("version-99-6002.json")).value(QStringLiteral("files")).toArray().first().toObject();
        entry[QStringLiteral("path")] = path;
        entry[QStringLiteral("name")] = name;
        entry[QStringLiteral("url")] = m_server->url(QStringLiteral("/f/") + name).toString();
        // Digest and size agree with the bytes, so an entry is valid until a test changes one of
        // its keys.
        entry[QStringLiteral("sha1")] = TestUtil::sha1Hex(bytes);
        entry[QStringLiteral("size")] = int(bytes.size());
        return entry;
    }

    // An entry CurseForge resolves: a project and a file of it with those bytes.
    QJsonObject curse(int projectId, int fileId, const QString& name, const QByteArray& bytes, bool downloadable = true)
    {
        QJsonObject project = m_flameProject;
        project[QStringLiteral("id")] = projectId;
        project[QStringLiteral("classId")] = 6;
        project[QStringLiteral("slug")] = QStringLiteral("project-%1").arg(projectId);
        m_platforms->addFlameProject(project);
        QJsonObject record = m_flameFile;
        record[QStringLiteral("id")] = fileId;
        record[QStringLiteral("modId")] = projectId;
        record[QStringLiteral("fileName")] = name;
        // With downloadable false CurseForge still knows the file but withholds it, which makes it
        // a blocked file that the user is asked for.
        m_platforms->addFlameFile(record, bytes, downloadable);
        // The second fixture entry is the one resolved through CurseForge. Its path and address
        // are left as they are, which is why these files are expected below "mods/" unless a test
        // sets another path.
        QJsonObject entry = fixture(QStringLiteral("version-99-6002.json")).value(QStringLiteral("files")).toArray().at(1).toObject();
        entry[QStringLiteral("name")] = name;
        entry[QStringLiteral("sha1")] = TestUtil::sha1Hex(bytes);
        entry[QStringLiteral("size")] = int(bytes.size());
        entry[QStringLiteral("curseforge")] = QJsonObject{{"project", projectId}, {"file", fileId}};
        return entry;
    }

    // Without targets the ones of the fixture stay in place, so an empty list means "unchanged"
    // and not "no targets".
    void serveManifest(const QJsonArray& files, const QJsonArray& targets = {})
    {
        QJsonObject manifest = fixture(QStringLiteral("version-99-6002.json"));
        manifest[QStringLiteral("files")] = files;
        if (!targets.isEmpty())
            manifest[QStringLiteral("targets")] = targets;
        // Tests that want a different answer to the manifest request set a route for the same path
        // after this call.
        m_server->route(kManifestPath, jsonAnswer(QJsonDocument(manifest).toJson()));
    }

    // Gives the task what its caller would otherwise set: an existing staging folder, the
    // settings, a name and an icon. The task is not started, so a test can still prepare the
    // folder or attach its observers. The pack is taken by value, so a changed copy can be passed.
    std::unique_ptr<FTB::PackInstallTask> makeTask(const QString& version = QStringLiteral("1.1.0"), FTB::Modpack pack = skyFactory())
    {
        auto task = std::make_unique<FTB::PackInstallTask>(std::move(pack), version, nullptr);
        QDir().mkpath(staging());
        task->setStagingPath(staging());
        task->setGlobalSettings(m_services->settings());
        task->setOriginalName(QStringLiteral("Sky"));
        task->setIcon(QStringLiteral("ftb_ftbskyfactory4.png"));
        return task;
    }

    // Runs the task to its end, which must come exactly once.
    static void run(Task& task, TaskEnds& ends)
    {
        // The observer is passed in ready made, because a task may end while start() is still
        // running and that signal would otherwise be lost.
        task.start();
        // A failed check returns from this helper only; the calling test goes on with its own
        // checks.
        QVERIFY(ends.wait(20000));
        // Keeps the event loop going a little longer so that a second, unwanted end has time to
        // arrive before the ends are counted.
        QTest::qWait(20);
        QCOMPARE(ends.ends(), 1);
    }

    // Counts requests for pack files at both hosts: "/f/" for entries of served() and "/files/"
    // for files CurseForge hands out. Requests for the manifest or for CurseForge's records do not
    // count.
    int fileRequests() const
    {
        int count = 0;
        for (const auto& request : m_server->requests())
            count += request.path.startsWith(QStringLiteral("/f/")) || request.path.startsWith(QStringLiteral("/files/"));
        return count;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_services = std::make_unique<PlatformTestServices>();
        m_server = std::make_unique<TestHttpServer>();
        // Has to come before anything that calls url(), because the addresses handed to the
        // services and written into the manifests must point to the listening server.
        QVERIFY(m_server->listen());
        m_services->useServer(*m_server);
        // A key has to be set for the check in installsEveryKindOfFile() that it is not sent to
        // the file hosts to mean anything.
        m_services->flameKey = QStringLiteral("test-key");
        m_services->ftbBase = m_server->url(QStringLiteral("/api/v1/modpacks/public")).toString();
        // Set explicitly so that no test depends on the default of this setting.
        m_services->set(QStringLiteral("FallbackMRBlockedMods"), false);
        m_platforms = std::make_unique<FakeModPlatforms>(*m_server);
        // No test hands this object to a task, so it has to exist before one runs. Tests script
        // the answers through it and read back in "asked" which questions came up.
        m_questions = std::make_unique<PackInstall::ScriptedQuestions>();
        m_flameProject =
            QJsonDocument::fromJson(readFixture(QStringLiteral("curseforge-mod-238222.json"))).object().value("data").toObject();
        const QJsonObject file = QJsonDocument::fromJson(readFixture(QStringLiteral("curseforge-file-4593548.json"))).object();
        // Accepts the record both bare and wrapped in "data", as the project above is.
        m_flameFile = file.contains(QStringLiteral("data")) ? file.value(QStringLiteral("data")).toObject() : file;
    }
    void cleanup()
    {
        // The reverse of the order in init(): the fake platforms refer to the server and go before
        // it, and the folder goes last, when nothing that may use its files is left.
        m_questions.reset();
        m_platforms.reset();
        m_server.reset();
        m_services.reset();
        m_dir.reset();
    }

    // Direct files, files CurseForge hands out and files the user supplies all land below
    // ".minecraft"; a withheld file the user did not find is a warning; server files stay away.
    void installsEveryKindOfFile()
    {
        // Lies outside the staging folder, like a file the user downloaded with a browser.
        const QString local = m_dir->path() + QStringLiteral("/Downloads/blocked.jar");
        TestUtil::writeFile(local, "blocked bytes");
        QJsonObject serverOnly = served(QStringLiteral("./mods/"), QStringLiteral("server.jar"), "server");
        serverOnly[QStringLiteral("serveronly")] = true;
        QJsonObject serverOnlyWithoutSource = serverOnly;
        // Without an address this entry would fail the install as having no source, as the "no
        // source" row of refusesBadManifests() shows. It passes only if server files are dropped
        // before sources are looked at.
        serverOnlyWithoutSource[QStringLiteral("url")] = QString();
        serveManifest({served(QStringLiteral("./config/"), QStringLiteral("common.toml"), "config"),
                       curse(238222, 4567890, QStringLiteral("curse-mod.jar"), "curse bytes"),
                       curse(238223, 4567891, QStringLiteral("blocked.jar"), "blocked bytes", false),
                       curse(238224, 4567892, QStringLiteral("missing.jar"), "missing bytes", false), serverOnly, serverOnlyWithoutSource});
        QList<BlockedMod> offered;
        m_questions->supplyBlocked = [&](QList<BlockedMod>& files) {
            // Copied before the answers are filled in, so the checks below see the list as the
            // task offered it.
            offered = files;
            for (BlockedMod& blocked : files) {
                if (blocked.name == QStringLiteral("blocked.jar")) {
                    blocked.matched = true;
                    blocked.localPath = local;
                    // Asks for a move on purpose; the check further down that the file still
                    // exists shows that the task copies all the same.
                    blocked.move = true;
                }
            }
        };

        auto task = makeTask();
        TaskEnds ends(task.get());
        QSignalSpy warnings(task.get(), &Task::warningLogged);
        run(*task, ends);
        QVERIFY2(!ends.succeeded.isEmpty(), qPrintable(ends.reason()));

        QCOMPARE(TestUtil::readFile(game() + "config/common.toml"), QByteArray("config"));
        QCOMPARE(TestUtil::readFile(game() + "mods/curse-mod.jar"), QByteArray("curse bytes"));
        QCOMPARE(TestUtil::readFile(game() + "mods/blocked.jar"), QByteArray("blocked bytes"));
        QVERIFY(QFileInfo::exists(local));  // copied, never moved
        QVERIFY(!QFileInfo::exists(game() + "mods/missing.jar"));
        QVERIFY(!QFileInfo::exists(game() + "mods/server.jar"));
        QCOMPARE(m_server->hits(QStringLiteral("/f/server.jar")), 0);
        // One question covers both withheld files; the user is not asked once per file.
        QCOMPARE(m_questions->asked, QStringList{QStringLiteral("blocked")});
        // Only blocked.jar and missing.jar: neither the file CurseForge hands out nor the server
        // files are offered.
        QCOMPARE(offered.size(), 2);
        // The page offered for a file ends in its file id, and blocked.jar comes first because the
        // manifest lists it before missing.jar.
        QVERIFY(offered.first().websiteUrl.endsWith(QStringLiteral("/download/4567891")));
        QCOMPARE(offered.first().hash, TestUtil::sha1Hex("blocked bytes"));
        QCOMPARE(warnings.size(), 1);
        QVERIFY(warnings.first().first().toString().contains(QStringLiteral("missing.jar")));

        // Pack files go to the file hosts without the CurseForge key.
        QVERIFY(!m_server->requestsTo(QStringLiteral("/files/4567890/curse-mod.jar")).first().hasHeader("x-api-key"));
        // The service that hands out the manifest is not CurseForge either, so it must not receive
        // the key.
        QVERIFY(!m_server->requestsTo(kManifestPath).first().hasHeader("x-api-key"));

        // These come from the targets of the fixture, since this manifest was served without its
        // own. Minecraft is marked important and the loader is not.
        QCOMPARE(components(staging()), (QStringList{"net.minecraft=1.12.2!", "net.minecraftforge=14.23.5.2860"}));
        QSettings config(staging() + QStringLiteral("/instance.cfg"), QSettings::IniFormat);
        QCOMPARE(config.value("ManagedPackType").toString(), QStringLiteral("ftb"));
        QCOMPARE(config.value("ManagedPackID").toString(), QStringLiteral("99"));
        QCOMPARE(config.value("ManagedPackName").toString(), QStringLiteral("FTB Sky Factory 4"));
        // The task was given only the name "1.1.0"; the id stored here is the one it looked up in
        // the pack.
        QCOMPARE(config.value("ManagedPackVersionID").toString(), QStringLiteral("6002"));
        QCOMPARE(config.value("ManagedPackVersionName").toString(), QStringLiteral("1.1.0"));
        QCOMPARE(config.value("name").toString(), QStringLiteral("Sky"));
        QCOMPARE(config.value("iconKey").toString(), QStringLiteral("ftb_ftbskyfactory4.png"));
        // The figures of the manifest are not applied.
        QVERIFY(!config.contains("MaxMemAlloc"));
    }

    void setsComponentsFromTargets_data()
    {
        QTest::addColumn<QJsonArray>("targets");
        QTest::addColumn<QStringList>("expected");
        // The loader is listed before the game, yet net.minecraft comes out first; the loaders
        // then keep the order of the manifest, forge before fabric.
        QTest::newRow("forge and fabric in order")
            << QJsonArray{target("modloader", "forge", "47.2.0"), target("game", "minecraft", "1.20.1"),
                          target("modloader", "fabric", "0.15.0")}
            << QStringList{"net.minecraft=1.20.1!", "net.minecraftforge=47.2.0", "net.fabricmc.fabric-loader=0.15.0"};
        // The second game target, 1.7.10, is ignored and does not replace the first.
        QTest::newRow("neoforge, quilt, first game only")
            << QJsonArray{target("game", "minecraft", "1.21.1"), target("game", "minecraft", "1.7.10"),
                          target("modloader", "neoforge", "21.1.1"), target("modloader", "quilt", "0.26.0")}
            << QStringList{"net.minecraft=1.21.1!", "net.neoforged=21.1.1", "org.quiltmc.quilt-loader=0.26.0"};
        // Each of the four extra targets misses in one way: a type in the wrong case, a name in
        // the wrong case, an unknown loader, and a known loader name under the type "mod". All are
        // skipped without failing the install.
        QTest::newRow("exact names and types only")
            << QJsonArray{target("game", "minecraft", "1.19.2"), target("ModLoader", "forge", "43.0.0"),
                          target("modloader", "Forge", "43.0.0"), target("modloader", "liteloader", "1.0"), target("mod", "fabric", "1")}
            << QStringList{"net.minecraft=1.19.2!"};
        // A manifest without a game target still installs, with the loader as its only component.
        QTest::newRow("no game") << QJsonArray{target("modloader", "fabric", "0.15.0")} << QStringList{"net.fabricmc.fabric-loader=0.15.0"};
    }
    void setsComponentsFromTargets()
    {
        QFETCH(QJsonArray, targets);
        QFETCH(QStringList, expected);
        // An empty file list is valid: nothing is downloaded and the install still succeeds.
        serveManifest({}, targets);
        auto task = makeTask();
        TaskEnds ends(task.get());
        run(*task, ends);
        QVERIFY2(!ends.succeeded.isEmpty(), qPrintable(ends.reason()));
        QCOMPARE(components(staging()), expected);
        QVERIFY(m_questions->asked.isEmpty());
    }

    // Of two versions with the chosen name the first listed is installed.
    void installsTheFirstVersionOfThatName()
    {
        serveManifest({});
        FTB::Modpack pack = skyFactory();
        // The copy keeps the name "1.1.0" and differs only in its id, so a lookup by name matches
        // both versions.
        FTB::VersionInfo twin = pack.versions.at(1);
        twin.id = 7000;
        pack.versions.append(twin);
        // Moves version 6002 to the front while 7000 stays behind it. Taking the last match would
        // ask for 7000, and so would taking the highest id.
        pack.versions.swapItemsAt(0, 1);
        auto task = makeTask(QStringLiteral("1.1.0"), pack);
        TaskEnds ends(task.get());
        run(*task, ends);
        QVERIFY2(!ends.succeeded.isEmpty(), qPrintable(ends.reason()));
        QCOMPARE(m_server->hits(kManifestPath), 1);
        // One request in total shows that the manifest of 7000 was not asked for either.
        QCOMPARE(m_server->requests().size(), 1);
    }

    // Broken and hostile manifests fail with a clear reason; those whose files cannot be placed or
    // checked fail before any file is asked for, and nothing lands outside the game folder.
    void refusesBadManifests_data()
    {
        // "change" selects what the test breaks, "reason" is a part of the expected message, and
        // "filesAsked" tells whether a file host may have been contacted before the failure.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("filesAsked");

        QTest::newRow("unknown version") << "version"
                                         << "Failed to find pack version 9.9" << false;
        // Every message contains an empty reason, so this row and "digest mismatch" only require
        // that some message is given.
        QTest::newRow("manifest missing") << "404"
                                          << "" << false;
        QTest::newRow("not JSON") << "garbage"
                                  << "Could not understand pack manifest:\n"
                                  << false;
        QTest::newRow("array") << "array"
                               << "Could not understand pack manifest:\nDocument is not an object" << false;
        QTest::newRow("lacks a key") << "no specs"
                                     << "Could not understand pack manifest:\n'specs's parent does not contain 'specs'" << false;
        QTest::newRow("no source") << "no source"
                                   << "Invalid manifest: There's no information available to download the file 'lost.jar'!" << false;
        QTest::newRow("withdrawn from CurseForge") << "withdrawn"
                                                   << "The file 'gone.jar' is no longer available on CurseForge." << false;
        // From ".minecraft" the path "mods/../../.." goes into mods, back to ".minecraft", up to
        // the staging folder and up again to the temporary folder, where ok.jar would land.
        QTest::newRow("path climbs out") << "path ../../"
                                         << "leads to an arbitrary location (mods/../../../ok.jar)" << false;
        // Here the name does the climbing: "./mods/" and "../../escaped.jar" end in the staging
        // folder, one level above ".minecraft", and that is already refused.
        QTest::newRow("name climbs out") << "name ../"
                                         << "leads to an arbitrary location (./mods/../../escaped.jar)" << false;
        QTest::newRow("absolute path") << "absolute"
                                       << "leads to an arbitrary location (/tmp/escaped.jar)" << false;
        // The text of this path stays inside the game folder; only following the link shows that
        // it leads out.
        QTest::newRow("link leading out") << "link"
                                          << "leads to an arbitrary location (./mods/escaped.jar)" << false;
        QTest::newRow("file address") << "file url"
                                      << "is not a web address" << false;
        QTest::newRow("digest not hex") << "bad digest"
                                        << "The SHA-1 digest of the file 'ok.jar' is not valid" << false;
        // This row and the next can only be noticed once bytes arrive, so here a file request is
        // expected.
        QTest::newRow("digest mismatch") << "mismatch"
                                         << "" << true;
        QTest::newRow("bigger than declared") << "bomb"
                                              << "larger than the 4 bytes" << true;
    }
    void refusesBadManifests()
    {
        QFETCH(QString, change);
        QFETCH(QString, reason);
        QFETCH(bool, filesAsked);

        QJsonObject ok = served(QStringLiteral("./mods/"), QStringLiteral("ok.jar"), "fine");
        // Copied before "ok" is given another folder below, so the broken entry stays in "./mods/"
        // unless its row says otherwise.
        QJsonObject hostile = ok;
        QString version = QStringLiteral("1.1.0");
        if (change == QStringLiteral("version"))
            version = QStringLiteral("9.9");
        if (change == QStringLiteral("no source")) {
            hostile = curse(1, 0, QStringLiteral("lost.jar"), "x");
            // Without a "file" id the entry cannot be resolved through CurseForge, although the
            // project exists.
            hostile[QStringLiteral("curseforge")] = QJsonObject{{"project", 1}};
        }
        if (change == QStringLiteral("withdrawn")) {
            // CurseForge knows the project, but no longer the file.
            hostile = curse(2, 20, QStringLiteral("gone.jar"), "gone");
            // File 20 is registered but the manifest names 21, so the lookup finds the project and
            // not the file.
            hostile[QStringLiteral("curseforge")] = QJsonObject{{"project", 2}, {"file", 21}};
        }
        if (change == QStringLiteral("path ../../"))
            hostile[QStringLiteral("path")] = QStringLiteral("mods/../../..");
        if (change == QStringLiteral("name ../") || change == QStringLiteral("link") || change == QStringLiteral("absolute"))
            hostile[QStringLiteral("name")] =
                change == QStringLiteral("name ../") ? QStringLiteral("../../escaped.jar") : QStringLiteral("escaped.jar");
        if (change == QStringLiteral("absolute"))
            hostile[QStringLiteral("path")] = QStringLiteral("/tmp");
        if (change == QStringLiteral("file url"))
            hostile[QStringLiteral("url")] = QUrl::fromLocalFile(m_dir->path() + QStringLiteral("/secret")).toString();
        if (change == QStringLiteral("bad digest"))
            hostile[QStringLiteral("sha1")] = QStringLiteral("not-a-digest");
        if (change == QStringLiteral("mismatch")) {
            hostile = served(QStringLiteral("./mods/"), QStringLiteral("bad.jar"), "bad");
            hostile[QStringLiteral("sha1")] = TestUtil::sha1Hex("other bytes");
        }
        if (change == QStringLiteral("bomb")) {
            // Sends 1048576 bytes against a declared size of 4. The digest is cleared so that the
            // size is what the failure is about, as the expected message shows.
            hostile = served(QStringLiteral("./mods/"), QStringLiteral("bomb.jar"), QByteArray(1 << 20, 'x'));
            hostile[QStringLiteral("size")] = 4;
            hostile[QStringLiteral("sha1")] = QString();
        }
        if (change == QStringLiteral("link")) {
            QDir().mkpath(game());
            // Puts a link where the mods folder would be, pointing to the temporary folder; a file
            // stored through it would appear there as escaped.jar. It has to exist before the task
            // runs.
            QVERIFY(QFile::link(m_dir->path(), game() + QStringLiteral("mods")));
        }
        // Gives the good file a folder of its own. In the "link" row it would otherwise also go
        // through the link and, being listed first, be named in the message instead of
        // escaped.jar.
        if (change != QStringLiteral("mismatch") && change != QStringLiteral("bomb"))
            ok[QStringLiteral("path")] = QStringLiteral("./config/");
        // The good file comes first, so a task that checked entries one by one while downloading
        // would already have asked for it. The request count below would show that.
        serveManifest({ok, hostile});

        if (change == QStringLiteral("404"))
            m_server->route(kManifestPath, TestHttpServer::Response::withStatus(404));
        if (change == QStringLiteral("garbage"))
            m_server->route(kManifestPath, jsonAnswer("{\"id\": 6002,"));
        if (change == QStringLiteral("array"))
            m_server->route(kManifestPath, jsonAnswer("[1, 2]"));
        if (change == QStringLiteral("no specs")) {
            QJsonObject manifest = fixture(QStringLiteral("version-99-6002.json"));
            manifest.remove(QStringLiteral("specs"));
            m_server->route(kManifestPath, jsonAnswer(QJsonDocument(manifest).toJson()));
        }

        auto task = makeTask(version);
        TaskEnds ends(task.get());
        run(*task, ends);
        QVERIFY(!ends.failed.isEmpty());
        QVERIFY2(ends.reason().contains(reason), qPrintable(ends.reason()));
        // Needed for the rows with an empty reason, which the check above lets through even
        // without a message.
        QVERIFY(!ends.reason().isEmpty());
        QCOMPARE(fileRequests() > 0, filesAsked);
        QVERIFY(m_questions->asked.isEmpty());
        // Where escaped.jar would land if the link were followed.
        QVERIFY(!QFileInfo::exists(m_dir->path() + QStringLiteral("/escaped.jar")));
        QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/escaped.jar")));
        // An unknown version is found out from the pack alone, before anything is asked of the
        // server.
        if (change == QStringLiteral("version"))
            QCOMPARE(m_server->requests().size(), 0);
        // The rejected bytes must not remain under the final name, where they would pass for an
        // installed mod.
        if (change == QStringLiteral("mismatch"))
            QVERIFY(!QFileInfo::exists(game() + QStringLiteral("mods/bad.jar")));
    }

    // Cancelling the blocked-files question aborts the install; nothing is downloaded.
    void cancellingTheBlockedFilesAborts()
    {
        serveManifest({served(QStringLiteral("./config/"), QStringLiteral("common.toml"), "config"),
                       curse(238223, 4567891, QStringLiteral("blocked.jar"), "blocked bytes", false)});
        m_questions->blockedAccepted = false;
        auto task = makeTask();
        TaskEnds ends(task.get());
        run(*task, ends);
        QCOMPARE(ends.aborted.size(), 1);
        // The question comes before the downloads, so even a file that needs no answer has not
        // been asked for.
        QCOMPARE(m_server->hits(QStringLiteral("/f/common.toml")), 0);
    }

    // A blocked file the user found but that cannot be read fails the install instead of leaving
    // the instance without it.
    void uncopyableSuppliedFileFails()
    {
        serveManifest({curse(238223, 4567891, QStringLiteral("blocked.jar"), "blocked bytes", false)});
        m_questions->supplyBlocked = [this](QList<BlockedMod>& files) {
            files.first().matched = true;
            // Marked as found, but its folder does not exist, so the copy has to fail. An
            // unmatched file would only be a warning.
            files.first().localPath = m_dir->path() + QStringLiteral("/gone/blocked.jar");
        };
        auto task = makeTask();
        TaskEnds ends(task.get());
        run(*task, ends);
        QVERIFY2(ends.reason().contains(QStringLiteral("Could not copy")), qPrintable(ends.reason()));
    }

    // Settings that cannot be written fail the install, which would otherwise be no instance at all.
    void unwritableSettingsFail()
    {
        // CurseForge hands this file out, so no question comes up and the settings are the only
        // thing left to fail.
        serveManifest({curse(238223, 4567891, QStringLiteral("a.jar"), "a bytes")});
        auto task = makeTask();
        // A folder in the place of the settings file blocks the write whatever rights the user
        // running the tests has, which taking away write permission would not.
        QVERIFY(QDir().mkpath(staging() + QStringLiteral("/instance.cfg")));
        TaskEnds ends(task.get());
        run(*task, ends);
        QVERIFY(!task->wasSuccessful());
        QCOMPARE(ends.reason(), QStringLiteral("Could not save the settings of the new instance."));
    }

    // Names of pack files and of files CurseForge withholds take the rule of every installer: in a
    // folder whose page lists its files, a hidden name is refused and a character a path may not
    // hold becomes "-"; elsewhere only the place is checked.
    void namesFromOutside_data()
    {
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");  // below the game folder; empty when refused
        QTest::newRow("file with a colon") << false << "./mods/"
                                           << "a:b.jar"
                                           << "mods/a-b.jar";
        QTest::newRow("hidden file") << false << "./mods/"
                                     << ".b.jar"
                                     << "";
        QTest::newRow("hidden resource pack") << false << "./resourcepacks/"
                                              << ".r.zip"
                                              << "";
        // The name brings its own folder: "./" and "mods/.b.jar" end in mods, so the rule must
        // look at the joined path and not at the "path" key alone.
        QTest::newRow("hidden file by its name's folder") << false << "./"
                                                          << "mods/.b.jar"
                                                          << "";
        // Config is not a folder whose page lists its files, so the hidden name is kept as it is.
        QTest::newRow("hidden file elsewhere") << false << "./config/"
                                               << ".b.cfg"
                                               << "config/.b.cfg";
        QTest::newRow("blocked with a colon") << true << "./mods/"
                                              << "a:b.jar"
                                              << "mods/a-b.jar";
        QTest::newRow("blocked hidden") << true << "./mods/"
                                        << ".b.jar"
                                        << "";
    }
    void namesFromOutside()
    {
        QFETCH(bool, blocked);
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, stored);
        const QString local = m_dir->path() + QStringLiteral("/Downloads/supplied.jar");
        TestUtil::writeFile(local, "named bytes");
        QJsonObject entry = blocked ? curse(238223, 4567891, name, "named bytes", false) : served(path, name, "named bytes");
        // curse() leaves the path of the fixture in place, so it is set here for both kinds of
        // entry.
        entry[QStringLiteral("path")] = path;
        // Direct entries get a neutral address so that a colon or slash in the name does not
        // affect the request. A blocked entry has to be resolved through CurseForge to reach the
        // question.
        if (!blocked)
            entry[QStringLiteral("url")] = m_server->url(QStringLiteral("/f/named")).toString();
        m_server->route(QStringLiteral("/f/named"), TestHttpServer::Response::ok("named bytes"));
        serveManifest({entry});
        // Used in the blocked rows only, where exactly one file is offered. It holds a reference
        // to "local", which outlives the run.
        m_questions->supplyBlocked = [&local](QList<BlockedMod>& files) {
            files.first().matched = true;
            files.first().localPath = local;
        };
        auto task = makeTask();
        TaskEnds ends(task.get());
        run(*task, ends);
        if (stored.isEmpty()) {
            QVERIFY(!ends.failed.isEmpty());
            QVERIFY2(ends.reason().contains(QStringLiteral("is not a plain file name")), qPrintable(ends.reason()));
            // The name is refused before the download and also before the user is asked to find
            // the file.
            QCOMPARE(fileRequests(), 0);
            QVERIFY(m_questions->asked.isEmpty());
        } else {
            QVERIFY2(!ends.succeeded.isEmpty(), qPrintable(ends.reason()));
            QCOMPARE(TestUtil::readFile(game() + stored), QByteArray("named bytes"));
        }
        // Checks the whole folder, hidden files included, so that a file stored under its original
        // name would be noticed. "mods/a-b.jar" without its first five characters is "a-b.jar";
        // for rows that store nothing in mods the list is empty, as it also is when the folder
        // does not exist.
        QCOMPARE(QDir(game() + "mods").entryList(QDir::Files | QDir::Hidden),
                 stored.startsWith("mods/") ? QStringList{stored.mid(5)} : QStringList());
    }

    // Run as the new-instance dialog runs it: a success becomes an instance whose game folder is
    // ".minecraft"; a failure leaves neither an instance nor a staging folder.
    void commitsThroughTheStaging_data()
    {
        QTest::addColumn<bool>("fine");
        QTest::newRow("success") << true;
        QTest::newRow("bad digest") << false;
    }
    void commitsThroughTheStaging()
    {
        QFETCH(bool, fine);
        QJsonObject mod = served(QStringLiteral("./mods/"), QStringLiteral("mod.jar"), "mod bytes");
        if (!fine)
            mod[QStringLiteral("sha1")] = TestUtil::sha1Hex("other");
        serveManifest({mod});
        GameInstanceFactory factory;
        // Installs a pointer to a local object for the whole process; it has to be taken out again
        // before the factory goes out of scope.
        InstanceFactory::install(&factory);
        const QString instances = m_dir->path() + QStringLiteral("/instances");
        {
            InstanceList list(m_services->settings(), instances, nullptr);
            list.loadList();
            // Unlike in makeTask(), no staging path or settings are set here; that is left to
            // InstanceStaging, which gets the list and the settings.
            auto* task = new FTB::PackInstallTask(skyFactory(), QStringLiteral("1.1.0"), nullptr);
            task->setOriginalName(QStringLiteral("Sky"));
            task->setIcon(QStringLiteral("ftb_ftbskyfactory4.png"));
            InstanceStaging staging(&list, task, m_services->settings());
            // Watches the staging and not the install task, because the instance joins the list
            // only after the task itself has succeeded.
            TaskEnds ends(&staging);
            run(staging, ends);
            QCOMPARE(staging.wasSuccessful(), fine);
            // The staging folders lie in ".tmp": after a success the folder has been moved to its
            // place, after a failure it has been removed, so nothing remains in either case.
            QCOMPARE(QDir(instances + QStringLiteral("/.tmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
            QCOMPARE(list.count(), fine ? 1 : 0);
            if (fine) {
                auto instance = std::dynamic_pointer_cast<MinecraftInstance>(list.at(0));
                QVERIFY(instance);
                QVERIFY(instance->gameRoot().endsWith(QStringLiteral("/.minecraft")));
                QCOMPARE(TestUtil::readFile(instance->gameRoot() + QStringLiteral("/mods/mod.jar")), QByteArray("mod bytes"));
                QCOMPARE(instance->getManagedPackName(), QStringLiteral("FTB Sky Factory 4"));
                QCOMPARE(instance->getManagedPackID(), QStringLiteral("99"));
                QCOMPARE(instance->name(), QStringLiteral("Sky"));
            }
        }
        // Runs after the inner block has destroyed the list and the staging, so neither is left
        // without a factory while it still exists.
        InstanceFactory::install(nullptr);
    }

    // Aborting while the manifest or a file is on its way ends the task once, as aborted.
    void abortsWhileTransferring_data()
    {
        QTest::addColumn<QString>("stalled");
        QTest::newRow("manifest") << kManifestPath;
        QTest::newRow("file") << QStringLiteral("/f/slow.jar");
    }
    void abortsWhileTransferring()
    {
        QFETCH(QString, stalled);
        serveManifest({served(QStringLiteral("./mods/"), QStringLiteral("slow.jar"), QByteArray(4096, 's'))});
        // The stalled answer takes the place of the normal one. It is cut off early and never read
        // to its end, so the manifest row can use the plain fixture.
        TestHttpServer::Response stall = stalled == kManifestPath
                                             ? jsonAnswer(QJsonDocument(fixture(QStringLiteral("version-99-6002.json"))).toJson())
                                             : TestHttpServer::Response::ok(QByteArray(4096, 's'));
        // Ten bytes are sent and the rest is held back, which leaves the transfer open until the
        // abort.
        stall.stallAfter = 10;
        m_server->route(stalled, stall);

        auto task = makeTask();
        TaskEnds ends(task.get());
        // Not run(), which waits for the end: the abort has to come between start and end.
        task->start();
        // Waiting until the server has seen the request makes sure the abort meets the intended
        // transfer; in the "file" row the manifest has been handled by then.
        QTRY_VERIFY_WITH_TIMEOUT(!m_server->requestsTo(stalled).isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(task->canAbort(), 10000);
        QVERIFY(task->abort());
        QVERIFY(ends.wait(10000));
        // Time for a late failure from the cancelled transfer to show up as a second end.
        QTest::qWait(50);
        QCOMPARE(ends.ends(), 1);
        QCOMPARE(ends.aborted.size(), 1);
        // A partly received file must not appear under its final name.
        QVERIFY(!QFileInfo::exists(game() + QStringLiteral("mods/slow.jar")));
    }
};

// Runs without a GUI application: the tasks need only the event loop, and the questions are
// answered by the script. The .moc file has to be included below because the Q_OBJECT class is
// declared in this source file and not in a header.
QTEST_GUILESS_MAIN(FTBPackInstallTaskTest)
#include "tst_FTBPackInstallTask.moc"
