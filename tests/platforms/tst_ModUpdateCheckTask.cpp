/*
 * Runs ModUpdateCheckTask against a local HTTP server that plays Modrinth and CurseForge, and
 * checks the update count it leaves on the instance. Each test gets a new server and new platforms
 * from init(), builds a ModsFolder, publishes projects and versions, and where needed installs
 * older jars through the real download task. It then starts the check, waits on a TaskEnds
 * watcher, and compares the count, the end signals and the requests the server recorded. The
 * watcher must exist before the task starts, or an early end would be missed.
 */
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include "ConcurrentTask.h"
#include "GetModDependenciesTask.h"
#include "ModUpdateCheckTask.h"
#include "ModUpdatesFixture.h"
#include "ResourceDownloadTask.h"
#include "flame/FlameModIndex.h"
#include "modrinth/ModrinthPackIndex.h"

using ModPlatform::ModLoaderType;
using ModPlatform::ResourceProvider;

namespace {

// Copies the Fabric API fixture and replaces id, slug and title, so the remaining fields keep the
// fixture's values whatever project the result stands for.
QJsonObject projectLike(const QString& id, const QString& slug, const QString& title)
{
    QJsonObject project = fixtureObject(QStringLiteral("modrinth-project-fabric-api.json"));
    project.insert(QStringLiteral("id"), id);
    project.insert(QStringLiteral("slug"), slug);
    project.insert(QStringLiteral("title"), title);
    return project;
}

// Picks one version out of the fixture by id. An unknown id ends the whole test program through
// qFatal, which does not return, so no value is needed after it.
QJsonObject lithiumVersion(const QString& id)
{
    for (const QJsonValue& value : fixtureArray(QStringLiteral("modrinth-lithium-versions.json"))) {
        if (value.toObject().value(QStringLiteral("id")).toString() == id)
            return value.toObject();
    }
    qFatal("no lithium version %s", qPrintable(id));
}

// The same version shape under another project.
QJsonObject asProject(QJsonObject version, const QString& projectId, const QString& prefix)
{
    // The id and file name get the prefix as well, so the copy does not clash with the original:
    // "7scJ9RTg" becomes "twin-7scJ9RTg". Only the first file is renamed.
    version.insert(QStringLiteral("id"), QString(prefix + version.value(QStringLiteral("id")).toString()));
    version.insert(QStringLiteral("project_id"), projectId);
    QJsonArray files = version.value(QStringLiteral("files")).toArray();
    QJsonObject file = files.first().toObject();
    file.insert(QStringLiteral("filename"), QString(prefix + file.value(QStringLiteral("filename")).toString()));
    // Qt's JSON values are copies, so the changed file has to be put back into the array and the
    // array back into the version.
    files[0] = file;
    version.insert(QStringLiteral("files"), files);
    return version;
}

// Returns whether the task ended in time, not whether it succeeded: a failed task gives true too,
// so callers check wasSuccessful() or the signal counts separately. The caller creates the watcher
// first, because a task may end during start().
bool run(const Task::Ptr& task, TaskEnds& ends, int timeoutMs = 10000)
{
    task->start();
    return ends.wait(timeoutMs);
}

}  // namespace

// The background count of an instance's mod updates, and the road from a chosen mod to an
// up-to-date instance.
class ModUpdateCheckTaskTest : public QObject {
    Q_OBJECT

    ModUpdatesServices m_services;
    // The platforms are built on this server, so it is created before them and destroyed after
    // them.
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<FakeModPlatforms> m_platforms;

