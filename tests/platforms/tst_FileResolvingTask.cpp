#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "PlatformTestServices.h"
#include "flame/FileResolvingTask.h"

namespace {

Flame::File entry(int projectId, int fileId)
{
    Flame::File file;
    file.projectID = projectId;
    file.fileID = fileId;
    return file;
}

Flame::Manifest manifestOf(const QList<Flame::File>& files)
{
    Flame::Manifest manifest;
    for (const auto& file : files)
        manifest.files.insert(file.fileID, file);
    return manifest;
}

QJsonObject cfFile(int fileId, int projectId, const QJsonValue& downloadUrl, const QString& sha1 = QStringLiteral("aa11"), int algo = 1)
{
    return QJsonObject{{"id", fileId},
                       {"modId", projectId},
                       {"gameVersions", QJsonArray{"1.20.1", "Forge"}},
                       {"fileDate", "2024-01-01T00:00:00Z"},
                       {"displayName", QStringLiteral("File %1").arg(fileId)},
                       {"fileName", QStringLiteral("file-%1.jar").arg(fileId)},
                       {"releaseType", 1},
                       {"downloadUrl", downloadUrl},
                       {"hashes", QJsonArray{QJsonObject{{"value", sha1}, {"algo", algo}}}}};
}

QJsonObject cfProject(int projectId, int classId)
{
    return QJsonObject{{"id", projectId},
                       {"name", QStringLiteral("Project %1").arg(projectId)},
                       {"slug", QStringLiteral("p%1").arg(projectId)},
                       {"classId", classId}};
}

QByteArray data(const QJsonArray& array)
{
    return QJsonDocument(QJsonObject{{"data", array}}).toJson();
}

// A Modrinth version whose primary file is another one than the file the digest belongs to.
QJsonObject modrinthVersion(const QString& sha1, const QString& url)
{
    const auto file = [](const QString& name, bool primary, const QString& fileSha1, const QString& fileUrl) {
        return QJsonObject{
            {"filename", name}, {"primary", primary}, {"url", fileUrl}, {"hashes", QJsonObject{{"sha1", fileSha1}, {"sha512", "ff"}}}};
    };
    return QJsonObject{{"project_id", "mrproj"},
                       {"id", "mrver"},
                       {"date_published", "2024-01-01T00:00:00Z"},
                       {"game_versions", QJsonArray{"1.20.1"}},
                       {"loaders", QJsonArray{"forge"}},
                       {"name", "v"},
                       {"version_number", "1"},
                       {"version_type", "release"},
                       {"files", QJsonArray{file("primary.jar", true, "0000", "https://cdn.modrinth.com/primary.jar"),
                                            file("asked.jar", false, sha1, url)}}};
}

QStringList idsSent(const TestHttpServer::Request& request, const QString& member)
{
    QStringList ids;
    for (const QJsonValue& value : QJsonDocument::fromJson(request.body).object().value(member).toArray())
        ids.append(value.toString());
    return ids;
}

}  // namespace

// Resolving a CurseForge modpack's files: file records, the Modrinth stand-in for withheld files, and
// the projects that classify each entry, against a local server for both platforms.
class FileResolvingTaskTest : public QObject {
    Q_OBJECT

    // One for the whole run: jobs go by deferred deletion, and their replies belong to its network manager.
    PlatformTestServices m_services;
    std::unique_ptr<TestHttpServer> m_server;

