#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <optional>

#include "FileSizeLimit.h"
#include "FileSystem.h"
#include "FileSystemLinks.h"
#include "InstanceCopyTask.h"
#include "InstanceList.h"
#include "InstanceStaging.h"
#include "ScopedEnvironmentVariable.h"
#include "TestInstanceKind.h"
#include "TestUtil.h"
#include "settings/INISettingsObject.h"

class InstanceCopyTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::shared_ptr<MemorySettingsObject> global;
    std::unique_ptr<TestInstanceFactory> factory;
    std::unique_ptr<InstanceList> list;
    std::optional<ScopedEnvironmentVariable> dataHome;

    QString instancesPath() const { return dir->filePath("instances"); }
    QString sourcePath(const QString& relative = {}) const
    {
        return dir->filePath(relative.isEmpty() ? QStringLiteral("instances/source") : QStringLiteral("instances/source/") + relative);
    }

    static void writeFile(const QString& path, const QByteArray& data = "x") { TestUtil::writeFile(path, data); }

    static QByteArray readFile(const QString& path) { return TestUtil::readFile(path); }

    // A source instance with a bit of everything, a desktop shortcut and a link record.
    void makeSource()
    {
        const QString desktop = dir->filePath("desk/source.desktop");
        writeFile(desktop, "[Desktop Entry]\nExec=\"/usr/bin/tarvel\" '--launch' 'source'\n");
        QJsonArray shortcuts{QJsonObject{{"name", "Source"}, {"filePath", desktop}, {"target", 2}}};
        QByteArray shortcutText = QJsonDocument(shortcuts).toJson(QJsonDocument::Compact).replace("\"", "\\\"");
        QVERIFY(writeTestInstance(sourcePath(),
                                  "InstanceType=OneSix\nname=Source\niconKey=flame\ntotalTimePlayed=500\nlastTimePlayed=50\n"
                                  "JvmArgs=-Xss2M\nlinkedInstances=\"[\\\"other\\\"]\"\nshortcuts=\"" +
                                      shortcutText + "\"\n"));
        for (const char* file :
             {"minecraft/saves/World/level.dat", "minecraft/mods/a.jar", "minecraft/mods-old/b.jar", "minecraft/config/c.cfg",
              "minecraft/configs-old/d.cfg", "minecraft/options.txt", "minecraft/screenshots/s.png", "minecraft/resourcepacks/r.zip",
              "minecraft/servers.dat", "minecraft/allowed_symlinks.txt", "zvt-pack.json", "playtime.json"})
            writeFile(sourcePath(file), QByteArray("content of ") + file);
        writeFile(sourcePath("minecraft/allowed_symlinks.txt"), "/some/where");
        list->loadList();
    }

    // Copies the source through a staging task; the id of the new instance, or empty.
    QString copy(const InstanceCopyPrefs& prefs, const QString& name = "Copy")
    {
        auto* task = new InstanceCopyTask(list->getInstanceById("source"), prefs);
        task->setModifiedName(name);
        task->setIcon("diamond");
        InstanceStaging staging(list.get(), task, global);
        QSignalSpy select(list.get(), &InstanceList::instanceSelectRequest);
        QSignalSpy finished(&staging, &Task::finished);
        staging.start();
        if (!staging.isFinished() && !finished.wait(10000))
            return QString();
        lastFailure = staging.failReason();
        return select.isEmpty() ? QString() : select.first().first().toString();
    }

    QString lastFailure;

