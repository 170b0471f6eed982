#include "AdWebBanner.h"

#include <QApplication>
#include <QChildEvent>
#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QTouchEvent>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <utility>

#include "DesktopServices.h"
#include "home/AdBanner.h"
#include "widgets/TarvelUI.h"

namespace {
// Web content decides what it links to: only web addresses go on to the desktop.
void openInBrowser(const QUrl& url)
{
    if (isHttpUrl(url))
        DesktopServices::openUrl(url);
    else if (url.isValid() && !url.isEmpty())
        qWarning() << "[AdWebBanner] not opening a link that is not a web address:" << url.scheme();
}
}  // namespace

AdWebBanner::AdWebBanner(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    setObjectName(QStringLiteral("announcementsBanner"));
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(12, 8, 8, 8);
    m_layout->setSpacing(8);
    m_view = new QWebEngineView(this);
    m_view->setFixedHeight(90);
    m_view->setMaximumWidth(728);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    auto* page = new AdWebPage(m_view);
    // Windows only for the user's clicks: the page's script may not open them on its own.
    page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    page->watchInputOn(m_view);
    page->setBackgroundColor(Qt::transparent);
    m_view->setPage(page);
    m_layout->addWidget(m_view, 1);
    connect(m_view, &QWebEngineView::loadFinished, this, &AdWebBanner::onLoadFinished);
}

void AdWebBanner::refresh()
{
    if (!Tarvel::UI::globalSetting(QStringLiteral("AdsEnabled"), false).toBool()) {
        hide();
        return;
    }
    const QUrl url(Tarvel::UI::globalSetting(QStringLiteral("AdBannerPageUrl"), QString()).toString().trimmed());
    if (!isHttpUrl(url)) {
        hide();
        return;
    }
    m_url = url;
    show();
    if (m_fallback) {
        m_fallback->refresh();
        return;
    }
    m_retryCount = 0;
    m_loaded = false;
    m_view->load(m_url);
}

void AdWebBanner::setWindowMinimized(bool minimized)
{
    if (minimized == m_windowMinimized)
        return;
    m_windowMinimized = minimized;
    QWebEnginePage* page = m_view->page();
    if (minimized) {
        if (m_fallback || m_view->isHidden())
            return;
        // The engine will not freeze a page it counts as visible: the page is told it is hidden first,
        // in case the engine has not noticed the minimised window itself.
        page->setVisible(false);
        page->setLifecycleState(QWebEnginePage::LifecycleState::Frozen);
        return;
    }
    // Woken whatever happened meanwhile, so that a later retry or refresh finds the page awake.
    if (page->lifecycleState() != QWebEnginePage::LifecycleState::Active)
        page->setLifecycleState(QWebEnginePage::LifecycleState::Active);
    if (!m_view->isHidden())
        page->setVisible(true);
}

void AdWebBanner::onLoadFinished(bool ok)
{
    if (m_fallback)
        return;
    if (ok) {
        qDebug() << "[AdWebBanner] ad page loaded:" << m_url;
        m_loaded = true;
        m_retryCount = 0;
        m_view->show();
        return;
    }
    if (m_loaded) {
        qDebug() << "[AdWebBanner] navigation aborted after the creative rendered; keeping the banner";
        return;
    }
    qWarning() << "[AdWebBanner] ad page failed to load:" << m_url << "attempt=" << m_retryCount;
    m_view->hide();
    if (m_retryCount < kRetryLimit)
        scheduleRetry();
    else
        giveUp();
}

void AdWebBanner::scheduleRetry()
{
    const int delay = kRetryDelaysMs[m_retryCount];
    ++m_retryCount;
    QTimer::singleShot(delay, this, [this] {
        if (m_fallback || m_loaded)
            return;
        qDebug() << "[AdWebBanner] retrying ad page (attempt" << m_retryCount << "of" << kRetryLimit << ")";
        m_view->load(m_url);
    });
}

void AdWebBanner::giveUp()
{
    qWarning() << "[AdWebBanner] giving up after" << kRetryLimit << "attempts; handing the strip to the native banner";
    if (m_fallback)
        return;
    m_view->hide();
    setObjectName(QString());
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_fallback = new AdBanner(this);
    m_layout->addWidget(m_fallback, 1);
    m_fallback->refresh();
    show();
}

AdWebPage::AdWebPage(QObject* parent) : QWebEnginePage(parent)
{
    connect(this, &QWebEnginePage::linkHovered, this, [this](const QString& url) { m_linkUnderPointer = QUrl(url); });
    // A window is the user's only when the engine saw a gesture and the view a click of theirs on its link.
    connect(this, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
        if (request.isUserInitiated())
            follow(request.requestedUrl());
    });
}

