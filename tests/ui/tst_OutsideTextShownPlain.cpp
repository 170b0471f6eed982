/*
 * Sweeps the program's windows for outside text that is drawn as rich text. init() fills a
 * temporary data folder and a local HTTP server with names that carry markup, and the single test
 * then opens the main window and triggers its menu actions one after another. Pages and dialogs
 * reached on the way go through check(), which notes the place in m_visited and any drawn markup
 * in m_found. Both lists are judged only at the end, so one run reports every hit instead of
 * stopping at the first.
 */
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QHeaderView>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <sstream>

#include "AccountList.h"
#include "DrawnMarkup.h"
#include "FakeModPlatforms.h"
#include "FileSystem.h"
#include "GZip.h"
#include "GameInstanceFactory.h"
#include "InstanceList.h"
#include "MinecraftAccount.h"
#include "ScopedCurrentFolder.h"
#include "ScopedEnvironmentVariable.h"
#include "ShellTestServices.h"
#include "TestArchive.h"
#include "TestHttpServer.h"
#include "TestInstanceKind.h"
#include "TestUtil.h"
#include "dialogs/DialogRunner.h"
#include "mainwindow/MainWindow.h"
#include "nbt/io/stream_writer.h"
#include "nbt/nbt_tags.h"
#include "pages/BasePage.h"
#include "pages/PageContainer.h"
#include "pages/PageModel.h"
#include "pages/global/GlobalSettingsPages.h"
#include "themes/ThemeManager.h"

namespace {

// Records the links and folders the program hands to the desktop instead of opening them.
class DesktopCatcher : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler by its slot name, so "open" has to match the slot below. The handlers
    // apply to the whole process, which is why the destructor takes the same three schemes off
    // again.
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
    // Does nothing with the link: taking the call is enough to keep a browser or file manager from
    // starting during the sweep.
    void open(const QUrl&) {}
};

// Writes the tag under an empty root name and gzips it on request. The fixture needs both forms:
// level.dat is stored gzipped and servers.dat plain.
QByteArray nbtBytes(const nbt::tag_compound& root, bool zipped)
{
    std::ostringstream out;
    nbt::io::write_tag("", root, out);
    const QByteArray raw = QByteArray::fromStdString(out.str());
    if (!zipped)
        return raw;
    QByteArray compressed;
    GZip::zip(raw, compressed);
    return compressed;
}

}  // namespace

// The program registers its bundles at start; the hero's default face comes from one.
static void initBundles()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, so this function stands outside the
    // unnamed one above.
    Q_INIT_RESOURCE(tarvel);
}

