/*
 * Installs Java runtimes from archives and from file manifests that a local HTTP server hands out,
 * and checks what lands on disk and what is refused. A test sets up routes, builds a task with a
 * matching or a wrong checksum, and drives it to its end with run(). Both kinds of task install
 * into the same folder, runtimes/rt below a fresh temporary directory, so its listing or its
 * absence shows the outcome. An install succeeds only with a bin/java that answers the probe,
 * which is why kJava is a working shell script. Hit counts on the server show whether a task gave
 * up before sending a request.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "ArchiveDownloadTask.h"
#include "JavaTestServices.h"
#include "ManifestDownloadTask.h"
#include "TestArchive.h"
#include "TestHttpServer.h"
#include "archive/ExtractZipTask.h"

namespace {

using Response = TestHttpServer::Response;

// A java that answers the probe.
const QByteArray kJava = "#!/bin/sh\necho os.arch=amd64\necho java.version=21.0.3\necho java.vendor=Fake\n";

// Yields lowercase digits; one archive test upper-cases them on purpose.
QString hex(const QByteArray& data, QCryptographicHash::Algorithm algorithm)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, algorithm).toHex());
}

// Runs a task to its end; true when it succeeded.
bool run(const Task::Ptr& task, QString* reason = nullptr)
{
    // Connected before start(), since a task that refuses its input may finish inside that call.
    QSignalSpy finished(task.get(), &Task::finished);
    task->start();
    // A timeout also returns false and leaves reason as it was, so a test that expects a failure
    // checks the text or the disk as well.
    if (finished.isEmpty() && !finished.wait(20000))
        return false;
    if (reason)
        *reason = task->failReason();
    return task->wasSuccessful();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // The marker keeps a file that cannot be read apart from one that is empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every path below the folder, relative to it, links not followed.
QStringList tree(const QString& folder)
{
    QStringList paths;
    // QDir::System makes the iterator list links whose target is missing, so a stray broken link
    // shows up in the comparison too.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(QDir(folder).relativeFilePath(it.next()));
    // The iterator gives no fixed order, and the tests compare whole lists.
    paths.sort();
    return paths;
}

// Builds one file entry of a manifest. The checksum is taken from data and not from what the
// server sends, so a test can make the two differ; withSha1 false leaves the key out altogether.
QJsonObject fileEntry(const QString& url, const QByteArray& data, bool executable, bool withSha1 = true)
{
    QJsonObject raw{{"url", url}};
    if (withSha1)
        raw.insert("sha1", hex(data, QCryptographicHash::Sha1));
    return QJsonObject{{"type", "file"}, {"executable", executable}, {"downloads", QJsonObject{{"raw", raw}}}};
}

QJsonObject folderEntry()
{
    return QJsonObject{{"type", "directory"}};
}

// The target is read relative to the folder that holds the link: "java" in bin/jexec means
// bin/java.
QJsonObject linkEntry(const QString& target)
{
    return QJsonObject{{"type", "link"}, {"target", target}};
}

}  // namespace

class JavaDownloadTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<JavaTestServices> m_services;
    std::unique_ptr<TestHttpServer> m_server;

    QString path(const QString& relative) const { return QDir(m_dir->path()).filePath(relative); }
    // Nothing in the fixture creates this folder, so if it exists after a run, the task made it.
    QString target() const { return path(QStringLiteral("runtimes/rt")); }
    QString url(const QString& route) const { return m_server->url(route).toString(); }

    // Serves a manifest and returns its SHA-1.
    QString serveManifest(const QJsonObject& files)
    {
        // The same bytes are hashed and served. Serialising the object a second time for the hash
        // would tie the test to identical formatting.
        const QByteArray manifest = QJsonDocument(QJsonObject{{"files", files}}).toJson();
        m_server->route(QStringLiteral("/manifest.json"), Response::ok(manifest, "application/json"));
        return hex(manifest, QCryptographicHash::Sha1);
    }

    // An empty sha1 can be passed to try a manifest that has no checksum.
    Task::Ptr manifestTask(const QString& sha1, const QString& type = QStringLiteral("sha1"))
    {
        return makeShared<Java::ManifestDownloadTask>(url(QStringLiteral("/manifest.json")), target(), type, sha1);
    }

    // Serves an archive and returns its SHA-256.
    QString serveArchive(const QString& route, const QList<TestArchive::Entry>& entries, const QString& format = QStringLiteral("tar.gz"))
    {
        const QByteArray archive = TestArchive::bytes(format, entries);
        m_server->route(route, Response::ok(archive));
        return hex(archive, QCryptographicHash::Sha256);
    }

    // Returns the concrete type instead of Task::Ptr because one test has to call
    // setMaxExtractedSize() before the start.
    shared_qobject_ptr<Java::ArchiveDownloadTask> archiveTask(const QString& route, const QString& type, const QString& hash)
    {
        return makeShared<Java::ArchiveDownloadTask>(url(route), target(), type, hash);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_services = std::make_unique<JavaTestServices>(m_dir->path());
        m_server = std::make_unique<TestHttpServer>();
        // The server has to listen before url() is used, since the addresses in the manifests
        // depend on it.
        QVERIFY(m_server->listen());
    }

    void cleanup()
    {
        // The folder goes last because the services were built on its path.
        m_services.reset();
        m_server.reset();
        m_dir.reset();
    }

    void archiveLandsWithoutItsTopFolder()
    {
        const QString sha256 =
            serveArchive(QStringLiteral("/jre.tar.gz"), {
                                                            TestArchive::folder(QStringLiteral("jdk-21.0.3+9-jre/")),
                                                            TestArchive::folder(QStringLiteral("jdk-21.0.3+9-jre/bin/")),
                                                            TestArchive::executable(QStringLiteral("jdk-21.0.3+9-jre/bin/java"), kJava),
                                                            TestArchive::file(QStringLiteral("jdk-21.0.3+9-jre/release"), "21"),
                                                        });
        // The type's letter case does not matter.
        const auto task = archiveTask(QStringLiteral("/jre.tar.gz"), QStringLiteral("SHA256"), sha256.toUpper());
        // The signal must be watched from before the start to catch the steps as they happen.
        QSignalSpy steps(task.get(), &Task::stepProgress);
        QString reason;
        QVERIFY2(run(task, &reason), qPrintable(reason));
        QCOMPARE(readFile(target() + QStringLiteral("/bin/java")), kJava);
        // The top folder's name is cut from every path: jdk-21.0.3+9-jre/bin/java becomes
        // bin/java.
        QCOMPARE(tree(target()), (QStringList{"bin", "bin/java", "release"}));
        // The downloaded archive stays in the cache under its file name, which the checksum test
        // further down relies on.
        QVERIFY(QFileInfo::exists(path(QStringLiteral("cache/java/jre.tar.gz"))));
        QVERIFY(!steps.isEmpty());
        // Takes the first argument of the last emission, so a step left in a running state at the
        // end would fail here.
        QCOMPARE(steps.last().first().value<TaskStepProgress>().state, TaskStepState::Succeeded);
    }

    // Unpacked whole, such an archive would count as a runtime without its java where the launcher
    // looks for it.
    void archiveWithoutOneTopFolderIsRefused_data()
    {
        QTest::addColumn<QList<TestArchive::Entry>>("entries");
        QTest::addColumn<QString>("stray");
        // bin and lib both sit at the top, so there is no single folder to strip. The stray entry
        // is the first one outside the folder that the first entry suggests.
        QTest::newRow("runtime at the top") << QList<TestArchive::Entry>{TestArchive::executable("bin/java", kJava),
                                                                         TestArchive::file("lib/modules", "m")}
                                            << "lib/modules";
        QTest::newRow("a plain file first") << QList<TestArchive::Entry>{TestArchive::file("release", "r"),
                                                                         TestArchive::executable("jdk/bin/java", kJava)}
                                            << "release";
        // "jre../x" begins with the text "jre" but not with "jre/", so a comparison that ignores
        // the separator would take it for part of the top folder.
        QTest::newRow("a sibling named alike") << QList<TestArchive::Entry>{TestArchive::folder("jre/"),
                                                                            TestArchive::executable("jre/bin/java", kJava),
                                                                            TestArchive::file("jre../x", "x")}
                                               << "jre../x";
    }

    void archiveWithoutOneTopFolderIsRefused()
    {
        QFETCH(QList<TestArchive::Entry>, entries);
        QFETCH(QString, stray);
        const QString sha256 = serveArchive(QStringLiteral("/flat.zip"), entries, QStringLiteral("zip"));
        QString reason;
        QVERIFY(!run(archiveTask(QStringLiteral("/flat.zip"), QStringLiteral("sha256"), sha256), &reason));
        // The message has to name the offending entry, not just say that the layout is wrong.
        QVERIFY2(reason.contains(stray), qPrintable(reason));
        QVERIFY(!QFileInfo::exists(target()));
    }

    // tar writes a hard link's target as its whole path in the archive, top folder included.
    void runtimeWithHardLinksInstalls()
    {
        // The files are unpacked without "jre/", so the link's target "jre/release" must lose the
        // same prefix to find "release" in the runtime folder.
        const QString sha256 = serveArchive(QStringLiteral("/jre.tar.gz"),
                                            {
                                                TestArchive::folder(QStringLiteral("jre/")),
                                                TestArchive::executable(QStringLiteral("jre/bin/java"), kJava),
                                                TestArchive::file(QStringLiteral("jre/release"), "21"),
                                                TestArchive::hardLink(QStringLiteral("jre/lib/release"), QStringLiteral("jre/release")),
                                            });
        QString reason;
        QVERIFY2(run(archiveTask(QStringLiteral("/jre.tar.gz"), QStringLiteral("sha256"), sha256), &reason), qPrintable(reason));
        QCOMPARE(readFile(target() + QStringLiteral("/lib/release")), QByteArray("21"));
    }

    // Only a java that answers the probe makes a runtime; anything less leaves no folder behind.
    void runtimeThatDoesNotRunIsNotInstalled_data()
    {
        QTest::addColumn<QList<TestArchive::Entry>>("entries");
        // The three rows fail at different points: no bin/java at all, one without execute
        // permission, and one that runs but prints none of the expected lines.
        QTest::newRow("no java") << QList<TestArchive::Entry>{TestArchive::file("jre/README", "no java here")};
        QTest::newRow("java that does not start") << QList<TestArchive::Entry>{TestArchive::file("jre/bin/java", "ELF")};
        QTest::newRow("java that does not answer")
            << QList<TestArchive::Entry>{TestArchive::executable("jre/bin/java", "#!/bin/sh\necho hello\n")};
    }

    void runtimeThatDoesNotRunIsNotInstalled()
    {
        QFETCH(QList<TestArchive::Entry>, entries);
        const QString sha256 = serveArchive(QStringLiteral("/jre.tar.gz"), entries);
        QString reason;
        // The checksum is right, so the refusal comes after unpacking and the folder has to be
        // removed again.
        QVERIFY(!run(archiveTask(QStringLiteral("/jre.tar.gz"), QStringLiteral("sha256"), sha256), &reason));
        QVERIFY(!reason.isEmpty());
        QVERIFY(!QFileInfo::exists(target()));
    }

    void uncheckedArchivesAreRefused_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("hash");
        QTest::newRow("no type") << ""
                                 << "ab";
        QTest::newRow("no hash") << "sha256"
                                 << "";
        // Has the right length for SHA-256, 64 characters, but not one of them is a hexadecimal
        // digit.
        QTest::newRow("not hexadecimal") << "sha256" << QString(64, QLatin1Char('z'));
        // Proper hexadecimal, but 6 digits where SHA-1 has 40.
        QTest::newRow("too short") << "sha1"
                                   << "abcdef";
    }

    void uncheckedArchivesAreRefused()
    {
        QFETCH(QString, type);
        QFETCH(QString, hash);
        // The archive really is on offer, so zero hits below mean that the task refused by itself
        // and did not merely find nothing to fetch.
        serveArchive(QStringLiteral("/jre.tar.gz"), {TestArchive::file(QStringLiteral("jre/bin/java"), "x")});
        QString reason;
        QVERIFY(!run(archiveTask(QStringLiteral("/jre.tar.gz"), type, hash), &reason));
        QVERIFY(!reason.isEmpty());
        QCOMPARE(m_server->hits(QStringLiteral("/jre.tar.gz")), 0);
        QVERIFY(!QFileInfo::exists(target()));
    }

    void archiveThatDoesNotMatchItsChecksumFails()
    {
        const QString sha256 =
            serveArchive(QStringLiteral("/jre.tar.gz"), {TestArchive::executable(QStringLiteral("jre/bin/java"), kJava)});
        // This first run must succeed, because it fills the cache with an archive under the name
        // that the second run asks for.
        QVERIFY(run(archiveTask(QStringLiteral("/jre.tar.gz"), QStringLiteral("sha256"), sha256)));
        QVERIFY(QFileInfo::exists(target() + QStringLiteral("/bin/java")));
        // Cleared so that a java found after the second run could only come from that run.
        QVERIFY(QDir(target()).removeRecursively());

        // The metadata now names another build under the same file name: the cached archive does
        // not pass for it, whether it is fetched again or not.
        const QString other = hex("another build", QCryptographicHash::Sha256);
        QString reason;
        QVERIFY(!run(archiveTask(QStringLiteral("/jre.tar.gz"), QStringLiteral("sha256"), other), &reason));
        QVERIFY(!QFileInfo::exists(target() + QStringLiteral("/bin/java")));
    }

    void brokenArchives()
    {
        // The checksum matches the junk, so the download passes and the failure comes from opening
        // the archive.
        m_server->route(QStringLiteral("/junk.tar.gz"), Response::ok("this is no archive at all"));
        QString reason;
        QVERIFY(!run(
            archiveTask(QStringLiteral("/junk.tar.gz"), QStringLiteral("sha1"), hex("this is no archive at all", QCryptographicHash::Sha1)),
            &reason));
        QCOMPARE(reason, QStringLiteral("Unable to open supplied zip file."));

        // Opens as a proper archive but holds only a folder, which leads to a different message
        // than the junk above.
        const QString empty =
            serveArchive(QStringLiteral("/empty.tar"), {TestArchive::folder(QStringLiteral("jre/"))}, QStringLiteral("tar"));
        QVERIFY(!run(archiveTask(QStringLiteral("/empty.tar"), QStringLiteral("sha256"), empty), &reason));
        QCOMPARE(reason, QStringLiteral("No files were found in the supplied zip file."));

        m_server->route(QStringLiteral("/gone.tar.gz"), Response::withStatus(404));
        // The hash is borrowed from the archive before, only to have a well-formed one: a
        // malformed hash would be refused before the request and the 404 never seen.
        QVERIFY(!run(archiveTask(QStringLiteral("/gone.tar.gz"), QStringLiteral("sha256"), empty), &reason));
        QVERIFY(!reason.isEmpty());
    }

    void archiveExpansionIsLimited()
    {
        // 3 MiB of zero bytes shrink to a few kilobytes, so only a limit on the unpacked size,
        // here 1 MiB, can stop this archive.
        const QString sha256 = serveArchive(QStringLiteral("/bomb.tar.gz"),
                                            {TestArchive::file(QStringLiteral("jre/lib/modules"), QByteArray(3 * 1024 * 1024, '\0'))});
        auto task = archiveTask(QStringLiteral("/bomb.tar.gz"), QStringLiteral("sha256"), sha256);
        task->setMaxExtractedSize(1024 * 1024);
        QString reason;
        QVERIFY(!run(task, &reason));
        QVERIFY2(reason.startsWith(QStringLiteral("Extraction aborted")), qPrintable(reason));
        QVERIFY(!QFileInfo::exists(target() + QStringLiteral("/lib/modules")));
    }

    void abortingAnArchiveDownloadBeforeItStarted()
    {
        auto task = archiveTask(QStringLiteral("/jre.tar.gz"), QStringLiteral("sha256"), QString(64, QLatin1Char('0')));
        QVERIFY(task->canAbort());
        QVERIFY(task->abort());
        // A task that never ran stays Inactive; it does not turn into AbortedByUser, although
        // abort() returns true.
        QCOMPARE(task->getState(), Task::State::Inactive);
    }

    void extractionPrefixMatchesWholeSegments()
    {
        const QString archive = path(QStringLiteral("two.tar"));
        // "jdk-21" is also the start of the text "jdk-21.0.3-src", so README would be unpacked too
        // if the prefix were not matched up to a slash.
        QVERIFY(TestArchive::write(archive, QStringLiteral("tar"),
                                   {TestArchive::file(QStringLiteral("jdk-21/bin/java"), "java"),
                                    TestArchive::file(QStringLiteral("jdk-21.0.3-src/README"), "src")}));
        for (const QString& prefix : {QStringLiteral("jdk-21"), QStringLiteral("jdk-21/")}) {
            // The prefixes are 6 and 7 characters long, so the two passes write to out-6 and out-7
            // and cannot see each other's files.
            const QString out = path(QStringLiteral("out-%1").arg(prefix.size()));
            auto task = makeShared<ZVTZip::ExtractZipTask>(archive, QDir(out), prefix);
            QString reason;
            QVERIFY2(run(task, &reason), qPrintable(reason));
            QCOMPARE(tree(out), (QStringList{"bin", "bin/java"}));
        }
    }

    void manifestInstallsFilesFoldersAndLinks()
    {
        const QByteArray java = kJava;
        const QByteArray lib = "library";
        m_server->route(QStringLiteral("/files/java"), Response::ok(java));
        m_server->route(QStringLiteral("/files/lib"), Response::ok(lib));
        m_server->route(QStringLiteral("/files/release"), Response::ok("JAVA_VERSION=21"));
        // The last three entries cannot be used: a link without a target, an unknown type and a
        // file without an address. They are passed over without failing the install, and the
        // listing below must not contain them. The folder "legal" has no files and must be created
        // all the same.
        const QString sha1 = serveManifest({
            {"bin", folderEntry()},
            {"bin/java", fileEntry(url("/files/java"), java, true)},
            {"bin/jexec", linkEntry("java")},
            {"lib", folderEntry()},
            {"lib/libjvm.so", fileEntry(url("/files/lib"), lib, false)},
            {"legal", folderEntry()},
            {"release", fileEntry(url("/files/release"), "JAVA_VERSION=21", false)},
            {"lib/empty-link", linkEntry("")},
            {"lib/odd", QJsonObject{{"type", "socket"}}},
            {"lib/nowhere", fileEntry("", "x", false)},
        });
        QString reason;
        QVERIFY2(run(manifestTask(sha1), &reason), qPrintable(reason));
        QCOMPARE(tree(target()), (QStringList{"bin", "bin/java", "bin/jexec", "legal", "lib", "lib/libjvm.so", "release"}));
        QCOMPARE(readFile(target() + "/bin/java"), java);
        QCOMPARE(readFile(target() + "/lib/libjvm.so"), lib);
        const QFileInfo executable(target() + "/bin/java");
        // An executable entry gets the execute bit for owner, group and others, so the runtime can
        // be started by other accounts as well.
        QVERIFY(executable.permissions().testFlags(QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup |
                                                   QFileDevice::ExeOther));
        QVERIFY(!QFileInfo(target() + "/lib/libjvm.so").permissions().testFlag(QFileDevice::ExeOwner));
        const QFileInfo link(target() + "/bin/jexec");
        QVERIFY(link.isSymLink());
        // symLinkTarget() returns an absolute path even for a relative link, hence the comparison
        // with the absolute path of java.
        QCOMPARE(QFile::symLinkTarget(link.filePath()), executable.absoluteFilePath());
        QCOMPARE(QDir(target()).relativeFilePath(link.canonicalFilePath()), QStringLiteral("bin/java"));
    }

    void manifestEntriesNeverLeaveTheRuntimeFolder()
    {
        const QByteArray payload = "payload";
        m_server->route(QStringLiteral("/files/payload"), Response::ok(payload));
        // "c" points at the runtime folder itself. On disk "c/c/.." therefore resolves to rt, to
        // rt again and then to its parent, runtimes, although as text it shortens to "c". Were "e"
        // made as a link, "e/payload" would be written to runtimes/payload.
        const QString sha1 = serveManifest({
            {"../escaped-file", fileEntry(url("/files/payload"), payload, false)},
            {"../escaped-folder", folderEntry()},
            {"absolute", linkEntry(path(QStringLiteral("elsewhere")))},
            {"up", linkEntry("../..")},
            // Inside as text, outside on the disk: "c/c/.." climbs above the runtime folder.
            {"c", linkEntry(".")},
            {"d", linkEntry("c/c/../escaped-link")},
            {"d/payload", fileEntry(url("/files/payload"), payload, false)},
            {"e", linkEntry("c/c/..")},
            {"e/payload", fileEntry(url("/files/payload"), payload, false)},
            {"kept", fileEntry(url("/files/payload"), payload, false)},
            {"bin/java", fileEntry(url("/files/java"), kJava, true)},
        });
        // Added after the manifest was built, which is early enough because nothing is fetched
        // until the task runs.
        m_server->route(QStringLiteral("/files/java"), Response::ok(kJava));
        QString reason;
        QVERIFY2(run(manifestTask(sha1), &reason), qPrintable(reason));
        // The links that lead out are not made, so the files below their names land inside.
        QCOMPARE(tree(path(QStringLiteral("runtimes"))),
                 (QStringList{"rt", "rt/bin", "rt/bin/java", "rt/c", "rt/d", "rt/d/payload", "rt/e", "rt/e/payload", "rt/kept"}));
        // "c" is kept as a link, since "." stays inside; links are judged by where they lead, not
        // refused as a kind.
        QVERIFY(QFileInfo(path(QStringLiteral("runtimes/rt/c"))).isSymLink());
        // "d" became a plain folder because "d/payload" needed one, and no link stood in its
        // place.
        QVERIFY(!QFileInfo(path(QStringLiteral("runtimes/rt/d"))).isSymLink());
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("escaped-file"))));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("escaped-link"))));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("runtimes/payload"))));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("payload"))));
    }

    void uncheckedManifestsAreRefused()
    {
        const QByteArray java = "java";
        m_server->route(QStringLiteral("/files/java"), Response::ok(java));
        // The last argument leaves the checksum out of the entry. One such entry refuses the whole
        // manifest, and the message names it.
        const QString sha1 = serveManifest({
            {"bin/java", fileEntry(url("/files/java"), java, true, false)},
        });
        QString reason;
        QVERIFY(!run(manifestTask(sha1), &reason));
        QVERIFY2(reason.contains(QStringLiteral("bin/java")), qPrintable(reason));
        // The refusal comes before the first file request, not after a download that could not be
        // verified.
        QCOMPARE(m_server->hits(QStringLiteral("/files/java")), 0);
        QVERIFY(!QFileInfo::exists(target() + "/bin/java"));

        // Nor is a manifest without a checksum of its own fetched.
        QVERIFY(!run(manifestTask(QString()), &reason));
        // The single hit is from the first run above, so the second one sent no request.
        QCOMPARE(m_server->hits(QStringLiteral("/manifest.json")), 1);
    }

    void manifestFailures()
    {
        const QByteArray java = "java";
        // The manifest passes its own check; it is the file that differs from the digest listed
        // for it.
        m_server->route(QStringLiteral("/files/java"), Response::ok("tampered"));
        const QString sha1 = serveManifest({{"bin/java", fileEntry(url("/files/java"), java, true)}});
        QString reason;
        QVERIFY(!run(manifestTask(sha1), &reason));
        QVERIFY(!reason.isEmpty());
        // Clears what the failed run may have left, so the absence checked next speaks for the
        // next run alone. removeRecursively() also returns true when there is no folder.
        QVERIFY(QDir(target()).removeRecursively());

        QVERIFY(!run(manifestTask(hex("something else", QCryptographicHash::Sha1)), &reason));
        QVERIFY(!QFileInfo::exists(target()));

        // JSON that breaks off in the middle, offered with its matching digest, so that parsing
        // fails and not the checksum.
        m_server->route(QStringLiteral("/manifest.json"), Response::ok("{\"files\": ", "application/json"));
        QVERIFY(!run(manifestTask(hex("{\"files\": ", QCryptographicHash::Sha1)), &reason));
        QVERIFY(!reason.isEmpty());

        // Its digest is judged only at the end: an endless manifest stops at the bound of an answer
        // held in memory.
        Response endless = Response::ok("{\"files\": {}}   ", "application/json");
        // The response never ends, so a task that waited for the whole body before judging it
        // would hang until run() times out.
        endless.endless = true;
        m_server->route(QStringLiteral("/manifest.json"), endless);
        QVERIFY(!run(manifestTask(hex("{}", QCryptographicHash::Sha1)), &reason));
        QVERIFY2(reason.contains(QStringLiteral("is too large")), qPrintable(reason));
        QVERIFY(!QFileInfo::exists(target()));

        // A manifest that lists nothing is no runtime.
        m_server->route(QStringLiteral("/manifest.json"), Response::ok("{}", "application/json"));
        // "{}" is valid JSON with a matching digest, so the only thing left to object to is the
        // missing bin/java, which the message must name.
        QVERIFY(!run(manifestTask(hex("{}", QCryptographicHash::Sha1)), &reason));
        QVERIFY2(reason.contains(QStringLiteral("bin/java")), qPrintable(reason));
        QVERIFY(!QFileInfo::exists(target()));
    }

    // Only a java that answers the probe makes a runtime; the files of any other leave no folder.
    void manifestRuntimeThatDoesNotRunIsNotInstalled_data()
    {
        QTest::addColumn<QByteArray>("java");
        QTest::addColumn<bool>("executable");
        // The two rows part at the execute bit: the first file cannot be started at all, the
        // second runs but prints nothing the probe understands.
        QTest::newRow("java that does not start") << QByteArray("ELF") << false;
        QTest::newRow("java that does not answer") << QByteArray("#!/bin/sh\necho hello\n") << true;
    }

    void manifestRuntimeThatDoesNotRunIsNotInstalled()
    {
        QFETCH(QByteArray, java);
        QFETCH(bool, executable);
        m_server->route(QStringLiteral("/files/java"), Response::ok(java));
        const QString sha1 = serveManifest({{"bin/java", fileEntry(url("/files/java"), java, executable)}});
        QString reason;
        // Manifest and file both match their digests, so the failure can only come from trying the
        // installed java.
        QVERIFY(!run(manifestTask(sha1), &reason));
        QVERIFY(!reason.isEmpty());
        QVERIFY(!QFileInfo::exists(target()));
    }

    void abortingAManifestDownloadAlwaysEndsIt()
    {
        Response slow = Response::ok(QByteArray(64 * 1024, 'x'));
        // The server stops after 10 of 65536 bytes, so the task cannot finish by itself and the
        // checksum is never reached.
        slow.stallAfter = 10;
        m_server->route(QStringLiteral("/manifest.json"), slow);
        auto task = manifestTask(hex("x", QCryptographicHash::Sha1));
        QSignalSpy aborted(task.get(), &Task::aborted);
        task->start();
        // Keeps the event loop turning until the request has arrived, so that abort() meets a
        // download under way and not one still waiting to be sent.
        QTRY_COMPARE(m_server->hits(QStringLiteral("/manifest.json")), 1);
        task->abort();
        // Checked with no return to the event loop in between: the state must have changed and the
        // signal been sent, exactly once, by the time abort() returns.
        QCOMPARE(task->getState(), Task::State::AbortedByUser);
        QCOMPARE(aborted.size(), 1);
    }
};

QTEST_GUILESS_MAIN(JavaDownloadTest)
#include "tst_JavaDownload.moc"
