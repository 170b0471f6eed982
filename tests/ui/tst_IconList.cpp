/*
 * Runs the icon store on real files: built-in icons compiled in as resources, plus a user folder
 * that is a new temporary directory for each test. Files written beforehand are found when the
 * store is constructed; later ones come in through a direct directoryChanged() or fileChanged()
 * call or, in one test, through the file watcher. The tests then look icons up by key and check
 * their kind, path, name and colour. The closing tests put the category filter on top of the store
 * and the status icon proxy on a plain item model. All tests share one icon theme, so a test that
 * takes it away must put it back.
 */
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWidget>
#include <memory>

#include "BuiltinIconTheme.h"
#include "MemorySettingsObject.h"
#include "TestImage.h"
#include "TestUtil.h"
#include "icons/IconList.h"
#include "icons/IconProxy.h"
#include "icons/IconProxyModel.h"
#include "icons/IconUtils.h"

// Q_INIT_RESOURCE declares a function and so must be used outside any namespace, which is why this
// stands before the anonymous one. The explicit call matters for resources in a static library,
// where the linker may drop their automatic registration.
static void registerIconBundles()
{
    Q_INIT_RESOURCE(quorvik);
    Q_INIT_RESOURCE(instanceicons);
}

namespace {

// Paths starting with ":/" lead into the compiled-in resources, so registerIconBundles() has to
// run before a store is built on them.
const QStringList builtinFolders{QStringLiteral(":/icons/quorvik/32x32/instances/"), QStringLiteral(":/icons/quorvik/50x50/instances/"),
                                 QStringLiteral(":/icons/quorvik/128x128/instances/"),
                                 QStringLiteral(":/icons/quorvik/scalable/instances/")};

// Keys are file names without folder and suffix. Their order here does not matter, since the test
// sorts a copy, but the list must be complete and free of duplicates: it is compared as a whole
// and its size is used to count rows. A built-in icon that is added or removed has to be changed
// here too.
const QStringList builtinKeys{"bee",
                              "bee_legacy",
                              "brick",
                              "brick_legacy",
                              "chicken",
                              "chicken_legacy",
                              "creeper",
                              "creeper_legacy",
                              "diamond",
                              "diamond_legacy",
                              "dirt",
                              "dirt_legacy",
                              "enderman",
                              "enderman_legacy",
                              "enderpearl",
                              "enderpearl_legacy",
                              "fabricmc",
                              "flame",
                              "flame_legacy",
                              "forge",
                              "fox",
                              "fox_legacy",
                              "ftb_glow",
                              "ftb_logo",
                              "ftb_logo_legacy",
                              "gear",
                              "gear_legacy",
                              "gold",
                              "gold_legacy",
                              "grass",
                              "grass_legacy",
                              "herobrine",
                              "herobrine_legacy",
                              "iron",
                              "iron_legacy",
                              "liteloader",
                              "magitech",
                              "magitech_legacy",
                              "meat",
                              "meat_legacy",
                              "modrinth",
                              "neoforged",
                              "netherstar",
                              "netherstar_legacy",
                              "planks",
                              "planks_legacy",
                              "quiltmc",
                              "skeleton",
                              "skeleton_legacy",
                              "squarecreeper",
                              "squarecreeper_legacy",
                              "steve",
                              "steve_legacy",
                              "stone",
                              "stone_legacy",
                              "dorozozirivodu",
                              "tnt",
                              "tnt_legacy"};

// Takes any item model, so it reads the store and the filter over it alike, and keeps the row
// order. The key is in the user role, while the display role may carry folder names.
QStringList keysOf(const QAbstractItemModel& model)
{
    QStringList keys;
    for (int row = 0; row < model.rowCount(); ++row)
        keys << model.index(row, 0).data(Qt::UserRole).toString();
    return keys;
}

// Creates missing parent folders, so a test can name a nested path directly. The content is PNG
// data whatever the suffix says, which the tests with .JPG, .bmp, .svg and .txt names build on. An
// existing file is written anew, as fileChangeReloadsTheImage() needs.
void writePng(const QString& path, Qt::GlobalColor colour = Qt::red)
{
    QDir().mkpath(QFileInfo(path).path());
    TestUtil::writeFile(path, TestImage::png(16, 16, colour));
}

// Renders at the size writePng() draws and takes a pixel in the middle, away from the edges. A
// null icon gives an empty image and an invalid colour, so a missing icon fails the comparison
// instead of crashing.
QColor centreColour(const QIcon& icon)
{
    return icon.pixmap(16, 16).toImage().pixelColor(8, 8);
}

}  // namespace

