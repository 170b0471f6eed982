/*
 * Runs the resource download models against a local HTTP server and checks the rows, dialogs, logo
 * announcements and requests that come of it. Before each test function or data row, init() starts
 * a fresh server and points the shared m_services at it, so routes and request counts start from
 * nothing. A test then sets its routes, builds a ModsFolder and a model, and drives the model as a
 * view would, by refresh(), fetchMore() or data(). Results arrive through the event loop, so tests
 * wait for a signal or poll a count, and wait a little longer where they must show that nothing
 * more happens. Logo tests also swap in a download cache of their own before the model is built.
 */
#include <QElapsedTimer>
#include <QIcon>
#include <QPixmapCache>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "../platforms/ModUpdatesFixture.h"
#include "DialogAnswers.h"
#include "HttpMetaCache.h"
#include "ShownToolTip.h"
#include "SizeLimitValidator.h"
#include "TestImage.h"
#include "content/modplatform/Packwiz.h"
#include "flame/FlameAPI.h"
#include "modrinth/ModrinthAPI.h"
#include "resourcedownload/ModModel.h"
#include "resourcedownload/PackModels.h"

using namespace ResourceDownload;
using ModPlatform::IndexedVersionType;
using ModPlatform::ModLoaderType;
using ModPlatform::Side;

namespace {

// The id stands under both "id" and "project_id", so the same object serves as a search hit and as
// the answer to a lookup of one project.
QJsonObject project(int i)
{
    return QJsonObject{{QStringLiteral("id"), QStringLiteral("p%1").arg(i)},
                       {QStringLiteral("project_id"), QStringLiteral("p%1").arg(i)},
                       {QStringLiteral("slug"), QStringLiteral("project-%1").arg(i)},
                       {QStringLiteral("title"), QStringLiteral("Project %1").arg(i)},
                       {QStringLiteral("description"), QStringLiteral("Number %1").arg(i)},
                       {QStringLiteral("author"), QStringLiteral("someone")}};
}

// Builds one page of a search answer. Ids run on from the offset, so hits(25, 25) holds p25 to p49
// and a second page can be told from the first. The limit and the total of 100 stay the same
// whatever the count.
TestHttpServer::Response hits(int count, int offset = 0)
{
    QJsonArray array;
    for (int i = 0; i < count; ++i)
        array.append(project(offset + i));
    return TestHttpServer::Response::ok(QJsonDocument(QJsonObject{{QStringLiteral("hits"), array},
                                                                  {QStringLiteral("offset"), offset},
                                                                  {QStringLiteral("limit"), 25},
                                                                  {QStringLiteral("total_hits"), 100}})
                                            .toJson(),
                                        "application/json");
}

// Exposes the failure step, to show the texts the landed clients' reasons cannot reach.
class OpenModModel : public ModModel {
public:
    using ModModel::ModModel;
    using ModModel::searchRequestFailed;
};

// Rows put in place directly, with the given logo addresses.
class LogoModModel : public ModModel {
public:
    using ModModel::ModModel;

    // Row i gets the id "p<i>", so a test can route the matching project address without any
    // search having run. The reset signals must enclose the change, as with any change of a whole
    // Qt model.
    void fill(const QStringList& logos)
    {
        beginResetModel();
        for (int i = 0; i < logos.size(); ++i) {
            auto pack = std::make_shared<ModPlatform::IndexedPack>();
            pack->provider = ModPlatform::ResourceProvider::Modrinth;
            pack->addonId = QStringLiteral("p%1").arg(i);
            pack->name = QStringLiteral("Project %1").arg(i);
            pack->logoUrl = logos.at(i);
            m_packs.append(pack);
        }
        // No search runs to bring the model into this state, so it is set by hand before views
        // hear that the reset is over.
        m_search_state = SearchState::Finished;
        endResetModel();
    }
    // Hands out the job that loadEntry() started. A caller that keeps the pointer can still ask
    // about the job after the model is gone.
    Task::Ptr infoJob() const { return m_info_job; }
};

// Builds a version with just the fields the filter tests vary, plus a fixed file id. Everything
// else keeps its default.
ModPlatform::IndexedVersion version(ModPlatform::ModLoaderTypes loaders, Side side, IndexedVersionType type, QStringList games)
{
    ModPlatform::IndexedVersion v;
    v.loaders = loaders;
    v.side = side;
    v.releaseType = type;
    v.gameVersions = std::move(games);
    v.fileId = QStringLiteral("v");
    return v;
}

}  // namespace

class ResourceModelTest : public QObject {
    Q_OBJECT

    ModUpdatesServices m_services;
    // Made anew in init() and dropped in cleanup(), so a request count read in one row holds
    // nothing from the row before.
    std::unique_ptr<TestHttpServer> m_server;

    // Waits for the next searchFinished. The spy hears nothing sent before it exists, so call this
    // straight after refresh() or fetchMore(), with no event processing in between. A timeout
    // gives false.
    bool searchDone(ResourceModel& model, int timeoutMs = 10000)
    {
        QSignalSpy finished(&model, &ResourceModel::searchFinished);
        return finished.wait(timeoutMs);
    }

