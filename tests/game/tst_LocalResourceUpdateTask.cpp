/*
 * Runs LocalResourceUpdateTask on temporary index folders and reads the result back through
 * Packwiz::V1::getIndexForMod, so writing and reading are checked as a pair. Two builders supply a
 * Modrinth project and version, which the tests alter before handing them to the task. TestLookup
 * answers the CurseForge query: it registers itself on construction, hands out a task with the
 * buffer that task fills, and unregisters on destruction. The last tests send a downloaded file
 * through ResourceFolderModel and check that it is installed whether or not a record could be
 * made.
 */
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "ContentTestServices.h"
#include "FileSystem.h"
#include "Json.h"
#include "TestInstanceKind.h"
#include "content/LocalResourceUpdateTask.h"
#include "content/ResourceFolderModel.h"
#include "content/modplatform/FlameProjectLookup.h"
#include "content/modplatform/Packwiz.h"

namespace {

// Returns false on a failed open or a short write, so callers wrap it in QVERIFY. The parent
// folders are made first because QFile::open does not create them.
bool writeFile(const QString& path, const QByteArray& data = "x")
{
    FS::ensureFilePathExists(path);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

ModPlatform::IndexedPack modrinthProject(const QString& slug = "sodium")
{
    ModPlatform::IndexedPack pack;
    pack.addonId = QStringLiteral("AANobbMI");
    pack.provider = ModPlatform::ResourceProvider::Modrinth;
    pack.name = "Sodium";
    pack.slug = slug;
    pack.side = ModPlatform::Side::Client;
    return pack;
}

ModPlatform::IndexedVersion modrinthVersion()
{
    ModPlatform::IndexedVersion version;
    version.addonId = QStringLiteral("AANobbMI");
    version.fileId = QStringLiteral("OihdIimA");
    version.name = "Sodium 0.5.8";
    // Unsorted and with 1.20.4 twice. writesTheRecord expects 1.9, 1.10, 1.20.1, 1.20.4, which
    // takes both dropping the duplicate and comparing by number: a plain string sort would put
    // 1.10 before 1.9.
    version.gameVersions = {"1.20.4", "1.20.1", "1.20.4", "1.9", "1.10"};
    version.downloadUrl = "https://cdn.modrinth.com/data/AANobbMI/versions/OihdIimA/sodium.jar";
    version.fileName = "sodium.jar";
    version.loaders = ModPlatform::ModLoaderType::Fabric;
    version.hashFormat = "sha512";
    version.hash = "abcd";
    version.releaseType = ModPlatform::IndexedVersionType::VersionType::Release;
    return version;
}

// Answers the CurseForge project question with what the test sets: a task that ends as told,
// writing its answer into the buffer first.
class TestLookup : public FlameProjectLookup {
public:
    // Ends inside executeTask itself, so the outcome does not depend on a network or a timer.
    class AnswerTask : public Task {
    public:
        AnswerTask(bool succeed, QByteArray answer, std::shared_ptr<QByteArray> buffer)
            : m_succeed(succeed), m_answer(std::move(answer)), m_buffer(std::move(buffer))
        {
        }

    protected:
        // The buffer is filled before either signal goes out, because a listener may read it as
        // soon as it hears of success.
        void executeTask() override
        {
            *m_buffer = m_answer;
            if (m_succeed)
                emitSucceeded();
            else
                emitFailed("unreachable");
        }

    private:
        bool m_succeed;
        QByteArray m_answer;
        // Shared with whoever called getProject, so the bytes stay alive until both sides have let
        // go.
        std::shared_ptr<QByteArray> m_buffer;
    };

    // Has to be constructed before the code that asks. The destructor clears the registration, so
    // a later test cannot reach a destroyed object.
    TestLookup() { FlameProjectLookup::install(this); }
    ~TestLookup() override { FlameProjectLookup::install(nullptr); }

    // Hands the task back unstarted: the caller starts it and reads the buffer once it has
    // succeeded. The outcome is fixed here from succeed and answer, so a test sets both before the
    // query.
    std::pair<Task::Ptr, std::shared_ptr<QByteArray>> getProject(const QString& projectId) override
    {
        asked.append(projectId);
        auto buffer = std::make_shared<QByteArray>();
        return {Task::Ptr(new AnswerTask(succeed, answer, buffer)), buffer};
    }
    void loadIndexedPack(ModPlatform::IndexedPack& pack, const QJsonObject& project) override
    {
        pack.name = Json::requireIsType<QString>(project, "name");
        // In the "missing slug" row there is no string to read here, and that row expects the file
        // to be installed without a record.
        pack.slug = Json::requireIsType<QString>(project, "slug");
    }

    bool succeed = true;
    QByteArray answer;
    // Project ids in the order they were asked for; an empty list proves that no query was made.
    QStringList asked;
};

}  // namespace

class LocalResourceUpdateTaskTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writesTheRecord()
    {
        QTemporaryDir tmp;
        QDir index(tmp.filePath("mods/.index"));
        auto project = modrinthProject();
        auto version = modrinthVersion();
        LocalResourceUpdateTask task(index, project, version);
        // Checked before start(), so it is the constructor that creates the nested .index folder.
        QVERIFY(index.exists());
        QSignalSpy old(&task, &LocalResourceUpdateTask::hasOldResource);
        task.start();
        QVERIFY(task.wasSuccessful());
        // The folder is new and holds no earlier record of this project, so there is nothing to
        // announce.
        QCOMPARE(old.size(), 0);

