/*
 * Checks the Technic pack list model against a local TLS server: which request a search term leads
 * to, which rows the answer gives, and how logos are fetched, cached or turned down. A test
 * overrides routes where it needs to, calls startSearch, waits with settle and reads the rows
 * through the model's roles. The server and the services live for the whole run, while init
 * restores the routes, the request log and the client id before each row. The local certificate
 * authority has to be in the default TLS configuration before requests are made.
 */
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>

#include "MessageCapture.h"
#include "SizeLimitValidator.h"
#include "TestHttpServer.h"
#include "TestImage.h"
#include "TestServices.h"
#include "TestUtil.h"
#include "technic/TechnicListModel.h"

using Mode = Technic::ListModel::SearchMode;
// Lets the search mode travel through a test data column, which stores its values by meta type.
Q_DECLARE_METATYPE(Technic::ListModel::SearchMode)

// The Technic pack list against the platform's answers served over TLS on 127.0.0.1.
class TechnicListModelTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_data;
    // The process-wide TLS configuration as it was before the run, kept so that cleanupTestCase
    // can put it back.
    QSslConfiguration m_defaultTls;
    std::unique_ptr<TestServices> m_services;
    TestHttpServer m_server;

    // A recorded answer with the platform's hosts pointed at the local server.
    QByteArray answer(const QString& name) const
    {
        // The recorded logo addresses would otherwise lead to the public network; pointed at /cdn
        // they stay on the test server.
        QByteArray body = TestUtil::readData("technic/" + name);
        const QByteArray local = m_server.url("/cdn").toString().toUtf8();
        body.replace("https://cdn.technicpack.net", local);
        return body;
    }
    // The delay holds the answer back in milliseconds, which keeps a search running while a test
    // acts on it.
    static TestHttpServer::Response json(const QByteArray& body, int delayMs = 0)
    {
        auto response = TestHttpServer::Response::ok(body, "application/json");
        response.delayMs = delayMs;
        return response;
    }
    // The address of a pack page as a user would paste it, up to the slug. With "http" it names a
    // port that speaks only TLS, so a request in that scheme could not succeed.
    QString packAddress(const QString& scheme) const
    {
        return QStringLiteral("%1://127.0.0.1:%2/technic/modpack/").arg(scheme).arg(m_server.port());
    }
    // The display names in row order, so a comparison checks the order as well as the content.
    static QStringList names(const Technic::ListModel& model)
    {
        QStringList result;
        for (int row = 0; row < model.rowCount(); ++row)
            result.append(model.index(row).data(Qt::DisplayRole).toString());
        return result;
    }
    // Returns a copy of the row's record, which stays valid when a later search replaces the rows.
    static Technic::Modpack record(const Technic::ListModel& model, int row)
    {
        return model.index(row).data(Qt::UserRole).value<Technic::Modpack>();
    }
    // Finished means that the search is over, not that it succeeded: a failed one gets here too,
    // with no rows. It returns false after 20 seconds.
    static bool settle(Technic::ListModel& model)
    {
        return QTest::qWaitFor([&model] { return model.searchState() == Technic::ListModel::SearchState::Finished; }, 20000);
    }
    // Clears first, so a route that an earlier test replaced by a failing or slow one does not
    // live on.
    void routeAll()
    {
        m_server.clearRoutes();
        m_server.route("/technic/trending", json(answer("api-trending.json")));
        m_server.route("/technic/search", json(answer("api-search-tekkit.json")));
        m_server.route("/technic/modpack/tekkitmain", json(answer("api-modpack-tekkitmain.json")));
        m_server.route("/technic/modpack/blightfall", json(answer("api-modpack-blightfall.json")));
        m_server.route("/technic/modpack/missing", json(answer("api-modpack-missing.json")));
        // Vanilla is left out of the trending list but can be asked for by its slug, so it needs
        // an answer of its own.
        m_server.route(
            "/technic/modpack/vanilla",
            json("{\"name\":\"vanilla\",\"displayName\":\"Vanilla Minecraft\",\"icon\":{\"url\":\"https://cdn.technicpack.net/v.png\"}}"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        // The copy is taken before the change below; read later, it would already contain the
        // test's authority.
        m_defaultTls = QSslConfiguration::defaultConfiguration();
        QSslConfiguration tls = m_defaultTls;
        // Added to the known authorities and not put in their place. Without it the handshake with
        // the local server would fail and no search would get an answer.
        tls.addCaCertificate(TestHttpServer::testCertificateAuthority());
        QSslConfiguration::setDefaultConfiguration(tls);
        QVERIFY(m_server.listenTls());
        m_services = std::make_unique<TestServices>(m_data.path());
        // The port is known only after listenTls, so the base address is set after it.
        m_services->technicBase = m_server.url("/technic/").toString();
    }
    void cleanupTestCase()
    {
        // The services go while m_data still exists, since their files lie in it.
        m_services.reset();
        QSslConfiguration::setDefaultConfiguration(m_defaultTls);
    }
    void init()
    {
        routeAll();
        // The tests count requests from zero, although the server is shared by all of them.
        m_server.clearRequests();
        // An empty id means that no cid parameter is sent; a test that sets one must not affect
        // the next.
        m_services->set("TechnicClientID", QString());
    }

    // What each kind of term asks for, and what it lists.
    void searches_data()
    {
        // A term that begins with "@" is shorthand for a pasted address and is expanded in the
        // test; the others reach the model as written.
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");  // the value of q, empty for none
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("empty: trending, vanilla left out") << ""
                                                           << "/technic/trending"
                                                           << "" << Mode::List << QStringList{"Tekkit", "Blightfall", "Tekkit Legends"};
        QTest::newRow("text search") << "tekkit"
                                     << "/technic/search"
                                     << "tekkit" << Mode::List << QStringList{"Tekkit", "Tekkit Legends"};
        // Unescaped, this term would end q at "&", add a cid parameter and cut off the rest at
        // "#". The test checks that q arrives whole and that there is no cid.
        QTest::newRow("text with query characters") << "a b&cid=x#y"
                                                    << "/technic/search"
                                                    << "a b&cid=x#y" << Mode::List << QStringList{"Tekkit", "Tekkit Legends"};
        QTest::newRow("#slug") << "#tekkitmain"
                               << "/technic/modpack/tekkitmain"
                               << "" << Mode::Single << QStringList{"Tekkit"};
        QTest::newRow("#vanilla is shown") << "#vanilla"
                                           << "/technic/modpack/vanilla"
                                           << "" << Mode::Single << QStringList{"Vanilla Minecraft"};
        QTest::newRow("unknown slug") << "#missing"
                                      << "/technic/modpack/missing"
                                      << "" << Mode::Single << QStringList{};
        // No route answers this path, so the list stays empty. What counts is that the slash was
        // escaped and the request did not turn into the trending one.
        QTest::newRow("#slug with a slash stays one segment") << "#../trending"
                                                              << "/technic/modpack/../trending"
                                                              << "" << Mode::Single << QStringList{};
        QTest::newRow("pasted https address") << "@https/blightfall"
                                              << "/technic/modpack/blightfall"
                                              << "" << Mode::Single << QStringList{"Blightfall"};
        // The server speaks only TLS, so a listed pack proves that the pasted http address was
        // asked for over https.
        QTest::newRow("pasted http address asked over https") << "@http/tekkitmain"
                                                              << "/technic/modpack/tekkitmain"
                                                              << "" << Mode::Single << QStringList{"Tekkit"};
    }
    void searches()
    {
        QFETCH(QString, term);
        QFETCH(QString, path);
        QFETCH(QString, query);
        QFETCH(Mode, mode);
        QFETCH(QStringList, listed);
        if (term.startsWith("@http"))
            term = packAddress(term.section('/', 0, 0).mid(1)) + term.section('/', 1);
        Technic::ListModel model;
        model.startSearch(term);
        // The job must be visible right after the call, before the event loop has run.
        QVERIFY(model.runningSearchJob());
        QVERIFY(settle(model));
        QCOMPARE(names(model), listed);
        QCOMPARE(model.searchMode(), mode);
        const auto requests = m_server.requests();
        // A term costs one request. A second one, such as a text search after a slug was not
        // found, would fail here.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().path, path);
        QCOMPARE(requests.first().query.queryItemValue("build", QUrl::FullyDecoded), QStringLiteral("quorvik"));
        QCOMPARE(requests.first().query.queryItemValue("q", QUrl::FullyDecoded), query);
        QVERIFY(!requests.first().query.hasQueryItem("cid"));
        // The decoded path cannot tell an escaped slash from a real one, so the raw target is
        // looked at: "..%2Ftrending" is a single segment.
        if (term.startsWith("#../"))
            QVERIFY(requests.first().target.startsWith("/technic/modpack/..%2Ftrending?"));
        QVERIFY(!model.runningSearchJob());
    }

    // One row for each of the three kinds of request, because each builds an address of its own.
    void clientIdFollowsBuild_data()
    {
        QTest::addColumn<QString>("term");
        QTest::newRow("trending") << "";
        QTest::newRow("search") << "tekkit";
        QTest::newRow("#slug") << "#tekkitmain";
    }
    void clientIdFollowsBuild()
    {
        QFETCH(QString, term);
        // Holds a space, "&" and "=", so an id that is not escaped would break up into several
        // parameters.
        m_services->set("TechnicClientID", "client id&x=1");
        Technic::ListModel model;
        model.startSearch(term);
        QVERIFY(settle(model));
        const auto request = m_server.requests().value(0);
        QCOMPARE(request.query.queryItemValue("cid", QUrl::FullyDecoded), QStringLiteral("client id&x=1"));
        // An "x" parameter would mean that the id was split at its "&".
        QVERIFY(!request.query.hasQueryItem("x"));
        // The raw form has to show %20, %26 and %3D, with cid as the last parameter.
        QVERIFY(request.target.contains("build=quorvik&") && request.target.endsWith("&cid=client%20id%26x%3D1"));
    }

    // A null and an empty string count as the same term, so asking again with either keeps the
    // rows and sends nothing.
    void sameTermDoesNotSearchAgain()
    {
        Technic::ListModel model;
        model.startSearch(QString());
        QVERIFY(settle(model));
        QCOMPARE(model.rowCount(), 3);
        model.startSearch("");
        model.startSearch(QString());
        QVERIFY(!model.runningSearchJob());
        // A request sent by mistake would need a moment to reach the server; without this wait the
        // count could be read too early.
        QTest::qWait(50);
        QCOMPARE(m_server.hits("/technic/trending"), 1);
        QCOMPARE(model.rowCount(), 3);
    }

    // A new term while a search runs aborts it; the list then holds only the new answer.
    void newTermReplacesRunningSearch()
    {
        // Three seconds keep the first search open until the second term has come.
        m_server.route("/technic/trending", json(answer("api-trending.json"), 3000));
        Technic::ListModel model;
        model.startSearch("");
        // Waits until the server has the first request, so that a search truly under way is
        // replaced and not one that was never sent.
        QTRY_COMPARE_WITH_TIMEOUT(m_server.hits("/technic/trending"), 1, 10000);
        model.startSearch("tekkit");
        QVERIFY(settle(model));
        QCOMPARE(names(model), (QStringList{"Tekkit", "Tekkit Legends"}));
        // Longer than the delay of 3000 ms, so a first answer that was still delivered would by
        // now have added its rows.
        QTest::qWait(3500);
        QCOMPARE(names(model), (QStringList{"Tekkit", "Tekkit Legends"}));
        QCOMPARE(m_server.hits("/technic/search"), 1);
    }

    // An error status ends the search with an empty list and leaves the model usable: the next
    // term searches as usual.
    void failedSearchAddsNothing()
    {
        m_server.route("/technic/search", TestHttpServer::Response::withStatus(500));
        Technic::ListModel model;
        model.startSearch("tekkit");
        QVERIFY(settle(model));
        QCOMPARE(model.rowCount(), 0);
        model.startSearch("");
        QVERIFY(settle(model));
        QCOMPARE(model.rowCount(), 3);
    }

    // Answers that cannot be read add nothing and say why in the log.
    void unreadableAnswers_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("logged");
        // Two different messages: this one for a body that is no JSON, the other for sound JSON
        // without the expected content.
        const QString parse = "Error while parsing JSON response from Technic at";
        const QString content = "Couldn't parse technic search results:";
        QTest::newRow("not JSON") << "" << QByteArray("{\"modpacks\": [") << parse;
        QTest::newRow("root an array") << "" << QByteArray("[]") << content;
        QTest::newRow("no modpacks") << "" << QByteArray("{}") << content;
        QTest::newRow("modpacks an object") << "" << QByteArray("{\"modpacks\":{}}") << content;
        QTest::newRow("single without displayName") << "#tekkitmain" << QByteArray("{\"name\":\"tekkitmain\"}") << content;
        QTest::newRow("single icon a string") << "#tekkitmain" << QByteArray("{\"name\":\"t\",\"displayName\":\"T\",\"icon\":\"x.png\"}")
                                              << content;
        QTest::newRow("single icon without url")
            << "#tekkitmain" << QByteArray("{\"name\":\"t\",\"displayName\":\"T\",\"icon\":{}}") << content;
    }
    void unreadableAnswers()
    {
        QFETCH(QString, term);
        QFETCH(QByteArray, body);
        QFETCH(QString, logged);
        // Both addresses give the bad body, so one test serves the trending rows and the slug
        // rows.
        m_server.route("/technic/trending", json(body));
        m_server.route("/technic/modpack/tekkitmain", json(body));
        // Set up before the search, so a message logged early is not lost.
        MessageCapture capture;
        Technic::ListModel model;
        model.startSearch(term);
        // Waits for the log line instead of the state. Either severity will do, but the two counts
        // together must give exactly one, so a message logged twice fails.
        QTRY_VERIFY_WITH_TIMEOUT(capture.countContaining(QtWarningMsg, logged) + capture.countContaining(QtCriticalMsg, logged) == 1,
                                 20000);
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!model.runningSearchJob());
    }

    // A bad element is left out and the others listed.
    void badElementsLeftOut_data()
    {
        // Raw JSON text, placed between two good elements. The good one after it shows that
        // reading goes on past the bad one.
        QTest::addColumn<QByteArray>("bad");
        QTest::newRow("not an object") << QByteArray("\"b\"");
        QTest::newRow("no slug") << QByteArray("{\"name\":\"B\"}");
        QTest::newRow("no name") << QByteArray("{\"slug\":\"b\"}");
        QTest::newRow("name a number") << QByteArray("{\"name\":5,\"slug\":\"b\"}");
        QTest::newRow("slug null") << QByteArray("{\"name\":\"B\",\"slug\":null}");
    }
    void badElementsLeftOut()
    {
        QFETCH(QByteArray, bad);
        m_server.route("/technic/trending",
                       json("{\"modpacks\":[{\"name\":\"A\",\"slug\":\"a\"}," + bad + ",{\"name\":\"C\",\"slug\":\"c\"}]}"));
        MessageCapture capture;
        Technic::ListModel model;
        model.startSearch("");
        QVERIFY(settle(model));
        QCOMPARE(names(model), (QStringList{"A", "C"}));
        // One warning for the one bad element; the good ones must not cause any.
        QCOMPARE(capture.countContaining(QtWarningMsg, "Couldn't parse technic search result:"), 1);
    }

    void recordsAndRoles()
    {
        Technic::ListModel model;
        model.startSearch("");
        QVERIFY(settle(model));
        // The first row has a logo address and shows the full mapping. Its logo name is the slug
        // with the ending of the address, and the address keeps its query.
        const Technic::Modpack tekkit = record(model, 0);
        QCOMPARE(tekkit.slug, QStringLiteral("tekkitmain"));
        QCOMPARE(tekkit.logoName, QStringLiteral("tekkitmain.png"));
        QVERIFY(tekkit.logoUrl.endsWith("/cdn/platform2/pack-icons/552560.png?1500000000"));
        QVERIFY(!tekkit.incomplete);
        QVERIFY(!tekkit.metadataLoaded);
        // The other two rows have no logo to load. The text "null" marks that in both fields, so
        // code that uses them must compare with this word and not test for an empty string.
        for (int row : {1, 2}) {
            QCOMPARE(record(model, row).logoName, QStringLiteral("null"));
            QCOMPARE(record(model, row).logoUrl, QStringLiteral("null"));
        }
        QCOMPARE(model.index(0).data(Qt::UserRole + 1).toString(), QStringLiteral("Tekkit"));
        QCOMPARE(model.index(0).data(Qt::UserRole + 3).toBool(), false);
        QCOMPARE(model.index(0).data(Qt::SizeHintRole).toSize(), QSize(0, 58));
        QVERIFY(!model.index(0).data(Qt::EditRole).isValid());
        // Row 7 does not exist in a list of three, so index gives an invalid index whose row is
        // -1. It is passed to the model's data directly, because an invalid index's own data never
        // reaches a model.
        QCOMPARE(model.data(model.index(7), Qt::DisplayRole).toString(), QStringLiteral("INVALID INDEX -1"));
        QCOMPARE(model.columnCount(), 1);
        // A flat list: a row has no children, as the item model contract asks of lists.
        QCOMPARE(model.rowCount(model.index(0)), 0);
        // A record made from nothing counts as incomplete, while one read from the list does not.
        QCOMPARE(Technic::Modpack().incomplete, true);
    }

    // Two rows with one logo: downloaded once into the cache, both rows told.
    void sharedLogoLoadsOnce()
    {
        // The first two share slug and address and thus the logo name twin.png; the third has no
        // icon at all.
        const QByteArray list =
            "{\"modpacks\":[{\"name\":\"A\",\"slug\":\"twin\",\"iconUrl\":\"https://cdn.technicpack.net/a/logo.png?v=1\"},"
            "{\"name\":\"B\",\"slug\":\"twin\",\"iconUrl\":\"https://cdn.technicpack.net/a/logo.png?v=1\"},"
            "{\"name\":\"C\",\"slug\":\"other\"}]}";
        QByteArray local = list;
        local.replace("https://cdn.technicpack.net", m_server.url("/cdn").toString().toUtf8());
        m_server.route("/technic/trending", json(local));
        m_server.route("/cdn/a/logo.png", TestHttpServer::Response::ok(TestImage::png(4, 4, Qt::red), "image/png"));
        Technic::ListModel model;
        model.startSearch("");
        QVERIFY(settle(model));
        QString found;
        // The logo is not in the cache yet, so this callback is not called, and the check further
        // down shows that it is not called later either.
        model.lookupLogo("twin.png", record(model, 0).logoUrl, [&found](const QString& path) { found = path; });
        // Connected after the search, so only the changes that the logos cause are counted.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // Asking for the decoration is what sets a logo load going. The rows are asked one after
        // another before an answer can arrive, so the second meets a load that is still pending.
        model.index(0).data(Qt::DecorationRole);
        model.index(1).data(Qt::DecorationRole);
        model.index(2).data(Qt::DecorationRole);
        // Two rows wait for one logo, hence two signals. The third row has none and must stay
        // silent.
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 2, 10000);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 0);
        QCOMPARE(changed.at(1).at(0).toModelIndex().row(), 1);
        // Only the decoration role is named, so views need not lay out the text again.
        QCOMPARE(changed.at(0).at(2).value<QList<int>>(), QList<int>{Qt::DecorationRole});
        QVERIFY(found.isEmpty());
        QCOMPARE(m_server.hits("/cdn/a/logo.png"), 1);
        const QString cached = m_data.filePath("cache/TechnicPacks/logos/twin.png");
        QVERIFY(QFile::exists(cached));
        model.lookupLogo("twin.png", record(model, 0).logoUrl, [&found](const QString& path) { found = path; });
        // Canonical paths are compared, since one file may be spelled in several ways.
        QCOMPARE(QFileInfo(found).canonicalFilePath(), QFileInfo(cached).canonicalFilePath());
        QVERIFY(!model.index(1).data(Qt::DecorationRole).value<QIcon>().isNull());
        // The picture now comes from the model or the cache, without a second request.
        QCOMPARE(m_server.hits("/cdn/a/logo.png"), 1);
    }

    // Logos that fail, are no picture, or come from an unusable address keep the placeholder and
    // are not asked for again.
    void logosThatDoNotLoad_data()
    {
        // An address that begins with "@" is a path on the local server; the others are used as
        // they stand.
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("iconUrl");
        QTest::addColumn<QString>("logoName");
        QTest::addColumn<bool>("asked");
        QTest::newRow("not found") << "gone"
                                   << "@/cdn/gone.png"
                                   << "gone.png" << true;
        QTest::newRow("not a picture") << "text"
                                       << "@/cdn/text.png"
                                       << "text.png" << true;
        // The address ends in "hostname", which has no ending, so the logo name is the slug and a
        // bare dot. The scheme keeps it from being loaded.
        QTest::newRow("local file") << "local"
                                    << "file:///etc/hostname"
                                    << "local." << false;
        // The slug becomes part of a file name in the cache. One that holds a separator or starts
        // with a dot gives no logo name, and so no request, although its address would be usable.
        QTest::newRow("slug with a path") << "../../evil"
                                          << "@/cdn/evil.png"
                                          << "null" << false;
        QTest::newRow("slug with a separator") << "a/b"
                                               << "@/cdn/evil.png"
                                               << "null" << false;
        QTest::newRow("hidden slug") << ".."
                                     << "@/cdn/evil.png"
                                     << "null" << false;
    }
    void logosThatDoNotLoad()
    {
        QFETCH(QString, slug);
        QFETCH(QString, iconUrl);
        QFETCH(QString, logoName);
        QFETCH(bool, asked);
        if (iconUrl.startsWith('@'))
            iconUrl = m_server.url(iconUrl.mid(1)).toString();
        // The content type claims a picture, so it is the content that must be turned down.
        m_server.route("/cdn/text.png", TestHttpServer::Response::ok("plain words", "image/png"));
        m_server.route(
            "/technic/trending",
            json(QJsonDocument(QJsonObject{{"modpacks", QJsonArray{QJsonObject{{"name", "P"}, {"slug", slug}, {"iconUrl", iconUrl}}}}})
                     .toJson()));
        Technic::ListModel model;
        model.startSearch("");
        QVERIFY(settle(model));
        QCOMPARE(record(model, 0).logoName, logoName);
        // Forgets the search's own request, so the counts below are for logos alone.
        m_server.clearRequests();
        bool called = false;
        model.index(0).data(Qt::DecorationRole);
        if (asked)
            QTRY_COMPARE_WITH_TIMEOUT(m_server.requests().size(), 1, 10000);
        // Lets the failure be handled before the next question. It also gives a request that
        // should not happen the time to show up.
        QTest::qWait(200);
        // Asks a second time through both ways, the role and the lookup. A failed logo is
        // remembered, so neither may send a request or call back.
        model.index(0).data(Qt::DecorationRole);
        model.lookupLogo(logoName, iconUrl, [&called](const QString&) { called = true; });
        QTest::qWait(200);
        QCOMPARE(m_server.requests().size(), asked ? 1 : 0);
        QVERIFY(!called);
        QVERIFY(!QFile::exists(m_data.filePath("evil.png")));
    }

    // A logo's size is known to nobody in advance: an endless body stops at the bound of logos, and
    // the download of a model that goes away stops with it.
    void logoDownloadsAreBounded_data()
    {
        QTest::addColumn<bool>("deleteModel");
        QTest::newRow("endless body") << false;
        QTest::newRow("model deleted") << true;
    }
    void logoDownloadsAreBounded()
    {
        QFETCH(bool, deleteModel);
        // The counter runs on over the server's whole life, so the start value is kept and taken
        // off at the end.
        const qint64 sentBefore = m_server.bodyBytesSent();
        TestHttpServer::Response endless = TestHttpServer::Response::ok(QByteArray(16 * 1024, 'x'), "image/png");
        endless.endless = true;
        // A chunk of 16 KiB each 10 ms is about 1.6 MB a second. In the 300 ms before the model
        // goes that makes roughly 30 chunks or 480 KiB, so the deletion meets a download in
        // progress.
        if (deleteModel)
            endless.chunkIntervalMs = 10;
        m_server.route("/cdn/endless.png", endless);
        const QString iconUrl = m_server.url("/cdn/endless.png").toString();
        m_server.route(
            "/technic/trending",
            json(QJsonDocument(QJsonObject{{"modpacks", QJsonArray{QJsonObject{{"name", "P"}, {"slug", "endless"}, {"iconUrl", iconUrl}}}}})
                     .toJson()));
        auto model = std::make_unique<Technic::ListModel>();
        model->startSearch("");
        QVERIFY(settle(*model));
        model->index(0).data(Qt::DecorationRole);
        // The download must have begun; otherwise a count that stands still would prove nothing.
        QTRY_COMPARE_WITH_TIMEOUT(m_server.hits("/cdn/endless.png"), 1, 10000);
        if (deleteModel) {
            QTest::qWait(300);
            model.reset();
        }
        // Sending has stopped once two readings a while apart agree.
        QElapsedTimer timer;
        timer.start();
        qint64 sent = m_server.bodyBytesSent();
        bool stopped = false;
        // The pause between two readings is far longer than the 10 ms between chunks, so a slow
        // stream is not taken for a stopped one. After 15 seconds the test gives up and reports
        // the count.
        while (!stopped && timer.elapsed() < 15000) {
            QTest::qWait(deleteModel ? 500 : 300);
            const qint64 now = m_server.bodyBytesSent();
            stopped = now == sent;
            sent = now;
        }
        QVERIFY2(stopped, qPrintable(QString::number(sent)));
        sent -= sentBefore;
        const qint64 bound = Net::SizeLimitValidator::boundOf(Net::SizeLimitValidator::Kind::Logo);
        // Bytes that the server has sent can still lie in buffers when the client hangs up, so 16
        // MiB are allowed on top of the bound.
        QVERIFY2(sent < bound + 16 * 1024 * 1024, qPrintable(QString::number(sent)));
        // Well below the bound, so it was the deletion that ended the download and not the size
        // limit.
        if (deleteModel)
            QVERIFY2(sent < bound / 2, qPrintable(QString::number(sent)));
        // The part that did arrive must not end up under the final name, where a later lookup
        // would take it for a finished logo.
        QVERIFY(!QFile::exists(m_data.filePath("cache/TechnicPacks/logos/endless.png")));
        QCOMPARE(m_server.hits("/cdn/endless.png"), 1);
    }
};

// Logos become icons, which need a GUI application and not just a core one.
QTEST_MAIN(TechnicListModelTest)
#include "tst_TechnicListModel.moc"
