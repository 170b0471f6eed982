/*
 * Walks the main window through the screens it shows in place: settings, instance pages and
 * dialogs, along with the menus, shortcuts and tasks started from them. The window keeps these in
 * one stack whose index 0 is the home page, so most tests open something through its action or
 * shortcut, look at the current container or embedded dialog, leave it, and check that the stack
 * is home again. Local fakes stand in for instance installs and the web browser, while a local
 * server takes the place of the online services. Objects removed with deleteLater are flushed
 * explicitly before a test checks that they are gone.
 */
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QInputDialog>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "BuildConfig.h"
#include "DialogAnswers.h"
#include "FileSystem.h"
#include "InstanceList.h"
#include "InstanceTask.h"
#include "ScopedCurrentFolder.h"
#include "ScopedEnvironmentVariable.h"
#include "ShellTestServices.h"
#include "ShownText.h"
#include "TestHttpServer.h"
#include "TestInstanceKind.h"
#include "TestMetadataRepo.h"
#include "TestPages.h"
#include "TestUtil.h"
#include "UiShots.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/CopyInstanceDialog.h"
#include "dialogs/CreateShortcutDialog.h"
#include "dialogs/ExportInstanceDialog.h"
#include "dialogs/ExportPackDialog.h"
#include "dialogs/NewInstanceDialog.h"
#include "home/TarvelHomePage.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/ShortcutsDialog.h"
#include "pages/PageContainer.h"
#include "pages/PageModel.h"
#include "pages/instance/ModrinthManagedPackPage.h"
#include "versionselect/VersionSelectWidget.h"
#include "widgets/Toast.h"

