/*
 * Runs CurseForge pack installs from end to end against a local test server and checks what lands
 * on disk, what was requested and what the user was asked. A test registers projects and files
 * with the fake platform, builds a pack archive whose manifest names them by id, passes it to the
 * fixture's install and then reads the instance folder or the recorded failure text. An empty id
 * from install means failure, and m_lastFailure then holds the reason. Update tests install twice:
 * the first run leaves the state, including the records under the instance's flame folder, that
 * the second one works from. Handlers, answers and server routes have to be set before the install
 * they are meant to affect.
 */
#include <QTest>

#include "HardwareInfo.h"
#include "MinecraftInstance.h"
#include "PackInstallFixture.h"
#include "TestMetadataRepo.h"
#include "flame/FlameCreationTask.h"
#include "flame/FlamePackExportTask.h"
#include "settings/INIFile.h"

using PackInstall::snapshot;
using TestArchive::file;

// Installing and updating CurseForge packs: files resolved through the API, the withheld ones
// asked of the user, misplaced resources moved, worlds installed.
class FlamePackInstallTest : public PackInstallFixture {
    Q_OBJECT

    QJsonObject m_jeiProject;
    // Together with m_jeiProject this is a template filled once per test by init. addProject
    // copies it and overwrites the identifying fields, so every made-up project keeps the full
    // shape of a real API answer.
    QJsonObject m_jeiFile;

    // A project of that CurseForge class and one file of it with those bytes; the manifest entry.
    QJsonObject addProject(int projectId,
                           int classId,
                           int fileId,
                           const QString& fileName,
                           const QByteArray& bytes,
                           bool downloadable = true)
    {
        // The copy keeps the template untouched for the next call. Id, class, slug and name are
        // replaced so that two projects in one test can be told apart; the name "Project 100" is
        // what the failure text of withdrawnFileFails quotes.
        QJsonObject project = m_jeiProject;
        project[QStringLiteral("id")] = projectId;
        project[QStringLiteral("classId")] = classId;
        project[QStringLiteral("slug")] = QStringLiteral("project-%1").arg(projectId);
        project[QStringLiteral("name")] = QStringLiteral("Project %1").arg(projectId);
        m_platforms->addFlameProject(project);
        // The modId written here has to match the project registered above, since the manifest
        // entry returned below names the file by both ids.
        QJsonObject record = m_jeiFile;
        record[QStringLiteral("id")] = fileId;
        record[QStringLiteral("modId")] = projectId;
        record[QStringLiteral("fileName")] = fileName;
        m_platforms->addFlameFile(record, bytes, downloadable);
        // Each entry starts as required. A test that wants an optional file changes the field in
        // the returned object, as exportRoundTrip does, without registering the file again.
        return QJsonObject{{"projectID", projectId}, {"fileID", fileId}, {"required", true}};
    }

    // Builds the smallest manifest the tests install: Minecraft 1.20.1 with Forge 47.2.17. Tests
    // needing another game version, loader or memory hint replace the "minecraft" object
    // afterwards. The overrides argument is only the name of a folder; the folder itself exists
    // when the archive has entries below it.
    static QJsonObject manifest(const QJsonArray& files,
                                const QString& version = QStringLiteral("1.0"),
                                const QString& overrides = QStringLiteral("overrides"))
    {
        return QJsonObject{{"manifestType", "minecraftModpack"},
                           {"manifestVersion", 1},
                           {"minecraft", QJsonObject{{"version", "1.20.1"},
                                                     {"modLoaders", QJsonArray{QJsonObject{{"id", "forge-47.2.17"}, {"primary", true}}}}}},
                           {"name", "CF Pack"},
                           {"version", version},
                           {"author", "someone"},
                           {"files", files},
                           {"overrides", overrides}};
    }

    // Writes the manifest and the given entries to a zip in the test's folder and returns its
    // path. The file ends in .mrpack although it carries a CurseForge manifest, and
    // installsWithBlockedAndMisplacedFiles still expects a managed pack of type "flame" to come
    // out of it.
    QString flamePack(const QJsonObject& manifestObject, QList<TestArchive::Entry> entries = {})
    {
        // The manifest goes in first, at the root of the archive. The list was taken by value, so
        // the caller's own list, for instance one fetched from a data row, stays as it was.
        entries.prepend(file(QStringLiteral("manifest.json"), QJsonDocument(manifestObject).toJson()));
        // The counter is raised before use, so two packs of one test get different paths, such as
        // pack1.mrpack and pack2.mrpack, and the second does not overwrite the first.
        return TestArchive::writeZip(m_dir->filePath(QStringLiteral("pack%1.mrpack").arg(++m_packs)), entries);
    }

    // A pack.mcmeta at the root is what makes a zip a resource pack, so the content agrees with
    // the project class these bytes are registered under.
    static QByteArray resourcePackZip()
    {
        return TestArchive::bytes("zip",
                                  {file("pack.mcmeta", R"({"pack": {"pack_format": 15, "description": "x"}})"), file("pack.png", "png")});
    }

    // The level.dat sits inside a folder of the archive rather than at its root. The bytes are
    // also the raw material for the damaged archive in refusedWorldIsWarnedOf_data.
    static QByteArray worldZip()
    {
        return TestArchive::bytes("zip", {file("MyWorld/level.dat", TestUtil::readData(QStringLiteral("nbt/level.dat")))});
    }

private Q_SLOTS:
    // QTest runs this before each data row, not just before each test function, so no row sees the
    // projects, answers or instances of the row before it.
    void init()
    {
        setUp();
        m_services->flameKey = QStringLiteral("test-key");
        const QJsonObject mod = QJsonDocument::fromJson(readFixture(QStringLiteral("curseforge-mod-238222.json"))).object();
        m_jeiProject = mod.value(QStringLiteral("data")).toObject();
        const QJsonObject file = QJsonDocument::fromJson(readFixture(QStringLiteral("curseforge-file-4593548.json"))).object();
        // The recorded answer may be the bare file object or the same object wrapped in "data";
        // both are accepted. Within this function the name file means that parsed object and hides
        // the archive helper.
        m_jeiFile = file.contains(QStringLiteral("data")) ? file.value(QStringLiteral("data")).toObject() : file;
    }
    // Also run after a row that failed, because a failed QVERIFY only returns from the test
    // function.
    void cleanup() { tearDown(); }

