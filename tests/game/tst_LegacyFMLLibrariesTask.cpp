/*
 * Runs LegacyFMLLibrariesTask on a throwaway instance and checks which library files it asks a
 * local HTTP server for, what it copies and what it reports. init() builds the services, the
 * server and the host, and points the download address at the server. A test then describes the
 * instance with setInstance(), which must come before the task starts, and may fill the cache with
 * seedCache(). The server answers everything under "/fml/" with bytes that match no checksum, so a
 * run succeeds only when nothing has to be downloaded. The server's request log, reduced by
 * fmlRequests(), is the main evidence.
 */
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "RunTask.h"
#include "Download.h"
#include "FileSystem.h"
#include "HttpMetaCache.h"
#include "MessageCapture.h"
#include "NetJob.h"
#include "ProfileTestServices.h"
#include "TestHttpServer.h"
#include "TestPackProfileHost.h"
#include "update/LegacyFMLLibrariesTask.h"
#include "update/VersionFilterData.h"

namespace {

// Returns whether the task succeeded. Pass reason to receive the failure text that the tests
// compare.
bool run(Task& task, QString* reason = nullptr)
{
    return TestUtil::runTask(task, reason, 15000);
}

}  // namespace

class LegacyFMLLibrariesTaskTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // The working directory belongs to the whole process, so it is kept here for cleanup() to put
    // back.
    QString m_previousCurrent;
    std::unique_ptr<ProfileTestServices> m_services;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TestPackProfileHost> m_host;

    QString root() const { return QDir(m_dir->path()).filePath(QStringLiteral("instance")); }

    // A game of that version with its own file, optionally with the "legacyFML" trait and Forge.
    void setInstance(const QString& version, bool legacyTrait, bool forge)
    {
        m_host->recreateProfile();
        PackProfile* list = m_host->packProfile();
        // The version comes from this patch file, so the offline reload at the end of
        // setInstance() needs no metadata from the server.
        QJsonObject game{{QStringLiteral("formatVersion"), 1},
                         {QStringLiteral("uid"), QStringLiteral("net.minecraft")},
                         {QStringLiteral("version"), version}};
        FS::write(list->patchFilePath(QStringLiteral("net.minecraft")), QJsonDocument(game).toJson());
        QJsonObject loader{{QStringLiteral("formatVersion"), 1}, {QStringLiteral("uid"), QStringLiteral("net.minecraftforge")}};
        if (legacyTrait)
            loader.insert(QStringLiteral("+traits"), QJsonArray{QStringLiteral("legacyFML")});
        FS::write(list->patchFilePath(QStringLiteral("net.minecraftforge")), QJsonDocument(loader).toJson());
        // This file is written in every case but loaded only when the component list below names
        // it. It carries the trait unconditionally, so with forge false the legacyTrait argument
        // has no effect.
        FS::write(list->patchFilePath(QStringLiteral("org.traits")),
                  QJsonDocument(QJsonObject{{QStringLiteral("formatVersion"), 1},
                                            {QStringLiteral("uid"), QStringLiteral("org.traits")},
                                            {QStringLiteral("+traits"), QJsonArray{QStringLiteral("legacyFML")}}})
                      .toJson());
        // The array is left open here and closed in the write below. With forge true the list
        // becomes [{"uid": "net.minecraft"}, {"uid": "net.minecraftforge"}].
        QByteArray components = R"([{"uid": "net.minecraft"})";
        components += forge ? R"(, {"uid": "net.minecraftforge"})" : R"(, {"uid": "org.traits"})";
        FS::write(QDir(root()).filePath(QStringLiteral("zvt-pack.json")), "{\"formatVersion\": 1, \"components\": " + components + "]}");
        MessageCapture capture;
        // A failed QVERIFY marks the test as failed but returns only from this helper; the calling
        // test goes on. The same holds for seedCache().
        QVERIFY(m_host->reload(Net::Mode::Offline).success);
    }

    // Puts a file into the "fmllibs" cache as if it had been downloaded before.
    void seedCache(const QString& name, const QByteArray& content)
    {
        // The file is served from "/seed/" and not "/fml/", so filling the cache never counts in
        // fmlRequests().
        m_server->route(QStringLiteral("/seed/") + name, TestHttpServer::Response::ok(content));
        auto job = makeShared<NetJob>(QStringLiteral("seed"), m_services->network());
        auto entry = m_services->metacache()->resolveEntry(QStringLiteral("fmllibs"), name);
        job->addNetAction(Net::Download::makeCached(m_server->url(QStringLiteral("/seed/") + name), entry, Net::Resend::Safe,
                                                    Net::NetRequest::Option::EternalEntry));
        QVERIFY(run(*job));
    }

    // Distinct files asked for (the job retries a failed request).
    int fmlRequests() const
    {
        QSet<QString> paths;
        for (const auto& request : m_server->requests()) {
            if (request.path.startsWith(QStringLiteral("/fml/")))
                paths.insert(request.path);
        }
        return int(paths.size());
    }

