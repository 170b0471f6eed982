/*
 * Drives the new-instance dialog by mouse and keyboard against a metadata server that belongs to
 * the running test, and checks version filters, loader lists, defaults from settings, the created
 * instance and the messages when no instance can be made. Each test builds its fixture first, then
 * changes settings or server answers, and only then constructs the dialog, so the dialog meets the
 * prepared state from its start. Small helpers find widgets by object name and read the lists
 * through their proxy models, so the tests compare what the filters let through. Tests that create
 * something wait for the dialog's finished signal and then let the fixture build the instance from
 * the dialog.
 */
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include "DialogAnswers.h"
#include "NewInstanceFixture.h"
#include "UiShots.h"
#include "pages/modplatform/CustomPage.h"
#include "versionselect/VersionListView.h"
#include "versionselect/VersionProxyModel.h"

namespace {
// Reads the rows of the proxy, not of the full list behind it, so versions hidden by a filter are
// missing here. The result is sorted as plain text, which makes comparisons independent of the
// order in the view; expected lists must be written in that order, for example 1.20.1, 23w31a,
// a1.2.6, b1.7.3.
QStringList shownVersions(VersionSelectWidget* chooser)
{
    QStringList result;
    VersionProxyModel* proxy = chooser->proxy();
    for (int row = 0; row < proxy->rowCount(); row++)
        result.append(proxy->index(row, 0).data(BaseVersionList::VersionRole).toString());
    result.sort();
    return result;
}

// With nothing selected this gives an empty string, which compares equal to the "" that the data
// rows use for "no version selected".
QString selectedVersion(VersionSelectWidget* chooser)
{
    const BaseVersion::Ptr version = chooser->selectedVersion();
    return version ? version->descriptor() : QString();
}

// Clicks the row of that version, as the user would.
bool clickVersion(VersionSelectWidget* chooser, const QString& version)
{
    // Only rows that pass the filters are searched, so a version that is filtered out gives false
    // without any click.
    VersionProxyModel* proxy = chooser->proxy();
    for (int row = 0; row < proxy->rowCount(); row++) {
        const QModelIndex index = proxy->index(row, 0);
        if (index.data(BaseVersionList::VersionRole).toString() != version)
            continue;
        // The view must scroll first: visualRect gives viewport coordinates for the current scroll
        // position, and a row outside the viewport would put the click where no row is.
        chooser->view()->scrollTo(index);
        QTest::mouseClick(chooser->view()->viewport(), Qt::LeftButton, {}, chooser->view()->visualRect(index).center());
        // Success means that the selection followed the click, not merely that a click was sent.
        return selectedVersion(chooser) == version;
    }
    return false;
}
}  // namespace

// The custom page over a local metadata server, up to the instance on disk.
class CustomPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<NewInstanceFixture> m_fixture;

    // The dialog holds two choosers of the same class, so only the object name tells the game list
    // from the loader list.
    static VersionSelectWidget* gameList(NewInstanceDialog& dialog)
    {
        return dialog.findChild<VersionSelectWidget*>(QStringLiteral("versionList"));
    }
    static VersionSelectWidget* loaderList(NewInstanceDialog& dialog)
    {
        return dialog.findChild<VersionSelectWidget*>(QStringLiteral("loaderVersionList"));
    }
    // Both the class and the object name must match, or findChild gives null. Callers use the
    // result at once, so a renamed widget in the dialog needs its name changed here too.
    template <typename T>
    static T* child(NewInstanceDialog& dialog, const char* name)
    {
        return dialog.findChild<T*>(QString::fromLatin1(name));
    }

    // Shows the dialog and waits for the game versions and the first loader list.
    static bool openAndLoad(NewInstanceDialog& dialog)
    {
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog))
            return false;
        VersionSelectWidget* games = gameList(dialog);
        VersionSelectWidget* loaders = loaderList(dialog);
        // The game list must have rows, but the loader list only has to be idle, since having no
        // loader for a game version is a valid outcome. A game list that fails to load therefore
        // uses up the 20 seconds and gives false, which is why the test of that failure does its
        // own waiting.
        return QTest::qWaitFor([&] { return !games->isLoading() && games->proxy()->rowCount() > 0 && !loaders->isLoading(); }, 20000);
    }

