/*
 * Runs Mod against real files, folders and zip archives in a temporary directory, covering enabled
 * state, displayed values, sorting, filtering and icons. A Mod starts with only its file; parsed
 * details and a metadata record are then applied separately, and the tests pin down which source
 * wins for a value. The icon tests go from details holding an icon path, through icon(), to a
 * pixmap, while TestIconCache counts insertions and MessageCapture counts warnings. The directory
 * is shared by all tests, so names must not clash unless sharing is intended.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "MessageCapture.h"
#include "TestArchive.h"
#include "TestIconCache.h"
#include "TestImage.h"
#include "TestUtil.h"
#include "content/Mod.h"
#include "content/ModUtils.h"

namespace {

QByteArray png(int width, int height)
{
    return TestImage::png(width, height, Qt::red);
}

// Sets only an id and the icon path, which is read relative to the root of the archive or folder.
ModDetails withIcon(const QString& icon)
{
    ModDetails details;
    details.mod_id = "example";
    details.icon_file = icon;
    return details;
}

// Base record for the metadata tests, which fill in further fields on their own copy. The project
// id reappears as the last part of the expected homepage.
Packwiz::V1::Mod record()
{
    Packwiz::V1::Mod mod;
    mod.slug = "example";
    mod.name = "Example";
    mod.projectId = QStringLiteral("abc");
    return mod;
}

}  // namespace

class ModTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Raised before each use, so asking twice for "a.jar" gives two files, such as 1-a.jar and
    // 2-a.jar. Expected names therefore have to allow for the number in front.
    int m_counter = 0;

    QString file(const QString& name, const QByteArray& data = {})
    {
        const QString path = m_dir.filePath(QString::number(++m_counter) + "-" + name);
        return TestUtil::writeFile(path, data);
    }
    QString jar(const QList<TestArchive::Entry>& entries, const QString& suffix = ".jar")
    {
        return TestArchive::writeZip(m_dir.filePath(QString("mod%1%2").arg(++m_counter).arg(suffix)), entries);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void enabledBySuffix()
    {
        QVERIFY(!Mod(QFileInfo(file("a.jar.disabled"))).enabled());
        // The suffix is matched with case, so upper-case DISABLED leaves the mod enabled.
        QVERIFY(Mod(QFileInfo(file("a.jar.DISABLED"))).enabled());
        QVERIFY(Mod(QFileInfo(file("a.jar"))).enabled());
        const QString folder = m_dir.filePath("folder.disabled");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(!Mod(QFileInfo(folder)).enabled());
    }

    void declaredValuesWinOverTheFileName()
    {
        const QString path = file("examplemod-1.0.jar");
        Mod mod{QFileInfo(path)};
        QVERIFY(!mod.valid());
        // completeBaseName() drops only the last suffix, so the version survives:
        // 4-examplemod-1.0.jar becomes 4-examplemod-1.0. With no declared id, mod_id() falls back
        // to this same name.
        QCOMPARE(mod.name(), QFileInfo(path).completeBaseName());
        QCOMPARE(mod.mod_id(), mod.name());

        ModDetails details;
        details.mod_id = "examplemod";
        details.name = "Example Mod";
        details.homeurl = "https://example.com";
        mod.applyParsedDetails(std::move(details));
        QVERIFY(mod.valid());
        QVERIFY(mod.isResolved());
        QVERIFY(!mod.isResolving());
        QCOMPARE(mod.mod_id(), QString("examplemod"));
        QCOMPARE(mod.name(), QString("Example Mod"));
        QCOMPARE(mod.homepage(), QString("https://example.com"));

        // The record replaces the declared homepage but not the declared name: "Example" from the
        // record loses to "Example Mod" from the details.
        mod.setMetadata(record());
        QCOMPARE(mod.homepage(), QString("https://modrinth.com/mod/abc"));
        QCOMPARE(mod.name(), QString("Example Mod"));
    }

    void platformColumns()
    {
        Mod mod{QFileInfo(file("a.jar"))};
        // These are the values shown before a record is set. A missing record gives "both",
        // whereas a record whose side is None gives an empty text below.
        QCOMPARE(mod.side(), QString("both"));
        QCOMPARE(mod.loaders(), QString());
        QCOMPARE(mod.mcVersions(), QStringList());
        QCOMPARE(mod.releaseType(), QString("unknown"));

        Packwiz::V1::Mod metadata = record();
        metadata.side = ModPlatform::Side::None;
        // DataPack is left out of the loader text, and the order of the names is fixed by Mod, not
        // by the order the flags are combined in here.
        metadata.loaders = ModPlatform::ModLoaderType::Fabric | ModPlatform::ModLoaderType::Quilt | ModPlatform::ModLoaderType::DataPack;
        metadata.mcVersions = {"1.20.1"};
        metadata.releaseType = ModPlatform::IndexedVersionType::VersionType::Beta;
        mod.setMetadata(metadata);
        QCOMPARE(mod.side(), QString());
        QCOMPARE(mod.loaders(), QString("quilt, fabric"));
        QCOMPARE(mod.mcVersions(), QStringList{"1.20.1"});
        QCOMPARE(mod.releaseType(), QString("beta"));

        metadata.side = ModPlatform::Side::Client;
        mod.setMetadata(metadata);
        QCOMPARE(mod.side(), QString("client"));
    }

    void compareByVersionAndCounts()
    {
        Mod older{QFileInfo(file("a.jar"))};
        Mod newer{QFileInfo(file("b.jar"))};
        ModDetails details;
        details.version = "1.9";
        older.setDetails(details);
        // Chosen because text order and version order disagree: as text "1.10" sorts before "1.9",
        // but as numbers 10 is greater than 9.
        details.version = "1.10";
        newer.setDetails(details);
        QCOMPARE(older.compare(newer, SortType::VERSION), -1);
        QCOMPARE(newer.compare(older, SortType::VERSION), 1);

        // The counts not set here stay at zero, so REQUIRES compares 2 with 0 and REQUIRED_BY
        // compares 0 with 1, giving opposite signs.
        older.setRequiresCount(2);
        newer.setRequiredByCount(1);
        QCOMPARE(older.compare(newer, SortType::REQUIRES), 1);
        QCOMPARE(older.compare(newer, SortType::REQUIRED_BY), -1);
        QCOMPARE(older.compare(older, SortType::REQUIRED_BY), 0);
    }

    void compareByGameVersions_data()
    {
        QTest::addColumn<QStringList>("mine");
        QTest::addColumn<QStringList>("theirs");
        QTest::addColumn<int>("expected");
        // Lists are compared from the front: 1.20.1 against 1.19.4 already decides, and the second
        // entry does not matter.
        QTest::newRow("newer first entry") << QStringList{"1.20.1"} << QStringList{"1.19.4", "1.20"} << 1;
        // When all shared entries are equal, the shorter list sorts first.
        QTest::newRow("shorter list") << QStringList{"1.20"} << QStringList{"1.20", "1.20.1"} << -1;
        QTest::newRow("blanks ignored") << QStringList{" 1.20 "} << QStringList{"1.20"} << 0;
        QTest::newRow("both empty") << QStringList{} << QStringList{} << 0;
    }
    void compareByGameVersions()
    {
        QFETCH(QStringList, mine);
        QFETCH(QStringList, theirs);
        QFETCH(int, expected);
        Mod a{QFileInfo(file("a.jar"))};
        Mod b{QFileInfo(file("b.jar"))};
        Packwiz::V1::Mod metadata = record();
        metadata.mcVersions = mine;
        a.setMetadata(metadata);
        // The same record is changed and reused, so the test depends on the first mod having kept
        // its own copy of the values.
        metadata.mcVersions = theirs;
        b.setMetadata(metadata);
        QCOMPARE(a.compare(b, SortType::MC_VERSIONS), expected);
    }

    void compareWithAPlainResourceUsesTheBase()
    {
        // A plain Resource has no version or dependency counts to compare with, so both sort types
        // must give the same base result.
        Mod mod{QFileInfo(file("a.jar.disabled"))};
        Resource plain{QFileInfo(file("b.jar"))};
        QCOMPARE(mod.compare(plain, SortType::VERSION), -1);
        QCOMPARE(mod.compare(plain, SortType::REQUIRES), -1);
    }

    void filterSearchesDescriptionAndAuthors()
    {
        Mod mod{QFileInfo(file("plain.jar"))};
        ModDetails details;
        details.description = "Adds shiny ores";
        details.authors = {"Alice", "Bob"};
        mod.setDetails(details);
        QVERIFY(mod.applyFilter(QRegularExpression("shiny")));
        // The anchors match only if each author is tested as a separate text; a joined "Alice,
        // Bob" would fail.
        QVERIFY(mod.applyFilter(QRegularExpression("^Bob$")));
        QVERIFY(mod.applyFilter(QRegularExpression("plain")));
        QVERIFY(!mod.applyFilter(QRegularExpression("Carol")));
    }

    // A search types a character at a time over the same rows: what it finds follows the texts
    // as they change between two characters.
    void filterFollowsChangedTexts()
    {
        const QRegularExpression carol("carol", QRegularExpression::CaseInsensitiveOption);
        Mod mod{QFileInfo(file("plain.jar"))};
        QVERIFY(!mod.applyFilter(carol));
        ModDetails details;
        details.authors = {"Carol"};
        mod.setDetails(details);
        QVERIFY(mod.applyFilter(carol));

        // Applying these details replaces the earlier ones as a whole. They list no authors, so
        // Carol must no longer be found.
        ModDetails parsed;
        parsed.name = "Shiny Ores";
        mod.applyParsedDetails(std::move(parsed));
        QVERIFY(!mod.applyFilter(carol));
        QVERIFY(mod.applyFilter(QRegularExpression("shiny ores", QRegularExpression::CaseInsensitiveOption)));
    }

    void iconFromArchive()
    {
        TestIconCache cache;
        Mod mod{QFileInfo(jar({TestArchive::file("assets/icon.png", png(32, 16))}))};
        // Without details there is no icon path yet, so the result is null even though the archive
        // holds an image.
        QVERIFY(mod.icon(QSize(32, 32)).isNull());
        mod.applyParsedDetails(withIcon("assets/icon.png"));

        // An empty size returns the pixmap as cached. The 32x16 image is enlarged four times, so
        // its shorter side is 64: 128x64.
        const QPixmap cached = mod.icon(QSize(0, 0));
        QCOMPARE(cached.size(), QSize(128, 64));
        // Other sizes are scaled from the cached pixmap, which is why the insert count stays at 1.
        QCOMPARE(mod.icon(QSize(32, 32), Qt::IgnoreAspectRatio).size(), QSize(32, 32));
        QCOMPARE(cache.inserts, 1);

        // The mod still remembers that it cached an icon, but the pixmap is gone. The next call
        // must notice the miss, read the archive again and insert a second time.
        cache.evictAll();
        QCOMPARE(mod.icon(QSize(0, 0)).size(), QSize(128, 64));
        QCOMPARE(cache.evictionMisses, 1);
        QCOMPARE(cache.inserts, 2);
    }

    void brokenIconIsNotRetriedUntilNewDetails()
    {
        TestIconCache cache;
        Mod mod{QFileInfo(jar({TestArchive::file("icon.png", "not an image")}))};
        mod.applyParsedDetails(withIcon("icon.png"));

        MessageCapture capture;
        QVERIFY(mod.icon(QSize(32, 32)).isNull());
        QCOMPARE(capture.countContaining(QtWarningMsg, "does not have a valid icon:"), 1);
        // The failure is remembered: the second call returns null without trying again, so the
        // warning count stays at 1.
        QVERIFY(mod.icon(QSize(32, 32)).isNull());
        QCOMPARE(capture.countContaining(QtWarningMsg, "does not have a valid icon:"), 1);

        // New details clear the remembered failure even when the path is the same, so one more
        // attempt and one more warning follow.
        mod.applyParsedDetails(withIcon("icon.png"));
        QVERIFY(mod.icon(QSize(32, 32)).isNull());
        QCOMPARE(capture.countContaining(QtWarningMsg, "does not have a valid icon:"), 2);
        QCOMPARE(cache.inserts, 0);
    }

    void missingArchiveEntry()
    {
        TestIconCache cache;
        Mod mod{QFileInfo(jar({TestArchive::file("other.png", png(8, 8))}))};
        mod.applyParsedDetails(withIcon("icon.png"));
        MessageCapture capture;
        QVERIFY(mod.icon(QSize(0, 0)).isNull());
        QCOMPARE(capture.countContaining(QtWarningMsg, "Failed to set 'icon.png' as current file in zip archive"), 1);
    }

    void iconFromFolder()
    {
        TestIconCache cache;
        const QString folder = m_dir.filePath("foldermod");
        QVERIFY(QDir().mkpath(folder + "/assets"));
        TestUtil::writeFile(folder + "/assets/logo.png", png(64, 64));
        Mod mod{QFileInfo(folder)};
        mod.applyParsedDetails(withIcon("assets/logo.png"));
        QCOMPARE(mod.icon(QSize(0, 0)).size(), QSize(64, 64));
    }

    void folderIconMustExist()
    {
        TestIconCache cache;
        const QString folder = m_dir.filePath("foldermod-missing");
        QVERIFY(QDir().mkpath(folder));
        Mod mod{QFileInfo(folder)};
        mod.applyParsedDetails(withIcon("logo.png"));
        MessageCapture capture;
        QVERIFY(mod.icon(QSize(0, 0)).isNull());
        // The warning names the full path, made of the mod folder and the icon path from the
        // details.
        QCOMPARE(capture.countContaining(QtWarningMsg, "file '" + folder + "/logo.png' does not exists or is not a file"), 1);
    }

    // The icon path comes from a downloaded file: it never reads outside the mod.
    void folderIconStaysInsideTheMod_data()
    {
        QTest::addColumn<QString>("iconFile");
        QTest::newRow("parent folder") << "../outside.png";
        QTest::newRow("absolute path") << m_dir.filePath("outside.png");
        QTest::newRow("link out") << "link.png";
    }
    void folderIconStaysInsideTheMod()
    {
        QFETCH(QString, iconFile);
        TestIconCache cache;
        // The target is a real, readable image, so a null icon can only come from where it lies
        // and not from a missing or broken file.
        TestUtil::writeFile(m_dir.filePath("outside.png"), png(8, 8));
        const QString folder = m_dir.filePath("escaping");
        QVERIFY(QDir().mkpath(folder));
        // The folder is shared by all rows. QFile::link does not overwrite, so later rows simply
        // keep the link made by the first.
        QFile::link(m_dir.filePath("outside.png"), folder + "/link.png");

        Mod mod{QFileInfo(folder)};
        mod.applyParsedDetails(withIcon(iconFile));
        MessageCapture capture;
        QVERIFY(mod.icon(QSize(0, 0)).isNull());
        QCOMPARE(capture.countContaining(QtWarningMsg, "does not exists or is not a file"), 1);
        QCOMPARE(cache.inserts, 0);
    }

    void liteModsHaveNoIcons()
    {
        TestIconCache cache;
        // The archive holds a valid image at the declared path, so the .litemod suffix alone must
        // cause the refusal.
        Mod mod{QFileInfo(jar({TestArchive::file("icon.png", png(8, 8))}, ".litemod"))};
        mod.applyParsedDetails(withIcon("icon.png"));
        MessageCapture capture;
        QVERIFY(mod.icon(QSize(0, 0)).isNull());
        QCOMPARE(capture.countContaining(QtWarningMsg, "litemods do not have icons"), 1);
    }

    void iconWithoutAnInstalledCache()
    {
        // No TestIconCache is created here; the icon must still load and be scaled, from 16x16 to
        // 64x64.
        Mod mod{QFileInfo(jar({TestArchive::file("icon.png", png(16, 16))}))};
        mod.applyParsedDetails(withIcon("icon.png"));
        QCOMPARE(mod.icon(QSize(0, 0)).size(), QSize(64, 64));
    }
};

// Pixmaps need a GUI application object, so the guiless variant of this macro would not do.
QTEST_MAIN(ModTest)
#include "tst_Mod.moc"