private Q_SLOTS:
    void init()
    {
        // QTest calls this before each test function and each data row, so no test sees files,
        // settings or requests of another. The server listens before its address goes into the two
        // settings.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_previousCurrent = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir->path()));
        QVERIFY(QDir().mkpath(root()));
        m_services = std::make_unique<ProfileTestServices>(m_dir->path());
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->listen());
        m_services->set(QStringLiteral("MetaURLOverride"), m_server->url(QStringLiteral("/meta/")).toString());
        m_services->set(QStringLiteral("LegacyFMLLibsURLOverride"), m_server->url(QStringLiteral("/fml/")).toString());
        // The HTTP request itself succeeds, so a failing run is due to the content and not to a
        // missing file. Longer prefixes such as "/fml/prefix-" land here too.
        m_server->routePrefix(QStringLiteral("/fml/"),
                              [](const TestHttpServer::Request&) { return TestHttpServer::Response::ok("not the library"); });
        m_host = std::make_unique<TestPackProfileHost>(root());
    }

    void cleanup()
    {
        // Tear down in the reverse order of init(). The working directory is restored before the
        // temporary directory goes, because some platforms refuse to delete a directory that is in
        // use as the current one.
        m_host.reset();
        m_server.reset();
        m_services.reset();
        QDir::setCurrent(m_previousCurrent);
        m_dir.reset();
    }

    void table()
    {
        // Pins the built-in table by position: at(4) is the fifth file of 1.5.1 and at(5) the
        // sixth of 1.5.2, so reordering a row fails here. The 4 files of 1.4.7 are also the 4
        // requests that wrongDigestFailsWithTheUrls() counts.
        const auto& mapping = g_VersionFilterData.fmlLibsMapping;
        QCOMPARE(mapping.size(), 12);
        QCOMPARE(mapping.value(QStringLiteral("1.4.7")).size(), 4);
        QCOMPARE(mapping.value(QStringLiteral("1.5.1")).at(4).filename, QStringLiteral("deobfuscation_data_1.5.1.zip"));
        QCOMPARE(mapping.value(QStringLiteral("1.5.2")).at(5).checksum, QStringLiteral("458d046151ad179c85429ed7420ffb1eaf6ddf85"));
        QCOMPARE(g_VersionFilterData.legacyCutoffDate, QDateTime(QDate(2013, 6, 25), QTime(13, 8, 56), Qt::UTC));
    }

    void nothingToDo_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("trait");
        QTest::addColumn<bool>("forge");
        // The status shows how far the task got: empty means that it finished before announcing
        // the check.
        QTest::addColumn<QString>("status");
        QTest::newRow("no trait") << QStringLiteral("1.4.7") << false << true << QString();
        // Trait and Forge are both present here, so the version alone ends the task.
        QTest::newRow("version without row") << QStringLiteral("1.6.4") << true << true << QString();
        // The trait comes from "org.traits" in this row. The task gets past the trait and the
        // version, and stops because the Forge component is absent.
        QTest::newRow("no forge") << QStringLiteral("1.4.7") << true << false << QStringLiteral("Checking for FML libraries...");
    }

    void nothingToDo()
    {
        QFETCH(QString, version);
        QFETCH(bool, trait);
        QFETCH(bool, forge);
        QFETCH(QString, status);
        setInstance(version, trait, forge);
        LegacyFMLLibrariesTask task(m_host.get());
        QVERIFY(run(task));
        QCOMPARE(task.getStatus(), status);
        QCOMPARE(fmlRequests(), 0);
    }

    void wrongDigestFailsWithTheUrls()
    {
        setInstance(QStringLiteral("1.4.7"), true, true);
        LegacyFMLLibrariesTask task(m_host.get());
        QString reason;
        MessageCapture capture;
        QVERIFY(!run(task, &reason));
        // One failure doesn't keep the other files from being tried: all 4 are requested, and the
        // reason lists the address of each.
        QCOMPARE(fmlRequests(), 4);
        QVERIFY2(reason.startsWith(QStringLiteral("Failed to download the following files:\n")), qPrintable(reason));
        for (const char* name : {"argo-2.25.jar", "guava-12.0.1.jar", "asm-all-4.0.jar", "bcprov-jdk15on-147.jar"})
            QVERIFY2(reason.contains(m_server->url(QStringLiteral("/fml/") + QLatin1String(name)).toString()), qPrintable(reason));
        QVERIFY(reason.endsWith(QStringLiteral("\nPlease try again.")));
        // A failed run doesn't even create the library folder.
        QVERIFY(!QFileInfo::exists(m_host->libDir()));
    }

    void presentFilesAreNotFetched()
    {
        setInstance(QStringLiteral("1.5"), true, true);
        // The content "mine" can't match the real library's checksum, which shows that a file
        // already in place is kept by its presence alone.
        FS::write(QDir(m_host->libDir()).filePath(QStringLiteral("scala-library.jar")), "mine");
        LegacyFMLLibrariesTask task(m_host.get());
        MessageCapture capture;
        // The run still fails, because the other five files are requested and get the wrong bytes.
        QVERIFY(!run(task));
        QCOMPARE(fmlRequests(), 5);
        QCOMPARE(m_server->hits(QStringLiteral("/fml/scala-library.jar")), 0);
        QCOMPARE(FS::read(QDir(m_host->libDir()).filePath(QStringLiteral("scala-library.jar"))), QByteArray("mine"));
    }

    void cachedFilesAreCopied()
    {
        setInstance(QStringLiteral("1.3.2"), true, true);
        // Each file's content is its own name, so a file copied under a wrong name would show in
        // the comparison below.
        for (const FMLlib& lib : g_VersionFilterData.fmlLibsMapping.value(QStringLiteral("1.3.2")))
            seedCache(lib.filename, lib.filename.toUtf8());
        m_server->clearRequests();
        LegacyFMLLibrariesTask task(m_host.get());
        QString reason;
        QVERIFY2(run(task, &reason), qPrintable(reason));
        QCOMPARE(fmlRequests(), 0);
        for (const FMLlib& lib : g_VersionFilterData.fmlLibsMapping.value(QStringLiteral("1.3.2")))
            QCOMPARE(FS::read(QDir(m_host->libDir()).filePath(lib.filename)), lib.filename.toUtf8());
        QCOMPARE(task.getProgress(), 3);
    }

    void overrideWithoutSlash()
    {
        // The file name is appended to the setting as it stands, with no slash put between:
        // "/fml/prefix-" and "argo-2.25.jar" give "/fml/prefix-argo-2.25.jar".
        m_services->set(QStringLiteral("LegacyFMLLibsURLOverride"), m_server->url(QStringLiteral("/fml/prefix-")).toString());
        setInstance(QStringLiteral("1.3.2"), true, true);
        LegacyFMLLibrariesTask task(m_host.get());
        MessageCapture capture;
        // The result is ignored, since the wrong bytes make the run fail anyway; only the
        // requested address matters.
        run(task);
        QVERIFY(m_server->hits(QStringLiteral("/fml/prefix-argo-2.25.jar")) > 0);
    }

    void abortBeforeStart()
    {
        setInstance(QStringLiteral("1.4.7"), true, true);
        LegacyFMLLibrariesTask task(m_host.get());
        MessageCapture capture;
        QVERIFY(task.abort());
        QCOMPARE(capture.count(QtWarningMsg, QStringLiteral("Prematurely aborted LegacyFMLLibrariesTask")), 1);
        // The spy is attached after abort(), so the one signal it counts comes from start(). It is
        // checked without running the event loop, so start() has to emit it before returning.
        QSignalSpy aborted(&task, &Task::aborted);
        task.start();
        QCOMPARE(aborted.size(), 1);
        QCOMPARE(fmlRequests(), 0);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file is included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(LegacyFMLLibrariesTaskTest)
#include "tst_LegacyFMLLibrariesTask.moc"
