/*
 * Imports packs with InstanceImportTask, run by an InstanceStaging into an InstanceList whose
 * folders all lie in a temporary directory, then checks what was committed, what the failure says
 * and what stays behind. Tests build their archives with TestArchive, usually call import or
 * importFile, and read the returned id and lastFailure; those that need warnings, the detected
 * type or a size limit set up the staging themselves. FakeInstallers takes the place of the
 * platform installers for as long as an object of it lives, so a test must create it before the
 * import starts. Every test gets its own directory, services and list.
 */
#include <sys/resource.h>
#include <csignal>

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "FileSizeLimit.h"
#include "FileSystem.h"
#include "InstanceCreationTask.h"
#include "InstanceImportTask.h"
#include "InstanceList.h"
#include "InstanceStaging.h"
#include "InstanceTestServices.h"
#include "ModpackInstallers.h"
#include "TestArchive.h"
#include "TestHttpServer.h"
#include "TestInstanceKind.h"
#include "TestUtil.h"
#include "archive/ExportToZipTask.h"
#include "settings/INISettingsObject.h"

using TestArchive::file;

// What the platform installers are asked, and a small pack task that builds an instance.
class FakeInstallers : public ModpackInstallers {
public:
    // One request to an installer, in the order received. Technic requests carry no ids, so their
    // last three fields stay null.
    struct Call {
        QString kind;
        QString stagingPath;
        QString packId;
        QString versionId;
        QString originalId;
    };

    // Stands in for a platform's creation task: it downloads nothing and writes just enough for
    // the staging to have an instance to commit.
    class PackTask : public InstanceCreationTask {
    public:
        bool replaces = false;
        QString replacedId;

    protected:
        // Returns false with or without an override, so the instance still comes from
        // createInstance. The override only names the installed instance that the result is to
        // take the place of.
        bool updateInstance() override
        {
            if (replaces)
                setOverride(true, replacedId);
            return false;
        }
        // The settings file lies in the staging folder, so it travels with the instance when that
        // is committed. Name and icon are read back from the task, which lets tests see the icon
        // key the import has chosen, such as Flame_Spellbound_Icon.
        std::unique_ptr<BaseInstance> createInstance() override
        {
            auto settings = std::make_shared<INISettingsObject>(stagingPath() + "/instance.cfg");
            auto instance = std::make_unique<TestGameInstance>(m_globalSettings, settings, stagingPath());
            instance->setName(name());
            instance->setIconKey(instIcon());
            return instance;
        }
    };

    // Registration follows the object's lifetime. The destructor registers nullptr, not whatever
    // was there before, so two objects must not overlap: the end of either leaves no installer at
    // all. packsWithoutInstallersAreRefused counts on that empty state.
    FakeInstallers() { ModpackInstallers::install(this); }
    ~FakeInstallers() override { ModpackInstallers::install(nullptr); }

    // Notes the arguments before making the task, so a test can check the ids even if the import
    // fails later. The task is a bare pointer that nothing in this class deletes; it passes to the
    // caller.
    InstanceCreationTask* createFlameTask(const QString& staging,
                                          SettingsObjectPtr,
                                          QWidget*,
                                          const QString& packId,
                                          const QString& versionId,
                                          const QString& originalId) override
    {
        calls.append({"flame", staging, packId, versionId, originalId});
        return makeTask();
    }
    InstanceCreationTask* createModrinthTask(const QString& staging,
                                             SettingsObjectPtr,
                                             QWidget*,
                                             const QString& packId,
                                             const QString& versionId,
                                             const QString& originalId) override
    {
        calls.append({"modrinth", staging, packId, versionId, originalId});
        return makeTask();
    }
    // An empty optional means success, a string is the reason of the failure. The jar is looked
    // for below minecraft/, so the import has to have unpacked the pack there before it calls
    // this. A pack with only bin/version.json therefore fails here, which the detection test
    // allows for.
    std::optional<QString> processTechnicPack(SettingsObjectPtr,
                                              const QString& name,
                                              const QString&,
                                              const QString& staging,
                                              const QString&) override
    {
        calls.append({"technic", staging, {}, {}, {}});
        if (!QFileInfo::exists(staging + "/minecraft/bin/modpack.jar"))
            return QStringLiteral("no modpack.jar");
        writeTestInstance(staging, "InstanceType=OneSix\nname=" + name.toUtf8() + "\n");
        return std::nullopt;
    }

    QList<Call> calls;
    // Copied into each task when it is made, so both must be set before the import starts; a later
    // change does not reach a task that already exists.
    bool replaces = false;
    QString replacedId;

private:
    PackTask* makeTask()
    {
        auto* task = new PackTask;
        task->replaces = replaces;
        task->replacedId = replacedId;
        return task;
    }
};

