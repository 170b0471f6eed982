/*
 * Runs GetModDependenciesTask against a local HTTP server that plays Modrinth, and checks what the
 * task collects, what it requests and how it ends. The helpers at the top reshape recorded JSON
 * into projects and versions; serve() publishes a version on the fake platform and parses it back,
 * and selected() wraps the result as a user's choice. A typical test sets up a ModsFolder,
 * publishes what the task may ask for, builds the task and starts it through run(). The server and
 * platform are rebuilt before every test and data row, so request counts start from zero.
 */
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include "GetModDependenciesTask.h"
#include "MessageCapture.h"
#include "ModUpdatesFixture.h"
#include "modrinth/ModrinthPackIndex.h"

using Entry = GetModDependenciesTask::PackDependency;
using ModPlatform::ModLoaderType;

namespace {

// Used twice over: as the version the user picks in chooseChunky(), and as the template that
// versionLike() fills with other values.
QJsonObject chunkyVersion()
{
    return fixtureArray(QStringLiteral("modrinth-chunky-versions.json")).first().toObject();
}

// A project in the shape of the recorded Fabric API one, under another id.
QJsonObject projectLike(const QString& id, const QString& slug, const QString& title)
{
    // Fields not replaced below stay as recorded for Fabric API, so only id, slug and title tell
    // such projects apart.
    QJsonObject project = fixtureObject(QStringLiteral("modrinth-project-fabric-api.json"));
    project.insert(QStringLiteral("id"), id);
    project.insert(QStringLiteral("slug"), slug);
    project.insert(QStringLiteral("title"), title);
    return project;
}

// An empty id becomes JSON null rather than an empty string. dependencyOn({}, "exactVer") thus
// yields project_id null and version_id "exactVer", a dependency that names a version without its
// project.
QJsonObject dependencyOn(const QString& projectId, const QString& versionId = {}, const QString& type = QStringLiteral("required"))
{
    return QJsonObject{{"project_id", projectId.isEmpty() ? QJsonValue() : QJsonValue(projectId)},
                       {"version_id", versionId.isEmpty() ? QJsonValue() : QJsonValue(versionId)},
                       {"file_name", QJsonValue()},
                       {"dependency_type", type}};
}

// A version in the shape of the recorded Chunky one.
QJsonObject versionLike(const QString& id,
                        const QString& projectId,
                        const QString& fileName,
                        const QJsonArray& dependencies = {},
                        const QJsonArray& loaders = {"fabric"},
                        const QJsonArray& gameVersions = {"1.21", "1.21.1"})
{
    // The copy starts with Chunky's own requirement on Fabric API. Because dependencies is
    // overwritten even when the argument is left out, a version made without it requires nothing
    // and ends a chain.
    QJsonObject version = chunkyVersion();
    version.insert(QStringLiteral("id"), id);
    version.insert(QStringLiteral("project_id"), projectId);
    version.insert(QStringLiteral("name"), fileName);
    version.insert(QStringLiteral("loaders"), loaders);
    version.insert(QStringLiteral("game_versions"), gameVersions);
    version.insert(QStringLiteral("dependencies"), dependencies);
    // toArray() and toObject() hand out copies. The renamed file therefore has to go back into the
    // array, and the array back into the version, or the recorded file name would remain.
    QJsonArray files = version.value(QStringLiteral("files")).toArray();
    QJsonObject file = files.first().toObject();
    file.insert(QStringLiteral("filename"), fileName);
    files[0] = file;
    version.insert(QStringLiteral("files"), files);
    return version;
}

// Builds the pair of pack and version that the task takes as a choice. The pack lists just this
// one version and is marked as loaded. The name given here is what later turns up in requiredBy,
// while projectId is the key for getExtraInfo().
std::shared_ptr<Entry> selected(const QString& projectId, const QString& name, const ModPlatform::IndexedVersion& version)
{
    auto pack = std::make_shared<ModPlatform::IndexedPack>();
    pack->addonId = projectId;
    pack->name = name;
    pack->provider = ModPlatform::ResourceProvider::Modrinth;
    pack->versions = {version};
    pack->versionsLoaded = true;
    return std::make_shared<Entry>(pack, version);
}

// Keeps the order of getDependencies(), so comparing the result also checks the order of
// collection. It reads only the pack, which lets tests call it before the task has run, when no
// version is known yet.
QStringList collectedIds(const GetModDependenciesTask& task)
{
    QStringList ids;
    for (const auto& entry : task.getDependencies())
        ids.append(entry->pack->addonId.toString());
    return ids;
}

}  // namespace