    // Takes five files through one install: a plain mod, a blocked one the user supplies, a
    // blocked one left out, a resource pack and a world. The asserts show the folder each project
    // class leads to: class 6 to mods, 12 to resourcepacks and 17 to saves.
    void installsWithBlockedAndMisplacedFiles()
    {
        // The exclamation mark at the start of the name has to survive in the requested path as
        // well as on disk; both are checked further down.
        const QJsonObject mod = addProject(100, 6, 1000, QStringLiteral("!first-mod.jar"), "mod bytes");
        // The last argument makes the file one the API lists but does not offer for download. This
        // one is supplied through the handler below, while file 1020 is left unmatched there and
        // has to be missing afterwards without failing the install.
        const QJsonObject supplied = addProject(101, 6, 1010, QStringLiteral("blocked.jar"), "blocked bytes", false);
        const QJsonObject skipped = addProject(102, 6, 1020, QStringLiteral("never.jar"), "never", false);
        const QJsonObject pack = addProject(103, 12, 1030, QStringLiteral("textures.zip"), resourcePackZip());
        const QJsonObject world = addProject(104, 17, 1040, QStringLiteral("world.zip"), worldZip());
        const QString local = m_dir->filePath(QStringLiteral("data/Downloads/blocked.jar"));
        TestUtil::writeFile(local, "blocked bytes");
        // The handler stands in for the dialog. It receives the list by reference and answers by
        // changing its entries; those it does not touch count as not found. The path is captured
        // by value because the handler runs later, inside install.
        m_questions->supplyBlocked = [local](QList<BlockedMod>& files) {
            for (BlockedMod& blocked : files) {
                if (blocked.name == QStringLiteral("blocked.jar")) {
                    blocked.matched = true;
                    blocked.localPath = local;
                }
            }
        };

        // pack_id and pack_version_id are passed beside the archive because the manifest does not
        // contain them. The managed pack id checked at the end is this 900, while the version name
        // "1.0" comes from the manifest.
        const QString id = install(flamePack(manifest({mod, supplied, skipped, pack, world}), {file("overrides/config/x.cfg", "cfg")}),
                                   QStringLiteral("CF Pack"), {{"pack_id", "900"}, {"pack_version_id", "9000"}});
        QVERIFY2(id == QStringLiteral("CF Pack"), qPrintable(m_lastFailure));
        const QString root = instancesPath() + QStringLiteral("/CF Pack");
        const QString game = root + QStringLiteral("/minecraft/");
        QCOMPARE(TestUtil::readFile(game + "mods/!first-mod.jar"), QByteArray("mod bytes"));
        // The API key goes to the API only, never along with a file.
        const auto fileRequests = m_server->requestsTo(QStringLiteral("/files/1000/!first-mod.jar"));
        // The count is checked first so that taking the first request below cannot run on an empty
        // list. It also shows that the file was fetched once.
        QCOMPARE(fileRequests.size(), 1);
        QVERIFY(!fileRequests.first().hasHeader("x-api-key"));
        QVERIFY(m_server->requestsTo(QStringLiteral("/v1/mods/files")).first().hasHeader("x-api-key"));
        QCOMPARE(TestUtil::readFile(game + "mods/blocked.jar"), QByteArray("blocked bytes"));
        // The handler left the move flag alone, so the file was copied and the user's own download
        // has to remain. movedBlockedFileGoesOnceCommitted covers the flag being set.
        QVERIFY(QFileInfo::exists(local));
        QVERIFY(!QFileInfo::exists(game + "mods/never.jar"));
        // The manifest has no field for the target folder, so a resource pack first belongs to
        // mods like any other file. The test requires that it was moved and not copied: gone from
        // mods, present in resourcepacks.
        QVERIFY(!QFileInfo::exists(game + "mods/textures.zip"));
        QVERIFY(QFileInfo::exists(game + "resourcepacks/textures.zip"));
        QVERIFY(QFileInfo::exists(game + "saves/world.zip"));
        // Only folders are listed, so world.zip, which stays in saves beside the unpacked world,
        // does not count. The folder's name is read back instead of being assumed.
        const QStringList worlds = QDir(game + "saves").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(worlds.size(), 1);
        QVERIFY(QFileInfo::exists(game + "saves/" + worlds.first() + "/level.dat"));
        QCOMPARE(TestUtil::readFile(game + "config/x.cfg"), QByteArray("cfg"));
        QVERIFY(QFileInfo::exists(root + "/flame/manifest.json"));
        // The record holds paths relative to the game folder, without the "overrides/" prefix,
        // each ended by a line break. The next update reads it to learn which override files
        // belonged to this version.
        QCOMPARE(TestUtil::readFile(root + "/flame/overrides.txt"), QByteArray("config/x.cfg\n"));
        // files.json maps a file id to the place where the file ended up, after any move. So 1030
        // points to resourcepacks and not to mods, and the skipped 1020 has no entry, because an
        // update could otherwise look for a file that was never placed.
        const QJsonObject placed = QJsonDocument::fromJson(TestUtil::readFile(root + "/flame/files.json")).object();
        QCOMPARE(placed.value("1030").toString(), QStringLiteral("resourcepacks/textures.zip"));
        QCOMPARE(placed.value("1010").toString(), QStringLiteral("mods/blocked.jar"));
        QVERIFY(!placed.contains("1020"));
        QVERIFY(!QDir(game + "mods/.index").entryList({"*.pw.toml"}).isEmpty());
        // The version comes from the manifest's loader id "forge-47.2.17", with the loader name
        // and the first dash taken off.
        QVERIFY(TestUtil::readFile(root + "/zvt-pack.json").contains("47.2.17"));
        const BaseInstance::Ptr instance = m_list->getInstanceById(id);
        QCOMPARE(instance->settings()->get(QStringLiteral("ManagedPackType")).toString(), QStringLiteral("flame"));
        QCOMPARE(instance->getManagedPackID(), QStringLiteral("900"));
        QCOMPARE(instance->getManagedPackVersionName(), QStringLiteral("1.0"));
        QVERIFY(m_questions->asked.contains(QStringLiteral("blocked")));
    }

    // Refusing the dialog as a whole differs from leaving one file unmatched: here the install
    // stops with "Canceled", no instance is listed and the staging folder goes away.
    void cancelledBlockedFilesInstallNothing()
    {
        const QJsonObject blocked = addProject(101, 6, 1010, QStringLiteral("blocked.jar"), "blocked bytes", false);
        m_questions->blockedAccepted = false;
        QVERIFY(install(flamePack(manifest({blocked}))).isEmpty());
        QVERIFY2(m_lastFailure.contains(QStringLiteral("Canceled")), qPrintable(m_lastFailure));
        QCOMPARE(m_list->count(), 0);
        // The check polls instead of looking once, which allows for a staging folder that is
        // removed shortly after the failure has been reported.
        QTRY_VERIFY(stagingLeftovers().isEmpty());
    }

    // The loader entries of the manifest, as the components they set.
    void loaders_data()
    {
        // A row with a reason must fail with that text, and its component stays empty and unread.
        // A row without one must install and have the component in its component list. The
        // expected strings contain no blanks because the test strips them from the stored list
        // before comparing.
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("gameVersion");
        QTest::addColumn<QString>("component");
        QTest::addColumn<QString>("reason");
        QTest::newRow("forge") << QStringList{"forge-47.2.17"} << "1.20.1"
                               << "\"net.minecraftforge\",\"version\":\"47.2.17\""
                               << "";
        // The NeoForge id for 1.20.1 carries the game version in front, so
        // "neoforge-1.20.1-47.1.100" has to come out as 47.1.100. Cutting at the first dash alone
        // would leave 1.20.1-47.1.100.
        QTest::newRow("neoforge on 1.20.1") << QStringList{"neoforge-1.20.1-47.1.100"} << "1.20.1"
                                            << "\"net.neoforged\",\"version\":\"47.1.100\""
                                            << "";
        // Both entries are marked primary by the test, so that flag cannot decide between them.
        // The later Fabric entry has to win over Forge.
        QTest::newRow("last entry decides") << QStringList{"forge-47.2.17", "fabric-0.15.0"} << "1.20.1"
                                            << "\"net.fabricmc.fabric-loader\",\"version\":\"0.15.0\""
                                            << "";
        // The dots at the end of "1.20.1.." are dropped, so the stored game version is 1.20.1.
        // They must not be refused in the way "../x" is further down.
        QTest::newRow("trailing dots") << QStringList{"forge-47.2.17"} << "1.20.1.."
                                       << "\"net.minecraft\",\"version\":\"1.20.1\""
                                       << "";
        // A loader that is not known does not fail the install. The row asks only for the
        // Minecraft component, since there is no loader component to name.
        QTest::newRow("unknown loader") << QStringList{"liteloader-1.0"} << "1.20.1"
                                        << "\"net.minecraft\""
                                        << "";
        // Nothing is left after the dash here, so the loader is known but its version is empty.
        // That is an error, unlike the unknown loader above.
        QTest::newRow("no version") << QStringList{"fabric-"} << "1.20.1"
                                    << ""
                                    << "No loader version set for modpack!";
        // Versions from the manifest are checked before use, for the loader here and for the game
        // in the next row. A value with ".." and a slash would lead to another folder wherever it
        // became part of a path.
        QTest::newRow("climbing version") << QStringList{"fabric-../x"} << "1.20.1"
                                          << ""
                                          << "is not a valid loader version";
        QTest::newRow("climbing game version") << QStringList{"forge-1"} << "../x"
                                               << ""
                                               << "is not a valid Minecraft version";
    }

    // Installs one manifest per row and checks either the failure text or the components that were
    // written.
    void loaders()
    {
        QFETCH(QStringList, ids);
        QFETCH(QString, gameVersion);
        QFETCH(QString, component);
        QFETCH(QString, reason);
        // The default manifest already names Forge 47.2.17. The whole "minecraft" object is
        // replaced below, so that this entry cannot satisfy a row by accident.
        QJsonObject pack = manifest({});
        QJsonArray loaders;
        for (const QString& id : ids)
            loaders.append(QJsonObject{{"id", id}, {"primary", true}});
        pack[QStringLiteral("minecraft")] = QJsonObject{{"version", gameVersion}, {"modLoaders", loaders}};
        const QString id = install(flamePack(pack));
        if (!reason.isEmpty()) {
            QVERIFY(id.isEmpty());
            QVERIFY2(m_lastFailure.contains(reason), qPrintable(m_lastFailure));
            QCOMPARE(m_list->count(), 0);
            return;
        }
        QVERIFY2(!id.isEmpty(), qPrintable(m_lastFailure));
        // No name was passed to install, and the tests find such an instance in the folder "Test
        // Pack", whatever name the manifest gives.
        const QByteArray components = TestUtil::readFile(instancesPath() + "/Test Pack/zvt-pack.json");
        // Blanks and line breaks are removed so that the comparison does not depend on
        // indentation. The expected text still relies on the version key following directly after
        // the component's id.
        QVERIFY2(QString::fromUtf8(components).remove(QLatin1Char(' ')).remove(QLatin1Char('\n')).contains(component),
                 components.constData());
    }