    // Installs an older version through the download task, as an earlier install would have.
    void install(ModsFolder& mods,
                 const QString& projectId,
                 const QString& slug,
                 const QJsonObject& version,
                 const QByteArray& jar,
                 ResourceProvider provider = ResourceProvider::Modrinth)
    {
        // Builds the pack and version the way a search result would supply them. The version is
        // parsed from the JSON that the fake platform returns on publishing.
        auto pack = std::make_shared<ModPlatform::IndexedPack>();
        pack->addonId = projectId;
        pack->slug = slug;
        pack->name = slug;
        pack->provider = provider;
        ModPlatform::IndexedVersion served;
        if (provider == ResourceProvider::Modrinth) {
            served = Modrinth::loadIndexedPackVersion(m_platforms->addModrinthVersion(version, jar));
        } else {
            served = FlameMod::loadIndexedPackVersion(m_platforms->addFlameFile(version, jar));
            // CurseForge ids are numbers, so the text "238222" is stored as the int 238222, while
            // Modrinth ids stay text.
            pack->addonId = projectId.toInt();
        }
        auto task = makeShared<ResourceDownloadTask>(pack, served, mods.model.get(), true, "standalone");
        TaskEnds ends(task.get());
        // A failing QVERIFY returns from this helper only; the calling test carries on with the
        // failure already recorded.
        QVERIFY(run(task, ends));
        QVERIFY2(task->wasSuccessful(), qPrintable(task->failReason()));
    }

