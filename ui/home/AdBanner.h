#pragma once

#include <QByteArray>
#include <QFrame>
#include <QList>
#include <QPixmap>
#include <QUrl>
#include <functional>
#include <memory>

class QLabel;
namespace Net {
class Download;
}

// True for a valid http or https address.
bool isHttpUrl(const QUrl& url);

// The native banner strip along the bottom of the home page: an image "creative" with a
// click-through address, described by a small JSON document from the configured endpoint and
// cached in the data folder's "ads"; without one it shows announcement HTML.
class AdBanner : public QFrame {
    Q_OBJECT
public:
    explicit AdBanner(QWidget* parent = nullptr);

    // Shows the cached creative and asks the endpoint for the current one.
    void refresh();

    void showImage(const QPixmap& image);
    void showHtml(const QString& html);
    void showHouseFallback();
    // A tracking request whose answer is ignored; only http(s) addresses are asked.
    void firePixel(const QUrl& url);

    QLabel* contentLabel() const { return m_label; }
    bool imageOnShow() const { return m_imageOnShow; }
    QUrl clickUrl() const { return m_clickUrl; }

    static QString initialText();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private Q_SLOTS:
    void onMetadataFinished();
    void onImageFinished();

private:
    // A request of the strip and the answer it reads into memory, up to the limit.
    struct Fetch {
        std::shared_ptr<Net::Download> request;
        std::shared_ptr<QByteArray> body;
    };
    // Starts the request into the slot and calls done when it ends; false without network access.
    bool fetch(Fetch& slot, const QUrl& url, qint64 limit, const std::function<void()>& done);

    QLabel* m_label = nullptr;
    QUrl m_clickUrl;
    QUrl m_clickPixelUrl;
    QUrl m_impressionUrl;
    bool m_imageOnShow = false;
    QByteArray m_pendingMetadata;
    QUrl m_pendingClickUrl;
    QUrl m_pendingClickPixelUrl;
    QUrl m_pendingImpressionUrl;
    QString m_pendingAlt;
    Fetch m_metadata;
    Fetch m_image;
    QList<std::shared_ptr<Net::Download>> m_pixels;  // tracking requests in flight
};

namespace AdStrips {
// How the program makes a web strip (which lives in a library of its own, so that only the program
// loads the web engine). The main window asks it and falls back to the native strip where nothing
// is registered: tools and tests that do not load the web engine.
using WebStripMaker = std::function<QFrame*(QWidget* parent)>;
void setWebStripMaker(WebStripMaker maker);
// Null when no maker is registered.
QFrame* makeWebStrip(QWidget* parent);
}  // namespace AdStrips