    // A download cache of the test's own in a fresh folder, so that logos are fetched anew; the
    // services' cache is back when the returned guard goes.
    [[nodiscard]] auto useOwnCache(const QTemporaryDir& data)
    {
        // The guard keeps its own pointer to the old cache. Callers must hold the guard in a named
        // variable, as a dropped one would put the old cache back at once. They declare the folder
        // before it and the model after it, so the model goes first, then the own cache is swapped
        // out, and the folder is removed last.
        auto previous = m_services.cache;
        m_services.cache = std::make_shared<HttpMetaCache>(data.filePath(QStringLiteral("metacache")));
        m_services.cache->addLauncherBases(data.path());
        return qScopeGuard([this, previous] { m_services.cache = previous; });
    }

private Q_SLOTS:
    // Qt Test calls this before every data row too, not just once for each test function. The
    // services are pointed at the server after it has begun to listen.
    void init()
    {
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->listen());
        m_services.useServer(*m_server);
    }
    // Runs after the test function has returned, when its local models are already destroyed, so
    // no model outlives the server it asked.
    void cleanup() { m_server.reset(); }

    // The two counts lie on either side of a full page of 25. With 24 hits the model must stop
    // although the answer still claims a total of 100, so the length of the page decides and not
    // the total.
    void pagingEndsOnShortPage_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("more");
        QTest::newRow("25 fetch on") << 25 << true;
        QTest::newRow("24 end") << 24 << false;
    }
    void pagingEndsOnShortPage()
    {
        QFETCH(int, count);
        QFETCH(bool, more);
        // Answers by the offset asked for, so the second page carries other projects than the
        // first.
        m_server->route(QStringLiteral("/v2/search"), [count](const TestHttpServer::Request& request) {
            return hits(count, request.query.queryItemValue(QStringLiteral("offset")).toInt());
        });
        ModsFolder mods;
        // The platform object is handed over with new and not deleted here. The tests leave it to
        // the model.
        ModModel model(*mods.instance, new ModrinthAPI(), QStringLiteral("Modrinth"), QStringLiteral("ModrinthPacks"));
        model.setSearchTerm(QStringLiteral("x"));
        model.refresh();
        QVERIFY(searchDone(model));
        QCOMPARE(model.rowCount(), count);
        QCOMPARE(model.canFetchMore({}), more);
        // Called in both cases on purpose: after a short page fetchMore() must do nothing, even
        // when the caller did not ask canFetchMore() first.
        model.fetchMore({});
        if (more) {
            QVERIFY(searchDone(model));
            // The next page starts where the rows end: 25 rows loaded, so offset 25, and then 50
            // rows in all.
            QCOMPARE(m_server->requestsTo(QStringLiteral("/v2/search")).last().query.queryItemValue(QStringLiteral("offset")),
                     QStringLiteral("25"));
            QCOMPARE(model.rowCount(), 2 * count);
        } else {
            // A request that should not exist cannot be waited for, so this gives a stray one time
            // to reach the server before the count is read.
            QTest::qWait(50);
            QCOMPARE(m_server->hits(QStringLiteral("/v2/search")), 1);
        }
    }

    // "start" is the beginning of the expected dialog text, since the rest can vary. An empty one
    // means that no dialog may appear. The rejections 401 and 403 name their status, 409 speaks of
    // the API version, and 404 is taken as a silent end.
    void searchFailuresTell_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("start");
        const QString generic = QStringLiteral("A network error occurred. Could not load mods.");
        QTest::newRow("401") << 401 << false << QByteArray() << QStringLiteral("The mod provider rejected the request (HTTP 401).");
        QTest::newRow("403") << 403 << false << QByteArray() << QStringLiteral("The mod provider rejected the request (HTTP 403).");
        QTest::newRow("409") << 409 << false << QByteArray() << QStringLiteral("API version too old!\nPlease update ");
        QTest::newRow("500") << 500 << false << QByteArray() << generic;
        // Status 0 stands for no answer at all: the server drops the connection.
        QTest::newRow("refused") << 0 << true << QByteArray() << generic;
        // The request itself succeeds here, so the failure comes from parsing the body and must
        // still end in the generic text.
        QTest::newRow("not JSON") << 200 << false << QByteArray("<html>") << generic;
        QTest::newRow("404 silent") << 404 << false << QByteArray() << QString();
    }
    void searchFailuresTell()
    {
        QFETCH(int, status);
        QFETCH(bool, drop);
        QFETCH(QByteArray, body);
        QFETCH(QString, start);
        // The body matters for status 200 alone. For a dropped connection some valid status is
        // still needed to build the response, hence the 200 in place of 0.
        TestHttpServer::Response response = status == 200 ? TestHttpServer::Response::ok(body, "application/json")
                                                          : TestHttpServer::Response::withStatus(drop ? 200 : status);
        response.dropConnection = drop;
        m_server->route(QStringLiteral("/v2/search"), response);
        // Stands ready before the search starts, so that a dialog opened by the failure is
        // recorded.
        DialogAnswers answers;
        ModsFolder mods;
        ModModel model(*mods.instance, new ModrinthAPI(), QStringLiteral("Modrinth"), QStringLiteral("ModrinthPacks"));
        model.setSearchTerm(QStringLiteral("x"));
        model.refresh();
        // A failed search must also send searchFinished and leave the state Finished, or whoever
        // waits for it would wait for good.
        QVERIFY(searchDone(model));
        QCOMPARE(model.searchState(), ResourceModel::SearchState::Finished);
        // The dialog may come later than the signal, so the silent case gets a moment in which a
        // wrong dialog could still show up.
        QTest::qWait(20);
        if (start.isEmpty()) {
            QCOMPARE(answers.seen().size(), 0);
            return;
        }
        QTRY_COMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Error"));
        QVERIFY2(answers.seen().first().text.startsWith(start), qPrintable(answers.seen().first().text));
    }

    // Calls the failure step directly with an empty reason, because a failure that comes over the
    // network brings a reason text along. The message must then say "(empty)" and not just stop
    // after the colon.
    void rejectionWithoutReasonSaysEmpty()
    {
        DialogAnswers answers;
        ModsFolder mods;
        OpenModModel model(*mods.instance, new ModrinthAPI(), QStringLiteral("Modrinth"), QStringLiteral("ModrinthPacks"));
        model.searchRequestFailed(QString(), 403);
        QTRY_COMPARE(answers.seen().size(), 1);
        QVERIFY(answers.seen().first().text.endsWith(QStringLiteral("Server response: (empty)")));
    }

    // A term that begins with "#" is first looked up as a project id. No route is set for that
    // project, so the lookup finds nothing and the model searches for the text instead.
    void unknownIdFallsBackToTextSearch()
    {
        m_server->route(QStringLiteral("/v2/search"), hits(2));
        DialogAnswers answers;
        ModsFolder mods;
        ModModel model(*mods.instance, new ModrinthAPI(), QStringLiteral("Modrinth"), QStringLiteral("ModrinthPacks"));
        model.setSearchTerm(QStringLiteral("#nope"));
        model.refresh();
        // Two requests follow each other here, so the test waits for the rows themselves and not
        // for a signal.
        QTRY_COMPARE(model.rowCount(), 2);
        QCOMPARE(m_server->hits(QStringLiteral("/v2/project/nope")), 1);
        // The whole term is searched for, "#" included. Full decoding is needed for the
        // comparison, as "#" travels as %23 in a query.
        QCOMPARE(
            m_server->requestsTo(QStringLiteral("/v2/search")).first().query.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded),
            QStringLiteral("#nope"));
        // The lookup that found nothing is part of the normal path and must not raise an error
        // dialog.
        QCOMPARE(answers.seen().size(), 0);
    }

    void textFallbackPagesOn()
    {
        // An unknown id falls back to a text search whose pages go on from where they were.
        m_server->route(QStringLiteral("/v2/search"), [](const TestHttpServer::Request& request) {
            return hits(25, request.query.queryItemValue(QStringLiteral("offset")).toInt());
        });
        ModsFolder mods;
        ModModel model(*mods.instance, new ModrinthAPI(), QStringLiteral("Modrinth"), QStringLiteral("ModrinthPacks"));
        model.setSearchTerm(QStringLiteral("#nope"));
        model.refresh();
        QTRY_COMPARE(model.rowCount(), 25);
        QVERIFY(model.canFetchMore({}));
        model.fetchMore({});
        QTRY_COMPARE(model.rowCount(), 50);
        // Row 25 is the first of the second page. "Project 25" shows that the page was asked for
        // at offset 25 and appended, where a repeated first page would give "Project 0".
        QCOMPARE(model.index(25, 0).data(Qt::UserRole + 1).toString(), QStringLiteral("Project 25"));
        // Paging must stay with the text search: one lookup and two searches in all, the second
        // with the same text as the first.
        QCOMPARE(m_server->hits(QStringLiteral("/v2/project/nope")), 1);
        const auto searches = m_server->requestsTo(QStringLiteral("/v2/search"));
        QCOMPARE(searches.size(), 2);
        QCOMPARE(searches.last().query.queryItemValue(QStringLiteral("offset")), QStringLiteral("25"));
        QCOMPARE(searches.last().query.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded), QStringLiteral("#nope"));

        // Another id is looked up again.
        model.setSearchTerm(QStringLiteral("#other"));
        model.refresh();
        // What was learned about "#nope" must not carry over to a new term, or its id would be
        // searched as text without a lookup.
        QTRY_COMPARE(m_server->hits(QStringLiteral("/v2/project/other")), 1);
    }

    // The model lists the hits as the platform sends them and does not merge equal ids. The answer
    // also leaves out offset, limit and total, so a search must get by without them.
    void projectTwiceIsListedTwice()
    {
        QJsonArray twice{project(1), project(1)};
        m_server->route(
            QStringLiteral("/v2/search"),
            TestHttpServer::Response::ok(QJsonDocument(QJsonObject{{QStringLiteral("hits"), twice}}).toJson(), "application/json"));
        ModsFolder mods;
        ModModel model(*mods.instance, new ModrinthAPI(), QStringLiteral("Modrinth"), QStringLiteral("ModrinthPacks"));
        model.refresh();
        QVERIFY(searchDone(model));
        QCOMPARE(model.rowCount(), 2);
    }

    void tooltipIsShortened_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("tooltip");
        // 95 letters and 5 more characters make exactly 100, the longest text that is shown whole.
        const QString hundred = QString(95, QLatin1Char('a')) + QStringLiteral(" bcde");
        QTest::newRow("100 whole") << hundred << hundred;
        // 90 letters, a space and 10 letters make 101, one too many. The cut falls at the last
        // space, not in the middle of the word, which leaves the 90 letters and the dots.
        const QString hundredOne = QString(90, QLatin1Char('a')) + QStringLiteral(" bcdefghijk");
        QTest::newRow("101 cut at the last space") << hundredOne << QString(90, QLatin1Char('a')) + QStringLiteral("...");
        // 40 + 4 + 57 + 2 gives 103 characters. The one space sits at index 101, past the first
        // hundred, so the cut falls at the break after 40 letters, and the break itself is
        // dropped.
        const QString withBreak =
            QString(40, QLatin1Char('a')) + QStringLiteral("<br>") + QString(57, QLatin1Char('b')) + QStringLiteral(" c");
        QTest::newRow("cut at a break") << withBreak << QString(40, QLatin1Char('a')) + QStringLiteral("...");
        // The platform's summary is shown as written, as the row draws it, not as rich text.
        const QString markup = QStringLiteral("<img src=\"/etc/hostname\"><b>Fast</b> & light");
        QTest::newRow("markup as written") << markup << markup;
    }
    void tooltipIsShortened()
    {
        QFETCH(QString, description);
        QFETCH(QString, tooltip);
        QJsonObject one = project(1);
        one.insert(QStringLiteral("description"), description);
        m_server->route(QStringLiteral("/v2/search"),
                        TestHttpServer::Response::ok(QJsonDocument(QJsonObject{{QStringLiteral("hits"), QJsonArray{one}}}).toJson(),
                                                     "application/json"));
        ModsFolder mods;
        ModModel model(*mods.instance, new ModrinthAPI(), QStringLiteral("Modrinth"), QStringLiteral("ModrinthPacks"));
        model.refresh();
        QVERIFY(searchDone(model));
        // Compared as it would be shown, not as the raw string, because Qt treats tooltip text
        // that looks like markup as rich text.
        QCOMPARE(shownToolTip(model.index(0, 0).data(Qt::ToolTipRole).toString()), tooltip);
        // The description role keeps the full text; shortening touches the tooltip alone.
        QCOMPARE(model.index(0, 0).data(Qt::UserRole + 2).toString(), description);
        QCOMPARE(model.index(0, 0).data(Qt::SizeHintRole).toSize(), QSize(0, 58));
        // A default QModelIndex has row -1, which is the number in the message. The model must
        // answer such an index with this text and not reach into its rows.
        QCOMPARE(model.data(QModelIndex(), Qt::ToolTipRole).toString(), QStringLiteral("INVALID INDEX -1"));
    }

    // Each row gives the four filter settings, then the four matching properties of the version,
    // then the verdict. A 0 or an empty list in the filter part leaves that filter unset. Enums
    // travel as int so that one column type also carries 0 and combined values.
    void modVersionFilters_data()
    {
        QTest::addColumn<int>("filterLoaders");
        QTest::addColumn<int>("filterSide");
        QTest::addColumn<QList<int>>("releases");
        QTest::addColumn<QStringList>("games");
        QTest::addColumn<int>("versionLoaders");
        QTest::addColumn<int>("versionSide");
        QTest::addColumn<int>("versionType");
        QTest::addColumn<QStringList>("versionGames");
        QTest::addColumn<bool>("accepted");
        const int fabric = int(ModLoaderType::Fabric);
        const int forge = int(ModLoaderType::Forge);
        const int release = int(IndexedVersionType::Release);
        // The instance supports Fabric; a cleared loader filter falls back to it.
        QTest::newRow("instance loader") << 0 << 0 << QList<int>{} << QStringList{} << fabric << 0 << release << QStringList{} << true;
        QTest::newRow("other loader") << 0 << 0 << QList<int>{} << QStringList{} << forge << 0 << release << QStringList{} << false;
        QTest::newRow("chosen loader") << forge << 0 << QList<int>{} << QStringList{} << forge << 0 << release << QStringList{} << true;
        // A version that names no loader passes even when a loader is chosen, since nothing in it
        // speaks against the choice.
        QTest::newRow("version names none") << forge << 0 << QList<int>{} << QStringList{} << 0 << 0 << release << QStringList{} << true;
        // With side 1 chosen, a version of side 2 is turned away, while the next row's side 3,
        // which covers both, gets through.
        QTest::newRow("side server-only") << 0 << 1 << QList<int>{} << QStringList{} << fabric << 2 << release << QStringList{} << false;
        QTest::newRow("side both") << 0 << 1 << QList<int>{} << QStringList{} << fabric << 3 << release << QStringList{} << true;
        QTest::newRow("alpha left out") << 0 << 0 << QList<int>{release, int(IndexedVersionType::Beta)} << QStringList{} << fabric << 0
                                        << int(IndexedVersionType::Alpha) << QStringList{} << false;
        // The version's type 0 is none of the known ones. Once any release types are chosen, such
        // a version is left out like one of a type not chosen.
        QTest::newRow("unknown type left out") << 0 << 0 << QList<int>{release} << QStringList{} << fabric << 0 << 0 << QStringList{}
                                               << false;
        // Game versions match as whole texts: "1.20" is not taken as covering "1.20.1" or
        // "1.20.2", while the next row's "1.20.2" is found in the list.
        QTest::newRow("game texts exact") << 0 << 0 << QList<int>{} << QStringList{"1.20.1", "1.20.2"} << fabric << 0 << release
                                          << QStringList{"1.20"} << false;
        QTest::newRow("game text matches") << 0 << 0 << QList<int>{} << QStringList{"1.20.1", "1.20.2"} << fabric << 0 << release
                                           << QStringList{"1.20.2"} << true;
    }
    void modVersionFilters()
    {
        QFETCH(int, filterLoaders);
        QFETCH(int, filterSide);
        QFETCH(QList<int>, releases);
        QFETCH(QStringList, games);
        QFETCH(int, versionLoaders);
        QFETCH(int, versionSide);
        QFETCH(int, versionType);
        QFETCH(QStringList, versionGames);
        QFETCH(bool, accepted);
        ModsFolder mods;
        ModModel model(*mods.instance, new ModrinthAPI(), QStringLiteral("Modrinth"), QStringLiteral("ModrinthPacks"));
        auto filter = std::make_shared<ModFilterWidget::Filter>();
        // The plain numbers from the data row are turned back into flags and enums here, so 0
        // becomes an empty set of loaders.
        filter->loaders = ModPlatform::ModLoaderTypes::fromInt(filterLoaders);
        filter->side = Side(filterSide);
        for (int type : releases)
            filter->releases.append(IndexedVersionType::VersionType(type));
        for (const QString& game : games)
            filter->versions.append(Version(game));
        model.setFilter(filter);
        const auto v = version(ModPlatform::ModLoaderTypes::fromInt(versionLoaders), Side(versionSide),
                               IndexedVersionType::VersionType(versionType), versionGames);
        QCOMPARE(model.checkVersionFilters(v), accepted);
    }

    void modSearchCarriesFilterAndLoaders()
    {
        ModsFolder mods;
        ModModel model(*mods.instance, new ModrinthAPI(), QStringLiteral("Modrinth"), QStringLiteral("ModrinthPacks"));
        auto filter = std::make_shared<ModFilterWidget::Filter>();
        model.setFilter(filter);
        // With an untouched filter the loader comes from the instance, the side is present but
        // None, and the game versions are absent altogether, which is different from an empty
        // list.
        ResourceAPI::SearchArgs args = model.createSearchArguments();
        QCOMPARE(args.type, ModPlatform::ResourceType::Mod);
        QCOMPARE(*args.loaders, ModPlatform::ModLoaderTypes(ModLoaderType::Fabric));
        QCOMPARE(*args.side, Side::None);
        QVERIFY(!args.versions);
        // Changes the filter after it was handed over. The model shares the object, so the next
        // arguments must show the change without another setFilter().
        filter->categoryIds = {QStringLiteral("utility")};
        filter->versions = {Version(QStringLiteral("1.21.1"))};
        // Arguments are a snapshot of the filter and the instance at the time of the call, so they
        // have to be built again.
        args = model.createSearchArguments();
        QCOMPARE(*args.categoryIds, QStringList{QStringLiteral("utility")});
        QCOMPARE(args.versions->size(), 1);
        // Now the instance has no loader and the filter names none, so the search must leave
        // loaders out and not send an empty set.
        mods.setProfile(QStringLiteral("1.21.1"), {});
        QVERIFY(!model.createSearchArguments().loaders);
    }

    // Each pack model puts its own resource type into the search. Data packs are the special case:
    // the search asks for DataPack, but the versions are asked for as Mod, narrowed to the
    // DataPack loader.
    void packKindsAskTheirTypes()
    {
        ModsFolder mods;
        ResourcePackResourceModel resource(*mods.instance, new ModrinthAPI(), QStringLiteral("Modrinth"), QStringLiteral("ModrinthPacks"));
        ShaderPackResourceModel shader(*mods.instance, new ModrinthAPI(), QStringLiteral("Modrinth"), QStringLiteral("ModrinthPacks"));
        DataPackResourceModel data(*mods.instance, new FlameAPI(), QStringLiteral("Flame"), QStringLiteral("FlameMods"));
        QCOMPARE(resource.createSearchArguments().type, ModPlatform::ResourceType::ResourcePack);
        QVERIFY(!resource.createSearchArguments().loaders);
        QCOMPARE(shader.createSearchArguments().type, ModPlatform::ResourceType::ShaderPack);
        QCOMPARE(data.createSearchArguments().type, ModPlatform::ResourceType::DataPack);
        QCOMPARE(*data.createSearchArguments().loaders, ModPlatform::ModLoaderTypes(ModLoaderType::DataPack));
        QCOMPARE(data.createVersionsArguments({}).resourceType, ModPlatform::ResourceType::Mod);
        QCOMPARE(*data.createVersionsArguments({}).loaders, ModPlatform::ModLoaderTypes(ModLoaderType::DataPack));
        QCOMPARE(data.debugName(), QStringLiteral("Flame (Model)"));
    }

    // Installed means that the mods folder holds a record with the same provider and the same
    // project id. The record is written next to the jar, and the rescan brings both into the
    // folder's list before the model is asked.
    void installedOnlyByProviderAndId()
    {
        ModsFolder mods;
        QVERIFY(mods.write(QStringLiteral("lithium.jar"), modJar(QStringLiteral("lithium"))));
        Packwiz::V1::Mod record;
        record.slug = QStringLiteral("lithium");
        record.name = QStringLiteral("Lithium");
        record.filename = QStringLiteral("lithium.jar");
        record.provider = ModPlatform::ResourceProvider::Modrinth;
        record.projectId = QStringLiteral("gvQqBUqZ");
        record.fileId = QStringLiteral("abc");
        record.hashFormat = QStringLiteral("sha512");
        record.hash = QStringLiteral("00");
        record.mode = QStringLiteral("url");
        Packwiz::V1::updateModIndex(mods.indexDir(), record);
        QVERIFY(mods.rescan());
        ModModel model(*mods.instance, new ModrinthAPI(), QStringLiteral("Modrinth"), QStringLiteral("ModrinthPacks"));
        auto pack = std::make_shared<ModPlatform::IndexedPack>();
        pack->addonId = QStringLiteral("gvQqBUqZ");
        // The provider has not been set yet: a fresh pack counts as Modrinth, which matches the
        // record.
        QVERIFY(model.isPackInstalled(pack));
        // The installed version is the record's file id, not a version number.
        QCOMPARE(model.getInstalledPackVersion(pack).toString(), QStringLiteral("abc"));
        // The same id on the other platform is another project and must not match.
        pack->provider = ModPlatform::ResourceProvider::Flame;
        QVERIFY(!model.isPackInstalled(pack));
        pack->provider = ModPlatform::ResourceProvider::Modrinth;
        // A pack without an id must match nothing, whatever is installed.
        pack->addonId = QVariant();
        QVERIFY(!model.isPackInstalled(pack));
    }

    // Rows ask for the installed ids one by one; the answers follow the mods folder's changes.
    void installedFollowsTheModsFolder()
    {
        ModsFolder mods;
        // Writes a jar and its record. If the jar cannot be written, && stops before the record;
        // the comma expression turns the index update into true. Calling it again with the same
        // slug replaces the earlier record.
        const auto record = [&](const QString& slug, const QVariant& projectId, const QString& fileId) {
            Packwiz::V1::Mod mod;
            mod.slug = slug;
            mod.name = slug;
            mod.filename = slug + QStringLiteral(".jar");
            mod.provider = ModPlatform::ResourceProvider::Flame;
            mod.projectId = projectId;
            mod.fileId = fileId;
            mod.hashFormat = QStringLiteral("sha1");
            mod.hash = QStringLiteral("00");
            mod.mode = QStringLiteral("metadata:curseforge");
            return mods.write(mod.filename, modJar(slug)) && (Packwiz::V1::updateModIndex(mods.indexDir(), mod), true);
        };
        QVERIFY(record(QStringLiteral("first"), 238222, QStringLiteral("1")));
        QVERIFY(mods.rescan());
        // Built once and kept through all the rescans below, so every later answer has to come
        // from following the folder, not from a fresh start.
        ModModel model(*mods.instance, new FlameAPI(), QStringLiteral("Flame"), QStringLiteral("FlameMods"));
        auto first = std::make_shared<ModPlatform::IndexedPack>();
        first->provider = ModPlatform::ResourceProvider::Flame;
        // The record holds this id as a number and the pack as text. The second project has it the
        // other way round, so ids must match by value whatever their type.
        first->addonId = QStringLiteral("238222");
        auto second = std::make_shared<ModPlatform::IndexedPack>(*first);
        second->addonId = 306612;
        QVERIFY(model.isPackInstalled(first));
        // Asked before the project is installed, so that a remembered "no" would show up as an
        // error after the next rescan.
        QVERIFY(!model.isPackInstalled(second));

        QVERIFY(record(QStringLiteral("second"), QStringLiteral("306612"), QStringLiteral("2")));
        QVERIFY(mods.rescan());
        QVERIFY(model.isPackInstalled(second));
        QCOMPARE(model.getInstalledPackVersion(second).toString(), QStringLiteral("2"));

        // Same project, new file: the id was installed before and still is, so this catches a
        // model that refreshes the ids but keeps an old version.
        QVERIFY(record(QStringLiteral("second"), QStringLiteral("306612"), QStringLiteral("3")));
        QVERIFY(mods.rescan());
        QCOMPARE(model.getInstalledPackVersion(second).toString(), QStringLiteral("3"));

        // Both the jar and its record go before the rescan. The removal must take away the first
        // project and leave the second one.
        QVERIFY(QFile::remove(mods.path(QStringLiteral("first.jar"))));
        QString slug = QStringLiteral("first");
        Packwiz::V1::deleteModIndex(mods.indexDir(), slug);
        QVERIFY(mods.rescan());
        QVERIFY(!model.isPackInstalled(first));
        QVERIFY(model.isPackInstalled(second));
    }

    // A fetched logo is read off the GUI thread: until it is in, asking again fetches nothing, and
    // only a body that is an image replaces the placeholder, for every row with that address.
    void logosAreReadOnceArrived_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("shown");
        QTest::newRow("png") << TestImage::png(80, 40, Qt::red) << true;
        QTest::newRow("not an image") << QByteArray("<html>moved</html>") << false;
        // The PNG signature and header chunk take 33 bytes, so 40 bytes look like an image of 64
        // by 64 but carry no pixels. A check of the first bytes alone would let this through.
        QTest::newRow("cut short") << TestImage::png(64, 64, Qt::red).left(40) << false;
    }
    void logosAreReadOnceArrived()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, shown);
        QTemporaryDir data;
        const auto restore = useOwnCache(data);
        // The content type claims a PNG for every body, so the bytes themselves have to decide.
        m_server->route(QStringLiteral("/logo.png"), TestHttpServer::Response::ok(body, "image/png"));
        const QString logo = m_server->url(QStringLiteral("/logo.png")).toString();
        ModsFolder mods;
        LogoModModel model(*mods.instance, new ModrinthAPI(), QStringLiteral("Modrinth"), QStringLiteral("ModrinthPacks"));
        // Rows 0 and 2 share an address, with a different one between them. Row 1 is not asked for
        // its icon, so its address is not fetched.
        model.fill({logo, QStringLiteral("https://other.invalid/none.png"), logo});
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // Asks for the icon the way a view does when it paints a row. This is what starts a
        // download.
        const auto icon = [&](int row) { return model.index(row, 0).data(Qt::DecorationRole).value<QIcon>(); };
        icon(0);
        QTRY_COMPARE(m_server->hits(QStringLiteral("/logo.png")), 1);
        // Asked for while it is fetched and read: neither starts another request.
        QElapsedTimer asking;
        asking.start();
        // Handles events for 300 ms, so that the download, the reading and the delivery of the
        // result can take place between the repeated questions.
        while (asking.elapsed() < 300) {
            icon(0);
            icon(2);
            QCoreApplication::processEvents();
        }
        QCOMPARE(m_server->hits(QStringLiteral("/logo.png")), 1);
        if (shown) {
            // One request, two announcements: every row with this address has to be repainted,
            // including the one that did not start the download.
            QTRY_COMPARE(changed.count(), 2);
            QList<int> rows;
            for (const QList<QVariant>& args : std::as_const(changed)) {
                QVERIFY(args.at(2).value<QList<int>>().contains(Qt::DecorationRole));
                rows << args.at(0).toModelIndex().row();
            }
            // The order in which the rows are announced is left open, so they are sorted before
            // the comparison.
            std::sort(rows.begin(), rows.end());
            QCOMPARE(rows, (QList<int>{0, 2}));
            // The 80 by 40 image is fitted into 64 by 64 with its proportions kept, which gives 64
            // by 32.
            QCOMPARE(icon(0).actualSize(QSize(64, 64)), QSize(64, 32));
            // Empties Qt's shared pixmap cache. The logo must still be there for the other row,
            // and the count at the end shows that no second request was made for it.
            QPixmapCache::clear();
            QCOMPARE(icon(2).actualSize(QSize(64, 64)), QSize(64, 32));
        } else {
            // A body that is no image changes nothing on screen, so no row is announced and the
            // placeholder stays.
            QCOMPARE(changed.count(), 0);
            // The placeholder: no icon where the theme has none.
            QVERIFY(icon(0).isNull() || icon(0).name() == QLatin1String("screenshot-placeholder"));
        }
        QCOMPARE(m_server->hits(QStringLiteral("/logo.png")), 1);
    }

    // Logos asked for together share the model's downloads, yet each ends on its own: a failed one
    // marks only its address, and the others still arrive and are announced for their rows.
    void aFailedLogoMarksOnlyItsAddress_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("not found") << 404;
        QTest::newRow("server error, retried") << 500;
        QTest::newRow("endless body, stopped at the bound of logos") << 0;
    }
    void aFailedLogoMarksOnlyItsAddress()
    {
        QFETCH(int, status);
        QTemporaryDir data;
        const auto restore = useOwnCache(data);
        m_server->route(QStringLiteral("/a.png"), TestHttpServer::Response::ok(TestImage::png(16, 16, Qt::red), "image/png"));
        TestHttpServer::Response bad = TestHttpServer::Response::withStatus(status);
        // Status 0 marks the third case: a body of 16 KiB blocks that does not end, so the
        // download stops only when the size limit for logos steps in.
        if (status == 0) {
            bad = TestHttpServer::Response::ok(QByteArray(16 * 1024, 'x'), "image/png");
            bad.endless = true;
        }
        m_server->route(QStringLiteral("/bad.png"), bad);
        m_server->route(QStringLiteral("/b.png"), TestHttpServer::Response::ok(TestImage::png(16, 16, Qt::green), "image/png"));
        ModsFolder mods;
        LogoModModel model(*mods.instance, new ModrinthAPI(), QStringLiteral("Modrinth"), QStringLiteral("ModrinthPacks"));
        model.fill({m_server->url(QStringLiteral("/a.png")).toString(), m_server->url(QStringLiteral("/bad.png")).toString(),
                    m_server->url(QStringLiteral("/b.png")).toString()});
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        const auto icon = [&](int row) { return model.index(row, 0).data(Qt::DecorationRole).value<QIcon>(); };
        for (int row = 0; row < 3; ++row)
            icon(row);
        // Two arrivals are expected from three rows. The wait after it leaves room for a wrong
        // third one.
        QTRY_COMPARE(changed.count(), 2);
        QTest::qWait(200);
        if (status == 0) {
            // Sending has stopped once two readings a while apart agree.
            QElapsedTimer timer;
            timer.start();
            qint64 sent = m_server->bodyBytesSent();
            bool stopped = false;
            // Takes a reading every 300 ms and gives up after 15 seconds, so a download without a
            // bound fails the test and does not hang it.
            while (!stopped && timer.elapsed() < 15000) {
                QTest::qWait(300);
                const qint64 now = m_server->bodyBytesSent();
                stopped = now == sent;
                sent = now;
            }
            QVERIFY2(stopped, qPrintable(QString::number(sent)));
            // The server counts what it has sent, which runs ahead of what the client has read
            // when it stops. The extra 16 MiB allow for data in transit.
            QVERIFY2(sent < Net::SizeLimitValidator::boundOf(Net::SizeLimitValidator::Kind::Logo) + 16 * 1024 * 1024,
                     qPrintable(QString::number(sent)));
        }
        QList<int> rows;
        for (const QList<QVariant>& args : std::as_const(changed))
            rows << args.at(0).toModelIndex().row();
        std::sort(rows.begin(), rows.end());
        QCOMPARE(rows, (QList<int>{0, 2}));
        // Logos smaller than the asked size are not blown up: 16 by 16 stays as it is.
        QCOMPARE(icon(0).actualSize(QSize(64, 64)), QSize(16, 16));
        QCOMPARE(icon(2).actualSize(QSize(64, 64)), QSize(16, 16));
        // The failed address is not asked again, however often its row is drawn.
        const int asked = m_server->hits(QStringLiteral("/bad.png"));
        // No exact count, because a server error is retried and so asks more than once.
        QVERIFY(asked >= 1);
        for (int i = 0; i < 3; ++i)
            icon(1);
        QTest::qWait(200);
        QCOMPARE(m_server->hits(QStringLiteral("/bad.png")), asked);
        QCOMPARE(m_server->hits(QStringLiteral("/a.png")), 1);
        QCOMPARE(m_server->hits(QStringLiteral("/b.png")), 1);
        QCOMPARE(changed.count(), 2);
    }

    // Logos arriving close together are announced together: every row with an arrived logo is
    // announced once, the last ones too, and a row whose logo failed is not.
    void logosArrivingTogetherAreEachAnnouncedOnce()
    {
        QTemporaryDir data;
        const auto restore = useOwnCache(data);
        QStringList logos;
        // Rows 0 to 29 get an address each. Row 30 repeats the address of row 3, and row 31 has
        // one that fails, so 31 of the 32 rows should be announced.
        for (int i = 0; i < 30; ++i) {
            const QString path = QStringLiteral("/many/%1.png").arg(i);
            m_server->route(path, TestHttpServer::Response::ok(TestImage::png(8, 8, Qt::red), "image/png"));
            logos << m_server->url(path).toString();
        }
        m_server->route(QStringLiteral("/many/gone.png"), TestHttpServer::Response::withStatus(404));
        logos << logos.at(3) << m_server->url(QStringLiteral("/many/gone.png")).toString();
        ModsFolder mods;
        LogoModModel model(*mods.instance, new ModrinthAPI(), QStringLiteral("Modrinth"), QStringLiteral("ModrinthPacks"));
        model.fill(logos);
        QHash<int, int> announced;
        // Neighbouring rows may be announced as one range, so every row between top and bottom is
        // counted, not the signals.
        connect(&model, &QAbstractItemModel::dataChanged, &model,
                [&](const QModelIndex& top, const QModelIndex& bottom, const QList<int>& roles) {
                    QVERIFY(roles.contains(Qt::DecorationRole));
                    for (int row = top.row(); row <= bottom.row(); ++row)
                        ++announced[row];
                });
        for (int row = 0; row < model.rowCount(); ++row)
            model.index(row, 0).data(Qt::DecorationRole);
        // Waits until all 31 rows have been announced at least once. The pause after it lets a
        // repeated or a wrong announcement come in before the counts are compared.
        QTRY_COMPARE(announced.size(), 31);
        QTest::qWait(200);
        QCOMPARE(announced.size(), 31);
        for (int row = 0; row < 31; ++row)
            QCOMPARE(announced.value(row), 1);
        QVERIFY(!announced.contains(31));
        // Rows 3 and 30 were both announced, yet their shared address was fetched once.
        QCOMPARE(m_server->hits(QStringLiteral("/many/3.png")), 1);
    }

    // The model's downloads go on after a run of them has ended, whichever way it ended, and a logo
    // asked for while a slow one is still being fetched does not wait for it.
    void laterLogosAreFetched_data()
    {
        QTest::addColumn<int>("firstStatus");
        QTest::newRow("after a success") << 200;
        QTest::newRow("after a failure") << 404;
        QTest::newRow("after a retried failure") << 500;
    }
    void laterLogosAreFetched()
    {
        QFETCH(int, firstStatus);
        QTemporaryDir data;
        const auto restore = useOwnCache(data);
        m_server->route(QStringLiteral("/first.png"), firstStatus == 200
                                                          ? TestHttpServer::Response::ok(TestImage::png(8, 8, Qt::red), "image/png")
                                                          : TestHttpServer::Response::withStatus(firstStatus));
        TestHttpServer::Response slow = TestHttpServer::Response::ok(TestImage::png(8, 8, Qt::blue), "image/png");
        // Long enough that a quick logo held up by the slow one would miss the limit of 3 seconds
        // checked below.
        slow.delayMs = 4000;
        m_server->route(QStringLiteral("/slow.png"), slow);
        m_server->route(QStringLiteral("/quick.png"), TestHttpServer::Response::ok(TestImage::png(8, 8, Qt::green), "image/png"));
        ModsFolder mods;
        LogoModModel model(*mods.instance, new ModrinthAPI(), QStringLiteral("Modrinth"), QStringLiteral("ModrinthPacks"));
        model.fill({m_server->url(QStringLiteral("/first.png")).toString(), m_server->url(QStringLiteral("/slow.png")).toString(),
                    m_server->url(QStringLiteral("/quick.png")).toString()});
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // Tells whether a dataChanged signal starting at this row has come in so far.
        const auto announced = [&](int row) {
            return std::any_of(changed.cbegin(), changed.cend(),
                               [row](const QList<QVariant>& args) { return args.at(0).toModelIndex().row() == row; });
        };
        const auto icon = [&](int row) { return model.index(row, 0).data(Qt::DecorationRole).value<QIcon>(); };
        icon(0);
        // At least one and not exactly one, since the server error case is retried.
        QTRY_VERIFY(m_server->hits(QStringLiteral("/first.png")) >= 1);
        if (firstStatus == 200)
            QTRY_VERIFY(announced(0));
        // Let the run of the first logo end, retries included, before the next is asked for.
        QTest::qWait(500);
        // Read after the retries are over, so that any later increase means the failed address was
        // asked again.
        const int firstAsked = m_server->hits(QStringLiteral("/first.png"));

        QElapsedTimer clock;
        clock.start();
        icon(1);
        // The slow request must have reached the server before the quick logo is asked for;
        // otherwise the two would not overlap and the test would show nothing.
        QTRY_COMPARE(m_server->hits(QStringLiteral("/slow.png")), 1);
        icon(2);
        QTRY_VERIFY(announced(2));
        QVERIFY2(clock.elapsed() < 3000, "the quick logo waited for the slow one");
        // Confirms the overlap: the slow logo is still on its way when the quick one has been
        // announced.
        QVERIFY(!announced(1));
        QCOMPARE(icon(2).actualSize(QSize(64, 64)), QSize(8, 8));
        // The slow answer takes 4 seconds, close to the usual 5 second limit of these macros, so
        // it gets a longer one.
        QTRY_VERIFY_WITH_TIMEOUT(announced(1), 10000);
        QCOMPARE(announced(0), firstStatus == 200);
        QCOMPARE(m_server->hits(QStringLiteral("/first.png")), firstAsked);
        QCOMPARE(m_server->hits(QStringLiteral("/slow.png")), 1);
        QCOMPARE(m_server->hits(QStringLiteral("/quick.png")), 1);
    }

    // Requests still under way when their model goes end without touching it or its platform
    // object, also when something else still holds their job.
    void modelGoneWhileItsRequestsRun_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("answer");
        const QByteArray searchAnswer = hits(3).body;
        const QByteArray projectAnswer = QJsonDocument(project(0)).toJson();
        QTest::newRow("search") << "search"
                                << "/v2/search" << searchAnswer;
        QTest::newRow("lookup by id") << "lookup"
                                      << "/v2/project/p0" << projectAnswer;
        QTest::newRow("versions") << "versions"
                                  << "/v2/project/p0/version" << QByteArray("[]");
        QTest::newRow("project info") << "info"
                                      << "/v2/project/p0" << projectAnswer;
    }
    void modelGoneWhileItsRequestsRun()
    {
        QFETCH(QString, request);
        QFETCH(QString, path);
        QFETCH(QByteArray, answer);
        TestHttpServer::Response slow = TestHttpServer::Response::ok(answer, "application/json");
        // Holds the answer back long enough for the model to be destroyed while the request is
        // open.
        slow.delayMs = 300;
        m_server->route(path, slow);
        ModsFolder mods;
        auto model =
            std::make_unique<LogoModModel>(*mods.instance, new ModrinthAPI(), QStringLiteral("Modrinth"), QStringLiteral("ModrinthPacks"));
        Task::Ptr job;
        if (request == QLatin1String("search") || request == QLatin1String("lookup")) {
            // Plain text goes to the search, while "#p0" makes refresh() look the project up by
            // id, so the same call covers two kinds of job.
            model->setSearchTerm(request == QLatin1String("search") ? QStringLiteral("x") : QStringLiteral("#p0"));
            model->refresh();
            job = model->activeSearchJob();
        } else {
            // One row with the id p0, which the routed paths name, and without a logo address.
            model->fill({QString()});
            auto pack = model->packAt(0);
            // Only the asked-for half of the row is still to load.
            pack->versionsLoaded = request != QLatin1String("versions");
            pack->extraDataLoaded = request != QLatin1String("info");
            model->loadEntry(model->index(0, 0));
            job = model->infoJob();
        }
        QVERIFY(job);
        QVERIFY(job->isRunning());
        // The request has arrived but its answer is still held back, so the model is destroyed in
        // the middle of it.
        QTRY_COMPARE(m_server->hits(path), 1);
        // The job lives on through the pointer held here, so its end is reached with no model to
        // report to.
        model.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!job->isRunning(), 5000);
        // The job runs to its normal end and is not counted as failed because the model has gone.
        QVERIFY(job->wasSuccessful());
    }

    // A model gone while its logo is read leaves nothing behind that could touch it.
    void modelGoneWhileALogoIsRead()
    {
        QTemporaryDir data;
        const auto restore = useOwnCache(data);
        m_server->route(QStringLiteral("/logo.png"), TestHttpServer::Response::ok(TestImage::png(64, 64, Qt::blue), "image/png"));
        ModsFolder mods;
        // The moment of destruction moves by a millisecond each round, from 0 to 19, to meet the
        // download, the reading and the delivery at different points.
        for (int round = 0; round < 20; ++round) {
            auto model = std::make_unique<LogoModModel>(*mods.instance, new ModrinthAPI(), QStringLiteral("Modrinth"),
                                                        QStringLiteral("ModrinthPacks"));
            // The round number in the query makes a new address each time, so that no earlier logo
            // is reused. The server counts by path, which is why the hits below grow by one per
            // round.
            model->fill({m_server->url(QStringLiteral("/logo.png?round=%1").arg(round)).toString()});
            model->index(0, 0).data(Qt::DecorationRole);
            // Gone at a later point of the download and read each round.
            QTRY_COMPARE(m_server->hits(QStringLiteral("/logo.png")), round + 1);
            QTest::qWait(round);
            model.reset();
        }
        // Lets results that are still under way be delivered. Nothing is compared afterwards: a
        // result that reached for a destroyed model would show as a crash here.
        QTest::qWait(100);
    }
};

// Supplies a main() with a GUI application object, which the icons and pixmaps need. The moc
// output is included after it because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_MAIN(ResourceModelTest)
#include "tst_ResourceModel.moc"
