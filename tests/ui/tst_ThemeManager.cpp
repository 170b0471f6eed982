/*
 * Checks how application themes, icon themes and cat packs are discovered, selected and applied.
 * Tests that use ThemeManager make a temporary folder current, set up the services and then build
 * the manager; files meant for its first scan are written before that. Season and variant tests
 * build a pack directly and pass in the date, so they do not depend on today's. The icon theme
 * name, the palette and the style sheet belong to the whole process and outlive a test, so tests
 * that compare against an earlier state set it themselves.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>

#include "MessageCapture.h"
#include "ScopedCurrentFolder.h"
#include "TestLogging.h"
#include "ThemeTestServices.h"
#include "themes/BasicCatPack.h"
#include "themes/JsonCatPack.h"
#include "themes/TarvelTheme.h"
#include "themes/ThemeManager.h"

// Q_INIT_RESOURCE declares an external function and cannot be used inside a namespace, so this
// stays outside the anonymous one below.
static void initThemeBundle()
{
    Q_INIT_RESOURCE(themes);
}

namespace {

// Creates missing parent folders first. By default a failed QVERIFY returns only from this helper:
// the test is marked as failed, but its caller carries on. The data is flushed when the QFile goes
// out of scope.
void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Writes a small image that really decodes; QImage picks the format from the suffix, so .png and
// .jpg paths both work.
void writeImage(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(path));
}

// Keeps the manager's order, which freshDataFolder() needs for its position check.
QStringList ids(const QList<ITheme*>& themes)
{
    QStringList result;
    for (ITheme* theme : themes)
        result << theme->id();
    return result;
}

QStringList iconIds(const QList<IconTheme*>& themes)
{
    QStringList result;
    for (IconTheme* theme : themes)
        result << theme->id();
    return result;
}

// The order matters here as well: catPackDiscovery() compares the whole list.
QStringList catIds(const QList<CatPack*>& packs)
{
    QStringList result;
    for (CatPack* pack : packs)
        result << pack->id();
    return result;
}

// Each name must resolve in all built-in icon themes, so adding one here makes it a requirement
// for every theme in ThemeManager::builtinIcons.
const QStringList IconNames{"about", "accounts", "appearance", "bug", "cat", "centralmods", "checkupdate", "copy", "coremods",
                            "custom-commands", "datapacks", "delete", "discord", "export", "externaltools", "help", "instance-settings",
                            "jarmods", "java", "language", "launch", "loadermods", "log", "matrix", "minecraft", "new", "news", "notes",
                            "packages", "proxy", "quickmods", "reddit-alien", "refresh", "rename", "resourcepacks",
                            "screenshot-placeholder", "screenshots", "server", "settings", "shaderpacks", "shortcut", "star", "status-bad",
                            "status-good", "status-running", "status-yellow", "tag", "viewfolder", "worlds",
                            // from the legacy theme, through "Inherits"
                            "adoptium", "atlauncher", "atlauncher-placeholder", "azul", "launcher", "mojang", "noaccount",
                            "openj9_hex_custom", "technic", "unknown_server"};

}  // namespace

class ThemeManagerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the other tests, so the bundled resources are registered before the first
    // manager exists.
    void initTestCase()
    {
        initThemeBundle();
        // The theme code's messages are debug lines, which the test environment hides.
        TestLogging::enableDebugOutput();
    }

    // Starts from an empty folder: the manager has to create its three subfolders itself and offer
    // only what is built in.
    void freshDataFolder()
    {
        QTemporaryDir temp;
        ScopedCurrentFolder here(temp.path());
        ThemeTestServices services;
        ThemeManager manager;
        for (const char* folder : {"themes", "iconthemes", "catpacks"})
            QVERIFY(QFileInfo(temp.filePath(QLatin1String(folder))).isDir());

        const QStringList themes = ids(manager.getValidApplicationThemes());
        for (const char* id : {"system", "tarvel", "dark", "bright"})
            QVERIFY(themes.contains(QLatin1String(id)));
        // Every widget style that Qt offers on this machine also appears as a theme, with the
        // style key as its id.
        for (const QString& key : QStyleFactory::keys())
            QVERIFY(themes.contains(key));
        // Capitalised style keys sort before the lower-case built-ins.
        QVERIFY(themes.indexOf(QStringLiteral("Fusion")) < themes.indexOf(QStringLiteral("bright")));
        // Equal counts mean that the empty iconthemes folder added nothing.
        QCOMPARE(iconIds(manager.getValidIconThemes()).size(), ThemeManager::builtinIcons.size());

        manager.applyCurrentlySelectedTheme(true);
        QCOMPARE(QIcon::themeName(), QStringLiteral("flat"));
        QCOMPARE(QApplication::palette().color(QPalette::Highlight), TarvelTheme::accentColor());
        // The check above follows the constant wherever it goes; this one pins the actual colour,
        // so changing the accent fails here.
        QCOMPARE(QApplication::palette().color(QPalette::Highlight), QColor(0x7c, 0x3a, 0xed));
        QCOMPARE(manager.getLogColors().foreground, TarvelTheme().logColorScheme().foreground);
    }

    void flatResolvesEveryListedIcon()
    {
        QTemporaryDir temp;
        ScopedCurrentFolder here(temp.path());
        ThemeTestServices services;
        ThemeManager manager;
        manager.applyCurrentlySelectedTheme(true);
        for (const QString& name : IconNames) {
            QVERIFY2(QIcon::hasThemeIcon(name), qPrintable(name));
            // A known name does not prove that its image loads, so a pixmap is rendered too.
            QVERIFY2(!QIcon::fromTheme(name).pixmap(32, 32).isNull(), qPrintable(name));
        }
        for (IconTheme* theme : manager.getValidIconThemes())
            QVERIFY2(!theme->name().isEmpty(), qPrintable(theme->id()));
    }

    // Switches the icon theme directly instead of through the settings, and leaves the last
    // built-in one active for the process. The failure text reads "theme/icon", so a missing icon
    // can be traced to its theme.
    void everyBuiltinIconThemeNamesItsIcons()
    {
        QTemporaryDir temp;
        ScopedCurrentFolder here(temp.path());
        ThemeTestServices services;
        ThemeManager manager;
        for (const QString& id : ThemeManager::builtinIcons) {
            QIcon::setThemeName(id);
            for (const QString& name : IconNames)
                QVERIFY2(QIcon::hasThemeIcon(name), qPrintable(id + QLatin1Char('/') + name));
        }
    }

    void userThemesAndDuplicates()
    {
        QTemporaryDir temp;
        ScopedCurrentFolder here(temp.path());
        ThemeTestServices services;
        // Clashes with the built-in "dark". The built-in must win, which shows below as one
        // warning and the name "Dark" instead of "Fake dark".
        writeFile(QStringLiteral("themes/dark/theme.json"), R"({"name": "Fake dark", "widgets": "Fusion"})");
        writeFile(QStringLiteral("themes/mine/theme.json"), R"({"name": "Mine", "widgets": "Fusion"})");
        // A sheet next to a theme.json belongs to that theme, so extra.qss must not become a theme
        // of its own.
        writeFile(QStringLiteral("themes/mine/extra.qss"), "QWidget {}");
        // Without a theme.json, each style sheet in the folder is a theme whose id is the full
        // file name. The upper-case .CSS shows that the suffix is matched regardless of case.
        writeFile(QStringLiteral("themes/sheets/a.qss"), "QWidget {}");
        writeFile(QStringLiteral("themes/sheets/a.CSS"), "QWidget {}");
        // Sheets count only exactly one folder below themes/: this one is too high, and
        // deep/deeper/b.qss is too low.
        writeFile(QStringLiteral("themes/loose.qss"), "QWidget {}");
        writeFile(QStringLiteral("themes/deep/deeper/b.qss"), "QWidget {}");
        writeFile(QStringLiteral("iconthemes/flat/index.theme"), "[Icon Theme]\nName=Fake flat\n");
        // An index.theme without a Name entry must be left out of the list.
        writeFile(QStringLiteral("iconthemes/nameless/index.theme"), "[Icon Theme]\nComment=none\n");
        writeFile(QStringLiteral("iconthemes/custom/index.theme"), "[Icon Theme]\nName=Custom\n");

        // Set up before the manager so that warnings raised during its construction are counted.
        MessageCapture log;
        ThemeManager manager;
        const QStringList themes = ids(manager.getValidApplicationThemes());
        QCOMPARE(log.countContaining(QtWarningMsg, QStringLiteral("Theme( \"dark\" ) not added to prevent id duplication")), 1);
        QVERIFY(themes.contains(QStringLiteral("mine")));
        QVERIFY(!themes.contains(QStringLiteral("extra.qss")));
        QVERIFY(themes.contains(QStringLiteral("a.qss")));
        QVERIFY(themes.contains(QStringLiteral("a.CSS")));
        QVERIFY(!themes.contains(QStringLiteral("loose.qss")));
        QVERIFY(!themes.contains(QStringLiteral("b.qss")));
        for (ITheme* theme : manager.getValidApplicationThemes())
            if (theme->id() == QLatin1String("dark"))
                QCOMPARE(theme->name(), QStringLiteral("Dark"));

        const QStringList icons = iconIds(manager.getValidIconThemes());
        QVERIFY(icons.contains(QStringLiteral("custom")));
        QVERIFY(!icons.contains(QStringLiteral("nameless")));
        // The user's "flat" must neither replace the built-in one nor appear beside it; the name
        // check further down shows which of the two was kept.
        QCOMPARE(icons.count(QStringLiteral("flat")), 1);
        QCOMPARE(log.countContaining(QtWarningMsg, QStringLiteral("IconTheme( \"flat\" ) not added to prevent id duplication")), 1);
        for (IconTheme* theme : manager.getValidIconThemes())
            if (theme->id() == QLatin1String("flat"))
                QCOMPARE(theme->name(), QStringLiteral("Flat"));

        // Added after the manager was built, so refresh() has to scan the folder again. The theme
        // list is then fetched anew, because the ids collected above are only a copy.
        writeFile(QStringLiteral("themes/later/theme.json"), R"({"name": "Later", "widgets": "Fusion"})");
        manager.refresh();
        QVERIFY(ids(manager.getValidApplicationThemes()).contains(QStringLiteral("later")));
    }

    void invalidSelections()
    {
        QTemporaryDir temp;
        ScopedCurrentFolder here(temp.path());
        ThemeTestServices services;
        ThemeManager manager;
        // Gives the process a known look first. The two unknown ids must then cause one warning
        // each and change nothing.
        manager.setApplicationTheme(QStringLiteral("bright"));
        services.set(QStringLiteral("ApplicationTheme"), QStringLiteral("gone"));
        services.set(QStringLiteral("IconTheme"), QStringLiteral("gone"));
        // Differs from the "flat" that other tests end up with, so an unwanted fallback to the
        // default would be noticed.
        QIcon::setThemeName(QStringLiteral("iOS"));
        MessageCapture log;
        manager.applyCurrentlySelectedTheme(false);
        QCOMPARE(log.countContaining(QtWarningMsg, QStringLiteral("Tried to set invalid theme: \"gone\"")), 1);
        QCOMPARE(log.countContaining(QtWarningMsg, QStringLiteral("Tried to set invalid icon theme: \"gone\"")), 1);
        QCOMPARE(QIcon::themeName(), QStringLiteral("iOS"));
        // White is the window colour left by "bright", so the failed selection did not touch the
        // palette.
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(Qt::white));
    }

    // An empty setting is a valid choice that selects the system theme, unlike the unknown id in
    // invalidSelections(), and so must not warn.
    void emptyApplicationThemeMeansSystem()
    {
        QTemporaryDir temp;
        ScopedCurrentFolder here(temp.path());
        ThemeTestServices services;
        services.set(QStringLiteral("ApplicationTheme"), QString());
        ThemeManager manager;
        manager.setApplicationTheme(QStringLiteral("bright"));
        // Starts after "bright" was applied, so the single "applying theme" line counted below can
        // only come from the call that follows.
        MessageCapture log;
        manager.applyCurrentlySelectedTheme(false);
        QCOMPARE(log.countContaining(QtWarningMsg, QStringLiteral("Tried to set invalid theme")), 0);
        QCOMPARE(log.countContaining(QtDebugMsg, QStringLiteral("applying theme \"System\"")), 1);
        QCOMPARE(qApp->styleSheet(), ITheme::squareCornerStyleSheet());
    }

    // The rows sit on both sides of each season's edges. The spooky days, 27 Oct to 4 Nov, lie
    // inside the longer birthday range of 20 Oct to 13 Nov and take priority, so the suffix goes
    // -bday, -spooky, -bday.
    void builtinCatSeasons_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("20 Dec") << QDate(2026, 12, 20) << QString();
        QTest::newRow("21 Dec") << QDate(2026, 12, 21) << QStringLiteral("-xmas");
        QTest::newRow("29 Dec") << QDate(2026, 12, 29) << QStringLiteral("-xmas");
        QTest::newRow("30 Dec") << QDate(2026, 12, 30) << QString();
        QTest::newRow("19 Oct") << QDate(2026, 10, 19) << QString();
        QTest::newRow("20 Oct") << QDate(2026, 10, 20) << QStringLiteral("-bday");
        QTest::newRow("26 Oct") << QDate(2026, 10, 26) << QStringLiteral("-bday");
        QTest::newRow("27 Oct") << QDate(2026, 10, 27) << QStringLiteral("-spooky");
        QTest::newRow("1 Nov") << QDate(2026, 11, 1) << QStringLiteral("-spooky");
        QTest::newRow("4 Nov") << QDate(2026, 11, 4) << QStringLiteral("-spooky");
        QTest::newRow("5 Nov") << QDate(2026, 11, 5) << QStringLiteral("-bday");
        QTest::newRow("13 Nov") << QDate(2026, 11, 13) << QStringLiteral("-bday");
        QTest::newRow("14 Nov") << QDate(2026, 11, 14) << QString();
        QTest::newRow("1 Jan") << QDate(2027, 1, 1) << QString();
    }
    void builtinCatSeasons()
    {
        QFETCH(QDate, date);
        QFETCH(QString, suffix);
        const BasicCatPack pack(QStringLiteral("pemble"), QStringLiteral("Pemble"));
        const QString path = pack.path(date);
        // With no season the suffix is empty and the plain image is expected; 21 Dec gives
        // ":/backgrounds/pemble-xmas". Loading the image as well catches a season whose picture is
        // missing from the resources.
        QCOMPARE(path, QStringLiteral(":/backgrounds/pemble") + suffix);
        QVERIFY(!QImage(path).isNull());
    }

    void catPackVariants_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("image");
        // The winter range runs from 20 Dec to 5 Jan. Its start lies after its end within a year,
        // so it has to match at both ends of 2026.
        QTest::newRow("3 Jan in the wrapping range") << QDate(2026, 1, 3) << QStringLiteral("winter.png");
        QTest::newRow("25 Dec in the wrapping range") << QDate(2026, 12, 25) << QStringLiteral("winter.png");
        QTest::newRow("6 Jan after it") << QDate(2026, 1, 6) << QStringLiteral("default.png");
        // 31 April does not exist, so the start moves back to the 30th: that day matches and the
        // 29th does not.
        QTest::newRow("30 Apr from day 31") << QDate(2026, 4, 30) << QStringLiteral("april.png");
        QTest::newRow("29 Apr before it") << QDate(2026, 4, 29) << QStringLiteral("default.png");
        // 2026 is not a leap year, so both ends of the 29 Feb range become 28 Feb.
        QTest::newRow("28 Feb from 29 Feb") << QDate(2026, 2, 28) << QStringLiteral("leap.png");
        // 10 July lies in both first.png (1 to 20 July) and second.png (5 to 15 July); the order
        // in the file decides.
        QTest::newRow("first listed wins") << QDate(2026, 7, 10) << QStringLiteral("first.png");
        // Month 0 and the missing end month both read as January, and day 45 is cut to 31. The
        // range is therefore 30 to 31 January and includes the 31st.
        QTest::newRow("month 0 reads January") << QDate(2026, 1, 31) << QStringLiteral("january.png");
    }
    void catPackVariants()
    {
        QFETCH(QDate, date);
        QFETCH(QString, image);
        QTemporaryDir temp;
        writeFile(temp.filePath(QStringLiteral("pack/catpack.json")), R"({"name": "Pack", "default": "default.png", "variants": [
            {"path": "winter.png", "startTime": {"month": 12, "day": 20}, "endTime": {"month": 1, "day": 5}},
            {"path": "april.png", "startTime": {"month": 4, "day": 31}, "endTime": {"month": 5, "day": 2}},
            {"path": "leap.png", "startTime": {"month": 2, "day": 29}, "endTime": {"month": 2, "day": 29}},
            {"path": "first.png", "startTime": {"month": 7, "day": 1}, "endTime": {"month": 7, "day": 20}},
            {"path": "second.png", "startTime": {"month": 7, "day": 5}, "endTime": {"month": 7, "day": 15}},
            {"path": "january.png", "startTime": {"month": 0, "day": 30}, "endTime": {"day": 45}}
        ]})");
        const JsonCatPack pack(QFileInfo(temp.filePath(QStringLiteral("pack/catpack.json"))));
        QCOMPARE(QFileInfo(pack.path(date)).fileName(), image);
        // File names in the JSON are resolved against the folder of catpack.json. The current
        // folder is not changed in this test, so a path relative to it would fail here.
        QCOMPARE(QFileInfo(pack.path(date)).absolutePath(), QDir(temp.filePath(QStringLiteral("pack"))).absolutePath());
    }

    // Out-of-range numbers go to the nearest limit: month 13 becomes 12 and day -3 becomes 1.
    // Values of the wrong kind are not converted: the string "5" and the fraction 2.5 both give 1,
    // not 5 or 2.
    void partialDates()
    {
        QCOMPARE(partialDate(QJsonObject{{"month", 0}, {"day", 45}}).month, 1);
        QCOMPARE(partialDate(QJsonObject{{"month", 0}, {"day", 45}}).day, 31);
        QCOMPARE(partialDate(QJsonObject{{"month", 13}, {"day", -3}}).month, 12);
        QCOMPARE(partialDate(QJsonObject{{"month", 13}, {"day", -3}}).day, 1);
        QCOMPARE(partialDate(QJsonObject{{"month", "5"}, {"day", 2.5}}).month, 1);
        QCOMPARE(partialDate(QJsonObject{{"month", "5"}, {"day", 2.5}}).day, 1);
    }

    void catPackDefaultFolders()
    {
        QTemporaryDir temp;
        // Created out of order, so the a, b, c sequence expected below must come from sorting by
        // name.
        for (const char* name : {"c.png", "a.png", "b.png"}) {
            writeImage(temp.filePath(QStringLiteral("daily/images/") + QLatin1String(name)));
            writeImage(temp.filePath(QStringLiteral("random/Random/") + QLatin1String(name)));
        }
        // Must stay out of the rotation; as a fourth entry it would upset the three-day cycle
        // checked below.
        writeFile(temp.filePath(QStringLiteral("daily/images/notes.txt")), "not an image");
        writeFile(temp.filePath(QStringLiteral("daily/catpack.json")), R"({"name": "Daily", "default": "images"})");
        // The leading slash must not turn this into a path from the file system root; it still
        // means the folder inside the pack.
        writeFile(temp.filePath(QStringLiteral("random/catpack.json")), R"({"name": "Random", "default": "/Random"})");
        writeFile(temp.filePath(QStringLiteral("empty/catpack.json")), R"({"name": "Empty", "default": "nothing"})");
        QDir().mkpath(temp.filePath(QStringLiteral("empty/nothing")));

        const JsonCatPack daily(QFileInfo(temp.filePath(QStringLiteral("daily/catpack.json"))));
        QCOMPARE(QFileInfo(daily.path(QDate(2026, 1, 1))).fileName(), QStringLiteral("a.png"));
        QCOMPARE(QFileInfo(daily.path(QDate(2026, 1, 2))).fileName(), QStringLiteral("b.png"));
        // With three images the cycle repeats every three days: 1 Jan gives a.png, 2 Jan b.png,
        // and 4 Jan a.png again.
        QCOMPARE(QFileInfo(daily.path(QDate(2026, 1, 4))).fileName(), QStringLiteral("a.png"));

        const JsonCatPack random(QFileInfo(temp.filePath(QStringLiteral("random/catpack.json"))));
        QSet<QString> seen;
        // The date stays the same, so any variation comes from the random pick. If the picks are
        // even, the chance that 200 draws miss one of the three images is about 2 in 10^35, so the
        // test is not flaky in practice.
        for (int i = 0; i < 200; ++i)
            seen.insert(QFileInfo(random.path(QDate(2026, 5, 5))).fileName());
        QCOMPARE(seen, (QSet<QString>{"a.png", "b.png", "c.png"}));

        const JsonCatPack empty(QFileInfo(temp.filePath(QStringLiteral("empty/catpack.json"))));
        // An existing folder without images gives an empty path. QString treats null and empty as
        // equal, so either would pass.
        QCOMPARE(empty.path(QDate(2026, 5, 5)), QString());
    }

    void catPackDiscovery()
    {
        QTemporaryDir temp;
        ScopedCurrentFolder here(temp.path());
        ThemeTestServices services;
        writeImage(QStringLiteral("catpacks/pemble.png"));
        // The id is the part before the first dot, so this is "cat". The file dup/cat.jpg then
        // claims the same id, and one of the two is refused with a warning.
        writeImage(QStringLiteral("catpacks/cat.big.png"));
        writeImage(QStringLiteral("catpacks/folder/tabby.png"));
        // Two folders down is too deep, so "hidden" must not be listed.
        writeImage(QStringLiteral("catpacks/folder/deeper/hidden.png"));
        writeImage(QStringLiteral("catpacks/dup/cat.jpg"));
        // The catpack.json in this folder takes it over: loose.png is not a pack by itself, and
        // the id is the folder name "both", not the JSON name "Both".
        writeImage(QStringLiteral("catpacks/both/loose.png"));
        writeFile(QStringLiteral("catpacks/both/catpack.json"), R"({"name": "Both", "default": "loose.png"})");
        // This pack lacks a default image and the next has a number where a variant object
        // belongs. Both are rejected, which accounts for the two "Couldn't load" warnings.
        writeFile(QStringLiteral("catpacks/nodefault/catpack.json"), R"({"name": "No default"})");
        writeFile(QStringLiteral("catpacks/badvariant/catpack.json"), R"({"name": "V", "default": "x.png", "variants": [3]})");
        // The path climbs out of the pack's folder. The pack is still listed, but asking for its
        // image gives an empty string.
        writeFile(QStringLiteral("catpacks/escape/catpack.json"), R"({"name": "Escape", "default": "../../secret.png"})");

        MessageCapture log;
        ThemeManager manager;
        const QStringList packs = catIds(manager.getCatPackList());
        QCOMPARE(packs, (QStringList{"both", "cat", "escape", "fennet", "fennet-flat", "nubbin", "pemble", "tabby"}));
        QCOMPARE(log.countContaining(QtWarningMsg, QStringLiteral("CatPack( \"pemble\" ) not added")), 1);
        QCOMPARE(log.countContaining(QtWarningMsg, QStringLiteral("CatPack( \"cat\" ) not added")), 1);
        QCOMPARE(log.countContaining(QtWarningMsg, QStringLiteral("Couldn't load catpack json:")), 2);
        // Only the start is compared, because getCatPack() takes no date here and a season may add
        // a suffix.
        QVERIFY(manager.getCatPack(QStringLiteral("pemble")).startsWith(QStringLiteral(":/backgrounds/pemble")));
        QCOMPARE(manager.getCatPack(QStringLiteral("escape")), QString());
        QCOMPARE(QFileInfo(manager.getCatPack(QStringLiteral("both"))).fileName(), QStringLiteral("loose.png"));

        // The stored id matches no pack, so the call without an argument warns and falls back.
        // "both" is first in the list, which is why loose.png is expected. The log is cleared so
        // that only this call is counted.
        services.set(QStringLiteral("BackgroundCat"), QStringLiteral("removed"));
        log.clear();
        QCOMPARE(QFileInfo(manager.getCatPack()).fileName(), QStringLiteral("loose.png"));
        QCOMPARE(log.countContaining(QtWarningMsg, QStringLiteral("Tried to get invalid catPack: \"removed\"")), 1);
    }
};

QTEST_MAIN(ThemeManagerTest)
#include "tst_ThemeManager.moc"