// One object serves all tests, so everything a test may change is held by pointer and built again
// in init. Only lastFailure carries over: it keeps the reason of the latest import that finished.
class InstanceImportTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<InstanceTestServices> services;
    // Shared by the list and by every staging task, so both sides see the same global settings.
    std::shared_ptr<MemorySettingsObject> global;
    std::unique_ptr<TestInstanceFactory> factory;
    std::unique_ptr<InstanceList> list;
    QString lastFailure;

    QString instancesPath() const { return dir->filePath("instances"); }

    // Returns the path written, or a null string if writing failed. A test that makes several
    // archives must give each its own name, as all of them go straight into the test's directory.
    QString archive(const QList<TestArchive::Entry>& entries, const QString& name = "pack.zip")
    {
        const QString path = dir->filePath(name);
        if (!TestArchive::write(path, "zip", entries))
            return QString();
        return path;
    }

    // Imports through a staging task into the list; the id committed, or empty on failure.
    QString import(const QUrl& source, const QString& name = "Imported", const QString& icon = "default", QMap<QString, QString> extra = {})
    {
        // The task goes to the staging as a bare pointer and is not deleted here. Name and icon
        // have to be set before the start, since the import uses them to choose the folder and the
        // icon key.
        auto* task = new InstanceImportTask(source, nullptr, std::move(extra));
        task->setModifiedName(name);
        task->setIcon(icon);
        InstanceStaging staging(list.get(), task, global);
        // Both spies are connected before the start, because a task may finish inside start() and
        // a signal sent before a spy exists is lost.
        QSignalSpy select(list.get(), &InstanceList::instanceSelectRequest);
        QSignalSpy finished(&staging, &Task::finished);
        staging.start();
        // The wait is only for a task still running: QSignalSpy::wait looks for a new signal and
        // would sit out the full ten seconds for one already sent. On a timeout lastFailure is
        // left as the previous import set it.
        if (!staging.isFinished() && !finished.wait(10000))
            return QString();
        lastFailure = staging.failReason();
        // The id is the first argument of the list's first select request. No request means
        // nothing was committed, and the null string then compares equal to the QString() that the
        // tests expect.
        return select.isEmpty() ? QString() : select.first().first().toString();
    }

    QString importFile(const QString& path, const QString& name = "Imported", const QString& icon = "default")
    {
        return import(QUrl::fromLocalFile(path), name, icon);
    }

    static void writeFile(const QString& path, const QByteArray& data = "x") { TestUtil::writeFile(path, data); }

    static QByteArray readFile(const QString& path) { return TestUtil::readFile(path); }

    // A folder that does not exist gives an empty list too, so the check holds whether the staging
    // removes its own folder only or .tmp was never made.
    QStringList stagingLeftovers() const { return QDir(instancesPath() + "/.tmp").entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

    // An instance folder exported the way the launcher's zip export does it.
    QString exportInstance()
    {
        const QString folder = dir->filePath("exported");
        // The keys fall in two groups that ownExport tells apart: Java arguments and the managed
        // pack data should survive an import, while play time, linked instances and shortcuts
        // belong to the old installation and should not. The icon key matches mypack.png below, so
        // the export carries its own image.
        writeFile(
            folder + "/instance.cfg",
            "InstanceType=OneSix\nname=Exported Pack\niconKey=mypack\ntotalTimePlayed=3600\nlastTimePlayed=60\nJvmArgs=-Xmx4G\n"
            "ManagedPack=true\nManagedPackType=modrinth\nlinkedInstances=\"[\\\"other\\\"]\"\n"
            "shortcuts=\"[{\\\"filePath\\\":\\\"/home/user/Desktop/Other.desktop\\\",\\\"name\\\":\\\"Other\\\",\\\"target\\\":0}]\"\n");
        writeFile(folder + "/zvt-pack.json", R"({"formatVersion": 1, "components": []})");
        writeFile(folder + "/mypack.png", "\x89PNG icon");
        writeFile(folder + "/minecraft/mods/a.jar", "mod");
        writeFile(folder + "/minecraft/saves/World/level.dat", "world");
        QFileInfoList files;
        // Hidden is asked for explicitly, as QDir::Files alone passes over names that begin with a
        // dot.
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            files.append(it.fileInfo());
        }
        const QString output = dir->filePath("Exported Pack.zip");
        ZVTZip::ExportToZipTask exporter(output, QDir(folder), files, QString(), true);
        QSignalSpy done(&exporter, &Task::finished);
        exporter.start();
        // Same order as in import: the spy exists before the start and the wait is skipped for a
        // finished task. A timeout and a failed export both come back as a null string, which the
        // calling test must check.
        if (!exporter.isFinished() && !done.wait(5000))
            return QString();
        return exporter.wasSuccessful() ? output : QString();
    }

