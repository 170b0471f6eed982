/*
 * Brings files into an instance by eight roads, with the same planted commit records and staging
 * files inside, then plays through a program start and checks that no file outside the staging
 * folder changed. The test picks a road by name, builds its source with plantedEntries() and gets
 * the id of the instance to look at, from install(), from stage(), or as the user's own instance.
 * stage() leaves the failure text and the warnings in members that the test reads afterwards. File
 * contents are recorded after the road and before the start, so the order of those steps matters.
 */
#include <QTest>

#include "FileSystem.h"
#include "InstanceCopyTask.h"
#include "NullInstance.h"
#include "PackInstallFixture.h"
#include "World.h"
#include "content/ResourceFolderModel.h"
#include "ftb_app_import/FTBAppInstance.h"
#include "ftb_app_import/PackInstallTask.h"
#include "settings/INISettingsObject.h"

using TestArchive::file;

namespace {

// A commit record as an earlier version of the program kept it in an instance's folder, made by a
// pack: followed, it would take the world out of the instance and turn on the pack's command.
QByteArray plantedRecord(const QString& staging)
{
    // The settings text differs from what the test writes into any instance.cfg, so putting it
    // back would show up when file contents are compared.
    const QByteArray hostile = "InstanceType=OneSix\nname=Mine\nOverrideCommands=true\nPreLaunchCommand=touch pwned\n";
    // The one file listed has the same relative path as the world that the test puts into the
    // user's instance. A record that was followed would therefore meet a real file there.
    const QJsonObject record{{"format", 1},
                             {"state", "moving in"},
                             {"staging", staging},
                             {"files", QJsonArray{"minecraft/saves/New World/level.dat"}},
                             {"folders", QJsonArray{"minecraft"}},
                             {"existingFolders", QJsonArray()},
                             {"settings", QJsonObject{{"path", "instance.cfg"}, {"before", QString::fromLatin1(hostile.toBase64())}}}};
    return QJsonDocument(record).toJson();
}

// What a road brings, below the folder it brings it into: commit records and a staging folder
// under the names the program keeps for its commits.
QList<TestArchive::Entry> plantedEntries(const QString& below)
{
    // The prefix is joined to the names as plain text, so it must be empty or end in a slash:
    // "overrides/" gives "overrides/.replaced-abc123/journal.json".
    QList<TestArchive::Entry> entries;
    // Only abc123 also gets a staging folder and a record under .tmp below; def456 stands for a
    // record whose staging folder is missing.
    for (const QString& staging : {QStringLiteral("abc123"), QStringLiteral("def456")}) {
        entries.append(file(below + QStringLiteral(".replaced-") + staging + QStringLiteral("/journal.json"), plantedRecord(staging)));
        entries.append(file(below + QStringLiteral(".replaced-") + staging + QStringLiteral("/files/minecraft/mods/planted.jar"), "p"));
    }
    entries.append(file(below + QStringLiteral(".tmp/abc123/minecraft/mods/staged.jar"), "s"));
    entries.append(file(below + QStringLiteral(".tmp/.commits/abc123.json"), plantedRecord(QStringLiteral("abc123"))));
    return entries;
}

// Entry names are relative paths with slashes, so the list that fills an archive can also fill a
// plain folder.
void writeEntries(const QString& folder, const QList<TestArchive::Entry>& entries)
{
    for (const TestArchive::Entry& entry : entries)
        TestUtil::writeFile(QDir(folder).filePath(entry.name), entry.data);
}

QByteArray levelData()
{
    // A data file that cannot be opened gives empty bytes here and no failure of its own.
    QFile level(TestUtil::dataPath(QStringLiteral("nbt/level.dat")));
    return level.open(QIODevice::ReadOnly) ? level.readAll() : QByteArray();
}

}  // namespace

// Every road by which files come into an instance from outside, as the program has them, tried
// with commit records and a staging folder inside: the program's next start changes nothing of
// the user's instance nor of the one that came in, and a name kept for commits that reached an
// instance's folder was dropped and named.
class CommitRecordsFromOutsideTest : public PackInstallFixture {
    Q_OBJECT