    std::unique_ptr<TaskEnds> runTask(const shared_qobject_ptr<Flame::FileResolvingTask>& task)
    {
        auto ends = std::make_unique<TaskEnds>(task.get());
        task->start();
        ends->wait();
        return ends;
    }

private Q_SLOTS:
    void init()
    {
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->listen());
        m_services.useServer(*m_server);
        m_services.set(QStringLiteral("FallbackMRBlockedMods"), true);
        m_services.flameKey = QStringLiteral("k3y");
    }

    void cleanup() { m_server.reset(); }

    void emptyManifestSucceedsAtOnce()
    {
        auto task = makeShared<Flame::FileResolvingTask>(Flame::Manifest());
        QSignalSpy status(task.get(), &Task::status);
        QSignalSpy progress(task.get(), &Task::progress);
        TaskEnds ends(task.get());
        task->start();
        QCOMPARE(ends.succeeded.count(), 1);
        QCOMPARE(status.count(), 0);
        QCOMPARE(progress.count(), 0);
        QCOMPARE(m_server->requests().size(), 0);
    }

    void everythingDownloadable()
    {
        // The real answer for JEI's file, its download address pointed at a file host.
        QByteArray file = readFixture("curseforge-file-4593548.json");
        file.replace("{{request.baseUrl}}", "https://edge.forgecdn.net");
        const QJsonObject jei = QJsonDocument::fromJson(file).object().value("data").toObject();
        m_server->route("/v1/mods/files", jsonAnswer(data({jei, cfFile(5000, 600, "https://edge.forgecdn.net/files/5000/x.jar")})));
        QJsonObject jeiProject = QJsonDocument::fromJson(readFixture("curseforge-mod-238222.json")).object().value("data").toObject();
        m_server->route("/v1/mods", jsonAnswer(data({jeiProject, cfProject(600, 6)})));

        auto task = makeShared<Flame::FileResolvingTask>(manifestOf({entry(238222, 4593548), entry(600, 5000)}));
        QSignalSpy progress(task.get(), &Task::progress);
        const auto ends = runTask(task);
        QCOMPARE(ends->succeeded.count(), 1);
        QCOMPARE(ends->ends(), 1);

        QList<qint64> steps;
        for (const auto& args : progress)
            steps.append(args.at(0).toLongLong());
        QCOMPARE(steps, (QList<qint64>{0, 1, 2}));
        QCOMPARE(progress.first().at(1).toLongLong(), 3);
        QCOMPARE(task->getStatus(), QStringLiteral("Parsing API response from CurseForge for 'file-5000.jar'..."));
        QCOMPARE(m_server->hits("/v2/version_files"), 0);

        const auto filesRequest = m_server->requestsTo("/v1/mods/files").first();
        QCOMPARE(idsSent(filesRequest, "fileIds"), (QStringList{"5000", "4593548"}));
        QCOMPARE(filesRequest.header("x-api-key"), QByteArray("k3y"));
        QCOMPARE(idsSent(m_server->requestsTo("/v1/mods").first(), "modIds"), (QStringList{"600", "238222"}));

        const auto& resolved = task->resolvedManifest().files.value(4593548);
        QCOMPARE(resolved.resolvedVersion.downloadUrl, QStringLiteral("https://edge.forgecdn.net/files/jei-1.18.2-forge-10.2.1.1005.jar"));
        QCOMPARE(resolved.resolvedVersion.hash, QStringLiteral("95ac179f935376235eb35fa6a854b5051590dcfe"));
        QCOMPARE(resolved.resolvedProject.name, QStringLiteral("Just Enough Items (JEI)"));
        QCOMPARE(resolved.resourceKind, ModPlatform::ResourceType::Mod);
        QCOMPARE(resolved.destinationFolder, QStringLiteral("mods"));
    }

    void withheldFilesComeFromModrinth()
    {
        m_server->route("/v1/mods/files", jsonAnswer(data({
                                              cfFile(1, 10, QJsonValue::Null, "ab12"),       // Modrinth knows it
                                              cfFile(2, 20, QJsonValue::Null, "cd34"),       // Modrinth does not
                                              cfFile(3, 30, QJsonValue::Null, "ef56", 2),    // only an MD5: not looked up
                                              cfFile(4, 40, "https://edge.forgecdn.net/4"),  // downloadable
                                          })));
        m_server->route(
            "/v2/version_files",
            jsonAnswer(QJsonDocument(QJsonObject{{"ab12", modrinthVersion("AB12", "https://cdn.modrinth.com/asked.jar")}}).toJson()));
        m_server->route("/v1/mods", jsonAnswer(data({cfProject(10, 6), cfProject(20, 6), cfProject(30, 6), cfProject(40, 6)})));

        auto task = makeShared<Flame::FileResolvingTask>(manifestOf({entry(10, 1), entry(20, 2), entry(30, 3), entry(40, 4)}));
        const auto ends = runTask(task);
        QCOMPARE(ends->succeeded.count(), 1);

        const auto lookUp = m_server->requestsTo("/v2/version_files");
        QCOMPARE(lookUp.size(), 1);
        QCOMPARE(QJsonDocument::fromJson(lookUp.first().body).object(),
                 (QJsonObject{{"hashes", QJsonArray{"ab12", "cd34"}}, {"algorithm", "sha1"}}));
        QVERIFY(!lookUp.first().hasHeader("x-api-key"));

        const auto& files = task->resolvedManifest().files;
        // The file that carries the digest, not the version's primary file.
        QCOMPARE(files.value(1).resolvedVersion.downloadUrl, QStringLiteral("https://cdn.modrinth.com/asked.jar"));
        QCOMPARE(files.value(1).resolvedVersion.hash, QStringLiteral("ab12"));
        QCOMPARE(files.value(2).resolvedVersion.downloadUrl, QString());
        QCOMPARE(files.value(3).resolvedVersion.downloadUrl, QString());
        QCOMPARE(files.value(4).resolvedVersion.downloadUrl, QStringLiteral("https://edge.forgecdn.net/4"));
    }

    void fallbackOffStillAsksButIgnores()
    {
        m_services.set(QStringLiteral("FallbackMRBlockedMods"), false);
        m_server->route("/v1/mods/files", jsonAnswer(data({cfFile(1, 10, QJsonValue::Null, "ab12")})));
        m_server->route(
            "/v2/version_files",
            jsonAnswer(QJsonDocument(QJsonObject{{"ab12", modrinthVersion("ab12", "https://cdn.modrinth.com/asked.jar")}}).toJson()));
        m_server->route("/v1/mods", jsonAnswer(data({cfProject(10, 6)})));
        auto task = makeShared<Flame::FileResolvingTask>(manifestOf({entry(10, 1)}));
        const auto ends = runTask(task);
        QCOMPARE(ends->succeeded.count(), 1);
        QCOMPARE(m_server->hits("/v2/version_files"), 1);
        QCOMPARE(task->resolvedManifest().files.value(1).resolvedVersion.downloadUrl, QString());
    }

    void aBrokenLookUpDoesNotFailTheTask_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("failed") << 404 << QByteArray();
        QTest::newRow("not JSON") << 200 << QByteArray("<html>");
        QTest::newRow("not an object") << 200 << QByteArray("[]");
    }

    void aBrokenLookUpDoesNotFailTheTask()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        m_server->route("/v1/mods/files", jsonAnswer(data({cfFile(1, 10, QJsonValue::Null, "ab12")})));
        m_server->route("/v2/version_files", TestHttpServer::Response::withStatus(status, body));
        m_server->route("/v1/mods", jsonAnswer(data({cfProject(10, 17)})));
        if (body == "<html>") {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Error while parsing JSON response from Modrinth::CurrentVersions at"));
            QTest::ignoreMessage(QtWarningMsg, "<html>");
        }
        auto task = makeShared<Flame::FileResolvingTask>(manifestOf({entry(10, 1)}));
        const auto ends = runTask(task);
        QCOMPARE(ends->succeeded.count(), 1);
        const auto& file = task->resolvedManifest().files.value(1);
        QCOMPARE(file.resolvedVersion.downloadUrl, QString());
        QCOMPARE(file.resourceKind, ModPlatform::ResourceType::World);
        QCOMPARE(file.destinationFolder, QStringLiteral("saves"));
    }

    void everyEntryOfAProjectIsClassified()
    {
        m_server->route("/v1/mods/files",
                        jsonAnswer(data({cfFile(7, 70, "https://x/7"), cfFile(8, 70, "https://x/8"), cfFile(9, 90, "https://x/9")})));
        m_server->route("/v1/mods", jsonAnswer(data({cfProject(70, 17), cfProject(90, 12)})));
        auto task = makeShared<Flame::FileResolvingTask>(manifestOf({entry(70, 7), entry(70, 8), entry(90, 9), entry(95, 10)}));
        const auto ends = runTask(task);
        QCOMPARE(ends->succeeded.count(), 1);
        QCOMPARE(idsSent(m_server->requestsTo("/v1/mods").first(), "modIds"), (QStringList{"70", "70", "90", "95"}));
        const auto& files = task->resolvedManifest().files;
        for (int id : {7, 8}) {
            QCOMPARE(files.value(id).resourceKind, ModPlatform::ResourceType::World);
            QCOMPARE(files.value(id).destinationFolder, QStringLiteral("saves"));
            QCOMPARE(files.value(id).resolvedProject.addonId, QVariant(70));
        }
        QCOMPARE(files.value(9).resourceKind, ModPlatform::ResourceType::Unknown);
        QCOMPARE(files.value(9).destinationFolder, QStringLiteral("mods"));
        // A file the answer omitted keeps empty records and the defined default kind.
        QVERIFY(!files.value(10).resolvedVersion.fileId.isValid());
        QCOMPARE(files.value(10).resourceKind, ModPlatform::ResourceType::Mod);
        QCOMPARE(m_server->hits("/v2/version_files"), 0);
    }

    void filesNotAskedForAreIgnored()
    {
        m_server->route("/v1/mods/files", jsonAnswer(data({cfFile(1, 10, "https://x/1"), cfFile(666, 66, QJsonValue::Null, "ab12")})));
        m_server->route("/v1/mods", jsonAnswer(data({cfProject(10, 6), cfProject(66, 6)})));
        auto task = makeShared<Flame::FileResolvingTask>(manifestOf({entry(10, 1)}));
        const auto ends = runTask(task);
        QCOMPARE(ends->succeeded.count(), 1);
        QCOMPARE(task->resolvedManifest().files.keys(), QList<int>{1});
        QCOMPARE(m_server->hits("/v2/version_files"), 0);
        QCOMPARE(idsSent(m_server->requestsTo("/v1/mods").first(), "modIds"), QStringList{"10"});
    }

    void unreadableAnswersFail_data()
    {
        QTest::addColumn<QByteArray>("files");
        QTest::addColumn<QByteArray>("projects");
        const QByteArray goodFiles = data({cfFile(1, 10, "https://x/1")});
        QTest::newRow("files not JSON") << QByteArray("<html>") << data({cfProject(10, 6)});
        QTest::newRow("files without data") << QByteArray("{}") << data({cfProject(10, 6)});
        QTest::newRow("file without name") << QJsonDocument(QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 1}}}}}).toJson()
                                           << QByteArray();
        QTest::newRow("projects not JSON") << goodFiles << QByteArray("<html>");
        QTest::newRow("project without class") << goodFiles << data({QJsonObject{{"id", 10}, {"name", "n"}, {"slug", "s"}}});
    }

    void unreadableAnswersFail()
    {
        QFETCH(QByteArray, files);
        QFETCH(QByteArray, projects);
        m_server->route("/v1/mods/files", jsonAnswer(files));
        m_server->route("/v1/mods", jsonAnswer(projects));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(".*"));
        auto task = makeShared<Flame::FileResolvingTask>(manifestOf({entry(10, 1)}));
        if (projects == "<html>") {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Error while parsing JSON response from Flame::GetProjects"));
            QTest::ignoreMessage(QtWarningMsg, "<html>");
        }
        const auto ends = runTask(task);
        QCOMPARE(ends->ends(), 1);
        QCOMPARE(ends->reason(), QStringLiteral("Invalid data returned from the API."));
    }

    void aFailedFileRequestFailsWithItsReason()
    {
        m_server->route("/v1/mods/files", TestHttpServer::Response::withStatus(404));
        auto task = makeShared<Flame::FileResolvingTask>(manifestOf({entry(10, 1)}));
        QSignalSpy steps(task.get(), &Task::stepProgress);
        const auto ends = runTask(task);
        QCOMPARE(ends->failed.count(), 1);
        QVERIFY(!ends->reason().isEmpty());
        QVERIFY(ends->reason() != QStringLiteral("Invalid data returned from the API."));
        QCOMPARE(m_server->hits("/v1/mods"), 0);
        bool stepFailed = false;
        for (const auto& args : steps)
            stepFailed = stepFailed || args.first().value<TaskStepProgress>().state == TaskStepState::Failed;
        QVERIFY(stepFailed);
    }

    void abortStopsTheRunningStage()
    {
        TestHttpServer::Response slow = jsonAnswer(data({}));
        slow.delayMs = 5000;
        m_server->route("/v1/mods/files", slow);
        auto task = makeShared<Flame::FileResolvingTask>(manifestOf({entry(10, 1)}));
        TaskEnds ends(task.get());
        task->start();
        QTRY_COMPARE(m_server->hits("/v1/mods/files"), 1);
        QVERIFY(task->abort());
        QVERIFY(ends.wait());
        QCOMPARE(ends.aborted.count(), 1);
        QCOMPARE(ends.ends(), 1);
    }
};

QTEST_GUILESS_MAIN(FileResolvingTaskTest)
#include "tst_FileResolvingTask.moc"