void AdWebPage::watchInputOn(QWidget* view)
{
    // The engine draws and takes input in a widget of its own inside the view, made and remade as
    // it needs: every widget the view comes to hold is watched.
    view->installEventFilter(this);
    for (QWidget* child : view->findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool AdWebPage::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
        case QEvent::ChildAdded:
            if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType())
                child->installEventFilter(this);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            onMousePress(*static_cast<QMouseEvent*>(event));
            break;
        case QEvent::MouseButtonRelease:
            onMouseRelease(*static_cast<QMouseEvent*>(event));
            break;
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
            onTouch(*static_cast<QTouchEvent*>(event));
            break;
        case QEvent::KeyPress:
            // A held key repeats; only its first press is the user's.
            if (const auto* key = static_cast<QKeyEvent*>(event);
                !key->isAutoRepeat() && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter))
                startClick(m_linkUnderPointer, true);
            break;
        default:
            break;
    }
    return QWebEnginePage::eventFilter(watched, event);
}

void AdWebPage::onMousePress(const QMouseEvent& event)
{
    // A new press ends the last click, spent or not.
    startClick({}, false);
    m_pressedButton = event.button() == Qt::LeftButton || event.button() == Qt::MiddleButton ? event.button() : Qt::NoButton;
    m_pressedAt = event.globalPosition();
    m_pressedLink = m_linkUnderPointer;
}

void AdWebPage::onMouseRelease(const QMouseEvent& event)
{
    const Qt::MouseButton pressed = std::exchange(m_pressedButton, Qt::NoButton);
    // A drag (selecting text, say) is no click, and neither is a release on another link than the press.
    if (pressed == Qt::NoButton || event.button() != pressed || m_pressedLink.isEmpty() || m_linkUnderPointer != m_pressedLink ||
        (event.globalPosition() - m_pressedAt).manhattanLength() >= QApplication::startDragDistance())
        return;
    QWebEngineView* view = QWebEngineView::forPage(this);
    // Without a view nothing is drawn that the pointer could be on.
    startClick(m_pressedLink, !view);
    if (view)
        checkClick(view->mapFromGlobal(event.globalPosition()));
}

void AdWebPage::onTouch(const QTouchEvent& event)
{
    const QList<QEventPoint>& points = event.points();
    if (event.type() == QEvent::TouchBegin) {
        // A new touch ends the last click, spent or not.
        startClick({}, false);
        m_touchId = points.size() == 1 ? points.first().id() : -1;
        m_touchedAt = points.size() == 1 ? points.first().globalPosition() : QPointF();
        return;
    }
    // A second finger or a swipe is no tap.
    if (m_touchId < 0 || points.size() != 1 || points.first().id() != m_touchId || event.type() == QEvent::TouchCancel ||
        (points.first().globalPosition() - m_touchedAt).manhattanLength() >= QApplication::startDragDistance()) {
        m_touchId = -1;
        return;
    }
    if (event.type() != QEvent::TouchEnd)
        return;
    m_touchId = -1;
    QWebEngineView* view = QWebEngineView::forPage(this);
    if (!view)
        return;
    // Fresh from the release: the link it follows is held until the page has named the one tapped.
    startClick({}, false);
    m_sinceClick.start();
    m_tapChecking = true;
    checkClick(view->mapFromGlobal(points.first().globalPosition()), view->mapFromGlobal(m_touchedAt));
}

void AdWebPage::startClick(const QUrl& link, bool checked)
{
    ++m_click;
    m_clickedLink = link;
    m_clickChecked = checked;
    m_linkWaiting = false;
    m_tapChecking = false;
    m_tapFollowed.clear();
    if (link.isEmpty())
        m_sinceClick.invalidate();
    else
        m_sinceClick.start();
}

