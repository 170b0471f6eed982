/*
 * Runs the resolution of a component list from end to end, against a metadata server that the test
 * starts itself and an instance in a temporary directory. A typical test publishes versions in the
 * repository, has resolve write the list and reload the profile, and lets finish wait for the task
 * which that reload left behind. It then looks at the resulting order, versions and problem texts,
 * and often at how many metadata requests reached the server. The fixture is built anew before
 * each test and taken down after it, so lists, local copies and published versions do not carry
 * over.
 */
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "FileSystem.h"
#include "MessageCapture.h"
#include "ProfileTestServices.h"
#include "TestHttpServer.h"
#include "TestLogging.h"
#include "TestMetadataRepo.h"
#include "TestPackProfileHost.h"
#include "profile/ComponentUpdateTask.h"
#include "profile/PackProfile.h"

namespace {

using R = std::array<const char*, 3>;

// Each entry holds a uid, an exact version and a suggested version, with an empty string where
// none is stated: {"org.lwjgl3", "", "3.3.1"} only suggests 3.3.1. A "requires" key already in
// extra is replaced.
QJsonObject requiring(std::initializer_list<R> entries, QJsonObject extra = {})
{
    extra.insert(QStringLiteral("requires"), TestMetadataRepo::requirements(entries));
    return extra;
}

}  // namespace

class ComponentUpdateTaskTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Members are destroyed in reverse order of declaration, so the directory above outlives
    // everything that works inside it, even if cleanup did not run.
    std::unique_ptr<ProfileTestServices> m_services;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TestMetadataRepo> m_repo;
    std::unique_ptr<TestPackProfileHost> m_host;

    // Asked of the host on each use, because resolve has the host recreate the profile. A pointer
    // kept from before that call must not be used after it.
    PackProfile* profile() { return m_host->packProfile(); }
    QString root() const { return QDir(m_dir->path()).filePath(QStringLiteral("instance")); }

    void writeList(const QByteArray& components)
    {
        // The text is pasted into the object as it is, so it has to be a complete JSON array,
        // brackets included.
        FS::write(QDir(root()).filePath(QStringLiteral("zvt-pack.json")), "{\"formatVersion\": 1, \"components\": " + components + "}");
    }

    // Reads the list and resolves it; true when the resolution succeeded, its reason otherwise.
    bool resolve(const QByteArray& components, Net::Mode mode, QString* reason = nullptr)
    {
        // The old list writes its pending changes when it goes; the new file comes after that.
        m_host->recreateProfile();
        // Empty text leaves the file on disk alone, which lets a test resolve once more the list
        // that an earlier run saved. An empty list has to be passed as "[]".
        if (!components.isEmpty())
            writeList(components);
        // Lives until the function returns, so it spans both the reload and the wait inside
        // finish.
        MessageCapture capture;
        const auto result = profile()->reload(mode);
        // A reload that fails outright has no resolution to follow, so its own error becomes the
        // reason.
        if (!result.success) {
            if (reason)
                *reason = result.error;
            return false;
        }
        return finish(reason);
    }

    // Follows the list's resolution to its end; true when it succeeded.
    bool finish(QString* reason = nullptr)
    {
        // Holding a reference keeps the task alive while the event loop runs below, even if the
        // profile lets go of it in the meantime.
        shared_qobject_ptr<ComponentUpdateTask> task = profile()->currentUpdateTask();
        // Without a task the result is false and reason keeps its old value. The same goes for
        // running into the time limit, so a stale or empty reason after a failure can mean that
        // nothing finished.
        if (!task)
            return false;
        // A task that has already ended will not emit finished again, and waiting for it would use
        // up the full 20 seconds and then report failure.
        if (!task->isFinished()) {
            QSignalSpy finished(task.get(), &Task::finished);
            if (!finished.wait(20000))
                return false;
        }
        if (reason)
            *reason = task->failReason();
        return task->wasSuccessful();
    }

    // The uids come in list order, and several tests compare that order and not just the contents.
    QStringList uids()
    {
        QStringList out;
        for (int i = 0; i < profile()->rowCount(); ++i)
            out.append(profile()->getComponent(i)->getID());
        return out;
    }

    QStringList problemTexts(const QString& uid)
    {
        // The component is dereferenced without a check, so the uid has to be in the list.
        QStringList out;
        for (const auto& problem : profile()->getComponent(uid)->getProblems())
            out.append(problem.description);
        return out;
    }

    int metaRequests() const
    {
        int count = 0;
        // The comparison adds 1 or 0 for each request, so only paths below /meta/ count. The sum
        // covers what the server has recorded since it was created or since clearRequests was last
        // called.
        for (const auto& request : m_server->requests())
            count += request.path.startsWith(QStringLiteral("/meta/"));
        return count;
    }

