/*
 * Drives the ATLauncher page inside a real new-instance dialog and checks what the page shows, how
 * often the local server is asked, and what an install leaves on disk. Before a test, init()
 * starts a fixture, points the download base at its server, routes a pack index and then builds
 * the dialog. Nothing is requested until the page is opened, so a test may still replace a route
 * first. Tests that need packs open the page and wait for the rows, because the reply arrives
 * through the event loop. cleanup() takes the dialog down before the fixture it works with.
 */
#include <QComboBox>
#include <QCryptographicHash>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTreeView>

#include "DescriptionLinks.h"
#include "DialogAnswers.h"
#include "NewInstanceFixture.h"
#include "UiShots.h"
#include "atlauncher/ATLPackInstallTask.h"
#include "dialogs/MessageBoxUserPrompt.h"
#include "pages/modplatform/ImportFTBPage.h"
#include "pages/modplatform/atlauncher/AtlPage.h"
#include "widgets/ModListView.h"

namespace {

// Builds one index entry. The order of versions is kept, and the version box is later expected to
// show that same order with the first one chosen.
QJsonObject atlPack(int id, const QString& name, int position, const QStringList& versions, const QString& description = {})
{
    QJsonArray list;
    for (const QString& version : versions)
        list.append(QJsonObject{{"version", version}, {"minecraft", "1.20.1"}});
    return QJsonObject{{"id", id},         {"position", position}, {"name", name},
                       {"type", "public"}, {"versions", list},     {"description", description}};
}

// Reads the model behind the view from the top, so the result follows the current sorting and
// filter. No rows give an empty list.
QStringList names(QTreeView* view)
{
    QStringList result;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        result.append(view->model()->index(row, 0).data().toString());
    return result;
}

QString md5(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

// One mod of a pack version, served from the download server under "mods/".
QJsonObject atlMod(const QString& name, const QString& file, const QByteArray& data, const QJsonObject& extra = {})
{
    // The url is relative: "core.jar" becomes "mods/core.jar", which under the base "/atl/" is
    // fetched from "/atl/mods/core.jar". The digest is computed from the very bytes the test
    // serves.
    QJsonObject mod{{"name", name},   {"version", "1"},   {"url", QString("mods/" + file)},
                    {"file", file},   {"md5", md5(data)}, {"download", "server"},
                    {"type", "mods"}, {"client", true},   {"description", QString("About " + name)}};
    // Merged last, and insert() replaces an existing key, so a test can override a default as well
    // as add fields such as "optional".
    for (auto it = extra.begin(); it != extra.end(); ++it)
        mod.insert(it.key(), it.value());
    return mod;
}

QStringList items(QComboBox* box)
{
    QStringList result;
    for (int i = 0; i < box->count(); ++i)
        result.append(box->itemText(i));
    return result;
}

}  // namespace

// The ATLauncher page in a real new-instance dialog, over a pack index served on 127.0.0.1.
class AtlPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<NewInstanceFixture> m_fixture;
    // Declared after the fixture, so implicit destruction also removes the dialog first, the same
    // order cleanup() uses.
    std::unique_ptr<NewInstanceDialog> m_dialog;
    // Not owned. init() looks it up anew for each test, and it dangles once the dialog is reset.
    AtlPage* m_page = nullptr;
    // The default index as served, kept so that a test with its own route can answer with the same
    // packs.
    QByteArray m_index;

    QTreeView* view() { return m_page->findChild<QTreeView*>("packView"); }
    QComboBox* versions() { return m_page->findChild<QComboBox*>("versionSelectionBox"); }
    QLineEdit* search() { return m_page->findChild<QLineEdit*>("searchEdit"); }
    PageContainer* container() { return m_dialog->findChild<PageContainer*>(); }

