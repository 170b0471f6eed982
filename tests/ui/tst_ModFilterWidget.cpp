/*
 * Builds the filter panel for mod and modpack pages against a local metadata server and compares
 * what its boxes show with the Filter it hands out. init() gives each run fresh services, a server
 * and four published game versions. A test then writes an instance, sets its settings and only
 * afterwards constructs the panel, because the presets are expected right after construction. The
 * version box fills later, when the list has loaded, so checks on it wait while checks on the
 * filter do not. Reading getFilter() also clears changed(), which makes the order of those two
 * calls matter.
 */
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include "GameInstanceFolder.h"
#include "Index.h"
#include "MetaVersionList.h"
#include "TestHttpServer.h"
#include "TestMetadataRepo.h"
#include "TestServices.h"
#include "UiShots.h"
#include "settings/SettingsObject.h"
#include "widgets/CheckComboBox.h"
#include "widgets/ModFilterWidget.h"

using Loader = ModPlatform::ModLoaderType;

class ModFilterWidgetTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // Takes the path of dir, so the directory has to exist first and be removed last.
    std::unique_ptr<TestServices> services;
    std::unique_ptr<TestHttpServer> server;
    // Built on *server and therefore reset before it.
    std::unique_ptr<TestMetadataRepo> repo;

    // Writes the component list to disk, opens the folder as an instance and loads it. Returns
    // null when loading fails, so callers verify the pointer first. The instance is opened with
    // the settings of services; the tests keep it in a local variable, which ends before cleanup()
    // runs.
    std::unique_ptr<MinecraftInstance> makeInstance(const QByteArray& components)
    {
        GameInstanceFolder folder(dir->filePath(QStringLiteral("instances/inst")));
        folder.writeComponents(components);
        auto instance = folder.open(services->settings());
        if (!GameInstanceFolder::load(*instance))
            return nullptr;
        return instance;
    }

    // Joins the JSON by hand without escaping, so the arguments must not hold quotes or
    // backslashes. With "1.20.1" and "net.neoforged" the result is [{"uid": "net.minecraft",
    // "cachedVersion": "1.20.1"}, {"uid": "net.neoforged"}]; without a loader the second entry is
    // left out.
    static QByteArray components(const QString& game, const QString& loaderUid = {})
    {
        QByteArray json = "[{\"uid\": \"net.minecraft\", \"cachedVersion\": \"" + game.toUtf8() + "\"}";
        if (!loaderUid.isEmpty())
            json += ", {\"uid\": \"" + loaderUid.toUtf8() + "\"}";
        return json + "]";
    }

    // Finds a widget by object name and class. Callers use the result unchecked, so the name must
    // exist in the panel and T must be its class or a base of it.
    template <typename T>
    static T* child(ModFilterWidget& panel, const char* name)
    {
        return panel.findChild<T*>(QString::fromLatin1(name));
    }

    // Reads the texts from the model, ticked or not, in the order in which they are listed.
    static QStringList rows(const QAbstractItemModel* model)
    {
        QStringList texts;
        for (int i = 0; i < model->rowCount(); ++i)
            texts << model->index(i, 0).data().toString();
        return texts;
    }

    // Keeps the order of the filter's own list, so comparisons test that order too.
    static QStringList versions(const ModFilterWidget::Filter& filter)
    {
        QStringList texts;
        for (const auto& version : filter.versions)
            texts << version.toString();
        return texts;
    }

    // Combines the flags of the ticked boxes into one number that can be compared directly with
    // filter->loaders.toInt().
    static int tickedLoaders(ModFilterWidget& panel)
    {
        int loaders = 0;
        // Pairs the object name of each loader box with its flag. A box without an entry here is
        // not seen by the comparison.
        const QList<std::pair<const char*, Loader>> boxes{{"neoForge", Loader::NeoForge},     {"forge", Loader::Forge},
                                                          {"liteLoader", Loader::LiteLoader}, {"fabric", Loader::Fabric},
                                                          {"quilt", Loader::Quilt},           {"babric", Loader::Babric},
                                                          {"btaBabric", Loader::BTA},         {"legacyFabric", Loader::LegacyFabric},
                                                          {"ornithe", Loader::Ornithe},       {"rift", Loader::Rift}};
        for (const auto& [name, flag] : boxes)
            if (child<QCheckBox>(panel, name)->isChecked())
                loaders |= int(flag);
        return loaders;
    }

    // Only waits; the tests construct the panel before calling it. A timeout returns false instead
    // of failing, hence the QVERIFY around the calls. A loaded list does not yet mean a filled
    // box, so the tests wait for the row count as well.
    bool waitForVersionList()
    {
        auto list = services->metadataIndex()->get(QStringLiteral("net.minecraft"));
        return QTest::qWaitFor([&] { return list->isLoaded(); }, 20000);
    }