private Q_SLOTS:
    // What the tests read of the log is written at debug level.
    void initTestCase() { TestLogging::enableDebugOutput(); }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // A failed check in init makes Qt Test skip the test function, so no test runs on a
        // half-built fixture.
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir().mkpath(root()));
        m_services = std::make_unique<ProfileTestServices>(m_dir->path());
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->listen());
        m_repo = std::make_unique<TestMetadataRepo>(*m_server);
        // Set before the host is created, so that its profile works with the test server from its
        // first load on.
        m_services->set(QStringLiteral("MetaURLOverride"), m_repo->baseUrl());
        m_host = std::make_unique<TestPackProfileHost>(root());

        // The two game versions suggest different versions of org.lwjgl3, 3.3.1 for 1.20.1 and
        // 3.3.3 for 1.21, so the version that ends up in the list shows which game's requirement
        // was followed.
        m_repo->addVersion(QStringLiteral("net.minecraft"), QStringLiteral("1.20.1"),
                           requiring({R{"org.lwjgl3", "", "3.3.1"}}, {{QStringLiteral("name"), QStringLiteral("Minecraft")}}));
        m_repo->addVersion(QStringLiteral("net.minecraft"), QStringLiteral("1.21"),
                           requiring({R{"org.lwjgl3", "", "3.3.3"}}, {{QStringLiteral("name"), QStringLiteral("Minecraft")}}));
        // Volatile dependencies may be dropped once nothing requires them, which
        // pruningObsoleteDependencies relies on.
        m_repo->addVersion(QStringLiteral("org.lwjgl3"), QStringLiteral("3.3.1"), {{QStringLiteral("volatile"), true}});
        m_repo->addVersion(QStringLiteral("org.lwjgl3"), QStringLiteral("3.3.3"), {{QStringLiteral("volatile"), true}});
        // Comes after the last addVersion. Tests that add versions of their own publish again
        // before they resolve.
        m_repo->publish();
    }

    void cleanup()
    {
        // The reverse of the order in init. The host goes first because its list may still write
        // pending changes, for which the directory has to exist; the directory goes last.
        m_host.reset();
        m_repo.reset();
        m_server.reset();
        m_services.reset();
        m_dir.reset();
    }

    void emptyList()
    {
        QString reason;
        // Nothing to load, but the resolution still ends after the reload returned, so a launch
        // can follow it.
        writeList("[]");
        // Calls reload directly and not through resolve, so that the task can be checked right
        // after reload returns and before finish runs the event loop.
        QVERIFY(profile()->reload(Net::Mode::Online).success);
        QVERIFY(profile()->currentUpdateTask());
        QVERIFY(finish(&reason));
        QCOMPARE(metaRequests(), 0);
    }

    void addsMissingDependencyOnline()
    {
        QString reason;
        QVERIFY2(resolve(R"([{"uid": "net.minecraft", "version": "1.21", "important": true}])", Net::Mode::Online, &reason),
                 qPrintable(reason));
        // The added dependency is placed in front of the component that requires it.
        QCOMPARE(uids(), (QStringList{"org.lwjgl3", "net.minecraft"}));
        const ComponentPtr lwjgl = profile()->getComponent(QStringLiteral("org.lwjgl3"));
        // The list given to resolve did not mention this component, so it is marked as being there
        // only as a dependency.
        QVERIFY(lwjgl->isDependencyOnly());
        QVERIFY(lwjgl->isLoaded());
        // The game states no exact version, so the suggested one is taken.
        QCOMPARE(lwjgl->getVersion(), QStringLiteral("3.3.3"));
        const ComponentPtr game = profile()->getComponent(QStringLiteral("net.minecraft"));
        QCOMPARE(game->getName(), QStringLiteral("Minecraft"));
        QCOMPARE(game->getProblemSeverity(), ProblemSeverity::None);
        QCOMPARE(profile()->getProfile()->getMinecraftVersion(), QStringLiteral("1.21"));
    }

    void offlineUsesLocalCopiesOnly()
    {
        // The online run stores local copies of the metadata and adds org.lwjgl3 to the list. Both
        // are needed for the offline run below to succeed.
        QVERIFY(resolve(R"([{"uid": "net.minecraft", "version": "1.21", "important": true}])", Net::Mode::Online));
        // The next resolve gets no text and reads the list file again, so the added dependency has
        // to be in that file by then.
        profile()->saveNow();
        m_services->restart();
        // Forgets the requests of the online run, so that the counts below belong to the offline
        // runs alone.
        m_server->clearRequests();
        QString reason;
        QVERIFY2(resolve(QByteArray(), Net::Mode::Offline, &reason), qPrintable(reason));
        QCOMPARE(metaRequests(), 0);
        QVERIFY(profile()->getComponent(QStringLiteral("net.minecraft"))->getVersionFile());

        // Offline only checks: a missing requirement fails, nothing is added.
        m_services->restart();
        // This text overwrites the saved list and leaves org.lwjgl3 out. Its metadata was fetched
        // earlier, but having a local copy is not enough: the component has to be in the list.
        QVERIFY(!resolve(R"([{"uid": "net.minecraft", "version": "1.21", "important": true}])", Net::Mode::Offline, &reason));
        QCOMPARE(reason, QStringLiteral("Instance has unresolved dependencies while loading/checking for launch."));
        QCOMPARE(uids(), QStringList{QStringLiteral("net.minecraft")});
        QCOMPARE(metaRequests(), 0);
    }

    void offlineNeverFetches()
    {
        QString reason;
        // Nothing has been resolved online in this test, so there is no local copy of the game's
        // metadata to fall back on.
        QVERIFY(!resolve(R"([{"uid": "net.minecraft", "version": "1.21"}])", Net::Mode::Offline, &reason));
        // The user learns what is missing and what to do, not the task's inner workings.
        QVERIFY2(reason.contains(QStringLiteral("net.minecraft 1.21")) || reason.contains(QStringLiteral("Minecraft 1.21")),
                 qPrintable(reason));
        QVERIFY2(reason.contains(QStringLiteral("Launch the instance once while online")), qPrintable(reason));
        // The component itself says so too, for the Version page to show.
        QCOMPARE(problemTexts(QStringLiteral("net.minecraft")).value(0), reason);

        // A local copy that turns out broken is not fetched again either.
        FS::write(m_services->path(QStringLiteral("meta/net.minecraft/1.21.json")), "{ broken");
        MessageCapture capture;
        QVERIFY(!resolve(QByteArray(), Net::Mode::Offline, &reason));
        QVERIFY2(reason.contains(QStringLiteral("Launch the instance once while online")), qPrintable(reason));
        // Keeps the event loop running a little longer, so that a request sent late would still
        // reach the server and be counted.
        QTest::qWait(200);
        QCOMPARE(metaRequests(), 0);
    }

    void oneFailedRemoteLoad()
    {
        QString reason;
        // The repository knows the game but not org.absent, so one load succeeds and the other
        // fails. The cachedName is what turns up in the message, since no metadata arrives that
        // could supply a name.
        QVERIFY(!resolve(R"([{"uid": "net.minecraft", "version": "1.21"}, {"uid": "org.absent", "version": "9", "cachedName": "Absent"}])",
                         Net::Mode::Online, &reason));
        QCOMPARE(reason, QStringLiteral("Component metadata update task failed while downloading from remote server:\n"
                                        "Could not download metadata for Absent 9. Please change the version or try again later."));
        // The component that could not be loaded says why, the loaded one has nothing to say.
        const QString why = problemTexts(QStringLiteral("org.absent")).value(0);
        // Only the beginning is compared. After the line break the component's problem goes on
        // with details that the task's own reason leaves out.
        QVERIFY2(
            why.startsWith(QStringLiteral("Could not download metadata for Absent 9. Please change the version or try again later.\n")),
            qPrintable(why));
        QCOMPARE(problemTexts(QStringLiteral("net.minecraft")), QStringList());
    }

    void loadEndingDuringItsStart()
    {
        // Everything on disk and the version list known, with the refresh off: the version's load
        // finds its local copy current and ends while it is being started.
        QVERIFY(resolve(R"([{"uid": "net.minecraft", "version": "1.21", "important": true}])", Net::Mode::Online));
        profile()->saveNow();
        m_services->restart();
        auto* index = m_services->metadataIndex();
        // The version lists of both uids are loaded by hand, because after the restart the
        // versions' loads would otherwise have to deal with them first.
        auto listLoad = index->get(QStringLiteral("net.minecraft"))->getLoadTask();
        QSignalSpy listDone(listLoad.get(), &Task::finished);
        listLoad->start();
        // If the load ends within start(), the spy has its signal already and wait() sees no new
        // one, so it runs out after 5 seconds. Asking isFinished then still gives the right
        // answer.
        QVERIFY(listDone.wait(5000) || listLoad->isFinished());
        auto lwjglLoad = index->get(QStringLiteral("org.lwjgl3"))->getLoadTask();
        QSignalSpy lwjglDone(lwjglLoad.get(), &Task::finished);
        lwjglLoad->start();
        QVERIFY(lwjglDone.wait(5000) || lwjglLoad->isFinished());
        // Switched off only after the two list loads above, which are meant to run under the
        // normal setting.
        m_services->set(QStringLiteral("MetaRefreshOnLaunch"), false);
        // The preparations may have sent requests too; the zero below is about the last resolve
        // alone.
        m_server->clearRequests();
        QString reason;
        QVERIFY2(resolve(QByteArray(), Net::Mode::Online, &reason), qPrintable(reason));
        QCOMPARE(metaRequests(), 0);
    }

    void patchFileWithOtherUidIsRewritten()
    {
        const QString patch = QDir(root()).filePath(QStringLiteral("patches/org.custom.json"));
        // The file name and the list entry say org.custom while the content says org.wrong. The
        // list's uid wins, and the rest of the content, such as the name, is kept.
        FS::write(patch, R"({"formatVersion": 1, "uid": "org.wrong", "version": "1", "name": "Custom"})");
        QVERIFY(resolve(R"([{"uid": "org.custom"}])", Net::Mode::Online));
        const ComponentPtr component = profile()->getComponent(QStringLiteral("org.custom"));
        // The entry states no version; the file in patches is what makes the component a custom
        // one.
        QVERIFY(component->isCustom());
        QCOMPARE(component->getName(), QStringLiteral("Custom"));
        // Reads the file back from disk, so this proves that the correction was saved and not just
        // made in memory.
        QCOMPARE(QJsonDocument::fromJson(FS::read(patch)).object().value(QStringLiteral("uid")).toString(), QStringLiteral("org.custom"));
    }

    void dependencyFailures_data()
    {
        QTest::addColumn<QByteArray>("components");
        QTest::addColumn<QString>("reason");
        // Two components demand exactly 3.3.1 and exactly 3.3.3 of the same uid, which no single
        // version can meet.
        QTest::newRow("clashing exact versions")
            << QByteArray(R"([{"uid": "org.a", "cachedRequires": [{"uid": "org.lwjgl3", "equals": "3.3.1"}]},
                             {"uid": "org.b", "cachedRequires": [{"uid": "org.lwjgl3", "equals": "3.3.3"}]}])")
            << QStringLiteral("Conflicting requirements detected during dependency checking!");
        // The requirement has neither an exact nor a suggested version, so there is nothing to
        // choose from.
        QTest::newRow("no version for lwjgl")
            << QByteArray(R"([{"uid": "org.a", "cachedRequires": [{"uid": "org.lwjgl"}]}])")
            << QStringLiteral("Could not determine which version of org.lwjgl to install: nothing suggested a version for it.");
        // org.lwjgl3 is listed at 3.3.1 without the dependencyOnly mark, so it is not moved to the
        // 3.3.3 that org.a demands, and the resolution fails. With the mark the version is changed
        // instead, as changesDependencyOnlyVersion shows.
        QTest::newRow("user-chosen version") << QByteArray(R"([{"uid": "org.lwjgl3", "version": "3.3.1"},
                                                              {"uid": "org.a", "cachedRequires": [{"uid": "org.lwjgl3", "equals": "3.3.3"}]}])")
                                             << QStringLiteral("Instance has conflicting dependencies.");
    }

    void dependencyFailures()
    {
        QFETCH(QByteArray, components);
        QFETCH(QString, reason);
        // The requirements come from the components' own (custom) files.
        const QJsonArray entries = QJsonDocument::fromJson(components).array();
        // Each row states its requirements once, as cachedRequires. They are copied into a patch
        // file under "requires", so the list and the component's own file agree.
        for (const QJsonValue& entry : entries) {
            QJsonObject file;
            file.insert(QStringLiteral("formatVersion"), 1);
            file.insert(QStringLiteral("uid"), entry[QStringLiteral("uid")]);
            if (entry.toObject().contains(QStringLiteral("cachedRequires")))
                file.insert(QStringLiteral("requires"), entry[QStringLiteral("cachedRequires")]);
            // org.lwjgl3 gets no patch file. Where a row lists it, it is loaded from the
            // repository, which has the 3.3.1 named there.
            if (entry[QStringLiteral("uid")].toString() != QLatin1String("org.lwjgl3"))
                FS::write(QDir(root()).filePath(QStringLiteral("patches/%1.json").arg(entry[QStringLiteral("uid")].toString())),
                          QJsonDocument(file).toJson());
        }
        MessageCapture capture;
        QString got;
        QVERIFY(!resolve(components, Net::Mode::Online, &got));
        QCOMPARE(got, reason);
    }

    void intermediaryTakesTheGameVersion()
    {
        // The loader asks for the intermediary with neither an exact nor a suggested version. For
        // org.lwjgl that ends in a failure, but here the game's version fills the gap: the game is
        // at 1.21, so intermediary 1.21 is chosen.
        m_repo->addVersion(QStringLiteral("net.fabricmc.fabric-loader"), QStringLiteral("0.16"),
                           requiring({R{"net.fabricmc.intermediary", "", ""}}));
        // The version has to exist in the repository, since the added component is loaded in turn
        // and its own requirement, exactly game 1.21, is checked too.
        m_repo->addVersion(QStringLiteral("net.fabricmc.intermediary"), QStringLiteral("1.21"),
                           requiring({R{"net.minecraft", "1.21", ""}}, {{QStringLiteral("volatile"), true}}));
        m_repo->publish();
        QString reason;
        QVERIFY2(resolve(R"([{"uid": "net.minecraft", "version": "1.21", "important": true},
                            {"uid": "net.fabricmc.fabric-loader", "version": "0.16"}])",
                         Net::Mode::Online, &reason),
                 qPrintable(reason));
        // Each added component stands directly before the one that required it: org.lwjgl3 before
        // the game, the intermediary before the loader.
        QCOMPARE(uids(), (QStringList{"org.lwjgl3", "net.minecraft", "net.fabricmc.intermediary", "net.fabricmc.fabric-loader"}));
        QCOMPARE(profile()->getComponent(QStringLiteral("net.fabricmc.intermediary"))->getVersion(), QStringLiteral("1.21"));
    }

    void pruningObsoleteDependencies()
    {
        // Nothing requires any of the four components in this list and each is marked
        // dependencyOnly. What sets them apart is the rest: org.stable is the one that is not
        // volatile, org.customised has a patch file and org.important is marked important.
        m_repo->addVersion(QStringLiteral("org.volatile"), QStringLiteral("1"), {{QStringLiteral("volatile"), true}});
        m_repo->addVersion(QStringLiteral("org.stable"), QStringLiteral("1"));
        m_repo->addVersion(QStringLiteral("org.important"), QStringLiteral("1"), {{QStringLiteral("volatile"), true}});
        m_repo->publish();
        FS::write(QDir(root()).filePath(QStringLiteral("patches/org.customised.json")),
                  R"({"formatVersion": 1, "uid": "org.customised", "version": "1", "volatile": true})");
        QString reason;
        QVERIFY2(resolve(R"([{"uid": "org.volatile", "version": "1", "dependencyOnly": true},
                            {"uid": "org.stable", "version": "1", "dependencyOnly": true},
                            {"uid": "org.customised", "dependencyOnly": true},
                            {"uid": "org.important", "version": "1", "important": true, "dependencyOnly": true}])",
                         Net::Mode::Online, &reason),
                 qPrintable(reason));
        // The volatile one goes; the stable one stays; a customised one keeps its file; an
        // important one is refused by the list without the resolution going round for ever.
        QVERIFY(!uids().contains(QStringLiteral("org.volatile")));
        QVERIFY(uids().contains(QStringLiteral("org.stable")));
        QVERIFY(uids().contains(QStringLiteral("org.customised")));
        // Being in the list is not enough, as removing a customised component could also take its
        // file away.
        QVERIFY(QFileInfo::exists(QDir(root()).filePath(QStringLiteral("patches/org.customised.json"))));
        QVERIFY(uids().contains(QStringLiteral("org.important")));
    }

    void changesDependencyOnlyVersion()
    {
        m_repo->addVersion(QStringLiteral("org.a"), QStringLiteral("1"), requiring({R{"org.lwjgl3", "3.3.1", ""}}));
        m_repo->publish();
        QString reason;
        // The list holds 3.3.3 and org.a demands exactly 3.3.1. Because org.lwjgl3 is there only
        // as a dependency, its version is changed to fit and the resolution succeeds.
        QVERIFY2(resolve(R"([{"uid": "org.lwjgl3", "version": "3.3.3", "dependencyOnly": true}, {"uid": "org.a", "version": "1"}])",
                         Net::Mode::Online, &reason),
                 qPrintable(reason));
        QCOMPARE(profile()->getComponent(QStringLiteral("org.lwjgl3"))->getVersion(), QStringLiteral("3.3.1"));
    }

    void problemsOfTheFinalList()
    {
        // The exact version 3.3.1 is met, so the resolution succeeds, but it differs from the
        // suggested 3.3.3, which leaves a warning. The requirement on org.b accepts any version
        // and adds no problem.
        m_repo->addVersion(QStringLiteral("org.a"), QStringLiteral("1"),
                           requiring({R{"org.lwjgl3", "3.3.1", "3.3.3"}, R{"org.b", "", ""}}));
        // The names given here and for Forge are the ones the problem texts use in place of the
        // uids.
        m_repo->addVersion(QStringLiteral("net.fabricmc.fabric-loader"), QStringLiteral("1"),
                           {{QStringLiteral("name"), QStringLiteral("Fabric")}});
        m_repo->addVersion(QStringLiteral("net.minecraftforge"), QStringLiteral("1"), {{QStringLiteral("name"), QStringLiteral("Forge")}});
        m_repo->addVersion(QStringLiteral("org.b"), QStringLiteral("1"));
        m_repo->publish();
        QString reason;
        QVERIFY2(resolve(R"([{"uid": "org.lwjgl3", "version": "3.3.1", "dependencyOnly": true}, {"uid": "org.a", "version": "1"},
                            {"uid": "org.b", "version": "1"},
                            {"uid": "net.fabricmc.fabric-loader", "version": "1"}, {"uid": "net.minecraftforge", "version": "1"}])",
                         Net::Mode::Online, &reason),
                 qPrintable(reason));
        QCOMPARE(problemTexts(QStringLiteral("org.a")),
                 QStringList{QStringLiteral("org.lwjgl3, a dependency of this component, is not the suggested version 3.3.3")});
        QCOMPARE(profile()->getComponent(QStringLiteral("org.a"))->getProblemSeverity(), ProblemSeverity::Warning);
        // Each of the two loaders gets its own text, which starts with its own name and then names
        // the other.
        QCOMPARE(problemTexts(QStringLiteral("net.fabricmc.fabric-loader")),
                 QStringList{QStringLiteral("Fabric and Forge are known to not work together. It is recommended to remove one of them.")});
        QCOMPARE(problemTexts(QStringLiteral("net.minecraftforge")),
                 QStringList{QStringLiteral("Forge and Fabric are known to not work together. It is recommended to remove one of them.")});
    }

    void abortBeforeStart()
    {
        writeList(R"([{"uid": "net.minecraft", "version": "1.21"}])");
        // Built by hand and not by a reload, so that abort can be called before the task has
        // started.
        ComponentUpdateTask task(ComponentUpdateTask::Mode::Resolve, Net::Mode::Online, profile());
        QVERIFY(task.abort());
        // The spy is attached after abort, so the one signal counted below comes from start().
        QSignalSpy aborted(&task, &Task::aborted);
        task.start();
        // No event loop runs in between, so the task has to report the abort within start()
        // itself, before it requests anything.
        QCOMPARE(aborted.size(), 1);
        QCOMPARE(metaRequests(), 0);
    }

    void abortWhileLoading()
    {
        // Answers whatever no route matches with a 404 after 3 seconds. Together with clearRoutes
        // this keeps the metadata load pending long enough for the abort to hit a running task.
        m_server->setFallback([](const TestHttpServer::Request&) {
            TestHttpServer::Response response = TestHttpServer::Response::withStatus(404);
            response.delayMs = 3000;
            return response;
        });
        m_server->clearRoutes();
        writeList(R"([{"uid": "net.minecraft", "version": "1.21"}])");
        m_host->recreateProfile();
        QVERIFY(profile()->reload(Net::Mode::Online).success);
        auto task = profile()->currentUpdateTask();
        QVERIFY(task && task->isRunning());
        QSignalSpy failed(task.get(), &Task::failed);
        task->abort();
        // Stopping may take some turns of the event loop, so the state is polled and not checked
        // just once.
        QTRY_VERIFY(!task->isRunning());
        QVERIFY(!task->wasSuccessful());
    }

    void endlessVersionChangesAreBounded()
    {
        // Each version of x and y requires the other at a version that requires a change back.
        m_repo->addVersion(QStringLiteral("org.root"), QStringLiteral("1"), requiring({R{"org.x", "", "1"}, R{"org.y", "", "1"}}));
        // With x 1 and y 1 in the list, x 1 demands y 2, y 2 demands x 2, x 2 demands y 1 and y 1
        // demands x 1, which is where it began. None of the four pairs satisfies both sides, so
        // the task has to give up by itself.
        m_repo->addVersion(QStringLiteral("org.x"), QStringLiteral("1"), requiring({R{"org.y", "2", ""}}));
        m_repo->addVersion(QStringLiteral("org.x"), QStringLiteral("2"), requiring({R{"org.y", "1", ""}}));
        m_repo->addVersion(QStringLiteral("org.y"), QStringLiteral("1"), requiring({R{"org.x", "1", ""}}));
        m_repo->addVersion(QStringLiteral("org.y"), QStringLiteral("2"), requiring({R{"org.x", "2", ""}}));
        m_repo->publish();
        MessageCapture capture;
        QString reason;
        QVERIFY(!resolve(R"([{"uid": "org.root", "version": "1"}])", Net::Mode::Online, &reason));
        // The exact text matters: a task that went on past the time limit in finish would also
        // make resolve return false, but would leave the reason empty.
        QCOMPARE(reason, QStringLiteral("The components could not be resolved: their requirements keep changing each other's versions."));
    }

    void gameVersionChangeUpdatesLinkedComponents()
    {
        // Published again with two more suggested dependencies. Game version 1.21 from init does
        // not name them, so they lose their only requirer when the game changes.
        m_repo->addVersion(QStringLiteral("net.minecraft"), QStringLiteral("1.20.1"),
                           requiring({R{"org.lwjgl3", "", "3.3.1"}, R{"org.old", "", "1"}, R{"org.oldcustom", "", "1"}},
                                     {{QStringLiteral("name"), QStringLiteral("Minecraft")}}));
        m_repo->addVersion(QStringLiteral("org.old"), QStringLiteral("1"));
        m_repo->addVersion(QStringLiteral("org.oldcustom"), QStringLiteral("1"));
        // One loader version for each game version, each demanding exactly its own game. This is
        // what ties the loader to the game.
        for (const char* game : {"1.20.1", "1.21"}) {
            m_repo->addVersion(QStringLiteral("org.loader"), QStringLiteral("for-%1").arg(QLatin1String(game)),
                               requiring({R{"net.minecraft", game, ""}}), true);
        }
        m_repo->publish();
        // Puts org.oldcustom in the same position as org.old, except that it has a file of its own
        // that must survive.
        FS::write(QDir(root()).filePath(QStringLiteral("patches/org.oldcustom.json")),
                  R"({"formatVersion": 1, "uid": "org.oldcustom", "version": "1"})");
        QString reason;
        QVERIFY2(
            resolve(R"([{"uid": "net.minecraft", "version": "1.20.1", "important": true}, {"uid": "org.loader", "version": "for-1.20.1"},
                            {"uid": "org.oldcustom", "dependencyOnly": true}])",
                    Net::Mode::Online, &reason),
            qPrintable(reason));
        // The two components that were added stand before the game, while org.oldcustom was
        // already listed and keeps its place at the end.
        QCOMPARE(uids(), (QStringList{"org.old", "org.lwjgl3", "net.minecraft", "org.loader", "org.oldcustom"}));

        QVERIFY(profile()->setComponentVersion(QStringLiteral("net.minecraft"), QStringLiteral("1.21"), true));
        QVERIFY2(finish(&reason), qPrintable(reason));
        QCOMPARE(profile()->getComponent(QStringLiteral("net.minecraft"))->getVersion(), QStringLiteral("1.21"));
        // for-1.20.1 demands the old game version, so the loader is moved to the version that
        // demands 1.21.
        QCOMPARE(profile()->getComponent(QStringLiteral("org.loader"))->getVersion(), QStringLiteral("for-1.21"));
        QCOMPARE(profile()->getComponent(QStringLiteral("org.lwjgl3"))->getVersion(), QStringLiteral("3.3.3"));
        // org.old goes although it is not volatile, unlike org.stable in
        // pruningObsoleteDependencies, which stays when nothing requires it.
        QVERIFY(!uids().contains(QStringLiteral("org.old")));
        // A customised component keeps its file through the change.
        QVERIFY(uids().contains(QStringLiteral("org.oldcustom")));
        QVERIFY(QFileInfo::exists(QDir(root()).filePath(QStringLiteral("patches/org.oldcustom.json"))));
    }

    void noCompatibleVersionForLinkedComponent()
    {
        // The only loader version there is demands game 1.20.1, so the change to 1.21 leaves
        // nothing to move the loader to.
        m_repo->addVersion(QStringLiteral("org.loader"), QStringLiteral("for-1.20.1"), requiring({R{"net.minecraft", "1.20.1", ""}}));
        m_repo->publish();
        QString reason;
        QVERIFY(resolve(R"([{"uid": "net.minecraft", "version": "1.20.1", "important": true},
                           {"uid": "org.loader", "version": "for-1.20.1", "cachedName": "Loader"}])",
                        Net::Mode::Online, &reason));
        QVERIFY(profile()->setComponentVersion(QStringLiteral("net.minecraft"), QStringLiteral("1.21"), true));
        MessageCapture capture;
        // Called only to wait for the end. Its result is not checked, as this test is about the
        // problem on the loader and the version it keeps.
        finish(&reason);
        QVERIFY(problemTexts(QStringLiteral("org.loader"))
                    .contains(QStringLiteral("No compatible version of org.loader found for Minecraft 1.21")));
        // Without a match the loader stays at the version it had; it is neither removed nor left
        // without one.
        QCOMPARE(profile()->getComponent(QStringLiteral("org.loader"))->getVersion(), QStringLiteral("for-1.20.1"));
    }
};

// Runs with a QCoreApplication and so without a display, yet with the event loop that the signal
// spies need for waiting.
QTEST_GUILESS_MAIN(ComponentUpdateTaskTest)
#include "tst_ComponentUpdateTask.moc"
