#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include "FileSystem.h"
#include "InstanceToTemplateTask.h"
#include "NullInstance.h"
#include "Templates.h"
#include "TestInstanceKind.h"
#include "TestUtil.h"
#include "settings/INISettingsObject.h"

// Templates live in the data folder, which the tests make the working folder.
class InstanceTemplatesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    QString oldCurrent;
    std::shared_ptr<MemorySettingsObject> global;
    std::unique_ptr<TestInstanceFactory> factory;

    static void writeFile(const QString& path, const QByteArray& data = "x") { TestUtil::writeFile(path, data); }

    BaseInstance::Ptr makeInstance(const QString& components = {})
    {
        const QString root = dir->filePath("instances/src");
        writeTestInstance(root,
                          "InstanceType=OneSix\nname=Source\niconKey=flame\ntotalTimePlayed=9\nlastTimePlayed=3\n"
                          "lastLaunchTime=77\nPinned=true\nJvmArgs=-Xmx2G\nshortcuts=\"[]\"\n");
        for (const char* file :
             {"minecraft/saves/W/level.dat", "minecraft/screenshots/a.png", "minecraft/logs/latest.log", "minecraft/crash-reports/c.txt",
              "minecraft/.cache/x", "minecraft/.fabric/y", "minecraft/.quilt/z", "minecraft/mods/a.jar", "minecraft/mods/b.jar.disabled",
              "minecraft/mods/.hidden.jar", "minecraft/mods/sub/c.jar", "minecraft/config/c.cfg", "minecraft/options.txt",
              "minecraft/servers.dat", "playtime.json", "minecraft/playtime.json"})
            writeFile(root + "/" + file);
        auto settings = std::make_shared<INISettingsObject>(root + "/instance.cfg");
        BaseInstance::Ptr instance(factory->createInstance("OneSix", global, settings, root));
        if (!components.isEmpty())
            writeFile(root + "/zvt-pack.json", components.toUtf8());
        return instance;
    }

    bool run(Task& task)
    {
        QSignalSpy finished(&task, &Task::finished);
        task.start();
        if (!task.isFinished() && !finished.wait(5000))
            return false;
        return task.wasSuccessful();
    }

    QJsonObject metadata(const QString& folder)
    {
        QFile file("templates/" + folder + "/tarvel-template.json");
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

private Q_SLOTS:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        oldCurrent = QDir::currentPath();
        QDir::setCurrent(dir->path());
        global = makeInstanceGlobalSettings();
        factory = std::make_unique<TestInstanceFactory>();
    }

    void cleanup()
    {
        QDir::setCurrent(oldCurrent);
        factory.reset();
        dir.reset();
    }

    void folderNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        QTest::newRow("spaces and marks") << QStringLiteral("My Pack!") << QStringLiteral("my-pack");
        QTest::newRow("punctuation only") << QStringLiteral("!!!") << QStringLiteral("template");
        QTest::newRow("leading dots and dashes") << QStringLiteral(".-.hidden-") << QStringLiteral("hidden");
        QTest::newRow("accents") << QStringLiteral("Café Crème") << QStringLiteral("caf-cr-me");
        QTest::newRow("slashes") << QStringLiteral("../../etc") << QStringLiteral("etc");
        QTest::newRow("kept characters") << QStringLiteral("a_b.c-1") << QStringLiteral("a_b.c-1");
    }

    void folderNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, folder);
        QCOMPARE(InstanceToTemplateTask::folderNameFor(name), folder);
    }

    void savesATemplate()
    {
        auto instance = makeInstance(R"({"components": [{"uid": "net.minecraft", "version": "1.20.1"},
            {"uid": "net.fabricmc.fabric-loader", "version": "0.15.0"}, {"uid": "net.minecraftforge", "version": "47.1"}]})");
        InstanceToTemplateTask task(instance, "My Pack!");
        QVERIFY2(run(task), qPrintable(task.failReason()));
        const QDir folder("templates/my-pack");
        QVERIFY(folder.exists("minecraft/mods/a.jar"));
        QVERIFY(folder.exists("minecraft/config/c.cfg"));
        QVERIFY(folder.exists("minecraft/options.txt"));
        QVERIFY(folder.exists("minecraft/servers.dat"));
        for (const char* left : {"minecraft/saves", "minecraft/screenshots", "minecraft/logs", "minecraft/crash-reports",
                                 "minecraft/.cache", "minecraft/.fabric", "minecraft/.quilt", "playtime.json", "minecraft/playtime.json"})
            QVERIFY2(!folder.exists(left), left);

        INISettingsObject settings(folder.filePath("instance.cfg"));
        for (const char* key : {"totalTimePlayed", "lastTimePlayed", "lastLaunchTime", "Pinned", "shortcuts"}) {
            settings.registerSetting(key, QString());
            QVERIFY2(!settings.get(key).isValid() || settings.get(key).toString().isEmpty(), key);
        }
        settings.registerSetting("name", QString());
        settings.registerSetting("JvmArgs", QString());
        QCOMPARE(settings.get("name").toString(), QStringLiteral("Source"));
        QCOMPARE(settings.get("JvmArgs").toString(), QStringLiteral("-Xmx2G"));

        const QJsonObject meta = metadata("my-pack");
        QCOMPARE(meta.value("formatVersion").toInt(), 1);
        QCOMPARE(meta.value("name").toString(), QStringLiteral("My Pack!"));
        QCOMPARE(meta.value("iconKey").toString(), QStringLiteral("flame"));
        QCOMPARE(meta.value("mcVersion").toString(), QStringLiteral("1.20.1"));
        QCOMPARE(meta.value("loaderId").toString(), QStringLiteral("net.minecraftforge"));
        QCOMPARE(meta.value("loaderVersion").toString(), QStringLiteral("47.1"));
        QCOMPARE(meta.value("modCount").toInt(), 2);
    }

    // A stop pressed after the worker's last file, before its end reaches the task, still stops it:
    // the task was still offering it.
    void abortAfterTheCopyIsDone()
    {
        auto instance = makeInstance(R"({"components": [{"uid": "net.minecraft", "version": "1.20.1"}]})");
        InstanceToTemplateTask task(instance, "Stopped");
        QSignalSpy finished(&task, &Task::finished);
        task.start();
        QVERIFY(QThreadPool::globalInstance()->waitForDone(20000));
        QVERIFY(task.isRunning());
        QVERIFY(task.canAbort());
        QVERIFY(task.abort());
        QVERIFY(task.isFinished() || finished.wait(10000));
        QVERIFY(!task.wasSuccessful());
        QVERIFY(!QFileInfo::exists(task.targetPath()));
        QVERIFY(!QFileInfo::exists(FS::PathCombine(task.targetPath(), "tarvel-template.json")));
    }

    // A template keeps links as links, never following one out of the instance.
    void linksStayLinks()
    {
        auto instance = makeInstance();
        writeFile(dir->filePath("home/secret.txt"), "secret");
        QVERIFY(QFile::link(dir->filePath("home"), dir->filePath("instances/src/minecraft/resourcepacks")));
        QVERIFY(QFile::link(dir->filePath("home/secret.txt"), dir->filePath("instances/src/minecraft/note.txt")));
        InstanceToTemplateTask task(instance, "Linked");
        QVERIFY2(run(task), qPrintable(task.failReason()));
        const QString game = QDir("templates/linked/minecraft").absolutePath();
        QCOMPARE(QFileInfo(game + "/resourcepacks").symLinkTarget(), dir->filePath("home"));
        QCOMPARE(QFileInfo(game + "/note.txt").symLinkTarget(), dir->filePath("home/secret.txt"));
    }

    void uniqueFolders()
    {
        auto instance = makeInstance();
        writeFile("templates/my-pack-3");
        QStringList targets;
        for (int i = 0; i < 3; ++i) {
            InstanceToTemplateTask task(instance, "My Pack");
            QVERIFY(run(task));
            targets.append(QFileInfo(task.targetPath()).fileName());
        }
        QCOMPARE(targets, (QStringList{"my-pack", "my-pack-2", "my-pack-4"}));
    }

    void notAGameInstance()
    {
        auto instance = makeInstance();
        BaseInstance::Ptr null(new NullInstance(global, std::make_shared<INISettingsObject>(instance->instanceRoot() + "/instance.cfg"),
                                                instance->instanceRoot()));
        InstanceToTemplateTask task(null, "Plain");
        QVERIFY(run(task));
        const QJsonObject meta = metadata("plain");
        QCOMPARE(meta.value("mcVersion").toString(), QString());
        QCOMPARE(meta.value("loaderId").toString(), QString());
        QCOMPARE(meta.value("loaderVersion").toString(), QString());
    }

    void failures()
    {
        InstanceToTemplateTask none(nullptr, "x");
        QVERIFY(!run(none));
        QCOMPARE(none.failReason(), QStringLiteral("No instance to save as a template."));

        auto instance = makeInstance();
        writeFile("templates");
        InstanceToTemplateTask blocked(instance, "x");
        QVERIFY(!run(blocked));
        QCOMPARE(blocked.failReason(), QStringLiteral("Could not create the templates folder."));
    }

    void listing()
    {
        auto instance = makeInstance(R"({"components": [{"uid": "net.minecraft", "version": "1.20.1"},
            {"uid": "org.quiltmc.quilt-loader", "version": "0.20"}]})");
        InstanceToTemplateTask first(instance, "zeta");
        QVERIFY(run(first));
        InstanceToTemplateTask second(instance, "alpha");
        QVERIFY(run(second));
        QVERIFY(QDir().mkpath("templates/no-config"));
        writeTestInstance("templates/.hidden");
        writeTestInstance("templates/bare");
        writeTestInstance("templates/broken-meta");
        writeFile("templates/broken-meta/tarvel-template.json", "[1]");

        const QList<Templates::TemplateInfo> templates = Templates::listTemplates();
        QStringList names;
        for (const auto& info : templates)
            names.append(info.name);
        QCOMPARE(names, (QStringList{"alpha", "bare", "broken-meta", "zeta"}));
        const Templates::TemplateInfo& zeta = templates.last();
        QCOMPARE(zeta.folderName, QStringLiteral("zeta"));
        QCOMPARE(zeta.path, QDir("templates/zeta").absolutePath());
        QCOMPARE(zeta.mcVersion, QStringLiteral("1.20.1"));
        QCOMPARE(zeta.loaderId, QStringLiteral("org.quiltmc.quilt-loader"));
        QCOMPARE(zeta.loaderName, QStringLiteral("Quilt"));
        QCOMPARE(zeta.loaderVersion, QStringLiteral("0.20"));
        QCOMPARE(zeta.modCount, 2);
        QCOMPARE(templates.at(2).modCount, 0);
        QCOMPARE(templates.at(2).loaderName, QString());
    }

    void noTemplatesFolder() { QVERIFY(Templates::listTemplates().isEmpty()); }
};

QTEST_GUILESS_MAIN(InstanceTemplatesTest)
#include "tst_InstanceTemplates.moc"
