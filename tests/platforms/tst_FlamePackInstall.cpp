#include <QTest>

#include "MinecraftInstance.h"
#include "PackInstallFixture.h"
#include "flame/FlamePackExportTask.h"

using PackInstall::snapshot;
using TestArchive::file;

// Installing and updating CurseForge packs: files resolved through the API, the withheld ones
// asked of the user, misplaced resources moved, worlds installed.
class FlamePackInstallTest : public PackInstallFixture {
    Q_OBJECT

    QJsonObject m_jeiProject;
    QJsonObject m_jeiFile;

    // A project of that CurseForge class and one file of it with those bytes; the manifest entry.
    QJsonObject addProject(int projectId,
                           int classId,
                           int fileId,
                           const QString& fileName,
                           const QByteArray& bytes,
                           bool downloadable = true)
    {
        QJsonObject project = m_jeiProject;
        project[QStringLiteral("id")] = projectId;
        project[QStringLiteral("classId")] = classId;
        project[QStringLiteral("slug")] = QStringLiteral("project-%1").arg(projectId);
        project[QStringLiteral("name")] = QStringLiteral("Project %1").arg(projectId);
        m_platforms->addFlameProject(project);
        QJsonObject record = m_jeiFile;
        record[QStringLiteral("id")] = fileId;
        record[QStringLiteral("modId")] = projectId;
        record[QStringLiteral("fileName")] = fileName;
        m_platforms->addFlameFile(record, bytes, downloadable);
        return QJsonObject{{"projectID", projectId}, {"fileID", fileId}, {"required", true}};
    }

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

    QString flamePack(const QJsonObject& manifestObject, QList<TestArchive::Entry> entries = {})
    {
        entries.prepend(file(QStringLiteral("manifest.json"), QJsonDocument(manifestObject).toJson()));
        return TestArchive::writeZip(m_dir->filePath(QStringLiteral("pack%1.mrpack").arg(++m_packs)), entries);
    }

    static QByteArray resourcePackZip()
    {
        return TestArchive::bytes("zip",
                                  {file("pack.mcmeta", R"({"pack": {"pack_format": 15, "description": "x"}})"), file("pack.png", "png")});
    }

    static QByteArray worldZip()
    {
        return TestArchive::bytes("zip", {file("MyWorld/level.dat", TestUtil::readData(QStringLiteral("nbt/level.dat")))});
    }

private Q_SLOTS:
    void init()
    {
        setUp();
        m_services->flameKey = QStringLiteral("test-key");
        const QJsonObject mod = QJsonDocument::fromJson(readFixture(QStringLiteral("curseforge-mod-238222.json"))).object();
        m_jeiProject = mod.value(QStringLiteral("data")).toObject();
        const QJsonObject file = QJsonDocument::fromJson(readFixture(QStringLiteral("curseforge-file-4593548.json"))).object();
        m_jeiFile = file.contains(QStringLiteral("data")) ? file.value(QStringLiteral("data")).toObject() : file;
    }
    void cleanup() { tearDown(); }

