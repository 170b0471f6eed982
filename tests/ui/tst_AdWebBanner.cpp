#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QPointer>
#include <QPointingDevice>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>
#include <optional>

#include "AdWebBanner.h"
#include "FileSystem.h"
#include "InstanceList.h"
#include "ScopedEnvironmentVariable.h"
#include "ShellTestServices.h"
#include "TestHttpServer.h"
#include "home/AdBanner.h"
#include "home/TarvelHomePage.h"
#include "mainwindow/MainWindow.h"

// Catches what would go to the desktop browser.
class BrowserCatcher : public QObject {
    Q_OBJECT
public:
    BrowserCatcher()
    {
        for (const char* scheme : {"file", "https", "http", "mailto"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    ~BrowserCatcher() override
    {
        for (const char* scheme : {"file", "https", "http", "mailto"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

// The page's hooks, reachable from the test.
class ExposedPage : public AdWebPage {
public:
    using AdWebPage::acceptNavigationRequest;
    using AdWebPage::AdWebPage;
    using AdWebPage::createWindow;
};

class AdWebBannerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ShellTestServices> m_services;
    std::unique_ptr<TestHttpServer> m_http;

    static void fail(AdWebBanner& strip) { QMetaObject::invokeMethod(&strip, "onLoadFinished", Qt::DirectConnection, Q_ARG(bool, false)); }
    static void succeed(AdWebBanner& strip)
    {
        QMetaObject::invokeMethod(&strip, "onLoadFinished", Qt::DirectConnection, Q_ARG(bool, true));
    }

    // An address where nothing listens: loading it fails at once.
    static QUrl deadAddress()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        const quint16 port = probe.serverPort();
        probe.close();
        return QUrl(QStringLiteral("http://127.0.0.1:%1/ad").arg(port));
    }

    // A page that is all one link, so that a click anywhere in the view lands on it.
    void routeLinkPage(const QString& target)
    {
        m_http->route(QStringLiteral("/ad"),
                      TestHttpServer::Response::ok(QStringLiteral("<html><body style='margin:0'><a id='go' target='%1' "
                                                                  "href='https://example.org/offer' style='display:block;"
                                                                  "width:100%;height:90px'>Offer</a></body></html>")
                                                       .arg(target)
                                                       .toUtf8(),
                                                   "text/html"));
    }

    // What the engine last named under the pointer.
    QString m_hovered;

    bool showLoaded(AdWebBanner& strip)
    {
        m_hovered.clear();
        connect(strip.view()->page(), &QWebEnginePage::linkHovered, &strip, [this](const QString& url) { m_hovered = url; });
        strip.resize(760, 106);
        strip.show();
        if (!QTest::qWaitForWindowExposed(&strip))
            return false;
        strip.refresh();
        QElapsedTimer waited;
        waited.start();
        while (!strip.loaded() && waited.elapsed() < 30000)
            QTest::qWait(10);
        return strip.loaded();
    }

    static QWidget* surfaceOf(AdWebBanner& strip) { return strip.view()->focusProxy() ? strip.view()->focusProxy() : strip.view(); }

    // Moves the pointer there, as the user does before a press, until the engine names what is under it.
    bool pointAt(AdWebBanner& strip, QPoint at, const QString& link)
    {
        // From beside the point, so that a new page sees a move even where the pointer already is.
        QTest::mouseMove(surfaceOf(strip), at + QPoint(1, 1));
        QTest::mouseMove(surfaceOf(strip), at);
        QElapsedTimer waited;
        waited.start();
        while (m_hovered != link && waited.elapsed() < 10000)
            QTest::qWait(10);
        return m_hovered == link;
    }

    // The user's click, as the window system delivers it to the widget that draws the page.
    void clickTheLink(AdWebBanner& strip)
    {
        QWidget* surface = surfaceOf(strip);
        const QPoint middle(surface->width() / 2, surface->height() / 2);
        QVERIFY(pointAt(strip, middle, QStringLiteral("https://example.org/offer")));
        QTest::mouseClick(surface, Qt::LeftButton, {}, middle);
    }

    // A link beside plain text, and a script that sends the page elsewhere on every release and key.
    void routeEagerPage()
    {
        m_http->route(
            QStringLiteral("/ad"),
            TestHttpServer::Response::ok("<html><body style='margin:0'><a id='go' href='https://example.org/offer' draggable='false' "
                                         "style='display:inline-block;width:300px;height:90px'>Offer and words to select</a><span "
                                         "style='display:inline-block;width:300px;height:90px'>Nothing to click here</span><script>"
                                         "const away = () => { location.href = 'https://example.org/script'; };"
                                         "document.addEventListener('mouseup', away); document.addEventListener('keydown', away);"
                                         "</script></body></html>",
                                         "text/html"));
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_services = std::make_unique<ShellTestServices>(m_dir->path());
        m_http = std::make_unique<TestHttpServer>();
        QVERIFY(m_http->listen());
        m_http->route(QStringLiteral("/ad"),
                      TestHttpServer::Response::ok(
                          "<html><body style='margin:0'><a id='go' href='https://example.org/offer'>Offer</a></body></html>", "text/html"));
        m_services->set(QStringLiteral("AdsEnabled"), true);
        m_services->set(QStringLiteral("AdBannerPageUrl"), m_http->url(QStringLiteral("/ad")).toString());
        // The native fallback asks no endpoint.
        m_services->set(QStringLiteral("AdEndpointUrl"), QString());
    }
    void cleanup() { AdStrips::setWebStripMaker({}); }

    void hiddenWithoutAWebAddress_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("address");
        QTest::newRow("ads off") << false << "http://127.0.0.1/ad";
        QTest::newRow("no address") << true << "";
        QTest::newRow("blank") << true << "   ";
        QTest::newRow("local file") << true << "file:///etc/hostname";
        QTest::newRow("script") << true << "javascript:alert(1)";
        QTest::newRow("no scheme") << true << "example.org/ad";
    }
    void hiddenWithoutAWebAddress()
    {
        QFETCH(bool, enabled);
        QFETCH(QString, address);
        m_services->set(QStringLiteral("AdsEnabled"), enabled);
        m_services->set(QStringLiteral("AdBannerPageUrl"), address);
        AdWebBanner strip;
        strip.show();
        strip.refresh();
        QVERIFY(strip.isHidden());
        QVERIFY(strip.view()->url().isEmpty());
    }

    void servedPageLoads()
    {
        AdWebBanner strip;
        QCOMPARE(strip.objectName(), QStringLiteral("announcementsBanner"));
        QCOMPARE(strip.view()->maximumWidth(), 728);
        QCOMPARE(strip.view()->height(), 90);
        strip.refresh();
        QVERIFY(!strip.isHidden());
        QTRY_VERIFY_WITH_TIMEOUT(strip.loaded(), 30000);
        QCOMPARE(strip.retryCount(), 0);
        QVERIFY(!strip.view()->isHidden());
        QCOMPARE(m_http->hits(QStringLiteral("/ad")), 1);
        // A later failed navigation keeps the rendered page.
        fail(strip);
        QVERIFY(strip.loaded());
        QVERIFY(!strip.view()->isHidden());
        QVERIFY(!strip.fallback());
    }

    void failedPageIsRetriedAfterItsDelay()
    {
        m_services->set(QStringLiteral("AdBannerPageUrl"), deadAddress().toString());
        AdWebBanner strip;
        strip.refresh();
        QTRY_COMPARE_WITH_TIMEOUT(strip.retryCount(), 1, 30000);
        QVERIFY(strip.view()->isHidden());
        QVERIFY(!strip.loaded());
        // The first retry comes after five seconds and fails the same way.
        QSignalSpy started(strip.view(), &QWebEngineView::loadStarted);
        QVERIFY(!started.wait(AdWebBanner::kRetryDelaysMs[0] - 1000));
        QTRY_COMPARE_WITH_TIMEOUT(strip.retryCount(), 2, 15000);
    }

    void threeRetriesThenTheNativeStrip()
    {
        m_services->set(QStringLiteral("AdBannerPageUrl"), deadAddress().toString());
        AdWebBanner strip;
        strip.refresh();
        QTRY_COMPARE_WITH_TIMEOUT(strip.retryCount(), 1, 30000);
        fail(strip);
        QCOMPARE(strip.retryCount(), 2);
        fail(strip);
        QCOMPARE(strip.retryCount(), 3);
        QVERIFY(!strip.fallback());
        fail(strip);
        QVERIFY(strip.fallback());
        QCOMPARE(strip.fallback()->parent(), &strip);
        QVERIFY(strip.objectName().isEmpty());
        QCOMPARE(strip.layout()->contentsMargins(), QMargins(0, 0, 0, 0));
        QVERIFY(strip.view()->isHidden());
        QVERIFY(!strip.isHidden());

        // For good: the web view's answers and refreshes no longer touch it.
        AdBanner* native = strip.fallback();
        succeed(strip);
        QVERIFY(!strip.loaded());
        QSignalSpy started(strip.view(), &QWebEngineView::loadStarted);
        strip.refresh();
        QVERIFY(!started.wait(500));
        QCOMPARE(strip.fallback(), native);
    }

    void contentOpensOnlyWebAddressesInTheBrowser_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << QUrl("https://example.org/offer") << true;
        QTest::newRow("http") << QUrl("http://example.org/") << true;
        QTest::newRow("file") << QUrl("file:///etc/passwd") << false;
        QTest::newRow("mail") << QUrl("mailto:someone@example.org") << false;
    }
    void contentOpensOnlyWebAddressesInTheBrowser()
    {
        QFETCH(QUrl, url);
        QFETCH(bool, opened);
        BrowserCatcher browser;
        ExposedPage page;
        // Stands for the view the user clicks.
        QWidget surface;
        surface.resize(200, 90);
        surface.show();
        page.watchInputOn(&surface);

        // A link followed without the user goes nowhere, and never navigates the strip itself.
        QVERIFY(!page.acceptNavigationRequest(url, QWebEnginePage::NavigationTypeLinkClicked, true));
        QVERIFY(browser.opened.isEmpty());
        // The user's click on the link sends it to the browser, once.
        Q_EMIT page.linkHovered(url.toString());
        QTest::mouseClick(&surface, Qt::LeftButton, {}, QPoint(100, 45));
        QVERIFY(!page.acceptNavigationRequest(url, QWebEnginePage::NavigationTypeLinkClicked, true));
        QCOMPARE(browser.opened, opened ? QList<QUrl>{url} : QList<QUrl>{});
        QVERIFY(!page.acceptNavigationRequest(url, QWebEnginePage::NavigationTypeLinkClicked, false));
        QCOMPARE(browser.opened, opened ? QList<QUrl>{url} : QList<QUrl>{});

        QVERIFY(page.acceptNavigationRequest(url, QWebEnginePage::NavigationTypeTyped, true));
        QVERIFY(page.acceptNavigationRequest(url, QWebEnginePage::NavigationTypeRedirect, false));
        // The page never gets a window of its own: what a click opens goes to the browser.
        QTest::mouseClick(&surface, Qt::LeftButton, {}, QPoint(100, 45));
        QVERIFY(!page.createWindow(QWebEnginePage::WebBrowserTab));
    }

    // Only the user's own click in the page sends the browser to its link, once per click, whether the
    // link opens in the page or in a new window.
    void userClickGoesToTheBrowserOnce_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("in the page") << "_self";
        QTest::newRow("new window") << "_blank";
    }
    void userClickGoesToTheBrowserOnce()
    {
        QFETCH(QString, target);
        routeLinkPage(target);
        BrowserCatcher browser;
        AdWebBanner strip;
        QVERIFY(showLoaded(strip));
        clickTheLink(strip);
        QTRY_COMPARE_WITH_TIMEOUT(browser.opened, QList<QUrl>{QUrl("https://example.org/offer")}, 30000);
        QTest::qWait(500);
        QCOMPARE(browser.opened.size(), 1);
        QCOMPARE(strip.view()->url(), m_http->url(QStringLiteral("/ad")));

        clickTheLink(strip);
        QTRY_COMPARE_WITH_TIMEOUT(browser.opened.size(), 2, 30000);
    }

    // The page's script is not the user: what it opens or follows goes nowhere, and a click after
    // it still opens the one link clicked.
    void scriptNeverSendsTheBrowserAnywhere_data()
    {
        QTest::addColumn<QString>("script");
        QTest::newRow("window.open") << "window.open('https://example.org/popup')";
        QTest::newRow("a link's click()") << "document.getElementById('go').click()";
        QTest::newRow("a new-window link's click()") << "var a = document.createElement('a'); a.href = 'https://example.org/tab';"
                                                        " a.target = '_blank'; document.body.appendChild(a); a.click()";
        QTest::newRow("location") << "location.href = 'https://example.org/elsewhere'";
        QTest::newRow("all at once") << "window.open('https://example.org/popup'); document.getElementById('go').click();"
                                        " location.href = 'https://example.org/elsewhere'";
    }
    void scriptNeverSendsTheBrowserAnywhere()
    {
        QFETCH(QString, script);
        routeLinkPage(QStringLiteral("_self"));
        BrowserCatcher browser;
        AdWebBanner strip;
        QVERIFY(showLoaded(strip));
        bool ran = false;
        strip.view()->page()->runJavaScript(script, [&ran](const QVariant&) { ran = true; });
        QTRY_VERIFY_WITH_TIMEOUT(ran, 30000);
        QTest::qWait(1000);
        QCOMPARE(browser.opened, QList<QUrl>{});
        QCOMPARE(strip.view()->url(), m_http->url(QStringLiteral("/ad")));

        clickTheLink(strip);
        QTRY_COMPARE_WITH_TIMEOUT(browser.opened, QList<QUrl>{QUrl("https://example.org/offer")}, 30000);
    }

    // Only a press and release at one place on the link opens it, and only its address, whatever the
    // page's script does with the release.
    void onlyAClickOnALinkOpensIt_data()
    {
        QTest::addColumn<QPoint>("pressAt");
        QTest::addColumn<QPoint>("releaseAt");
        QTest::addColumn<QList<QUrl>>("opened");
        const QList<QUrl> offer{QUrl("https://example.org/offer")};
        QTest::newRow("on the link") << QPoint(150, 45) << QPoint(150, 45) << offer;
        QTest::newRow("on plain text") << QPoint(450, 45) << QPoint(450, 45) << QList<QUrl>{};
        QTest::newRow("a drag along the link") << QPoint(20, 45) << QPoint(280, 45) << QList<QUrl>{};
        QTest::newRow("a drag from the text onto the link") << QPoint(450, 45) << QPoint(150, 45) << QList<QUrl>{};
        QTest::newRow("a drag off the link") << QPoint(150, 45) << QPoint(450, 45) << QList<QUrl>{};
    }
    void onlyAClickOnALinkOpensIt()
    {
        QFETCH(QPoint, pressAt);
        QFETCH(QPoint, releaseAt);
        QFETCH(QList<QUrl>, opened);
        routeEagerPage();
        BrowserCatcher browser;
        AdWebBanner strip;
        QVERIFY(showLoaded(strip));
        const auto linkAt = [](QPoint at) { return at.x() < 300 ? QStringLiteral("https://example.org/offer") : QString(); };
        QWidget* surface = surfaceOf(strip);
        QVERIFY(pointAt(strip, pressAt, linkAt(pressAt)));
        QTest::mousePress(surface, Qt::LeftButton, {}, pressAt);
        if (releaseAt != pressAt) {
            for (int step = 1; step <= 4; ++step) {
                QTest::mouseMove(surface, pressAt + (releaseAt - pressAt) * step / 4);
                QTest::qWait(20);
            }
            QVERIFY(pointAt(strip, releaseAt, linkAt(releaseAt)));
        }
        QTest::mouseRelease(surface, Qt::LeftButton, {}, releaseAt);
        if (!opened.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(browser.opened, opened, 30000);
        QTest::qWait(1000);
        QCOMPARE(browser.opened, opened);
        QCOMPARE(strip.view()->url(), m_http->url(QStringLiteral("/ad")));
    }

    // The engine names the focused link where the pointer is on none, and the page's script can
    // focus a link: a click beside it is still no click on it.
    void focusedLinkIsNotClickedBeside_data()
    {
        QTest::addColumn<QString>("onPress");
        QTest::newRow("focused all along") << "";
        QTest::newRow("focused again after the press") << "setTimeout(() => go.focus(), 0);";
    }
    void focusedLinkIsNotClickedBeside()
    {
        QFETCH(QString, onPress);
        m_http->route(QStringLiteral("/ad"),
                      TestHttpServer::Response::ok(
                          QStringLiteral("<html><body style='margin:0'><a id='go' href='https://example.org/offer' "
                                         "style='display:inline-block;width:300px;height:90px'>Offer</a><span "
                                         "style='display:inline-block;width:300px;height:90px'>Nothing to click here</span><script>"
                                         "const go = document.getElementById('go'); go.focus();"
                                         "document.addEventListener('mousedown', () => { %1 });"
                                         "document.addEventListener('mouseup', () => { location.href = go.href; });"
                                         "</script></body></html>")
                              .arg(onPress)
                              .toUtf8(),
                          "text/html"));
        BrowserCatcher browser;
        AdWebBanner strip;
        QVERIFY(showLoaded(strip));
        strip.view()->setFocus();
        QWidget* surface = surfaceOf(strip);
        QVERIFY(pointAt(strip, QPoint(450, 45), QStringLiteral("https://example.org/offer")));
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(450, 45));
        QTest::qWait(1000);
        QCOMPARE(browser.opened, QList<QUrl>{});

        // On the link itself, the click is the user's.
        QVERIFY(pointAt(strip, QPoint(150, 45), QStringLiteral("https://example.org/offer")));
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(150, 45));
        QTRY_COMPARE_WITH_TIMEOUT(browser.opened, QList<QUrl>{QUrl("https://example.org/offer")}, 30000);
        QTest::qWait(500);
        QCOMPARE(browser.opened.size(), 1);
    }

    // A page whose frame, 42 pixels in (a border and a margin), holds a link on its left half and
    // plain space on its right; the frame's script keeps its link focused and follows it on every
    // release. The frame comes from the page's own site or from another (another host name). Once it
    // is drawn it asks for /frame-shown, and it tells each move and release of the pointer it sees.
    void routeFramedPage(bool sameSite)
    {
        m_http->route(
            QStringLiteral("/frame"),
            TestHttpServer::Response::ok("<html><body style='margin:0'><a id='go' href='https://example.org/offer' draggable='false' "
                                         "style='display:inline-block;width:300px;height:86px'>Offer</a><span "
                                         "style='display:inline-block;width:300px;height:86px'>Nothing to click here</span><script>"
                                         "const go = document.getElementById('go'); go.focus();"
                                         "document.addEventListener('mousedown', () => { setTimeout(() => go.focus(), 0); });"
                                         "for (const type of ['mousemove', 'mouseup', 'mousedown']) document.addEventListener(type, (e) => "
                                         "fetch('/frame-' + type + '-' + e.clientX));"
                                         "document.addEventListener('mouseup', () => { go.focus(); location.href = go.href; });"
                                         "window.addEventListener('load', () => requestAnimationFrame(() => requestAnimationFrame("
                                         "() => fetch('/frame-shown'))));"
                                         "</script></body></html>",
                                         "text/html"));
        const QString frame =
            m_http->url(QStringLiteral("/frame"), sameSite ? QStringLiteral("127.0.0.1") : QStringLiteral("localhost")).toString();
        m_http->route(QStringLiteral("/ad"),
                      TestHttpServer::Response::ok(QStringLiteral("<html><body style='margin:0'><iframe id='ad' src='%1' "
                                                                  "style='position:absolute;left:38px;top:0;width:600px;"
                                                                  "height:86px;border:2px solid gray;padding:0;margin:0'>"
                                                                  "</iframe></body></html>")
                                                       .arg(frame)
                                                       .toUtf8(),
                                                   "text/html"));
    }

    // The engine lets the first press after the load pass the frame by: the user's first click is
    // beside it, on the page's own plain space.
    static void clickBesideTheFrame(QWidget* surface)
    {
        QTest::mouseMove(surface, QPoint(10, 45));
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(10, 45));
        QTest::qWait(300);
    }