    // Selects a pack by its shown name. The rows must have arrived and the name must pass the
    // current filter, otherwise indexOf() gives -1. A failing QVERIFY returns from this helper
    // alone; the calling test is marked failed but runs on.
    void select(const QString& name)
    {
        const int row = names(view()).indexOf(name);
        QVERIFY(row >= 0);
        view()->selectionModel()->setCurrentIndex(view()->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
    }
    // Takes the task out of the dialog and destroys it on return, so the check uses up what was
    // offered. Without a task the cast yields null and the answer is false.
    bool holdsInstallTask()
    {
        std::unique_ptr<InstanceTask> task(m_dialog->takeTask());
        return dynamic_cast<ATLauncher::PackInstallTask*>(task.get()) != nullptr;
    }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<NewInstanceFixture>();
        QVERIFY(m_fixture->listening);
        TestHttpServer& server = *m_fixture->server;
        // Set before the dialog is built. The trailing slash matters to the routes below, which
        // all lie under "/atl/".
        m_fixture->services->atlDownloadBase = server.url("/atl/").toString();
        // Positions 2, 1, 3, 4 agree with neither the ids nor the alphabet, so sorting by
        // popularity and sorting by name give two different orders.
        const QJsonArray index{
            atlPack(1, "Sky Factory 4", 2, {"4.2.4", "4.2.3", "4.1.0"}, "Trees.\nMore trees.<ul><li>a</li></ul><img src=x>"),
            atlPack(2, "Best Pack", 1, {"1.0"}), atlPack(3, "Arcane Tides", 3, {"2.0", "1.0"}), atlPack(4, "Hidden", 4, {"1.0"}, "")};
        QJsonArray served = index;
        // Position 0 would put this pack at the top if it were listed, so both the row count and
        // the order checks would notice it.
        QJsonObject system = atlPack(5, "System Pack", 0, {"1.0"});
        system.insert("system", true);
        served.append(system);
        m_index = QJsonDocument(served).toJson();
        server.route("/atl/launcher/json/packsnew.json", TestHttpServer::Response::ok(m_index, "application/json"));
        // The logo path is the pack's name in lower case without spaces: "Sky Factory 4" gives
        // "skyfactory4". No other pack has a logo route.
        server.route("/atl/launcher/images/skyfactory4.png", TestHttpServer::Response::ok(TestImage::png(32, 16, Qt::green), "image/png"));

        m_dialog = std::make_unique<NewInstanceDialog>(QString(), QString(), QMap<QString, QString>{}, nullptr, true);
        m_page = dynamic_cast<AtlPage*>(container()->getPage("atl"));
        QVERIFY(m_page);
    }
    void cleanup()
    {
        // Pending work gets to finish while the dialog, the services and the server still exist.
        // Qt Test calls cleanup() after a failed test too.
        m_fixture->settle();
        m_dialog.reset();
        m_fixture.reset();
    }

    // Looks at the page before it has been opened, so the captions and the default sorting come
    // from construction alone.
    void identityAndForm()
    {
        QCOMPARE(m_page->displayName(), QStringLiteral("ATLauncher"));
        QCOMPARE(m_page->helpPage(), QStringLiteral("ATL-platform"));
        QVERIFY(m_page->shouldDisplay());
        QCOMPARE(m_page->objectName(), QStringLiteral("AtlPage"));
        auto* sortBox = m_page->findChild<QComboBox*>("sortByBox");
        QCOMPARE(items(sortBox), QStringList({"Sort by Game Version", "Sort by Name", "Sort by Popularity"}));
        QCOMPARE(sortBox->currentText(), QStringLiteral("Sort by Popularity"));
        QCOMPARE(view()->iconSize(), QSize(96, 48));
        QVERIFY(view()->header()->isHidden());
        QCOMPARE(search()->placeholderText(), QStringLiteral("Search and filter..."));
        // The dialog lists the page right after the import page.
        const int import = container()->getPage("import")->listPosition;
        QCOMPARE(m_page->listPosition, import + 1);
        // Building the dialog must not fetch the index; that waits for the page to be opened.
        QCOMPARE(m_fixture->server->hits("/atl/launcher/json/packsnew.json"), 0);
    }

