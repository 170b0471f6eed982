/*
 * Drives ResourceDownloadTask from start to end against a local HTTP server and a temporary mods
 * folder, then looks at what is left on disk. A test usually registers a version's JSON and bytes
 * through serve(), hands the parsed result to a task, waits for its end through run(), and
 * compares the files, the record and the task's end signals. Updates need one step more: the older
 * version is installed by a task of its own and the folder is scanned again before the newer one
 * starts. The server and the fake platforms are shared through members, which init() builds anew
 * and cleanup() drops around each test row, so routes and logged requests do not carry over.
 */
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include "CommitProbe.h"
#include "ModUpdatesFixture.h"
#include "ResourceDownloadTask.h"
#include "content/ShaderPackFolderModel.h"
#include "modrinth/ModrinthPackIndex.h"

namespace {

// Builds a new object per call, so a test may change its copy, as
// declaredSizeAndFingerprintAreChecked does with the provider, without touching another test. The
// addonId is the value the record must later show as its projectId.
ModPlatform::IndexedPack::Ptr lithiumPack()
{
    auto pack = std::make_shared<ModPlatform::IndexedPack>();
    pack->addonId = QStringLiteral("gvQqBUqZ");
    pack->provider = ModPlatform::ResourceProvider::Modrinth;
    pack->name = QStringLiteral("Lithium");
    pack->slug = QStringLiteral("lithium");
    return pack;
}

// Searches the fixture by version id. An unknown id ends the whole test program through qFatal,
// which does not return, so callers never get an empty object and need not check for one.
QJsonObject lithiumVersion(const QString& id)
{
    for (const QJsonValue& value : fixtureArray(QStringLiteral("modrinth-lithium-versions.json"))) {
        if (value.toObject().value(QStringLiteral("id")).toString() == id)
            return value.toObject();
    }
    qFatal("no lithium version %s", qPrintable(id));
}

// Returns a copy of the version with its first file renamed. The version must list at least one
// file, since first() on an empty array is not allowed.
QJsonObject withFileName(QJsonObject version, const QString& fileName)
{
    QJsonArray files = version.value(QStringLiteral("files")).toArray();
    QJsonObject file = files.first().toObject();
    file.insert(QStringLiteral("filename"), fileName);
    // toArray() and toObject() give copies, so the change has to be written back level by level:
    // the file into the array, then the array into the version. Without either step the old name
    // would stay.
    files[0] = file;
    version.insert(QStringLiteral("files"), files);
    return version;
}

}  // namespace

// Installing one version of a project: the file checked by its digest, its record written after it,
// the project's older file removed.
class ResourceDownloadTaskTest : public QObject {
    Q_OBJECT

    ModUpdatesServices m_services;
    // Declared before m_platforms, which is built from *m_server: members are destroyed in reverse
    // order, so the platforms go first and the server outlives them.
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<FakeModPlatforms> m_platforms;

    // Registers the bytes with the fake platform and runs the JSON that comes back through the
    // Modrinth parser, so the tasks get the address, size and digest in the form a real reply
    // would give. The digest and size belong to the bytes passed here; tests wanting a mismatch
    // change the version or the route afterwards. Needs init() to have built m_platforms.
    ModPlatform::IndexedVersion serve(const QJsonObject& version, const QByteArray& bytes)
    {
        return Modrinth::loadIndexedPackVersion(m_platforms->addModrinthVersion(version, bytes));
    }

    // Tells whether the task ended in time, not whether it succeeded: a failed task gives true as
    // well, so callers check wasSuccessful() or the counts in ends. The TaskEnds must be made
    // before this call, or it could miss a signal sent during start().
    static bool run(const Task::Ptr& task, TaskEnds& ends)
    {
        task->start();
        return ends.wait(10000);
    }

