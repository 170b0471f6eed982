/*
 * Drives two pack export tasks end to end and judges them from outside: by the archive they write,
 * the requests a local server received, and the way each task ended. Before every row init()
 * builds a temporary folder, server, fake platforms and instance from nothing, and cleanup() tears
 * them down. The table-driven export tests then let the row's setup add files, platform answers or
 * metadata through the helpers, and this has to happen before the task starts. A TaskEnds watches
 * the task from before start() until it ends. After that entries() reads the archive back and the
 * test compares its manifest or index and its overrides with the row.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "FakeModPlatforms.h"
#include "GameInstanceFolder.h"
#include "MinecraftInstance.h"
#include "PlatformTestServices.h"
#include "TestHttpServer.h"
#include "TestUtil.h"
#include "archive/ArchiveReader.h"
#include "content/modplatform/Packwiz.h"
#include "flame/FlamePackExportTask.h"
#include "modrinth/ModrinthPackExportTask.h"

// Declared ahead because ExportSetup takes a reference to the class, while the class in turn uses
// ExportSetup in its data functions.
class PackExportTest;
// What a row puts into the instance and how the platforms answer.
using ExportSetup = std::function<void(PackExportTest&)>;
// Lets a std::function travel through a QTest column and QFETCH. The macro has to stand at
// namespace scope, before the first addColumn with this type.
Q_DECLARE_METATYPE(ExportSetup)

// Exporting an instance as a CurseForge or a Modrinth pack: which files the platforms are asked
// about, what their answers (and their failures) make of the manifest, the mod list and the
// overrides, and aborts, against the platforms served on 127.0.0.1.
class PackExportTest : public QObject {
    Q_OBJECT

public:
    // Holds the instance, the linked source instance and the exported archive. Deleting it removes
    // them all, so it is created first and released last.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PlatformTestServices> m_services;
    // Handed by reference to m_services and m_platforms in init(), so it has to be there before
    // them in use and is released after m_platforms.
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<FakeModPlatforms> m_platforms;
    std::unique_ptr<MinecraftInstance> m_instance;
    // Templates read from fixtures in init(). addFlame() changes a copy, so several projects in
    // one row do not affect each other.
    QJsonObject m_flameProject;
    QJsonObject m_flameFile;

    // The "instance" part has to match the folder that init() gives to GameInstanceFolder,
    // otherwise files land beside the instance that is exported.
    QString gamePath(const QString& relative) const { return m_dir->filePath(QStringLiteral("instance/minecraft/") + relative); }
    // Lies next to the instance folder, not in it, so the archive being written is no part of what
    // gets exported.
    QString output() const { return m_dir->filePath(QStringLiteral("exported.zip")); }

    void put(const QString& relative, const QByteArray& bytes) const { TestUtil::writeFile(gamePath(relative), bytes); }

    // A CurseForge project of that class with one file of those bytes.
    void addFlame(int projectId, int fileId, const QByteArray& bytes, const QString& name, int classId = 6, bool available = true)
    {
        // Only the fields that the rows depend on are replaced; the rest stays as in the fixture.
        QJsonObject project = m_flameProject;
        project[QStringLiteral("id")] = projectId;
        project[QStringLiteral("classId")] = classId;
        project[QStringLiteral("slug")] = QStringLiteral("project-%1").arg(projectId);
        project[QStringLiteral("authors")] = QJsonArray{QJsonObject{{"name", "Ann"}, {"url", "https://example.invalid/ann"}}};
        // An empty name takes the key out of the answer altogether, so the export meets a missing
        // field and not an empty string.
        if (name.isEmpty())
            project.remove(QStringLiteral("name"));
        else
            project[QStringLiteral("name")] = name;
        m_platforms->addFlameProject(project);
        QJsonObject file = m_flameFile;
        file[QStringLiteral("id")] = fileId;
        // Ties the file to its project: a fingerprint match leads to the file, and its modId leads
        // to the project whose name and authors go into the mod list.
        file[QStringLiteral("modId")] = projectId;
        file[QStringLiteral("isAvailable")] = available;
        // The bytes decide the match. A file put() on disk with the same bytes is found, whatever
        // it is called.
        m_platforms->addFlameFile(file, bytes);
    }

    // The mod's metadata record, as an install from a platform writes it.
    void record(const QString& fileName,
                ModPlatform::ResourceProvider provider,
                const QVariant& projectId,
                const QVariant& fileId,
                const QUrl& url = {},
                ModPlatform::Side side = ModPlatform::Side::Both) const
    {
        Packwiz::V1::Mod mod;
        // For "alpha.jar" the slug is "alpha" and the name "Recorded alpha". The prefix lets a
        // test tell a name taken from the record from one the platform sent.
        mod.slug = QFileInfo(fileName).completeBaseName();
        mod.name = QStringLiteral("Recorded ") + mod.slug;
        mod.filename = fileName;
        mod.provider = provider;
        mod.projectId = projectId;
        mod.fileId = fileId;
        mod.url = url;
        mod.side = side;
        mod.hashFormat = QStringLiteral("sha512");
        // Hashes the file as it lies in mods/, so put() has to run before record().
        mod.hash = FakeModPlatforms::sha512(TestUtil::readFile(gamePath(QStringLiteral("mods/") + fileName)));
        mod.mode = provider == ModPlatform::ResourceProvider::Flame ? QStringLiteral("metadata:curseforge") : QStringLiteral("url");
        // Writes the record into the index folder below mods/. That folder is inside the exported
        // tree, which is why the table-driven tests filter out names ending in ".pw.toml".
        Packwiz::V1::updateModIndex(QDir(gamePath(QStringLiteral("mods/.index"))), mod);
    }

    // A Modrinth version whose file has those bytes, named as the file on disk.
    void addModrinth(const QByteArray& bytes, const QString& versionId)
    {
        // Takes one version of the fixture as a template and gives it the caller's id. Were the
        // wanted id gone from the fixture, the template would be an empty object with just the new
        // id in it.
        QJsonObject version;
        for (const QJsonValue& value :
             QJsonDocument::fromJson(TestUtil::readData(QStringLiteral("modupdates/modrinth-lithium-versions.json"))).array())
            if (value.toObject().value(QStringLiteral("id")).toString() == QLatin1String("m6sVgAi6"))
                version = value.toObject();
        version[QStringLiteral("id")] = versionId;
        m_platforms->addModrinthVersion(version, bytes);
    }

    // Every entry of the archive with its bytes.
    static QMap<QString, QByteArray> entries(const QString& archive)
    {
        // QMap keeps its keys sorted, so keys() does not depend on the order in which the archive
        // was written. If a name occurred twice, the later entry would replace the earlier one.
        QMap<QString, QByteArray> found;
        ZVTZip::ArchiveReader reader(archive);
        reader.parse([&found](ZVTZip::ArchiveReader::File* file) {
            bool ok = false;
            found.insert(file->filename(), file->readAll(&ok));
            return ok;
        });
        return found;
    }

    // The instance exported as a CurseForge or a Modrinth pack with no file left out, run to its
    // end; its warnings where asked for.
    void exportAs(bool curseforge, QStringList* warnings = nullptr)
    {
        // The QVERIFY lines below return from this helper, not from the test that called it.
        // Callers therefore have to check QTest::currentTestFailed() before they read the archive.
        std::unique_ptr<Task> task;
        if (curseforge) {
            FlamePackExportOptions options;
            options.packName = QStringLiteral("Exported");
            options.gameInstance = m_instance.get();
            options.outputPath = output();
            // The filter returns true for a file to leave out, so a constant false keeps them all.
            options.fileFilter = [](const QFileInfo&) { return false; };
            task = std::make_unique<FlamePackExportTask>(options);
        } else {
            task = std::make_unique<ModrinthPackExportTask>(QStringLiteral("Exported"), QStringLiteral("1.0"), QString(), false,
                                                            m_instance.get(), output(), [](const QFileInfo&) { return false; });
        }
        // Attached before start(), so that a task which ends while still inside start() is noticed
        // too.
        TaskEnds ends(task.get());
        task->start();
        QVERIFY(ends.wait(20000));
        QVERIFY2(ends.succeeded.count() == 1, qPrintable(ends.reason()));
        // Reached after a successful end only, since the check above returns on any other.
        if (warnings)
            *warnings = task->warnings();
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_services = std::make_unique<PlatformTestServices>();
        m_server = std::make_unique<TestHttpServer>();
        // Listening comes first because the services and the fake platforms are then set up on
        // this running server.
        QVERIFY(m_server->listen());
        m_services->useServer(*m_server);
        m_services->flameKey = QStringLiteral("test-key");
        m_services->trustedHosts = {QStringLiteral("cdn.modrinth.com")};
        m_platforms = std::make_unique<FakeModPlatforms>(*m_server);
        // The fixtures are whole API answers, with the object itself wrapped in "data". The
        // templates hold the inner object.
        m_flameProject =
            QJsonDocument::fromJson(readFixture(QStringLiteral("curseforge-mod-238222.json"))).object().value("data").toObject();
        m_flameFile =
            QJsonDocument::fromJson(readFixture(QStringLiteral("curseforge-file-4593548.json"))).object().value("data").toObject();

        GameInstanceFolder folder(m_dir->filePath(QStringLiteral("instance")));
        // These versions come back in the assertions: modrinthExport() expects exactly minecraft
        // 1.20.1 and fabric-loader 0.15.0 as dependencies.
        folder.writeComponents(R"([{"uid": "net.minecraft", "version": "1.20.1", "important": true},
                                   {"uid": "net.fabricmc.fabric-loader", "version": "0.15.0"}])");
        // Rows such as the resource pack one put nothing into mods/, so the folder is made here
        // for all of them.
        QVERIFY(QDir().mkpath(gamePath(QStringLiteral("mods"))));
        // Never looked up: not in a folder of content files.
        put(QStringLiteral("config/extra.jar"), "extra");
        // Opened last, when the component list and the first files are already on disk.
        m_instance = folder.open(m_services->settings());
    }

    void cleanup()
    {
        // Released in the reverse order of their use: the instance was opened with the settings of
        // m_services, the fake platforms work on the server, and the files go when nothing uses
        // them any more.
        m_instance.reset();
        m_platforms.reset();
        m_server.reset();
        m_services.reset();
        m_dir.reset();
    }

    void curseForgeExport_data()
    {
        // The values of each row follow the order of these columns, and curseForgeExport() fetches
        // them by the same names and types.
        QTest::addColumn<ExportSetup>("setup");
        QTest::addColumn<QStringList>("listed");     // "project/file/required" in the manifest
        // May leave out config/extra.jar: it is in every instance, and the test adds it to the
        // expected list itself.
        QTest::addColumn<QStringList>("overrides");  // below "overrides/"
        QTest::addColumn<QString>("modList");
        QTest::addColumn<QStringList>("asked");  // paths requested (a failed request is tried again)
        // Guards against needless traffic, for example asking for projects when no file was
        // matched.
        QTest::addColumn<QStringList>("notAsked");
        QTest::addColumn<QString>("failure");  // the failure text begins with it; empty: succeeds

        const QString fingerprints = QStringLiteral("/v1/fingerprints");
        // One matched project is asked for at its own path, several together at the list path. The
        // rows name one as asked and the other as not asked, which pins that choice.
        const QString project = QStringLiteral("/v1/mods/100");
        const QString projects = QStringLiteral("/v1/mods");
        // The mod list is written even when no mod was matched; it is then an empty list.
        const QString none = QStringLiteral("<ul></ul>");
        // Shows the escaping: the name "Alpha & <Co>" has to arrive as "Alpha &amp; &lt;Co&gt;",
        // or it would be read as markup. The author comes from addFlame().
        const QString alphaLine =
            QStringLiteral("<li><a href=\"https://www.curseforge.com/projects/100\">Alpha &amp; &lt;Co&gt; (by Ann)</a></li>\n");
        // Puts the file on disk without telling any platform about it. The setups capture this
        // lambda by value, because they run after this function has returned.
        const auto alpha = [](PackExportTest& t) { t.put(QStringLiteral("mods/alpha.jar"), "alpha bytes"); };

        // The full path: the fingerprint lookup yields 100/1000 for the manifest, then the project
        // request yields name and author for the mod list. The jar itself is not copied into the
        // overrides.
        QTest::newRow("found by its fingerprint") << ExportSetup([alpha](PackExportTest& t) {
            alpha(t);
            t.addFlame(100, 1000, "alpha bytes", QStringLiteral("Alpha & <Co>"));
        }) << QStringList{"100/1000/true"} << QStringList{"config/extra.jar"}
                                                  << QStringLiteral("<ul>") + alphaLine + QStringLiteral("</ul>")
                                                  << QStringList{fingerprints, project} << QStringList{projects} << QString();
        // The disabled mod is matched and appears in the mod list, yet with disabledAsOptional off
        // it stays out of the manifest and travels as a file in the overrides.
        QTest::newRow("two found, one request for both projects") << ExportSetup([alpha](PackExportTest& t) {
            alpha(t);
            t.put(QStringLiteral("mods/beta.jar.disabled"), "beta bytes");
            t.addFlame(100, 1000, "alpha bytes", QStringLiteral("Alpha & <Co>"));
            t.addFlame(101, 1010, "beta bytes", QStringLiteral("Beta"));
        }) << QStringList{"100/1000/true"} << QStringList{"config/extra.jar", "mods/beta.jar.disabled"}
                                                                  << QStringLiteral("<ul>") + alphaLine +
                                                                         QStringLiteral(
                                                                             "<li><a href=\"https://www.curseforge.com/"
                                                                             "projects/101\">Beta (by Ann)</a></li>\n</ul>")
                                                                  << QStringList{fingerprints, projects} << QStringList{project}
                                                                  << QString();
        // A match the platform does not offer for download is treated like no match: the jar goes
        // into the overrides, and its project is not asked for.
        QTest::newRow("found, but not available") << ExportSetup([alpha](PackExportTest& t) {
            alpha(t);
            t.addFlame(100, 1000, "alpha bytes", QStringLiteral("Alpha"), 6, false);
        }) << QStringList{} << QStringList{"mods/alpha.jar", "config/extra.jar"}
                                                  << none << QStringList{fingerprints} << QStringList{project, projects} << QString();
        QTest::newRow("not found") << ExportSetup(alpha) << QStringList{} << QStringList{"mods/alpha.jar"} << none
                                   << QStringList{fingerprints} << QStringList{project, projects} << QString();
        // A failed fingerprint request does not fail the export. The mod counts as unmatched and
        // is packed as a file, although the platform knows it.
        QTest::newRow("the lookup fails") << ExportSetup([alpha](PackExportTest& t) {
            alpha(t);
            t.addFlame(100, 1000, "alpha bytes", QStringLiteral("Alpha"));
            t.m_server->route(QStringLiteral("/v1/fingerprints"), TestHttpServer::Response::withStatus(500));
        }) << QStringList{} << QStringList{"mods/alpha.jar"}
                                          << none << QStringList{fingerprints} << QStringList{project, projects} << QString();
        // Unlike a failed request, an answer that cannot be parsed ends the export. The lists are
        // left empty because the test returns before it compares them.
        QTest::newRow("the lookup answers no JSON") << ExportSetup([alpha](PackExportTest& t) {
            alpha(t);
            t.m_server->route(QStringLiteral("/v1/fingerprints"), jsonAnswer("{ not json"));
        }) << QStringList{} << QStringList{} << QString()
                                                    << QStringList{fingerprints} << QStringList{project, projects} << "unterminated object";
        // Here the match was already made, and the missing project details do fail the export, in
        // contrast to the failed fingerprint lookup.
        QTest::newRow("the project request fails") << ExportSetup([alpha](PackExportTest& t) {
            alpha(t);
            t.addFlame(100, 1000, "alpha bytes", QStringLiteral("Alpha"));
            t.m_server->route(QStringLiteral("/v1/mods/100"), TestHttpServer::Response::withStatus(500));
        }) << QStringList{} << QStringList{} << QString()
                                                   << QStringList{fingerprints, project} << QStringList{projects} << "Error transferring";
        // The null QString makes addFlame() drop the name. The manifest needs only the ids and is
        // unaffected, while the mod list keeps the link with an empty text and without the author.
        QTest::newRow("a project without its name")
            << ExportSetup([alpha](PackExportTest& t) {
                   alpha(t);
                   t.addFlame(100, 1000, "alpha bytes", QString());
               })
            << QStringList{"100/1000/true"} << QStringList{}
            << QStringLiteral("<ul><li><a href=\"https://www.curseforge.com/projects/100\"></a></li>\n</ul>")
            << QStringList{fingerprints, project} << QStringList{projects} << QString();
        // Both files have the same bytes and so the same match, but only the zip is taken as a
        // resource pack; the jar is copied as a plain file. The mod list stays empty, as the
        // project is not a mod.
        QTest::newRow("a resource pack") << ExportSetup([](PackExportTest& t) {
            t.put(QStringLiteral("resourcepacks/pack.zip"), "pack bytes");
            t.put(QStringLiteral("resourcepacks/pack.jar"), "pack bytes");
            t.addFlame(102, 1020, "pack bytes", QStringLiteral("Pack"), 12);
        }) << QStringList{"102/1020/true"}
                                         << QStringList{"resourcepacks/pack.jar"} << none
                                         << QStringList{fingerprints, QStringLiteral("/v1/mods/102")} << QStringList{projects} << QString();
        // The record already holds both ids, so no request goes out. The mod list uses the
        // recorded name, and no author, since the record has none.
        QTest::newRow("known from its metadata") << ExportSetup([alpha](PackExportTest& t) {
            alpha(t);
            t.record(QStringLiteral("alpha.jar"), ModPlatform::ResourceProvider::Flame, 100, 1000);
        }) << QStringList{"100/1000/true"} << QStringList{"config/extra.jar"}
                                                 << QStringLiteral(
                                                        "<ul><li><a href=\"https://www.curseforge.com/projects/100\">Recorded "
                                                        "alpha</a></li>\n</ul>")
                                                 << QStringList{} << QStringList{fingerprints, project, projects} << QString();
    }

    void curseForgeExport()
    {
        QFETCH(ExportSetup, setup);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, overrides);
        QFETCH(QString, modList);
        QFETCH(QStringList, asked);
        QFETCH(QStringList, notAsked);
        QFETCH(QString, failure);
        // Runs against the fresh instance from init() and has to finish before the task starts,
        // which then sees the files, records and routes.
        setup(*this);

        FlamePackExportOptions options;
        options.packName = QStringLiteral("Exported");
        options.packVersion = QStringLiteral("1.0");
        options.gameInstance = m_instance.get();
        options.outputPath = output();
        // Keeps disabled mods out of the manifest; the row with beta.jar.disabled relies on it.
        options.disabledAsOptional = false;
        // True means leave out. Without this, the metadata written by record() would turn up among
        // the overrides.
        options.fileFilter = [](const QFileInfo& file) { return file.fileName().endsWith(QStringLiteral(".pw.toml")); };
        FlamePackExportTask task(options);
        TaskEnds ends(&task);
        task.start();
        QVERIFY(ends.wait(20000));
        // Exactly one end of any kind: a task that reported both failure and success, or the same
        // end twice, is caught here.
        QCOMPARE(ends.ends(), 1);
        // Requests are checked before the early return below, so the failing rows prove how far
        // the export got.
        for (const QString& path : asked)
            QVERIFY2(!m_server->requestsTo(path).isEmpty(), qPrintable(path));
        for (const QString& path : notAsked)
            QVERIFY2(m_server->requestsTo(path).isEmpty(), qPrintable(path));
        if (!failure.isEmpty()) {
            // Compares the beginning only, because the rest of the text varies with the address or
            // the parser's details.
            QVERIFY2(ends.reason().startsWith(failure), qPrintable(ends.reason()));
            // A failed export must not leave a partial archive behind.
            QVERIFY(!QFileInfo::exists(output()));
            return;
        }
        QVERIFY2(ends.succeeded.count() == 1, qPrintable(ends.reason()));

        const QMap<QString, QByteArray> archive = entries(output());
        const QJsonObject manifest = QJsonDocument::fromJson(archive.value(QStringLiteral("manifest.json"))).object();
        QStringList files;
        // Each entry becomes one string such as "100/1000/true", so a whole manifest can be
        // compared as a list, order included. A missing "required" would read as false.
        for (const QJsonValue& value : manifest.value(QStringLiteral("files")).toArray()) {
            const QJsonObject file = value.toObject();
            files.append(QStringLiteral("%1/%2/%3")
                             .arg(file.value(QStringLiteral("projectID")).toInt())
                             .arg(file.value(QStringLiteral("fileID")).toInt())
                             .arg(file.value(QStringLiteral("required")).toBool() ? QStringLiteral("true") : QStringLiteral("false")));
        }
        QCOMPARE(files, listed);
        QCOMPARE(QString::fromUtf8(archive.value(QStringLiteral("modlist.html"))), modList);
        QStringList copied;
        // "overrides/" is 10 characters long, so mid(10) turns "overrides/mods/alpha.jar" into
        // "mods/alpha.jar". Names ending in a slash are folders and are skipped.
        for (const QString& name : archive.keys()) {
            if (name.startsWith(QStringLiteral("overrides/")) && !name.endsWith(QLatin1Char('/')))
                copied.append(name.mid(10));
        }
        copied.sort();
        // Some rows already name this file, hence the removal of duplicates. Both lists are then
        // sorted, as the order in the archive does not matter.
        overrides.append(QStringLiteral("config/extra.jar"));
        overrides.removeDuplicates();
        overrides.sort();
        QCOMPARE(copied, overrides);
    }

    // Abort while a request runs: the export ends as aborted and leaves no archive.
    void curseForgeExportAborts_data()
    {
        QTest::addColumn<QString>("stalled");
        QTest::newRow("while looking up fingerprints") << "/v1/fingerprints";
        QTest::newRow("while fetching the project") << "/v1/mods/100";
    }

    void curseForgeExportAborts()
    {
        QFETCH(QString, stalled);
        // The mod is matched on purpose: without a match the export would not get as far as the
        // project request that the second row stalls.
        put(QStringLiteral("mods/alpha.jar"), "alpha bytes");
        addFlame(100, 1000, "alpha bytes", QStringLiteral("Alpha"));
        TestHttpServer::Response slow = TestHttpServer::Response::ok("{}", "application/json");
        // Longer than the 10 and 5 second waits below, so the answer cannot arrive and end the
        // export before the test is over.
        slow.delayMs = 30000;
        // Only the stalled path is replaced. In the second row the fingerprint lookup is still
        // answered normally and leads the export on to the project.
        m_server->route(stalled, slow);

        FlamePackExportOptions options;
        options.packName = QStringLiteral("Exported");
        options.gameInstance = m_instance.get();
        options.outputPath = output();
        options.fileFilter = [](const QFileInfo&) { return false; };
        FlamePackExportTask task(options);
        TaskEnds ends(&task);
        task.start();
        // Waits until the request has reached the server, so that the abort meets it in flight and
        // not before it was sent.
        QTRY_VERIFY_WITH_TIMEOUT(m_server->hits(stalled) > 0, 10000);
        QVERIFY(task.abort());
        // Well below the 30 second delay: the abort has to cut the request off, not wait for its
        // answer.
        QVERIFY(ends.wait(5000));
        QCOMPARE(ends.ends(), 1);
        // Together with the single end above, this rules out that the cancelled request is also
        // reported as a failure.
        QCOMPARE(ends.aborted.count(), 1);
        QVERIFY(!QFileInfo::exists(output()));
    }

    void modrinthExport_data()
    {
        QTest::addColumn<ExportSetup>("setup");
        // Four words separated by single spaces, so none of them may contain a space. The last one
        // is a part of the download address, not necessarily the whole.
        QTest::addColumn<QStringList>("indexed");  // "path client server download" in the index
        QTest::addColumn<QStringList>("overrides");
        // Whether the digest lookup was requested at all. The test compares it in both directions,
        // so a needless lookup fails as well.
        QTest::addColumn<bool>("lookedUp");
        QTest::addColumn<QString>("failure");

        const auto alpha = [](PackExportTest& t) { t.put(QStringLiteral("mods/alpha.jar"), "alpha bytes"); };
        // The version id "v1" given here comes back in the path of the served download, which
        // shows that the address was taken from the lookup's answer.
        QTest::newRow("found by its digest") << ExportSetup([alpha](PackExportTest& t) {
            alpha(t);
            t.addModrinth("alpha bytes", QStringLiteral("v1"));
        }) << QStringList{"mods/alpha.jar required required /files/v1/"}
                                             << QStringList{} << true << QString();
        QTest::newRow("not found") << ExportSetup(alpha) << QStringList{} << QStringList{"mods/alpha.jar"} << true << QString();
        // Valid JSON of the wrong kind counts as nothing found, and the jar is packed as a file.
        QTest::newRow("the answer is no object") << ExportSetup([alpha](PackExportTest& t) {
            alpha(t);
            t.m_server->route(QStringLiteral("/v2/version_files"), jsonAnswer("[]"));
        }) << QStringList{} << QStringList{"mods/alpha.jar"}
                                                 << true << QString();
        // Differs from the CurseForge export, where a failed fingerprint lookup is passed over:
        // here it ends the export.
        QTest::newRow("the lookup fails") << ExportSetup([alpha](PackExportTest& t) {
            alpha(t);
            t.m_server->route(QStringLiteral("/v2/version_files"), TestHttpServer::Response::withStatus(500));
        }) << QStringList{} << QStringList{}
                                          << true << "Error transferring";
        QTest::newRow("the answer is no JSON") << ExportSetup([alpha](PackExportTest& t) {
            alpha(t);
            t.m_server->route(QStringLiteral("/v2/version_files"), jsonAnswer("{ not json"));
        }) << QStringList{} << QStringList{} << true
                                               << "Failed to parse versions response: ";
        // The recorded address and side are used without a lookup. A client-side mod becomes
        // "required" for the client and "unsupported" for the server.
        QTest::newRow("known from its metadata") << ExportSetup([alpha](PackExportTest& t) {
            alpha(t);
            t.record(QStringLiteral("alpha.jar"), ModPlatform::ResourceProvider::Modrinth, QStringLiteral("P"), QStringLiteral("V"),
                     QUrl(QStringLiteral("https://cdn.modrinth.com/data/P/versions/V/alpha.jar")), ModPlatform::Side::Client);
        }) << QStringList{"mods/alpha.jar required unsupported https://cdn.modrinth.com/data/P/versions/V/alpha.jar"}
                                                 << QStringList{} << false << QString();
        // A recorded address on this other host is not written into the index. The mod is looked
        // up by its digest instead, and as no version was added for it, it ends up in the
        // overrides.
        QTest::newRow("metadata on another host") << ExportSetup([alpha](PackExportTest& t) {
            alpha(t);
            t.record(QStringLiteral("alpha.jar"), ModPlatform::ResourceProvider::Modrinth, QStringLiteral("P"), QStringLiteral("V"),
                     QUrl(QStringLiteral("https://elsewhere.invalid/alpha.jar")));
        }) << QStringList{} << QStringList{"mods/alpha.jar"}
                                                  << true << QString();
    }

    void modrinthExport()
    {
        QFETCH(ExportSetup, setup);
        QFETCH(QStringList, indexed);
        QFETCH(QStringList, overrides);
        QFETCH(bool, lookedUp);
        QFETCH(QString, failure);
        setup(*this);

        ModrinthPackExportTask task(QStringLiteral("Exported"), QStringLiteral("1.0"), QString(), false, m_instance.get(), output(),
                                    [](const QFileInfo& file) { return file.fileName().endsWith(QStringLiteral(".pw.toml")); });
        TaskEnds ends(&task);
        task.start();
        QVERIFY(ends.wait(20000));
        QCOMPARE(ends.ends(), 1);
        // Checked before the failure branch, because the failing rows have to show that the lookup
        // was made.
        QCOMPARE(!m_server->requestsTo(QStringLiteral("/v2/version_files")).isEmpty(), lookedUp);
        if (!failure.isEmpty()) {
            QVERIFY2(ends.reason().startsWith(failure), qPrintable(ends.reason()));
            QVERIFY(!QFileInfo::exists(output()));
            return;
        }
        QVERIFY2(ends.succeeded.count() == 1, qPrintable(ends.reason()));

        const QMap<QString, QByteArray> archive = entries(output());
        const QJsonObject index = QJsonDocument::fromJson(archive.value(QStringLiteral("modrinth.index.json"))).object();
        QStringList files;
        for (const QJsonValue& value : index.value(QStringLiteral("files")).toArray()) {
            const QJsonObject file = value.toObject();
            const QJsonObject env = file.value(QStringLiteral("env")).toObject();
            // An entry without downloads gives an empty last word. The joined string still splits
            // into four parts, and the comparison below fails instead of reading past the end.
            const QString download = file.value(QStringLiteral("downloads")).toArray().first().toString();
            files.append(QStringList{file.value(QStringLiteral("path")).toString(), env.value(QStringLiteral("client")).toString(),
                                     env.value(QStringLiteral("server")).toString(), download}
                             .join(QLatin1Char(' ')));
            const QJsonObject hashes = file.value(QStringLiteral("hashes")).toObject();
            // Each row that expects an index entry uses alpha.jar with the same bytes, so the
            // digests can be fixed here. The metadata row's sha1 is checked too, although its
            // record holds just a sha512.
            QCOMPARE(hashes.value(QStringLiteral("sha512")).toString(), FakeModPlatforms::sha512("alpha bytes"));
            QCOMPARE(hashes.value(QStringLiteral("sha1")).toString(), FakeModPlatforms::sha1("alpha bytes"));
            // "alpha bytes" is 5 + 1 + 5 = 11 bytes long.
            QCOMPARE(file.value(QStringLiteral("fileSize")).toInt(), 11);
        }
        // The served address carries the port: compare up to the row's part of it.
        QCOMPARE(files.size(), indexed.size());
        // The size check before this loop keeps indexed.at(i) within range.
        for (int i = 0; i < files.size(); ++i) {
            const QStringList want = indexed.at(i).split(QLatin1Char(' '));
            const QStringList got = files.at(i).split(QLatin1Char(' '));
            // Path, client and server have to match exactly; only the download is compared by
            // containment.
            QCOMPARE(got.mid(0, 3), want.mid(0, 3));
            QVERIFY2(got.at(3).contains(want.at(3)), qPrintable(got.at(3)));
        }
        // The extra parentheses around the expected object keep the commas inside its braces from
        // being taken as further macro arguments.
        QCOMPARE(index.value(QStringLiteral("dependencies")).toObject(),
                 (QJsonObject{{"minecraft", "1.20.1"}, {"fabric-loader", "0.15.0"}}));
        QStringList copied;
        for (const QString& name : archive.keys()) {
            if (name.startsWith(QStringLiteral("overrides/")) && !name.endsWith(QLatin1Char('/')))
                copied.append(name.mid(10));
        }
        copied.sort();
        // Duplicates are not removed in this test, so its rows must not list config/extra.jar
        // themselves.
        overrides.append(QStringLiteral("config/extra.jar"));
        overrides.sort();
        QCOMPARE(copied, overrides);
    }

    // The pack names the loaders the instance runs: a component the user disabled is none of them.
    void exportedLoaders_data()
    {
        QTest::addColumn<bool>("curseforge");
        QTest::addColumn<QByteArray>("components");
        QTest::addColumn<QStringList>("loaders");  // CurseForge loader ids, or Modrinth "key=version"

        const QByteArray disabledFabric = R"([{"uid": "net.minecraft", "version": "1.20.1", "important": true},
                                              {"uid": "net.fabricmc.fabric-loader", "version": "0.15.0", "disabled": true}])";
        // The disabled loader stands first, so an export that simply took the first loader
        // component would name Quilt.
        const QByteArray disabledQuilt = R"([{"uid": "net.minecraft", "version": "1.20.1", "important": true},
                                             {"uid": "org.quiltmc.quilt-loader", "version": "0.20.0", "disabled": true},
                                             {"uid": "net.fabricmc.fabric-loader", "version": "0.15.0"}])";
        QTest::newRow("curseforge, the only loader disabled") << true << disabledFabric << QStringList{};
        QTest::newRow("curseforge, a disabled loader before the one in use") << true << disabledQuilt << QStringList{"fabric-0.15.0"};
        // The game version is still a dependency when no loader is left.
        QTest::newRow("modrinth, the only loader disabled") << false << disabledFabric << QStringList{"minecraft=1.20.1"};
        // Written in alphabetical order of the keys, as the test collects them in that order and
        // compares the lists directly.
        QTest::newRow("modrinth, a disabled loader beside the one in use")
            << false << disabledQuilt << QStringList{"fabric-loader=0.15.0", "minecraft=1.20.1"};
    }

    void exportedLoaders()
    {
        QFETCH(bool, curseforge);
        QFETCH(QByteArray, components);
        QFETCH(QStringList, loaders);
        // The instance opened in init() is closed before its component list is rewritten, then
        // opened anew so that it runs with the row's components.
        m_instance.reset();
        GameInstanceFolder folder(m_dir->filePath(QStringLiteral("instance")));
        folder.writeComponents(components);
        m_instance = folder.open(m_services->settings());

        exportAs(curseforge);
        // A failed check inside exportAs() ends only that helper. Without this return the test
        // would go on to read an archive that may not exist.
        if (QTest::currentTestFailed())
            return;

        const QMap<QString, QByteArray> archive = entries(output());
        QStringList found;
        if (curseforge) {
            const QJsonObject minecraft = QJsonDocument::fromJson(archive.value(QStringLiteral("manifest.json")))
                                              .object()
                                              .value(QStringLiteral("minecraft"))
                                              .toObject();
            QCOMPARE(minecraft.value(QStringLiteral("version")).toString(), QStringLiteral("1.20.1"));
            for (const QJsonValue& loader : minecraft.value(QStringLiteral("modLoaders")).toArray())
                found.append(loader.toObject().value(QStringLiteral("id")).toString());
        } else {
            const QJsonObject dependencies = QJsonDocument::fromJson(archive.value(QStringLiteral("modrinth.index.json")))
                                                 .object()
                                                 .value(QStringLiteral("dependencies"))
                                                 .toObject();
            // QJsonObject iterates in key order, so "fabric-loader" comes before "minecraft"
            // without any sorting here.
            for (auto it = dependencies.constBegin(); it != dependencies.constEnd(); ++it)
                found.append(it.key() + QLatin1Char('=') + it.value().toString());
        }
        QCOMPARE(found, loaders);
    }

    // A linked copy: its mods and configs are links into the source instance. The pack holds what
    // they lead to; a link out of the instances folder is left out, and the export says so.
    void linkedCopyExport_data()
    {
        QTest::addColumn<bool>("curseforge");
        QTest::newRow("curseforge") << true;
        QTest::newRow("modrinth") << false;
    }

    void linkedCopyExport()
    {
        QFETCH(bool, curseforge);
        // Lies in the same temporary folder as "instance", which makes it a neighbouring instance
        // whose files the links may lead to.
        const QString source = m_dir->filePath(QStringLiteral("src/minecraft"));
        TestUtil::writeFile(source + QStringLiteral("/mods/alpha.jar"), "alpha bytes");
        TestUtil::writeFile(source + QStringLiteral("/config/extra.jar"), "extra");
        TestUtil::writeFile(source + QStringLiteral("/config/linked.cfg"), "linked");
        // A separate temporary folder, so the link to its file leads outside the folder that holds
        // both instances.
        QTemporaryDir home;
        TestUtil::writeFile(home.filePath(QStringLiteral("secret.txt")), "secret");
        // init() created real folders under these names, and QFile::link does not replace what
        // already exists.
        QVERIFY(QDir(gamePath(QStringLiteral("mods"))).removeRecursively());
        QVERIFY(QDir(gamePath(QStringLiteral("config"))).removeRecursively());
        QVERIFY(QFile::link(source + QStringLiteral("/mods"), gamePath(QStringLiteral("mods"))));
        // A relative target, resolved from the folder that holds the link: two steps up from
        // instance/minecraft is the temporary folder, then down into src/minecraft/config. The
        // mods link above is absolute, so both kinds are covered.
        QVERIFY(QFile::link(QStringLiteral("../../src/minecraft/config"), gamePath(QStringLiteral("config"))));
        QVERIFY(QFile::link(home.filePath(QStringLiteral("secret.txt")), gamePath(QStringLiteral("secret.txt"))));

        QStringList warnings;
        exportAs(curseforge, &warnings);
        if (QTest::currentTestFailed())
            return;
        QStringList copied;
        for (const QString& name : entries(output()).keys()) {
            if (name.startsWith(QStringLiteral("overrides/")) && !name.endsWith(QLatin1Char('/')))
                copied.append(name.mid(10));
        }
        copied.sort();
        // secret.txt is missing from the list on purpose. No platform knows alpha.jar, so it is
        // copied like the config files.
        QCOMPARE(copied, (QStringList{"config/extra.jar", "config/linked.cfg", "mods/alpha.jar"}));
        // Compares the content as well: the entry has to hold the bytes of the target, not a link
        // or an empty file.
        QCOMPARE(entries(output()).value(QStringLiteral("overrides/mods/alpha.jar")), QByteArray("alpha bytes"));
        // The target is named by its canonical path, which can differ from filePath() where the
        // temporary folder is itself reached through a link. The exact list also shows that the
        // followed links cause no warning.
        QCOMPARE(warnings, QStringList{QStringLiteral("secret.txt was left out: it is a link to %1, which is not part of the export.")
                                           .arg(QFileInfo(home.filePath(QStringLiteral("secret.txt"))).canonicalFilePath())});
    }

    // Abort while the digests are looked up: the export ends as aborted and leaves no archive.
    void modrinthExportAbortsTheLookup()
    {
        put(QStringLiteral("mods/alpha.jar"), "alpha bytes");
        TestHttpServer::Response slow = TestHttpServer::Response::ok("{}", "application/json");
        // Outlasts the waits below, so an end within them has to come from the abort.
        slow.delayMs = 30000;
        m_server->route(QStringLiteral("/v2/version_files"), slow);
        ModrinthPackExportTask task(QStringLiteral("Exported"), QStringLiteral("1.0"), QString(), false, m_instance.get(), output(),
                                    [](const QFileInfo&) { return false; });
        TaskEnds ends(&task);
        task.start();
        // Makes sure that the lookup is in flight; an earlier abort would test the hashing step
        // instead.
        QTRY_VERIFY_WITH_TIMEOUT(m_server->hits(QStringLiteral("/v2/version_files")) > 0, 10000);
        QVERIFY(task.abort());
        QVERIFY(ends.wait(5000));
        QCOMPARE(ends.aborted.count(), 1);
        QCOMPARE(ends.ends(), 1);
        QVERIFY(!QFileInfo::exists(output()));
    }

    // Abort while large files are hashed: the hashing stops, it does not read every file first.
    void modrinthExportAbortsTheHashing()
    {
        // Set before the task is created, to have the four files hashed one after the other and
        // not side by side.
        m_services->set(QStringLiteral("NumberOfConcurrentTasks"), 1);
        for (int i = 0; i < 4; ++i) {
            // Sparse: a gibibyte to read and hash each, without the disk space.
            QFile file(gamePath(QStringLiteral("mods/big%1.jar").arg(i)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // 1 << 30 is 1073741824 bytes, so the four files come to 4 GiB. That keeps the hashing
            // busy long enough for the abort to arrive in the middle of it.
            QVERIFY(file.resize(qint64(1) << 30));
        }
        ModrinthPackExportTask task(QStringLiteral("Exported"), QStringLiteral("1.0"), QString(), false, m_instance.get(), output(),
                                    [](const QFileInfo&) { return false; });
        TaskEnds ends(&task);
        task.start();
        // Compares the status text literally, so rewording it in the task makes this wait time
        // out. canAbort() is awaited too, as the status alone does not show that the step can
        // already be stopped.
        QTRY_VERIFY_WITH_TIMEOUT(task.getStatus() == QLatin1String("Finding file hashes...") && task.canAbort(), 10000);
        // Started before abort(), so it also counts time spent inside that call. The wait below
        // would not notice an abort() that blocks until the hashing is done and then returns with
        // the task already ended.
        QElapsedTimer timer;
        timer.start();
        QVERIFY(task.abort());
        QVERIFY2(ends.wait(3000), "the abort waited for the hashing");
        QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(ends.aborted.count(), 1);
        QCOMPARE(ends.ends(), 1);
        // The lookup follows the hashing, so a request here would mean that the export went on
        // after the abort.
        QVERIFY(m_server->requestsTo(QStringLiteral("/v2/version_files")).isEmpty());
        QVERIFY(!QFileInfo::exists(output()));
    }
};

// Runs the tests under a QCoreApplication: an event loop for the tasks and the server, but no
// display. The moc output is included after it because a Q_OBJECT class defined in a .cpp file
// needs it in the same file.
QTEST_GUILESS_MAIN(PackExportTest)
#include "tst_PackExport.moc"
