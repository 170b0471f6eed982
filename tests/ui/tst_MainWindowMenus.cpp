/*
 * Tests the main window's menus, tool bar, title bar, shortcuts, update check and cache clearing
 * by driving a real window with key presses, triggered actions and emitted signals. Before each
 * test a fresh temporary folder, shell services and instance list are built, and they are taken
 * down again after it. A test first writes settings, accounts and instance folders, then builds
 * the window, because the window is expected to read that state as it is made. Results are read
 * from the window's actions and widgets, from the settings and from the requests that reach a
 * local HTTP server. Questions the window asks are answered by a DialogAnswers object, which also
 * keeps them for the checks.
 */
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QNetworkReply>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "AccountList.h"
#include "BuildConfig.h"
#include "DialogAnswers.h"
#include "InstanceList.h"
#include "ScopedCurrentFolder.h"
#include "ScopedEnvironmentVariable.h"
#include "ShellTestServices.h"
#include "ShownText.h"
#include "TestHttpServer.h"
#include "TestInstanceKind.h"
#include "TestPages.h"
#include "TestUtil.h"
#include "ThemeContrast.h"
#include "UiShots.h"
#include "dialogs/LanGamesDialog.h"
#include "home/TarvelHomePage.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/ShortcutsDialog.h"
#include "pages/GenericPageProvider.h"
#include "pages/global/AccountListPage.h"
#include "themes/ITheme.h"
#include "themes/ThemeManager.h"
#include "updater/ExternalUpdater.h"
#include "widgets/Toast.h"

namespace {

// Records what the main window asks of the updater program's front-end.
class RecordingUpdater : public ExternalUpdater {
public:
    // Counts the request and does nothing else, so a test can tell one call from two.
    void checkForUpdates() override { ++checks; }
    bool getAutomaticallyChecksForUpdates() override { return false; }
    double getUpdateCheckInterval() override { return 0; }
    // Reads back what setBetaAllowed stored, so a test can preset the value and see whether the
    // window changed it.
    bool getBetaAllowed() override { return beta; }
    void setAutomaticallyChecksForUpdates(bool) override {}
    void setUpdateCheckInterval(double) override {}
    void setBetaAllowed(bool allowed) override { beta = allowed; }

    // Both fields are public because the tests read them directly, and one presets beta before the
    // window exists.
    int checks = 0;
    bool beta = false;
};

// The shell of a launcher installed with its updater program.
class UpdaterShell : public ShellTestServices {
public:
    using ShellTestServices::ShellTestServices;
    // Paired with updater() below: the test that uses this shell sets m_updater before it builds a
    // window, so a true answer here comes with a front-end to call.
    bool updaterEnabled() const override { return true; }
    ExternalUpdater* updater() const override { return m_updater; }
    // Borrowed, not owned. The test keeps the updater on its stack and must destroy the window and
    // this shell before that object goes out of scope.
    ExternalUpdater* m_updater = nullptr;
};

}  // namespace

// Each private slot is one test, run by Qt Test between init() and cleanup(); a slot ending in
// _data fills the table of rows that the slot of the same name runs through, with init() and
// cleanup() around each row. The members hold the surroundings of one run, while windows are
// locals of the tests and so are gone before cleanup() starts.
class MainWindowMenusTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // The shell the window works against. The tests reach settings, accounts, themes and settings
    // pages through it, and its plain pointers to test objects must be cleared before those
    // objects die.
    std::unique_ptr<ShellTestServices> m_services;
    std::unique_ptr<TestInstanceFactory> m_factory;
    std::unique_ptr<InstanceList> m_instances;
    // Optional so that the override can begin in init() and end in cleanup() instead of lasting as
    // long as the test object.
    std::optional<ScopedEnvironmentVariable> m_dataHome;

    // Lies inside the temporary folder, so the instances go away with it.
    QString instancesPath() const { return m_dir->filePath(QStringLiteral("instances")); }

    // Writes an instance folder named by the id, with a small config whose extra lines are
    // appended as they are, for example "lastLaunchTime=100\n". Nothing appears in the list until
    // it is loaded, so call this before makeWindow() or refresh afterwards. A failing QVERIFY
    // marks the test as failed but leaves just this helper, not the calling test.
    void addInstance(const QString& id, const QString& name, const QByteArray& extra = QByteArray())
    {
        QVERIFY(writeTestInstance(QDir(instancesPath()).filePath(id), "InstanceType=OneSix\nname=" + name.toUtf8() + "\n" + extra));
    }

    // Loads the instance list first, so folders written up to now are in the window's view. The
    // window comes back hidden; tests that need focus, exposure or real key handling show it
    // themselves. The size matters to the tests that point at places along its edges.
    std::unique_ptr<MainWindow> makeWindow()
    {
        m_instances->loadList();
        auto window = std::make_unique<MainWindow>();
        window->resize(900, 600);
        return window;
    }

    // Finds an action by object name. An unknown name ends the whole run through qFatal, which is
    // why callers can dereference the result without a check.
    static QAction* act(MainWindow& window, const char* name)
    {
        auto* action = window.findChild<QAction*>(QString::fromLatin1(name));
        if (!action)
            qFatal("no action %s", name);
        return action;
    }

    // Gives null when no tool bar of that name exists, as findChild does.
    static QToolBar* bar(MainWindow& window) { return window.findChild<QToolBar*>(QStringLiteral("mainToolBar")); }

    static QMenu* accountsMenu(MainWindow& window) { return window.findChild<QMenu*>(QStringLiteral("accountsMenu")); }

    // Gives the text of the last toast found below the window, or a null string when there is
    // none, so it can be polled before a toast has appeared.
    static QString lastToast(MainWindow& window)
    {
        const QList<Toast*> toasts = window.findChildren<Toast*>();
        return toasts.isEmpty() ? QString() : toasts.last()->text();
    }

    // Switches the account list on before asking for it, then adds offline accounts named from
    // Player1 upwards: the account at row 0 is Player1, the one at row 2 is Player3. None is made
    // the default.
    AccountList* addAccounts(int count)
    {
        m_services->accountListEnabled = true;
        AccountList* accounts = m_services->accounts();
        for (int i = 0; i < count; ++i)
            accounts->addAccount(MinecraftAccount::createOffline(QStringLiteral("Player%1").arg(i + 1)));
        return accounts;
    }