    // Lithium 0.10.4 installed in the folder through a download, and 0.11.1 served as its update,
    // under the older file's name when sameName.
    struct Update {
        // The order of these fields matters: tests unpack an Update with a structured binding,
        // which goes by position. Swapping the two versions or the two jars would still compile
        // and would silently exchange old and new.
        ModPlatform::IndexedVersion oldVersion;
        ModPlatform::IndexedVersion newVersion;
        QByteArray oldJar;
        QByteArray newJar;
    };
    // Fills update and returns false as soon as a step fails. The older version has to be served
    // first, because with sameName the newer one takes its file name from the parsed older
    // version.
    bool installOlderAndServeNewer(ModsFolder& mods, bool sameName, Update& update)
    {
        update.oldJar = modJar(QStringLiteral("lithium"), QStringLiteral("0.10.4"));
        update.newJar = modJar(QStringLiteral("lithium"), QStringLiteral("0.11.1"));
        update.oldVersion = serve(lithiumVersion(QStringLiteral("7scJ9RTg")), update.oldJar);
        QJsonObject newObject = lithiumVersion(QStringLiteral("m6sVgAi6"));
        if (sameName)
            newObject = withFileName(newObject, update.oldVersion.fileName);
        update.newVersion = serve(newObject, update.newJar);
        auto first = makeShared<ResourceDownloadTask>(lithiumPack(), update.oldVersion, mods.model.get(), true, "standalone");
        TaskEnds ends(first.get());
        // The rescan comes after a successful install, so that the model lists the older file
        // before a test starts the update that should replace it.
        return run(first, ends) && first->wasSuccessful() && mods.rescan();
    }

private Q_SLOTS:
    // Qt Test calls this before each data row too, and skips the row when the check on listen()
    // fails. The platforms come last because they are given the running server.
    void init()
    {
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->listen());
        m_services.useServer(*m_server);
        m_platforms = std::make_unique<FakeModPlatforms>(*m_server);
    }

    // Runs after a failed row as well. The order is the reverse of init(): the platforms are
    // dropped while the server they were built from still exists.
    void cleanup()
    {
        m_platforms.reset();
        m_server.reset();
    }

    void installsTheFileThenItsRecord()
    {
        ModsFolder mods(QStringLiteral("1.19.2"));
        const QByteArray jar = modJar(QStringLiteral("lithium"), QStringLiteral("0.11.1"));
        const auto version = serve(lithiumVersion(QStringLiteral("m6sVgAi6")), jar);

        auto task = makeShared<ResourceDownloadTask>(lithiumPack(), version, mods.model.get(), true, "standalone");
        TaskEnds ends(task.get());
        QVERIFY(run(task, ends));
        QVERIFY2(task->wasSuccessful(), qPrintable(task->failReason()));
        // Counts the end signals of all kinds together, so a task that reported success and then
        // another end would be caught here.
        QCOMPARE(ends.ends(), 1);

        QCOMPARE(mods.read(QStringLiteral("lithium-fabric-mc1.19.2-0.11.1.jar")), jar);
        const auto record = mods.record(QStringLiteral("lithium"));
        QVERIFY(record.isValid());
        QCOMPARE(record.filename, QStringLiteral("lithium-fabric-mc1.19.2-0.11.1.jar"));
        QCOMPARE(record.provider, ModPlatform::ResourceProvider::Modrinth);
        QCOMPARE(record.projectId.toString(), QStringLiteral("gvQqBUqZ"));
        QCOMPARE(record.fileId.toString(), QStringLiteral("m6sVgAi6"));
        QCOMPARE(record.hashFormat, QStringLiteral("sha512"));
        // Compared with a digest computed from the jar itself, so the record is shown to describe
        // the bytes on disk and not some value left over in the fixture.
        QCOMPARE(record.hash, FakeModPlatforms::sha512(jar));
        QCOMPARE(record.versionNumber, QStringLiteral("mc1.19.2-0.11.1"));
        // A version with a usable digest must install silently;
        // withoutADigestTheFileComesWithAWarning covers the opposite case.
        QVERIFY(task->warnings().isEmpty());
    }

    // The second row is the delicate one: when both versions share a file name, removing "the
    // older file" after the download would delete the new one.
    void replacesTheOlderFileOfTheProject_data()
    {
        QTest::addColumn<bool>("sameName");
        QTest::newRow("another name") << false;
        QTest::newRow("the same name") << true;
    }

    void replacesTheOlderFileOfTheProject()
    {
        QFETCH(bool, sameName);
        ModsFolder mods(QStringLiteral("1.19.2"));
        Update update;
        QVERIFY(installOlderAndServeNewer(mods, sameName, update));
        // Makes sure the model really knows the older file; otherwise the update would have
        // nothing to replace and the checks below would mean little.
        QVERIFY(mods.resource(update.oldVersion.fileName));
        const auto& [oldVersion, newVersion, oldJar, newJar] = update;

        auto second = makeShared<ResourceDownloadTask>(lithiumPack(), newVersion, mods.model.get(), true, "update");
        TaskEnds ends(second.get());
        QVERIFY(run(second, ends));
        QVERIFY2(second->wasSuccessful(), qPrintable(second->failReason()));

        QCOMPARE(mods.read(newVersion.fileName), newJar);
        // Under another name the older path must be gone. Under the same name that path now holds
        // the new jar, so it must exist, and the comparison of the bytes just above tells the two
        // apart.
        QCOMPARE(QFileInfo::exists(mods.path(oldVersion.fileName)), sameName);
        const auto record = mods.record(QStringLiteral("lithium"));
        QCOMPARE(record.filename, newVersion.fileName);
        QCOMPARE(record.fileId.toString(), QStringLiteral("m6sVgAi6"));
        // One record after two installs: the project's entry was replaced, not joined by a second
        // one.
        QCOMPARE(QDir(mods.indexDir()).entryList(QDir::Files).size(), 1);
    }

    // With the fourth constructor argument false no record is written, so nothing ties the two
    // files to one project. Both installs succeed and both jars stay, even though the folder is
    // scanned in between.
    void withoutTheIndexTheOlderFileStays()
    {
        ModsFolder mods(QStringLiteral("1.19.2"));
        const auto oldVersion =
            serve(lithiumVersion(QStringLiteral("7scJ9RTg")), modJar(QStringLiteral("lithium"), QStringLiteral("0.10.4")));
        const auto newVersion =
            serve(lithiumVersion(QStringLiteral("m6sVgAi6")), modJar(QStringLiteral("lithium"), QStringLiteral("0.11.1")));
        for (const auto& version : {oldVersion, newVersion}) {
            auto task = makeShared<ResourceDownloadTask>(lithiumPack(), version, mods.model.get(), false, "standalone");
            TaskEnds ends(task.get());
            QVERIFY(run(task, ends));
            QVERIFY(task->wasSuccessful());
            QVERIFY(mods.rescan());
        }
        QVERIFY(QFileInfo::exists(mods.path(oldVersion.fileName)));
        QVERIFY(QFileInfo::exists(mods.path(newVersion.fileName)));
        QVERIFY(!mods.record(QStringLiteral("lithium")).isValid());
    }

    // In the first row the server answers normally but with other bytes, so the failure has to
    // come from the digest or size check. In the other two the HTTP status itself is the failure.
    void aBadDownloadKeepsTheOlderInstall_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("wrongBytes");
        QTest::newRow("digest mismatch") << 200 << true;
        QTest::newRow("server error") << 500 << false;
        QTest::newRow("not found") << 404 << false;
    }

    void aBadDownloadKeepsTheOlderInstall()
    {
        QFETCH(int, status);
        QFETCH(bool, wrongBytes);
        ModsFolder mods(QStringLiteral("1.19.2"));
        const QByteArray oldJar = modJar(QStringLiteral("lithium"), QStringLiteral("0.10.4"));
        const auto oldVersion = serve(lithiumVersion(QStringLiteral("7scJ9RTg")), oldJar);
        const auto newVersion =
            serve(lithiumVersion(QStringLiteral("m6sVgAi6")), modJar(QStringLiteral("lithium"), QStringLiteral("0.11.1")));

        auto first = makeShared<ResourceDownloadTask>(lithiumPack(), oldVersion, mods.model.get(), true, "standalone");
        TaskEnds firstEnds(first.get());
        QVERIFY(run(first, firstEnds));
        QVERIFY(mods.rescan());

        // The route is replaced after serve(), so the version still announces the size and digest
        // of the real jar while the server answers with something else. The path is taken from the
        // announced address to hit the same route.
        const QString path = QUrl(newVersion.downloadUrl).path();
        if (wrongBytes)
            m_server->route(path, TestHttpServer::Response::ok("not the file that was announced"));
        else
            m_server->route(path, TestHttpServer::Response::withStatus(status));

        auto task = makeShared<ResourceDownloadTask>(lithiumPack(), newVersion, mods.model.get(), true, "update");
        TaskEnds ends(task.get());
        // True although the download fails, since run() waits for any end. The failure itself is
        // checked by the counts that follow.
        QVERIFY(run(task, ends));
        QCOMPARE(ends.failed.count(), 1);
        QCOMPARE(ends.ends(), 1);
        QVERIFY(!task->failReason().isEmpty());

        QVERIFY(!QFileInfo::exists(mods.path(newVersion.fileName)));
        // The older jar must be unchanged byte for byte and its record must still name it: a
        // failed update may not touch either before the new file has passed its checks.
        QCOMPARE(mods.read(oldVersion.fileName), oldJar);
        const auto record = mods.record(QStringLiteral("lithium"));
        QCOMPARE(record.filename, oldVersion.fileName);
        QCOMPARE(record.fileId.toString(), QStringLiteral("7scJ9RTg"));
    }

    // Each row spoils one of the two values: the first six the file name, the last two the
    // address.
    void unusableNamesAndAddressesFail_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("address");
        const QString good = QStringLiteral("http://127.0.0.1:1/files/x.jar");
        QTest::newRow("climbing") << "../evil.jar" << good;
        QTest::newRow("into a folder") << "sub/evil.jar" << good;
        QTest::newRow("absolute") << "/tmp/evil.jar" << good;
        QTest::newRow("parent") << ".." << good;
        QTest::newRow("hidden") << ".evil.jar" << good;
        QTest::newRow("empty") << "" << good;
        QTest::newRow("local file address") << "x.jar"
                                            << "file:///etc/passwd";
        QTest::newRow("no address") << "x.jar"
                                    << "";
    }

    void unusableNamesAndAddressesFail()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, address);
        ModsFolder mods;
        // Filled in by hand instead of through serve(), so the name and the address reach the task
        // exactly as the row gives them.
        ModPlatform::IndexedVersion version;
        version.addonId = QStringLiteral("gvQqBUqZ");
        version.fileId = QStringLiteral("m6sVgAi6");
        version.fileName = fileName;
        version.downloadUrl = address;

        auto task = makeShared<ResourceDownloadTask>(lithiumPack(), version, mods.model.get(), true, "standalone");
        TaskEnds ends(task.get());
        QVERIFY(run(task, ends));
        QCOMPARE(ends.failed.count(), 1);
        QCOMPARE(ends.ends(), 1);
        // This is where "../evil.jar" would land if the name were followed out of a folder
        // directly below inst/minecraft.
        QVERIFY(!QFileInfo::exists(mods.tmp.filePath(QStringLiteral("inst/minecraft/evil.jar"))));
        // A refused download may not leave a record behind either, since it would describe a file
        // that does not exist.
        QVERIFY(QDir(mods.indexDir()).entryList(QDir::Files).isEmpty());
        QVERIFY(m_server->requests().isEmpty());
    }

    // CurseForge hands its names over as they are: a plain one is stored with the characters a
    // file name cannot hold replaced, as the pack installs store it.
    void plainPlatformNamesAreStoredCleaned()
    {
        // The colon becomes a dash, so "lithium:fabric.jar" is stored as "lithium-fabric.jar". The
        // record must carry the stored name, not the announced one, or it would point at a missing
        // file. Names with a path in them are treated differently: unusableNamesAndAddressesFail
        // expects those to fail rather than be cleaned.
        ModsFolder mods(QStringLiteral("1.19.2"));
        auto version = serve(lithiumVersion(QStringLiteral("m6sVgAi6")), modJar(QStringLiteral("lithium")));
        version.fileName = QStringLiteral("lithium:fabric.jar");

        auto task = makeShared<ResourceDownloadTask>(lithiumPack(), version, mods.model.get(), true, "standalone");
        TaskEnds ends(task.get());
        QVERIFY(run(task, ends));
        QVERIFY2(task->wasSuccessful(), qPrintable(task->failReason()));
        QVERIFY(QFileInfo::exists(mods.path(QStringLiteral("lithium-fabric.jar"))));
        QCOMPARE(mods.record(QStringLiteral("lithium")).filename, QStringLiteral("lithium-fabric.jar"));
    }

    // Two ways of having nothing to compare with: a known kind with an empty hash, and a hash of a
    // kind the task does not check.
    void withoutADigestTheFileComesWithAWarning_data()
    {
        QTest::addColumn<QString>("hashFormat");
        QTest::addColumn<bool>("withHash");
        QTest::newRow("no digest") << "sha512" << false;
        QTest::newRow("unknown kind") << "crc32" << true;
    }

    void withoutADigestTheFileComesWithAWarning()
    {
        QFETCH(QString, hashFormat);
        QFETCH(bool, withHash);
        ModsFolder mods(QStringLiteral("1.19.2"));
        auto version = serve(lithiumVersion(QStringLiteral("m6sVgAi6")), modJar(QStringLiteral("lithium")));
        version.hashFormat = hashFormat;
        version.hash = withHash ? QStringLiteral("12345") : QString();

        auto task = makeShared<ResourceDownloadTask>(lithiumPack(), version, mods.model.get(), true, "standalone");
        TaskEnds ends(task.get());
        QVERIFY(run(task, ends));
        QVERIFY(task->wasSuccessful());
        QVERIFY(QFileInfo::exists(mods.path(version.fileName)));
        // Exactly one warning: the install goes through, but the user is told that the content was
        // not verified.
        QCOMPARE(task->warnings().size(), 1);
    }

    // Without a digest, what the platform declares still has to hold: the size, and CurseForge's
    // fingerprint. A mismatch leaves nothing in the folder.
    void declaredSizeAndFingerprintAreChecked_data()
    {
        // An empty reason marks a row that must succeed; otherwise it is a part of the expected
        // failure text. A hashFormat of "sha512" keeps the digest from serve(), so the hash column
        // is not used in that row.
        QTest::addColumn<QString>("hashFormat");
        QTest::addColumn<QString>("hash");
        QTest::addColumn<bool>("flame");
        QTest::addColumn<QString>("fingerprint");
        QTest::addColumn<qint64>("sizeDelta");
        QTest::addColumn<QString>("reason");
        const QByteArray jar = modJar(QStringLiteral("lithium"));
        const QString right = FakeModPlatforms::fingerprint(jar);
        // Flipping the lowest bit gives a number that is sure to differ and is still a valid
        // 32-bit value: 6 becomes 7, and 7 becomes 6.
        const QString wrong = QString::number(right.toUInt() ^ 1u);
        QTest::newRow("murmur2 digest matches") << "murmur2" << right << false << "" << qint64(0) << "";
        QTest::newRow("murmur2 digest differs")
            << "murmur2" << wrong << false << "" << qint64(0) << "fingerprint of the file does not match";
        QTest::newRow("curseforge fingerprint matches") << ""
                                                        << "" << true << right << qint64(0) << "";
        QTest::newRow("curseforge fingerprint differs") << ""
                                                        << "" << true << wrong << qint64(0) << "fingerprint of the file does not match";
        // The delta is added to the declared size, not to the file. With 1 the platform promises
        // one byte more than the server sends; with -1 in the next row, one byte less.
        QTest::newRow("file shorter than declared") << ""
                                                    << "" << false << "" << qint64(1) << "the platform declares";
        QTest::newRow("file longer than declared") << ""
                                                   << "" << false << "" << qint64(-1) << "the platform declares";
        // The digest is right here and the size is off by 5, which shows that a matching digest
        // does not excuse a wrong size.
        QTest::newRow("size wrong beside a digest") << "sha512"
                                                    << "" << false << "" << qint64(5) << "the platform declares";
    }

    void declaredSizeAndFingerprintAreChecked()
    {
        QFETCH(QString, hashFormat);
        QFETCH(QString, hash);
        QFETCH(bool, flame);
        QFETCH(QString, fingerprint);
        QFETCH(qint64, sizeDelta);
        QFETCH(QString, reason);
        ModsFolder mods(QStringLiteral("1.19.2"));
        const QByteArray jar = modJar(QStringLiteral("lithium"));
        auto version = serve(lithiumVersion(QStringLiteral("m6sVgAi6")), jar);
        // Pins the starting point: the declared size equals the jar, so sizeDelta is the whole
        // difference.
        QCOMPARE(version.fileSize, jar.size());
        version.fileSize += sizeDelta;
        // Rows without sha512 lose the digest from serve(), even when their own values are empty.
        // Otherwise it would remain in force and the file would be checked by it instead of by the
        // fingerprint or size alone.
        if (hashFormat != QLatin1String("sha512")) {
            version.hashFormat = hashFormat;
            version.hash = hash;
        }
        version.fingerprint = fingerprint;
        auto pack = lithiumPack();
        if (flame)
            pack->provider = ModPlatform::ResourceProvider::Flame;

        auto task = makeShared<ResourceDownloadTask>(pack, version, mods.model.get(), false, "standalone");
        TaskEnds ends(task.get());
        QVERIFY(run(task, ends));
        QCOMPARE(ends.ends(), 1);
        if (reason.isEmpty()) {
            QVERIFY2(task->wasSuccessful(), qPrintable(task->failReason()));
            QCOMPARE(mods.read(version.fileName), jar);
            // A matching murmur2 digest or CurseForge fingerprint counts as verification, so no
            // warning is expected although there is no sha512.
            QVERIFY(task->warnings().isEmpty());
        } else {
            QCOMPARE(ends.failed.count(), 1);
            QVERIFY2(task->failReason().contains(reason), qPrintable(task->failReason()));
        }
        // Nothing but the file itself, and that only when it passed.
        const QStringList left = QDir(mods.dir()).entryList(QDir::Files | QDir::Hidden);
        // Hidden files are listed too, so that a leftover of the download under a hidden name
        // would not go unnoticed.
        QCOMPARE(left, reason.isEmpty() ? QStringList{version.fileName} : QStringList());
    }

    // The metadata cannot be written (its folder is a file): the new file goes again, so the
    // folder keeps one version of the project, and the task fails.
    void metadataFailureLeavesOneVersion()
    {
        ModsFolder mods(QStringLiteral("1.19.2"));
        const QByteArray oldJar = modJar(QStringLiteral("lithium"), QStringLiteral("0.10.4"));
        const auto oldVersion = serve(lithiumVersion(QStringLiteral("7scJ9RTg")), oldJar);
        const auto newVersion =
            serve(lithiumVersion(QStringLiteral("m6sVgAi6")), modJar(QStringLiteral("lithium"), QStringLiteral("0.11.1")));
        auto first = makeShared<ResourceDownloadTask>(lithiumPack(), oldVersion, mods.model.get(), true, "standalone");
        TaskEnds firstEnds(first.get());
        QVERIFY(run(first, firstEnds));
        QVERIFY(first->wasSuccessful());
        // Scanned while the record is still readable, so the model has listed the older install
        // before the record is taken away below.
        QVERIFY(mods.rescan());

        // The record can no longer be replaced.
        const QString recordPath = QDir(mods.indexDir()).filePath(QStringLiteral("lithium.pw.toml"));
        // Proves that this is the path the record really uses; with a wrong name the folder made
        // below would block nothing.
        QVERIFY(QFileInfo::exists(recordPath));
        QVERIFY(QFile::remove(recordPath));
        // A folder now stands at the record's own path, so no file can be written or renamed to
        // it.
        QVERIFY(QDir().mkpath(recordPath));

        auto task = makeShared<ResourceDownloadTask>(lithiumPack(), newVersion, mods.model.get(), true, "update");
        TaskEnds ends(task.get());
        QVERIFY(run(task, ends));
        QCOMPARE(ends.failed.count(), 1);
        QVERIFY(task->failReason().contains(QStringLiteral("could not be written")));
        QVERIFY(!QFileInfo::exists(mods.path(newVersion.fileName)));
        // The older jar is still whole, which holds only if it is removed after the record has
        // been written. Deleting it earlier would leave the project without any file in this case.
        QCOMPARE(mods.read(oldVersion.fileName), oldJar);
    }

    // Covers three situations: of several loaders the first is named, so Quilt before Fabric gives
    // "quilt"; with no loader that field alone is empty; and without a game instance all three
    // fields are empty, even though a reason and a loader were supplied.
    void downloadMetadataNamesTheInstance_data()
    {
        QTest::addColumn<bool>("gameInstance");
        QTest::addColumn<QList<ModPlatform::ModLoaderType>>("loaders");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("gameVersion");
        QTest::addColumn<QString>("loader");
        using L = ModPlatform::ModLoaderType;
        QTest::newRow("first loader") << true << QList<L>{L::Quilt, L::Fabric} << "dependency"
                                      << "1.19.2"
                                      << "quilt";
        QTest::newRow("no loader") << true << QList<L>{} << "dependency"
                                   << "1.19.2"
                                   << "";
        QTest::newRow("no game instance") << false << QList<L>{L::Fabric} << ""
                                          << ""
                                          << "";
    }

    void downloadMetadataNamesTheInstance()
    {
        QFETCH(bool, gameInstance);
        QFETCH(QList<ModPlatform::ModLoaderType>, loaders);
        QFETCH(QString, reason);
        QFETCH(QString, gameVersion);
        QFETCH(QString, loader);
        ModsFolder mods(QStringLiteral("1.19.2"), loaders);
        // Has to happen before the task is built. The task is never started here, so its metadata
        // must be right without a download.
        if (!gameInstance)
            mods.info.profiles.clear();
        const auto version = serve(lithiumVersion(QStringLiteral("m6sVgAi6")), modJar(QStringLiteral("lithium")));
        auto task = makeShared<ResourceDownloadTask>(lithiumPack(), version, mods.model.get(), true, "dependency");
        QCOMPARE(task->downloadMeta().reason, reason);
        QCOMPARE(task->downloadMeta().gameVersion, gameVersion);
        QCOMPARE(task->downloadMeta().loader, loader);
    }

    void shaderSettingsFollowTheNewFile_data()
    {
        QTest::addColumn<bool>("newSettingsExist");
        QTest::newRow("moved") << false;
        QTest::newRow("new settings kept") << true;
    }

    // A shader pack's settings live beside it in a file named after the pack plus ".txt", so
    // "old-shader.zip" goes with "old-shader.zip.txt". When an update changes the pack's name, the
    // settings have to change theirs or the user would lose them.
    void shaderSettingsFollowTheNewFile()
    {
        QFETCH(bool, newSettingsExist);
        ModsFolder mods(QStringLiteral("1.19.2"));
        ShaderPackFolderModel shaders(QDir(mods.tmp.filePath(QStringLiteral("inst/minecraft/shaderpacks"))), mods.instance.get(), true,
                                      true);
        const auto oldVersion =
            serve(withFileName(lithiumVersion(QStringLiteral("7scJ9RTg")), QStringLiteral("old-shader.zip")), "old pack");
        const auto newVersion =
            serve(withFileName(lithiumVersion(QStringLiteral("m6sVgAi6")), QStringLiteral("new-shader.zip")), "new pack");

        auto first = makeShared<ResourceDownloadTask>(lithiumPack(), oldVersion, &shaders, true, "standalone");
        TaskEnds firstEnds(first.get());
        QVERIFY(run(first, firstEnds));
        QVERIFY(first->wasSuccessful());
        // Created before update() so that the signal cannot slip by. The scan makes the older pack
        // known to the model, as mods.rescan() does in the other tests.
        QSignalSpy scanned(&shaders, &ResourceFolderModel::updateFinished);
        shaders.update();
        QVERIFY(scanned.wait(5000));

        const QString oldSettings = shaders.dir().absoluteFilePath(QStringLiteral("old-shader.zip.txt"));
        const QString newSettings = shaders.dir().absoluteFilePath(QStringLiteral("new-shader.zip.txt"));
        QFile old(oldSettings);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("shadowMapResolution=2048\n");
        // Closed before the update starts, so the text is on disk and no open handle stands in the
        // way of a rename.
        old.close();
        if (newSettingsExist) {
            QFile existing(newSettings);
            QVERIFY(existing.open(QIODevice::WriteOnly));
            existing.write("mine\n");
        }

        auto task = makeShared<ResourceDownloadTask>(lithiumPack(), newVersion, &shaders, true, "update");
        TaskEnds ends(task.get());
        QVERIFY(run(task, ends));
        QVERIFY2(task->wasSuccessful(), qPrintable(task->failReason()));
        QVERIFY(!QFileInfo::exists(shaders.dir().absoluteFilePath(QStringLiteral("old-shader.zip"))));
        // After a move the old settings are gone. If settings for the new name already existed,
        // both files stay: the existing ones are not overwritten and the old ones are not thrown
        // away.
        QCOMPARE(QFileInfo::exists(oldSettings), newSettingsExist);
        QFile moved(newSettings);
        QVERIFY(moved.open(QIODevice::ReadOnly));
        QCOMPARE(moved.readAll(), newSettingsExist ? QByteArray("mine\n") : QByteArray("shadowMapResolution=2048\n"));
    }

    // An update given up: before the new file replaced anything the older install stays whole; once
    // it is in place the update runs to its end, so the folder never holds two versions of the mod.
    void anUpdateGivenUpLeavesOneVersion_data()
    {
        // The column replaced says which side must win: false means the older install is kept and
        // the task ends aborted, true means the new version is in place and the task ends
        // successfully despite the abort.
        QTest::addColumn<QString>("moment");
        QTest::addColumn<bool>("sameName");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("before the rename") << "before" << false << false;
        QTest::newRow("before the rename, same name") << "before" << true << false;
        QTest::newRow("after the rename") << "renamed" << false << true;
        QTest::newRow("after the rename, same name") << "renamed" << true << true;
        QTest::newRow("between the file and its record") << "between" << false << true;
    }

    void anUpdateGivenUpLeavesOneVersion()
    {
        QFETCH(QString, moment);
        QFETCH(bool, sameName);
        QFETCH(bool, replaced);
        ModsFolder mods(QStringLiteral("1.19.2"));
        Update update;
        QVERIFY(installOlderAndServeNewer(mods, sameName, update));
        const auto& [oldVersion, newVersion, oldJar, newJar] = update;

        // "before" and "between" both hold the writer at the start of the commit; they differ in
        // what happens next. "before" aborts while it is held, "between" lets it go on and aborts
        // later. Made before the task starts so that the step is not missed.
        CommitProbe probe{moment == QLatin1String("renamed") ? Net::PartFile::Step::Renamed : Net::PartFile::Step::CommitStarts};
        auto task = makeShared<ResourceDownloadTask>(lithiumPack(), newVersion, mods.model.get(), true, "update");
        TaskEnds ends(task.get());
        bool abortedThere = false;
        task->start();
        // Held at that step: nothing of the commit reaches this thread until the writer goes on.
        QTRY_VERIFY(probe.reached.available() > 0);
        if (moment != QLatin1String("between")) {
            // abort() returns true in the "renamed" rows too, although the task then ends as
            // succeeded. Its result says that the request was accepted, not that the task will end
            // aborted.
            QVERIFY(task->abort());
            abortedThere = true;
        } else {
            // Just after the download step ended, before the sequence moves on to the record. The
            // download is the one step running now.
            QCOMPARE(task->getStepProgress().size(), 1);
            const QUuid download = task->getStepProgress().first()->uid;
            // A raw pointer on purpose: a shared one captured by a connection on the task itself
            // would keep the task alive.
            Task* raw = task.get();
            connect(
                raw, &Task::stepProgress, this,
                [raw, download, &abortedThere](const TaskStepProgress& step) {
                    // The uid singles out the download among the steps that report. Because the
                    // call is queued, the task could already be over when it runs; isRunning()
                    // then leaves abortedThere false, and the check further down fails instead of
                    // passing without an abort. Queuing also keeps abort() from running inside the
                    // task's own signal.
                    if (step.uid == download && step.state == TaskStepState::Succeeded && raw->isRunning())
                        abortedThere = raw->abort();
                },
                Qt::QueuedConnection);
            // Released only once the connection exists, so the download cannot report its success
            // unseen.
            probe.goOn.release();
        }
        QVERIFY(ends.wait(10000));
        // Gives a late second end signal time to arrive; without the pause the count below could
        // be read too early.
        QTest::qWait(100);
        QVERIFY(abortedThere);
        QCOMPARE(ends.ends(), 1);
        QCOMPARE(ends.succeeded.count(), replaced ? 1 : 0);
        QCOMPARE(ends.aborted.count(), replaced ? 0 : 1);

        const auto record = mods.record(QStringLiteral("lithium"));
        // In the rows with the same name the file name proves nothing, so the version id in the
        // record and the bytes of the jar decide which version is installed. They must agree: a
        // new jar with an old record, or the reverse, fails here.
        QCOMPARE(record.fileId.toString(), replaced ? QStringLiteral("m6sVgAi6") : QStringLiteral("7scJ9RTg"));
        QCOMPARE(record.filename, replaced ? newVersion.fileName : oldVersion.fileName);
        QCOMPARE(mods.read(record.filename), replaced ? newJar : oldJar);
        const QStringList expected{record.filename};
        QCOMPARE(QDir(mods.dir()).entryList(QDir::Files | QDir::Hidden), expected);
        QCOMPARE(QDir(mods.indexDir()).entryList(QDir::Files).size(), 1);
    }

    void abortEndsAbortedOnce()
    {
        ModsFolder mods(QStringLiteral("1.19.2"));
        auto version = serve(lithiumVersion(QStringLiteral("m6sVgAi6")), modJar(QStringLiteral("lithium")));
        // 64 KiB in pieces of 1 KiB, 50 ms apart, makes 64 pieces and roughly 3 seconds, which
        // leaves ample time to abort while the body is still arriving.
        TestHttpServer::Response slow = TestHttpServer::Response::ok(QByteArray(64 * 1024, 'x'));
        // The declared size is matched to the slow body, so that a size check does not end the
        // task as failed before the abort.
        version.fileSize = slow.body.size();
        slow.chunkSize = 1024;
        slow.chunkIntervalMs = 50;
        m_server->route(QUrl(version.downloadUrl).path(), slow);

        auto task = makeShared<ResourceDownloadTask>(lithiumPack(), version, mods.model.get(), true, "standalone");
        TaskEnds ends(task.get());
        task->start();
        // Waits until the request has reached the server, so the abort meets a running download
        // and not a task that has yet to begin.
        QTRY_VERIFY(!m_server->requests().isEmpty());
        QVERIFY(task->abort());
        QVERIFY(ends.wait(5000));
        QTest::qWait(100);
        QCOMPARE(ends.aborted.count(), 1);
        QCOMPARE(ends.ends(), 1);
        QVERIFY(!QFileInfo::exists(mods.path(version.fileName)));
        // Neither the file nor a record may remain, since the abort came before the commit.
        QVERIFY(!mods.record(QStringLiteral("lithium")).isValid());
    }
};

// Runs the tests with a QCoreApplication: the event loop that signals and network need is there,
// but no display is required. The moc file is included below because a class with Q_OBJECT is
// defined in this source file.
QTEST_GUILESS_MAIN(ResourceDownloadTaskTest)
#include "tst_ResourceDownloadTask.moc"