// Finding the required dependencies of chosen versions on their platform.
class GetModDependenciesTaskTest : public QObject {
    Q_OBJECT

    ModUpdatesServices m_services;
    // The fake platforms are built on this server, hence the order of the two members: destruction
    // runs in reverse, so the platforms go first, just as in cleanup().
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<FakeModPlatforms> m_platforms;

    // Publishes the version together with a jar labelled by its id, then reads the returned JSON
    // with the Modrinth parser. Chosen versions thus pass through real parsing instead of being
    // filled in by hand. Tests that only need the version to be available ignore the result.
    ModPlatform::IndexedVersion serve(const QJsonObject& version)
    {
        const QString label = version.value(QStringLiteral("id")).toString();
        return Modrinth::loadIndexedPackVersion(m_platforms->addModrinthVersion(version, modJar(label)));
    }

    // Chunky as chosen in a download dialog, and the Fabric API it requires as Modrinth has it.
    std::shared_ptr<Entry> chooseChunky()
    {
        // Chunky's own project is not registered, since its id and name are passed to selected()
        // directly. Fabric API needs both its project and its version on the platform, because the
        // task has to find them itself.
        m_platforms->addModrinthProject(fixtureObject(QStringLiteral("modrinth-project-fabric-api.json")));
        serve(fixtureArray(QStringLiteral("modrinth-fabric-api-version.json")).first().toObject());
        return selected(QStringLiteral("fALzjamp"), QStringLiteral("Chunky"), serve(chunkyVersion()));
    }

    // Tells whether the task ended exactly once within the wait, not whether it succeeded: a
    // failed task gives true as well. Callers check wasSuccessful() or getState() afterwards.
    static bool run(const Task::Ptr& task)
    {
        // Watches the task before start(), so that an end reported during start() itself is
        // counted too.
        TaskEnds ends(task.get());
        task->start();
        return ends.wait(10000) && ends.ends() == 1;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row. m_services lives as long as
    // the test object and is pointed at the new server every time, once that server is listening.
    void init()
    {
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->listen());
        m_services.useServer(*m_server);
        m_platforms = std::make_unique<FakeModPlatforms>(*m_server);
    }

    void cleanup()
    {
        m_platforms.reset();
        m_server.reset();
    }

