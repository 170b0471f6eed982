/*
 * Tests the ATLauncher pack list from the index reply to the rows, roles, logos and sorted views
 * made of it. Most tests build a JSON index with pack() and with(), put it on a local HTTP server,
 * call request() on a fresh model and wait for its rows before they look at anything. The server,
 * its routes and the data folder are shared by the whole class and the routes are not cleared in
 * between, so a test sets the index it needs before it asks for it.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "Json.h"
#include "MessageCapture.h"
#include "ShownToolTip.h"
#include "TestHttpServer.h"
#include "TestImage.h"
#include "TestServices.h"
#include "atlauncher/ATLPackIndex.h"
#include "atlauncher/AtlListModel.h"
#include "modplatform/PackText.h"

Q_DECLARE_METATYPE(QJsonArray)

namespace {

// A complete public entry with a single version, which the list accepts as it stands. Tests spoil
// or change one field of it, so a different result can be put down to that field.
QJsonObject pack(int id, const QString& name, int position = 1, const QString& minecraft = "1.12.2")
{
    return QJsonObject{{"id", id},
                       {"position", position},
                       {"name", name},
                       {"type", "public"},
                       {"versions", QJsonArray{QJsonObject{{"version", "1.0"}, {"minecraft", minecraft}}}}};
}

// Works on its own copy. An existing key is replaced, as when "type" becomes "private", and a new
// one such as "system" is added.
QJsonObject with(QJsonObject base, const QString& key, const QJsonValue& value)
{
    base.insert(key, value);
    return base;
}

}  // namespace

class AtlListModelTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_data;
    std::unique_ptr<TestServices> m_services;
    TestHttpServer m_server;

    // The names listed for that index. The index gets a last pack "Sentinel" whose arrival shows
    // that the reply was handled; a broken entry must also have logged its warning.
    void load(QJsonArray index, bool broken, QStringList& names)
    {
        // Starts before the request, so a warning logged while the reply is read is counted.
        MessageCapture capture;
        index.append(pack(999, "Sentinel"));
        m_server.route("/atl/launcher/json/packsnew.json", TestHttpServer::Response::ok(QJsonDocument(index).toJson(), "application/json"));
        Atl::ListModel model;
        model.request();
        QTRY_VERIFY_WITH_TIMEOUT(model.rowCount() > 0, 10000);
        QCOMPARE(capture.countContaining(QtWarningMsg, "Error while reading pack manifest from ATLauncher:"), broken ? 1 : 0);
        // The names go out through a parameter because the QTest check macros leave the function
        // with a plain return, which a function returning a list could not hold.
        for (int row = 0; row < model.rowCount(); ++row)
            names.append(model.index(row).data(Qt::DisplayRole).toString());
        // value() gives an empty string for an index out of range, so an empty list does no harm
        // here. If the last pack is not the sentinel it stays in the list for the caller to
        // compare.
        if (names.value(names.size() - 1) == QLatin1String("Sentinel"))
            names.removeLast();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        QVERIFY(m_server.listen());
        m_services = std::make_unique<TestServices>(m_data.path());
        // The one base address needed, since the index and the logos are both fetched from below
        // it.
        m_services->atlDownloadBase = m_server.url("/atl/").toString();
    }

    void listedPacks_data()
    {
        QTest::addColumn<QJsonArray>("index");
        QTest::addColumn<bool>("broken");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("nothing else") << QJsonArray{} << false << QStringList{};
        // A pack without versions is left out silently: A is missing from the result, yet no
        // warning is expected.
        QTest::newRow("no versions") << QJsonArray{with(pack(1, "A"), "versions", QJsonArray{}), pack(2, "B")} << false << QStringList{"B"};
        // The comparison is case-sensitive: "private" hides A, while "Private" leaves B in the
        // list.
        QTest::newRow("private") << QJsonArray{with(pack(1, "A"), "type", "private"), with(pack(2, "B"), "type", "Private")} << false
                                 << QStringList{"B"};
        // Only the JSON boolean hides a pack. The text "true" does not count, so B stays.
        QTest::newRow("system") << QJsonArray{with(pack(1, "A"), "system", true), with(pack(2, "B"), "system", "true")} << false
                                << QStringList{"B"};
        // An entry without a position cannot be read. It costs one warning and its own row, while
        // A and B before it stay.
        QJsonObject broken = pack(3, "C");
        broken.remove("position");
        QTest::newRow("third entry broken") << QJsonArray{pack(1, "A"), pack(2, "B"), broken} << true << QStringList{"A", "B"};
        QTest::newRow("entry not object") << QJsonArray{pack(1, "A"), 5} << true << QStringList{"A"};
        // A version has to be an object, not a text. This row also proves that reading goes on
        // after a broken entry: A yields no row, so load() would time out if the sentinel behind
        // it were not reached.
        QTest::newRow("version element not object")
            << QJsonArray{with(pack(1, "A"), "versions", QJsonArray{"1.0"})} << true << QStringList{};
    }

    void listedPacks()
    {
        QFETCH(QJsonArray, index);
        QFETCH(bool, broken);
        QFETCH(QStringList, names);
        QStringList listed;
        load(index, broken, listed);
        QCOMPARE(listed, names);
    }

    void brokenJsonAddsNothing()
    {
        MessageCapture capture;
        m_server.route("/atl/launcher/json/packsnew.json", TestHttpServer::Response::ok("[{", "application/json"));
        Atl::ListModel model;
        model.request();
        // No row will ever arrive to wait for, so the warning serves as the sign that the reply
        // was handled.
        QTRY_VERIFY_WITH_TIMEOUT(capture.countContaining(QtWarningMsg, "Error while parsing JSON response from ATL at") == 1, 10000);
        QCOMPARE(model.rowCount(), 0);
    }

    void recordAndRoles()
    {
        ATLauncher::IndexedPack record;
        ATLauncher::loadIndexedPack(record, with(pack(7, "Sky Factory 4!"), "description", QString(150, 'x')));
        // The logo's file name is made from the pack name: lower case, with the space and the
        // exclamation mark dropped.
        QCOMPARE(record.logoFileName, QStringLiteral("skyfactory4.png"));
        QCOMPARE(record.id, 7);
        // A text that is too long keeps 97 characters and gets three dots, 100 in all. With no
        // space or line break to cut at, it is cut in the middle of the word.
        QCOMPARE(ModPlatform::shortenedDescription(record.description), QString(97, 'x') + "...");
        QCOMPARE(ModPlatform::shortenedDescription("word " + QString(100, 'y')), QStringLiteral("word..."));
        // The cut falls at the last space or the last <br>, whichever comes first. Here the space
        // is at 2 and the tag at 5; in the next line the tag is at 2 and the space at 8. Both
        // leave "aa".
        QCOMPARE(ModPlatform::shortenedDescription("aa bb<br>" + QString(100, 'z')), QStringLiteral("aa..."));
        QCOMPARE(ModPlatform::shortenedDescription("aa<br>bb cc" + QString(100, 'z')), QStringLiteral("aa..."));
        try {
            ATLauncher::loadIndexedPack(record, with(pack(1, "A"), "id", "1"));
            // Reached only when no exception was thrown. It returns from the test and throws
            // nothing itself, so the handler below does not swallow it.
            QFAIL("read a text id");
        } catch (const Json::JsonException& e) {
            QCOMPARE(e.cause(), QStringLiteral("'id' is not a double"));
        }
    }

    // The description is ATLauncher's; its tool tip shows it as written.
    void toolTipShowsTheDescriptionAsWritten_data()
    {
        QTest::addColumn<QString>("description");
        QTest::newRow("image") << "<img src=\"sky.png\">Sky";
        QTest::newRow("bold") << "<b>Sky</b>";
        // The entities must stay as they are; a tool tip read as rich text would show <b>Sky
        // instead.
        QTest::newRow("entity") << "&lt;b&gt;Sky";
    }
    void toolTipShowsTheDescriptionAsWritten()
    {
        QFETCH(QString, description);
        m_server.route("/atl/launcher/json/packsnew.json",
                       TestHttpServer::Response::ok(QJsonDocument(QJsonArray{with(pack(1, "Sky"), "description", description)}).toJson(),
                                                    "application/json"));
        Atl::ListModel model;
        model.request();
        QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), 1, 10000);
        QCOMPARE(shownToolTip(model.index(0).data(Qt::ToolTipRole).toString()), description);
    }

    void logoFetchedOnceAndShared()
    {
        // Exactly 100 characters is the longest description still shown whole, so the tool tip and
        // the description role both give it back unchanged.
        const QString exact(100, 'd');
        m_server.route("/atl/launcher/json/packsnew.json",
                       TestHttpServer::Response::ok(
                           QJsonDocument(QJsonArray{with(pack(1, "Sky Factory!"), "description", exact), pack(2, "skyfactory")}).toJson(),
                           "application/json"));
        // "Sky Factory!" and "skyfactory" both come down to skyfactory.png, so the two rows share
        // one logo.
        m_server.route("/atl/launcher/images/skyfactory.png", TestHttpServer::Response::ok(TestImage::png(4, 4, Qt::red), "image/png"));
        Atl::ListModel model;
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.request();
        QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), 2, 10000);
        QCOMPARE(model.index(0).data(Qt::ToolTipRole).toString(), exact);
        QCOMPARE(model.index(0).data(Qt::UserRole + 2).toString(), exact);
        QCOMPARE(model.index(0).data(Qt::UserRole + 3).toBool(), false);
        QCOMPARE(model.index(0).data(Qt::SizeHintRole).toSize(), QSize(0, 58));
        // Row 5 does not exist, so index() returns an invalid index whose row is -1. It is passed
        // to data() of the model directly, because an invalid index knows no model to ask.
        QCOMPARE(model.data(model.index(5), Qt::DisplayRole).toString(), QStringLiteral("INVALID INDEX -1"));
        // Asking for the decoration is what starts the download. Both rows ask before events are
        // processed again, so the second request comes while the first is still open.
        model.index(0).data(Qt::DecorationRole);
        model.index(1).data(Qt::DecorationRole);
        QTRY_VERIFY_WITH_TIMEOUT(model.hasLogo("skyfactory.png"), 10000);
        // One download, but a change is signalled for each of the two rows that show the logo. The
        // third signal argument, checked next, limits it to the decoration.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(0).at(2).value<QList<int>>(), QList<int>{Qt::DecorationRole});
        // The request log is not cleared in this test. The count holds because no other test asks
        // for this logo.
        QCOMPARE(m_server.requestsTo("/atl/launcher/images/skyfactory.png").size(), 1);
        QVERIFY(QFile::exists(m_data.filePath("cache/ATLauncherPacks/logos/skyfactory.png")));
        QVERIFY(!model.index(1).data(Qt::DecorationRole).value<QIcon>().isNull());
    }

    void failedLogoNotAskedAgain()
    {
        m_server.route("/atl/launcher/json/packsnew.json",
                       TestHttpServer::Response::ok(QJsonDocument(QJsonArray{pack(1, "Gone")}).toJson(), "application/json"));
        Atl::ListModel model;
        model.request();
        QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), 1, 10000);
        // Drops the index request; from here on the log holds what the logo causes. No route is
        // set for gone.png, so its download fails.
        m_server.clearRequests();
        model.index(0).data(Qt::DecorationRole);
        QTRY_COMPARE_WITH_TIMEOUT(m_server.requestsTo("/atl/launcher/images/gone.png").size(), 1, 10000);
        // Gives the failure time to reach the model, so that the second call asks for a logo known
        // to have failed and not for one still loading. The wait after that call gives an unwanted
        // second request time to arrive.
        QTest::qWait(100);
        model.index(0).data(Qt::DecorationRole);
        QTest::qWait(100);
        QCOMPARE(m_server.requestsTo("/atl/launcher/images/gone.png").size(), 1);
        QVERIFY(!model.hasLogo("gone.png"));
    }

    void filterAndSort_data()
    {
        QTest::addColumn<int>("sorting");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QStringList>("shown");
        // The lowest position comes first, 1, 2, 5, 9, although the test sorts in descending
        // order.
        QTest::newRow("popularity") << int(Atl::FilterModel::Popularity) << ""
                                    << QStringList{"The Skyblock", "SkyFactory", "Pack 10", "Pack 2"};
        // Numbers inside names count by value, so Pack 2 stands before Pack 10.
        QTest::newRow("name") << int(Atl::FilterModel::Name) << "" << QStringList{"Pack 2", "Pack 10", "SkyFactory", "The Skyblock"};
        // Newest version first, compared part by part: 1.20.1, 1.12.2, 1.10, 1.7.10. Compared as
        // plain text, 1.7.10 would come first.
        QTest::newRow("game version") << int(Atl::FilterModel::GameVersion) << ""
                                      << QStringList{"Pack 10", "SkyFactory", "Pack 2", "The Skyblock"};
        // The term is found anywhere in the name and in either case.
        QTest::newRow("sky") << int(Atl::FilterModel::Name) << "sky" << QStringList{"SkyFactory", "The Skyblock"};
        // A leading # searches by pack id, and SkyFactory has id 42. The id has to be written as
        // it is: #042 finds nothing, and neither does # alone.
        QTest::newRow("#42") << int(Atl::FilterModel::Name) << "#42" << QStringList{"SkyFactory"};
        QTest::newRow("#042") << int(Atl::FilterModel::Name) << "#042" << QStringList{};
        QTest::newRow("#") << int(Atl::FilterModel::Name) << "#" << QStringList{};
    }

    void filterAndSort()
    {
        QFETCH(int, sorting);
        QFETCH(QString, term);
        QFETCH(QStringList, shown);
        m_server.route(
            "/atl/launcher/json/packsnew.json",
            TestHttpServer::Response::ok(QJsonDocument(QJsonArray{pack(42, "SkyFactory", 2, "1.12.2"), pack(1, "The Skyblock", 1, "1.7.10"),
                                                                  pack(3, "Pack 2", 9, "1.10"), pack(4, "Pack 10", 5, "1.20.1")})
                                             .toJson(),
                                         "application/json"));
        Atl::ListModel model;
        model.request();
        QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), 4, 10000);
        // Declared after the model, so the filter is destroyed while its source still exists.
        Atl::FilterModel filter;
        filter.setSourceModel(&model);
        filter.setSorting(Atl::FilterModel::Sorting(sorting));
        filter.setSearchTerm(term);
        filter.sort(0, Qt::DescendingOrder);
        QStringList names;
        for (int row = 0; row < filter.rowCount(); ++row)
            names.append(filter.index(row, 0).data().toString());
        QCOMPARE(names, shown);
    }

    void sortCaptions()
    {
        Atl::FilterModel filter;
        QCOMPARE(filter.getAvailableSortings().keys(), QStringList({"Sort by Game Version", "Sort by Name", "Sort by Popularity"}));
        // Popularity is the sorting a new filter starts with.
        QCOMPARE(filter.translateCurrentSorting(), QStringLiteral("Sort by Popularity"));
        filter.setSorting(Atl::FilterModel::Name);
        QCOMPARE(filter.translateCurrentSorting(), QStringLiteral("Sort by Name"));
    }

    // The downloads a model started end with it: none starts later on a network manager that
    // went away after the model, as when a dialog closes while its logos load.
    void downloadsEndWithTheModel()
    {
        // Services whose network manager the test can destroy at a moment of its choosing. After
        // that network() returns null.
        struct OwnNetwork : TestServices {
            using TestServices::TestServices;
            QNetworkAccessManager* network() override { return manager.get(); }
            std::unique_ptr<QNetworkAccessManager> manager = std::make_unique<QNetworkAccessManager>();
        };
        QTemporaryDir data;
        OwnNetwork services(data.path());
        services.atlDownloadBase = m_server.url("/atl/").toString();
        // The log still holds the requests of earlier tests, and the check at the end expects none
        // at all.
        m_server.clearRequests();
        {
            Atl::ListModel model;
            model.request();
            model.requestLogo("late.png", m_server.url("/atl/launcher/images/late.png").toString());
        }
        // The inner block has destroyed the model by now, so the manager goes second, in the order
        // the test is about. No events were processed in between, so neither download has got
        // beyond being asked for.
        services.manager.reset();
        // Runs whatever the model left queued. Deferred deletions need a call of their own, as the
        // plain one does not handle them outside an event loop. One round can post events for the
        // next, hence the repeats.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
        // Not even the index request may get through, although request() was called before the
        // model went.
        QCOMPARE(m_server.requests().size(), 0);
    }
};

QTEST_MAIN(AtlListModelTest)
#include "tst_AtlListModel.moc"