void AdWebPage::checkClick(QPointF at, QPointF pressedAt)
{
    // In a world of its own, so that the page's script cannot answer for the page. It looks into
    // the frames of the page's own site at the point; a frame of another site (or an embedded
    // object) it cannot look into, and there it tells whether the focus may be in it or on a link,
    // when the engine may name a focused link rather than the one under the pointer.
    static const QString hitTest = QStringLiteral(
        "(function (points) {"
        " const depthLimit = 8;"
        " const focusMayNameALink = () => {"
        "  for (let doc = document, depth = 0; doc && depth < depthLimit; ++depth) {"
        "   const active = doc.activeElement;"
        "   if (!active) return false;"
        "   if (active.closest('a[href], area[href]')) return true;"
        "   if (!active.matches('iframe, frame, object, embed')) return false;"
        "   try { doc = active.contentDocument; } catch (e) { doc = null; }"
        "   if (!doc) return true;"
        "  }"
        "  return true;"
        " };"
        " const at = (x, y) => {"
        "  let doc = document;"
        "  for (let depth = 0; depth < depthLimit; ++depth) {"
        "   const hit = doc.elementFromPoint(x, y);"
        "   if (!hit) return '';"
        "   const link = hit.closest('a[href], area[href]');"
        "   if (link) return 'link ' + link.href;"
        "   const frame = hit.closest('iframe, frame, object, embed, img[usemap]');"
        "   if (!frame) return '';"
        "   let inner = null;"
        "   try { inner = frame.contentDocument; } catch (e) { inner = null; }"
        "   if (!inner || !inner.documentElement) return focusMayNameALink() ? 'foreign focused' : 'foreign';"
        "   const box = frame.getBoundingClientRect();"
        "   const style = doc.defaultView.getComputedStyle(frame);"
        "   x -= box.left + frame.clientLeft + parseFloat(style.paddingLeft || '0');"
        "   y -= box.top + frame.clientTop + parseFloat(style.paddingTop || '0');"
        "   doc = inner;"
        "  }"
        "  return '';"
        " };"
        " const hits = points.map(p => at(p[0], p[1]));"
        " return hits.every(h => h === hits[0]) ? hits[0] : '';"
        "})(%1)");
    const qreal zoom = zoomFactor() > 0 ? zoomFactor() : 1.0;
    QString points = QStringLiteral("[[%1, %2]").arg(at.x() / zoom).arg(at.y() / zoom);
    if (pressedAt.x() >= 0)
        points += QStringLiteral(", [%1, %2]").arg(pressedAt.x() / zoom).arg(pressedAt.y() / zoom);
    points += QLatin1Char(']');
    const quint64 click = m_click;
    runJavaScript(hitTest.arg(points), QWebEngineScript::ApplicationWorld,
                  [this, alive = std::weak_ptr<int>(m_alive), click](const QVariant& hit) {
                      if (!alive.expired())
                          onClickChecked(click, hit.toString());
                  });
}

void AdWebPage::onClickChecked(quint64 click, const QString& hit)
{
    if (click != m_click)
        return;
    if (m_tapChecking) {
        // A tap counts on a link the page shows at both ends of it; the engine's word is not asked.
        m_tapChecking = false;
        const QList<QUrl> followed = std::exchange(m_tapFollowed, {});
        if (!hit.startsWith(QLatin1String("link "))) {
            qWarning() << "[AdWebBanner] the tap was on no link";
            startClick({}, false);
            return;
        }
        const QUrl tapped(hit.mid(5));
        startClick(tapped, true);
        m_sinceClick.start();
        for (const QUrl& url : followed)
            follow(url);
        return;
    }
    if (m_clickedLink.isEmpty())
        return;
    // Over a frame it cannot look into, the engine's word stands only while no focused link can be
    // what it names.
    if (!hit.startsWith(QLatin1String("link ")) && hit != QLatin1String("foreign")) {
        qWarning() << "[AdWebBanner] the click was on no link";
        startClick({}, false);
        return;
    }
    m_clickChecked = true;
    if (m_linkWaiting)
        follow(QUrl(m_clickedLink));
}

void AdWebPage::follow(const QUrl& url)
{
    if (m_tapChecking && m_sinceClick.isValid() && m_sinceClick.elapsed() <= ClickLifetimeMs) {
        // Judged once the page has named the link tapped; the page's script may follow others meanwhile.
        if (m_tapFollowed.size() < 8)
            m_tapFollowed.append(url);
        return;
    }
    if (!m_sinceClick.isValid() || m_sinceClick.elapsed() > ClickLifetimeMs || m_clickedLink.isEmpty() || url != m_clickedLink) {
        qWarning() << "[AdWebBanner] not following a link the user did not click:" << url.host();
        return;
    }
    if (!m_clickChecked) {
        // Opened once the page has shown where the click was.
        m_linkWaiting = true;
        return;
    }
    startClick({}, false);
    openInBrowser(url);
    return;
}

QWebEnginePage* AdWebPage::createWindow(WebWindowType)
{
    // The window's address went to the browser when it was asked for, if the user asked.
    return nullptr;
}

bool AdWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    // Script navigations arrive as link clicks too: only a fresh click of the user's opens the link.
    if (type == NavigationTypeLinkClicked) {
        follow(url);
        return false;
    }
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}