    void hostilePacks_data()
    {
        // The reason column has two special values. "installs" means that the row must succeed,
        // and an empty text is contained in any string, so such a row only asks for a failure of
        // whatever wording.
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("overrides");
        QTest::addColumn<bool>("wrongBytes");
        QTest::addColumn<QString>("reason");
        // Names from the API are taken as they come: one that is no plain file name is refused, one
        // with a character a path may not hold is stored with "-" in its place.
        const QString notPlain = QStringLiteral("is not a plain file name");
        // The rows up to the empty name all expect the same refusal. They cover climbing, a
        // subfolder, both kinds of slash, a leading dot and no name at all, so a check for ".."
        // alone would not be enough.
        QTest::newRow("name climbing") << "../x.jar"
                                       << "overrides" << false << notPlain;
        QTest::newRow("name climbing far") << "../../../../../../TARVEL_x.jar"
                                           << "overrides" << false << notPlain;
        QTest::newRow("name with a folder") << "a/b.jar"
                                            << "overrides" << false << notPlain;
        QTest::newRow("name with a backslash") << "a\\b.jar"
                                               << "overrides" << false << notPlain;
        QTest::newRow("hidden name") << ".b.jar"
                                     << "overrides" << false << notPlain;
        QTest::newRow("empty name") << ""
                                    << "overrides" << false << notPlain;
        // A colon is not grounds for refusal: "a:b.jar" is stored as "a-b.jar", and that is the
        // exact listing the test expects in mods.
        QTest::newRow("name with a colon") << "a:b.jar"
                                           << "overrides" << false << "installs";
        // In the overrides rows the mod's name is harmless, so the failure has to come from the
        // folder name. A lone dot is refused as well, since it would make the whole pack, manifest
        // included, its own overrides folder.
        QTest::newRow("overrides climbing") << "a.jar"
                                            << "../../victim" << false << "is not a folder of the pack";
        QTest::newRow("overrides dot") << "a.jar"
                                       << "." << false << "is not a folder of the pack";
        QTest::newRow("overrides absolute") << "a.jar"
                                            << "/tmp" << false << "is not a folder of the pack";
        // The file is registered with "mod bytes", but the server is told to send "other bytes".
        // The download itself succeeds and the content has to be what fails the install.
        QTest::newRow("wrong digest") << "a.jar"
                                      << "overrides" << true << "";
    }

