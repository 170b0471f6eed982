/*
 * Tests the announcement strip by serving it creatives from a local HTTP server and watching what
 * it shows, stores and requests. Settings choose the endpoint and the fallback text, refresh()
 * starts the work, and the answer leads to an image, a cached image, house HTML or the initial
 * text. Each test runs inside its own temporary folder, which is also the current folder, so the
 * relative ads/ paths used for the cache do not carry over between tests. Because fetching is
 * asynchronous, most checks wait for a request or a visible change before they look at the result.
 */
#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include "FileSystem.h"
#include "MessageCapture.h"
#include "ScopedCurrentFolder.h"
#include "ShownToolTip.h"
#include "TestHttpServer.h"
#include "TestServices.h"
#include "UiShots.h"
#include "home/AdBanner.h"

// Catches what would go to the desktop browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // QDesktopServices calls the handler by its slot name, so open() has to stay a slot that takes
    // a QUrl. Addresses with other schemes are not caught.
    UrlCatcher()
    {
        for (const char* scheme : {"file", "https", "http"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    // Handlers are registered for the whole process, so they are withdrawn when the test that
    // needed them ends.
    ~UrlCatcher() override
    {
        for (const char* scheme : {"file", "https", "http"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    // Kept in the order of arrival, so a test can check both which addresses were opened and how
    // many.
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

// The picture is a single flat colour, so two calls with the same size give the same bytes. The
// cache check relies on this when it compares the stored file with a newly made picture.
static QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class HomeBannerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared after the folder it is built from, and released before it in cleanup().
    std::unique_ptr<TestServices> m_services;
    std::unique_ptr<ScopedCurrentFolder> m_current;
    std::unique_ptr<TestHttpServer> m_http;

    // Builds the answer of the ad endpoint, with the image address pointing at the test server.
    // With pixels false the two tracking addresses are left out, for tests that set no routes for
    // them. The server must be listening, since the addresses include its port.
    QByteArray creative(bool pixels = true, const QString& alt = QStringLiteral("A new pack")) const
    {
        QJsonObject meta{{QStringLiteral("image_url"), m_http->url(QStringLiteral("/creative.png")).toString()},
                         {QStringLiteral("click_url"), QStringLiteral("https://example.org/go")},
                         {QStringLiteral("alt"), alt}};
        if (pixels) {
            meta.insert(QStringLiteral("click_url_pixel"), m_http->url(QStringLiteral("/click")).toString());
            meta.insert(QStringLiteral("impression_url"), m_http->url(QStringLiteral("/seen")).toString());
        }
        return QJsonDocument(meta).toJson();
    }

    // The address already has a query of its own, which lets a test see that the banner's added
    // parameters do not replace it.
    void useEndpoint() { m_services->set(QStringLiteral("AdEndpointUrl"), m_http->url(QStringLiteral("/ads.json?slot=home")).toString()); }

    // Fills the same two files the banner writes after a successful fetch, so that it starts out
    // as if an earlier run had stored a creative.
    void writeCache(const QByteArray& meta, const QByteArray& image)
    {
        FS::write(QStringLiteral("ads/meta.json"), meta);
        FS::write(QStringLiteral("ads/creative"), image);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_services = std::make_unique<TestServices>(m_dir->path());
        // Makes the temporary folder current, so that ads/meta.json and ads/creative land in it.
        m_current = std::make_unique<ScopedCurrentFolder>(m_dir->path());
        m_http = std::make_unique<TestHttpServer>();
        QVERIFY(m_http->listen());
        m_services->set(QStringLiteral("AdsEnabled"), true);
        m_services->userAgent = QStringLiteral("Tarvel/test");
    }

    // Releases things in the reverse order of init(). The folder stops being the current one
    // before it is deleted.
    void cleanup()
    {
        m_http.reset();
        m_current.reset();
        m_services.reset();
        m_dir.reset();
    }

    // Follows a creative through its whole life: the initial text, the fetch, the image with its
    // tool tip, the impression request, the cache files, and finally a click that opens the target
    // and reports itself.
    void freshCreativeIsShownCachedAndTracked()
    {
        m_http->route(QStringLiteral("/ads.json"), TestHttpServer::Response::ok(creative(), "application/json"));
        m_http->route(QStringLiteral("/creative.png"), TestHttpServer::Response::ok(png(400, 200), "image/png"));
        m_http->route(QStringLiteral("/seen"), TestHttpServer::Response::ok(""));
        m_http->route(QStringLiteral("/click"), TestHttpServer::Response::ok(""));
        useEndpoint();
        UrlCatcher browser;
        AdBanner banner;
        QCOMPARE(banner.objectName(), QStringLiteral("announcementsBanner"));
        QCOMPARE(banner.contentLabel()->text(), AdBanner::initialText());
        banner.resize(760, 106);
        banner.show();
        banner.refresh();
        QTRY_VERIFY(banner.imageOnShow());
        // The 400 by 200 picture is scaled down to 90 pixels in height to fit the strip. A smaller
        // one keeps its size, as the 60 pixel picture in cachedImageStaysWhenTheEndpointIsDown()
        // shows.
        QCOMPARE(banner.contentLabel()->pixmap().height(), 90);
        QCOMPARE(banner.contentLabel()->toolTip(), QStringLiteral("A new pack"));
        QTRY_COMPARE(m_http->requestsTo(QStringLiteral("/seen")).size(), 1);

        const TestHttpServer::Request asked = m_http->requestsTo(QStringLiteral("/ads.json")).first();
        // The endpoint's own parameter must survive next to the v, os and lang parameters that the
        // banner adds.
        QCOMPARE(asked.query.queryItemValue(QStringLiteral("slot")), QStringLiteral("home"));
        QVERIFY(asked.query.hasQueryItem(QStringLiteral("v")));
        QVERIFY(asked.query.hasQueryItem(QStringLiteral("os")));
        QCOMPARE(asked.query.queryItemValue(QStringLiteral("lang")), QLocale().name());
        QCOMPARE(asked.header("User-Agent"), QByteArray("Tarvel/test"));
        // The cache holds the bytes as they were served, not the scaled picture on show.
        QCOMPARE(FS::read(QStringLiteral("ads/creative")), png(400, 200));
        // Compared as parsed JSON, so spacing and the order of keys do not matter.
        QCOMPARE(QJsonDocument::fromJson(FS::read(QStringLiteral("ads/meta.json"))), QJsonDocument::fromJson(creative()));
        UiShots::save(&banner, QStringLiteral("home-banner"));

        // The click goes to the banner itself rather than to its label. It must open the target in
        // the browser and also request the click pixel, which arrives later and is waited for.
        QTest::mouseClick(&banner, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        QCOMPARE(browser.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/go"))});
        QTRY_COMPARE(m_http->requestsTo(QStringLiteral("/click")).size(), 1);
    }

    // The ad server writes the alternative text; the tip shows it as written, not as rich text.
    void altTextShowsAsWritten_data()
    {
        QTest::addColumn<bool>("cached");
        QTest::newRow("fresh") << false;
        QTest::newRow("from the cache") << true;
    }
    void altTextShowsAsWritten()
    {
        QFETCH(bool, cached);
        // Holds an image tag, bold markup and a bare ampersand, each of which would look different
        // if the tip were read as rich text.
        const QString alt = QStringLiteral("<img src=\"/etc/hostname\"><b>Big</b> & new");
        if (cached) {
            // The cached row gets its text from the stored metadata. The 503 keeps the endpoint
            // from delivering a new one, so both ways into the tool tip are covered.
            writeCache(creative(false, alt), png(120, 60));
            m_http->route(QStringLiteral("/ads.json"), TestHttpServer::Response::withStatus(503));
        } else {
            m_http->route(QStringLiteral("/ads.json"), TestHttpServer::Response::ok(creative(false, alt), "application/json"));
            m_http->route(QStringLiteral("/creative.png"), TestHttpServer::Response::ok(png(400, 200), "image/png"));
        }
        useEndpoint();
        AdBanner banner;
        banner.show();
        banner.refresh();
        QTRY_VERIFY(banner.imageOnShow());
        QTRY_COMPARE(shownToolTip(banner.contentLabel()->toolTip()), alt);
    }

    // A cached creative is better than none: when the endpoint fails, the stored image stays and
    // the house HTML, though set, does not take its place.
    void cachedImageStaysWhenTheEndpointIsDown()
    {
        writeCache(creative(false), png(120, 60));
        m_services->set(QStringLiteral("AdHouseHtml"), QStringLiteral("<b>House</b>"));
        useEndpoint();
        m_http->route(QStringLiteral("/ads.json"), TestHttpServer::Response::withStatus(503));
        AdBanner banner;
        banner.refresh();
        // Checked straight after refresh(), with no waiting, so the cached image has to be put up
        // before any answer from the network.
        QVERIFY(banner.imageOnShow());
        QCOMPARE(banner.contentLabel()->pixmap().height(), 60);
        QTRY_COMPARE(m_http->requestsTo(QStringLiteral("/ads.json")).size(), 1);
        // The request reaching the server does not mean the banner has handled the 503 yet. The
        // pause gives it time to do so before the image is checked again.
        QTest::qWait(50);
        QVERIFY(banner.imageOnShow());
        QVERIFY(m_http->requestsTo(QStringLiteral("/seen")).isEmpty());
    }

    // Here the metadata arrives but the picture does not. The strip keeps its initial text instead
    // of switching to the house HTML, and nothing is left in the cache that a later start could
    // take for a picture.
    void failedImageKeepsTheInitialText()
    {
        m_services->set(QStringLiteral("AdHouseHtml"), QStringLiteral("<b>House</b>"));
        m_http->route(QStringLiteral("/ads.json"), TestHttpServer::Response::ok(creative(), "application/json"));
        m_http->route(QStringLiteral("/creative.png"), TestHttpServer::Response::withStatus(404));
        useEndpoint();
        AdBanner banner;
        banner.refresh();
        QTRY_COMPARE(m_http->requestsTo(QStringLiteral("/creative.png")).size(), 1);
        QTest::qWait(50);
        QVERIFY(!banner.imageOnShow());
        QCOMPARE(banner.contentLabel()->text(), AdBanner::initialText());
        QVERIFY(!QFile::exists(QStringLiteral("ads/creative")));
    }

    // The strip's answers are bounded as they arrive: an image past the bound stops the transfer
    // instead of being taken in whole first, and is neither shown nor cached.
    void imagePastTheBoundIsNotTakenIn()
    {
        // A real small picture followed by 64 MiB of zero bytes. Its beginning is a valid PNG, so
        // it is the size that has to cause the refusal.
        const QByteArray huge = png(60, 60) + QByteArray(64 * 1024 * 1024, '\0');
        m_http->route(QStringLiteral("/ads.json"), TestHttpServer::Response::ok(creative(false), "application/json"));
        m_http->route(QStringLiteral("/creative.png"), TestHttpServer::Response::ok(huge, "image/png"));
        useEndpoint();
        MessageCapture log;
        AdBanner banner;
        banner.refresh();
        // Waits for the warning, which marks the point where the banner has given up on the image.
        QTRY_COMPARE(log.countContaining(QtWarningMsg, QStringLiteral("image fetch FAILED")), 1);
        // Counts what the server managed to send. Staying below 32 MiB, half of the padding, shows
        // that the transfer was cut short; the margin leaves room for data already under way in
        // buffers.
        QVERIFY2(m_http->bodyBytesSent() < 32 * 1024 * 1024, qPrintable(QString::number(m_http->bodyBytesSent())));
        QVERIFY(!banner.imageOnShow());
        QVERIFY(!QFile::exists(QStringLiteral("ads/creative")));
    }

    // Each row is a way to end up without a creative. In the first two nothing is asked of the
    // server, so their status and body play no part. The last row has no house HTML, so the
    // initial text is expected there, and its file: image address must not be accepted.
    void fallback_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("house");
        QTest::newRow("no endpoint") << QString() << 200 << QByteArray() << QStringLiteral("<i>house</i>");
        QTest::newRow("not http") << QStringLiteral("ftp://example.org/ads.json") << 200 << QByteArray() << QStringLiteral("<i>house</i>");
        QTest::newRow("server error") << QStringLiteral("/ads.json") << 500 << QByteArray() << QStringLiteral("<i>house</i>");
        QTest::newRow("not json") << QStringLiteral("/ads.json") << 200 << QByteArray("<html>") << QStringLiteral("<i>house</i>");
        QTest::newRow("bad creative address") << QStringLiteral("/ads.json") << 200
                                              << QByteArray("{\"image_url\":\"file:///etc/passwd\",\"click_url\":\"https://example.org\"}")
                                              << QString();
    }

    void fallback()
    {
        QFETCH(QString, endpoint);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, house);
        m_services->set(QStringLiteral("AdHouseHtml"), house);
        m_http->route(QStringLiteral("/ads.json"), TestHttpServer::Response::withStatus(status, body));
        // A leading slash marks a path on the test server, which is turned into a full address.
        // Other values, the empty one and the ftp address, are set just as they are.
        const bool local = endpoint.startsWith(QLatin1Char('/'));
        m_services->set(QStringLiteral("AdEndpointUrl"), local ? m_http->url(endpoint).toString() : endpoint);
        AdBanner banner;
        banner.refresh();
        const QString expected = house.isEmpty() ? AdBanner::initialText() : house;
        // Only a local endpoint gets a request to wait for; the other rows would run into the time
        // limit here.
        if (local)
            QTRY_COMPARE(m_http->requestsTo(QStringLiteral("/ads.json")).size(), 1);
        QTRY_COMPARE(banner.contentLabel()->text(), expected);
        QVERIFY(!banner.imageOnShow());
        // None of these cases may go on to fetch a picture.
        QVERIFY(m_http->requestsTo(QStringLiteral("/creative.png")).isEmpty());
    }

    // With ads switched off, refresh() hides a strip that was already visible and makes no
    // request, although a valid endpoint is set.
    void switchedOffHides()
    {
        m_services->set(QStringLiteral("AdsEnabled"), false);
        useEndpoint();
        AdBanner banner;
        banner.show();
        banner.refresh();
        QVERIFY(banner.isHidden());
        // A request would reach the server only once events are processed, so its absence means
        // something only after this short wait.
        QTest::qWait(20);
        QVERIFY(m_http->requests().isEmpty());
    }

    void twoRefreshesSendOneRequest()
    {
        TestHttpServer::Response slow = TestHttpServer::Response::ok(creative(false), "application/json");
        // The delay keeps the first request under way while refresh() is called again, so the
        // second call must notice it and not send another.
        slow.delayMs = 200;
        m_http->route(QStringLiteral("/ads.json"), slow);
        m_http->route(QStringLiteral("/creative.png"), TestHttpServer::Response::ok(png(60, 60), "image/png"));
        useEndpoint();
        AdBanner banner;
        banner.refresh();
        banner.refresh();
        QTRY_VERIFY(banner.imageOnShow());
        // Checked only after the image is up, when a second request would have had time to show
        // itself.
        QCOMPARE(m_http->requestsTo(QStringLiteral("/ads.json")).size(), 1);
        QCOMPARE(m_http->requestsTo(QStringLiteral("/creative.png")).size(), 1);
    }

    // Links in house HTML are handled by the label, not by the banner's own click handling. For
    // that the label has to open external links and must not let mouse events pass through to the
    // strip below it.
    void houseLinkOpensTheBrowser()
    {
        UrlCatcher browser;
        AdBanner banner;
        banner.showHtml(QStringLiteral("<a href=\"https://example.org/news\">News</a>"));
        QVERIFY(banner.contentLabel()->openExternalLinks());
        QVERIFY(!banner.contentLabel()->testAttribute(Qt::WA_TransparentForMouseEvents));
        // A click on the strip itself, with no image, opens nothing.
        QTest::mouseClick(&banner, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        QVERIFY(browser.opened.isEmpty());
        // Empty HTML leaves nothing to show, so the strip hides instead of standing there blank.
        banner.showHtml(QString());
        QVERIFY(banner.isHidden());
    }
};

QTEST_MAIN(HomeBannerTest)
#include "tst_HomeBanner.moc"