        const auto mod = Packwiz::V1::getIndexForMod(index, "sodium");
        QVERIFY(mod.isValid());
        QCOMPARE(mod.name, QStringLiteral("Sodium"));
        QCOMPARE(mod.filename, QStringLiteral("sodium.jar"));
        QCOMPARE(mod.mode, QStringLiteral("url"));
        QCOMPARE(mod.url, QUrl(version.downloadUrl));
        QCOMPARE(mod.mcVersions, (QStringList{"1.9", "1.10", "1.20.1", "1.20.4"}));
        QCOMPARE(mod.side, ModPlatform::Side::Client);
        // The version has no versionNumber here, so its name is recorded instead. curseforgeRecord
        // sets one and gets "11.6" back.
        QCOMPARE(mod.versionNumber, QStringLiteral("Sodium 0.5.8"));
        QCOMPARE(mod.hashFormat, QStringLiteral("sha512"));
    }

    void curseforgeRecord()
    {
        QTemporaryDir tmp;
        QDir index(tmp.path());
        ModPlatform::IndexedPack project;
        project.addonId = 238222;
        project.provider = ModPlatform::ResourceProvider::Flame;
        project.slug = "jei";
        project.side = ModPlatform::Side::Server;
        ModPlatform::IndexedVersion version;
        version.addonId = 238222;
        version.fileId = 4494410;
        version.fileName = "jei.jar";
        version.downloadUrl = "https://edge.forgecdn.net/jei.jar";
        version.versionNumber = "11.6";
        // Differs from the project's Server: the version's own side wins. In writesTheRecord the
        // version sets none and the project's side is recorded.
        version.side = ModPlatform::Side::Client;
        LocalResourceUpdateTask task(index, project, version);
        task.start();
        QVERIFY(task.wasSuccessful());
        const auto mod = Packwiz::V1::getIndexForMod(index, "jei");
        QCOMPARE(mod.mode, QStringLiteral("metadata:curseforge"));
        // The version does have a download address, but in this mode the record leaves it out and
        // relies on the file id.
        QVERIFY(mod.url.isEmpty());
        QCOMPARE(mod.side, ModPlatform::Side::Client);
        QCOMPARE(mod.versionNumber, QStringLiteral("11.6"));
        QCOMPARE(mod.fileId, QVariant(4494410));
    }

    void olderRecordOfTheProject()
    {
        QTemporaryDir tmp;
        QDir index(tmp.path());
        // Lacks the .pw.toml suffix: the search for an older record must neither take it for one
        // nor stop at it.
        QVERIFY(writeFile(tmp.filePath("stray.txt"), "not metadata"));
        {
            auto project = modrinthProject("old-slug");
            auto version = modrinthVersion();
            version.fileName = "sodium-old.jar";
            // Leaves old-slug.pw.toml behind. The addonId, equal in both runs, is what ties the
            // later record to this one; slug and file name differ.
            LocalResourceUpdateTask first(index, project, version);
            first.start();
        }
        // Without a slug of its own the new record takes the older one's, replacing its file.
        auto project = modrinthProject("");
        auto version = modrinthVersion();
        LocalResourceUpdateTask task(index, project, version);
        QSignalSpy old(&task, &LocalResourceUpdateTask::hasOldResource);
        task.start();
        QVERIFY(task.wasSuccessful());
        QCOMPARE(old.size(), 1);
        // The signal carries name and file name as the older record had them. It reports
        // sodium-old.jar although the record on disk names sodium.jar by the end, so the old
        // values are read before the file is replaced.
        QCOMPARE(old[0].at(0).toString(), QStringLiteral("Sodium"));
        QCOMPARE(old[0].at(1).toString(), QStringLiteral("sodium-old.jar"));
        QCOMPARE(Packwiz::V1::getIndexForMod(index, "old-slug").filename, QStringLiteral("sodium.jar"));

        // Under another slug both files remain.
        auto renamed = modrinthProject("new-slug");
        LocalResourceUpdateTask again(index, renamed, version);
        QSignalSpy oldAgain(&again, &LocalResourceUpdateTask::hasOldResource);
        again.start();
        // One signal, since old-slug.pw.toml is the single record of this project when the run
        // begins.
        QCOMPARE(oldAgain.size(), 1);
        // Sorting by name keeps the comparison independent of the file system's order, and the
        // filter leaves stray.txt out.
        QCOMPARE(index.entryList({"*.pw.toml"}, QDir::Files, QDir::Name), (QStringList{"new-slug.pw.toml", "old-slug.pw.toml"}));
    }

