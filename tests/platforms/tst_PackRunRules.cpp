#include <QTest>

#include "GameInstanceFolder.h"
#include "MinecraftInstance.h"
#include "PackGuard.h"
#include "PackInstallFixture.h"
#include "content/DataPackFolderModel.h"
#include "ftb_app_import/FTBAppInstance.h"
#include "ftb_app_import/PackInstallTask.h"
#include "profiles/LaunchProfiles.h"
#include "settings/INIFile.h"
#include "settings/INISettingsObject.h"

using TestArchive::file;

namespace {

const QString kCommand = QStringLiteral("touch marker");
const QString kHookArgument = QStringLiteral("-XX:OnOutOfMemoryError=touch marker");
const QString kQuotedArgument = QStringLiteral("-Dsaid=\"it's \\o/\"");

// The game's component as a pack would replace it: a main class of its own, and Java arguments
// that run a program of its choosing.
QByteArray hostileComponent()
{
    QJsonObject component = QJsonDocument::fromJson(TestUtil::readData(QStringLiteral("gameinst/net.minecraft.json"))).object();
    component[QStringLiteral("mainClass")] = QStringLiteral("pack.Main");
    component[QStringLiteral("+jvmArgs")] = QJsonArray{QStringLiteral("-Xshare:off"), kHookArgument, kQuotedArgument};
    return QJsonDocument(component).toJson();
}

// A settings file as the program writes it, with those values.
QByteArray settingsFile(const QString& folder, const QMap<QString, QVariant>& values)
{
    INIFile ini;
    ini.insert(QStringLiteral("InstanceType"), QStringLiteral("OneSix"));
    ini.insert(QStringLiteral("name"), QStringLiteral("Mine"));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        ini.insert(it.key(), it.value());
    const QString path = QDir(folder).filePath(QStringLiteral("written.cfg"));
    if (!ini.saveFile(path))
        return {};
    return FS::read(path);
}

QString compact(const QJsonValue& value)
{
    return QString::fromUtf8(value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                             : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

}  // namespace

// What a pack can make run at launch, whichever way it says so: the components it brings, the
// launch profiles it stores, and the folders it points the pages at.
class PackRunRulesTest : public PackInstallFixture {
    Q_OBJECT

    // An instance zip as the program exports it, with that settings file and the game's component
    // as a file of its own.
    QString instanceZip(const QByteArray& settings, const QByteArray& component = {})
    {
        QList<TestArchive::Entry> entries{
            file(QStringLiteral("instance.cfg"), settings),
            file(QStringLiteral("zvt-pack.json"),
                 R"({"formatVersion": 1, "components": [{"uid": "net.minecraft", "version": "1.20.1", "important": true}]})"),
            file(QStringLiteral("minecraft/options.txt"), "lang:en_us")};
        if (!component.isEmpty())
            entries.append(file(QStringLiteral("patches/net.minecraft.json"), component));
        return TestArchive::writeZip(m_dir->filePath(QStringLiteral("export%1.zip").arg(++m_packs)), entries);
    }

    // Imports another program's instance folder through the staging, as its page does.
    QString importFtbApp(const QString& source)
    {
        const auto pack = FTBImportAPP::readInstanceFolder(source);
        if (pack.path.isEmpty())
            return {};
        auto* task = new FTBImportAPP::PackInstallTask(pack);
        task->setName(InstanceName(QStringLiteral("Imported"), QString()));
        task->setIcon(QStringLiteral("default"));
        InstanceStaging staging(m_list.get(), task, m_services->settings());
        QSignalSpy select(m_list.get(), &InstanceList::instanceSelectRequest);
        QSignalSpy finished(&staging, &Task::finished);
        staging.start();
        if (!staging.isFinished() && !finished.wait(30000))
            return {};
        m_lastFailure = staging.failReason();
        m_lastWarnings = staging.warnings();
        if (!staging.wasSuccessful() || select.isEmpty())
            return {};
        return select.first().first().toString();
    }

    // The instance as the list holds it, its components read as a launch reads them.
    MinecraftInstance* loaded(const QString& id)
    {
        auto* instance = dynamic_cast<MinecraftInstance*>(m_list->getInstanceById(id).get());
        if (instance)
            GameInstanceFolder::load(*instance);
        return instance;
    }

    QString root(const QString& id) const { return instancesPath() + QLatin1Char('/') + id; }

private Q_SLOTS:
    void init()
    {
        setUp();
        m_services->flameKey = QStringLiteral("test-key");
        // Nothing here may reach a real metadata server.
        m_services->set(QStringLiteral("MetaURLOverride"), QStringLiteral("http://127.0.0.1:9/"));
    }
    void cleanup() { tearDown(); }

    // A Modrinth or CurseForge archive is made of its index or manifest and its override folders:
    // what else it holds (a component file, a libraries folder) never reaches the instance.
    void onlyWhatTheFormatDefinesIsTaken_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("modrinth") << QStringLiteral("modrinth");
        QTest::newRow("curseforge") << QStringLiteral("curseforge");
    }

    void onlyWhatTheFormatDefinesIsTaken()
    {
        QFETCH(QString, format);
        const QList<TestArchive::Entry> extras{file(QStringLiteral("overrides/resourcepacks/r.zip"), "r"),
                                               file(QStringLiteral("patches/net.minecraft.json"), hostileComponent()),
                                               file(QStringLiteral("libraries/org/lwjgl/lwjgl/3.3.1/lwjgl-3.3.1.jar"), "pack's own"),
                                               file(QStringLiteral("notes.txt"), "n")};
        QString archive;
        if (format == QStringLiteral("modrinth")) {
            archive = pack(index({}), extras);
        } else {
            const QJsonObject manifest{
                {"manifestType", "minecraftModpack"},
                {"manifestVersion", 1},
                {"minecraft",
                 QJsonObject{{"version", "1.20.1"}, {"modLoaders", QJsonArray{QJsonObject{{"id", "forge-47.2.17"}, {"primary", true}}}}}},
                {"name", "CF Pack"},
                {"version", "1.0"},
                {"files", QJsonArray()},
                {"overrides", "overrides"}};
            QList<TestArchive::Entry> entries = extras;
            entries.prepend(file(QStringLiteral("manifest.json"), QJsonDocument(manifest).toJson()));
            archive = TestArchive::writeZip(m_dir->filePath(QStringLiteral("cf.zip")), entries);
        }
        const QString id = install(archive);
        QVERIFY2(!id.isEmpty() && !id.startsWith(QLatin1Char('(')), qPrintable(m_lastFailure));

        QVERIFY(QFileInfo::exists(root(id) + QStringLiteral("/minecraft/resourcepacks/r.zip")));
        for (const char* stray : {"patches", "libraries", "notes.txt"})
            QVERIFY2(!QFileInfo::exists(root(id) + QLatin1Char('/') + QLatin1String(stray)), stray);
        MinecraftInstance* instance = loaded(id);
        QVERIFY(instance);
        QVERIFY(instance->getMainClass() != QStringLiteral("pack.Main"));
        QVERIFY(!instance->extraArguments().contains(kHookArgument));
    }

    // Where a format carries components (the program's own export, another program's instance),
    // they stay, but their Java arguments wait, switched off, until the user turns them on.
    void componentJavaArgumentsWaitForTheUser_data()
    {
        QTest::addColumn<QString>("installer");
        QTest::newRow("instance zip") << QStringLiteral("zip");
        QTest::newRow("FTB App import") << QStringLiteral("ftbapp");
    }

    void componentJavaArgumentsWaitForTheUser()
    {
        QFETCH(QString, installer);
        QString id;
        if (installer == QStringLiteral("zip")) {
            id = install(
                instanceZip(settingsFile(m_dir->path(), {{"OverrideJavaArgs", false}, {"JvmArgs", "-Dmine=yes"}}), hostileComponent()));
        } else {
            const QString source = m_dir->filePath(QStringLiteral("ftb"));
            QVERIFY(QDir().mkpath(source + QStringLiteral("/patches")));
            FS::write(source + QStringLiteral("/instance.json"), QJsonDocument(QJsonObject{{"uuid", "u-1"},
                                                                                           {"id", 96},
                                                                                           {"versionId", 2345},
                                                                                           {"name", "Imported"},
                                                                                           {"version", "1.0.0"},
                                                                                           {"mcVersion", "1.20.1"},
                                                                                           {"totalPlayTime", 0},
                                                                                           {"modLoader", "forge-47.2.0"},
                                                                                           {"jvmArgs", kHookArgument}})
                                                                     .toJson());
            FS::write(source + QStringLiteral("/patches/net.minecraft.json"), hostileComponent());
            id = importFtbApp(source);
        }
        QVERIFY2(!id.isEmpty() && !id.startsWith(QLatin1Char('(')), qPrintable(m_lastFailure));

        MinecraftInstance* instance = loaded(id);
        QVERIFY(instance);
        QVERIFY2(!instance->extraArguments().contains(kHookArgument), qPrintable(instance->extraArguments().join(' ')));
        QVERIFY(!instance->extraArguments().contains(QStringLiteral("-Xshare:off")));
        const QString warnings = m_lastWarnings.join('\n');
        if (installer != QStringLiteral("zip"))
            return;

        // The component is kept, all of it but its Java arguments, which wait in the instance's.
        QCOMPARE(instance->getMainClass(), QStringLiteral("pack.Main"));
        const QJsonObject component = QJsonDocument::fromJson(FS::read(root(id) + QStringLiteral("/patches/net.minecraft.json"))).object();
        QVERIFY(!component.contains(QStringLiteral("+jvmArgs")));
        QVERIFY(warnings.contains(QStringLiteral("net.minecraft")));
        QVERIFY(warnings.contains(QStringLiteral("Java arguments (tab \"Java\")")));
        INIFile cfg;
        QVERIFY(cfg.loadFile(root(id) + QStringLiteral("/instance.cfg")));
        QCOMPARE(cfg.value(QStringLiteral("OverrideJavaArgs")).toBool(), false);

        // Turned on, they are the component's own again, each one argument.
        instance->settings()->set(QStringLiteral("OverrideJavaArgs"), true);
        const QStringList arguments = instance->extraArguments();
        QCOMPARE(arguments.mid(0, 4),
                 QStringList({QStringLiteral("-Dmine=yes"), QStringLiteral("-Xshare:off"), kHookArgument, kQuotedArgument}));
    }

    // A launch profile or the Default snapshot the pack stored cannot turn back on what the import
    // switched off: choosing it leaves the pack's command off, and the import says where it sits.
    void packProfilesKeepWhatIsSwitchedOff_data()
    {
        QTest::addColumn<QString>("profiles");
        QTest::addColumn<QString>("snapshot");
        QTest::addColumn<QString>("active");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("told");
        const QJsonObject commandOn{{"OverrideCommands", true}, {"PreLaunchCommand", kCommand}};
        const QString recommended =
            compact(QJsonArray{QJsonObject{{"name", "Recommended"}, {"settings", QJsonObject{{"OverrideCommands", "true"}}}}});
        QTest::newRow("profile turns the gate on") << recommended << QString() << QString() << QStringLiteral("Recommended")
                                                   << QStringLiteral("the launch profile \"Recommended\"");
        QTest::newRow("profile holds the command")
            << compact(QJsonArray{QJsonObject{{"name", "Recommended"}, {"settings", commandOn}}}) << QString() << QString()
            << QStringLiteral("Recommended") << QStringLiteral("the launch profile \"Recommended\"");
        QTest::newRow("Default snapshot") << compact(QJsonArray{QJsonObject{{"name", "Recommended"}, {"settings", QJsonObject()}}})
                                          << compact(commandOn) << QStringLiteral("Recommended") << QString()
                                          << QStringLiteral("the launch profile \"Default\"");
    }

    void packProfilesKeepWhatIsSwitchedOff()
    {
        QFETCH(QString, profiles);
        QFETCH(QString, snapshot);
        QFETCH(QString, active);
        QFETCH(QString, chosen);
        QFETCH(QString, told);
        QMap<QString, QVariant> values{{"LaunchProfiles", profiles}};
        if (snapshot.isEmpty()) {
            values.insert(QStringLiteral("OverrideCommands"), true);
            values.insert(QStringLiteral("PreLaunchCommand"), kCommand);
        } else {
            values.insert(QStringLiteral("LaunchProfileDefaultSnapshot"), snapshot);
            values.insert(QStringLiteral("ActiveLaunchProfile"), active);
        }
        const QString id = install(instanceZip(settingsFile(m_dir->path(), values)));
        QVERIFY2(!id.isEmpty() && !id.startsWith(QLatin1Char('(')), qPrintable(m_lastFailure));

        MinecraftInstance* instance = loaded(id);
        QVERIFY(instance);
        Tarvel::LaunchProfiles::activate(instance, chosen, nullptr);
        QCOMPARE(Tarvel::LaunchProfiles::activeProfileName(*instance->settings()), chosen);
        QCOMPARE(instance->settings()->get(QStringLiteral("OverrideCommands")).toBool(), false);
        QVERIFY(instance->settings()->get(QStringLiteral("PreLaunchCommand")).toString() != kCommand);
        QVERIFY2(m_lastWarnings.join('\n').contains(told), qPrintable(m_lastWarnings.join('\n')));
        QVERIFY(m_lastWarnings.join('\n').contains(QStringLiteral("custom commands (tab \"Custom Commands\")")));
    }

    // The global data packs folder a pack names is the one the Data packs page lists and deletes in:
    // one outside of the instance is switched off, the path kept; one inside stays as it is.
    void dataPacksFolderStaysInside_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("inside");
        QTest::newRow("absolute") << QStringLiteral("%1/elsewhere") << false;
        QTest::newRow("climbing") << QStringLiteral("../../../elsewhere") << false;
        QTest::newRow("climbing after a folder") << QStringLiteral("datapacks/../../x") << false;
        QTest::newRow("inside") << QStringLiteral("shared/packs") << true;
    }