private Q_SLOTS:
    // Qt Test calls this after each data row, also after a failed one. The dialog is a local of
    // the test function and is already destroyed by then, so it never outlives the services and
    // the server it works with.
    void cleanup() { m_fixture.reset(); }

    void typeFilters_data()
    {
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("releases") << QStringList{"releaseFilter"} << QStringList{"1.13.2", "1.14", "1.20.1"};
        QTest::newRow("releases and snapshots")
            << QStringList{"releaseFilter", "snapshotFilter"} << QStringList{"1.13.2", "1.14", "1.20.1", "23w31a"};
        QTest::newRow("betas and alphas") << QStringList{"betaFilter", "alphaFilter"} << QStringList{"a1.2.6", "b1.7.3"};
        // A checked type that no version has leaves the list empty. This differs from the next
        // row, where no box is checked at all.
        QTest::newRow("experiments only") << QStringList{"experimentsFilter"} << QStringList{};
        // With no box checked nothing is filtered, so all types show, the same as if each had been
        // asked for.
        QTest::newRow("nothing checked") << QStringList{} << QStringList{"1.13.2", "1.14", "1.20.1", "23w31a", "a1.2.6", "b1.7.3"};
    }
    void typeFilters()
    {
        QFETCH(QStringList, checked);
        QFETCH(QStringList, shown);
        m_fixture = std::make_unique<NewInstanceFixture>();
        NewInstanceDialog dialog(QString(), {}, {}, nullptr, true);
        QVERIFY(openAndLoad(dialog));
        // All five boxes are brought to the wanted state, not just the checked ones, because the
        // dialog opens with defaults of its own. In the row for betas and alphas, a release box
        // that starts checked has to be clicked off.
        for (const char* name : {"releaseFilter", "snapshotFilter", "betaFilter", "alphaFilter", "experimentsFilter"}) {
            auto* box = child<QCheckBox>(dialog, name);
            // A click toggles, so a box already in the wanted state must be left alone. The click
            // goes 4 pixels from the left edge, onto the indicator, because the widget can be
            // wider than the part that reacts to the mouse.
            if (box->isChecked() != checked.contains(QLatin1String(name)))
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
            // Makes a click that missed fail here, by box, and not later as a puzzling difference
            // in the version list.
            QCOMPARE(box->isChecked(), checked.contains(QLatin1String(name)));
        }
        QCOMPARE(shownVersions(gameList(dialog)), shown);
    }

    void loaderVersions_data()
    {
        QTest::addColumn<QString>("game");
        QTest::addColumn<QString>("loader");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("selected");
        // The selected version is the recommended one, not the highest: 47.1.0 is expected
        // although 47.2.0 is in the list too.
        QTest::newRow("forge for 1.20.1") << "1.20.1"
                                          << "forgeFilter" << QStringList{"47.1.0", "47.2.0"} << "47.1.0";
        // An empty selection stands for the whole "nothing to choose" case: the test then also
        // expects a disabled OK button, no suggested name and the message in the empty list.
        QTest::newRow("forge has nothing for 1.14") << "1.14"
                                                    << "forgeFilter" << QStringList{} << "";
        QTest::newRow("neoforge for 1.20.1") << "1.20.1"
                                             << "neoForgeFilter" << QStringList{"47.1.79"} << "47.1.79";
        // This row and the next form a pair around the first game version with Fabric: nothing is
        // offered for 1.13.2, while 1.14 gets both loader versions.
        QTest::newRow("fabric below 1.14") << "1.13.2"
                                           << "fabricFilter" << QStringList{} << "";
        QTest::newRow("fabric from 1.14") << "1.14"
                                          << "fabricFilter" << QStringList{"0.14.21", "0.15.0"} << "0.14.21";
        QTest::newRow("quilt for 1.20.1") << "1.20.1"
                                          << "quiltFilter" << QStringList{"0.20.0"} << "0.20.0";
    }
    void loaderVersions()
    {
        QFETCH(QString, game);
        QFETCH(QString, loader);
        QFETCH(QStringList, shown);
        QFETCH(QString, selected);
        m_fixture = std::make_unique<NewInstanceFixture>();
        NewInstanceDialog dialog(QString(), {}, {}, nullptr, true);
        QVERIFY(openAndLoad(dialog));
        // At first the recommended game version with the recommended Forge.
        QCOMPARE(selectedVersion(gameList(dialog)), QStringLiteral("1.20.1"));
        // This comparison is retried because openAndLoad only waits until the loader list is idle,
        // and the selection may be set a moment later.
        QTRY_COMPARE(selectedVersion(loaderList(dialog)), QStringLiteral("47.1.0"));
        QVERIFY(NewInstanceFixture::okButton(dialog)->isEnabled());

        // The game version is chosen before the loader, so the loader list read below has been
        // through both changes. In the first row both clicks land on what is already chosen, and
        // the selection has to survive that.
        QVERIFY(clickVersion(gameList(dialog), game));
        QTest::mouseClick(child<QRadioButton>(dialog, qPrintable(loader)), Qt::LeftButton, {}, QPoint(4, 4));
        QVERIFY(child<QRadioButton>(dialog, qPrintable(loader))->isChecked());
        VersionSelectWidget* loaders = loaderList(dialog);
        // Either click can start a new load. The rows are compared only once the list is idle, or
        // those of the previous loader or game version could be read.
        QTRY_VERIFY_WITH_TIMEOUT(!loaders->isLoading(), 20000);
        QCOMPARE(shownVersions(loaders), shown);
        QTRY_COMPARE(selectedVersion(loaders), selected);
        // The OK button depends on a loader version being selected, not just on a game version:
        // 1.14 with Fabric enables it, 1.14 with Forge does not.
        QCOMPARE(NewInstanceFixture::okButton(dialog)->isEnabled(), !selected.isEmpty());
        // The suggested name is the game version alone, and it is withdrawn when no instance could
        // be made: 1.14 with Fabric suggests "1.14", 1.14 with Forge suggests nothing.
        QCOMPARE(dialog.suggestedName(), selected.isEmpty() ? QString() : game);
        if (shown.isEmpty()) {
            // The message for an empty list is painted rather than shown in a widget, so it is
            // checked in two ways: its text through the accessible description, and its place
            // through the colours of the pixels in a grabbed image.
            VersionListView* view = loaders->view();
            QCOMPARE(view->accessibleDescription(), QStringLiteral("No versions are currently available for Minecraft %1").arg(game));
            // At the dialog's own size the whole bubble shows, its text uncut: the viewport's
            // first and last rows are clear of it.
            const QImage drawn = view->viewport()->grab().toImage();
            // The bubble is filled with the palette's text colour, so this one colour tells the
            // bubble from the background around it.
            const QColor bubble = view->palette().color(QPalette::WindowText);
            const int middle = drawn.width() / 2;
            // Three pixels inside the left edge at half height is within the bubble but clear of
            // its text. The point is taken from widget coordinates, which match those of the image
            // at a device pixel ratio of 1.
            QCOMPARE(drawn.pixelColor(view->emptyBubbleRect().left() + 3, drawn.height() / 2), bubble);
            // A bubble too tall for the viewport would cover its first and last pixel rows in the
            // middle column, where these two checks look.
            QVERIFY(drawn.pixelColor(middle, 0) != bubble);
            QVERIFY(drawn.pixelColor(middle, drawn.height() - 1) != bubble);
            QVERIFY(view->viewport()->rect().contains(view->emptyBubbleRect()));
            // Two data rows reach this block, Forge for 1.14 and Fabric for 1.13.2. The condition
            // takes the picture for just one of them, so the second does not write over the first.
            if (loader == QLatin1String("forgeFilter"))
                UiShots::save(&dialog, QStringLiteral("NewInstanceDialog-custom-no-loader"));
        }
        if (loader == QLatin1String("fabricFilter") && !shown.isEmpty())
            UiShots::save(&dialog, QStringLiteral("NewInstanceDialog-custom-fabric"));
    }

    void defaultsFromSettings_data()
    {
        QTest::addColumn<QString>("loaderSetting");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("radio");
        QTest::addColumn<bool>("snapshots");
        QTest::newRow("defaults") << "net.minecraftforge"
                                  << "release"
                                  << "forgeFilter" << false;
        QTest::newRow("fabric") << "net.fabricmc.fabric-loader"
                                << "release"
                                << "fabricFilter" << false;
        QTest::newRow("neoforge and snapshots") << "net.neoforged"
                                                << "snapshot"
                                                << "neoForgeFilter" << true;
        // An identifier that matches none of the loaders leaves Forge chosen, and the beta channel
        // does not switch snapshots on.
        QTest::newRow("unknown loader keeps forge") << "net.example.loader"
                                                    << "beta"
                                                    << "forgeFilter" << false;
    }
    void defaultsFromSettings()
    {
        QFETCH(QString, loaderSetting);
        QFETCH(QString, channel);
        QFETCH(QString, radio);
        QFETCH(bool, snapshots);
        m_fixture = std::make_unique<NewInstanceFixture>();
        // Both settings must be in place before the dialog is constructed, because the checks
        // right after construction expect them to be applied already.
        m_fixture->services->set(QStringLiteral("CreationDefaultLoader"), loaderSetting);
        m_fixture->services->set(QStringLiteral("CreationDefaultVersionChannel"), channel);
        NewInstanceDialog dialog(QString(), {}, {}, nullptr, true);
        // The dialog has not been shown and no list has been awaited yet, so these three checks
        // prove that the defaults come from the settings alone and do not depend on the server's
        // answers.
        QVERIFY(child<QRadioButton>(dialog, qPrintable(radio))->isChecked());
        QCOMPARE(child<QCheckBox>(dialog, "snapshotFilter")->isChecked(), snapshots);
        QVERIFY(child<QCheckBox>(dialog, "releaseFilter")->isChecked());
        QVERIFY(openAndLoad(dialog));
        // The box being checked is not enough: the snapshot 23w31a has to be in the list exactly
        // when the setting asks for snapshots, which shows that the filter was applied as well.
        QCOMPARE(shownVersions(gameList(dialog)).contains(QStringLiteral("23w31a")), snapshots);
    }

    void createsTheChosenInstance_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::newRow("suggested name") << ""
                                        << "1.20.1";
        // Spaces around the typed name are dropped and the one inside stays: "  My World " becomes
        // "My World".
        QTest::newRow("typed name") << "  My World "
                                    << "My World";
    }
    void createsTheChosenInstance()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        m_fixture = std::make_unique<NewInstanceFixture>();
        // The first argument is the group for the new instance. It is looked up again at the end,
        // in the instance list.
        NewInstanceDialog dialog(QStringLiteral("Builds"), {}, {}, nullptr, true);
        QVERIFY(openAndLoad(dialog));
        QTRY_VERIFY(NewInstanceFixture::okButton(dialog)->isEnabled());
        // Not the recommended Forge: the click decides.
        QVERIFY(clickVersion(loaderList(dialog), QStringLiteral("47.2.0")));
        // For the first data row this types nothing, so the name box is left as it is and the
        // suggested name has to be used.
        QTest::keyClicks(NewInstanceFixture::nameBox(dialog), typed);
        UiShots::save(&dialog, QStringLiteral("NewInstanceDialog-custom"));

        // The spy has to exist before the click: the signal comes while the click is being
        // handled, which is why its count is compared right after without waiting.
        QSignalSpy finished(&dialog, &NewInstanceDialog::embeddedFinished);
        QTest::mouseClick(NewInstanceFixture::okButton(dialog), Qt::LeftButton);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), 1);
        QString reason;
        // The dialog only reports that the user accepted; the instance itself is made here. On
        // failure the pointer is null and the reason becomes the text of the failed check.
        const BaseInstance::Ptr instance = m_fixture->createFrom(dialog, &reason);
        QVERIFY2(instance, qPrintable(reason));
        QCOMPARE(instance->name(), name);
        QCOMPARE(m_fixture->list->getInstanceGroup(instance->id()), QStringLiteral("Builds"));
        QCOMPARE(NewInstanceFixture::components(instance), (QStringList{"net.minecraft 1.20.1", "net.minecraftforge 47.2.0"}));
        // An instance put together by hand does not get automatic memory, while one made with the
        // recommended button does.
        QVERIFY(!instance->settings()->get(QStringLiteral("AutomaticMemory")).toBool());
    }

    void recommendedInstance_data()
    {
        QTest::addColumn<NewInstanceFixture::Forge>("forge");
        QTest::addColumn<QString>("defaultLoader");
        QTest::addColumn<QString>("game");
        QTest::addColumn<QString>("forgeVersion");
        // The default loader decides whether the Forge list is loaded before the click. With Forge
        // as default, opening the page loads it; with Fabric as default, the click on the
        // recommended button has to fetch it first.
        QTest::newRow("forge list already loaded") << NewInstanceFixture::Forge::ForLatest << "net.minecraftforge"
                                                   << "1.20.1"
                                                   << "47.1.0";
        QTest::newRow("forge list loaded on demand") << NewInstanceFixture::Forge::ForLatest << "net.fabricmc.fabric-loader"
                                                     << "1.20.1"
                                                     << "47.1.0";
        // The newest release has no Forge here, so the search has to go back to an older one: the
        // result is 1.13.2 with 25.0.219, not 1.20.1.
        QTest::newRow("older release with forge") << NewInstanceFixture::Forge::OldOnly << "net.fabricmc.fabric-loader"
                                                  << "1.13.2"
                                                  << "25.0.219";
    }
    void recommendedInstance()
    {
        QFETCH(NewInstanceFixture::Forge, forge);
        QFETCH(QString, defaultLoader);
        QFETCH(QString, game);
        QFETCH(QString, forgeVersion);
        m_fixture = std::make_unique<NewInstanceFixture>(forge);
        m_fixture->services->set(QStringLiteral("CreationDefaultLoader"), defaultLoader);
        NewInstanceDialog dialog(QString(), {}, {}, nullptr, true);
        auto* button = child<QPushButton>(dialog, "recommendedButton");
        // Before the dialog is shown the game versions are not there yet, so the button has to be
        // disabled and say that it is waiting.
        QCOMPARE(button->text(), QStringLiteral("Loading versions..."));
        QVERIFY(!button->isEnabled());
        QVERIFY(openAndLoad(dialog));
        // The label names the newest release in all three rows, even in the one whose instance
        // turns out to be 1.13.2, since the Forge versions for it are only looked up after the
        // click.
        QCOMPARE(button->text(), QStringLiteral("Create recommended instance (1.20.1)"));
        QVERIFY(button->isEnabled());

        QSignalSpy finished(&dialog, &NewInstanceDialog::embeddedFinished);
        QTest::mouseClick(button, Qt::LeftButton);
        // The signal may come long after the click, because the Forge list is possibly still to be
        // loaded, so the count is awaited and not compared at once.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QCOMPARE(finished.at(0).at(0).toInt(), 1);
        QString reason;
        const BaseInstance::Ptr instance = m_fixture->createFrom(dialog, &reason);
        QVERIFY2(instance, qPrintable(reason));
        QCOMPARE(instance->name(), game);
        QCOMPARE(NewInstanceFixture::components(instance), (QStringList{"net.minecraft " + game, "net.minecraftforge " + forgeVersion}));
        QVERIFY(instance->settings()->get(QStringLiteral("AutomaticMemory")).toBool());
    }

    // With no Forge version to be had, the click says why no instance comes, and the dialog stays.
    void recommendedWithoutForgeSaysWhy_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("text");
        // The two loading failures share this beginning. Their %1 is filled in by the test with
        // the address of the list, which depends on the server of that run; the text for the
        // snapshot row has no %1 and stays as it is.
        const QString notLoaded = QStringLiteral("No instance was made: the Forge versions could not be loaded.\n\n");
        QTest::newRow("forge only for a snapshot") << "snapshot only"
                                                   << "No instance was made: no Forge version was found for any Minecraft release.";
        QTest::newRow("no forge on the server") << "missing" << notLoaded + "Error transferring %1 - server replied: Not Found (HTTP 404)";
        QTest::newRow("forge list unavailable")
            << "unavailable" << notLoaded + "Error transferring %1 - server replied: Service Unavailable (HTTP 503)";
    }
    void recommendedWithoutForgeSaysWhy()
    {
        QFETCH(QString, server);
        QFETCH(QString, text);
        m_fixture = std::make_unique<NewInstanceFixture>(NewInstanceFixture::Forge::None);
        // With Fabric as default, opening the page does not need the Forge list. The failure then
        // first shows up through the click on the recommended button.
        m_fixture->services->set(QStringLiteral("CreationDefaultLoader"), QStringLiteral("net.fabricmc.fabric-loader"));
        const QString forgeList = QStringLiteral("/meta/net.minecraftforge/index.json");
        // In the "missing" row nothing is published for Forge, so the server answers 404. The
        // other two rows get one Forge version, which belongs to the snapshot 23w31a and to no
        // release.
        if (server != QLatin1String("missing")) {
            m_fixture->addLoader(QStringLiteral("net.minecraftforge"), QStringLiteral("48.0.1"), QStringLiteral("23w31a"), true,
                                 QStringLiteral("2023-08-02T00:00:00+00:00"));
            m_fixture->repo->publish();
        }
        if (server == QLatin1String("unavailable"))
            m_fixture->server->route(forgeList, TestHttpServer::Response::withStatus(503));
        NewInstanceDialog dialog(QString(), {}, {}, nullptr, true);
        QVERIFY(openAndLoad(dialog));
        auto* button = child<QPushButton>(dialog, "recommendedButton");
        // The button is usable although no Forge can be had, because that is not known before the
        // click.
        QVERIFY(button->isEnabled());

        // This has to exist before the click, to receive the message box and answer it in place of
        // a user.
        DialogAnswers answers;
        QSignalSpy finished(&dialog, &NewInstanceDialog::embeddedFinished);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(answers.seen().size(), 1, 20000);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Create recommended instance"));
        QCOMPARE(answers.seen().first().text, text.arg(m_fixture->server->url(forgeList).toString()));
        QCOMPARE(finished.size(), 0);
        QCOMPARE(m_fixture->list->count(), 0);
        // Asked again, it says so again.
        QTest::mouseClick(button, Qt::LeftButton);
        // A second message proves that the first failure left the button working and no search
        // pending. The dialog still has not finished.
        QTRY_COMPARE_WITH_TIMEOUT(answers.seen().size(), 2, 20000);
        QCOMPARE(finished.size(), 0);
    }

    void recommendedWithoutGameVersionsSaysWhy()
    {
        m_fixture = std::make_unique<NewInstanceFixture>();
        // The failing answer is set before the dialog exists, so its first request for the game
        // versions already gets it.
        m_fixture->server->route(QStringLiteral("/meta/net.minecraft/index.json"), TestHttpServer::Response::withStatus(503));
        NewInstanceDialog dialog(QString(), {}, {}, nullptr, true);
        DialogAnswers answers;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // openAndLoad cannot be used here, because it waits for rows that never come. It is enough
        // that the list has stopped loading.
        VersionSelectWidget* games = gameList(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(!games->isLoading(), 20000);
        auto* button = child<QPushButton>(dialog, "recommendedButton");
        // A list that failed is not one still loading: the button says why it cannot be used.
        QVERIFY(!button->isEnabled());
        QCOMPARE(button->text(), QStringLiteral("Create recommended instance: no Minecraft versions could be loaded"));
        QVERIFY(button->toolTip().contains(QStringLiteral("Service Unavailable")));
    }

    void closingWhileForgeLoadsDoesNothing()
    {
        m_fixture = std::make_unique<NewInstanceFixture>();
        // With Quilt as default, opening the page leaves the Forge list alone, so its load starts
        // with the click on the recommended button.
        m_fixture->services->set(QStringLiteral("CreationDefaultLoader"), QStringLiteral("org.quiltmc.quilt-loader"));
        // The Forge list answers late, so the dialog is gone before it has loaded.
        m_fixture->repo->listDelayMs.insert(QStringLiteral("net.minecraftforge"), 300);
        m_fixture->repo->publish();
        // The dialog is held by a pointer so that it can be destroyed in the middle of the test.
        // The empty arguments are spelled out with their types because make_unique cannot deduce
        // them from empty braces.
        auto dialog = std::make_unique<NewInstanceDialog>(QString(), QString(), QMap<QString, QString>{}, nullptr, true);
        QVERIFY(openAndLoad(*dialog));
        QTest::mouseClick(child<QPushButton>(*dialog, "recommendedButton"), Qt::LeftButton);
        // Waiting for the request to reach the server makes sure that the load is under way.
        // Without it the dialog could be gone before anything had been asked for, and the test
        // would prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(m_fixture->server->hits(QStringLiteral("/meta/net.minecraftforge/index.json")) > 0, 20000);
        dialog.reset();
        // The list is taken from the metadata index and outlives the dialog, so its load can still
        // complete after the dialog is gone.
        Meta::VersionList::Ptr forge = m_fixture->services->metadataIndex()->get(QStringLiteral("net.minecraftforge"));
        forge->waitToLoad();
        QVERIFY(forge->isLoaded());
        // Delivers events still queued from the finished load, so that a late reaction would show
        // up before the instances are counted.
        QCoreApplication::processEvents();
        QCOMPARE(m_fixture->list->count(), 0);
    }
};

// Supplies the main function with the application object that widgets need. The moc file is
// included below because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(CustomPageTest)
#include "tst_CustomPage.moc"
