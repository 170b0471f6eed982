#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "MessageCapture.h"
#include "PeakMemory.h"
#include "ShownToolTip.h"
#include "TestHttpServer.h"
#include "TestImage.h"
#include "TestServices.h"
#include "TestUtil.h"
#include "ftb/FTBPackManifest.h"
#include "ftb/FtbListModel.h"

namespace {

const QString kBase = QStringLiteral("/api/v1/modpacks/public");

// The recorded pack document with another id, name and counts; no logo unless one is given.
QJsonObject pack(int id, const QString& name, int plays = 10, int installs = 10, const QString& logoUrl = {})
{
    QJsonObject document = QJsonDocument::fromJson(TestUtil::readData(QStringLiteral("ftb/pack-99.json"))).object();
    document[QStringLiteral("id")] = id;
    document[QStringLiteral("name")] = name;
    document[QStringLiteral("plays")] = plays;
    document[QStringLiteral("installs")] = installs;
    QJsonArray art = document.value(QStringLiteral("art")).toArray();
    QJsonObject square = art.first().toObject();
    square[QStringLiteral("url")] = logoUrl;
    art[0] = square;
    if (logoUrl.isEmpty())
        art.removeFirst();
    document[QStringLiteral("art")] = art;
    return document;
}

QJsonObject with(QJsonObject base, const QString& key, const QJsonValue& value)
{
    if (value.isUndefined())
        base.remove(key);
    else
        base.insert(key, value);
    return base;
}

}  // namespace

// The FTB pack list against the service served on 127.0.0.1, and the proxy the page shows.
class FtbListModelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<TestServices> m_services;
    std::unique_ptr<TestHttpServer> m_server;

    void serveList(const QByteArray& body) { m_server->route(kBase + QStringLiteral("/modpack/all"), TestHttpServer::Response::ok(body)); }
    void servePack(int id, const QJsonObject& document)
    {
        m_server->route(kBase + QStringLiteral("/modpack/%1").arg(id), TestHttpServer::Response::ok(QJsonDocument(document).toJson()));
    }
    // Loads the whole list; the last pack of the list is the sentinel 999, whose row shows it ends
    // the rows.
    QStringList load(Ftb::ListModel& model, const QByteArray& list, bool withSentinel = true)
    {
        servePack(999, pack(999, QStringLiteral("Sentinel")));
        serveList(list);
        model.request();
        if (!QTest::qWaitFor([&] { return !model.isLoading(); }, 20000))
            return {QStringLiteral("(still loading)")};
        if (withSentinel) {
            if (model.rowCount() == 0 || model.index(model.rowCount() - 1).data().toString() != "Sentinel")
                return {QStringLiteral("(no sentinel)")};
        } else {
            QTest::qWait(300);
        }
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row)
            names.append(model.index(row).data().toString());
        if (withSentinel)
            names.removeLast();
        return names;
    }
    QStringList packRequests() const
    {
        QStringList ids;
        for (const auto& request : m_server->requests()) {
            if (request.path.startsWith(kBase + QStringLiteral("/modpack/")) && !request.path.endsWith(QStringLiteral("/all")))
                ids.append(request.path.section(QLatin1Char('/'), -1));
        }
        // A server error is asked again by the job's own retry rounds.
        ids.removeDuplicates();
        return ids;
    }

