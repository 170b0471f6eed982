#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "FileSystem.h"
#include "GameInstanceFolder.h"
#include "GameTestServices.h"
#include "LaunchTask.h"
#include "MinecraftInstance.h"
#include "RunTask.h"
#include "ScopedCurrentFolder.h"
#include "TestArchive.h"
#include "archive/ArchiveReader.h"
#include "content/ModFolderModel.h"
#include "profile/LaunchProfile.h"
#include "steps/ExtractNatives.h"
#include "steps/ModMinecraftJar.h"
#include "steps/ReconstructAssets.h"
#include "steps/ScanModFolders.h"

namespace {

// An old game with two native libraries (the first with its own extract exclusions), a game jar
// and, when asked, two jar mods kept in the instance.
QByteArray gamePatch(bool withJarMods)
{
    QByteArray patch = R"({
    "formatVersion": 1,
    "uid": "net.minecraft",
    "name": "Minecraft",
    "version": "1.5.2",
    "type": "release",
    "mainClass": "net.minecraft.client.Minecraft",
    "assets": "pre-test",
    "mainJar": {"name": "com.mojang:minecraft:1.5.2:client"},
    "libraries": [
        {"name": "org.test:natives-a:1", "natives": {"linux": "natives-linux"}, "extract": {"exclude": ["META-INF/", "skip/"]}},
        {"name": "org.test:natives-b:1", "natives": {"linux": "natives-linux"}}
    ])";
    if (withJarMods) {
        patch += R"(,
    "jarMods": [
        {"name": "org.test.jarmods:first:1", "ZVT-hint": "local", "ZVT-filename": "first.jar"},
        {"name": "org.test.jarmods:second:1", "ZVT-hint": "local", "ZVT-filename": "second.jar"}
    ])";
    }
    return patch + "\n}";
}

// A zip at path, its folder made first.
void writeJar(const QString& path, const QList<TestArchive::Entry>& entries)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    TestArchive::writeZip(path, entries);
}

// The regular files below a folder, relative to it.
QStringList filesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

QByteArray entryData(const QString& archive, const QString& entry)
{
    ZVTZip::ArchiveReader reader(archive);
    auto file = reader.goToFile(entry);
    return file ? file->readAll() : QByteArray("<missing>");
}

// One step run in a launch task of its own, with the lines it logged.
template <typename Step>
struct StepRun {
    LaunchTask::Ptr task;
    shared_qobject_ptr<Step> step;
    QStringList lines;
    QString reason;
    bool succeeded = false;
};

template <typename Step>
std::unique_ptr<StepRun<Step>> run(MinecraftInstance& instance)
{
    auto result = std::make_unique<StepRun<Step>>();
    result->task = LaunchTask::create(&instance);
    result->step = makeShared<Step>(result->task.get());
    result->task->appendStep(result->step);
    StepRun<Step>* raw = result.get();
    QObject::connect(result->step.get(), &LaunchStep::logLine, result->step.get(),
                     [raw](const QString& line, MessageLevel) { raw->lines << line; });
    result->succeeded = TestUtil::runTask(*result->step, &result->reason);
    return result;
}

}  // namespace

class GameFileStepsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<GameTestServices> m_services;
    std::unique_ptr<GameInstanceFolder> m_folder;
    std::optional<ScopedCurrentFolder> m_currentFolder;

    std::unique_ptr<MinecraftInstance> openInstance(bool withJarMods = false)
    {
        m_folder->writePatch(QStringLiteral("net.minecraft"), gamePatch(withJarMods));
        m_folder->writeComponents(R"([{"uid": "net.minecraft", "important": true}])");
        auto instance = m_folder->open(m_services->settings());
        // As a Java check leaves it: natives are chosen for this runtime.
        instance->settings()->set(QStringLiteral("JavaArchitecture"), QStringLiteral("64"));
        instance->settings()->set(QStringLiteral("JavaRealArchitecture"), QStringLiteral("amd64"));
        instance->updateRuntimeContext();
        if (!GameInstanceFolder::load(*instance) || !instance->packProfile()->getProfile())
            return nullptr;
        return instance;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_services = std::make_unique<GameTestServices>(m_dir->path());
        m_services->set(QStringLiteral("MetaURLOverride"), QStringLiteral("http://127.0.0.1:9/"));
        m_folder = std::make_unique<GameInstanceFolder>(QDir(m_dir->path()).filePath(QStringLiteral("instances/inst")));
        // The shared libraries and assets folders are relative to the data folder.
        m_currentFolder.emplace(m_dir->path());
        QVERIFY(m_currentFolder->entered());
    }
    void cleanup()
    {
        m_currentFolder.reset();
        m_folder.reset();
        m_services.reset();
        m_dir.reset();
    }

    void nativesLandFlatAndGoAway()
    {
        auto instance = openInstance();
        QVERIFY(instance);
        const QStringList jars = instance->getNativeJars();
        QCOMPARE(jars.size(), 2);
        writeJar(jars.at(0),
                 {TestArchive::file("liba.so", "a"), TestArchive::folder("linux/"), TestArchive::file("linux/x64/libdeep.so", "deep"),
                  TestArchive::file("META-INF/MANIFEST.MF", "m"), TestArchive::file("skip/me.so", "no")});
        // The other library has no exclusions of its own: only the signature folder is left out.
        writeJar(jars.at(1),
                 {TestArchive::file("libb.so", "b"), TestArchive::file("META-INF/B.SF", "sig"), TestArchive::file("skip/kept.so", "kept")});

        auto result = run<ExtractNatives>(*instance);
        QVERIFY2(result->succeeded, qPrintable(result->reason));
        const QString current = result->task->nativesFolder();
        QVERIFY(QRegularExpression(QStringLiteral("/natives-\\d+$")).match(current).hasMatch());
        QCOMPARE(QFileInfo(current).absolutePath(), QFileInfo(instance->instanceRoot()).absoluteFilePath());
        // What an earlier run left in the folder is not loaded by the next one.
        FS::write(QDir(current).filePath(QStringLiteral("stale.so")), "old");
        QVERIFY(TestUtil::runTask(*result->step));

        QCOMPARE(filesBelow(current), (QStringList{"kept.so", "liba.so", "libb.so", "libdeep.so"}));
        QCOMPARE(FS::read(QDir(current).filePath(QStringLiteral("libdeep.so"))), QByteArray("deep"));
        QCOMPARE(FS::read(QDir(current).filePath(QStringLiteral("kept.so"))), QByteArray("kept"));

        result->task->steps().first()->finalize();
        QVERIFY(!QFileInfo::exists(current));
    }

    void nativesFolderGoesWhenTheLaunchEnds()
    {
        auto instance = openInstance();
        QVERIFY(instance);
        for (const QString& jar : instance->getNativeJars())
            writeJar(jar, {TestArchive::file(QFileInfo(jar).baseName() + ".so", "x")});
        const LaunchTask::Ptr task = LaunchTask::create(instance.get());
        task->appendStep(makeShared<ExtractNatives>(task.get()));
        const QString folder = task->nativesFolder();
        bool extracted = false;
        connect(task->steps().first().get(), &Task::succeeded, this,
                [&] { extracted = QFileInfo::exists(QDir(folder).filePath("natives-a-1-natives-linux.so")); });

        QVERIFY(TestUtil::runTask(*task));
        QVERIFY(extracted);
        QVERIFY(!QFileInfo::exists(folder));
    }

    void nativesRefuseBadJars_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reasonPart");
        QTest::newRow("missing jar") << 0 << "is missing";
        QTest::newRow("not an archive") << 1 << "may be corrupt";
        // Cut off in the middle of an entry's data: whichever way the reader notices, the jar is named.
        QTest::newRow("truncated jar") << 4 << "";
        QTest::newRow("entry climbing out") << 2 << "outside the natives folder";
        QTest::newRow("absolute entry") << 3 << "outside the natives folder";
    }
    void nativesRefuseBadJars()
    {
        QFETCH(int, kind);
        QFETCH(QString, reasonPart);
        auto instance = openInstance();
        QVERIFY(instance);
        const QStringList jars = instance->getNativeJars();
        QCOMPARE(jars.size(), 2);
        writeJar(jars.at(0), {TestArchive::file("liba.so", "a")});
        switch (kind) {
            case 1:
                FS::write(jars.at(1), "this is no zip file, only text that ends up where a jar should be");
                break;
            case 4: {
                QByteArray noise(64 * 1024, Qt::Uninitialized);
                QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
                const QByteArray whole = TestArchive::bytes(QStringLiteral("zip"), {TestArchive::file("libb.so", noise)});
                FS::write(jars.at(1), whole.left(whole.size() / 2));
                break;
            }
            case 2:
                writeJar(jars.at(1), {TestArchive::file("../../escaped.so", "x")});
                break;
            case 3:
                writeJar(jars.at(1), {TestArchive::file(m_dir->filePath("escaped.so"), "x")});
                break;
            default:
                break;
        }

        auto result = run<ExtractNatives>(*instance);
        QVERIFY(!result->succeeded);
        QVERIFY2(result->reason.contains(reasonPart), qPrintable(result->reason));
        QVERIFY(result->reason.contains(QFileInfo(jars.at(1)).fileName()));
        QCOMPARE(result->lines, QStringList{result->reason});
        QVERIFY(!QFileInfo::exists(m_dir->filePath("escaped.so")));
        QVERIFY(!QFileInfo::exists(QDir(instance->instanceRoot()).filePath("escaped.so")));
        // The launch still cleans up after a failed extraction.
        result->task->steps().first()->finalize();
        QVERIFY(!QFileInfo::exists(result->task->nativesFolder()));
    }

    void reconstructAssetsNeverFailsTheLaunch_data()
    {
        QTest::addColumn<bool>("indexPresent");
        QTest::newRow("index missing") << false;
        QTest::newRow("virtual index") << true;
    }
    void reconstructAssetsNeverFailsTheLaunch()
    {
        QFETCH(bool, indexPresent);
        auto instance = openInstance();
        QVERIFY(instance);
        const QString hash = TestUtil::sha1Hex("click");
        if (indexPresent) {
            FS::write(QStringLiteral("assets/indexes/pre-test.json"),
                      QStringLiteral(R"({"virtual": true, "objects": {"sound/click.ogg": {"hash": "%1", "size": 5}}})").arg(hash).toUtf8());
            FS::write(QStringLiteral("assets/objects/%1/%2").arg(hash.left(2), hash), "click");
        }

        auto result = run<ReconstructAssets>(*instance);
        QVERIFY(result->succeeded);
        if (indexPresent) {
            QVERIFY(result->lines.isEmpty());
            QCOMPARE(FS::read(QStringLiteral("assets/virtual/pre-test/sound/click.ogg")), QByteArray("click"));
        } else {
            QCOMPARE(result->lines, QStringList{"Failed to reconstruct Minecraft assets."});
        }
    }

    void jarModsOverrideTheGameJar()
    {
        auto instance = openInstance(true);
        QVERIFY(instance);
        QStringList gameJars, natives, natives32, natives64;
        instance->packProfile()->getProfile()->getMainJar()->getApplicableFiles(instance->runtimeContext(), gameJars, natives, natives32,
                                                                                natives64, instance->getLocalLibraryPath());
        QCOMPARE(gameJars.size(), 1);
        writeJar(gameJars.first(), {TestArchive::file("META-INF/MANIFEST.MF", "signed"), TestArchive::file("META-INF/MOJANGCS.SF", "sig"),
                                    TestArchive::file("a.class", "game a"), TestArchive::file("b.class", "game b")});
        const QDir jarMods(instance->jarModsDir());
        writeJar(jarMods.filePath("first.jar"), {TestArchive::file("a.class", "first a"), TestArchive::file("c.class", "first c")});
        writeJar(jarMods.filePath("second.jar"), {TestArchive::file("a.class", "second a")});

        auto result = run<ModMinecraftJar>(*instance);
        QVERIFY2(result->succeeded, qPrintable(result->reason));
        const QString jar = QDir(instance->binRoot()).absoluteFilePath(QStringLiteral("minecraft.jar"));
        ZVTZip::ArchiveReader reader(jar);
        QVERIFY(reader.collectFiles());
        QStringList names = reader.collectedNames();
        names.sort();
        QCOMPARE(names, (QStringList{"a.class", "b.class", "c.class"}));
        QCOMPARE(entryData(jar, "a.class"), QByteArray("second a"));
        QCOMPARE(entryData(jar, "b.class"), QByteArray("game b"));
        QCOMPARE(entryData(jar, "c.class"), QByteArray("first c"));
        // The game runs the built jar in place of its own.
        QVERIFY(instance->getClassPath().contains(jar));
        QVERIFY(!instance->getClassPath().contains(gameJars.first()));
        QVERIFY(!QFileInfo::exists(jar + QStringLiteral(".part")));

        result->step->finalize();
        QVERIFY(!QFileInfo::exists(jar));
    }

    void jarModMissingFails()
    {
        auto instance = openInstance(true);
        QVERIFY(instance);
        QStringList gameJars, natives, natives32, natives64;
        instance->packProfile()->getProfile()->getMainJar()->getApplicableFiles(instance->runtimeContext(), gameJars, natives, natives32,
                                                                                natives64, instance->getLocalLibraryPath());
        writeJar(gameJars.first(), {TestArchive::file("a.class", "game a")});
        writeJar(QDir(instance->jarModsDir()).filePath("first.jar"), {TestArchive::file("a.class", "first a")});

        auto result = run<ModMinecraftJar>(*instance);
        QVERIFY(!result->succeeded);
        QVERIFY2(result->reason.contains(QStringLiteral("second.jar")), qPrintable(result->reason));
        QVERIFY(!QFileInfo::exists(QDir(instance->binRoot()).filePath(QStringLiteral("minecraft.jar"))));
    }

    void withoutJarModsAStaleJarGoes()
    {
        auto instance = openInstance(false);
        QVERIFY(instance);
        const QString jar = QDir(instance->binRoot()).filePath(QStringLiteral("minecraft.jar"));
        FS::write(jar, "left by an earlier launch");

        auto result = run<ModMinecraftJar>(*instance);
        QVERIFY2(result->succeeded, qPrintable(result->reason));
        QVERIFY(!QFileInfo::exists(jar));
    }

    void scanWaitsForAllThreeModels()
    {
        auto instance = openInstance();
        QVERIFY(instance);
        const QDir game(instance->gameRoot());
        writeJar(game.filePath("mods/loader.jar"), {TestArchive::file("a.class", "a")});
        writeJar(game.filePath("coremods/core.jar"), {TestArchive::file("b.class", "b")});
        writeJar(game.filePath("nilmods/nil.jar"), {TestArchive::file("c.class", "c")});
        // One model is already scanning when the step starts; the step waits for the scan after it.
        instance->loaderModList()->update();

        auto result = run<ScanModFolders>(*instance);
        QVERIFY2(result->succeeded, qPrintable(result->reason));
        QCOMPARE(instance->loaderModList()->size(), 1);
        QCOMPARE(instance->coreModList()->size(), 1);
        QCOMPARE(instance->nilModList()->size(), 1);
    }
};

QTEST_GUILESS_MAIN(GameFileStepsTest)

#include "tst_GameFileSteps.moc"