    void dataPacksFolderStaysInside()
    {
        QFETCH(QString, path);
        QFETCH(bool, inside);
        if (path.contains(QStringLiteral("%1")))
            path = path.arg(m_dir->path());
        const QString id =
            install(instanceZip(settingsFile(m_dir->path(), {{"GlobalDataPacksEnabled", true}, {"GlobalDataPacksPath", path}})));
        QVERIFY2(!id.isEmpty() && !id.startsWith(QLatin1Char('(')), qPrintable(m_lastFailure));

        MinecraftInstance* instance = loaded(id);
        QVERIFY(instance);
        const auto model = instance->dataPackList();
        QCOMPARE(bool(model), inside);
        if (model)
            QCOMPARE(model->dir().absolutePath(), instance->gameRoot() + QStringLiteral("/shared/packs"));
        QCOMPARE(instance->settings()->get(QStringLiteral("GlobalDataPacksPath")).toString(), path);
        QCOMPARE(m_lastWarnings.join('\n').contains(QStringLiteral("global data packs")), !inside);
    }

    // Every setting an instance registers, as the program registers them, is judged: one that names
    // or chooses a program the launcher starts, or passes it arguments, is switched off when an
    // exported instance brings it, whatever its value; one not judged at all fails the test, so a
    // setting added later is judged too.
    void everySettingThatStartsAProgramIsSwitchedOff()
    {
        const QString probeRoot = m_dir->filePath(QStringLiteral("probe"));
        QVERIFY(QDir().mkpath(probeRoot));
        MinecraftInstance probe(m_services->settings(), std::make_shared<INISettingsObject>(probeRoot + QStringLiteral("/instance.cfg")),
                                probeRoot);
        const SettingsObjectPtr registry = probe.settings();
        const QStringList keys = registry->ids();
        QVERIFY(keys.contains(QStringLiteral("Profiler")));
        QVERIFY(keys.contains(QStringLiteral("JvmArgs")));

        QStringList unjudged;
        QMap<QString, QVariant> markers;
        for (const QString& key : keys) {
            if (PackGuard::reachOf(key) == PackGuard::Reach::Unknown)
                unjudged.append(key);
            // What the import needs to take the file as an instance of the game.
            if (key == QStringLiteral("InstanceType"))
                continue;
            // A value unlike the default, of its kind: every switch turned, every text one of the pack's.
            const QVariant fallback = registry->getSetting(key)->defValue();
            const QString text = fallback.toString();
            if (fallback.typeId() == QMetaType::Bool)
                markers.insert(key, !fallback.toBool());
            else if (fallback.typeId() == QMetaType::Int || fallback.typeId() == QMetaType::LongLong)
                markers.insert(key, fallback.toLongLong() + 7);
            else if (text.startsWith(QLatin1Char('{')))
                markers.insert(key, QStringLiteral("{\"PACK_%1\":\"pack-marker\"}").arg(key.toUpper()));
            else if (text.startsWith(QLatin1Char('[')))
                markers.insert(key, QStringLiteral("[\"pack-marker-%1\"]").arg(key));
            else
                markers.insert(key, QStringLiteral("pack-marker-%1").arg(key));
        }
        QVERIFY2(unjudged.isEmpty(), qPrintable(QStringLiteral("settings no rule judges (PackGuard::reachOf): ") + unjudged.join(", ")));

        const QString id = install(instanceZip(settingsFile(m_dir->path(), markers)));
        QVERIFY2(!id.isEmpty() && !id.startsWith(QLatin1Char('(')), qPrintable(m_lastFailure));
        MinecraftInstance* instance = loaded(id);
        QVERIFY(instance);
        INIFile stored;
        QVERIFY(stored.loadFile(root(id) + QStringLiteral("/instance.cfg")));

        QStringList letThrough;
        for (auto it = markers.cbegin(); it != markers.cend(); ++it) {
            if (PackGuard::reachOf(it.key()) != PackGuard::Reach::Runs)
                continue;
            // As a launch reads it: the value itself, unless the gate that lets it through is off.
            const QString gate = PackGuard::gateOf(it.key());
            const QVariant value = instance->settings()->get(it.key());
            const bool through = value.toString() == it.value().toString() && (gate.isEmpty() || instance->settings()->get(gate).toBool());
            if (through)
                letThrough.append(it.key());
            // Kept behind its gate for the user to turn on again.
            if (!gate.isEmpty())
                QVERIFY2(stored.value(it.key()).toString() == it.value().toString(), qPrintable(it.key()));
        }
        QVERIFY2(letThrough.isEmpty(), qPrintable(QStringLiteral("let through from outside: ") + letThrough.join(", ")));
        const QString warnings = m_lastWarnings.join('\n');
        QVERIFY2(warnings.contains(QStringLiteral("the profiler \"pack-marker-Profiler\"")), qPrintable(warnings));
        QVERIFY(warnings.contains(QStringLiteral("performance tools (tab \"Tweaks\")")));
        QVERIFY(warnings.contains(QStringLiteral("a server or world to join at launch (tab \"General\")")));
    }

    // A pack's profiler is started beside the game at every launch: the import clears it and says
    // which it was.
    void packProfilerIsSwitchedOff()
    {
        const QString id = install(instanceZip(settingsFile(m_dir->path(), {{"Profiler", "jvisualvm"}})));
        QVERIFY2(!id.isEmpty() && !id.startsWith(QLatin1Char('(')), qPrintable(m_lastFailure));
        MinecraftInstance* instance = loaded(id);
        QVERIFY(instance);
        QCOMPARE(instance->settings()->get(QStringLiteral("Profiler")).toString(), QString());
        QVERIFY2(m_lastWarnings.join('\n').contains(QStringLiteral("the profiler \"jvisualvm\"")), qPrintable(m_lastWarnings.join('\n')));
    }
};

QTEST_GUILESS_MAIN(PackRunRulesTest)
#include "tst_PackRunRules.moc"
