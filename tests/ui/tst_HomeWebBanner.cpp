/*
 * Follows the web banner from the address it is given, through loading and retrying, to the native
 * strip that replaces it once the retries are used up. init() switches ads on in fresh settings
 * before a banner is built; most tests then set the page address and call refresh(). One test
 * loads a real page from a local server and is skipped where the engine cannot run. The retry
 * tests call onLoadFinished() themselves, so they do not depend on how fast a load fails.
 */
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

#include "ScopedCurrentFolder.h"
#include "TestHttpServer.h"
#include "TestServices.h"
#include "home/AdBanner.h"
#include "home/AdWebBanner.h"

// Catches what would go to the desktop browser.
class BrowserCatcher : public QObject {
    Q_OBJECT
public:
    // The file scheme is caught as well, so that a local address passed on by mistake shows up in
    // opened.
    BrowserCatcher()
    {
        for (const char* scheme : {"file", "https", "http"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    // URL handlers belong to the whole process and point at this object, so they must be removed
    // before it is gone.
    ~BrowserCatcher() override
    {
        for (const char* scheme : {"file", "https", "http"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    QList<QUrl> opened;

public Q_SLOTS:
    // Called by its name through the meta object: it has to stay a slot named open with a single
    // QUrl argument.
    void open(const QUrl& url) { opened.append(url); }
};

class HomeWebBannerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestServices> m_services;
    std::unique_ptr<ScopedCurrentFolder> m_current;

    // An address nobody listens on: a server's, once it has closed.
    static QString closedAddress()
    {
        // A local object, so it stops listening on return; the address is built while its port is
        // still known.
        TestHttpServer http;
        if (!http.listen())
            return QString();
        return http.url(QStringLiteral("/ads/banner")).toString();
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_services = std::make_unique<TestServices>(m_dir->path());
        m_current = std::make_unique<ScopedCurrentFolder>(m_dir->path());
        m_services->set(QStringLiteral("AdsEnabled"), true);
        // The native strip that takes over asks nothing.
        m_services->set(QStringLiteral("AdEndpointUrl"), QString());
    }

    void cleanup()
    {
        // Reverse order of init(): the directory goes last, after the objects that were given its
        // path.
        m_current.reset();
        m_services.reset();
        m_dir.reset();
    }

    // Each of these rows must keep the banner hidden; a page that is shown is left to
    // pageLoadsFromTheServer().
    void pageAddress_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("shown");
        QTest::newRow("file scheme") << true << QStringLiteral("file:///etc/hostname") << false;
        // Two blanks, not an empty text: the address has to be trimmed before it is judged.
        QTest::newRow("empty") << true << QStringLiteral("  ") << false;
        QTest::newRow("switched off") << false << QStringLiteral("https://example.org/ads/banner") << false;
    }

    void pageAddress()
    {
        QFETCH(bool, enabled);
        QFETCH(QString, address);
        QFETCH(bool, shown);
        m_services->set(QStringLiteral("AdsEnabled"), enabled);
        m_services->set(QStringLiteral("AdBannerPageUrl"), address);
        AdWebBanner banner;
        QCOMPARE(banner.objectName(), QStringLiteral("announcementsBanner"));
        // Shown first, so it is refresh() that has to hide the banner again.
        banner.show();
        banner.refresh();
        QCOMPARE(banner.isVisible(), shown);
    }

    void pageLoadsFromTheServer()
    {
        TestHttpServer http;
        QVERIFY(http.listen());
        http.route(QStringLiteral("/ads/banner"),
                   TestHttpServer::Response::ok("<html><body><a id=go href=\"https://example.org/x\">x</a></body></html>", "text/html"));
        m_services->set(QStringLiteral("AdBannerPageUrl"), http.url(QStringLiteral("/ads/banner")).toString());
        AdWebBanner banner;
        banner.resize(760, 106);
        banner.show();
        banner.refresh();
        // The web view keeps its own size of 90 high and at most 728 wide inside the larger banner
        // of 760 by 106.
        QCOMPARE(banner.webView()->height(), 90);
        QCOMPARE(banner.webView()->maximumWidth(), 728);
        // Waits for either outcome. After 20 seconds with neither, the engine did not start; a
        // counted retry means that it ran but could not load. Both depend on the machine, so they
        // skip the test instead of failing it.
        if (!QTest::qWaitFor([&] { return banner.isLoaded() || banner.retryCount() > 0; }, 20000))
            QSKIP("The web engine did not start here");
        if (!banner.isLoaded())
            QSKIP("The web engine could not load a page here");
        QCOMPARE(banner.retryCount(), 0);
        QVERIFY(!banner.webView()->isHidden());
        // A failure after the page rendered keeps the strip.
        banner.onLoadFinished(false);
        QVERIFY(!banner.webView()->isHidden());
        QVERIFY(!banner.nativeFallback());
    }

    // The first kRetryLimit failures only raise the count and hide the web view; the one after
    // them brings in the native strip.
    void failuresRetryThenHandOverToTheNativeStrip()
    {
        m_services->set(QStringLiteral("AdBannerPageUrl"), closedAddress());
        AdWebBanner banner;
        banner.show();
        banner.refresh();
        // The load finishes through the engine; the retries are driven here, not waited for.
        for (int attempt = 1; attempt <= AdWebBanner::kRetryLimit; ++attempt) {
            banner.onLoadFinished(false);
            QCOMPARE(banner.retryCount(), attempt);
            QVERIFY(banner.webView()->isHidden());
            QVERIFY(!banner.nativeFallback());
        }
        banner.onLoadFinished(false);
        QVERIFY(banner.nativeFallback());
        // The object name moves to the strip, so a look-up by that name finds the widget now in
        // use.
        QVERIFY(banner.objectName().isEmpty());
        QCOMPARE(banner.nativeFallback()->objectName(), QStringLiteral("announcementsBanner"));
        QCOMPARE(banner.nativeFallback()->contentLabel()->text(), AdBanner::initialText());
        QVERIFY(banner.isVisible());
        // From now on the web view is ignored and a refresh goes to the native strip.
        banner.onLoadFinished(true);
        QVERIFY(!banner.isLoaded());
        banner.refresh();
        QVERIFY(banner.nativeFallback()->isVisible());
    }

    // The limit is for failures in a row: one success after two failures puts the count back to 0.
    void successResetsTheRetryCount()
    {
        m_services->set(QStringLiteral("AdBannerPageUrl"), closedAddress());
        AdWebBanner banner;
        banner.refresh();
        banner.onLoadFinished(false);
        banner.onLoadFinished(false);
        QCOMPARE(banner.retryCount(), 2);
        banner.onLoadFinished(true);
        QCOMPARE(banner.retryCount(), 0);
        QVERIFY(banner.isLoaded());
    }

    void linksGoToTheBrowser()
    {
        BrowserCatcher browser;
        AdWebBanner banner;
        // The cast gives null if the view still has a stock page instead of the banner's own
        // class.
        auto* probe = qobject_cast<AdWebPage*>(banner.webView()->page());
        QVERIFY(probe);
        // A clicked link is refused in the strip and handed over; only web addresses leave it.
        QVERIFY(!probe->acceptNavigationRequest(QUrl(QStringLiteral("https://example.org/deal")), QWebEnginePage::NavigationTypeLinkClicked,
                                                true));
        // Refused too, but not handed over: the list checked at the end holds the first address
        // alone.
        QVERIFY(
            !probe->acceptNavigationRequest(QUrl(QStringLiteral("file:///etc/passwd")), QWebEnginePage::NavigationTypeLinkClicked, true));
        // Not a click, so it may load in the strip: the kind of navigation decides, not the
        // address alone.
        QVERIFY(
            probe->acceptNavigationRequest(QUrl(QStringLiteral("https://example.org/frame")), QWebEnginePage::NavigationTypeTyped, true));
        QCOMPARE(browser.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/deal"))});
    }
};

// Written out instead of using QTEST_MAIN, because the environment and the attribute below must be
// set before the application object exists.
int main(int argc, char** argv)
{
    // The engine's own sandbox cannot start in the test containers.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    // Qt WebEngine needs shared OpenGL contexts, and the attribute takes effect only if set before
    // QApplication is constructed.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    HomeWebBannerTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_HomeWebBanner.moc"