// The instance icon store: built-in keys, user files found by the scan and the watcher,
// installation and removal, and the picker's category filter over it.
class IconListTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before all tests. The resources are registered ahead of the theme and the stores,
    // as their paths lead nowhere until then.
    void initTestCase()
    {
        registerIconBundles();
        m_theme = std::make_unique<BuiltinIconTheme>();
    }
    void cleanupTestCase() { m_theme.reset(); }

    // Assigning the new directory deletes the one of the test before, so each test and each data
    // row starts with an empty user folder.
    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
    }

    void emptyFolderHoldsTheBuiltinKeysSorted()
    {
        IconList icons(builtinFolders, m_folder->path());
        QStringList expected = builtinKeys;
        // Sorted at run time with the comparison of the current locale, so the expected order does
        // not depend on the language of the machine.
        std::sort(expected.begin(), expected.end(),
                  [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
        QCOMPARE(keysOf(icons), expected);
        for (int row = 0; row < icons.rowCount(); ++row) {
            const QModelIndex index = icons.index(row);
            // For a built-in icon the shown name is the key itself; only files in subfolders get a
            // longer one.
            QCOMPARE(index.data(Qt::DisplayRole).toString(), index.data(Qt::UserRole).toString());
            QVERIFY2(!index.data(Qt::DecorationRole).value<QIcon>().isNull(), qPrintable(index.data(Qt::UserRole).toString()));
        }
        QCOMPARE(icons.findIcon("chicken_legacy")->currentKind(), IconKind::Builtin);
        // A built-in icon has no file in the user folder, so its path stays empty and must not be
        // used as one.
        QVERIFY(icons.findIcon("chicken_legacy")->filePath().isEmpty());
        // The model is flat: an icon reports no rows below it.
        QCOMPARE(icons.rowCount(icons.index(0)), 0);
        // One past the last row gives an invalid index, and data() has to answer it with an empty
        // value.
        QVERIFY(!icons.data(icons.index(icons.rowCount(), 0), Qt::DisplayRole).isValid());
    }

    // Without an icon theme that knows them, the built-in icons still show from their files.
    void builtinsShowWithoutAnIconTheme()
    {
        // With the theme object gone and a theme name that does not exist, nothing but the files
        // in the built-in folders can supply the picture.
        m_theme.reset();
        const QString previous = QIcon::themeName();
        QIcon::setThemeName("no-such-theme");
        IconList icons(builtinFolders, m_folder->path());
        // Both images are converted to one format, because QImage compares the format too and
        // equal pixels stored differently would not match.
        const QImage drawn = icons.getIcon("grass").pixmap(128, 128).toImage().convertToFormat(QImage::Format_ARGB32);
        // Put back before the comparison: a failing QCOMPARE returns at once and would leave the
        // following tests without a theme.
        QIcon::setThemeName(previous);
        m_theme = std::make_unique<BuiltinIconTheme>();
        QCOMPARE(drawn, QImage(":/icons/quorvik/128x128/instances/grass.png").convertToFormat(QImage::Format_ARGB32));
    }

    void defaultGoesToGrass()
    {
        // A user file that claims the key "default" on purpose. It gets a row of its own, yet a
        // look-up of "default" still leads to grass.
        writePng(m_folder->filePath("default.png"));
        IconList icons(builtinFolders, m_folder->path());
        QCOMPARE(icons.getIconIndex("default"), icons.getIconIndex("grass"));
        QVERIFY(keysOf(icons).contains("default"));
        QCOMPARE(icons.findIcon("default")->key(), QStringLiteral("grass"));
        // False although default.png is in the folder: the question is answered for grass, which
        // is a built-in here.
        QVERIFY(!icons.hasUserFile("default"));
        QVERIFY(!icons.getIcon("no_such_key").isNull());
        // Equal cache keys mean that both are the same icon, not just two that look alike. An
        // unknown key thus ends at grass as well.
        QCOMPARE(icons.getIcon("no_such_key").cacheKey(), icons.getIcon("grass").cacheKey());

        // Without built-in folders there is no grass to fall back on. Even with default.png in the
        // folder the index is -1, and an unknown key gives a null icon.
        IconList bare({}, m_folder->path());
        QCOMPARE(bare.getIconIndex("default"), -1);
        QVERIFY(bare.getIcon("unknown").isNull());
        QVERIFY(!bare.findIcon("grass"));
    }

    void userFileOverridesABuiltinAndGoesAgain()
    {
        IconList icons(builtinFolders, m_folder->path());
        const int rows = icons.rowCount();
        // Has the key of a built-in icon, so it takes over that row instead of adding one; the row
        // count must stay the same.
        writePng(m_folder->filePath("grass.png"), Qt::blue);
        // Called directly, so the test does not have to wait for the watcher.
        icons.directoryChanged(m_folder->path());
        QCOMPARE(icons.rowCount(), rows);
        const ZVTIcon* grass = icons.findIcon("grass");
        QCOMPARE(grass->currentKind(), IconKind::UserFile);
        QCOMPARE(grass->displayName(), QStringLiteral("grass"));
        QCOMPARE(grass->filePath(), QFileInfo(m_folder->filePath("grass.png")).absoluteFilePath());
        // Asked for as "default": the fallback follows the override and shows the user's blue
        // picture.
        QCOMPARE(centreColour(icons.getIcon("default")), QColor(Qt::blue));

        // Once the file is gone, the same row goes back to the built-in icon. The override only
        // covered it, so neither step changes the number of rows.
        QVERIFY(QFile::remove(m_folder->filePath("grass.png")));
        icons.directoryChanged(m_folder->path());
        QCOMPARE(icons.rowCount(), rows);
        QCOMPARE(icons.findIcon("grass")->currentKind(), IconKind::Builtin);
    }

    // Through the watcher: no rescan asked for.
    void watcherFollowsAddedAndDeletedFiles()
    {
        // Made before the store, so the subfolder is already there when the store starts to watch
        // its folders.
        QDir(m_folder->path()).mkpath("sub");
        IconList icons(builtinFolders, m_folder->path());
        QSignalSpy updated(&icons, &IconList::iconUpdated);
        const int rows = icons.rowCount();
        writePng(m_folder->filePath("sub/mine.png"));
        // The watcher reports through the event loop, which the waiting check keeps running. No
        // rescan is called by hand in this test.
        QTRY_VERIFY(icons.getIconIndex("mine") >= 0);
        QCOMPARE(icons.rowCount(), rows + 1);
        // The escape is the right-pointing double angle sign that joins the folder names and the
        // file name.
        QCOMPARE(icons.findIcon("mine")->displayName(), QStringLiteral("sub \u00BB mine"));
        QCOMPARE(icons.iconFolder("mine"), QFileInfo(m_folder->filePath("sub")).absoluteFilePath());

        // Drops the signals of the added file, so that those left at the end can only come from
        // the deletion.
        updated.clear();
        QVERIFY(QFile::remove(m_folder->filePath("sub/mine.png")));
        QTRY_COMPARE(icons.getIconIndex("mine"), -1);
        QCOMPARE(icons.rowCount(), rows);
        bool announced = false;
        // A rescan may announce other icons too, so it is enough that one of the signals names
        // this key.
        for (const QList<QVariant>& signal : std::as_const(updated))
            announced = announced || signal.at(0).toString() == QLatin1String("mine");
        QVERIFY(announced);
    }

    void subfolderNamesAndLaterFiles()
    {
        writePng(m_folder->filePath("animals/farm/cow.png"), Qt::red);
        IconList icons(builtinFolders, m_folder->path());
        QCOMPARE(icons.findIcon("cow")->displayName(), QStringLiteral("animals \u00BB farm \u00BB cow"));

        // A second file for a key that exists already. The path, picture and folder now come from
        // this one, while the display name stays as it was first made, with the folders of the
        // older file.
        writePng(m_folder->filePath("cow.png"), Qt::green);
        icons.directoryChanged(m_folder->path());
        QCOMPARE(icons.findIcon("cow")->displayName(), QStringLiteral("animals \u00BB farm \u00BB cow"));
        QCOMPARE(icons.findIcon("cow")->filePath(), QFileInfo(m_folder->filePath("cow.png")).absoluteFilePath());
        QCOMPARE(centreColour(icons.getIcon("cow")), QColor(Qt::green));
        QCOMPARE(icons.iconFolder("cow"), QFileInfo(m_folder->path()).absoluteFilePath());
        // A key without a file of its own gets the user folder itself as the answer.
        QCOMPARE(icons.iconFolder("default"), QFileInfo(m_folder->path()).absoluteFilePath());

        // Moving a file to another folder keeps the key.
        writePng(m_folder->filePath("pig.png"));
        icons.directoryChanged(m_folder->path());
        QDir(m_folder->path()).mkpath("barn");
        // The rescan after the move finds the old path gone and the new one there in the same
        // pass; the key must survive it and point to the new folder.
        QVERIFY(QFile::rename(m_folder->filePath("pig.png"), m_folder->filePath("barn/pig.png")));
        icons.directoryChanged(m_folder->path());
        QVERIFY(icons.findIcon("pig"));
        QCOMPARE(icons.iconFolder("pig"), QFileInfo(m_folder->filePath("barn")).absoluteFilePath());
    }

    void dotsInNamesAndFilesThatAreNoImages()
    {
        // Only the last suffix is cut off, so the key is "my.icon" and not "my".
        writePng(m_folder->filePath("my.icon.png"));
        // The suffix fits but the content cannot be read as an image, so it must not get a row.
        TestUtil::writeFile(m_folder->filePath("broken.png"), "not an image");
        // The scan takes a suffix in any case, unlike installIcon() and findBestIconIn(). The data
        // inside is PNG and still loads, because Qt recognises an image by its content.
        writePng(m_folder->filePath("upper.JPG"), Qt::blue);
        IconList icons(builtinFolders, m_folder->path());
        QVERIFY(icons.findIcon("my.icon"));
        QCOMPARE(icons.getIconIndex("broken"), -1);
        QVERIFY(icons.findIcon("upper"));
        QCOMPARE(centreColour(icons.getIcon("upper")), QColor(Qt::blue));
    }

    void fileChangeReloadsTheImage()
    {
        writePng(m_folder->filePath("mine.png"), Qt::red);
        IconList icons(builtinFolders, m_folder->path());
        QSignalSpy updated(&icons, &IconList::iconUpdated);
        writePng(m_folder->filePath("mine.png"), Qt::yellow);
        // Stands in for the watcher. No event loop runs here, so the watcher cannot add a signal
        // of its own and exactly one is expected.
        icons.fileChanged(m_folder->filePath("mine.png"));
        QCOMPARE(centreColour(icons.getIcon("mine")), QColor(Qt::yellow));
        QCOMPARE(updated.size(), 1);
        QCOMPARE(updated.at(0).at(0).toString(), QStringLiteral("mine"));
        // A path that belongs to no icon is ignored: the count stays at 1.
        icons.fileChanged(m_folder->filePath("gone.png"));
        QCOMPARE(updated.size(), 1);
    }

    // An empty name keeps the name of the source file. The first two rows install a file; the
    // others must be refused without leaving anything behind.
    void installIcon_data()
    {
        QTest::addColumn<QString>("source");  // relative to a source folder; "<dir>" is a folder
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expectedFile");  // in the user folder; empty: nothing installed

        QTest::newRow("own name") << "a.png"
                                  << ""
                                  << "a.png";
        QTest::newRow("new name") << "a.png"
                                  << "other.png"
                                  << "other.png";
        // Here the suffix has to be in lower case, although the scan would list such a file.
        QTest::newRow("upper-case suffix") << "icon.PNG"
                                           << ""
                                           << "";
        QTest::newRow("unknown suffix") << "icon.bmp"
                                        << ""
                                        << "";
        QTest::newRow("folder") << "<dir>.png"
                                << ""
                                << "";
        QTest::newRow("missing file") << "missing.png"
                                      << ""
                                      << "";
        // A name has to be a plain file name. One with a folder part is refused as a whole, not
        // cut down to its last part, as the two rows after this show as well.
        QTest::newRow("name with a folder") << "a.png"
                                            << "../escaped.png"
                                            << "";
        QTest::newRow("name with a slash") << "a.png"
                                           << "sub/a.png"
                                           << "";
        QTest::newRow("dot dot") << "a.png"
                                 << ".."
                                 << "";
    }

    void installIcon()
    {
        QFETCH(QString, source);
        QFETCH(QString, name);
        QFETCH(QString, expectedFile);
        QTemporaryDir sources;
        // The user folder lies one level down, so that "../escaped.png" would end up in m_folder,
        // where the last check looks for it.
        QDir(m_folder->path()).mkpath("icons");
        const QString userFolder = m_folder->filePath("icons");
        // "<dir>.png" becomes a folder with a proper image suffix, so only its being a folder can
        // get it refused. Sources other than that and the missing one are real PNG data, icon.bmp
        // included, which leaves their names as the reason.
        QString sourcePath = sources.filePath(source);
        if (source.startsWith("<dir>")) {
            QDir().mkpath(sourcePath);
        } else if (source != "missing.png") {
            writePng(sourcePath);
        }
        IconList icons(builtinFolders, userFolder);
        const bool installed = icons.installIcon(sourcePath, name);
        QCOMPARE(installed, !expectedFile.isEmpty());
        // Looks at the disk and not at the store, so the result does not depend on a rescan having
        // taken place.
        const QStringList present = QDir(userFolder).entryList(QDir::Files);
        QCOMPARE(present, expectedFile.isEmpty() ? QStringList() : QStringList{expectedFile});
        QVERIFY(!QFileInfo::exists(m_folder->filePath("escaped.png")));
    }

    // The two files share a name and differ in colour, so the pixel read at the end tells which
    // one is there: red means that the first file was kept.
    void installNeverOverwrites()
    {
        QTemporaryDir sources;
        writePng(sources.filePath("a.png"), Qt::green);
        writePng(m_folder->filePath("a.png"), Qt::red);
        IconList icons(builtinFolders, m_folder->path());
        QVERIFY(!icons.installIcon(sources.filePath("a.png"), QString()));
        QImage kept(m_folder->filePath("a.png"));
        QCOMPARE(kept.pixelColor(0, 0), QColor(Qt::red));
    }

    void dropInstallsOnlyLocalFiles()
    {
        QTemporaryDir sources;
        writePng(sources.filePath("dropped.png"));
        IconList icons(builtinFolders, m_folder->path());
        QMimeData data;
        // One local file and one web address: the drop as a whole is reported as taken, but only
        // the local file arrives in the folder.
        data.setUrls({QUrl::fromLocalFile(sources.filePath("dropped.png")), QUrl("https://example.invalid/web.png")});
        QVERIFY(icons.dropMimeData(&data, Qt::CopyAction, -1, -1, QModelIndex()));
        QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files), QStringList{"dropped.png"});
        // A move is refused, since the side that drags would then be entitled to remove its files.
        // Missing data is refused for a copy.
        QVERIFY(!icons.dropMimeData(&data, Qt::MoveAction, -1, -1, QModelIndex()));
        QVERIFY(!icons.dropMimeData(nullptr, Qt::CopyAction, -1, -1, QModelIndex()));
        // Qt's models answer an ignored drop with true before they look at the data, and this one
        // keeps to that, even with null data.
        QVERIFY(icons.dropMimeData(nullptr, Qt::IgnoreAction, -1, -1, QModelIndex()));
        // The invalid index stands for the empty area of a view; without the flag there, files
        // could be dropped only onto an icon.
        QVERIFY(icons.flags(QModelIndex()) & Qt::ItemIsDropEnabled);
        QCOMPARE(icons.mimeTypes(), QStringList{"text/uri-list"});
    }

    // Deleting a built-in key must do no harm. For the user icon the file on disk is what counts,
    // and trashing reports false for a key without a user file.
    void deleteIconRemovesOnlyUserFiles()
    {
        writePng(m_folder->filePath("mine.png"));
        IconList icons(builtinFolders, m_folder->path());
        icons.deleteIcon("grass");
        icons.deleteIcon("mine");
        QVERIFY(!QFileInfo::exists(m_folder->filePath("mine.png")));
        QVERIFY(!icons.trashIconFile("grass"));
    }

    void folderSwitchReplacesUserIcons()
    {
        QTemporaryDir other;
        writePng(m_folder->filePath("first.png"));
        writePng(other.filePath("second.png"));
        writePng(other.filePath("grass.png"), Qt::blue);
        auto settings = std::make_shared<MemorySettingsObject>();
        settings->registerSetting("IconsDir", m_folder->path());
        settings->registerSetting("Other", QString());
        IconList icons(builtinFolders, m_folder->path());
        // Both settings are connected to the same slot, so the slot has to look at which setting
        // changed. Other even carries a usable folder and still must not switch to it.
        connect(settings->getSetting("IconsDir").get(), &Setting::SettingChanged, &icons, &IconList::SettingChanged);
        connect(settings->getSetting("Other").get(), &Setting::SettingChanged, &icons, &IconList::SettingChanged);
        settings->set("Other", other.path());
        QVERIFY(icons.findIcon("first"));
        settings->set("IconsDir", other.path());
        QVERIFY(!icons.findIcon("first"));
        QVERIFY(icons.findIcon("second"));
        QCOMPARE(icons.findIcon("grass")->currentKind(), IconKind::UserFile);
        // second.png adds one row, grass.png covers a built-in one and first.png is gone: the
        // built-in count plus 1.
        QCOMPARE(icons.rowCount(), builtinKeys.size() + 1);
    }

    // A link back up the tree must not make the scan endless.
    void linkCycleEnds()
    {
        writePng(m_folder->filePath("a/b/deep.png"));
        // The link leads from a/b back to a, so following it blindly would give a/b/loop/b/loop
        // and so on without end. Constructing the store does the scan, so a hang would show there.
        QVERIFY(QFile::link(m_folder->filePath("a"), m_folder->filePath("a/b/loop")));
        IconList icons(builtinFolders, m_folder->path());
        QVERIFY(icons.findIcon("deep"));
    }

    // The key may be a whole file name or one without its suffix. An empty expectation means that
    // nothing may be found.
    void findBestIconIn_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        QTest::newRow("whole name") << QStringList{"icon.png"} << "icon.png"
                                    << "icon.png";
        QTest::newRow("base name") << QStringList{"icon.svg"} << "icon"
                                   << "icon.svg";
        // As with installing, the suffix has to be in lower case; the folder scan of the store is
        // more generous.
        QTest::newRow("upper-case suffix") << QStringList{"icon.PNG"} << "icon"
                                           << "";
        // Only the folder itself is searched, while the store also goes into subfolders.
        QTest::newRow("not in subfolders") << QStringList{"sub/icon.png"} << "icon"
                                           << "";
        QTest::newRow("other suffix") << QStringList{"icon.txt"} << "icon"
                                      << "";
    }

    void findBestIconIn()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        for (const QString& file : files)
            writePng(m_folder->filePath(file));
        const QString found = IconUtils::findBestIconIn(m_folder->path(), key);
        // The result is an absolute path. A null and an empty string compare as equal, so either
        // one passes as "not found".
        QCOMPARE(found, expected.isEmpty() ? QString() : QFileInfo(m_folder->filePath(expected)).absoluteFilePath());
        // A folder that does not exist counts as one without a match.
        QVERIFY(IconUtils::findBestIconIn(m_folder->filePath("missing"), key).isEmpty());
    }

    // present and absent are samples, not full lists, so a new built-in icon does not upset these
    // rows.
    void categories_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");

        QTest::newRow("all") << int(IconCategory::All) << "" << QStringList{"grass", "grass_legacy", "CurseForge_1234", "cow"}
                             << QStringList{};
        QTest::newRow("modern") << int(IconCategory::Modern) << "" << QStringList{"grass", "modrinth"}
                                << QStringList{"grass_legacy", "ftb_logo", "CurseForge_1234", "cow"};
        QTest::newRow("legacy") << int(IconCategory::Legacy) << "" << QStringList{"grass_legacy", "tnt_legacy"}
                                << QStringList{"grass", "cow"};
        // The prefix alone does not decide: ftb_logo belongs to the modpacks, ftb_glow does not.
        QTest::newRow("modpacks") << int(IconCategory::Modpacks) << "" << QStringList{"CurseForge_1234", "ftb_logo"}
                                  << QStringList{"grass", "cow", "ftb_glow"};
        QTest::newRow("custom") << int(IconCategory::Custom) << "" << QStringList{"cow", "mine"}
                                << QStringList{"CurseForge_1234", "ftb_logo", "grass"};
        // The text and the category must both fit: mine is a custom icon too, but does not contain
        // "cow".
        QTest::newRow("custom with text") << int(IconCategory::Custom) << "cow" << QStringList{"cow"} << QStringList{"mine"};
    }

    void categories()
    {
        QFETCH(int, category);
        QFETCH(QString, filter);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        writePng(m_folder->filePath("CurseForge_1234.png"));
        // Covers the built-in icon of the same key. Although it is now a user file, it stays among
        // the modpacks and out of the custom icons.
        writePng(m_folder->filePath("ftb_logo.png"));
        writePng(m_folder->filePath("farm/cow.png"));
        writePng(m_folder->filePath("mine.png"));
        // A subfolder's name leads the display name: no platform prefix.
        writePng(m_folder->filePath("packs/curseforge_1.png"));
        IconList icons(builtinFolders, m_folder->path());
        IconProxyModel proxy;
        proxy.setSourceModel(&icons);
        proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
        proxy.setFilterFixedString(filter);
        // The table holds the category as a plain int, so it is cast back here.
        proxy.setIconCategory(static_cast<IconCategory>(category));
        const QStringList shown = keysOf(proxy);
        for (const QString& key : present)
            QVERIFY2(shown.contains(key), qPrintable(key));
        for (const QString& key : absent)
            QVERIFY2(!shown.contains(key), qPrintable(key));
        // packs/curseforge_1.png counts as custom, while CurseForge_1234.png in the top folder
        // counts as a modpack.
        if (category == int(IconCategory::Custom) && filter.isEmpty())
            QVERIFY(shown.contains("curseforge_1"));
    }

    void sameCategoryDoesNotRefilter()
    {
        IconList icons(builtinFolders, m_folder->path());
        IconProxyModel proxy;
        proxy.setSourceModel(&icons);
        proxy.setIconCategory(IconCategory::Legacy);
        // Reading the rows makes the proxy build its mapping. Qt's filter proxies do that on
        // demand, and without it the later changes might not be signalled at all.
        QVERIFY(proxy.rowCount() > 0);
        // The spies start after the first choice, so they count only what the repeated choice and
        // then the new one cause.
        QSignalSpy reset(&proxy, &QAbstractItemModel::layoutChanged);
        QSignalSpy removed(&proxy, &QAbstractItemModel::rowsRemoved);
        proxy.setIconCategory(IconCategory::Legacy);
        QCOMPARE(reset.size() + removed.size(), 0);
        proxy.setIconCategory(IconCategory::Modern);
        // The two counts are added up because it does not matter by which signal the proxy
        // announces the change, only that there is one.
        QVERIFY(reset.size() + removed.size() > 0);
    }

    void statusProxy()
    {
        // Row 3 gets no decoration at all, so it stands for a cell without a status.
        QStandardItemModel source(4, 2);
        source.setData(source.index(0, 0), "warning", Qt::DecorationRole);
        source.setData(source.index(1, 0), "error", Qt::DecorationRole);
        source.setData(source.index(2, 0), "something", Qt::DecorationRole);
        // The same word in column 1, where the proxy must hand it on as text instead of turning it
        // into an icon.
        source.setData(source.index(0, 1), "warning", Qt::DecorationRole);
        source.setData(source.index(0, 0), "Fabric Loader", Qt::DisplayRole);
        auto widget = std::make_unique<QWidget>();
        // The widget given as parent owns the proxy, so the raw pointer is good only until the
        // widget is destroyed.
        auto* proxy = new IconProxy(widget.get());
        proxy->setSourceModel(&source);
        // Status icons of the theme, drawn in a colour each.
        QTemporaryDir statusTheme;
        // One colour for each status file, so the colour of a drawn icon tells which file was
        // picked.
        writePng(statusTheme.filePath("quorvik/128x128/instances/status-yellow.png"), Qt::yellow);
        writePng(statusTheme.filePath("quorvik/128x128/instances/status-bad.png"), Qt::red);
        writePng(statusTheme.filePath("quorvik/128x128/instances/status-good.png"), Qt::green);
        const QStringList paths = QIcon::themeSearchPaths();
        // The search paths apply to the whole application. The new one is added behind those in
        // use, and the saved list is set again further down.
        QIcon::setThemeSearchPaths(paths + QStringList{statusTheme.path()});
        auto colour = [proxy](int row) { return centreColour(proxy->index(row, 0).data(Qt::DecorationRole).value<QIcon>()); };
        QCOMPARE(colour(0), QColor(Qt::yellow));
        QCOMPARE(colour(1), QColor(Qt::red));
        // Whatever is neither "warning" nor "error" counts as good: the unknown word in row 2 as
        // well as the empty cell in row 3.
        QCOMPARE(colour(2), QColor(Qt::green));
        QCOMPARE(colour(3), QColor(Qt::green));
        QIcon::setThemeSearchPaths(paths);
        QCOMPARE(proxy->index(0, 1).data(Qt::DecorationRole).toString(), QStringLiteral("warning"));
        // Only the decoration is replaced; the display text of the same cell passes through
        // unchanged.
        QCOMPARE(proxy->index(0, 0).data(Qt::DisplayRole).toString(), QStringLiteral("Fabric Loader"));
        // A QPointer turns null when its object is destroyed, which shows that the proxy went
        // together with its widget.
        QPointer<IconProxy> guard(proxy);
        widget.reset();
        QVERIFY(guard.isNull());
    }

private:
    // Kept across the tests, unlike the folder below, which init() replaces each time.
    std::unique_ptr<BuiltinIconTheme> m_theme;
    std::unique_ptr<QTemporaryDir> m_folder;
};

QTEST_MAIN(IconListTest)
#include "tst_IconList.moc"