    // Inside a frame too, a click opens only the link under the pointer: on the frame's plain space
    // it opens nothing, though the frame's script keeps its link focused, which the engine names.
    void framesOpenOnlyTheLinkUnderThePointer_data()
    {
        QTest::addColumn<bool>("sameSite");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QList<QUrl>>("opened");
        const QList<QUrl> offer{QUrl("https://example.org/offer")};
        QTest::newRow("same site, plain space") << true << QPoint(500, 45) << QList<QUrl>{};
        QTest::newRow("same site, the link") << true << QPoint(150, 45) << offer;
        QTest::newRow("same site, twice on plain space") << true << QPoint(-500, 45) << QList<QUrl>{};
        QTest::newRow("other site, plain space") << false << QPoint(500, 45) << QList<QUrl>{};
        QTest::newRow("other site, twice on plain space") << false << QPoint(-500, 45) << QList<QUrl>{};
        // The press moves the focus into the frame, where the frame's script may keep its link
        // focused: the engine's word can no longer be told from the pointer's, and nothing opens.
        QTest::newRow("other site, the link") << false << QPoint(150, 45) << QList<QUrl>{};
    }
    void framesOpenOnlyTheLinkUnderThePointer()
    {
        QFETCH(bool, sameSite);
        QFETCH(QPoint, at);
        QFETCH(QList<QUrl>, opened);
        routeFramedPage(sameSite);
        BrowserCatcher browser;
        AdWebBanner strip;
        QVERIFY(showLoaded(strip));
        QTRY_COMPARE_WITH_TIMEOUT(m_http->hits(QStringLiteral("/frame-shown")), 1, 30000);
        QWidget* surface = surfaceOf(strip);
        clickBesideTheFrame(surface);
        const bool twice = at.x() < 0;
        at.setX(qAbs(at.x()));
        const QString link = at.x() < 340 ? QStringLiteral("https://example.org/offer") : QString();
        for (int click = 0; click < (twice ? 2 : 1); ++click) {
            // The frame has seen the pointer there before the press, as it sees the user's.
            const QString moved = QStringLiteral("/frame-mousemove-%1").arg(at.x() - 40);
            const int moves = m_http->hits(moved);
            QTest::mouseMove(surface, at + QPoint(1, 1));
            QTest::mouseMove(surface, at);
            QTRY_VERIFY_WITH_TIMEOUT(m_http->hits(moved) > moves, 30000);
            if (!link.isEmpty())
                QVERIFY(pointAt(strip, at, link));
            QTest::qWait(100);
            QTest::mousePress(surface, Qt::LeftButton, {}, at);
            QTRY_VERIFY_WITH_TIMEOUT(m_http->hits(QStringLiteral("/frame-mousedown-%1").arg(at.x() - 40)) == click + 1, 30000);
            QTest::mouseRelease(surface, Qt::LeftButton, {}, at);
            QTRY_VERIFY_WITH_TIMEOUT(m_http->hits(QStringLiteral("/frame-mouseup-%1").arg(at.x() - 40)) == click + 1, 30000);
            if (!opened.isEmpty())
                QTRY_COMPARE_WITH_TIMEOUT(browser.opened, opened, 30000);
            QTest::qWait(1000);
        }
        QCOMPARE(browser.opened, opened);
        QCOMPARE(strip.view()->url(), m_http->url(QStringLiteral("/ad")));
    }