    // One continuous walk: later steps rely on the sorting, the cleared search and the selection
    // left by earlier ones.
    void listsSearchesAndSuggests()
    {
        QVERIFY(container()->selectPage("atl"));
        // Five packs are served and one is a system pack, which leaves four rows.
        QTRY_COMPARE_WITH_TIMEOUT(view()->model()->rowCount(), 4, 10000);
        // Popularity: a smaller position first; system packs never show.
        QCOMPARE(names(view()), QStringList({"Best Pack", "Sky Factory 4", "Arcane Tides", "Hidden"}));
        // Opened without a selection: nothing to accept.
        QVERIFY(!NewInstanceFixture::okButton(*m_dialog)->isEnabled());

        m_page->findChild<QComboBox*>("sortByBox")->setCurrentText("Sort by Name");
        QCOMPARE(names(view()), QStringList({"Arcane Tides", "Best Pack", "Hidden", "Sky Factory 4"}));

        // The surrounding spaces do not take part in the match, nor does letter case, yet
        // getSerachTerm() hands the text back exactly as typed.
        search()->setText("  factory ");
        QCOMPARE(names(view()), QStringList({"Sky Factory 4"}));
        QCOMPARE(m_page->getSerachTerm(), QStringLiteral("  factory "));
        // No name contains "#3", so this match comes from the number, which Arcane Tides carries.
        search()->setText("#3");
        QCOMPARE(names(view()), QStringList({"Arcane Tides"}));
        // Needed before the next step: with the filter still set, Sky Factory 4 would have no row
        // to select.
        search()->clear();

        select("Sky Factory 4");
        QCOMPARE(items(versions()), QStringList({"4.2.4", "4.2.3", "4.1.0"}));
        QCOMPARE(m_dialog->suggestedName(), QStringLiteral("Sky Factory 4"));
        QCOMPARE(m_dialog->packVersion(), QStringLiteral("4.2.4"));
        QVERIFY(NewInstanceFixture::okButton(*m_dialog)->isEnabled());
        // The description has a line break between "Trees." and "More trees."; the rendered text
        // must keep the two apart.
        const QString html = m_page->findChild<QTextBrowser*>("packDescription")->toHtml();
        QVERIFY(html.contains("More trees"));
        QVERIFY(!m_page->findChild<QTextBrowser*>("packDescription")->toPlainText().contains("Trees.More"));
        UiShots::save(m_dialog.get(), "AtlPage");

        versions()->setCurrentText("4.1.0");
        QCOMPARE(m_dialog->packVersion(), QStringLiteral("4.1.0"));
        QVERIFY(holdsInstallTask());

        // Losing the selection takes the suggestion back.
        versions()->setCurrentText("4.2.3");
        // The task was taken out just before. After another version is picked OK is enabled, so
        // the next step can show it being turned off.
        QVERIFY(NewInstanceFixture::okButton(*m_dialog)->isEnabled());
        view()->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
        QCOMPARE(versions()->count(), 0);
        QVERIFY(!NewInstanceFixture::okButton(*m_dialog)->isEnabled());
        // The index is asked for once while the page lives.
        QVERIFY(container()->selectPage("import"));
        QVERIFY(container()->selectPage("atl"));
        // Still one request, although the page has been opened twice.
        QCOMPARE(m_fixture->server->hits("/atl/launcher/json/packsnew.json"), 1);
    }