private Q_SLOTS:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        global = makeInstanceGlobalSettings();
        factory = std::make_unique<TestInstanceFactory>();
        list = std::make_unique<InstanceList>(global, instancesPath(), nullptr);
        dataHome.emplace("XDG_DATA_HOME", dir->filePath("data"));
        FS::setFlatpakMarkerForTesting(dir->filePath("no-flatpak-info"));
        makeSource();
    }

    void cleanup()
    {
        FS::setFlatpakMarkerForTesting(QString());
        dataHome.reset();
        list.reset();
        factory.reset();
        dir.reset();
    }

    // A plain copy keeps links as links: a linked folder leading out of the instance ("saves" to
    // the home folder) is neither walked nor copied as content, nor is a link to an outside file.
    // Settings that run something stay as they are in a copy.
    void linksAreCopiedAsLinks()
    {
        writeFile(dir->filePath("home/World/level.dat"), "outside world");
        writeFile(dir->filePath("home/secret.txt"), "secret");
        QVERIFY(QFile::link(dir->filePath("home"), sourcePath("minecraft/linked-saves")));
        QVERIFY(QFile::link(dir->filePath("home/secret.txt"), sourcePath("minecraft/note.txt")));
        QVERIFY(QFile::link("options.txt", sourcePath("minecraft/options-link.txt")));
        INISettingsObject sourceSettings(sourcePath("instance.cfg"));
        sourceSettings.registerSetting("OverrideCommands", false);
        sourceSettings.registerSetting("PreLaunchCommand", QString());
        sourceSettings.set("OverrideCommands", true);
        sourceSettings.set("PreLaunchCommand", "echo hello");
        list->loadList();

        QCOMPARE(copy(InstanceCopyPrefs()), QStringLiteral("Copy"));
        const QString game = instancesPath() + "/Copy/minecraft";
        QCOMPARE(QFileInfo(game + "/linked-saves").symLinkTarget(), dir->filePath("home"));
        QCOMPARE(QFileInfo(game + "/note.txt").symLinkTarget(), dir->filePath("home/secret.txt"));
        QVERIFY(QFileInfo(game + "/options-link.txt").isSymLink());
        QCOMPARE(readFile(game + "/options-link.txt"), QByteArray("content of minecraft/options.txt"));
        QCOMPARE(readFile(dir->filePath("home/secret.txt")), QByteArray("secret"));

        INISettingsObject copied(instancesPath() + "/Copy/instance.cfg");
        copied.registerSetting("OverrideCommands", false);
        copied.registerSetting("PreLaunchCommand", QString());
        QVERIFY(copied.get("OverrideCommands").toBool());
        QCOMPARE(copied.get("PreLaunchCommand").toString(), QStringLiteral("echo hello"));
    }

    void filterExpression_data()
    {
        QTest::addColumn<QStringList>("off");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("expected");
        QTest::newRow("all on") << QStringList{} << QStringList{} << QString();
        QTest::newRow("saves and screenshots") << QStringList{"saves", "screenshots"} << QStringList{}
                                               << QStringLiteral("[.]?minecraft/saves|[.]?minecraft/screenshots");
        QTest::newRow("servers and mods")
            << QStringList{"servers", "mods"} << QStringList{}
            << QStringLiteral(
                   "[.]?minecraft/servers.dat|[.]?minecraft/servers.dat_old|[.]?minecraft/server-resource-packs|"
                   "[.]?minecraft/coremods|[.]?minecraft/mods|[.]?minecraft/config");
        QTest::newRow("packs and extra") << QStringList{"respacks", "shaders", "options"} << QStringList{"logs"}
                                         << QStringLiteral(
                                                "[.]?minecraft/options.txt|[.]?minecraft/resourcepacks|[.]?minecraft/texturepacks|"
                                                "[.]?minecraft/shaderpacks|[.]?minecraft/logs");
        QTest::newRow("playtime and links add nothing") << QStringList{"playtime", "links"} << QStringList{} << QString();
    }

    void filterExpression()
    {
        QFETCH(QStringList, off);
        QFETCH(QStringList, extra);
        QFETCH(QString, expected);
        InstanceCopyPrefs prefs;
        prefs.copySaves = !off.contains("saves");
        prefs.copyScreenshots = !off.contains("screenshots");
        prefs.copyServers = !off.contains("servers");
        prefs.copyMods = !off.contains("mods");
        prefs.copyResPacks = !off.contains("respacks");
        prefs.copyShaderPacks = !off.contains("shaders");
        prefs.copyGameOptions = !off.contains("options");
        prefs.keepPlaytime = !off.contains("playtime");
        prefs.symbolicLinks = prefs.recursiveLink = prefs.hardLinks = prefs.useClone = off.contains("links");
        QCOMPARE(prefs.getSelectedFiltersAsRegex(extra), expected);
    }

    void plainCopyTakesEverything()
    {
        const QString id = copy(InstanceCopyPrefs());
        QCOMPARE(id, QStringLiteral("Copy"));
        const QString copyRoot = instancesPath() + "/Copy";
        for (const char* file : {"minecraft/saves/World/level.dat", "minecraft/mods/a.jar", "playtime.json", "zvt-pack.json"})
            QVERIFY2(QFileInfo(copyRoot + "/" + file).isFile(), file);
        const BaseInstance::Ptr copied = list->getInstanceById("Copy");
        QCOMPARE(copied->name(), QStringLiteral("Copy"));
        QCOMPARE(copied->iconKey(), QStringLiteral("diamond"));
        QCOMPARE(copied->totalTimePlayed(), 500);
        QCOMPARE(copied->settings()->get("JvmArgs").toString(), QStringLiteral("-Xss2M"));
        QVERIFY(copied->shortcuts().isEmpty());
        QVERIFY(copied->getLinkedInstances().isEmpty());
        QCOMPARE(list->getInstanceById("source")->name(), QStringLiteral("Source"));
    }

    // A stop pressed after the worker's last file, before its end reaches the task, still stops it:
    // the task was still offering it, and no copy is added.
    void abortAfterTheCopyIsDone()
    {
        auto* task = new InstanceCopyTask(list->getInstanceById("source"), InstanceCopyPrefs());
        task->setModifiedName("Copy");
        InstanceStaging staging(list.get(), task, global);
        QSignalSpy finished(&staging, &Task::finished);
        staging.start();
        QVERIFY(QThreadPool::globalInstance()->waitForDone(20000));
        QVERIFY(staging.isRunning());
        QVERIFY(staging.canAbort());
        QVERIFY(staging.abort());
        QVERIFY(staging.isFinished() || finished.wait(10000));
        QVERIFY(!staging.wasSuccessful());
        QCOMPARE(list->count(), 1);
        QVERIFY(!QFileInfo::exists(instancesPath() + "/Copy"));
        QVERIFY(QDir(instancesPath() + "/.tmp").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }

    // Settings that a full disk keeps from being written fail the copy: the source's own file would
    // otherwise stand in it.
    void unwritableSettingsFailTheCopy()
    {
        writeFile(sourcePath("instance.cfg"), "InstanceType=OneSix\nname=Source\n");
        list->loadList();
        QString id;
        {
            FileSizeLimit limit(150);
            id = copy(InstanceCopyPrefs(), QString(200, 'N'));
        }
        QCOMPARE(id, QString());
        QCOMPARE(lastFailure, QStringLiteral("Could not save the settings of the copied instance."));
        QCOMPARE(list->count(), 1);
        QVERIFY(QDir(instancesPath() + "/.tmp").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }

    void leftOutParts()
    {
        InstanceCopyPrefs prefs;
        prefs.copySaves = false;
        prefs.copyMods = false;
        prefs.keepPlaytime = false;
        QCOMPARE(copy(prefs), QStringLiteral("Copy"));
        const QString copyRoot = instancesPath() + "/Copy/minecraft";
        QVERIFY(!QFileInfo::exists(copyRoot + "/saves"));
        QVERIFY(!QFileInfo::exists(copyRoot + "/mods"));
        QVERIFY(!QFileInfo::exists(copyRoot + "/mods-old"));
        QVERIFY(!QFileInfo::exists(copyRoot + "/configs-old"));
        QVERIFY(QFileInfo::exists(copyRoot + "/options.txt"));
        const BaseInstance::Ptr copied = list->getInstanceById("Copy");
        QCOMPARE(copied->totalTimePlayed(), 0);
        QCOMPARE(copied->lastTimePlayed(), 0);
        QVERIFY(QFileInfo::exists(instancesPath() + "/Copy/playtime.json"));
    }

    void symbolicLinksOfTopLevelEntries()
    {
        InstanceCopyPrefs prefs;
        prefs.symbolicLinks = true;
        prefs.copySaves = false;
        QCOMPARE(copy(prefs), QStringLiteral("Copy"));
        const QString copyRoot = instancesPath() + "/Copy";
        QVERIFY(QFileInfo(copyRoot + "/minecraft").isSymLink());
        QVERIFY(!QFileInfo(copyRoot + "/instance.cfg").isSymLink());
        const BaseInstance::Ptr copied = list->getInstanceById("Copy");
        QCOMPARE(copied->getLinkedInstances(), QStringList{"source"});
        QCOMPARE(copied->settings()->get("JvmArgs").toString(), QString());
        // Nothing of the source was written through the linked game folder.
        QCOMPARE(readFile(sourcePath("minecraft/allowed_symlinks.txt")), QByteArray("/some/where"));
        QCOMPARE(list->getInstanceById("source")->name(), QStringLiteral("Source"));
    }

    void recursiveSymbolicLinks()
    {
        InstanceCopyPrefs prefs;
        prefs.symbolicLinks = true;
        prefs.recursiveLink = true;
        QCOMPARE(copy(prefs), QStringLiteral("Copy"));
        const QString game = instancesPath() + "/Copy/minecraft";
        QVERIFY(QFileInfo(game).isDir());
        QVERIFY(!QFileInfo(game).isSymLink());
        QVERIFY(QFileInfo(game + "/mods/a.jar").isSymLink());
        const QString allowed = game + "/allowed_symlinks.txt";
        QVERIFY(!QFileInfo(allowed).isSymLink());
        QCOMPARE(readFile(allowed), QByteArray("/some/where\n") + sourcePath("minecraft").toUtf8() + "\n");
        QVERIFY(!QFileInfo::exists(instancesPath() + "/Copy/allowed_symlinks.txt"));
        QCOMPARE(readFile(sourcePath("minecraft/allowed_symlinks.txt")), QByteArray("/some/where"));
    }

    void linkedWorldsCopiedSeparately()
    {
        InstanceCopyPrefs prefs;
        prefs.symbolicLinks = true;
        prefs.recursiveLink = true;
        prefs.dontLinkSaves = true;
        QCOMPARE(copy(prefs), QStringLiteral("Copy"));
        const QString game = instancesPath() + "/Copy/minecraft";
        QVERIFY(QFileInfo(game + "/mods/a.jar").isSymLink());
        const QFileInfo world(game + "/saves/World/level.dat");
        QVERIFY(world.isFile());
        QVERIFY(!world.isSymLink());
    }

    void hardLinks()
    {
        InstanceCopyPrefs prefs;
        prefs.hardLinks = true;
        prefs.recursiveLink = true;
        QCOMPARE(copy(prefs), QStringLiteral("Copy"));
        const QString game = instancesPath() + "/Copy/minecraft";
        QCOMPARE(FS::hardLinkCount(game + "/mods/a.jar"), 2u);
        QCOMPARE(FS::hardLinkCount(instancesPath() + "/Copy/instance.cfg"), 1u);
        const BaseInstance::Ptr copied = list->getInstanceById("Copy");
        QVERIFY(copied->getLinkedInstances().isEmpty());
        QCOMPARE(readFile(game + "/allowed_symlinks.txt"), QByteArray("/some/where"));
    }

    void hardLinksWithoutRecursionCopy()
    {
        InstanceCopyPrefs prefs;
        prefs.hardLinks = true;
        QCOMPARE(copy(prefs), QStringLiteral("Copy"));
        QCOMPARE(FS::hardLinkCount(instancesPath() + "/Copy/minecraft/mods/a.jar"), 1u);
        QVERIFY(!QFileInfo(instancesPath() + "/Copy/minecraft").isSymLink());
    }

    void cloneNeedsACloneCapableVolume()
    {
        InstanceCopyPrefs prefs;
        prefs.useClone = true;
        prefs.symbolicLinks = true;
        const QString id = copy(prefs);
        if (id.isEmpty()) {
            QCOMPARE(lastFailure, QStringLiteral("Instance folder copy failed."));
            QCOMPARE(QDir(instancesPath() + "/.tmp").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        } else {
            QVERIFY(!QFileInfo(instancesPath() + "/" + id + "/minecraft").isSymLink());
        }
    }

    void deletingTheCopyLeavesTheOriginal_data()
    {
        QTest::addColumn<bool>("symbolic");
        QTest::addColumn<bool>("recursive");
        QTest::addColumn<bool>("hard");
        QTest::newRow("copy") << false << false << false;
        QTest::newRow("symbolic") << true << false << false;
        QTest::newRow("recursive symbolic") << true << true << false;
        QTest::newRow("hard") << false << true << true;
    }

    void deletingTheCopyLeavesTheOriginal()
    {
        QFETCH(bool, symbolic);
        QFETCH(bool, recursive);
        QFETCH(bool, hard);
        InstanceCopyPrefs prefs;
        prefs.symbolicLinks = symbolic;
        prefs.recursiveLink = recursive;
        prefs.hardLinks = hard;
        QCOMPARE(copy(prefs), QStringLiteral("Copy"));
        list->deleteInstance("Copy");
        QVERIFY(!QFileInfo::exists(instancesPath() + "/Copy"));
        QVERIFY(QFileInfo::exists(dir->filePath("desk/source.desktop")));
        QCOMPARE(readFile(sourcePath("minecraft/mods/a.jar")), QByteArray("content of minecraft/mods/a.jar"));
        QCOMPARE(readFile(sourcePath("minecraft/saves/World/level.dat")), QByteArray("content of minecraft/saves/World/level.dat"));
        QCOMPARE(list->getInstanceById("source")->shortcuts().size(), 1);
    }

    void trashingTheCopyLeavesTheOriginal()
    {
        QCOMPARE(copy(InstanceCopyPrefs()), QStringLiteral("Copy"));
        QVERIFY(list->trashInstance("Copy"));
        QVERIFY(QFileInfo::exists(dir->filePath("desk/source.desktop")));
    }
};

QTEST_GUILESS_MAIN(InstanceCopyTest)
#include "tst_InstanceCopy.moc"