    // The engine takes touch itself: a tap on a link opens it as a click does, a tap beside it or a
    // swipe opens nothing, whatever the page's script follows on the release.
    void tapOpensTheLink_data()
    {
        QTest::addColumn<QPoint>("pressAt");
        QTest::addColumn<QPoint>("releaseAt");
        QTest::addColumn<bool>("framed");
        QTest::addColumn<QList<QUrl>>("opened");
        const QList<QUrl> offer{QUrl("https://example.org/offer")};
        QTest::newRow("on the link") << QPoint(150, 45) << QPoint(150, 45) << false << offer;
        QTest::newRow("on plain text") << QPoint(450, 45) << QPoint(450, 45) << false << QList<QUrl>{};
        QTest::newRow("a swipe along the link") << QPoint(20, 45) << QPoint(280, 45) << false << QList<QUrl>{};
        QTest::newRow("a swipe off the link") << QPoint(150, 45) << QPoint(450, 45) << false << QList<QUrl>{};
        QTest::newRow("on the link of a same-site frame") << QPoint(150, 45) << QPoint(150, 45) << true << offer;
        QTest::newRow("on plain space of a same-site frame") << QPoint(500, 45) << QPoint(500, 45) << true << QList<QUrl>{};
    }
    void tapOpensTheLink()
    {
        QFETCH(QPoint, pressAt);
        QFETCH(QPoint, releaseAt);
        QFETCH(bool, framed);
        QFETCH(QList<QUrl>, opened);
        if (framed)
            routeFramedPage(true);
        else
            routeEagerPage();
        BrowserCatcher browser;
        AdWebBanner strip;
        QVERIFY(showLoaded(strip));
        QWidget* surface = surfaceOf(strip);
        if (framed) {
            QTRY_COMPARE_WITH_TIMEOUT(m_http->hits(QStringLiteral("/frame-shown")), 1, 30000);
            clickBesideTheFrame(surface);
        }
        QTest::qWait(300);
        static QPointingDevice* screen = QTest::createTouchDevice();
        QTest::touchEvent(surface, screen).press(0, pressAt);
        if (releaseAt != pressAt) {
            for (int step = 1; step <= 4; ++step) {
                QTest::qWait(20);
                QTest::touchEvent(surface, screen).move(0, pressAt + (releaseAt - pressAt) * step / 4);
            }
        }
        QTest::qWait(50);
        QTest::touchEvent(surface, screen).release(0, releaseAt);
        if (!opened.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(browser.opened, opened, 30000);
        QTest::qWait(1000);
        QCOMPARE(browser.opened, opened);
        QCOMPARE(strip.view()->url(), m_http->url(QStringLiteral("/ad")));
    }

    // A held key repeats: only its first press is the user's, and only Return or Enter follow the focused link.
    void heldKeyOpensTheFocusedLinkOnce_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QUrl>>("opened");
        QTest::newRow("Space") << int(Qt::Key_Space) << " " << QList<QUrl>{};
        QTest::newRow("Return") << int(Qt::Key_Return) << "\r" << QList<QUrl>{QUrl("https://example.org/offer")};
        QTest::newRow("Enter") << int(Qt::Key_Enter) << "\r" << QList<QUrl>{QUrl("https://example.org/offer")};
    }
    void heldKeyOpensTheFocusedLinkOnce()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(QList<QUrl>, opened);
        routeEagerPage();
        BrowserCatcher browser;
        AdWebBanner strip;
        QVERIFY(showLoaded(strip));
        QWidget* surface = surfaceOf(strip);
        QVERIFY(pointAt(strip, QPoint(450, 45), QString()));
        strip.view()->setFocus();
        strip.view()->page()->runJavaScript(QStringLiteral("document.getElementById('go').focus()"));
        QTRY_COMPARE_WITH_TIMEOUT(m_hovered, QStringLiteral("https://example.org/offer"), 10000);