namespace {

// Writes a game instance into its staging folder, or fails with the reason given.
class MakeInstanceTask : public InstanceTask {
public:
    // Without arguments the task succeeds silently; a non-empty failure decides the outcome and
    // the warnings are then not used.
    explicit MakeInstanceTask(QString failure = QString(), QStringList warningsToGive = {})
        : m_failure(std::move(failure)), m_give(std::move(warningsToGive))
    {
    }

protected:
    void executeTask() override
    {
        if (!m_failure.isEmpty()) {
            // Returns after failing, since a task must not report success as well, and leaves the
            // staging folder without an instance.
            emitFailed(m_failure);
            return;
        }
        // Set before success is emitted, so that whoever reacts to that signal can already read
        // them.
        m_warnings = m_give;
        // Uses the name the task carries when it runs, so a name entered in the dialog ends up in
        // the instance that tests later read back from disk.
        writeTestInstance(stagingPath(), "InstanceType=OneSix\nname=" + name().toUtf8() + "\n");
        emitSucceeded();
    }

private:
    QString m_failure;
    QStringList m_give;
};

// An install that runs until the test ends it; it can stop at its step when abortable.
class WaitingInstallTask : public InstanceTask {
public:
    explicit WaitingInstallTask(bool abortable) : m_abortable(abortable) {}
    // Returns false when the task is not running or is at a step that cannot stop, so the caller
    // learns that the cancel was refused and the task goes on.
    bool abort() override
    {
        if (!isRunning() || !canAbort())
            return false;
        emitAborted();
        return true;
    }
    // Completes the install as a real one would, with the instance written first and success
    // emitted after. The test must call this or abort, or the task never ends.
    void finish()
    {
        writeTestInstance(stagingPath(), "InstanceType=OneSix\nname=" + name().toUtf8() + "\n");
        emitSucceeded();
    }

protected:
    // Returns without emitting any result, which leaves the task in its running state. The
    // abortable flag is set here, once it has started.
    void executeTask() override { setAbortable(m_abortable); }

private:
    bool m_abortable;
};

// Records the pages handed to the desktop instead of opening a browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    UrlCatcher()
    {
        // The handlers are global to the program and call the slot by its name, so the method has
        // to stay a slot named "open".
        for (const char* scheme : {"https", "http"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    ~UrlCatcher() override
    {
        // The registration holds a pointer to this object and must be gone before the object is.
        for (const char* scheme : {"https", "http"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    // In the order they were requested, so a test can tell a single request from several.
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

}  // namespace

// Each test gets its own folder, settings, list and server, so nothing selected, saved or
// installed in one can affect the next. The private helpers hide the lookups by object name that
// many tests share.
class MainWindowScreensTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Points at the instance list and the settings pages without owning them; cleanup clears both
    // pointers before deleting the objects.
    std::unique_ptr<ShellTestServices> m_services;
    std::unique_ptr<TestInstanceFactory> m_factory;
    std::unique_ptr<InstanceList> m_instances;
    // Makes the pages of the settings screen and remembers each one in "created", so a test can
    // make a particular page refuse to close.
    std::unique_ptr<TestPageProvider> m_settingsPages;
    std::optional<ScopedEnvironmentVariable> m_dataHome;
    // The screens' pages load from here, never from the internet.
    std::unique_ptr<TestHttpServer> m_server;
    // Holds a reference to the server and therefore has to be destroyed before it.
    std::unique_ptr<TestMetadataRepo> m_repo;

    QString instancesPath() const { return m_dir->filePath(QStringLiteral("instances")); }

    // The id is the folder's name and the name is what the user sees. A failed QVERIFY returns
    // only from this helper: the test is marked as failed but still runs on. Extra is appended as
    // further lines of the same file.
    void addInstance(const QString& id, const QString& name, const QByteArray& extra = QByteArray())
    {
        QVERIFY(writeTestInstance(QDir(instancesPath()).filePath(id), "InstanceType=OneSix\nname=" + name.toUtf8() + "\n" + extra));
    }

    // Loads the list before constructing the window, so instances and the selected id must be set
    // beforehand. The fixed size keeps the layout of the saved pictures the same from run to run.
    std::unique_ptr<MainWindow> makeWindow()
    {
        m_instances->loadList();
        auto window = std::make_unique<MainWindow>();
        window->resize(974, 725);
        return window;
    }

    static QAction* act(MainWindow& window, const char* name)
    {
        auto* action = window.findChild<QAction*>(QString::fromLatin1(name));
        // A wrong name stops the whole program, which lets callers dereference the result without
        // checking it.
        if (!action)
            qFatal("no action %s", name);
        return action;
    }

    // Passes a null parent on as a null result, and searches all levels of children.
    static QPushButton* button(QWidget* parent, const QString& name) { return parent ? parent->findChild<QPushButton*>(name) : nullptr; }

    // Objects given to deleteLater normally go when the event loop next handles them. This sends
    // just those events, so a QPointer can be checked for null right away without letting timers
    // or other work run.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_services = std::make_unique<ShellTestServices>(m_dir->path());
        m_factory = std::make_unique<TestInstanceFactory>();
        QDir().mkpath(instancesPath());
        m_instances = std::make_unique<InstanceList>(m_services->settings(), instancesPath(), nullptr);
        m_services->instances = m_instances.get();
        // Each entry is a page id and its title separated by a colon.
        m_settingsPages = std::make_unique<TestPageProvider>(QStringList{"global-settings:General", "accounts:Accounts"});
        m_services->settingsPages = m_settingsPages.get();
        m_dataHome.emplace("XDG_DATA_HOME", m_dir->filePath(QStringLiteral("data")));
        // Names a path in the fresh temporary folder where no such file was created, so the result
        // does not depend on the machine the tests run on.
        FS::setFlatpakMarkerForTesting(m_dir->filePath(QStringLiteral("no-flatpak-info")));
        m_server = std::make_unique<TestHttpServer>();
        // The port is known only once the server listens, and the addresses below are built from
        // it. A failure in init makes Qt Test skip the test function.
        QVERIFY(m_server->listen());
        m_repo = std::make_unique<TestMetadataRepo>(*m_server);
        m_repo->addVersion(QStringLiteral("net.minecraft"), QStringLiteral("1.20.1"), {}, true);
        // The version is added before publishing, and the address is handed to the settings only
        // after that, so a window never sees a half-filled repository.
        m_repo->publish();
        m_services->set(QStringLiteral("MetaURLOverride"), m_repo->baseUrl());
        // Iterates over the addresses of the members, so one assignment sets them all. Requests go
        // to a path of the local server.
        for (QString* base : {&m_services->modrinthBase, &m_services->flameBase, &m_services->atlApiBase, &m_services->atlDownloadBase,
                              &m_services->technicBase, &m_services->ftbBase, &m_services->legacyFtbBase})
            *base = m_server->url(QStringLiteral("/unserved/")).toString();
    }

    void cleanup()
    {
        // The order matters: the services first lose their pointers, then the list goes before the
        // factory and the settings it uses, the repository before its server, and the folder last,
        // when nothing uses its files any more.
        FS::setFlatpakMarkerForTesting(QString());
        m_dataHome.reset();
        m_services->settingsPages = nullptr;
        m_services->instances = nullptr;
        m_instances.reset();
        m_settingsPages.reset();
        m_factory.reset();
        m_services.reset();
        m_repo.reset();
        m_server.reset();
        m_dir.reset();
    }

    void settingsScreenUsesWarmContainerAndHoldsSaving()
    {
        addInstance("alpha", "Alpha");
        m_services->set(QStringLiteral("SelectedInstance"), QStringLiteral("alpha"));
        auto window = makeWindow();
        // Prepares the settings container at once instead of waiting for the window to do so by
        // itself. The QPointer then tells whether this very object is used and later deleted.
        QVERIFY(QMetaObject::invokeMethod(window.get(), "warmSettingsContainer"));
        QPointer<PageContainer> warm = window->warmContainer();
        QVERIFY(warm);
        QVERIFY(act(*window, "actionEditInstance")->isEnabled());

        // Set up before the screen opens, so a signal sent too early would be counted as well.
        QSignalSpy applied(&m_services->events, &Tarvel::ShellEvents::globalSettingsApplied);
        act(*window, "actionManageAccounts")->trigger();
        // The prepared container itself is shown, not a second one, and the window no longer has
        // it in reserve.
        QCOMPARE(window->currentContainer(), warm.data());
        QCOMPARE(window->currentScreen(), MainWindow::EmbeddedScreen::Settings);
        QVERIFY(!window->warmContainer());
        QCOMPARE(window->screenStack()->currentWidget(), warm.data());
        QCOMPARE(warm->selectedPage()->id(), QStringLiteral("accounts"));
        // Alpha is still selected; it is the open screen that disables the action, and closing it
        // enables it again below.
        QVERIFY(!act(*window, "actionEditInstance")->isEnabled());
        // This is the object name of the Launch button on instance screens, which settings must
        // not have.
        QVERIFY(!button(warm, QStringLiteral("accentButton")));
        UiShots::save(window.get(), QStringLiteral("main-window-settings"));

        // Saving waits for the screen to close.
        const int saves = m_services->memorySettings()->saveCount();
        // Each of these would normally cause a save; while the screen is open the count must not
        // move.
        m_services->set(QStringLiteral("MenuBarInsteadOfToolBar"), false);
        m_services->set(QStringLiteral("CompactMainToolbar"), false);
        QCOMPARE(m_services->memorySettings()->saveCount(), saves);

        button(warm, QStringLiteral("embeddedBackButton"))->click();
        QCOMPARE(window->currentScreen(), MainWindow::EmbeddedScreen::None);
        QCOMPARE(window->screenStack()->currentIndex(), 0);
        // Exactly one signal for the whole visit, however many settings were changed in it.
        QCOMPARE(applied.size(), 1);
        // Only an increase is required, as the number of writes made on leaving is not part of the
        // rule.
        QVERIFY(m_services->memorySettings()->saveCount() > saves);
        QVERIFY(act(*window, "actionEditInstance")->isEnabled());
        // The used container is deleted rather than put back in reserve, so the next visit starts
        // from pages that reflect the saved settings.
        settle();
        QVERIFY(!warm);
        // A fresh warm screen follows two seconds later.
        QTRY_VERIFY_WITH_TIMEOUT(window->warmContainer(), 6000);
    }

    void runtimeKeysKeepTheWarmContainer_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        // True when changing the key must leave the prepared container alone. Keys the program
        // writes in normal use should not throw it away, while one that changes the layout makes
        // it out of date.
        QTest::addColumn<bool>("kept");
        QTest::newRow("selected instance") << "SelectedInstance" << QVariant(QStringLiteral("x")) << true;
        QTest::newRow("last host name") << "LastHostname" << QVariant(QStringLiteral("box")) << true;
        QTest::newRow("tool bar layout") << "CompactMainToolbar" << QVariant(false) << false;
    }

    void runtimeKeysKeepTheWarmContainer()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(bool, kept);
        auto window = makeWindow();
        QVERIFY(QMetaObject::invokeMethod(window.get(), "warmSettingsContainer"));
        QPointer<PageContainer> warm = window->warmContainer();
        m_services->set(key, value);
        // When the container is dropped, the window's pointer is null while the old object still
        // waits for its deletion, so the two differ. If it were already deleted, both sides would
        // be null and equal.
        QCOMPARE(window->warmContainer() == warm.data(), kept);
        if (!kept)
            QTRY_VERIFY_WITH_TIMEOUT(window->warmContainer(), 6000);
    }

    // However Settings is entered, it is the Settings screen: every page is named after it.
    void settingsPagesAreNamedAfterSettings_data()
    {
        // A value starting with "action" is the name of an action to trigger; any other is a page
        // id to open settings on.
        QTest::addColumn<QString>("action");
        QTest::newRow("Settings") << "actionSettings";
        QTest::newRow("Manage Accounts") << "actionManageAccounts";
        QTest::newRow("opened on its accounts page") << "accounts";
    }
    void settingsPagesAreNamedAfterSettings()
    {
        QFETCH(QString, action);
        auto window = makeWindow();
        if (action.startsWith(QLatin1String("action")))
            act(*window, action.toLatin1().constData())->trigger();
        else
            window->showSettingsScreen(action);
        PageContainer* container = window->currentContainer();
        QVERIFY(container);
        QStringList headers;
        // Visits both pages in turn, because the header is made anew from the screen's name and
        // the page's title: "Settings" and "General" give "Settings > General".
        for (const QString& page : {QStringLiteral("global-settings"), QStringLiteral("accounts")}) {
            QVERIFY(container->selectPage(page));
            headers.append(container->headerLabel()->text());
        }
        QCOMPARE(headers, (QStringList{QStringLiteral("Settings > General"), QStringLiteral("Settings > Accounts")}));
        // popPages reports whether the pages agreed to close, so this also leaves the screen in an
        // orderly way before the window is destroyed.
        QVERIFY(window->popPages());
    }

    void refusingPageKeepsTheScreen()
    {
        auto window = makeWindow();
        // The provider is passed directly so that the pages created are the test's own and can be
        // told to refuse.
        window->pushPages(m_settingsPages.get(), QStringLiteral("global-settings"), MainWindow::EmbeddedScreen::Settings, nullptr,
                          QStringLiteral("Settings"));
        PageContainer* container = window->currentContainer();
        QVERIFY(container);
        // The newest page is the accounts page, while the screen is opened on the general one. A
        // page that is not on show can therefore hold the screen too.
        TestPage* page = m_settingsPages->created.last();
        page->applyResult = false;

        // Neither Back nor a dialog entry leaves while the page refuses.
        button(container, QStringLiteral("embeddedBackButton"))->click();
        QCOMPARE(window->currentContainer(), container);
        // The action still works, but the dialog needs the pages to close first; their refusal
        // must leave the container in place and open nothing.
        act(*window, "actionAbout")->trigger();
        QCOMPARE(window->currentContainer(), container);
        QVERIFY(!window->embeddedDialog());

        // Once the page agrees, a single trigger both closes the pages and shows the dialog.
        page->applyResult = true;
        act(*window, "actionAbout")->trigger();
        QVERIFY(!window->currentContainer());
        QPointer<QDialog> about = window->embeddedDialog();
        QVERIFY(qobject_cast<AboutDialog*>(about.data()));
        QCOMPARE(window->screenStack()->currentWidget(), about.data());

        // The settings screen first sends the dialog away.
        act(*window, "actionSettings")->trigger();
        QVERIFY(window->currentContainer());
        QVERIFY(!window->embeddedDialog());
        settle();
        QVERIFY(!about);
        // Home and the settings container, with no entry left behind by the dialog.
        QCOMPARE(window->screenStack()->count(), 2);
    }

    void instanceScreenLaunchesAfterPagesClose()
    {
        addInstance("alpha", "Alpha");
        auto window = makeWindow();
        const BaseInstance::Ptr alpha = m_instances->getInstanceById(QStringLiteral("alpha"));
        TestPageProvider pages({"version:Version", "mods:Mods", "worlds:Worlds", "notes:Notes", "console:Console", "other:Other"});
        // The window gets the shared pointer along with the pages, as its Launch button acts on
        // that instance after the pages have closed.
        window->pushPages(&pages, QStringLiteral("mods"), MainWindow::EmbeddedScreen::Instance, alpha, alpha->name());
        PageContainer* container = window->currentContainer();
        QVERIFY(container);
        const auto& categories = container->pageModel()->categories;
        // The map goes from page id to the heading the page is listed under, so several ids may
        // share one heading.
        QCOMPARE(categories.value(QStringLiteral("version")), QStringLiteral("GAME"));
        QCOMPARE(categories.value(QStringLiteral("mods")), QStringLiteral("GAME"));
        QCOMPARE(categories.value(QStringLiteral("worlds")), QStringLiteral("WORLDS"));
        QCOMPARE(categories.value(QStringLiteral("notes")), QStringLiteral("INSTANCE"));
        QCOMPARE(categories.value(QStringLiteral("console")), QStringLiteral("LOGS"));
        // An id that the window does not know gets no entry at all, instead of a default heading.
        QVERIFY(!categories.contains(QStringLiteral("other")));
        UiShots::save(window.get(), QStringLiteral("main-window-instance"));

        QPushButton* launch = button(container, QStringLiteral("accentButton"));
        QVERIFY(launch);
        QCOMPARE(launch->text(), QStringLiteral("&Launch"));
        // Index 2 is the worlds page, while the mods page is the one on show: launching asks every
        // page, not just the visible one.
        pages.created.at(2)->applyResult = false;
        launch->click();
        // A refused close must stop the launch entirely, or the game would start while a page
        // still has changes it could not apply.
        QVERIFY(m_services->launched.isEmpty());
        QCOMPARE(window->currentContainer(), container);
        pages.created.at(2)->applyResult = true;
        launch->click();
        // Two clicks, but one launch: the refused one was not remembered and carried out later.
        QCOMPARE(m_services->launched.size(), 1);
        QCOMPARE(m_services->launched.first(), alpha.get());
        QVERIFY(!window->currentContainer());
    }

    // The screen's Launch acts on its instance after the pages close; one gone from the list by
    // then (a rescan while the screen was open) is not launched.
    void instanceScreenLaunchesNothingOnceItsInstanceIsGone()
    {
        addInstance("alpha", "Alpha");
        // Beta remains after alpha is removed, so a launch falling back to some other instance
        // would be noticed as well.
        addInstance("beta", "Beta");
        auto window = makeWindow();
        // This reference keeps the object alive after the list has dropped it, so the missing
        // launch cannot be explained by a dead pointer: the window has to ask the list.
        const BaseInstance::Ptr alpha = m_instances->getInstanceById(QStringLiteral("alpha"));
        TestPageProvider pages({"version:Version", "notes:Notes"});
        window->pushPages(&pages, QStringLiteral("version"), MainWindow::EmbeddedScreen::Instance, alpha, alpha->name());
        PageContainer* container = window->currentContainer();
        QVERIFY(container);
        QPushButton* launch = button(container, QStringLiteral("accentButton"));
        QVERIFY(launch);
        QVERIFY(FS::deletePath(QDir(instancesPath()).filePath(QStringLiteral("alpha"))));
        m_instances->loadList();
        QVERIFY(!m_instances->getInstanceById(QStringLiteral("alpha")));
        // The window may already have closed the screen during the rescan, which is fine too. The
        // pointer is only compared, and the button is touched only when its container is still the
        // current one.
        if (window->currentContainer() == container)
            launch->click();
        QVERIFY(m_services->launched.isEmpty());
    }

    void managedPackUpdateReturnsHome()
    {
        // The extra lines mark the instance as belonging to a managed pack.
        addInstance("alpha", "Alpha", "ManagedPack=true\nManagedPackType=modrinth\n");
        auto window = makeWindow();
        const BaseInstance::Ptr alpha = m_instances->getInstanceById(QStringLiteral("alpha"));
        // The instance's pages with its managed pack page among them.
        struct Provider : BasePageProvider {
            BaseInstance* instance = nullptr;
            QPointer<ModrinthManagedPackPage> page;
            QList<BasePage*> getPages() override
            {
                // Remembered so that the test can reach the callback; a QPointer turns null should
                // the page be deleted with its container.
                page = new ModrinthManagedPackPage(instance);
                return {page.data()};
            }
            QString dialogTitle() override { return QStringLiteral("Alpha"); }
        } pages;
        pages.instance = alpha.get();
        window->pushPages(&pages, QStringLiteral("mods"), MainWindow::EmbeddedScreen::Instance, alpha, alpha->name());
        QVERIFY(pages.page);
        // The test never sets the callback, so finding one shows that pushing the pages connected
        // it.
        QVERIFY(pages.page->completionCallback);
        // Called directly in place of a finished pack update, which would need the network. It
        // must bring the window back home without help from the user.
        pages.page->completionCallback();
        QVERIFY(!window->currentContainer());
        QCOMPARE(window->currentScreen(), MainWindow::EmbeddedScreen::None);
    }

    void editShowsTheInstanceScreen()
    {
        addInstance("alpha", "Alpha");
        m_services->set(QStringLiteral("SelectedInstance"), QStringLiteral("alpha"));
        auto window = makeWindow();
        act(*window, "actionEditInstance")->trigger();
        QCOMPARE(window->currentScreen(), MainWindow::EmbeddedScreen::Instance);
        QVERIFY(window->currentContainer());
        // The instance's name stands in front of the page titles, as "Settings" does on the
        // settings screen.
        QCOMPARE(window->currentContainer()->headerPrefix, QStringLiteral("Alpha"));
        QVERIFY(window->popPages());
        QVERIFY(act(*window, "actionEditInstance")->isEnabled());
    }

    // A running game's pages open in its own window, not in place.
    void editOnARunningInstanceOpensItsWindow()
    {
        addInstance("alpha", "Alpha");
        m_services->set(QStringLiteral("SelectedInstance"), QStringLiteral("alpha"));
        auto window = makeWindow();
        const BaseInstance::Ptr alpha = window->selectedInstance();
        QVERIFY(alpha);
        // Changed after the window was built, so the action has to look at the state when it is
        // triggered.
        alpha->setRunning(true);
        act(*window, "actionEditInstance")->trigger();
        QCOMPARE(window->currentScreen(), MainWindow::EmbeddedScreen::None);
        QVERIFY(!window->currentContainer());
        QCOMPARE(window->screenStack()->currentIndex(), 0);
        QCOMPARE(m_services->instanceWindowsShown.size(), 1);
        // The request for a separate window goes to the services, which record the instance
        // together with a second value.
        QCOMPARE(m_services->instanceWindowsShown.first().first, alpha.get());
        QCOMPARE(m_services->instanceWindowsShown.first().second, QString());
        alpha->setRunning(false);
        act(*window, "actionEditInstance")->trigger();
        QCOMPARE(window->currentScreen(), MainWindow::EmbeddedScreen::Instance);
        // Still 1: once the game has stopped, the same action opens the pages in place and asks
        // for no further window.
        QCOMPARE(m_services->instanceWindowsShown.size(), 1);
    }

    // Help goes to the article of the page on show; a page without one sends the user to the chat.
    void helpOpensThePagesOwnHelpFirst_data()
    {
        QTest::addColumn<QString>("help");
        QTest::addColumn<QUrl>("opened");
        // The page's help id replaces the placeholder in the address template, so the expected
        // address follows the build configuration.
        QTest::newRow("page with help") << "Instance-Version"
                                        << QUrl(QString(BuildConfig.helpUrlTemplate).replace("%1", "Instance-Version"));
        QTest::newRow("page without help") << "" << QUrl(BuildConfig.discordUrl);
    }
    void helpOpensThePagesOwnHelpFirst()
    {
        QFETCH(QString, help);
        QFETCH(QUrl, opened);
        addInstance("alpha", "Alpha");
        auto window = makeWindow();
        const BaseInstance::Ptr alpha = m_instances->getInstanceById(QStringLiteral("alpha"));
        TestPageProvider pages({"version:Version", "mods:Mods"});
        window->pushPages(&pages, QStringLiteral("mods"), MainWindow::EmbeddedScreen::Instance, alpha, alpha->name());
        QVERIFY(window->currentContainer());
        // The first page has an article of its own, so taking the help of the wrong page would
        // open a different address and be noticed.
        pages.created.at(0)->help = QStringLiteral("Other-Page");
        pages.created.at(1)->help = help;
        // Must exist before the click, or the address would go to the real browser of the desktop.
        UrlCatcher browser;
        button(window->currentContainer(), QStringLiteral("embeddedHelpButton"))->click();
        // Comparing whole lists also rules out that the chat is opened in addition to an article.
        QCOMPARE(browser.opened, QList<QUrl>{opened});
        QVERIFY(window->popPages());
    }

    void leavingSettingsRescansOnlyForANewFolder_data()
    {
        QTest::addColumn<bool>("changeFolder");
        QTest::newRow("same folder") << false;
        QTest::newRow("new folder") << true;
    }

    void leavingSettingsRescansOnlyForANewFolder()
    {
        QFETCH(bool, changeFolder);
        addInstance("alpha", "Alpha");
        auto window = makeWindow();
        act(*window, "actionSettings")->trigger();
        QVERIFY(window->currentContainer());
        // Written after the list was loaded, so it can appear in the count only if leaving the
        // screen scans again.
        addInstance("beta", "Beta");
        // The list keeps reading the folder it was constructed with, where alpha and beta are. A
        // rescan thus gives 2, and no rescan gives 1.
        if (changeFolder)
            m_services->set(QStringLiteral("InstanceDir"), m_dir->filePath(QStringLiteral("elsewhere")));
        QVERIFY(window->popPages());
        QCOMPARE(m_instances->count(), changeFolder ? 2 : 1);
    }

    void reusableDialogIsHiddenNotDeleted_data()
    {
        QTest::addColumn<bool>("reusable");
        QTest::newRow("reusable") << true;
        QTest::newRow("plain") << false;
    }

    void reusableDialogIsHiddenNotDeleted()
    {
        QFETCH(bool, reusable);
        auto window = makeWindow();
        QPointer<QDialog> dialog = new QDialog(window.get());
        // This property decides on leaving whether the dialog is hidden for later use or deleted.
        dialog->setProperty("tarvelReusable", reusable);
        window->embedDialogEnter(dialog);
        QCOMPARE(window->embeddedDialog(), dialog.data());
        window->embedDialogLeave(dialog);
        QVERIFY(!window->embeddedDialog());
        QCOMPARE(window->screenStack()->currentIndex(), 0);
        // Both kinds have left the screen by now; only after the pending deletions have run can
        // the difference be seen.
        settle();
        QCOMPARE(bool(dialog), reusable);
        if (reusable) {
            QVERIFY(dialog->isHidden());
            // A reusable dialog must still be in a state to be shown again, not merely exist.
            window->embedDialogEnter(dialog);
            QCOMPARE(window->screenStack()->currentWidget(), dialog.data());
        }
    }

    void modalTaskReportsItsOutcome_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QStringList>("warnings");
        // An empty title stands for a run that must show no message.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("failed") << "Disk full" << QStringList() << "Error"
                                << "Disk full";
        // Several warnings share one message, a line for each: "one" and "two" become "one\ntwo".
        QTest::newRow("warnings") << QString() << QStringList{"one", "two"} << "Warnings"
                                  << "one\ntwo";
        QTest::newRow("clean") << QString() << QStringList() << QString() << QString();
    }

    void modalTaskReportsItsOutcome()
    {
        QFETCH(QString, failure);
        QFETCH(QStringList, warnings);
        QFETCH(QString, title);
        QFETCH(QString, text);
        auto window = makeWindow();
        DialogAnswers answers;
        MakeInstanceTask task(failure, warnings);
        // Set by hand since no instance list runs this task; it writes its files into this folder
        // when it succeeds.
        task.setStagingPath(m_dir->filePath(QStringLiteral("staged")));
        // Returns only when the task has ended, which is why a task on the stack is fine and can
        // be asked for its state next.
        window->runModalTask(&task);
        QVERIFY(task.isFinished());
        // Lets a message that was posted for later appear, so that the count of 0 in the clean
        // case means something.
        QCoreApplication::processEvents();
        if (title.isEmpty()) {
            QCOMPARE(answers.seen().size(), 0);
        } else {
            QTRY_COMPARE(answers.seen().size(), 1);
            QCOMPARE(answers.seen().first().title, title);
            QCOMPARE(answers.seen().first().text, text);
        }
    }

    void newInstanceRunsTheSuggestedTask_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        // With nothing typed, the pack's name and version are joined by a space: "Vanilla" and
        // "1.21" give "Vanilla 1.21". In the next row the blanks around the typed name are cut
        // off.
        QTest::newRow("suggested name") << QString() << "Vanilla 1.21";
        QTest::newRow("typed name") << "  Mine  "
                                    << "Mine";
    }

