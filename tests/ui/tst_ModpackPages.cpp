/*
 * Runs the new-instance dialog against fake mod platforms on a local HTTP server and checks both
 * what the pages show and which requests they send. The JSON builders make project and version
 * records, which a test registers before it opens a page, since opening already starts a search.
 * The test then types, selects or switches pages as a user would and waits for the list or version
 * box to follow. takeTask() finally shows which import the dialog would run. Where requests are
 * counted, the server's log is cleared or counted just before the step in question.
 */
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "DialogAnswers.h"
#include "FakeModPlatforms.h"
#include "InstanceImportTask.h"
#include "InstanceName.h"
#include "MetaVersionList.h"
#include "NewInstanceFixture.h"
#include "ShownText.h"
#include "ShownToolTip.h"
#include "UiShots.h"
#include "modplatform/PackText.h"
#include "pages/modplatform/PackListModel.h"
#include "pages/modplatform/flame/FlamePage.h"
#include "pages/modplatform/modrinth/ModrinthPage.h"
#include "widgets/ProjectDescriptionPage.h"

namespace {

// Builds a modpack record; callers insert further fields as needed. For "a" and "Alpha" the slug
// is "a-slug", the summary "About Alpha" and the body "# Alpha body". Summary and body differ, so
// a test can tell that the body has arrived.
QJsonObject modrinthPack(const QString& id, const QString& title)
{
    return QJsonObject{{"id", id},
                       {"slug", QString(id + "-slug")},
                       {"title", title},
                       {"description", QString("About " + title)},
                       {"project_type", "modpack"},
                       {"icon_url", ""},
                       {"body", QString("# " + title + " body")},
                       {"status", "approved"},
                       {"source_url", QString("https://example.invalid/" + id)}};
}

// The project argument must be the id of a registered pack. The date sets the place in the version
// box. The file has no url here; tests that need it read it from the object addModrinthVersion()
// returns.
QJsonObject modrinthVersion(const QString& id,
                            const QString& project,
                            const QString& name,
                            const QString& number,
                            const QString& game,
                            const QString& date)
{
    return QJsonObject{{"id", id},
                       {"project_id", project},
                       {"name", name},
                       {"version_number", number},
                       {"game_versions", QJsonArray{game}},
                       {"loaders", QJsonArray{"forge"}},
                       {"version_type", "release"},
                       {"date_published", date},
                       {"dependencies", QJsonArray{}},
                       {"files", QJsonArray{QJsonObject{{"filename", QString(id + ".mrpack")}, {"primary", true}}}}};
}

// The classId is the one the page sends with its searches, so these records are found. The
// thumbnail address is empty; logos() puts in its own where a download is wanted. The author gives
// the description its "by Maker" text and a link.
QJsonObject flamePack(int id, const QString& name)
{
    return QJsonObject{{"id", id},
                       {"name", name},
                       {"slug", QStringLiteral("pack-%1").arg(id)},
                       {"summary", QString("Summary of " + name)},
                       {"classId", 4471},
                       {"links", QJsonObject{{"websiteUrl", QStringLiteral("https://example.invalid/%1").arg(id)}}},
                       {"logo", QJsonObject{{"title", QStringLiteral("logo-%1.png").arg(id)}, {"thumbnailUrl", ""}}},
                       {"authors", QJsonArray{QJsonObject{{"name", "Maker"}, {"url", "https://example.invalid/maker"}}}}};
}

// The mod argument is the id of the pack that owns the file. The game version shares its array
// with the loader name "Forge", and the file name comes from the id: 2001 gives "pack-2001.zip".
QJsonObject flameFile(int id, int mod, const QString& name, const QString& game, const QString& date)
{
    return QJsonObject{{"id", id},
                       {"modId", mod},
                       {"displayName", name},
                       {"fileName", QStringLiteral("pack-%1.zip").arg(id)},
                       {"fileDate", date},
                       {"releaseType", 1},
                       {"gameVersions", QJsonArray{game, "Forge"}}};
}

}  // namespace

