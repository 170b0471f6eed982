/*
 * Checks the lookup of installed mod files on Modrinth and CurseForge against a local server that
 * plays both platforms. Each test fills a mods folder, rescans it so that the model holds the
 * files, builds the task from resources or known digests, and attaches Reports and TaskEnds before
 * starting it. Most run through runWithHashing(), which puts the hashing step in front where the
 * task has one. The results are then read from three sides: the reports for each resource, the
 * requests that reached the server, and the entries written to the index folder.
 */
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include "ModUpdatesFixture.h"
#include "SequentialTask.h"
#include "modplatform/EnsureMetadataTask.h"

namespace {

QJsonObject byId(const QJsonArray& array, const QString& key, const QVariant& id)
{
    for (const QJsonValue& value : array) {
        // Comparing as QVariant lets one helper serve Modrinth's text ids and CurseForge's
        // numbers, which JSON holds as doubles.
        if (value.toObject().value(key).toVariant() == id)
            return value.toObject();
    }
    // qFatal() ends the program, so there is no value to return after it; a missing fixture entry
    // stops the whole run, not just one test.
    qFatal("fixture entry %s missing", qPrintable(id.toString()));
}

// Records what the task reported, in order.
struct Reports {
    // The lambdas hold a pointer to this object and the connections have no context to cut them
    // off. The object must therefore stay in place for as long as the task may report, and must
    // exist before the task starts.
    explicit Reports(EnsureMetadataTask* task)
    {
        QObject::connect(task, &EnsureMetadataTask::metadataReady, [this](Resource* r) { ready.append(r); });
        QObject::connect(task, &EnsureMetadataTask::metadataFailed, [this](Resource* r) { failed.append(r); });
    }
    QList<Resource*> ready;
    QList<Resource*> failed;
};

}  // namespace

// Finding installed files on a platform by their digests and giving them their metadata entries.
class EnsureMetadataTaskTest : public QObject {
    Q_OBJECT

    ModUpdatesServices m_services;
    // The fake platforms are built on a reference to the server, so they are made after it and
    // must go before it.
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<FakeModPlatforms> m_platforms;

    // The file comes from the project fixture's own latestFiles, so its id and its project belong
    // together in the answers.
    QJsonObject jeiFile(int id) const
    {
        const QJsonObject mod = fixtureObject(QStringLiteral("curseforge-mod-238222.json")).value(QStringLiteral("data")).toObject();
        return byId(mod.value(QStringLiteral("latestFiles")).toArray(), QStringLiteral("id"), id);
    }

    // The hashing step, then the task, as the update dialog runs them.
    static bool runWithHashing(const EnsureMetadataTask::Ptr& task, TaskEnds& ends)
    {
        // The sequence is held by this local pointer, which keeps it alive until the wait below is
        // over.
        auto sequence = makeShared<SequentialTask>(QStringLiteral("ensure"));
        // A task that was given its digests has no hashing step, and a null pointer must not be
        // added to the sequence.
        if (task->hashingTask())
            sequence->addTask(task->hashingTask());
        sequence->addTask(task);
        sequence->start();
        // Waits for the end of the task under test, not of the sequence around it; a false result
        // means that ten seconds passed without one.
        return ends.wait(10000);
    }

