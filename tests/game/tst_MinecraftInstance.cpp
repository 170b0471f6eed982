/*
 * Opens MinecraftInstance objects on a temporary instance folder and checks their settings, paths,
 * content models, menus, descriptions and launch steps. Before each test init() builds the
 * temporary directory, the services with the global settings, the instance folder and the changed
 * current directory; cleanup() takes them down in reverse. Tests write patches and component lists
 * through m_folder first, then open an instance on them and load its components where the case
 * needs it. Two helpers supply a filled-in session and turn a launch task into a list of step
 * names.
 */
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <optional>

#include "AuthSession.h"
#include "FileSystem.h"
#include "GameInstanceFactory.h"
#include "GameInstanceFolder.h"
#include "GameTestServices.h"
#include "InstanceList.h"
#include "LaunchTask.h"
#include "MinecraftInstance.h"
#include "MinecraftTarget.h"
#include "PostLaunchCommand.h"
#include "PreLaunchCommand.h"
#include "QuitAfterGameStop.h"
#include "ScopedCurrentFolder.h"
#include "TaskStepWrapper.h"
#include "TextPrint.h"
#include "WorldList.h"
#include "content/DataPackFolderModel.h"
#include "content/ModFolderModel.h"
#include "content/ResourcePackFolderModel.h"
#include "content/ShaderPackFolderModel.h"
#include "content/TexturePackFolderModel.h"
#include "profiles/LaunchProfiles.h"
#include "settings/INISettingsObject.h"

namespace {

// Wrapped tasks are written with the inner class, as in "TaskStepWrapper(FoldersTask)". All
// wrappers share one class name, so without it a swapped order of update tasks would go unnoticed.
QStringList stepNames(const LaunchTask& task)
{
    QStringList names;
    for (const LaunchStep::Ptr& step : task.steps()) {
        if (auto* wrapper = qobject_cast<TaskStepWrapper*>(step.get()))
            names << QStringLiteral("TaskStepWrapper(%1)").arg(QString::fromLatin1(wrapper->wrappedTask()->metaObject()->className()));
        else
            names << QString::fromLatin1(step->metaObject()->className());
    }
    return names;
}

// The session id contains the access token and the first four characters of the profile id, so the
// values overlap as text.
AuthSessionPtr session(AuthSession::LaunchMode mode)
{
    auto result = std::make_shared<AuthSession>();
    result->launchMode = mode;
    result->playerName = QStringLiteral("Steve");
    result->profileId = QStringLiteral("0f1e2d3c4b5a69788796a5b4c3d2e1f0");
    result->sessionId = QStringLiteral("token:secret-access:0f1e");
    result->accessToken = QStringLiteral("secret-access");
    result->userType = QStringLiteral("msa");
    return result;
}

}  // namespace

class MinecraftInstanceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // The members below work on paths inside m_dir, so they are made after it and released before
    // it.
    std::unique_ptr<GameTestServices> m_services;
    std::unique_ptr<GameInstanceFolder> m_folder;
    // Optional, so that the change of directory can begin in init() and end in cleanup() instead
    // of lasting as long as the test object.
    std::optional<ScopedCurrentFolder> m_currentFolder;

    SettingsObjectPtr global() { return m_services->settings(); }

    // Writes the patch and the component list before opening, because loading reads them from
    // disk. The caller owns the instance. Tests that need another patch, a cached version or the
    // state before loading go through m_folder themselves.
    std::unique_ptr<MinecraftInstance> openLoaded()
    {
        m_folder->copyPatch(QStringLiteral("net.minecraft"), QStringLiteral("net.minecraft.json"));
        m_folder->writeComponents(R"([{"uid": "net.minecraft", "important": true}])");
        auto instance = m_folder->open(global());
        GameInstanceFolder::load(*instance);
        return instance;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // A failed check in init() makes QTest skip the test function, so no test runs without its
        // directory.
        QVERIFY(m_dir->isValid());
        m_services = std::make_unique<GameTestServices>(m_dir->path());
        // Nothing here may reach a real metadata server.
        m_services->set(QStringLiteral("MetaURLOverride"), QStringLiteral("http://127.0.0.1:9/"));
        m_folder = std::make_unique<GameInstanceFolder>(QDir(m_dir->path()).filePath(QStringLiteral("instances/inst")));
        m_currentFolder.emplace(m_dir->path());
        QVERIFY(m_currentFolder->entered());
    }
    void cleanup()
    {
        // Leaves the temporary directory before m_dir deletes it; Windows, for one, refuses to
        // remove a process's current directory.
        m_currentFolder.reset();
        m_folder.reset();
        m_services.reset();
        m_dir.reset();
    }

    void settingsFollowTheGlobalOnes()
    {
        auto instance = m_folder->open(global());
        const SettingsObjectPtr s = instance->settings();
        QCOMPARE(s->get(QStringLiteral("InstanceType")).toString(), QStringLiteral("OneSix"));
        QCOMPARE(s->get(QStringLiteral("ExportVersion")).toString(), QStringLiteral("1.0.0"));
        QCOMPARE(s->get(QStringLiteral("ExportOptionalFiles")).toBool(), true);
        // Has no default, unlike its neighbours, so an invalid QVariant means that nothing was
        // chosen.
        QVERIFY(!s->get(QStringLiteral("ExportRecommendedRAM")).isValid());
        QCOMPARE(s->get(QStringLiteral("ModDownloadLoaders")).toString(), QStringLiteral("[]"));

        // An override reads the global value until its gate opens, and keeps its own value after
        // the gate closes again.
        global()->set(QStringLiteral("MaxMemAlloc"), 2048);
        QCOMPARE(s->get(QStringLiteral("MaxMemAlloc")).toInt(), 2048);
        s->set(QStringLiteral("OverrideMemory"), true);
        s->set(QStringLiteral("MaxMemAlloc"), 6144);
        QCOMPARE(s->get(QStringLiteral("MaxMemAlloc")).toInt(), 6144);
        // With the gate closed the read falls back to 2048. The global value is still 2048 as
        // well, so 6144 went into the instance's own setting alone.
        s->set(QStringLiteral("OverrideMemory"), false);
        QCOMPARE(s->get(QStringLiteral("MaxMemAlloc")).toInt(), 2048);
        QCOMPARE(global()->get(QStringLiteral("MaxMemAlloc")).toInt(), 2048);

        // A pass-through writes the global value; the own one only behind an open gate.
        s->set(QStringLiteral("JavaVersion"), QStringLiteral("17.0.8"));
        QCOMPARE(global()->get(QStringLiteral("JavaVersion")).toString(), QStringLiteral("17.0.8"));
        s->set(QStringLiteral("OverrideJavaLocation"), true);
        // With the gate open the write goes to both places: the global value becomes 21.0.1 too,
        // unlike MaxMemAlloc above, whose write left it untouched.
        s->set(QStringLiteral("JavaVersion"), QStringLiteral("21.0.1"));
        QCOMPARE(s->get(QStringLiteral("JavaVersion")).toString(), QStringLiteral("21.0.1"));
        QCOMPARE(global()->get(QStringLiteral("JavaVersion")).toString(), QStringLiteral("21.0.1"));
    }

    void settingsRegisterOnce()
    {
        auto instance = m_folder->open(global());
        const SettingsObjectPtr s = instance->settings();
        s->set(QStringLiteral("JavaArchitecture"), QStringLiteral("32"));
        // Neither registers again nor refreshes the runtime context.
        instance->loadSpecificSettings();
        // The context is a snapshot taken by updateRuntimeContext(), so the stored "32" shows up
        // only after the explicit call that follows.
        QVERIFY(instance->runtimeContext().javaArchitecture.isEmpty());
        instance->updateRuntimeContext();
        QCOMPARE(instance->runtimeContext().javaArchitecture, QStringLiteral("32"));
    }

    void withoutGlobalSettingsOnlyOwnKeys()
    {
        auto settings = std::make_shared<INISettingsObject>(m_folder->path(QStringLiteral("instance.cfg")));
        // Registered before the instance sees it, so the constructor meets an existing
        // InstanceType. The last check shows that "Legacy" stays as it is when there are no global
        // settings.
        settings->registerSetting(QStringLiteral("InstanceType"), QStringLiteral("Legacy"));
        MinecraftInstance instance(nullptr, settings, m_folder->root());
        const SettingsObjectPtr s = instance.settings();
        QVERIFY(s->getSetting(QStringLiteral("OverrideJavaLocation")));
        QVERIFY(s->getSetting(QStringLiteral("JoinServerOnLaunch")));
        QVERIFY(s->getSetting(QStringLiteral("ModDownloadLoaders")));
        // Without a global object there is nothing to fall back on, so overriding keys such as
        // JavaPath are not registered. The gates are split: OverrideJavaLocation exists,
        // OverrideMemory does not.
        QVERIFY(!s->getSetting(QStringLiteral("OverrideMemory")));
        QVERIFY(!s->getSetting(QStringLiteral("JavaPath")));
        QCOMPARE(s->get(QStringLiteral("InstanceType")).toString(), QStringLiteral("Legacy"));
    }

    void gameRootPrefersPlainFolder_data()
    {
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("expected");
        QTest::newRow("both") << QStringList{"minecraft", ".minecraft"} << "minecraft";
        QTest::newRow("only dotted") << QStringList{".minecraft"} << ".minecraft";
        // With no folder present the plain name is chosen; the dotted one is used only if it
        // exists alone.
        QTest::newRow("neither") << QStringList{} << "minecraft";
    }
    void gameRootPrefersPlainFolder()
    {
        QFETCH(QStringList, folders);
        QFETCH(QString, expected);
        for (const QString& folder : folders)
            QVERIFY(QDir().mkpath(m_folder->path(folder)));
        auto instance = m_folder->open(global());
        const QString game = m_folder->path(expected);
        QCOMPARE(instance->gameRoot(), game);
        QCOMPARE(instance->modsRoot(), game + "/mods");
        QCOMPARE(instance->instanceConfigFolder(), game + "/config");
        QCOMPARE(instance->binRoot(), game + "/bin");
        QCOMPARE(instance->libDir(), game + "/lib");
        // Libraries and jar mods belong to the instance folder, not the game folder, and these two
        // paths end in a slash that callers may rely on when appending a name.
        QCOMPARE(instance->getLocalLibraryPath(), m_folder->path("libraries/"));
        QCOMPARE(instance->jarModsDir(), m_folder->path("jarmods/"));
        // The comparison covers the order too: crash reports first, then logs, then the game
        // folder itself.
        QCOMPARE(instance->getLogFileSearchPaths(), (QStringList{game + "/crash-reports", game + "/logs", game}));
        QCOMPARE(instance->typeName(), QStringLiteral("Minecraft"));
    }

    void contentModelsAreMadeOnce()
    {
        auto instance = m_folder->open(global());
        const QString game = instance->gameRoot();
        const auto mods = instance->loaderModList();
        QCOMPARE(instance->loaderModList(), mods);
        QCOMPARE(mods->dir().absolutePath(), game + "/mods");
        // One object handed out under two types. The cast brings both pointers to the same type,
        // so this compares identity.
        QCOMPARE(instance->profileModList(), static_cast<ProfileModList*>(mods.get()));
        QVERIFY(QFileInfo(game + "/mods").isDir());

        QCOMPARE(instance->coreModList()->dir().absolutePath(), game + "/coremods");
        QVERIFY(QFileInfo(game + "/coremods").isDir());
        QCOMPARE(instance->nilModList()->dir().absolutePath(), game + "/nilmods");
        // Asking for this list leaves the disk alone, whereas asking for the loader and core mod
        // lists creates their folders.
        QVERIFY(!QFileInfo::exists(game + "/nilmods"));

        QCOMPARE(instance->resourcePackList()->dir().absolutePath(), game + "/resourcepacks");
        QCOMPARE(instance->texturePackList()->dir().absolutePath(), game + "/texturepacks");
        QCOMPARE(instance->shaderPackList()->dir().absolutePath(), game + "/shaderpacks");
        QCOMPARE(instance->resourcePackList(), instance->resourcePackList());
        QVERIFY(instance->worldList());
        QCOMPARE(instance->worldList(), instance->worldList());
        QVERIFY(QFileInfo(game + "/saves").isDir());
    }

    // A page may still hold a content model when the instance goes; a scan it started then must
    // not come back to it (its rows would read the gone instance).
    void contentModelsTakeNoScanAfterTheInstance_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("mods") << "mods";
        QTest::newRow("resource packs") << "resourcepacks";
        QTest::newRow("texture packs") << "texturepacks";
        QTest::newRow("shader packs") << "shaderpacks";
        QTest::newRow("data packs") << "datapacks";
    }
    void contentModelsTakeNoScanAfterTheInstance()
    {
        QFETCH(QString, kind);
        GameInstanceFactory factory;
        InstanceFactory::install(&factory);
        // install() is given a bare pointer to a local object. The guard is destroyed before the
        // factory, and also runs when a QVERIFY returns early, so the pointer does not outlive
        // what it points to.
        const auto uninstall = qScopeGuard([] { InstanceFactory::install(nullptr); });
        auto instance = openLoaded();
        // Plays the part of the page: this reference keeps the model alive after the instance is
        // reset.
        shared_qobject_ptr<ResourceFolderModel> model;
        if (kind == QLatin1String("mods"))
            model = instance->loaderModList();
        else if (kind == QLatin1String("resourcepacks"))
            model = instance->resourcePackList();
        else if (kind == QLatin1String("texturepacks"))
            model = instance->texturePackList();
        else if (kind == QLatin1String("shaderpacks"))
            model = instance->shaderPackList();
        else {
            // The data pack list is null until this setting is on.
            instance->settings()->set(QStringLiteral("GlobalDataPacksEnabled"), true);
            model = instance->dataPackList();
        }
        QVERIFY(model);
        // Opening a.zip for writing fails without its folder, so the folder is made here if the
        // model has not done so.
        QVERIFY(FS::ensureFolderPathExists(model->dir().absolutePath()));
        QFile file(model->dir().filePath(QStringLiteral("a.zip")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Even an empty file gives the scan something to find; with an empty folder, zero rows at
        // the end would prove nothing.
        file.close();
        QSignalSpy finished(model.get(), &ResourceFolderModel::updateFinished);
        QVERIFY(model->update());
        // Gone before the scan's result can be delivered: that needs this thread's event loop.
        instance.reset();
        // First the worker has to finish, then the event loop has to turn so that a queued result
        // would be delivered if it still had a receiver. Without both waits, a count of zero could
        // merely mean that the test looked too early.
        QThreadPool::globalInstance()->waitForDone();
        QTest::qWait(100);
        QCOMPARE(finished.count(), 0);
        QCOMPARE(model->rowCount(), 0);
        // A new scan is refused too once the instance is gone, which shows in the return value;
        // the same call returned true above.
        QVERIFY(!model->update());
    }

    void dataPacksFollowTheirSettings()
    {
        auto instance = m_folder->open(global());
        const SettingsObjectPtr s = instance->settings();
        QVERIFY(!instance->dataPackList());

        s->set(QStringLiteral("GlobalDataPacksEnabled"), true);
        const auto first = instance->dataPackList();
        QVERIFY(first);
        QCOMPARE(first->dir().absolutePath(), instance->gameRoot() + "/datapacks");
        QCOMPARE(instance->dataPackList(), first);

        // A page still showing the old model keeps it; the instance builds a new one.
        QPointer<DataPackFolderModel> watched(first.get());
        // A relative path is resolved against the game folder. The absolute one further down is
        // used as it stands, and its folder is created.
        s->set(QStringLiteral("GlobalDataPacksPath"), QStringLiteral("shared/packs"));
        const auto second = instance->dataPackList();
        QVERIFY(second != first);
        QCOMPARE(second->dir().absolutePath(), instance->gameRoot() + "/shared/packs");
        // Carries out deletions queued with deleteLater(), so that a model dropped too early would
        // show up as a null QPointer. "first" still holds a reference, so the object has to
        // survive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(watched);

        const QString absolute = QDir(m_dir->path()).filePath(QStringLiteral("elsewhere"));
        s->set(QStringLiteral("GlobalDataPacksPath"), absolute);
        QCOMPARE(instance->dataPackList()->dir().absolutePath(), absolute);
        QVERIFY(QFileInfo(absolute).isDir());

        s->set(QStringLiteral("GlobalDataPacksEnabled"), false);
        QVERIFY(!instance->dataPackList());
    }

    void launchProfileFromTheComponentList()
    {
        auto instance = openLoaded();
        QCOMPARE(instance->getMainClass(), QStringLiteral("net.minecraft.client.main.Main"));
        QVERIFY(instance->traits().contains(QStringLiteral("feature:is_quick_play_multiplayer")));
        QVERIFY(instance->getJarMods().isEmpty());

        const SettingsObjectPtr s = instance->settings();
        // The architecture settings reach the profile through the runtime context, so they are set
        // and the context refreshed before class path and natives are asked for. With 64 and amd64
        // the "natives-linux-64" jar is picked.
        s->set(QStringLiteral("JavaArchitecture"), QStringLiteral("64"));
        s->set(QStringLiteral("JavaRealArchitecture"), QStringLiteral("amd64"));
        instance->updateRuntimeContext();
        const QString libraries = m_services->path(QStringLiteral("libraries"));
        QStringList classPath = instance->getClassPath();
        QVERIFY2(classPath.contains(libraries + "/com/mojang/brigadier/1.1.8/brigadier-1.1.8.jar"), qPrintable(classPath.join('\n')));
        // The game's own jar has to come after the libraries.
        QVERIFY(classPath.last().endsWith(QStringLiteral("minecraft-1.20.1-client.jar")));
        QCOMPARE(instance->getNativeJars(),
                 QStringList{libraries + "/tv/twitch/twitch-platform/5.16/twitch-platform-5.16-natives-linux-64.jar"});

        // A new Java check changes the runtime; the profile is built again for it.
        s->set(QStringLiteral("JavaArchitecture"), QStringLiteral("32"));
        // Still the 64-bit jar: changing the setting leaves the context, and the profile built
        // from it, as they were until updateRuntimeContext() runs.
        QVERIFY(instance->getNativeJars().first().endsWith(QStringLiteral("linux-64.jar")));
        instance->updateRuntimeContext();
        QVERIFY(instance->getNativeJars().first().endsWith(QStringLiteral("linux-32.jar")));
    }

    void onlineFixesNeedTheTrait()
    {
        auto instance = openLoaded();
        instance->settings()->set(QStringLiteral("OverrideLegacySettings"), true);
        instance->settings()->set(QStringLiteral("OnlineFixes"), true);
        // The setting is on, but this patch does not carry the trait, so the fixes stay off.
        QVERIFY(!instance->shouldApplyOnlineFixes());

        // Replaces the patch on disk and loads the same instance again. Setting and trait are now
        // both present; switching the setting off afterwards shows that the trait alone is not
        // enough either.
        m_folder->copyPatch(QStringLiteral("net.minecraft"), QStringLiteral("legacy.json"));
        GameInstanceFolder::load(*instance);
        QVERIFY(instance->shouldApplyOnlineFixes());
        instance->settings()->set(QStringLiteral("OnlineFixes"), false);
        QVERIFY(!instance->shouldApplyOnlineFixes());
    }

    void jarModsFromTheProfile()
    {
        // Set up by hand because openLoaded() would copy the patch without jar mods.
        m_folder->copyPatch(QStringLiteral("net.minecraft"), QStringLiteral("legacy.json"));
        m_folder->writeComponents(R"([{"uid": "net.minecraft", "important": true}])");
        auto instance = m_folder->open(global());
        GameInstanceFolder::load(*instance);
        const auto mods = instance->getJarMods();
        QCOMPARE(mods.size(), 2);
        QCOMPARE(mods.at(0)->fileinfo().absoluteFilePath(), m_folder->path("jarmods/aaaa.jar"));
        QCOMPARE(mods.at(1)->fileinfo().fileName(), QStringLiteral("bbbb.jar"));
    }

    void statusBarDescription_data()
    {
        QTest::addColumn<bool>("showTime");
        QTest::addColumn<bool>("noDays");
        QTest::addColumn<qint64>("lastPlayed");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<bool>("crashed");
        QTest::addColumn<QString>("expected");

        // Both times are filled in and must not appear, since showing them is off; the note about
        // the crash does not depend on that setting.
        QTest::newRow("time hidden, crashed") << false << false << qint64(50) << qint64(3700) << true << "Minecraft 1.20.1, has crashed.";
        // 3700 seconds are 1 h 1 min 40 s, and the 40 seconds are dropped from the text. A last
        // session of 0 leaves out the "last played" part.
        QTest::newRow("only a total") << true << false << qint64(0) << qint64(3700) << false
                                      << "Minecraft 1.20.1, total played for 1h 1min";
        QTest::newRow("only a total, no days") << true << true << qint64(0) << qint64(3700) << false
                                               << "Minecraft 1.20.1, total played for 1h 1min";
        // 90000 seconds are 25 hours: "1d 1h 0min" with days, and "25h 0min" in the next row,
        // where days are left out. Zero minutes are still written.
        QTest::newRow("days folded") << true << false << qint64(0) << qint64(90000) << false
                                     << "Minecraft 1.20.1, total played for 1d 1h 0min";
        QTest::newRow("days left out") << true << true << qint64(0) << qint64(90000) << false
                                       << "Minecraft 1.20.1, total played for 25h 0min";
    }
    void statusBarDescription()
    {
        QFETCH(bool, showTime);
        QFETCH(bool, noDays);
        QFETCH(qint64, lastPlayed);
        QFETCH(qint64, total);
        QFETCH(bool, crashed);
        QFETCH(QString, expected);

        m_folder->copyPatch(QStringLiteral("net.minecraft"), QStringLiteral("net.minecraft.json"));
        // The cached version lets the text name 1.20.1 although the test never loads the
        // components.
        m_folder->writeComponents(R"([{"uid": "net.minecraft", "important": true, "cachedVersion": "1.20.1"}])");
        auto instance = m_folder->open(global());
        const SettingsObjectPtr s = instance->settings();
        // Opens the gate so that the row's own ShowGameTime counts. The option for leaving out
        // days is set on the global object instead.
        s->set(QStringLiteral("OverrideGameTime"), true);
        s->set(QStringLiteral("ShowGameTime"), showTime);
        global()->set(QStringLiteral("ShowGameTimeWithoutDays"), noDays);
        s->set(QStringLiteral("lastTimePlayed"), lastPlayed);
        s->set(QStringLiteral("totalTimePlayed"), total);
        instance->setCrashed(crashed);
        // The list is read on first need.
        QCOMPARE(instance->getStatusbarDescription(), expected);
    }

    void statusBarWithLastLaunch()
    {
        auto instance = openLoaded();
        const SettingsObjectPtr s = instance->settings();
        // A fixed moment, formatted for the expected text with the same locale and format, so the
        // result does not depend on the machine's region or time zone.
        const QDateTime launched = QDateTime::fromMSecsSinceEpoch(1700000000000);
        s->set(QStringLiteral("lastLaunchTime"), launched.toMSecsSinceEpoch());
        // 65 seconds become "1min 5s": below an hour the seconds are shown. The total stays unset,
        // so no "total played" part follows.
        s->set(QStringLiteral("lastTimePlayed"), 65);
        const QString text = instance->getStatusbarDescription();
        QCOMPARE(text,
                 QStringLiteral("Minecraft 1.20.1, last played on %1 for 1min 5s").arg(QLocale().toString(launched, QLocale::ShortFormat)));
    }

    // While a resolution runs the description reads the list as it is.
    void statusBarLeavesAResolutionAlone()
    {
        auto instance = openLoaded();
        instance->packProfile()->resolve(Net::Mode::Offline);
        // Finding the same task afterwards shows that the description neither replaced the
        // resolution nor started another.
        const auto running = instance->packProfile()->currentUpdateTask();
        instance->getStatusbarDescription();
        QCOMPARE(instance->packProfile()->currentUpdateTask(), running);
    }

    void verboseDescription()
    {
        auto instance = openLoaded();
        const QString mods = instance->modsRoot();
        QVERIFY(QDir().mkpath(mods + "/folder-mod"));
        // Written in the order b, A, c, while the listing further down is expected as A, b, c and
        // then the folder, so it cannot just repeat the order of creation.
        for (const char* file : {"b.jar", "A.jar", "c.jar.disabled"})
            FS::write(mods + "/" + QString::fromLatin1(file), "not a real jar");
        const auto model = instance->loaderModList();
        // The spy is connected before update() so that the signal cannot be missed. The
        // description shows the rows the model already has, so the scan must be finished before it
        // is asked for.
        QSignalSpy updated(model.get(), &ResourceFolderModel::updateFinished);
        model->update();
        QVERIFY(updated.wait(5000));

        const SettingsObjectPtr s = instance->settings();
        s->set(QStringLiteral("OverrideEnv"), true);
        s->set(QStringLiteral("Env"), QStringLiteral(R"({"ZED": "1", "ALPHA": "two", "API_TOKEN": "s3cr3t"})"));

        const QStringList lines = instance->verboseDescription(session(AuthSession::Online), nullptr);
        const qsizetype modsAt = lines.indexOf(QStringLiteral("Mods:"));
        QVERIFY(modsAt > 0);
        // Enabled files lose their .jar suffix, whereas "c.jar.disabled" loses only ".disabled"
        // and keeps "c.jar". Folders get a mark and a note of their own, and an empty line closes
        // the section.
        QCOMPARE(lines.mid(modsAt, 6),
                 (QStringList{"Mods:", "  [✔] A", "  [✔] b", "  [✘] c.jar (disabled)", "  [🖿] folder-mod (folder)", ""}));
        // A section without entries is left out, heading included.
        QVERIFY(!lines.contains(QStringLiteral("Core Mods:")));
        QCOMPARE(lines.mid(0, 3), (QStringList{"Components:", "  1) Minecraft (net.minecraft) 1.20.1", ""}));
        QVERIFY(lines.contains(QStringLiteral("Launcher: standard")));
        QVERIFY(lines.contains(QStringLiteral("Main class: net.minecraft.client.main.Main")));
        QVERIFY(lines.contains(QStringLiteral("Window size: 854 x 480")));
        const qsizetype envAt = lines.indexOf(QStringLiteral("Custom environment variables:"));
        // Names only: the log is shared, the values may be secrets.
        QCOMPARE(lines.mid(envAt, 5), (QStringList{"Custom environment variables:", "  ALPHA", "  API_TOKEN", "  ZED", ""}));
        for (const QString& line : lines)
            QVERIFY2(!line.contains("s3cr3t"), qPrintable(line));
        QVERIFY(lines.contains(QStringLiteral("Natives path:")));
        QVERIFY(lines.contains("  " + m_folder->path("natives/")));
        QVERIFY(!lines.contains(QStringLiteral("Jar Mods:")));

        // Valid JSON, but an array has no variable names, so the whole section disappears instead
        // of listing the elements.
        s->set(QStringLiteral("Env"), QStringLiteral("[1, 2]"));
        s->set(QStringLiteral("OverrideWindow"), true);
        s->set(QStringLiteral("LaunchMaximized"), true);
        // Both arguments may be null; the description is then built from the instance alone.
        const QStringList again = instance->verboseDescription(nullptr, nullptr);
        QVERIFY(!again.contains(QStringLiteral("Custom environment variables:")));
        QVERIFY(again.contains(QStringLiteral("Window size: max (if available)")));
    }

    void verboseDescriptionOfJarMods()
    {
        m_folder->copyPatch(QStringLiteral("net.minecraft"), QStringLiteral("legacy.json"));
        m_folder->writeComponents(R"([{"uid": "net.minecraft", "important": true}])");
        auto instance = m_folder->open(global());
        GameInstanceFolder::load(*instance);
        const QStringList lines = instance->verboseDescription(nullptr, nullptr);
        const qsizetype at = lines.indexOf(QStringLiteral("Jar Mods:"));
        QVERIFY(at > 0);
        // A jar mod with a name of its own is shown as name and file, "Better Thing (bbbb.jar)";
        // otherwise the file name stands alone.
        QCOMPARE(lines.mid(at, 4), (QStringList{"Jar Mods:", "  aaaa.jar", "  Better Thing (bbbb.jar)", ""}));
        QVERIFY(lines.contains(QStringLiteral("Launcher: legacy")));
    }

    void launchMenu_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("demo");
        // The demo column tells whether the demo entry is enabled. The rows sit on both sides of
        // the border: 1.3 does not offer it, 1.3.1 does.
        QTest::newRow("1.3") << "1.3" << true << false;
        QTest::newRow("1.3.1") << "1.3.1" << true << true;
        QTest::newRow("1.20.1") << "1.20.1" << true << true;
        // As when the menu is filled for an instance just selected.
        QTest::newRow("1.20.1, components not read yet") << "1.20.1" << false << true;
        // An empty cached version counts as unknown, and the demo entry is then disabled rather
        // than offered on a guess.
        QTest::newRow("unknown") << "" << true << false;
    }
    void launchMenu()
    {
        QFETCH(QString, version);
        QFETCH(bool, loaded);
        QFETCH(bool, demo);
        m_folder->writeComponents(
            QStringLiteral(R"([{"uid": "net.minecraft", "important": true, "cachedVersion": "%1"}])").arg(version).toUtf8());
        auto instance = m_folder->open(global());
        // Skipped in one row, where launchMenuEntries() has to find out the version by itself.
        if (loaded)
            GameInstanceFolder::load(*instance);
        instance->settings()->set(QStringLiteral("Profiler"), QStringLiteral("jvisualvm"));

        const QList<LaunchMenuEntry> entries =
            instance->launchMenuEntries({{QStringLiteral("jprofiler"), QStringLiteral("JProfiler"), false},
                                         {QStringLiteral("jvisualvm"), QStringLiteral("VisualVM"), true}});
        using K = LaunchMenuEntry::Kind;
        QList<K> kinds;
        for (const LaunchMenuEntry& entry : entries)
            kinds << entry.kind;
        // The indexes below follow this list: 0 to 2 are the launch entries, 3 the separator
        // titled "Profilers", 4 no profiler, 5 and 6 the profilers in the order passed in, 7 a
        // separator and 8 the launch profiles. Inserting an entry shifts the checks after it.
        QCOMPARE(kinds, (QList<K>{K::Launch, K::LaunchOffline, K::LaunchDemo, K::Separator, K::NoProfiler, K::Profiler, K::Profiler,
                                  K::Separator, K::LaunchProfiles}));
        QCOMPARE(entries.at(0).shortcut, QKeySequence(QKeySequence::Open));
        QCOMPARE(entries.at(1).shortcut, QKeySequence(QStringLiteral("Ctrl+Shift+O")));
        // The entry is present in all rows; an unsuitable version disables it but does not remove
        // it, which keeps the positions stable.
        QCOMPARE(entries.at(2).enabled, demo);
        QCOMPARE(entries.at(3).text, QStringLiteral("Profilers"));
        QVERIFY(!entries.at(4).checked);
        // jprofiler was passed in as unavailable and is therefore greyed out. The check mark goes
        // to jvisualvm because its id equals the stored setting.
        QVERIFY(!entries.at(5).enabled);
        QVERIFY(!entries.at(5).checked);
        QVERIFY(entries.at(6).checked);
        QCOMPARE(entries.at(6).data, QStringLiteral("jvisualvm"));
        QCOMPARE(entries.at(8).objectName, QStringLiteral("tarvelLaunchProfilesMenu"));
    }

    void launchMenuWithUnknownProfiler()
    {
        auto instance = m_folder->open(global());
        // Matches no profiler on offer. The menu then marks "no profiler", so the user still sees
        // one choice checked.
        instance->settings()->set(QStringLiteral("Profiler"), QStringLiteral("gone"));
        const QList<LaunchMenuEntry> entries =
            instance->launchMenuEntries({{QStringLiteral("jprofiler"), QStringLiteral("JProfiler"), true}});
        QVERIFY(entries.at(4).checked);
        QVERIFY(!entries.at(5).checked);

        QSignalSpy changed(instance.get(), &BaseInstance::profilerChanged);
        instance->setProfiler(QStringLiteral("jprofiler"));
        // The setter has to both announce the change and store it: listeners hear of it once, and
        // the new id is in the settings.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(instance->settings()->get(QStringLiteral("Profiler")).toString(), QStringLiteral("jprofiler"));
    }

    void launchProfileMenu_data()
    {
        QTest::addColumn<QString>("active");
        QTest::addColumn<QList<bool>>("checked");
        QTest::newRow("default") << "" << QList<bool>{true, false, false};
        QTest::newRow("stored") << "Speedrun" << QList<bool>{false, false, true};
        // A stored name whose profile no longer exists falls back to the default entry.
        QTest::newRow("unknown") << "Deleted" << QList<bool>{true, false, false};
    }
    void launchProfileMenu()
    {
        QFETCH(QString, active);
        QFETCH(QList<bool>, checked);
        auto instance = m_folder->open(global());
        const SettingsObjectPtr s = instance->settings();
        // Saved in the order Modded, Speedrun. The menu puts the default entry before them, which
        // makes three entries and places Speedrun at index 2, matching the third flag of each row.
        Tarvel::LaunchProfiles::saveProfiles(*s, {{QStringLiteral("Modded"), QString(), {}}, {QStringLiteral("Speedrun"), QString(), {}}});
        s->set(QStringLiteral("ActiveLaunchProfile"), active);
        const QList<LaunchMenuEntry> entries = instance->launchProfileMenuEntries();
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries.at(0).kind, LaunchMenuEntry::Kind::DefaultLaunchProfile);
        QCOMPARE(entries.at(2).data, QStringLiteral("Speedrun"));
        QList<bool> states;
        for (const LaunchMenuEntry& entry : entries)
            states << entry.checked;
        QCOMPARE(states, checked);
    }

    void updateTasksInOrder()
    {
        auto instance = openLoaded();
        const QList<Task::Ptr> tasks = instance->createUpdateTask();
        QStringList names;
        for (const Task::Ptr& task : tasks) {
            names << QString::fromLatin1(task->metaObject()->className());
            // The tasks are handed out idle: running them, in this order, is left to the caller.
            QVERIFY(!task->isRunning());
        }
        QCOMPARE(names, (QStringList{"FoldersTask", "LibrariesTask", "LegacyFMLLibrariesTask", "AssetUpdateTask"}));
    }

    void launchTaskSteps_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("preLaunch");
        QTest::addColumn<QString>("postExit");
        QTest::addColumn<bool>("quit");
        QTest::addColumn<QStringList>("steps");

        // The expected lists are joined from these groups so that each row shows just where it
        // differs. A step added to a launch belongs in the group that mirrors its place.
        const QStringList updates{"TaskStepWrapper(FoldersTask)", "TaskStepWrapper(LibrariesTask)",
                                  "TaskStepWrapper(LegacyFMLLibrariesTask)", "TaskStepWrapper(AssetUpdateTask)"};
        const QStringList java{"AutoInstallJava", "CheckJava", "VerifyJavaInstall", "EnsureAuthlibInjector"};
        const QStringList start = QStringList{"TextPrint", "CreateGameFolders", "TaskStepWrapper(MinecraftLoadAndCheck)"} + java;
        const QStringList additions{"EnsureOptiFine", "EnsureManagedMod",      "ModMinecraftJar",
                                    "ScanModFolders", "EnsureAvailableMemory", "PrintInstanceInfo",
                                    "ExtractNatives", "ReconstructAssets",     "LauncherPartLaunch"};
        // The user's pre-launch command comes after the Java checks and before the account is
        // claimed. The post-launch command and quitting come last, once the game part has been
        // launched.
        QTest::newRow("online, everything") << int(AuthSession::Online) << QStringLiteral("echo pre") << QStringLiteral("echo post") << true
                                            << (start + QStringList{"PreLaunchCommand", "ClaimAccount"} + updates + additions +
                                                QStringList{"PostLaunchCommand", "QuitAfterGameStop"});
        // Empty commands and a false quit flag add no steps at all, rather than steps that do
        // nothing.
        QTest::newRow("demo") << int(AuthSession::Demo) << QString() << QString() << false
                              << (start + QStringList{"ClaimAccount"} + updates + additions);
        // Offline, neither the account nor the update tasks appear; a check that the libraries are
        // present takes their place. The command to run afterwards is kept.
        QTest::newRow("offline") << int(AuthSession::Offline) << QString() << QStringLiteral("echo post") << false
                                 << (start + QStringList{"EnsureOfflineLibraries"} + additions + QStringList{"PostLaunchCommand"});
    }
    void launchTaskSteps()
    {
        QFETCH(int, mode);
        QFETCH(QString, preLaunch);
        QFETCH(QString, postExit);
        QFETCH(bool, quit);
        QFETCH(QStringList, steps);

        auto instance = openLoaded();
        const SettingsObjectPtr s = instance->settings();
        s->set(QStringLiteral("OverrideCommands"), true);
        s->set(QStringLiteral("PreLaunchCommand"), preLaunch);
        s->set(QStringLiteral("PostExitCommand"), postExit);
        // Commands and the quit flag sit behind separate gates. With a gate closed the global
        // values would be read and the row's own ignored.
        s->set(QStringLiteral("OverrideMiscellaneous"), true);
        s->set(QStringLiteral("QuitAfterGameStop"), quit);

        QSignalSpy changed(instance.get(), &BaseInstance::launchTaskChanged);
        const auto task = instance->createLaunchTask(session(AuthSession::LaunchMode(mode)), nullptr);
        QVERIFY(task);
        QCOMPARE(stepNames(*task), steps);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(instance->launchTask(), task);
        // Creating the launch task is enough to make the instance count as running, although the
        // task itself has not been started.
        QVERIFY(instance->isRunning());
        QVERIFY(!task->isRunning());
    }

    void launchTaskCensorsTheSession()
    {
        auto instance = openLoaded();
        const auto task = instance->createLaunchTask(session(AuthSession::Online), nullptr);
        // The test registers no filter: createLaunchTask() has to set it up from the session it is
        // given.
        const QString line = task->censorPrivateInfo(QStringLiteral("--accessToken secret-access --uuid 0f1e2d3c4b5a69788796a5b4c3d2e1f0"));
        QCOMPARE(line, QStringLiteral("--accessToken <ACCESS TOKEN> --uuid <PROFILE ID>"));
    }

    void censorMapLeavesPlaceholdersOut_data()
    {
        QTest::addColumn<QString>("sessionId");
        QTest::addColumn<QString>("accessToken");
        QTest::addColumn<QString>("profileId");
        QTest::addColumn<QStringList>("keys");
        // QMap returns its keys sorted, hence pid, sid, tok rather than the order of the columns.
        QTest::newRow("all set") << "sid"
                                 << "tok"
                                 << "pid" << QStringList{"pid", "sid", "tok"};
        // "-" and "0" mean that there is no session. Taken as secrets, they would have every
        // hyphen or zero in the log replaced.
        QTest::newRow("placeholders") << "-"
                                      << "0"
                                      << "  " << QStringList{};
        QTest::newRow("blank values") << " "
                                      << "\t"
                                      << "" << QStringList{};
        // Whether a value is blank is judged without its surrounding spaces, but the key keeps
        // them, so it matches the text exactly as the session holds it.
        QTest::newRow("kept untrimmed") << " sid "
                                        << "0"
                                        << "" << QStringList{" sid "};
    }
    void censorMapLeavesPlaceholdersOut()
    {
        QFETCH(QString, sessionId);
        QFETCH(QString, accessToken);
        QFETCH(QString, profileId);
        QFETCH(QStringList, keys);
        AuthSession s;
        s.sessionId = sessionId;
        s.accessToken = accessToken;
        s.profileId = profileId;
        const QMap<QString, QString> filter = MinecraftInstance::createCensorFilter(s);
        QCOMPARE(filter.keys(), keys);
        // Only the first row has this key; the others have no token whose replacement could be
        // compared.
        if (filter.contains(QStringLiteral("tok")))
            QCOMPARE(filter.value(QStringLiteral("tok")), QStringLiteral("<ACCESS TOKEN>"));
    }

    void launchTaskNeverStartedReleasesTheInstance()
    {
        auto instance = openLoaded();
        QSignalSpy running(instance.get(), &BaseInstance::runningStatusChanged);
        // Copied out of the task because the task is gone by the time the folders are compared.
        QString firstNatives;
        {
            auto task = instance->createLaunchTask(session(AuthSession::Offline), nullptr);
            firstNatives = task->nativesFolder();
            QVERIFY(instance->isRunning());
        }
        // Carries out deletions queued with deleteLater(), so that the release of the task has
        // taken effect before the instance is asked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!instance->isRunning());
        // One change when the task was created and one when it was released without having been
        // started.
        QCOMPARE(running.count(), 2);
        QVERIFY(!instance->launchTask());

        // Every launch task of the run gets the next natives folder.
        auto next = instance->createLaunchTask(session(AuthSession::Offline), nullptr);
        // Takes the number after the last hyphen, so a folder ending in "natives-7" gives 7.
        const auto number = [](const QString& folder) { return folder.section(QLatin1Char('-'), -1).toULongLong(); };
        QVERIFY(firstNatives.startsWith(m_folder->path("natives-")));
        // Compared with the first number rather than a fixed one, because earlier tests in the
        // same process have already moved the counter on.
        QCOMPARE(number(next->nativesFolder()), number(firstNatives) + 1);
    }

    void launchTaskWritesTheIconIntoANewGameFolder()
    {
        auto instance = openLoaded();
        instance->setIconKey(QStringLiteral("flame"));
        // The length is given explicitly: eight bytes of PNG signature and five of "-icon". The
        // content is only compared byte for byte, so it need not be a real image.
        m_services->iconPng = QByteArray("\x89PNG\r\n\x1a\n-icon", 13);
        // Pins the starting point: the game folder does not exist until createLaunchTask() makes
        // it and puts the icon there.
        QVERIFY(!QFileInfo::exists(instance->gameRoot()));
        auto task = instance->createLaunchTask(session(AuthSession::Online), nullptr);
        QCOMPARE(m_services->iconRequests, QStringList{QStringLiteral("flame@128")});
        QFile icon(QDir(instance->gameRoot()).filePath(QStringLiteral("icon.png")));
        QVERIFY(icon.open(QIODevice::ReadOnly));
        QCOMPARE(icon.readAll(), m_services->iconPng);
    }

    void factoryMakesGameInstances_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("made");
        QTest::newRow("OneSix") << "OneSix" << true;
        // An instance without a stored type is treated as a game instance.
        QTest::newRow("untyped") << "" << true;
        QTest::newRow("other kind") << "Legacy" << false;
    }
    void factoryMakesGameInstances()
    {
        QFETCH(QString, type);
        QFETCH(bool, made);
        GameInstanceFactory factory;
        auto settings = std::make_shared<INISettingsObject>(m_folder->path(QStringLiteral("instance.cfg")));
        settings->registerSetting(QStringLiteral("InstanceType"), QString());
        // The factory returns a bare pointer, and the test takes ownership of it here.
        std::unique_ptr<BaseInstance> instance(factory.createInstance(type, global(), settings, m_folder->root()));
        // qobject_cast passes a null pointer through as null, so the check also holds for a type
        // the factory turns down.
        QCOMPARE(bool(qobject_cast<MinecraftInstance*>(instance.get())), made);
    }

    void factoryWritesNewComponentLists()
    {
        GameInstanceFactory factory;
        auto instance = m_folder->open(global());
        QVERIFY(factory.setNewComponents(*instance, {{QStringLiteral("net.minecraft"), QStringLiteral("1.20.1"), true},
                                                     {QStringLiteral("net.fabricmc.fabric-loader"), QStringLiteral("0.16.9"), false}}));
        QVERIFY(QFileInfo::exists(m_folder->path(QStringLiteral("zvt-pack.json"))));

        // A second instance on the same folder gets its components from disk, so the checks cover
        // what was written and not what the first object remembers.
        auto reopened = m_folder->open(global());
        // No version is reported here although 0.16.9 was chosen: the choice itself is read
        // through getSelectedVersion() below. The two must not be used in place of each other.
        QCOMPARE(factory.componentVersion(*reopened, QStringLiteral("net.fabricmc.fabric-loader")), QString());
        QCOMPARE(reopened->packProfile()->getComponent(QStringLiteral("net.minecraft")) != nullptr, true);
        QVERIFY(reopened->packProfile()->getComponent(QStringLiteral("net.minecraft"))->isImportant());
        QCOMPARE(reopened->packProfile()->getComponent(QStringLiteral("net.fabricmc.fabric-loader"))->getSelectedVersion(),
                 QStringLiteral("0.16.9"));
    }

    void settingsLeaveAFileOfTheRightKindAlone()
    {
        const QByteArray stored = "name=Kept\nInstanceType=OneSix\n";
        FS::write(m_folder->path(QStringLiteral("instance.cfg")), stored);
        auto instance = m_folder->open(global());
        QCOMPARE(instance->settings()->get(QStringLiteral("InstanceType")).toString(), QStringLiteral("OneSix"));
        // Equal byte for byte, so opening an instance of the right kind leaves the user's file as
        // it was.
        QCOMPARE(FS::read(m_folder->path(QStringLiteral("instance.cfg"))), stored);

        // Any other kind is stored as this one, which rewrites the file.
        instance.reset();
        // The comparison is case-sensitive, so "onesix" counts as another kind. The earlier
        // instance is released first, so it cannot write its own state over the new file.
        FS::write(m_folder->path(QStringLiteral("instance.cfg")), "name=Kept\nInstanceType=onesix\n");
        instance = m_folder->open(global());
        QCOMPARE(instance->settings()->get(QStringLiteral("InstanceType")).toString(), QStringLiteral("OneSix"));
        QVERIFY(FS::read(m_folder->path(QStringLiteral("instance.cfg"))).contains("InstanceType=OneSix"));
    }

    void instanceListLoadsGameInstances()
    {
        GameInstanceFactory factory;
        // Has to be installed before loadList(), which gets its instances made through the
        // factory.
        InstanceFactory::install(&factory);
        m_folder->writeComponents(R"([{"uid": "net.minecraft", "important": true, "cachedVersion": "1.20.1"}])");
        FS::write(m_folder->path(QStringLiteral("instance.cfg")), "InstanceType=OneSix\nname=Loaded\n");
        {
            InstanceList list(global(), QDir(m_dir->path()).filePath(QStringLiteral("instances")), nullptr);
            list.loadList();
            QCOMPARE(list.count(), 1);
            auto* game = qobject_cast<MinecraftInstance*>(list.at(0).get());
            QVERIFY(game);
            QCOMPARE(game->name(), QStringLiteral("Loaded"));
            // Comes from cachedVersion in the component list written above, so it does not depend
            // on a metadata server.
            QCOMPARE(factory.componentVersion(*game, QStringLiteral("net.minecraft")), QStringLiteral("1.20.1"));
            // Loading can leave a resolution running. Waiting for its end, for up to 5 seconds,
            // keeps it from being cut off when the list goes out of scope with its instances.
            QVERIFY(QTest::qWaitFor([game] { return !game->packProfile()->currentUpdateTask(); }, 5000));
        }
        // Deletions still pending from the list are carried out before the factory is taken away.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        InstanceFactory::install(nullptr);
    }
};

// QKeySequence::Open takes its keys from the platform theme, which a GUI application provides, so
// the guiless main would not do here.
QTEST_MAIN(MinecraftInstanceTest)
#include "tst_MinecraftInstance.moc"