private Q_SLOTS:
    void init()
    {
        m_data = std::make_unique<QTemporaryDir>();
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->listen());
        m_services = std::make_unique<TestServices>(m_data->path());
        m_services->ftbBase = m_server->url(kBase).toString();
    }
    void cleanup()
    {
        m_services.reset();
        m_server.reset();
        m_data.reset();
    }

    // Rows stand in the service's order; a pack that cannot be read or fetched, or has no versions,
    // is left out and the packs after it still come. The first pack is asked for alone, the rest
    // together.
    void listsThePacks_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QList<QJsonObject>>("packs");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("asked");

        QTest::newRow("in order") << QByteArray(R"({"packs": [2, 1, 999], "total": 3})")
                                  << QList<QJsonObject>{pack(1, "One"), pack(2, "Two")} << QStringList{"Two", "One"}
                                  << QStringList{"2", "1", "999"};
        QTest::newRow("without versions") << QByteArray(R"({"packs": [1, 2, 999]})")
                                          << QList<QJsonObject>{with(pack(1, "Empty"), "versions", QJsonArray{}), pack(2, "Two")}
                                          << QStringList{"Two"} << QStringList{"1", "2", "999"};
        QTest::newRow("lacking plays") << QByteArray(R"({"packs": [1, 2, 999]})")
                                       << QList<QJsonObject>{with(pack(1, "Broken"), "plays", QJsonValue::Undefined), pack(2, "Two")}
                                       << QStringList{"Two"} << QStringList{"1", "2", "999"};
        QTest::newRow("missing pack") << QByteArray(R"({"packs": [7, 2, 999]})") << QList<QJsonObject>{pack(2, "Two")} << QStringList{"Two"}
                                      << QStringList{"7", "2", "999"};
        QTest::newRow("server error") << QByteArray(R"({"packs": [8, 2, 999]})") << QList<QJsonObject>{pack(2, "Two")} << QStringList{"Two"}
                                      << QStringList{"8", "2", "999"};
        QTest::newRow("string id") << QByteArray(R"({"packs": ["5", 999]})") << QList<QJsonObject>{pack(0, "Zero")} << QStringList{"Zero"}
                                   << QStringList{"0", "999"};
    }
    void listsThePacks()
    {
        QFETCH(QByteArray, list);
        QFETCH(QList<QJsonObject>, packs);
        QFETCH(QStringList, names);
        QFETCH(QStringList, asked);
        for (const QJsonObject& document : packs)
            servePack(document.value("id").toInt(), document);
        m_server->route(kBase + QStringLiteral("/modpack/8"), TestHttpServer::Response::withStatus(500));
        Ftb::ListModel model;
        QCOMPARE(load(model, list), names);
        QStringList requested = packRequests();
        QCOMPARE(requested.value(0), asked.first());
        requested.sort();
        asked.sort();
        QCOMPARE(requested, asked);
        const FTB::Modpack first = model.index(0).data(Qt::UserRole).value<FTB::Modpack>();
        QCOMPARE(first.name, names.first());
        QCOMPARE(model.index(0).data(Qt::ToolTipRole).toString(), QStringLiteral("A skyblock pack with quests"));
        QCOMPARE(model.data(model.index(5), Qt::DisplayRole).toString(), QStringLiteral("INVALID INDEX -1"));
    }

    // The summary is the service's own text: the tip shows it as written, not as rich text.
    void synopsisShowsInTheTipAsWritten()
    {
        const QString synopsis = QStringLiteral("<img src=\"/etc/hostname\"><b>Sky</b> & quests");
        servePack(1, with(pack(1, "One"), "synopsis", synopsis));
        Ftb::ListModel model;
        QCOMPARE(load(model, R"({"packs": [1, 999]})"), QStringList{"One"});
        QCOMPARE(shownToolTip(model.index(0).data(Qt::ToolTipRole).toString()), synopsis);
    }

    // A pack answer that is not JSON is skipped with its warning, and the list goes on.
    void skipsAnAnswerThatIsNotJson()
    {
        MessageCapture capture;
        m_server->route(kBase + QStringLiteral("/modpack/1"), TestHttpServer::Response::ok("{\"id\": 1,"));
        servePack(2, pack(2, "Two"));
        Ftb::ListModel model;
        QCOMPARE(load(model, R"({"packs": [1, 2, 999]})"), QStringList{"Two"});
        QCOMPARE(capture.countContaining(QtWarningMsg, "Error while parsing JSON response from FTB at"), 1);
    }

    void emptyListsAskForNothing_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::newRow("no packs key") << QByteArray(R"({"total": 0})");
        QTest::newRow("empty array") << QByteArray(R"({"packs": []})");
        QTest::newRow("array root") << QByteArray(R"([1, 2])");
        QTest::newRow("not JSON") << QByteArray(R"({"packs": [1,)");
    }
    void emptyListsAskForNothing()
    {
        QFETCH(QByteArray, list);
        Ftb::ListModel model;
        QCOMPARE(load(model, list, false), QStringList{});
        QTRY_COMPARE_WITH_TIMEOUT(m_server->hits(kBase + QStringLiteral("/modpack/all")), 1, 5000);
        QCOMPARE(packRequests(), QStringList{});
    }

    // What the rows of one list hold stays under one bound: packs with large descriptions fail the
    // list as too large, once, before more of them are asked for, where every pack used to be kept.
    void aListOfLargePacksStaysUnderOneBound()
    {
        constexpr int kPacks = 40;
        constexpr qint64 kMiB = 1024 * 1024;
        QTemporaryDir files;
        const QString path = files.filePath(QStringLiteral("pack.json"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const QByteArray document =
                QJsonDocument(with(pack(1, "Large"), "description", QString(8 * kMiB, QLatin1Char('d')))).toJson(QJsonDocument::Compact);
            QCOMPARE(file.write(document), document.size());
        }
        QJsonArray ids;
        for (int id = 1; id <= kPacks; ++id) {
            ids.append(id);
            m_server->route(kBase + QStringLiteral("/modpack/%1").arg(id), TestHttpServer::Response::file(path));
        }
        serveList(QJsonDocument(QJsonObject{{"packs", ids}}).toJson());
        Ftb::ListModel model;
        QSignalSpy failed(&model, &Ftb::ListModel::listFailed);
        const PeakMemory memory;
        model.request();
        QVERIFY(QTest::qWaitFor([&] { return !failed.isEmpty() || model.rowCount() == kPacks; }, 60000));
        if (memory.usable())
            QVERIFY2(memory.growth() < 160 * kMiB, qPrintable(QStringLiteral("%1 MiB").arg(memory.growth() / kMiB)));
        QTest::qWait(100);
        QCOMPARE(failed.count(), 1);
        QVERIFY2(failed.first().first().toString().contains(QStringLiteral("too large")), qPrintable(failed.first().first().toString()));
        QVERIFY(model.hasFailed());
        QVERIFY(model.rowCount() <= 4);
        QVERIFY2(packRequests().size() <= 5, qPrintable(packRequests().join(',')));
    }

    // A list may name ten thousand packs; one that names more fails as too large with none asked.
    void aListNamingTooManyPacksAsksForNone()
    {
        QJsonArray ids;
        for (int id = 1; id <= 10001; ++id)
            ids.append(id);
        serveList(QJsonDocument(QJsonObject{{"packs", ids}}).toJson());
        Ftb::ListModel model;
        QSignalSpy failed(&model, &Ftb::ListModel::listFailed);
        model.request();
        QVERIFY(failed.wait(10000) || !packRequests().isEmpty());
        QTest::qWait(200);
        QCOMPARE(packRequests(), QStringList{});
        QCOMPARE(failed.count(), 1);
        QVERIFY2(failed.first().first().toString().contains(QStringLiteral("too large")), qPrintable(failed.first().first().toString()));
        QCOMPARE(model.rowCount(), 0);
    }

    // Closing the page stops the packs on their way and asks for no more; the next request starts
    // the list from the beginning.
    void abortingStopsLoading()
    {
        servePack(1, pack(1, "One"));
        // The packs asked for together after the first, stalled.
        for (int id = 2; id <= 7; ++id) {
            TestHttpServer::Response stalled = TestHttpServer::Response::ok(QJsonDocument(pack(id, "Stalled")).toJson());
            stalled.stallAfter = 5;
            m_server->route(kBase + QStringLiteral("/modpack/%1").arg(id), stalled);
        }
        serveList(R"({"packs": [1, 2, 3, 4, 5, 6, 7, 8]})");
        Ftb::ListModel model;
        model.request();
        for (int id = 2; id <= 7; ++id)
            QTRY_COMPARE_WITH_TIMEOUT(m_server->hits(kBase + QStringLiteral("/modpack/%1").arg(id)), 1, 10000);
        model.abortLoading();
        QVERIFY(model.wasAborted());
        QVERIFY(!model.isLoading());
        QTest::qWait(100);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(m_server->hits(kBase + QStringLiteral("/modpack/8")), 0);

        for (int id = 2; id <= 8; ++id)
            servePack(id, pack(id, QStringLiteral("Pack %1").arg(id)));
        model.request();
        QVERIFY(!model.wasAborted());
        QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), 8, 10000);
        QCOMPARE(model.index(0).data().toString(), QStringLiteral("One"));
        QCOMPARE(model.index(7).data().toString(), QStringLiteral("Pack 8"));
    }

    // A slow service: the packs are asked for several at once, so that a list of sixty whose every
    // pack takes 150 ms comes whole in a few seconds rather than nine; the rows keep the service's
    // order however the answers overtake each other.
    void aSlowListComesWholeInSeconds()
    {
        constexpr int kPacks = 60;
        constexpr int kDelayMs = 150;
        QJsonArray ids;
        QStringList expected;
        for (int position = 0; position < kPacks; ++position) {
            // Ids out of order; every seventh pack answers twice as slowly, so that answers overtake.
            const int id = (position * 37) % kPacks + 1;
            ids.append(id);
            expected.append(QStringLiteral("Pack %1").arg(id));
            TestHttpServer::Response answer = TestHttpServer::Response::ok(QJsonDocument(pack(id, expected.last())).toJson());
            answer.delayMs = position % 7 == 3 ? 2 * kDelayMs : kDelayMs;
            m_server->route(kBase + QStringLiteral("/modpack/%1").arg(id), answer);
        }
        serveList(QJsonDocument(QJsonObject{{"packs", ids}}).toJson());
        Ftb::ListModel model;
        QElapsedTimer timer;
        timer.start();
        model.request();
        QVERIFY(model.isLoading());
        QVERIFY(QTest::qWaitFor([&] { return !model.isLoading(); }, 30000));
        const qint64 elapsed = timer.elapsed();
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row)
            names.append(model.index(row).data().toString());
        QCOMPARE(names, expected);
        QVERIFY(!model.hasFailed());
        // One at a time it takes over ten seconds (51 x 150 ms + 9 x 300 ms); six at once about three,
        // with room left for a loaded machine.
        qInfo() << "whole after" << elapsed << "ms";
        QVERIFY2(elapsed < 6000, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
    }

    // Two packs with one logo name share one download; both rows are told when it ends, and the
    // page's lookup calls back only once the picture has been read.
    void logosLoadOnce()
    {
        m_server->route(QStringLiteral("/logo.png"), TestHttpServer::Response::ok(TestImage::png(8, 8, Qt::red), "image/png"));
        const QString logo = m_server->url(QStringLiteral("/logo.png")).toString();
        servePack(1, pack(1, "My Pack!", 10, 10, logo));
        servePack(2, pack(2, "my-pack", 10, 10, logo));
        Ftb::ListModel model;
        QCOMPARE(load(model, R"({"packs": [1, 2, 999]})"), (QStringList{"My Pack!", "my-pack"}));

        QStringList called;
        model.lookupLogo(QStringLiteral("mypack.png"), logo, [&](const QString& path) { called.append(path); });
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.index(0).data(Qt::DecorationRole);
        model.index(1).data(Qt::DecorationRole);
        model.lookupLogo(QStringLiteral("mypack.png"), logo, [&](const QString& path) { called.append(path); });
        QTRY_COMPARE_WITH_TIMEOUT(changed.size(), 2, 10000);
        QCOMPARE(m_server->hits(QStringLiteral("/logo.png")), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 0);
        QCOMPARE(changed.at(1).at(0).toModelIndex().row(), 1);
        QCOMPARE(changed.at(0).at(2).value<QList<int>>(), QList<int>{Qt::DecorationRole});
        QVERIFY(called.isEmpty());

        model.lookupLogo(QStringLiteral("mypack.png"), logo, [&](const QString& path) { called.append(path); });
        QCOMPARE(called.size(), 1);
        const QIcon icon = model.index(1).data(Qt::DecorationRole).value<QIcon>();
        QCOMPARE(icon.pixmap(8, 8).toImage().pixelColor(4, 4), QColor(Qt::red));
        QVERIFY(called.first().endsWith(QStringLiteral("/FTBPacks/logos/mypack.png")));
        QCOMPARE(QImage(called.first()).pixelColor(0, 0), QColor(Qt::red));
    }

    // A logo that fails, or that names no web address, is never asked for again and never
    // reaches the page.
    void failedLogosStayFailed_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("missing") << "/gone.png";
        QTest::newRow("not a picture") << "/text.png";
        QTest::newRow("local file") << "file:///etc/hostname";
    }
    void failedLogosStayFailed()
    {
        QFETCH(QString, address);
        m_server->route(QStringLiteral("/text.png"), TestHttpServer::Response::ok("not a picture", "image/png"));
        const QString url = address.startsWith(QLatin1Char('/')) ? m_server->url(address).toString() : address;
        servePack(1, pack(1, "Pack", 10, 10, url));
        Ftb::ListModel model;
        load(model, R"({"packs": [1, 999]})");
        model.index(0).data(Qt::DecorationRole);
        QTest::qWait(300);
        model.index(0).data(Qt::DecorationRole);
        bool called = false;
        model.lookupLogo(QStringLiteral("pack.png"), url, [&](const QString&) { called = true; });
        QVERIFY(!called);
        const int hits = m_server->hits(address);
        QVERIFY(hits <= 1);
        QTest::qWait(100);
        QCOMPARE(m_server->hits(address), hits);
    }

    void sortsAndFilters_data()
    {
        QTest::addColumn<int>("sorting");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("plays") << int(Ftb::FilterModel::ByPlays) << "" << QStringList{"Pack 10", "SkyFactory", "Pack 2", "Stoneblock"};
        QTest::newRow("installs") << int(Ftb::FilterModel::ByInstalls) << ""
                                  << QStringList{"Stoneblock", "Pack 2", "SkyFactory", "Pack 10"};
        QTest::newRow("name") << int(Ftb::FilterModel::ByName) << "" << QStringList{"Pack 2", "Pack 10", "SkyFactory", "Stoneblock"};
        QTest::newRow("search") << int(Ftb::FilterModel::ByName) << "sky" << QStringList{"SkyFactory"};
        QTest::newRow("invalid sorting") << 7 << "PACK" << QStringList{"Pack 10", "Pack 2"};
    }
    void sortsAndFilters()
    {
        QFETCH(int, sorting);
        QFETCH(QString, term);
        QFETCH(QStringList, shown);
        servePack(1, pack(1, "Pack 2", 20, 300));
        servePack(2, pack(2, "Pack 10", 500, 100));
        servePack(3, pack(3, "SkyFactory", 400, 200));
        servePack(4, pack(4, "Stoneblock", 10, 400));
        Ftb::ListModel model;
        load(model, R"({"packs": [2, 1, 3, 4, 999]})");
        Ftb::FilterModel filter;
        filter.setSourceModel(&model);
        filter.setSearchTerm(term);
        filter.setSorting(Ftb::FilterModel::Sorting(sorting));
        filter.sort(0, Qt::DescendingOrder);
        QStringList names;
        for (int row = 0; row < filter.rowCount(); ++row) {
            const QString name = filter.index(row, 0).data().toString();
            if (name != QLatin1String("Sentinel"))
                names.append(name);
        }
        if (sorting == 7) {
            // No order: only the filter holds.
            names.sort();
            shown.sort();
        }
        QCOMPARE(names, shown);
    }

    void sortCaptions()
    {
        Ftb::FilterModel filter;
        QCOMPARE(filter.availableSortings().keys(), (QStringList{"Sort by Installs", "Sort by Name", "Sort by Plays"}));
        QCOMPARE(filter.currentSortingCaption(), QStringLiteral("Sort by Plays"));
        filter.setSorting(Ftb::FilterModel::ByName);
        QCOMPARE(filter.currentSortingCaption(), QStringLiteral("Sort by Name"));
    }
};

QTEST_MAIN(FtbListModelTest)
#include "tst_FtbListModel.moc"