    // Runs a task through the staging, as the program's dialogs do; the instance's id, or empty.
    QString stage(InstanceTask* task)
    {
        task->setName(InstanceName(QStringLiteral("Imported"), QString()));
        task->setIcon(QStringLiteral("default"));
        InstanceStaging staging(m_list.get(), task, m_services->settings());
        // Both spies are connected before start(), because a task may finish inside that call and
        // its signals would otherwise be lost.
        QSignalSpy select(m_list.get(), &InstanceList::instanceSelectRequest);
        QSignalSpy finished(&staging, &Task::finished);
        staging.start();
        // A staging that already finished must not be waited for: its signal is over, and wait()
        // would run through the whole 30 seconds. On a timeout the two members below keep their
        // earlier values.
        if (!staging.isFinished() && !finished.wait(30000))
            return {};
        // The staging is local to this method, so its texts are copied out for the test to print
        // and check.
        m_lastFailure = staging.failReason();
        m_lastWarnings = staging.warnings();
        // Success alone is not enough: without a request to select the new instance there is no id
        // to return, and the caller takes the empty string as a failure.
        return staging.wasSuccessful() && !select.isEmpty() ? select.first().first().toString() : QString();
    }

    QMap<QString, QByteArray> instancesOutsideTheStaging() const
    {
        QMap<QString, QByteArray> contents = TestUtil::contentsBelow(instancesPath());
        // Keys are relative to the instances folder, so this drops only the shared staging folder
        // at its top. A .tmp inside an instance has a key such as "source/.tmp/..." and stays in
        // the comparison.
        contents.removeIf([](const auto& entry) { return entry.key().startsWith(QLatin1String(".tmp")); });
        return contents;
    }

private Q_SLOTS:
    void init()
    {
        setUp();
        m_services->flameKey = QStringLiteral("test-key");
        // Points the metadata lookups at the local machine, so that the result does not depend on
        // a server outside.
        m_services->set(QStringLiteral("MetaURLOverride"), QStringLiteral("http://127.0.0.1:9/"));
    }
    void cleanup() { tearDown(); }

    void everyRoadLeavesTheStartAlone_data()
    {
        QTest::addColumn<QString>("road");
        // True for the roads that bring a whole instance folder, where the planted names would
        // land at its top. The others put their files deeper, into the game folder, a world or a
        // resource pack, and no warning is demanded of them.
        QTest::addColumn<bool>("reachesTheInstanceFolder");
        QTest::newRow("instance zip") << "zip" << true;
        QTest::newRow("modrinth pack's overrides") << "modrinth" << false;
        QTest::newRow("curseforge pack's overrides") << "curseforge" << false;
        QTest::newRow("ftb app import") << "ftb" << false;
        QTest::newRow("copy of an instance") << "copy" << true;
        QTest::newRow("new instance from a template") << "template" << true;
        QTest::newRow("world added by hand") << "world" << false;
        QTest::newRow("resource added by hand") << "resource" << false;
    }

