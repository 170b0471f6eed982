/*
 * Loads an ad page into an embedded web view and hands the strip to a native AdBanner when the
 * page keeps failing. refresh() reads the settings, resets the retry state and starts a load; the
 * view's loadFinished signal then takes control to onLoadFinished, which marks the page loaded,
 * schedules another load or creates the fallback. Once m_native is set, later refreshes go to it,
 * and the load handler and a waiting retry timer return early.
 */
#include "AdWebBanner.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QTimer>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "AdBanner.h"
#include "DesktopServices.h"
#include "widgets/TarvelUI.h"

namespace {
// Only web addresses leave the strip for the browser; anything else a page asks
// for is dropped.
void openInBrowser(const QUrl& url)
{
    if (isHttpUrl(url))
        DesktopServices::openUrl(url);
}
}  // namespace

QWebEnginePage* AdWebPage::createWindow(WebWindowType type)
{
    // The engine wants a page object for the new window before its address is known. This one is
    // never put in a view: it waits for its first urlChanged, passes the address on and deletes
    // itself.
    Q_UNUSED(type)
    auto* page = new QWebEnginePage(this);
    connect(page, &QWebEnginePage::urlChanged, page, [page](const QUrl& url) {
        openInBrowser(url);
        page->deleteLater();
    });
    return page;
}

bool AdWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    // Refusing the clicked link keeps the ad page in the strip. Other navigation types, such as
    // the load started by refresh(), go to the base class.
    if (type == NavigationTypeLinkClicked) {
        openInBrowser(url);
        return false;
    }
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

AdWebBanner::AdWebBanner(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("announcementsBanner"));
    setFrameShape(QFrame::NoFrame);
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
    connect(m_view, &QWebEngineView::loadFinished, this, &AdWebBanner::onLoadFinished);
    m_layout->addWidget(m_view, 1);
}

void AdWebBanner::refresh()
{
    if (!Tarvel::UI::globalSetting(QStringLiteral("AdsEnabled"), false).toBool()) {
        hide();
        return;
    }
    const QString text = Tarvel::UI::globalSetting(QStringLiteral("AdBannerPageUrl"), QString()).toString().trimmed();
    const QUrl url(text);
    if (text.isEmpty() || !isHttpUrl(url)) {
        hide();
        return;
    }
    m_url = url;
    show();
    if (m_native) {
        m_native->refresh();
        return;
    }
    m_retries = 0;
    // Cleared before the load, so that a failure of the new page counts as one and is not taken
    // for an aborted navigation on a page already shown.
    m_loaded = false;
    m_view->load(m_url);
}

void AdWebBanner::onLoadFinished(bool ok)
{
    if (m_native)
        return;
    if (ok) {
        qDebug() << "[AdWebBanner] ad page loaded:" << m_url;
        m_loaded = true;
        m_retries = 0;
        m_view->show();
        return;
    }
    if (m_loaded) {
        qDebug() << "[AdWebBanner] navigation aborted after the creative rendered; "
                    "keeping the banner";
        return;
    }
    qWarning() << "[AdWebBanner] ad page failed to load:" << m_url << "attempt=" << m_retries;
    m_view->hide();
    // Failures with m_retries at 0, 1 and 2 wait 5, 15 and 45 seconds; the fourth finds 3 and goes
    // on to the fallback. The test also keeps the index into kRetryDelaysMs in range.
    if (m_retries < kRetryLimit) {
        scheduleRetry();
        return;
    }
    qWarning() << "[AdWebBanner] giving up after" << kRetryLimit << "attempts; handing the strip to the native banner";
    m_view->hide();
    setObjectName(QString());
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_native = new AdBanner(this);
    m_layout->addWidget(m_native, 1);
    m_native->refresh();
    show();
}

void AdWebBanner::scheduleRetry()
{
    const int delay = kRetryDelaysMs[m_retries];
    ++m_retries;
    // With this as the context object the call is dropped if the strip is destroyed first. The
    // state is tested again on firing, because a refresh may have loaded the page during the wait.
    QTimer::singleShot(delay, this, [this] {
        if (m_native || m_loaded)
            return;
        qDebug() << "[AdWebBanner] retrying ad page (attempt" << m_retries << "of" << kRetryLimit << ")";
        m_view->load(m_url);
    });
}
