/*
 * Runs a real MainWindow against a temporary data folder and checks what it selects, launches,
 * renames, deletes and shows. A test writes instance folders and settings first and then builds
 * the window, because the window reads both while it is being made. Calls that would leave the
 * window, such as launching or killing, end in ShellTestServices, which records them in lists the
 * tests count. Modal questions are answered by handlers queued in DialogAnswers before the action
 * that opens them. Many tests change the selection, the list or the disk while a question, a menu
 * or an editor is open, since later work must still concern the instance it was begun for.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <optional>

#include "AccountList.h"
#include "BuildConfig.h"
#include "DialogAnswers.h"
#include "FileSystem.h"
#include "GameInstanceFactory.h"
#include "InstanceList.h"
#include "LaunchController.h"
#include "LaunchNotice.h"
#include "MinecraftAccount.h"
#include "MinecraftInstance.h"
#include "ScopedCurrentFolder.h"
#include "ScopedEnvironmentVariable.h"
#include "ServersModel.h"
#include "ShellTestServices.h"
#include "ShownText.h"
#include "TestInstanceKind.h"
#include "TestUtil.h"
#include "ThemeContrast.h"
#include "UiLaunchInteraction.h"
#include "UiShots.h"
#include "dialogs/IconPickerDialog.h"
#include "home/InstanceSidebarDelegate.h"
#include "home/QuickPlayBar.h"
#include "home/TarvelHomePage.h"
#include "instanceview/InstanceProxyModel.h"
#include "mainwindow/MainWindow.h"
#include "skins/SkinViewport.h"
#include "widgets/TarvelUI.h"
#include "widgets/Toast.h"

// The program registers its bundles at start; the default face comes from the default skin in one.
static void initBundles()
{
    // The macro declares the bundle's init function at the spot where it stands, so it has to be
    // used in a function of the global namespace. That is why this is a free function which
    // initTestCase() calls, and not a line in the class.
    Q_INIT_RESOURCE(tarvel);
}

// The fixture is built anew for every test function and every data row: init() makes the folder,
// services and list, cleanup() takes them down. Windows are locals of the tests, so they are gone
// before cleanup() runs, also when a failed check returns early from the test.
class MainWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Gives the instance list its settings and keeps a raw pointer to that list in its instances
    // field. Neither owns the other, so the list has to go first and the pointer has to be cleared
    // before it does.
    std::unique_ptr<ShellTestServices> m_services;
    // The instance kind most tests run with. Two tests put a GameInstanceFactory in its place for
    // a while and must install this one again before they end.
    std::unique_ptr<TestInstanceFactory> m_factory;
    std::unique_ptr<InstanceList> m_instances;
    // Optional so that the variable is set in init() and put back in cleanup(), and not for the
    // whole life of the fixture, which spans all tests.
    std::optional<ScopedEnvironmentVariable> m_dataHome;

    QString instancesPath() const { return m_dir->filePath(QStringLiteral("instances")); }

    // Writes the folder of an instance, whose id is the folder's name. The list learns of it only
    // at the next loadList(). Extra settings are appended as raw lines and need their own line
    // ends: "iconKey=flame\n" for Beta gives the three lines InstanceType=OneSix, name=Beta,
    // iconKey=flame. A failed QVERIFY here leaves this helper and marks the test as failed, but
    // the calling test still goes on.
    void addInstance(const QString& id, const QString& name, const QByteArray& extra = QByteArray())
    {
        QVERIFY(writeTestInstance(QDir(instancesPath()).filePath(id), "InstanceType=OneSix\nname=" + name.toUtf8() + "\n" + extra));
    }

    // Loads the list before the window exists, so the stored SelectedInstance can be found in it
    // at construction. Folders and settings the window should start with must therefore be written
    // before this call. The window is returned hidden, and a test that needs focus, drawing or a
    // laid out list shows it itself.
    std::unique_ptr<MainWindow> makeWindow()
    {
        m_instances->loadList();
        auto window = std::make_unique<MainWindow>();
        window->resize(900, 600);
        return window;
    }

    // Finds an action by its object name. QVERIFY returns without a value and cannot be used in a
    // function that returns a pointer, so a missing name ends the whole program through qFatal.
    // Callers can use the result without a null check.
    static QAction* act(MainWindow& window, const char* name)
    {
        auto* action = window.findChild<QAction*>(QString::fromLatin1(name));
        if (!action)
            qFatal("no action %s", name);
        return action;
    }

    // What the sidebar's editor does: the name is stored at once, the folder follows later.
    void renameAsTheEditorDoes(MainWindow& window, const QString& id, const QString& name)
    {
        // The instance is looked up by its id as it was before the rename. If the folder moves,
        // that id no longer exists afterwards and the instance is found under the new folder name.
        const BaseInstance::Ptr instance = m_instances->getInstanceById(id);
        QVERIFY(instance);
        // Has to be read before setName(), because the window is told both names and the old one
        // would be lost.
        const QString before = instance->name();
        instance->setName(name);
        // Invoked by name with the default connection type, which is a direct call within one
        // thread. The question and the folder move are therefore finished when this returns, and
        // callers check the disk at once.
        QMetaObject::invokeMethod(&window, "renameInstanceFolder", Q_ARG(QString, id), Q_ARG(QString, before), Q_ARG(QString, name));
    }

    // Every file below a folder with its bytes: what "left alone" means for an instance.
    static QMap<QString, QByteArray> filesBelow(const QString& folder)
    {
        // A QMap is ordered by key, so two snapshots compare equal however the iterator walks the
        // folder. Keys are relative paths. A file that cannot be opened is entered as "?", which
        // keeps its name in the comparison. Empty folders leave no trace here, and a folder that
        // does not exist gives an empty map.
        QMap<QString, QByteArray> files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            files.insert(QDir(folder).relativeFilePath(path), file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("?"));
        }
        return files;
    }

    // What the user has of Delta, as the list and the disk show it.
    QStringList deltaRecord() const
    {
        // A missing Delta gives the single entry "gone", which cannot equal the four entries of a
        // Delta that is listed. Comparing a record taken before with one taken after thus also
        // catches that the instance vanished.
        const BaseInstance::Ptr delta = m_instances->getInstanceById(QStringLiteral("delta"));
        if (!delta)
            return {QStringLiteral("gone")};
        return {delta->name(), delta->iconKey(), m_instances->getInstanceGroup(QStringLiteral("delta")),
                delta->isPinned() ? QStringLiteral("pinned") : QString()};
    }

    // Returns null while no notice is up, so a caller has to be sure that a launch is being
    // prepared.
    static QToolButton* noticeCancel(MainWindow& window)
    {
        return window.launchNotice() ? window.launchNotice()->findChild<QToolButton*>(QStringLiteral("launchNoticeCancel")) : nullptr;
    }

private Q_SLOTS:
    void initTestCase() { initBundles(); }

    // The order follows the dependencies: the folder holds everything, the services take its path,
    // and the list takes the services' settings and the instances folder. The list is made but not
    // loaded, since the instances are written by the test that follows.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_services = std::make_unique<ShellTestServices>(m_dir->path());
        m_factory = std::make_unique<TestInstanceFactory>();
        QDir().mkpath(instancesPath());
        m_instances = std::make_unique<InstanceList>(m_services->settings(), instancesPath(), nullptr);
        m_services->instances = m_instances.get();
        // Set before a window is made, so that a data location read from the environment lies in
        // this test's folder and not in that of the user running the tests.
        m_dataHome.emplace("XDG_DATA_HOME", m_dir->filePath(QStringLiteral("data")));
        // Points the marker at a path in the new folder where none of these tests puts a file. The
        // outcome then does not depend on the machine the tests run on.
        FS::setFlatpakMarkerForTesting(m_dir->filePath(QStringLiteral("no-flatpak-info")));
    }

    // Undoes init() backwards. QTest runs it also after a failed test. The services' raw pointer
    // is cleared before the list is destroyed, the list goes before the services whose settings it
    // was given, and the temporary folder goes last because its destructor deletes the files.
    void cleanup()
    {
        FS::setFlatpakMarkerForTesting(QString());
        m_dataHome.reset();
        m_services->instances = nullptr;
        m_instances.reset();
        m_factory.reset();
        m_services.reset();
        m_dir.reset();
    }

    void formAndRestoredSelection()
    {
        addInstance("alpha", "Alpha");
        addInstance("beta", "Beta");
        m_services->set(QStringLiteral("SelectedInstance"), QStringLiteral("beta"));
        auto window = makeWindow();
        QVERIFY(window->selectedInstance());
        QCOMPARE(window->selectedInstance()->id(), QStringLiteral("beta"));
        // With Beta selected but not running and nothing deleted yet, edit, delete and launch are
        // offered while kill and undo are not.
        QVERIFY(act(*window, "actionEditInstance")->isEnabled());
        QVERIFY(act(*window, "actionDeleteInstance")->isEnabled());
        QVERIFY(act(*window, "actionLaunchInstance")->isEnabled());
        QVERIFY(!act(*window, "actionKillInstance")->isEnabled());
        QVERIFY(!act(*window, "actionUndoTrashInstance")->isEnabled());
        QVERIFY(window->findChild<QListView*>(QStringLiteral("instanceSidebarList")));
        QVERIFY(window->findChild<QWidget*>(QStringLiteral("accountsPill")));
        QVERIFY(window->findChild<QToolButton*>(QStringLiteral("topbarOverflow")));
        QVERIFY(window->menuBar()->isHidden());
        QCOMPARE(act(*window, "actionDeleteInstance")->shortcuts().size(), 2);
        QVERIFY(!act(*window, "actionAbout")->text().contains(QStringLiteral("%1")));

        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The card is brought up to date a moment after the selection, so its text is polled.
        // Comparing it at once could read the text from before the update.
        QTRY_VERIFY(window->homePage()->launchButton()->text().contains(QStringLiteral("Beta")));
        UiShots::save(window.get(), QStringLiteral("main-window"));

        QSignalSpy closing(window.get(), &MainWindow::isClosing);
        // Made before close() so that a question asked on closing would be noted. The empty list
        // afterwards shows that a window without a running game closes unasked.
        DialogAnswers answers;
        QVERIFY(window->close());
        QCOMPARE(closing.size(), 1);
        QCOMPARE(answers.seen().size(), 0);
        // The stored geometry is read after close(), which is when the window has had its chance
        // to save it.
        QVERIFY(!m_services->settings()->get(QStringLiteral("MainWindowGeometry")).toString().isEmpty());
    }

    // A start on the data folder of an earlier run: the stored default account names the accounts
    // button, whose menu lists it, and the hero offers the instance selected last with its game
    // version; a change of language keeps both.
    void startShowsStoredAccountAndInstance()
    {
        GameInstanceFactory gameKind;
        // Real game instances are needed here, because the card's "26.2" comes from the components
        // in the pack file. The guard below is declared after the factory and so runs before the
        // factory is destroyed, which leaves no dangling factory installed. The window is declared
        // later still and is gone before either.
        InstanceFactory::install(&gameKind);
        const auto restore = qScopeGuard([this] { InstanceFactory::install(m_factory.get()); });
        const QString folder = QDir(instancesPath()).filePath(QStringLiteral("world"));
        QVERIFY(writeTestInstance(folder, "InstanceType=OneSix\nname=First World\n"));
        TestUtil::writeFile(QDir(folder).filePath(QStringLiteral("zvt-pack.json")),
                            R"({"formatVersion": 1, "components": [{"uid": "net.minecraft", "version": "26.2", "important": true,
                                                               "cachedName": "Minecraft", "cachedVersion": "26.2"}]})");
        const QString accountsFile = m_dir->filePath(QStringLiteral("accounts.json"));
        {
            // The block stands for the earlier run. The list is saved and destroyed at its end, so
            // what the second list knows can come only from the file.
            AccountList earlier(nullptr);
            earlier.setListFilePath(accountsFile);
            earlier.addAccount(MinecraftAccount::createOffline(QStringLiteral("Wanderer")));
            earlier.setDefaultAccount(earlier.at(0));
            QVERIFY(earlier.saveList());
        }
        // Switched on before accounts() is called, an order the other tests with accounts keep as
        // well.
        m_services->accountListEnabled = true;
        AccountList* accounts = m_services->accounts();
        accounts->setListFilePath(accountsFile, true);
        QVERIFY(accounts->loadList());
        QVERIFY(accounts->defaultAccount());
        m_services->set(QStringLiteral("SelectedInstance"), QStringLiteral("world"));

        // Filling in the program's name where a text has no place for it is a mistake.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("QString::arg: Argument missing")));
        // Built after the warning filter above is set, so texts filled in while the window is
        // constructed count as well as those of the later language change.
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto* pill = window->findChild<QToolButton*>(QStringLiteral("accountsPill"));
        QVERIFY(pill);
        QPushButton* launch = window->homePage()->launchButton();
        // The same checks run twice. The first round ends with the LanguageChange event, so the
        // second one reads the texts as they stand after the window has handled it.
        for (const char* when : {"at start", "after a change of language"}) {
            QTRY_COMPARE(pill->text(), QStringLiteral("Wanderer"));
            QTRY_COMPARE(launch->text(), QStringLiteral("Launch 26.2\nFirst World"));
            // The button's drop-down, as a click opens it.
            QStringList entries;
            // A tool button can run its drop-down in an event loop of its own, in which case
            // mouseClick() does not return until the menu closes. The timer looks for the open
            // popup every 10 ms, copies its entries, closes it and stops itself. It has to be
            // started before the click.
            QTimer watch;
            watch.setInterval(10);
            connect(&watch, &QTimer::timeout, this, [&] {
                if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                    for (QAction* action : menu->actions())
                        entries.append(action->text());
                    menu->close();
                    watch.stop();
                }
            });
            watch.start();
            QTest::mouseClick(pill, Qt::LeftButton);
            // The timer stops only after it has found a menu, so this fails if no menu came up.
            // The entries are read after this point.
            QTRY_VERIFY2(!watch.isActive(), when);
            QVERIFY2(entries.contains(QStringLiteral("Wanderer")), qPrintable(entries.join(QLatin1Char(','))));
            // The help entries that name the program, named once.
            QCOMPARE(act(*window, "actionAbout")->text(), QStringLiteral("&About ") + BuildConfig.displayName);
            QCOMPARE(act(*window, "actionAbout")->toolTip(), QStringLiteral("View information about %1.").arg(BuildConfig.displayName));
            QEvent change(QEvent::LanguageChange);
            // sendEvent() delivers at once, unlike a posted event. The texts have been made again
            // when the next round begins, apart from those the window delays, which are polled.
            QCoreApplication::sendEvent(window.get(), &change);
        }
    }

    void selectionRestoredWhenRowsArrive()
    {
        m_services->set(QStringLiteral("SelectedInstance"), QStringLiteral("late"));
        // Does not use makeWindow(), which would load the list first. Here the window starts on an
        // empty list, and the stored id must outlast that until the rows come.
        auto window = std::make_unique<MainWindow>();
        QVERIFY(!window->selectedInstance());
        QVERIFY(!act(*window, "actionEditInstance")->isEnabled());
        addInstance("late", "Late");
        m_instances->loadList();
        // Checked without waiting, so the selection has to be restored within loadList() by the
        // signals of the list.
        QVERIFY(window->selectedInstance());
        QCOMPARE(window->selectedInstance()->id(), QStringLiteral("late"));
    }

    void unknownSelectionIsCleared()
    {
        addInstance("alpha", "Alpha");
        m_services->set(QStringLiteral("SelectedInstance"), QStringLiteral("gone"));
        auto window = makeWindow();
        // Alpha is listed but must not be taken in place of the unknown id. This is the other side
        // of selectionRestoredWhenRowsArrive(): here the rows are there and none has the stored
        // id.
        QVERIFY(!window->selectedInstance());
        QVERIFY(!act(*window, "actionDeleteInstance")->isEnabled());
    }

    void launchTriggers()
    {
        addInstance("alpha", "Alpha");
        m_services->set(QStringLiteral("SelectedInstance"), QStringLiteral("alpha"));
        auto window = makeWindow();
        const BaseInstance::Ptr alpha = m_instances->getInstanceById(QStringLiteral("alpha"));

        // Four roads lead to a launch: the action, activating the row, the play button and joining
        // a server. After each one the recorded list must be exactly one longer, so a road that
        // launches twice or not at all is caught where it happens.
        act(*window, "actionLaunchInstance")->trigger();
        QCOMPARE(m_services->launched.size(), 1);
        QListView* view = window->homePage()->instanceView();
        // Emitted by hand in place of a double click or Return, with the current row, which is
        // Alpha's since it is the restored selection.
        Q_EMIT view->activated(view->currentIndex());
        QCOMPARE(m_services->launched.size(), 2);
        window->homePage()->launchButton()->click();
        QCOMPARE(m_services->launched.size(), 3);
        Q_EMIT window->homePage()->quickPlayRequested(QStringLiteral("example.org:25566"), QString());
        QCOMPARE(m_services->launched.size(), 4);
        QCOMPARE(m_services->launched.last(), alpha.get());

        // A running instance: the play button tells, activation still asks the application.
        alpha->setRunning(true);
        // The actions follow setRunning() at once, without the list being loaded again.
        QVERIFY(!act(*window, "actionLaunchInstance")->isEnabled());
        QVERIFY(act(*window, "actionKillInstance")->isEnabled());
        window->homePage()->launchButton()->click();
        // Still 4, because the play button answers with a toast. The activation further down
        // raises the count to 5, since that road leaves the decision to the application.
        QCOMPARE(m_services->launched.size(), 4);
        QTRY_VERIFY(window->findChild<Toast*>());
        QCOMPARE(window->findChild<Toast*>()->text(), QStringLiteral("Alpha is already running."));
        Q_EMIT view->activated(view->currentIndex());
        QCOMPARE(m_services->launched.size(), 5);
        act(*window, "actionKillInstance")->trigger();
        QCOMPARE(m_services->killed.size(), 1);

        // For a running instance the answer depends on the second argument alone: false refuses
        // the launch and true permits it.
        QVERIFY(!MainWindow::mayLaunch(*alpha, false));
        QVERIFY(MainWindow::mayLaunch(*alpha, true));
        alpha->setRunning(false);
    }

    void heroIsLatestLaunch()
    {
        // Beta and Gamma share the latest time, 300, and Alpha has 100. Beta must win, which shows
        // that the tie goes to the one that comes first and not to the last one looked at. Nothing
        // is selected, so the hero is found from the launch times alone.
        addInstance("alpha", "Alpha", "lastLaunchTime=100\n");
        addInstance("beta", "Beta", "lastLaunchTime=300\n");
        addInstance("gamma", "Gamma", "lastLaunchTime=300\n");
        auto window = makeWindow();
        QVERIFY(!window->selectedInstance());
        QVERIFY(window->heroInstance());
        QCOMPARE(window->heroInstance()->id(), QStringLiteral("beta"));
    }

    // The hero card shows a face for every account: one with no skin yet shows the default face,
    // also right after another account of the same name.
    void heroShowsAFaceForEveryAccount_data()
    {
        // Each row lists the accounts added one after the other, all shown as "Steve". The rows
        // with two kinds check that a picture remembered for the first account is not carried over
        // to the second because the names agree.
        QTest::addColumn<QStringList>("kinds");
        QTest::newRow("Microsoft, no skin yet") << QStringList{"MSA"};
        QTest::newRow("custom server, no skin yet") << QStringList{"Authlib"};
        QTest::newRow("offline after Microsoft of the same name") << QStringList{"MSA", "Offline"};
        QTest::newRow("Microsoft after offline of the same name") << QStringList{"Offline", "MSA"};
    }
    void heroShowsAFaceForEveryAccount()
    {
        QFETCH(QStringList, kinds);
        m_services->accountListEnabled = true;
        AccountList* accounts = m_services->accounts();
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto* face = window->homePage()->skinViewport()->findChild<QLabel*>(QStringLiteral("heroFace"));
        QVERIFY(face);
        // The default face asked for at one pixel per block. Pixel 4,4 is the block just right of
        // and below the middle, whose colour is looked for in the drawn card further down.
        const QColor expected = MinecraftAccount::defaultFace(8, 8).pixelColor(4, 4);
        for (const QString& kind : kinds) {
            MinecraftAccountPtr account = kind == QLatin1String("Offline") ? MinecraftAccount::createOffline(QStringLiteral("Steve"))
                                          : kind == QLatin1String("Authlib")
                                              ? MinecraftAccount::createAuthlib(QStringLiteral("http://127.0.0.1:1"))
                                              : MinecraftAccountPtr(new MinecraftAccount());
            account->setAlias(QStringLiteral("Steve"));
            accounts->addAccount(account);
            accounts->setDefaultAccount(account);
            // Called for every account, so that each one really has been on the card before the
            // next takes its place. Setting only the last account would not test the change from
            // one to the other.
            window->updateHero();
        }
        QCOMPARE(window->homePage()->playerLabel()->text(), QStringLiteral("Steve"));
        // Measured on the card as drawn: the middle of the face, one of its 8 by 8 blocks.
        const QImage shot = face->grab().toImage();
        // The middle of the picture is the border between blocks 3 and 4. Three pixels further
        // lies inside block 4 as long as a block is wider than three pixels. In a picture 64 wide,
        // for example, a block is 8 wide, block 4 covers 32 to 39, and the point read is 35.
        QCOMPARE(shot.pixelColor(shot.width() / 2 + 3, shot.height() / 2 + 3), expected);
    }

    void noInstancePlayAndJoin()
    {
        auto window = makeWindow();
        // Called directly so that the button's text can be compared without waiting for the
        // window's own delayed update.
        window->updateHero();
        QCOMPARE(window->homePage()->launchButton()->text(), QStringLiteral("Create my first world"));
        // With no instance to join with, the request must end in a toast, and the launch list must
        // stay empty.
        Q_EMIT window->homePage()->quickPlayRequested(QStringLiteral("example.org"), QString());
        QTRY_VERIFY(window->findChild<Toast*>());
        QCOMPARE(window->findChild<Toast*>()->text(), QStringLiteral("Create an instance before joining a server."));
        QVERIFY(m_services->launched.isEmpty());
    }

    void launchNoticeFollowsPendingLaunches()
    {
        addInstance("alpha", "Alpha");
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Only the first controller is given an instance. The second has none, which does not
        // matter, because with two launches pending the notice names neither.
        auto first = std::make_unique<LaunchController>();
        first->setInstance(m_instances->getInstanceById(QStringLiteral("alpha")));
        auto second = std::make_unique<LaunchController>();
        // The window gets to know the controllers through this signal. The notice appears only
        // when one of them reports preparingLaunch().
        Q_EMIT m_services->events.instanceLaunchStarted(first.get());
        Q_EMIT m_services->events.instanceLaunchStarted(second.get());

        Q_EMIT first->preparingLaunch();
        QVERIFY(window->launchNotice());
        QVERIFY(window->launchNotice()->isVisible());
        auto* label = window->launchNotice()->findChild<QLabel*>(QStringLiteral("launchNoticeLabel"));
        QCOMPARE(label->text(), QStringLiteral("Launching Minecraft — Alpha…"));
        UiShots::save(window->launchNotice(), QStringLiteral("launch-notice"));
        Q_EMIT second->preparingLaunch();
        // The same label changes in place: one pending launch is named, two are not. The pointer
        // found above stays usable because the notice is not made anew.
        QCOMPARE(label->text(), QStringLiteral("Launching Minecraft…"));
        QCOMPARE(window->pendingLaunchCount(), 2);

        Q_EMIT first->gameWindowReady();
        // A game window ends the waiting for its own launch only. The count falls from 2 to 1, and
        // the notice must neither go nor begin to close while the second launch is pending.
        QVERIFY(window->launchNotice() && !window->launchNotice()->isClosing());
        QCOMPARE(window->pendingLaunchCount(), 1);
        // Destroying a controller must count as the end of its launch, or the notice would stay up
        // for a launch that can no longer report anything. The count is checked at once, whereas
        // the notice takes some time to close and is polled.
        second.reset();
        QCOMPARE(window->pendingLaunchCount(), 0);
        QTRY_VERIFY(!window->launchNotice());

        // A controller destroyed before it prepared anything leaves a new notice alone.
        auto third = std::make_unique<LaunchController>();
        auto quiet = std::make_unique<LaunchController>();
        Q_EMIT m_services->events.instanceLaunchStarted(third.get());
        Q_EMIT m_services->events.instanceLaunchStarted(quiet.get());
        Q_EMIT third->preparingLaunch();
        // This controller was announced but never prepared, so it was not among the pending ones.
        // Its destruction must not end the notice that belongs to the third.
        quiet.reset();
        QVERIFY(window->launchNotice() && !window->launchNotice()->isClosing());

        // "✕" ends every pending launch and closes the notice at once.
        QSignalSpy aborted(third.get(), &Task::aborted);
        noticeCancel(*window)->click();
        // Right after the click the notice may be gone already or still be closing, and both are
        // accepted. The next line waits until it is really gone.
        QVERIFY(window->launchNotice() == nullptr || window->launchNotice()->isClosing());
        QTRY_VERIFY(!window->launchNotice());
        // The first controller finished long ago and the third was cancelled. Destroying them now
        // must not count them a second time, so the number of pending launches stays 0.
        first.reset();
        third.reset();
        QCOMPARE(window->pendingLaunchCount(), 0);
    }

    void deleteAndUndo()
    {
        addInstance("alpha", "Alpha");
        addInstance("beta", "Beta");
        m_services->set(QStringLiteral("SelectedInstance"), QStringLiteral("alpha"));
        auto window = makeWindow();
        // The setting holds a JSON list as text. Beta says that it is linked to Alpha, so deleting
        // Alpha has to raise a second question which names Beta by its id.
        m_instances->getInstanceById(QStringLiteral("beta"))
            ->settings()
            ->set(QStringLiteral("linkedInstances"), QStringLiteral("[\"alpha\"]"));
        DialogAnswers answers;
        // The answers are used up in order: Yes to the deletion, No to the warning about linked
        // instances. One No among the two must be enough to keep the folder.
        answers.queueButton(QMessageBox::Yes);
        answers.queueButton(QMessageBox::No);
        act(*window, "actionDeleteInstance")->trigger();
        QCOMPARE(answers.seen().size(), 2);
        QCOMPARE(answers.seen().at(0).title, QStringLiteral("Confirm Deletion"));
        QVERIFY(answers.seen().at(0).text.startsWith(QStringLiteral("You are about to delete \"Alpha\".\n")));
        QCOMPARE(answers.seen().at(1).title, QStringLiteral("There are linked instances"));
        QVERIFY(answers.seen().at(1).text.contains(QStringLiteral("\n\nbeta\n\nDeleting it could break")));
        QVERIFY(QFileInfo::exists(QDir(instancesPath()).filePath(QStringLiteral("alpha"))));

        // A second pair of answers for a second attempt. Both questions are asked again, so the
        // refusal before has not been remembered.
        answers.queueButton(QMessageBox::Yes);
        answers.queueButton(QMessageBox::Yes);
        act(*window, "actionDeleteInstance")->trigger();
        QVERIFY(!QFileInfo::exists(QDir(instancesPath()).filePath(QStringLiteral("alpha"))));
        QVERIFY(!window->selectedInstance());
        // The stored id has to be emptied together with the selection, so that the next start does
        // not look for an instance that is gone.
        QCOMPARE(m_services->settings()->get(QStringLiteral("SelectedInstance")).toString(), QString());
        QVERIFY(act(*window, "actionUndoTrashInstance")->isEnabled());

        // A new instance took the name meanwhile: the folder comes back with "1" appended.
        addInstance("alpha", "Other");
        act(*window, "actionUndoTrashInstance")->trigger();
        // The folder "alpha" is in use by the other instance, so the restored one becomes
        // "alpha1". The undo is spent after that and its action is switched off again.
        QVERIFY(QFileInfo::exists(QDir(instancesPath()).filePath(QStringLiteral("alpha1/instance.cfg"))));
        QVERIFY(!act(*window, "actionUndoTrashInstance")->isEnabled());
    }

    // A pack's name or a typed one may hold markup: the question names the instance as it is.
    void deleteQuestionShowsTheNameAsWritten_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("italics") << "a <i>b</i>";
        QTest::newRow("link") << "<a href=\"smb://host/share\">x</a>";
    }
    void deleteQuestionShowsTheNameAsWritten()
    {
        QFETCH(QString, name);
        addInstance("alpha", name);
        m_services->set(QStringLiteral("SelectedInstance"), QStringLiteral("alpha"));
        auto window = makeWindow();
        // Makes sure that the markup came through the settings file unharmed. Without this, a name
        // altered on reading could let the later text check pass or fail for the wrong reason.
        QCOMPARE(window->selectedInstance()->name(), name);
        DialogAnswers answers;
        QStringList texts;
        QStringList links;
        // The handler collects the texts and links while the dialog is open and then presses No.
        // Trigger() comes back when the question is answered, so both lists are filled by the time
        // they are checked.
        answers.queue(ShownText::noteShown(texts, links, DialogAnswers::answerButton(QMessageBox::No)));
        act(*window, "actionDeleteInstance")->trigger();
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Confirm Deletion"));
        QVERIFY2(ShownText::anyContains(texts, QStringLiteral("You are about to delete \"%1\".").arg(name)),
                 qPrintable(texts.join(QLatin1Char('|'))));
        // A link in the dialog would mean that the name had been read as rich text. The text check
        // alone does not tell whether something can be clicked as well.
        QCOMPARE(links, QStringList());
        QVERIFY(QFileInfo::exists(QDir(instancesPath()).filePath(QStringLiteral("alpha"))));
    }

    // The launch notice and the short notices name the instance as it is, markup and all, and the
    // hero card names the account so (an authentication server chooses its profile name).
    void noticesShowTheNameAsWritten_data()
    {
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("name");
        // The whole text expected on screen, with the tags as characters. If the name were read as
        // markup, the tags would vanish from the shown text and the row would fail.
        QTest::addColumn<QString>("shown");
        const QString italics = QStringLiteral("a <i>b</i>");
        const QString link = QStringLiteral("<a href=\"smb://host/share\">x</a>");
        QTest::newRow("launch notice, italics") << "launch" << italics << QStringLiteral("Launching Minecraft — a <i>b</i>…");
        QTest::newRow("launch notice, link") << "launch" << link << QStringLiteral("Launching Minecraft — %1…").arg(link);
        QTest::newRow("play while running, italics") << "play" << italics << QStringLiteral("a <i>b</i> is already running.");
        QTest::newRow("play while running, link") << "play" << link << QStringLiteral("%1 is already running.").arg(link);
        QTest::newRow("join while running, link") << "join" << link << QStringLiteral("%1 is already running.").arg(link);
        QTest::newRow("hero card, account name") << "account" << italics << italics;
    }
    void noticesShowTheNameAsWritten()
    {
        QFETCH(QString, notice);
        QFETCH(QString, name);
        QFETCH(QString, shown);
        addInstance("alpha", name);
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const BaseInstance::Ptr alpha = m_instances->getInstanceById(QStringLiteral("alpha"));
        QCOMPARE(alpha->name(), name);
        // Made for every row but used only by the "launch" ones. It is declared after the window
        // and is therefore destroyed before it.
        auto controller = std::make_unique<LaunchController>();
        const QWidget* shownIn = nullptr;
        if (notice == QLatin1String("launch")) {
            controller->setInstance(alpha);
            Q_EMIT m_services->events.instanceLaunchStarted(controller.get());
            Q_EMIT controller->preparingLaunch();
            shownIn = window->launchNotice();
        } else if (notice == QLatin1String("account")) {
            m_services->accountListEnabled = true;
            AccountList* accounts = m_services->accounts();
            accounts->addAccount(MinecraftAccount::createOffline(QStringLiteral("Wanderer")));
            // The account is created under a plain name and given the one with markup afterwards,
            // so the name reaches the card in the way a profile name changed later would.
            accounts->at(0)->setAlias(name);
            accounts->setDefaultAccount(accounts->at(0));
            window->updateHero();
            shownIn = window->homePage()->playerLabel();
        } else {
            // The play button is for the instance the card names, so the card must name Alpha
            // before the click. It is updated by hand here, as the delayed update may not have run
            // yet.
            window->updateHero();
            alpha->setRunning(true);
            if (notice == QLatin1String("play"))
                window->homePage()->launchButton()->click();
            else
                Q_EMIT window->homePage()->quickPlayRequested(QStringLiteral("example.org"), QString());
            QTRY_VERIFY(window->findChild<Toast*>());
            shownIn = window->findChild<Toast*>();
        }
        QVERIFY(shownIn);
        // Looks at what the widget shows, whichever of the notices it is. The three branches only
        // have to leave the right widget in shownIn.
        const QStringList texts = ShownText::texts(shownIn);
        QVERIFY2(texts.contains(shown), qPrintable(texts.join(QLatin1Char('|'))));
        QCOMPARE(ShownText::links(shownIn), QStringList());
        alpha->setRunning(false);
    }

    void runningInstanceIsNotDeleted()
    {
        addInstance("alpha", "Alpha");
        m_services->set(QStringLiteral("SelectedInstance"), QStringLiteral("alpha"));
        auto window = makeWindow();
        window->selectedInstance()->setRunning(true);
        DialogAnswers answers;
        answers.queueButton(QMessageBox::Ok);
        // The key goes to the list itself and does not pass through trigger(), so that the
        // keyboard's road to deletion is shown to meet the same refusal.
        QTest::keyClick(window->homePage()->instanceView(), Qt::Key_Delete);
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Cannot Delete Running Instance"));
        QVERIFY(QFileInfo::exists(QDir(instancesPath()).filePath(QStringLiteral("alpha"))));
        // Set back so that the window and the list are taken down with no instance still marked as
        // running.
        window->selectedInstance()->setRunning(false);
    }

    // A launch handed over while the question is open starts the game from within it.
    void instanceStartedDuringTheQuestionIsNotDeleted()
    {
        addInstance("alpha", "Alpha");
        m_services->set(QStringLiteral("SelectedInstance"), QStringLiteral("alpha"));
        auto window = makeWindow();
        const BaseInstance::Ptr alpha = window->selectedInstance();
        DialogAnswers answers;
        // Alpha starts after the question came up and before it is answered Yes. A test for a
        // running game made only before the question would have passed by then, so the window has
        // to look again after the answer.
        answers.queue([alpha](QDialog* dialog) {
            alpha->setRunning(true);
            return DialogAnswers::answerButton(QMessageBox::Yes)(dialog);
        });
        answers.queueButton(QMessageBox::Ok);
        act(*window, "actionDeleteInstance")->trigger();
        // Two dialogs: the question, then the refusal. Undo staying off shows that nothing was put
        // in the trash in between.
        QCOMPARE(answers.seen().size(), 2);
        QCOMPARE(answers.seen().at(0).title, QStringLiteral("Confirm Deletion"));
        QCOMPARE(answers.seen().at(1).title, QStringLiteral("Cannot Delete Running Instance"));
        QVERIFY(QFileInfo::exists(QDir(instancesPath()).filePath(QStringLiteral("alpha/instance.cfg"))));
        QVERIFY(!act(*window, "actionUndoTrashInstance")->isEnabled());
        alpha->setRunning(false);
    }

    void rename_data()
    {
        QTest::addColumn<QString>("mode");
        // 0 stands for a mode that must not ask, and the test then queues no handler. Other values
        // are what the question returns.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("remember");
        QTest::addColumn<QString>("folder");
        // The mode expected in the settings afterwards. Ticking "remember" turns a Yes into
        // PhysicalDir and a No into MetadataOnly; without the tick AskEverytime stays.
        QTest::addColumn<QString>("storedMode");
        QTest::newRow("ask, yes") << "AskEverytime" << int(QMessageBox::Yes) << false << "Renamed"
                                  << "AskEverytime";
        QTest::newRow("ask, no") << "AskEverytime" << int(QMessageBox::No) << false << "alpha"
                                 << "AskEverytime";
        QTest::newRow("ask, yes, remembered") << "AskEverytime" << int(QMessageBox::Yes) << true << "Renamed"
                                              << "PhysicalDir";
        QTest::newRow("ask, no, remembered") << "AskEverytime" << int(QMessageBox::No) << true << "alpha"
                                             << "MetadataOnly";
        QTest::newRow("metadata only") << "MetadataOnly" << 0 << false << "alpha"
                                       << "MetadataOnly";
        QTest::newRow("folder") << "PhysicalDir" << 0 << false << "Renamed"
                                << "PhysicalDir";
    }
    void rename()
    {
        QFETCH(QString, mode);
        QFETCH(int, answer);
        QFETCH(bool, remember);
        QFETCH(QString, folder);
        QFETCH(QString, storedMode);
        addInstance("alpha", "Alpha");
        m_services->set(QStringLiteral("SelectedInstance"), QStringLiteral("alpha"));
        m_services->set(QStringLiteral("InstRenamingMode"), mode);
        auto window = makeWindow();
        DialogAnswers answers;
        QString checkText;
        if (answer) {
            // The check box is set before the answer is returned, as a user would do it. Its text
            // is copied out because the box no longer exists once the rename has returned. If
            // there were no check box, the text would stay empty and the comparison below would
            // fail.
            answers.queue([answer, remember, &checkText](QDialog* dialog) -> int {
                auto* box = qobject_cast<QMessageBox*>(dialog);
                if (box && box->checkBox()) {
                    checkText = box->checkBox()->text();
                    box->checkBox()->setChecked(remember);
                }
                return answer;
            });
        }
        renameAsTheEditorDoes(*window, QStringLiteral("alpha"), QStringLiteral("Renamed"));
        QCOMPARE(answers.seen().size(), answer ? 1 : 0);
        if (answer)
            QCOMPARE(checkText, QStringLiteral("&Remember my choice"));
        QVERIFY(QFileInfo::exists(QDir(instancesPath()).filePath(folder)));
        QCOMPARE(m_services->settings()->get(QStringLiteral("InstRenamingMode")).toString(), storedMode);
        // An instance's id is its folder name, so a moved folder means a new id. The selection has
        // to follow to "Renamed"; otherwise the window would hold on to an id that no longer
        // exists.
        if (folder == QLatin1String("Renamed")) {
            QVERIFY(window->selectedInstance());
            QCOMPARE(window->selectedInstance()->id(), QStringLiteral("Renamed"));
        }
    }

    void renameOntoTakenFolder()
    {
        addInstance("alpha", "Alpha");
        // Takes the folder name that the rename would use. The move must still go through without
        // a dialog, and the old folder must be gone.
        addInstance("Renamed", "Other");
        m_services->set(QStringLiteral("SelectedInstance"), QStringLiteral("alpha"));
        m_services->set(QStringLiteral("InstRenamingMode"), QStringLiteral("PhysicalDir"));
        auto window = makeWindow();
        DialogAnswers answers;
        renameAsTheEditorDoes(*window, QStringLiteral("alpha"), QStringLiteral("Renamed"));
        // The folder name is numbered, so a free one is found and used.
        QCOMPARE(answers.seen().size(), 0);
        QVERIFY(QFileInfo::exists(QDir(instancesPath()).filePath(QStringLiteral("alpha"))) == false);
    }

    void renameOfRunningInstanceKeepsFolder()
    {
        addInstance("alpha", "Alpha");
        m_services->set(QStringLiteral("SelectedInstance"), QStringLiteral("alpha"));
        m_services->set(QStringLiteral("InstRenamingMode"), QStringLiteral("PhysicalDir"));
        auto window = makeWindow();
        window->selectedInstance()->setRunning(true);
        DialogAnswers answers;
        renameAsTheEditorDoes(*window, QStringLiteral("alpha"), QStringLiteral("Renamed"));
        // The stored mode would move the folder without asking. The one dialog seen is the refusal
        // because the game runs, and the folder stays in place.
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Cannot rename instance"));
        QVERIFY(QFileInfo::exists(QDir(instancesPath()).filePath(QStringLiteral("alpha"))));
        window->selectedInstance()->setRunning(false);
    }

    // The folder move reloads the instance list before the new name is stored: with two names equal
    // but for case, the row edited must still be the instance that gets the name.
    // The sort modes that read the instances: the most recent launch first, the longest played
    // first with the name between equals; unknown modes sort by name.
    void proxySortsByTheChosenMode_data()
    {
        QTest::addColumn<QString>("mode");
        // Every name written below has its place in this order. For play time, Birch and Cedar
        // both have 50 and come in the order of their names, then Alder with 10, then Dogwood,
        // which has no value stored. For the last launch it is 300, 200, 100, none.
        QTest::addColumn<QStringList>("order");
        QTest::newRow("name") << "Name" << QStringList{"Alder", "Birch", "Cedar", "Dogwood"};
        QTest::newRow("last launch") << "LastLaunch" << QStringList{"Alder", "Cedar", "Birch", "Dogwood"};
        QTest::newRow("play time") << "Playtime" << QStringList{"Birch", "Cedar", "Alder", "Dogwood"};
        QTest::newRow("unknown") << "Colour" << QStringList{"Alder", "Birch", "Cedar", "Dogwood"};
    }

    void proxySortsByTheChosenMode()
    {
        QFETCH(QString, mode);
        QFETCH(QStringList, order);
        // Added in an order that matches none of the expected ones, so that a proxy that does not
        // sort at all would be noticed.
        addInstance(QStringLiteral("d"), QStringLiteral("Dogwood"));
        addInstance(QStringLiteral("b"), QStringLiteral("Birch"), "lastLaunchTime=100\ntotalTimePlayed=50\n");
        addInstance(QStringLiteral("a"), QStringLiteral("Alder"), "lastLaunchTime=300\ntotalTimePlayed=10\n");
        addInstance(QStringLiteral("c"), QStringLiteral("Cedar"), "lastLaunchTime=200\ntotalTimePlayed=50\n");
        m_instances->loadList();
        // No window is built in this test, so the setting is registered here, with "Name" as its
        // default, before the mode is stored.
        m_services->settings()->getOrRegisterSetting(QStringLiteral("InstSortMode"), QStringLiteral("Name"));
        m_services->settings()->set(QStringLiteral("InstSortMode"), mode);

        InstanceProxyModel proxy;
        proxy.setSourceModel(m_instances.get());
        proxy.sort(0, Qt::AscendingOrder);
        QStringList shown;
        for (int row = 0; row < proxy.rowCount(); ++row)
            shown.append(proxy.index(row, 0).data().toString());
        QCOMPARE(shown, order);
    }

    void renameInTheSidebarOfEqualNames_data()
    {
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("secondName");
        QTest::addColumn<QString>("edited");
        // With equal names, or names that differ only in case, the two rows cannot be told apart
        // by name. Both positions are edited in turn, because a mix-up could go unnoticed for the
        // one that happens to be found first.
        QTest::newRow("two defaults, the first") << "1.21.4"
                                                 << "1.21.4"
                                                 << "first";
        QTest::newRow("two defaults, the second") << "1.21.4"
                                                  << "1.21.4"
                                                  << "second";
        QTest::newRow("case only, the first") << "Pack"
                                              << "pack"
                                              << "first";
        QTest::newRow("case only, the second") << "Pack"
                                               << "pack"
                                               << "second";
    }
    void renameInTheSidebarOfEqualNames()
    {
        QFETCH(QString, firstName);
        QFETCH(QString, secondName);
        QFETCH(QString, edited);
        addInstance("first", firstName);
        addInstance("second", secondName);
        const QString other = edited == QLatin1String("first") ? QStringLiteral("second") : QStringLiteral("first");
        const QString otherName = edited == QLatin1String("first") ? secondName : firstName;
        m_services->set(QStringLiteral("SelectedInstance"), edited);
        m_services->set(QStringLiteral("InstRenamingMode"), QStringLiteral("PhysicalDir"));
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(window->selectedInstance()->id(), edited);
        QListView* view = window->homePage()->instanceView();
        DialogAnswers answers;
        act(*window, "actionRenameInstance")->trigger();
        QLineEdit* editor = nullptr;
        // The assignment is part of the polled condition, so the search is repeated until the
        // editor exists. The pointer is then ready for the next line.
        QTRY_VERIFY((editor = view->findChild<QLineEdit*>()) != nullptr);
        editor->setText(QStringLiteral("Renamed"));
        QTest::keyClick(editor, Qt::Key_Return);

        // Return only commits the text. The folder follows later, so the disk is polled first, and
        // what comes after it is compared directly.
        QTRY_VERIFY(QFileInfo::exists(QDir(instancesPath()).filePath(QStringLiteral("Renamed"))));
        QVERIFY(!QFileInfo::exists(QDir(instancesPath()).filePath(edited)));
        QCOMPARE(answers.seen().size(), 0);
        const auto renamed = m_instances->getInstanceById(QStringLiteral("Renamed"));
        QVERIFY(renamed);
        QCOMPARE(renamed->name(), QStringLiteral("Renamed"));
        // The other instance is looked up by its own id and must still have its own name. The
        // count of 2 below rules out that the reload listed the moved instance twice or lost one.
        const auto untouched = m_instances->getInstanceById(other);
        QVERIFY(untouched);
        QCOMPARE(untouched->name(), otherName);
        QCOMPARE(m_instances->count(), 2);
        QCOMPARE(window->selectedInstance()->id(), QStringLiteral("Renamed"));
    }

    // From the sidebar's search, Down or Return goes to the first result, at once after typing.
    void searchLeadsIntoItsResults_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Down") << int(Qt::Key_Down);
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
    }
    void searchLeadsIntoItsResults()
    {
        QFETCH(int, key);
        addInstance("alpha", "Alpha", "lastLaunchTime=300\n");
        addInstance("kbc1", "kbc one");
        addInstance("kbc2", "kbc two");
        m_services->set(QStringLiteral("SelectedInstance"), QStringLiteral("alpha"));
        auto window = makeWindow();
        window->show();
        // Waits for an active window and not just an exposed one, because hasFocus() is true only
        // in the active window and the keys depend on where the focus is.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QListView* view = window->homePage()->instanceView();
        QTRY_VERIFY(view->hasFocus());
        QTest::keySequence(window.get(), QKeySequence::Find);
        auto* search = window->findChild<QLineEdit*>(QStringLiteral("instanceSearch"));
        QTRY_VERIFY(search->hasFocus());
        QTest::keyClicks(search, QStringLiteral("kbc"));
        // Sent right after the typing with no wait between. A filter that is applied with a delay
        // must be brought up to date by the key itself, or the focus would land in a list that
        // still shows Alpha.
        QTest::keyClick(search, Qt::Key(key));
        QTRY_VERIFY(view->hasFocus());
        // Two of the three instances match "kbc". Row 0 is "kbc one", which sorts before "kbc
        // two", and it must be current, selected and the window's instance all at once.
        QCOMPARE(view->model()->rowCount(), 2);
        QCOMPARE(view->currentIndex().row(), 0);
        QVERIFY(view->selectionModel()->isSelected(view->currentIndex()));
        QVERIFY(window->selectedInstance());
        QCOMPARE(window->selectedInstance()->id(), QStringLiteral("kbc1"));
        QTRY_VERIFY(window->homePage()->launchButton()->text().contains(QStringLiteral("kbc one")));
    }

    // A rename under a search the new name no longer matches keeps the renamed instance the
    // current one: the hero names it and the keyboard stays in the list.
    void renameUnderASearchKeepsTheInstance_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("renamedId");
        QTest::newRow("name only") << "MetadataOnly"
                                   << "kbc";
        QTest::newRow("with its folder") << "PhysicalDir"
                                         << "Survival";
    }
    void renameUnderASearchKeepsTheInstance()
    {
        QFETCH(QString, mode);
        QFETCH(QString, renamedId);
        // Has the latest launch time, so the card would fall back to it if the selection were
        // lost. This is what makes the check for "Big200" further down mean something.
        addInstance("big", "Big200", "lastLaunchTime=900\n");
        addInstance("kbc", "kbc pack");
        m_services->set(QStringLiteral("InstRenamingMode"), mode);
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QListView* view = window->homePage()->instanceView();
        QTRY_VERIFY(view->hasFocus());
        DialogAnswers answers;
        QTest::keySequence(window.get(), QKeySequence::Find);
        auto* search = window->findChild<QLineEdit*>(QStringLiteral("instanceSearch"));
        QTRY_VERIFY(search->hasFocus());
        QTest::keyClicks(search, QStringLiteral("kbc"));
        // The filter is given time to leave one row before Tab is pressed, as this test is about
        // the rename and not about the speed of the search.
        QTRY_COMPARE(view->model()->rowCount(), 1);
        // Sent to whichever widget has the focus, as a real key press would be. The list must take
        // over from there and make the one matching row current.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(view->hasFocus());
        QTRY_VERIFY(window->selectedInstance());
        QCOMPARE(window->selectedInstance()->id(), QStringLiteral("kbc"));
        QTest::keyClick(view, Qt::Key_F2);
        QLineEdit* editor = nullptr;
        QTRY_VERIFY((editor = view->findChild<QLineEdit*>()) != nullptr);
        QTRY_VERIFY(editor->hasFocus());
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Survival"));
        QTest::keyClick(editor, Qt::Key_Return);

        // The id and the name may change at different moments, and the folder move loads the list
        // again. A missing instance therefore counts as an empty name, which keeps the polling
        // going without touching a null pointer.
        QTRY_COMPARE(m_instances->getInstanceById(renamedId) ? m_instances->getInstanceById(renamedId)->name() : QString(),
                     QStringLiteral("Survival"));
        QCOMPARE(answers.seen().size(), 0);
        QVERIFY(window->selectedInstance());
        QCOMPARE(window->selectedInstance()->id(), renamedId);
        QCOMPARE(window->heroInstance()->id(), renamedId);
        QTRY_VERIFY(window->homePage()->launchButton()->text().contains(QStringLiteral("Survival")));
        QVERIFY(!window->homePage()->launchButton()->text().contains(QStringLiteral("Big200")));
        // The view's current row is checked besides the window's selection. The filter still says
        // "kbc", which "Survival" does not match, so the two could easily part here.
        QCOMPARE(view->currentIndex().data(InstanceList::InstanceIdRole).toString(), renamedId);
        // A closed editor may be hidden first and deleted later, so a hidden one counts as closed
        // too.
        QTRY_VERIFY(!view->findChild<QLineEdit*>() || !view->findChild<QLineEdit*>()->isVisible());
        QCOMPARE(QApplication::focusWidget(), view);
        act(*window, "actionLaunchInstance")->trigger();
        QCOMPARE(m_services->launched.size(), 1);
        // The launch goes by what the window holds to be selected, which shows that the selection
        // is not just displayed but also used.
        QCOMPARE(m_services->launched.first(), m_instances->getInstanceById(renamedId).get());
    }

    // The editor closes by leaving its row (Tab makes the next row current, a click another one):
    // the folder that moves is the edited instance's, and the row left for stays the current one.
    void renameLeavingTheRowMovesTheEditedFolder_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("leave");
        // Two modes times two ways of leaving give four rows, such as "PhysicalDir, click".
        for (const char* mode : {"AskEverytime", "PhysicalDir"}) {
            for (const char* leave : {"tab", "click"})
                QTest::addRow("%s, %s", mode, leave) << QString::fromLatin1(mode) << QString::fromLatin1(leave);
        }
    }
    void renameLeavingTheRowMovesTheEditedFolder()
    {
        QFETCH(QString, mode);
        QFETCH(QString, leave);
        addInstance("alpha", "Alpha");
        addInstance("beta", "Beta");
        addInstance("delta", "Delta");
        m_services->set(QStringLiteral("SelectedInstance"), QStringLiteral("beta"));
        m_services->set(QStringLiteral("InstRenamingMode"), mode);
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QListView* view = window->homePage()->instanceView();
        QTRY_VERIFY(view->hasFocus());
        QCOMPARE(window->selectedInstance()->id(), QStringLiteral("beta"));
        // Finds a row by the id stored in it, since the row number depends on sorting and
        // filtering. An unknown id gives an invalid index.
        const auto rowOf = [view](const QString& id) {
            for (int row = 0; row < view->model()->rowCount(); ++row) {
                if (view->model()->index(row, 0).data(InstanceList::InstanceIdRole).toString() == id)
                    return view->model()->index(row, 0);
            }
            return QModelIndex();
        };

        DialogAnswers answers;
        QString selectedAtTheQuestion;
        // Queued in both modes but used only when a question is asked. It notes what was selected
        // at that moment: the row left for, which is no longer the edited one.
        answers.queue([&](QDialog* dialog) {
            selectedAtTheQuestion = window->selectedInstance() ? window->selectedInstance()->id() : QString();
            return DialogAnswers::answerButton(QMessageBox::Yes)(dialog);
        });
        QTest::keyClick(view, Qt::Key_F2);
        QLineEdit* editor = nullptr;
        QTRY_VERIFY((editor = view->findChild<QLineEdit*>()) != nullptr);
        QTRY_VERIFY(editor->hasFocus());
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Bravo"));
        if (leave == QLatin1String("tab")) {
            // The rows are sorted by name, so the one after Beta is Delta. Tab and the click thus
            // lead to the same row, and both roads can share the checks below.
            QTest::keyClick(editor, Qt::Key_Tab);
        } else {
            const QRect deltaRow = view->visualRect(rowOf(QStringLiteral("delta")));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, deltaRow.center());
        }

        QTRY_VERIFY(QFileInfo::exists(QDir(instancesPath()).filePath(QStringLiteral("Bravo/instance.cfg"))));
        QVERIFY(!QFileInfo::exists(QDir(instancesPath()).filePath(QStringLiteral("beta"))));
        QVERIFY(QFileInfo::exists(QDir(instancesPath()).filePath(QStringLiteral("delta/instance.cfg"))));
        // Would exist if the move had been made a second time, into the folder that was already
        // there.
        QVERIFY(!QFileInfo::exists(QDir(instancesPath()).filePath(QStringLiteral("Bravo/Bravo"))));
        if (mode == QLatin1String("AskEverytime")) {
            QCOMPARE(answers.seen().size(), 1);
            QCOMPARE(answers.seen().first().text, QStringLiteral("Would you also like to rename the instance folder?\n\n"
                                                                 "Old name: Beta\nNew name: Bravo"));
            // Delta was selected before the question came up. Taking the selected instance at this
            // point would move Delta's folder, so the rename must carry the edited instance with
            // it.
            QCOMPARE(selectedAtTheQuestion, QStringLiteral("delta"));
        } else {
            QCOMPARE(answers.seen().size(), 0);
        }
        QCOMPARE(m_instances->count(), 3);
        QCOMPARE(m_instances->getInstanceById(QStringLiteral("Bravo"))->name(), QStringLiteral("Bravo"));
        QCOMPARE(m_instances->getInstanceById(QStringLiteral("delta"))->name(), QStringLiteral("Delta"));
        QCOMPARE(m_instances->getInstanceById(QStringLiteral("alpha"))->name(), QStringLiteral("Alpha"));
        QVERIFY(window->selectedInstance());
        QCOMPARE(window->selectedInstance()->id(), QStringLiteral("delta"));
        QCOMPARE(view->currentIndex().data(InstanceList::InstanceIdRole).toString(), QStringLiteral("delta"));
    }

    // Every call the window makes on an instance and runs later (the folder move after the
    // sidebar's editor, the work after a question, an entry of the sidebar's menu chosen after it
    // opened) is made for Beta; before it runs, Delta becomes the selected instance. Each acts on
    // Beta or on nothing: Delta's folder and record are left as they were.
    void laterCallsActOnTheInstanceTheyWereMadeFor_data()
    {
        // One row for every kind of delayed call. The roads differ only in the middle part of the
        // test; the checks on Delta are shared.
        QTest::addColumn<QString>("road");
        for (const char* road : {"rename", "group", "icon", "delete", "template", "copy"})
            QTest::newRow(road) << QString::fromLatin1(road);
    }
    void laterCallsActOnTheInstanceTheyWereMadeFor()
    {
        QFETCH(QString, road);
        // Templates are saved below the working folder, which is the data folder in the program.
        const ScopedCurrentFolder dataFolder(m_dir->path());
        QVERIFY(dataFolder.entered());
        addInstance("alpha", "Alpha");
        addInstance("beta", "Beta", "iconKey=flame\n");
        addInstance("delta", "Delta", "iconKey=flame\n");
        // What a copy or a template of Beta holds, and one of Delta never.
        TestUtil::writeFile(QDir(instancesPath()).filePath(QStringLiteral("beta/beta-marker.txt")), "beta");
        m_services->set(QStringLiteral("SelectedInstance"), QStringLiteral("beta"));
        m_services->set(QStringLiteral("InstRenamingMode"), QStringLiteral("AskEverytime"));
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QListView* view = window->homePage()->instanceView();
        QTRY_VERIFY(view->hasFocus());
        QCOMPARE(window->selectedInstance()->id(), QStringLiteral("beta"));
        const QString deltaFolder = QDir(instancesPath()).filePath(QStringLiteral("delta"));
        // Taken after the window has loaded the list, so files written on loading are in it
        // already, and before the action, so that every later difference comes from the action.
        const QMap<QString, QByteArray> deltaFiles = filesBelow(deltaFolder);
        const QStringList deltaBefore = deltaRecord();

        DialogAnswers answers;
        int moved = 0;
        // Changes the selection while the question is open and then answers in the way its kind
        // needs: a text for the group, an icon for the picker, Yes for the rest. The order
        // matters, because the window goes on with its work as soon as the handler returns.
        answers.queue([&](QDialog* dialog) {
            window->setSelectedInstanceById(QStringLiteral("delta"));
            // Adds 1 if the selection really went to Delta. The test expects exactly 1 at the end;
            // at 0 the action would have run with Beta still selected and proved nothing.
            moved += window->selectedInstance() && window->selectedInstance()->id() == QLatin1String("delta");
            if (auto* input = qobject_cast<QInputDialog*>(dialog)) {
                input->setTextValue(QStringLiteral("Moved"));
                return int(QDialog::Accepted);
            }
            if (auto* picker = qobject_cast<IconPickerDialog*>(dialog)) {
                picker->preselect(QStringLiteral("bee"));
                // The real button is clicked so that the picker goes through its own way of
                // accepting. The dialog's result is then handed on.
                picker->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
                return picker->result();
            }
            return DialogAnswers::answerButton(QMessageBox::Yes)(dialog);
        });
        if (road == QLatin1String("rename")) {
            QTest::keyClick(view, Qt::Key_F2);
            QLineEdit* editor = nullptr;
            QTRY_VERIFY((editor = view->findChild<QLineEdit*>()) != nullptr);
            QTRY_VERIFY(editor->hasFocus());
            editor->selectAll();
            QTest::keyClicks(editor, QStringLiteral("Bravo"));
            QTest::keyClick(editor, Qt::Key_Return);
            QTRY_COMPARE(answers.seen().size(), 1);
            QTRY_VERIFY(QFileInfo::exists(QDir(instancesPath()).filePath(QStringLiteral("Bravo/instance.cfg"))));
            QVERIFY(!QFileInfo::exists(QDir(instancesPath()).filePath(QStringLiteral("beta"))));
        } else if (road == QLatin1String("group")) {
            act(*window, "actionChangeInstGroup")->trigger();
            QCOMPARE(m_instances->getInstanceGroup(QStringLiteral("beta")), QStringLiteral("Moved"));
        } else if (road == QLatin1String("icon")) {
            act(*window, "actionChangeInstIcon")->trigger();
            QCOMPARE(m_instances->getInstanceById(QStringLiteral("beta"))->iconKey(), QStringLiteral("bee"));
        } else if (road == QLatin1String("template")) {
            window->saveInstanceAsTemplate();
            const QDir templates(m_dir->filePath(QStringLiteral("templates")));
            // The template may be written after the call has returned, so the folder is polled.
            // Only then are the file names searched for Beta's marker.
            QTRY_VERIFY(!filesBelow(templates.path()).isEmpty());
            bool fromBeta = false;
            for (const QString& file : filesBelow(templates.path()).keys())
                fromBeta = fromBeta || file.endsWith(QLatin1String("beta-marker.txt"));
            QVERIFY(fromBeta);
        } else if (road == QLatin1String("copy")) {
            act(*window, "actionCopyInstance")->trigger();
            // This dialog sits in the window in place of the home screen and does not pass through
            // the queued handler. The test therefore fills it in, moves the selection and adds to
            // the counter itself. QPointer, because the window may delete the dialog.
            QPointer<QDialog> dialog = window->embeddedDialog();
            QVERIFY(dialog);
            dialog->findChild<QLineEdit*>(QStringLiteral("instNameTextBox"))->setText(QStringLiteral("Copied"));
            window->setSelectedInstanceById(QStringLiteral("delta"));
            moved += window->selectedInstance()->id() == QLatin1String("delta");
            dialog->accept();
            // The list is read again from disk, and the copy is looked for by its name, since the
            // folder name it was given is not known here.
            m_instances->loadList();
            BaseInstance::Ptr copy;
            for (int row = 0; row < m_instances->count(); ++row) {
                if (m_instances->at(row)->name() == QLatin1String("Copied"))
                    copy = m_instances->at(row);
            }
            QVERIFY(copy);
            // The marker exists only in Beta's folder, so finding it in the copy shows which
            // instance was copied, although Delta was selected on accepting.
            QVERIFY(QFileInfo::exists(QDir(copy->instanceRoot()).filePath(QStringLiteral("beta-marker.txt"))));
        } else {
            act(*window, "actionDeleteInstance")->trigger();
            QVERIFY(!QFileInfo::exists(QDir(instancesPath()).filePath(QStringLiteral("beta"))));
        }
        QCOMPARE(moved, 1);
        // The choice made meanwhile stays; a copy, new, is chosen for the user.
        QVERIFY(window->selectedInstance());
        if (road != QLatin1String("copy"))
            QCOMPARE(window->selectedInstance()->id(), QStringLiteral("delta"));
        // Together the two comparisons cover what the list says of Delta, that is name, icon,
        // group and pin, and every file in its folder.
        QCOMPARE(deltaRecord(), deltaBefore);
        QCOMPARE(filesBelow(deltaFolder), deltaFiles);
    }

    // The entries of the sidebar's menu act when chosen, after the menu opened on an instance:
    // once another instance is selected, no entry acts. Every entry the menu lists is tried.
    void aMenuOpenedOnAnInstanceActsOnNoOther()
    {
        const ScopedCurrentFolder dataFolder(m_dir->path());
        QVERIFY(dataFolder.entered());
        m_services->set(QStringLiteral("SelectedInstance"), QStringLiteral("beta"));
        m_services->set(QStringLiteral("InstRenamingMode"), QStringLiteral("PhysicalDir"));
        // Sets up the same three instances again for every entry, with Beta selected. Each round
        // starts from the same state and cannot be upset by what an earlier one left.
        const auto fresh = [this] {
            QDir(instancesPath()).removeRecursively();
            QDir().mkpath(instancesPath());
            addInstance("alpha", "Alpha");
            addInstance("beta", "Beta", "iconKey=flame\n");
            addInstance("delta", "Delta", "iconKey=flame\n");
            m_services->set(QStringLiteral("SelectedInstance"), QStringLiteral("beta"));
        };
        // The centre of the current row in the coordinates of the list's viewport. It gives Beta's
        // row only while Beta is selected, so it is called before the selection changes.
        const auto betaRow = [](MainWindow& window) {
            QListView* view = window.homePage()->instanceView();
            return view->visualRect(view->currentIndex()).center();
        };
        QStringList entries;
        {
            fresh();
            auto window = makeWindow();
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            // The caller owns the menu and has to delete it, here through the unique pointer.
            std::unique_ptr<QMenu> menu(window->createInstanceContextMenu(betaRow(*window)));
            // The entries are read from the menu and not written out, so one added later is tested
            // without a change here. Disabled ones are left out, since they cannot be chosen. The
            // two checks that follow make sure that the list was not read from an empty or wrong
            // menu.
            for (QAction* action : menu->actions()) {
                if (!action->isSeparator() && action->isEnabled())
                    entries.append(action->text());
            }
            QVERIFY(entries.contains(act(*window, "actionDeleteInstance")->text()));
            QVERIFY(entries.contains(act(*window, "actionRenameInstance")->text()));
        }
        for (const QString& entry : std::as_const(entries)) {
            fresh();
            auto window = makeWindow();
            window->show();
            QVERIFY(QTest::qWaitForWindowActive(window.get()));
            QCOMPARE(window->selectedInstance()->id(), QStringLiteral("beta"));
            QListView* view = window->homePage()->instanceView();
            const QMap<QString, QByteArray> filesBefore = filesBelow(instancesPath());
            const QStringList deltaBefore = deltaRecord();
            // A known text, by which an entry that copies something would give itself away.
            QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
            QMenu* menu = window->createInstanceContextMenu(betaRow(*window));
            // Declared after the window, so the menu is deleted before it.
            const QScopeGuard dropMenu([menu] { delete menu; });
            menu->popup(view->viewport()->mapToGlobal(betaRow(*window)));
            QVERIFY(QTest::qWaitForWindowExposed(menu));
            QAction* chosen = nullptr;
            // Every round has a new window and a new menu, so the entry is recognised by its text
            // and not by its pointer.
            for (QAction* action : menu->actions()) {
                if (action->text() == entry)
                    chosen = action;
            }
            QVERIFY2(chosen, qPrintable(entry));
            // Worked out while the menu is as it was opened. The click after the change of
            // selection then lands where the user would have aimed.
            const QPoint at = menu->actionGeometry(chosen).center();

            DialogAnswers answers;
            // If an entry did act and asked something, these answers would keep the test from
            // hanging on an open dialog. The question would be recorded all the same, and the
            // check for an empty list would report the entry.
            for (int i = 0; i < 4; ++i)
                answers.queueButton(QMessageBox::Yes);
            window->setSelectedInstanceById(QStringLiteral("delta"));
            QCOMPARE(window->selectedInstance()->id(), QStringLiteral("delta"));
            QTest::mouseClick(menu, Qt::LeftButton, {}, at);
            // Lets events that the click has posted be handled, because the checks below look for
            // things that must not have happened.
            QTest::qWait(0);

            // From here on every trace an entry could leave is looked for in turn: questions, a
            // dialog in place, another screen, launches and kills, instance windows, the
            // clipboard, an open editor, and finally the list and the files.
            QVERIFY2(answers.seen().isEmpty(), qPrintable(entry));
            QVERIFY2(!window->embeddedDialog(), qPrintable(entry));
            QVERIFY2(window->currentScreen() == MainWindow::EmbeddedScreen::None, qPrintable(entry));
            QVERIFY2(m_services->launched.isEmpty() && m_services->killed.isEmpty(), qPrintable(entry));
            QVERIFY2(m_services->instanceWindowsShown.isEmpty(), qPrintable(entry));
            QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
            QVERIFY2(!view->findChild<QLineEdit*>() || !view->findChild<QLineEdit*>()->isVisible(), qPrintable(entry));
            QCOMPARE(deltaRecord(), deltaBefore);
            QCOMPARE(filesBelow(instancesPath()), filesBefore);
            QCOMPARE(window->selectedInstance()->id(), QStringLiteral("delta"));
        }
    }

    // The folder follows the editor later: an instance gone or named otherwise by then keeps
    // every folder where it is, also when that happens while the question is open.
    void renameOfAnInstanceGoneOrChangedMovesNothing_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("mode");
        QTest::newRow("gone before the move") << "gone"
                                              << "PhysicalDir";
        QTest::newRow("named again before the move") << "named"
                                                     << "PhysicalDir";
        QTest::newRow("gone during the question") << "gone"
                                                  << "AskEverytime";
        QTest::newRow("named again during the question") << "named"
                                                         << "AskEverytime";
        QTest::newRow("started during the question") << "running"
                                                     << "AskEverytime";
    }
    void renameOfAnInstanceGoneOrChangedMovesNothing()
    {
        QFETCH(QString, change);
        QFETCH(QString, mode);
        addInstance("alpha", "Alpha");
        addInstance("beta", "Beta");
        addInstance("delta", "Delta");
        m_services->set(QStringLiteral("SelectedInstance"), QStringLiteral("beta"));
        m_services->set(QStringLiteral("InstRenamingMode"), mode);
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QListView* view = window->homePage()->instanceView();
        QTRY_VERIFY(view->hasFocus());
        // The change that overtakes the rename: the instance is deleted and the list loaded again,
        // or it is started, or it gets another name. It is called either from the question or from
        // the editor's commit, depending on the mode.
        const auto meanwhile = [this, change] {
            if (change == QLatin1String("gone")) {
                QVERIFY(FS::deletePath(QDir(instancesPath()).filePath(QStringLiteral("beta"))));
                m_instances->loadList();
            } else if (change == QLatin1String("running")) {
                m_instances->getInstanceById(QStringLiteral("beta"))->setRunning(true);
            } else {
                m_instances->getInstanceById(QStringLiteral("beta"))->setName(QStringLiteral("Other"));
            }
        };
        const auto stop = qScopeGuard([this] {
            // Beta may be gone by now, so the pointer is tested. Otherwise it is put back to not
            // running however the test ends, also after a failed check.
            if (const BaseInstance::Ptr beta = m_instances->getInstanceById(QStringLiteral("beta")))
                beta->setRunning(false);
        });
        DialogAnswers answers;
        answers.queue([&](QDialog* dialog) {
            meanwhile();
            return DialogAnswers::answerButton(QMessageBox::Yes)(dialog);
        });
        // Without a question, the change comes between the editor's commit and the move it asks for.
        bool committed = false;
        connect(window->homePage()->delegate(), &InstanceSidebarDelegate::textChanged, this, [&] {
            committed = true;
            if (mode == QLatin1String("PhysicalDir"))
                meanwhile();
        });
        QTest::keyClick(view, Qt::Key_F2);
        QLineEdit* editor = nullptr;
        QTRY_VERIFY((editor = view->findChild<QLineEdit*>()) != nullptr);
        QTRY_VERIFY(editor->hasFocus());
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Bravo"));
        QTest::keyClick(editor, Qt::Key_Return);
        // Shows that the editor really handed over its text. Without this, a rename that never
        // began would pass the checks below.
        QTRY_VERIFY(committed);
        QTRY_VERIFY(!view->findChild<QLineEdit*>() || !view->findChild<QLineEdit*>()->isVisible());
        // The folder move may still be waiting in the event queue. Handling posted events now
        // gives an unwanted move its chance to happen before the disk is checked for its absence.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // Without a question no dialog is seen. With one it is 1, and 2 when the game was started
        // meanwhile, because the Yes is then followed by the message that the instance cannot be
        // renamed.
        QCOMPARE(answers.seen().size(), mode == QLatin1String("PhysicalDir") ? 0 : change == QLatin1String("running") ? 2 : 1);
        if (change == QLatin1String("running"))
            QCOMPARE(answers.seen().last().title, QStringLiteral("Cannot rename instance"));
        QVERIFY(!QFileInfo::exists(QDir(instancesPath()).filePath(QStringLiteral("Bravo"))));
        // entryList() sorts by name by default, so the expected lists are written in that order.
        // The full list also catches a folder that was moved to some other name.
        QCOMPARE(QDir(instancesPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 change == QLatin1String("gone") ? QStringList({"alpha", "delta"}) : QStringList({"alpha", "beta", "delta"}));
        QCOMPARE(m_instances->getInstanceById(QStringLiteral("delta"))->name(), QStringLiteral("Delta"));
    }

    // The card names the instance its Play button is for, and is brought up to date a moment
    // after the selection changes: a click in between launches the instance the card names.
    void playLaunchesTheInstanceTheCardNames()
    {
        addInstance("alpha", "Alpha");
        addInstance("beta", "Beta");
        m_services->set(QStringLiteral("SelectedInstance"), QStringLiteral("alpha"));
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QPushButton* play = window->homePage()->launchButton();
        QTRY_VERIFY(play->text().endsWith(QStringLiteral("\nAlpha")));
        window->setSelectedInstanceById(QStringLiteral("beta"));
        // No event has been handled since the selection changed, so the card still names Alpha.
        // This is the gap the next click falls into, and the click must launch Alpha although Beta
        // is selected.
        QVERIFY(play->text().endsWith(QStringLiteral("\nAlpha")));
        play->click();
        QCOMPARE(m_services->launched.size(), 1);
        QCOMPARE(m_services->launched.first(), m_instances->getInstanceById(QStringLiteral("alpha")).get());
        // Once the card has caught up, the same button launches Beta. The launch follows the name
        // on the card in both cases.
        QTRY_VERIFY(play->text().endsWith(QStringLiteral("\nBeta")));
        play->click();
        QCOMPARE(m_services->launched.size(), 2);
        QCOMPARE(m_services->launched.last(), m_instances->getInstanceById(QStringLiteral("beta")).get());
    }

    // A chip shows a server of the instance on the card. Chosen after another instance became the
    // hero, before the chips were made again, it joins nothing: neither instance is launched into
    // a server of the other's list.
    void aServerChipJoinsOnlyWithItsInstance()
    {
        GameInstanceFactory gameKind;
        // Game instances are needed for a server list. As the guard is declared after the factory,
        // the usual one is installed again before this one is destroyed.
        InstanceFactory::install(&gameKind);
        const auto restore = qScopeGuard([this] { InstanceFactory::install(m_factory.get()); });
        for (const char* id : {"world", "other"}) {
            const QString folder = QDir(instancesPath()).filePath(QLatin1String(id));
            QVERIFY(writeTestInstance(folder, "InstanceType=OneSix\nname=" + QByteArray(id) + "\n"));
            TestUtil::writeFile(QDir(folder).filePath(QStringLiteral("zvt-pack.json")),
                                R"({"formatVersion": 1, "components": [{"uid": "net.minecraft", "version": "26.2", "important": true}]})");
        }
        m_services->set(QStringLiteral("SelectedInstance"), QStringLiteral("world"));
        auto window = makeWindow();
        // The list hands out the base type, so the game folder is reached through a cast. The raw
        // pointer is good for as long as the list keeps the instance, and the list is not loaded
        // again in this test.
        auto* world = dynamic_cast<MinecraftInstance*>(m_instances->getInstanceById(QStringLiteral("world")).get());
        QVERIFY(world);
        Server server;
        server.name = QStringLiteral("World's server");
        server.address = QStringLiteral("world.example.org");
        // Written before the window is shown and its card filled, so the chip for this server can
        // be made from the file.
        FS::write(QDir(world->gameRoot()).filePath(QStringLiteral("servers.dat")), ServersModel::encode({server}));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // A QPointer, since chips are deleted and made anew when the card changes instance. It
        // becomes null by itself and never points to a deleted button.
        QPointer<QToolButton> chip;
        QTRY_VERIFY((chip = window->homePage()->quickPlayBar()->findChild<QToolButton*>(QStringLiteral("quickPlayChip"))) != nullptr);
        QTRY_VERIFY(chip->isVisible());

        window->setSelectedInstanceById(QStringLiteral("other"));
        QCOMPARE(window->heroInstance()->id(), QStringLiteral("other"));
        window->updateHero();
        // The chip on screen must still be the one made for the first instance, although the hero
        // is already the other. If it had been replaced, the click would test nothing.
        QVERIFY(chip);
        QTest::mouseClick(chip, Qt::LeftButton);
        QVERIFY(m_services->launched.isEmpty());

        // With the instance on the card again, its chips join with it.
        window->setSelectedInstanceById(QStringLiteral("world"));
        QTRY_VERIFY(window->homePage()->launchButton()->text().endsWith(QStringLiteral("\nworld")));
        // Searched anew, because the chip found at first may have been deleted on the way to the
        // other instance and back.
        QTRY_VERIFY((chip = window->homePage()->quickPlayBar()->findChild<QToolButton*>(QStringLiteral("quickPlayChip"))) != nullptr);
        QTRY_VERIFY(chip->isVisible());
        QTest::mouseClick(chip, Qt::LeftButton);
        QCOMPARE(m_services->launched.size(), 1);
        QCOMPARE(m_services->launched.first(), static_cast<BaseInstance*>(world));
    }

    // An instance chosen from the hero's switch while the search hides it becomes the current one.
    void switchingToAnInstanceTheSearchHidesShowsIt()
    {
        addInstance("alpha", "Alpha");
        addInstance("kbc", "kbc pack");
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto* search = window->findChild<QLineEdit*>(QStringLiteral("instanceSearch"));
        search->setText(QStringLiteral("kbc"));
        QListView* view = window->homePage()->instanceView();
        QTRY_COMPARE(view->model()->rowCount(), 1);
        // Emitted in place of a choice in the card's switch. Alpha has no row while the filter is
        // "kbc", so it can become current only if the search is cleared first.
        Q_EMIT window->homePage()->switchToInstance(QStringLiteral("alpha"));
        QVERIFY(window->selectedInstance());
        QCOMPARE(window->selectedInstance()->id(), QStringLiteral("alpha"));
        QCOMPARE(view->currentIndex().data(InstanceList::InstanceIdRole).toString(), QStringLiteral("alpha"));
        QVERIFY(search->text().isEmpty());
        // With the search emptied both rows are back, which shows that the filter itself was
        // lifted and not just the text in the field.
        QCOMPARE(view->model()->rowCount(), 2);
    }

    void sidebarKeys()
    {
        addInstance("alpha", "Alpha");
        auto window = makeWindow();
        QListView* view = window->homePage()->instanceView();
        QSignalSpy rescans(m_instances.get(), &InstanceList::instancesChanged);
        // F2 without a selection is swallowed and edits nothing.
        QTest::keyClick(view, Qt::Key_F2);
        QVERIFY(!view->findChild<QTextEdit*>());
        // Written to disk after the window loaded its list, so the count goes from 1 to 2 only if
        // F5 reads the folder again.
        addInstance("beta", "Beta");
        QTest::keyClick(view, Qt::Key_F5);
        QTRY_COMPARE(m_instances->count(), 2);
    }

    // The window buttons are drawn by the program; on the light bars of the light themes they
    // must not vanish, whether the theme came first or was chosen while the window was open.
    void titleBarReadsUnderEveryTheme_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("themeFirst");
        // Two rows for each built-in theme: set before the window is made, and set while it is
        // open. Colours taken once at construction would pass the first and fail the second.
        for (const QString& theme : ThemeContrast::builtInThemes()) {
            QTest::newRow(qPrintable(theme)) << theme << true;
            QTest::newRow(qPrintable(theme + QStringLiteral(" chosen later"))) << theme << false;
        }
    }
    void titleBarReadsUnderEveryTheme()
    {
        QFETCH(QString, theme);
        QFETCH(bool, themeFirst);
        // Holds the theme for the length of the test. It is declared before the window, so the
        // window is destroyed first and does not have to follow the change back.
        std::optional<ThemeContrast::ThemeScope> scope;
        if (themeFirst)
            scope.emplace(theme);
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        if (!themeFirst)
            scope.emplace(theme);
        // The new look lays the bars out again.
        QCoreApplication::processEvents();
        for (const char* name : {"windowMinimizeButton", "windowMaximizeButton", "windowCloseButton"}) {
            auto* button = window->findChild<QToolButton*>(QString::fromLatin1(name));
            QVERIFY(button);
            // The size is fixed so that taking the icon away cannot change it. The two pictures
            // then cover the same area and can be compared pixel by pixel.
            button->setFixedSize(button->size());
            const QImage drawn = ThemeContrast::shown(button);
            const QIcon glyph = button->icon();
            button->setIcon(QIcon());
            // The button is drawn once with its icon and once without, and the strongest contrast
            // between the two is the contrast of the glyph against its own background. A glyph in
            // the colour of the bar would leave the two pictures nearly equal. The icon is put
            // back afterwards.
            const double contrast = ThemeContrast::strongest(drawn, ThemeContrast::shown(button));
            button->setIcon(glyph);
            // The message names the button and its value, for example "windowCloseButton at
            // 3.2:1".
            QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1 at %2:1").arg(QLatin1String(name)).arg(contrast, 0, 'f', 1)));
        }
        auto* wordmark = window->findChild<QLabel*>(QStringLiteral("topbarWordmark"));
        wordmark->setFixedSize(wordmark->size());
        const QImage drawn = ThemeContrast::shown(wordmark);
        // The same comparison for the word-mark, with the text removed in place of an icon. It is
        // the last check, so the text is not put back.
        wordmark->setText(QString());
        const double contrast = ThemeContrast::strongest(drawn, ThemeContrast::shown(wordmark));
        QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("word-mark at %1:1").arg(contrast, 0, 'f', 1)));
    }

    // The brand's name is set in the heading font, not in whatever font the tool bar has.
    void wordmarkUsesThePixelFont()
    {
        const QFont barFont = QApplication::font("QToolBar");
        // Gives tool bars a family and a size that differ from those expected below, so a
        // word-mark that merely inherits the bar's font fails. It must be set before the window is
        // built. The font applies to the whole program, and the guard restores it for the tests
        // that follow.
        QApplication::setFont(QFont(QStringLiteral("Tool Bar Test Family"), 15), "QToolBar");
        const auto restore = qScopeGuard([&] { QApplication::setFont(barFont, "QToolBar"); });
        auto window = makeWindow();
        const QFont font = window->findChild<QLabel*>(QStringLiteral("topbarWordmark"))->font();
        const QFont pixel = Tarvel::UI::pixelFont(10);
        QCOMPARE(font.family(), pixel.family());
        QCOMPARE(font.pointSize(), 10);
        QCOMPARE(font.weight(), QFont::Bold);
    }

    void changeIconRunsThePicker_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("key");
        QTest::newRow("chosen") << true << "bee";
        QTest::newRow("cancelled") << false << "flame";
    }
    void changeIconRunsThePicker()
    {
        QFETCH(bool, accept);
        QFETCH(QString, key);
        addInstance("alpha", "Alpha", "iconKey=flame\n");
        m_services->set(QStringLiteral("SelectedInstance"), QStringLiteral("alpha"));
        auto window = makeWindow();
        const BaseInstance::Ptr alpha = window->selectedInstance();
        QVERIFY(alpha);
        DialogAnswers answers;
        QString preselected;
        answers.queue([&](QDialog* shown) {
            auto* picker = qobject_cast<IconPickerDialog*>(shown);
            // A dialog of another kind is rejected, so the test goes on to the class name check
            // and reports it there.
            if (!picker)
                return int(QDialog::Rejected);
            // Read before preselect() changes it. This is the icon the picker was opened with and
            // has to be the instance's own, "flame".
            preselected = picker->selectedIconKey;
            picker->preselect(QStringLiteral("bee"));
            // In the cancelled row "bee" is marked as well and only then is Cancel clicked. The
            // key must remain "flame", so marking an icon alone must not store it.
            picker->findChild<QDialogButtonBox*>()->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
            return picker->result();
        });
        act(*window, "actionChangeInstIcon")->trigger();
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().className, QStringLiteral("IconPickerDialog"));
        QCOMPARE(preselected, QStringLiteral("flame"));
        QCOMPARE(alpha->iconKey(), key);
    }

    // The instance's folder goes while the question about it is open, and the list notices: the
    // selection moves on to the next instance, or to none.
    void aQuestionOnTheSelectedInstanceIsAboutItAfterARescan_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("anotherListed");
        // Four questions, each with another instance left in the list and with none, give eight
        // rows.
        for (const char* question : {"group", "icon", "rename", "template"}) {
            QTest::addRow("%s, another instance left", question) << QString::fromLatin1(question) << true;
            QTest::addRow("%s, none left", question) << QString::fromLatin1(question) << false;
        }
    }
    void aQuestionOnTheSelectedInstanceIsAboutItAfterARescan()
    {
        QFETCH(QString, question);
        QFETCH(bool, anotherListed);
        // Templates are saved below the working folder, which is the data folder in the program.
        const ScopedCurrentFolder dataFolder(m_dir->path());
        QVERIFY(dataFolder.entered());
        addInstance("alpha", "Alpha", "iconKey=flame\n");
        if (anotherListed)
            addInstance("beta", "Beta", "iconKey=flame\n");
        m_services->set(QStringLiteral("SelectedInstance"), QStringLiteral("alpha"));
        m_services->set(QStringLiteral("InstRenamingMode"), QStringLiteral("AskEverytime"));
        auto window = makeWindow();
        QVERIFY(window->selectedInstance());
        QCOMPARE(window->selectedInstance()->id(), QStringLiteral("alpha"));

        DialogAnswers answers;
        // Removes Alpha's folder and loads the list again while the question is open, then accepts
        // whatever was asked. If the folder cannot be deleted the answer is a rejection, and the
        // check that the folder is gone fails.
        answers.queue([this](QDialog* shown) {
            if (!FS::deletePath(QDir(instancesPath()).filePath(QStringLiteral("alpha"))))
                return int(QDialog::Rejected);
            m_instances->loadList();
            if (auto* input = qobject_cast<QInputDialog*>(shown)) {
                input->setTextValue(QStringLiteral("Moved"));
                return int(QDialog::Accepted);
            }
            if (auto* picker = qobject_cast<IconPickerDialog*>(shown)) {
                picker->preselect(QStringLiteral("bee"));
                picker->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
                return picker->result();
            }
            // The rename and the template question are answered with a plain Yes when they are
            // neither an input nor a picker.
            return int(QMessageBox::Yes);
        });
        if (question == QLatin1String("group"))
            act(*window, "actionChangeInstGroup")->trigger();
        else if (question == QLatin1String("icon"))
            act(*window, "actionChangeInstIcon")->trigger();
        else if (question == QLatin1String("template"))
            window->saveInstanceAsTemplate();
        else
            renameAsTheEditorDoes(*window, QStringLiteral("alpha"), QStringLiteral("Renamed"));

        QCOMPARE(answers.seen().size(), 1);
        QVERIFY(!QFileInfo::exists(QDir(instancesPath()).filePath(QStringLiteral("alpha"))));
        QVERIFY(!QFileInfo::exists(QDir(instancesPath()).filePath(QStringLiteral("Renamed"))));
        const QDir templates(m_dir->filePath(QStringLiteral("templates")));
        // No template may come from either instance: not from Alpha, which is gone, nor from Beta,
        // which only took over the selection.
        QVERIFY(!templates.exists() || templates.isEmpty());
        if (anotherListed) {
            QCOMPARE(m_instances->count(), 1);
            const BaseInstance::Ptr beta = m_instances->getInstanceById(QStringLiteral("beta"));
            QVERIFY(beta);
            // The selection has moved on to Beta, yet the accepted answer was about Alpha. Beta
            // must therefore have no group, still have its own icon "flame" and still be in its
            // own folder.
            QCOMPARE(window->selectedInstance(), beta);
            QCOMPARE(m_instances->getInstanceGroup(QStringLiteral("beta")), QString());
            QCOMPARE(beta->iconKey(), QStringLiteral("flame"));
            QVERIFY(QFileInfo::exists(QDir(instancesPath()).filePath(QStringLiteral("beta/instance.cfg"))));
        } else {
            QCOMPARE(m_instances->count(), 0);
            QVERIFY(!window->selectedInstance());
        }
    }

    // A dialog in place of the home screen works on the instance it was opened on, also after a
    // rescan dropped that instance and moved the selection on.
    void aDialogInPlaceKeepsItsInstanceThroughARescan_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("copy") << "actionCopyInstance";
        QTest::newRow("export") << "actionExportInstanceZip";
        QTest::newRow("shortcut") << "actionCreateInstanceShortcut";
    }
    void aDialogInPlaceKeepsItsInstanceThroughARescan()
    {
        QFETCH(QString, action);
        addInstance("alpha", "Alpha");
        addInstance("beta", "Beta");
        m_services->set(QStringLiteral("SelectedInstance"), QStringLiteral("alpha"));
        auto window = makeWindow();
        // A weak pointer, so that the test does not keep the instance alive itself. That way it
        // can tell later who still holds it.
        std::weak_ptr<BaseInstance> alpha = window->selectedInstance();
        QCOMPARE(alpha.lock()->id(), QStringLiteral("alpha"));
        act(*window, action.toLatin1().constData())->trigger();
        QPointer<QDialog> dialog = window->embeddedDialog();
        QVERIFY(dialog);

        QVERIFY(FS::deletePath(QDir(instancesPath()).filePath(QStringLiteral("alpha"))));
        m_instances->loadList();
        QCOMPARE(window->selectedInstance(), m_instances->getInstanceById(QStringLiteral("beta")));
        // The list has dropped Alpha and the selection is Beta, so the instance is alive only
        // because the open dialog's side still holds it. Without that hold, the dialog would work
        // on a destroyed object.
        QVERIFY(!alpha.expired());

        DialogAnswers answers;
        if (action == QLatin1String("actionCopyInstance")) {
            // Gone from the list, the instance is not copied, and neither is the one selected now.
            dialog->accept();
            QCOMPARE(m_instances->count(), 1);
            QCOMPARE(QDir(instancesPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QStringLiteral("beta")});
        } else {
            dialog->reject();
        }
        QVERIFY(!window->embeddedDialog());
        // The dialog leaves the window at once but may be deleted a little later, so its QPointer
        // is polled until it becomes null.
        QTRY_VERIFY(!dialog);
        // Checked after the dialog is deleted. The last hold on the instance must go with it, so
        // that a removed instance does not live on in the window.
        QVERIFY(alpha.expired());
    }

    void launchInteractionBoxes()
    {
        UiLaunchInteraction interaction;
        QWidget parent;
        DialogAnswers answers;
        // Arguments that are allowed pass without a dialog. The refused ones below show one
        // message and return false, so the caller can stop the launch on the result alone.
        QVERIFY(interaction.checkJvmArgs(QStringLiteral("-XX:+UseG1GC"), &parent));
        QCOMPARE(answers.seen().size(), 0);
        answers.queueButton(QMessageBox::Ok);
        QVERIFY(!interaction.checkJvmArgs(QStringLiteral("-Xmx2G"), &parent));
        QCOMPARE(answers.seen().last().title, QStringLiteral("JVM arguments warning"));

        // The same question is answered both ways, as the return value has to follow the button
        // and not merely the fact that the question was shown.
        answers.queueButton(QMessageBox::No);
        QVERIFY(!interaction.askToLaunchAnyway(QStringLiteral("Low free memory"), QStringLiteral("Only 1 GiB free.")));
        answers.queueButton(QMessageBox::Yes);
        QVERIFY(interaction.askToLaunchAnyway(QStringLiteral("Low free memory"), QStringLiteral("Only 1 GiB free.")));
        QCOMPARE(answers.seen().last().title, QStringLiteral("Low free memory"));

        answers.queueButton(QMessageBox::Yes);
        QVERIFY(interaction.askToSignInAgain(nullptr, QStringLiteral("The token expired."), &parent));
        QVERIFY(answers.seen().last().text.startsWith(QStringLiteral("The token expired.")));
        // No answer is queued for this call, and the result must then be a no. Signing in again
        // has to be asked for by a clear Yes.
        QVERIFY(!interaction.askToSignInAgain(nullptr, QStringLiteral("The token expired."), &parent));
        // An empty optional means that nothing is known about the window of this process, which a
        // caller can tell apart from a plain false.
        QCOMPARE(interaction.isGameWindowShown(1234), std::nullopt);
    }
};

// Provides a main() with a QApplication, which the widgets need, and runs the private slots as
// tests. The class with Q_OBJECT is defined in a source file, so the generated moc code has to be
// included after it.
QTEST_MAIN(MainWindowTest)
#include "tst_MainWindow.moc"