    void installsWithBlockedAndMisplacedFiles()
    {
        const QJsonObject mod = addProject(100, 6, 1000, QStringLiteral("!first-mod.jar"), "mod bytes");
        const QJsonObject supplied = addProject(101, 6, 1010, QStringLiteral("blocked.jar"), "blocked bytes", false);
        const QJsonObject skipped = addProject(102, 6, 1020, QStringLiteral("never.jar"), "never", false);
        const QJsonObject pack = addProject(103, 12, 1030, QStringLiteral("textures.zip"), resourcePackZip());
        const QJsonObject world = addProject(104, 17, 1040, QStringLiteral("world.zip"), worldZip());
        const QString local = m_dir->filePath(QStringLiteral("data/Downloads/blocked.jar"));
        TestUtil::writeFile(local, "blocked bytes");
        m_questions->supplyBlocked = [local](QList<BlockedMod>& files) {
            for (BlockedMod& blocked : files) {
                if (blocked.name == QStringLiteral("blocked.jar")) {
                    blocked.matched = true;
                    blocked.localPath = local;
                }
            }
        };

        const QString id = install(flamePack(manifest({mod, supplied, skipped, pack, world}), {file("overrides/config/x.cfg", "cfg")}),
                                   QStringLiteral("CF Pack"), {{"pack_id", "900"}, {"pack_version_id", "9000"}});
        QVERIFY2(id == QStringLiteral("CF Pack"), qPrintable(m_lastFailure));
        const QString root = instancesPath() + QStringLiteral("/CF Pack");
        const QString game = root + QStringLiteral("/minecraft/");
        QCOMPARE(TestUtil::readFile(game + "mods/!first-mod.jar"), QByteArray("mod bytes"));
        // The API key goes to the API only, never along with a file.
        const auto fileRequests = m_server->requestsTo(QStringLiteral("/files/1000/!first-mod.jar"));
        QCOMPARE(fileRequests.size(), 1);
        QVERIFY(!fileRequests.first().hasHeader("x-api-key"));
        QVERIFY(m_server->requestsTo(QStringLiteral("/v1/mods/files")).first().hasHeader("x-api-key"));
        QCOMPARE(TestUtil::readFile(game + "mods/blocked.jar"), QByteArray("blocked bytes"));
        QVERIFY(QFileInfo::exists(local));
        QVERIFY(!QFileInfo::exists(game + "mods/never.jar"));
        QVERIFY(!QFileInfo::exists(game + "mods/textures.zip"));
        QVERIFY(QFileInfo::exists(game + "resourcepacks/textures.zip"));
        QVERIFY(QFileInfo::exists(game + "saves/world.zip"));
        const QStringList worlds = QDir(game + "saves").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(worlds.size(), 1);
        QVERIFY(QFileInfo::exists(game + "saves/" + worlds.first() + "/level.dat"));
        QCOMPARE(TestUtil::readFile(game + "config/x.cfg"), QByteArray("cfg"));
        QVERIFY(QFileInfo::exists(root + "/flame/manifest.json"));
        QCOMPARE(TestUtil::readFile(root + "/flame/overrides.txt"), QByteArray("config/x.cfg\n"));
        const QJsonObject placed = QJsonDocument::fromJson(TestUtil::readFile(root + "/flame/files.json")).object();
        QCOMPARE(placed.value("1030").toString(), QStringLiteral("resourcepacks/textures.zip"));
        QCOMPARE(placed.value("1010").toString(), QStringLiteral("mods/blocked.jar"));
        QVERIFY(!placed.contains("1020"));
        QVERIFY(!QDir(game + "mods/.index").entryList({"*.pw.toml"}).isEmpty());
        QVERIFY(TestUtil::readFile(root + "/zvt-pack.json").contains("47.2.17"));
        const BaseInstance::Ptr instance = m_list->getInstanceById(id);
        QCOMPARE(instance->settings()->get(QStringLiteral("ManagedPackType")).toString(), QStringLiteral("flame"));
        QCOMPARE(instance->getManagedPackID(), QStringLiteral("900"));
        QCOMPARE(instance->getManagedPackVersionName(), QStringLiteral("1.0"));
        QVERIFY(m_questions->asked.contains(QStringLiteral("blocked")));
    }

    void cancelledBlockedFilesInstallNothing()
    {
        const QJsonObject blocked = addProject(101, 6, 1010, QStringLiteral("blocked.jar"), "blocked bytes", false);
        m_questions->blockedAccepted = false;
        QVERIFY(install(flamePack(manifest({blocked}))).isEmpty());
        QVERIFY2(m_lastFailure.contains(QStringLiteral("Canceled")), qPrintable(m_lastFailure));
        QCOMPARE(m_list->count(), 0);
        QTRY_VERIFY(stagingLeftovers().isEmpty());
    }