    // Lithium and a second Modrinth mod on 0.10.4-era versions, and JEI from CurseForge, each with a newer version.
    void installThreeOutdatedMods(ModsFolder& mods)
    {
        // Each of the three mods follows one pattern: the older version is installed and the newer
        // one only published. That gives the check one update per mod, two from Modrinth and one
        // from CurseForge.
        m_platforms->addModrinthProject(projectLike(QStringLiteral("gvQqBUqZ"), QStringLiteral("lithium"), QStringLiteral("Lithium")));
        m_platforms->addModrinthProject(projectLike(QStringLiteral("twinTWIN"), QStringLiteral("twin"), QStringLiteral("Twin")));
        install(mods, QStringLiteral("gvQqBUqZ"), QStringLiteral("lithium"), lithiumVersion(QStringLiteral("7scJ9RTg")),
                modJar("lithium", "0.10.4"));
        m_platforms->addModrinthVersion(lithiumVersion(QStringLiteral("m6sVgAi6")), modJar("lithium", "0.11.1"));
        install(mods, QStringLiteral("twinTWIN"), QStringLiteral("twin"),
                asProject(lithiumVersion(QStringLiteral("7scJ9RTg")), "twinTWIN", "twin-"), modJar("twin", "0.10.4"));
        m_platforms->addModrinthVersion(asProject(lithiumVersion(QStringLiteral("m6sVgAi6")), "twinTWIN", "twin-"),
                                        modJar("twin", "0.11.1"));

        const QJsonObject jei = fixtureObject(QStringLiteral("curseforge-mod-238222.json")).value(QStringLiteral("data")).toObject();
        m_platforms->addFlameProject(jei);
        QJsonObject newest;
        // Looks for the file by id, since its position in latestFiles is not something to rely on.
        for (const QJsonValue& value : jei.value(QStringLiteral("latestFiles")).toArray()) {
            if (value.toObject().value(QStringLiteral("id")).toInt() == 4087656)
                newest = value.toObject();
        }
        // The older file is a copy of the newest one, so both keep the same game versions and
        // loaders. Only the id (4000001 against 4087656), the names and the date are replaced.
        QJsonObject older = newest;
        older.insert(QStringLiteral("id"), 4000001);
        older.insert(QStringLiteral("fileName"), QStringLiteral("jei-1.19.2-fabric-11.0.0.1.jar"));
        older.insert(QStringLiteral("displayName"), QStringLiteral("jei-1.19.2-fabric-11.0.0.1.jar"));
        older.insert(QStringLiteral("fileDate"), QStringLiteral("2022-08-01T00:00:00.000Z"));
        install(mods, QStringLiteral("238222"), QStringLiteral("jei"), older, modJar("jei", "11.0.0.1"), ResourceProvider::Flame);
        m_platforms->addFlameFile(newest, modJar("jei", "11.4.0.286"));
        // The jars and their records were written by download tasks, so the folder is scanned
        // again before a test uses its model.
        QVERIFY(mods.rescan());
    }

private Q_SLOTS:
    // Qt Test calls this before each test and each data row, so published versions and recorded
    // requests do not carry over.
    void init()
    {
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->listen());
        m_services.useServer(*m_server);
        m_platforms = std::make_unique<FakeModPlatforms>(*m_server);
    }

    void cleanup()
    {
        // The platforms hold on to the server they were built with, so they go first.
        m_platforms.reset();
        m_server.reset();
    }

    void installingWithDependenciesLeavesTheInstanceUpToDate()
    {
        // Covers the whole road: find the dependencies of a chosen mod, download everything, then
        // let the check confirm that nothing is outdated.
        ModsFolder mods(QStringLiteral("1.21.1"), {ModLoaderType::Fabric});
        m_platforms->addModrinthProject(fixtureObject(QStringLiteral("modrinth-project-fabric-api.json")));
        m_platforms->addModrinthProject(projectLike(QStringLiteral("fALzjamp"), QStringLiteral("chunky"), QStringLiteral("Chunky")));
        m_platforms->addModrinthVersion(fixtureArray(QStringLiteral("modrinth-fabric-api-version.json")).first().toObject(),
                                        modJar(QStringLiteral("fabric-api"), QStringLiteral("0.102.1")));
        const auto chunkyVersion = Modrinth::loadIndexedPackVersion(
            m_platforms->addModrinthVersion(fixtureArray(QStringLiteral("modrinth-chunky-versions.json")).first().toObject(),
                                            modJar(QStringLiteral("chunky"), QStringLiteral("1.4.16"))));

        // What the download dialog does: the chosen mod, its dependencies, one download each.
        auto chunky = std::make_shared<ModPlatform::IndexedPack>();
        chunky->addonId = QStringLiteral("fALzjamp");
        chunky->provider = ResourceProvider::Modrinth;
        chunky->name = QStringLiteral("Chunky");
        chunky->slug = QStringLiteral("chunky");
        chunky->versions = {chunkyVersion};
        // The task gets the chosen mod as a pack and version pair and returns only what has to be
        // added, not the chosen mod itself.
        auto dependencies =
            makeShared<GetModDependenciesTask>(mods.instance.get(), mods.model.get(),
                                               QList<std::shared_ptr<GetModDependenciesTask::PackDependency>>{
                                                   std::make_shared<GetModDependenciesTask::PackDependency>(chunky, chunkyVersion)});
        TaskEnds found(dependencies.get());
        QVERIFY(run(dependencies, found));
        QVERIFY(dependencies->wasSuccessful());
        // Fabric API is the single dependency to add; its project and version were published above
        // so that it can be found.
        QCOMPARE(dependencies->getDependencies().size(), 1);

        auto downloads = makeShared<ConcurrentTask>(QStringLiteral("downloads"), 2);
        downloads->addTask(makeShared<ResourceDownloadTask>(chunky, chunkyVersion, mods.model.get(), true, "standalone"));
        for (const auto& dependency : dependencies->getDependencies())
            downloads->addTask(
                makeShared<ResourceDownloadTask>(dependency->pack, dependency->version, mods.model.get(), true, "dependency"));
        TaskEnds installed(downloads.get());
        QVERIFY(run(downloads, installed));
        QVERIFY2(downloads->wasSuccessful(), qPrintable(downloads->failReason()));

        // Comparing whole files works because modJar gives the same bytes for the same name and
        // version.
        QCOMPARE(mods.read(QStringLiteral("Chunky-1.4.16.jar")), modJar(QStringLiteral("chunky"), QStringLiteral("1.4.16")));
        QCOMPARE(mods.read(QStringLiteral("fabric-api-0.102.1+1.21.1.jar")),
                 modJar(QStringLiteral("fabric-api"), QStringLiteral("0.102.1")));
        // The records are looked up by slug, while the file name comes from the version's file
        // entry, hence "chunky" against "Chunky-1.4.16.jar".
        QCOMPARE(mods.record(QStringLiteral("chunky")).filename, QStringLiteral("Chunky-1.4.16.jar"));
        QCOMPARE(mods.record(QStringLiteral("fabric-api")).filename, QStringLiteral("fabric-api-0.102.1+1.21.1.jar"));
        QCOMPARE(mods.record(QStringLiteral("fabric-api")).projectId.toString(), QStringLiteral("P7dR8mSH"));

        // Starts from a wrong count of 4, so the 0 expected below can only come from the check
        // writing it.
        mods.instance->setModUpdateCount(4);
        auto check = makeShared<ModUpdateCheckTask>(mods.instance.get());
        TaskEnds checked(check.get());
        QVERIFY(run(check, checked));
        QVERIFY2(check->wasSuccessful(), qPrintable(check->failReason()));
        QCOMPARE(checked.ends(), 1);
        QCOMPARE(check->updateCount(), 0);
        QCOMPARE(mods.instance->modUpdateCount(), 0);
        QVERIFY(!mods.instance->hasModUpdates());
        const auto requests = m_server->requestsTo(QStringLiteral("/v2/version_files/update"));
        // Both installed mods are asked about in a single request that carries two hashes, not one
        // request per mod.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(QJsonDocument::fromJson(requests.first().body).object().value("hashes").toArray().size(), 2);
    }

    void countsTheUpdatesOfBothPlatforms()
    {
        ModsFolder mods(QStringLiteral("1.19.2"), {ModLoaderType::Fabric});
        installThreeOutdatedMods(mods);
        // Created after the installs, so it counts only the changes made by the checks.
        QSignalSpy changed(mods.instance.get(), &BaseInstance::propertiesChanged);

        auto check = makeShared<ModUpdateCheckTask>(mods.instance.get());
        TaskEnds ends(check.get());
        QVERIFY(run(check, ends));
        QVERIFY2(check->wasSuccessful(), qPrintable(check->failReason()));
        QCOMPARE(ends.ends(), 1);
        QCOMPARE(check->updateCount(), 3);
        QCOMPARE(mods.instance->modUpdateCount(), 3);
        QVERIFY(mods.instance->hasModUpdates());
        // The count goes from 0 to 3 in one step: one signal for the whole check, not one per
        // platform or mod.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(check->getStatus(), QStringLiteral("Checking mod updates for %1").arg(mods.instance->name()));

        // Once every update is applied, the next run finds none.
        QList<Resource*> modrinth;
        // Each platform has its own check task, so the resources are split by the provider in
        // their metadata. This relies on each resource here having metadata, which the three
        // installs provide.
        QList<Resource*> flame;
        for (Resource* resource : mods.model->allResources())
            (resource->metadata()->provider == ResourceProvider::Flame ? flame : modrinth).append(resource);
        QList<Version> versions{Version(QStringLiteral("1.19.2"))};
        auto modrinthCheck =
            makeShared<ModrinthCheckUpdate>(modrinth, versions, QList<ModLoaderType>{ModLoaderType::Fabric}, mods.model.get());
        auto flameCheck = makeShared<FlameCheckUpdate>(flame, versions, QList<ModLoaderType>{ModLoaderType::Fabric}, mods.model.get());
        // The two tasks have different classes, so both are converted to Task::Ptr to fit in one
        // list.
        for (const Task::Ptr& task : {Task::Ptr(modrinthCheck), Task::Ptr(flameCheck)}) {
            TaskEnds checked(task.get());
            QVERIFY(run(task, checked));
            QVERIFY(task->wasSuccessful());
        }
        auto apply = makeShared<ConcurrentTask>(QStringLiteral("apply"), 1);
        // Goes through the common base of the two checks, because getUpdates() is needed here and
        // Task::Ptr would not offer it. Each update already carries a download task that is ready
        // to run.
        for (auto* checkTask : std::initializer_list<CheckUpdateTask*>{modrinthCheck.get(), flameCheck.get()}) {
            for (const auto& update : checkTask->getUpdates())
                apply->addTask(update.download);
        }
        TaskEnds applied(apply.get());
        QVERIFY(run(apply, applied));
        QVERIFY2(apply->wasSuccessful(), qPrintable(apply->failReason()));

        // A new task for the second run. The count drops from 3 to 0, which is the second change
        // the spy sees.
        auto again = makeShared<ModUpdateCheckTask>(mods.instance.get());
        TaskEnds againEnds(again.get());
        QVERIFY(run(again, againEnds));
        QVERIFY2(again->wasSuccessful(), qPrintable(again->failReason()));
        QCOMPARE(again->updateCount(), 0);
        QVERIFY(!mods.instance->hasModUpdates());
        QCOMPARE(changed.count(), 2);
    }

    void nothingToCheckCountsZero_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("reloads");
        QTest::newRow("no game instance") << "not a game instance" << 0;
        QTest::newRow("no mods folder") << "no folder" << 0;
        QTest::newRow("files without metadata") << "no metadata" << 0;
        // Only the missing game version makes the check reload the profile, and it does so once;
        // the other rows end without a reload.
        QTest::newRow("no game component") << "no game" << 1;
    }

    void nothingToCheckCountsZero()
    {
        QFETCH(QString, situation);
        QFETCH(int, reloads);
        ModsFolder mods(QStringLiteral("1.19.2"));
        // The jar is written directly and not through a download, so it has no metadata. The "no
        // metadata" row needs no further setup.
        mods.write(QStringLiteral("plain.jar"), modJar(QStringLiteral("plain")));
        if (situation == "not a game instance")
            mods.info.profiles.clear();
        // The first row loses both its profile and its models, while "no folder" keeps the profile
        // and loses only the models.
        if (situation == "not a game instance" || situation == "no folder")
            mods.info.models.clear();
        if (situation == "no game")
            mods.setProfile(QString(), {ModLoaderType::Fabric});
        // Having nothing to check counts as a success with the result 0, so the old count of 2
        // must be replaced and the change signalled once. That differs from a failed check, which
        // leaves the count alone.
        mods.instance->setModUpdateCount(2);
        QSignalSpy changed(mods.instance.get(), &BaseInstance::propertiesChanged);

        auto check = makeShared<ModUpdateCheckTask>(mods.instance.get());
        TaskEnds ends(check.get());
        QVERIFY(run(check, ends));
        QVERIFY(check->wasSuccessful());
        QCOMPARE(ends.ends(), 1);
        QCOMPARE(check->updateCount(), 0);
        QCOMPARE(mods.instance->modUpdateCount(), 0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(mods.info.reloads, reloads);
        QVERIFY(m_server->requests().isEmpty());
    }

    void aReloadedProfileIsUsed()
    {
        ModsFolder mods(QStringLiteral("1.19.2"));
        installThreeOutdatedMods(mods);
        // Takes the game version away after the installs. The check then finds none, reloads once,
        // and receives the profile set in afterReload.
        mods.setProfile(QString(), {ModLoaderType::Fabric});
        GameInstanceInfo::Profile reloaded;
        reloaded.gameVersion = QStringLiteral("1.19.2");
        reloaded.loaders = {ModLoaderType::Fabric};
        mods.info.afterReload = reloaded;
        auto check = makeShared<ModUpdateCheckTask>(mods.instance.get());
        TaskEnds ends(check.get());
        QVERIFY(run(check, ends));
        QVERIFY(check->wasSuccessful());
        QCOMPARE(mods.info.reloads, 1);
        // All three updates are found only if the check uses the game version from after the
        // reload and not the empty one it saw first.
        QCOMPARE(check->updateCount(), 3);
    }

    void onlyThePlatformsNamedAreAsked()
    {
        ModsFolder mods(QStringLiteral("1.19.2"));
        installThreeOutdatedMods(mods);
        // Lithium loses its jar and its record, but twin loses only its record and its jar stays
        // behind. Either way no Modrinth mod is left to ask about, and only JEI remains.
        QVERIFY(QFile::remove(mods.path(QStringLiteral("lithium-fabric-mc1.19.2-0.10.4.jar"))));
        QVERIFY(QDir(mods.indexDir()).remove(QStringLiteral("lithium.pw.toml")));
        QVERIFY(QDir(mods.indexDir()).remove(QStringLiteral("twin.pw.toml")));
        // The installs made requests of their own, so the log is emptied to leave only those of
        // the check.
        m_server->clearRequests();
        auto check = makeShared<ModUpdateCheckTask>(mods.instance.get());
        TaskEnds ends(check.get());
        QVERIFY(run(check, ends));
        QVERIFY(check->wasSuccessful());
        QCOMPARE(check->updateCount(), 1);
        QCOMPARE(m_server->hits(QStringLiteral("/v2/version_files/update")), 0);
        QCOMPARE(m_server->hits(QStringLiteral("/v1/mods/238222/files")), 1);
    }

    void aFailedCheckKeepsTheCount()
    {
        ModsFolder mods(QStringLiteral("1.19.2"));
        installThreeOutdatedMods(mods);
        // Makes the Modrinth update request fail with an HTTP error, while CurseForge would still
        // answer.
        m_server->route(QStringLiteral("/v2/version_files/update"), TestHttpServer::Response::withStatus(502));
        mods.instance->setModUpdateCount(2);
        auto check = makeShared<ModUpdateCheckTask>(mods.instance.get());
        TaskEnds ends(check.get());
        // run() gives true here as well, since a failure is also an end; the spy on the next line
        // tells the two apart.
        QVERIFY(run(check, ends));
        QCOMPARE(ends.failed.count(), 1);
        QCOMPARE(ends.ends(), 1);
        // A failure must not overwrite the last known count, not even with a partial one.
        QCOMPARE(mods.instance->modUpdateCount(), 2);
        // The Modrinth check failed, so the sequence ended before CurseForge.
        QCOMPARE(m_server->hits(QStringLiteral("/v1/mods/238222/files")), 0);
    }

    void theCheckBeginsOnce()
    {
        ModsFolder mods(QStringLiteral("1.19.2"));
        installThreeOutdatedMods(mods);
        m_server->clearRequests();
        auto check = makeShared<ModUpdateCheckTask>(mods.instance.get());
        TaskEnds ends(check.get());
        // Started by hand instead of through run(), because the calls below have to fall between
        // the start and the wait.
        check->start();
        // As the timer would, before the rescan reports: the late report then changes nothing.
        QVERIFY(QMetaObject::invokeMethod(check.get(), "onModsLoaded"));
        // The second call has to be ignored, otherwise the platforms would be asked twice and the
        // task could end twice. invokeMethod finds the slot by name, and runs it at once because
        // the task lives in this thread.
        QVERIFY(QMetaObject::invokeMethod(check.get(), "onModsLoaded"));
        QVERIFY(ends.wait(10000));
        // Leaves time for the late rescan report, or a second end signal, to arrive before the
        // ends are counted.
        QTest::qWait(100);
        QCOMPARE(ends.ends(), 1);
        QCOMPARE(m_server->hits(QStringLiteral("/v2/version_files/update")), 1);
        // A finish report that comes after the task has ended must not make it end again.
        QVERIFY(QMetaObject::invokeMethod(check.get(), "onCheckFinished"));
        QCOMPARE(ends.ends(), 1);
    }

    void abortAndAVanishingInstanceEndTheTask_data()
    {
        QTest::addColumn<bool>("deleteInstance");
        QTest::newRow("abort") << false;
        QTest::newRow("instance deleted") << true;
    }

    void abortAndAVanishingInstanceEndTheTask()
    {
        QFETCH(bool, deleteInstance);
        ModsFolder mods(QStringLiteral("1.19.2"));
        installThreeOutdatedMods(mods);
        TestHttpServer::Response slow = jsonAnswer("{}");
        // The answer takes two seconds, so the check is still waiting for it when the abort or the
        // deletion happens.
        slow.delayMs = 2000;
        m_server->route(QStringLiteral("/v2/version_files/update"), slow);
        m_server->clearRequests();
        mods.instance->setModUpdateCount(2);

        auto check = makeShared<ModUpdateCheckTask>(mods.instance.get());
        TaskEnds ends(check.get());
        check->start();
        // Keeps processing events until the request has arrived, which makes sure that the task is
        // interrupted in the middle of a check.
        QTRY_VERIFY(m_server->hits(QStringLiteral("/v2/version_files/update")) == 1);
        if (deleteInstance) {
            // The model entries go before the model itself, and the instance goes last. The task
            // outlives all of them, as the local pointer still holds it.
            mods.info.models.clear();
            mods.model.reset();
            mods.instance.reset();
        } else {
            QVERIFY(check->abort());
            // An abort keeps the old count, as a failure does. The other row cannot check this,
            // since its instance is gone.
            QCOMPARE(mods.instance->modUpdateCount(), 2);
        }
        QVERIFY(ends.wait(3000));
        QTest::qWait(100);
        // Both rows end as aborted and exactly once: a vanished instance is not reported as a
        // failure. The short wait before gives a second signal the chance to show up.
        QCOMPARE(ends.aborted.count(), 1);
        QCOMPARE(ends.ends(), 1);
    }
};

QTEST_GUILESS_MAIN(ModUpdateCheckTaskTest)
#include "tst_ModUpdateCheckTask.moc"