    void newInstanceRunsTheSuggestedTask()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        auto window = makeWindow();
        act(*window, "actionAddInstance")->trigger();
        auto* dialog = qobject_cast<NewInstanceDialog*>(window->embeddedDialog());
        QVERIFY(dialog);
        QCOMPARE(window->screenStack()->currentWidget(), dialog);
        dialog->setSuggestedPack(QStringLiteral("Vanilla"), QStringLiteral("1.21"), new MakeInstanceTask());
        // Set after the suggestion, so the field holds the row's text when the dialog is accepted.
        // Empty text falls back to the suggested name.
        dialog->findChild<QLineEdit*>(QStringLiteral("instNameTextBox"))->setText(typed);
        dialog->findChild<QComboBox*>(QStringLiteral("groupBox"))->setCurrentText(QStringLiteral("Worlds"));
        UiShots::save(window.get(), QStringLiteral("main-window-new-instance"));
        DialogAnswers answers;
        dialog->accept();
        QVERIFY(!window->embeddedDialog());
        // The group is stored on accept, not when it is chosen; the cancelled dialog further down
        // relies on that.
        QCOMPARE(m_services->settings()->get(QStringLiteral("LastUsedGroupForNewInstance")).toString(), QStringLiteral("Worlds"));
        // Reads the folder again, so what follows is checked against what the install really left
        // on disk and not against the list's memory.
        m_instances->loadList();
        QCOMPARE(m_instances->count(), 1);
        QCOMPARE(m_instances->at(0)->name(), expected);
        QCOMPARE(m_instances->getInstanceGroup(m_instances->at(0)->id()), QStringLiteral("Worlds"));
        QCOMPARE(answers.seen().size(), 0);