    // The description is the platform's HTML: its links reach the desktop only when they are web
    // links, and none is followed inside the pane (a relative one would read the data folder).
    // A list the server would not give is told on the page with the reason, and loaded again when
    // the user asks or opens the page again.
    void failedListIsToldAndLoadedAgain_data()
    {
        // The two rows cover the two ways to a second request: leaving and reopening the page, or
        // pressing the retry button.
        QTest::addColumn<bool>("reopen");
        QTest::newRow("Try again") << false;
        QTest::newRow("page opened again") << true;
    }
    void failedListIsToldAndLoadedAgain()
    {
        QFETCH(bool, reopen);
        const QString path = QStringLiteral("/atl/launcher/json/packsnew.json");
        // Every try of the first request fails.
        auto failing = std::make_shared<bool>(true);
        // Replaces the route set by init(). The handler holds its own share of the flag, so the
        // flag stays valid as long as the route does, and clearing it turns the answer from 503
        // into the normal index.
        m_fixture->server->route(path, [this, failing](const TestHttpServer::Request&) {
            return *failing ? TestHttpServer::Response::withStatus(503) : TestHttpServer::Response::ok(m_index, "application/json");
        });
        QVERIFY(container()->selectPage("atl"));
        auto* notice = m_page->findChild<QWidget*>("listFailureNotice");
        QVERIFY(notice);
        // isVisibleTo() asks whether the notice would show if the page did, so the dialog itself
        // need not be on screen.
        QTRY_VERIFY_WITH_TIMEOUT(notice->isVisibleTo(m_page), 10000);
        const QString told = m_page->findChild<QLabel*>("listFailureLabel")->text();
        // "Service Unavailable" is the standard phrase for status 503: the user is told the
        // server's reason and not just that loading failed.
        QVERIFY2(told.contains(QStringLiteral("could not be loaded")) && told.contains(QStringLiteral("Service Unavailable")),
                 qPrintable(told));
        QCOMPARE(view()->model()->rowCount(), 0);
        UiShots::save(m_page, QStringLiteral("AtlPage-listFailed"));
        // A single load may ask more than once, so the count so far is the baseline and not an
        // assumed 1.
        const int tries = m_fixture->server->hits(path);
        *failing = false;

        if (reopen) {
            // Going through another page first makes the next selectPage() an actual change of
            // page.
            QVERIFY(container()->selectPage("vanilla"));
            QVERIFY(container()->selectPage("atl"));
        } else {
            m_page->findChild<QPushButton*>("listRetryButton")->click();
        }
        QTRY_COMPARE_WITH_TIMEOUT(view()->model()->rowCount(), 4, 10000);
        QVERIFY(!notice->isVisibleTo(m_page));
        // Exactly one further request: the retry succeeds at its first try.
        QCOMPARE(m_fixture->server->hits(path), tries + 1);
        // A list that came is not asked for again.
        QVERIFY(container()->selectPage("vanilla"));
        QVERIFY(container()->selectPage("atl"));
        // Gives an unwanted request time to reach the server before the count is compared.
        QTest::qWait(50);
        QCOMPARE(m_fixture->server->hits(path), tries + 1);
    }

    void descriptionLinksGoOnlyToTheWeb()
    {
        // One pack replaces the default index. This must happen before the page is opened, since
        // the index is fetched then.
        m_fixture->server->route(
            "/atl/launcher/json/packsnew.json",
            TestHttpServer::Response::ok(QJsonDocument(QJsonArray{atlPack(1, "Linked", 1, {"1.0"}, DescriptionLinks::html)}).toJson(),
                                         "application/json"));
        // Prepared before any click: the later check looks for DescriptionLinks::secret in the
        // pane, where it would turn up if a link had loaded that content.
        QVERIFY(DescriptionLinks::writeAccounts(m_fixture->dir.path()));
        QVERIFY(container()->selectPage("atl"));
        QTRY_COMPARE_WITH_TIMEOUT(view()->model()->rowCount(), 1, 10000);
        select("Linked");
        auto* pane = m_page->findChild<QTextBrowser*>("packDescription");
        QVERIFY(pane->toPlainText().contains("network share"));
        // Has to exist before clickAll() so that it sees what the clicks open.
        DescriptionLinks::Recorder recorder;
        DescriptionLinks::clickAll(pane);
        QCOMPARE(recorder.opened, DescriptionLinks::expected());
        QVERIFY(!pane->toPlainText().contains(DescriptionLinks::secret));
        // Same text as before the clicks, so the pane still shows the description and has not
        // moved to a link's target.
        QVERIFY(pane->toPlainText().contains("network share"));
    }

