#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <optional>

#include "DialogAnswers.h"
#include "FileSystem.h"
#include "GameInstanceFactory.h"
#include "GameInstanceFolder.h"
#include "InstanceList.h"
#include "ScopedCurrentFolder.h"
#include "ScopedEnvironmentVariable.h"
#include "ShellTestServices.h"
#include "TestHttpServer.h"
#include "TestInstanceKind.h"
#include "TestMetadataRepo.h"
#include "TestUtil.h"
#include "ThemeContrast.h"
#include "UiShots.h"
#include "home/TarvelHomePage.h"
#include "mainwindow/MainWindow.h"
#include "pages/BasePage.h"
#include "pages/GenericPageProvider.h"
#include "pages/PageContainer.h"
#include "pages/PageModel.h"
#include "pages/global/GlobalSettingsPages.h"
#include "settings/GlobalSettings.h"
#include "themes/ThemeManager.h"

namespace {

// Keeps links, files and folders the screens hand to the desktop from opening anything.
class DesktopCatcher : public QObject {
    Q_OBJECT
public:
    DesktopCatcher()
    {
        for (const char* scheme : {"https", "http", "file"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    ~DesktopCatcher() override
    {
        for (const char* scheme : {"https", "http", "file"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }

public Q_SLOTS:
    void open(const QUrl&) {}
};

QString named(const QWidget* widget)
{
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : widget->objectName();
}

// The commands of the window as it lists them: its menus, their submenus and its tool bar, in
// order, each once. A screen the window gets later is reached through one of them.
QList<QAction*> commands(MainWindow& window)
{
    QList<QAction*> found;
    const std::function<void(const QList<QAction*>&)> add = [&](const QList<QAction*>& actions) {
        for (QAction* action : actions) {
            if (action->isSeparator() || found.contains(action))
                continue;
            if (QMenu* menu = action->menu()) {
                add(menu->actions());
                continue;
            }
            found.append(action);
        }
    };
    for (QAction* menuAction : window.menuBar()->actions())
        add({menuAction});
    if (auto* bar = window.findChild<QToolBar*>(QStringLiteral("mainToolBar")))
        add(bar->actions());
    return found;
}

// Whether a command leaves the window or switches what the sweep runs under, rather than showing
// something: closing the window, choosing a theme or an account.
bool leavesTheSweep(const QAction* action)
{
    return action->objectName() == QLatin1String("actionCloseWindow") || action->menuRole() == QAction::QuitRole || action->isCheckable();
}

}  // namespace

// Every screen the main window shows in place, reached through the window's own commands, walked
// along its whole Tab chain under every built-in theme and a user's: each stop looks apart from
// itself without the keyboard focus, 3:1 or more at its strongest pixel. A screen of pages is
// walked on each of its pages.
class FocusSweepTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ShellTestServices> m_services;
    // Instances are the game's own, so the instance screen has every page it shows a user.
    std::unique_ptr<GameInstanceFactory> m_factory;
    std::unique_ptr<InstanceList> m_instances;
    std::shared_ptr<GenericPageProvider> m_settingsPages;
    std::optional<ScopedEnvironmentVariable> m_dataHome;
    // The screens' pages load from here, never from the internet.
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TestMetadataRepo> m_repo;

    QString instancesPath() const { return m_dir->filePath(QStringLiteral("instances")); }

    static void settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // Closes the boxes a page opened on its own (a list that could not load) and gives the window
    // back the keyboard: it is the page's focus that is checked.
    static void dismissBoxes(QWidget* window)
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible())
                box->reject();
        }
        if (QApplication::activeWindow() != window) {
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window));
        }
    }

    // The stops of the Tab chain from the focus on, inside the screen, each once.
    static QList<QWidget*> tabChain(QWidget* screen)
    {
        QList<QWidget*> chain;
        QList<QWidget*> seen;
        QWidget* focused = QApplication::focusWidget();
        for (int step = 0; focused && step < 150 && !seen.contains(focused); ++step) {
            seen.append(focused);
            if (screen->isAncestorOf(focused) && focused->isVisible() && !focused->visibleRegion().isEmpty())
                chain.append(focused);
            QTest::keyClick(focused, Qt::Key_Tab);
            focused = QApplication::focusWidget();
        }
        return chain;
    }

    // How far around a stop its mark may lie: a label's goes around its text.
    static constexpr int kAround = 3;

    // One stop drawn with the focus and without it, the focus on `next` then: its mark stands out
    // 3:1 on the control or just around it, and changes none of the pixels of its own text.
    static void measureStop(QWidget* widget, QWidget* next, const QString& what, QStringList& unmarked)
    {
        // Tab scrolls a stop into view; the chain has gone on since.
        for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(parent))
                area->ensureWidgetVisible(widget);
        }
        // A page that could not load its list says so in a box of its own, which takes the focus
        // when it comes.
        for (int attempt = 0; attempt < 3 && QApplication::focusWidget() != widget; ++attempt) {
            if (!qobject_cast<QMessageBox*>(widget->window()))
                dismissBoxes(widget->window());
            widget->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
        }
        if (QApplication::focusWidget() != widget) {
            unmarked.append(QStringLiteral("%1 does not keep the focus").arg(what));
            return;
        }
        QImage focused;
        ThemeContrast::TextPixels focusedText;
        {
            ThemeContrast::CaretsHidden carets(widget);
            focused = ThemeContrast::shownAround(widget, kAround);
            focusedText = ThemeContrast::textPixels(widget);
        }
        if (next == widget)
            next = widget->window()->findChild<QToolBar*>(QStringLiteral("mainToolBar"));
        if (next)
            next->setFocus(Qt::TabFocusReason);
        if (widget->hasFocus())
            widget->clearFocus();
        QCoreApplication::processEvents();
        const QImage unfocused = ThemeContrast::shownAround(widget, kAround);
        const double contrast = ThemeContrast::focusChange(widget, focused, unfocused, kAround);
        if (contrast < 3.0)
            unmarked.append(QStringLiteral("%1 at %2:1").arg(what).arg(contrast, 0, 'f', 2));
        if (const int covered = ThemeContrast::coveredText(ThemeContrast::textPixels(widget), focusedText, focused, unfocused, kAround);
            covered > 0)
            unmarked.append(QStringLiteral("%1: the focus mark lies on %2 pixels of its text").arg(what).arg(covered));
    }

    // Shows a list as a search that matches nothing leaves it, every row hidden, or shows its rows again.
    static bool hideRows(QAbstractItemView* view, bool hide)
    {
        QAbstractItemModel* model = view->model();
        if (!model)
            return false;
        const int rows = model->rowCount(view->rootIndex());
        for (int row = 0; row < rows; ++row) {
            if (auto* list = qobject_cast<QListView*>(view))
                list->setRowHidden(row, hide);
            else if (auto* tree = qobject_cast<QTreeView*>(view))
                tree->setRowHidden(row, view->rootIndex(), hide);
            else if (auto* table = qobject_cast<QTableView*>(view))
                table->setRowHidden(row, hide);
            else
                return false;
        }
        return rows > 0;
    }

    // Each stop not measured yet, drawn with the focus and without it, the focus on the next then;
    // a list with rows, again with all of them out of sight.
    static void measure(const QList<QWidget*>& chain, QList<QWidget*>& measured, const QString& where, QStringList& unmarked)
    {
        for (int i = 0; i < chain.size(); ++i) {
            QWidget* widget = chain.at(i);
            if (measured.contains(widget))
                continue;
            measured.append(widget);
            QWidget* next = chain.at((i + 1) % chain.size());
            const QString what = QStringLiteral("%1: %2").arg(where, named(widget));
            measureStop(widget, next, what, unmarked);
            if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && hideRows(view, true)) {
                QCoreApplication::processEvents();
                measureStop(widget, next, what + QStringLiteral(" with no rows shown"), unmarked);
                hideRows(view, false);
                QCoreApplication::processEvents();
            }
        }
    }

    // The boxes a screen opened on its own, each walked along its Tab chain before it is closed.
    static void measureBoxes(QList<QWidget*>& measured, const QString& where, QStringList& unmarked)
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(top);
            if (!box || !box->isVisible() || measured.contains(box))
                continue;
            measured.append(box);
            box->activateWindow();
            if (!QTest::qWaitForWindowActive(box))
                continue;
            if (!QApplication::focusWidget() || QApplication::focusWidget()->window() != box)
                QTest::keyClick(box, Qt::Key_Tab);
            const QList<QWidget*> chain = tabChain(box);
            measure(chain, measured, QStringLiteral("%1 / box \"%2\"").arg(where, box->text().left(40)), unmarked);
        }
    }

    // The screen walked along its whole Tab chain, from its first stop if the focus is elsewhere.
    static void walk(QWidget* screen, QList<QWidget*>& measured, const QString& where, QStringList& unmarked)
    {
        QTest::qWait(20);
        measureBoxes(measured, where, unmarked);
        dismissBoxes(screen->window());
        if (!QApplication::focusWidget() || !screen->isAncestorOf(QApplication::focusWidget())) {
            QWidget* next = screen;
            for (int step = 0; step < 2000 && (next = next->nextInFocusChain()) != screen; ++step) {
                if (screen->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus) && next->isVisible() && next->isEnabled()) {
                    next->setFocus(Qt::TabFocusReason);
                    break;
                }
            }
        }
        const QList<QWidget*> chain = tabChain(screen);
        measure(chain, measured, where, unmarked);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_services = std::make_unique<ShellTestServices>(m_dir->path());
        m_factory = std::make_unique<GameInstanceFactory>();
        InstanceFactory::install(m_factory.get());
        QDir().mkpath(instancesPath());
        m_instances = std::make_unique<InstanceList>(m_services->settings(), instancesPath(), nullptr);
        m_services->instances = m_instances.get();
        // The settings screen's own pages, over every setting the program has.
        GlobalSettings::registerAll(*m_services->settings(), GlobalSettings::Machine{});
        m_settingsPages = GlobalSettingsPages::create();
        m_services->settingsPages = m_settingsPages.get();
        m_dataHome.emplace("XDG_DATA_HOME", m_dir->filePath(QStringLiteral("data")));
        FS::setFlatpakMarkerForTesting(m_dir->filePath(QStringLiteral("no-flatpak-info")));
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->listen());
        m_repo = std::make_unique<TestMetadataRepo>(*m_server);
        m_repo->addVersion(QStringLiteral("net.minecraft"), QStringLiteral("1.20.1"), {}, true);
        m_repo->publish();
        m_services->set(QStringLiteral("MetaURLOverride"), m_repo->baseUrl());
        // A screen fades in over the last one; the pictures are of the screen itself.
        if (!m_services->settings()->getSetting(QStringLiteral("AnimatedUIEnabled")))
            m_services->settings()->registerSetting(QStringLiteral("AnimatedUIEnabled"), true);
        m_services->set(QStringLiteral("AnimatedUIEnabled"), false);
        for (QString* base : {&m_services->modrinthBase, &m_services->flameBase, &m_services->atlApiBase, &m_services->atlDownloadBase,
                              &m_services->technicBase, &m_services->ftbBase, &m_services->legacyFtbBase})
            *base = m_server->url(QStringLiteral("/unserved/")).toString();
    }

    void cleanup()
    {
        FS::setFlatpakMarkerForTesting(QString());
        m_dataHome.reset();
        m_services->settingsPages = nullptr;
        m_services->instances = nullptr;
        m_instances.reset();
        m_settingsPages.reset();
        InstanceFactory::install(nullptr);
        m_factory.reset();
        m_services.reset();
        m_repo.reset();
        m_server.reset();
        m_dir.reset();
    }

    void everyScreenShowsTheFocus_data()
    {
        QTest::addColumn<QString>("theme");
        for (const QString& theme : ThemeContrast::everyThemeAndAUsersOne())
            QTest::newRow(qPrintable(theme)) << theme;
    }
    void everyScreenShowsTheFocus()
    {
        QFETCH(QString, theme);
        ScopedCurrentFolder here(m_dir->path());
        ThemeManager themes;
        m_services->themes = &themes;
        const auto forget = qScopeGuard([this] { m_services->themes = nullptr; });
        ThemeContrast::ThemeScope scope(theme);
        const QString alpha = QDir(instancesPath()).filePath(QStringLiteral("alpha"));
        QVERIFY(writeTestInstance(alpha, "InstanceType=OneSix\nname=Alpha\n"));
        GameInstanceFolder game(alpha);
        game.writePatch(QStringLiteral("net.minecraft"),
                        R"({"formatVersion": 1, "uid": "net.minecraft", "name": "Minecraft", "version": "1.20.1", "type": "release",
                            "releaseTime": "2023-06-12T13:25:51+00:00", "mainClass": "net.minecraft.client.main.Main"})");
        game.writeComponents(R"([{"uid": "net.minecraft", "important": true}])");
        m_services->set(QStringLiteral("SelectedInstance"), QStringLiteral("alpha"));
        m_instances->loadList();
        DesktopCatcher desktop;
        DialogAnswers answers;
        auto window = std::make_unique<MainWindow>();
        window->resize(1100, 760);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // The marks are for the keyboard: the window learns of it from a Tab.
        QTest::keyClick(window->windowHandle(), Qt::Key_Tab);

        QStringList unmarked;
        QStringList shown;
        QList<QWidget*> measured;
        // The home screen the window opens on, and its list again once a search has emptied it.
        QWidget* home = window->homePage();
        QVERIFY(home);
        walk(home, measured, QStringLiteral("home"), unmarked);
        auto* search = home->findChild<QLineEdit*>(QStringLiteral("instanceSearch"));
        auto* sidebarList = home->findChild<QListView*>(QStringLiteral("instanceSidebarList"));
        QVERIFY(search && sidebarList);
        search->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(search, QStringLiteral("no instance is named so"));
        QTRY_COMPARE(sidebarList->model()->rowCount(), 0);
        measureStop(sidebarList, search, QStringLiteral("home: the instance list emptied by a search"), unmarked);
        search->clear();
        QTRY_VERIFY(sidebarList->model()->rowCount() > 0);
        // The search let go of the instance; the instance's own screens need it chosen.
        if (!sidebarList->currentIndex().isValid()) {
            QModelIndex first = sidebarList->model()->index(0, 0);
            while (first.isValid() && sidebarList->model()->hasChildren(first))
                first = sidebarList->model()->index(0, 0, first);
            sidebarList->setCurrentIndex(first);
        }
        // The menus of accounts and themes are made again as the window changes.
        QList<QPointer<QAction>> listed;
        for (QAction* command : commands(*window))
            listed.append(command);
        for (const QPointer<QAction>& command : listed) {
            if (!command || !command->isEnabled() || !command->isVisible() || leavesTheSweep(command))
                continue;
            command->trigger();
            settle();
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window.get()));
            QWidget* screen = window->embeddedDialog() ? static_cast<QWidget*>(window->embeddedDialog())
                                                       : static_cast<QWidget*>(window->currentContainer());
            if (!screen)
                continue;
            const QString name = command->objectName();
            shown.append(name);
            QList<PageContainer*> containers = screen->findChildren<PageContainer*>();
            if (auto* own = qobject_cast<PageContainer*>(screen))
                containers.prepend(own);
            walk(screen, measured, name, unmarked);
            for (PageContainer* container : containers) {
                for (BasePage* page : container->pageModel()->pages()) {
                    if (!page->shouldDisplay() || !container->selectPage(page->id()))
                        continue;
                    walk(screen, measured, QStringLiteral("%1 / %2").arg(name, page->id()), unmarked);
                }
            }
            measureBoxes(measured, name, unmarked);
            UiShots::save(window.get(), QStringLiteral("focus-sweep-%1-%2").arg(theme, name));
            QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
            settle();
            if (window->currentContainer())
                QVERIFY(window->popPages());
            if (QDialog* left = window->embeddedDialog())
                left->reject();
            settle();
            QVERIFY2(!window->embeddedDialog() && !window->currentContainer(), qPrintable(name + QStringLiteral(" stayed")));
        }
        qInfo().noquote() << QStringLiteral("%1 stops on %2").arg(measured.size()).arg(shown.join(QStringLiteral(", ")));
        // The window's commands reach its screens: the sweep saw the ones a user opens most.
        for (const char* wanted : {"actionAddInstance", "actionEditInstance", "actionSettings", "actionAbout"})
            QVERIFY2(shown.contains(QLatin1String(wanted)), qPrintable(shown.join(QStringLiteral(", "))));
        QVERIFY2(unmarked.isEmpty(), qPrintable(unmarked.join(QStringLiteral("; "))));
    }
};

QTEST_MAIN(FocusSweepTest)
#include "tst_FocusSweep.moc"