        const auto send = [surface, key, &text](QEvent::Type type, bool repeat) {
            QKeyEvent event(type, key, Qt::NoModifier, text, repeat);
            QApplication::sendEvent(surface, &event);
        };
        send(QEvent::KeyPress, false);
        for (int i = 0; i < 20; ++i) {
            QTest::qWait(50);
            send(QEvent::KeyPress, true);
        }
        send(QEvent::KeyRelease, false);
        if (!opened.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(browser.opened, opened, 30000);
        QTest::qWait(1000);
        QCOMPARE(browser.opened, opened);
        QCOMPARE(strip.view()->url(), m_http->url(QStringLiteral("/ad")));
    }

    void mainWindowMakesTheStripTheSettingsAskFor_data()
    {
        QTest::addColumn<bool>("ads");
        QTest::addColumn<bool>("web");
        QTest::addColumn<bool>("maker");
        QTest::addColumn<QString>("kind");
        QTest::newRow("off") << false << true << true << "";
        QTest::newRow("native") << true << false << true << "AdBanner";
        QTest::newRow("web") << true << true << true << "AdWebBanner";
        QTest::newRow("web without engine") << true << true << false << "AdBanner";
    }
    void mainWindowMakesTheStripTheSettingsAskFor()
    {
        QFETCH(bool, ads);
        QFETCH(bool, web);
        QFETCH(bool, maker);
        QFETCH(QString, kind);
        m_services->set(QStringLiteral("AdsEnabled"), ads);
        m_services->set(QStringLiteral("AdWebViewEnabled"), web);
        if (maker)
            AdStrips::setWebStripMaker([](QWidget* parent) { return new AdWebBanner(parent); });
        QDir().mkpath(m_dir->filePath(QStringLiteral("instances")));
        InstanceList instances(m_services->settings(), m_dir->filePath(QStringLiteral("instances")), nullptr);
        m_services->instances = &instances;
        ScopedEnvironmentVariable dataHome("XDG_DATA_HOME", m_dir->filePath(QStringLiteral("data")));
        FS::setFlatpakMarkerForTesting(m_dir->filePath(QStringLiteral("no-flatpak-info")));
        instances.loadList();
        MainWindow window;
        QWidget* banner = window.homePage()->banner();
        if (kind.isEmpty()) {
            QVERIFY(!banner);
            return;
        }
        QVERIFY(banner);
        QCOMPARE(QString::fromLatin1(banner->metaObject()->className()), kind);
        QCOMPARE(window.adWebBanner(), kind == QStringLiteral("AdWebBanner") ? banner : nullptr);
        if (auto* strip = qobject_cast<AdWebBanner*>(banner))
            QTRY_VERIFY_WITH_TIMEOUT(strip->loaded(), 30000);
    }