    // The logo becomes the icon once it has arrived; before that the dialog's icon stays.
    void logoAsIcon()
    {
        QVERIFY(container()->selectPage("atl"));
        QTRY_COMPARE_WITH_TIMEOUT(view()->model()->rowCount(), 4, 10000);
        // This pack has no logo on the server, so the icon key must remain "default".
        select("Best Pack");
        m_dialog->importIconNow();
        QCOMPARE(m_dialog->iconKey(), QStringLiteral("default"));

        select("Sky Factory 4");
        QTRY_VERIFY_WITH_TIMEOUT(m_fixture->server->hits("/atl/launcher/images/skyfactory4.png") >= 1, 10000);
        // Row 1 is Sky Factory 4 in the popularity order. Both the decoration and the cached file
        // are awaited, because the import below needs the logo on disk.
        QTRY_VERIFY_WITH_TIMEOUT(
            !view()->model()->index(1, 0).data(Qt::DecorationRole).value<QIcon>().isNull() && m_fixture->services->metacache() &&
                QFile::exists(m_fixture->services->metacache()->resolveEntry("ATLauncherPacks", "logos/skyfactory4.png")->getFullPath()),
            10000);
        versions()->setCurrentText("4.2.3");
        m_dialog->importIconNow();
        // The key is "atl_" plus the logo's base name, and the imported file in the icons folder
        // bears the same name.
        QCOMPARE(m_dialog->iconKey(), QStringLiteral("atl_skyfactory4"));
        QVERIFY(QFile::exists(m_fixture->dir.filePath("icons/atl_skyfactory4.png")));
    }

    // The search term travels in from another modpack page and filters at once.
    void searchTermCarriedOver()
    {
        QVERIFY(container()->selectPage("import_ftb"));
        auto* other = dynamic_cast<ModpackProviderBasePage*>(container()->getPage("import_ftb"));
        QVERIFY(other);
        other->setSearchTerm("tides");
        QVERIFY(container()->selectPage("atl"));
        // The term is in the box as soon as the page opens, before any pack has arrived; the rows
        // that come later are filtered by it.
        QCOMPARE(search()->text(), QStringLiteral("tides"));
        QTRY_COMPARE_WITH_TIMEOUT(names(view()), QStringList({"Arcane Tides"}), 10000);
    }

    // A whole install from the page: the pack's message, the optional mods chosen in their
    // dialog (a group, a dependency, a warning declined), then the instance on disk.
    void installsThroughTheDialog()
    {
        TestHttpServer& server = *m_fixture->server;
        // File name plus the fields that set it apart. "core.jar" is not optional, so the dialog's
        // rows start at Alpha: Alpha 0, Beta 1, Cartographer 2, Maps Lib 3, Risky 4.
        const QList<QPair<QString, QJsonObject>> files = {
            {"core.jar", {}},
            {"alpha.jar", {{"optional", true}, {"group", "flavour"}, {"selected", true}}},
            {"beta.jar", {{"optional", true}, {"group", "flavour"}}},
            {"cartographer.jar", {{"optional", true}, {"depends", QJsonArray{"Maps Lib"}}}},
            {"mapslib.jar", {{"optional", true}, {"library", true}}},
            {"risky.jar", {{"optional", true}, {"warning", "danger"}}},
        };
        // Runs parallel to files by index, so both lists must keep the same order. Inside this
        // test it hides the helper names().
        const QStringList names = {"Core", "Alpha", "Beta", "Cartographer", "Maps Lib", "Risky"};
        QJsonArray mods;
        for (int i = 0; i < files.size(); ++i) {
            const QByteArray data = "jar of " + files[i].first.toUtf8();
            server.route("/atl/mods/" + files[i].first, TestHttpServer::Response::ok(data));
            mods.append(atlMod(names[i], files[i].first, data, files[i].second));
        }
        // The "danger" key ties the text under "warnings" to the mod that names it. The loader
        // entry asks for the recommended Forge without a version; the last check expects 47.1.0.
        const QJsonObject configs{{"version", "4.2.3"},
                                  {"minecraft", "1.20.1"},
                                  {"noConfigs", true},
                                  {"loader", QJsonObject{{"type", "forge"}, {"metadata", QJsonObject{{"recommended", true}}}}},
                                  {"mods", mods},
                                  {"warnings", QJsonObject{{"danger", "It may eat worlds."}}},
                                  {"messages", QJsonObject{{"install", "Welcome to the factory."}}}};
        // Here the pack's name loses its spaces but keeps its capitals, unlike the logo path.
        server.route("/atl/packs/SkyFactory4/versions/4.2.3/Configs.json",
                     TestHttpServer::Response::ok(QJsonDocument(configs).toJson(), "application/json"));

        QVERIFY(container()->selectPage("atl"));
        QTRY_COMPARE_WITH_TIMEOUT(view()->model()->rowCount(), 4, 10000);
        select("Sky Factory 4");
        versions()->setCurrentText("4.2.3");

        MessageBoxUserPrompt prompt;
        UserPrompt::install(&prompt);
        DialogAnswers dialogs;
        // Answers are used in the order queued: first the pack's message, then the optional mods
        // dialog.
        dialogs.queueButton(QMessageBox::Ok);
        dialogs.queue([&dialogs](QDialog* dialog) -> int {
            auto* list = dialog->findChild<ModListView*>("treeView");
            // Without the list this is not the expected dialog; rejecting it lets the test fail on
            // its checks instead of hanging.
            if (!list)
                return QDialog::Rejected;
            QAbstractItemModel* model = list->model();
            UiShots::save(dialog, "AtlPage-optional-mods");
            const auto tick = [model](int row) { model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole); };
            tick(1);  // Beta, which turns Alpha off
            tick(2);  // Cartographer, which brings Maps Lib
            // Queued before the tick, because the warning asks its question while setData() is
            // still running.
            dialogs.queueButton(QMessageBox::No);
            tick(4);  // Risky, declined
            dialog->findChild<QPushButton*>("installButton")->click();
            return dialog->result();
        });
        QString reason;
        const BaseInstance::Ptr instance = m_fixture->createFrom(*m_dialog, &reason);
        // Comes before the checks, since a failing one returns at once and the prompt is a local
        // object that must not stay installed.
        UserPrompt::install(nullptr);
        QVERIFY2(instance, qPrintable(reason));
        // Zero means the warning was really asked; otherwise its "No" would still be waiting.
        QCOMPARE(dialogs.pending(), 0);
        QCOMPARE(dialogs.seen().first().text, QStringLiteral("Welcome to the factory."));