private Q_SLOTS:
    // The order matters: the folder comes first because the services and the instance list take
    // paths inside it, and the list needs the settings of the services. The services then get a
    // plain pointer to the list, which stays owned here.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_services = std::make_unique<ShellTestServices>(m_dir->path());
        m_factory = std::make_unique<TestInstanceFactory>();
        QDir().mkpath(instancesPath());
        m_instances = std::make_unique<InstanceList>(m_services->settings(), instancesPath(), nullptr);
        m_services->instances = m_instances.get();
        // Sends lookups of the user's data folder into the temporary one for the length of the
        // test, so that the real one of whoever runs it plays no part.
        m_dataHome.emplace("XDG_DATA_HOME", m_dir->filePath(QStringLiteral("data")));
    }

    // Takes things down in the reverse order of init(). The services' pointer to the list is
    // cleared before the list is destroyed, and the folder goes last because the others hold paths
    // into it. It needs m_services to be set, so a test that replaces the services must put some
    // back.
    void cleanup()
    {
        m_dataHome.reset();
        m_services->instances = nullptr;
        m_instances.reset();
        m_factory.reset();
        m_services.reset();
        m_dir.reset();
    }

    // Accounts one to nine take Ctrl+1 to Ctrl+9, the tenth takes none, and Ctrl+0 belongs to the
    // entry for no default account.
    void tenAccountsGetNineShortcuts()
    {
        AccountList* accounts = addAccounts(10);
        auto window = makeWindow();
        QList<QAction*> entries;
        // An account's entry is checkable and carries a number of zero or more. Both conditions
        // are needed: data that was never set reads as 0 too, and the entry for no default is
        // checkable as well but must not be counted here.
        for (QAction* action : accountsMenu(*window)->actions())
            if (action->isCheckable() && action->data().toInt() >= 0)
                entries.append(action);
        QCOMPARE(entries.size(), 10);
        for (int i = 0; i < 9; ++i)
            QCOMPARE(entries.at(i)->shortcut(), QKeySequence(QStringLiteral("Ctrl+%1").arg(i + 1)));
        // There are nine digits for accounts, so the entry at index 9 has to stay without a key
        // instead of getting something like Ctrl+10.
        QVERIFY(entries.at(9)->shortcut().isEmpty());
        QCOMPARE(act(*window, "actionNoDefaultAccount")->shortcut(), QKeySequence(QStringLiteral("Ctrl+0")));
        QVERIFY(act(*window, "actionNoDefaultAccount")->isChecked());

        // Entry 2 is the third account, so the default becomes the one at row 2 and the button
        // reads Player3.
        entries.at(2)->trigger();
        QCOMPARE(accounts->defaultAccount(), accounts->at(2));
        QCOMPARE(act(*window, "actionAccountsButton")->text(), QStringLiteral("Player3"));
        act(*window, "actionNoDefaultAccount")->trigger();
        QVERIFY(!accounts->defaultAccount());
        QCOMPARE(act(*window, "actionAccountsButton")->text(), QStringLiteral("Accounts"));
        // Rebuilding leaves one entry per account.
        accounts->setDefaultAccount(accounts->at(0));
        // Ten accounts and the entry for no default make 11. Entries left over from before the
        // default changed would push the count higher.
        int checkable = 0;
        for (QAction* action : accountsMenu(*window)->actions())
            checkable += action->isCheckable() ? 1 : 0;
        QCOMPARE(checkable, 11);
    }

    // The button shows the alias of the default account, while the menu goes on listing the
    // account by its own name.
    void aliasAndUseShowOnTheButton()
    {
        AccountList* accounts = addAccounts(2);
        const MinecraftAccountPtr account = accounts->at(1);
        // Alias and default are set before the window is built, so the first check covers the text
        // the button starts with and not an update.
        account->setAlias(QStringLiteral("Nick"));
        accounts->setDefaultAccount(account);
        auto window = makeWindow();
        QCOMPARE(act(*window, "actionAccountsButton")->text(), QStringLiteral("Nick"));
        QStringList texts;
        for (QAction* action : accountsMenu(*window)->actions())
            texts.append(action->text());
        // The whole list of texts goes into the failure message, as a bare false would not tell
        // what the menu held instead.
        QVERIFY2(texts.contains(QStringLiteral("Player2")), qPrintable(texts.join(',')));

        // The text is waited for, since it need not change within the call. The count is brought
        // back down afterwards so that the account does not stay in use.
        account->incrementUses();
        QTRY_COMPARE(act(*window, "actionAccountsButton")->text(), QStringLiteral("Nick (in use)"));
        account->decrementUses();

        // An offline default cannot open the skin manager.
        QVERIFY(!act(*window, "actionManageSkins")->isEnabled());
        // Calls the slot by name, because triggering a disabled action emits nothing. This way the
        // slot's own check for an unsuitable account is tested and not just the greyed entry.
        QVERIFY(QMetaObject::invokeMethod(window.get(), "on_actionManageSkins_triggered"));
        QVERIFY(!window->embeddedDialog());
    }

    // Names and aliases are the user's or a sign-in server's: the menu and the button show them
    // as written, with no shortcut key of their own.
    void accountNamesShowAsWritten()
    {
        // In Qt a single & in an action's text marks the next letter as a key and && draws one &.
        // An unescaped "R&D" would be drawn as RD with Alt+D, and "Fish&&Chips" would lose one of
        // its signs.
        m_services->accountListEnabled = true;
        AccountList* accounts = m_services->accounts();
        accounts->addAccount(MinecraftAccount::createOffline(QStringLiteral("R&D")));
        accounts->addAccount(MinecraftAccount::createOffline(QStringLiteral("Fish&&Chips")));
        // The default account has an ampersand in its alias as well, so the button is tested with
        // a name that differs from the one in the menu.
        const MinecraftAccountPtr chosen = accounts->at(1);
        chosen->setAlias(QStringLiteral("Tom &Jerry"));
        accounts->setDefaultAccount(chosen);
        auto window = makeWindow();
        QAction* button = act(*window, "actionAccountsButton");
        // Collects what a reader would see, in menu order, so the comparison below also covers the
        // order of the accounts.
        QStringList shown;
        for (QAction* action : accountsMenu(*window)->actions()) {
            if (action->isCheckable() && action->data().toInt() >= 0) {
                shown.append(ShownText::onButton(action->text()));
                // An empty key sequence means that no letter of the name was taken as a mnemonic.
                QCOMPARE(QKeySequence::mnemonic(action->text()), QKeySequence());
            }
        }
        QCOMPARE(shown, (QStringList{"R&D", "Fish&&Chips"}));
        QCOMPARE(ShownText::onButton(button->text()), QStringLiteral("Tom &Jerry"));
        QCOMPARE(QKeySequence::mnemonic(button->text()), QKeySequence());

        chosen->incrementUses();
        QTRY_COMPARE(ShownText::onButton(button->text()), QStringLiteral("Tom &Jerry (in use)"));
        // A language change makes the window set its texts again. It is sent directly and so
        // handled before the next line, which then checks that both the escaping and the "(in
        // use)" ending survive the new text.
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(window.get(), &change);
        QCOMPARE(ShownText::onButton(button->text()), QStringLiteral("Tom &Jerry (in use)"));
        QCOMPARE(QKeySequence::mnemonic(button->text()), QKeySequence());
        chosen->decrementUses();
    }

    // The skin manager is hidden and kept when closed, opened again as the same object, and
    // dropped when another account becomes the default.
    void skinManagerIsKeptPerAccount()
    {
        m_services->accountListEnabled = true;
        m_services->set(QStringLiteral("SkinsDir"), m_dir->filePath(QStringLiteral("skins")));
        AccountList* accounts = m_services->accounts();
        // These accounts are built bare and not through createOffline, and the skin action is
        // enabled for them, unlike for the offline default in aliasAndUseShowOnTheButton.
        const MinecraftAccountPtr first = makeShared<MinecraftAccount>();
        const MinecraftAccountPtr second = makeShared<MinecraftAccount>();
        accounts->addAccount(first);
        accounts->addAccount(second);
        accounts->setDefaultAccount(first);
        auto window = makeWindow();
        QVERIFY(act(*window, "actionManageSkins")->isEnabled());
        act(*window, "actionManageSkins")->trigger();
        // A QPointer turns null when its object is destroyed, so it tells a hidden dialog from a
        // deleted one without touching freed memory.
        QPointer<QDialog> dialog = window->embeddedDialog();
        QVERIFY(dialog);
        dialog->reject();
        QVERIFY(!window->embeddedDialog());
        // deleteLater() takes effect when its event is handled. Handling such events here makes a
        // dialog that was due for deletion vanish now, so the checks below show that it was really
        // kept.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(dialog);
        QVERIFY(dialog->isHidden());
        act(*window, "actionManageSkins")->trigger();
        // The same address proves that the kept dialog was shown again and not a second one built.
        QCOMPARE(window->embeddedDialog(), dialog.data());
        dialog->reject();

        // Another default account gets a manager of its own.
        accounts->setDefaultAccount(second);
        // The old manager may be removed through deleteLater(), so the pending deletions are
        // carried out before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!dialog);
        act(*window, "actionManageSkins")->trigger();
        QVERIFY(window->embeddedDialog());
    }

    // An open settings screen holds back saving. Closing the window has to end that even when a
    // page refuses to apply its changes, or the settings changed meanwhile and the window's
    // geometry would not be written.
    void closingWithARefusingSettingsPageResumesSaving()
    {
        TestPageProvider pages({"global-settings:General"});
        // Points at a local, so it is set back to null at the end of the test.
        m_services->settingsPages = &pages;
        auto window = makeWindow();
        window->show();
        window->pushPages(&pages, QStringLiteral("global-settings"), MainWindow::EmbeddedScreen::Settings, nullptr,
                          QStringLiteral("Settings"));
        // Makes the page answer that it could not apply, the case in which leaving the screen
        // might be turned down.
        pages.created.first()->applyResult = false;
        const int saves = m_services->memorySettings()->saveCount();
        // A changed setting would normally raise the save count. That it stays the same shows that
        // saving is on hold while the screen is open.
        m_services->set(QStringLiteral("CompactMainToolbar"), false);
        QCOMPARE(m_services->memorySettings()->saveCount(), saves);
        // close() gives true when the window accepted the close event, so the refusing page did
        // not keep it open.
        QVERIFY(window->close());
        QVERIFY(m_services->memorySettings()->saveCount() > saves);
        QVERIFY(!m_services->settings()->get(QStringLiteral("MainWindowGeometry")).toString().isEmpty());
        m_services->settingsPages = nullptr;
    }

    // The theme menu has one entry per valid theme in the manager's order, marks the current one
    // and switches when another is triggered.
    void themeMenuListsTheThemes()
    {
        // Themes are looked up relative to the current folder, so it has to change before the
        // ThemeManager is made for the file written below to be found.
        ScopedCurrentFolder here(m_dir->path());
        // A theme of the user's, perhaps from a pack, names itself.
        TestUtil::writeFile(m_dir->filePath(QStringLiteral("themes/lab/theme.json")),
                            R"({"name": "R&D Night", "widgets": "Fusion", "colors": {}})");
        ThemeManager themes;
        m_services->themes = &themes;
        // Runs when the test ends, also when a failed check returns early. Declared after themes,
        // it clears the pointer before the manager is destroyed.
        const auto forget = qScopeGuard([this] { m_services->themes = nullptr; });
        m_services->set(QStringLiteral("ApplicationTheme"), QStringLiteral("dark"));
        auto window = makeWindow();
        QMenu* menu = act(*window, "actionChangeTheme")->menu();
        QVERIFY(menu);
        // Equal sizes are checked first, as the loop below pairs entry and theme by index.
        QCOMPARE(menu->actions().size(), themes.getValidApplicationThemes().size());
        QStringList checked;
        QAction* bright = nullptr;
        for (int i = 0; i < menu->actions().size(); ++i) {
            ITheme* theme = themes.getValidApplicationThemes().at(i);
            QCOMPARE(ShownText::onButton(menu->actions().at(i)->text()), theme->name());
            // "R&D Night" would offer Alt+D if its name went into the menu unescaped.
            QCOMPARE(QKeySequence::mnemonic(menu->actions().at(i)->text()), QKeySequence());
            if (menu->actions().at(i)->isChecked())
                checked.append(theme->id());
            if (theme->id() == QLatin1String("bright"))
                bright = menu->actions().at(i);
        }
        const QList<ITheme*> all = themes.getValidApplicationThemes();
        QVERIFY(std::any_of(all.cbegin(), all.cend(), [](ITheme* theme) { return theme->name() == QLatin1String("R&D Night"); }));
        // Comparing the whole list shows that "dark" is marked and that no second theme is marked
        // beside it.
        QCOMPARE(checked, QStringList{QStringLiteral("dark")});
        QVERIFY(bright);
        bright->trigger();
        QCOMPARE(m_services->settings()->get(QStringLiteral("ApplicationTheme")).toString(), QStringLiteral("bright"));
        QVERIFY(bright->isChecked());
    }

    // The account keys come in menu order with Ctrl+0 last: three accounts give Ctrl+1, Ctrl+2,
    // Ctrl+3, Ctrl+0, written the way the platform shows keys.
    void shortcutsListTheAccounts()
    {
        addAccounts(3);
        auto window = makeWindow();
        act(*window, "actionKeyboardShortcuts")->trigger();
        auto* dialog = qobject_cast<ShortcutsDialog*>(window->embeddedDialog());
        QVERIFY(dialog);
        QStringList keys;
        for (const auto& section : dialog->sections())
            if (section.title == QStringLiteral("Accounts"))
                for (const auto& entry : section.entries)
                    keys.append(entry.keys);
        QCOMPARE(keys, (QStringList{QKeySequence(QStringLiteral("Ctrl+1")).toString(QKeySequence::NativeText),
                                    QKeySequence(QStringLiteral("Ctrl+2")).toString(QKeySequence::NativeText),
                                    QKeySequence(QStringLiteral("Ctrl+3")).toString(QKeySequence::NativeText),
                                    QKeySequence(QStringLiteral("Ctrl+0")).toString(QKeySequence::NativeText)}));
    }

    // Every shortcut the Keyboard Shortcuts screen lists works from the instance list, with the
    // menu bar shown or with the tool bar in its place, where the menus are hidden.
    void listedShortcutsWork_data()
    {
        QTest::addColumn<bool>("menuBar");
        QTest::newRow("tool bar") << false;
        QTest::newRow("menu bar") << true;
    }
    void listedShortcutsWork()
    {
        QFETCH(bool, menuBar);
        // Set before the window is built, so it starts in the mode under test.
        m_services->set(QStringLiteral("MenuBarInsteadOfToolBar"), menuBar);
        addInstance("alpha", "Alpha");
        addAccounts(2);
        auto window = makeWindow();
        window->show();
        window->activateWindow();
        // Qt delivers shortcuts to the active window, so keys sent before activation would count
        // as dead ones.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QCOMPARE(window->menuBar()->isVisible(), menuBar);
        QListView* view = window->homePage()->instanceView();
        // Gives the list a current instance and the focus, which is where a user presses these
        // keys.
        view->setCurrentIndex(view->model()->index(0, 0));
        view->setFocus();
        QVERIFY(view->hasFocus());

        // The menus' entries, as the screen lists them. Only whether a key reaches its action is
        // asked here: what the actions do is tested with them, and would cover or close the window.
        QStringList listed;
        for (const ShortcutsDialog::Section& section : ShortcutsDialog::sectionsFor(window->menuBar()))
            for (const ShortcutsDialog::Entry& entry : section.entries)
                listed.append(entry.keys);
        QStringList dead;
        // Counts the keys tried, so that a walk which finds no shortcuts cannot pass as one
        // without dead keys.
        int menuShortcuts = 0;
        // A key that misses its action falls through to the list; whatever it asks is turned down.
        DialogAnswers answers;
        for (QAction* menuAction : window->menuBar()->actions()) {
            QMenu* menu = menuAction->menu();
            if (!menu)
                continue;
            for (QAction* action : menu->actions()) {
                // Submenus and separators have no key to try, and entries without a shortcut have
                // nothing to press.
                if (action->isSeparator() || action->menu() || action->shortcuts().isEmpty())
                    continue;
                // Cuts the action off from all its receivers, so a key such as Close does not act.
                // This comes before the spy is made, since it would cut the spy off as well.
                QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
                // The shortcut of a disabled action does not fire, and whether an action suits the
                // current selection is not the question here.
                action->setEnabled(true);
                for (const QKeySequence& keys : action->shortcuts()) {
                    ++menuShortcuts;
                    QSignalSpy triggered(action, &QAction::triggered);
                    QTest::keySequence(view, keys);
                    // Exactly one signal is wanted: none means that the key went elsewhere or was
                    // ambiguous, and two that it acted twice. The list must still have the focus,
                    // or the next key would start from another place.
                    if (triggered.size() != 1 || !view->hasFocus())
                        dead.append(ShortcutsDialog::stripMnemonic(action->text()) + QLatin1Char(' ') +
                                    keys.toString(QKeySequence::NativeText));
                }
            }
        }
        QVERIFY(menuShortcuts > 0);
        QVERIFY2(dead.isEmpty(), qPrintable(dead.join(QStringLiteral("; "))));
        // A question seen here would come from a key that fell through to the list and acted
        // there.
        QCOMPARE(answers.seen().size(), 0);
        // An entry with several keys lists them as one text, separated by a comma and a space.
        // Joining all entries the same way and splitting once gives single keys: "Ctrl+I, Ctrl+G"
        // and "Ctrl+D" become three.
        const QStringList listedKeys = listed.join(QStringLiteral(", ")).split(QStringLiteral(", "));
        for (const QKeySequence& keys :
             {QKeySequence(QStringLiteral("Ctrl+I")), QKeySequence(QStringLiteral("Ctrl+G")), QKeySequence(QStringLiteral("Ctrl+D")),
              QKeySequence(QStringLiteral("Backspace")), QKeySequence(QKeySequence::Close), QKeySequence(QStringLiteral("Ctrl+1"))})
            QVERIFY2(listedKeys.contains(keys.toString(QKeySequence::NativeText)), qPrintable(keys.toString()));

        // The general ones.
        QTest::keySequence(view, QKeySequence::Find);
        QVERIFY(window->homePage()->findChild<QLineEdit*>()->hasFocus());
        view->setFocus();
        // Written after the list was loaded, so the view still has one row until F5 reads the
        // folder again and makes it two.
        addInstance("beta", "Beta");
        QTest::keyClick(view, Qt::Key_F5);
        QTRY_COMPARE(view->model()->rowCount(), 2);
        view->setCurrentIndex(view->model()->index(0, 0));
        QVERIFY(window->selectedInstance());
        // F2 renames the selected instance, which is why a row is made current just before.
        QTest::keyClick(view, Qt::Key_F2);
        // The rename editor opens in the list and takes the keys.
        QTRY_VERIFY(QApplication::focusWidget() != view && view->isAncestorOf(QApplication::focusWidget()));
        // Escape leaves the editor without renaming, and the focus has to return to the list for
        // the next keys to arrive there.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_COMPARE(QApplication::focusWidget(), view);
        view->setFocus();
        // Quit, where the platform binds a key to it (the offscreen one binds none).
        const QKeySequence quitKeys(QKeySequence::Quit);
        if (!quitKeys.isEmpty()) {
            QShortcut* quit = nullptr;
            for (QShortcut* shortcut : window->findChildren<QShortcut*>())
                if (shortcut->key() == quitKeys)
                    quit = shortcut;
            QVERIFY(quit);
            // The key would end the test program, so the shortcut is cut off from its receivers
            // first and the spy attached afterwards.
            QObject::disconnect(quit, &QShortcut::activated, nullptr, nullptr);
            QSignalSpy quitting(quit, &QShortcut::activated);
            QTest::keySequence(view, quitKeys);
            QCOMPARE(quitting.size(), 1);
        }
    }

    // Every control of the home screen that takes the keyboard shows that it has it, under each
    // built-in theme: it looks apart from itself without the focus, 3:1 or more at its strongest
    // pixel. Tab reaches each of them, the tool bar's settings and accounts buttons and the
    // Launch button among them.
    void homeControlsShowTheFocus_data()
    {
        QTest::addColumn<QString>("theme");
        for (const QString& theme : ThemeContrast::everyBuiltInTheme())
            QTest::newRow(qPrintable(theme)) << theme;
    }
    void homeControlsShowTheFocus()
    {
        QFETCH(QString, theme);
        ScopedCurrentFolder here(m_dir->path());
        ThemeManager themes;
        m_services->themes = &themes;
        const auto forget = qScopeGuard([this] { m_services->themes = nullptr; });
        // The names in the table are those of the contrast helper and not always the ids in the
        // settings: "fusion" becomes "Fusion", each name starting with "system" becomes "system",
        // and the rest stay the same.
        const QString id = theme == QLatin1String("fusion")            ? QStringLiteral("Fusion")
                           : theme.startsWith(QLatin1String("system")) ? QStringLiteral("system")
                                                                       : theme;
        m_services->set(QStringLiteral("ApplicationTheme"), id);
        // Takes the table's name and not the id, as two names starting with "system" would share
        // one id.
        ThemeContrast::ThemeScope scope(theme);
        addInstance("alpha", "Alpha");
        m_services->set(QStringLiteral("SelectedInstance"), QStringLiteral("alpha"));
        auto window = makeWindow();
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QListView* view = window->homePage()->instanceView();
        view->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), view);

        QList<QWidget*> reached;
        // Follows Tab from the list until it comes to a widget already seen, normally the list
        // again, or until nothing has the focus. Each key goes to the widget that has the focus at
        // that moment, and the check for repeats is what ends the walk.
        for (QWidget* focused = view; focused && !reached.contains(focused); focused = QApplication::focusWidget()) {
            reached.append(focused);
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        const auto named = [](QWidget* widget) {
            // Falls back to the class name, so that a failure message can still point at a widget
            // without an object name.
            return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : widget->objectName();
        };
        QStringList reachedNames;
        for (QWidget* widget : reached)
            reachedNames.append(named(widget));
        // These are named one by one, because the walk alone would pass just as well if Tab
        // skipped them. The casts bring the buttons to one type, which the braced list needs.
        for (QWidget* wanted :
             {bar(*window)->widgetForAction(act(*window, "actionSettings")),
              bar(*window)->widgetForAction(act(*window, "actionAccountsButton")),
              static_cast<QWidget*>(window->homePage()->switchButton()), static_cast<QWidget*>(window->homePage()->launchButton()),
              window->findChild<QWidget*>(QStringLiteral("sidebarAddButton")),
              window->findChild<QWidget*>(QStringLiteral("topbarOverflow"))}) {
            QVERIFY(wanted);
            QVERIFY2(reached.contains(wanted), qPrintable(named(wanted) + QStringLiteral(" not in ") + reachedNames.join(", ")));
        }

        // Each drawn with the focus and without it, the focus on the next one then.
        QStringList unmarked;
        for (int i = 0; i < reached.size(); ++i) {
            QWidget* widget = reached.at(i);
            // Focus is given with the reason Tab would give, since some styles draw their focus
            // frame for keyboard focus alone.
            widget->setFocus(Qt::TabFocusReason);
            QTRY_COMPARE(QApplication::focusWidget(), widget);
            const QImage focused = ThemeContrast::shown(widget);
            // Moves the focus to the next widget in the walk. The remainder wraps the last one
            // round to the first: with 8 widgets, i = 7 gives (7 + 1) % 8 = 0.
            reached.at((i + 1) % reached.size())->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(!widget->hasFocus());
            // Both pictures are of the same widget, the first taken before the focus moved, so the
            // difference between them is what the focus draws.
            const double contrast = ThemeContrast::focusChange(widget, focused, ThemeContrast::shown(widget));
            // Weak ones are gathered instead of ending the test at the first, so one run names
            // them all: a ratio of 2.5 is listed as "2.50:1".
            if (contrast < 3.0)
                unmarked.append(QStringLiteral("%1 at %2:1").arg(named(widget)).arg(contrast, 0, 'f', 2));
        }
        QVERIFY2(unmarked.isEmpty(), qPrintable(unmarked.join(", ")));
        window->homePage()->switchButton()->setFocus(Qt::TabFocusReason);
        UiShots::save(window.get(), QStringLiteral("main-window-keyboard-focus-") + theme);
    }

    // A game found on the local network is joined with the instance launched last: beta with 300
    // wins over alpha with 100.
    void lanJoinPicksTheLatestLaunch()
    {
        addInstance("alpha", "Alpha", "lastLaunchTime=100\n");
        addInstance("beta", "Beta", "lastLaunchTime=300\n");
        auto window = makeWindow();
        act(*window, "actionLanGames")->trigger();
        auto* lan = qobject_cast<LanGamesDialog*>(window->embeddedDialog());
        QVERIFY(lan);
        // Emits the dialog's signal directly, in place of a game being found and chosen on the
        // network.
        Q_EMIT lan->joinRequested(QStringLiteral("192.168.1.20"), 25570);
        QCOMPARE(m_services->launched.size(), 1);
        QCOMPARE(m_services->launched.first()->id(), QStringLiteral("beta"));
        // The dialog stays open after a launch, which also lets the second request below be sent
        // from it.
        QCOMPARE(window->embeddedDialog(), lan);

        DialogAnswers answers;
        // The latest instance is still beta, but it now counts as running. The window has to say
        // so, and neither start it again nor fall back to alpha.
        m_instances->getInstanceById(QStringLiteral("beta"))->setRunning(true);
        Q_EMIT lan->joinRequested(QStringLiteral("192.168.1.20"), 25570);
        QTRY_COMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Local Games"));
        QCOMPARE(answers.seen().first().text, QStringLiteral("Beta is already running."));
        // Still the one launch from before.
        QCOMPARE(m_services->launched.size(), 1);
        // Set back so that the instance does not count as running when the list is taken down.
        m_instances->getInstanceById(QStringLiteral("beta"))->setRunning(false);
    }

    // The column skipped is the version the user chose to pass over, prompted whether a dialog
    // opens, badge whether the update badge shows, and url the address the window holds
    // afterwards. A version that is not offered leaves that address empty.
    void updateCheck_data()
    {
        QTest::addColumn<QByteArray>("manifest");
        QTest::addColumn<bool>("byUser");
        QTest::addColumn<QString>("skipped");
        QTest::addColumn<bool>("prompted");
        QTest::addColumn<bool>("badge");
        QTest::addColumn<QString>("url");
        const QByteArray newer = "{\"version\": \"999.0.0\", \"url\": \"https://example.org/get\", \"notes\": \" fixes \"}";
        QTest::newRow("newer, asked") << newer << true << QString() << true << true << "https://example.org/get";
        QTest::newRow("newer, automatic") << newer << false << QString() << false << true << "https://example.org/get";
        // A skipped version stays silent in an automatic check, with neither badge nor address.
        // The next row asks for the same version by hand, and there the skip does not count.
        QTest::newRow("skipped, automatic") << newer << false << "999.0.0" << false << false << QString();
        QTest::newRow("skipped, asked") << newer << true << "999.0.0" << true << true << "https://example.org/get";
        QTest::newRow("linux address wins")
            << QByteArray("{\"version\": \"999.0.0\", \"url\": \"https://a.example/\", \"url_linux\": \" https://l.example/ \"}") << false
            << QString() << false << true << "https://l.example/";
        // A manifest without an address still counts as an update, and the download page stands in
        // for it.
        QTest::newRow("no address") << QByteArray("{\"version\": \"999.0.0\"}") << false << QString() << false << true
                                    << BuildConfig.downloadPageUrl;
        // The manifest names the running version itself, so nothing is offered even though the
        // user asked.
        QTest::newRow("same version") << QByteArray("{\"version\": \"" + BuildConfig.versionString().toUtf8() + "\"}") << true << QString()
                                      << false << false << QString();
    }

    void updateCheck()
    {
        QFETCH(QByteArray, manifest);
        QFETCH(bool, byUser);
        QFETCH(QString, skipped);
        QFETCH(bool, prompted);
        QFETCH(bool, badge);
        QFETCH(QString, url);
        TestHttpServer server;
        QVERIFY(server.listen());
        server.route(QStringLiteral("/version.json"), TestHttpServer::Response::ok(manifest, "application/json"));
        // Turns off the check the window would make by itself, which would add a request to the
        // count below.
        m_services->set(QStringLiteral("UpdateCheckOnStartup"), false);
        // The address already carries a query, to show that the window adds its own items to it
        // and does not replace it.
        m_services->set(QStringLiteral("UpdateManifestUrl"), server.url(QStringLiteral("/version.json?channel=x")).toString());
        m_services->set(QStringLiteral("UpdateSkipVersion"), skipped);
        auto window = makeWindow();
        DialogAnswers answers;
        window->startTarvelUpdateCheck(byUser);
        // A second start while the first is in flight is ignored.
        window->startTarvelUpdateCheck(byUser);
        QTRY_COMPARE(server.hits(QStringLiteral("/version.json")), 1);
        // Each outcome is awaited by its own sign: a dialog, the badge, or for a check by the user
        // a toast that speaks of the latest version. An automatic check that finds nothing to
        // offer shows no sign, so there the condition holds at once.
        if (prompted)
            QTRY_COMPARE(answers.seen().size(), 1);
        else
            QTRY_VERIFY(badge ? !window->updateBadge()->isHidden() : lastToast(*window).contains(QStringLiteral("latest")) || !byUser);
        // Leaves time for a second dialog to turn up, so that the exact count below means
        // something.
        QTest::qWait(50);
        QCOMPARE(answers.seen().size(), prompted ? 1 : 0);
        if (prompted)
            QCOMPARE(answers.seen().first().title, QStringLiteral("Update available"));
        QCOMPARE(!window->updateBadge()->isHidden(), badge);
        QCOMPARE(window->updateUrl(), url);
        // The manifest's own item comes first and the window's are added behind it: channel, then
        // v with the running version and os among them, with arch at the end.
        const QUrlQuery query(server.requestsTo(QStringLiteral("/version.json")).first().query);
        QCOMPARE(query.queryItems().first().first, QStringLiteral("channel"));
        QCOMPARE(query.queryItemValue(QStringLiteral("v")), BuildConfig.versionString());
        QVERIFY(query.hasQueryItem(QStringLiteral("os")));
        QCOMPARE(query.queryItems().last().first, QStringLiteral("arch"));
    }

    // The manifest's notes are text: their markup is shown as written and no link of theirs is drawn.
    void updateNotesShowAsText()
    {
        TestHttpServer server;
        QVERIFY(server.listen());
        // Has a tag, a line break and a link to a network share, so both formatting and a link
        // that could be followed would show up in what the dialog draws.
        const QString notes = QStringLiteral("Fixes <b>crashes</b>\n<a href=\"smb://host/share\">read more</a>");
        const QJsonObject manifest{{"version", "999.0.0"}, {"url", "https://example.org/get"}, {"notes", notes}};
        server.route(QStringLiteral("/version.json"), TestHttpServer::Response::ok(QJsonDocument(manifest).toJson(), "application/json"));
        m_services->set(QStringLiteral("UpdateCheckOnStartup"), false);
        m_services->set(QStringLiteral("UpdateManifestUrl"), server.url(QStringLiteral("/version.json")).toString());
        auto window = makeWindow();
        DialogAnswers answers;
        QStringList links;
        QStringList texts;
        // Gathers the texts and links of the dialog while it is open, since they cannot be read
        // once it has been answered.
        answers.queue(ShownText::noteShown(texts, links));
        window->startTarvelUpdateCheck(true);
        QTRY_COMPARE(answers.seen().size(), 1);
        QVERIFY2(links.isEmpty(), qPrintable(links.join(' ')));
        // Finding the tags themselves in the shown text proves that they were not taken as markup,
        // which would have left just the word between them.
        QVERIFY2(ShownText::anyContains(texts, QStringLiteral("Fixes <b>crashes</b>")), qPrintable(texts.join('|')));
        QVERIFY2(ShownText::anyContains(texts, QStringLiteral("<a href=\"smb://host/share\">read more</a>")), qPrintable(texts.join('|')));
    }

    void skipThisVersionHidesTheBadge()
    {
        TestHttpServer server;
        QVERIFY(server.listen());
        // A version is enough for an offer; this manifest has neither address nor notes.
        server.route(QStringLiteral("/version.json"), TestHttpServer::Response::ok("{\"version\": \"999.1\"}", "application/json"));
        m_services->set(QStringLiteral("UpdateCheckOnStartup"), false);
        m_services->set(QStringLiteral("UpdateManifestUrl"), server.url(QStringLiteral("/version.json")).toString());
        auto window = makeWindow();
        DialogAnswers answers;
        // Presses the button by its text while the dialog is open, so the window meets the choice
        // as it would from a user.
        answers.queue([](QDialog* dialog) {
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("Skip this version"))
                    button->click();
            return 0;
        });
        window->startTarvelUpdateCheck(true);
        QTRY_COMPARE(answers.seen().size(), 1);
        // The exact version is stored, so the choice holds for 999.1 and is compared with what
        // later manifests name.
        QCOMPARE(m_services->settings()->get(QStringLiteral("UpdateSkipVersion")).toString(), QStringLiteral("999.1"));
        // The check did find a newer version, so the badge has to go once that version is skipped.
        QVERIFY(window->updateBadge()->isHidden());
    }

    // The channel name is compared with upper and lower case apart: "beta" allows beta versions,
    // "Beta" does not.
    void updaterProgramTakesTheCheck_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<bool>("beta");
        QTest::newRow("stable") << "stable" << false;
        QTest::newRow("beta") << "beta" << true;
        QTest::newRow("Beta is not beta") << "Beta" << false;
    }

    void updaterProgramTakesTheCheck()
    {
        QFETCH(QString, channel);
        QFETCH(bool, beta);
        // The usual shell goes before the one with the updater is made, so the two do not exist
        // side by side.
        m_services.reset();
        auto shell = std::make_unique<UpdaterShell>(m_dir->path());
        RecordingUpdater updater;
        // Starts from the opposite of the wanted value, so the check below passes just when the
        // window really sets it: in the beta row it goes from false to true.
        updater.beta = !beta;
        shell->m_updater = &updater;
        shell->instances = m_instances.get();
        shell->set(QStringLiteral("UpdateChannel"), channel);
        auto window = makeWindow();
        QVERIFY(act(*window, "actionCheckUpdate")->isVisible());
        QVERIFY(act(*window, "actionCheckUpdate")->isEnabled());
        act(*window, "actionCheckUpdate")->trigger();
        // The request went to the updater program, once, when the menu entry was triggered.
        QCOMPARE(updater.checks, 1);
        QCOMPARE(updater.beta, beta);
        // While the updater says that it cannot check, the entry is greyed, and it comes back with
        // the next signal.
        Q_EMIT updater.canCheckForUpdatesChanged(false);
        QVERIFY(!act(*window, "actionCheckUpdate")->isEnabled());
        Q_EMIT updater.canCheckForUpdatesChanged(true);
        QVERIFY(act(*window, "actionCheckUpdate")->isEnabled());
        // The window goes first, as it works with both the shell and the updater on the stack. A
        // usual shell is then put back, because cleanup() writes to m_services without checking
        // it.
        window.reset();
        shell->instances = nullptr;
        shell.reset();
        m_services = std::make_unique<ShellTestServices>(m_dir->path());
        m_services->instances = m_instances.get();
    }

    // The address "server" is a mark that the test replaces by the address of its own server;
    // other values are used as they stand, and an empty one means that no address is set.
    void updateCheckFailures_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("toast");
        QTest::newRow("not configured") << "" << QByteArray() << "Update checking is not configured.";
        QTest::newRow("not http") << "ftp://example.org/v.json" << QByteArray() << "Update checking is not configured.";
        QTest::newRow("broken JSON") << "server" << QByteArray("{nope") << "Could not check for updates. Try again later.";
        QTest::newRow("no version") << "server" << QByteArray("{\"url\": \"https://x/\"}")
                                    << "Could not check for updates. Try again later.";
        // Held in memory to be read, so bounded: a manifest past the bound is not read at all.
        QTest::newRow("too large") << "server"
                                   << QByteArray("{\"version\": \"999.0.0\", \"notes\": \"" + QByteArray(17 * 1024 * 1024, 'x') + "\"}")
                                   << "Could not check for updates. Try again later.";
    }

    void updateCheckFailures()
    {
        QFETCH(QString, address);
        QFETCH(QByteArray, body);
        QFETCH(QString, toast);
        TestHttpServer server;
        QVERIFY(server.listen());
        server.route(QStringLiteral("/version.json"), TestHttpServer::Response::ok(body, "application/json"));
        m_services->set(QStringLiteral("UpdateCheckOnStartup"), false);
        m_services->set(QStringLiteral("UpdateManifestUrl"),
                        address == QLatin1String("server") ? server.url(QStringLiteral("/version.json")).toString() : address);
        auto window = makeWindow();
        DialogAnswers answers;
        // Run as if the user had asked, which is the case where a failure is told by a toast.
        window->startTarvelUpdateCheck(true);
        QTRY_COMPARE(lastToast(*window), toast);
        QVERIFY(window->updateBadge()->isHidden());
        // A failure gives a toast alone, with no dialog and no badge.
        QCOMPARE(answers.seen().size(), 0);
    }

    // The whole key sequence typed on the instance list turns a rainbow style on the tool bar on,
    // and typing it again turns it off.
    void keySequenceTogglesTheRainbow()
    {
        addInstance("alpha", "Alpha");
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QListView* view = window->homePage()->instanceView();
        auto* bar = window->findChild<QToolBar*>(QStringLiteral("mainToolBar"));
        const auto type = [view](const QList<int>& keys) {
            for (int key : keys)
                QTest::keyClick(view, Qt::Key(key));
        };
        const QList<int> sequence = KonamiCode::sequence();
        // Five right keys, a wrong one, then the rest: the X must make the count start over, so
        // the remaining keys do not complete the sequence.
        type(sequence.mid(0, 5));
        type({Qt::Key_X});
        type(sequence.mid(5));
        QVERIFY(bar->styleSheet().isEmpty());
        type(sequence);
        // The gradient in the style sheet is the rainbow; without it the tool bar has an empty
        // style sheet.
        QVERIFY(bar->styleSheet().contains(QStringLiteral("qlineargradient")));
        type(sequence);
        QVERIFY(bar->styleSheet().isEmpty());
    }

    // With the tool bar shown the window draws its own title bar: a double click there maximizes
    // and restores, and Alt shows or hides the menu bar.
    void titleBarAndAltKey()
    {
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
        auto* maximize = window->findChild<QToolButton*>(QStringLiteral("windowMaximizeButton"));
        QVERIFY(maximize);
        QVERIFY(window->findChild<QWidget*>(QStringLiteral("windowControls")));
        QCOMPARE(maximize->toolTip(), QStringLiteral("Maximize"));
        QWidget* drag = window->findChild<QWidget*>(QStringLiteral("titleDragArea"));
        QVERIFY(drag);
        QTest::mouseDClick(drag, Qt::LeftButton);
        // Waited for, because the window system may change the state some time after the click.
        // The button's tip follows the state as well, naming what a click would do next.
        QTRY_VERIFY(window->isMaximized());
        QTRY_COMPARE(maximize->toolTip(), QStringLiteral("Restore"));
        QTest::mouseDClick(drag, Qt::LeftButton);
        QTRY_VERIFY(!window->isMaximized());
        QTRY_COMPARE(maximize->toolTip(), QStringLiteral("Maximize"));

        // The caller owns the menu createPopupMenu() returns, and that may be null when there is
        // nothing to offer. If there is one, it must not let the user switch off the main tool
        // bar.
        std::unique_ptr<QMenu> popup(window->createPopupMenu());
        if (popup)
            QVERIFY(!popup->actions().contains(bar(*window)->toggleViewAction()));

        QVERIFY(window->menuBar()->isHidden());
        // keyClick sends press and release with nothing in between, which is the lone Alt that
        // toggles the menu bar.
        QTest::keyClick(window.get(), Qt::Key_Alt);
        QVERIFY(!window->menuBar()->isHidden());
        QTest::keyClick(window.get(), Qt::Key_Alt);
        QVERIFY(window->menuBar()->isHidden());
        // The setting alone does not alter an open window; updateMainToolBar() applies it. With
        // the menu bar in the tool bar's place, Alt must no longer hide it.
        m_services->set(QStringLiteral("MenuBarInsteadOfToolBar"), true);
        window->updateMainToolBar();
        QVERIFY(!window->menuBar()->isHidden());
        QTest::keyClick(window.get(), Qt::Key_Alt);
        QVERIFY(!window->menuBar()->isHidden());
    }

    // Only a lone Alt shows or hides the menu bar, and a page's own Alt keys act at every press,
    // also those that share their letter with a menu of the shown menu bar. Settings > Accounts,
    // with one account chosen; each press asks its question, answered by closing it.
    void pageAltKeysActAtEveryPress_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("menuTitle");
        QTest::addColumn<bool>("menuBarShown");
        // Each page action is paired with the menu that has the same letter, for example Alt+V for
        // both actionRemove and "&View". The four pairs run with the menu bar hidden and shown,
        // which makes eight rows.
        const QList<std::tuple<const char*, Qt::Key, const char*>> keys{{"actionRemove", Qt::Key_V, "&View"},
                                                                        {"actionAddOffline", Qt::Key_O, "F&olders"},
                                                                        {"actionEditAlias", Qt::Key_A, "&Accounts"},
                                                                        {"actionExportAccounts", Qt::Key_E, "&Edit"}};
        for (const auto& [action, key, menu] : keys) {
            QTest::addRow("%s, menu bar hidden", action) << action << int(key) << menu << false;
            QTest::addRow("%s, menu bar shown by Alt", action) << action << int(key) << menu << true;
        }
    }
    void pageAltKeysActAtEveryPress()
    {
        QFETCH(QString, action);
        QFETCH(int, key);
        QFETCH(QString, menuTitle);
        QFETCH(bool, menuBarShown);
        AccountList* accounts = addAccounts(1);
        GenericPageProvider pages(QStringLiteral("Settings"));
        pages.addPage<AccountListPage>();
        m_services->settingsPages = &pages;
        // Locals go in reverse order: first the window, then this guard clears the pointer, then
        // the provider is destroyed.
        const auto forget = qScopeGuard([this] { m_services->settingsPages = nullptr; });
        auto window = makeWindow();
        window->show();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->showSettingsScreen(QStringLiteral("accounts"));
        auto* page = window->findChild<AccountListPage*>();
        QVERIFY(page);
        QTRY_VERIFY(page->isVisible());
        auto* list = page->findChild<QAbstractItemView*>(QStringLiteral("listView"));
        // The account must be chosen, as removing it or changing its alias needs one to work on.
        list->setCurrentIndex(accounts->index(0, 0));
        list->setFocus();
        QTRY_VERIFY(list->hasFocus());

        // The page's key and the menu's letter are the same.
        QStringList titles;
        for (QAction* menu : window->menuBar()->actions())
            titles.append(menu->text());
        QVERIFY2(titles.contains(menuTitle), qPrintable(titles.join(QLatin1Char(' '))));
        // Makes sure the row still tests a clash: if either letter changed, the presses below
        // would prove nothing about the menu.
        QCOMPARE(QKeySequence::mnemonic(page->findChild<QAction*>(action)->text()), QKeySequence(Qt::ALT | Qt::Key(key)));

        QVERIFY(window->menuBar()->isHidden());
        // A lone Alt brings up the menu bar, and with it the menu's claim to the same letter.
        if (menuBarShown) {
            QTest::keyClick(list, Qt::Key_Alt);
            QVERIFY(window->menuBar()->isVisible());
        }
        DialogAnswers answers;
        // Qt hands an ambiguous shortcut to its candidates in turn, so a single press could work
        // by luck. Four presses must bring four questions, each answered before the next press.
        for (int press = 1; press <= 4; ++press) {
            // Looked up anew for each press, since the dialog closed before may have left the
            // focus elsewhere or nowhere.
            QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
            QTest::keyClick(focus, Qt::Key(key), Qt::AltModifier);
            QTRY_COMPARE_WITH_TIMEOUT(answers.seen().size(), press, 2000);
            QCOMPARE(window->menuBar()->isVisible(), menuBarShown);
            // An open popup would mean that the menu took the key.
            QVERIFY(!QApplication::activePopupWidget());
        }
        // Gives a late extra question time to appear before the final count.
        QTest::qWait(300);
        QCOMPARE(answers.seen().size(), 4);
        // A lone Alt still shows or hides the menu bar after the chords.
        QTest::keyClick(window->focusWidget() ? window->focusWidget() : window.get(), Qt::Key_Alt);
        // One Alt flips the state the presses left behind: hidden becomes shown, and shown becomes
        // hidden.
        QCOMPARE(window->menuBar()->isVisible(), !menuBarShown);
    }

    // Every kind of widget Qt gives a mnemonic acts at every press of its Alt key, also when a menu
    // of the shown menu bar has the letter: a label moves the focus to its buddy, a group box to
    // its first child (a checkable one toggles), a tab bar selects the tab.
    void pageMnemonicsActAtEveryPress_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("menuTitle");
        QTest::addColumn<bool>("menuBarShown");
        // Each letter is both the mnemonic of a widget on the test screen and that of a menu, for
        // example Alt+F for "&File name:" and "&File".
        const QList<std::tuple<const char*, Qt::Key, const char*>> kinds{{"label with buddy", Qt::Key_F, "&File"},
                                                                         {"group box", Qt::Key_H, "&Help"},
                                                                         {"checkable group box", Qt::Key_E, "&Edit"},
                                                                         {"tab", Qt::Key_V, "&View"}};
        for (const auto& [kind, key, menu] : kinds) {
            QTest::addRow("%s, menu bar hidden", kind) << kind << int(key) << menu << false;
            QTest::addRow("%s, menu bar shown by Alt", kind) << kind << int(key) << menu << true;
        }
    }
    void pageMnemonicsActAtEveryPress()
    {
        QFETCH(QString, kind);
        QFETCH(int, key);
        QFETCH(QString, menuTitle);
        QFETCH(bool, menuBarShown);
        auto window = makeWindow();
        auto* screen = new QWidget;
        auto* layout = new QVBoxLayout(screen);
        // The field the focus starts from in each round; it has no mnemonic of its own.
        auto* elsewhere = new QLineEdit;
        layout->addWidget(elsewhere);
        auto* label = new QLabel(QStringLiteral("&File name:"));
        auto* buddy = new QLineEdit;
        label->setBuddy(buddy);
        layout->addWidget(label);
        layout->addWidget(buddy);
        auto* group = new QGroupBox(QStringLiteral("&Help options"));
        auto* groupChild = new QLineEdit(group);
        (new QVBoxLayout(group))->addWidget(groupChild);
        layout->addWidget(group);
        auto* checkable = new QGroupBox(QStringLiteral("&Edit locally"));
        checkable->setCheckable(true);
        (new QVBoxLayout(checkable))->addWidget(new QLineEdit);
        layout->addWidget(checkable);
        // The tab with the mnemonic is at index 0, so the rounds can start from index 1 and see it
        // change.
        auto* tabs = new QTabWidget;
        tabs->addTab(new QWidget, QStringLiteral("&Versions"));
        tabs->addTab(new QWidget, QStringLiteral("Other"));
        layout->addWidget(tabs);
        // The stack becomes the owner of the screen and, through it, of the widgets laid out on
        // it.
        window->screenStack()->addWidget(screen);
        window->screenStack()->setCurrentWidget(screen);
        window->show();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTRY_VERIFY(screen->isVisible());
        elsewhere->setFocus();
        QTRY_VERIFY(elsewhere->hasFocus());

        QStringList titles;
        for (QAction* menu : window->menuBar()->actions())
            titles.append(menu->text());
        QVERIFY2(titles.contains(menuTitle), qPrintable(titles.join(QLatin1Char(' '))));

        QVERIFY(window->menuBar()->isHidden());
        if (menuBarShown) {
            QTest::keyClick(elsewhere, Qt::Key_Alt);
            QVERIFY(window->menuBar()->isVisible());
        }
        for (int press = 1; press <= 4; ++press) {
            // Each round starts from the same place, with the focus in the plain field and the
            // second tab chosen. Without this, the effect of the first press would still be there
            // and later presses could do nothing and pass.
            elsewhere->setFocus();
            tabs->setCurrentIndex(1);
            QTRY_VERIFY(elsewhere->hasFocus());
            QTest::keyClick(elsewhere, Qt::Key(key), Qt::AltModifier);
            // The box is checked when it is made checkable and is not reset between rounds, so it
            // turns with each press: off after 1, on after 2, off after 3, on after 4. The others
            // are put back at the top of the loop and must reach the same state each time.
            if (kind == QLatin1String("label with buddy"))
                QTRY_VERIFY2(buddy->hasFocus(), qPrintable(QStringLiteral("press %1").arg(press)));
            else if (kind == QLatin1String("group box"))
                QTRY_VERIFY2(groupChild->hasFocus(), qPrintable(QStringLiteral("press %1").arg(press)));
            else if (kind == QLatin1String("checkable group box"))
                QTRY_COMPARE(checkable->isChecked(), press % 2 == 0);
            else
                QTRY_COMPARE(tabs->currentIndex(), 0);
            // The focus goes where Qt's own shortcut puts it: the box toggled, never to the tab bar.
            if (kind == QLatin1String("checkable group box"))
                QVERIFY(checkable->hasFocus());
            else if (kind == QLatin1String("tab"))
                QVERIFY(elsewhere->hasFocus());
            QCOMPARE(window->menuBar()->isVisible(), menuBarShown);
            QVERIFY(!QApplication::activePopupWidget());
        }
        // The presses must leave the lone Alt working as before, so it now flips the menu bar's
        // state.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_Alt);
        QCOMPARE(window->menuBar()->isVisible(), !menuBarShown);
    }

    // Without the tool bar there is no drawn title bar: the window manager frames the window then,
    // so it can still be moved, minimised, maximised and closed. The drawn one comes back with the tool bar.
    void menuBarModeKeepsAWindowFrame_data()
    {
        QTest::addColumn<bool>("atStart");
        QTest::addColumn<bool>("maximized");
        QTest::newRow("switched while shown") << false << false;
        QTest::newRow("switched while maximized") << false << true;
        QTest::newRow("set at start") << true << false;
    }
    void menuBarModeKeepsAWindowFrame()
    {
        QFETCH(bool, atStart);
        QFETCH(bool, maximized);
        // Stores the setting and then applies it, as an open window changes with the call and not
        // with the setting alone.
        const auto switchTo = [this](MainWindow& window, bool menuBar) {
            m_services->set(QStringLiteral("MenuBarInsteadOfToolBar"), menuBar);
            window.updateMainToolBar();
        };
        // Here the setting is in place before the window is built, so no switching takes place.
        if (atStart)
            m_services->set(QStringLiteral("MenuBarInsteadOfToolBar"), true);
        auto window = makeWindow();
        if (maximized)
            window->showMaximized();
        else
            window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        if (maximized)
            QTRY_VERIFY(window->isMaximized());
        if (!atStart) {
            QVERIFY(window->windowFlags().testFlag(Qt::FramelessWindowHint));
            // The drawn frame has rounded corners, cut out by a mask. A maximized window fills its
            // screen and may have none.
            QVERIFY(!window->mask().isEmpty() || maximized);
            switchTo(*window, true);
        }
        // In Qt, changing the flags of a shown window hides it, so the switch has to show it
        // again.
        QVERIFY(window->isVisible());
        // The window may get a new native window along with its new frame, so its exposure is
        // waited for once more.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(!window->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(bar(*window)->isHidden());
        QVERIFY(!window->menuBar()->isHidden());
        // The switch must keep a maximized window maximized and a normal one normal.
        QCOMPARE(window->isMaximized(), maximized);
        QVERIFY(window->mask().isEmpty());  // square corners under the window manager's frame
        if (atStart)
            UiShots::save(window.get(), QStringLiteral("main-window-menu-bar"));

        switchTo(*window, false);
        QVERIFY(window->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(window->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(!bar(*window)->isHidden());
        QVERIFY(window->menuBar()->isHidden());
        QCOMPARE(window->isMaximized(), maximized);
        // Back with the drawn frame, the corners are cut again unless the window is maximized: the
        // mask is empty in that case and in no other.
        QCOMPARE(window->mask().isEmpty(), maximized);
    }

    void edgeHoverShowsResizeCursor_data()
    {
        QTest::addColumn<QPoint>("offset");  // from the frame's top-left (positive) or bottom-right (negative) corner
        QTest::addColumn<bool>("fromTopLeft");
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<bool>("menuBar");
        // The expected cursor shape as a number, or -1 when no resize cursor may show.
        QTest::addColumn<int>("shape");
        // The resize zone ends between 6 and 7 pixels. With a 900 by 600 window at 0,0 the
        // bottom-right pixel is 899,599, so this offset points at 893,299, halfway down the right
        // side, and the next row at 892,299, just outside the zone.
        QTest::newRow("6 inside the right edge") << QPoint(-6, -300) << false << false << false << int(Qt::SizeHorCursor);
        QTest::newRow("7 inside the right edge") << QPoint(-7, -300) << false << false << false << -1;
        // Near the left and the top edge at once, so the diagonal shape wins over the two straight
        // ones.
        QTest::newRow("top-left corner") << QPoint(5, 6) << true << false << false << int(Qt::SizeFDiagCursor);
        QTest::newRow("bottom edge") << QPoint(-400, -4) << false << false << false << int(Qt::SizeVerCursor);
        // A maximized window has no edge to drag, so the same place shows no resize cursor.
        QTest::newRow("maximized") << QPoint(-6, -300) << false << true << false << -1;
        // The window manager's frame resizes that window.
        QTest::newRow("menu bar instead of tool bar") << QPoint(-6, -300) << false << false << true << -1;
    }

    void edgeHoverShowsResizeCursor()
    {
        QFETCH(QPoint, offset);
        QFETCH(bool, fromTopLeft);
        QFETCH(bool, maximized);
        QFETCH(bool, menuBar);
        QFETCH(int, shape);
        m_services->set(QStringLiteral("MenuBarInsteadOfToolBar"), menuBar);
        auto window = makeWindow();
        if (maximized)
            window->showMaximized();
        else
            window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        if (maximized)
            QTRY_VERIFY(window->isMaximized());
        // The events go to the central widget, a child that covers the inside, to show that the
        // window notices the pointer at its edge even when a child receives the move.
        QWidget* target = window->centralWidget();
        const QRect frame = window->frameGeometry();
        const QPoint global = fromTopLeft ? frame.topLeft() + offset : frame.bottomRight() + offset;
        // A made-up event carries its own position, so the real pointer does not have to move.
        // Local and global position are given to match.
        QMouseEvent move(QEvent::MouseMove, target->mapFromGlobal(global), global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        // The resize cursor is set for the whole application, so that is where it is looked for;
        // -1 stands for none.
        QCOMPARE(QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : -1, shape);
        if (shape >= 0) {
            // A press there starts the resize and gives the cursor back.
            QMouseEvent press(QEvent::MouseButtonPress, target->mapFromGlobal(global), global, Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(target, &press);
            QVERIFY(!QApplication::overrideCursor());
            // The same move once more shows that the hover still works after a press, and leaves a
            // cursor set for the last step to clear.
            QApplication::sendEvent(target, &move);
            QVERIFY(QApplication::overrideCursor());
        }
        // The middle is far from all edges, so the cursor must be given back there. One left in
        // place would cover the whole application and reach into the next test.
        const QPoint inside = frame.center();
        QMouseEvent away(QEvent::MouseMove, target->mapFromGlobal(inside), inside, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &away);
        QVERIFY(!QApplication::overrideCursor());
    }

    // Clearing the metadata cache empties the downloaded metadata and the cache folder, and nothing
    // the user or the instances keep: translation files, shared libraries, asset indexes.
    void clearMetadataCacheKeepsWhatIsNotACache()
    {
        // Files that cannot simply be fetched or made again as a cache would be, or that instances
        // use. Each must still be there afterwards.
        const QStringList kept{"translations/mine.po", "libraries/org/example/lib/1.0/lib-1.0.jar", "assets/indexes/17.json",
                               "mods/minecraftforge/libs/scala-library.jar"};
        // Covers nested folders and a stray file at the top of the cache folder, so clearing known
        // subfolders alone would not be enough.
        const QStringList cleared{"meta/index.json",       "meta/net.minecraft/1.21.4.json", "cache/FlameMods/logo.png",
                                  "cache/java/jre.tar.gz", "cache/feed/news.json",           "cache/stray.bin"};
        for (const QString& file : kept + cleared)
            TestUtil::writeFile(m_dir->filePath(file), "x");
        auto window = makeWindow();
        DialogAnswers answers;
        act(*window, "actionClearMetadata")->trigger();
        // The clearing asks no question first.
        QCOMPARE(answers.seen().size(), 0);
        for (const QString& file : kept)
            QVERIFY2(QFileInfo::exists(m_dir->filePath(file)), qPrintable(file));
        for (const QString& file : cleared)
            QVERIFY2(!QFileInfo::exists(m_dir->filePath(file)), qPrintable(file));
        // Both folders stay and just their contents go, so later downloads find the places they
        // write to.
        QVERIFY(QFileInfo(m_dir->filePath(QStringLiteral("meta"))).isDir());
        QVERIFY(QFileInfo(m_dir->filePath(QStringLiteral("cache"))).isDir());
        // The test did not write this file, so its presence shows that an index of the cache is on
        // disk after the clearing.
        QVERIFY(QFileInfo::exists(m_dir->filePath(QStringLiteral("metacache"))));
    }
};

// Makes a QApplication and runs the slots of the class. The moc output is included below because
// the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(MainWindowMenusTest)
#include "tst_MainWindowMenus.moc"
