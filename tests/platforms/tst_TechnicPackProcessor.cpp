/*
 * Checks how a Technic pack laid out in a staging folder becomes an instance: which components are
 * saved, which settings are written and which failure is reported. A PackLayout describes the
 * pack, writePack puts it on disk under minecraft/bin, the pack is processed, and savedComponents
 * reads the result back as short strings to compare. Three of the tests call PackInstallers, which
 * hands back an optional failure reason; one drives the processor directly through its signals,
 * and one imports a whole archive. Each test works in its own temporary folder and shares only the
 * services object, which is rebuilt around every run.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "FileSystem.h"
#include "InstanceImportTask.h"
#include "InstanceList.h"
#include "InstanceStaging.h"
#include "PackInstallers.h"
#include "TestArchive.h"
#include "TestServices.h"
#include "TestUtil.h"
#include "settings/INIFile.h"
#include "technic/TechnicPackProcessor.h"

using TestArchive::file;

namespace {

// A small launcher version file with the given parent and libraries.
QByteArray versionFile(const QString& inheritsFrom, const QStringList& libraries, const QStringList& gameArguments = {})
{
    QJsonObject root;
    // Null and empty differ here: a null QString() leaves the key out altogether, while "" would
    // write an empty inheritsFrom.
    if (!inheritsFrom.isNull())
        root.insert("inheritsFrom", inheritsFrom);
    QJsonArray list;
    for (const QString& name : libraries)
        list.append(QJsonObject{{"name", name}});
    // Written even when the list is empty, so a version file without libraries still has a
    // "libraries" array.
    root.insert("libraries", list);
    if (!gameArguments.isEmpty())
        root.insert("arguments", QJsonObject{{"game", QJsonArray::fromStringList(gameArguments)}});
    return QJsonDocument(root).toJson();
}

// The build number is appended to fixed numbers, so "1614" stands for Forge 10.13.4.1614. An empty
// build keeps the forge.build.number key but gives it no value, which is a different case from a
// missing key.
QByteArray forgeProperties(const QByteArray& build)
{
    return "forge.major.number=10\nforge.minor.number=13\nforge.revision.number=4\nforge.build.number=" + build + "\n";
}

}  // namespace

// What a pack in the staging folder holds: a jar of entries, a loose version file, or neither.
struct PackLayout {
    QList<TestArchive::Entry> jar;
    // Kept apart from the entry list because writePack looks at this flag, not at whether there
    // are entries.
    bool hasJar = false;
    // Takes precedence over hasJar: the file is then plain text under the jar's name, and the
    // entries are ignored.
    bool jarIsGarbage = false;
    // A null array means that no loose file is written. It can be set together with a jar, and
    // then both end up in the folder.
    QByteArray looseVersion;
};
// Lets QtTest carry the struct as a column of test data, for addColumn and QFETCH.
Q_DECLARE_METATYPE(PackLayout)

class TechnicPackProcessorTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServices> services;

    // Sets hasJar along with the entries, since entries alone would not make writePack create a
    // jar.
    static PackLayout jar(const QList<TestArchive::Entry>& entries)
    {
        PackLayout layout;
        layout.jar = entries;
        layout.hasJar = true;
        return layout;
    }
    static PackLayout loose(const QByteArray& version)
    {
        PackLayout layout;
        layout.looseVersion = version;
        return layout;
    }

    // Creates the bin folder even for an empty layout and returns the staging path unchanged, so
    // the call can be nested where a staging path is expected.
    static QString writePack(const QString& staging, const PackLayout& layout)
    {
        const QString bin = staging + "/minecraft/bin";
        QDir().mkpath(bin);
        if (layout.jarIsGarbage)
            TestUtil::writeFile(bin + "/modpack.jar", "not an archive at all");
        else if (layout.hasJar)
            TestArchive::writeZip(bin + "/modpack.jar", layout.jar);
        if (!layout.looseVersion.isNull())
            TestUtil::writeFile(bin + "/version.json", layout.looseVersion);
        return staging;
    }

    // uid=version for each component of the saved list, jar mods as "jarmod".
    static QStringList savedComponents(const QString& staging)
    {
        QFile file(staging + "/zvt-pack.json");
        // The marker text makes a comparison fail visibly when nothing was saved, where an empty
        // list could pass for a saved list without components.
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("<no component list>")};
        QStringList result;
        const QJsonArray components = QJsonDocument::fromJson(file.readAll()).object().value("components").toArray();
        for (const QJsonValue& value : components) {
            const QString uid = value.toObject().value("uid").toString();
            // Only the prefix of a jar mod's uid is checked, so its remaining part and its version
            // play no role in the comparison. The order of the saved list is kept, which means the
            // expected lists fix the component order too.
            result.append(uid.startsWith("custom.jarmod.") ? QStringLiteral("jarmod")
                                                           : uid + "=" + value.toObject().value("version").toString());
        }
        return result;
    }

private Q_SLOTS:
    // QtTest calls init and cleanup around each test function and each data row, so no row sees
    // settings changed by an earlier one.
    void init() { services = std::make_unique<TestServices>(); }
    void cleanup() { services.reset(); }

    void processesPacks_data()
    {
        QTest::addColumn<PackLayout>("layout");
        // The game version handed in by the caller; an empty text means that the caller does not
        // know it.
        QTest::addColumn<QString>("minecraftVersion");
        // The start of the expected failure reason. An empty text means that the row must succeed,
        // and only then are the components compared.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QStringList>("components");

        const QByteArray forge12 = TestUtil::readData("technic/forge-1.12.2.json");
        const QByteArray forge20 = TestUtil::readData("technic/forge-1.20.2.json");

        QTest::newRow("real Forge 1.12.2 in the jar") << jar({file("version.json", forge12)}) << ""
                                                      << "" << QStringList{"net.minecraft=1.12.2", "net.minecraftforge=14.23.5.2860"};
        QTest::newRow("real Forge 1.20.2 (fmlloader) in the jar") << jar({file("version.json", forge20)}) << ""
                                                                  << "" << QStringList{"net.minecraft=1.20.2", "net.minecraftforge=48.1.0"};
        QTest::newRow("Forge 1.7.10 names") << jar({file("version.json",
                                                         versionFile("1.7.10", {"net.minecraftforge:forge:1.7.10-10.13.4.999-1.7.10"}))})
                                            << ""
                                            << "" << QStringList{"net.minecraft=1.7.10", "net.minecraftforge=10.13.4.999"};
        // Here the game version is only a prefix, so 1.20.1-47.2.0 gives 47.2.0.
        QTest::newRow("Forge 1.20.1 library") << loose(versionFile("1.20.1", {"net.minecraftforge:forge:1.20.1-47.2.0"})) << ""
                                              << "" << QStringList{"net.minecraft=1.20.1", "net.minecraftforge=47.2.0"};
        QTest::newRow("loose Fabric, later libraries still read")
            << loose(versionFile("1.20.4", {"net.fabricmc:fabric-loader:0.15.7", "org.quiltmc:quilt-loader:0.23.1"})) << ""
            << "" << QStringList{"net.minecraft=1.20.4", "net.fabricmc.fabric-loader=0.15.7", "org.quiltmc.quilt-loader=0.23.1"};
        // The unrelated first library must be passed over without adding a component or ending the
        // search.
        QTest::newRow("Quilt") << loose(versionFile("1.20.1", {"com.example:other:1", "org.quiltmc:quilt-loader:0.21.0"})) << ""
                               << "" << QStringList{"net.minecraft=1.20.1", "org.quiltmc.quilt-loader=0.21.0"};
        // The expected version is the argument that follows --fml.neoForgeVersion, 20.4.80, and
        // not the 2.0.9 of the loader library.
        QTest::newRow("NeoForge with the flag") << loose(versionFile("1.20.4", {"net.neoforged.fancymodloader:loader:2.0.9"},
                                                                     {"--launchTarget", "x", "--fml.neoForgeVersion", "20.4.80"}))
                                                << ""
                                                << "" << QStringList{"net.minecraft=1.20.4", "net.neoforged=20.4.80"};
        // Without the flag there is no NeoForge component, and the Fabric library listed after it
        // is not picked up either. The pack still succeeds with the game alone.
        QTest::newRow("NeoForge without the flag")
            << loose(versionFile("1.20.4", {"net.neoforged.fancymodloader:loader:2.0.9", "net.fabricmc:fabric-loader:0.15.7"},
                                 {"--launchTarget", "x"}))
            << ""
            << "" << QStringList{"net.minecraft=1.20.4"};
        QTest::newRow("inheritsFrom beats fmlversion.properties")
            << jar({file("version.json", versionFile("1.12.2", {})), file("fmlversion.properties", "fmlbuild.mcversion=1.7.10\n")}) << ""
            << "" << QStringList{"net.minecraft=1.12.2"};
        // The null QString() drops inheritsFrom from the version file, so the game version has to
        // come from the properties file, here 1.7.10.
        QTest::newRow("fmlversion.properties without inheritsFrom")
            << jar({file("version.json", versionFile(QString(), {})), file("fmlversion.properties", "fmlbuild.mcversion=1.7.10\n")}) << ""
            << "" << QStringList{"net.minecraft=1.7.10"};
        // The two version files differ in game version and in loader, so a result mixed from both
        // would show up in the list.
        PackLayout both = jar({file("version.json", versionFile("1.12.2", {}))});
        both.looseVersion = versionFile("1.20.1", {"net.fabricmc:fabric-loader:0.15.7"});
        QTest::newRow("the jar wins over the loose file") << both << ""
                                                          << "" << QStringList{"net.minecraft=1.12.2"};
        // With no version.json in the jar, the game version comes from the caller and the jar
        // itself becomes a jar mod. Its place between the game and Forge is part of the
        // expectation, and the four property numbers are joined to 10.13.4.1614.
        QTest::newRow("old jar with forge properties")
            << jar({file("forgeversion.properties", forgeProperties("1614")), file("a.class", "x")}) << "1.7.10"
            << "" << QStringList{"net.minecraft=1.7.10", "jarmod", "net.minecraftforge=10.13.4.1614"};
        QTest::newRow("old jar without properties") << jar({file("a.class", "x")}) << "1.6.4"
                                                    << "" << QStringList{"net.minecraft=1.6.4", "jarmod"};
        QTest::newRow("plain game") << PackLayout{} << "1.5.2"
                                    << "" << QStringList{"net.minecraft=1.5.2"};

        // Failures.
        PackLayout garbage;
        garbage.jarIsGarbage = true;
        // A game version is given so that the failure can only come from opening the jar.
        QTest::newRow("jar not an archive") << garbage << "1.7.10"
                                            << "Unable to open \"bin/modpack.jar\" file!" << QStringList{};
        // The same jar succeeds in an earlier row where the caller supplies 1.6.4; only the
        // missing version makes it fail here.
        QTest::newRow("old jar, version unknown")
            << jar({file("a.class", "x")}) << ""
            << "Could not find \"version.json\" inside \"bin/modpack.jar\", but Minecraft version is unknown" << QStringList{};
        QTest::newRow("forge properties incomplete")
            << jar({file("forgeversion.properties", "forge.major.number=10\nforge.minor.number=13\n")}) << "1.7.10"
            << "Invalid \"forgeversion.properties\"!" << QStringList{};
        // All four keys are present this time, but the last has an empty value, which must be
        // refused just like a missing key.
        QTest::newRow("forge build empty") << jar({file("forgeversion.properties", forgeProperties(""))}) << "1.7.10"
                                           << "Invalid \"forgeversion.properties\"!" << QStringList{};
        // The caller's 1.12.2 does not stand in for the missing inheritsFrom: once there is a
        // version file, the version has to come from the pack.
        QTest::newRow("no inheritsFrom, no properties")
            << loose(versionFile(QString(), {})) << "1.12.2"
            << "Could not understand \"version.json\":\ninheritsFrom is missing" << QStringList{};
        // The expected text stops before the JSON parser's own message, which is why reasons are
        // compared by their beginning.
        QTest::newRow("version file not JSON") << loose("{ not json") << ""
                                               << "Could not understand \"version.json\":\nDocument: Error parsing JSON: " << QStringList{};
        // Valid JSON whose top level is an array, so parsing succeeds and the check for an object
        // has to catch it.
        QTest::newRow("version file an array") << jar({file("version.json", "[1, 2]")}) << ""
                                               << "Could not understand \"version.json\":\nversion.json is not an object" << QStringList{};
    }
    void processesPacks()
    {
        QFETCH(PackLayout, layout);
        QFETCH(QString, minecraftVersion);
        QFETCH(QString, failure);
        QFETCH(QStringList, components);

        QTemporaryDir dir;
        const QString staging = writePack(dir.path(), layout);
        PackInstallers installers(nullptr);
        const std::optional<QString> reason =
            installers.processTechnicPack(services->settings(), "Pack", "technic_pack", staging, minecraftVersion);
        if (!failure.isEmpty()) {
            // Must come before the next check, which dereferences the optional.
            QVERIFY(reason);
            QVERIFY2(reason->startsWith(failure), qPrintable(*reason));
            return;
        }
        QVERIFY2(!reason, qPrintable(reason.value_or(QString())));
        QCOMPARE(savedComponents(staging), components);
        INIFile config;
        QVERIFY(config.loadFile(staging + "/instance.cfg"));
        QCOMPARE(config.value("name").toString(), QStringLiteral("Pack"));
        QCOMPARE(config.value("iconKey").toString(), QStringLiteral("technic_pack"));
    }

    // A loose version file that cannot be read names the file's own error.
    void unreadableLooseFile()
    {
        QTemporaryDir dir;
        const QString staging = writePack(dir.path(), loose(versionFile("1.12.2", {})));
        // A folder where the file is expected cannot be read by any user.
        const QString version = staging + "/minecraft/bin/version.json";
        // Replaces the file that writePack just created with a folder of the same name; the path
        // exists, but opening it as a file fails.
        QVERIFY(QFile::remove(version) && QDir().mkpath(version));
        PackInstallers installers(nullptr);
        const std::optional<QString> reason = installers.processTechnicPack(services->settings(), "Pack", "default", staging, "");
        QVERIFY(reason);
        QVERIFY2(reason->startsWith("Unable to open \"version.json\": ") && reason->size() > 30, qPrintable(*reason));
    }

    // Settings that cannot be written fail the pack, which would otherwise be no instance at all.
    void unwritableSettingsFail()
    {
        QTemporaryDir dir;
        const QString staging = writePack(dir.path(), PackLayout{});
        // A folder occupies the path of the settings file, so writing it fails. The layout is a
        // plain game with a known version, leaving nothing else in the pack to go wrong.
        QVERIFY(QDir().mkpath(staging + "/instance.cfg"));
        PackInstallers installers(nullptr);
        const std::optional<QString> reason = installers.processTechnicPack(services->settings(), "Pack", "default", staging, "1.20.1");
        QVERIFY(reason);
        QCOMPARE(*reason, QStringLiteral("Could not save the settings of the new instance."));
    }

    // An imported Technic archive goes through the installed installers to the processor, without
    // a game version: the pack's own version file names it.
    void importedArchiveBecomesAnInstance()
    {
        QTemporaryDir dir;
        // The jar is itself an archive, built in memory and nested in the outer one. The outer
        // archive has bin and config at its root, and both are expected under the instance's
        // minecraft folder after the import.
        const QString zip = TestArchive::writeZip(
            dir.filePath("pack.zip"),
            {file("bin/modpack.jar", TestArchive::bytes("zip", {file("version.json", TestUtil::readData("technic/forge-1.20.2.json"))})),
             file("config/x.cfg", "c")});
        PackInstallers installers(nullptr);
        ModpackInstallers::install(&installers);
        InstanceList list(services->settings(), dir.filePath("instances"), nullptr);
        auto* task = new InstanceImportTask(QUrl::fromLocalFile(zip));
        // This name is also the folder name looked up under "instances" at the end of the test.
        task->setModifiedName("Tekkit");
        task->setIcon("default");
        InstanceStaging staging(&list, task, services->settings());
        // Connected before start, so a finish during start is recorded as well.
        QSignalSpy finished(&staging, &Task::finished);
        staging.start();
        // The state is asked first because wait only notices signals emitted while it is waiting;
        // a task that finished within start would otherwise run into the ten second timeout.
        QVERIFY(staging.isFinished() || finished.wait(10000));
        ModpackInstallers::install(nullptr);
        QVERIFY2(staging.wasSuccessful(), qPrintable(staging.failReason()));
        const QString instance = dir.filePath("instances/Tekkit");
        QCOMPARE(savedComponents(instance), (QStringList{"net.minecraft=1.20.2", "net.minecraftforge=48.1.0"}));
        QVERIFY(QFileInfo::exists(instance + "/minecraft/config/x.cfg"));
    }

    void iconKeyDefaultIsLeftUnset_data()
    {
        QTest::addColumn<QString>("iconKey");
        QTest::addColumn<bool>("stored");
        // The two rows differ only in case: exactly "default" is left out of the settings, while
        // "Default" is stored like any other key.
        QTest::newRow("default") << "default" << false;
        QTest::newRow("Default") << "Default" << true;
    }
    void iconKeyDefaultIsLeftUnset()
    {
        QFETCH(QString, iconKey);
        QFETCH(bool, stored);
        QTemporaryDir dir;
        Technic::TechnicPackProcessor processor;
        QSignalSpy succeeded(&processor, &Technic::TechnicPackProcessor::succeeded);
        QSignalSpy failed(&processor, &Technic::TechnicPackProcessor::failed);
        processor.run(services->settings(), "Pack", iconKey, writePack(dir.path(), PackLayout{}), "1.20.1");
        // Checked straight after run without an event loop, so run has to emit its one result
        // signal before it returns.
        QCOMPARE(succeeded.size(), 1);
        QCOMPARE(failed.size(), 0);
        INIFile config;
        QVERIFY(config.loadFile(dir.path() + "/instance.cfg"));
        QCOMPARE(config.contains("iconKey"), stored);
        if (stored)
            QCOMPARE(config.value("iconKey").toString(), iconKey);
    }
};

// Runs the tests with a core application and no GUI. The moc include after it is needed because
// the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TechnicPackProcessorTest)
#include "tst_TechnicPackProcessor.moc"
