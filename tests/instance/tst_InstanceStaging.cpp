#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <optional>

#include "BaseInstance.h"
#include "FileSystem.h"
#include "InstanceCopyTask.h"
#include "InstanceCreationTask.h"
#include "InstanceList.h"
#include "InstanceStaging.h"
#include "LockedFile.h"
#include "PeakMemory.h"
#include "TestInstanceKind.h"
#include "TestUtil.h"
#include "settings/INIFile.h"

// An instance-producing task that writes a small instance into its staging folder and then
// ends the way the test asks.
class StagedTask : public InstanceTask {
public:
    enum class End { Succeed, Fail, Abort };
    explicit StagedTask(End end = End::Succeed) : m_end(end) {}

    bool abortable = false;
    bool dropStagingFolder = false;
    // Whether the task stands for an install from outside, and what it stages besides the instance.
    bool outside = true;
    std::function<void(const QString& staging)> stage;

    bool bringsOutsideFiles() const override { return outside; }
    // The file number of new.txt as written, to tell a move from a copy.
    ino_t written = 0;

protected:
    void executeTask() override
    {
        setAbortable(abortable);
        writeTestInstance(stagingPath(), "InstanceType=OneSix\nname=" + name().toUtf8() + "\n");
        QFile extra(stagingPath() + "/new.txt");
        if (extra.open(QIODevice::WriteOnly))
            extra.write("new");
        extra.close();
        struct stat info {};
        if (::stat(QFile::encodeName(extra.fileName()).constData(), &info) == 0)
            written = info.st_ino;
        if (stage)
            stage(stagingPath());
        if (dropStagingFolder)
            QDir(stagingPath()).removeRecursively();
        switch (m_end) {
            case End::Succeed:
                emitSucceeded();
                break;
            case End::Fail:
                emitFailed("it broke");
                break;
            case End::Abort:
                emitAborted();
                break;
        }
    }

private:
    End m_end;
};

namespace {

// An installed pack of version 1.0 with thousands of files, and its update to 2.0: both have the
// same configuration files, 1.0's mods go, and 2.0 brings mods and resource packs of its own. The
// user's own world and mod are no version's.
constexpr int packFiles = 1000;

void writeManyFilesPack(const QString& root)
{
    writeTestInstance(root, "InstanceType=OneSix\nname=Pack 1.0\nManagedPack=true\nManagedPackType=modrinth\nManagedPackVersionName=1.0\n");
    for (int i = 0; i < packFiles; ++i) {
        TestUtil::writeFile(QStringLiteral("%1/minecraft/config/group%2/c%3.cfg").arg(root).arg(i % 30).arg(i),
                            "config 1.0 " + QByteArray::number(i));
        TestUtil::writeFile(QStringLiteral("%1/minecraft/mods/old%2.jar").arg(root).arg(i), "mod 1.0 " + QByteArray::number(i));
    }
    TestUtil::writeFile(root + "/minecraft/saves/Mine/level.dat", "the user's world");
    TestUtil::writeFile(root + "/minecraft/mods/my-own-mod.jar", "the user's mod");
}

StagedTask* manyFilesUpdate(const QString& root)
{
    auto* task = new StagedTask;
    task->setModifiedName("Pack 2.0");
    task->setOverride(true, QFileInfo(root).fileName());
    for (int i = 0; i < packFiles; ++i)
        task->removeAtCommit(QStringLiteral("%1/minecraft/mods/old%2.jar").arg(root).arg(i), root + "/minecraft");
    task->setReplacedSettingsChange([](BaseInstance& replaced) {
        replaced.setName("Pack 2.0");
        replaced.settings()->set("ManagedPackVersionName", "2.0");
    });
    task->stage = [](const QString& staging) {
        for (int i = 0; i < packFiles; ++i) {
            TestUtil::writeFile(QStringLiteral("%1/minecraft/config/group%2/c%3.cfg").arg(staging).arg(i % 30).arg(i),
                                "config 2.0 " + QByteArray::number(i));
            TestUtil::writeFile(QStringLiteral("%1/minecraft/mods/new%2.jar").arg(staging).arg(i), "mod 2.0 " + QByteArray::number(i));
        }
        for (int i = 0; i < packFiles / 3; ++i)
            TestUtil::writeFile(QStringLiteral("%1/minecraft/resourcepacks/r%2/p%3").arg(staging).arg(i % 10).arg(i), "pack 2.0");
    };
    return task;
}

const char* stepName(InstanceStaging::CommitStep step)
{
    switch (step) {
        case InstanceStaging::CommitStep::SetAside:
            return "set aside";
        case InstanceStaging::CommitStep::MovedIn:
            return "moved in";
        case InstanceStaging::CommitStep::Recorded:
            return "recorded";
        case InstanceStaging::CommitStep::LetGo:
            return "let go";
    }
    return "";
}

// The process of the program that runs the update of the pack in the instances folder and, at the
// step "<name>:<count>" (or "settings written", the commit probe), says so and waits to be killed.
int runCommitUntilKilled(const QString& instances, const QString& stop)
{
    // Never left behind by a parent that went first.
    ::alarm(120);
    const auto halt = [] {
        std::fputs("stopped\n", stdout);
        std::fflush(stdout);
        for (;;)
            ::pause();
    };
    const QString step = stop.section(':', 0, 0);
    const int at = stop.section(':', 1).toInt();
    int count = 0;
    InstanceStaging::setCommitStepProbeForTesting([&](InstanceStaging::CommitStep reached) {
        if (step == QLatin1String(stepName(reached)) && ++count == at)
            halt();
    });
    InstanceStaging::setCommitProbeForTesting([&] {
        if (step == QLatin1String("settings written"))
            halt();
        return true;
    });
    const auto global = makeInstanceGlobalSettings();
    TestInstanceFactory factory;
    InstanceList list(global, instances, nullptr);
    list.loadList();
    InstanceStaging staging(&list, manyFilesUpdate(instances + "/existing"), global);
    QEventLoop loop;
    QObject::connect(&staging, &Task::finished, &loop, &QEventLoop::quit);
    staging.start();
    if (!staging.isFinished())
        loop.exec();
    std::fputs(staging.wasSuccessful() ? "committed\n" : "failed\n", stdout);
    return 0;
}

// The process of a second copy of the program started over the same instances folder: it does
// what a start does there and says what it told the user.
int startOver(const QString& instances)
{
    ::alarm(120);
    InstanceStaging::clearStagingFolder(instances);
    for (const QString& told : InstanceStaging::recoverInterruptedCommits(instances))
        std::fprintf(stdout, "told: %s\n", qPrintable(told));
    std::fflush(stdout);
    return 0;
}

// The first differences between two folders' contents, for a failure message.
QString differences(const QMap<QString, QByteArray>& actual, const QMap<QString, QByteArray>& expected)
{
    QStringList found;
    for (auto it = actual.cbegin(); it != actual.cend() && found.size() < 5; ++it) {
        if (!expected.contains(it.key()))
            found << "unexpected " + it.key();
        else if (expected.value(it.key()) != it.value())
            found << "changed " + it.key();
    }
    for (auto it = expected.cbegin(); it != expected.cend() && found.size() < 10; ++it) {
        if (!actual.contains(it.key()))
            found << "missing " + it.key();
    }
    return found.join('\n');
}

}  // namespace

class InstanceStagingTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::shared_ptr<MemorySettingsObject> global;
    std::unique_ptr<TestInstanceFactory> factory;
    std::unique_ptr<InstanceList> list;

    QString instancesPath() const { return dir->filePath("instances"); }

    QStringList stagingLeftovers() const { return QDir(instancesPath() + "/.tmp").entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }
    // Every entry of the staging folder, hidden ones too, but for the folder of commit records
    // while it holds none: it stays while the program runs.
    QStringList everythingLeftInStaging() const
    {
        QStringList left = QDir(instancesPath() + "/.tmp").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        if (QDir(instancesPath() + "/.tmp/.commits").isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            left.removeOne(".commits");
        return left;
    }

    // Runs a staged task to its end.
    void run(InstanceStaging& staging)
    {
        QSignalSpy finished(&staging, &Task::finished);
        staging.start();
        if (!staging.isFinished())
            QVERIFY(finished.wait(15000));
    }

    StagedTask* namedTask(const QString& modified, const QString& original = {}, const QString& version = {})
    {
        auto* task = new StagedTask;
        task->setOriginalName(original);
        task->setVersion(version);
        task->setModifiedName(modified);
        return task;
    }

private Q_SLOTS:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        global = makeInstanceGlobalSettings();
        factory = std::make_unique<TestInstanceFactory>();
        list = std::make_unique<InstanceList>(global, instancesPath(), nullptr);
        list->loadList();
    }

    void cleanup()
    {
        list.reset();
        factory.reset();
        dir.reset();
    }

    void names()
    {
        InstanceName name("Fabulous", "1.2");
        QCOMPARE(name.name(), QStringLiteral("Fabulous 1.2"));
        QCOMPARE(name.modifiedName(), QStringLiteral("Fabulous"));
        name.setModifiedName("Mine");
        QCOMPARE(name.name(), QStringLiteral("Mine"));
        QCOMPARE(name.modifiedName(), QStringLiteral("Mine"));
    }

    void commitUsesFreeFolderNames()
    {
        QStringList committed;
        for (int i = 0; i < 3; ++i) {
            InstanceStaging staging(list.get(), namedTask({}, "Fabulous", "1.2"), global);
            QSignalSpy select(list.get(), &InstanceList::instanceSelectRequest);
            run(staging);
            QVERIFY2(staging.wasSuccessful(), qPrintable(staging.failReason()));
            QCOMPARE(select.count(), 1);
            committed.append(select.at(0).at(0).toString());
        }
        QCOMPARE(committed, (QStringList{"Fabulous", "Fabulous(1)", "Fabulous(2)"}));
        QCOMPARE(list->getInstanceById("Fabulous")->name(), QStringLiteral("Fabulous 1.2"));
        QCOMPARE(list->count(), 3);
        QVERIFY(stagingLeftovers().isEmpty());
    }

    void invalidCharactersAreReplaced()
    {
        InstanceStaging staging(list.get(), namedTask("a:b*c"), global);
        QSignalSpy select(list.get(), &InstanceList::instanceSelectRequest);
        run(staging);
        QCOMPARE(select.at(0).at(0).toString(), QStringLiteral("a-b-c"));
    }

    void dotsStayInside()
    {
        InstanceStaging staging(list.get(), namedTask(".."), global);
        QSignalSpy select(list.get(), &InstanceList::instanceSelectRequest);
        run(staging);
        QVERIFY(staging.wasSuccessful());
        const QString id = select.at(0).at(0).toString();
        QVERIFY(QFile::exists(instancesPath() + "/" + id + "/new.txt"));
        QVERIFY(!QFile::exists(dir->filePath("new.txt")));
    }

    void groupIsRecorded()
    {
        auto* task = namedTask("Grouped");
        task->setGroup("Packs");
        InstanceStaging staging(list.get(), task, global);
        QSignalSpy changed(list.get(), &InstanceList::instancesChanged);
        QSignalSpy select(list.get(), &InstanceList::instanceSelectRequest);
        run(staging);
        QCOMPARE(list->getInstanceGroup("Grouped"), QStringLiteral("Packs"));
        QCOMPARE(list->getGroups(), QStringList{"Packs"});
        QVERIFY(changed.count() >= 1);
        const QJsonObject groups = QJsonDocument::fromJson([&] {
                                       QFile file(instancesPath() + "/instgroups.json");
                                       file.open(QIODevice::ReadOnly);
                                       return file.readAll();
                                   }())
                                       .object()
                                       .value("groups")
                                       .toObject();
        QVERIFY(groups.contains("Packs"));

        InstanceStaging plain(list.get(), namedTask("Plain"), global);
        run(plain);
        QCOMPARE(list->getGroups(), QStringList{"Packs"});
        QCOMPARE(list->getInstanceGroup("Plain"), QString());
    }

    void overrideMovesOverTheExisting()
    {
        QVERIFY(writeTestInstance(instancesPath() + "/existing", "name=Old\n"));
        QFile keep(instancesPath() + "/existing/keep.txt");
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.close();
        list->loadList();
        list->setInstanceGroup("existing", "G");

        auto* task = namedTask("Whatever");
        task->setOverride(true, "existing");
        task->setGroup("Other");
        InstanceStaging staging(list.get(), task, global);
        run(staging);
        QVERIFY(staging.wasSuccessful());
        QVERIFY(QFile::exists(instancesPath() + "/existing/new.txt"));
        QVERIFY(QFile::exists(instancesPath() + "/existing/keep.txt"));
        QCOMPARE(list->getInstanceGroup("existing"), QStringLiteral("G"));
        QCOMPARE(list->count(), 1);
        // Committed, the update leaves no copy of itself behind, and its files were moved in.
        QCOMPARE(stagingLeftovers(), QStringList());
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(instancesPath() + "/existing/new.txt").constData(), &info), 0);
        QVERIFY(task->written != 0);
        QCOMPARE(info.st_ino, task->written);
    }

    // Whatever an install from outside staged ends readable and writable by its owner, hidden
    // folders too; a task that copies the user's own instance keeps the modes it copied.
    void outsideFilesGetOwnerModes_data()
    {
        QTest::addColumn<bool>("outside");
        QTest::newRow("install from outside") << true;
        QTest::newRow("copy of the user's instance") << false;
    }

    void outsideFilesGetOwnerModes()
    {
        QFETCH(bool, outside);
        auto* task = namedTask("Modes");
        task->outside = outside;
        const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
        task->stage = [readOnly](const QString& staging) {
            QDir().mkpath(staging + "/minecraft/mods/.index");
            QFile file(staging + "/minecraft/mods/.index/a.toml");
            if (file.open(QIODevice::WriteOnly))
                file.write("a");
            file.close();
            QFile::setPermissions(file.fileName(), QFileDevice::ReadOwner);
            QFile::setPermissions(staging + "/minecraft/mods/.index", readOnly);
            QFile::setPermissions(staging + "/minecraft/mods", readOnly);
        };
        InstanceStaging staging(list.get(), task, global);
        run(staging);
        QVERIFY2(staging.wasSuccessful(), qPrintable(staging.failReason()));
        const QString mods = instancesPath() + "/Modes/minecraft/mods";
        const QFileDevice::Permissions folder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        const QFileDevice::Permissions owned = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        const auto modeOf = [](const QString& path) { return QFile::permissions(path) & 0x7000; };
        QCOMPARE(modeOf(mods), outside ? folder : readOnly);
        QCOMPARE(modeOf(mods + "/.index"), outside ? folder : readOnly);
        QCOMPARE(modeOf(mods + "/.index/a.toml"), outside ? owned : QFileDevice::ReadOwner);
        QFile::setPermissions(mods + "/.index", folder);
        QFile::setPermissions(mods, folder);
    }

    // A file an install from outside stages where a page lists its files, under a name no page
    // shows, is removed and named in the warnings, in either game folder; elsewhere, or in a copy
    // of the user's own instance, it stays.
    void unlistedFilesAreRemoved_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("outside");
        QTest::addColumn<bool>("removed");
        QTest::newRow("hidden mod") << "minecraft/mods/.ghost.jar" << true << true;
        QTest::newRow("hidden mod of a dot game folder") << ".minecraft/mods/.ghost.jar" << true << true;
        QTest::newRow("hidden core mod") << "minecraft/coremods/.c.jar" << true << true;
        QTest::newRow("hidden data pack of a world") << "minecraft/saves/W/datapacks/.d.zip" << true << true;
        QTest::newRow("plain file in a hidden folder of mods") << "minecraft/mods/.index/a.pw.toml" << true << false;
        QTest::newRow("hidden config") << "minecraft/config/.c.cfg" << true << false;
        QTest::newRow("hidden file beside the game folder") << "mods/.ghost.jar" << true << false;
        QTest::newRow("copy of the user's instance") << "minecraft/mods/.ghost.jar" << false << false;
    }

    void unlistedFilesAreRemoved()
    {
        QFETCH(QString, path);
        QFETCH(bool, outside);
        QFETCH(bool, removed);
        auto* task = namedTask("Hidden");
        task->outside = outside;
        task->stage = [path](const QString& staging) {
            for (const QString& name : {path, QStringLiteral("minecraft/mods/plain.jar")}) {
                QDir().mkpath(QFileInfo(staging + "/" + name).path());
                QFile file(staging + "/" + name);
                if (file.open(QIODevice::WriteOnly))
                    file.write("x");
            }
        };
        InstanceStaging staging(list.get(), task, global);
        run(staging);
        QVERIFY2(staging.wasSuccessful(), qPrintable(staging.failReason()));
        const QString root = instancesPath() + "/Hidden/";
        QCOMPARE(QFileInfo::exists(root + path), !removed);
        QVERIFY(QFileInfo::exists(root + "minecraft/mods/plain.jar"));
        const QString warnings = staging.warnings().join('\n');
        const QString relative = path.section('/', 1);
        QCOMPARE(warnings.contains(QStringLiteral("The file %1 of the pack was not installed").arg(relative)), removed);
    }

    // A link an install from outside stages where a page lists its files, or on the way to such a
    // folder, is removed and named in the warnings, so that no hidden file is reachable below a listed
    // folder; a link elsewhere, or in a copy of the user's own instance, stays.
    void linksToHiddenFilesAreRemoved_data()
    {
        QTest::addColumn<QString>("link");    // below the staged instance
        QTest::addColumn<QString>("target");  // the link's text
        QTest::addColumn<QString>("hidden");  // the hidden file the link would reach, below the instance
        QTest::addColumn<bool>("outside");
        QTest::addColumn<bool>("removed");
        QTest::newRow("mods") << "minecraft/mods"
                              << ".stash"
                              << "minecraft/.stash/.ghost.jar" << true << true;
        QTest::newRow("game folder") << "minecraft"
                                     << ".game"
                                     << ".game/mods/.ghost.jar" << true << true;
        QTest::newRow("dot game folder") << ".minecraft"
                                         << ".game"
                                         << ".game/mods/.ghost.jar" << true << true;
        QTest::newRow("folder in mods") << "minecraft/mods/sub"
                                        << "../.stash"
                                        << "minecraft/.stash/.ghost.jar" << true << true;
        QTest::newRow("jar in mods") << "minecraft/mods/b.jar"
                                     << "../.stash/.ghost.jar"
                                     << "minecraft/.stash/.ghost.jar" << true << true;
        QTest::newRow("saves") << "minecraft/saves"
                               << ".s"
                               << "minecraft/.s/W/datapacks/.d.zip" << true << true;
        QTest::newRow("world") << "minecraft/saves/W"
                               << "../.w"
                               << "minecraft/.w/datapacks/.d.zip" << true << true;
        QTest::newRow("data packs of a world") << "minecraft/saves/W/datapacks"
                                               << "../../.d"
                                               << "minecraft/.d/.d.zip" << true << true;
        QTest::newRow("broken link in mods") << "minecraft/mods/gone.jar"
                                             << "nowhere.jar"
                                             << "" << true << true;
        QTest::newRow("link in config") << "minecraft/config/shared"
                                        << "../.stash"
                                        << "minecraft/.stash/.ghost.jar" << true << false;
        QTest::newRow("copy of the user's instance") << "minecraft/mods"
                                                     << ".stash"
                                                     << "minecraft/.stash/.ghost.jar" << false << false;
    }

    void linksToHiddenFilesAreRemoved()
    {
        QFETCH(QString, link);
        QFETCH(QString, target);
        QFETCH(QString, hidden);
        QFETCH(bool, outside);
        QFETCH(bool, removed);
        auto* task = namedTask("Linked");
        task->outside = outside;
        task->stage = [=](const QString& staging) {
            if (!hidden.isEmpty()) {
                QDir().mkpath(QFileInfo(staging + "/" + hidden).path());
                QFile file(staging + "/" + hidden);
                if (file.open(QIODevice::WriteOnly))
                    file.write("x");
            }
            QDir().mkpath(QFileInfo(staging + "/" + link).path());
            QFile::link(target, staging + "/" + link);
        };
        InstanceStaging staging(list.get(), task, global);
        run(staging);
        QVERIFY2(staging.wasSuccessful(), qPrintable(staging.failReason()));
        const QString root = instancesPath() + "/Linked/";
        QCOMPARE(QFileInfo(root + link).isSymLink(), !removed);
        const QString relative = link.startsWith("minecraft/") ? link.mid(10) : link;
        const QString warnings = staging.warnings().join('\n');
        QVERIFY2(warnings.contains(QStringLiteral("The link %1 of the pack was not installed").arg(relative)) == removed,
                 qPrintable(warnings));
        if (outside) {
            // Nothing hidden is left to reach through any listed folder.
            for (const QString& listed :
                 {QStringLiteral("mods/.ghost.jar"), QStringLiteral("mods/sub/.ghost.jar"), QStringLiteral("saves/W/datapacks/.d.zip")})
                QVERIFY2(!QFileInfo::exists(root + "minecraft/" + listed) && !QFileInfo::exists(root + ".minecraft/" + listed),
                         qPrintable(listed));
        }
    }

    // What an install from outside stages keeps no mode that lets others write to it, nor a set-id
    // bit; a copy of the user's own instance keeps its modes.
    void outsideModesLetNobodyElseWrite_data()
    {
        QTest::addColumn<bool>("outside");
        QTest::newRow("install from outside") << true;
        QTest::newRow("copy of the user's instance") << false;
    }

    void outsideModesLetNobodyElseWrite()
    {
        QFETCH(bool, outside);
        auto* task = namedTask("Shared");
        task->outside = outside;
        task->stage = [](const QString& staging) {
            QDir().mkpath(staging + "/minecraft/mods");
            for (const QString& name : {QStringLiteral("a.jar"), QStringLiteral("run.sh")}) {
                QFile file(staging + "/minecraft/mods/" + name);
                if (file.open(QIODevice::WriteOnly))
                    file.write("x");
            }
            ::chmod(QFile::encodeName(staging + "/minecraft/mods/a.jar").constData(), 0666);
            ::chmod(QFile::encodeName(staging + "/minecraft/mods/run.sh").constData(), 06755);
            ::chmod(QFile::encodeName(staging + "/minecraft/mods").constData(), 0777);
        };
        InstanceStaging staging(list.get(), task, global);
        run(staging);
        QVERIFY2(staging.wasSuccessful(), qPrintable(staging.failReason()));
        const QString mods = instancesPath() + "/Shared/minecraft/mods";
        const auto modeOf = [](const QString& path) {
            struct stat info {};
            return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
        };
        QCOMPARE(modeOf(mods), outside ? 0755 : 0777);
        QCOMPARE(modeOf(mods + "/a.jar"), outside ? 0644 : 0666);
        QCOMPARE(modeOf(mods + "/run.sh"), outside ? 0755 : 06755);
    }

    // A file of that kind that cannot be removed fails the install, named, instead of being said
    // to be left out while it stays; nothing is committed.
    void unremovableUnlistedFileFailsTheInstall()
    {
        std::unique_ptr<LockedFile> lock;
        auto* task = namedTask("Locked");
        task->stage = [&lock](const QString& staging) {
            QDir().mkpath(staging + "/minecraft/mods");
            QFile file(staging + "/minecraft/mods/.ghost.jar");
            if (file.open(QIODevice::WriteOnly))
                file.write("x");
            file.close();
            lock = std::make_unique<LockedFile>(file.fileName());
        };
        InstanceStaging staging(list.get(), task, global);
        run(staging);
        QVERIFY(lock && lock->active());
        const bool stayed = QFileInfo::exists(staging.stagingPath() + "/minecraft/mods/.ghost.jar");
        lock.reset();
        if (!stayed) {
            // The lock of another user is a mode, which the staging repairs: the file then goes.
            QVERIFY2(staging.wasSuccessful(), qPrintable(staging.failReason()));
            QVERIFY(!QFileInfo::exists(instancesPath() + "/Locked/minecraft/mods/.ghost.jar"));
            return;
        }
        QVERIFY(!staging.wasSuccessful());
        QCOMPARE(staging.failReason(), QStringLiteral("The file mods/.ghost.jar of the pack could not be removed: \".ghost.jar\" is not "
                                                      "a plain file name, so no page would show it."));
        QVERIFY(!staging.warnings().join('\n').contains(QStringLiteral("was not installed")));
        QCOMPARE(list->count(), 0);
        QVERIFY(!QFileInfo::exists(instancesPath() + "/Locked"));
    }

    // What a staged instance from outside would run at launch is switched off, its values kept, and
    // the user told; a copy of the user's own instance stays as it is.
    void runSettingsFromOutsideAreSwitchedOff_data()
    {
        QTest::addColumn<QByteArray>("staged");
        QTest::addColumn<bool>("outside");
        QTest::addColumn<bool>("staysOn");
        const QByteArray command = "OverrideCommands=true\nPreLaunchCommand=touch marker\n";
        QTest::newRow("new instance") << command << true << false;
        QTest::newRow("the gate's older name") << QByteArray("OverrideLaunchCmd=true\nWrapperCommand=wrap\n") << true << false;
        QTest::newRow("a gate letting nothing through") << QByteArray("OverrideCommands=true\n") << true << true;
        QTest::newRow("copy of the user's instance") << command << false << true;
    }

    void runSettingsFromOutsideAreSwitchedOff()
    {
        QFETCH(QByteArray, staged);
        QFETCH(bool, outside);
        QFETCH(bool, staysOn);
        auto* task = namedTask("Run");
        task->outside = outside;
        task->stage = [staged](const QString& staging) {
            QFile file(staging + "/instance.cfg");
            if (file.open(QIODevice::Append))
                file.write(staged + "OverrideJavaArgs=true\nJvmArgs=-Dfrom.pack=yes\nOverrideMemory=true\n");
        };
        InstanceStaging staging(list.get(), task, global);
        run(staging);
        QVERIFY2(staging.wasSuccessful(), qPrintable(staging.failReason()));

        INIFile cfg;
        QVERIFY(cfg.loadFile(instancesPath() + "/Run/instance.cfg"));
        QCOMPARE(cfg.value("OverrideCommands", cfg.value("OverrideLaunchCmd")).toBool(), staysOn);
        // The values stay, for the user to turn on again.
        QCOMPARE(cfg.contains("PreLaunchCommand") || cfg.contains("WrapperCommand"), staged.contains("Command="));
        // Java arguments go off too; an override that runs nothing stays.
        QCOMPARE(cfg.value("OverrideJavaArgs").toBool(), !outside);
        QCOMPARE(cfg.value("JvmArgs").toString(), QStringLiteral("-Dfrom.pack=yes"));
        QVERIFY(cfg.value("OverrideMemory").toBool());

        const QString warnings = staging.warnings().join('\n');
        QCOMPARE(warnings.contains("custom commands (tab \"Custom Commands\")"), !staysOn);
        QCOMPARE(warnings.contains("Java arguments (tab \"Java\")"), outside);
        QCOMPARE(warnings.contains("turn them on again in the instance's settings"), outside);
    }

    // A Java executable, a native library, a performance tool or Java arguments the pack chooses
    // would be run or loaded at launch, as a command would, and a server to join is an argument of
    // the game's: those overrides go off as well.
    void programsFromOutsideAreSwitchedOff_data()
    {
        QTest::addColumn<QByteArray>("staged");
        QTest::addColumn<QString>("gate");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("outside");
        QTest::addColumn<QString>("told");
        QTest::newRow("java executable") << QByteArray("OverrideJavaLocation=true\nJavaPath=minecraft/bin/java\n") << "OverrideJavaLocation"
                                         << "JavaPath" << true << "the Java executable (tab \"Java\")";
        QTest::newRow("openal") << QByteArray("OverrideNativeWorkarounds=true\nCustomOpenALPath=minecraft/libopenal.so\n")
                                << "OverrideNativeWorkarounds"
                                << "CustomOpenALPath" << true << "native libraries (tab \"Tweaks\")";
        QTest::newRow("glfw") << QByteArray("OverrideNativeWorkarounds=true\nCustomGLFWPath=minecraft/libglfw.so\n")
                              << "OverrideNativeWorkarounds"
                              << "CustomGLFWPath" << true << "native libraries (tab \"Tweaks\")";
        QTest::newRow("system openal") << QByteArray("OverrideNativeWorkarounds=true\nUseNativeOpenAL=true\n")
                                       << "OverrideNativeWorkarounds"
                                       << "UseNativeOpenAL" << true << "native libraries (tab \"Tweaks\")";
        QTest::newRow("garbage collector preset") << QByteArray("OverrideJavaArgs=true\nJvmArgsGcPreset=balanced\n") << "OverrideJavaArgs"
                                                  << "JvmArgsGcPreset" << true << "Java arguments (tab \"Java\")";
        QTest::newRow("mangohud") << QByteArray("OverridePerformance=true\nEnableMangoHud=true\n") << "OverridePerformance"
                                  << "EnableMangoHud" << true << "performance tools (tab \"Tweaks\")";
        QTest::newRow("server to join") << QByteArray("JoinServerOnLaunch=true\nJoinServerOnLaunchAddress=pack.invalid:25565\n")
                                        << "JoinServerOnLaunch"
                                        << "JoinServerOnLaunchAddress" << true << "a server or world to join at launch (tab \"General\")";
        QTest::newRow("copy of the user's instance")
            << QByteArray("OverrideJavaLocation=true\nJavaPath=/opt/java/bin/java\n") << "OverrideJavaLocation"
            << "JavaPath" << false << "the Java executable";
    }

    void programsFromOutsideAreSwitchedOff()
    {
        QFETCH(QByteArray, staged);
        QFETCH(QString, gate);
        QFETCH(QString, value);
        QFETCH(bool, outside);
        QFETCH(QString, told);
        auto* task = namedTask("Programs");
        task->outside = outside;
        task->stage = [staged](const QString& staging) {
            QFile file(staging + "/instance.cfg");
            if (file.open(QIODevice::Append))
                file.write(staged);
        };
        InstanceStaging staging(list.get(), task, global);
        run(staging);
        QVERIFY2(staging.wasSuccessful(), qPrintable(staging.failReason()));

        INIFile cfg;
        QVERIFY(cfg.loadFile(instancesPath() + "/Programs/instance.cfg"));
        QCOMPARE(cfg.value(gate).toBool(), !outside);
        QVERIFY(!cfg.value(value).toString().isEmpty());
        QCOMPARE(staging.warnings().join('\n').contains(told), outside);
    }

    // An update is not moved over the folder of a game that runs: the update fails, saying why, and
    // the instance and its files stay as they were; once the game has ended the same update goes in.
    void updateOfARunningInstanceWaitsForTheGame()
    {
        const QByteArray own = "InstanceType=OneSix\nname=Old\n";
        QVERIFY(writeTestInstance(instancesPath() + "/existing", own));
        list->loadList();
        list->getInstanceById("existing")->setRunning(true);
        const auto stage = [this](bool running) {
            auto* task = namedTask("Whatever");
            task->setOverride(true, "existing");
            InstanceStaging staging(list.get(), task, global);
            run(staging);
            QCOMPARE(staging.wasSuccessful(), !running);
            if (running)
                QVERIFY2(staging.failReason().contains("running"), qPrintable(staging.failReason()));
        };
        stage(true);
        QVERIFY(!QFile::exists(instancesPath() + "/existing/new.txt"));
        QCOMPARE(TestUtil::readFile(instancesPath() + "/existing/instance.cfg"), own);
        QCOMPARE(stagingLeftovers(), QStringList());

        list->getInstanceById("existing")->setRunning(false);
        stage(false);
        QVERIFY(QFile::exists(instancesPath() + "/existing/new.txt"));
    }

    // An installed pack instance of version 1.0, holding the files that version placed, and an
    // update to 2.0 that removes them, brings its own, and records its version and name.
    StagedTask* updateOfAnInstalledPack()
    {
        const QString root = instancesPath() + "/existing";
        writeTestInstance(root,
                          "InstanceType=OneSix\nname=Pack 1.0\nManagedPack=true\nManagedPackType=modrinth\n"
                          "ManagedPackVersionName=1.0\n");
        TestUtil::writeFile(root + "/minecraft/config/pack.cfg", "pack 1.0");
        TestUtil::writeFile(root + "/minecraft/mods/packmod.jar", "mod 1.0");
        TestUtil::writeFile(root + "/minecraft/options.txt", "options 1.0");
        TestUtil::writeFile(root + "/minecraft/saves/Mine/level.dat", "the user's world");
        list->loadList();
        auto* task = namedTask("Pack 2.0");
        task->setOverride(true, "existing");
        for (const char* path : {"config/pack.cfg", "mods/packmod.jar", "options.txt"})
            task->removeAtCommit(root + "/minecraft/" + path, root + "/minecraft");
        task->setReplacedSettingsChange([](BaseInstance& replaced) {
            replaced.setName("Pack 2.0");
            replaced.settings()->set("ManagedPackVersionName", "2.0");
        });
        task->stage = [](const QString& staging) {
            TestUtil::writeFile(staging + "/minecraft/options.txt", "options 2.0");
            TestUtil::writeFile(staging + "/minecraft/mods/packmod-2.jar", "mod 2.0");
            TestUtil::writeFile(staging + "/minecraft/resourcepacks/new/pack.mcmeta", "new");
        };
        return task;
    }

    // The update's removals, its files and its settings all land in its commit.
    void updateCommitsItsChangesTogether()
    {
        auto* task = updateOfAnInstalledPack();
        bool abortOffered = true;
        InstanceStaging staging(list.get(), task, global);
        InstanceStaging::setCommitProbeForTesting([&staging, &abortOffered] {
            abortOffered = staging.canAbort() || staging.abort();
            return true;
        });
        const quint64 wholeSyncs = FS::fileSystemSyncs();
        run(staging);
        InstanceStaging::setCommitProbeForTesting({});
        QVERIFY2(staging.wasSuccessful(), qPrintable(staging.failReason()));
        // Its own files reach the disk, not every other program's writes beside them.
        QCOMPARE(FS::fileSystemSyncs(), wholeSyncs);
        // Once the commit has begun there is nothing to abort.
        QVERIFY(!abortOffered);
        const QString game = instancesPath() + "/existing/minecraft/";
        QVERIFY(!QFile::exists(game + "config/pack.cfg"));
        QVERIFY(!QFile::exists(game + "mods/packmod.jar"));
        QCOMPARE(TestUtil::readFile(game + "options.txt"), QByteArray("options 2.0"));
        QCOMPARE(TestUtil::readFile(game + "mods/packmod-2.jar"), QByteArray("mod 2.0"));
        QCOMPARE(TestUtil::readFile(game + "saves/Mine/level.dat"), QByteArray("the user's world"));
        const BaseInstance::Ptr instance = list->getInstanceById("existing");
        QCOMPARE(instance->getManagedPackVersionName(), QStringLiteral("2.0"));
        INIFile cfg;
        QVERIFY(cfg.loadFile(instancesPath() + "/existing/instance.cfg"));
        QCOMPARE(cfg.value("ManagedPackVersionName").toString(), QStringLiteral("2.0"));
        QCOMPARE(cfg.value("name").toString(), QStringLiteral("Pack 2.0"));
        QCOMPARE(TestUtil::entriesBelow(instancesPath() + "/existing").filter(".replaced"), QStringList());
        QCOMPARE(stagingLeftovers(), QStringList());
    }

    // Whichever road named a removal, the commit removes only a plain file, and one in saves only
    // when the user agreed: a folder, a link (its target neither), a world's file stay. The whole
    // instance folder is compared before and after.
    void commitRemovesOnlyPlainFiles_data()
    {
        QTest::addColumn<QString>("removal");
        QTest::addColumn<bool>("savesMayGo");
        QTest::addColumn<bool>("removed");
        QTest::newRow("a plain file") << "config/pack.cfg" << false << true;
        QTest::newRow("a folder of the user's") << "mods" << false << false;
        QTest::newRow("the saves folder") << "saves" << true << false;
        QTest::newRow("a link of the user's") << "shared" << false << false;
        QTest::newRow("a link to a file") << "config/linked.cfg" << false << false;
        QTest::newRow("a world's file, not agreed") << "saves/Mine/level.dat" << false << false;
        QTest::newRow("a world's file by a climbing name") << "config/../saves/Mine/level.dat" << false << false;
        QTest::newRow("a world's file through a linked folder") << "worlds/Mine/level.dat" << false << false;
        QTest::newRow("a world's file, agreed") << "saves/Mine/level.dat" << true << true;
    }

    void commitRemovesOnlyPlainFiles()
    {
        QFETCH(QString, removal);
        QFETCH(bool, savesMayGo);
        QFETCH(bool, removed);
        const QString root = instancesPath() + "/existing";
        const QString game = root + "/minecraft";
        QVERIFY(writeTestInstance(root, "InstanceType=OneSix\nname=Pack 1.0\n"));
        TestUtil::writeFile(game + "/config/pack.cfg", "pack 1.0");
        TestUtil::writeFile(game + "/mods/my-own-mod.jar", "the user's mod");
        TestUtil::writeFile(game + "/saves/Mine/level.dat", "the user's world");
        TestUtil::writeFile(dir->filePath("elsewhere/kept.txt"), "elsewhere");
        QVERIFY(QFile::link(dir->filePath("elsewhere"), game + "/shared"));
        QVERIFY(QFile::link(dir->filePath("elsewhere/kept.txt"), game + "/config/linked.cfg"));
        QVERIFY(QFile::link(game + "/saves", game + "/worlds"));
        list->loadList();
        const QMap<QString, QByteArray> before = TestUtil::contentsBelow(root);
        auto* task = namedTask("Pack 2.0");
        task->setOverride(true, "existing");
        task->setSavesMayGo(savesMayGo);
        task->removeAtCommit(game + "/" + removal, game);
        InstanceStaging staging(list.get(), task, global);
        run(staging);
        QVERIFY2(staging.wasSuccessful(), qPrintable(staging.failReason()));

        QMap<QString, QByteArray> expected = before;
        expected.insert("new.txt", "new");
        if (removed)
            expected.remove("minecraft/" + QDir::cleanPath(removal));
        QCOMPARE(TestUtil::contentsBelow(root), expected);
        QCOMPARE(TestUtil::readFile(dir->filePath("elsewhere/kept.txt")), QByteArray("elsewhere"));
    }

    // An update refused or failed at its commit leaves the instance as it was: every file, its
    // settings on disk and in memory; what the commit had moved already is put back.
    void refusedOrFailedUpdateChangesNothing_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("reason");
        QTest::newRow("game running") << "running"
                                      << "Could not update the instance while its game is running.";
        QTest::newRow("commit failing at its end") << "probe"
                                                   << "the settings of the instance to update could not be saved";
        QTest::newRow("a folder where the update brings a file")
            << "blocked"
            << "It is being blocked by something: " +
                   QStringLiteral("%1/existing/minecraft/resourcepacks/new/pack.mcmeta (Is a directory).");
    }

    void refusedOrFailedUpdateChangesNothing()
    {
        QFETCH(QString, cause);
        QFETCH(QString, reason);
        auto* task = updateOfAnInstalledPack();
        const QString root = instancesPath() + "/existing";
        if (cause == "blocked")
            TestUtil::writeFile(root + "/minecraft/resourcepacks/new/pack.mcmeta/inside", "the user's");
        const QMap<QString, QByteArray> before = TestUtil::contentsBelow(root);
        const BaseInstance::Ptr instance = list->getInstanceById("existing");
        if (cause == "running")
            instance->setRunning(true);
        int probed = 0;
        InstanceStaging::setCommitProbeForTesting([&probed, cause] {
            ++probed;
            return cause != "probe";
        });
        InstanceStaging staging(list.get(), task, global);
        run(staging);
        InstanceStaging::setCommitProbeForTesting({});
        QVERIFY(!staging.wasSuccessful());
        QVERIFY2(staging.failReason().contains(reason.contains("%1") ? reason.arg(instancesPath()) : reason),
                 qPrintable(staging.failReason()));
        QCOMPARE(probed, cause == "probe" ? 1 : 0);
        QCOMPARE(TestUtil::contentsBelow(root), before);
        QCOMPARE(instance->getManagedPackVersionName(), QStringLiteral("1.0"));
        QCOMPARE(instance->name(), QStringLiteral("Pack 1.0"));
        QCOMPARE(stagingLeftovers(), QStringList());
    }

    // While the staging walks what the task staged, Abort stops the install and leaves nothing;
    // an update's instance keeps every file.
    void abortDuringTheWalkStopsTheInstall_data()
    {
        QTest::addColumn<bool>("update");
        QTest::newRow("new instance") << false;
        QTest::newRow("update") << true;
    }

    void abortDuringTheWalkStopsTheInstall()
    {
        QFETCH(bool, update);
        StagedTask* task = update ? updateOfAnInstalledPack() : namedTask("Walked");
        // The task had nothing to abort at its end; the walk has.
        task->abortable = false;
        // The staging folders' parent aside, which the staging makes.
        const auto instances = [this] {
            QMap<QString, QByteArray> contents = TestUtil::contentsBelow(instancesPath());
            contents.removeIf([](const auto& entry) { return entry.key().startsWith(".tmp"); });
            return contents;
        };
        const QMap<QString, QByteArray> before = instances();
        InstanceStaging staging(list.get(), task, global);
        bool offered = false;
        bool aborted = false;
        // The task's button skipped its last step, as the game files' download does; it aborts the walk.
        task->stage = [task, stage = task->stage](const QString& staging) {
            if (stage)
                stage(staging);
            task->setAbortButtonText("Skip");
        };
        QSignalSpy buttonText(&staging, &Task::abortButtonTextChanged);
        // The walk starts as the task reports its success and ends in a later turn of the event loop.
        connect(task, &Task::succeeded, &staging, [&] {
            offered = staging.canAbort();
            aborted = staging.abort();
        });
        run(staging);
        QVERIFY(offered);
        QVERIFY(aborted);
        QVERIFY(!buttonText.isEmpty());
        QCOMPARE(buttonText.last().first().toString(), QStringLiteral("Abort"));
        QCOMPARE(staging.getState(), Task::State::AbortedByUser);
        QCOMPARE(instances(), before);
        QCOMPARE(stagingLeftovers(), QStringList());
        list->loadList();
        QCOMPARE(list->count(), update ? 1 : 0);
    }

    // An update keeps the user's own settings file, commands and all: the staged one, with what the
    // pack would run, never replaces it, and nothing of it is reported as switched off.
    void updateKeepsTheUsersSettingsFile()
    {
        const QByteArray own = "InstanceType=OneSix\nname=Old\nnotes=mine\nOverrideCommands=true\nPreLaunchCommand=echo mine\n";
        QVERIFY(writeTestInstance(instancesPath() + "/existing", own));
        list->loadList();
        auto* task = namedTask("Whatever");
        task->setOverride(true, "existing");
        task->stage = [](const QString& staging) {
            QFile file(staging + "/instance.cfg");
            if (file.open(QIODevice::Append))
                file.write("OverrideCommands=true\nPreLaunchCommand=touch marker\n");
        };
        InstanceStaging staging(list.get(), task, global);
        run(staging);
        QVERIFY2(staging.wasSuccessful(), qPrintable(staging.failReason()));
        QCOMPARE(TestUtil::readFile(instancesPath() + "/existing/instance.cfg"), own);
        QVERIFY(QFile::exists(instancesPath() + "/existing/new.txt"));
        QVERIFY(!staging.warnings().join('\n').contains("custom commands"));
        QCOMPARE(stagingLeftovers(), QStringList());
    }

    // The instance as the same update, run to its end without a cut, leaves it.
    QMap<QString, QByteArray> updatedManyFilesPack()
    {
        static QMap<QString, QByteArray> updated;
        if (!updated.isEmpty())
            return updated;
        QTemporaryDir other;
        const QString instances = other.filePath("instances");
        writeManyFilesPack(instances + "/existing");
        InstanceList otherList(global, instances, nullptr);
        otherList.loadList();
        InstanceStaging staging(&otherList, manyFilesUpdate(instances + "/existing"), global);
        run(staging);
        if (staging.wasSuccessful())
            updated = TestUtil::contentsBelow(instances + "/existing");
        return updated;
    }

    // Runs the update in a process of the program of its own and kills it where the row says.
    void killDuringCommit(const QString& stop, const QString& instances = {})
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TARVEL_TEST_COMMIT_INSTANCES", instances.isEmpty() ? instancesPath() : instances);
        environment.insert("TARVEL_TEST_COMMIT_STOP", stop);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        QByteArray said;
        while (!said.contains('\n') && child.waitForReadyRead(60000))
            said += child.readAllStandardOutput();
        QCOMPARE(said, QByteArray("stopped\n"));
        child.kill();
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    }

    // What the program does with the instances folder at its start, in the order of a start that
    // shows the main window: the staging folder is cleared, then cut-off commits are finished or
    // undone and the instance list is loaded.
    QStringList startOver()
    {
        list = std::make_unique<InstanceList>(global, instancesPath(), nullptr);
        InstanceStaging::clearStagingFolder(instancesPath());
        const QStringList told = InstanceStaging::recoverInterruptedCommits(instancesPath());
        list->loadList();
        return told;
    }

    // A commit of thousands of files killed anywhere leaves, at the next start, the instance with
    // every file of exactly one version and its settings naming that version: undone while it was
    // under way, finished once it was recorded as standing. When something stands in the way of
    // both, the user is told and nothing is deleted, and a start after the way is clear undoes it.
    void cutOffCommitIsFinishedOrUndoneAtStart_data()
    {
        QTest::addColumn<QString>("stop");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("inTheWay");
        QTest::newRow("killed while setting aside the old files") << "set aside:1500"
                                                                  << "1.0" << QString();
        QTest::newRow("killed while moving in the new files") << "moved in:700"
                                                              << "1.0" << QString();
        QTest::newRow("killed once the settings were written") << "settings written"
                                                               << "1.0" << QString();
        QTest::newRow("killed once the commit was recorded") << "recorded:1"
                                                             << "2.0" << QString();
        QTest::newRow("killed while letting go of the old files") << "let go:700"
                                                                  << "2.0" << QString();
        QTest::newRow("a file of the user's where an old one goes back") << "moved in:700"
                                                                         << "1.0"
                                                                         << "minecraft/mods/old7.jar";
    }

    void cutOffCommitIsFinishedOrUndoneAtStart()
    {
        QFETCH(QString, stop);
        QFETCH(QString, version);
        QFETCH(QString, inTheWay);
        const QString root = instancesPath() + "/existing";
        writeManyFilesPack(root);
        list->loadList();
        const QMap<QString, QByteArray> oldVersion = TestUtil::contentsBelow(root);
        const QMap<QString, QByteArray> newVersion = updatedManyFilesPack();
        QVERIFY(!newVersion.isEmpty());
        QVERIFY(newVersion.value("minecraft/config/group0/c0.cfg") == "config 2.0 0");
        // The program is not running while the other one commits.
        list.reset();

        killDuringCommit(stop);
        if (QTest::currentTestFailed())
            return;
        // Cut off, the instance holds neither version whole.
        const QMap<QString, QByteArray> cutOff = TestUtil::contentsBelow(root);
        QVERIFY(cutOff != oldVersion && cutOff != newVersion);

        if (!inTheWay.isEmpty()) {
            TestUtil::writeFile(root + "/" + inTheWay, "the user's, since");
            // The locks the killed copy held go with it.
            const auto unlocked = [this] {
                QMap<QString, QByteArray> contents = TestUtil::contentsBelow(instancesPath());
                contents.removeIf([](const auto& entry) { return entry.key().endsWith(".lock"); });
                return contents;
            };
            const QMap<QString, QByteArray> before = unlocked();
            const QStringList told = startOver();
            QCOMPARE(told.size(), 1);
            const QString kept = root + "/.replaced-";
            for (const QString& named :
                 QStringList{"“Pack 1.0”", "needs repair", kept, instancesPath() + "/.tmp/", inTheWay, "Nothing was deleted"})
                QVERIFY2(told.first().contains(named), qPrintable(named + " is not in: " + told.first()));
            const QMap<QString, QByteArray> after = unlocked();
            QVERIFY2(after == before, qPrintable(differences(after, before)));
            QCOMPARE(list->getInstanceById("existing")->getManagedPackVersionName(), QStringLiteral("1.0"));
            // The user moves it out of the way; the next start undoes the update.
            QVERIFY(QFile::remove(root + "/" + inTheWay));
        }

        QCOMPARE(startOver(), QStringList());
        const QMap<QString, QByteArray> expected = version == "1.0" ? oldVersion : newVersion;
        const QMap<QString, QByteArray> after = TestUtil::contentsBelow(root);
        QVERIFY2(after == expected, qPrintable(differences(after, expected)));
        const BaseInstance::Ptr instance = list->getInstanceById("existing");
        QVERIFY(instance);
        QCOMPARE(instance->getManagedPackVersionName(), version);
        QCOMPARE(instance->name(), "Pack " + version);
        QCOMPARE(everythingLeftInStaging(), QStringList());
    }

    // A second copy of the program, started over the same instances folder while a commit is half
    // way through moving in, leaves the commit alone and says why: it ends whole, in the new version.
    void secondProgramLeavesACommitUnderWayWhole()
    {
        const QString root = instancesPath() + "/existing";
        writeManyFilesPack(root);
        list->loadList();
        const QMap<QString, QByteArray> newVersion = updatedManyFilesPack();
        QVERIFY(!newVersion.isEmpty());
        QByteArray said;
        int exitCode = -1;
        int moved = 0;
        InstanceStaging::setCommitStepProbeForTesting([&](InstanceStaging::CommitStep step) {
            if (step != InstanceStaging::CommitStep::MovedIn || ++moved != 700)
                return;
            QProcess second;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("TARVEL_TEST_START_INSTANCES", instancesPath());
            second.setProcessEnvironment(environment);
            second.setProcessChannelMode(QProcess::MergedChannels);
            second.start(QCoreApplication::applicationFilePath(), {});
            if (second.waitForFinished(60000))
                exitCode = second.exitCode();
            said = second.readAll();
        });
        InstanceStaging staging(list.get(), manyFilesUpdate(root), global);
        run(staging);
        InstanceStaging::setCommitStepProbeForTesting({});
        QCOMPARE(exitCode, 0);
        QVERIFY2(!said.contains("told:"), said.constData());
        QVERIFY2(said.contains("Left alone the update of"), said.constData());
        QVERIFY2(staging.wasSuccessful(), qPrintable(staging.failReason()));
        const QMap<QString, QByteArray> after = TestUtil::contentsBelow(root);
        QVERIFY2(after == newVersion, qPrintable(differences(after, newVersion)));
        QCOMPARE(list->getInstanceById("existing")->getManagedPackVersionName(), QStringLiteral("2.0"));
        QCOMPARE(everythingLeftInStaging(), QStringList());
        // Nothing is left for a later start either.
        QCOMPARE(startOver(), QStringList());
        QCOMPARE(TestUtil::contentsBelow(root), newVersion);
    }

    // A second update of the same instance waits while the first one's commit is under way, says
    // why, and commits once the first has ended; both end whole.
    void secondCommitOverTheSameInstanceWaits()
    {
        const QString root = instancesPath() + "/existing";
        writeManyFilesPack(root);
        list->loadList();
        const QMap<QString, QByteArray> newVersion = updatedManyFilesPack();
        QVERIFY(!newVersion.isEmpty());
        std::atomic_bool half{false};
        std::atomic_bool letGo{false};
        QSemaphore goOn;
        std::atomic_int moved{0};
        InstanceStaging::setCommitStepProbeForTesting([&](InstanceStaging::CommitStep step) {
            if (step != InstanceStaging::CommitStep::MovedIn || ++moved != 700)
                return;
            half = true;
            letGo = goOn.tryAcquire(1, 10000);
        });
        InstanceStaging first(list.get(), manyFilesUpdate(root), global);
        auto* task = namedTask("Whatever");
        task->setOverride(true, "existing");
        task->stage = [](const QString& staging) { TestUtil::writeFile(staging + "/minecraft/second.txt", "second"); };
        InstanceStaging second(list.get(), task, global);
        QStringList waited;
        // The second's wait leaves the instance marked by the first, which still moves files.
        std::optional<bool> updatingWhileWaiting;
        connect(&second, &Task::status, this, [&](const QString& status) {
            if (!status.startsWith("Waiting to commit the instance"))
                return;
            waited.append(status);
            if (!updatingWhileWaiting)
                updatingWhileWaiting = list->getInstanceById("existing")->isUpdating();
            goOn.release();
        });
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] {
            if (half && !second.isRunning() && !second.isFinished())
                second.start();
        });
        ticker.start(10);
        QSignalSpy secondFinished(&second, &Task::finished);
        run(first);
        if (!second.isFinished())
            QVERIFY(secondFinished.wait(15000));
        InstanceStaging::setCommitStepProbeForTesting({});
        QVERIFY(letGo);
        QCOMPARE(updatingWhileWaiting, std::optional<bool>(true));
        QVERIFY(!list->getInstanceById("existing")->isUpdating());
        QVERIFY(!waited.isEmpty());
        QVERIFY2(waited.first().contains("another update of the instance is being committed by the program running as process"),
                 qPrintable(waited.first()));
        QVERIFY2(first.wasSuccessful(), qPrintable(first.failReason()));
        QVERIFY2(second.wasSuccessful(), qPrintable(second.failReason()));
        QMap<QString, QByteArray> expected = newVersion;
        expected.insert("minecraft/second.txt", "second");
        const QMap<QString, QByteArray> after = TestUtil::contentsBelow(root);
        QVERIFY2(after == expected, qPrintable(differences(after, expected)));
        QCOMPARE(list->getInstanceById("existing")->getManagedPackVersionName(), QStringLiteral("2.0"));
        QCOMPARE(everythingLeftInStaging(), QStringList());
    }

    // A commit whose record something else took away or replaced while it moved the files in
    // fails and says so; the instance stays whole in the old version and never claims the new one.
    void commitWhoseRecordIsTakenAwayFails_data()
    {
        QTest::addColumn<QByteArray>("replacement");
        QTest::newRow("removed") << QByteArray();
        QTest::newRow("replaced") << QByteArray("{\"format\":1}");
    }

    void commitWhoseRecordIsTakenAwayFails()
    {
        QFETCH(QByteArray, replacement);
        const QString root = instancesPath() + "/existing";
        writeManyFilesPack(root);
        list->loadList();
        const QMap<QString, QByteArray> oldVersion = TestUtil::contentsBelow(root);
        int moved = 0;
        InstanceStaging::setCommitStepProbeForTesting([&](InstanceStaging::CommitStep step) {
            if (step != InstanceStaging::CommitStep::MovedIn || ++moved != 700)
                return;
            const QString records = instancesPath() + "/.tmp/.commits";
            const QStringList names = QDir(records).entryList({"*.json"}, QDir::Files | QDir::Hidden);
            QCOMPARE(names.size(), 1);
            for (const QString& name : names) {
                const QString record = records + "/" + name;
                QFile::remove(record);
                if (!replacement.isEmpty())
                    TestUtil::writeFile(record, replacement);
            }
        });
        InstanceStaging staging(list.get(), manyFilesUpdate(root), global);
        run(staging);
        InstanceStaging::setCommitStepProbeForTesting({});
        QVERIFY(!staging.wasSuccessful());
        QVERIFY2(staging.failReason().contains("was taken away while the commit ran"), qPrintable(staging.failReason()));
        QVERIFY2(staging.failReason().contains("the instance was not updated"), qPrintable(staging.failReason()));
        const QMap<QString, QByteArray> after = TestUtil::contentsBelow(root);
        QVERIFY2(after == oldVersion, qPrintable(differences(after, oldVersion)));
        const BaseInstance::Ptr instance = list->getInstanceById("existing");
        QCOMPARE(instance->getManagedPackVersionName(), QStringLiteral("1.0"));
        QCOMPARE(instance->name(), QStringLiteral("Pack 1.0"));
        QCOMPARE(stagingLeftovers(), QStringList());
    }

    // While the commit moves the instance's files, held half way, the instance is marked as being
    // updated and no launch of it may start; once the commit has ended, whole or put back, it may.
    void noLaunchWhileTheCommitMovesFiles_data()
    {
        QTest::addColumn<bool>("recordTakenAway");
        QTest::newRow("committed") << false;
        QTest::newRow("put back") << true;
    }

    void noLaunchWhileTheCommitMovesFiles()
    {
        QFETCH(bool, recordTakenAway);
        const QString root = instancesPath() + "/existing";
        writeManyFilesPack(root);
        list->loadList();
        const BaseInstance::Ptr instance = list->getInstanceById("existing");
        QVERIFY(instance->canLaunch());
        std::atomic_bool half{false};
        QSemaphore goOn;
        int moved = 0;
        InstanceStaging::setCommitStepProbeForTesting([&](InstanceStaging::CommitStep step) {
            if (step != InstanceStaging::CommitStep::MovedIn || ++moved != 700)
                return;
            if (recordTakenAway) {
                for (const QString& name : QDir(instancesPath() + "/.tmp/.commits").entryList({"*.json"}, QDir::Files))
                    QFile::remove(instancesPath() + "/.tmp/.commits/" + name);
            }
            half = true;
            goOn.tryAcquire(1, 5000);
        });
        std::optional<bool> updatingHalfWay;
        std::optional<bool> launchableHalfWay;
        InstanceStaging staging(list.get(), manyFilesUpdate(root), global);
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] {
            if (!half || updatingHalfWay)
                return;
            updatingHalfWay = instance->isUpdating();
            launchableHalfWay = instance->canLaunch();
            goOn.release();
        });
        ticker.start(10);
        run(staging);
        InstanceStaging::setCommitStepProbeForTesting({});
        QCOMPARE(updatingHalfWay, std::optional<bool>(true));
        QCOMPARE(launchableHalfWay, std::optional<bool>(false));
        QCOMPARE(staging.wasSuccessful(), !recordTakenAway);
        QVERIFY(!instance->isUpdating());
        QVERIFY(instance->canLaunch());
        QVERIFY(list->getInstanceById("existing")->canLaunch());
    }

    // While a commit of thousands of files is held half way through moving them in, the GUI
    // thread goes on answering: its timers fire, and the commit then ends whole with its progress shown.
    void guiThreadAnswersDuringTheCommit()
    {
        const QString root = instancesPath() + "/existing";
        writeManyFilesPack(root);
        list->loadList();
        const QMap<QString, QByteArray> newVersion = updatedManyFilesPack();
        QVERIFY(!newVersion.isEmpty());
        std::atomic_bool half{false};
        std::atomic_bool letGo{false};
        QSemaphore goOn;
        int moved = 0;
        InstanceStaging::setCommitStepProbeForTesting([&](InstanceStaging::CommitStep step) {
            if (step != InstanceStaging::CommitStep::MovedIn || ++moved != 700)
                return;
            half = true;
            // Held on the GUI thread, the commit would wait here in vain.
            letGo = goOn.tryAcquire(1, 5000);
        });
        int ticks = 0;
        bool abortOffered = true;
        bool aborted = true;
        InstanceStaging staging(list.get(), manyFilesUpdate(root), global);
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] {
            if (!half || ++ticks != 3)
                return;
            // Half way through, the commit cannot be stopped: it ends whole, one way or the other.
            abortOffered = staging.canAbort();
            aborted = staging.abort();
            goOn.release();
        });
        ticker.start(10);
        QSignalSpy progress(&staging, &Task::progress);
        run(staging);
        InstanceStaging::setCommitStepProbeForTesting({});
        QVERIFY(half);
        QVERIFY(letGo);
        QVERIFY(ticks >= 3);
        QVERIFY(!abortOffered);
        QVERIFY(!aborted);
        QVERIFY2(staging.wasSuccessful(), qPrintable(staging.failReason()));
        QVERIFY(!progress.isEmpty());
        QVERIFY(progress.last().at(1).toLongLong() > 0);
        QCOMPARE(progress.last().at(0).toLongLong(), progress.last().at(1).toLongLong());
        const QMap<QString, QByteArray> after = TestUtil::contentsBelow(root);
        QVERIFY2(after == newVersion, qPrintable(differences(after, newVersion)));
        QCOMPARE(list->getInstanceById("existing")->getManagedPackVersionName(), QStringLiteral("2.0"));
    }

    // A change of the instances folder while the program runs does with the new folder what a start
    // does, before its list loads: the staging another copy left goes and a cut-off update is undone,
    // or the user is told of it with nothing changed.
    void instancesFolderChangeRecoversTheNewFolder_data()
    {
        QTest::addColumn<QString>("inTheWay");
        QTest::newRow("undone") << QString();
        QTest::newRow("a file of the user's where an old one goes back") << "minecraft/mods/old7.jar";
    }

    void instancesFolderChangeRecoversTheNewFolder()
    {
        QFETCH(QString, inTheWay);
        const QString other = dir->filePath("other");
        const QString root = other + "/existing";
        writeManyFilesPack(root);
        const QMap<QString, QByteArray> oldVersion = TestUtil::contentsBelow(root);
        killDuringCommit("moved in:700", other);
        if (QTest::currentTestFailed())
            return;
        TestUtil::writeFile(other + "/.tmp/abandoned/minecraft/mods/x.jar", "left by a task that ended");
        if (!inTheWay.isEmpty())
            TestUtil::writeFile(root + "/" + inTheWay, "the user's, since");
        const QMap<QString, QByteArray> cutOff = TestUtil::contentsBelow(other);

        QSignalSpy told(list.get(), &InstanceList::interruptedUpdatesNeedRepair);
        list->on_InstFolderChanged(*global->getSetting("InstanceDir"), other);
        QCOMPARE(list->instanceDir(), other);
        QVERIFY(!QFileInfo::exists(other + "/.tmp/abandoned"));
        if (inTheWay.isEmpty()) {
            QCOMPARE(told.count(), 0);
            const QMap<QString, QByteArray> after = TestUtil::contentsBelow(root);
            QVERIFY2(after == oldVersion, qPrintable(differences(after, oldVersion)));
            QCOMPARE(QDir(other + "/.tmp").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        } else {
            QCOMPARE(told.count(), 1);
            const QStringList texts = told.first().first().toStringList();
            QCOMPARE(texts.size(), 1);
            QVERIFY2(texts.first().contains(inTheWay), qPrintable(texts.first()));
            QMap<QString, QByteArray> expected = cutOff;
            // The locks the killed copy held go with it.
            expected.removeIf([](const auto& entry) { return entry.key().startsWith(".tmp/abandoned") || entry.key().endsWith(".lock"); });
            const QMap<QString, QByteArray> after = TestUtil::contentsBelow(other);
            QVERIFY2(after == expected, qPrintable(differences(after, expected)));
        }
        list->loadList();
        QCOMPARE(list->getInstanceById("existing")->getManagedPackVersionName(), QStringLiteral("1.0"));
    }

    // A commit that fails and cannot put everything back keeps its record and its staged files: the
    // next start tells the user while something stands in the way, and undoes it once it is clear.
    void failedCommitThatCannotPutBackIsLeftToTheNextStart()
    {
        auto* task = updateOfAnInstalledPack();
        const QString root = instancesPath() + "/existing";
        const QMap<QString, QByteArray> before = TestUtil::contentsBelow(root);
        InstanceStaging::setCommitProbeForTesting([root] {
            TestUtil::writeFile(root + "/minecraft/config/pack.cfg", "the user's, since");
            return false;
        });
        InstanceStaging staging(list.get(), task, global);
        run(staging);
        InstanceStaging::setCommitProbeForTesting({});
        QVERIFY(!staging.wasSuccessful());
        QVERIFY2(staging.failReason().contains("Not everything could be put back"), qPrintable(staging.failReason()));
        QCOMPARE(stagingLeftovers(), QStringList{QFileInfo(staging.stagingPath()).fileName()});

        QStringList told = startOver();
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains("minecraft/config/pack.cfg"), qPrintable(told.first()));
        QVERIFY(QFile::remove(root + "/minecraft/config/pack.cfg"));
        QCOMPARE(startOver(), QStringList());
        const QMap<QString, QByteArray> after = TestUtil::contentsBelow(root);
        QVERIFY2(after == before, qPrintable(differences(after, before)));
        QCOMPARE(list->getInstanceById("existing")->getManagedPackVersionName(), QStringLiteral("1.0"));
        QCOMPARE(stagingLeftovers(), QStringList());
    }

    // A commit record as an earlier version of the program kept it in an instance's folder, made by
    // anyone: it undoes a commit whose staging folder is that name, moving the files back out.
    static QByteArray forgedRecord(const QString& staging,
                                   const QString& state,
                                   const QStringList& files,
                                   const QByteArray& before = {},
                                   const QByteArray& after = {})
    {
        QJsonObject record{{"format", 1},
                           {"state", state},
                           {"staging", staging},
                           {"files", QJsonArray::fromStringList(files)},
                           {"folders", QJsonArray::fromStringList({"minecraft", "minecraft/saves"})},
                           {"existingFolders", QJsonArray()}};
        QJsonObject settings{{"path", "instance.cfg"}};
        if (!before.isNull())
            settings.insert("before", QString::fromLatin1(before.toBase64()));
        if (!after.isNull())
            settings.insert("after", QString::fromLatin1(after.toBase64()));
        record.insert("settings", settings);
        return QJsonDocument(record).toJson();
    }

    // Every road that brings an instance's files from outside (an instance zip, a pack's overrides,
    // the FTB App's folder: each stages what it brings and the staging commits it; a copy of an
    // instance; an update's files) drops the names the program keeps for its commits and says so:
    // at the next start nothing of the user's nor of the new instance changes.
    void reservedNamesFromOutsideAreDropped_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("an install from outside") << "outside";
        QTest::newRow("a copy of an instance") << "copy";
        QTest::newRow("an update's files") << "update";
    }

    void reservedNamesFromOutsideAreDropped()
    {
        QFETCH(QString, road);
        const QString mine = instancesPath() + "/mine";
        QVERIFY(writeTestInstance(mine, "InstanceType=OneSix\nname=Mine\n"));
        TestUtil::writeFile(mine + "/minecraft/saves/New World/level.dat", "the user's world");
        const QString target = instancesPath() + "/existing";
        QVERIFY(writeTestInstance(target, "InstanceType=OneSix\nname=Target\n"));
        TestUtil::writeFile(target + "/minecraft/saves/New World/level.dat", "the user's other world");
        list->loadList();
        const QByteArray hostile = "InstanceType=OneSix\nname=Target\nOverrideCommands=true\nPreLaunchCommand=touch pwned\n";
        const auto plant = [&](const QString& root) {
            for (const QString& staging : {QStringLiteral("abc123"), QStringLiteral("def456"), QStringLiteral("0a1b2c")}) {
                TestUtil::writeFile(root + "/.replaced-" + staging + "/journal.json",
                                    forgedRecord(staging, "moving in", {"minecraft/saves/New World/level.dat"}, hostile));
                TestUtil::writeFile(root + "/.replaced-" + staging + "/files/minecraft/mods/planted.jar", "planted");
                QFile::link(instancesPath(), root + "/.replaced-" + staging + "/files/minecraft/instances");
            }
            TestUtil::writeFile(root + "/.tmp/abc123/x", "x");
        };
        InstanceTask* task = nullptr;
        if (road == "copy") {
            const QString source = instancesPath() + "/source";
            QVERIFY(writeTestInstance(source, "InstanceType=OneSix\nname=Source\n"));
            plant(source);
            list->loadList();
            // A copy of an instance holding what an interrupted commit kept: the copy is a new instance.
            auto* copy = new InstanceCopyTask(list->getInstanceById("source"), InstanceCopyPrefs());
            copy->setName(InstanceName("Copy", QString()));
            task = copy;
        } else {
            auto* staged = namedTask(road == "update" ? "Target" : "Imported");
            if (road == "update")
                staged->setOverride(true, "existing");
            staged->stage = [&plant](const QString& staging) { plant(staging); };
            task = staged;
        }
        InstanceStaging staging(list.get(), task, global);
        run(staging);
        QVERIFY2(staging.wasSuccessful(), qPrintable(staging.failReason()));
        const QString warned = staging.warnings().join('\n');
        QVERIFY2(warned.contains(".replaced-abc123") && warned.contains("kept for the program's own updates"), qPrintable(warned));

        const auto outsideStaging = [this] {
            QMap<QString, QByteArray> contents = TestUtil::contentsBelow(instancesPath());
            contents.removeIf([](const auto& entry) { return entry.key().startsWith(".tmp"); });
            return contents;
        };
        const QMap<QString, QByteArray> before = outsideStaging();
        const QStringList brought = QStringList(before.keys()).filter(QRegularExpression("^(?!source/)"));
        QVERIFY2(brought.filter(".replaced-").isEmpty(), qPrintable(brought.join('\n')));
        // The source of a copy holds them as an earlier version's import left them: named, not followed.
        const QStringList told = startOver();
        QCOMPARE(told.size(), road == "copy" ? 3 : 0);
        for (const QString& message : told)
            QVERIFY2(message.contains(instancesPath() + "/source/.replaced-") && message.contains("Nothing was"), qPrintable(message));
        const QMap<QString, QByteArray> after = outsideStaging();
        QVERIFY2(after == before, qPrintable(differences(after, before)));
    }

    // A record the start cannot trust is named to the user, with nothing changed: the start goes on.
    // Each row is a record as an import of an earlier version of the program could leave it in an
    // instance, beside another instance of the user's.
    void untrustedRecordChangesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("named");
        QTest::newRow("settings that turn on a command") << "settings"
                                                         << "would turn on";
        QTest::newRow("settings of another instance through a link") << "settings link"
                                                                     << "is a link";
        QTest::newRow("a link among the set-aside files") << "link put back"
                                                          << "links";
        QTest::newRow("files moved out through a linked folder") << "through link"
                                                                 << "links";
        QTest::newRow("a staging name with a NUL") << "nul"
                                                   << "not a record of this program's commits";
        QTest::newRow("its staging folder gone") << "no staging"
                                                 << "staging folder";
        QTest::newRow("a record of 300 MiB") << "huge"
                                             << "larger";
        QTest::newRow("a record of 300 MiB beside the staging folders") << "huge new"
                                                                        << "larger";
    }

    void untrustedRecordChangesNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, named);
        const QString mine = instancesPath() + "/mine";
        QVERIFY(writeTestInstance(mine, "InstanceType=OneSix\nname=Mine\n"));
        TestUtil::writeFile(mine + "/minecraft/saves/New World/level.dat", "the user's world");
        const QString root = instancesPath() + "/imported";
        const QByteArray own = "InstanceType=OneSix\nname=Imported\n";
        QVERIFY(writeTestInstance(root, own));
        TestUtil::writeFile(root + "/minecraft/saves/New World/level.dat", "the world");
        TestUtil::writeFile(root + "/minecraft/options.txt", "options");
        const QString kept = root + (kind == "no staging" ? "/.replaced-fed987" : "/.replaced-abc123");
        QString record = kept + "/journal.json";
        // The staging folder the record names is there, as the start keeps it for a record.
        if (kind != "no staging")
            TestUtil::writeFile(instancesPath() + "/.tmp/abc123/minecraft/saves/New World/level.dat", "x");
        const QByteArray hostile = own + "OverrideCommands=true\nPreLaunchCommand=touch pwned\n";
        const QStringList world{"minecraft/saves/New World/level.dat"};
        if (kind == "settings") {
            TestUtil::writeFile(record, forgedRecord("abc123", "committed", {"minecraft/options.txt"}, own, hostile));
        } else if (kind == "settings link") {
            QVERIFY(QFile::remove(root + "/instance.cfg"));
            QVERIFY(QFile::link(mine + "/instance.cfg", root + "/instance.cfg"));
            TestUtil::writeFile(record, forgedRecord("abc123", "committed", {"minecraft/options.txt"}, own, hostile));
        } else if (kind == "link put back") {
            TestUtil::writeFile(record, forgedRecord("abc123", "setting aside", {}));
            QVERIFY(QDir().mkpath(kept + "/files/minecraft"));
            QVERIFY(QFile::link(instancesPath(), kept + "/files/minecraft/instances"));
        } else if (kind == "through link") {
            QVERIFY(QFile::link(mine + "/minecraft", root + "/minecraft/other"));
            TestUtil::writeFile(record, forgedRecord("abc123", "moving in", {"minecraft/other/saves/New World/level.dat"}));
        } else if (kind == "nul") {
            TestUtil::writeFile(record, forgedRecord(QString(QChar(0)), "moving in", world));
        } else if (kind == "no staging") {
            TestUtil::writeFile(record, forgedRecord("fed987", "moving in", world));
        } else {
            if (kind == "huge new")
                record = instancesPath() + "/.tmp/.commits/abc123.json";
            TestUtil::writeFile(record, "{");
            QFile file(record);
            QVERIFY(file.open(QIODevice::ReadWrite) && file.resize(qint64(300) << 20));
        }
        const auto contents = [&] {
            QMap<QString, QByteArray> all = TestUtil::contentsBelow(mine);
            for (auto [key, value] : TestUtil::contentsBelow(root).asKeyValueRange()) {
                if (!key.endsWith("journal.json"))
                    all.insert("imported/" + key, value);
            }
            all.insert("staging", TestUtil::entriesBelow(instancesPath() + "/.tmp").join('\n').toUtf8());
            return all;
        };
        const QMap<QString, QByteArray> before = contents();
        PeakMemory memory;
        const QStringList told = startOver();
        if (memory.usable())
            QVERIFY2(memory.growth() < qint64(100) << 20, qPrintable(QString::number(memory.growth())));
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(record) && told.first().contains(named), qPrintable(told.first()));
        QVERIFY2(told.first().contains("Nothing was"), qPrintable(told.first()));
        const QMap<QString, QByteArray> after = contents();
        QVERIFY2(after == before, qPrintable(differences(after, before)));
        QVERIFY(list->getInstanceById("imported"));
        QVERIFY(QFileInfo(record).isFile());
    }

    // The user sets a record the start does not follow aside from the program: what it kept goes
    // to a folder of the instance they can see, and no later start names it again.
    void untrustedRecordIsSetAside()
    {
        const QString root = instancesPath() + "/imported";
        QVERIFY(writeTestInstance(root, "InstanceType=OneSix\nname=Imported\n"));
        TestUtil::writeFile(root + "/.replaced-fed987/journal.json", forgedRecord("fed987", "moving in", {"minecraft/options.txt"}));
        TestUtil::writeFile(root + "/.replaced-fed987/files/minecraft/options.txt", "kept");
        TestUtil::writeFile(instancesPath() + "/.tmp/.commits/abc123.json", "not json");
        QStringList records;
        list = std::make_unique<InstanceList>(global, instancesPath(), nullptr);
        InstanceStaging::clearStagingFolder(instancesPath());
        const QStringList told = InstanceStaging::recoverInterruptedCommits(instancesPath(), &records);
        QCOMPARE(told.size(), 2);
        QCOMPARE(records.size(), 2);
        for (const QString& record : std::as_const(records))
            QVERIFY2(!InstanceStaging::setAsideInterruptedCommit(instancesPath(), record).isEmpty(), qPrintable(record));
        QCOMPARE(startOver(), QStringList());
        QCOMPARE(TestUtil::readFile(root + "/update-set-aside-fed987/files/minecraft/options.txt"), QByteArray("kept"));
        QVERIFY(QFile::exists(root + "/update-set-aside-fed987/journal.json"));
        QVERIFY(!QFile::exists(instancesPath() + "/.tmp/.commits/abc123.json"));
    }

    // With the disk full after the settings were written, the commit says what the instance holds:
    // its old files, its settings naming the new version until the next start puts them back.
    void failedRecordSaysWhatStands()
    {
        auto* task = updateOfAnInstalledPack();
        const QString root = instancesPath() + "/existing";
        const QMap<QString, QByteArray> before = TestUtil::contentsBelow(root);
        QString record;
        QByteArray newSettings;
        InstanceStaging::setCommitProbeForTesting([&] {
            // Neither the last record nor the old settings can be written any more.
            const QStringList records =
                TestUtil::entriesBelow(instancesPath()).filter(QRegularExpression("(^\\.tmp/\\.commits/.*\\.json|journal\\.json)$"));
            if (records.size() != 1)
                return true;
            record = instancesPath() + "/" + records.first();
            newSettings = TestUtil::readFile(root + "/instance.cfg");
            QFile::rename(record, record + ".saved");
            QDir().mkpath(record);
            QFile::rename(root + "/instance.cfg", root + "/instance.cfg.saved");
            QDir().mkpath(root + "/instance.cfg");
            return true;
        });
        InstanceStaging staging(list.get(), task, global);
        run(staging);
        InstanceStaging::setCommitProbeForTesting({});
        QVERIFY(!staging.wasSuccessful());
        QVERIFY(!record.isEmpty());
        QVERIFY2(!staging.failReason().contains("left as it was"), qPrintable(staging.failReason()));
        QVERIFY2(staging.failReason().contains("settings could not be put back"), qPrintable(staging.failReason()));
        QVERIFY(newSettings.contains("2.0"));

        // Room again: the settings file as the failed write left it, the record as it stood.
        QVERIFY(QDir().rmdir(root + "/instance.cfg"));
        TestUtil::writeFile(root + "/instance.cfg", newSettings);
        QVERIFY(QDir().rmdir(record));
        QVERIFY(QFile::rename(record + ".saved", record));
        QCOMPARE(startOver(), QStringList());
        QMap<QString, QByteArray> after = TestUtil::contentsBelow(root);
        after.remove("instance.cfg.saved");
        QVERIFY2(after == before, qPrintable(differences(after, before)));
        QCOMPARE(list->getInstanceById("existing")->getManagedPackVersionName(), QStringLiteral("1.0"));
    }

    // An update whose saves question was answered No replaces no file of the user's worlds: the
    // pack's files there are left out and named; a world the user does not have is installed.
    void keptSavesAreNotReplaced_data()
    {
        QTest::addColumn<bool>("linkedSaves");
        QTest::newRow("saves folder") << false;
        QTest::newRow("saves linked to a folder in the game folder") << true;
    }

    void keptSavesAreNotReplaced()
    {
        QFETCH(bool, linkedSaves);
        const QString root = instancesPath() + "/existing";
        const QString game = root + "/minecraft";
        QVERIFY(writeTestInstance(root, "InstanceType=OneSix\nname=Pack 1.0\n"));
        const QString worlds = game + (linkedSaves ? "/worlds" : "/saves");
        TestUtil::writeFile(worlds + "/Mine/level.dat", "the user's played world");
        TestUtil::writeFile(worlds + "/Mine/region/r.0.0.mca", "the user's region");
        TestUtil::writeFile(worlds + "/notes.txt", "the user's notes");
        if (linkedSaves)
            QVERIFY(QFile::link(worlds, game + "/saves"));
        list->loadList();
        const QMap<QString, QByteArray> savesBefore = TestUtil::contentsBelow(worlds);
        auto* task = namedTask("Pack 2.0");
        task->setOverride(true, "existing");
        task->setSavesMayGo(false);
        task->stage = [](const QString& staging) {
            TestUtil::writeFile(staging + "/minecraft/saves/Mine/level.dat", "the pack's level");
            TestUtil::writeFile(staging + "/minecraft/saves/Mine/region/r.1.0.mca", "the pack's region");
            TestUtil::writeFile(staging + "/minecraft/saves/notes.txt", "the pack's notes");
            TestUtil::writeFile(staging + "/minecraft/saves/Lobby/level.dat", "the pack's lobby");
        };
        InstanceStaging staging(list.get(), task, global);
        run(staging);
        QVERIFY2(staging.wasSuccessful(), qPrintable(staging.failReason()));
        QMap<QString, QByteArray> expected = savesBefore;
        expected.insert("Lobby", QByteArray());
        expected.insert("Lobby/level.dat", "the pack's lobby");
        const QMap<QString, QByteArray> savesAfter = TestUtil::contentsBelow(worlds);
        QVERIFY2(savesAfter == expected, qPrintable(differences(savesAfter, expected)));
        const QString warned = staging.warnings().join('\n');
        for (const char* path : {"minecraft/saves/Mine/level.dat", "minecraft/saves/Mine/region/r.1.0.mca", "minecraft/saves/notes.txt"})
            QVERIFY2(warned.contains(path), qPrintable(warned));
        QVERIFY2(!warned.contains("Lobby"), qPrintable(warned));
    }

    // A path counts as in saves as named, too: a saves folder that leads elsewhere in the game folder.
    void savesAsNamedCount()
    {
        const QString game = dir->filePath("game");
        TestUtil::writeFile(game + "/worlds/Mine/level.dat", "world");
        QVERIFY(QFile::link(game + "/worlds", game + "/saves"));
        QVERIFY(InstanceCreationTask::liesInSavesOnDisk(game, game + "/saves/Mine/level.dat"));
        QVERIFY(InstanceCreationTask::liesInSavesOnDisk(game, game + "/saves"));
        QVERIFY(!InstanceCreationTask::liesInSavesOnDisk(game, game + "/worldsx/a"));
    }

    void failedAndAbortedLeaveNothing_data()
    {
        QTest::addColumn<int>("end");
        QTest::newRow("fail") << static_cast<int>(StagedTask::End::Fail);
        QTest::newRow("abort") << static_cast<int>(StagedTask::End::Abort);
    }

    void failedAndAbortedLeaveNothing()
    {
        auto* task = new StagedTask(static_cast<StagedTask::End>(QTest::currentDataTag() == QByteArray("fail") ? 1 : 2));
        task->setModifiedName("Nope");
        InstanceStaging staging(list.get(), task, global);
        run(staging);
        QVERIFY(!staging.wasSuccessful());
        if (QTest::currentDataTag() == QByteArray("fail"))
            QCOMPARE(staging.failReason(), QStringLiteral("it broke"));
        else
            QCOMPARE(staging.getState(), Task::State::AbortedByUser);
        QVERIFY(stagingLeftovers().isEmpty());
        QCOMPARE(QDir(instancesPath()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{".tmp"});
        list->loadList();
        QCOMPARE(list->count(), 0);
    }

    void emptyIdNeverCommitsIntoTheInstancesFolder_data()
    {
        QTest::addColumn<bool>("override");
        QTest::addColumn<QString>("id");
        QTest::newRow("override without id") << true << QString();
        QTest::newRow("override climbing") << true << QStringLiteral("../outside");
        QTest::newRow("override of the folder itself") << true << QStringLiteral(".");
    }

    void emptyIdNeverCommitsIntoTheInstancesFolder()
    {
        QFETCH(bool, override);
        QFETCH(QString, id);
        auto* task = namedTask(override ? QStringLiteral("x") : id);
        if (override)
            task->setOverride(true, id);
        InstanceStaging staging(list.get(), task, global);
        run(staging);
        QVERIFY(!staging.wasSuccessful());
        QVERIFY(!QFile::exists(instancesPath() + "/instance.cfg"));
        QVERIFY(!QFile::exists(instancesPath() + "/new.txt"));
        QVERIFY(!QFile::exists(dir->filePath("outside")));
        QVERIFY(!QFile::exists(dir->filePath("new.txt")));
    }

    void noStagingFolder()
    {
        QFile blocker(instancesPath() + "/.tmp");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        auto* task = namedTask("x");
        InstanceStaging staging(list.get(), task, global);
        QSignalSpy childStarted(task, &Task::started);
        run(staging);
        QCOMPARE(staging.failReason(), QStringLiteral("Could not create staging folder"));
        QCOMPARE(childStarted.count(), 0);
    }

    void abortFollowsTheChild()
    {
        auto* task = namedTask("x");
        InstanceStaging staging(list.get(), task, global);
        QVERIFY(!staging.canAbort());
        QVERIFY(!staging.abort());
    }

    void blockedCommitRetriesWithBackoff()
    {
        // A staging folder that vanished cannot be moved, however often the commit tries.
        auto* task = namedTask("Blocked");
        task->dropStagingFolder = true;
        InstanceStaging staging(list.get(), task, global);
        QElapsedTimer timer;
        timer.start();
        QSignalSpy select(list.get(), &InstanceList::instanceSelectRequest);
        run(staging);
        QCOMPARE(staging.failReason(), QStringLiteral("Failed to commit instance, even after multiple retries. It is being blocked by "
                                                      "something: %1 (No such file or directory).")
                                           .arg(staging.stagingPath()));
        // Coarse timers may fire a few percent early.
        QVERIFY(timer.elapsed() >= 7000);
        QVERIFY(timer.elapsed() < 12000);
        QCOMPARE(select.count(), 0);
        QVERIFY(!QFileInfo::exists(instancesPath() + "/Blocked"));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    const QString instances = qEnvironmentVariable("TARVEL_TEST_COMMIT_INSTANCES");
    if (!instances.isEmpty())
        return runCommitUntilKilled(instances, qEnvironmentVariable("TARVEL_TEST_COMMIT_STOP"));
    if (const QString started = qEnvironmentVariable("TARVEL_TEST_START_INSTANCES"); !started.isEmpty())
        return startOver(started);
    InstanceStagingTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_InstanceStaging.moc"
