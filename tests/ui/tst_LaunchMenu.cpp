/*
 * Drives the launch menu with real popups and mouse clicks, in the main window and in an instance
 * window, and checks what comes out: the instance launched, its mode and the settings stored.
 * init() writes one instance to a temporary directory, selects it and installs the game factory
 * and a fixed list of profilers; cleanup() takes this down in an order that matters. Tests build a
 * window with makeWindow(), or load the list first when they need settings in place before the
 * menu is made. The menu fills some time after the window exists, so the tests poll launchMenu()
 * before they touch it.
 */
#include <QAction>
#include <QDialog>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <optional>

#include "GameInstanceFactory.h"
#include "GameInstanceFolder.h"
#include "InstanceList.h"
#include "LaunchMenuBuilder.h"
#include "ScopedEnvironmentVariable.h"
#include "ShellTestServices.h"
#include "ShownText.h"
#include "TestUtil.h"
#include "UiShots.h"
#include "instancewindow/InstanceWindow.h"
#include "mainwindow/MainWindow.h"
#include "profiles/LaunchProfiles.h"
#include "widgets/Toast.h"

namespace {

// The uid and the version must agree with the component list that addGameInstance() writes, which
// names net.minecraft 1.20.1 as well.
const QByteArray modernGame =
    R"({"formatVersion": 1, "uid": "net.minecraft", "name": "Minecraft", "version": "1.20.1", "type": "release",
        "releaseTime": "2023-06-12T13:25:51+00:00", "mainClass": "net.minecraft.client.main.Main"})";

// Flattens a menu so that one comparison covers its entries and their order. A separator with no
// text becomes "--"; one that has a text, as QMenu::addSection() makes, keeps it.
QStringList entryTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts.append(action->isSeparator() && action->text().isEmpty() ? QStringLiteral("--") : action->text());
    return texts;
}

// Compares the raw action text, so the mnemonic's ampersand belongs to it: "&Launch" matches and
// "Launch" does not. The first match wins, and null means there was none.
QAction* entry(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Opens the menu as its button would and clicks the entry, as a person does.
bool clickEntry(QMenu* menu, const QString& text)
{
    // popup() returns at once. exec() would run its own event loop, and the click below would not
    // be reached.
    menu->popup(QPoint(10, 10));
    if (!QTest::qWaitForWindowExposed(menu))
        return false;
    // Looked up only once the menu is open, because a menu that is filled as it opens has no such
    // entry earlier.
    QAction* action = entry(menu, text);
    if (!action) {
        // An open popup grabs the mouse and keyboard, so it must not stay behind when the entry is
        // missing.
        menu->hide();
        return false;
    }
    // actionGeometry() is in the menu's own coordinates, which mouseClick() expects too. The true
    // below says only that the click was sent: a disabled entry gives the same result.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    return true;
}

}  // namespace

class LaunchMenuTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Records the launches in launched and launchModes, and owns the settings the instance list is
    // built on, so it has to outlive m_instances.
    std::unique_ptr<ShellTestServices> m_services;
    std::unique_ptr<InstanceList> m_instances;
    // Installed by address, so cleanup() takes the pointer out again after each test.
    GameInstanceFactory m_gameKind;
    // Optional so that the variable's scope runs from emplace() in init() to reset() in cleanup(),
    // not for the whole life of the test object.
    std::optional<ScopedEnvironmentVariable> m_dataHome;

    QString instancesPath() const { return m_dir->filePath(QStringLiteral("instances")); }

    // Writes the files only. The instance exists for the program once loadList() has run, so this
    // has to come first.
    void addGameInstance(const QString& id, const QString& name, const QByteArray& game)
    {
        GameInstanceFolder folder(QDir(instancesPath()).filePath(id));
        folder.writePatch(QStringLiteral("net.minecraft"), game);
        folder.writeComponents(R"([{"uid": "net.minecraft", "version": "1.20.1", "cachedVersion": "1.20.1", "important": true}])");
        TestUtil::writeFile(folder.path(QStringLiteral("instance.cfg")), "InstanceType=OneSix\nname=" + name.toUtf8() + "\n");
    }

    std::unique_ptr<MainWindow> makeWindow()
    {
        // Loaded before the window is built, so that "alpha", which SelectedInstance names, is
        // there to be selected.
        m_instances->loadList();
        auto window = std::make_unique<MainWindow>();
        window->resize(900, 600);
        return window;
    }

    // The menu the Launch action carries, once the selected instance has filled it.
    static QMenu* launchMenu(MainWindow& window)
    {
        // Null stands for a missing action, a missing menu and an empty menu alike, so QTRY_VERIFY
        // can poll one condition until the entries are there.
        auto* action = window.findChild<QAction*>(QStringLiteral("actionLaunchInstance"));
        QMenu* menu = action ? action->menu() : nullptr;
        return menu && !menu->actions().isEmpty() ? menu : nullptr;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_services = std::make_unique<ShellTestServices>(m_dir->path());
        // Metadata requests go to the local machine, so no result depends on a remote server.
        m_services->set(QStringLiteral("MetaURLOverride"), QStringLiteral("http://127.0.0.1:9/"));
        InstanceFactory::install(&m_gameKind);
        QDir().mkpath(instancesPath());
        m_instances = std::make_unique<InstanceList>(m_services->settings(), instancesPath(), nullptr);
        // A plain pointer: m_instances keeps the ownership, and cleanup() clears this one before
        // the list goes.
        m_services->instances = m_instances.get();
        m_dataHome.emplace("XDG_DATA_HOME", m_dir->filePath(QStringLiteral("data")));
        // As the program installs it: the profilers it knows, with whether they can be used now.
        LaunchMenuBuilder::install([] {
            return QList<LaunchMenuProfiler>{{QStringLiteral("generic"), QStringLiteral("Generic"), true},
                                             {QStringLiteral("jprofiler"), QStringLiteral("JProfiler"), false}};
        });
        addGameInstance(QStringLiteral("alpha"), QStringLiteral("Alpha"), modernGame);
        m_services->set(QStringLiteral("SelectedInstance"), QStringLiteral("alpha"));
    }

    void cleanup()
    {
        LaunchMenuBuilder::uninstall();
        m_dataHome.reset();
        // Cleared first, so that the services hold no pointer to a destroyed list.
        m_services->instances = nullptr;
        m_instances.reset();
        // Instances are deleted later; they save their component list before their folder goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The factory, the settings and the directory go last, after the deferred deletions above
        // have run, since an instance being destroyed may still need them.
        InstanceFactory::install(nullptr);
        m_services.reset();
        m_dir.reset();
    }

    void mainWindowMenuHoldsTheEntries()
    {
        auto window = makeWindow();
        QTRY_VERIFY(launchMenu(*window));
        QMenu* menu = launchMenu(*window);
        // The whole list is compared, so an extra, missing or reordered entry fails too.
        QCOMPARE(entryTexts(menu), (QStringList{"&Launch", "Launch &Offline", "Launch &Demo", "Profilers", "&No Profiler", "Generic",
                                                "JProfiler", "--", "Launch profile"}));
        QCOMPARE(entry(menu, QStringLiteral("&Launch"))->shortcut(), QKeySequence(QKeySequence::Open));
        QCOMPARE(entry(menu, QStringLiteral("Launch &Offline"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+O")));
        QCOMPARE(entry(menu, QStringLiteral("Launch &Demo"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+O")));
        QVERIFY(entry(menu, QStringLiteral("Launch &Demo"))->isEnabled());
        // The instance.cfg from init() names no profiler, and that state has its own checked
        // entry.
        QVERIFY(entry(menu, QStringLiteral("&No Profiler"))->isChecked());
        // A profiler whose check fails stays listed, disabled.
        QVERIFY(!entry(menu, QStringLiteral("JProfiler"))->isEnabled());
        QVERIFY(entry(menu, QStringLiteral("Generic"))->isEnabled());
        menu->popup(QPoint(10, 10));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        UiShots::save(menu, QStringLiteral("launch-menu"));
        menu->hide();
    }

    void entriesLaunchInTheirMode_data()
    {
        QTest::addColumn<QString>("text");
        // The mode travels as an int, which QtTest can store and print without knowing the enum.
        QTest::addColumn<int>("mode");
        QTest::newRow("launch") << "&Launch" << int(LaunchMode::Normal);
        QTest::newRow("offline") << "Launch &Offline" << int(LaunchMode::Offline);
        QTest::newRow("demo") << "Launch &Demo" << int(LaunchMode::Demo);
    }
    void entriesLaunchInTheirMode()
    {
        QFETCH(QString, text);
        QFETCH(int, mode);
        auto window = makeWindow();
        QTRY_VERIFY(launchMenu(*window));
        QVERIFY(clickEntry(launchMenu(*window), text));
        // Waits for the launch and demands exactly one; it also guards the first() calls below
        // against an empty list.
        QTRY_COMPARE(m_services->launched.size(), 1);
        // Compares pointers: the very object in the list must be launched, not another with the
        // same id.
        QCOMPARE(m_services->launched.first(), m_instances->getInstanceById(QStringLiteral("alpha")).get());
        QCOMPARE(int(m_services->launchModes.first()), mode);
    }

    void profilerChoiceIsStored()
    {
        auto window = makeWindow();
        QTRY_VERIFY(launchMenu(*window));
        const BaseInstance::Ptr alpha = m_instances->getInstanceById(QStringLiteral("alpha"));
        // The entry is found by its label "Generic", but what gets stored is the profiler's id,
        // "generic".
        QVERIFY(clickEntry(launchMenu(*window), QStringLiteral("Generic")));
        QTRY_COMPARE(alpha->settings()->get(QStringLiteral("Profiler")).toString(), QStringLiteral("generic"));
        // The menu is filled anew with the choice.
        QTRY_VERIFY(launchMenu(*window) && entry(launchMenu(*window), QStringLiteral("Generic"))->isChecked());
        QVERIFY(!entry(launchMenu(*window), QStringLiteral("&No Profiler"))->isChecked());

        QVERIFY(clickEntry(launchMenu(*window), QStringLiteral("&No Profiler")));
        // No profiler is stored as an empty string, not as an id of its own.
        QTRY_COMPARE(alpha->settings()->get(QStringLiteral("Profiler")).toString(), QString());
        // Two entries were clicked by now, and neither may start the game.
        QVERIFY(m_services->launched.isEmpty());
    }

    void launchProfileSubmenu()
    {
        // Loaded here so that the profiles are stored before the window fills its menu.
        // makeWindow() loads the list again, and the checks below still read the settings through
        // this pointer, so they count on it staying current.
        m_instances->loadList();
        const BaseInstance::Ptr alpha = m_instances->getInstanceById(QStringLiteral("alpha"));
        QVERIFY(alpha);
        Tarvel::LaunchProfiles::saveProfiles(*alpha->settings(),
                                             {{QStringLiteral("Fast"), QString(), {}}, {QStringLiteral("Pretty"), QString(), {}}});
        // Starting from "Pretty" makes the click on "Fast" a real change.
        alpha->settings()->set(QStringLiteral("ActiveLaunchProfile"), QStringLiteral("Pretty"));

        auto window = makeWindow();
        QTRY_VERIFY(launchMenu(*window));
        QMenu* menu = launchMenu(*window);
        QMenu* submenu = entry(menu, QStringLiteral("Launch profile"))->menu();
        QVERIFY(submenu);
        QCOMPARE(submenu->objectName(), QStringLiteral("tarvelLaunchProfilesMenu"));
        // Filled as it opens, so a profile added meanwhile shows.
        QVERIFY(clickEntry(submenu, QStringLiteral("Fast")));
        // "Default" is not among the stored profiles; the menu puts it in front of them.
        QCOMPARE(entryTexts(submenu), (QStringList{"Default", "Fast", "Pretty"}));
        QCOMPARE(Tarvel::LaunchProfiles::activeProfileName(*alpha->settings()), QStringLiteral("Fast"));
        QTRY_VERIFY(window->findChild<Toast*>());
        Toast* toast = window->findChild<Toast*>();
        QCOMPARE(toast->text(), QStringLiteral("Launch profile \"Fast\" activated."));
        // Shown on the window, centred above its bottom edge: the menu it was chosen in has closed.
        QCOMPARE(toast->parentWidget(), window.get());
        // The toast's geometry is compared in screen coordinates. Halving odd widths can shift the
        // centre by a pixel, hence the tolerance of 1.
        QVERIFY(qAbs(toast->geometry().center().x() - window->mapToGlobal(QPoint(window->width() / 2, 0)).x()) <= 1);
        // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the edge. In
        // a window 600 high the toast's last row is 551, and 551 + 1 = 600 - 48.
        QCOMPARE(toast->geometry().bottom() + 1, window->mapToGlobal(QPoint(0, window->height())).y() - 48);

        // Opened again because the check marks are looked at as a person would next see them,
        // after the choice.
        submenu->popup(QPoint(10, 10));
        QVERIFY(QTest::qWaitForWindowExposed(submenu));
        QVERIFY(entry(submenu, QStringLiteral("Fast"))->isChecked());
        QVERIFY(!entry(submenu, QStringLiteral("Pretty"))->isChecked());
        submenu->hide();
        QVERIFY(clickEntry(submenu, QStringLiteral("Default")));
        // Choosing "Default" stores an empty name, not the word.
        QCOMPARE(Tarvel::LaunchProfiles::activeProfileName(*alpha->settings()), QString());

        // Filling the same menu again leaves one submenu behind.
        menu->clear();
        alpha->populateLaunchMenu(menu);
        // The earlier submenu may only be waiting for its deferred deletion, so that is carried
        // out before the count.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(menu->findChildren<QMenu*>(QStringLiteral("tarvelLaunchProfilesMenu"), Qt::FindDirectChildrenOnly).size(), 1);
        QCOMPARE(entryTexts(menu).count(QStringLiteral("&No Profiler")), 1);
    }

    // A profile's name is the user's, also in an instance that came from elsewhere: the submenu
    // shows it as written, and no letter of it picks the profile.
    void launchProfileNamesShowAsWritten()
    {
        m_instances->loadList();
        const BaseInstance::Ptr alpha = m_instances->getInstanceById(QStringLiteral("alpha"));
        QVERIFY(alpha);
        // One name has a single ampersand, which Qt would take as a mnemonic on D; the other has a
        // double one, which Qt would draw as a single character.
        Tarvel::LaunchProfiles::saveProfiles(*alpha->settings(),
                                             {{QStringLiteral("R&D"), QString(), {}}, {QStringLiteral("Fish&&Chips"), QString(), {}}});
        auto window = makeWindow();
        QTRY_VERIFY(launchMenu(*window));
        QMenu* submenu = entry(launchMenu(*window), QStringLiteral("Launch profile"))->menu();
        QVERIFY(submenu);
        submenu->popup(QPoint(10, 10));
        QVERIFY(QTest::qWaitForWindowExposed(submenu));
        // With "R&D" passed on unescaped, D would be its mnemonic and this key would activate the
        // profile.
        QTest::keyClick(submenu, Qt::Key_D);
        // Gives a queued reaction to the key its chance, so that the unchanged name below means
        // something.
        QCoreApplication::processEvents();
        QCOMPARE(Tarvel::LaunchProfiles::activeProfileName(*alpha->settings()), QString());
        submenu->hide();
        QStringList shown;
        for (QAction* action : submenu->actions()) {
            shown.append(ShownText::onButton(action->text()));
            QCOMPARE(QKeySequence::mnemonic(action->text()), QKeySequence());
        }
        QCOMPARE(shown, (QStringList{"Default", "R&D", "Fish&&Chips"}));
    }

    void instanceWindowMenuLaunchesToo()
    {
        m_instances->loadList();
        const BaseInstance::Ptr alpha = m_instances->getInstanceById(QStringLiteral("alpha"));
        auto* window = new InstanceWindow(alpha);
        // Turns null when the window is destroyed, which makes the deletion observable.
        const QPointer<InstanceWindow> guard(window);
        QToolButton* button = window->launchButton();
        QVERIFY(button && button->menu());
        QVERIFY(clickEntry(button->menu(), QStringLiteral("Launch &Offline")));
        QTRY_COMPARE(m_services->launched.size(), 1);
        QCOMPARE(m_services->launchModes.first(), LaunchMode::Offline);
        window->close();
        // close() must also delete the window. Waiting for it lets the window go before cleanup()
        // destroys the instance list.
        QTRY_VERIFY(!guard);
    }
};

// Supplies a main() with a QApplication, which widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(LaunchMenuTest)
#include "tst_LaunchMenu.moc"
