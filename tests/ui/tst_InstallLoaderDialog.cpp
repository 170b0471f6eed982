/*
 * Drives the loader install dialog against a local HTTP server with made-up version metadata, and
 * checks what its pages list, preselect and install. init() builds a fresh folder, services,
 * server and metadata repository for every test function and data row, and points the services at
 * that repository. A test writes an instance to disk with makeInstance(), builds the dialog on its
 * PackProfile and calls open(), which shows one page and waits for its list. Loading and component
 * resolution run on after the call that starts them, so tests wait on isLoading() or
 * currentUpdateTask() before they read results.
 */
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "DialogAnswers.h"
#include "GameInstanceFolder.h"
#include "ScopedReadOnlyFolder.h"
#include "SizeChecks.h"
#include "TestHttpServer.h"
#include "TestMetadataRepo.h"
#include "TestServices.h"
#include "UiShots.h"
#include "dialogs/InstallLoaderDialog.h"
#include "dialogs/InstallLoaderPage.h"
#include "pages/PageContainer.h"
#include "pages/PageModel.h"
#include "profile/PackProfile.h"
#include "versionselect/VersionListView.h"
#include "versionselect/VersionProxyModel.h"

namespace {

// The version goes into the JSON unescaped, so it must hold no quote or backslash. The release
// time is the same for every version: games 1.12.2 and 1.20.1 made here differ in the version
// string alone.
QByteArray gamePatch(const QString& version)
{
    return QStringLiteral(R"({"formatVersion": 1, "uid": "net.minecraft", "name": "Minecraft", "version": "%1", "type": "release",
        "releaseTime": "2017-09-18T08:39:46+00:00", "mainClass": "net.minecraft.client.main.Main"})")
        .arg(version)
        .toUtf8();
}

// Ties a loader version to exactly one game version: forGame("1.20.1") gives a "requires" list
// with net.minecraft equal to 1.20.1. Loader versions added with {} in its place name no game at
// all.
QJsonObject forGame(const QString& version)
{
    return {{"requires", QJsonArray{QJsonObject{{"uid", "net.minecraft"}, {"equals", version}}}}};
}

// Reads the display texts through the proxy, so filtered rows are left out, then sorts them as
// plain strings. Expected lists must be written in that sorted order, and a test that cares about
// the row order has to read the proxy itself.
QStringList shown(InstallLoaderPage* page)
{
    QStringList names;
    for (int row = 0; row < page->proxy()->rowCount(); ++row)
        names.append(page->proxy()->index(row, 0).data().toString());
    names.sort();
    return names;
}

const QString fabric = QStringLiteral("net.fabricmc.fabric-loader");
const QString forge = QStringLiteral("net.minecraftforge");

}  // namespace

class InstallLoaderDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // The members are declared in the order in which init() builds them, so that destruction
    // without cleanup() also runs from the repository back to the folder.
    std::unique_ptr<TestServices> m_services;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TestMetadataRepo> m_repo;

    // A game instance on that version, with extra components as "uid": "version" pairs.
    std::unique_ptr<MinecraftInstance> makeInstance(const QString& gameVersion, const QMap<QString, QString>& extra = {})
    {
        GameInstanceFolder folder(QDir(m_dir->path()).filePath(QStringLiteral("instances/inst")));
        folder.writePatch(QStringLiteral("net.minecraft"), gamePatch(gameVersion));
        // The list names only uids; the versions stand in the patch files. With Forge 47.2.0 as
        // the extra it becomes [{"uid": "net.minecraft", "important": true}, {"uid":
        // "net.minecraftforge"}]. The closing bracket is added after the loop, so an empty map
        // still gives valid JSON.
        QByteArray components = "[{\"uid\": \"net.minecraft\", \"important\": true}";
        for (auto it = extra.cbegin(); it != extra.cend(); ++it) {
            folder.writePatch(
                it.key(),
                QStringLiteral(R"({"formatVersion": 1, "uid": "%1", "name": "%1", "version": "%2"})").arg(it.key(), it.value()).toUtf8());
            components += ", {\"uid\": \"" + it.key().toUtf8() + "\"}";
        }
        folder.writeComponents(components + "]");
        auto instance = folder.open(m_services->settings());
        // A failed load gives null, which callers check before they touch the profile.
        if (!GameInstanceFolder::load(*instance))
            return nullptr;
        return instance;
    }

    static InstallLoaderPage* page(InstallLoaderDialog& dialog, const QString& uid)
    {
        // The cast also gives null for a page of another class, so callers that wait on a page
        // check the result or know the uid to be one of the dialog's own.
        return dynamic_cast<InstallLoaderPage*>(dialog.container()->getPage(uid));
    }

    // Shows the page and waits until its list is in.
    static InstallLoaderPage* open(InstallLoaderDialog& dialog, const QString& uid)
    {
        // Null covers three failures: the container refuses the page, the page is of another
        // class, or its list is not in after 20 seconds. A page that has already loaded passes the
        // wait at once, so calling this again costs nothing.
        if (!dialog.container()->selectPage(uid))
            return nullptr;
        InstallLoaderPage* shownPage = page(dialog, uid);
        if (!shownPage || !QTest::qWaitFor([shownPage] { return !shownPage->isLoading(); }, 20000))
            return nullptr;
        return shownPage;
    }

    static QPushButton* okButton(InstallLoaderDialog& dialog)
    {
        // Found by object name, so renaming the button box in the dialog breaks these tests.
        return dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok);
    }

    // A profile without a task counts as resolved at once. Check first that a task was started, as
    // acceptingInstallsTheChoice() does, or the wait proves nothing.
    static bool waitForResolution(PackProfile* profile)
    {
        return QTest::qWaitFor([profile] { return !profile->currentUpdateTask(); }, 20000);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_services = std::make_unique<TestServices>(m_dir->path());
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->listen());
        m_repo = std::make_unique<TestMetadataRepo>(*m_server);
        // Set before a test opens an instance or a dialog, so that metadata lookups go to the
        // local server from the start.
        m_services->set(QStringLiteral("MetaURLOverride"), m_repo->baseUrl());
        m_repo->addVersion("net.neoforged", "47.1.100", forGame("1.20.1"));
        // For game 1.12.2 the flag is set on 14.23.5.2859 and not on 14.23.5.2860. The test for
        // the installed version relies on this: the flagged version and the installed one must
        // differ, or it could not tell which of them decides the preselection.
        m_repo->addVersion(forge, "14.23.5.2859", forGame("1.12.2"), true);
        m_repo->addVersion(forge, "14.23.5.2860", forGame("1.12.2"), false, "2021-01-01T00:00:00+00:00");
        m_repo->addVersion(forge, "47.2.0", forGame("1.20.1"), true);
        // Neither Fabric nor Quilt names a required game version, so whether they are listed
        // cannot come from the "requires" data.
        m_repo->addVersion(fabric, "0.15.0", {}, true);
        m_repo->addVersion(fabric, "0.14.0", {}, false, "2019-01-01T00:00:00+00:00");
        m_repo->addVersion("org.quiltmc.quilt-loader", "0.23.0");
        m_repo->addVersion("com.mumfrey.liteloader", "1.12.2-SNAPSHOT", forGame("1.12.2"));
        m_repo->addVersion("com.mumfrey.liteloader", "1.5.2", forGame("1.5.2"));
        // Comes after all addVersion() calls, so that what is published holds every version above.
        m_repo->publish();
    }
    void cleanup()
    {
        // Torn down against the order of init(): the repository was built on the server, and the
        // services work inside the temporary folder, so each goes before what it rests on.
        m_repo.reset();
        m_server.reset();
        m_services.reset();
        m_dir.reset();
    }

    void pagesFollowTheGameVersion_data()
    {
        QTest::addColumn<QString>("game");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QStringList>("versions");
        // The repository does hold Fabric and Quilt versions without a required game, so an empty
        // list here means that the page itself turned down game 1.12.2. Game 1.14 below is the
        // lowest one expected to show them.
        QTest::newRow("old game: no Fabric") << "1.12.2" << fabric << QStringList{};
        QTest::newRow("old game: no Quilt") << "1.12.2"
                                            << "org.quiltmc.quilt-loader" << QStringList{};
        QTest::newRow("old game: its Forge") << "1.12.2" << forge << QStringList{"14.23.5.2859", "14.23.5.2860"};
        // LiteLoader 1.5.2 is published too, but it requires game 1.5.2 and so must not appear.
        QTest::newRow("old game: its LiteLoader") << "1.12.2"
                                                  << "com.mumfrey.liteloader" << QStringList{"1.12.2-SNAPSHOT"};
        QTest::newRow("new game: Fabric without a game version") << "1.20.1" << fabric << QStringList{"0.14.0", "0.15.0"};
        QTest::newRow("oldest supported game") << "1.14"
                                               << "org.quiltmc.quilt-loader" << QStringList{"0.23.0"};
        QTest::newRow("new game: its Forge") << "1.20.1" << forge << QStringList{"47.2.0"};
        QTest::newRow("new game: its NeoForge") << "1.20.1"
                                                << "net.neoforged" << QStringList{"47.1.100"};
    }
    void pagesFollowTheGameVersion()
    {
        QFETCH(QString, game);
        QFETCH(QString, uid);
        QFETCH(QStringList, versions);
        auto instance = makeInstance(game);
        QVERIFY(instance);
        InstallLoaderDialog dialog(instance->packProfile(), uid);
        InstallLoaderPage* loader = open(dialog, uid);
        QVERIFY(loader);
        QCOMPARE(shown(loader), versions);
        // Checked for the filled lists as well: the text depends on the game version alone and is
        // in place whether or not it is on view.
        QCOMPARE(loader->view()->emptyString(), QStringLiteral("No versions are currently available for Minecraft %1").arg(game));
        // Wrapping the tag in a QByteArray compares the characters; two plain char pointers would
        // be compared as addresses.
        if (QByteArray(QTest::currentDataTag()) == "old game: no Fabric") {
            dialog.show();
            UiShots::save(&dialog, QStringLiteral("InstallLoaderDialog-empty"));
        }
    }

    void firstPageFromTheUid_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("selected");
        QTest::newRow("Fabric") << fabric << fabric;
        QTest::newRow("LiteLoader") << "com.mumfrey.liteloader"
                                    << "com.mumfrey.liteloader";
        // Both a uid without a page and an empty one fall back to the first page in the order
        // checked below.
        QTest::newRow("unknown uid") << "org.example.nothing"
                                     << "net.neoforged";
        QTest::newRow("none") << QString() << "net.neoforged";
    }
    void firstPageFromTheUid()
    {
        QFETCH(QString, uid);
        QFETCH(QString, selected);
        auto instance = makeInstance("1.20.1");
        QVERIFY(instance);
        InstallLoaderDialog dialog(instance->packProfile(), uid);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Install Loader"));
        QVERIFY2(SizeChecks::roomyFault(&dialog).isEmpty(), qPrintable(SizeChecks::roomyFault(&dialog)));
        QVERIFY(dialog.container()->selectedPage());
        QCOMPARE(dialog.container()->selectedPage()->id(), selected);
        QStringList ids;
        for (BasePage* each : dialog.container()->pageModel()->pages())
            ids.append(each->id());
        // All five pages exist, in this order, whatever page was asked for.
        QCOMPARE(ids, (QStringList{"net.neoforged", forge, fabric, "org.quiltmc.quilt-loader", "com.mumfrey.liteloader"}));
        // The event loop runs until the selected page has its list, so the test does not end in
        // the middle of a load.
        QTRY_VERIFY_WITH_TIMEOUT(!page(dialog, selected)->isLoading(), 20000);
    }

    void installedVersionIsMarkedAndPreselected()
    {
        auto instance = makeInstance("1.12.2", {{forge, "14.23.5.2860"}});
        QVERIFY(instance);
        InstallLoaderDialog dialog(instance->packProfile(), forge);
        InstallLoaderPage* loader = open(dialog, forge);
        QVERIFY(loader);
        // The mark is part of the display text only; descriptor() below still gives the bare
        // version.
        QCOMPARE(shown(loader), (QStringList{"14.23.5.2859", "14.23.5.2860 (installed)"}));
        QVERIFY(loader->selectedVersion());
        // The installed version wins over the recommended one.
        QCOMPARE(loader->selectedVersion()->descriptor(), QStringLiteral("14.23.5.2860"));
        QVERIFY(okButton(dialog)->isEnabled());
        dialog.show();
        UiShots::save(&dialog, QStringLiteral("InstallLoaderDialog-installed"));
    }

    void okFollowsTheVisiblePage()
    {
        auto instance = makeInstance("1.12.2");
        QVERIFY(instance);
        // The NeoForge list never arrives, so its page is still loading when it is shown again.
        TestHttpServer::Response stalled = TestHttpServer::Response::ok(QByteArray(64, ' '), "application/json");
        // The route is replaced before the dialog exists, so no request for this list can get the
        // published answer.
        stalled.stallAfter = 0;
        m_server->route("/meta/net.neoforged/index.json", stalled);
        InstallLoaderDialog dialog(instance->packProfile(), forge);
        // No event has been processed since the dialog was built, so the Forge list cannot be in
        // yet and there is nothing to accept.
        QVERIFY(!okButton(dialog)->isEnabled());
        QVERIFY(open(dialog, forge));
        QVERIFY(okButton(dialog)->isEnabled());
        QVERIFY(dialog.container()->selectPage(fabric));
        QTRY_VERIFY_WITH_TIMEOUT(!page(dialog, fabric)->isLoading(), 20000);
        // Fabric has loaded, but its list is empty for game 1.12.2, so no version can be chosen.
        QVERIFY(!okButton(dialog)->isEnabled());
        QVERIFY(dialog.container()->selectPage(forge));
        // There is no wait here: the Forge page still has its list and its choice, so the button
        // must follow the page change at once.
        QVERIFY(okButton(dialog)->isEnabled());
        QVERIFY(dialog.container()->selectPage("net.neoforged"));
        QVERIFY(page(dialog, "net.neoforged")->isLoading());
        QVERIFY(!okButton(dialog)->isEnabled());
    }

    void refreshReloadsOnlyTheSelectedPage()
    {
        auto instance = makeInstance("1.20.1");
        QVERIFY(instance);
        InstallLoaderDialog dialog(instance->packProfile(), fabric);
        QVERIFY(open(dialog, forge));
        QVERIFY(open(dialog, fabric));
        // Opening a page again loads nothing.
        QVERIFY(open(dialog, forge));
        // Forge was selected twice and Fabric both started the dialog and was opened again, yet
        // each index was fetched once.
        QCOMPARE(m_server->hits("/meta/net.minecraftforge/index.json"), 1);
        QCOMPARE(m_server->hits("/meta/net.fabricmc.fabric-loader/index.json"), 1);
        dialog.findChild<QPushButton*>(QStringLiteral("refreshButton"))->click();
        // The click must put the page into the loading state before it returns. Otherwise this
        // wait could pass on the old list, and the count below could still be 1.
        QTRY_VERIFY_WITH_TIMEOUT(!page(dialog, forge)->isLoading(), 20000);
        QCOMPARE(m_server->hits("/meta/net.minecraftforge/index.json"), 2);
        QCOMPARE(m_server->hits("/meta/net.fabricmc.fabric-loader/index.json"), 1);
    }

    void acceptingInstallsTheChoice_data()
    {
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("OK") << false;
        QTest::newRow("double-click") << true;
    }
    void acceptingInstallsTheChoice()
    {
        QFETCH(bool, doubleClick);
        // Forge is installed beforehand so that the last check can show it untouched after Fabric
        // is added.
        auto instance = makeInstance("1.20.1", {{forge, "47.2.0"}});
        QVERIFY(instance);
        PackProfile* profile = instance->packProfile();
        InstallLoaderDialog dialog(profile, fabric);
        dialog.show();
        InstallLoaderPage* loader = open(dialog, fabric);
        QVERIFY(loader);
        QSignalSpy finished(&dialog, &QDialog::finished);
        if (doubleClick) {
            // Row 1 in the proxy's own order, not the sorted order of shown(). It is deliberately
            // not the version that plain OK installs, so the result shows that the double-click
            // took the row it hit.
            const QModelIndex older = loader->proxy()->index(1, 0);
            QCOMPARE(older.data().toString(), QStringLiteral("0.14.0"));
            const QRect cell = loader->view()->visualRect(older);
            // visualRect() is in viewport coordinates, so the clicks go to the viewport and not to
            // the view. The dialog was shown earlier, which gives the rows a layout to hit.
            QTest::mouseClick(loader->view()->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(loader->view()->viewport(), Qt::LeftButton, {}, cell.center());
        } else {
            okButton(dialog)->click();
        }
        QCOMPARE(finished.size(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(profile->getComponent(fabric));
        QVERIFY(!profile->getComponent(fabric)->isImportant());
        // The resolution that follows loads the chosen version's file.
        QVERIFY(profile->currentUpdateTask());
        QVERIFY(waitForResolution(profile));
        // Read only after the resolution has ended. OK takes the preselected 0.15.0, the
        // double-click the older 0.14.0.
        QCOMPARE(profile->getComponentVersion(fabric), doubleClick ? QStringLiteral("0.14.0") : QStringLiteral("0.15.0"));
        // Choosing one loader removes no other.
        QCOMPARE(profile->getComponentVersion(forge), QStringLiteral("47.2.0"));
    }

    // The installed Forge carries its own version file, which cannot be deleted: the new version
    // cannot be set, and the dialog says so and stays open instead of closing as if it had worked.
    void failedInstallIsShownAndKeepsTheDialog()
    {
        auto instance = makeInstance("1.12.2", {{forge, "14.23.5.2860"}});
        QVERIFY(instance);
        PackProfile* profile = instance->packProfile();
        InstallLoaderDialog dialog(profile, forge);
        dialog.show();
        InstallLoaderPage* loader = open(dialog, forge);
        QVERIFY(loader);
        QModelIndex other;
        // The installed row reads "14.23.5.2860 (installed)" and is preselected, so the other
        // version is looked up by its text and made current by hand.
        for (int row = 0; row < loader->proxy()->rowCount(); ++row) {
            if (loader->proxy()->index(row, 0).data().toString() == QLatin1String("14.23.5.2859"))
                other = loader->proxy()->index(row, 0);
        }
        QVERIFY(other.isValid());
        loader->view()->selectionModel()->setCurrentIndex(other, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        const QString patch = QDir(m_dir->path()).filePath(QStringLiteral("instances/inst/patches/%1.json").arg(forge));
        QVERIFY(QFileInfo::exists(patch));
        QSignalSpy finished(&dialog, &QDialog::finished);
        // Has to exist before the click, because it records the message box that the click brings
        // up.
        DialogAnswers answers;
        {
            // The folder is locked and not the file, since on Unix deleting a file needs write
            // permission on its folder. Only the click runs in this scope; the checks and the
            // removal of the temporary folder come after it.
            ScopedReadOnlyFolder readOnly(QFileInfo(patch).absolutePath());
            // Permissions do not bind every user, root for one. The deletion would then succeed
            // and the test would have nothing to show.
            if (!readOnly.holds())
                QSKIP("files cannot be made undeletable here");
            okButton(dialog)->click();
        }
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Error"));
        QCOMPARE(answers.seen().first().text,
                 QStringLiteral(
                     "Couldn't install Forge 14.23.5.2859: the customized version file of the installed Forge could not be removed."));
        // The refusal must leave everything as it was: dialog open, patch file present, old
        // version in the profile and no resolution started.
        QCOMPARE(finished.size(), 0);
        QVERIFY(dialog.isVisible());
        QVERIFY(QFileInfo::exists(patch));
        QCOMPARE(profile->getComponentVersion(forge), QStringLiteral("14.23.5.2860"));
        QVERIFY(!profile->currentUpdateTask());
    }

    void cancelChangesNothing()
    {
        auto instance = makeInstance("1.20.1");
        QVERIFY(instance);
        PackProfile* profile = instance->packProfile();
        InstallLoaderDialog dialog(profile, fabric);
        // The list is in before Cancel is clicked, so there is something to choose that Cancel has
        // to leave uninstalled.
        QVERIFY(open(dialog, fabric));
        dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Cancel)->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!profile->getComponent(fabric));
        QVERIFY(!profile->currentUpdateTask());
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its generated moc code has to be included
// after it for the test slots to be found.
QTEST_MAIN(InstallLoaderDialogTest)
#include "tst_InstallLoaderDialog.moc"