        const QString game = instance->instanceRoot() + "/minecraft/mods/";
        // Maps Lib was not ticked and arrives through Cartographer's dependency. Alpha is missing
        // below because Beta, of the same group, replaced it.
        for (const QString& file : QStringList{"core.jar", "beta.jar", "cartographer.jar", "mapslib.jar"})
            QVERIFY2(QFile::exists(game + file), qPrintable(file));
        for (const QString& file : QStringList{"alpha.jar", "risky.jar"})
            QVERIFY2(!QFile::exists(game + file), qPrintable(file));
        QCOMPARE(instance->settings()->get("ManagedPackType").toString(), QStringLiteral("atlauncher"));
        const QStringList components = NewInstanceFixture::components(instance);
        QVERIFY2(components.contains("net.minecraft 1.20.1"), qPrintable(components.join(", ")));
        QVERIFY2(components.contains("net.minecraftforge 47.1.0"), qPrintable(components.join(", ")));
    }

    // Captions are emptied first, so finding them again proves that retranslate() set them. The
    // sort box must still have three entries, not a second set appended.
    void retranslateKeepsCaptions()
    {
        auto* warning = m_page->findChild<QLabel*>("label_2");
        auto* label = m_page->findChild<QLabel*>("label");
        warning->clear();
        label->clear();
        search()->setPlaceholderText(QString());
        m_page->retranslate();
        QCOMPARE(warning->text(), QStringLiteral("Warning: This is still a work in progress. If you run into issues with the imported "
                                                 "modpack, it may be a bug."));
        QCOMPARE(label->text(), QStringLiteral("Version selected:"));
        QCOMPARE(search()->placeholderText(), QStringLiteral("Search and filter..."));
        QCOMPARE(items(m_page->findChild<QComboBox*>("sortByBox")).size(), 3);
    }
};

// Supplies main() with an application object. The moc output is included after it because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(AtlPageTest)
#include "moc_DescriptionLinks.cpp"
#include "tst_AtlPage.moc"