    // The digits column is the third argument of laxCompare(). With it set, digits no longer
    // count, so "sodium-1.0.jar" equals "sodium-2.0.jar"; without it the two differ.
    void laxCompareOfFileNames_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("digits");
        QTest::addColumn<bool>("equal");
        QTest::newRow("separators") << "Sodium-Fabric_0.5.jar"
                                    << "sodium fabric 0 5 jar" << false << true;
        QTest::newRow("versions differ") << "sodium-1.0.jar"
                                         << "sodium-2.0.jar" << false << false;
        QTest::newRow("versions ignored") << "sodium-1.0.jar"
                                          << "sodium-2.0.jar" << true << true;
        // Letter case, blanks at either end and the length of a run of separators must not matter:
        // both sides come down to the words a, b, c and jar.
        QTest::newRow("plus and runs of spaces") << "a+b  c.jar"
                                                 << " A B C JAR " << false << true;
        // Ignoring digits does not ignore words: "disabled" is left over on one side, so the names
        // differ. The "disabled" row of filesAlreadyInTheFolderCount_data() expects the matching
        // result from the task.
        QTest::newRow("disabled ending") << "somemod-1.2.jar.disabled"
                                         << "somemod-1.2.jar" << true << false;
    }

    void laxCompareOfFileNames()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, digits);
        QFETCH(bool, equal);
        QCOMPARE(laxCompare(first, second, digits), equal);
    }

    void aRequiredLibraryIsFound()
    {
        ModsFolder mods;
        auto task =
            makeShared<GetModDependenciesTask>(mods.instance.get(), mods.model.get(), QList<std::shared_ptr<Entry>>{chooseChunky()});
        QCOMPARE(task->objectName(), QStringLiteral("Get dependencies"));
        QCOMPARE(collectedIds(*task), QStringList{"P7dR8mSH"});  // queued at once, without a version yet
        // Neither publishing the fixtures nor building the task may send a request; the lookup
        // begins with start().
        QVERIFY(m_server->requests().isEmpty());
        QVERIFY(run(task));
        QVERIFY2(task->wasSuccessful(), qPrintable(task->failReason()));

        const auto found = task->getDependencies();
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first()->pack->name, QStringLiteral("Fabric API"));
        QCOMPARE(found.first()->version.fileId.toString(), QStringLiteral("yGAe1owa"));
        QVERIFY(found.first()->version.selected);
        QCOMPARE(found.first()->pack->versions.size(), 1);

        // The lookup is narrowed to the instance's game version and loader, here those of a
        // ModsFolder built without arguments. Both parameters are JSON arrays in text form, so
        // they are fully decoded before the comparison with plain brackets and quotes.
        const auto versionRequest = m_server->requestsTo(QStringLiteral("/v2/project/P7dR8mSH/version")).first();
        QCOMPARE(versionRequest.query.queryItemValue("game_versions", QUrl::FullyDecoded), QStringLiteral("[\"1.21.1\"]"));
        QCOMPARE(versionRequest.query.queryItemValue("loaders", QUrl::FullyDecoded), QStringLiteral("[\"fabric\"]"));

        const auto extra = task->getExtraInfo();
        // requiredBy holds names, while the map is keyed by project id. value() returns a default
        // entry for an unknown key, so the check on Chunky holds whether or not it has an entry of
        // its own.
        QCOMPARE(extra.value("P7dR8mSH").requiredBy, QStringList{"Chunky"});
        QVERIFY(extra.value("fALzjamp").requiredBy.isEmpty());
        QVERIFY(!extra.value("P7dR8mSH").maybeInstalled);
    }

    // The situation picks a branch in the test. Only "twice" expects something to be collected;
    // the other four rows expect an empty result and no version request at all.
    void whatIsChosenOrInstalledIsNotLookedUp_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("installed with metadata") << "metadata";
        QTest::newRow("chosen as well") << "chosen";
        QTest::newRow("needed by two") << "twice";
        QTest::newRow("another game version") << "game";
        QTest::newRow("another loader") << "loader";
    }

    void whatIsChosenOrInstalledIsNotLookedUp()
    {
        QFETCH(QString, situation);
        ModsFolder mods;
        auto chunky = chooseChunky();
        QList<std::shared_ptr<Entry>> choice{chunky};
        if (situation == "metadata") {
            QVERIFY(mods.write(QStringLiteral("fabric-api.jar"), modJar(QStringLiteral("fabric-api"))));
            // The index file ties the jar to the project through mod-id. Its version "x" matches
            // nothing on the server, so the row shows that an installed project counts whatever
            // its version.
            QVERIFY(mods.write(
                QStringLiteral(".index/fabric-api.pw.toml"),
                "filename = \"fabric-api.jar\"\n[download]\nmode = \"url\"\n[update.modrinth]\nmod-id = \"P7dR8mSH\"\nversion = \"x\"\n"));
            // Must follow both writes, so that the model handed to the task knows the jar along
            // with its metadata.
            QVERIFY(mods.rescan());
        } else if (situation == "chosen") {
            // The user's own pick is faOwn001, a different version from the recorded one. It still
            // satisfies Chunky's requirement, since what counts is the project.
            choice.append(
                selected(QStringLiteral("P7dR8mSH"), QStringLiteral("Fabric API"),
                         serve(versionLike(QStringLiteral("faOwn001"), QStringLiteral("P7dR8mSH"), QStringLiteral("fabric-api-own.jar")))));
        } else if (situation == "twice") {
            choice.append(selected(QStringLiteral("chunky2x"), QStringLiteral("Chunky Twin"),
                                   serve(versionLike(QStringLiteral("twin0001"), QStringLiteral("chunky2x"), QStringLiteral("twin.jar"),
                                                     {dependencyOn(QStringLiteral("P7dR8mSH"))}))));
        } else if (situation == "game") {
            // In this branch and the next, the profile changes after Chunky was chosen and before
            // the task is built. The expected count of zero means that Chunky's requirement is not
            // followed, as opposed to a request that finds nothing.
            mods.setProfile(QStringLiteral("1.20.1"), {ModLoaderType::Fabric});
        } else if (situation == "loader") {
            mods.setProfile(QStringLiteral("1.21.1"), {ModLoaderType::Forge});
        }

        auto task = makeShared<GetModDependenciesTask>(mods.instance.get(), mods.model.get(), choice);
        QVERIFY(run(task));
        QVERIFY(task->wasSuccessful());
        if (situation == "twice") {
            // Two choices share one requirement: it is collected once and requested once, and
            // requiredBy gathers both names in the order of the choice.
            QCOMPARE(collectedIds(*task), QStringList{"P7dR8mSH"});
            QCOMPARE(m_server->hits(QStringLiteral("/v2/project/P7dR8mSH/version")), 1);
            QCOMPARE(task->getExtraInfo().value("P7dR8mSH").requiredBy, (QStringList{"Chunky", "Chunky Twin"}));
        } else {
            QVERIFY(task->getDependencies().isEmpty());
            QCOMPARE(m_server->hits(QStringLiteral("/v2/project/P7dR8mSH/version")), 0);
        }
    }

    // The jars here have no metadata, so the file name decides. A name that differs only in
    // spelling drops the library from the result. One that differs only in digits, such as 0.100.0
    // for 0.102.1, leaves it in but sets maybeInstalled. An added ".disabled" or an unrelated name
    // has no effect.
    void filesAlreadyInTheFolderCount_data()
    {
        QTest::addColumn<QString>("installedName");
        QTest::addColumn<bool>("collected");
        QTest::addColumn<bool>("maybeInstalled");
        QTest::newRow("same name, other spelling") << "Fabric-API_0.102.1+1.21.1.jar" << false << false;
        QTest::newRow("other version") << "fabric-api-0.100.0+1.21.1.jar" << true << true;
        QTest::newRow("disabled") << "fabric-api-0.102.1+1.21.1.jar.disabled" << true << false;
        QTest::newRow("unrelated") << "sodium.jar" << true << false;
    }

    void filesAlreadyInTheFolderCount()
    {
        QFETCH(QString, installedName);
        QFETCH(bool, collected);
        QFETCH(bool, maybeInstalled);
        ModsFolder mods;
        QVERIFY(mods.write(installedName, modJar(QStringLiteral("some"))));
        QVERIFY(mods.rescan());
        auto task =
            makeShared<GetModDependenciesTask>(mods.instance.get(), mods.model.get(), QList<std::shared_ptr<Entry>>{chooseChunky()});
        QVERIFY(run(task));
        QCOMPARE(!task->getDependencies().isEmpty(), collected);
        // A library that was dropped has nothing to flag, so the maybeInstalled value of the first
        // row is not compared.
        if (collected)
            QCOMPARE(task->getExtraInfo().value("P7dR8mSH").maybeInstalled, maybeInstalled);
    }

    void quiltInstancesGetTheQuiltTwin_data()
    {
        QTest::addColumn<bool>("twinHasVersion");
        QTest::addColumn<QString>("expected");
        QTest::newRow("twin found") << true << "qvIfYCYJ";
        QTest::newRow("back to the Fabric project") << false << "P7dR8mSH";
    }

    void quiltInstancesGetTheQuiltTwin()
    {
        QFETCH(bool, twinHasVersion);
        QFETCH(QString, expected);
        ModsFolder mods(QStringLiteral("1.21.1"), {ModLoaderType::Quilt, ModLoaderType::Fabric});
        // The twin's project exists in both rows and only its version may be missing. The second
        // row therefore tests a project without a fitting version, not an unknown project.
        m_platforms->addModrinthProject(projectLike(QStringLiteral("qvIfYCYJ"), QStringLiteral("qsl"), QStringLiteral("QSL")));
        if (twinHasVersion)
            serve(versionLike(QStringLiteral("qsl00001"), QStringLiteral("qvIfYCYJ"), QStringLiteral("qsl.jar"), {}, {"quilt"}));
        auto task =
            makeShared<GetModDependenciesTask>(mods.instance.get(), mods.model.get(), QList<std::shared_ptr<Entry>>{chooseChunky()});
        // The swap from P7dR8mSH to qvIfYCYJ is already made when the task is built, before any
        // answer has come in.
        QCOMPARE(collectedIds(*task), QStringList{"qvIfYCYJ"});
        QVERIFY(run(task));
        QVERIFY(task->wasSuccessful());
        QCOMPARE(collectedIds(*task), QStringList{expected});
        // The Fabric project is asked only after the twin has turned out to have no version: 0
        // requests when the twin is found, 1 when it is not.
        QCOMPARE(m_server->hits(QStringLiteral("/v2/project/P7dR8mSH/version")), twinHasVersion ? 0 : 1);
    }

    void aChainEndsAtTwentyLevels()
    {
        ModsFolder mods;
        // chain0 (chosen) needs chain1, which needs chain2, ... down to chain21.
        for (int i = 1; i <= 21; ++i) {
            // Pads the number to three digits, so i = 7 gives "chain007" and all ids have the same
            // length.
            const QString id = QStringLiteral("chain%1").arg(i, 3, 10, QLatin1Char('0'));
            m_platforms->addModrinthProject(projectLike(id, id, id));
            // Entry 20 still requires "chain021", while entry 21 requires nothing. The chain is
            // thus exactly one level longer than the limit under test.
            const QJsonArray next =
                i < 21 ? QJsonArray{dependencyOn(QStringLiteral("chain%1").arg(i + 1, 3, 10, QLatin1Char('0')))} : QJsonArray{};
            serve(versionLike(QStringLiteral("v") + id, id, id + QStringLiteral(".jar"), next));
        }
        auto chosen = selected(QStringLiteral("chain000"), QStringLiteral("chain000"),
                               serve(versionLike(QStringLiteral("vchain000"), QStringLiteral("chain000"), QStringLiteral("chain000.jar"),
                                                 {dependencyOn(QStringLiteral("chain001"))})));
        // Has to exist before the task runs, since the warning counted at the end is logged during
        // the search.
        MessageCapture log;
        auto task = makeShared<GetModDependenciesTask>(mods.instance.get(), mods.model.get(), QList<std::shared_ptr<Entry>>{chosen});
        QVERIFY(run(task));
        QVERIFY(task->wasSuccessful());
        // 21 libraries are on offer and 20 are kept, chain001 to chain020. The limit takes effect
        // after the next lookup: chain021 is still requested once but does not stay in the result.
        // The warning speaks of a cycle even for a plain long chain like this one.
        QCOMPARE(task->getDependencies().size(), 20);
        QCOMPARE(collectedIds(*task).last(), QStringLiteral("chain020"));
        QCOMPARE(m_server->hits(QStringLiteral("/v2/project/chain021/version")), 1);
        QCOMPARE(log.count(QtWarningMsg, QStringLiteral("Dependency cycle exceeded")), 1);
    }

    // The chosen version needs A, A needs B, and B needs both A and the chosen one. The two links
    // back must be dropped, one because A is already collected and the other because chosen00 was
    // picked by the user, which leaves A and B in the order they were met.
    void aCycleEndsAtWhatIsCollected()
    {
        ModsFolder mods;
        m_platforms->addModrinthProject(projectLike(QStringLiteral("cycleAAA"), QStringLiteral("a"), QStringLiteral("A")));
        m_platforms->addModrinthProject(projectLike(QStringLiteral("cycleBBB"), QStringLiteral("b"), QStringLiteral("B")));
        serve(versionLike(QStringLiteral("va"), QStringLiteral("cycleAAA"), QStringLiteral("a.jar"),
                          {dependencyOn(QStringLiteral("cycleBBB"))}));
        serve(versionLike(QStringLiteral("vb"), QStringLiteral("cycleBBB"), QStringLiteral("b.jar"),
                          {dependencyOn(QStringLiteral("cycleAAA")), dependencyOn(QStringLiteral("chosen00"))}));
        auto chosen = selected(QStringLiteral("chosen00"), QStringLiteral("Chosen"),
                               serve(versionLike(QStringLiteral("vc"), QStringLiteral("chosen00"), QStringLiteral("c.jar"),
                                                 {dependencyOn(QStringLiteral("cycleAAA"))})));
        auto task = makeShared<GetModDependenciesTask>(mods.instance.get(), mods.model.get(), QList<std::shared_ptr<Entry>>{chosen});
        QVERIFY(run(task));
        QVERIFY(task->wasSuccessful());
        QCOMPARE(collectedIds(*task), (QStringList{"cycleAAA", "cycleBBB"}));
    }

    void versionOnlyDependencies()
    {
        // Two dependencies that name only a version: one has no version for this loader, the other does.
        ModsFolder mods;
        m_platforms->addModrinthProject(projectLike(QStringLiteral("exactLib"), QStringLiteral("exact-lib"), QStringLiteral("Exact Lib")));
        // Only the version is published, without a project for forgeLib. Its sole loader is forge,
        // so it cannot serve this Fabric instance.
        serve(versionLike(QStringLiteral("forgeOnly"), QStringLiteral("forgeLib"), QStringLiteral("forge-lib.jar"), {}, {"forge"}));
        serve(versionLike(QStringLiteral("exactVer"), QStringLiteral("exactLib"), QStringLiteral("exact-lib.jar")));
        auto chosen =
            selected(QStringLiteral("chosen00"), QStringLiteral("Chosen"),
                     serve(versionLike(QStringLiteral("vc"), QStringLiteral("chosen00"), QStringLiteral("c.jar"),
                                       {dependencyOn({}, QStringLiteral("forgeOnly")), dependencyOn({}, QStringLiteral("exactVer"))})));
        auto task = makeShared<GetModDependenciesTask>(mods.instance.get(), mods.model.get(), QList<std::shared_ptr<Entry>>{chosen});
        QVERIFY(run(task));
        QVERIFY(task->wasSuccessful());
        // The failed one goes alone; the other keeps its place and learns its project.
        QCOMPARE(collectedIds(*task), QStringList{"exactLib"});
        // The dependency gave no project, so the task learns "exactLib" from the version's answer
        // and then fetches that project for its name. Each of the two requests is made once, and
        // requiredBy is filed under the learned id.
        QCOMPARE(task->getDependencies().first()->pack->name, QStringLiteral("Exact Lib"));
        QCOMPARE(m_server->hits(QStringLiteral("/v2/version/exactVer")), 1);
        QCOMPARE(m_server->hits(QStringLiteral("/v2/project/exactLib")), 1);
        QCOMPARE(task->getExtraInfo().value("exactLib").requiredBy, QStringList{"Chosen"});
    }

    void anUnreachablePlatformFailsTheSearch()
    {
        ModsFolder mods;
        auto chunky = chooseChunky();
        // Set after chooseChunky() has published Fabric API, so that the 503 takes the place of
        // the regular version list.
        m_server->route(QStringLiteral("/v2/project/P7dR8mSH/version"), TestHttpServer::Response::withStatus(503));
        auto task = makeShared<GetModDependenciesTask>(mods.instance.get(), mods.model.get(), QList<std::shared_ptr<Entry>>{chunky});
        QVERIFY(run(task));
        QCOMPARE(task->getState(), Task::State::Failed);
        QVERIFY(!task->failReason().isEmpty());
    }

    void nothingRequiredSucceedsAtOnce()
    {
        ModsFolder mods;
        auto lib = selected(QStringLiteral("P7dR8mSH"), QStringLiteral("Fabric API"),
                            serve(fixtureArray(QStringLiteral("modrinth-fabric-api-version.json")).first().toObject()));
        // The same choice is passed twice, yet the extra information has one entry because it is
        // keyed by project id. The recorded Fabric API version requires nothing, so the task has
        // to end by itself without a single request.
        auto task = makeShared<GetModDependenciesTask>(mods.instance.get(), mods.model.get(), QList<std::shared_ptr<Entry>>{lib, lib});
        QVERIFY(run(task));
        QVERIFY(task->wasSuccessful());
        QVERIFY(task->getDependencies().isEmpty());
        const auto extra = task->getExtraInfo();
        QCOMPARE(extra.size(), 1);
        QVERIFY(extra.value("P7dR8mSH").requiredBy.isEmpty());
        QVERIFY(m_server->requests().isEmpty());
    }
};

// Runs the tests with a QCoreApplication: the server and the task need an event loop, but no
// display.
QTEST_GUILESS_MAIN(GetModDependenciesTaskTest)
#include "tst_GetModDependenciesTask.moc"