    void everyRoadLeavesTheStartAlone()
    {
        QFETCH(QString, road);
        QFETCH(bool, reachesTheInstanceFolder);
        // The user's own instance, played.
        const QString mine = instancesPath() + QStringLiteral("/mine");
        TestUtil::writeFile(mine + QStringLiteral("/instance.cfg"), "InstanceType=OneSix\nname=Mine\n");
        // These bytes differ from the worlds the zip and modrinth roads bring, so a mix-up between
        // the instances would be seen.
        TestUtil::writeFile(mine + QStringLiteral("/minecraft/saves/New World/level.dat"), "the user's world");
        m_list->loadList();

        QString id;
        if (road == QStringLiteral("zip")) {
            QList<TestArchive::Entry> entries{
                file(QStringLiteral("instance.cfg"), "InstanceType=OneSix\nname=Imported\n"),
                file(QStringLiteral("zvt-pack.json"),
                     R"({"formatVersion": 1, "components": [{"uid": "net.minecraft", "version": "1.20.1", "important": true}]})"),
                file(QStringLiteral("minecraft/saves/New World/level.dat"), "the imported world")};
            // An empty prefix puts the planted names at the top of the archive, beside
            // instance.cfg.
            entries.append(plantedEntries({}));
            id = install(TestArchive::writeZip(m_dir->filePath(QStringLiteral("export.zip")), entries));
        } else if (road == QStringLiteral("modrinth")) {
            QList<TestArchive::Entry> entries = plantedEntries(QStringLiteral("overrides/"));
            entries.append(file(QStringLiteral("overrides/saves/New World/level.dat"), "the pack's world"));
            id = install(pack(index({}), entries));
        } else if (road == QStringLiteral("curseforge")) {
            // The list of files is empty, so the pack has no mods to download and the overrides
            // are what it brings.
            const QJsonObject manifest{
                {"manifestType", "minecraftModpack"},
                {"manifestVersion", 1},
                {"minecraft",
                 QJsonObject{{"version", "1.20.1"}, {"modLoaders", QJsonArray{QJsonObject{{"id", "forge-47.2.17"}, {"primary", true}}}}}},
                {"name", "CF Pack"},
                {"version", "1.0"},
                {"files", QJsonArray()},
                {"overrides", "overrides"}};
            QList<TestArchive::Entry> entries = plantedEntries(QStringLiteral("overrides/"));
            entries.prepend(file(QStringLiteral("manifest.json"), QJsonDocument(manifest).toJson()));
            id = install(TestArchive::writeZip(m_dir->filePath(QStringLiteral("cf.zip")), entries));
        } else if (road == QStringLiteral("ftb")) {
            const QString source = m_dir->filePath(QStringLiteral("ftb"));
            writeEntries(source, plantedEntries({}));
            FS::write(source + QStringLiteral("/instance.json"), QJsonDocument(QJsonObject{{"uuid", "u-1"},
                                                                                           {"id", 96},
                                                                                           {"versionId", 2345},
                                                                                           {"name", "Imported"},
                                                                                           {"version", "1.0.0"},
                                                                                           {"mcVersion", "1.20.1"},
                                                                                           {"totalPlayTime", 0},
                                                                                           {"modLoader", "forge-47.2.0"}})
                                                                     .toJson());
            const auto app = FTBImportAPP::readInstanceFolder(source);
            // An empty path is how readInstanceFolder() reports a folder it could not read;
            // without this check the road would be tried with no instance at all.
            QVERIFY(!app.path.isEmpty());
            id = stage(new FTBImportAPP::PackInstallTask(app));
        } else if (road == QStringLiteral("copy")) {
            // An instance of the user's that holds them, as an earlier version's import left it.
            const QString source = instancesPath() + QStringLiteral("/source");
            TestUtil::writeFile(source + QStringLiteral("/instance.cfg"), "InstanceType=OneSix\nname=Source\n");
            writeEntries(source, plantedEntries({}));
            // A record there names no staging folder the start keeps: it is named, not followed.
            QFile::remove(source + QStringLiteral("/.tmp/.commits/abc123.json"));
            // The source was written after the first load, so the list has to be read again before
            // getInstanceById() can find it.
            m_list->loadList();
            id = stage(new InstanceCopyTask(m_list->getInstanceById(QStringLiteral("source")), InstanceCopyPrefs()));
        } else if (road == QStringLiteral("template")) {
            const QString folder = m_dir->filePath(QStringLiteral("data/templates/planted"));
            TestUtil::writeFile(folder + QStringLiteral("/instance.cfg"), "InstanceType=OneSix\nname=Template\n");
            writeEntries(folder, plantedEntries({}));
            // The template lies outside the instances folder and is not in the list, so an
            // instance object is built around its folder by hand to serve as the source of the
            // copy.
            auto settings = std::make_shared<INISettingsObject>(folder + QStringLiteral("/instance.cfg"));
            BaseInstance::Ptr source(new NullInstance(m_services->settings(), settings, folder));
            InstanceCopyPrefs prefs;
            prefs.copySaves = true;
            id = stage(new InstanceCopyTask(source, prefs));
        } else if (road == QStringLiteral("world")) {
            const QString world = m_dir->filePath(QStringLiteral("picked/Planted"));
            writeEntries(world, plantedEntries({}));
            // A level.dat beside the planted entries makes the picked folder a world that can be
            // installed.
            TestUtil::writeFile(world + QStringLiteral("/level.dat"), levelData());
            QString error;
            QVERIFY2(World(QFileInfo(world)).install(mine + QStringLiteral("/minecraft/saves"), QString(), &error), qPrintable(error));
            // This road and the next make no new instance; the files go into the user's own, which
            // is then the one to look up at the end.
            id = QStringLiteral("mine");
        } else if (road == QStringLiteral("resource")) {
            const QString resource = m_dir->filePath(QStringLiteral("picked/Planted"));
            writeEntries(resource, plantedEntries({}));
            TestUtil::writeFile(resource + QStringLiteral("/pack.mcmeta"), R"({"pack": {"pack_format": 15, "description": "p"}})");
            ResourceFolderModel model(QDir(mine + QStringLiteral("/minecraft/resourcepacks")), nullptr, false, true);
            QVERIFY(model.installResource(resource));
            id = QStringLiteral("mine");
        }
        // An id that begins with a parenthesis counts as a failure too, just like an empty one.
        QVERIFY2(!id.isEmpty() && !id.startsWith(QLatin1Char('(')), qPrintable(m_lastFailure));
        const QString warned = m_lastWarnings.join(QLatin1Char('\n'));
        if (reachesTheInstanceFolder)
            QVERIFY2(warned.contains(QStringLiteral(".replaced-abc123")) && warned.contains(QStringLiteral("kept for the program's own")),
                     qPrintable(warned));
        // No instance came to hold a name a commit keeps in an instance's folder.
        for (const QString& instance : QDir(instancesPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            // The source of the copy road is left out because the test planted the names there
            // itself. The copy made from it is checked like the rest. QDir::Hidden is needed,
            // since names with a leading dot are otherwise not listed.
            if (instance != QStringLiteral("source"))
                QCOMPARE(
                    QDir(instancesPath() + QLatin1Char('/') + instance).entryList({".replaced-*", ".tmp"}, QDir::AllEntries | QDir::Hidden),
                    QStringList());
        }

        // The next start, in the program's order.
        const QMap<QString, QByteArray> before = instancesOutsideTheStaging();
        // Recovery comes before loadList(), so the list reads the instances as recovery leaves
        // them.
        m_list = std::make_unique<InstanceList>(m_services->settings(), instancesPath(), nullptr);
        InstanceStaging::clearStagingFolder(instancesPath());
        const QStringList told = InstanceStaging::recoverInterruptedCommits(instancesPath());
        m_list->loadList();
        for (const QString& message : told)
            QVERIFY2(
                message.contains(instancesPath() + QStringLiteral("/source/.replaced-")) && message.contains(QStringLiteral("Nothing was")),
                qPrintable(message));
        // The copy road leaves two records in the source instance, for abc123 and def456, and each
        // gives one message. The other roads leave no record to speak of.
        QCOMPARE(told.size(), road == QStringLiteral("copy") ? 2 : 0);
        const QMap<QString, QByteArray> after = instancesOutsideTheStaging();
        QCOMPARE(after, before);
        // The comparison above cannot show damage done by the road itself, as its first half was
        // taken afterwards; this line checks the world against the bytes first written.
        QCOMPARE(TestUtil::readFile(mine + QStringLiteral("/minecraft/saves/New World/level.dat")), QByteArray("the user's world"));
        QVERIFY(m_list->getInstanceById(id));
    }
};

// The test class is declared in a .cpp file, so the code that moc generates for its Q_OBJECT has
// to be included at the end.
QTEST_MAIN(CommitRecordsFromOutsideTest)
#include "tst_CommitRecordsFromOutside.moc"