private Q_SLOTS:
    // The steps depend on each other: the services need the directory, the repo needs the server,
    // and the override needs the repo's address. It is set before a test builds a panel, so the
    // list comes from this server.
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        services = std::make_unique<TestServices>(dir->path());
        server = std::make_unique<TestHttpServer>();
        QVERIFY(server->listen());
        repo = std::make_unique<TestMetadataRepo>(*server);
        services->set(QStringLiteral("MetaURLOverride"), repo->baseUrl());
        // Three releases and one snapshot: the version box shows three rows by default and four
        // with showAllVersions. The snapshot is added last but has the latest date, so the
        // expected rows, newest first, start with it.
        repo->addVersion("net.minecraft", "1.20.1", {}, true, "2023-06-12T13:25:51+00:00");
        repo->addVersion("net.minecraft", "1.19.2", {}, false, "2022-08-05T11:57:05+00:00");
        repo->addVersion("net.minecraft", "1.18", {}, false, "2021-11-30T09:16:29+00:00");
        repo->addVersion("net.minecraft", "23w31a", {{"type", "snapshot"}}, false, "2023-08-01T12:00:00+00:00");
        repo->publish();
    }

    // Users go before what they use: the repo before its server, and the directory after the
    // services that were given its path.
    void cleanup()
    {
        repo.reset();
        services.reset();
        server.reset();
        dir.reset();
    }

    void modrinthModPage()
    {
        auto instance = makeInstance(components("1.20.1", "net.fabricmc.fabric-loader"));
        QVERIFY(instance);
        // The second argument selects the extended layout, the one with the multiple-choice
        // version box and the environment group.
        ModFilterWidget panel(instance.get(), true);
        QVERIFY(panel.isHidden());
        // The instance's loaders were ticked through the handlers.
        QVERIFY(panel.changed());
        // Has to come after the first changed() check, because reading the filter clears that
        // flag. The 1.20.1 preset is already in the filter although the version box may still be
        // empty.
        auto filter = panel.getFilter();
        QVERIFY(!panel.changed());
        QCOMPARE(versions(*filter), QStringList{"1.20.1"});
        QCOMPARE(int(filter->loaders.toInt()), int(Loader::Fabric));
        QCOMPARE(tickedLoaders(panel), int(Loader::Fabric));

        auto* box = child<CheckComboBox>(panel, "versions");
        // The tick appears once the list has arrived. The checks after it make sure that this late
        // tick neither alters the filter nor counts as a change.
        QTRY_COMPARE(box->checkedItems(), QStringList{"1.20.1"});
        QCOMPARE(rows(box->model()), (QStringList{"1.20.1", "1.19.2", "1.18"}));
        QCOMPARE(versions(*filter), QStringList{"1.20.1"});
        QVERIFY(!panel.changed());

        // isVisible() is true only if the parents are visible too, so without show() the positive
        // checks below would fail.
        panel.show();
        QVERIFY(child<QGroupBox>(panel, "environmentGroup")->isVisible());
        QVERIFY(child<QCheckBox>(panel, "openSource")->isVisible());
        QVERIFY(child<QPushButton>(panel, "showMoreButton")->isVisible());
        QVERIFY(child<QCheckBox>(panel, "hideInstalled")->isVisible());
        QVERIFY(!child<QComboBox>(panel, "version")->isVisible());
        QVERIFY(!child<QWidget>(panel, "extendedModLoadersWidget")->isVisible());
        QVERIFY(!panel.findChild<QTabBar*>()->isVisible() || panel.findChild<QTabBar*>()->count() == 0);
        // Apart from the instance's version and loader, a new filter restricts nothing.
        QCOMPARE(filter->side, ModPlatform::Side::None);
        QVERIFY(!filter->openSource && !filter->hideInstalled && filter->releases.isEmpty() && filter->categoryIds.isEmpty());

        // The button gives way to the extra loaders: one click shows them and hides the button
        // itself.
        QTest::mouseClick(child<QPushButton>(panel, "showMoreButton"), Qt::LeftButton);
        QVERIFY(child<QWidget>(panel, "extendedModLoadersWidget")->isVisible());
        QVERIFY(!child<QPushButton>(panel, "showMoreButton")->isVisible());
        UiShots::save(&panel, QStringLiteral("ModFilterWidget-extended"));
    }

    // The loaders column holds the expected flags as a sum, which equals their combination because
    // each flag is a separate bit. Column names and types must match the QFETCH lines of
    // instanceLoaders().
    void instanceLoaders_data()
    {
        QTest::addColumn<QString>("game");
        QTest::addColumn<QString>("loaderUid");
        QTest::addColumn<bool>("override");
        QTest::addColumn<QString>("overrideList");
        QTest::addColumn<int>("loaders");
        QTest::newRow("quilt brings fabric") << "1.20.1"
                                             << "org.quiltmc.quilt-loader" << false << "" << int(Loader::Quilt) + int(Loader::Fabric);
        QTest::newRow("neoforge on 1.20.1 brings forge") << "1.20.1"
                                                         << "net.neoforged" << false << "" << int(Loader::NeoForge) + int(Loader::Forge);
        QTest::newRow("no loader") << "1.20.1"
                                   << "" << false << "" << 0;
        // An active override replaces the instance's loader instead of adding to it: Fabric is
        // installed, yet only Forge and Quilt are expected.
        QTest::newRow("override") << "1.20.1"
                                  << "net.fabricmc.fabric-loader" << true << R"(["forge", "quilt"])"
                                  << int(Loader::Forge) + int(Loader::Quilt);
        // Ids are matched by exact case, so "Forge" gives nothing. The expected 0 also shows that
        // a list without usable ids does not fall back to the instance's Fabric.
        QTest::newRow("override, unknown ids") << "1.20.1"
                                               << "net.fabricmc.fabric-loader" << true << R"(["datapack", "Forge", "spigot"])" << 0;
        // Text that is not valid JSON, like the object in the next row, counts as an empty list
        // and not as a missing override.
        QTest::newRow("override, broken") << "1.20.1"
                                          << "net.fabricmc.fabric-loader" << true << "[" << 0;
        QTest::newRow("override, object") << "1.20.1"
                                          << "net.fabricmc.fabric-loader" << true << "{}" << 0;
        QTest::newRow("override off keeps the instance's")
            << "1.20.1"
            << "net.fabricmc.fabric-loader" << false << R"(["forge"])" << int(Loader::Fabric);
    }

    void instanceLoaders()
    {
        QFETCH(QString, game);
        QFETCH(QString, loaderUid);
        QFETCH(bool, override);
        QFETCH(QString, overrideList);
        QFETCH(int, loaders);

        auto instance = makeInstance(components(game, loaderUid));
        QVERIFY(instance);
        // Both settings must be stored before the panel is constructed, since the filter is read
        // straight afterwards.
        instance->settings()->set(QStringLiteral("OverrideModDownloadLoaders"), override);
        // An empty column leaves the setting at its default instead of storing an empty string.
        if (!overrideList.isEmpty())
            instance->settings()->set(QStringLiteral("ModDownloadLoaders"), overrideList);
        ModFilterWidget panel(instance.get(), true);
        QCOMPARE(int(panel.getFilter()->loaders.toInt()), loaders);
        QCOMPARE(tickedLoaders(panel), loaders);
    }

    void snapshotInstanceTicksNothing()
    {
        auto instance = makeInstance(components("23w31a", "net.fabricmc.fabric-loader"));
        QVERIFY(instance);
        ModFilterWidget panel(instance.get(), true);
        auto* box = child<CheckComboBox>(panel, "versions");
        // Without this wait an empty checkedItems() would prove nothing, as the box starts without
        // rows.
        QVERIFY(waitForVersionList());
        QTRY_COMPARE(box->model()->rowCount(), 3);
        QCOMPARE(box->checkedItems(), QStringList());
        // The snapshot has no row to tick among the three releases, but the filter still searches
        // for the instance's version.
        QCOMPARE(versions(*panel.getFilter()), QStringList{"23w31a"});
    }

    void instanceWithoutGameVersionPresetsNone()
    {
        // Written out by hand because components() puts in a net.minecraft entry every time.
        auto instance = makeInstance("[{\"uid\": \"net.fabricmc.fabric-loader\"}]");
        QVERIFY(instance);
        ModFilterWidget panel(instance.get(), true);
        QVERIFY(waitForVersionList());
        QTRY_COMPARE(child<CheckComboBox>(panel, "versions")->model()->rowCount(), 3);
        QCOMPARE(child<CheckComboBox>(panel, "versions")->checkedItems(), QStringList());
        QVERIFY(panel.getFilter()->versions.isEmpty());
    }

    void curseForgeModPage()
    {
        auto instance = makeInstance(components("1.19.2", "net.minecraftforge"));
        QVERIFY(instance);
        // With false the panel takes the plain layout, where a single-choice box named "version"
        // replaces the ticking box.
        ModFilterWidget panel(instance.get(), false);
        panel.show();
        auto* box = child<QComboBox>(panel, "version");
        QTRY_COMPARE(box->currentText(), QStringLiteral("1.19.2"));
        QCOMPARE(box->itemText(0), QStringLiteral("All Versions"));
        // Passing the name to QVERIFY2 tells which of the widgets was visible when the check
        // fails.
        for (const char* hidden :
             {"showMoreButton", "extendedModLoadersWidget", "showAllVersions", "environmentGroup", "openSource", "versions"})
            QVERIFY2(!child<QWidget>(panel, hidden)->isVisible(), hidden);
        QVERIFY(child<QCheckBox>(panel, "hideInstalled")->isVisible());
        QCOMPARE(versions(*panel.getFilter()), QStringList{"1.19.2"});

        // Created after the preset has arrived, so the spy counts only the choices made below.
        QSignalSpy changed(&panel, &ModFilterWidget::filterChanged);
        // Row 0, "All Versions", means no restriction: the version list of the filter becomes
        // empty.
        box->setCurrentIndex(0);
        QCOMPARE(changed.size(), 1);
        QVERIFY(panel.changed());
        QVERIFY(panel.getFilter()->versions.isEmpty());
        QVERIFY(!panel.changed());
        box->setCurrentIndex(box->findText(QStringLiteral("1.18")));
        QCOMPARE(changed.size(), 2);
        QCOMPARE(versions(*panel.getFilter()), QStringList{"1.18"});
        UiShots::save(&panel, QStringLiteral("ModFilterWidget-plain"));
    }

    void modpackPages_data()
    {
        QTest::addColumn<bool>("extended");
        QTest::newRow("modrinth") << true;
        QTest::newRow("curseforge") << false;
    }

    void modpackPages()
    {
        QFETCH(bool, extended);
        // A null instance stands for a modpack page: nothing is preset, and the boxes that concern
        // an existing instance stay hidden in both layouts.
        ModFilterWidget panel(nullptr, extended);
        panel.show();
        QVERIFY(!child<QCheckBox>(panel, "hideInstalled")->isVisible());
        QVERIFY(!child<QGroupBox>(panel, "environmentGroup")->isVisible());
        const auto filter = panel.getFilter();
        QVERIFY(filter->versions.isEmpty());
        QCOMPARE(int(filter->loaders.toInt()), 0);
        QCOMPARE(tickedLoaders(panel), 0);
    }

    void handlersCompareOrAlways()
    {
        ModFilterWidget panel(nullptr, true);
        // The list has to be in place before the spy starts, otherwise its arrival could add
        // signals to the exact counts below.
        QVERIFY(waitForVersionList());
        auto* box = child<CheckComboBox>(panel, "versions");
        QTRY_COMPARE(box->model()->rowCount(), 3);
        QSignalSpy changed(&panel, &ModFilterWidget::filterChanged);

        child<QCheckBox>(panel, "forge")->setChecked(true);
        child<QCheckBox>(panel, "forge")->setChecked(false);
        QCOMPARE(changed.size(), 2);

        // Tristate noise that leaves the value as it is emits nothing.
        child<QCheckBox>(panel, "fabric")->setTristate(true);
        // Qt treats a partially checked box as checked, so this step turns Fabric on and gives the
        // third signal. Going on to Checked leaves isChecked() true, and the count stays at 3.
        child<QCheckBox>(panel, "fabric")->setCheckState(Qt::PartiallyChecked);
        QCOMPARE(changed.size(), 3);
        child<QCheckBox>(panel, "fabric")->setCheckState(Qt::Checked);
        QCOMPARE(changed.size(), 3);
        // Three signals have gone out and getFilter() has not been called, yet changed() is false:
        // the flag does not add up changes since the last read.
        QVERIFY(!panel.changed());

        // Beta is ticked first but Release comes first in the filter, so the list does not follow
        // the order of clicks.
        child<QCheckBox>(panel, "betaCb")->setChecked(true);
        child<QCheckBox>(panel, "releaseCb")->setChecked(true);
        QCOMPARE(panel.getFilter()->releases,
                 (QList<ModPlatform::IndexedVersionType>{ModPlatform::IndexedVersionType::Release, ModPlatform::IndexedVersionType::Beta}));
        child<QCheckBox>(panel, "clientSide")->setChecked(true);
        child<QCheckBox>(panel, "serverSide")->setChecked(true);
        QCOMPARE(panel.getFilter()->side, ModPlatform::Side::Both);
        child<QCheckBox>(panel, "openSource")->setChecked(true);
        QVERIFY(panel.getFilter()->openSource);
        // The three signals so far plus one each for beta, release, client, server and open source
        // make 8; the two versions ticked next make 10.
        QCOMPARE(changed.size(), 8);

        box->toggleCheckState(box->findText(QStringLiteral("1.20.1")));
        box->toggleCheckState(box->findText(QStringLiteral("1.19.2")));
        // The filter gives 1.19.2 first although 1.20.1 was ticked first and stands higher in the
        // box.
        QCOMPARE(versions(*panel.getFilter()), (QStringList{"1.19.2", "1.20.1"}));
        QCOMPARE(changed.size(), 10);

        // Every version listed, no signal, the ticks kept.
        child<QCheckBox>(panel, "showAllVersions")->setChecked(true);
        QCOMPARE(rows(box->model()), (QStringList{"23w31a", "1.20.1", "1.19.2", "1.18"}));
        QCOMPARE(changed.size(), 10);
        QCOMPARE(box->checkedItems(), (QStringList{"1.20.1", "1.19.2"}));
        child<QCheckBox>(panel, "showAllVersions")->setChecked(false);
        QCOMPARE(rows(box->model()), (QStringList{"1.20.1", "1.19.2", "1.18"}));
    }

    void categories()
    {
        ModFilterWidget panel(nullptr, true);
        QSignalSpy changed(&panel, &ModFilterWidget::filterChanged);
        // Each pair is a name and an id. The name becomes the box text, with dashes turned into
        // spaces and "&" doubled, because Qt reads a single one as a shortcut mark:
        // "tech&magic-stuff" becomes "tech&&magic stuff".
        panel.setCategories(
            {{QStringLiteral("world-gen"), QStringLiteral("wg")}, {QStringLiteral("tech&magic-stuff"), QStringLiteral("tm")}});
        auto* group = child<QGroupBox>(panel, "categoryGroup");
        auto boxes = group->findChildren<QCheckBox*>();
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes.at(0)->text(), QStringLiteral("world gen"));
        QCOMPARE(boxes.at(1)->text(), QStringLiteral("tech&&magic stuff"));
        // Capitals come from the font alone, so text() stays in lower case.
        QCOMPARE(boxes.at(1)->font().capitalization(), QFont::Capitalize);

        boxes.at(1)->setChecked(true);
        boxes.at(0)->setChecked(true);
        QCOMPARE(panel.getFilter()->categoryIds, (QStringList{"tm", "wg"}));
        boxes.at(1)->setChecked(false);
        QCOMPARE(panel.getFilter()->categoryIds, QStringList{"wg"});
        QCOMPARE(changed.size(), 3);

        // A second list replaces the boxes.
        panel.setCategories({{QStringLiteral("food"), QStringLiteral("f")}});
        // Checked without running the event loop, so the old boxes must have left the group when
        // setCategories() returns; deleteLater() alone would not be enough.
        QCOMPARE(group->findChildren<QCheckBox*>().size(), 1);
    }

    void failedListDisablesTheVersionBoxes()
    {
        // Redirected before the panel exists, to a path with nothing published, so the list load
        // fails.
        services->set(QStringLiteral("MetaURLOverride"), server->url(QStringLiteral("/nothing/")).toString());
        ModFilterWidget panel(nullptr, true);
        QTRY_VERIFY_WITH_TIMEOUT(!child<CheckComboBox>(panel, "versions")->isEnabled(), 20000);
        QVERIFY(!child<QCheckBox>(panel, "showAllVersions")->isEnabled());
    }
};

// Supplies main() with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(ModFilterWidgetTest)
#include "tst_ModFilterWidget.moc"
