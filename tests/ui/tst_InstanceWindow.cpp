/*
 * Checks the page dialog, the instance window and the launcher log window: which pages are listed,
 * when pages are applied, and what is saved on closing. makeInstance() writes an instance to a
 * temporary folder and opens it with the services that init() sets up afresh for every test. A
 * page provider creates the pages, a PageContainer holds them all, and its filter model decides
 * which are listed, so a page can exist without being listed. Resolution and page loading run in
 * the event loop, hence the many QTRY checks.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>

#include "FileSystem.h"
#include "GameInstanceFolder.h"
#include "ServersModel.h"
#include "ShellTestServices.h"
#include "SizeChecks.h"
#include "TestLaunchSteps.h"
#include "TestPages.h"
#include "TestUtil.h"
#include "UiShots.h"
#include "instancewindow/InstancePageProvider.h"
#include "instancewindow/InstanceWindow.h"
#include "instancewindow/ViewLogWindow.h"
#include "pages/BasePage.h"
#include "pages/PageContainer.h"
#include "pages/PageDialog.h"
#include "pages/PageEntryFilterModel.h"
#include "pages/PageModel.h"
#include "pages/instance/LogPage.h"
#include "pages/instance/ManagedPackPage.h"
#include "profile/PackProfile.h"

namespace {
// A page with a line edit, to press Enter in.
class EditPage : public TestPage {
public:
    EditPage() : TestPage(QStringLiteral("edit"), QStringLiteral("Edit"))
    {
        // The page is the parent and deletes the edit, so the public pointer is valid only as long
        // as the page is.
        edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("field"));
    }
    QLineEdit* edit;
};

class EditProvider : public BasePageProvider {
public:
    QList<BasePage*> getPages() override
    {
        // Each call makes a new page and keeps a pointer to the latest. The pointer is null until
        // a dialog or container has asked for the pages.
        page = new EditPage;
        return {page};
    }
    QString dialogTitle() override { return QStringLiteral("Settings"); }
    EditPage* page = nullptr;
};

const QByteArray modernGame =
    R"({"formatVersion": 1, "uid": "net.minecraft", "name": "Minecraft", "version": "1.20.1", "type": "release",
        "releaseTime": "2023-06-12T13:25:51+00:00", "mainClass": "net.minecraft.client.main.Main"})";
const QByteArray legacyGame =
    R"({"formatVersion": 1, "uid": "net.minecraft", "name": "Minecraft", "version": "1.5.2", "type": "release",
        "releaseTime": "2013-04-25T15:45:00+00:00", "mainClass": "net.minecraft.client.Minecraft"})";
// The same game as legacyGame apart from the trait, so a difference in the listed pack pages can
// only come from the trait.
const QByteArray legacyTextureGame =
    R"({"formatVersion": 1, "uid": "net.minecraft", "name": "Minecraft", "version": "1.5.2", "type": "release",
        "releaseTime": "2013-04-25T15:45:00+00:00", "mainClass": "net.minecraft.client.Minecraft",
        "+traits": ["texturepacks"]})";
const QByteArray legacyForge = R"({"formatVersion": 1, "uid": "net.minecraftforge", "name": "Forge", "version": "7.8.1.738"})";
}  // namespace

class InstanceWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ShellTestServices> m_services;

    // Writes the patch files and the component list first, then opens the instance from them.
    // Forge, when asked for, follows the game in the list. The pointer is shared because page
    // providers and windows are handed it as well.
    std::shared_ptr<MinecraftInstance> makeInstance(const QByteArray& game, bool withForge = false, bool load = true)
    {
        GameInstanceFolder folder(QDir(m_dir->path()).filePath(QStringLiteral("instances/inst")));
        folder.writePatch(QStringLiteral("net.minecraft"), game);
        QByteArray components = "[{\"uid\": \"net.minecraft\", \"important\": true}";
        if (withForge) {
            folder.writePatch(QStringLiteral("net.minecraftforge"), legacyForge);
            components += ", {\"uid\": \"net.minecraftforge\"}";
        }
        folder.writeComponents(components + "]");
        std::shared_ptr<MinecraftInstance> instance = folder.open(m_services->settings());
        if (load)
            GameInstanceFolder::load(*instance);
        return instance;
    }

    static QStringList listedIds(PageContainer* container)
    {
        QStringList ids;
        auto* model = container->filterModel();
        // Goes from the filtered row to the row of the page model and uses that as an index into
        // pages(), so model rows and pages must stay in the same order. Pages that are filtered
        // out do not show up in the result.
        for (int row = 0; row < model->rowCount(); ++row)
            ids.append(container->pageModel()->pages().at(model->mapToSource(model->index(row, 0)).row())->id());
        return ids;
    }

private Q_SLOTS:
    // Runs once, before the first test, so that nothing in this process has connected yet. The
    // socket does not exist, so code that looks for the system bus finds none and the tests do not
    // depend on the machine's own.
    void initTestCase() { qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/tarvel-test-bus"); }
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_services = std::make_unique<ShellTestServices>(m_dir->path());
        // Points metadata lookups at the local machine, so that resolving components does not
        // depend on an outside server.
        m_services->set(QStringLiteral("MetaURLOverride"), QStringLiteral("http://127.0.0.1:9/"));
    }
    void cleanup()
    {
        // The services work inside the temporary folder, so they go first.
        m_services.reset();
        m_dir.reset();
    }

    void pageDialogOkApplies()
    {
        TestPageProvider provider({"a", "b"}, QStringLiteral("Settings"));
        PageDialog dialog(&provider, QStringLiteral("b"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Settings"));
        QSignalSpy applied(&dialog, &PageDialog::applied);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        UiShots::save(&dialog, QStringLiteral("PageDialog"));
        dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(applied.size(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The dialog was opened on "b", yet "a" is applied too: OK applies all pages, not just the
        // one on view.
        QCOMPARE(provider.created.at(0)->applied, 1);
        // The services are new for each test, so a value here can only have been saved by this
        // dialog.
        QVERIFY(!m_services->settings()->get(QStringLiteral("PagedGeometry")).toString().isEmpty());
    }

    void pageDialogCloseButtonAppliesAndRefusalKeepsItOpen()
    {
        TestPageProvider provider({"a", "b"});
        PageDialog dialog(&provider);
        QSignalSpy applied(&dialog, &PageDialog::applied);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The first page refuses, which must stop everything after it: the second page is not
        // applied, the signal is not sent and the dialog stays open.
        provider.created.at(0)->applyResult = false;
        dialog.findChild<QToolButton*>(QStringLiteral("windowCloseButton"))->click();
        QVERIFY(dialog.isVisible());
        QCOMPARE(provider.created.at(1)->applied, 0);
        QCOMPARE(applied.size(), 0);
        // With the refusal gone, the same button applies and closes. The second page's count of 1
        // shows that the refused attempt did not reach it.
        provider.created.at(0)->applyResult = true;
        dialog.findChild<QToolButton*>(QStringLiteral("windowCloseButton"))->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(applied.size(), 1);
        QCOMPARE(provider.created.at(1)->applied, 1);
    }

    void pageDialogCancelAndEscapeApplyNothing_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("cancel") << false;
        QTest::newRow("escape") << true;
    }
    void pageDialogCancelAndEscapeApplyNothing()
    {
        QFETCH(bool, escape);
        TestPageProvider provider({"a"});
        PageDialog dialog(&provider);
        QSignalSpy applied(&dialog, &PageDialog::applied);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        if (escape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Cancel)->click();
        // Both ways out count as a rejection: no page is applied, no signal is sent, and the
        // geometry, which OK does save, stays unset.
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(applied.size(), 0);
        QCOMPARE(provider.created.at(0)->applied, 0);
        QVERIFY(m_services->settings()->get(QStringLiteral("PagedGeometry")).toString().isEmpty());
    }

    void enterInAFieldDoesNotAccept()
    {
        EditProvider provider;
        PageDialog dialog(&provider);
        QSignalSpy applied(&dialog, &PageDialog::applied);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // QLineEdit passes Return on to its parents, and a QDialog answers it by clicking its
        // default button. Without care in the dialog, Enter in a field would therefore apply the
        // settings and close.
        provider.page->edit->setFocus();
        QTest::keyClick(provider.page->edit, Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        QCOMPARE(applied.size(), 0);
        QCOMPARE(provider.page->applied, 0);
    }

    void instancePagesInOrder_data()
    {
        QTest::addColumn<QString>("packType");
        QTest::addColumn<bool>("managed");
        QTest::addColumn<bool>("flameKey");
        QTest::addColumn<bool>("legacyForge");
        QTest::addColumn<QStringList>("expected");
        // The twelve pages listed for a plain modern instance. The other lists are made from it by
        // putting one page in: managed_pack right after "version", coremods right after "mods".
        const QStringList fresh{"version",     "mods",  "resourcepacks", "shaderpacks", "worlds",  "servers",
                                "screenshots", "notes", "statistics",    "settings",    "console", "logs"};
        QStringList withPack = fresh;
        withPack.insert(1, QStringLiteral("managed_pack"));
        QStringList withCoreMods = fresh;
        withCoreMods.insert(2, QStringLiteral("coremods"));
        QTest::newRow("fresh") << QString() << false << false << false << fresh;
        QTest::newRow("modrinth pack") << "modrinth" << true << false << false << withPack;
        // The type is compared with its exact case, so this one is treated as an unknown pack and
        // its page is not listed.
        QTest::newRow("Modrinth spelled wrong") << "Modrinth" << true << false << false << fresh;
        // A flame pack needs the application's flame capability as well; without it the instance
        // is handled like one without a pack.
        QTest::newRow("flame without key") << "flame" << true << false << false << fresh;
        QTest::newRow("flame with key") << "flame" << true << true << false << withPack;
        QTest::newRow("legacy forge") << QString() << false << false << true << withCoreMods;
    }
    void instancePagesInOrder()
    {
        QFETCH(QString, packType);
        QFETCH(bool, managed);
        QFETCH(bool, flameKey);
        QFETCH(bool, legacyForge);
        QFETCH(QStringList, expected);
        // The capability and the pack settings are in place before the container asks for the
        // pages, because the kind of the managed pack page depends on them.
        if (flameKey)
            m_services->setCapabilities(Tarvel::ApplicationServices::SupportsFlame);
        auto instance = makeInstance(legacyForge ? legacyGame : modernGame, legacyForge);
        instance->settings()->set(QStringLiteral("ManagedPackType"), packType);
        instance->settings()->set(QStringLiteral("ManagedPack"), managed);
        InstancePageProvider provider(instance);
        QCOMPARE(provider.dialogTitle(), QStringLiteral("Edit Instance (%1)").arg(instance->name()));
        PageContainer container(&provider, QStringLiteral("console"));
        QTRY_COMPARE(listedIds(&container), expected);
        // The count is the same in every row, since all pages are created and only the listing
        // varies: the twelve of the plain list plus the five checked next.
        QCOMPARE(container.pageModel()->pages().size(), 17);
        for (const char* id : {"managed_pack", "coremods", "nilmods", "datapacks", "texturepacks"})
            QVERIFY2(container.getPage(QString::fromLatin1(id)), id);
        QCOMPARE(container.selectedPage()->id(), QStringLiteral("console"));
        // Every other instance gets the generic kind, which is never listed.
        const char* kind = packType == QLatin1String("modrinth")            ? "ModrinthManagedPackPage"
                           : packType == QLatin1String("flame") && flameKey ? "FlameManagedPackPage"
                                                                            : "GenericManagedPackPage";
        // BasePage is not a QWidget itself, so this casts across to the widget side of the page,
        // whose meta object gives the class name.
        auto* managedPack = dynamic_cast<QWidget*>(container.getPage(QStringLiteral("managed_pack")));
        QVERIFY(managedPack);
        QCOMPARE(managedPack->metaObject()->className(), kind);
    }

    // The window's component page reads the list again as it opens; the pack pages listed follow
    // the game's traits once that resolution ends, and the page shown stays.
    void packPagesFollowTheGameTraits_data()
    {
        QTest::addColumn<QByteArray>("game");
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("notListed");
        QTest::newRow("legacy game with texture packs") << legacyTextureGame << "Texture packs"
                                                        << "Resource Packs";
        QTest::newRow("modern game") << modernGame << "Resource Packs"
                                     << "Texture packs";
    }
    void packPagesFollowTheGameTraits()
    {
        QFETCH(QByteArray, game);
        QFETCH(QString, listed);
        QFETCH(QString, notListed);
        auto instance = makeInstance(game);
        // The window shows itself and is deleted after it closes, so it is made with new and has
        // no owner here.
        auto* window = new InstanceWindow(instance);
        // A failing QVERIFY returns from the function at once. The guard closes the window on that
        // path too, so it does not live on into cleanup().
        const auto closeWindow = qScopeGuard([window] { window->close(); });
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto* container = window->findChild<PageContainer*>();
        QVERIFY(container);
        QTRY_VERIFY(!instance->packProfile()->currentUpdateTask());
        // Reads the list anew on each call, so that the retrying check below sees the pages as
        // they change.
        const auto names = [container] {
            QStringList shown;
            for (int row = 0; row < container->filterModel()->rowCount(); ++row)
                shown.append(container->filterModel()->index(row, 0).data(Qt::DisplayRole).toString());
            return shown;
        };
        QTRY_VERIFY2(names().contains(listed) && !names().contains(notListed), qPrintable(names().join(QLatin1String(", "))));
        // The listing changed while the console was open, and that must not move the selection.
        QCOMPARE(window->selectedPage()->id(), QStringLiteral("console"));
    }

    // The settings page is built while the window's component page resolves the list again: the
    // world chosen to join at launch is shown once the traits are known, and kept at the close.
    void worldToJoinSurvivesTheWindow()
    {
        // replace() changes the array in place, so it works on a copy of the constant. The trait
        // is put in front of "mainClass", which keeps the JSON valid.
        const QByteArray quickPlayGame =
            QByteArray(modernGame).replace(R"("mainClass")", R"("+traits": ["feature:is_quick_play_singleplayer"], "mainClass")");
        auto instance = makeInstance(quickPlayGame);
        // Both settings are stored before the window exists, so the settings page finds them when
        // it is built.
        instance->settings()->set(QStringLiteral("JoinServerOnLaunch"), true);
        instance->settings()->set(QStringLiteral("JoinWorldOnLaunch"), QStringLiteral("My World"));
        auto* window = new InstanceWindow(instance);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY(!instance->packProfile()->currentUpdateTask());
        QVERIFY(instance->traits().contains(QStringLiteral("feature:is_quick_play_singleplayer")));
        // A radio button counts as visible only while its page is on show, so the page is selected
        // before the button is checked.
        QVERIFY(window->selectPage(QStringLiteral("settings")));
        auto* worldJoin = window->findChild<QRadioButton*>(QStringLiteral("worldJoinButton"));
        QVERIFY(worldJoin);
        QTRY_VERIFY(worldJoin->isVisible());
        QVERIFY(worldJoin->isChecked());
        QVERIFY(window->close());
        // Read after the close, when a settings page that had lost the choice could have written
        // over the stored world.
        QCOMPARE(instance->settings()->get(QStringLiteral("JoinWorldOnLaunch")).toString(), QStringLiteral("My World"));
    }

    // Every page of an instance with a menu on its items: the menu opens on one item, whose
    // entries act on what is selected when one is chosen. Once another item is current, the menu
    // is closed and takes no choice.
    void aPageMenuOnAnItemTakesNoChoiceOnceAnotherIsCurrent()
    {
        // The old game together with Forge is what makes the coremods page appear, so its menu is
        // tested as well.
        auto instance = makeInstance(legacyGame, true);
        const QDir game(instance->gameRoot());
        // The smallest valid zip: the end record alone, 4 signature bytes and 18 zero bytes, 22 in
        // all. The length 4 is given so that exactly the signature is taken.
        const QByteArray emptyZip = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
        for (const char* folder : {"mods", "coremods", "resourcepacks", "shaderpacks"}) {
            // Each page needs two items, one to open the menu on and one to make current while it
            // is open.
            for (const char* name : {"first.zip", "second.zip"})
                FS::write(game.filePath(QStringLiteral("%1/%2").arg(QLatin1String(folder), QLatin1String(name))), emptyZip);
        }
        QFile level(TestUtil::dataPath(QStringLiteral("nbt/level.dat")));
        QVERIFY(level.open(QIODevice::ReadOnly));
        const QByteArray levelData = level.readAll();
        for (const char* world : {"First", "Second"})
            FS::write(game.filePath(QStringLiteral("saves/%1/level.dat").arg(QLatin1String(world))), levelData);
        Server first;
        first.name = QStringLiteral("First");
        first.address = QStringLiteral("first.example");
        Server second = first;
        second.name = QStringLiteral("Second");
        FS::write(game.filePath(QStringLiteral("servers.dat")), ServersModel::encode({first, second}));
        // QImage::save() does not create folders, so this one has to exist before the pictures are
        // saved.
        QVERIFY(QDir().mkpath(game.filePath(QStringLiteral("screenshots"))));
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        for (const char* name : {"first.png", "second.png"})
            QVERIFY(picture.save(game.filePath(QStringLiteral("screenshots/%1").arg(QLatin1String(name)))));

        InstancePageProvider provider(instance);
        PageContainer container(&provider, QStringLiteral("version"));
        container.resize(900, 600);
        container.show();
        QVERIFY(QTest::qWaitForWindowExposed(&container));
        // Collects the pages whose menu was really opened, so that the loop cannot pass by
        // skipping them all.
        QStringList judged;
        for (const QString& id : listedIds(&container)) {
            BasePage* page = container.getPage(id);
            auto* widget = dynamic_cast<QWidget*>(page);
            if (!widget)
                continue;
            for (QAbstractItemView* view : widget->findChildren<QAbstractItemView*>()) {
                // A header is a QAbstractItemView too and would turn up here, but it has no items
                // to open a menu on.
                if (view->contextMenuPolicy() != Qt::CustomContextMenu || qobject_cast<QHeaderView*>(view))
                    continue;
                const QString name = page->id() + QLatin1Char('/') + view->objectName();
                QVERIFY2(container.selectPage(page->id()), qPrintable(name));
                // Some pages read their items only after being opened, so the rows are awaited.
                // Both the first and the second are needed below.
                QTRY_VERIFY2_WITH_TIMEOUT(view->model() && view->model()->rowCount(view->rootIndex()) >= 2, qPrintable(name), 10000);
                QTRY_VERIFY2(view->isVisible(), qPrintable(name));
                const QModelIndex one = view->model()->index(0, 0, view->rootIndex());
                const QModelIndex other = view->model()->index(1, 0, view->rootIndex());
                view->selectionModel()->setCurrentIndex(one, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

                bool opened = false;
                bool closed = false;
                bool refused = false;
                // Queued before the menu is asked for. If the handler blocks in the menu's own
                // event loop, this runs inside that loop; if the handler returns at once, the
                // retrying check on opened runs it. When no menu is up, opened stays false and
                // that check fails.
                QTimer::singleShot(0, view, [&] {
                    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                    if (!menu)
                        return;
                    opened = true;
                    view->selectionModel()->setCurrentIndex(other, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                    closed = !menu->isVisible();
                    // Being hidden is not enough: the menu must be disabled as well, so that a
                    // choice already on its way is not carried out.
                    refused = !menu->isEnabled();
                    // Closes the menu even if the page failed to, so that a blocked handler
                    // returns and the test can report the failure.
                    menu->close();
                });
                // Emitted directly, with no mouse involved. The position is in viewport
                // coordinates, as visualRect() gives it.
                Q_EMIT view->customContextMenuRequested(view->visualRect(one).center());
                QTRY_VERIFY2(opened, qPrintable(name));
                QVERIFY2(closed, qPrintable(name));
                QVERIFY2(refused, qPrintable(name));
                judged.append(page->id());
            }
        }
        // These pages must have been judged; a page that loses its menu or its listing fails here
        // instead of being passed over.
        for (const char* id : {"version", "mods", "coremods", "worlds", "servers", "screenshots"})
            QVERIFY2(judged.contains(QLatin1String(id)), id);
    }

    void dataPacksFollowTheSetting()
    {
        auto instance = makeInstance(modernGame);
        InstancePageProvider provider(instance);
        PageContainer container(&provider, QStringLiteral("console"));
        QVERIFY(!listedIds(&container).contains(QStringLiteral("datapacks")));
        instance->settings()->set(QStringLiteral("GlobalDataPacksEnabled"), true);
        // Checked without waiting, so the listing has to follow the setting within the set() call.
        QVERIFY(listedIds(&container).contains(QStringLiteral("datapacks")));
    }

    void windowOpensOnConsoleAndFollowsTheRunningCount()
    {
        auto instance = makeInstance(modernGame);
        auto* window = new InstanceWindow(instance);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY2(SizeChecks::roomyFault(window).isEmpty(), qPrintable(SizeChecks::roomyFault(window)));
        QCOMPARE(window->selectedPage()->id(), QStringLiteral("console"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Console window for ") + instance->name());
        // getPage() gives null for the console although it is the page on view, so code that needs
        // the console has to go through selectedPage().
        QCOMPARE(window->getPage(QStringLiteral("console")), nullptr);
        QVERIFY(!window->killButton()->isEnabled());
        UiShots::save(window, QStringLiteral("InstanceWindow"));

        window->launchButton()->click();
        // The services only record the request; the running state is changed by hand below.
        QCOMPARE(m_services->launched.size(), 1);
        // Leaves the console, so that the jump back to it when the instance starts can be seen.
        window->selectPage(QStringLiteral("notes"));
        instance->setRunning(true);
        QVERIFY(window->killButton()->isEnabled());
        QCOMPARE(window->selectedPage()->id(), QStringLiteral("console"));
        window->killButton()->click();
        QCOMPARE(m_services->killed.size(), 1);
        // Moves away again: stopping, unlike starting, must leave the page the user is on.
        window->selectPage(QStringLiteral("notes"));
        instance->setRunning(false);
        QVERIFY(!window->killButton()->isEnabled());
        QCOMPARE(window->selectedPage()->id(), QStringLiteral("notes"));

        QSignalSpy closing(window, &InstanceWindow::isClosing);
        // Becomes null once the window is deleted. That happens in the event loop after the close,
        // so it is awaited, while the signal is expected during the click itself.
        QPointer<InstanceWindow> guard(window);
        window->findChild<QPushButton*>(QStringLiteral("closeButton"))->click();
        QCOMPARE(closing.size(), 1);
        QTRY_VERIFY(!guard);
        QVERIFY(!m_services->settings()->get(QStringLiteral("ConsoleWindowGeometry")).toString().isEmpty());
        QVERIFY(!m_services->settings()->get(QStringLiteral("ConsoleWindowState")).toString().isEmpty());
    }

    // The console opened after a launch failed and its runner let it go: the launch's log, at its end.
    void consoleAfterAFailedLaunchShowsTheEnd()
    {
        auto instance = makeInstance(modernGame);
        {
            LaunchTask::Ptr task = LaunchTask::create(instance.get());
            instance->setLaunchTask(task);
            auto* step = new ScriptedStep(task.get(), QStringLiteral("game"), ScriptedStep::Behaviour::Fail, nullptr);
            // Enough lines to overflow the view. With a short log the scroll bar's maximum would
            // be 0 and standing at the end would prove nothing.
            for (int i = 0; i < 300; i++)
                step->outputLines.append(QStringLiteral("[main/INFO]: loading part %1").arg(i));
            step->outputLines.append(QStringLiteral("[main/ERROR]: The game crashed"));
            task->appendStep(LaunchStep::Ptr(step));
            // The step has its lines and is part of the task by now, as it runs through within
            // start(): the task is already finished on the next line.
            task->start();
            QVERIFY(task->isFinished());
        }
        auto* window = new InstanceWindow(instance);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->selectedPage()->id(), QStringLiteral("console"));
        auto* view = window->findChild<LogPage*>()->findChild<QPlainTextEdit*>(QStringLiteral("text"));
        QVERIFY(view);
        QTRY_VERIFY(view->toPlainText().contains(QStringLiteral("The game crashed")));
        QScrollBar* bar = view->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // Retried, because the view can scroll to the end some time after the text has arrived.
        QTRY_COMPARE(bar->value(), bar->maximum());
        const QTextCursor last(view->document()->find(QStringLiteral("The game crashed")).block());
        // Looks at what is on view and not just at the bar: the start of the crash line must lie
        // inside the viewport. cursorRect() is in viewport coordinates, so the two can be compared
        // directly.
        QVERIFY(view->viewport()->rect().contains(view->cursorRect(last)));
        UiShots::save(window, QStringLiteral("InstanceWindow-failed-launch"));
        window->close();
    }

    void managedPackPageKnowsItsWindow()
    {
        auto instance = makeInstance(modernGame);
        // Set before the window is built, since the page provider picks the kind of managed pack
        // page from these settings.
        instance->settings()->set(QStringLiteral("ManagedPackType"), QStringLiteral("modrinth"));
        instance->settings()->set(QStringLiteral("ManagedPack"), true);
        auto* window = new InstanceWindow(instance);
        QPointer<InstanceWindow> guard(window);
        auto* page = window->findChild<ManagedPackPage*>();
        QVERIFY(page);
        QCOMPARE(page->instanceWindow(), window);
        // Opening the window alone leaves the callback empty.
        QVERIFY(!page->completionCallback);
        window->close();
        QTRY_VERIFY(!guard);
    }

    void vanishedInstanceClosesWithoutApply()
    {
        auto instance = makeInstance(modernGame);
        auto* window = new InstanceWindow(instance);
        QSignalSpy closing(window, &InstanceWindow::isClosing);
        instance->invalidate();
        // The window closes within invalidate(), so no wait is needed. The geometry is saved on
        // this path as well.
        QCOMPARE(closing.size(), 1);
        QVERIFY(!m_services->settings()->get(QStringLiteral("ConsoleWindowGeometry")).toString().isEmpty());
    }

    void launcherLogWindow()
    {
        auto* window = new ViewLogWindow;
        QVERIFY2(SizeChecks::roomyFault(window).isEmpty(), qPrintable(SizeChecks::roomyFault(window)));
        // The page is opened along with the window; nothing has selected it here.
        QVERIFY(window->page()->isOpen);
        QCOMPARE(window->page()->id(), QStringLiteral("launcher-logs"));
        QCOMPARE(window->windowTitle(), QStringLiteral("View Launcher Logs"));
        QSignalSpy closing(window, &ViewLogWindow::isClosing);
        BasePage* page = window->page();
        window->close();
        QCOMPARE(closing.size(), 1);
        Q_UNUSED(page)
    }
};

QTEST_MAIN(InstanceWindowTest)
#include "tst_InstanceWindow.moc"