// Every screen and dialog the main window opens from its menus, every page of an instance and of
// the Settings screen, every box and dialog those pages open from their own actions, and the pages
// of those that hold pages (New Instance, the download dialogs), on a data folder whose every
// outside name (instance, group, pack, version, mod, world, server, account, theme, the platforms'
// projects) carries markup: none may draw it.
class OutsideTextShownPlainTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::optional<ScopedCurrentFolder> m_here;
    std::unique_ptr<ShellTestServices> m_services;
    // The services get only raw pointers to the instance list, the themes and the settings pages.
    // The objects are owned here, and cleanup() clears those pointers before it destroys them.
    std::unique_ptr<GameInstanceFactory> m_factory;
    std::unique_ptr<InstanceList> m_instances;
    std::unique_ptr<ThemeManager> m_themes;
    std::shared_ptr<GenericPageProvider> m_settingsPages;
    std::optional<ScopedEnvironmentVariable> m_dataHome;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<FakeModPlatforms> m_platforms;
    // Hits in the form "place: text", each kept once.
    QStringList m_found;
    // The places looked at, in order and with repeats; their number shows that the sweep really
    // went somewhere.
    QStringList m_visited;

    QString picture() const { return m_dir->filePath(QStringLiteral("picture.png")); }
    // A name from outside, with a bold tag, a link and a local picture.
    QString marked(const QString& word) const
    {
        // "Pack" becomes Pack<b>B</b>, then a link around A and an image tag. The leading word
        // tells the fields apart on screen. arg() applies to the literal alone, so a percent sign
        // in the word would stay as it is.
        return word + QStringLiteral("<b>B</b><a href=\"https://example.org/\">A</a><img src=\"%1\">").arg(picture());
    }

    // Looks through one widget tree for the marks and stores the hits without failing the test. A
    // null root is ignored and not counted as a visit.
    void check(const QWidget* root, const QString& where)
    {
        if (!root)
            return;
        m_visited.append(where);
        // These have to match the tags that marked() writes, character for character; if only one
        // side were changed, the sweep would find nothing and still pass.
        const QStringList marks{QStringLiteral("<b>B</b>"), QStringLiteral("<a href=\"https://example.org/\">"),
                                QStringLiteral("<img src=\"%1\">").arg(picture())};
        for (const QString& line : DrawnMarkup::found(root, marks))
            if (!m_found.contains(where + QStringLiteral(": ") + line))
                m_found.append(where + QStringLiteral(": ") + line);
    }
    // The top-level windows besides the main window: tool tips' notices, boxes shown without waiting.
    void checkOtherWindows(const QWidget* main, const QString& where)
    {
        // Qt lists hidden top-level widgets as well, so only the visible ones count as shown.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != main && top->isVisible())
                check(top, where);
    }

    void writeFixture()
    {
        // The picture has to exist, so that an image tag that is honoured has something to draw.
        QImage(8, 8, QImage::Format_RGB32).save(picture());
        const QString root = m_dir->filePath(QStringLiteral("instances/inst"));
        // The values go into the file as they are, one per line, so a marked name must not contain
        // a line break. The instance's folder name stays the plain "inst", which later steps use
        // as its id.
        QVERIFY(writeTestInstance(root, "InstanceType=OneSix\nname=" + marked(QStringLiteral("Inst")).toUtf8() +
                                            "\nManagedPack=true\nManagedPackType=modrinth\nManagedPackID=AB12cd\nManagedPackName=" +
                                            marked(QStringLiteral("Pack")).toUtf8() +
                                            "\nManagedPackVersionName=" + marked(QStringLiteral("Ver")).toUtf8() +
                                            "\nManagedPackVersionID=v1\nnotes=" + marked(QStringLiteral("Notes")).toUtf8() + "\n"));
        TestUtil::writeFile(QDir(root).filePath(QStringLiteral("zvt-pack.json")),
                            R"({"formatVersion": 1, "components": [{"uid": "net.minecraft", "version": "1.20.1", "important": true,
                                 "cachedName": "Minecraft", "cachedVersion": "1.20.1"},
                                {"uid": "net.fabricmc.fabric-loader", "version": "0.15.0", "cachedName": "Fabric Loader",
                                 "cachedVersion": "0.15.0"}]})");
        const QDir game(QDir(root).filePath(QStringLiteral("minecraft")));
        // Built as JSON objects and not as text, because the marked strings contain quotes that
        // have to be escaped. The id stays plain, while name, description and author carry the
        // markup.
        const QJsonObject mod{{"schemaVersion", 1},
                              {"id", "marked"},
                              {"version", "1.0"},
                              {"name", marked(QStringLiteral("Mod"))},
                              {"description", marked(QStringLiteral("About"))},
                              {"authors", QJsonArray{marked(QStringLiteral("Author"))}}};
        FS::write(
            game.filePath(QStringLiteral("mods/marked.jar")),
            TestArchive::bytes(QStringLiteral("zip"), {TestArchive::file(QStringLiteral("fabric.mod.json"), QJsonDocument(mod).toJson())}));
        const QJsonObject pack{{"pack", QJsonObject{{"pack_format", 15}, {"description", marked(QStringLiteral("Pack"))}}}};
        FS::write(
            game.filePath(QStringLiteral("resourcepacks/marked.zip")),
            TestArchive::bytes(QStringLiteral("zip"), {TestArchive::file(QStringLiteral("pack.mcmeta"), QJsonDocument(pack).toJson())}));
        // A world's name sits one level down, in the Data compound of level.dat. The inner tag is
        // filled before it is moved into the outer one, as it must not be used after the move.
        nbt::tag_compound data;
        data.put("LevelName", marked(QStringLiteral("World")).toStdString());
        nbt::tag_compound level;
        level.put("Data", std::move(data));
        FS::write(game.filePath(QStringLiteral("saves/World/level.dat")), nbtBytes(level, true));
        // The server list is a compound holding a list of compounds, built from the inside out.
        // The server's address points at this machine, so a status query does not go out to the
        // network.
        nbt::tag_compound server;
        server.put("name", marked(QStringLiteral("Server")).toStdString());
        server.put("ip", std::string("127.0.0.1:1"));
        nbt::tag_list servers(nbt::tag_type::Compound);
        servers.push_back(std::move(server));
        nbt::tag_compound serversRoot;
        serversRoot.put("servers", std::move(servers));
        FS::write(game.filePath(QStringLiteral("servers.dat")), nbtBytes(serversRoot, false));

        // A user widget theme and icon theme with such names.
        FS::write(m_dir->filePath(QStringLiteral("themes/marked/theme.json")),
                  QJsonDocument(QJsonObject{{"name", marked(QStringLiteral("Theme"))}, {"formatVersion", 1}}).toJson());
        FS::write(m_dir->filePath(QStringLiteral("iconthemes/marked/index.theme")),
                  "[Icon Theme]\nName=" + marked(QStringLiteral("Icons")).toUtf8() +
                      "\nDirectories=scalable\n\n[scalable]\nSize=48\nType=Scalable\n");
        // Creates the folder that the index names under Directories; writing the index file makes
        // only the theme's own folder.
        QDir().mkpath(m_dir->filePath(QStringLiteral("iconthemes/marked/scalable")));
    }

    // Shows each page of a dialog's own container in turn, once its list has filled.
    void walkContainer(QWidget* root, PageContainer* container, const QString& where)
    {
        const QList<BasePage*> pages = container->pageModel()->pages();
        for (BasePage* page : pages) {
            // A page that cannot be selected is passed over, since checking it would only look at
            // the previous page again.
            if (!container->selectPage(page->id()))
                continue;
            // BasePage is not itself a QWidget, so this is a cast across to the page's other base
            // class. It gives null for a page that is no widget; the container is then checked
            // without waiting for lists or choosing entries.
            auto* widget = dynamic_cast<QWidget*>(page);
            const auto filled = [widget] {
                // A table's header is an item view too and shares the table's model, so headers
                // are left out. Rows are counted below rootIndex(), because a view may show only a
                // branch of its model.
                for (auto* view : widget->findChildren<QAbstractItemView*>())
                    if (!qobject_cast<QHeaderView*>(view) && view->model() && view->model()->rowCount(view->rootIndex()) > 0)
                        return true;
                return false;
            };
            // Waits up to 600 ms and ignores the outcome, since a list that stays empty is a valid
            // state and the page is checked either way.
            if (widget)
                static_cast<void>(QTest::qWaitFor(filled, 600));
            // The first entry chosen, so that its details show.
            for (auto* view : widget ? widget->findChildren<QAbstractItemView*>() : QList<QAbstractItemView*>()) {
                if (qobject_cast<QHeaderView*>(view) || !view->model() || view->model()->rowCount(view->rootIndex()) == 0 ||
                    !view->isVisibleTo(widget))
                    continue;
                view->selectionModel()->setCurrentIndex(view->model()->index(0, 0, view->rootIndex()),
                                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            }
            // Gives the details of the chosen entry time to arrive before the text is looked at.
            QTest::qWait(50);
            // Checks the whole window and not just the page, so the page list, titles and frame
            // around it are covered as well.
            check(root, where + QStringLiteral(" > ") + page->id());
        }
    }

    // Shows each page of the container in turn, then triggers each of the page's own actions,
    // checking what the page and every box or dialog it opens draws.
    void walkPages(MainWindow& window, PageContainer* container, const QString& screen, bool withActions)
    {
        QVERIFY(container);
        const QList<BasePage*> pages = container->pageModel()->pages();
        // An empty container would make the loop below do nothing, and the screen would seem to
        // have passed.
        QVERIFY(!pages.isEmpty());
        for (BasePage* page : pages) {
            if (!container->selectPage(page->id()))
                continue;
            auto* widget = dynamic_cast<QWidget*>(page);
            // Lists fill from a scan off the GUI thread.
            const auto filled = [widget] {
                for (auto* view : widget->findChildren<QAbstractItemView*>())
                    if (view->model() && view->model()->rowCount(view->rootIndex()) > 0)
                        return true;
                return false;
            };
            // A page whose lists stay empty is looked at all the same.
            static_cast<void>(QTest::qWaitFor(filled, 500));
            QTest::qWait(30);
            const QString where = screen + QStringLiteral(" > ") + page->id();
            check(&window, where);
            if (!withActions || !widget)
                continue;
            // The page's own actions, as its tool bar offers them, on its first row.
            for (auto* view : widget->findChildren<QAbstractItemView*>()) {
                if (!view->model() || view->model()->rowCount(view->rootIndex()) == 0 || !view->isVisibleTo(widget) ||
                    qobject_cast<QHeaderView*>(view))
                    continue;
                const QModelIndex first = view->model()->index(0, 0, view->rootIndex());
                // Selects the whole first row, so that actions which need a selection are enabled
                // by the time the loop below asks isEnabled().
                view->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            }
            const QList<QAction*> found = widget->findChildren<QAction*>();
            // Triggering an action can rebuild menus and delete other actions in this list. A
            // QPointer turns null when that happens, and the loop skips it instead of using a dead
            // object.
            const QList<QPointer<QAction>> own(found.cbegin(), found.cend());
            for (const QPointer<QAction>& action : own) {
                // Leaves out what a user could not click as well as the entries that only open a
                // submenu.
                if (!action || !action->isEnabled() || action->menu() || action->isSeparator() || !action->isVisible())
                    continue;
                // Those that start a game or hand the page to a program outside.
                const QString name = action->objectName();
                // Matches any part of the object name, so one word covers all variants of such an
                // action.
                if (name.contains(QLatin1String("Launch")) || name.contains(QLatin1String("Join")) ||
                    name.contains(QLatin1String("MCEdit")))
                    continue;
                // Actions without an object name are reported by their shown text, so a hit can
                // still be traced to one of them.
                const QString at = where + QStringLiteral(" > ") + (name.isEmpty() ? action->text() : name);
                // A dialog that waits for an answer is checked and rejected inside this call by
                // the answerer the test installs. What is left for the lines below is the page
                // itself and any window shown without waiting.
                action->trigger();
                QTest::qWait(20);
                check(&window, at);
                checkOtherWindows(&window, at);
                // An action may have switched pages or removed this one. Selecting the page again
                // puts the next action on the right screen; if that fails, the page's remaining
                // actions are dropped.
                if (!container->selectPage(page->id()))
                    break;
            }
        }
    }

private Q_SLOTS:
    void initTestCase() { initBundles(); }

    // The order matters: the factory is installed and the fixture is on disk before the instance
    // list and the themes are made, and the server listens before addresses are taken from it. The
    // window itself is built only in the test, on top of all this.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // Relative paths now resolve inside the temporary folder, so stray files end up there and
        // go with it.
        m_here.emplace(m_dir->path());
        m_services = std::make_unique<ShellTestServices>(m_dir->path());
        m_factory = std::make_unique<GameInstanceFactory>();
        InstanceFactory::install(m_factory.get());
        QDir().mkpath(m_dir->filePath(QStringLiteral("instances")));
        writeFixture();
        m_instances = std::make_unique<InstanceList>(m_services->settings(), m_dir->filePath(QStringLiteral("instances")), nullptr);
        m_services->instances = m_instances.get();
        m_themes = std::make_unique<ThemeManager>();
        m_services->themes = m_themes.get();
        m_settingsPages = GlobalSettingsPages::create();
        m_services->settingsPages = m_settingsPages.get();
        m_dataHome.emplace("XDG_DATA_HOME", m_dir->filePath(QStringLiteral("data")));
        // Names a file that nothing here creates; cleanup() sets the path back to an empty string.
        FS::setFlatpakMarkerForTesting(m_dir->filePath(QStringLiteral("no-flatpak-info")));
        // Every platform and the metadata answer from here, and answer nothing.
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->listen());
        // A path on the test's own server for which nothing is registered here, so requests to the
        // other platforms stay on this machine.
        const QString unserved = m_server->url(QStringLiteral("/unserved/")).toString();
        m_services->set(QStringLiteral("MetaURLOverride"), unserved);
        // Goes through the members by address, so that one assignment sends all five platforms to
        // the same place.
        for (QString* base : {&m_services->atlApiBase, &m_services->atlDownloadBase, &m_services->technicBase, &m_services->ftbBase,
                              &m_services->legacyFtbBase})
            *base = unserved;
        // The two mod platforms list a pack and a mod each whose texts carry markup.
        m_platforms = std::make_unique<FakeModPlatforms>(*m_server);
        m_services->modrinthBase = m_server->url(QStringLiteral("/v2")).toString();
        m_services->flameBase = m_server->url(QStringLiteral("/v1")).toString();
        m_services->flameKey = QStringLiteral("test-key");
        // One project for each type, told apart by id and slug: "mod" gives "mod1" and "mod-slug".
        // Those stay plain, while the texts meant for display are marked.
        for (const char* type : {"modpack", "mod", "resourcepack", "shader"}) {
            const QString kind = QString::fromLatin1(type);
            m_platforms->addModrinthProject(QJsonObject{{"id", QString(kind + "1")},
                                                        {"slug", QString(kind + "-slug")},
                                                        {"title", marked(QStringLiteral("Title"))},
                                                        {"description", marked(QStringLiteral("Summary"))},
                                                        {"author", marked(QStringLiteral("Maker"))},
                                                        {"project_type", kind},
                                                        {"icon_url", ""},
                                                        {"body", marked(QStringLiteral("Body"))},
                                                        {"status", "approved"}});
        }
        // The id is derived from the class so that no two projects share one: class 6 gives id 60
        // and slug "pack-6".
        for (int classId : {4471, 6, 12, 6552}) {
            m_platforms->addFlameProject(QJsonObject{
                {"id", classId * 10},
                {"name", marked(QStringLiteral("Title"))},
                {"slug", QStringLiteral("pack-%1").arg(classId)},
                {"summary", marked(QStringLiteral("Summary"))},
                {"classId", classId},
                {"links", QJsonObject{{"websiteUrl", "https://example.invalid/pack"}}},
                {"logo", QJsonObject{{"title", "logo.png"}, {"thumbnailUrl", ""}}},
                {"authors", QJsonArray{QJsonObject{{"name", marked(QStringLiteral("Maker"))}, {"url", "https://example.invalid/"}}}}});
        }
        m_services->accountListEnabled = true;
        // The list file is set before an account is added, so the marked offline account belongs
        // to the temporary folder and not to the user's own data.
        m_services->accounts()->setListFilePath(m_dir->filePath(QStringLiteral("accounts.json")), true);
        m_services->accounts()->addAccount(MinecraftAccount::createOffline(marked(QStringLiteral("Player"))));
        m_services->accounts()->setDefaultAccount(m_services->accounts()->at(0));
        m_instances->loadList();
        // If the fixture instance did not load, the instance pages would never be reached, so this
        // stops the run early.
        QCOMPARE(m_instances->count(), 1);
        // The group can be set only once the list has loaded and knows the instance by its id.
        m_instances->setInstanceGroup(QStringLiteral("inst"), marked(QStringLiteral("Group")));
        // Set before any window exists, so that the main window starts with this instance
        // selected; the test waits for that.
        m_services->set(QStringLiteral("SelectedInstance"), QStringLiteral("inst"));
    }

    // Users go before what they use. The services' raw pointers are cleared first, then the
    // instances go before the factory is uninstalled and destroyed, and the fake platforms before
    // their server. The current folder is put back before the temporary one is removed, as some
    // systems refuse to delete a folder in use.
    void cleanup()
    {
        FS::setFlatpakMarkerForTesting(QString());
        m_dataHome.reset();
        m_services->settingsPages = nullptr;
        m_services->themes = nullptr;
        m_services->instances = nullptr;
        m_instances.reset();
        InstanceFactory::install(nullptr);
        m_factory.reset();
        m_settingsPages.reset();
        m_themes.reset();
        m_services.reset();
        m_platforms.reset();
        m_server.reset();
        m_here.reset();
        m_dir.reset();
    }

    void noScreenDrawsAnOutsideNamesMarkup()
    {
        // Made before the window and so destroyed after it, which keeps links caught for as long
        // as the window can open one.
        DesktopCatcher desktop;
        m_found.clear();
        m_visited.clear();
        // Every box and dialog that waits is looked at, then sent away as Escape would.
        const auto previous = DialogRunner::setAnswerer([this](QDialog* dialog) {
            const auto* box = qobject_cast<QMessageBox*>(dialog);
            // Message boxes share a class name, so the window title is added to tell one question
            // from another.
            const QString where = QStringLiteral("dialog ") + QString::fromLatin1(dialog->metaObject()->className()) +
                                  (box ? QStringLiteral(" ") + box->windowTitle() : QString());
            check(dialog, where);
            if (auto* container = dialog->findChild<PageContainer*>())
                walkContainer(dialog, container, where);
            // Each question is refused, so the sweep can trigger actions that ask first and still
            // leave the data as it was for the next one.
            dialog->reject();
            return int(QDialog::Rejected);
        });
        // Restores the former answerer on every way out, including the early return of a failed
        // QVERIFY.
        const auto restore = qScopeGuard([&previous] { DialogRunner::setAnswerer(previous); });

        auto window = std::make_unique<MainWindow>();
        window->resize(1100, 720);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Many actions depend on the selected instance, so the sweep starts only after the
        // selection from the settings has taken effect.
        QTRY_VERIFY(window->selectedInstance());
        QTest::qWait(50);
        check(window.get(), QStringLiteral("home"));

        // The main window's own list of what it opens: every action of its menus.
        // Menus rebuilt on the way (accounts, themes) take their old entries with them.
        QList<QPointer<QAction>> actions;
        // Held in a std::function because it calls itself for submenus. Only entries without a
        // menu are gathered, each once, even when an action hangs in several menus.
        const std::function<void(QMenu*)> collect = [&](QMenu* menu) {
            for (QAction* action : menu->actions()) {
                if (action->menu())
                    collect(action->menu());
                else if (!action->isSeparator() && !actions.contains(action))
                    actions.append(action);
            }
        };
        for (QAction* top : window->menuBar()->actions())
            if (top->menu())
                collect(top->menu());
        // Guards against menus that are still empty, with which the loop below would pass without
        // opening anything.
        QVERIFY(actions.size() > 10);
        // Those that leave the window, start a game, or ask a server on the internet.
        const QStringList away{"actionCloseWindow", "actionLaunchInstance", "actionKillInstance",
                               "actionCheckUpdate", "actionDeleteInstance", "actionUndoTrashInstance"};
        for (const QPointer<QAction>& action : std::as_const(actions)) {
            if (!action)
                continue;
            const QString name = action->objectName();
            if (away.contains(name) || !action->isEnabled())
                continue;
            // Looked up in each round, so that the comparison below uses the actions the window
            // holds at that moment.
            QAction* editInstance = window->findChild<QAction*>(QStringLiteral("actionEditInstance"));
            QAction* settings = window->findChild<QAction*>(QStringLiteral("actionSettings"));
            const QString where = QStringLiteral("action ") + (name.isEmpty() ? action->text() : name);
            // These two open the containers whose pages get their own actions triggered too. The
            // action is not null here, so a failed lookup cannot match it.
            const bool pages = action == editInstance || action == settings;
            action->trigger();
            QTest::qWait(30);
            if (window->currentContainer() && pages) {
                walkPages(*window, window->currentContainer(), where, true);
            } else {
                check(window.get(), where);
                checkOtherWindows(window.get(), where);
                // Some dialogs are shown inside the main window and not as windows of their own.
                // Their pages are walked with the window as root, since that is where they are
                // drawn.
                if (QDialog* embedded = window->embeddedDialog())
                    if (auto* container = embedded->findChild<PageContainer*>())
                        walkContainer(window.get(), container, where);
            }
            // Brings the window back to its starting state for the next action: the embedded
            // dialog is refused, the pages are popped, and other windows are closed. Anything left
            // open would be reported again under the next action's name.
            if (QDialog* embedded = window->embeddedDialog())
                embedded->reject();
            if (window->currentContainer())
                window->popPages();
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top != window.get() && top->isVisible() && top->isWindow())
                    top->close();
            QTest::qWait(10);
            // The next action must start from the first screen; a screen that did not go away is
            // caught here, next to the action that opened it.
            QCOMPARE(window->screenStack()->currentIndex(), 0);
        }
        // The instance's delete question, answered No.
        window->findChild<QAction*>(QStringLiteral("actionDeleteInstance"))->trigger();
        QVERIFY(m_instances->getInstanceById(QStringLiteral("inst")));

        // What was looked at, for a reader who wants to see the sweep's reach.
        if (qEnvironmentVariableIsSet("TARVEL_SWEEP_LIST"))
            qInfo().noquote() << m_visited.join(QLatin1Char('\n'));
        // Sets a floor for the sweep's reach: without it, a run that opened almost nothing would
        // pass for lack of hits.
        QVERIFY2(m_visited.size() > 30, qPrintable(m_visited.join(QLatin1Char('\n'))));
        // Lists each hit on its own line with the place it was seen, so a failure names the
        // screens to look at.
        QVERIFY2(m_found.isEmpty(), qPrintable(m_found.join(QLatin1Char('\n'))));
        window->close();
    }
};

// As both Q_OBJECT classes are defined in this source file, the moc output has to be included
// after them.
QTEST_MAIN(OutsideTextShownPlainTest)
#include "tst_OutsideTextShownPlain.moc"
