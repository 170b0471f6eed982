#include "AdWebBanner.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QTimer>
#include <QWebEngineSettings>
#include <QWebEngineView>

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
    page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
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

QWebEnginePage* AdWebPage::createWindow(WebWindowType)
{
    // A page of its own catches where the new window would go; the browser gets that instead.
    auto* temporary = new QWebEnginePage(this);
    connect(temporary, &QWebEnginePage::urlChanged, temporary, [temporary](const QUrl& url) {
        openInBrowser(url);
        temporary->deleteLater();
    });
    return temporary;
}

bool AdWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    if (type == NavigationTypeLinkClicked) {
        openInBrowser(url);
        return false;
    }
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}
