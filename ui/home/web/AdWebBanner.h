#pragma once

#include <QElapsedTimer>
#include <QFrame>
#include <QList>
#include <QUrl>
#include <QWebEnginePage>
#include <iterator>
#include <memory>

class AdBanner;
class QHBoxLayout;
class QTouchEvent;
class QWebEngineView;

// The web banner strip: a page of the launcher's web services in a view of at most 728x90
// pixels. A page that will not load is retried three times, then the space goes to the native
// strip for good. It lives in a library of its own so that only the program loads the web engine.
class AdWebBanner : public QFrame {
    Q_OBJECT
public:
    explicit AdWebBanner(QWidget* parent = nullptr);

    QWebEngineView* view() const { return m_view; }
    AdBanner* fallback() const { return m_fallback; }
    QUrl pageUrl() const { return m_url; }
    bool loaded() const { return m_loaded; }
    int retryCount() const { return m_retryCount; }

    static constexpr int kRetryDelaysMs[] = {5000, 15000, 45000};
    static constexpr int kRetryLimit = int(std::size(kRetryDelaysMs));

public Q_SLOTS:
    // Loads the page the settings name; hides the strip when they name none.
    void refresh();
    // The main window was minimised or came back: a page on show is frozen while nobody sees it
    // and woken again after.
    void setWindowMinimized(bool minimized);

private Q_SLOTS:
    void onLoadFinished(bool ok);

private:
    void scheduleRetry();
    void giveUp();

    QHBoxLayout* m_layout = nullptr;
    QWebEngineView* m_view = nullptr;
    AdBanner* m_fallback = nullptr;
    QUrl m_url;
    bool m_loaded = false;
    int m_retryCount = 0;
    bool m_windowMinimized = false;
};

// The strip's page: the link the user clicks in it, in the page or in a new window, goes to the
// desktop browser instead, once per click. A click is a press and release of one button (or one
// touch) at one place on a link, inside frames too, or a first press of Return or Enter on a
// focused link; only that link's address goes. The page's script is not the user: what it opens or
// follows goes nowhere, also while a click of the user's elsewhere is fresh.
class AdWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit AdWebPage(QObject* parent = nullptr);

    // Takes the user's clicks and key presses on that widget and the widgets it comes to hold.
    void watchInputOn(QWidget* view);

    // How long a click may wait for the link it sends the browser to.
    static constexpr int ClickLifetimeMs = 2000;

protected:
    QWebEnginePage* createWindow(WebWindowType type) override;
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onMousePress(const QMouseEvent& event);
    void onMouseRelease(const QMouseEvent& event);
    // A touch pressed and released at one place is a click on the link the page shows there.
    void onTouch(const QTouchEvent& event);
    void startClick(const QUrl& link, bool checked);
    // Asks the page what lies where the click was: a link (in the page or a frame of its own site),
    // something the page cannot look into (a frame of another site), or nothing to click.
    void checkClick(QPointF at, QPointF pressedAt = QPointF(-1, -1));
    void onClickChecked(quint64 click, const QString& hit);
    // Opens that address if it is the link of the user's fresh click, spending the click.
    void follow(const QUrl& url);

    // What the engine last named under the pointer, or the focused link when the pointer is on none.
    QUrl m_linkUnderPointer;
    Qt::MouseButton m_pressedButton = Qt::NoButton;
    QPointF m_pressedAt;
    QUrl m_pressedLink;
    QUrl m_clickedLink;
    QElapsedTimer m_sinceClick;
    quint64 m_click = 0;
    // The engine names the focused link where the pointer is on none, and the page's script can move
    // the focus: a click counts once the page has shown it landed on a link.
    bool m_clickChecked = false;
    bool m_linkWaiting = false;
    // A tap: the engine names no link for a touch, the page's answer names the one tapped.
    bool m_tapChecking = false;
    QList<QUrl> m_tapFollowed;
    int m_touchId = -1;
    QPointF m_touchedAt;
    // Gone with the page's members, before the engine cancels the checks still on their way.
    std::shared_ptr<int> m_alive = std::make_shared<int>();
};