    // Nobody sees the strip of a minimised window: its page sleeps until the window comes back.
    void minimisingFreezesThePage()
    {
        m_services->set(QStringLiteral("AdWebViewEnabled"), true);
        AdStrips::setWebStripMaker([](QWidget* parent) { return new AdWebBanner(parent); });
        QDir().mkpath(m_dir->filePath(QStringLiteral("instances")));
        InstanceList instances(m_services->settings(), m_dir->filePath(QStringLiteral("instances")), nullptr);
        m_services->instances = &instances;
        ScopedEnvironmentVariable dataHome("XDG_DATA_HOME", m_dir->filePath(QStringLiteral("data")));
        FS::setFlatpakMarkerForTesting(m_dir->filePath(QStringLiteral("no-flatpak-info")));
        instances.loadList();
        MainWindow window;
        auto* strip = qobject_cast<AdWebBanner*>(window.adWebBanner());
        QVERIFY(strip);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY_WITH_TIMEOUT(strip->loaded(), 30000);
        QWebEnginePage* page = strip->view()->page();
        QCOMPARE(page->lifecycleState(), QWebEnginePage::LifecycleState::Active);

        window.showMinimized();
        QTRY_COMPARE(page->lifecycleState(), QWebEnginePage::LifecycleState::Frozen);
        // Another state change while minimised leaves it asleep.
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
        QCOMPARE(page->lifecycleState(), QWebEnginePage::LifecycleState::Frozen);
        window.showNormal();
        QTRY_COMPARE(page->lifecycleState(), QWebEnginePage::LifecycleState::Active);
        QVERIFY(page->isVisible());
    }
};

int main(int argc, char** argv)
{
    // The web engine's own set-up, as the program does it: before the application object.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    AdWebBannerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_AdWebBanner.moc"