private Q_SLOTS:
    // Runs before every test and before every row of a data-driven one. The directory comes first
    // because the other paths are built from it, and the list comes last because it takes the
    // global settings and should find services and factory in place when it loads.
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        services = std::make_unique<InstanceTestServices>(dir->filePath("data"));
        global = makeInstanceGlobalSettings();
        factory = std::make_unique<TestInstanceFactory>();
        list = std::make_unique<InstanceList>(global, instancesPath(), nullptr);
        list->loadList();
    }

    // Takes things down in the reverse order of init: the list goes before the factory and
    // services, and the directory last, so its files are there until their users are gone. Qt Test
    // calls this after a failed check as well.
    void cleanup()
    {
        list.reset();
        factory.reset();
        services.reset();
        dir.reset();
    }

    // Round trip through the launcher's own zip export. The name given to the import wins over
    // "Exported Pack" in the file and also becomes the folder and the id, space included.
    void ownExport()
    {
        const QString zip = exportInstance();
        QVERIFY(!zip.isEmpty());
        const QString id = importFile(zip, "My Import");
        QVERIFY2(id == QStringLiteral("My Import"), qPrintable(lastFailure));
        const QString root = instancesPath() + "/My Import";
        QCOMPARE(readFile(root + "/minecraft/mods/a.jar"), QByteArray("mod"));
        QCOMPARE(readFile(root + "/minecraft/saves/World/level.dat"), QByteArray("world"));
        QVERIFY(QFileInfo::exists(root + "/zvt-pack.json"));

        const BaseInstance::Ptr instance = list->getInstanceById(id);
        QVERIFY(instance);
        QCOMPARE(instance->name(), QStringLiteral("My Import"));
        QCOMPARE(instance->totalTimePlayed(), 0);
        QCOMPARE(instance->lastTimePlayed(), 0);
        QCOMPARE(instance->settings()->get("JvmArgs").toString(), QStringLiteral("-Xmx4G"));
        QVERIFY(instance->settings()->get("ManagedPack").toBool());
        QCOMPARE(instance->settings()->get("shortcuts").toString(), QString());
        QVERIFY(instance->getLinkedInstances().isEmpty());
        // importFile passes the icon "default", which leaves the choice to the pack: its key
        // mypack is kept and its image installed. With another icon the result differs, see the
        // next test.
        QCOMPARE(instance->iconKey(), QStringLiteral("mypack"));
        QCOMPARE(services->icons().installed, QStringList{"mypack.png"});
        QVERIFY(stagingLeftovers().isEmpty());
    }

    // An icon other than "default" counts as the user's choice: it replaces the pack's key, and
    // the pack's image is not installed at all.
    void chosenIconReplacesTheOwn()
    {
        const QString zip = exportInstance();
        QCOMPARE(importFile(zip, "X", "flame"), QStringLiteral("X"));
        QCOMPARE(list->getInstanceById("X")->iconKey(), QStringLiteral("flame"));
        QVERIFY(services->icons().installed.isEmpty());
    }

    void unsafeIconKeyIsNotInstalled()
    {
        // Here an entry itself climbs out, so the whole import is refused before the key matters.
        const QString zip = archive({file("instance.cfg", "iconKey=../../../evil\n"), file("../../../evil.png"), file("icon.png", "png")});
        QCOMPARE(importFile(zip), QString());
        QVERIFY(lastFailure.contains("outside"));

        // Only the key climbs here: sub/../../evil goes one folder down and two up, ending one
        // level above the icon folder. The entries are fine, so the import succeeds, but it must
        // give up the key and install no image.
        const QString zip2 = archive({file("instance.cfg", "iconKey=sub/../../evil\n"), file("icon.png", "png")}, "pack2.zip");
        QCOMPARE(importFile(zip2), QStringLiteral("Imported"));
        QVERIFY(services->icons().installed.isEmpty());
        QVERIFY(QDir(services->icons().folder()).entryList(QDir::Files).isEmpty());
        // A key that is no plain file name is not kept either.
        QCOMPARE(list->getInstanceById("Imported")->iconKey(), QStringLiteral("default"));

        // An absolute key, this time with no image in the archive: the key has to be dropped even
        // when there is nothing to install.
        const QString zip3 = archive({file("instance.cfg", "iconKey=/etc/passwd\n")}, "pack3.zip");
        QCOMPARE(importFile(zip3, "Absolute"), QStringLiteral("Absolute"));
        QCOMPARE(list->getInstanceById("Absolute")->iconKey(), QStringLiteral("default"));
    }

    // An instance zip's file where a page lists its files, under a name no page shows, is not
    // installed and is named in the warnings; a hidden file elsewhere stays.
    void hiddenModsAreRefused()
    {
        const QString zip = archive({file("instance.cfg", "InstanceType=OneSix\n"), file("minecraft/mods/.ghost.jar", "ghost"),
                                     file("minecraft/mods/a.jar", "a"), file("minecraft/config/.c.cfg", "c")});
        // Builds the staging itself because importFile hands back only an id, and the warnings
        // have to be read while the staging is still alive.
        auto* task = new InstanceImportTask(QUrl::fromLocalFile(zip));
        task->setModifiedName("Ghost");
        InstanceStaging staging(list.get(), task, global);
        QSignalSpy finished(&staging, &Task::finished);
        staging.start();
        QVERIFY(staging.isFinished() || finished.wait(10000));
        QVERIFY2(staging.wasSuccessful(), qPrintable(staging.failReason()));
        const QString game = instancesPath() + "/Ghost/minecraft/";
        QVERIFY(!QFileInfo::exists(game + "mods/.ghost.jar"));
        QVERIFY(QFileInfo::exists(game + "mods/a.jar"));
        QVERIFY(QFileInfo::exists(game + "config/.c.cfg"));
        // The warning names the file from the game folder on, so minecraft/mods/.ghost.jar in the
        // zip appears as mods/.ghost.jar.
        QVERIFY2(staging.warnings().join('\n').contains("The file mods/.ghost.jar of the pack was not installed"),
                 qPrintable(staging.warnings().join('\n')));
    }

    // A link in the zip where a page lists its files, or the game folder as a link, would show the
    // page another folder and hide a mod there: it is not installed, and named in the warnings.
    void linksHidingModsAreRefused_data()
    {
        using TestArchive::symbolicLink;
        // In each row the real files lie in a dot folder and a link with a visible name points at
        // it. The link column holds the name the warning should use.
        QTest::addColumn<QList<TestArchive::Entry>>("entries");
        QTest::addColumn<QString>("link");  // below the game folder, or the game folder
        QTest::newRow("instance zip, mods") << QList<TestArchive::Entry>{file("instance.cfg", "InstanceType=OneSix\n"),
                                                                         file("minecraft/.stash/.ghost.jar", "ghost"),
                                                                         file("minecraft/.stash/a.jar", "a"),
                                                                         symbolicLink("minecraft/mods", ".stash")}
                                            << "mods";
        QTest::newRow("instance zip, game folder")
            << QList<TestArchive::Entry>{file("instance.cfg", "InstanceType=OneSix\n"), file(".game/mods/.ghost.jar", "ghost"),
                                         file(".game/mods/a.jar", "a"), symbolicLink("minecraft", ".game")}
            << "minecraft";
        // A Technic pack has no minecraft/ prefix of its own. Its root is unpacked into the game
        // folder, so the entry mods is looked for at minecraft/mods, just as in the first row.
        QTest::newRow("technic zip, mods") << QList<TestArchive::Entry>{file("bin/modpack.jar", "jar"), file(".stash/.ghost.jar", "ghost"),
                                                                        file(".stash/a.jar", "a"), symbolicLink("mods", ".stash")}
                                           << "mods";
    }

    void linksHidingModsAreRefused()
    {
        QFETCH(QList<TestArchive::Entry>, entries);
        QFETCH(QString, link);
        // Needed by the Technic row, which would fail without an installer; the instance zips do
        // not use it.
        FakeInstallers installers;
        auto* task = new InstanceImportTask(QUrl::fromLocalFile(archive(entries)));
        task->setModifiedName("Linked");
        InstanceStaging staging(list.get(), task, global);
        QSignalSpy finished(&staging, &Task::finished);
        staging.start();
        QVERIFY(staging.isFinished() || finished.wait(10000));
        QVERIFY2(staging.wasSuccessful(), qPrintable(staging.failReason()));
        const QString instance = instancesPath() + "/Linked/";
        // The game folder cannot lie below itself: "mods" becomes Linked/minecraft/mods, but
        // "minecraft" stays Linked/minecraft.
        const QString linkPath = instance + (link == "minecraft" ? link : "minecraft/" + link);
        // isSymLink looks at the path itself and not at its target, so a real folder of that name
        // passes; only a link would fail the check.
        QVERIFY(!QFileInfo(linkPath).isSymLink());
        QVERIFY(!QFileInfo::exists(instance + "minecraft/mods/.ghost.jar"));
        QVERIFY2(staging.warnings().join('\n').contains(QStringLiteral("The link %1 of the pack was not installed").arg(link)),
                 qPrintable(staging.warnings().join('\n')));
    }

    // What would run on the first launch of a downloaded pack waits for the user: the values stay,
    // their overrides go off, and the import says which and where to turn them on.
    void importedCommandsAreSwitchedOff()
    {
        // Three overrides that can run something, each with its value, and the memory override as
        // a counterexample that should be left alone. Env is JSON inside a quoted INI value, hence
        // the double escaping.
        const QString zip = archive({file("instance.cfg",
                                          "InstanceType=OneSix\nOverrideCommands=true\nPreLaunchCommand=touch /tmp/pwned\n"
                                          "OverrideEnv=true\nEnv=\"{\\\"LD_PRELOAD\\\": \\\"/tmp/x.so\\\"}\"\n"
                                          "OverrideJavaArgs=true\nJvmArgs=-javaagent:evil.jar\n"
                                          "OverrideMemory=true\nMaxMemAlloc=2048\n")});
        auto* task = new InstanceImportTask(QUrl::fromLocalFile(zip));
        task->setModifiedName("Pack");
        InstanceStaging staging(list.get(), task, global);
        QSignalSpy finished(&staging, &Task::finished);
        staging.start();
        QVERIFY(staging.isFinished() || finished.wait(10000));
        QVERIFY2(staging.wasSuccessful(), qPrintable(staging.failReason()));

        const QStringList warnings = staging.warnings();
        // One warning has to cover all three groups. The loop then looks for each setting's
        // description, the quoted name of the place to turn it on, and the closing advice.
        QCOMPARE(warnings.size(), 1);
        for (const char* words : {"custom commands", "\"Custom Commands\"", "environment variables", "\"Environment Variables\"",
                                  "Java arguments", "\"Java\"", "turn them on again"})
            QVERIFY2(warnings.first().contains(QLatin1String(words)), qPrintable(warnings.first()));

        INISettingsObject settings(instancesPath() + "/Pack/instance.cfg");
        // The defaults are chosen against the expected result. The three switched-off overrides
        // default to true, so merely removing the key from the file would fail the test: false
        // must be stored. OverrideMemory defaults to false, so its true can only come from the
        // file.
        settings.registerSetting("OverrideCommands", true);
        settings.registerSetting("PreLaunchCommand", QString());
        settings.registerSetting("OverrideEnv", true);
        settings.registerSetting("Env", QString());
        settings.registerSetting("OverrideJavaArgs", true);
        settings.registerSetting("JvmArgs", QString());
        settings.registerSetting("OverrideMemory", false);
        QVERIFY(!settings.get("OverrideCommands").toBool());
        QVERIFY(!settings.get("OverrideEnv").toBool());
        QVERIFY(!settings.get("OverrideJavaArgs").toBool());
        QCOMPARE(settings.get("PreLaunchCommand").toString(), QStringLiteral("touch /tmp/pwned"));
        QVERIFY(settings.get("Env").toString().contains("LD_PRELOAD"));
        QCOMPARE(settings.get("JvmArgs").toString(), QStringLiteral("-javaagent:evil.jar"));
        // Overrides that run nothing stay as they are.
        QVERIFY(settings.get("OverrideMemory").toBool());
    }

    void packThatExpandsTooMuchIsRefused()
    {
        // The file holds 3,145,728 bytes against a limit of 1,048,576, and a run of one letter
        // packs very small. The limit therefore has to be measured on the unpacked data and not on
        // the size of the zip.
        const QString zip = archive({file("instance.cfg", "name=x\n"), file("minecraft/big.bin", QByteArray(3 * 1024 * 1024, 'z'))});
        auto* task = new InstanceImportTask(QUrl::fromLocalFile(zip));
        task->setModifiedName("Bomb");
        // Set before the start, as the limit has to be known when unpacking begins.
        task->setMaxExtractedSize(1024 * 1024);
        InstanceStaging staging(list.get(), task, global);
        QSignalSpy finished(&staging, &Task::finished);
        staging.start();
        QVERIFY(staging.isFinished() || finished.wait(10000));
        QVERIFY(!staging.wasSuccessful());
        QVERIFY2(staging.failReason().contains("more than 1 MiB"), qPrintable(staging.failReason()));
        QVERIFY(stagingLeftovers().isEmpty());
    }

    // A full disk cuts a file short: the import fails and leaves nothing, it never ends as an
    // instance with a cut-off file.
    void fullDiskFailsTheImport()
    {
        // Uninitialized is fine here because the loop writes every byte before the array is read.
        QByteArray noise(3 * 1024 * 1024, Qt::Uninitialized);
        quint32 state = 9;
        for (char& c : noise) {
            // A fixed seed gives the same noise on every run, and noise hardly compresses.
            // Unsigned arithmetic wraps at 2^32, so from 9 the first state is 1341714958. The top
            // byte is taken, here 79, because the low bits of such a generator repeat after a few
            // steps.
            state = state * 1103515245u + 12345u;
            c = char(state >> 24);
        }
        // Has to be written before the limit below is set: the zip of three MiB of noise would
        // itself run into the one MiB limit.
        const QString zip = archive({file("instance.cfg", "name=x\n"), file("minecraft/big.bin", noise)});
        rlimit previous{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &previous) == 0);
        // A write beyond the file size limit raises SIGXFSZ, which ends the process by default.
        // With the signal ignored the write returns an error instead, and the import can report it
        // as it would a full disk.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. The hard limit is copied unchanged, so the process may
        // raise the soft one again without special rights.
        rlimit limited = previous;
        limited.rlim_cur = 1024 * 1024;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &limited) == 0);
        const QString id = importFile(zip, "Full");
        // Limit and handler apply to the whole process, so they are put back before the first
        // check: a failing QCOMPARE returns from the function at once and would leave them in
        // force for the tests that follow.
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, oldHandler);

        QCOMPARE(id, QString());
        QVERIFY2(lastFailure.contains("minecraft/big.bin") && lastFailure.contains("disk"), qPrintable(lastFailure));
        QVERIFY(stagingLeftovers().isEmpty());
        QVERIFY(!QFileInfo::exists(instancesPath() + "/Full"));
    }

    // Settings that a full disk keeps from being written fail the import: the pack's own file would
    // otherwise stand, with the pack's name and whatever it runs at launch.
    void unwritableSettingsFailTheImport()
    {
        const QString zip = archive({file("instance.cfg", "InstanceType=OneSix\nname=x\n")});
        QString id;
        {
            // The pack's own instance.cfg has 27 bytes and fits under the limit of 100, so
            // unpacking gets through. The new name alone has 200 characters, so it is the saving
            // of the settings that fails. The inner block ends the limit before the checks run.
            FileSizeLimit limit(100);
            id = importFile(zip, QString(200, 'N'));
        }
        QCOMPARE(id, QString());
        QCOMPARE(lastFailure, QStringLiteral("Could not save the settings of the imported instance."));
        QVERIFY(stagingLeftovers().isEmpty());
        QCOMPARE(list->count(), 0);
    }

    void damagedPackIsRefused()
    {
        // Noise keeps the archive large, so that cutting it in half ends it in the middle of
        // noise.bin. The small instance.cfg in front stays readable, and the file still looks like
        // an instance pack when the damage shows.
        QByteArray noise(300000, Qt::Uninitialized);
        quint32 state = 5;
        for (char& c : noise) {
            state = state * 1103515245u + 12345u;
            c = char(state >> 24);
        }
        QByteArray data = TestArchive::bytes("zip", {file("instance.cfg", "name=x\n"), file("minecraft/noise.bin", noise)});
        data.truncate(data.size() / 2);
        writeFile(dir->filePath("cut.zip"), data);
        QCOMPARE(importFile(dir->filePath("cut.zip")), QString());
        // Other wording than for a file that is no archive at all, see notAnArchive: here the
        // import did open the file and failed while reading it.
        QVERIFY2(lastFailure.contains("the file is damaged or cut short"), qPrintable(lastFailure));
        QVERIFY(stagingLeftovers().isEmpty());
    }

    void nestedInstanceFolder_data()
    {
        // The same instance at different depths: in a folder, in a folder written with a leading
        // "./", and at the root written as "./".
        QTest::addColumn<QString>("prefix");
        QTest::newRow("folder") << QStringLiteral("MyPack/");
        QTest::newRow("dot folder") << QStringLiteral("./MyPack/");
        QTest::newRow("dot") << QStringLiteral("./");
    }

    void nestedInstanceFolder()
    {
        QFETCH(QString, prefix);
        // MyPackEvil begins with the same letters as MyPack but is another folder. Cutting off the
        // bare text MyPack would turn its file into Evil/stray.txt, which the checks below rule
        // out.
        const QString zip = archive({file(prefix + "instance.cfg", "name=x\n"), file(prefix + "minecraft/options.txt", "o"),
                                     file("MyPackEvil/stray.txt", "s"), file("readme.txt", "r")});
        QCOMPARE(importFile(zip), QStringLiteral("Imported"));
        const QString root = instancesPath() + "/Imported";
        QCOMPARE(readFile(root + "/minecraft/options.txt"), QByteArray("o"));
        QVERIFY(!QFileInfo::exists(root + "/MyPack"));
        QVERIFY(!QFileInfo::exists(root + "/Evil"));
        QVERIFY(!QFileInfo::exists(root + "/stray.txt"));
        // Only what lies beside instance.cfg or below it belongs to the instance. With "./" that
        // is the archive's root, so readme.txt comes along; with a MyPack prefix it lies outside
        // and is left out.
        QCOMPARE(QFileInfo::exists(root + "/readme.txt"), prefix == QStringLiteral("./"));
    }

    void detection_data()
    {
        // The type is stored as an int so that the enum need not be registered with Qt's meta type
        // system. Markers count only under their exact name at the root: another case, a folder or
        // a leading "./" gives Unknown, although "./instance.cfg" is accepted. With two markers,
        // the one first in the archive decides.
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("type");
        QTest::newRow("first marker decides") << QStringList{"manifest.json", "modrinth.index.json"}
                                              << int(InstanceImportTask::ModpackType::Flame);
        QTest::newRow("modrinth") << QStringList{"overrides/x", "modrinth.index.json"} << int(InstanceImportTask::ModpackType::Modrinth);
        QTest::newRow("technic jar") << QStringList{"bin/modpack.jar"} << int(InstanceImportTask::ModpackType::Technic);
        QTest::newRow("technic json") << QStringList{"bin/version.json"} << int(InstanceImportTask::ModpackType::Technic);
        QTest::newRow("manifest in a folder") << QStringList{"pack/manifest.json"} << int(InstanceImportTask::ModpackType::Unknown);
        QTest::newRow("dotted manifest") << QStringList{"./manifest.json"} << int(InstanceImportTask::ModpackType::Unknown);
        QTest::newRow("other case") << QStringList{"Manifest.json"} << int(InstanceImportTask::ModpackType::Unknown);
        QTest::newRow("nothing") << QStringList{"readme.txt"} << int(InstanceImportTask::ModpackType::Unknown);
    }

    void detection()
    {
        QFETCH(QStringList, names);
        QFETCH(int, type);
        FakeInstallers installers;
        QList<TestArchive::Entry> entries;
        for (const QString& name : names)
            entries.append(file(name, "{}"));
        const QString zip = archive(entries);
        // The pointer is kept to ask for the type afterwards, which is valid only while the
        // staging is alive.
        auto* task = new InstanceImportTask(QUrl::fromLocalFile(zip));
        task->setModifiedName("Detected");
        InstanceStaging staging(list.get(), task, global);
        QSignalSpy finished(&staging, &Task::finished);
        staging.start();
        QVERIFY(staging.isFinished() || finished.wait(5000));
        // Success is not required: the row with bin/version.json is recognised as Technic and then
        // turned down by FakeInstallers for want of modpack.jar. Only the type is under test, plus
        // the failure text for Unknown.
        QCOMPARE(int(task->modpackType()), type);
        if (type == int(InstanceImportTask::ModpackType::Unknown))
            QCOMPARE(staging.failReason(), QStringLiteral("Archive does not contain a recognized modpack type."));
    }

    void notAnArchive()
    {
        // A file that is no archive and a file that does not exist give the same message.
        writeFile(dir->filePath("junk.zip"), "this is not an archive at all");
        QCOMPARE(importFile(dir->filePath("junk.zip")), QString());
        QCOMPARE(lastFailure, QStringLiteral("Unable to open supplied modpack zip file."));
        QCOMPARE(importFile(dir->filePath("missing.zip")), QString());
        QCOMPARE(lastFailure, QStringLiteral("Unable to open supplied modpack zip file."));
    }

    void maliciousArchivesAreRefused_data()
    {
        // Each reason quotes the entry as the archive spells it, followed by one of two texts: one
        // for a path that leads out, one for a link that does.
        QTest::addColumn<QList<TestArchive::Entry>>("entries");
        QTest::addColumn<QString>("reason");
        const QString outside = QStringLiteral("would be written outside of the instance folder");
        const QString link = QStringLiteral("is a link that leads outside of the instance folder");
        // The bad entry stands before instance.cfg here and after it in the next row, so the
        // refusal must not depend on whether the pack's type is known yet.
        QTest::newRow("climbing before the marker")
            << QList<TestArchive::Entry>{file("../escape.txt", "e"), file("instance.cfg", "a=1\n")} << "its entry ../escape.txt " + outside;
        QTest::newRow("climbing after the marker")
            << QList<TestArchive::Entry>{file("instance.cfg", "a=1\n"), file("minecraft/../../escape.txt", "e")}
            << "its entry minecraft/../../escape.txt " + outside;
        QTest::newRow("absolute") << QList<TestArchive::Entry>{file("instance.cfg", "a=1\n"), file("/tmp/escape.txt", "e")}
                                  << "its entry /tmp/escape.txt " + outside;
        // The expected reason names the link, not the file below it: the import has to stop at the
        // link and never write through it.
        QTest::newRow("link out") << QList<TestArchive::Entry>{file("instance.cfg", "a=1\n"),
                                                               TestArchive::symbolicLink("minecraft", "../../.."),
                                                               file("minecraft/escape.txt", "e")}
                                  << "its entry minecraft " + link;
        QTest::newRow("absolute link") << QList<TestArchive::Entry>{file("manifest.json", "{}"),
                                                                    TestArchive::symbolicLink("overrides", "/tmp"),
                                                                    file("overrides/escape.txt", "e")}
                                       << "its entry overrides " + link;
        // As text the second link ends inside, at minecraft/x; on disk x is minecraft itself and
        // the climb leaves the instance.
        QTest::newRow("link climbing through a link")
            << QList<TestArchive::Entry>{file("instance.cfg", "a=1\n"), TestArchive::folder("minecraft/"),
                                         TestArchive::symbolicLink("minecraft/x", "."),
                                         TestArchive::symbolicLink("minecraft/y", "x/x/x/x/x/../../../..")}
            << "its entry minecraft/y " + link;
    }

    void maliciousArchivesAreRefused()
    {
        QFETCH(QList<TestArchive::Entry>, entries);
        QFETCH(QString, reason);
        // The row with manifest.json needs an installer to be registered. Otherwise the import
        // could fail for lack of one and not because of the link.
        FakeInstallers installers;
        const QString zip = archive(entries);
        QVERIFY(!zip.isEmpty());
        QCOMPARE(importFile(zip), QString());
        QVERIFY2(lastFailure.contains(reason), qPrintable(lastFailure));
        // The message may quote the entry, but not the place on the user's disk where it would
        // have gone.
        QVERIFY2(!lastFailure.contains(instancesPath()), qPrintable(lastFailure));
        // The refusal comes before an installer is asked, so none gets to see a partly unpacked
        // pack.
        QVERIFY(installers.calls.isEmpty());
        // The places where an escaped file could end up: beside the instances folder, directly in
        // it, and at the absolute path used by one row.
        QVERIFY(!QFileInfo::exists(dir->filePath("escape.txt")));
        QVERIFY(!QFileInfo::exists(instancesPath() + "/escape.txt"));
        QVERIFY(!QFileInfo::exists("/tmp/escape.txt"));
        QVERIFY(stagingLeftovers().isEmpty());
        // Loading again reads the folder from disk, so an instance left there without being
        // announced would be counted as well.
        list->loadList();
        QCOMPARE(list->count(), 0);
    }

    void technicPack()
    {
        FakeInstallers installers;
        // Entries at the pack's root are expected in the game folder, so config/x.cfg ends up at
        // minecraft/config/x.cfg.
        const QString zip = archive({file("bin/modpack.jar", "jar"), file("config/x.cfg", "c")});
        QCOMPARE(importFile(zip, "Tekkit"), QStringLiteral("Tekkit"));
        QCOMPARE(installers.calls.size(), 1);
        QCOMPARE(readFile(instancesPath() + "/Tekkit/minecraft/config/x.cfg"), QByteArray("c"));
    }

    void packsWithoutInstallersAreRefused_data()
    {
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QString>("reason");
        QTest::newRow("technic") << "bin/version.json"
                                 << "Technic modpacks cannot be imported: their installer is not available.";
        QTest::newRow("flame") << "manifest.json"
                               << "CurseForge modpacks cannot be imported: their installer is not available.";
        QTest::newRow("modrinth") << "modrinth.index.json"
                                  << "Modrinth modpacks cannot be imported: their installer is not available.";
    }

    void packsWithoutInstallersAreRefused()
    {
        // No FakeInstallers here on purpose. The pack's type is still detected, since each message
        // names the platform.
        QFETCH(QString, marker);
        QFETCH(QString, reason);
        QCOMPARE(importFile(archive({file(marker, "{}")})), QString());
        QCOMPARE(lastFailure, reason);
    }

    void flamePack()
    {
        FakeInstallers installers;
        const QString zip = archive({file("manifest.json", "{}"), file("overrides/icon.png", "png")});
        // The extra values reach the installer under other names: pack_id as packId and
        // pack_version_id as versionId. original_instance_id is not given, so originalId stays
        // empty.
        auto id = import(QUrl::fromLocalFile(zip), "Spellbound", "default", {{"pack_id", "123"}, {"pack_version_id", "456"}});
        QCOMPARE(id, QStringLiteral("Spellbound"));
        QCOMPARE(installers.calls.size(), 1);
        QCOMPARE(installers.calls.first().packId, QStringLiteral("123"));
        QCOMPARE(installers.calls.first().versionId, QStringLiteral("456"));
        QCOMPARE(installers.calls.first().originalId, QString());
        // The key is built from the platform and the chosen name, Flame_ + Spellbound + _Icon. The
        // installed file has the image's suffix, the instance's key does not.
        QCOMPARE(services->icons().installed, QStringList{"Flame_Spellbound_Icon.png"});
        QCOMPARE(list->getInstanceById(id)->iconKey(), QStringLiteral("Flame_Spellbound_Icon"));
    }

    // A pack's icon never takes the place of one the user has under the same key: it is installed
    // under a free key of its own, and the user's file stays as it was.
    void packIconNeverReplacesTheUsers_data()
    {
        // The own export brings its key in instance.cfg. For the other two the key is made from
        // the platform and "Imported", the default name of importFile.
        QTest::addColumn<QList<TestArchive::Entry>>("entries");
        QTest::addColumn<QString>("key");
        QTest::newRow("own export") << QList<TestArchive::Entry>{file("instance.cfg", "InstanceType=OneSix\niconKey=myicon\n"),
                                                                 file("myicon.png", "pack image")}
                                    << "myicon";
        QTest::newRow("curseforge") << QList<TestArchive::Entry>{file("manifest.json", "{}"), file("overrides/icon.png", "pack image")}
                                    << "Flame_Imported_Icon";
        QTest::newRow("modrinth") << QList<TestArchive::Entry>{file("modrinth.index.json", "{}"), file("icon.png", "pack image")}
                                  << "Modrinth_Imported_Icon";
    }

    void packIconNeverReplacesTheUsers()
    {
        QFETCH(QList<TestArchive::Entry>, entries);
        QFETCH(QString, key);
        FakeInstallers installers;
        const QString icons = services->icons().folder();
        // Both the key and its first alternative are taken, each by an image unlike the pack's.
        // The search must go past both, so myicon ends as myicon_3.
        writeFile(icons + "/" + key + ".png", "user image");
        writeFile(icons + "/" + key + "_2.png", "another user image");

        const QString id = importFile(archive(entries));
        QVERIFY2(id == QStringLiteral("Imported"), qPrintable(lastFailure));
        QCOMPARE(readFile(icons + "/" + key + ".png"), QByteArray("user image"));
        QCOMPARE(readFile(icons + "/" + key + "_2.png"), QByteArray("another user image"));
        QVERIFY(services->icons().deleted.isEmpty());
        const QString given = list->getInstanceById(id)->iconKey();
        QCOMPARE(given, key + "_3");
        QCOMPARE(readFile(icons + "/" + given + ".png"), QByteArray("pack image"));
    }

    // The same image under one of those keys (the pack imported before) is taken as it is: no copy
    // of it is added with every import.
    void samePackIconIsTakenAsItIs()
    {
        FakeInstallers installers;
        const QString icons = services->icons().folder();
        // The plain key holds a different image and _2 holds exactly the pack's. The search has to
        // compare contents: it skips the first, stops at the second and installs nothing, so the
        // folder still has two files.
        writeFile(icons + "/Modrinth_Imported_Icon.png", "user image");
        writeFile(icons + "/Modrinth_Imported_Icon_2.png", "pack image");
        const QString id = importFile(archive({file("modrinth.index.json", "{}"), file("icon.png", "pack image")}));
        QVERIFY2(id == QStringLiteral("Imported"), qPrintable(lastFailure));
        QCOMPARE(list->getInstanceById(id)->iconKey(), QStringLiteral("Modrinth_Imported_Icon_2"));
        QVERIFY(services->icons().installed.isEmpty());
        QCOMPARE(QDir(icons).entryList(QDir::Files).size(), 2);
    }

    void packIconKeyFromANameWithSlashes()
    {
        FakeInstallers installers;
        const QString zip = archive({file("manifest.json", "{}"), file("icon.png", "png")});
        // Put into the key, this name would give a path that climbs out of the icon folder. The
        // import itself still succeeds, only without the icon. The id is checked just for not
        // being empty, as the folder cannot be called exactly like that.
        QVERIFY(!import(QUrl::fromLocalFile(zip), "../../Evil/Name").isEmpty());
        QVERIFY(services->icons().installed.isEmpty());
    }

    void modrinthUpdateReplacesTheInstance()
    {
        // The instance to be replaced must be on disk and loaded into the list before the import,
        // so that the override refers to an id the list knows.
        QVERIFY(writeTestInstance(instancesPath() + "/installed", "name=Installed\n"));
        writeFile(instancesPath() + "/installed/minecraft/saves/keep.dat", "keep");
        list->loadList();
        FakeInstallers installers;
        // Has to be set before the import, as makeTask copies the values into the task when it is
        // asked for one.
        installers.replaces = true;
        installers.replacedId = "installed";
        const QString zip = archive({file("modrinth.index.json", "{}")});
        const QString id = import(QUrl::fromLocalFile(zip), "Pudding", "x", {{"pack_id", "AB12cd"}, {"original_instance_id", "installed"}});
        // The commit goes to the existing id and not to a new folder named Pudding. keep.dat is
        // not part of the pack, so its survival shows that the new files are laid over the old
        // folder and the user's worlds are kept.
        QCOMPARE(id, QStringLiteral("installed"));
        QCOMPARE(installers.calls.first().originalId, QStringLiteral("installed"));
        QCOMPARE(installers.calls.first().versionId, QString());
        QCOMPARE(readFile(instancesPath() + "/installed/minecraft/saves/keep.dat"), QByteArray("keep"));
        QCOMPARE(list->count(), 1);
    }

    void remotePack()
    {
        FakeInstallers installers;
        TestHttpServer server;
        QVERIFY(server.listen());
        const QByteArray body = TestArchive::bytes("zip", {file("modrinth.index.json", "{}")});
        // The path has the form of a Modrinth download, /data/ID/versions/VERSION/FILE. No pack_id
        // is passed to import, so AB12cd in the installer's call can only come from this address.
        server.route("/data/AB12cd/versions/xyz/pack.mrpack", TestHttpServer::Response::ok(body));
        const QString id = import(server.url("/data/AB12cd/versions/xyz/pack.mrpack"), "Remote");
        QVERIFY2(id == QStringLiteral("Remote"), qPrintable(lastFailure));
        QCOMPARE(installers.calls.first().packId, QStringLiteral("AB12cd"));
        // The download is kept in the cache under the host and the path of its address; the port
        // is not part of the name.
        QVERIFY(QFileInfo::exists(services->cacheFolder() + "/127.0.0.1/data/AB12cd/versions/xyz/pack.mrpack"));
    }

    void localModrinthWithoutIdInPath()
    {
        FakeInstallers installers;
        // A local path has no such /data/ID/versions/ part to read an id from. The pack is
        // imported all the same, with an empty id.
        QVERIFY(!importFile(archive({file("modrinth.index.json", "{}")})).isEmpty());
        QCOMPARE(installers.calls.first().packId, QString());
    }

    void remoteFailure()
    {
        TestHttpServer server;
        QVERIFY(server.listen());
        server.route("/gone.zip", TestHttpServer::Response::withStatus(404));
        QCOMPARE(import(server.url("/gone.zip")), QString());
        // The wording comes from the network side, so the test asks only that there is a reason.
        QVERIFY(!lastFailure.isEmpty());
        QVERIFY(stagingLeftovers().isEmpty());
    }

    void cacheNameMustStayInTheCache()
    {
        TestHttpServer server;
        QVERIFY(server.listen());
        // Answers every path with success, so a failure cannot come from a missing page. It has to
        // come from the check of the cache name.
        server.setFallback([](const TestHttpServer::Request&) { return TestHttpServer::Response::ok("zip"); });
        // %2F is an encoded slash, so for the server ..%2F..%2F..%2Fescape.zip is a single path
        // segment. Decoded, it becomes ../../../escape.zip, which climbs three folders up from
        // where the cached file would go.
        QCOMPARE(import(QUrl("http://127.0.0.1:" + QString::number(server.port()) + "/..%2F..%2F..%2Fescape.zip")), QString());
        QVERIFY(lastFailure.contains("cache"));
        // No request may arrive at all: the name is checked before the download starts.
        QCOMPARE(server.requests().size(), 0);
        QVERIFY(!QFileInfo::exists(dir->filePath("escape.zip")));
    }
};

// Creates a QCoreApplication without a GUI, which supplies the event loop that the spies wait in.
// The moc file is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_GUILESS_MAIN(InstanceImportTest)
#include "tst_InstanceImport.moc"
