#pragma once

#include <QFrame>
#include <QUrl>
#include <QWebEnginePage>

class AdBanner;
class QHBoxLayout;
class QWebEngineView;

// The web strip's page: links and new windows go to the desktop browser, never
// into the strip.
class AdWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    using QWebEnginePage::QWebEnginePage;

    QWebEnginePage* createWindow(WebWindowType type) override;
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
};

// The banner strip as a web page of at most 728 by 90 pixels. A page that fails
// to load is retried three times with growing delays; then a native strip takes
// its place for good.
class AdWebBanner : public QFrame {
    Q_OBJECT
public:
    static constexpr int kRetryDelaysMs[] = {5000, 15000, 45000};
    static constexpr int kRetryLimit = 3;

    explicit AdWebBanner(QWidget* parent = nullptr);

    void refresh();

    QWebEngineView* webView() const { return m_view; }
    AdBanner* nativeFallback() const { return m_native; }
    QUrl pageUrl() const { return m_url; }
    int retryCount() const { return m_retries; }
    bool isLoaded() const { return m_loaded; }

public Q_SLOTS:
    void onLoadFinished(bool ok);

private:
    void scheduleRetry();

    QHBoxLayout* m_layout = nullptr;
    QWebEngineView* m_view = nullptr;
    AdBanner* m_native = nullptr;
    QUrl m_url;
    bool m_loaded = false;
    int m_retries = 0;
};