    // The loader entries of the manifest, as the components they set.
    void loaders_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("gameVersion");
        QTest::addColumn<QString>("component");
        QTest::addColumn<QString>("reason");
        QTest::newRow("forge") << QStringList{"forge-47.2.17"} << "1.20.1"
                               << "\"net.minecraftforge\",\"version\":\"47.2.17\""
                               << "";
        QTest::newRow("neoforge on 1.20.1") << QStringList{"neoforge-1.20.1-47.1.100"} << "1.20.1"
                                            << "\"net.neoforged\",\"version\":\"47.1.100\""
                                            << "";
        QTest::newRow("last entry decides") << QStringList{"forge-47.2.17", "fabric-0.15.0"} << "1.20.1"
                                            << "\"net.fabricmc.fabric-loader\",\"version\":\"0.15.0\""
                                            << "";
        QTest::newRow("trailing dots") << QStringList{"forge-47.2.17"} << "1.20.1.."
                                       << "\"net.minecraft\",\"version\":\"1.20.1\""
                                       << "";
        QTest::newRow("unknown loader") << QStringList{"liteloader-1.0"} << "1.20.1"
                                        << "\"net.minecraft\""
                                        << "";
        QTest::newRow("no version") << QStringList{"fabric-"} << "1.20.1"
                                    << ""
                                    << "No loader version set for modpack!";
        QTest::newRow("climbing version") << QStringList{"fabric-../x"} << "1.20.1"
                                          << ""
                                          << "is not a valid loader version";
        QTest::newRow("climbing game version") << QStringList{"forge-1"} << "../x"
                                               << ""
                                               << "is not a valid Minecraft version";
    }

    void loaders()
    {
        QFETCH(QStringList, ids);
        QFETCH(QString, gameVersion);
        QFETCH(QString, component);
        QFETCH(QString, reason);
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
        const QByteArray components = TestUtil::readFile(instancesPath() + "/Test Pack/zvt-pack.json");
        QVERIFY2(QString::fromUtf8(components).remove(QLatin1Char(' ')).remove(QLatin1Char('\n')).contains(component),
                 components.constData());
    }

    void hostilePacks_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("overrides");
        QTest::addColumn<bool>("wrongBytes");
        QTest::addColumn<QString>("reason");
        // Names from the API are cleaned as they are read: a pack either fails or keeps them inside.
        QTest::newRow("name climbing") << "../x.jar"
                                       << "overrides" << false << "";
        QTest::newRow("name with a folder") << "a/b.jar"
                                            << "overrides" << false << "installs";
        QTest::newRow("overrides climbing") << "a.jar"
                                            << "../../victim" << false << "is not a folder of the pack";
        QTest::newRow("overrides dot") << "a.jar"
                                       << "." << false << "is not a folder of the pack";
        QTest::newRow("overrides absolute") << "a.jar"
                                            << "/tmp" << false << "is not a folder of the pack";
        QTest::newRow("wrong digest") << "a.jar"
                                      << "overrides" << true << "";
    }

    void hostilePacks()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, overrides);
        QFETCH(bool, wrongBytes);
        QFETCH(QString, reason);
        const QJsonObject mod = addProject(100, 6, 1000, fileName, "mod bytes");
        if (wrongBytes)
            m_server->route(QStringLiteral("/files/1000/a.jar"), TestHttpServer::Response::ok("other bytes"));
        const QString id = install(flamePack(manifest({mod}, "1.0", overrides), {file("overrides/a.txt", "a")}));
        if (reason == QStringLiteral("installs")) {
            QVERIFY2(!id.isEmpty(), qPrintable(m_lastFailure));
            QCOMPARE(QDir(instancesPath() + "/Test Pack/minecraft/mods").entryList(QDir::Files), QStringList{"a-b.jar"});
        } else {
            QVERIFY(id.isEmpty());
            QVERIFY2(m_lastFailure.contains(reason), qPrintable(m_lastFailure));
            QCOMPARE(m_list->count(), 0);
        }
        QTRY_VERIFY(stagingLeftovers().isEmpty());
        QCOMPARE(strays(), QStringList());
    }

    // An update keeps what did not change, removes what the old version placed and the new one
    // dropped (where it was placed, after the move), and fails without touching the old
    // instance when the new files cannot be had.
    void updates_data()
    {
        QTest::addColumn<bool>("breakDownload");
        QTest::newRow("update") << false;
        QTest::newRow("failed download") << true;
    }

    void updates()
    {
        QFETCH(bool, breakDownload);
        const QJsonObject keep = addProject(100, 6, 1000, QStringLiteral("keep.jar"), "keep");
        const QJsonObject dropped = addProject(103, 12, 1030, QStringLiteral("textures.zip"), resourcePackZip());
        QCOMPARE(install(flamePack(manifest({keep, dropped}), {file("overrides/config/old.cfg", "old")}), QStringLiteral("CF Pack")),
                 QStringLiteral("CF Pack"));
        const QString root = instancesPath() + QStringLiteral("/CF Pack");
        QVERIFY(QFileInfo::exists(root + "/minecraft/resourcepacks/textures.zip"));
        const QMap<QString, QByteArray> before = snapshot(root);

        const QJsonObject added = addProject(105, 6, 1050, QStringLiteral("new.jar"), "new");
        if (breakDownload)
            m_server->route(QStringLiteral("/files/1050/new.jar"), TestHttpServer::Response::withStatus(500));
        const QString id =
            install(flamePack(manifest({keep, added}, "2.0"), {file("overrides/config/new.cfg", "new")}), QStringLiteral("CF Pack"),
                    {{"pack_id", "900"}, {"pack_version_id", "9001"}, {"original_instance_id", "CF Pack"}});
        if (breakDownload) {
            QVERIFY(id.isEmpty());
            QCOMPARE(snapshot(root), before);
            return;
        }
        QVERIFY2(id == QStringLiteral("CF Pack"), qPrintable(m_lastFailure));
        QCOMPARE(m_list->count(), 1);
        const QString game = root + QStringLiteral("/minecraft/");
        QCOMPARE(TestUtil::readFile(game + "mods/keep.jar"), QByteArray("keep"));
        QCOMPARE(m_server->hits(QStringLiteral("/files/1000/keep.jar")), 1);
        QVERIFY(!QFileInfo::exists(game + "resourcepacks/textures.zip"));
        QCOMPARE(TestUtil::readFile(game + "mods/new.jar"), QByteArray("new"));
        QVERIFY(!QFileInfo::exists(game + "config/old.cfg"));
        QCOMPARE(TestUtil::readFile(game + "config/new.cfg"), QByteArray("new"));
        const QJsonObject placed = QJsonDocument::fromJson(TestUtil::readFile(root + "/flame/files.json")).object();
        QCOMPARE(placed.value("1000").toString(), QStringLiteral("mods/keep.jar"));
        QCOMPARE(placed.value("1050").toString(), QStringLiteral("mods/new.jar"));
        QVERIFY(!placed.contains("1030"));
    }

    // An installed pack exported and imported again keeps its enabled and disabled files and its
    // overrides. A disabled file not offered as optional travels disabled in the overrides.
    void exportRoundTrip_data()
    {
        QTest::addColumn<bool>("disabledAsOptional");
        QTest::newRow("disabled as optional") << true;
        QTest::newRow("disabled in the overrides") << false;
    }

    void exportRoundTrip()
    {
        QFETCH(bool, disabledAsOptional);
        const QJsonObject enabled = addProject(100, 6, 1000, QStringLiteral("enabled.jar"), "enabled bytes");
        QJsonObject optional = addProject(101, 6, 1010, QStringLiteral("optional.jar"), "optional bytes");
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
        options.fileFilter = [](const QFileInfo& file) { return file.fileName().endsWith(QStringLiteral(".pw.toml")); };
        FlamePackExportTask task(options);
        QSignalSpy finished(&task, &Task::finished);
        task.start();
        QVERIFY(task.isFinished() || finished.wait(20000));
        QVERIFY2(task.wasSuccessful(), qPrintable(task.failReason()));

        m_questions->update = PackInstallQuestions::CreateNew;
        m_questions->optional = QStringList();
        QCOMPARE(install(options.outputPath, QStringLiteral("Again"), {}), QStringLiteral("Again"));
        const QString again = instancesPath() + QStringLiteral("/Again/minecraft/");
        QCOMPARE(TestUtil::readFile(again + "mods/enabled.jar"), QByteArray("enabled bytes"));
        QCOMPARE(TestUtil::readFile(again + "mods/optional.jar.disabled"), QByteArray("optional bytes"));
        QVERIFY(!QFileInfo::exists(again + "mods/optional.jar"));
        QCOMPARE(TestUtil::readFile(again + "config/x.cfg"), QByteArray("cfg"));
        const QByteArray components = TestUtil::readFile(instancesPath() + "/Again/zvt-pack.json");
        QVERIFY(components.contains("\"1.20.1\"") && components.contains("\"47.2.17\""));
        const QJsonObject stored = QJsonDocument::fromJson(TestUtil::readFile(instancesPath() + "/Again/flame/manifest.json")).object();
        QCOMPARE(stored.value("files").toArray().size(), disabledAsOptional ? 2 : 1);
        // Hosted files are fetched again, not carried in the archive.
        QCOMPARE(m_server->hits(QStringLiteral("/files/1000/enabled.jar")), 2);
    }
};

QTEST_GUILESS_MAIN(FlamePackInstallTest)
#include "tst_FlamePackInstall.moc"
