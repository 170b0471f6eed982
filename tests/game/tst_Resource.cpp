/*
 * Checks Resource and the Packwiz index helpers against real files in a temporary directory. Tests
 * typically create files, build a Resource from a QFileInfo, then check its answers and, where it
 * renames or deletes, what is left on disk. The directory is shared, so it is emptied before every
 * test and data row, which lets names such as "example.jar" be reused. A marker file in a second
 * directory stays in place for the whole run and governs how deletions behave.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "FileSystem.h"
#include "MessageCapture.h"
#include "content/Resource.h"
#include "content/modplatform/Packwiz.h"

namespace {

// Creates the file, or cuts an existing one to the new content, and fills it with size bytes. It
// returns false when the open or the write falls short. Parent folders are not created, so callers
// need mkpath first.
bool touch(const QString& path, qint64 size = 0)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(QByteArray(size, 'x')) == size;
}

// Builds the smallest record the tests need. The provider and mcVersions stay at their defaults,
// and tests rely on both: the provider must read as Modrinth, and a record without versions must
// raise no issue.
Packwiz::V1::Mod record(const QString& slug, const QString& name)
{
    Packwiz::V1::Mod mod;
    mod.slug = slug;
    mod.name = name;
    mod.projectId = QStringLiteral("AANobbMI");
    return mod;
}

}  // namespace

// Qt Test runs the private slots by name: a slot ending in _data fills the table for the slot it
// is named after, and that slot then runs once per row.
class ResourceTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Kept apart from m_dir because init() empties that directory, which would remove the marker
    // before the first test.
    QTemporaryDir m_trashGuard;

    QString path(const QString& name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    // Runs once before the tests. If a check fails here, Qt Test skips the test functions, so no
    // deletion is tried without the marker.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Deletions in these tests must never reach the user's trash.
        QVERIFY(touch(m_trashGuard.filePath("flatpak-info")));
        FS::setFlatpakMarkerForTesting(m_trashGuard.filePath("flatpak-info"));
    }
    void cleanupTestCase() { FS::setFlatpakMarkerForTesting({}); }

    // Runs before each test function and again before each data row, so no row sees files from the
    // one before.
    void init()
    {
        QDir dir(m_dir.path());
        // Hidden is needed so that ".index" goes too; an index file left over could satisfy or
        // spoil a later check. NoDotAndDotDot keeps the directory itself and its parent off the
        // list.
        for (const QString& entry : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            QVERIFY(FS::deletePath(dir.filePath(entry)));
    }

    void parseFile_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<ResourceType>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("enabled");

        QTest::newRow("jar") << "example.jar" << false << ResourceType::ZIPFILE << "example" << true;
        // The ending ".disabled" is set aside before the type is judged: "example.jar.disabled"
        // counts as "example.jar", hence a ZIPFILE named "example".
        QTest::newRow("disabled jar") << "example.jar.disabled" << false << ResourceType::ZIPFILE << "example" << false;
        QTest::newRow("zip") << "pack.zip" << false << ResourceType::ZIPFILE << "pack" << true;
        QTest::newRow("nil mod") << "thing.nilmod" << false << ResourceType::ZIPFILE << "thing" << true;
        QTest::newRow("litemod") << "lite.litemod" << false << ResourceType::LITEMOD << "lite" << true;
        // Suffixes are matched by case, so ".JAR" is not recognised and stays part of the name.
        QTest::newRow("upper-case suffix") << "example.JAR" << false << ResourceType::SINGLEFILE << "example.JAR" << true;
        // Once ".disabled" is set aside no known suffix is left, so this is a plain single file,
        // though still a disabled one.
        QTest::newRow("disabled single file") << "example.disabled" << false << ResourceType::SINGLEFILE << "example" << false;
        // For a folder the ending means nothing: it stays in the name and the folder counts as
        // enabled.
        QTest::newRow("folder") << "folder.disabled" << true << ResourceType::FOLDER << "folder.disabled" << true;
    }
    void parseFile()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, folder);
        QFETCH(ResourceType, type);
        QFETCH(QString, name);
        QFETCH(bool, enabled);
        if (folder)
            QVERIFY(QDir().mkpath(path(fileName)));
        else
            QVERIFY(touch(path(fileName)));

        Resource resource{QFileInfo(path(fileName))};
        QCOMPARE(resource.type(), type);
        QCOMPARE(resource.name(), name);
        QCOMPARE(resource.enabled(), enabled);
        // The id is the full file name, with the suffix and any ".disabled" that name() leaves
        // out.
        QCOMPARE(resource.internal_id(), fileName);
        QVERIFY(resource.valid());
        QVERIFY(resource.dateTimeChanged().isValid());
    }

    void sizes()
    {
        QVERIFY(touch(path("file.jar"), 500));
        // A kilobyte is 1000 bytes here: 500 / 1000 gives 0.50, while 1024 would give 0.49.
        QCOMPARE(Resource(QFileInfo(path("file.jar"))).sizeStr(), QString("0.50 KB"));
        QCOMPARE(Resource(QFileInfo(path("file.jar"))).sizeInfo(), 500);

        // This file is never created. The type comes out as UNKNOWN in spite of the ".jar" ending,
        // and the size reads as zero.
        Resource missing{QFileInfo(path("missing.jar"))};
        QCOMPARE(missing.type(), ResourceType::UNKNOWN);
        QVERIFY(!missing.valid());
        QCOMPARE(missing.sizeStr(), QString("0.00 KB"));
        QCOMPARE(missing.sizeInfo(), 0);

        QVERIFY(QDir().mkpath(path("one/sub")));
        // The folder now holds "sub" and ".hidden", yet one item is expected: hidden entries are
        // not counted.
        QVERIFY(touch(path("one/.hidden")));
        QCOMPARE(Resource(QFileInfo(path("one"))).sizeStr(), QString("1 item"));
        QVERIFY(QDir().mkpath(path("empty")));
        QCOMPARE(Resource(QFileInfo(path("empty"))).sizeStr(), QString("0 items"));
    }

    // A leading "the" or "teh" and the spaces after it do not count, in any case; a word that
    // only starts so, or one not followed by a space, does.
    void orderByName_data()
    {
        QTest::addColumn<QStringList>("names");
        // The expected sign of comparing the first name with the second: -1 for before, 0 for
        // equal, 1 for after.
        QTest::addColumn<int>("order");
        QTest::newRow("article") << QStringList{"The Mod.jar", "Mod.jar"} << 0;
        QTest::newRow("article in capitals, spaces") << QStringList{"THE   Mod.jar", "mod.jar"} << 0;
        QTest::newRow("misspelt article") << QStringList{"teh   zed.jar", "Zed.jar"} << 0;
        // The sign shows that nothing was cut: "Thematic" follows "Mod", but with "The" removed
        // "matic" would come before it.
        QTest::newRow("word starting alike") << QStringList{"Thematic.jar", "Mod.jar"} << 1;
        // Without the article "zed" follows "Thematic"; with it, "teh" would come before "the" and
        // the sign would turn.
        QTest::newRow("after the article") << QStringList{"teh   zed.jar", "Thematic.jar"} << 1;
        QTest::newRow("before the article") << QStringList{"Mod.jar", "teh   zed.jar"} << -1;
        // The article stays, so "The" sorts before "Zed"; were the tab skipped like a space, the
        // names would be equal.
        QTest::newRow("tab, not a space") << QStringList{"The\tZed.jar", "Zed.jar"} << -1;
        QTest::newRow("article alone") << QStringList{"The.jar", "Them.jar"} << -1;
        // "The" in the middle counts, and T follows M; dropping it would make the two names equal.
        QTest::newRow("not at the start") << QStringList{"A The Mod.jar", "A Mod.jar"} << 1;
    }

    void orderByName()
    {
        QFETCH(QStringList, names);
        QFETCH(int, order);
        QVERIFY(touch(path(names[0])));
        QVERIFY(touch(path(names[1])));
        const Resource a{QFileInfo(path(names[0]))};
        const Resource b{QFileInfo(path(names[1]))};
        const int result = a.compare(b, SortType::NAME);
        // Reduces the result to -1, 0 or 1, so the test depends on its sign and not its size.
        QCOMPARE((result > 0) - (result < 0), order);
        // Swapping the operands must turn the sign round, or a sort using compare() would have no
        // consistent order.
        const int reverse = b.compare(a, SortType::NAME);
        QCOMPARE((reverse > 0) - (reverse < 0), -order);
    }

    void orderBySizeAndEnabled()
    {
        QVERIFY(touch(path("big.jar"), 5000));
        QVERIFY(touch(path("small.jar.disabled"), 10));
        QVERIFY(QDir().mkpath(path("folder/a")));
        Resource big{QFileInfo(path("big.jar"))};
        Resource small{QFileInfo(path("small.jar.disabled"))};
        Resource folder{QFileInfo(path("folder"))};

        // A folder is sized by its items and a file by its bytes; the folder with one item goes
        // before the file of 5000 bytes.
        QCOMPARE(folder.compare(big, SortType::SIZE), -1);
        QCOMPARE(big.compare(folder, SortType::SIZE), 1);
        QCOMPARE(big.compare(small, SortType::SIZE), 1);
        // Disabled sorts before enabled, and two enabled resources tie, whatever their type.
        QCOMPARE(small.compare(big, SortType::ENABLED), -1);
        QCOMPARE(big.compare(small, SortType::ENABLED), 1);
        QCOMPARE(big.compare(folder, SortType::ENABLED), 0);
        // A key the resource kinds order themselves falls back to the enabled state.
        QCOMPARE(small.compare(big, SortType::VERSION), -1);
        // "big" comes before "small" by letter. The enabled state would give the opposite sign, so
        // this key is shown not to use that fallback.
        QVERIFY(big.compare(small, SortType::FILE_NAME) < 0);
    }

    void filterMatchesNameOrFileName()
    {
        QVERIFY(touch(path("some-file.jar")));
        Resource resource{QFileInfo(path("some-file.jar"))};
        resource.setMetadata(record("slug", "Pretty Name"));
        // The name in the record takes the place of the one derived from the file.
        QCOMPARE(resource.name(), QString("Pretty Name"));
        QVERIFY(resource.applyFilter(QRegularExpression("Pretty")));
        // "Pretty Name" does not contain this text, so the match has to come from the file name.
        QVERIFY(resource.applyFilter(QRegularExpression("file\\.jar$")));
        QVERIFY(!resource.applyFilter(QRegularExpression("absent")));
    }

    // Between two characters of a search the name or the file can change; the next finds that.
    void filterFollowsRenamesAndMetadata()
    {
        QVERIFY(touch(path("some-file.jar")));
        Resource resource{QFileInfo(path("some-file.jar"))};
        const QRegularExpression disabled("disabled", QRegularExpression::CaseInsensitiveOption);
        const QRegularExpression pretty("pretty", QRegularExpression::CaseInsensitiveOption);
        QVERIFY(!resource.applyFilter(disabled));
        QVERIFY(!resource.applyFilter(pretty));
        // Disabling renames the file to "some-file.jar.disabled", which is what makes the same
        // search match now.
        QVERIFY(resource.enable(EnableAction::DISABLE));
        QVERIFY(resource.applyFilter(disabled));
        resource.setMetadata(record("slug", "Pretty Name"));
        QVERIFY(resource.applyFilter(pretty));
        resource.setMetadata(record("slug", "Other"));
        QVERIFY(!resource.applyFilter(pretty));
    }

    // Sorting and searching read the name as it is now: after its record comes and goes too.
    void orderAndSearchFollowTheRecord()
    {
        QVERIFY(touch(path("zzz.jar")));
        QVERIFY(touch(path("mmm.jar")));
        QVERIFY(QDir().mkpath(path(".index")));
        Resource resource{QFileInfo(path("zzz.jar"))};
        const Resource other{QFileInfo(path("mmm.jar"))};
        const QRegularExpression pretty("Pretty");
        QVERIFY(resource.compare(other, SortType::NAME) > 0);
        QVERIFY(!resource.applyFilter(pretty));
        resource.setMetadata(record("slug", "Pretty Name"));
        // "Pretty Name" still sorts after "mmm", as "zzz" did, so only the search shows the new
        // name here.
        QVERIFY(resource.compare(other, SortType::NAME) > 0);
        QVERIFY(resource.applyFilter(pretty));
        resource.setMetadata(record("slug", "The Alpha"));
        // The article rule covers record names too: "Alpha" comes before "mmm", whereas "The
        // Alpha" would come after it.
        QVERIFY(resource.compare(other, SortType::NAME) < 0);
        resource.destroyMetadata(QDir(path(".index")));
        QVERIFY(!resource.metadata());
        // With the record gone the name falls back to "zzz", and the order and the search must
        // both follow.
        QVERIFY(resource.compare(other, SortType::NAME) > 0);
        QVERIFY(!resource.applyFilter(QRegularExpression("Alpha")));
    }

    void providerAndHomepage()
    {
        QVERIFY(touch(path("a.jar")));
        Resource resource{QFileInfo(path("a.jar"))};
        QCOMPARE(resource.provider(), QString("Unknown"));
        QVERIFY(resource.homepage().isEmpty());

        // No provider is set here, so this checks the default one, whose homepage is built from
        // the project id and not the slug.
        Packwiz::V1::Mod modrinth = record("sodium", "Sodium");
        resource.setMetadata(modrinth);
        QCOMPARE(resource.provider(), QString("Modrinth"));
        QCOMPARE(resource.homepage(), QString("https://modrinth.com/mod/AANobbMI"));

        Packwiz::V1::Mod curseforge = record("jei", "JEI");
        curseforge.provider = ModPlatform::ResourceProvider::Flame;
        // The project id may be a number as well as a string; CurseForge's is numeric and ends up
        // in the address as digits.
        curseforge.projectId = 238222;
        resource.setMetadata(curseforge);
        QCOMPARE(resource.provider(), QString("CurseForge"));
        QCOMPARE(resource.homepage(), QString("https://www.curseforge.com/projects/238222"));
    }

    void metadataMakesTheStatusInstalled()
    {
        QVERIFY(touch(path("a.jar")));
        Resource resource{QFileInfo(path("a.jar"))};
        resource.setStatus(ResourceStatus::NO_METADATA);
        resource.setMetadata(record("a", "A"));
        QCOMPARE(resource.status(), ResourceStatus::INSTALLED);

        // Only the missing-metadata state is lifted. A resource marked as not installed keeps that
        // status when it receives a record.
        resource.setStatus(ResourceStatus::NOT_INSTALLED);
        resource.setMetadata(record("a", "A"));
        QCOMPARE(resource.status(), ResourceStatus::NOT_INSTALLED);
    }

    void disableAndEnable()
    {
        QVERIFY(touch(path("example.jar")));
        Resource resource{QFileInfo(path("example.jar"))};
        // The file is already enabled, so there is nothing to change and enable() returns false.
        QVERIFY(!resource.enable(EnableAction::ENABLE));
        QVERIFY(resource.enable(EnableAction::DISABLE));
        QVERIFY(!resource.enabled());
        // The object follows its own rename, so it can be toggled back without being built anew
        // from disk.
        QCOMPARE(resource.internal_id(), QString("example.jar.disabled"));
        QVERIFY(QFileInfo::exists(path("example.jar.disabled")));
        QVERIFY(resource.enable(EnableAction::TOGGLE));
        QVERIFY(resource.enabled());
        QCOMPARE(resource.internal_id(), QString("example.jar"));
    }

    void disablingBesideADisabledTwin()
    {
        QVERIFY(touch(path("example.jar")));
        QVERIFY(touch(path("example.jar.disabled")));
        Resource resource{QFileInfo(path("example.jar"))};
        QVERIFY(resource.enable(EnableAction::DISABLE));
        QVERIFY(!resource.enabled());
        // "example.jar.disabled" is taken, so the file gets another free name and the twin is not
        // overwritten.
        QCOMPARE(resource.internal_id(), QString("example.jar.duplicate"));
        QVERIFY(QFileInfo::exists(path("example.jar.disabled")));

        // A rescan sees the renamed file as an enabled single file.
        Resource rescanned{QFileInfo(path("example.jar.duplicate"))};
        QCOMPARE(rescanned.type(), ResourceType::SINGLEFILE);
        QVERIFY(rescanned.enabled());

        // The first "example.jar" was renamed away, so another is needed. With ".disabled" and
        // ".duplicate" both taken, the next name tried carries a number, starting at 2.
        QVERIFY(touch(path("example.jar")));
        Resource again{QFileInfo(path("example.jar"))};
        QVERIFY(again.enable(EnableAction::DISABLE));
        QCOMPARE(again.internal_id(), QString("example.jar.duplicate2"));
    }

    void enablingOntoAnExistingFileFails()
    {
        QVERIFY(touch(path("example.jar")));
        QVERIFY(touch(path("example.jar.disabled")));
        Resource resource{QFileInfo(path("example.jar.disabled"))};
        // Enabling looks for no other name, unlike disabling: when the plain name is taken it
        // fails and the resource keeps its state and id.
        QVERIFY(!resource.enable(EnableAction::ENABLE));
        QVERIFY(!resource.enabled());
        QCOMPARE(resource.internal_id(), QString("example.jar.disabled"));
    }

    void foldersAreNeverRenamed()
    {
        QVERIFY(QDir().mkpath(path("example.disabled")));
        Resource resource{QFileInfo(path("example.disabled"))};
        // Folders refuse both actions, even with a name ending in ".disabled", and stay where they
        // are.
        QVERIFY(!resource.enable(EnableAction::ENABLE));
        QVERIFY(!resource.enable(EnableAction::TOGGLE));
        QVERIFY(QFileInfo(path("example.disabled")).isDir());
    }

    void destroyRemovesFileAndMetadata()
    {
        QVERIFY(touch(path("a.jar")));
        QVERIFY(QDir().mkpath(path(".index")));
        // The index file is spelt "Sodium" while the record's slug is "sodium", so the lookup has
        // to ignore case to find it.
        QVERIFY(touch(path(".index/Sodium.pw.toml")));
        Resource resource{QFileInfo(path("a.jar"))};
        resource.setMetadata(record("sodium", "Sodium"));

        // Inside Flatpak (the marker exists) the trash is never used.
        QVERIFY(resource.destroy(QDir(path(".index")), false, true));
        QVERIFY(!QFileInfo::exists(path("a.jar")));
        QVERIFY(!QFileInfo::exists(path(".index/Sodium.pw.toml")));
        QVERIFY(!resource.metadata());
        // After destroy() the object remains usable but describes nothing: it has no record, an
        // unknown type, and is not valid.
        QCOMPARE(resource.type(), ResourceType::UNKNOWN);
        QVERIFY(!resource.valid());
    }

    void destroyCanKeepTheMetadata()
    {
        QVERIFY(QDir().mkpath(path("folder/sub")));
        QVERIFY(QDir().mkpath(path(".index")));
        QVERIFY(touch(path(".index/folder.pw.toml")));
        Resource resource{QFileInfo(path("folder"))};
        // The second argument asks for the metadata to be kept. The folder has content, so the
        // deletion has to be recursive.
        QVERIFY(resource.destroy(QDir(path(".index")), true, false));
        QVERIFY(!QFileInfo::exists(path("folder")));
        QVERIFY(QFileInfo::exists(path(".index/folder.pw.toml")));
    }

    // A loose copy of a mod whose managed copy has an index file: its name matches that file
    // (even case-insensitively), yet the file is not its own.
    void destroyWithoutMetadataKeepsIndexFiles_data()
    {
        QTest::addColumn<QString>("indexFile");
        QTest::newRow("same name") << "lonely.pw.toml";
        QTest::newRow("other case") << "LONELY.pw.toml";
    }

    void destroyWithoutMetadataKeepsIndexFiles()
    {
        QFETCH(QString, indexFile);
        QVERIFY(touch(path("lonely.jar")));
        QVERIFY(QDir().mkpath(path(".index")));
        QVERIFY(touch(path(".index/" + indexFile)));
        Resource resource{QFileInfo(path("lonely.jar"))};
        QVERIFY(!resource.metadata());
        QVERIFY(resource.destroy(QDir(path(".index")), false, false));
        QVERIFY(!QFileInfo::exists(path("lonely.jar")));
        QVERIFY(QFileInfo::exists(path(".index/" + indexFile)));
        // Calling destroyMetadata() directly must hold to the same rule: without a record of its
        // own, the resource removes no index file.
        resource.destroyMetadata(QDir(path(".index")));
        QVERIFY(QFileInfo::exists(path(".index/" + indexFile)));
    }

    void deletingMissingMetadataWarns()
    {
        QVERIFY(QDir().mkpath(path(".index")));
        QVERIFY(touch(path(".index/other.pw.toml")));
        // Has to exist before the call below, so that the warning is caught.
        MessageCapture capture;
        QString slug = "missing";
        Packwiz::V1::deleteModIndex(QDir(path(".index")), slug);
        // The outer quotes belong to the expected text, as qDebug-style streams put them round a
        // QString.
        QCOMPARE(capture.count(QtWarningMsg, "\"Tried to delete non-existent mod metadata for missing!\""), 1);
        QVERIFY(QFileInfo::exists(path(".index/other.pw.toml")));
        // The full index file name is accepted in place of a slug; the suffix must not be added
        // twice.
        slug = "other.pw.toml";
        Packwiz::V1::deleteModIndex(QDir(path(".index")), slug);
        QVERIFY(!QFileInfo::exists(path(".index/other.pw.toml")));
    }

    void issues()
    {
        QVERIFY(touch(path("a.jar")));
        Resource resource{QFileInfo(path("a.jar"))};
        resource.updateIssues(QString("1.20.1"));
        QVERIFY(resource.issues().isEmpty());

        Packwiz::V1::Mod mod = record("a", "A");
        resource.setMetadata(mod);
        resource.updateIssues(QString("1.20.1"));
        // A record that lists no game versions makes no claim about them, so no issue is raised.
        QVERIFY(resource.issues().isEmpty());

        // Versions are compared whole: "1.20" in the list does not cover "1.20.1".
        mod.mcVersions = {"1.19.2", "1.20"};
        resource.setMetadata(mod);
        resource.updateIssues(QString("1.20.1"));
        QCOMPARE(resource.issues().size(), 1);
        QCOMPARE(QString(resource.issues().first()), QString("Not marked as compatible with the instance's game version."));
        resource.updateIssues(QString());
        // Still one issue after a second check: each update replaces the earlier result and does
        // not add to it.
        QCOMPARE(resource.issues().size(), 1);
        resource.updateIssues(QString("1.20"));
        QVERIFY(resource.issues().isEmpty());
        // std::nullopt means there is no version to compare with, so no issue is raised even
        // though the record lists versions.
        resource.updateIssues(std::nullopt);
        QVERIFY(resource.issues().isEmpty());
    }

    void symbolicLinks()
    {
        QVERIFY(QDir().mkpath(path("instance/mods")));
        QVERIFY(QDir().mkpath(path("elsewhere")));
        QVERIFY(touch(path("instance/mods/real.jar")));
        QVERIFY(touch(path("elsewhere/linked.jar")));
        QVERIFY(QFile::link(path("elsewhere/linked.jar"), path("instance/mods/linked.jar")));
        // Links a whole directory, so that files below it are reached through a link without being
        // links themselves.
        QVERIFY(QFile::link(path("elsewhere"), path("instance/shared")));

        const QString instance = path("instance");
        QVERIFY(!Resource(QFileInfo(path("instance/mods/real.jar"))).isSymLinkUnder(instance));
        QVERIFY(Resource(QFileInfo(path("instance/mods/linked.jar"))).isSymLinkUnder(instance));
        // "linked.jar" is an ordinary file here; the link is its parent "shared", so the check has
        // to look at the folders between the file and the instance.
        QVERIFY(Resource(QFileInfo(path("instance/shared/linked.jar"))).isSymLinkUnder(instance));
    }
};

// Supplies a main() with a QCoreApplication, so no display is needed. The .moc include below it is
// required because a class with Q_OBJECT is declared in a source file.
QTEST_GUILESS_MAIN(ResourceTest)
#include "tst_Resource.moc"
