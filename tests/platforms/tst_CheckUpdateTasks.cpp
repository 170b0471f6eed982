/*
 * Runs the Modrinth and CurseForge update checks against recorded project data on a local server,
 * then compares the offered updates, the reported problems and the requests sent. init() creates a
 * server with a fake of both platforms for each test. The install helpers register versions there,
 * write a jar, record its metadata and rescan the folder, in that order, so that the resource they
 * return carries its record. Check joins a task with listeners for its reports and its end,
 * connected before the start. A route that a test sets on the server takes the place of the fake's
 * answer, and the tests of BlockedMod at the end need no server.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "ModUpdatesFixture.h"
#include "PeakMemory.h"
#include "SharedSizeLimit.h"
#include "flame/FlameCheckUpdate.h"
#include "flame/FlameModIndex.h"
#include "modplatform/BlockedMod.h"
#include "modrinth/ModrinthCheckUpdate.h"

using ModPlatform::ModLoaderType;
using ModPlatform::ResourceProvider;
using Loaders = QList<ModLoaderType>;

namespace {

// A missing id is a mistake in the test data and not a result to compare, so the run is aborted.
// qFatal() does not return, and so the function needs no value after the loop.
QJsonObject lithiumVersion(const QString& id)
{
    for (const QJsonValue& value : fixtureArray(QStringLiteral("modrinth-lithium-versions.json"))) {
        if (value.toObject().value(QStringLiteral("id")).toString() == id)
            return value.toObject();
    }
    qFatal("no lithium version %s", qPrintable(id));
}

// The recorded answer wraps the project in "data"; the inner object is what addFlameProject()
// takes.
QJsonObject jeiProject()
{
    return fixtureObject(QStringLiteral("curseforge-mod-238222.json")).value(QStringLiteral("data")).toObject();
}

// Searches just the latestFiles list inside the recorded project, so an id has to be one of those
// entries. As with lithiumVersion(), an unknown id ends the run.
QJsonObject jeiFile(int id)
{
    for (const QJsonValue& value : jeiProject().value(QStringLiteral("latestFiles")).toArray()) {
        if (value.toObject().value(QStringLiteral("id")).toInt() == id)
            return value.toObject();
    }
    qFatal("no JEI file %d", id);
}

// An older JEI file for Fabric 1.20.1 in the shape of the recorded one.
QJsonObject olderJeiFile()
{
    QJsonObject file = jeiFile(5626487);
    // The id has to differ from the recorded file's, as ids tell the check which file is
    // installed.
    file.insert(QStringLiteral("id"), 4600001);
    file.insert(QStringLiteral("displayName"), QStringLiteral("jei-1.20.1-fabric-15.0.0.1.jar"));
    file.insert(QStringLiteral("fileName"), QStringLiteral("jei-1.20.1-fabric-15.0.0.1.jar"));
    // The choice of the newest file goes by date, so this early date makes the file the older one.
    // Fields not replaced here, such as the loader and game version entries, stay as recorded.
    file.insert(QStringLiteral("fileDate"), QStringLiteral("2023-07-01T10:00:00.000Z"));
    return file;
}

// The values that record() writes. The tests fill them by position in braces, so moving a member
// changes the meaning of those calls.
struct Installed {
    QString fileName;
    QString slug;
    ResourceProvider provider = ResourceProvider::Modrinth;
    // The ids are variants because the platforms differ: Modrinth uses text such as "gvQqBUqZ",
    // CurseForge numbers such as 238222.
    QVariant projectId;
    QVariant fileId;
    // Names the digest in hash. Modrinth is asked by SHA-512, so a record in another format makes
    // that check read the file itself.
    QString hashFormat;
    QString hash;
    QString versionNumber;
    ModPlatform::ModLoaderTypes loaders;
};

// Writes the metadata entry, as an earlier install would have.
void record(const ModsFolder& mods, const Installed& installed)
{
    Packwiz::V1::Mod mod;
    mod.slug = installed.slug;
    // The slug doubles as the displayed name; the tests need no separate one.
    mod.name = installed.slug;
    mod.filename = installed.fileName;
    mod.provider = installed.provider;
    mod.projectId = installed.projectId;
    mod.fileId = installed.fileId;
    mod.hashFormat = installed.hashFormat;
    mod.hash = installed.hash;
    mod.versionNumber = installed.versionNumber;
    mod.loaders = installed.loaders;
    // The mode says where the download comes from: CurseForge entries refer to the platform's
    // metadata, others hold a URL.
    mod.mode = installed.provider == ResourceProvider::Flame ? QStringLiteral("metadata:curseforge") : QStringLiteral("url");
    // This changes the index on disk. The model learns of it at the next rescan(), which callers
    // run before they ask for the resource.
    Packwiz::V1::updateModIndex(mods.indexDir(), mod);
}

// What a check reported.
struct CheckReports {
    // The lambda captures this object and has no context object to end the connection early. The
    // listener must therefore stay at its address for as long as the task may report.
    explicit CheckReports(CheckUpdateTask* task)
    {
        QObject::connect(task, &CheckUpdateTask::checkFailed, [this](Resource* r, const QString& reason, const QUrl& url) {
            resources.append(r);
            reasons.append(reason);
            urls.append(url);
        });
    }
    // The three lists grow together, so the same index in them describes one report. The resources
    // belong to the model and are not owned here.
    QList<Resource*> resources;
    QStringList reasons;
    QList<QUrl> urls;
};

// The result says whether the task ended within ten seconds, not whether it succeeded: a failed
// check also gives true, and the failure tests then look at ends.failed. The listener has to be
// connected to the task beforehand, or a quick end would be missed.
bool run(const Task::Ptr& task, TaskEnds& ends)
{
    task->start();
    return ends.wait(10000);
}

// A check of the given resources, with what it reported and how it ended. The check keeps the
// resources and game versions by reference: the caller's list and this copy outlive it.
template <typename CheckTask>
struct Check {
    // The resources are passed on to the task by reference, hence the non-const parameter. A
    // temporary list cannot be given, which keeps callers from passing one that would be gone
    // before run().
    Check(QList<Resource*>& resources, QList<Version> versions, const Loaders& loaders, ModsFolder& mods)
        : gameVersions(std::move(versions)),
          task(makeShared<CheckTask>(resources, gameVersions, loaders, mods.model.get())),
          reports(task.get()),
          ends(task.get())
    {
    }

    // The leading :: is needed because inside the struct the member's name hides the free
    // function.
    bool run() { return ::run(task, ends); }

    // The order of the members matters, since they are initialised in the order of their
    // declaration: the versions exist before the task refers to them, and the task before the two
    // listeners connect to it. On destruction the task goes before the versions.
    QList<Version> gameVersions;
    shared_qobject_ptr<CheckTask> task;
    CheckReports reports;
    TaskEnds ends;
};

}  // namespace

// The Modrinth and CurseForge update checks, the choice of CurseForge's newest file, and blocked files.
class CheckUpdateTasksTest : public QObject {
    Q_OBJECT

    ModUpdatesServices m_services;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<FakeModPlatforms> m_platforms;

    // Lithium 0.10.4 for 1.19.2 installed from Modrinth, 0.11.1 served as the newest.
    Resource* installOldLithium(ModsFolder& mods, bool newest = false, const QString& fileName = QStringLiteral("lithium.jar"))
    {
        // The version text goes into the jar, so the two jars differ in content and therefore in
        // their digests, by which Modrinth is asked.
        const QByteArray oldJar = modJar(QStringLiteral("lithium"), QStringLiteral("0.10.4"));
        const QByteArray newJar = modJar(QStringLiteral("lithium"), QStringLiteral("0.11.1"));
        m_platforms->addModrinthVersion(lithiumVersion(QStringLiteral("7scJ9RTg")), oldJar);
        m_platforms->addModrinthVersion(lithiumVersion(QStringLiteral("m6sVgAi6")), newJar);
        // With newest set, the jar, version id, digest and version number all switch to 0.11.1
        // together. Changing one without the others would describe an install that does not match
        // its file.
        const QByteArray installed = newest ? newJar : oldJar;
        mods.write(fileName, installed);
        record(mods, {fileName, QStringLiteral("lithium"), ResourceProvider::Modrinth, QStringLiteral("gvQqBUqZ"),
                      newest ? QStringLiteral("m6sVgAi6") : QStringLiteral("7scJ9RTg"), QStringLiteral("sha512"),
                      FakeModPlatforms::sha512(installed), newest ? QStringLiteral("mc1.19.2-0.11.1") : QStringLiteral("mc1.19.2-0.10.4"),
                      ModLoaderType::Fabric});
        // Without the rescan the model would know neither the new jar nor its record.
        mods.rescan();
        return mods.resource(fileName);
    }

    // Three files are served for the project: the installed 4600001, the newer Fabric file 5626487
    // and the Forge file 5626488, which must not be picked for a Fabric install. With
    // newestDownloadable false, the newer Fabric file is known to the API but cannot be downloaded
    // through it.
    Resource* installOldJei(ModsFolder& mods, bool newestDownloadable = true)
    {
        const QByteArray oldJar = modJar(QStringLiteral("jei"), QStringLiteral("15.0.0.1"));
        m_platforms->addFlameProject(jeiProject());
        m_platforms->addFlameFile(olderJeiFile(), oldJar);
        m_platforms->addFlameFile(jeiFile(5626487), modJar(QStringLiteral("jei"), QStringLiteral("15.12.2.51")), newestDownloadable);
        m_platforms->addFlameFile(jeiFile(5626488), modJar(QStringLiteral("jei-forge")));
        mods.write(QStringLiteral("jei.jar"), oldJar);
        // CurseForge entries are recorded with numeric ids and a SHA-1 digest, where the Modrinth
        // helper uses text ids and SHA-512.
        record(mods, {QStringLiteral("jei.jar"), QStringLiteral("jei"), ResourceProvider::Flame, 238222, 4600001, QStringLiteral("sha1"),
                      FakeModPlatforms::sha1(oldJar), QStringLiteral("15.0.0.1"), ModLoaderType::Fabric});
        mods.rescan();
        return mods.resource(QStringLiteral("jei.jar"));
    }

private Q_SLOTS:
    void init()
    {
        // A new server for each test means that request counts start at zero and no route is left
        // from the test before.
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->listen());
        m_services.useServer(*m_server);
        m_platforms = std::make_unique<FakeModPlatforms>(*m_server);
        // The project is picked by position, so reordering the recorded list would change what the
        // Modrinth tests are served.
        m_platforms->addModrinthProject(fixtureArray(QStringLiteral("modrinth-projects.json")).at(3).toObject());
    }

    void cleanup()
    {
        // The fake was built on a reference to the server and is therefore released first.
        m_platforms.reset();
        m_server.reset();
    }

    // ---- Modrinth ----

    void modrinthFindsTheNewerVersion()
    {
        ModsFolder mods(QStringLiteral("1.19.2"));
        // The list is a named variable because the check refers to it until it ends.
        QList<Resource*> resources{installOldLithium(mods)};
        QVERIFY(resources.first());
        Check<ModrinthCheckUpdate> check(resources, {Version(QStringLiteral("1.19.2"))}, Loaders{ModLoaderType::Fabric}, mods);
        QVERIFY(check.run());
        QVERIFY2(check.task->wasSuccessful(), qPrintable(check.task->failReason()));
        // One end in total: a task that reported success and then another end would be counted
        // twice.
        QCOMPARE(check.ends.ends(), 1);
        QVERIFY(check.reports.resources.isEmpty());

        QCOMPARE(check.task->getUpdates().size(), 1);
        const auto& update = check.task->getUpdates().first();
        QCOMPARE(update.name, resources.first()->name());
        QCOMPARE(update.old_version, QStringLiteral("mc1.19.2-0.10.4"));
        QCOMPARE(update.new_version, QStringLiteral("mc1.19.2-0.11.1"));
        QCOMPARE(update.new_version_type, ModPlatform::IndexedVersionType(ModPlatform::IndexedVersionType::Release));
        QCOMPARE(update.provider, ResourceProvider::Modrinth);
        QVERIFY(update.changelog.contains("0.11.1") || !update.changelog.isNull());
        QVERIFY(update.enabled);
        QCOMPARE(update.download->getVersion().fileId.toString(), QStringLiteral("m6sVgAi6"));
        // The checked mod itself is listed for the later look at dependencies. The up-to-date
        // tests expect the same count without an update.
        QCOMPARE(check.task->getDependencies().size(), 1);

        const auto requests = m_server->requestsTo(QStringLiteral("/v2/version_files/update"));
        // One lookup is enough, as the first loader asked for already gives a version.
        QCOMPARE(requests.size(), 1);
        const QJsonObject body = QJsonDocument::fromJson(requests.first().body).object();
        QCOMPARE(body.value("algorithm").toString(), QStringLiteral("sha512"));
        QCOMPARE(body.value("loaders").toArray(), QJsonArray{"fabric"});
        QCOMPARE(body.value("game_versions").toArray(), QJsonArray{"1.19.2"});
        // The request carries the digest of the installed file. It is read from disk here before
        // the update below replaces that file.
        QCOMPARE(body.value("hashes").toArray(), QJsonArray{FakeModPlatforms::sha512(mods.read(QStringLiteral("lithium.jar")))});

        // The prepared task installs the update in the folder.
        TaskEnds installed(update.download.get());
        QVERIFY(run(update.download, installed));
        QVERIFY2(update.download->wasSuccessful(), qPrintable(update.download->failReason()));
        // The new file comes under the name Modrinth gives it, and the old one is gone; leaving
        // both would load the mod twice.
        QVERIFY(QFileInfo::exists(mods.path(QStringLiteral("lithium-fabric-mc1.19.2-0.11.1.jar"))));
        QVERIFY(!QFileInfo::exists(mods.path(QStringLiteral("lithium.jar"))));
        // The record has to move to the new version id, or the next check would offer the same
        // update again.
        QCOMPARE(mods.record(QStringLiteral("lithium")).fileId.toString(), QStringLiteral("m6sVgAi6"));
    }

    void modrinthUpToDate_data()
    {
        QTest::addColumn<QString>("hashFormat");
        // Both rows install the newest version and differ in where the SHA-512 for the lookup
        // comes from: the record in the first, the file in the second.
        QTest::newRow("digest on record") << "sha512";
        QTest::newRow("file hashed") << "sha1";
    }

    void modrinthUpToDate()
    {
        QFETCH(QString, hashFormat);
        ModsFolder mods(QStringLiteral("1.19.2"));
        Resource* lithium = installOldLithium(mods, true);
        if (hashFormat == "sha1") {
            // A record of another digest, as packwiz writes them: the file is read for its SHA-512.
            record(mods,
                   {QStringLiteral("lithium.jar"), QStringLiteral("lithium"), ResourceProvider::Modrinth, QStringLiteral("gvQqBUqZ"),
                    QStringLiteral("m6sVgAi6"), QStringLiteral("sha1"), FakeModPlatforms::sha1(mods.read(QStringLiteral("lithium.jar"))),
                    QStringLiteral("mc1.19.2-0.11.1"), ModLoaderType::Fabric});
            QVERIFY(mods.rescan());
            // Fetched again after the rescan so that the pointer refers to the resource as it is
            // with the new record.
            lithium = mods.resource(QStringLiteral("lithium.jar"));
        }
        QList<Resource*> resources{lithium};
        Check<ModrinthCheckUpdate> check(resources, {Version(QStringLiteral("1.19.2"))}, Loaders{ModLoaderType::Fabric}, mods);
        QVERIFY(check.run());
        QVERIFY(check.task->wasSuccessful());
        QVERIFY(check.task->getUpdates().isEmpty());
        // Counted although there is nothing to update: the dependencies of a current mod matter as
        // well.
        QCOMPARE(check.task->getDependencies().size(), 1);
        QVERIFY(check.reports.resources.isEmpty());
        QCOMPARE(m_server->hits(QStringLiteral("/v2/version_files/update")), 1);
    }

    void modrinthReinstallsAMissingFile()
    {
        ModsFolder mods(QStringLiteral("1.19.2"));
        installOldLithium(mods, true);
        // The file goes but its record stays, so the rescan lists the mod as not installed.
        QVERIFY(QFile::remove(mods.path(QStringLiteral("lithium.jar"))));
        QVERIFY(mods.rescan());
        // value(0) gives a null pointer for an empty list, so the next line fails the test instead
        // of the access crashing.
        Resource* missing = mods.model->allResources().value(0);
        QVERIFY(missing);
        QCOMPARE(missing->status(), ResourceStatus::NOT_INSTALLED);
        QList<Resource*> resources{missing};
        Check<ModrinthCheckUpdate> check(resources, {Version(QStringLiteral("1.19.2"))}, Loaders{ModLoaderType::Fabric}, mods);
        QVERIFY(check.run());
        QVERIFY(check.task->wasSuccessful());
        // The recorded version is already the newest. An update is offered all the same, because
        // the file it describes is missing.
        QCOMPARE(check.task->getUpdates().size(), 1);
    }

    void modrinthTriesTheLoadersInTurn()
    {
        ModsFolder mods(QStringLiteral("1.19.2"));
        // An empty object means that no hash was recognised, which makes the check go on to the
        // next loader.
        m_server->route(QStringLiteral("/v2/version_files/update"), jsonAnswer("{}"));
        mods.write(QStringLiteral("a.jar"), modJar(QStringLiteral("a")));
        mods.write(QStringLiteral("b.jar"), modJar(QStringLiteral("b")));
        // a is recorded for Quilt and Forge, b below for Fabric, while the check asks for Fabric.
        // The loaders on record are thus a second source for the lookups.
        record(mods, {QStringLiteral("a.jar"), QStringLiteral("a"), ResourceProvider::Modrinth, QStringLiteral("aaaaaaaa"),
                      QStringLiteral("va"), QStringLiteral("sha512"), FakeModPlatforms::sha512(modJar(QStringLiteral("a"))), QString(),
                      ModPlatform::ModLoaderTypes(ModLoaderType::Quilt) | ModLoaderType::Forge});
        record(mods,
               {QStringLiteral("b.jar"), QStringLiteral("b"), ResourceProvider::Modrinth, QStringLiteral("bbbbbbbb"), QStringLiteral("vb"),
                QStringLiteral("sha512"), FakeModPlatforms::sha512(modJar(QStringLiteral("b"))), QString(), ModLoaderType::Fabric});
        QVERIFY(mods.rescan());
        QList<Resource*> resources = mods.model->allResources();
        // Without game versions the request must leave the key out; an empty list would be a
        // filter of its own.
        Check<ModrinthCheckUpdate> check(resources, QList<Version>{}, Loaders{ModLoaderType::Fabric}, mods);
        QVERIFY(check.run());
        QVERIFY(check.task->wasSuccessful());

        QStringList loaders;
        QList<int> hashCounts;
        for (const auto& request : m_server->requestsTo(QStringLiteral("/v2/version_files/update"))) {
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            QVERIFY(!body.contains("game_versions"));
            loaders.append(body.value("loaders").toArray().first().toString());
            hashCounts.append(int(body.value("hashes").toArray().size()));
        }
        // Fabric, the loader asked for, comes first, followed by Forge and Quilt from a's record.
        // The requests carry 2, 2 and 1 hashes in that order.
        QCOMPARE(loaders, (QStringList{"fabric", "forge", "quilt"}));
        QCOMPARE(hashCounts, (QList<int>{2, 2, 1}));
        // Both mods are reported once the last loader has brought nothing, and the check still
        // counts as successful: finding no version is an answer, not a failure.
        QCOMPARE(check.reports.resources.size(), 2);
        QCOMPARE(check.reports.reasons.first(),
                 QStringLiteral(
                     "No valid version found for this resource. It's probably unavailable for the current game version / mod loader."));
        QCOMPARE(check.task->getProgress(), check.task->getTotalProgress() - 1);
    }

    void modrinthCountsFilesChosenForTheLoader_data()
    {
        QTest::addColumn<Loaders>("loaders");
        QTest::addColumn<int>("updates");
        // The rows differ in the loader alone. With Fabric the file can be recognised by its name;
        // with no loader nothing singles out one of the two files, so the version is not offered.
        QTest::newRow("chosen by the loader's name") << Loaders{ModLoaderType::Fabric} << 1;
        QTest::newRow("neither primary nor named") << Loaders{} << 0;
    }

    void modrinthCountsFilesChosenForTheLoader()
    {
        QFETCH(Loaders, loaders);
        QFETCH(int, updates);
        ModsFolder mods(QStringLiteral("1.19.2"));
        Resource* lithium = installOldLithium(mods);
        // The newest version has two files, neither marked primary.
        QJsonObject newest = lithiumVersion(QStringLiteral("m6sVgAi6"));
        // A copy of the real version gets its own id and a later date, so it is the newest one
        // served and the 0.11.1 version cannot hide the result.
        newest.insert(QStringLiteral("id"), QStringLiteral("twoFiles"));
        newest.insert(QStringLiteral("date_published"), QStringLiteral("2024-01-01T00:00:00Z"));
        QJsonObject sources = newest.value("files").toArray().first().toObject();
        sources.insert("filename", "lithium-mc1.19.2-0.11.2-sources.jar");
        sources.insert("primary", false);
        QJsonObject fabric = sources;
        fabric.insert("filename", "lithium-fabric-mc1.19.2-0.11.2.jar");
        // The sources come first in the list, so a check that simply took the first file would
        // pick the wrong one.
        newest.insert(QStringLiteral("files"), QJsonArray{sources, fabric});
        m_platforms->addModrinthVersion(newest, modJar(QStringLiteral("lithium"), QStringLiteral("0.11.2")),
                                        fabric.value("filename").toString());

        QList<Resource*> resources{lithium};
        Check<ModrinthCheckUpdate> check(resources, {Version(QStringLiteral("1.19.2"))}, loaders, mods);
        QVERIFY(check.run());
        QVERIFY(check.task->wasSuccessful());
        QCOMPARE(check.task->getUpdates().size(), updates);
        // In the row without an update the list is empty, and first() must not be called on it.
        if (updates)
            QCOMPARE(check.task->getUpdates().first().download->getFilename(), QStringLiteral("lithium-fabric-mc1.19.2-0.11.2.jar"));
    }

    void modrinthIdenticalFilesEachGetTheirUpdate()
    {
        ModsFolder mods(QStringLiteral("1.19.2"));
        installOldLithium(mods);
        // The copy has the same bytes and thus the same digest, so two resources stand behind one
        // hash.
        QVERIFY(QFile::copy(mods.path(QStringLiteral("lithium.jar")), mods.path(QStringLiteral("lithium-copy.jar"))));
        QVERIFY(mods.rescan());
        QList<Resource*> resources;
        for (Resource* resource : mods.model->allResources()) {
            // The copied jar has no record of its own. It receives the original's metadata under
            // its own file name, so that the two differ in nothing but the file.
            if (!resource->metadata()) {
                Packwiz::V1::Mod copy = *mods.resource(QStringLiteral("lithium.jar"))->metadata();
                copy.filename = resource->fileinfo().fileName();
                resource->setMetadata(copy);
            }
            resources.append(resource);
        }
        QCOMPARE(resources.size(), 2);
        Check<ModrinthCheckUpdate> check(resources, {Version(QStringLiteral("1.19.2"))}, Loaders{ModLoaderType::Fabric}, mods);
        QVERIFY(check.run());
        QVERIFY(check.task->wasSuccessful());
        // The answer is keyed by hash, so the single entry has to be applied to both resources;
        // keeping just one resource for a hash would lose an update.
        QCOMPARE(check.task->getUpdates().size(), 2);
        QCOMPARE(check.task->getDependencies().size(), 2);
        // The shared hash is sent once and not repeated for the second file.
        QCOMPARE(QJsonDocument::fromJson(m_server->requestsTo("/v2/version_files/update").first().body)
                     .object()
                     .value("hashes")
                     .toArray()
                     .size(),
                 1);
    }

    void modrinthFailuresAreNoUpToDate_data()
    {
        // The reported column tells whether the mod itself is named in a report. Failures of the
        // transfer are reported that way, while an answer that arrives but cannot be read just
        // fails the task.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("reported");
        QTest::addColumn<bool>("endless");  // the body over and over, without end
        QTest::newRow("unreachable") << 503 << QByteArray() << true << false;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << false << false;
        // The empty body with status 200 is the sign for modrinthFailuresAreNoUpToDate() to build
        // an answer at request time.
        QTest::newRow("version without its keys") << 200 << QByteArray() << false << false;
        // The text repeats without end, so it is the size limit and not the parser that has to
        // stop this answer.
        QTest::newRow("endless answer") << 200 << QByteArray("{\"a\": 1}    ") << true << true;
    }

    void modrinthFailuresAreNoUpToDate()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, reported);
        QFETCH(bool, endless);
        ModsFolder mods(QStringLiteral("1.19.2"));
        Resource* lithium = installOldLithium(mods);
        TestHttpServer::Response endlessAnswer = jsonAnswer(body);
        endlessAnswer.endless = true;
        // The order of the branches matters. The unreachable row has an empty body too, so the
        // status is tested first, and the endless row has a body, so it is tested before the plain
        // one.
        if (status != 200)
            m_server->route(QStringLiteral("/v2/version_files/update"), TestHttpServer::Response::withStatus(status));
        else if (endless)
            m_server->route(QStringLiteral("/v2/version_files/update"), endlessAnswer);
        else if (!body.isEmpty())
            m_server->route(QStringLiteral("/v2/version_files/update"), jsonAnswer(body));
        else
            m_server->route(QStringLiteral("/v2/version_files/update"), [lithium](const TestHttpServer::Request&) {
                // The entry is keyed by the installed file's hash so that the check takes it as
                // its own and goes on to read the version, which has an id and nothing else.
                const QString hash = lithium->metadata()->hash;
                return jsonAnswer(QJsonDocument(QJsonObject{{hash, QJsonObject{{"id", "x"}}}}).toJson());
            });
        QList<Resource*> resources{lithium};
        Check<ModrinthCheckUpdate> check(resources, {Version(QStringLiteral("1.19.2"))}, Loaders{ModLoaderType::Fabric}, mods);
        QVERIFY(check.run());
        // The point of the test: a check that could not be done must end as failed, since success
        // without updates would read as "up to date".
        QCOMPARE(check.ends.failed.count(), 1);
        QCOMPARE(check.ends.ends(), 1);
        QCOMPARE(check.reports.resources.size(), reported ? 1 : 0);
        if (reported)
            QVERIFY(check.reports.reasons.first().startsWith(QStringLiteral("Could not check for updates on Modrinth")));
        // The reason has to name the size, as an aborted transfer could otherwise pass for a
        // network error.
        if (endless)
            QVERIFY2(check.reports.reasons.first().contains(QStringLiteral("is too large")), qPrintable(check.reports.reasons.first()));
    }

    void modrinthAbort()
    {
        ModsFolder mods(QStringLiteral("1.19.2"));
        QList<Resource*> resources{installOldLithium(mods)};
        Check<ModrinthCheckUpdate> idle(resources, {Version(QStringLiteral("1.19.2"))}, Loaders{}, mods);
        // Aborting a check that was never started has to be accepted too.
        QVERIFY(idle.task->abort());

        TestHttpServer::Response slow = jsonAnswer("{}");
        // The delay leaves time to abort while the request is still unanswered.
        slow.delayMs = 2000;
        m_server->route(QStringLiteral("/v2/version_files/update"), slow);
        Check<ModrinthCheckUpdate> check(resources, {Version(QStringLiteral("1.19.2"))}, Loaders{}, mods);
        check.task->start();
        // Waits for the request to reach the server, so that the abort hits a running transfer and
        // not the moment before it.
        QTRY_VERIFY(m_server->hits(QStringLiteral("/v2/version_files/update")) == 1);
        QVERIFY(check.task->abort());
        QVERIFY(check.ends.wait(3000));
        // After the abort a late reply from the network job could make the task end a second time;
        // the pause gives it the chance before the ends are counted.
        QTest::qWait(50);
        QCOMPARE(check.ends.aborted.count(), 1);
        QCOMPARE(check.ends.ends(), 1);
    }

    // ---- CurseForge ----

    void latestFile_data()
    {
        QTest::addColumn<QList<QStringList>>("files");  // loader ids, date, name
        QTest::addColumn<Loaders>("loaders");
        QTest::addColumn<int>("fallback");
        QTest::addColumn<QString>("expected");
        // With no loader asked for, the date alone decides.
        QTest::newRow("no loaders: newest overall")
            << QList<QStringList>{{"forge", "2024-05-01", "forge"}, {"fabric", "2024-06-01", "fabric"}} << Loaders{} << 0 << "fabric";
        // A later file has to be strictly newer to replace the one found first, so equal dates
        // keep the order of the list.
        QTest::newRow("equal dates keep the first")
            << QList<QStringList>{{"forge", "2024-05-01", "first"}, {"fabric", "2024-05-01", "second"}} << Loaders{} << 0 << "first";
        // This row and the next ask for the same loader. With Fabric and loaderless files alone,
        // the newer loaderless one from June wins over Fabric's from May. A Forge file as a third
        // kind changes that, and the Fabric file is taken although both others are newer.
        QTest::newRow("loaderless newer, two keys") << QList<QStringList>{{"fabric", "2024-05-01", "fabric"}, {"", "2024-06-01", "plain"}}
                                                    << Loaders{ModLoaderType::Fabric} << 0 << "plain";
        QTest::newRow("loaderless newer, three keys")
            << QList<QStringList>{{"fabric", "2024-05-01", "fabric"}, {"", "2024-06-01", "plain"}, {"forge", "2024-07-01", "forge"}}
            << Loaders{ModLoaderType::Fabric} << 0 << "fabric";
        // Fabric has no file, so the fallback decides: Quilt from May is taken, and the newer
        // Forge file is not considered.
        QTest::newRow("fallback loader") << QList<QStringList>{{"quilt", "2024-05-01", "quilt"}, {"forge", "2024-07-01", "forge"}}
                                         << Loaders{ModLoaderType::Fabric} << int(ModLoaderType::Quilt) << "quilt";
        // A file for the wrong loader is not offered as a last resort; the result is empty.
        QTest::newRow("no fitting loader") << QList<QStringList>{{"forge", "2024-07-01", "forge"}} << Loaders{ModLoaderType::Fabric} << 0
                                           << "";
        QTest::newRow("nothing") << QList<QStringList>{} << Loaders{} << 0 << "";
    }

    void latestFile()
    {
        QFETCH(QList<QStringList>, files);
        QFETCH(Loaders, loaders);
        QFETCH(int, fallback);
        QFETCH(QString, expected);
        QList<ModPlatform::IndexedVersion> versions;
        for (const QStringList& file : files) {
            ModPlatform::IndexedVersion version;
            // An empty loader id stands for a file that names no loader.
            version.loaders = ModPlatform::ModLoaderTypes(ModPlatform::getModLoaderFromString(file.at(0)));
            // Dates are kept as text. In this year-first form, text order and time order agree.
            version.date = file.at(1);
            version.name = file.at(2);
            versions.append(version);
        }
        const auto latest = FlameCheckUpdate::getLatestVersion(versions, loaders, ModPlatform::ModLoaderTypes::fromInt(fallback));
        // An empty expected name means that no version may be returned at all.
        QCOMPARE(latest ? latest->name : QString(), expected);
    }

    void curseForgeFindsTheNewerFile_data()
    {
        QTest::addColumn<int>("pageSize");
        // 0 leaves the fake's answer in one page. 1 puts the project's three files on separate
        // pages, so the newer file has to be found across pages.
        QTest::newRow("one page") << 0;
        QTest::newRow("a file per page") << 1;
    }

    void curseForgeFindsTheNewerFile()
    {
        QFETCH(int, pageSize);
        ModsFolder mods(QStringLiteral("1.20.1"));
        // Set before the check runs, as the fake divides its answer when it is asked.
        m_platforms->flamePageSize = pageSize;
        QList<Resource*> resources{installOldJei(mods)};
        QVERIFY(resources.first());
        Check<FlameCheckUpdate> check(resources, {Version(QStringLiteral("1.20.1"))}, Loaders{ModLoaderType::Fabric}, mods);
        QVERIFY(check.run());
        QVERIFY2(check.task->wasSuccessful(), qPrintable(check.task->failReason()));
        QCOMPARE(check.ends.ends(), 1);
        QVERIFY(check.reports.resources.isEmpty());

        QCOMPARE(check.task->getUpdates().size(), 1);
        const auto& update = check.task->getUpdates().first();
        QCOMPARE(update.new_version, QStringLiteral("jei-1.20.1-fabric-15.12.2.51.jar"));
        QCOMPARE(update.old_version, QStringLiteral("15.0.0.1"));
        // The old digest is that of the jar still in the folder: the check alone has replaced
        // nothing yet.
        QCOMPARE(update.old_hash, FakeModPlatforms::sha1(mods.read(QStringLiteral("jei.jar"))));
        QCOMPARE(update.provider, ResourceProvider::Flame);
        // The changelog belongs to the offered file, so it carries that file's id.
        QCOMPARE(update.changelog, QStringLiteral("<p>Changes of 5626487</p>"));
        QCOMPARE(update.download->getVersion().fileId.toInt(), 5626487);
        QCOMPARE(check.task->getDependencies().size(), 1);

        const auto first = m_server->requestsTo(QStringLiteral("/v1/mods/238222/files")).first();
        QCOMPARE(first.query.queryItemValue("gameVersion"), QStringLiteral("1.20.1"));
        // The loader is not part of the query. Files for other loaders come back too, and the
        // check has to sort them out itself.
        QVERIFY(!first.query.hasQueryItem("modLoaderType"));
        // Three files at one per page take three requests; a single page takes one.
        QCOMPARE(m_server->hits(QStringLiteral("/v1/mods/238222/files")), pageSize ? 3 : 1);
    }

    void curseForgeComparesLikeWithLike_data()
    {
        QTest::addColumn<QString>("installedFormat");
        QTest::addColumn<int>("installedFile");
        QTest::addColumn<int>("updates");
        // SHA-1 on both sides can be compared directly. With MD5 on record the digests say nothing
        // about each other, so the file ids decide: 5626487 is the served file and 4600001 is not.
        QTest::newRow("same digest") << "sha1" << 5626487 << 0;
        QTest::newRow("digest of another kind, same file") << "md5" << 5626487 << 0;
        QTest::newRow("digest of another kind, older file") << "md5" << 4600001 << 1;
    }

    void curseForgeComparesLikeWithLike()
    {
        QFETCH(QString, installedFormat);
        QFETCH(int, installedFile);
        QFETCH(int, updates);
        ModsFolder mods(QStringLiteral("1.20.1"));
        // The jar is the same in the three rows, so a difference in the result can come from the
        // record alone.
        const QByteArray jar = modJar(QStringLiteral("jei"), QStringLiteral("15.12.2.51"));
        m_platforms->addFlameProject(jeiProject());
        m_platforms->addFlameFile(jeiFile(5626487), jar);
        mods.write(QStringLiteral("jei.jar"), jar);
        // The MD5 value is a fixed text and not computed from the jar; a check that compared it
        // with the served digest would see a change where the ids say there is none.
        const QString hash = installedFormat == "sha1" ? FakeModPlatforms::sha1(jar) : QStringLiteral("0123456789abcdef0123456789abcdef");
        record(mods, {QStringLiteral("jei.jar"), QStringLiteral("jei"), ResourceProvider::Flame, 238222, installedFile, installedFormat,
                      hash, QStringLiteral("15"), ModLoaderType::Fabric});
        QVERIFY(mods.rescan());
        QList<Resource*> resources{mods.resource(QStringLiteral("jei.jar"))};
        Check<FlameCheckUpdate> check(resources, {Version(QStringLiteral("1.20.1"))}, Loaders{ModLoaderType::Fabric}, mods);
        QVERIFY(check.run());
        QVERIFY(check.task->wasSuccessful());
        QCOMPARE(check.task->getUpdates().size(), updates);
    }

    void curseForgeReportsFilesToFetchByHand()
    {
        ModsFolder mods(QStringLiteral("1.20.1"));
        // The update exists but cannot be fetched through the API, so it has to turn into a report
        // and not into an update.
        QList<Resource*> resources{installOldJei(mods, false)};
        // A second project whose newest file is not downloadable either.
        QJsonObject other = jeiProject();
        // The second project needs its own id, slug and website link, because the page reported to
        // the user is built from the project's link.
        other.insert("id", 777777);
        other.insert("slug", "jei-addon");
        other.insert("name", "JEI Addon");
        other.insert("links", QJsonObject{{"websiteUrl", "https://www.curseforge.com/minecraft/mc-mods/jei-addon"}});
        m_platforms->addFlameProject(other);
        QJsonObject otherFile = jeiFile(5626487);
        // The recorded file is turned into one of the second project. Its id differs from the
        // 7000000 recorded as installed, so it counts as new.
        otherFile.insert("id", 7000001);
        otherFile.insert("modId", 777777);
        otherFile.insert("fileName", "jei-addon.jar");
        m_platforms->addFlameFile(otherFile, modJar(QStringLiteral("addon")), false);
        mods.write(QStringLiteral("addon.jar"), modJar(QStringLiteral("addon-old")));
        record(mods, {QStringLiteral("addon.jar"), QStringLiteral("jei-addon"), ResourceProvider::Flame, 777777, 7000000,
                      QStringLiteral("sha1"), QStringLiteral("00"), QStringLiteral("1"), ModLoaderType::Fabric});
        QVERIFY(mods.rescan());
        // The list is filled again because the rescan above followed the first install.
        resources = {mods.resource(QStringLiteral("jei.jar")), mods.resource(QStringLiteral("addon.jar"))};

        Check<FlameCheckUpdate> check(resources, {Version(QStringLiteral("1.20.1"))}, Loaders{ModLoaderType::Fabric}, mods);
        QVERIFY(check.run());
        QVERIFY(check.task->wasSuccessful());
        QVERIFY(check.task->getUpdates().isEmpty());
        // A mod that has to be fetched by hand is left out of the dependency list as well, unlike
        // one that is current or can be updated.
        QVERIFY(check.task->getDependencies().isEmpty());
        QCOMPARE(check.reports.resources.size(), 2);
        QCOMPARE(check.reports.reasons.first(),
                 QStringLiteral("Resource has a new update available, but is not downloadable using CurseForge."));
        // The address is the project's website link followed by /download/ and the file id. With
        // two projects, a mix-up of link and file would show.
        QVERIFY(check.reports.urls.contains(QUrl("https://www.curseforge.com/minecraft/mc-mods/jei/download/5626487")));
        QVERIFY(check.reports.urls.contains(QUrl("https://www.curseforge.com/minecraft/mc-mods/jei-addon/download/7000001")));
        // The details of the projects are asked for together in one POST, not with a request per
        // project.
        QCOMPARE(m_server->requestsTo(QStringLiteral("/v1/mods")).first().method, QByteArray("POST"));
    }

    void curseForgeFailuresAreNoUpToDate_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("endless");  // the body over and over, without end
        QTest::addColumn<int>("pageMiB");   // each page of a long list this large; 0: one answer
        QTest::newRow("unreachable") << 500 << QByteArray() << false << 0;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << false << 0;
        // Valid JSON without the data key must not be read as an empty list of files, which would
        // look like a project without updates.
        QTest::newRow("no data") << 200 << QByteArray("{\"error\": 1}") << false << 0;
        QTest::newRow("endless answer") << 200 << QByteArray("{\"data\": []}    ") << true << 0;
        // Pages of 4 MiB are meant to pass one by one; their sum is what goes over the limit.
        QTest::newRow("pages past their bound") << 200 << QByteArray() << false << 4;
    }

    void curseForgeFailuresAreNoUpToDate()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, endless);
        QFETCH(int, pageMiB);
        ModsFolder mods(QStringLiteral("1.20.1"));
        QList<Resource*> resources{installOldJei(mods)};
        TestHttpServer::Response answer = status == 200 ? jsonAnswer(body) : TestHttpServer::Response::withStatus(status);
        answer.endless = endless;
        // With pageMiB 0 this is empty, and the size comparison further down is skipped.
        const QByteArray padding(pageMiB * 1024 * 1024, ' ');
        if (pageMiB > 0) {
            m_server->route(QStringLiteral("/v1/mods/238222/files"), [padding](const TestHttpServer::Request& request) {
                const int index = request.query.queryItemValue("index").toInt();
                // 10000 entries at 50 a page announce 200 pages, far more than the limit lets
                // through.
                const QJsonObject pagination{{"index", index}, {"pageSize", 50}, {"resultCount", 50}, {"totalCount", 10000}};
                QByteArray page = QJsonDocument(QJsonObject{{"data", QJsonArray{}}, {"pagination", pagination}}).toJson();
                // JSON allows spaces after the opening brace, so the page grows to its size and
                // still parses.
                page.insert(page.indexOf('{') + 1, padding);
                return jsonAnswer(page);
            });
        } else {
            m_server->route(QStringLiteral("/v1/mods/238222/files"), answer);
        }
        Check<FlameCheckUpdate> check(resources, {Version(QStringLiteral("1.20.1"))}, Loaders{ModLoaderType::Fabric}, mods);
        QVERIFY(check.run());
        QCOMPARE(check.ends.failed.count(), 1);
        QCOMPARE(check.ends.ends(), 1);
        // The failure is reported for the resource under check, so the user can see which mod went
        // unchecked.
        QCOMPARE(check.reports.resources, resources);
        if (endless || pageMiB > 0)
            QVERIFY2(check.reports.reasons.first().contains(QStringLiteral("is too large")), qPrintable(check.reports.reasons.first()));
        // The allowance of eight pages is 32 MiB at 4 MiB a page. It covers the transfers that
        // were already under way when the limit was reached. Of the 200 announced pages, fewer
        // than 20 may be asked for.
        if (pageMiB > 0) {
            // A few pages fill the bound; the ones running beside them are cut off, the rest never sent.
            QVERIFY2(m_server->bodyBytesSent() < Net::SharedSizeLimit::kListPagesLimit + 8 * qint64(padding.size()),
                     qPrintable(QString::number(m_server->bodyBytesSent())));
            QVERIFY(m_server->hits(QStringLiteral("/v1/mods/238222/files")) < 20);
        }
    }

    // The pages of many resources are held under one bound for the whole check, not one each: with
    // pages this large the check fails as too large, says so once, tells every resource and holds
    // little meanwhile, where each resource's own bound let the memory grow with their number.
    void curseForgeCheckOfManyModsStaysUnderOneBound()
    {
        // 32 mods with pages of 8 MiB come to 256 MiB for the first pages alone, well above the
        // 160 MiB of growth accepted below.
        constexpr int kMods = 32;
        constexpr qint64 kMiB = 1024 * 1024;
        QTemporaryDir pages;
        const QString pagePath = pages.filePath(QStringLiteral("page.json"));
        {
            // A total of 100 at 50 a page promises a second page for each mod. The block around
            // this closes the file, and so writes it out fully, before the server reads it.
            const QJsonObject pagination{{"index", 0}, {"pageSize", 50}, {"resultCount", 50}, {"totalCount", 100}};
            QByteArray page = QJsonDocument(QJsonObject{{"data", QJsonArray{}}, {"pagination", pagination}}).toJson();
            page.insert(page.indexOf('{') + 1, QByteArray(8 * kMiB, ' '));
            QFile file(pagePath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(page), page.size());
        }
        ModsFolder mods(QStringLiteral("1.20.1"));
        for (int i = 0; i < kMods; ++i) {
            const QString name = QStringLiteral("mod%1.jar").arg(i);
            const QByteArray jar = modJar(QStringLiteral("mod%1").arg(i));
            mods.write(name, jar);
            record(mods, {name, QStringLiteral("mod%1").arg(i), ResourceProvider::Flame, 100000 + i, 1000 + i, QStringLiteral("sha1"),
                          FakeModPlatforms::sha1(jar), QStringLiteral("1"), ModLoaderType::Fabric});
            // Served from a file, since the server runs in the same process and copies held in its
            // routes would count in the memory measured.
            m_server->route(QStringLiteral("/v1/mods/%1/files").arg(100000 + i), TestHttpServer::Response::file(pagePath));
        }
        QVERIFY(mods.rescan());
        QList<Resource*> resources;
        for (int i = 0; i < kMods; ++i)
            resources.append(mods.resource(QStringLiteral("mod%1.jar").arg(i)));
        // A mod that the scan did not pick up would reach the check as a null pointer, so the test
        // stops here first.
        QVERIFY(!resources.contains(nullptr));

        Check<FlameCheckUpdate> check(resources, {Version(QStringLiteral("1.20.1"))}, Loaders{ModLoaderType::Fabric}, mods);
        // Created after the setup, so that the jars and records do not count towards the growth.
        const PeakMemory memory;
        QVERIFY(check.run());
        // The measurement is skipped where it cannot be taken; the other checks still hold there.
        if (memory.usable())
            QVERIFY2(memory.growth() < 160 * kMiB, qPrintable(QStringLiteral("%1 MiB").arg(memory.growth() / kMiB)));
        QCOMPARE(check.ends.ends(), 1);
        QCOMPARE(check.ends.failed.count(), 1);
        // 32 mods share the cause, and the message names it once instead of repeating it for each
        // of them.
        QCOMPARE(check.task->failReason().count(QStringLiteral("too large")), 1);
        // Mods whose pages were never asked for are reported too, as they remain unchecked just
        // like the others.
        QCOMPARE(check.reports.resources.size(), kMods);
        QVERIFY(check.reports.reasons.first().contains(QStringLiteral("too large")));
        int asked = 0;
        for (int i = 0; i < kMods; ++i)
            asked += m_server->hits(QStringLiteral("/v1/mods/%1/files").arg(100000 + i));
        // Fewer than half of the 32 mods may have been asked about: reaching the limit has to stop
        // the requests still waiting.
        QVERIFY2(asked < 16, qPrintable(QString::number(asked)));
    }

    // The changelogs of the updates are kept together under one bound as well: past it the updates
    // are still offered, the rest of them without their changelog.
    void curseForgeChangelogsOfManyUpdatesStayUnderOneBound()
    {
        constexpr int kMods = 32;
        constexpr qint64 kMiB = 1024 * 1024;
        QTemporaryDir files;
        const QString changelogPath = files.filePath(QStringLiteral("changelog.json"));
        {
            QFile file(changelogPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The text has 4 Mi characters, about 4 MiB as JSON but 8 MiB as a QString at two
            // bytes each. 32 of them would take 256 MiB.
            const QByteArray changelog = QJsonDocument(QJsonObject{{"data", QString(4 * kMiB, QLatin1Char('c'))}}).toJson();
            QCOMPARE(file.write(changelog), changelog.size());
        }
        ModsFolder mods(QStringLiteral("1.20.1"));
        QList<Resource*> resources;
        for (int i = 0; i < kMods; ++i) {
            // Project and file ids are spread by i. Sharing one id would merge the projects and
            // give fewer than 32 separate changelogs.
            const int projectId = 300000 + i;
            QJsonObject project = jeiProject();
            project.insert(QStringLiteral("id"), projectId);
            project.insert(QStringLiteral("slug"), QStringLiteral("jei%1").arg(i));
            m_platforms->addFlameProject(project);
            const QByteArray oldJar = modJar(QStringLiteral("jei%1").arg(i), QStringLiteral("1"));
            QJsonObject older = olderJeiFile();
            older.insert(QStringLiteral("modId"), projectId);
            older.insert(QStringLiteral("id"), 4000000 + i);
            m_platforms->addFlameFile(older, oldJar);
            QJsonObject newer = jeiFile(5626487);
            newer.insert(QStringLiteral("modId"), projectId);
            newer.insert(QStringLiteral("id"), 6000000 + i);
            m_platforms->addFlameFile(newer, modJar(QStringLiteral("jei%1").arg(i), QStringLiteral("2")));
            // Replaces the fake's short changelog for the newer file, the one whose text the check
            // fetches.
            m_server->route(QStringLiteral("/v1/mods/%1/files/%2/changelog").arg(projectId).arg(6000000 + i),
                            TestHttpServer::Response::file(changelogPath));
            const QString name = QStringLiteral("jei%1.jar").arg(i);
            mods.write(name, oldJar);
            record(mods, {name, QStringLiteral("jei%1").arg(i), ResourceProvider::Flame, projectId, 4000000 + i, QStringLiteral("sha1"),
                          FakeModPlatforms::sha1(oldJar), QStringLiteral("1"), ModLoaderType::Fabric});
        }
        QVERIFY(mods.rescan());
        for (int i = 0; i < kMods; ++i)
            resources.append(mods.resource(QStringLiteral("jei%1.jar").arg(i)));
        QVERIFY(!resources.contains(nullptr));

        Check<FlameCheckUpdate> check(resources, {Version(QStringLiteral("1.20.1"))}, Loaders{ModLoaderType::Fabric}, mods);
        const PeakMemory memory;
        QVERIFY(check.run());
        if (memory.usable())
            QVERIFY2(memory.growth() < 160 * kMiB, qPrintable(QStringLiteral("%1 MiB").arg(memory.growth() / kMiB)));
        // Unlike the lists of files, the changelog is an extra: going over the limit here must not
        // fail the check.
        QVERIFY2(check.task->wasSuccessful(), qPrintable(check.task->failReason()));
        QCOMPARE(check.task->getUpdates().size(), kMods);
        qint64 held = 0;
        int withChangelog = 0;
        for (const auto& update : check.task->getUpdates()) {
            // size() counts characters, so it is multiplied by the two bytes of a QChar to compare
            // with a limit in bytes.
            held += update.changelog.size() * qint64(sizeof(QChar));
            if (!update.changelog.isEmpty())
                ++withChangelog;
        }
        QVERIFY2(held <= NetJob::kHeldAnswersLimit, qPrintable(QString::number(held)));
        // Some changelogs have to be there and some missing. With none, the limit would cut too
        // early; with 32, it would not have applied.
        QVERIFY(withChangelog > 0);
        QVERIFY(withChangelog < kMods);
    }

    void curseForgeWithoutAFittingFile()
    {
        ModsFolder mods(QStringLiteral("1.20.1"));
        QList<Resource*> resources{installOldJei(mods)};
        // CurseForge has files of this project for Forge and Fabric on 1.20.1, none for 1.16.5.
        Check<FlameCheckUpdate> check(resources, {Version(QStringLiteral("1.16.5"))}, Loaders{ModLoaderType::Fabric}, mods);
        QVERIFY(check.run());
        QVERIFY(check.task->wasSuccessful());
        // The project was read successfully and merely has nothing for this version, so the task
        // succeeds and the mod is reported with the same sentence as on Modrinth.
        QCOMPARE(
            check.reports.reasons,
            QStringList{"No valid version found for this resource. It's probably unavailable for the current game version / mod loader."});
    }

    void curseForgeAbort()
    {
        ModsFolder mods(QStringLiteral("1.20.1"));
        QList<Resource*> resources{installOldJei(mods)};
        TestHttpServer::Response slow = jsonAnswer("{\"data\": []}");
        slow.delayMs = 2000;
        m_server->route(QStringLiteral("/v1/mods/238222/files"), slow);
        Check<FlameCheckUpdate> check(resources, {Version(QStringLiteral("1.20.1"))}, Loaders{ModLoaderType::Fabric}, mods);
        check.task->start();
        // As in modrinthAbort(), the abort has to meet a request that the server has already
        // received.
        QTRY_VERIFY(m_server->hits(QStringLiteral("/v1/mods/238222/files")) == 1);
        QVERIFY(check.task->abort());
        QVERIFY(check.ends.wait(3000));
        QTest::qWait(50);
        QCOMPARE(check.ends.aborted.count(), 1);
        QCOMPARE(check.ends.ends(), 1);
        // An abort is the user's wish, so it must not be shown as a problem with the mod.
        QVERIFY(check.reports.resources.isEmpty());
    }

    // ---- blocked files ----

    void blockedFilesStayInTheirFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("disabled");
        // The expected path is relative to the instance's folder. An empty one means that
        // destinationPath() has to refuse and return an empty string.
        QTest::addColumn<QString>("expected");
        QTest::newRow("mods") << "jei.jar"
                              << "mods" << false << "mods/jei.jar";
        // A mod that was disabled keeps that state through the suffix added to its file name.
        QTest::newRow("disabled") << "jei.jar"
                                  << "mods" << true << "mods/jei.jar.disabled";
        // The name and the folder are tested separately, since either of them could lead out of
        // the instance by itself.
        QTest::newRow("climbing name") << "../jei.jar"
                                       << "mods" << false << "";
        QTest::newRow("climbing folder") << "jei.jar"
                                         << "../../elsewhere" << false << "";
        QTest::newRow("absolute folder") << "jei.jar"
                                         << "/etc" << false << "";
        QTest::newRow("empty name") << ""
                                    << "mods" << false << "";
        // Stored as a CurseForge install stores a name from the API.
        QTest::newRow("name with a colon") << "a:b.jar"
                                           << "mods" << false << "mods/a-b.jar";
        // A name that starts with a dot is refused and not rewritten, in contrast to the colon
        // above, which becomes a dash.
        QTest::newRow("hidden name") << ".b.jar"
                                     << "mods" << false << "";
    }

    void blockedFilesStayInTheirFolder()
    {
        QFETCH(QString, name);
        QFETCH(QString, folder);
        QFETCH(bool, disabled);
        QFETCH(QString, expected);
        // Filled by position: the name comes first, the folder sixth and the disabled flag
        // seventh. The fields left empty play no part in the path.
        BlockedMod mod{name, QString(), QString(), false, QString(), folder, disabled, false};
        QCOMPARE(mod.destinationPath(QStringLiteral("/games/inst/minecraft")),
                 expected.isEmpty() ? QString() : QStringLiteral("/games/inst/minecraft/") + expected);
    }

    void blockedModDebugText()
    {
        BlockedMod mod{QStringLiteral("jei.jar"),
                       QStringLiteral("https://example.org/d/1"),
                       QStringLiteral("ab12"),
                       true,
                       QStringLiteral("/home/u/Downloads/jei.jar"),
                       QStringLiteral("mods"),
                       false,
                       false};
        QString text;
        // The QDebug object is a temporary, so its text is complete in the string once this
        // statement ends.
        QDebug(&text) << mod;
        // The expected text ends in a space because QDebug separates items that way. The folder
        // and the two flags after it are not part of the output.
        QCOMPARE(text, QStringLiteral("{ name: jei.jar, websiteUrl: https://example.org/d/1, hash: ab12, matched: true, "
                                      "localPath: /home/u/Downloads/jei.jar} "));
    }
};

// The checks need an event loop and the network but no windows, so a core application is enough
// and no display is required.
QTEST_GUILESS_MAIN(CheckUpdateTasksTest)
#include "tst_CheckUpdateTasks.moc"