// The CurseForge and Modrinth modpack pages of the new-instance dialog, against both platforms
// served on 127.0.0.1: searching, paging, lookups, versions and the suggested import.
class ModpackPagesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<NewInstanceFixture> m_fixture;
    // Built on the server that m_fixture owns, so it must be gone before the fixture is.
    std::unique_ptr<FakeModPlatforms> m_platforms;

    // Valid only between init() and cleanup(), while m_fixture exists.
    TestHttpServer& server() { return *m_fixture->server; }

    std::unique_ptr<NewInstanceDialog> makeDialog()
    {
        return std::make_unique<NewInstanceDialog>(QString(), QString(), QMap<QString, QString>{}, nullptr, true);
    }
    // Selects the page and returns it without waiting for its search, for tests that act while
    // that search is under way. The result is null if there is no page with this id or it is not a
    // Page.
    template <typename Page>
    static Page* open(NewInstanceDialog& dialog, const QString& id)
    {
        auto* container = dialog.findChild<PageContainer*>();
        container->selectPage(id);
        return dynamic_cast<Page*>(container->getPage(id));
    }
    // Opens the page and waits until the filter panel has its game versions (their arrival
    // counts as a filter change, which searches again) and the search that follows has ended.
    template <typename Page>
    Page* openSettled(NewInstanceDialog& dialog, const QString& id)
    {
        auto* page = open<Page>(dialog, id);
        m_fixture->settle();
        // A timeout only warns, since QVERIFY cannot be used in a function that returns a value;
        // the caller's own checks fail afterwards.
        if (!QTest::qWaitFor([page] { return idle(page); }, 20000))
            qWarning() << "The opening search still runs";
        return page;
    }
    // Both platform pages use the same object names, so this helper and the two below work on
    // either one.
    static QLineEdit* searchEdit(QWidget* page) { return page->findChild<QLineEdit*>(QStringLiteral("searchEdit")); }
    static QListView* packView(QWidget* page) { return page->findChild<QListView*>(QStringLiteral("packView")); }
    static QComboBox* versionBox(QWidget* page) { return page->findChild<QComboBox*>(QStringLiteral("versionSelectionBox")); }
    // Takes the titles from the model under Qt::UserRole + 1, as the rows have no display text. It
    // covers only the rows fetched so far.
    static QStringList names(QWidget* page)
    {
        QStringList result;
        QAbstractItemModel* model = packView(page)->model();
        for (int row = 0; row < model->rowCount(); ++row)
            result.append(model->index(row, 0).data(Qt::UserRole + 1).toString());
        return result;
    }
    // True also before a search has started, so tests that wait for a result check the listed
    // names together with it.
    static bool idle(PackBrowsePage* page) { return !page->listModel()->runningSearchJob(); }
    static QStringList items(QComboBox* box)
    {
        QStringList result;
        for (int i = 0; i < box->count(); ++i)
            result.append(box->itemText(i));
        return result;
    }
    // The path is compared without its query and must match exactly. Requests keep the order of
    // the server's log, so last() is the latest one.
    QList<TestHttpServer::Request> searches(const QString& path) const
    {
        QList<TestHttpServer::Request> result;
        for (const auto& request : m_fixture->server->requests()) {
            if (request.path == path)
                result.append(request);
        }
        return result;
    }
    // A row of -1 gives an invalid index and so clears the choice. Selecting the row that is
    // already current changes nothing and sets off no new handling.
    static void select(PackBrowsePage* page, int row)
    {
        QListView* view = packView(page);
        view->selectionModel()->setCurrentIndex(view->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
    }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<NewInstanceFixture>();
        QVERIFY(m_fixture->listening);
        m_platforms = std::make_unique<FakeModPlatforms>(server());
        // Both platforms are pointed at the local server before a dialog is made; /v2 and /v1 are
        // the prefixes of the paths the tests search for.
        m_fixture->services->modrinthBase = server().url(QStringLiteral("/v2")).toString();
        m_fixture->services->flameBase = server().url(QStringLiteral("/v1")).toString();
        // The CurseForge page is offered only with a key, as pageList() checks, so the tests that
        // open it rely on this value.
        m_fixture->services->flameKey = QStringLiteral("test-key");
        m_platforms->modrinthCategories = QJsonArray{QJsonObject{{"name", "adventure"}, {"project_type", "modpack"}},
                                                     QJsonObject{{"name", "tech"}, {"project_type", "mod"}}};
        m_platforms->flameCategories = QJsonArray{QJsonObject{{"id", 4475}, {"name", "Adventure and RPG"}}};
        // The game versions are known before a page opens, as after the program's first minutes;
        // a list arriving later counts as a filter change and searches again at its own time.
        const auto games = m_fixture->services->metadataIndex()->get(QStringLiteral("net.minecraft"));
        QVERIFY(games);
        // The task can be null or already running, so it is started only when neither is the case.
        // What ends the wait is the list being loaded, not this task.
        const Task::Ptr load = games->getLoadTask(false);
        if (load && !load->isRunning())
            load->start();
        QTRY_VERIFY_WITH_TIMEOUT(games->isLoaded(), 20000);
    }
    void cleanup()
    {
        // The fake platforms use the fixture's server and therefore go first.
        m_platforms.reset();
        m_fixture.reset();
    }

    void pageList_data()
    {
        // The ids stand in the expected display order. The two rows differ only in "flame", which
        // needs the key.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("with a CurseForge key") << "test-key" << QStringList{"vanilla", "templates", "import", "flame", "ftb", "modrinth"};
        QTest::newRow("without") << "" << QStringList{"vanilla", "templates", "import", "ftb", "modrinth"};
    }
    void pageList()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, ids);
        // Set before the dialog is made, because that is when the pages are chosen.
        m_fixture->services->flameKey = key;
        auto dialog = makeDialog();
        auto* container = dialog->findChild<PageContainer*>();
        QStringList shown;
        // Goes through the positions and picks the page whose listPosition matches, so the ids
        // come out as displayed and not as named in the inner loop. getPage() gives null for the
        // CurseForge page when there is no key, hence the check.
        for (int row = 0; row < container->pageModel()->rowCount(); ++row) {
            for (const char* id : {"vanilla", "templates", "import", "flame", "ftb", "modrinth"}) {
                BasePage* page = container->getPage(QString::fromLatin1(id));
                if (page && page->listPosition == row)
                    shown.append(QString::fromLatin1(id));
            }
        }
        QCOMPARE(shown, ids);
    }

    // Opening searches with the empty term; the list grows 25 at a time and stops at a short page.
    void pagingModrinth()
    {
        // Thirty packs make one full page of 25 and a short one of 5, which ends the paging. The
        // project of type "mod" added next must not appear as a 31st row.
        for (int i = 0; i < 30; ++i)
            m_platforms->addModrinthProject(modrinthPack(QStringLiteral("p%1").arg(i), QStringLiteral("Pack %1").arg(i)));
        m_platforms->addModrinthProject(QJsonObject{{"id", "m1"}, {"title", "Pack of a mod"}, {"project_type", "mod"}});
        auto dialog = makeDialog();
        auto* page = openSettled<ModrinthPage>(*dialog, QStringLiteral("modrinth"));
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(names(page).size(), 25, 20000);
        // There may be more than one opening search, since a filter change searches again, so the
        // checks look at the last one.
        const auto first = searches(QStringLiteral("/v2/search"));
        QVERIFY(!first.isEmpty());
        QCOMPARE(first.last().query.queryItemValue("offset"), QStringLiteral("0"));
        QCOMPARE(first.last().query.queryItemValue("index"), QStringLiteral("relevance"));
        QVERIFY(first.last().query.hasQueryItem("query"));
        // From here on the log holds only what the fetchMore() calls and the Return key below
        // cause.
        server().clearRequests();
        PackListModel* model = page->listModel();
        QVERIFY(model->canFetchMore({}));
        model->fetchMore({});
        // Asking again while that page loads fetches it once.
        model->fetchMore({});
        QTRY_COMPARE_WITH_TIMEOUT(names(page).size(), 30, 20000);
        QVERIFY(idle(page));
        QCOMPARE(model->searchState(), PackListModel::Done);
        QVERIFY(!model->canFetchMore({}));
        const auto sent = searches(QStringLiteral("/v2/search"));
        // The two fetchMore() calls sent one request, which starts at offset 25, right behind the
        // rows already listed.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).query.queryItemValue("offset"), QStringLiteral("25"));
        QCOMPARE(names(page).first(), QStringLiteral("Pack 0"));
        QCOMPARE(names(page).last(), QStringLiteral("Pack 29"));
        // removeDuplicates() returns how many entries it dropped; 0 means that the second page
        // repeated no pack of the first.
        QCOMPARE(names(page).removeDuplicates(), 0);
        // Roles of a row, as the row painter reads them.
        const QModelIndex top = model->index(0, 0);
        QCOMPARE(top.data(Qt::UserRole + 2).toString(), QStringLiteral("About Pack 0"));
        QCOMPARE(top.data(Qt::UserRole + 3).toBool(), false);
        QCOMPARE(top.data(Qt::SizeHintRole).toSize(), QSize(0, 58));
        QVERIFY(!top.data(Qt::DisplayRole).isValid());
        // Row 99 does not exist, so index() gives an invalid index, whose row is -1. That is why
        // the text names -1 and not 99.
        QCOMPARE(model->data(model->index(99, 0), Qt::UserRole + 1).toString(), QStringLiteral("INVALID INDEX -1"));
        QVERIFY(!model->setData(QModelIndex(), QVariant(), Qt::UserRole));
        // The same term again sends nothing.
        QTest::keyClick(searchEdit(page), Qt::Key_Return);
        // Leaves a wrongly sent search time to reach the server. The expected count of 1 is the
        // earlier fetch of the second page.
        QTest::qWait(50);
        QCOMPARE(searches(QStringLiteral("/v2/search")).size(), 1);
        UiShots::save(dialog.get(), QStringLiteral("ModrinthPage"));
    }

    void tooltip_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("tooltip");
        const QString hundred = QString(100, QLatin1Char('a'));
        // The limit is 100 characters including the dots. A text of exactly 100 stays whole, while
        // 101 without a space are cut to 97 plus "...", which is 100 again.
        QTest::newRow("100 characters") << hundred << hundred;
        QTest::newRow("101 characters, no space") << hundred + "b" << QString(97, QLatin1Char('a')) + "...";
        // The text has 121 characters. The cut goes back to the space behind the 60 letters "a",
        // so no part of the second word remains and the result has 63 characters.
        QTest::newRow("cut at the last space") << QString(60, 'a') + " " + QString(60, 'b') << QString(60, 'a') + "...";
        // The line break tag counts as a place to cut, like a space, and no piece of it may be
        // left in the result.
        QTest::newRow("cut at a line break") << QString(50, 'a') + "<br>" + QString(60, 'b') << QString(50, 'a') + "...";
    }
    void tooltip()
    {
        QFETCH(QString, description);
        QFETCH(QString, tooltip);
        QCOMPARE(ModPlatform::shortenedDescription(description), tooltip);
        // Checked besides the exact text, so that a new row with a wrong expectation cannot go
        // past the limit.
        QVERIFY(ModPlatform::shortenedDescription(description).size() <= 100);
    }

    // Typing searches after a pause, Return at once; the keypad Enter only restarts the pause.
    // A pack's summary is the platform's text: the list's tip shows it as written, not as rich text.
    void tooltipShowsTheSummaryAsWritten()
    {
        QJsonObject pack = modrinthPack(QStringLiteral("p1"), QStringLiteral("Alpha"));
        // Qt renders a tool tip as rich text when the string looks like markup. The tags would
        // then vanish from the visible words and the image would be looked up, so the summary has
        // to survive unchanged.
        const QString summary = QStringLiteral("<img src=\"/etc/hostname\"><b>Big</b> & new");
        pack.insert(QStringLiteral("description"), summary);
        m_platforms->addModrinthProject(pack);
        auto dialog = makeDialog();
        auto* page = openSettled<ModrinthPage>(*dialog, QStringLiteral("modrinth"));
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(names(page).size(), 1, 20000);
        QCOMPARE(shownToolTip(page->listModel()->index(0, 0).data(Qt::ToolTipRole).toString()), summary);
    }

    void typingAndReturn()
    {
        m_platforms->addModrinthProject(modrinthPack("a", "Alpha"));
        m_platforms->addModrinthProject(modrinthPack("b", "Beta"));
        auto dialog = makeDialog();
        auto* page = openSettled<ModrinthPage>(*dialog, QStringLiteral("modrinth"));
        QTRY_COMPARE_WITH_TIMEOUT(names(page), (QStringList{"Alpha", "Beta"}), 20000);

        // Each key restarts the pause, so no search may be running when idle() is checked right
        // after the last one. The list then changes without any further input.
        QTest::keyClicks(searchEdit(page), "bet");
        QCOMPARE(searchEdit(page)->text(), QStringLiteral("bet"));
        QVERIFY(idle(page));
        QTRY_COMPARE_WITH_TIMEOUT(names(page), QStringList{"Beta"}, 20000);
        QCOMPARE(searches("/v2/search").last().query.queryItemValue("query"), QStringLiteral("bet"));

        searchEdit(page)->setText("alp");
        // Return must start the search at once. The check after it accepts a running search as
        // well as a finished one, but not an idle page still showing Beta.
        QTest::keyClick(searchEdit(page), Qt::Key_Return);
        // Return searched without waiting and did not reach the edit.
        QVERIFY(!idle(page) || names(page) == QStringList{"Alpha"});
        QCOMPARE(searchEdit(page)->text(), QStringLiteral("alp"));
        QTRY_COMPARE_WITH_TIMEOUT(names(page), QStringList{"Alpha"}, 20000);
    }

    // "#id" shows that one project; an unknown id falls back to searching the text, "#" included.
    void lookup_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QStringList>("rows");
        // An empty textSearched means that no text search may be sent at all.
        QTest::addColumn<QString>("textSearched");
        QTest::newRow("known id") << "#b" << QStringList{"Beta"} << "";
        // No pack has the id "zz", so the whole term including "#" is searched as text and finds
        // the title "Tag #zz". A lone "#" names no id and takes the same way.
        QTest::newRow("unknown id") << "#zz" << QStringList{"Tag #zz"} << "#zz";
        QTest::newRow("# alone") << "#" << QStringList{"Tag #zz"} << "#";
    }
    void lookup()
    {
        QFETCH(QString, term);
        QFETCH(QStringList, rows);
        QFETCH(QString, textSearched);
        m_platforms->addModrinthProject(modrinthPack("a", "Alpha"));
        m_platforms->addModrinthProject(modrinthPack("b", "Beta"));
        m_platforms->addModrinthProject(modrinthPack("c", "Tag #zz"));
        auto dialog = makeDialog();
        auto* page = openSettled<ModrinthPage>(*dialog, QStringLiteral("modrinth"));
        QTRY_COMPARE_WITH_TIMEOUT(names(page).size(), 3, 20000);
        // Drops the opening search, so that the requests counted below come from the term alone.
        server().clearRequests();
        searchEdit(page)->setText(term);
        QTest::keyClick(searchEdit(page), Qt::Key_Return);
        // Idle alone would not do, since the page is idle before the lookup too; the names have to
        // match as well.
        QTRY_VERIFY_WITH_TIMEOUT(idle(page) && names(page) == rows, 20000);
        const auto sent = searches("/v2/search");
        // A known id is fetched by a request of its own, so the search path sees nothing. The
        // fallback sends exactly one search.
        QCOMPARE(sent.size(), textSearched.isEmpty() ? 0 : 1);
        // "#" travels as %23 in a query. FullyDecoded turns it back, so it can be compared with
        // the typed text.
        if (!textSearched.isEmpty())
            QCOMPARE(sent.first().query.queryItemValue("query", QUrl::FullyDecoded), textSearched);
        // Neither the single project nor the short result page leaves anything to fetch.
        QVERIFY(!page->listModel()->canFetchMore({}));
    }

    // A term changed while a page loads: the list shows only the new search's hits.
    void changeWhileLoading()
    {
        m_platforms->addModrinthProject(modrinthPack("a", "Alpha"));
        m_platforms->addModrinthProject(modrinthPack("b", "Beta"));
        // Keeps the opening search unanswered. The page is opened with open() for the same reason,
        // as openSettled() would wait for that search to end.
        m_platforms->stallSearches = true;
        auto dialog = makeDialog();
        auto* page = open<ModrinthPage>(*dialog, QStringLiteral("modrinth"));
        // Once the server has the request, the first search is certainly under way when the term
        // changes.
        QTRY_COMPARE_WITH_TIMEOUT(searches("/v2/search").size(), 1, 20000);
        QVERIFY(!idle(page));
        // Lifted before the second search is sent, so that this one gets its answer.
        m_platforms->stallSearches = false;
        searchEdit(page)->setText("beta");
        QTest::keyClick(searchEdit(page), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(idle(page) && names(page) == QStringList{"Beta"}, 20000);
        // The new term starts from the beginning of its own results and does not go on from the
        // first search.
        QCOMPARE(searches("/v2/search").last().query.queryItemValue("offset"), QStringLiteral("0"));
        // Gives an answer to the dropped search time to add Alpha to the list, which would make
        // the next check fail.
        QTest::qWait(100);
        QCOMPARE(names(page), QStringList{"Beta"});
    }

    // Failures that the user must see are shown once; others end the list quietly.
    void failures_data()
    {
        // An empty message means that no dialog box may appear. 401 and 409 need the user's
        // attention, while 500 is told only on the page.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("unauthorised") << 401 << "HTTP 401";
        QTest::newRow("too old") << 409 << "Modrinth API version too old!";
        QTest::newRow("server error") << 500 << "";
    }
    void failures()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        // Has to exist before the dialog opens, because the opening search already fails and may
        // bring up the box.
        DialogAnswers answers;
        m_platforms->searchStatus = status;
        auto dialog = makeDialog();
        auto* page = openSettled<ModrinthPage>(*dialog, QStringLiteral("modrinth"));
        QTRY_VERIFY_WITH_TIMEOUT(page->listModel()->searchState() == PackListModel::Done, 20000);
        QCOMPARE(names(page), QStringList{});
        // One box per failed search (the filter panel's game versions arriving may search again).
        QCOMPARE(answers.seen().isEmpty(), message.isEmpty());
        for (const auto& box : answers.seen()) {
            QCOMPARE(box.title, QStringLiteral("Error"));
            QVERIFY2(box.text.contains(message), qPrintable(box.text));
        }
        // The page tells it as well, with the reason.
        auto* notice = page->findChild<QWidget*>("listFailureNotice");
        // The test never shows the dialog, so isVisible() would be false here. isVisibleTo() tells
        // whether the notice would appear if the page were shown.
        QVERIFY(notice && notice->isVisibleTo(page));
        // Return asks for the failed search again.
        const qsizetype asked = searches("/v2/search").size();
        QTest::keyClick(searchEdit(page), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(searches("/v2/search").size() > asked, 20000);
    }

    // A search the server would not answer is told on the page with the reason, and asked again
    // when the user asks or opens the page again.
    void failedSearchIsToldAndAskedAgain_data()
    {
        QTest::addColumn<QString>("again");
        QTest::newRow("Try again") << "retry";
        QTest::newRow("Return") << "return";
        QTest::newRow("page opened again") << "reopen";
    }
    void failedSearchIsToldAndAskedAgain()
    {
        QFETCH(QString, again);
        m_platforms->addModrinthProject(modrinthPack("a", "Alpha"));
        // Set before the page opens, so that the opening search is the one that fails.
        m_platforms->searchStatus = 503;
        auto dialog = makeDialog();
        auto* page = openSettled<ModrinthPage>(*dialog, QStringLiteral("modrinth"));
        QTRY_VERIFY_WITH_TIMEOUT(page->listModel()->searchState() == PackListModel::Done, 20000);
        auto* notice = page->findChild<QWidget*>("listFailureNotice");
        QVERIFY(notice);
        QTRY_VERIFY_WITH_TIMEOUT(notice->isVisibleTo(page), 10000);
        const QString told = page->findChild<QLabel*>("listFailureLabel")->text();
        // The text has to name the failure and its reason; "Service Unavailable" is the standard
        // phrase for status 503.
        QVERIFY2(told.contains(QStringLiteral("could not be loaded")) && told.contains(QStringLiteral("Service Unavailable")),
                 qPrintable(told));
        QCOMPARE(names(page), QStringList{});
        UiShots::save(page, QStringLiteral("ModrinthPage-listFailed"));

        // With 0 the fake platform answers normally again. It must be set before the search is
        // repeated, or that one would fail too.
        m_platforms->searchStatus = 0;
        if (again == QLatin1String("retry")) {
            page->findChild<QPushButton*>("listRetryButton")->click();
        } else if (again == QLatin1String("return")) {
            QTest::keyClick(searchEdit(page), Qt::Key_Return);
        } else {
            // Leaves for another page and comes back. No key or button is used here, so opening
            // the page has to repeat the failed search by itself.
            dialog->findChild<PageContainer*>()->selectPage(QStringLiteral("vanilla"));
            open<ModrinthPage>(*dialog, QStringLiteral("modrinth"));
        }
        QTRY_COMPARE_WITH_TIMEOUT(names(page), QStringList{"Alpha"}, 20000);
        // The notice must go away once the repeated search has succeeded.
        QVERIFY(!notice->isVisibleTo(page));
    }

    // Choosing a pack lists its versions, newest first; the chosen one becomes the dialog's import.
    void modrinthSuggestion()
    {
        m_platforms->addModrinthProject(modrinthPack("a", "Alpha"));
        m_platforms->addModrinthProject(modrinthPack("b", "Beta"));
        // The returned object also holds the file's address, which the import is compared with
        // later. This older version is registered first, yet it must be listed second.
        const QJsonObject older =
            m_platforms->addModrinthVersion(modrinthVersion("va1", "a", "Alpha 1.0", "1.0", "1.20.1", "2023-01-01T00:00:00Z"), "one");
        const QJsonObject newer =
            m_platforms->addModrinthVersion(modrinthVersion("va2", "a", "Release", "2.0", "1.19.2", "2023-06-01T00:00:00Z"), "two");
        m_platforms->addModrinthVersion(modrinthVersion("vb1", "b", "Beta 1", "1", "1.20.1", "2023-01-01T00:00:00Z"), "three");
        auto dialog = makeDialog();
        auto* page = openSettled<ModrinthPage>(*dialog, QStringLiteral("modrinth"));
        QTRY_COMPARE_WITH_TIMEOUT(names(page).size(), 2, 20000);

        select(page, 0);
        QTRY_COMPARE_WITH_TIMEOUT(versionBox(page)->count(), 2, 20000);
        // The newest version is chosen without any action: va2 from June stands before va1 from
        // January.
        QCOMPARE(versionBox(page)->currentIndex(), 0);
        QCOMPARE(versionBox(page)->currentData().toString(), QStringLiteral("va2"));
        auto* description = page->findChild<ProjectDescriptionPage*>(QStringLiteral("packDescription"));
        // "Alpha body" occurs only in the project's body and not in its summary, so this waits
        // until the full text is there.
        QTRY_VERIFY_WITH_TIMEOUT(description->toPlainText().contains("Alpha body"), 20000);
        QVERIFY(description->toHtml().contains("https://example.invalid/a"));
        // The suggested name is the pack's title alone; the version is kept apart in
        // packVersion().
        QCOMPARE(dialog->suggestedName(), QStringLiteral("Alpha"));
        // The version number, not its name, follows the pack's name.
        QCOMPARE(dialog->packVersion(), QStringLiteral("2.0"));
        QVERIFY(NewInstanceFixture::okButton(*dialog)->isEnabled());
        UiShots::save(dialog.get(), QStringLiteral("ModrinthPage-versions"));

        // Choosing the older version has to replace the suggestion made for the newer one.
        versionBox(page)->setCurrentIndex(1);
        // The task taken from the dialog belongs to the caller, so it goes straight into a
        // unique_ptr.
        std::unique_ptr<InstanceTask> task(dialog->takeTask());
        auto* import = dynamic_cast<InstanceImportTask*>(task.get());
        QVERIFY(import);
        // The pack and version ids travel with the task, so the import knows which version was
        // chosen.
        QCOMPARE(import->extraInfo().value("pack_id"), QStringLiteral("a"));
        QCOMPARE(import->extraInfo().value("pack_version_id"), QStringLiteral("va1"));
        QCOMPARE(import->sourceUrl().toString(), older["files"][0]["url"].toString());
        Q_UNUSED(newer)

        // Going back to a pack whose versions are loaded asks nothing and lists the stored ones.
        select(page, 1);
        QTRY_COMPARE_WITH_TIMEOUT(versionBox(page)->count(), 1, 20000);
        // Cleared after Beta's versions have arrived, so the 0 expected below concerns only the
        // return to Alpha.
        server().clearRequests();
        select(page, 0);
        // The number is added only where the name lacks it: "Release" becomes "Release - 2.0",
        // while "Alpha 1.0" already contains 1.0. The box must be filled as soon as select()
        // returns, as there is no wait here.
        QCOMPARE(items(versionBox(page)), (QStringList{"Release - 2.0", "Alpha 1.0"}));
        QTest::qWait(50);
        QCOMPARE(server().requests().size(), 0);

        // Clearing the selection withdraws the suggestion.
        packView(page)->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::ClearAndSelect);
        // No chosen pack means no task, although a version had been suggested before.
        QCOMPARE(dialog->takeTask(), nullptr);
    }

    // The pack's addresses go into links whole: a space or quote in one cannot end the target and
    // start another.
    void externalLinksKeepTheirTargets_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::newRow("Modrinth") << "modrinth";
        QTest::newRow("CurseForge") << "flame";
    }
    void externalLinksKeepTheirTargets()
    {
        QFETCH(QString, platform);
        auto dialog = makeDialog();
        PackBrowsePage* page = nullptr;
        QStringList expected;
        if (platform == QLatin1String("modrinth")) {
            QJsonObject pack = modrinthPack("a", "Alpha");
            // The three addresses try a space, a single quote and a double quote. Each would end
            // an href attribute in one way of writing it, and the rest would become a second
            // target with the smb scheme.
            pack.insert("source_url", "https://example.invalid/src href=smb://host/share");
            pack.insert("issues_url", "https://example.invalid/issues'href='smb://host/share");
            pack.insert("donation_urls",
                        QJsonArray{QJsonObject{
                            {"id", "other"}, {"platform", "Other"}, {"url", "https://example.invalid/give\"href=\"smb://host/share"}}});
            m_platforms->addModrinthProject(pack);
            m_platforms->addModrinthVersion(modrinthVersion("va1", "a", "Alpha 1.0", "1.0", "1.20.1", "2023-01-01T00:00:00Z"), "one");
            page = openSettled<ModrinthPage>(*dialog, QStringLiteral("modrinth"));
            // Sorted like the paths collected below. QUrl::path() returns decoded text, so the
            // quotes and spaces are expected in plain form.
            expected = QStringList{"/give\"href=\"smb://host/share", "/issues'href='smb://host/share", "/src href=smb://host/share"};
        } else {
            QJsonObject pack = flamePack(101, "Fire Pack");
            pack["links"] = QJsonObject{{"websiteUrl", "https://example.invalid/101"},
                                        {"sourceUrl", "https://example.invalid/src href=smb://host/share"},
                                        {"issuesUrl", "https://example.invalid/issues'href='smb://host/share"},
                                        {"wikiUrl", "https://example.invalid/wiki\"href=\"smb://host/share"}};
            m_platforms->addFlameProject(pack);
            m_platforms->addFlameFile(flameFile(2001, 101, "Fire Pack 1.0", "1.20.1", "2023-01-01T00:00:00Z"), "zip-one");
            page = openSettled<FlamePage>(*dialog, QStringLiteral("flame"));
            // The opening search has to be finished before the lookup, otherwise its result could
            // be taken for the one of "#101".
            QTRY_COMPARE_WITH_TIMEOUT(names(page).size(), 1, 20000);
            // Looked up by its id, the pack comes with its links.
            searchEdit(page)->setText(QStringLiteral("#101"));
            QTest::keyClick(searchEdit(page), Qt::Key_Return);
            QTRY_VERIFY_WITH_TIMEOUT(idle(page) && names(page) == QStringList{"Fire Pack"}, 20000);
            // Besides the three odd addresses this page links the pack's website and its author,
            // so five paths are expected.
            expected = QStringList{"/101", "/issues'href='smb://host/share", "/maker", "/src href=smb://host/share",
                                   "/wiki\"href=\"smb://host/share"};
        }
        QTRY_COMPARE_WITH_TIMEOUT(names(page).size(), 1, 20000);
        select(page, 0);
        auto* description = page->findChild<ProjectDescriptionPage*>(QStringLiteral("packDescription"));
        // The source link is part of the details, so this label shows that they have been written
        // into the description.
        QTRY_VERIFY_WITH_TIMEOUT(description->toPlainText().contains("Source code:"), 20000);
        QStringList paths;
        // The scheme is checked for every link, so a target that broke out would fail as smb.
        // Paths are collected only from the test host; links to other hosts just have to be https.
        for (const QString& link : ShownText::links(description)) {
            const QUrl url(link);
            QVERIFY2(url.scheme() == QLatin1String("https"), qPrintable(link));
            if (url.host() == QLatin1String("example.invalid"))
                paths.append(url.path());
        }
        paths.sort();
        QCOMPARE(paths, expected);
    }

    // The summary is plain text on both platforms: its markup is shown as written and the image it
    // names is never fetched.
    void summaryShownAsWritten_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::newRow("Modrinth") << "modrinth";
        QTest::newRow("CurseForge") << "flame";
    }
    void summaryShownAsWritten()
    {
        QFETCH(QString, platform);
        const QString summary = QStringLiteral("<i>Trees</i> & more <img src=\"%1\">").arg(server().url("/summary.png").toString());
        // The image really is served, so a page that asked for it would get it and be counted.
        // Without the route, 0 hits would say less.
        server().route("/summary.png", TestHttpServer::Response::ok(TestImage::png(8, 8, Qt::red), "image/png"));
        auto dialog = makeDialog();
        PackBrowsePage* page = nullptr;
        if (platform == QLatin1String("modrinth")) {
            QJsonObject pack = modrinthPack("a", "Alpha");
            pack.insert("description", summary);
            m_platforms->addModrinthProject(pack);
            m_platforms->addModrinthVersion(modrinthVersion("va1", "a", "Alpha 1.0", "1.0", "1.20.1", "2023-01-01T00:00:00Z"), "one");
            page = openSettled<ModrinthPage>(*dialog, QStringLiteral("modrinth"));
        } else {
            QJsonObject pack = flamePack(101, "Fire Pack");
            pack.insert("summary", summary);
            m_platforms->addFlameProject(pack);
            m_platforms->addFlameFile(flameFile(2001, 101, "Fire Pack 1.0", "1.20.1", "2023-01-01T00:00:00Z"), "zip-one");
            page = openSettled<FlamePage>(*dialog, QStringLiteral("flame"));
        }
        QTRY_COMPARE_WITH_TIMEOUT(names(page).size(), 1, 20000);
        select(page, 0);
        auto* description = page->findChild<ProjectDescriptionPage*>(QStringLiteral("packDescription"));
        // Versions in the box show that the chosen pack has been handled before the description is
        // drawn.
        QTRY_VERIFY_WITH_TIMEOUT(versionBox(page)->count() > 0, 20000);
        // Images are fetched as they are drawn.
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // Draws the description at once, which is what would start the image request. The waits
        // after it give such a request time to reach the server before the hits are read.
        description->grab();
        m_fixture->settle();
        QTest::qWait(200);
        QCOMPARE(server().hits("/summary.png"), 0);
        // The tags have to be found as characters in the plain text. Had they been taken as
        // markup, toPlainText() would have dropped them.
        QVERIFY2(description->toPlainText().contains(summary), qPrintable(description->toPlainText()));
    }

    // The version's name already holds the pack's: the instance is named with the pack once. A
    // project naming its author twice lists the author once.
    void modrinthNamesOnce()
    {
        QJsonObject pack = modrinthPack("a", "Fixture Adventure Pack");
        // The only place where a Modrinth record of these tests names an author directly.
        pack.insert("author", "Maker");
        m_platforms->addModrinthProject(pack);
        m_platforms->addModrinthVersion(
            modrinthVersion("va1", "a", "Fixture Adventure Pack 1.0.0", "1.0.0", "1.20.1", "2023-01-01T00:00:00Z"), "one");
        auto dialog = makeDialog();
        auto* page = openSettled<ModrinthPage>(*dialog, QStringLiteral("modrinth"));
        QTRY_COMPARE_WITH_TIMEOUT(names(page).size(), 1, 20000);
        select(page, 0);
        QTRY_COMPARE_WITH_TIMEOUT(versionBox(page)->count(), 1, 20000);
        auto* description = page->findChild<ProjectDescriptionPage*>(QStringLiteral("packDescription"));
        QTRY_VERIFY_WITH_TIMEOUT(description->toPlainText().contains("Fixture Adventure Pack body"), 20000);
        // Counts over the whole description, so a second listing of the same author would give 2.
        QCOMPARE(description->toPlainText().count(QStringLiteral("Maker")), 1);
        // The dialog gives the title and the number 1.0.0, which join to "Fixture Adventure Pack
        // 1.0.0". With the version's name in place of the number the title would appear twice.
        QCOMPARE(InstanceName(dialog->suggestedName(), dialog->packVersion()).name(), QStringLiteral("Fixture Adventure Pack 1.0.0"));
    }

    // Pack A chosen, then pack B before A's versions came: A's late answer changes nothing.
    void lateAnswerOfOtherPack()
    {
        m_platforms->addModrinthProject(modrinthPack("a", "Alpha"));
        m_platforms->addModrinthProject(modrinthPack("b", "Beta"));
        const QJsonObject alpha =
            m_platforms->addModrinthVersion(modrinthVersion("va1", "a", "Alpha 1.0", "1.0", "1.20.1", "2023-01-01T00:00:00Z"), "one");
        m_platforms->addModrinthVersion(modrinthVersion("vb1", "b", "Beta 1", "1", "1.20.1", "2023-01-01T00:00:00Z"), "two");
        // Answers the request for Alpha's versions with the same data, but only after 600 ms. The
        // route is set after the version has been added, as it needs the returned record.
        TestHttpServer::Response slow = TestHttpServer::Response::ok(QJsonDocument(QJsonArray{alpha}).toJson(), "application/json");
        slow.delayMs = 600;
        server().route("/v2/project/a/version", slow);
        auto dialog = makeDialog();
        auto* page = openSettled<ModrinthPage>(*dialog, QStringLiteral("modrinth"));
        QTRY_COMPARE_WITH_TIMEOUT(names(page).size(), 2, 20000);
        // The two choices follow each other without returning to the event loop, so Alpha's answer
        // cannot be handled in between.
        select(page, 0);
        select(page, 1);
        QTRY_COMPARE_WITH_TIMEOUT(versionBox(page)->currentData().toString(), QStringLiteral("vb1"), 20000);
        // Longer than the 600 ms delay, so Alpha's answer has been sent by the time the box is
        // checked again.
        QTest::qWait(1000);
        QCOMPARE(versionBox(page)->count(), 1);
        QCOMPARE(versionBox(page)->currentData().toString(), QStringLiteral("vb1"));
        std::unique_ptr<InstanceTask> task(dialog->takeTask());
        // The version box alone is not enough: the late answer must not have replaced the
        // suggested import either.
        auto* import = dynamic_cast<InstanceImportTask*>(task.get());
        QVERIFY(import);
        QCOMPARE(import->extraInfo().value("pack_id"), QStringLiteral("b"));
        QCOMPARE(dialog->suggestedName(), QStringLiteral("Beta"));
    }

    // A game-version filter hides versions for other games; none left shows the "none" item.
    void versionFilter()
    {
        m_platforms->addModrinthProject(modrinthPack("a", "Alpha"));
        m_platforms->addModrinthVersion(modrinthVersion("va1", "a", "Alpha 1.0", "1.0", "1.20.1", "2023-01-01T00:00:00Z"), "one");
        m_platforms->addModrinthVersion(modrinthVersion("va2", "a", "Alpha 2.0", "2.0", "1.19.2", "2023-06-01T00:00:00Z"), "two");
        auto dialog = makeDialog();
        auto* page = openSettled<ModrinthPage>(*dialog, QStringLiteral("modrinth"));
        QTRY_COMPARE_WITH_TIMEOUT(names(page).size(), 1, 20000);
        // Writes into the filter object that the panel itself uses. No signal goes out and nothing
        // is searched again, so it takes effect with the next choice of a pack.
        page->filterPanel()->getFilter()->versions = {Version("1.20.1")};
        select(page, 0);
        QTRY_COMPARE_WITH_TIMEOUT(versionBox(page)->count(), 1, 20000);
        QCOMPARE(versionBox(page)->currentData().toString(), QStringLiteral("va1"));

        page->filterPanel()->getFilter()->versions = {Version("1.12.2")};
        // Row 0 is still current, and choosing it again would do nothing. Clearing the choice
        // first makes the page apply the new filter.
        select(page, -1);
        select(page, 0);
        // Checked without waiting, as the versions were loaded for the first choice. Neither
        // 1.20.1 nor 1.19.2 matches 1.12.2, so only the placeholder is left, and it offers no
        // import.
        QCOMPARE(items(versionBox(page)), QStringList{"No version is available!"});
        QCOMPARE(dialog->takeTask(), nullptr);
    }

    // The CurseForge page: text search with its sort field, description by its own request,
    // versions carrying the file id into the suggestion, and the logo as the icon.
    void flameSuggestion()
    {
        m_platforms->addFlameProject(flamePack(101, "Fire Pack"));
        m_platforms->addFlameProject(flamePack(102, "Ice Pack"));
        // Has another classId, so it must be missing from the list although its name is like that
        // of the first pack.
        m_platforms->addFlameProject(QJsonObject{{"id", 9}, {"name", "Fire Mod"}, {"slug", "m"}, {"classId", 6}});
        m_platforms->addFlameFile(flameFile(2001, 101, "Fire Pack 1.0", "1.20.1", "2023-01-01T00:00:00Z"), "zip-one");
        const QJsonObject newest =
            m_platforms->addFlameFile(flameFile(2002, 101, "Fire Pack 2.0", "1.20.1", "2023-05-01T00:00:00Z"), "zip-two");
        auto dialog = makeDialog();
        auto* page = openSettled<FlamePage>(*dialog, QStringLiteral("flame"));
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(names(page), (QStringList{"Fire Pack", "Ice Pack"}), 20000);
        const auto sent = searches("/v1/mods/search");
        QVERIFY(!sent.isEmpty());
        // The first entry of the sort box sends 1, and entry 5, chosen below, sends 6: the field
        // is the row plus one in both cases.
        QCOMPARE(sent.last().query.queryItemValue("sortField"), QStringLiteral("1"));
        QCOMPARE(sent.last().query.queryItemValue("classId"), QStringLiteral("4471"));
        server().clearRequests();

        // A new sort order must search again on its own, and only once, which the cleared log
        // makes countable.
        page->findChild<QComboBox*>(QStringLiteral("sortByBox"))->setCurrentIndex(5);
        QTRY_COMPARE_WITH_TIMEOUT(searches("/v1/mods/search").size(), 1, 20000);
        QCOMPARE(searches("/v1/mods/search").last().query.queryItemValue("sortField"), QStringLiteral("6"));
        QTRY_COMPARE_WITH_TIMEOUT(names(page).size(), 2, 20000);

        select(page, 0);
        QTRY_COMPARE_WITH_TIMEOUT(versionBox(page)->count(), 2, 20000);
        auto* description = page->findChild<ProjectDescriptionPage*>(QStringLiteral("packDescription"));
        // The builder's summary reads "Summary of Fire Pack", so "About Fire Pack" can only come
        // from the separate description request.
        QTRY_VERIFY_WITH_TIMEOUT(description->toPlainText().contains("About Fire Pack"), 20000);
        QVERIFY(description->toPlainText().contains("by Maker"));
        std::unique_ptr<InstanceTask> task(dialog->takeTask());
        auto* import = dynamic_cast<InstanceImportTask*>(task.get());
        QVERIFY(import);
        // The ids are numbers in the platform's JSON but text in the task's extra information.
        QCOMPARE(import->extraInfo().value("pack_id"), QStringLiteral("101"));
        QCOMPARE(import->extraInfo().value("pack_version_id"), QStringLiteral("2002"));
        // No version was picked by hand, so the import must point to the newest file, 2002 from
        // May.
        QCOMPARE(import->sourceUrl().toString(), newest["downloadUrl"].toString());
        QCOMPARE(dialog->suggestedName(), QStringLiteral("Fire Pack"));
        UiShots::save(dialog.get(), QStringLiteral("FlamePage"));

        // A pack without files.
        select(page, 1);
        // The box still holds Fire Pack's two versions at first, so the test waits for the empty
        // answer to replace them.
        QTRY_COMPARE_WITH_TIMEOUT(items(versionBox(page)), QStringList{"No version is available!"}, 20000);
        QCOMPARE(dialog->takeTask(), nullptr);
    }

    void flameLookup_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("textSearch");
        QTest::newRow("id") << "#102" << QStringList{"Ice Pack"} << false;
        // There is no project 555, so the term is searched as text and finds the pack whose title
        // contains "#555".
        QTest::newRow("missing id") << "#555" << QStringList{"Pack #555"} << true;
        // Ids are digits only, so "#12a" is not looked up. As text it matches no title, and the
        // list ends up empty.
        QTest::newRow("not digits") << "#12a" << QStringList{} << true;
        // With a space in front the term does not begin with "#" and counts as plain text,
        // although 102 is a real id.
        QTest::newRow("leading space") << " #102" << QStringList{} << true;
    }
    void flameLookup()
    {
        QFETCH(QString, term);
        QFETCH(QStringList, rows);
        QFETCH(bool, textSearch);
        m_platforms->addFlameProject(flamePack(101, "Fire Pack"));
        m_platforms->addFlameProject(flamePack(102, "Ice Pack"));
        m_platforms->addFlameProject(flamePack(103, "Pack #555"));
        auto dialog = makeDialog();
        auto* page = openSettled<FlamePage>(*dialog, QStringLiteral("flame"));
        QTRY_COMPARE_WITH_TIMEOUT(names(page).size(), 3, 20000);
        server().clearRequests();
        searchEdit(page)->setText(term);
        QTest::keyClick(searchEdit(page), Qt::Key_Return);
        // The list holds three packs before Return, so even an empty expectation is met only after
        // the old rows are gone.
        QTRY_VERIFY_WITH_TIMEOUT(idle(page) && names(page) == rows, 20000);
        const auto sent = searches("/v1/mods/search");
        // A direct hit by id sends no text search. In the other cases the term must go out exactly
        // as typed, including the "#" and the leading space.
        QCOMPARE(sent.size(), textSearch ? 1 : 0);
        if (textSearch)
            QCOMPARE(sent.first().query.queryItemValue("searchFilter", QUrl::FullyDecoded), term);
    }

    // The term typed on one platform's page is the term of the next one shown.
    void termFollows()
    {
        m_platforms->addModrinthProject(modrinthPack("a", "Alpha"));
        m_platforms->addFlameProject(flamePack(101, "Alpha Fire"));
        auto dialog = makeDialog();
        auto* modrinth = openSettled<ModrinthPage>(*dialog, QStringLiteral("modrinth"));
        QTRY_VERIFY_WITH_TIMEOUT(idle(modrinth) && names(modrinth).size() == 1, 20000);
        // Return is not pressed, so the text has to be handed over when the page changes and not
        // only after a search.
        searchEdit(modrinth)->setText("alpha");
        // open() is used so that the term can be checked at once, before the new page's search has
        // ended.
        auto* flame = open<FlamePage>(*dialog, QStringLiteral("flame"));
        QCOMPARE(flame->getSerachTerm(), QStringLiteral("alpha"));
        QTRY_COMPARE_WITH_TIMEOUT(names(flame), QStringList{"Alpha Fire"}, 20000);
        QCOMPARE(searches("/v1/mods/search").last().query.queryItemValue("searchFilter"), QStringLiteral("alpha"));
        // Through a page that is not a modpack page the term stays.
        open<BasePage>(*dialog, QStringLiteral("templates"));
        open<ModrinthPage>(*dialog, QStringLiteral("modrinth"));
        // The pointer from the beginning is still good, because the dialog keeps its pages when
        // switching between them.
        QCOMPARE(modrinth->getSerachTerm(), QStringLiteral("alpha"));
    }

    // A logo name that is not a plain file name is never fetched; a real one is fetched once.
    void logos()
    {
        // The first two packs share both logo name and address, so one download must serve both
        // rows.
        QJsonObject one = flamePack(101, "Fire Pack");
        one["logo"] = QJsonObject{{"title", "shared.png"}, {"thumbnailUrl", server().url("/logo.png").toString()}};
        QJsonObject two = flamePack(102, "Ice Pack");
        two["logo"] = QJsonObject{{"title", "shared.png"}, {"thumbnailUrl", server().url("/logo.png").toString()}};
        QJsonObject bad = flamePack(103, "Bad Pack");
        bad["logo"] = QJsonObject{{"title", ".."}, {"thumbnailUrl", server().url("/bad.png").toString()}};
        for (const QJsonObject& pack : {one, two, bad})
            m_platforms->addFlameProject(pack);
        server().route("/logo.png", TestHttpServer::Response::ok(TestImage::png(8, 8, Qt::red), "image/png"));
        // This image is served as well, so 0 hits means that it was never asked for and not that
        // it could not be found.
        server().route("/bad.png", TestHttpServer::Response::ok(TestImage::png(8, 8, Qt::red), "image/png"));
        auto dialog = makeDialog();
        auto* page = openSettled<FlamePage>(*dialog, QStringLiteral("flame"));
        QTRY_COMPARE_WITH_TIMEOUT(names(page).size(), 3, 20000);
        PackListModel* model = page->listModel();
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        // Nothing is drawn here; asking for the decoration is what makes the model fetch a missing
        // logo.
        for (int row = 0; row < 3; ++row)
            model->index(row, 0).data(Qt::DecorationRole);
        // One notice for each of the two rows that share the logo. The third pack's logo is not
        // loaded and so brings none.
        QTRY_COMPARE_WITH_TIMEOUT(changed.size(), 2, 20000);
        QTest::qWait(50);
        QCOMPARE(server().hits("/logo.png"), 1);
        QCOMPARE(server().hits("/bad.png"), 0);
        QString path;
        // The address is empty, so the file can only come from what was stored before. The
        // callback has to run before fetchLogo() returns, as path is read on the next line.
        model->fetchLogo("shared.png", QString(), [&path](const QString& file) { path = file; });
        QVERIFY(QFileInfo(path).isFile());
        // The stored file must lie below the fixture's directory, where the ".." of the third pack
        // could otherwise lead out.
        QVERIFY(path.startsWith(m_fixture->dir.path()));
    }
};

// Creates the QApplication that the dialog needs and runs the tests. The moc include has to follow
// the class, which is defined in this source file.
QTEST_MAIN(ModpackPagesTest)
#include "tst_ModpackPages.moc"
