/*
 * Runs AutoInstallJavaTask against fake Java runtimes on disk and a local HTTP server that plays
 * the metadata and download hosts. A test picks a mode with automatic(), writes runtimes or
 * publishes versions, then calls run() and compares the Outcome with the instance's Java settings,
 * the files left behind and the requests the server saw. Versions are added to m_meta first and
 * become available through publish(). The fixture is rebuilt around each test, with all automation
 * off and JavaPath at "java", so finding "java" afterwards means that no runtime was chosen.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "AutoInstallJavaTask.h"
#include "BaseEntityLoadTask.h"
#include "FakeJava.h"
#include "Index.h"
#include "JavaMetaServer.h"
#include "JavaTestServices.h"
#include "MetaVersion.h"
#include "SysInfo.h"
#include "TestArchive.h"
#include "TestHttpServer.h"

namespace {

// A java that answers the probe.
const QByteArray kRuntimeScript = "#!/bin/sh\necho os.arch=amd64\necho java.version=17.0.8\necho java.vendor=Fake\n";

using Response = TestHttpServer::Response;

// What one run of the task left behind. Lines logged as warnings go to warnings and those of any
// other level to launcherLines, so a test can compare either list exactly.
struct Outcome {
    bool succeeded = false;
    QString reason;
    QStringList launcherLines;
    QStringList warnings;
    int progressRequests = 0;
};

// Gives the hash as lower-case hex, the form the checksum fields of the metadata entries are
// filled with.
QString sha256(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

}  // namespace

class AutoInstallJavaTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<JavaTestServices> m_services;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<JavaMetaServer> m_meta;
    // Stands in for a whole instance: the task gets just these settings, reads the configured Java
    // from them and writes its choice back.
    std::shared_ptr<MemorySettingsObject> m_instance;
    // Empty where SysInfo has no Java platform name for this machine. Tests that need downloadable
    // runtimes skip themselves then, as no entry could be made to match.
    QString m_platform;

    QString javaDir() const { return m_services->javaFolder(); }
    QString runtimePath(const QString& relative) const { return QDir(javaDir()).absoluteFilePath(relative); }
    QString javaPath() const { return m_instance->get(QStringLiteral("JavaPath")).toString(); }

    // Turns the automatic choice on. The argument selects where runtimes come from: false searches
    // those already installed, true goes by the metadata and may download.
    void automatic(bool download)
    {
        m_services->set(QStringLiteral("AutomaticJavaSwitch"), true);
        m_services->set(QStringLiteral("AutomaticJavaDownload"), download);
    }

    // Runs a new task to its end and collects what it reported. The lambdas write into the local
    // outcome by reference, which works because the task finishes or is dropped before this
    // function returns.
    Outcome run(const QList<int>& majors, const QString& javaName = QString())
    {
        auto task = makeShared<AutoInstallJavaTask>(m_instance, majors, javaName);
        Outcome outcome;
        connect(task.get(), &AutoInstallJavaTask::logLine, this, [&outcome](const QString& line, MessageLevel level) {
            (level == MessageLevel::Warning ? outcome.warnings : outcome.launcherLines).append(line);
        });
        connect(task.get(), &AutoInstallJavaTask::progressReportingRequest, this, [&outcome] { ++outcome.progressRequests; });
        QSignalSpy finished(task.get(), &Task::finished);
        task->start();
        // The task can finish inside start(). Waiting for another signal then would sit out the
        // full 30 seconds, so the wait happens only if none has arrived yet.
        if (finished.isEmpty())
            finished.wait(30000);
        outcome.succeeded = task->wasSuccessful();
        outcome.reason = task->failReason();
        return outcome;
    }

    // Puts the archive on the server and returns the metadata entry pointing to it, with a
    // matching checksum. An empty os means this machine's platform. The entry has no effect until
    // it is passed to m_meta->addVersion() and published.
    QJsonObject archiveRuntime(const QString& name, const QString& route, const QByteArray& archive, const QString& os = QString())
    {
        m_server->route(route, Response::ok(archive));
        return JavaMetaServer::runtime(name, os.isEmpty() ? m_platform : os, QJsonObject{{"major", 17}, {"minor", 0}, {"security", 8}},
                                       "archive", m_server->url(route).toString(), "sha256", sha256(archive));
    }

private Q_SLOTS:
    // Runs once before all tests, as the platform name stays the same for the whole run.
    void initTestCase() { m_platform = SysInfo::getSupportedJavaArchitecture(); }

    // The order matters: the services work in the temporary folder, and the server has to listen
    // before the metadata server is built on it and its base URL goes into the settings. A failed
    // QVERIFY here makes Qt Test skip the test itself.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_services = std::make_unique<JavaTestServices>(m_dir->path());
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->listen());
        m_meta = std::make_unique<JavaMetaServer>(*m_server);
        m_services->set(QStringLiteral("MetaURLOverride"), m_meta->baseUrl());
        // As for a user who chose a Java: no automation until a test switches it on.
        for (const char* key : {"ManageJavaAutomatically", "AutomaticJavaSwitch", "AutomaticJavaDownload"})
            m_services->set(QString::fromLatin1(key), false);
        m_instance = std::make_shared<MemorySettingsObject>();
        // The task's inputs and outputs, registered with defaults that mean "nothing chosen yet":
        // no override, no automatic choice and no known version.
        m_instance->registerSetting(QStringLiteral("OverrideJavaLocation"), false);
        m_instance->registerSetting(QStringLiteral("JavaPath"), QStringLiteral("java"));
        m_instance->registerSetting(QStringLiteral("AutomaticJava"), false);
        m_instance->registerSetting(QStringLiteral("JavaVersion"), QString());
    }

    // Users go before what they were built on: the metadata server before the HTTP server, and the
    // services before the folder they work in, which is deleted from disk with m_dir.
    void cleanup()
    {
        m_instance.reset();
        m_meta.reset();
        m_services.reset();
        m_server.reset();
        m_dir.reset();
    }

    void switchedOffDoesNothing()
    {
        // Both related settings are on and only AutomaticJavaSwitch stays off, which shows that
        // this one alone decides. The task still succeeds, so a launch is not held up.
        m_services->set(QStringLiteral("ManageJavaAutomatically"), true);
        m_services->set(QStringLiteral("AutomaticJavaDownload"), true);
        const Outcome outcome = run({17}, QStringLiteral("java-runtime-gamma"));
        QVERIFY(outcome.succeeded);
        QCOMPARE(outcome.launcherLines, QStringList{QStringLiteral("Tarvel is getting the right Java ready for this instance…")});
        QCOMPARE(javaPath(), QStringLiteral("java"));
        QVERIFY(m_server->requests().isEmpty());
    }

    void installedModeTakesTheFirstFittingRowInListOrder()
    {
        automatic(false);
        // Sorted by architecture first, the list reads 8, 21, 17.
        QVERIFY(FakeJava::writeRuntime(runtimePath("a8/bin/java"), "1.8.0_392", "aarch64"));
        QVERIFY(FakeJava::writeRuntime(runtimePath("b21/bin/java"), "21.0.3", "amd64"));
        QVERIFY(FakeJava::writeRuntime(runtimePath("c17/bin/java"), "17.0.2", "x86_64"));
        // Both 21 and 17 fit. The result is 21 because it comes earlier in the list of installed
        // runtimes, although 17 stands first among the requested majors.
        const Outcome outcome = run({17, 21});
        QVERIFY(outcome.succeeded);
        // The chosen path is compared in canonical form, since the temporary folder itself may be
        // reached through a symbolic link.
        QCOMPARE(javaPath(), QFileInfo(runtimePath("b21/bin/java")).canonicalFilePath());
        QCOMPARE(m_instance->get(QStringLiteral("OverrideJavaLocation")).toBool(), true);
        QCOMPARE(m_instance->get(QStringLiteral("AutomaticJava")).toBool(), true);
        QCOMPARE(outcome.launcherLines, QStringList{QStringLiteral("Compatible Java found at: %1.").arg(javaPath())});
        QCOMPARE(outcome.progressRequests, 1);
    }

    void installedModeTakesA32BitJavaWithANote()
    {
        automatic(false);
        // The only runtime that fits is a 32-bit one. It is taken all the same, and the log
        // mentions it as a note and not as a warning.
        QVERIFY(FakeJava::writeRuntime(runtimePath("x86/bin/java"), "17.0.2", "i386"));
        const Outcome outcome = run({17});
        QVERIFY(outcome.succeeded);
        QVERIFY(outcome.launcherLines.contains(QStringLiteral("The automatic Java mechanism detected a 32-bit installation of Java.")));
        QCOMPARE(javaPath(), QFileInfo(runtimePath("x86/bin/java")).canonicalFilePath());
    }

    void installedModeWithoutAFit()
    {
        automatic(false);
        QVERIFY(FakeJava::writeRuntime(runtimePath("rt8/bin/java"), "1.8.0_392"));
        // Java 8 is installed but 21 is wanted. Finding no match is a warning, not a failure, and
        // the configured "java" stays in place.
        const Outcome outcome = run({21});
        QVERIFY(outcome.succeeded);
        QCOMPARE(outcome.warnings, QStringList{QStringLiteral("No compatible Java version was found. Using the default one.")});
        QCOMPARE(javaPath(), QStringLiteral("java"));
    }

    // Goes through three states of one instance in a row, each step building on the settings the
    // one before it left.
    void anExistingChoiceStandsUnlessTheGameNeedsAnotherMajor()
    {
        automatic(false);
        QVERIFY(FakeJava::writeRuntime(runtimePath("rt8/bin/java"), "1.8.0_392"));
        QVERIFY(FakeJava::writeRuntime(runtimePath("rt17/bin/java"), "17.0.2"));
        const QString java8 = QFileInfo(runtimePath("rt8/bin/java")).canonicalFilePath();
        const QString java17 = QFileInfo(runtimePath("rt17/bin/java")).canonicalFilePath();

        // The user's own choice stands whatever the game asks for.
        m_instance->set(QStringLiteral("OverrideJavaLocation"), true);
        m_instance->set(QStringLiteral("JavaPath"), java8);
        m_instance->set(QStringLiteral("JavaVersion"), QStringLiteral("1.8.0_392"));
        QVERIFY(run({17}).succeeded);
        QCOMPARE(javaPath(), java8);

        // An automatic choice for an older game version is made again for the new one.
        m_instance->set(QStringLiteral("AutomaticJava"), true);
        // Java 8 still suits this game, so the automatic choice is kept. Only the following run,
        // which asks for 17, replaces it.
        QVERIFY(run({8}).succeeded);
        QCOMPARE(javaPath(), java8);
        const Outcome outcome = run({17});
        QVERIFY(outcome.succeeded);
        QCOMPARE(javaPath(), java17);

        // A configured file that is gone is replaced.
        m_instance->set(QStringLiteral("AutomaticJava"), false);
        // AutomaticJava is off again, so the path counts as the user's own. It is replaced only
        // because no file exists there.
        m_instance->set(QStringLiteral("JavaPath"), runtimePath("gone/bin/java"));
        QVERIFY(run({8}).succeeded);
        QCOMPARE(javaPath(), java8);
    }

    void metadataModeDownloadsTheRuntimeOfTheNextMajor()
    {
        if (m_platform.isEmpty())
            QSKIP("No Java platform name on this machine");
        automatic(true);
        // The top folder of the archive does not show up in the installed path: its bin/java ends
        // up at java-runtime-gamma/bin/java, under the name of the runtime.
        const QByteArray archive =
            TestArchive::bytes(QStringLiteral("tar.gz"), {
                                                             TestArchive::folder("jdk-17.0.8+7-jre/"),
                                                             TestArchive::executable("jdk-17.0.8+7-jre/bin/java", kRuntimeScript),
                                                         });
        // Major 21 has a runtime of that name for another platform only.
        m_meta->addVersion(21, QJsonArray{archiveRuntime("java-runtime-gamma", "/jre21.tar.gz", archive, "windows-x64")});
        // Two runtimes for the right platform, of which only the second has the requested name.
        // Picking by platform alone would fetch /other.tar.gz, which the hit counts below rule
        // out.
        m_meta->addVersion(17, QJsonArray{archiveRuntime("other-name", "/other.tar.gz", archive),
                                          archiveRuntime("java-runtime-gamma", "/jre17.tar.gz", archive)});
        m_meta->publish();

        // Major 21 is tried first and has nothing for this platform, so the task moves on to 17.
        // Exactly one archive is fetched, and the one line logged names the Java found.
        const Outcome outcome = run({21, 17}, QStringLiteral("java-runtime-gamma"));
        QVERIFY2(outcome.succeeded, qPrintable(outcome.reason));
        QCOMPARE(javaPath(), runtimePath("java-runtime-gamma/bin/java"));
        QCOMPARE(m_server->hits("/jre17.tar.gz"), 1);
        QCOMPARE(m_server->hits("/jre21.tar.gz") + m_server->hits("/other.tar.gz"), 0);
        QCOMPARE(outcome.launcherLines, QStringList{QStringLiteral("Compatible Java found at: %1.").arg(javaPath())});

        // Next time the runtime is there, and nothing is loaded.
        m_server->clearRequests();
        // With the override off, the path set by the first run no longer settles the matter, and
        // the task has to find the runtime by name in the Java folder.
        m_instance->set(QStringLiteral("OverrideJavaLocation"), false);
        QVERIFY(run({21, 17}, QStringLiteral("java-runtime-gamma")).succeeded);
        QCOMPARE(javaPath(), runtimePath("java-runtime-gamma/bin/java"));
        QVERIFY(m_server->requests().isEmpty());
    }

    void metadataModeByManifest()
    {
        if (m_platform.isEmpty())
            QSKIP("No Java platform name on this machine");
        automatic(true);
        const QByteArray java = kRuntimeScript;
        m_server->route("/files/java", Response::ok(java));
        // Lists the runtime file by file instead of as one archive: a directory entry for bin, and
        // bin/java with its own URL and SHA-1. The executable flag has to end up as a file
        // permission, which the last check of this test looks at.
        const QByteArray manifest =
            QJsonDocument(
                QJsonObject{
                    {"files",
                     QJsonObject{
                         {"bin", QJsonObject{{"type", "directory"}}},
                         {"bin/java",
                          QJsonObject{
                              {"type", "file"},
                              {"executable", true},
                              {"downloads", QJsonObject{{"raw", QJsonObject{{"url", m_server->url("/files/java").toString()},
                                                                            {"sha1", QString::fromLatin1(QCryptographicHash::hash(
                                                                                                             java, QCryptographicHash::Sha1)
                                                                                                             .toHex())}}}}}}}}},
                })
                .toJson();
        m_server->route("/manifest.json", Response::ok(manifest));
        // The checksum in the entry covers the manifest itself; the files it lists carry their
        // own.
        m_meta->addVersion(
            21, QJsonArray{JavaMetaServer::runtime(
                    "java-runtime-delta", m_platform, QJsonObject{{"major", 21}}, "manifest", m_server->url("/manifest.json").toString(),
                    "sha1", QString::fromLatin1(QCryptographicHash::hash(manifest, QCryptographicHash::Sha1).toHex()))});
        m_meta->publish();
        const Outcome outcome = run({21}, QStringLiteral("java-runtime-delta"));
        QVERIFY2(outcome.succeeded, qPrintable(outcome.reason));
        QCOMPARE(javaPath(), runtimePath("java-runtime-delta/bin/java"));
        QVERIFY(QFileInfo(javaPath()).isExecutable());
    }

    void metadataModeWhenNothingFits()
    {
        if (m_platform.isEmpty())
            QSKIP("No Java platform name on this machine");
        automatic(true);
        // Neither major can help: 17 is set up as a missing version and 21 was not added at all.
        // The task gives one warning about the platform and one about falling back, and still
        // succeeds. The expected text starts the platform with "linux-", so this test assumes a
        // Linux machine.
        m_meta->addMissingVersion(17);
        m_meta->publish();
        const Outcome outcome = run({17, 21}, QStringLiteral("java-runtime-gamma"));
        QVERIFY(outcome.succeeded);
        QCOMPARE(outcome.warnings.size(), 2);
        QVERIFY(outcome.warnings.at(0).startsWith(QStringLiteral("No versions of Java were found for your operating system: linux-")));
        QCOMPARE(outcome.warnings.at(1), QStringLiteral("No compatible version of Java was found. Using the default one."));
        QCOMPARE(javaPath(), QStringLiteral("java"));
    }

    void metadataModeFailures()
    {
        if (m_platform.isEmpty())
            QSKIP("No Java platform name on this machine");
        // Unlike a search without a match, both cases here must fail the task: first no metadata
        // has been published, then the entry names a download type the task does not know.
        automatic(true);

        // Without the list of runtimes the launch cannot go on as asked.
        Outcome outcome = run({17}, QStringLiteral("java-runtime-gamma"));
        QVERIFY(!outcome.succeeded);
        QVERIFY(!outcome.reason.isEmpty());

        QJsonObject unknown = JavaMetaServer::runtime("java-runtime-gamma", m_platform, QJsonObject{{"major", 17}}, "torrent",
                                                      "http://127.0.0.1/x", "sha1", QString(40, QLatin1Char('0')));
        m_meta->addVersion(17, QJsonArray{unknown});
        m_meta->publish();
        outcome = run({17}, QStringLiteral("java-runtime-gamma"));
        QVERIFY(!outcome.succeeded);
        QCOMPARE(outcome.reason, QStringLiteral("Could not determine Java download type!"));
        // The download type is rejected without leaving a folder behind. A leftover one could be
        // mistaken for an installed runtime on the next launch.
        QVERIFY(!QFileInfo::exists(runtimePath("java-runtime-gamma")));
    }

    void failedOrEmptyDownloads()
    {
        if (m_platform.isEmpty())
            QSKIP("No Java platform name on this machine");
        automatic(true);
        const QByteArray archive = TestArchive::bytes(QStringLiteral("tar.gz"), {TestArchive::file("jre/README", "no java here")});
        QJsonObject broken = archiveRuntime("java-runtime-gamma", "/jre17.tar.gz", archive);
        // insert() replaces the correct checksum from archiveRuntime() with that of other data, so
        // the download arrives whole but does not match.
        broken.insert("checksum", QJsonObject{{"type", "sha256"}, {"hash", sha256("another archive")}});
        m_meta->addVersion(17, QJsonArray{broken});
        // This entry keeps its correct checksum, so the download passes and the missing bin/java
        // shows only after unpacking.
        m_meta->addVersion(21, QJsonArray{archiveRuntime("java-runtime-delta", "/jre21.tar.gz", archive)});
        m_meta->publish();

        Outcome outcome = run({17}, QStringLiteral("java-runtime-gamma"));
        QVERIFY(!outcome.succeeded);
        QVERIFY(!QFileInfo::exists(runtimePath("java-runtime-gamma")));

        // Unpacked, but without bin/java: no runtime was installed, and nothing of it stays.
        outcome = run({21}, QStringLiteral("java-runtime-delta"));
        QVERIFY(!outcome.succeeded);
        QVERIFY2(outcome.reason.contains(QStringLiteral("bin/java")), qPrintable(outcome.reason));
        QVERIFY(!QFileInfo::exists(runtimePath("java-runtime-delta")));
        QCOMPARE(javaPath(), QStringLiteral("java"));
    }

    // Both rows stop the same load while it waits for the server. They differ in who aborts, and
    // with that in how the task must end.
    void aVersionLoadAbortedWhileItWaitsEndsTheTask_data()
    {
        QTest::addColumn<bool>("byAnother");
        QTest::newRow("by another user of the load") << true;
        QTest::newRow("by the task's own abort") << false;
    }

    // Without a refresh at launch the version's load is the one every other user of that version shares.
    void aVersionLoadAbortedWhileItWaitsEndsTheTask()
    {
        QFETCH(bool, byAnother);
        if (m_platform.isEmpty())
            QSKIP("No Java platform name on this machine");
        automatic(true);
        m_services->set(QStringLiteral("MetaRefreshOnLaunch"), false);
        m_meta->addVersion(17, QJsonArray{});
        m_meta->publish();
        const QString versionRoute = QStringLiteral("/v1/%1/java17.json").arg(JavaMetaServer::kGameJavaUid);
        Response stalled = Response::ok("{}", "application/json");
        // The answer is held back for 60 seconds, far longer than any timeout in this test, so the
        // load cannot finish by itself. The route is set after publish() so that it takes the
        // place of the published one.
        stalled.delayMs = 60000;
        m_server->route(versionRoute, stalled);

        // The task is built here and not through run(), because the test has to step in between
        // its start and its end.
        auto task = makeShared<AutoInstallJavaTask>(m_instance, QList<int>{17}, QStringLiteral("java-runtime-gamma"));
        QStringList warnings;
        connect(task.get(), &AutoInstallJavaTask::logLine, this, [&warnings](const QString& line, MessageLevel level) {
            if (level == MessageLevel::Warning)
                warnings.append(line);
        });
        QSignalSpy finished(task.get(), &Task::finished);
        task->start();
        // One hit proves that the version request has reached the server. An abort before that
        // would test a different moment.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->hits(versionRoute), 1, 10000);

        if (byAnother) {
            // Asks the index for the same version in the same way a second user would. That the
            // returned task is already running shows that it is the shared load and not a new one.
            const Task::Ptr shared = m_services->metadataIndex()
                                         ->get(QString::fromLatin1(JavaMetaServer::kGameJavaUid), QStringLiteral("java17"))
                                         ->loadTask(Net::Mode::Online, false);
            QVERIFY(shared->isRunning());
            QVERIFY(shared->abort());
        } else {
            QVERIFY(task->abort());
        }
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
        if (byAnother) {
            // As after a failed load: no other major to try, so the launch goes on with the configured Java.
            QVERIFY(task->wasSuccessful());
            QCOMPARE(warnings.size(), 2);
            QCOMPARE(javaPath(), QStringLiteral("java"));
        } else {
            // The user's own abort is no failed search: it ends in its own state, without a
            // warning or a fallback.
            QCOMPARE(task->getState(), Task::State::AbortedByUser);
            QVERIFY(warnings.isEmpty());
        }
        // Leaves time for a late second finished signal, which would appear if both the aborted
        // load and the task itself reported the end.
        QTest::qWait(50);
        QCOMPARE(finished.size(), 1);
    }

    // Each name would leave the Java folder or act as a path if it were joined to it unchecked.
    // The backslash counts because it separates folders on Windows.
    void runtimeNamesMustBePlainFolderNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent") << "..";
        QTest::newRow("climbing") << "../outside";
        QTest::newRow("absolute") << "/tmp/evil";
        QTest::newRow("backslash") << "a\\b";
    }

    void runtimeNamesMustBePlainFolderNames()
    {
        QFETCH(QString, name);
        automatic(true);
        // A working fake Java outside the Java folder. It must be neither chosen nor removed, and
        // the empty request list shows that the name is refused before any metadata is loaded.
        const QString outside = QDir(m_dir->path()).filePath(QStringLiteral("outside/bin/java"));
        QVERIFY(FakeJava::writeRuntime(outside, "17"));
        const Outcome outcome = run({17}, name);
        QVERIFY(outcome.succeeded);
        QCOMPARE(outcome.warnings.size(), 1);
        QCOMPARE(javaPath(), QStringLiteral("java"));
        QVERIFY(m_server->requests().isEmpty());
        QVERIFY(QFileInfo::exists(outside));
    }

    void missingRuntimeName()
    {
        automatic(true);
        // run() passes an empty name by default. Without a name there is nothing to look up, so
        // the task warns once and lets the launch go on.
        const Outcome outcome = run({17});
        QVERIFY(outcome.succeeded);
        QCOMPARE(outcome.warnings.size(), 1);
        QVERIFY(outcome.warnings.first().startsWith(QStringLiteral("Your meta information is out of date")));
    }
};

// Supplies a main() with a QCoreApplication, which gives the event loop for signals and network
// without needing a display. The .moc include is needed because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_GUILESS_MAIN(AutoInstallJavaTest)
#include "tst_AutoInstallJava.moc"