        // The next dialog starts in that group; a cancelled one changes nothing.
        act(*window, "actionAddInstance")->trigger();
        dialog = qobject_cast<NewInstanceDialog*>(window->embeddedDialog());
        QVERIFY(dialog);
        // The dialog takes the stored group as its starting value.
        QCOMPARE(dialog->instGroup(), QStringLiteral("Worlds"));
        dialog->findChild<QComboBox*>(QStringLiteral("groupBox"))->setCurrentText(QStringLiteral("Other"));
        dialog->reject();
        QVERIFY(!window->embeddedDialog());
        QCOMPARE(m_services->settings()->get(QStringLiteral("LastUsedGroupForNewInstance")).toString(), QStringLiteral("Worlds"));
    }

    // The window manager's close while an install runs in the progress dialog: the user is asked
    // first; the install is cancelled, or the window waits for it in sight, and nothing runs on unseen.
    void closingWhileAnInstallRunsAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        // Whether the install can be stopped. Together with the answer there are three outcomes:
        // No lets it finish and keeps the window; Yes with a step that can stop ends both; Yes
        // with one that cannot waits for the install and then closes the window.
        QTest::addColumn<bool>("abortable");
        QTest::newRow("kept running") << int(QMessageBox::No) << true;
        QTest::newRow("cancelled") << int(QMessageBox::Yes) << true;
        QTest::newRow("at a step that cannot stop") << int(QMessageBox::Yes) << false;
    }

    void closingWhileAnInstallRunsAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(bool, abortable);
        const bool cancel = answer == QMessageBox::Yes;
        auto window = makeWindow();
        window->show();
        // Visibility is what this test measures, so the window has to be really on screen before
        // it starts.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        act(*window, "actionAddInstance")->trigger();
        auto* dialog = qobject_cast<NewInstanceDialog*>(window->embeddedDialog());
        QVERIFY(dialog);
        auto* task = new WaitingInstallTask(abortable);
        dialog->setSuggestedPack(QStringLiteral("Pack"), QStringLiteral("1.0"), task);

        DialogAnswers answers;
        // Only one answer is queued, as the question must come once.
        answers.queueButton(QMessageBox::StandardButton(answer));
        bool shownWhileRunning = false;
        bool ranOn = false;
        // The queued connection delays this until the event loop runs again after the start, so
        // the close arrives while the install is under way and not in the middle of starting it.
        connect(
            task, &Task::started, window.get(),
            [&] {
                window->close();
                // Even when the user agrees to cancel, the window is still there right after the
                // call; it goes later, when the task has ended.
                shownWhileRunning = window->isVisible();
                // Still running means that the cancel was declined or refused. The task is then
                // finished by hand, since nothing else would ever end it.
                if (task->isRunning()) {
                    ranOn = true;
                    task->finish();
                }
            },
            Qt::QueuedConnection);
        dialog->accept();
        QCoreApplication::processEvents();

        QVERIFY(!answers.seen().isEmpty());
        QCOMPARE(answers.seen().first().title, QStringLiteral("A task is running"));
        QCOMPARE(answers.seen().first().text, QStringLiteral("A task is still running. Cancel it and close the window?"));
        QVERIFY(shownWhileRunning);
        // Only a step that cannot stop, or a No, lets the install run on, and then in sight.
        QCOMPARE(ranOn, !cancel || !abortable);
        // Depends on the answer alone: a step that cannot stop delays the closing but does not
        // call it off.
        QTRY_COMPARE(window->isVisible(), !cancel);
        // A cancel the user asked for to close needs no notice of its own.
        QTest::qWait(50);
        // After a short wait for late messages, the question is still the only one.
        QCOMPARE(answers.seen().size(), 1);
        m_instances->loadList();
        // An aborted install leaves no instance behind, and one that ran on is complete.
        QCOMPARE(m_instances->count(), ranOn ? 1 : 0);
    }

    // New Instance opens with the keyboard in its name field: what is typed after the shortcut is
    // the name, and Return creates the instance under it.
    void newInstanceTakesTheTypedName()
    {
        auto window = makeWindow();
        window->show();
        window->activateWindow();
        // Keyboard focus exists only in an active window, and focusWidget would return null
        // without it.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QWidget* start = QApplication::focusWidget();
        QVERIFY(start);
        DialogAnswers answers;
        // The shortcut is sent to whichever widget has the focus, as a user's key press would be.
        QTest::keySequence(start, QKeySequence::New);
        auto* dialog = qobject_cast<NewInstanceDialog*>(window->embeddedDialog());
        QVERIFY(dialog);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("instNameTextBox"));
        // Asks the window which of its widgets would have the focus, which holds even while a
        // message box has the real keyboard focus. The application's own focus is checked after
        // the boxes are closed.
        QTRY_COMPARE(window->focusWidget(), name);
        // This server serves no version lists; each list that fails says so in a box, which takes
        // the keyboard until it is closed.
        const auto listsLoading = [dialog] {
            for (VersionSelectWidget* list : dialog->findChildren<VersionSelectWidget*>())
                if (list->isLoading())
                    return true;
            return false;
        };
        // Ends after three quiet rounds in a row. Each waits for the lists and then 100 ms more,
        // and closing a box or finding a list loading again starts the count over, so a message
        // that comes late is still caught.
        for (int quiet = 0; quiet < 3;) {
            QTRY_VERIFY_WITH_TIMEOUT(!listsLoading(), 20000);
            QTest::qWait(100);
            bool closed = false;
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                    box->close();
                    closed = true;
                }
            }
            quiet = closed || listsLoading() ? 0 : quiet + 1;
        }
        // The boxes took the activation with them, so the window has to win it back before keys
        // are typed.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTRY_COMPARE(QApplication::focusWidget(), name);
        // Typed at the widget that really has the focus, not at the field by name, or a lost focus
        // would go unnoticed.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Typed Pack"));
        QCOMPARE(name->text(), QStringLiteral("Typed Pack"));
        // In place of the version page's suggestion, which its failed list left empty.
        dialog->setSuggestedPack(QStringLiteral("Vanilla"), QStringLiteral("1.21"), new MakeInstanceTask());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!window->embeddedDialog());
        m_instances->loadList();
        QCOMPARE(m_instances->count(), 1);
        QCOMPARE(m_instances->at(0)->name(), QStringLiteral("Typed Pack"));
        QCOMPARE(answers.seen().size(), 0);
    }

    // Escape leaves a dialog shown in place as its Back button does, wherever the keyboard focus is
    // in the window: the settings screen, once left, leaves no widget with the focus.
    void escapeGoesBackFromADialogInPlace_data()
    {
        QTest::addColumn<QString>("action");
        // Whether the settings screen is opened and left first, which produces the case without a
        // focus widget.
        QTest::addColumn<bool>("afterSettings");
        QTest::newRow("new instance") << "actionAddInstance" << false;
        QTest::newRow("new instance after the settings screen") << "actionAddInstance" << true;
        QTest::newRow("copy after the settings screen") << "actionCopyInstance" << true;
        QTest::newRow("about after the settings screen") << "actionAbout" << true;
        QTest::newRow("shortcuts after the settings screen") << "actionKeyboardShortcuts" << true;
    }
    void escapeGoesBackFromADialogInPlace()
    {
        QFETCH(QString, action);
        QFETCH(bool, afterSettings);
        addInstance("alpha", "Alpha");
        // A selected instance is needed for the copy action to be enabled.
        m_services->set(QStringLiteral("SelectedInstance"), QStringLiteral("alpha"));
        auto window = makeWindow();
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        if (afterSettings) {
            act(*window, "actionSettings")->trigger();
            QVERIFY(window->currentContainer());
            button(window->currentContainer(), QStringLiteral("embeddedBackButton"))->click();
            QCOMPARE(window->currentScreen(), MainWindow::EmbeddedScreen::None);
        }
        QAction* opener = act(*window, qPrintable(action));
        // Triggering a disabled action does nothing, so this tells a disabled action from a dialog
        // that failed to open.
        QVERIFY(opener->isEnabled());
        opener->trigger();
        QPointer<QDialog> dialog = window->embeddedDialog();
        QVERIFY(dialog);
        QCOMPARE(window->screenStack()->currentWidget(), dialog.data());
        // Sent to the native window and not to a widget, as there may be no widget with the focus;
        // Qt then has to route the key by itself, just like a real one.
        QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
        QVERIFY(!window->embeddedDialog());
        QCOMPARE(window->screenStack()->currentIndex(), 0);
        settle();
        QVERIFY(!dialog);
        // Escape must cancel: neither the new instance nor the copy dialog may have created
        // anything, so alpha is still alone.
        m_instances->loadList();
        QCOMPARE(m_instances->count(), 1);
    }

    // A screen opened by its shortcut has the keyboard: what is typed next goes into its first
    // field (where it has one), wherever the focus was in the window before.
    void screensOpenedByShortcutTakeTheKeyboard_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("field");   // object name of the field typed into; empty: none
        QTest::addColumn<QString>("before");  // its text before typing
        QTest::newRow("new instance") << QKeySequence(QKeySequence::New) << "instNameTextBox"
                                      << "";
        QTest::newRow("copy instance") << QKeySequence(QStringLiteral("Ctrl+D")) << "instNameTextBox"
                                       << "Alpha";
        QTest::newRow("edit instance") << QKeySequence(QStringLiteral("Ctrl+I")) << ""
                                       << "";
        QTest::newRow("keyboard shortcuts") << QKeySequence(Qt::Key_F1) << ""
                                            << "";
    }
    void screensOpenedByShortcutTakeTheKeyboard()
    {
        QFETCH(QKeySequence, keys);
        QFETCH(QString, field);
        QFETCH(QString, before);
        // Copy and edit act on the selected instance, so their shortcuts need one.
        addInstance("alpha", "Alpha");
        m_services->set(QStringLiteral("SelectedInstance"), QStringLiteral("alpha"));
        auto window = makeWindow();
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QWidget* start = QApplication::focusWidget();
        QVERIFY(start);
        QTest::keySequence(start, keys);
        // A shortcut opens either a dialog or a set of pages; the casts give both branches the
        // common type the expression needs.
        QWidget* screen =
            window->embeddedDialog() ? static_cast<QWidget*>(window->embeddedDialog()) : static_cast<QWidget*>(window->currentContainer());
        QVERIFY(screen);
        QWidget* focused = QApplication::focusWidget();
        // On failure the message names the class of the widget that has the focus, which shows
        // where the keyboard went.
        QVERIFY2(focused && screen->isAncestorOf(focused), focused ? focused->metaObject()->className() : "no focus");
        // Screens without a text field are done here: it is enough that the focus lies inside
        // them.
        if (field.isEmpty())
            return;
        auto* box = screen->findChild<QLineEdit*>(field);
        QVERIFY(box);
        QCOMPARE(focused, box);
        QCOMPARE(box->text(), before);
        // The leading blank shows where typing starts: "Alpha" has to become "Alpha Typed", so the
        // cursor is at the end and the old text is not selected, as typing would then replace it.
        QTest::keyClicks(focused, QStringLiteral(" Typed"));
        QCOMPARE(box->text(), before + QStringLiteral(" Typed"));
    }

    // Escape leaves an instance's pages and the settings as it leaves a dialog in place, wherever
    // the focus is on the screen.
    void escapeLeavesPagesInPlace_data()
    {
        QTest::addColumn<QString>("action");
        // A focused button gets the key first, so this row checks that Escape still reaches the
        // screen from there.
        QTest::addColumn<bool>("focusOnAButton");
        QTest::newRow("instance pages") << "actionEditInstance" << false;
        QTest::newRow("instance pages, focus on a button") << "actionEditInstance" << true;
        QTest::newRow("settings") << "actionSettings" << false;
    }
    void escapeLeavesPagesInPlace()
    {
        QFETCH(QString, action);
        QFETCH(bool, focusOnAButton);
        addInstance("alpha", "Alpha");
        m_services->set(QStringLiteral("SelectedInstance"), QStringLiteral("alpha"));
        auto window = makeWindow();
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        act(*window, qPrintable(action))->trigger();
        QPointer<PageContainer> container = window->currentContainer();
        QVERIFY(container);
        if (focusOnAButton) {
            QPushButton* help = button(container, QStringLiteral("embeddedHelpButton"));
            help->setFocus();
            // Makes sure the button accepted the focus, or the row would repeat the one without
            // it.
            QCOMPARE(QApplication::focusWidget(), help);
        }
        QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
        QCOMPARE(window->currentScreen(), MainWindow::EmbeddedScreen::None);
        QVERIFY(!window->currentContainer());
        QCOMPARE(window->screenStack()->currentIndex(), 0);
        // The closed container waits for deletion, so the pointer turns null only after this.
        settle();
        QVERIFY(!container);
    }

    void newInstanceRejectsTheDialogOnScreen()
    {
        auto window = makeWindow();
        act(*window, "actionAbout")->trigger();
        QPointer<QDialog> about = window->embeddedDialog();
        QVERIFY(about);
        // The open dialog does not block the action: it is sent away and the new one takes its
        // place, so there is never more than one in the stack.
        act(*window, "actionAddInstance")->trigger();
        QVERIFY(qobject_cast<NewInstanceDialog*>(window->embeddedDialog()));
        settle();
        QVERIFY(!about);
    }

    void copyRunsTheCopyTask()
    {
        addInstance("alpha", "Alpha");
        m_services->set(QStringLiteral("SelectedInstance"), QStringLiteral("alpha"));
        auto window = makeWindow();
        act(*window, "actionLanGames")->trigger();
        QPointer<QDialog> lan = window->embeddedDialog();
        QVERIFY(lan);
        // The action is disabled while a dialog is on screen; the context menu's entry still calls in.
        QVERIFY(!act(*window, "actionCopyInstance")->isEnabled());
        // Calls the slot directly, past the disabled action, so the slot has to remove the dialog
        // on screen by itself.
        QVERIFY(QMetaObject::invokeMethod(window.get(), "on_actionCopyInstance_triggered"));
        auto* dialog = qobject_cast<CopyInstanceDialog*>(window->embeddedDialog());
        QVERIFY(dialog);
        settle();
        QVERIFY(!lan);
        // The blanks around the name are expected to be trimmed, as for a new instance.
        dialog->findChild<QLineEdit*>(QStringLiteral("instNameTextBox"))->setText(QStringLiteral(" Alpha Two "));
        DialogAnswers answers;
        // The copy is complete when this returns, so the reload directly after finds both
        // instances.
        dialog->accept();
        m_instances->loadList();
        QCOMPARE(m_instances->count(), 2);
        QStringList names;
        // Collects all names, since the position of the copy in the list is not part of what is
        // checked.
        for (int row = 0; row < m_instances->count(); ++row)
            names.append(m_instances->at(row)->name());
        QVERIFY2(names.contains(QStringLiteral("Alpha Two")), qPrintable(names.join(',')));
    }

    void contextMenuEntries()
    {
        addInstance("alpha", "Alpha");
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QListView* view = window->homePage()->instanceView();

        // A point outside the view hits no row, which gives the short menu that belongs to no
        // instance.
        std::unique_ptr<QMenu> empty(window->createInstanceContextMenu(QPoint(-50, -50)));
        QStringList texts;
        for (QAction* action : empty->actions())
            texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(texts, (QStringList{BuildConfig.displayName, "-", "&Create instance"}));
        // The first entry is just a heading and cannot be chosen.
        QVERIFY(!empty->actions().first()->isEnabled());

        window->setSelectedInstanceById(QStringLiteral("alpha"));
        // Taken after selecting, so that the rectangle is that of alpha's row.
        const QRect rect = view->visualRect(view->currentIndex());
        std::unique_ptr<QMenu> menu(window->createInstanceContextMenu(rect.center()));
        texts.clear();
        for (QAction* action : menu->actions())
            texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(texts.first(), QStringLiteral("Alpha"));
        QVERIFY(texts.contains(QStringLiteral("Copy &ID")));
        QVERIFY(texts.contains(QStringLiteral("&Pin to top")));
        QVERIFY(texts.contains(QStringLiteral("&Save as template…")));
        QVERIFY(!texts.contains(QStringLiteral("Setti&ngs...")));
        QVERIFY(!texts.contains(QStringLiteral("Add Instanc&e...")));
        // The test kind is no game instance: no mod update entry.
        QVERIFY(!texts.contains(QStringLiteral("Check for mod &updates")));
        // Picks an entry by its full text, ampersand included. A text that is not found triggers
        // nothing, and the check that follows it then fails.
        const auto choose = [&menu](const QString& text) {
            for (QAction* action : menu->actions())
                if (action->text() == text)
                    action->trigger();
        };
        choose(QStringLiteral("&Pin to top"));
        QVERIFY(m_instances->getInstanceById(QStringLiteral("alpha"))->isPinned());
        choose(QStringLiteral("Copy &name"));
        // Name and id differ only in their first letter's case, so mixing up the two entries would
        // be caught by the exact comparison.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Alpha"));
        choose(QStringLiteral("Copy &ID"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("alpha"));
        // The notice may appear after the clipboard has changed, so it is waited for, and the last
        // one found is the newest.
        QTRY_VERIFY(!window->findChildren<Toast*>().isEmpty());
        QCOMPARE(window->findChildren<Toast*>().last()->text(), QStringLiteral("Instance ID copied to clipboard."));
        choose(QStringLiteral("Copy folder &path"));
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QFileInfo(QDir(instancesPath()).filePath(QStringLiteral("alpha"))).absoluteFilePath());
    }

    // The menu's title is the instance's name, which may come from a pack: shown as written.
    void contextMenuTitleShowsTheNameAsWritten()
    {
        // A menu reads a single ampersand as a mnemonic mark and a double one as one character. To
        // appear as written, this name has to be set as "R&&D &&&&Co".
        addInstance("alpha", "R&D &&Co");
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->setSelectedInstanceById(QStringLiteral("alpha"));
        QListView* view = window->homePage()->instanceView();
        std::unique_ptr<QMenu> menu(window->createInstanceContextMenu(view->visualRect(view->currentIndex()).center()));
        const QString title = menu->actions().first()->text();
        QCOMPARE(ShownText::onButton(title), QStringLiteral("R&D &&Co"));
        // No letter of the name may turn into a shortcut key either.
        QCOMPARE(QKeySequence::mnemonic(title), QKeySequence());
    }

    void templateNameOfBlanksDoesNothing()
    {
        // Templates are saved below the working folder, which is the data folder in the program.
        const ScopedCurrentFolder dataFolder(m_dir->path());
        QVERIFY(dataFolder.entered());
        addInstance("alpha", "Alpha");
        m_services->set(QStringLiteral("SelectedInstance"), QStringLiteral("alpha"));
        auto window = makeWindow();
        DialogAnswers answers;
        // Fills in three blanks and accepts, as a user would. The cast relies on the first dialog
        // being the input dialog for the name.
        answers.queue([](QDialog* dialog) {
            static_cast<QInputDialog*>(dialog)->setTextValue(QStringLiteral("   "));
            return int(QDialog::Accepted);
        });
        window->saveInstanceAsTemplate();
        // One dialog in all: a blank name ends the matter without an error message or a second
        // question.
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Save as template"));
        // It makes no difference whether the folder was created, as long as no template is in it.
        QVERIFY(!QDir(m_dir->filePath(QStringLiteral("templates"))).exists() ||
                QDir(m_dir->filePath(QStringLiteral("templates"))).isEmpty());
    }

    void shortcutsListFollowsTheMenus()
    {
        auto window = makeWindow();
        // A single ampersand is dropped and a double one becomes one, so "Save && &Quit" reads
        // "Save & Quit".
        QCOMPARE(ShortcutsDialog::stripMnemonic(QStringLiteral("Cop&y...")), QStringLiteral("Copy..."));
        QCOMPARE(ShortcutsDialog::stripMnemonic(QStringLiteral("Save && &Quit")), QStringLiteral("Save & Quit"));
        act(*window, "actionKeyboardShortcuts")->trigger();
        auto* dialog = qobject_cast<ShortcutsDialog*>(window->embeddedDialog());
        QVERIFY(dialog);
        QStringList titles;
        QString deleteKeys;
        QStringList accountEntries;
        for (const auto& section : dialog->sections()) {
            titles.append(section.title);
            // The sections are searched for the labels instead of being read at fixed positions,
            // so new entries in the menus do not upset the test.
            for (const auto& entry : section.entries) {
                if (entry.label == QStringLiteral("Delete"))
                    deleteKeys = entry.keys;
                if (section.title == QStringLiteral("Accounts"))
                    accountEntries.append(entry.label);
            }
        }
        QCOMPARE(titles.first(), QStringLiteral("General"));
        QVERIFY(titles.contains(QStringLiteral("File")));
        QVERIFY(!titles.contains(QStringLiteral("Folders")));
        // An action with several shortcuts lists them all, separated by a comma and a blank.
        QVERIFY2(deleteKeys.contains(QStringLiteral(", ")), qPrintable(deleteKeys));
        // With no account set up, the section consists of this one entry.
        QCOMPARE(accountEntries, QStringList{QStringLiteral("No Default Account")});
        UiShots::save(window.get(), QStringLiteral("shortcuts-dialog"));
        // Looked up by its role in the button box, because its text has been changed from the
        // standard one.
        QPushButton* back = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close);
        QCOMPARE(back->text(), QStringLiteral("&Back"));
        back->click();
        QVERIFY(!window->embeddedDialog());
    }
};

QTEST_MAIN(MainWindowScreensTest)
#include "tst_MainWindowScreens.moc"