    // Installs a pack with a single mod under the row's name and overrides folder. Whatever the
    // outcome, no staging folder may remain and strays() has to come back empty.
    void hostilePacks()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, overrides);
        QFETCH(bool, wrongBytes);
        QFETCH(QString, reason);
        const QJsonObject mod = addProject(100, 6, 1000, fileName, "mod bytes");
        if (wrongBytes)
            m_server->route(QStringLiteral("/files/1000/a.jar"), TestHttpServer::Response::ok("other bytes"));
        // The archive has an "overrides" folder in each row, also where the manifest names another
        // one, so a refusal is not due to a pack without any overrides.
        const QString id = install(flamePack(manifest({mod}, "1.0", overrides), {file("overrides/a.txt", "a")}));
        if (reason == QStringLiteral("installs")) {
            QVERIFY2(!id.isEmpty(), qPrintable(m_lastFailure));
            // The whole list of files is compared, so a second file beside the renamed one, for
            // instance one under the original name, would show up too.
            QCOMPARE(QDir(instancesPath() + "/Test Pack/minecraft/mods").entryList(QDir::Files), QStringList{"a-b.jar"});
        } else {
            QVERIFY(id.isEmpty());
            QVERIFY2(m_lastFailure.contains(reason), qPrintable(m_lastFailure));
            QCOMPARE(m_list->count(), 0);
        }
        // A refused name is refused before anything is fetched.
        if (reason.contains(QStringLiteral("plain"))) {
            // The word "plain" occurs only in the reason of the refused names, so the other rows
            // skip this loop. API requests are allowed, because the names come from them; only
            // paths below /files/ would mean that content was fetched.
            for (const TestHttpServer::Request& request : m_server->requests())
                QVERIFY2(!request.path.startsWith(QStringLiteral("/files/")), qPrintable(request.path));
        }
        QTRY_VERIFY(stagingLeftovers().isEmpty());
        QCOMPARE(strays(), QStringList());
    }

    // A pack whose folders stand where the instance's own files go makes no instance: it fails with
    // the reason and leaves nothing, instead of listing an instance without them.
    void unwritableInstanceFails_data()
    {
        QTest::addColumn<QList<TestArchive::Entry>>("entries");
        QTest::addColumn<QString>("reason");
        // An entry "zvt-pack.json/x" makes zvt-pack.json a folder once unpacked, so the component
        // list of that name cannot be written. The settings row does the same to instance.cfg.
        QTest::newRow("component list") << QList<TestArchive::Entry>{file("zvt-pack.json/x", "x")} << "component list";
        QTest::newRow("settings file") << QList<TestArchive::Entry>{file("instance.cfg/x", "x")} << "settings";
        // This row works the other way round: "patches" is a plain file where a folder is needed.
        // The jar mod in the overrides is there because installing it is the step that needs that
        // folder.
        QTest::newRow("jar mods") << QList<TestArchive::Entry>{file("patches", "no folder"), file("overrides/jarmods/a.jar", "jar")}
                                  << "the jar mod a.jar";
    }

    // The mod is valid and can be downloaded, so the entries of the row are the only thing that
    // can fail the install. The reason has to name the part that could not be written.
    void unwritableInstanceFails()
    {
        QFETCH(QList<TestArchive::Entry>, entries);
        QFETCH(QString, reason);
        const QJsonObject mod = addProject(100, 6, 1000, QStringLiteral("a.jar"), "mod bytes");
        const QString id = install(flamePack(manifest({mod}), entries));
        QVERIFY2(id.isEmpty(), qPrintable(id));
        QVERIFY2(m_lastFailure.contains(reason), qPrintable(m_lastFailure));
        QCOMPARE(m_list->count(), 0);
        QTRY_VERIFY(stagingLeftovers().isEmpty());
    }

    // A world of the pack that cannot be installed, or is no world at all, is named in the
    // warnings; the rest installs.
    void refusedWorldIsWarnedOf_data()
    {
        // Each row holds the bytes of a world archive that is spoiled in a different way. The file
        // itself downloads correctly in each, as addProject registers exactly these bytes.
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("entry climbing out") << TestArchive::bytes(
            "zip", {file("MyWorld/level.dat", TestUtil::readData(QStringLiteral("nbt/level.dat"))), file("MyWorld/../../../x", "x")});
        // A region file alone does not make a world; without a level.dat the archive has to be
        // turned down even though it unpacks without trouble.
        QTest::newRow("no level.dat") << TestArchive::bytes("zip", {file("MyWorld/region/r.0.0.mca", "region")});
        // A zip keeps its directory at the end, so the first 40 bytes are not enough to open it.
        QTest::newRow("damaged archive") << worldZip().left(40);
    }

    // A world is installed after its file has been fetched, and a world that fails there must not
    // take the rest of the pack with it. The install has to succeed, with the problem reported
    // only as a warning that names the archive.
    void refusedWorldIsWarnedOf()
    {
        QFETCH(QByteArray, bytes);
        const QJsonObject mod = addProject(100, 6, 1000, QStringLiteral("kept.jar"), "kept");
        const QJsonObject world = addProject(104, 17, 1040, QStringLiteral("world.zip"), bytes);
        const QString id = install(flamePack(manifest({mod, world})));
        QVERIFY2(!id.isEmpty(), qPrintable(m_lastFailure));
        const QString warnings = m_lastWarnings.join(QLatin1Char('\n'));
        QVERIFY2(warnings.contains(QStringLiteral("world.zip")) && warnings.contains(QStringLiteral("was not installed")),
                 qPrintable(warnings));
        // No folder at all may be left in saves, which also rules out a world that was unpacked
        // halfway and then given up.
        QVERIFY(QDir(instancesPath() + "/Test Pack/minecraft/saves").entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
        QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("x"))));
    }

    // A file the overrides put where a page lists its files, under a name no page shows, is
    // refused and named in the warnings; a hidden config stays.
    void hiddenOverridesAreRefused()
    {
        // The visible mod shows that refusing single override files does not stop the install.
        const QJsonObject mod = addProject(100, 6, 1000, QStringLiteral("kept.jar"), "kept");
        const QString id =
            install(flamePack(manifest({mod}), {file("overrides/mods/.x.jar", "hidden"), file("overrides/resourcepacks/.r.zip", "r"),
                                                file("overrides/config/.x.cfg", "config")}));
        QVERIFY2(!id.isEmpty(), qPrintable(m_lastFailure));
        const QString game = instancesPath() + QStringLiteral("/Test Pack/minecraft/");
        QVERIFY(!QFileInfo::exists(game + QStringLiteral("mods/.x.jar")));
        QVERIFY(!QFileInfo::exists(game + QStringLiteral("resourcepacks/.r.zip")));
        QVERIFY(QFileInfo::exists(game + QStringLiteral("config/.x.cfg")));
        QVERIFY(QFileInfo::exists(game + QStringLiteral("mods/kept.jar")));
        const QString warnings = m_lastWarnings.join(QLatin1Char('\n'));
        // The warnings must name the two refused files by their path in the game folder, and must
        // not mention the hidden config, since a warning about a file that was installed would
        // mislead the user.
        QVERIFY2(warnings.contains(QStringLiteral("The file mods/.x.jar of the pack was not installed")) &&
                     warnings.contains(QStringLiteral("The file resourcepacks/.r.zip of the pack was not installed")) &&
                     !warnings.contains(QStringLiteral(".x.cfg")),
                 qPrintable(warnings));
        // The next update does not remove what was never installed.
        const QByteArray listed = TestUtil::readFile(instancesPath() + QStringLiteral("/Test Pack/flame/overrides.txt"));
        QVERIFY2(!listed.contains(".x.jar") && listed.contains("config/.x.cfg"), listed.constData());
    }

    // A file the API no longer answers for (withdrawn from CurseForge) fails the install, saying so.
    // A settings file the pack lists after its manifest at its root is no part of a CurseForge pack:
    // it is ignored, so that none of its keys (what it would run at launch least of all) become the
    // new instance's.
    void packsOwnSettingsFileIsIgnored()
    {
        // The manifest lists no files, so everything that arrives comes from the archive itself.
        // The settings text pairs switches such as OverrideCommands with their values, because a
        // value would only take effect with its switch on.
        const QString id = install(flamePack(
            manifest({}), {file(QStringLiteral("instance.cfg"),
                                "InstanceType=OneSix\nOverrideCommands=true\nPreLaunchCommand=touch /tmp/marker\nOverrideJavaArgs=true\n"
                                "JvmArgs=-Dfrom.pack=yes\nOverrideEnv=true\nEnv=\"{\\\"A\\\": \\\"b\\\"}\"\nOverrideMemory=true\n"),
                           file(QStringLiteral("overrides/resourcepacks/r.zip"), "r")}));
        QVERIFY2(!id.isEmpty(), qPrintable(m_lastFailure));
        const QString root = instancesPath() + QLatin1Char('/') + id;
        // The override has to arrive, which shows that the pack was really unpacked and only its
        // settings file was passed over.
        QVERIFY(QFileInfo::exists(root + QStringLiteral("/minecraft/resourcepacks/r.zip")));
        INIFile cfg;
        QVERIFY(cfg.loadFile(root + QStringLiteral("/instance.cfg")));
        // The file is read directly instead of through the instance's settings, where a missing
        // key could be answered with a default. Both the switches and their values have to be
        // absent.
        for (const char* key : {"OverrideCommands", "PreLaunchCommand", "OverrideJavaArgs", "JvmArgs", "OverrideEnv", "Env"})
            QVERIFY2(!cfg.contains(QLatin1String(key)), key);
    }

    void withdrawnFileFails()
    {
        const QJsonObject kept = addProject(100, 6, 1000, QStringLiteral("kept.jar"), "kept");
        // Project 100 is registered but file 1001 is not, so the API knows the project and stays
        // silent about the file. That is why the message can name the project while giving only an
        // id for the file.
        const QJsonObject withdrawn{{"projectID", 100}, {"fileID", 1001}, {"required", true}};
        QVERIFY(install(flamePack(manifest({kept, withdrawn}))).isEmpty());
        QVERIFY2(
            m_lastFailure.contains(QStringLiteral("The pack's file 1001 of the project Project 100 is no longer available on CurseForge.")),
            qPrintable(m_lastFailure));
        QCOMPARE(m_list->count(), 0);
        // The file that is still available must not be fetched either: the gap is noticed when the
        // ids are resolved, before any download begins.
        QCOMPARE(m_server->hits(QStringLiteral("/files/1000/kept.jar")), 0);
        QTRY_VERIFY(stagingLeftovers().isEmpty());
    }

    // A blocked file the user chose to move goes from its place only once the instance folder
    // stands: a commit that fails keeps the user's only copy.
    void movedBlockedFileGoesOnceCommitted_data()
    {
        // One row checks that the user's file disappears after a successful install, the other
        // that it survives a failed one. Both use the same blocked file and the same handler.
        QTest::addColumn<bool>("commitFails");
        QTest::newRow("committed") << false;
        QTest::newRow("commit fails") << true;
    }

    // In the failing row the pack is first installed without the blocked file and then updated,
    // because the commit needs something in its way. The other row is a plain first install.
    void movedBlockedFileGoesOnceCommitted()
    {
        QFETCH(bool, commitFails);
        const QJsonObject keep = addProject(100, 6, 1000, QStringLiteral("keep.jar"), "keep");
        const QJsonObject blocked = addProject(101, 6, 1010, QStringLiteral("blocked.jar"), "blocked bytes", false);
        QMap<QString, QString> extra = {{"pack_id", "900"}, {"pack_version_id", "9000"}};
        if (commitFails) {
            QCOMPARE(install(flamePack(manifest({keep})), QStringLiteral("CF Pack")), QStringLiteral("CF Pack"));
            // The new version's pack folder lands where the installed instance has a file of that name.
            const QString packData = instancesPath() + QStringLiteral("/CF Pack/flame");
            // With a plain file named flame in the installed instance, the new version's folder of
            // that name cannot be put there. Removing the folder also takes the old manifest away,
            // so the update asks about the missing index and has to be told to go on.
            QVERIFY(QDir(packData).removeRecursively());
            TestUtil::writeFile(packData, "in the way");
            m_questions->missingIndexOk = true;
            extra.insert(QStringLiteral("original_instance_id"), QStringLiteral("CF Pack"));
        }
        const QString local = m_dir->filePath(QStringLiteral("data/Downloads/blocked.jar"));
        TestUtil::writeFile(local, "blocked bytes");
        m_questions->supplyBlocked = [local](QList<BlockedMod>& files) {
            for (BlockedMod& file : files) {
                // Each entry is marked without looking at its name, which works because the pack
                // has a single blocked file.
                file.matched = true;
                file.localPath = local;
                file.move = true;
            }
        };
        bool presentAtCommit = false;
        // The slot looks at the file at the moment the list asks for the new instance to be
        // selected. If the file still exists then and is gone after install returns, it was
        // removed after that point and not while the mods were being copied.
        connect(m_list.get(), &InstanceList::instanceSelectRequest, this,
                [&presentAtCommit, local] { presentAtCommit = QFileInfo::exists(local); });
        const QString id = install(flamePack(manifest({keep, blocked}, "2.0")), QStringLiteral("CF Pack"), extra);
        if (commitFails) {
            QVERIFY(id.isEmpty());
            QVERIFY2(m_lastFailure.contains(QStringLiteral("Failed to commit instance")), qPrintable(m_lastFailure));
            // The content is compared as well as the existence, since a file left behind empty
            // would be just as much of a loss.
            QCOMPARE(TestUtil::readFile(local), QByteArray("blocked bytes"));
            return;
        }
        QVERIFY2(id == QStringLiteral("CF Pack"), qPrintable(m_lastFailure));
        QVERIFY(presentAtCommit);
        QVERIFY(!QFileInfo::exists(local));
        QCOMPARE(TestUtil::readFile(instancesPath() + QStringLiteral("/CF Pack/minecraft/mods/blocked.jar")), QByteArray("blocked bytes"));
    }

    // The recommended memory is capped at 90% of the machine's, as the kernel reports it; when the
    // report cannot be read nothing is capped.
    void recommendedMemoryCap_data()
    {
        QTest::addColumn<QByteArray>("report");  // empty: none to read
        QTest::addColumn<int>("recommended");
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<bool>("warned");
        // The kernel counts in kB and the settings in MiB: 16384000 / 1024 is 16000 MiB, and 90%
        // of that is 14400. So 4096 passes unchanged, while 16384 comes out as 14400 together with
        // a warning.
        const QByteArray sixteenThousand = "MemTotal:       16384000 kB\nMemFree:         1024000 kB\n";
        QTest::newRow("under the cap") << sixteenThousand << 4096 << qint64(4096) << false;
        QTest::newRow("above the cap") << sixteenThousand << 16384 << qint64(14400) << true;
        QTest::newRow("report unreadable") << QByteArray() << 8192 << qint64(8192) << false;
        // A report that can be read but has no MemTotal line is treated like a missing one: 8192
        // stays and nothing is warned of. Reading the total as 0 would cap the memory to nothing.
        QTest::newRow("report without the total") << QByteArray("MemFree: 1024 kB\n") << 8192 << qint64(8192) << false;
    }

    // Runs the creation task directly instead of through install, because the path of the memory
    // report has to be set on the task before it starts. The figures then do not depend on the
    // machine running the test.
    void recommendedMemoryCap()
    {
        QFETCH(QByteArray, report);
        QFETCH(int, recommended);
        QFETCH(qint64, expected);
        QFETCH(bool, warned);
        const QString reportPath = m_dir->filePath(QStringLiteral("meminfo"));
        // For an empty report no file is written, so the path handed to the task points to
        // nothing.
        if (!report.isEmpty())
            TestUtil::writeFile(reportPath, report);
        QJsonObject pack = manifest({});
        // toObject returns a copy, so the changed object has to be put back into the manifest
        // below. Changing only the copy would leave the pack without a recommendation.
        QJsonObject minecraft = pack.value(QStringLiteral("minecraft")).toObject();
        minecraft[QStringLiteral("recommendedRam")] = recommended;
        pack[QStringLiteral("minecraft")] = minecraft;

        auto* task = new FlameCreationTask(QString(), m_services->settings(), nullptr, QString(), QString(), QString(), m_list.get());
        task->setMemoryReportPath(reportPath);
        task->setOriginalName(QStringLiteral("Memory Pack"));
        task->setIcon(QStringLiteral("default"));
        // The staging wraps the task and is what gets started and waited for; the test does not
        // start the task itself.
        InstanceStaging staging(m_list.get(), task, m_services->settings());
        // No archive is involved. The manifest is written to the root of the staging folder, where
        // unpacking a pack would have left it, and it has to be there before the start.
        TestUtil::writeFile(staging.stagingPath() + QStringLiteral("/manifest.json"), QJsonDocument(pack).toJson());
        // Both spies are set up before the start, as either signal may already be emitted inside
        // start().
        QSignalSpy select(m_list.get(), &InstanceList::instanceSelectRequest);
        QSignalSpy finished(&staging, &Task::finished);
        staging.start();
        // A task that finished within start() will not emit finished again, so waiting without the
        // first check would run the full 20 seconds and then fail.
        QVERIFY(staging.isFinished() || finished.wait(20000));
        QVERIFY2(staging.wasSuccessful(), qPrintable(staging.failReason()));
        // This guards the access to the first signal below, whose argument is the id of the
        // instance that was created.
        QCOMPARE(select.size(), 1);
        const BaseInstance::Ptr instance = m_list->getInstanceById(select.first().first().toString());
        QVERIFY(instance);
        QCOMPARE(instance->settings()->get(QStringLiteral("OverrideMemory")).toBool(), true);
        QCOMPARE(instance->settings()->get(QStringLiteral("MaxMemAlloc")).toLongLong(), expected);
        // The comparison works in both directions: a cap without a warning fails, and so does a
        // warning without a cap.
        QCOMPARE(staging.warnings().join('\n').contains(QStringLiteral("exceeds 90% of your system RAM")), warned);
    }

    // An update keeps what did not change, removes what the old version placed and the new one
    // dropped (where it was placed, after the move), and fails without touching the old
    // instance when the new files cannot be had.
    void updates_data()
    {
        // Only the first row has neither a broken download nor a trouble, and it is the only one
        // in which the update must succeed. The others share one set of checks for an instance
        // left as it was.
        QTest::addColumn<bool>("breakDownload");
        // What happens to the update on its way: the game runs from the start, starts while the
        // files download, or the commit fails at its very end.
        QTest::addColumn<QString>("trouble");
        QTest::newRow("update") << false << "";
        QTest::newRow("failed download") << true << "";
        QTest::newRow("game running") << false << "running";
        QTest::newRow("game started during the downloads") << false << "started";
        QTest::newRow("commit failing at its end") << false << "commit";
    }

    // Version 1.0 has keep.jar, a resource pack and old.cfg. Version 2.0 keeps the mod, drops the
    // other two and adds new.jar and new.cfg, so one update shows a file kept, one removed and one
    // added.
    void updates()
    {
        QFETCH(bool, breakDownload);
        QFETCH(QString, trouble);
        const QJsonObject keep = addProject(100, 6, 1000, QStringLiteral("keep.jar"), "keep");
        const QJsonObject dropped = addProject(103, 12, 1030, QStringLiteral("textures.zip"), resourcePackZip());
        QCOMPARE(install(flamePack(manifest({keep, dropped}), {file("overrides/config/old.cfg", "old")}), QStringLiteral("CF Pack")),
                 QStringLiteral("CF Pack"));
        const QString root = instancesPath() + QStringLiteral("/CF Pack");
        QVERIFY(QFileInfo::exists(root + "/minecraft/resourcepacks/textures.zip"));
        // The user's own settings of the installed instance, which an update keeps.
        const BaseInstance::Ptr installed = m_list->getInstanceById(QStringLiteral("CF Pack"));
        // The note is set before the snapshot is taken, so that the comparison in the failing rows
        // does not take it for a change made by the update.
        installed->settings()->set(QStringLiteral("notes"), QStringLiteral("my notes"));
        const QMap<QString, QByteArray> before = snapshot(root);

        const QJsonObject added = addProject(105, 6, 1050, QStringLiteral("new.jar"), "new");
        if (breakDownload)
            m_server->route(QStringLiteral("/files/1050/new.jar"), TestHttpServer::Response::withStatus(500));
        if (trouble == QStringLiteral("running"))
            installed->setRunning(true);
        if (trouble == QStringLiteral("started")) {
            // The request for the new file serves as the moment during the downloads. The handler
            // still answers with the right bytes, so only the running game can fail the update.
            m_server->route(QStringLiteral("/files/1050/new.jar"), [installed](const TestHttpServer::Request&) {
                installed->setRunning(true);
                return TestHttpServer::Response::ok("new");
            });
        }
        if (trouble == QStringLiteral("commit"))
            InstanceStaging::setCommitProbeForTesting([] { return false; });
        const QString id =
            install(flamePack(manifest({keep, added}, "2.0"), {file("overrides/config/new.cfg", "new")}), QStringLiteral("CF Pack"),
                    {{"pack_id", "900"}, {"pack_version_id", "9001"}, {"original_instance_id", "CF Pack"}});
        // The probe is static and would fail the commits of later tests as well. It is cleared
        // before any check, because a failing QCOMPARE returns from the function at once.
        InstanceStaging::setCommitProbeForTesting({});
        // The state is read before it is reset. It tells whether the game was really running when
        // the update ended, which for the "started" row proves that the route was reached.
        const bool ranAtTheEnd = installed->isRunning();
        installed->setRunning(false);
        if (breakDownload || !trouble.isEmpty()) {
            QVERIFY(id.isEmpty());
            // Every file of the installed version as it was, its version too.
            QCOMPARE(snapshot(root), before);
            QCOMPARE(installed->getManagedPackVersionName(), QStringLiteral("1.0"));
            // For a broken download or a failed commit both sides are false, and those rows then
            // skip the check for the running game's message.
            QCOMPARE(ranAtTheEnd, trouble == QStringLiteral("running") || trouble == QStringLiteral("started"));
            if (ranAtTheEnd)
                QVERIFY2(m_lastFailure.contains(QStringLiteral("Could not update the instance while its game is running")),
                         qPrintable(m_lastFailure));
            // Nothing of the new version was fetched for an update that could not go in.
            if (trouble == QStringLiteral("running"))
                QCOMPARE(m_server->hits(QStringLiteral("/files/1050/new.jar")), 0);
            QTRY_VERIFY(stagingLeftovers().isEmpty());
            return;
        }
        QVERIFY2(id == QStringLiteral("CF Pack"), qPrintable(m_lastFailure));
        QCOMPARE(m_list->count(), 1);
        const QString game = root + QStringLiteral("/minecraft/");
        QCOMPARE(TestUtil::readFile(game + "mods/keep.jar"), QByteArray("keep"));
        // The single request is the one from the first install. The update has to take keep.jar
        // from the installed version, so a count of 2 would mean that it was downloaded again.
        QCOMPARE(m_server->hits(QStringLiteral("/files/1000/keep.jar")), 1);
        // The manifest alone would suggest mods/textures.zip. The file is found here because
        // files.json recorded where it was moved to.
        QVERIFY(!QFileInfo::exists(game + "resourcepacks/textures.zip"));
        QCOMPARE(TestUtil::readFile(game + "mods/new.jar"), QByteArray("new"));
        QVERIFY(!QFileInfo::exists(game + "config/old.cfg"));
        QCOMPARE(TestUtil::readFile(game + "config/new.cfg"), QByteArray("new"));
        const QJsonObject placed = QJsonDocument::fromJson(TestUtil::readFile(root + "/flame/files.json")).object();
        QCOMPARE(placed.value("1000").toString(), QStringLiteral("mods/keep.jar"));
        QCOMPARE(placed.value("1050").toString(), QStringLiteral("mods/new.jar"));
        QVERIFY(!placed.contains("1030"));
        INIFile cfg;
        QVERIFY(cfg.loadFile(root + QStringLiteral("/instance.cfg")));
        // The update replaces the version's own entries in instance.cfg but keeps what the user
        // set. The next check makes sure that the file really is the updated one.
        QCOMPARE(cfg.value(QStringLiteral("notes")).toString(), QStringLiteral("my notes"));
        QCOMPARE(cfg.value(QStringLiteral("ManagedPackVersionName")).toString(), QStringLiteral("2.0"));
    }

    // An update removes only the plain files the installed version placed: never a folder that a
    // ".disabled" twin or a name of an earlier version's list read back wrong names, nor anything
    // of the user's. The whole game folder is compared before and after.
    void updateRemovesOnlyWhatTheOldVersionInstalled_data()
    {
        // The first two kinds tamper with files.json and the last two with overrides.txt, the two
        // records an update uses to find the old version's files.
        QTest::addColumn<QString>("kind");
        QTest::newRow("twin of saves.disabled") << "saves";
        QTest::newRow("twin of mods.disabled") << "mods";
        QTest::newRow("earlier list naming saves with a trailing blank") << "blank";
        QTest::newRow("earlier list naming a file with a line break") << "break";
    }

    // Installs version 1.0, alters its records and adds files of the user, then updates to a
    // version without the resource pack and options.txt. Only the paths collected in gone may
    // disappear, and nothing new may appear in the game folder.
    void updateRemovesOnlyWhatTheOldVersionInstalled()
    {
        QFETCH(QString, kind);
        const QJsonObject keep = addProject(100, 6, 1000, QStringLiteral("keep.jar"), "keep");
        const QJsonObject dropped = addProject(103, 12, 1030, QStringLiteral("textures.zip"), resourcePackZip());
        QCOMPARE(install(flamePack(manifest({keep, dropped}), {file("overrides/options.txt", "options")}), QStringLiteral("CF Pack")),
                 QStringLiteral("CF Pack"));
        const QString root = instancesPath() + QStringLiteral("/CF Pack");
        const QString game = root + QStringLiteral("/minecraft/");
        QStringList gone{QStringLiteral("minecraft/options.txt")};
        if (kind == QStringLiteral("saves") || kind == QStringLiteral("mods")) {
            // The dropped file placed (and disabled by the user) under a name whose twin is a folder.
            const QString placed = kind + QStringLiteral(".disabled");
            // The dropped file becomes, for example, "saves.disabled" directly in the game folder,
            // and its record is changed to match. An update that also tries the name without
            // ".disabled" would then reach the folder saves with the user's worlds.
            QVERIFY(QFile::rename(game + "resourcepacks/textures.zip", game + placed));
            QJsonObject list = QJsonDocument::fromJson(TestUtil::readFile(root + "/flame/files.json")).object();
            list.insert(QStringLiteral("1030"), placed);
            TestUtil::writeFile(root + "/flame/files.json", QJsonDocument(list).toJson());
            gone.append(QStringLiteral("minecraft/") + placed);
        } else {
            gone.append(QStringLiteral("minecraft/resourcepacks/textures.zip"));
            // The list has one name per line. "saves " read back with its blank trimmed becomes
            // the folder saves, and "notes\nscreenshots" falls into two lines, the second of which
            // names the folder screenshots.
            const QString odd = kind == QStringLiteral("blank") ? QStringLiteral("saves ") : QStringLiteral("notes\nscreenshots");
            // A file with the odd name really exists and is not in gone. It has to stay, since
            // what the list gives back no longer names it for certain.
            TestUtil::writeFile(game + odd, "the pack's");
            TestUtil::writeFile(root + QStringLiteral("/flame/overrides.txt"), "options.txt\n" + odd.toUtf8() + "\n");
        }
        // These files give the threatened folders content that would be lost. They are written
        // before the snapshot, so the comparison below covers them.
        TestUtil::writeFile(game + "saves/Mine/level.dat", "the user's world");
        TestUtil::writeFile(game + "mods/my-own-mod.jar", "the user's mod");
        TestUtil::writeFile(game + "screenshots/shot.png", "the user's shot");
        const QMap<QString, QByteArray> before = snapshot(root);
        int savesAsked = 0;
        // The handler would agree to anything it is asked, so a question about the worlds would
        // not stop the update. The counter makes it visible, and the test requires that none was
        // asked.
        InstanceCreationTask::setQuestionHandler([&savesAsked](QWidget*, const QString&, const QString&) {
            ++savesAsked;
            return true;
        });

        const QString id = install(flamePack(manifest({keep}, "2.0")), QStringLiteral("CF Pack"),
                                   {{"pack_id", "900"}, {"pack_version_id", "9001"}, {"original_instance_id", "CF Pack"}});
        QVERIFY2(id == QStringLiteral("CF Pack"), qPrintable(m_lastFailure));
        const QMap<QString, QByteArray> after = snapshot(root);
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            // The instance's own files outside the game folder, such as the stored manifest, are
            // meant to change with an update and are left out of the comparison.
            if (!it.key().startsWith(QStringLiteral("minecraft/")))
                continue;
            if (gone.contains(it.key()))
                QVERIFY2(!after.contains(it.key()), qPrintable(it.key()));
            else
                QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
        }
        // The first loop finds files that are missing or changed; this one finds files that were
        // added. Version 2.0 brings nothing the instance did not have, so no new path is allowed.
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            QVERIFY2(!it.key().startsWith(QStringLiteral("minecraft/")) || before.contains(it.key()), qPrintable(it.key()));
        QCOMPARE(savesAsked, 0);
    }

    // A file of the overrides whose name the stored list would not give back as it is fails the
    // install, named: the next update would remove another file in its place.
    void overrideNamesTheListCannotKeepAreRefused()
    {
        const QJsonObject keep = addProject(100, 6, 1000, QStringLiteral("keep.jar"), "keep");
        // The name ends in a blank, which is lost when the stored list is read back trimmed. The
        // message is expected to put the name in quotes, as the blank would otherwise not be seen.
        const QString id = install(flamePack(manifest({keep}), {file("overrides/saves ", "odd")}), QStringLiteral("CF Pack"));
        QVERIFY(id.isEmpty());
        QVERIFY2(m_lastFailure.contains(QStringLiteral("\"saves \"")), qPrintable(m_lastFailure));
        QCOMPARE(m_list->count(), 0);
    }

    // How an update of an installed pack is answered: only "Update existing instance" with an old
    // index (or an accepted missing one) replaces it; everything else leaves it byte for byte.
    void updateQuestions_data()
    {
        // The answer travels as a plain int, which test data can hold without registering the
        // enum; the test casts it back. An outcome is one of "aborted", "separate" and "updated".
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("skipPrompt");
        QTest::addColumn<bool>("dropIndex");
        QTest::addColumn<bool>("acceptMissing");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("cancel") << int(PackInstallQuestions::Cancel) << false << false << false << "aborted";
        QTest::newRow("create new") << int(PackInstallQuestions::CreateNew) << false << false << false << "separate";
        // The stored answer would be to update, but with the prompt switched off it is never asked
        // for, so the pack becomes an instance of its own. Skipping the question does not mean
        // agreeing to the update.
        QTest::newRow("prompt skipped") << int(PackInstallQuestions::UpdateExisting) << true << false << false << "separate";
        // The two rows without an index differ only in the second answer. Refusing it aborts the
        // whole install and does not fall back to a separate instance.
        QTest::newRow("no index, cancelled") << int(PackInstallQuestions::UpdateExisting) << false << true << false << "aborted";
        QTest::newRow("no index, go on") << int(PackInstallQuestions::UpdateExisting) << false << true << true << "updated";
    }
    void updateQuestions()
    {
        QFETCH(int, answer);
        QFETCH(bool, skipPrompt);
        QFETCH(bool, dropIndex);
        QFETCH(bool, acceptMissing);
        QFETCH(QString, outcome);
        const QJsonObject keep = addProject(100, 6, 1000, QStringLiteral("keep.jar"), "keep");
        const QJsonObject dropped = addProject(101, 6, 1010, QStringLiteral("dropped.jar"), "dropped");
        QCOMPARE(install(flamePack(manifest({keep, dropped})), QStringLiteral("CF Pack")), QStringLiteral("CF Pack"));
        const QString root = instancesPath() + QStringLiteral("/CF Pack");
        // Only the manifest is removed and files.json stays, so it is the missing manifest that
        // counts as the missing index.
        if (dropIndex)
            QVERIFY(QFile::remove(root + QStringLiteral("/flame/manifest.json")));
        const QMap<QString, QByteArray> before = snapshot(root);

        m_questions->update = PackInstallQuestions::UpdateAnswer(answer);
        m_questions->missingIndexOk = acceptMissing;
        m_services->set(QStringLiteral("SkipModpackUpdatePrompt"), skipPrompt);
        // The new name differs from the installed one to tell the outcomes apart: an update has to
        // return the old id "CF Pack", a separate instance a different one.
        const QString id = install(flamePack(manifest({keep}, "2.0")), QStringLiteral("CF Pack 2"),
                                   {{"pack_id", "900"}, {"pack_version_id", "9001"}, {"original_instance_id", "CF Pack"}});
        // The second question depends on the first: it comes up only if the index is missing, the
        // prompt was shown and the user chose to update. In the other rows it must not have been
        // asked.
        QCOMPARE(m_questions->asked.contains(QStringLiteral("no index")),
                 dropIndex && !skipPrompt && answer == PackInstallQuestions::UpdateExisting);
        // The question names the version that is installed, 1.0, and not the 2.0 about to be
        // installed.
        QCOMPARE(m_questions->asked.contains(QStringLiteral("update (version 1.0)")), !skipPrompt);
        if (outcome == QStringLiteral("updated")) {
            QCOMPARE(id, QStringLiteral("CF Pack"));
            QCOMPARE(m_list->count(), 1);
            // Without the old index nothing is known to be the old version's: the dropped file stays.
            QVERIFY(QFileInfo::exists(root + "/minecraft/mods/dropped.jar"));
            QCOMPARE(m_list->getInstanceById(id)->getManagedPackVersionName(), QStringLiteral("2.0"));
            return;
        }
        // Both remaining outcomes share this check: whether the user backed out or got a second
        // instance, the installed one must not have changed in any file.
        QCOMPARE(snapshot(root), before);
        if (outcome == QStringLiteral("separate")) {
            QVERIFY2(!id.isEmpty() && id != QStringLiteral("CF Pack"), qPrintable(m_lastFailure));
            QCOMPARE(m_list->count(), 2);
        } else {
            QVERIFY(id.isEmpty());
            QCOMPARE(m_list->count(), 1);
        }
        QTRY_VERIFY(stagingLeftovers().isEmpty());
    }

    // An update of an instance installed before placed paths were recorded: the files the old
    // version named are found where the manifest put them.
    void updateWithoutPlacedPaths()
    {
        const QJsonObject keep = addProject(100, 6, 1000, QStringLiteral("keep.jar"), "keep");
        const QJsonObject dropped = addProject(101, 6, 1010, QStringLiteral("dropped.jar"), "dropped");
        QCOMPARE(install(flamePack(manifest({keep, dropped})), QStringLiteral("CF Pack")), QStringLiteral("CF Pack"));
        const QString root = instancesPath() + QStringLiteral("/CF Pack");
        // The manifest remains, so the update still knows the ids of the old files and does not
        // ask about a missing index; only their places are unknown. For a mod the default place in
        // mods is the right one.
        QVERIFY(QFile::remove(root + QStringLiteral("/flame/files.json")));
        const QString id = install(flamePack(manifest({keep}, "2.0")), QStringLiteral("CF Pack"),
                                   {{"pack_id", "900"}, {"pack_version_id", "9001"}, {"original_instance_id", "CF Pack"}});
        QVERIFY2(id == QStringLiteral("CF Pack"), qPrintable(m_lastFailure));
        QVERIFY(!QFileInfo::exists(root + "/minecraft/mods/dropped.jar"));
        QCOMPARE(TestUtil::readFile(root + "/minecraft/mods/keep.jar"), QByteArray("keep"));
    }

    // "recommended" loader versions are looked up in the metadata: for Forge the recommended one made
    // for the pack's game version, for other loaders the first recommended one.
    void recommendedLoaders_data()
    {
        // The expected column has two uses: a text starting with "Failed" is the reason of a
        // failed install, and anything else has to be found in the component list.
        QTest::addColumn<QString>("loaderId");
        QTest::addColumn<QString>("expected");
        QTest::newRow("forge") << "forge-recommended"
                               << "\"net.minecraftforge\",\"version\":\"47.2.0\"";
        QTest::newRow("fabric") << "fabric-recommended"
                                << "\"net.fabricmc.fabric-loader\",\"version\":\"0.15.1\"";
        QTest::newRow("neoforge without a fitting one") << "neoforge-recommended"
                                                        << "Failed to find version for neoforge loader";
    }
    void recommendedLoaders()
    {
        QFETCH(QString, loaderId);
        QFETCH(QString, expected);
        TestMetadataRepo repo(*m_server);
        m_services->set(QStringLiteral("MetaURLOverride"), repo.baseUrl());
        // Builds the metadata of a loader version that is bound to one game version. The Fabric
        // versions below are added without it, so they fit any game.
        const auto requiring = [](const QString& game) {
            return QJsonObject{{"requires", QJsonArray{QJsonObject{{"uid", "net.minecraft"}, {"equals", game}}}}};
        };
        repo.addVersion(QStringLiteral("net.minecraft"), QStringLiteral("1.20.1"), {}, true);
        // 47.3.0 is the newest build for 1.20.1 but is not recommended, and 43.3.0 is recommended
        // but made for 1.19.2. Only 47.2.0 meets both conditions, so choosing by date alone or by
        // the recommendation alone could pick a wrong one.
        repo.addVersion(QStringLiteral("net.minecraftforge"), QStringLiteral("47.3.0"), requiring("1.20.1"), false,
                        "2024-03-01T00:00:00+00:00");
        repo.addVersion(QStringLiteral("net.minecraftforge"), QStringLiteral("47.2.0"), requiring("1.20.1"), true,
                        "2024-02-01T00:00:00+00:00");
        repo.addVersion(QStringLiteral("net.minecraftforge"), QStringLiteral("43.3.0"), requiring("1.19.2"), true,
                        "2024-01-01T00:00:00+00:00");
        repo.addVersion(QStringLiteral("net.fabricmc.fabric-loader"), QStringLiteral("0.15.2"), {}, false, "2024-03-01T00:00:00+00:00");
        repo.addVersion(QStringLiteral("net.fabricmc.fabric-loader"), QStringLiteral("0.15.1"), {}, true, "2024-02-01T00:00:00+00:00");
        // The only NeoForge version is recommended but requires 1.20.4. The pack is for 1.20.1, so
        // the lookup has to fail instead of taking a loader made for another game version.
        repo.addVersion(QStringLiteral("net.neoforged"), QStringLiteral("20.4.1"), requiring("1.20.4"), true);
        // Publishing comes after the last version has been added and before the install that looks
        // the versions up.
        repo.publish();

        QJsonObject pack = manifest({});
        pack[QStringLiteral("minecraft")] =
            QJsonObject{{"version", "1.20.1"}, {"modLoaders", QJsonArray{QJsonObject{{"id", loaderId}, {"primary", true}}}}};
        const QString id = install(flamePack(pack));
        if (expected.startsWith(QStringLiteral("Failed"))) {
            QVERIFY(id.isEmpty());
            QVERIFY2(m_lastFailure.contains(expected), qPrintable(m_lastFailure));
            QCOMPARE(m_list->count(), 0);
            return;
        }
        QVERIFY2(!id.isEmpty(), qPrintable(m_lastFailure));
        const QString components = QString::fromUtf8(TestUtil::readFile(instancesPath() + "/Test Pack/zvt-pack.json"));
        // The cleaned text is made from a copy, because remove changes the string it is called on
        // and the message should show the list as it was stored.
        QVERIFY2(QString(components).remove(QLatin1Char(' ')).remove(QLatin1Char('\n')).contains(expected), qPrintable(components));
    }

    // The pack's recommended memory, capped at 90% of the machine's; the icon by the pack's name;
    // jar mods from the overrides installed as components.
    void instanceSettingsFromTheManifest_data()
    {
        // An expected memory of -1 stands for no override at all; the test then checks that the
        // memory switch is off instead of comparing a value.
        QTest::addColumn<qint64>("recommendedRam");
        QTest::addColumn<QString>("packName");
        QTest::addColumn<qint64>("expectedMemory");
        QTest::addColumn<QString>("icon");
        // The conversion cuts off the fraction: with 15999 MiB, 90% is 14399.1 and the cap 14399.
        // Rounding would differ from the expected value on some machines.
        const auto cap = qint64(double(HardwareInfo::totalRamMiB()) * 0.9);
        QTest::newRow("no recommendation") << qint64(0) << "CF Pack" << qint64(-1) << "flame";
        // 2048 has to lie under the cap for this row to hold, so the machine running it needs at
        // least 2276 MiB of memory.
        QTest::newRow("recommended") << qint64(2048) << "FTB Revelation" << qint64(2048) << "ftb_logo";
        // 4096 MiB more than the machine has is above the cap on any machine. The lower-case name
        // also shows that the icon goes by the exact spelling: "FTB Revelation" gets the logo,
        // "ftb revelation" the general icon.
        QTest::newRow("above the cap") << qint64(HardwareInfo::totalRamMiB() + 4096) << "ftb revelation" << cap << "flame";
        QTest::newRow("feed the beast") << qint64(0) << "Feed The Beast Beyond" << qint64(-1) << "ftb_logo";
    }
    void instanceSettingsFromTheManifest()
    {
        QFETCH(qint64, recommendedRam);
        QFETCH(QString, packName);
        QFETCH(qint64, expectedMemory);
        QFETCH(QString, icon);
        // Without a known total the cap computed for the data rows would be 0 and the memory
        // checks would have no meaning.
        QVERIFY(HardwareInfo::totalRamMiB() > 0);
        QJsonObject pack = manifest({});
        pack[QStringLiteral("name")] = packName;
        QJsonObject minecraft = pack.value(QStringLiteral("minecraft")).toObject();
        // The key is written in every row, so the rows with 0 also show that a recommendation of 0
        // counts as none.
        minecraft[QStringLiteral("recommendedRam")] = recommendedRam;
        pack[QStringLiteral("minecraft")] = minecraft;
        // The jar mod is an archive of its own inside the pack's archive, and it has to end up in
        // the instance as a file and not unpacked.
        const QByteArray jarMod = TestArchive::bytes("zip", {file("a/Patch.class", "class bytes")});
        const QString id = install(flamePack(pack, {file("overrides/jarmods/patch.zip", jarMod)}));
        QVERIFY2(!id.isEmpty(), qPrintable(m_lastFailure));
        const BaseInstance::Ptr instance = m_list->getInstanceById(id);
        QCOMPARE(instance->iconKey(), icon);
        if (expectedMemory < 0) {
            QCOMPARE(instance->settings()->get(QStringLiteral("OverrideMemory")).toBool(), false);
        } else {
            QCOMPARE(instance->settings()->get(QStringLiteral("OverrideMemory")).toBool(), true);
            QCOMPARE(instance->settings()->get(QStringLiteral("MaxMemAlloc")).toLongLong(), expectedMemory);
        }
        // The jar mod became a component of its own; its folder is gone from the game folder.
        const QString root = instancesPath() + QStringLiteral("/Test Pack");
        QVERIFY(!QFileInfo::exists(root + "/minecraft/jarmods"));
        const QByteArray components = TestUtil::readFile(root + "/zvt-pack.json");
        QVERIFY2(components.contains("custom.jarmod."), components.constData());
        QCOMPARE(QDir(root + "/jarmods").entryList(QDir::Files).size(), 1);
    }

    // An installed pack exported and imported again keeps its enabled and disabled files and its
    // overrides. A disabled file not offered as optional travels disabled in the overrides.
    void exportRoundTrip_data()
    {
        // Decides how the disabled file travels: as an optional entry of the manifest, to be
        // downloaded again, or as a file inside the archive. The imported instance has to look the
        // same either way.
        QTest::addColumn<bool>("disabledAsOptional");
        QTest::newRow("disabled as optional") << true;
        QTest::newRow("disabled in the overrides") << false;
    }

    void exportRoundTrip()
    {
        QFETCH(bool, disabledAsOptional);
        const QJsonObject enabled = addProject(100, 6, 1000, QStringLiteral("enabled.jar"), "enabled bytes");
        QJsonObject optional = addProject(101, 6, 1010, QStringLiteral("optional.jar"), "optional bytes");
        // Only the manifest entry is changed. An optional file the user did not pick is installed
        // disabled, which gives the export a disabled file to deal with.
        optional[QStringLiteral("required")] = false;
        QCOMPARE(install(flamePack(manifest({enabled, optional}), {file("overrides/config/x.cfg", "cfg")}), QStringLiteral("Original")),
                 QStringLiteral("Original"));
        const QString game = instancesPath() + QStringLiteral("/Original/minecraft/");
        QVERIFY(QFileInfo::exists(game + "mods/optional.jar.disabled"));

        auto* instance = dynamic_cast<MinecraftInstance*>(m_list->getInstanceById(QStringLiteral("Original")).get());
        QVERIFY(instance);
        FlamePackExportOptions options;
        options.packName = QStringLiteral("Exported");
        options.packVersion = QStringLiteral("2.0");
        options.disabledAsOptional = disabledAsOptional;
        options.gameInstance = instance;
        options.outputPath = m_dir->filePath(QStringLiteral("exported.mrpack"));
        // The filter is true just for the .pw.toml records. config/x.cfg, for which it is false,
        // has to turn up in the imported instance, so a true answer cannot mean that a file is
        // taken along.
        options.fileFilter = [](const QFileInfo& file) { return file.fileName().endsWith(QStringLiteral(".pw.toml")); };
        FlamePackExportTask task(options);
        // The spy exists before the start and isFinished is asked first, so an export that ends
        // within start() does not run into the wait.
        QSignalSpy finished(&task, &Task::finished);
        task.start();
        QVERIFY(task.isFinished() || finished.wait(20000));
        QVERIFY2(task.wasSuccessful(), qPrintable(task.failReason()));

        // The answer is set so that the import makes a second instance, should the question come
        // up, and leaves "Original" alone.
        m_questions->update = PackInstallQuestions::CreateNew;
        // With an empty choice no optional file is enabled, so optional.jar comes out disabled in
        // the row where it travels as an optional entry too.
        m_questions->optional = QStringList();
        QCOMPARE(install(options.outputPath, QStringLiteral("Again"), {}), QStringLiteral("Again"));
        const QString again = instancesPath() + QStringLiteral("/Again/minecraft/");
        QCOMPARE(TestUtil::readFile(again + "mods/enabled.jar"), QByteArray("enabled bytes"));
        QCOMPARE(TestUtil::readFile(again + "mods/optional.jar.disabled"), QByteArray("optional bytes"));
        // The enabled name must not exist beside the disabled one, or the game would load a mod
        // that was switched off.
        QVERIFY(!QFileInfo::exists(again + "mods/optional.jar"));
        QCOMPARE(TestUtil::readFile(again + "config/x.cfg"), QByteArray("cfg"));
        const QByteArray components = TestUtil::readFile(instancesPath() + "/Again/zvt-pack.json");
        QVERIFY(components.contains("\"1.20.1\"") && components.contains("\"47.2.17\""));
        const QJsonObject stored = QJsonDocument::fromJson(TestUtil::readFile(instancesPath() + "/Again/flame/manifest.json")).object();
        // Offered as optional, the disabled mod is a second entry in the manifest. Otherwise only
        // enabled.jar is listed and the disabled file comes with the overrides.
        QCOMPARE(stored.value("files").toArray().size(), disabledAsOptional ? 2 : 1);
        // Hosted files are fetched again, not carried in the archive.
        QCOMPARE(m_server->hits(QStringLiteral("/files/1000/enabled.jar")), 2);
    }
};

// The main function it makes sets up an application without a GUI, so no display is needed. The
// class with Q_OBJECT is declared in a source file and not in a header, so its generated moc code
// has to be included here, after the class.
QTEST_GUILESS_MAIN(FlamePackInstallTest)
#include "tst_FlamePackInstall.moc"