    // Lithium and Fabric API as Modrinth knows them, with the bytes of their files.
    void serveModrinthMods(const QByteArray& lithium, const QByteArray& fabricApi)
    {
        // The bytes handed over must be those written to the mods folder, because the match is
        // made by digest. A test that needs only one of the mods passes "unused" for the other,
        // which matches no file in its folder.
        const QJsonArray projects = fixtureArray(QStringLiteral("modrinth-projects.json"));
        m_platforms->addModrinthProject(byId(projects, QStringLiteral("id"), QStringLiteral("gvQqBUqZ")));
        m_platforms->addModrinthProject(byId(projects, QStringLiteral("id"), QStringLiteral("P7dR8mSH")));
        m_platforms->addModrinthVersion(
            byId(fixtureArray(QStringLiteral("modrinth-lithium-versions.json")), QStringLiteral("id"), QStringLiteral("m6sVgAi6")),
            lithium);
        m_platforms->addModrinthVersion(fixtureArray(QStringLiteral("modrinth-fabric-api-version.json")).first().toObject(), fabricApi);
    }

private Q_SLOTS:
    void init()
    {
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->listen());
        // The services are pointed at the server before a task is made, so that the lookups go to
        // it and not to the real platforms.
        m_services.useServer(*m_server);
        m_platforms = std::make_unique<FakeModPlatforms>(*m_server);
    }

    void cleanup()
    {
        // Reverse order of init(): the platforms refer to the server and are taken down first.
        m_platforms.reset();
        m_server.reset();
    }

    void modrinthFindsRealFilesBySha512()
    {
        ModsFolder mods(QStringLiteral("1.19.2"));
        const QByteArray lithium = modJar(QStringLiteral("lithium"), QStringLiteral("0.11.1"));
        const QByteArray fabricApi = modJar(QStringLiteral("fabric-api"), QStringLiteral("0.102.1"));
        serveModrinthMods(lithium, fabricApi);
        QVERIFY(mods.write(QStringLiteral("lithium.jar"), lithium));
        QVERIFY(mods.write(QStringLiteral("fabric-api.jar.disabled"), fabricApi));
        // No platform entry has this digest. The file has to end up in the failed reports while
        // the task as a whole still succeeds.
        QVERIFY(mods.write(QStringLiteral("unknown.jar"), modJar(QStringLiteral("unknown"))));
        // The tasks take their resources from the model, which knows files written to the folder
        // only after a scan.
        QVERIFY(mods.rescan());

        QList<Resource*> resources = mods.model->allResources();
        QCOMPARE(resources.size(), 3);
        auto task = makeShared<EnsureMetadataTask>(resources, mods.indexDir(), ModPlatform::ResourceProvider::Modrinth);
        Reports reports(task.get());
        TaskEnds ends(task.get());
        QVERIFY(runWithHashing(task, ends));
        QVERIFY2(task->wasSuccessful(), qPrintable(task->failReason()));
        QCOMPARE(ends.ends(), 1);

        QCOMPARE(reports.ready.size(), 2);
        QCOMPARE(reports.failed, QList<Resource*>{mods.resource(QStringLiteral("unknown.jar"))});
        // Three files are looked up with one request for their digests, and the two projects found
        // with one more, so the number of requests does not grow with the number of mods.
        QCOMPARE(m_server->requestsTo(QStringLiteral("/v2/version_files")).size(), 1);
        const auto lookup = QJsonDocument::fromJson(m_server->requestsTo(QStringLiteral("/v2/version_files")).first().body).object();
        QCOMPARE(lookup.value(QStringLiteral("algorithm")).toString(), QStringLiteral("sha512"));
        QCOMPARE(m_server->requestsTo(QStringLiteral("/v2/projects")).size(), 1);

        const auto lithiumRecord = mods.record(QStringLiteral("lithium"));
        QCOMPARE(lithiumRecord.filename, QStringLiteral("lithium.jar"));
        QCOMPARE(lithiumRecord.projectId.toString(), QStringLiteral("gvQqBUqZ"));
        QCOMPARE(lithiumRecord.fileId.toString(), QStringLiteral("m6sVgAi6"));
        QCOMPARE(lithiumRecord.hash, FakeModPlatforms::sha512(lithium));
        // A disabled file is entered under its name without the ending.
        QCOMPARE(mods.record(QStringLiteral("fabric-api")).filename, QStringLiteral("fabric-api.jar"));
        // The index entry alone is not enough: the resource in the model must have its metadata
        // too, without another scan.
        QVERIFY(mods.resource(QStringLiteral("lithium.jar"))->metadata());
        QCOMPARE(mods.resource(QStringLiteral("lithium.jar"))->status(), ResourceStatus::INSTALLED);
    }

    // A single project is fetched from its own address and the address for many stays unused; the
    // tests with two mods see the opposite.
    void oneProjectIsAskedForAlone()
    {
        ModsFolder mods(QStringLiteral("1.19.2"));
        const QByteArray lithium = modJar(QStringLiteral("lithium"), QStringLiteral("0.11.1"));
        serveModrinthMods(lithium, "unused");
        QVERIFY(mods.write(QStringLiteral("lithium.jar"), lithium));
        QVERIFY(mods.rescan());

        auto task = makeShared<EnsureMetadataTask>(mods.resource(QStringLiteral("lithium.jar")), mods.indexDir(),
                                                   ModPlatform::ResourceProvider::Modrinth);
        Reports reports(task.get());
        TaskEnds ends(task.get());
        QVERIFY(runWithHashing(task, ends));
        QVERIFY(task->wasSuccessful());
        QCOMPARE(reports.ready.size(), 1);
        QCOMPARE(m_server->hits(QStringLiteral("/v2/project/gvQqBUqZ")), 1);
        QCOMPARE(m_server->hits(QStringLiteral("/v2/projects")), 0);
    }

    void knownDigestsOfBothKinds()
    {
        // Digests handed over whole, as a pack import has them: SHA-1 and SHA-512 each asked for by their kind.
        ModsFolder mods(QStringLiteral("1.19.2"));
        const QByteArray lithium = modJar(QStringLiteral("lithium"), QStringLiteral("0.11.1"));
        const QByteArray fabricApi = modJar(QStringLiteral("fabric-api"), QStringLiteral("0.102.1"));
        serveModrinthMods(lithium, fabricApi);
        QVERIFY(mods.write(QStringLiteral("lithium.jar"), lithium));
        QVERIFY(mods.write(QStringLiteral("fabric-api.jar"), fabricApi));
        QVERIFY(mods.rescan());

        // The keys are the digests and the values the resources they belong to. One key of each
        // kind is used, so the task has to tell them apart without being told.
        QHash<QString, Resource*> known{{FakeModPlatforms::sha1(lithium), mods.resource(QStringLiteral("lithium.jar"))},
                                        {FakeModPlatforms::sha512(fabricApi), mods.resource(QStringLiteral("fabric-api.jar"))}};
        auto task = makeShared<EnsureMetadataTask>(known, mods.indexDir(), ModPlatform::ResourceProvider::Modrinth);
        // With the digests known there is nothing to hash, so runWithHashing() starts the lookup
        // at once.
        QVERIFY(!task->hashingTask());
        Reports reports(task.get());
        TaskEnds ends(task.get());
        QVERIFY(runWithHashing(task, ends));
        QVERIFY2(task->wasSuccessful(), qPrintable(task->failReason()));
        QCOMPARE(reports.ready.size(), 2);
        QStringList algorithms;
        // A request names one algorithm for all its digests, so two kinds of digest need two
        // requests.
        for (const auto& request : m_server->requestsTo(QStringLiteral("/v2/version_files")))
            algorithms.append(QJsonDocument::fromJson(request.body).object().value(QStringLiteral("algorithm")).toString());
        // Sorted because the order in which the two requests arrive is not part of what is
        // checked.
        algorithms.sort();
        QCOMPARE(algorithms, (QStringList{"sha1", "sha512"}));
        // The entry holds the platform's SHA-512 of the very file that was found.
        QCOMPARE(mods.record(QStringLiteral("lithium")).hash, FakeModPlatforms::sha512(lithium));
    }

    void curseForgeFindsRealFilesByFingerprint()
    {
        ModsFolder mods(QStringLiteral("1.20.1"));
        const QByteArray jei = modJar(QStringLiteral("jei"), QStringLiteral("15.12.2.51"));
        m_platforms->addFlameProject(fixtureObject(QStringLiteral("curseforge-mod-238222.json")).value(QStringLiteral("data")).toObject());
        m_platforms->addFlameFile(jeiFile(5626487), jei);
        QVERIFY(mods.write(QStringLiteral("jei.jar"), jei));
        QVERIFY(mods.write(QStringLiteral("other.jar"), modJar(QStringLiteral("other"))));
        QVERIFY(mods.rescan());

        QList<Resource*> resources = mods.model->allResources();
        auto task = makeShared<EnsureMetadataTask>(resources, mods.indexDir(), ModPlatform::ResourceProvider::Flame);
        Reports reports(task.get());
        TaskEnds ends(task.get());
        QVERIFY(runWithHashing(task, ends));
        QVERIFY2(task->wasSuccessful(), qPrintable(task->failReason()));
        QCOMPARE(reports.ready, QList<Resource*>{mods.resource(QStringLiteral("jei.jar"))});
        QCOMPARE(reports.failed, QList<Resource*>{mods.resource(QStringLiteral("other.jar"))});

        const auto sent = QJsonDocument::fromJson(m_server->requestsTo(QStringLiteral("/v1/fingerprints")).first().body).object();
        // Looks for the one fingerprint rather than comparing the whole list, as that of other.jar
        // is sent along with it.
        QVERIFY(sent.value(QStringLiteral("fingerprints")).toArray().contains(FakeModPlatforms::fingerprint(jei)));
        QCOMPARE(m_server->hits(QStringLiteral("/v1/mods/238222")), 1);
        const auto record = mods.record(QStringLiteral("jei"));
        QCOMPARE(record.provider, ModPlatform::ResourceProvider::Flame);
        QCOMPARE(record.projectId.toInt(), 238222);
        QCOMPARE(record.fileId.toInt(), 5626487);
        QCOMPARE(record.filename, QStringLiteral("jei.jar"));
        // CurseForge entries are kept with a SHA-1 digest, where the Modrinth tests above find
        // SHA-512.
        QCOMPARE(record.hashFormat, QStringLiteral("sha1"));
        QCOMPARE(record.hash, FakeModPlatforms::sha1(jei));
    }

    void anEmptyMatchSkipsOnlyItself_data()
    {
        // Three kinds of useless match: no content, an id with an empty file, and a plain number
        // where an object belongs.
        QTest::addColumn<QJsonValue>("emptyMatch");
        QTest::newRow("empty match") << QJsonValue(QJsonObject());
        QTest::newRow("empty file") << QJsonValue(QJsonObject{{"id", 1}, {"file", QJsonObject()}});
        QTest::newRow("not an object") << QJsonValue(42);
    }

    void anEmptyMatchSkipsOnlyItself()
    {
        QFETCH(QJsonValue, emptyMatch);
        ModsFolder mods(QStringLiteral("1.20.1"));
        const QByteArray jei = modJar(QStringLiteral("jei"));
        m_platforms->addFlameProject(fixtureObject(QStringLiteral("curseforge-mod-238222.json")).value(QStringLiteral("data")).toObject());
        QJsonObject file = m_platforms->addFlameFile(jeiFile(5626487), jei);
        // A fingerprint above 2^31, as CurseForge has many, read as the unsigned number it is.
        file.insert(QStringLiteral("fileFingerprint"), 3096604870.0);
        // The useless match stands first, so a reader that gave up on it would never reach the
        // good one behind it.
        const QJsonObject answer{
            {"data", QJsonObject{{"exactMatches", QJsonArray{emptyMatch, QJsonObject{{"id", 238222}, {"file", file}}}}}}};
        // Set after the fake platforms have their entries, so this made-up answer is given in
        // place of theirs.
        m_server->route(QStringLiteral("/v1/fingerprints"), jsonAnswer(QJsonDocument(answer).toJson()));
        QVERIFY(mods.write(QStringLiteral("jei.jar"), jei));
        QVERIFY(mods.rescan());

        // The key is not the fingerprint of the jar's bytes; it only has to equal the number in
        // the answer. Read as a signed 32-bit number, 3096604870 would become 3096604870 -
        // 4294967296 = -1198362426 and the resource would not be found.
        QHash<QString, Resource*> known{{QStringLiteral("3096604870"), mods.resource(QStringLiteral("jei.jar"))}};
        auto task = makeShared<EnsureMetadataTask>(known, mods.indexDir(), ModPlatform::ResourceProvider::Flame);
        Reports reports(task.get());
        TaskEnds ends(task.get());
        QVERIFY(runWithHashing(task, ends));
        QVERIFY(task->wasSuccessful());
        QCOMPARE(reports.ready.size(), 1);
        // A digest handed over as text is sent on as text, so the expected array holds a string
        // and not a number.
        QCOMPARE(QJsonDocument::fromJson(m_server->requestsTo(QStringLiteral("/v1/fingerprints")).first().body)
                     .object()
                     .value(QStringLiteral("fingerprints"))
                     .toArray(),
                 QJsonArray{"3096604870"});
    }

    void identicalFilesEachGetTheirReport()
    {
        ModsFolder mods(QStringLiteral("1.19.2"));
        const QByteArray lithium = modJar(QStringLiteral("lithium"), QStringLiteral("0.11.1"));
        serveModrinthMods(lithium, "unused");
        QVERIFY(mods.write(QStringLiteral("lithium.jar"), lithium));
        QVERIFY(mods.write(QStringLiteral("lithium-copy.jar"), lithium));
        QVERIFY(mods.rescan());

        QList<Resource*> resources = mods.model->allResources();
        auto task = makeShared<EnsureMetadataTask>(resources, mods.indexDir(), ModPlatform::ResourceProvider::Modrinth);
        Reports reports(task.get());
        TaskEnds ends(task.get());
        QVERIFY(runWithHashing(task, ends));
        QVERIFY(task->wasSuccessful());
        // Both files have the same digest, so only one can be matched to it. The other must still
        // be reported, or a caller counting the reports would wait for it forever.
        QCOMPARE(reports.ready.size(), 1);
        QCOMPARE(reports.failed.size(), 1);
        // Which of the two is found is left open; the index entry only has to name the one that
        // was reported ready.
        QVERIFY(reports.ready.first() != reports.failed.first());
        QCOMPARE(mods.record(QStringLiteral("lithium")).filename, reports.ready.first()->fileinfo().fileName());
    }

    void existingMetadataOfThePlatformNeedsNoLookup()
    {
        ModsFolder mods(QStringLiteral("1.19.2"));
        QVERIFY(mods.write(QStringLiteral("lithium.jar"), modJar(QStringLiteral("lithium"))));
        // Written before the scan, so the resource gets its metadata from the index. The digest
        // "ab" does not belong to the jar, which shows that the entry is taken without comparing
        // the two.
        QVERIFY(mods.write(
            QStringLiteral(".index/lithium.pw.toml"),
            "filename = \"lithium.jar\"\nname = \"Lithium\"\n[download]\nmode = \"url\"\nhash-format = \"sha512\"\nhash = \"ab\"\n"
            "[update.modrinth]\nmod-id = \"gvQqBUqZ\"\nversion = \"m6sVgAi6\"\n"));
        QVERIFY(mods.rescan());
        // Checks the premise of the test: without metadata at this point the task would have a
        // reason to ask the server.
        QVERIFY(mods.resource(QStringLiteral("lithium.jar"))->metadata());

        QList<Resource*> resources = mods.model->allResources();
        auto task = makeShared<EnsureMetadataTask>(resources, mods.indexDir(), ModPlatform::ResourceProvider::Modrinth);
        Reports reports(task.get());
        TaskEnds ends(task.get());
        QVERIFY(runWithHashing(task, ends));
        QVERIFY(task->wasSuccessful());
        QCOMPARE(reports.ready.size(), 1);
        // Neither digests nor projects were asked for, and the status text below is still that of
        // the first step.
        QVERIFY(m_server->requests().isEmpty());
        QCOMPARE(task->getStatus(), QStringLiteral("Checking if resources have metadata..."));
    }

    void aFailedLookupFailsTheTask_data()
    {
        // The rows cover both lookups, each with an error status and with an answer of status 200
        // whose body is no use.
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("versions unreachable") << "/v2/version_files" << 503 << QByteArray();
        QTest::newRow("versions not JSON") << "/v2/version_files" << 200 << QByteArray("<html>busy</html>");
        QTest::newRow("versions of another shape") << "/v2/version_files" << 200 << QByteArray("[1, 2]");
        // Here the versions are found and the second lookup fails. Nothing may have been written
        // to the index by then.
        QTest::newRow("projects unreachable") << "/v2/projects" << 500 << QByteArray();
        QTest::newRow("projects not JSON") << "/v2/projects" << 200 << QByteArray("{");
    }

    void aFailedLookupFailsTheTask()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        ModsFolder mods(QStringLiteral("1.19.2"));
        const QByteArray lithium = modJar(QStringLiteral("lithium"), QStringLiteral("0.11.1"));
        // Two mods are needed: for a single one the task asks for that project alone, and the
        // answer set for /v2/projects would never be used.
        const QByteArray fabricApi = modJar(QStringLiteral("fabric-api"));
        serveModrinthMods(lithium, fabricApi);
        // Status 200 carries the body of the row; with another status the body is empty and left
        // out.
        m_server->route(path, status == 200 ? jsonAnswer(body) : TestHttpServer::Response::withStatus(status));
        QVERIFY(mods.write(QStringLiteral("lithium.jar"), lithium));
        QVERIFY(mods.write(QStringLiteral("fabric-api.jar"), fabricApi));
        QVERIFY(mods.rescan());

        QList<Resource*> resources = mods.model->allResources();
        auto task = makeShared<EnsureMetadataTask>(resources, mods.indexDir(), ModPlatform::ResourceProvider::Modrinth);
        Reports reports(task.get());
        bool reportedBeforeTheEnd = false;
        // Looks at the reports at the moment the task ends. Both files must be reported as failed
        // by then, since a listener may stop listening once the task has finished.
        connect(task.get(), &Task::finished, this, [&] { reportedBeforeTheEnd = reports.failed.size() == 2; });
        TaskEnds ends(task.get());
        QVERIFY(runWithHashing(task, ends));
        QCOMPARE(ends.failed.count(), 1);
        QCOMPARE(ends.ends(), 1);
        QVERIFY(reportedBeforeTheEnd);
        QVERIFY(reports.ready.isEmpty());
        // A failed lookup leaves no entries behind, not even for a mod whose version was found.
        QVERIFY(QDir(mods.indexDir()).entryList(QDir::Files).isEmpty());
    }

    void abortEndsAbortedAndReportsTheRest()
    {
        ModsFolder mods(QStringLiteral("1.19.2"));
        const QByteArray lithium = modJar(QStringLiteral("lithium"));
        TestHttpServer::Response slow = jsonAnswer("{}");
        // The answer is held back for two seconds, so the request is still open when the abort
        // comes.
        slow.delayMs = 2000;
        m_server->route(QStringLiteral("/v2/version_files"), slow);
        QVERIFY(mods.write(QStringLiteral("lithium.jar"), lithium));
        QVERIFY(mods.rescan());

        QHash<QString, Resource*> known{{FakeModPlatforms::sha512(lithium), mods.resource(QStringLiteral("lithium.jar"))}};
        auto task = makeShared<EnsureMetadataTask>(known, mods.indexDir(), ModPlatform::ResourceProvider::Modrinth);
        Reports reports(task.get());
        TaskEnds ends(task.get());
        task->start();
        // Aborting before the request has arrived would test a different moment, so the test waits
        // until the server has seen it.
        QTRY_VERIFY(!m_server->requests().isEmpty());
        QVERIFY(task->abort());
        QVERIFY(ends.wait(5000));
        // Gives the event loop a little more time, so that a second end signal sent late would be
        // counted below.
        QTest::qWait(50);
        QCOMPARE(ends.aborted.count(), 1);
        QCOMPARE(ends.ends(), 1);
        // The file was still waiting for its answer, and an abort must report it like any other
        // that was not found.
        QCOMPARE(reports.failed.size(), 1);
    }
};

// Files, network and JSON need only a core application, so the test runs without a display.
QTEST_GUILESS_MAIN(EnsureMetadataTaskTest)
#include "tst_EnsureMetadataTask.moc"