    void invalidRecordFails()
    {
        QTemporaryDir tmp;
        QDir index(tmp.path());
        // An empty slug can be filled in from an older record of the same project. This folder has
        // none, so the record stays invalid and the task must fail without leaving a file.
        auto project = modrinthProject("");
        auto version = modrinthVersion();
        LocalResourceUpdateTask task(index, project, version);
        task.start();
        QCOMPARE(task.getState(), Task::State::Failed);
        QCOMPARE(task.failReason(), QStringLiteral("Invalid metadata"));
        QVERIFY(index.entryList(QDir::Files).isEmpty());
    }

    // The metadata column tells whether a record is expected. "not json" and "missing slug" are
    // requests that succeed but carry no usable project, and they must end like the failed
    // request: jar installed, no record.
    void installingWithCurseForgeData_data()
    {
        QTest::addColumn<bool>("succeed");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("metadata");
        QTest::newRow("answer") << true << QByteArray(R"({"data":{"id":238222,"name":"Just Enough Items","slug":"jei"}})") << true;
        QTest::newRow("not json") << true << QByteArray("<html>gateway timeout</html>") << false;
        QTest::newRow("missing slug") << true << QByteArray(R"({"data":{"name":"JEI"}})") << false;
        QTest::newRow("request failed") << false << QByteArray() << false;
    }

    void installingWithCurseForgeData()
    {
        QFETCH(bool, succeed);
        QFETCH(QByteArray, answer);
        QFETCH(bool, metadata);
        ContentTestServices services;
        TestLookup lookup;
        lookup.succeed = succeed;
        lookup.answer = answer;
        QTemporaryDir tmp;
        TestGameInstance instance(makeInstanceGlobalSettings(), std::make_shared<MemorySettingsObject>(), tmp.filePath("inst"));
        ResourceFolderModel model(QDir(tmp.filePath("inst/minecraft/mods")), &instance, true, true);
        QVERIFY(writeFile(tmp.filePath("downloads/jei.jar"), "jar"));

        // Carries no name or slug, so the slug "jei" under which the record is looked up can come
        // only from the lookup's answer.
        ModPlatform::IndexedVersion version;
        version.addonId = 238222;
        version.fileId = 4494410;
        version.fileName = "jei.jar";
        model.installResourceWithFlameMetadata(tmp.filePath("downloads/jei.jar"), version);
        const QString installed = tmp.filePath("inst/minecraft/mods/jei.jar");
        // Polled rather than checked once, as the installation follows the answer and may need
        // turns of the event loop.
        QTRY_VERIFY(QFileInfo::exists(installed));
        QCOMPARE(lookup.asked, QStringList{"238222"});
        // Read as soon as the jar is seen, so a record has to be in place by then.
        QCOMPARE(Packwiz::V1::getIndexForMod(model.indexDir(), "jei").isValid(), metadata);
        // Lets events still queued by the installation run while model, instance and services
        // exist.
        QTest::qWait(50);
    }

    // A default version has no project id, so nothing is asked and the file is installed before
    // the call returns: a plain QVERIFY is enough, and not even the .index folder is made.
    void installingWithoutProjectId()
    {
        ContentTestServices services;
        TestLookup lookup;
        QTemporaryDir tmp;
        TestGameInstance instance(makeInstanceGlobalSettings(), std::make_shared<MemorySettingsObject>(), tmp.filePath("inst"));
        ResourceFolderModel model(QDir(tmp.filePath("inst/minecraft/mods")), &instance, true, true);
        QVERIFY(writeFile(tmp.filePath("a.jar")));
        ModPlatform::IndexedVersion version;
        model.installResourceWithFlameMetadata(tmp.filePath("a.jar"), version);
        QVERIFY(QFileInfo::exists(tmp.filePath("inst/minecraft/mods/a.jar")));
        QVERIFY(lookup.asked.isEmpty());
        QVERIFY(!QFileInfo::exists(tmp.filePath("inst/minecraft/mods/.index")));
        QTest::qWait(50);
    }
};

// A Q_OBJECT class defined in a .cpp file needs its moc output included at the end, or its
// meta-object would not link.
QTEST_MAIN(LocalResourceUpdateTaskTest)
#include "tst_LocalResourceUpdateTask.moc"
