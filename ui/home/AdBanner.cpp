/*
 * Shows a strip holding either a clickable image or HTML text. A refresh first puts up the cached
 * image, then asks the configured endpoint for metadata; a usable answer starts the image
 * download, and only a decoded image replaces what is on show and goes into the cache.
 * m_imageOnShow decides whether a failed metadata step falls back to the house text and whether a
 * click on the strip opens an address. The metadata and image slots each hold one running request,
 * and their finish handlers empty them.
 */
#include "AdBanner.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QSysInfo>
#include <QUrlQuery>

#include "ApplicationServices.h"
#include "BuildConfig.h"
#include "DesktopServices.h"
#include "Download.h"
#include "FileSystem.h"
#include "SizeLimitValidator.h"
#include "StringUtils.h"
#include "widgets/TarvelUI.h"

namespace {

// Taller images are scaled down with their proportions kept: 728 by 180 becomes 364 by 90. Smaller
// ones are never enlarged.
constexpr int MaxCreativeHeight = 90;
// The creative's address, tracking addresses and image come from outside: what is read from the
// cache and the network is bounded by its kind.
constexpr qint64 MaxMetadataBytes = Net::SizeLimitValidator::boundOf(Net::SizeLimitValidator::Kind::BannerMetadata);
constexpr qint64 MaxImageBytes = Net::SizeLimitValidator::boundOf(Net::SizeLimitValidator::Kind::BannerImage);
constexpr qint64 MaxPixelBytes = Net::SizeLimitValidator::boundOf(Net::SizeLimitValidator::Kind::TrackingAnswer);

QString adsFolder()
{
    return QStringLiteral("ads");
}

QString cacheFile(const QString& name)
{
    return FS::PathCombine(adsFolder(), name);
}

struct Creative {
    QUrl image, click, clickPixel, impression;
    QString alt;
};

// Missing keys or values that aren't strings give empty addresses, which isHttpUrl rejects, so
// callers test the addresses they need instead of the keys.
Creative creativeFrom(const QJsonObject& object)
{
    Creative creative;
    creative.image = QUrl(object.value(QStringLiteral("image_url")).toString());
    creative.click = QUrl(object.value(QStringLiteral("click_url")).toString());
    creative.clickPixel = QUrl(object.value(QStringLiteral("click_url_pixel")).toString());
    creative.impression = QUrl(object.value(QStringLiteral("impression_url")).toString());
    creative.alt = object.value(QStringLiteral("alt")).toString();
    return creative;
}

// A file over the limit counts as unreadable instead of being cut short, as half an image or half
// a JSON text would be of no use. An empty file within the limit still sets ok, so the caller has
// to parse the result before relying on it.
QByteArray readBounded(const QString& path, qint64 limit, bool* ok)
{
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly) && file.size() <= limit;
    return *ok ? file.read(limit) : QByteArray();
}

}  // namespace

// The gate for the addresses taken from metadata: other schemes, such as file, are neither fetched
// nor opened. QUrl lowercases the scheme, so "HTTPS" passes too.
bool isHttpUrl(const QUrl& url)
{
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

QString AdBanner::initialText()
{
    return tr("<b>Announcements</b> &mdash; this space is reserved for future announcements.");
}

AdBanner::AdBanner(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("announcementsBanner"));
    setFrameShape(QFrame::NoFrame);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 8, 8);
    layout->setSpacing(8);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("announcementsContent"));
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::RichText);
    m_label->setOpenExternalLinks(true);
    m_label->setText(initialText());
    layout->addWidget(m_label, 1);
}

// Returns false and leaves the slot alone when there are no services or no network. Otherwise done
// runs when the request ends, whether it succeeded or not, so the handlers check wasSuccessful
// themselves. Connecting with this as context drops the callback once the banner is destroyed.
bool AdBanner::fetch(Fetch& slot, const QUrl& url, qint64 limit, const std::function<void()>& done)
{
    Tarvel::ApplicationServices* app = Tarvel::services();
    if (!app || !app->network())
        return false;
    // Through the network layer like every request: the bound holds as the answer arrives, and its
    // time-out, redirect and header rules are those of every other request.
    auto [request, body] = Net::Download::makeByteArray(url, Net::Resend::Safe, Net::NetRequest::Option::NoOptions, limit);
    request->setNetwork(app->network());
    // Filled before start, because the metadata and image handlers take the request and its body
    // from their slot.
    slot = {request, body};
    connect(request.get(), &Task::finished, this, done);
    request->start();
    return true;
}

void AdBanner::refresh()
{
    if (!Tarvel::UI::globalSetting(QStringLiteral("AdsEnabled"), false).toBool()) {
        hide();
        return;
    }

    const QString metaPath = cacheFile(QStringLiteral("meta.json"));
    const QString creativePath = cacheFile(QStringLiteral("creative"));
    bool metaOk = false;
    bool imageOk = false;
    const QByteArray cachedMeta = readBounded(metaPath, MaxMetadataBytes, &metaOk);
    const QByteArray cachedImage = readBounded(creativePath, MaxImageBytes, &imageOk);
    // Both files are needed, as the image has no click address without its metadata. The live
    // addresses change only after the image decodes, so a broken cache leaves the strip as it was.
    // No impression is fired here; that happens in onImageFinished.
    if (metaOk && imageOk) {
        const QJsonDocument doc = QJsonDocument::fromJson(cachedMeta);
        QPixmap image;
        if (doc.isObject()) {
            const Creative creative = creativeFrom(doc.object());
            if (isHttpUrl(creative.click) && image.loadFromData(cachedImage)) {
                m_clickUrl = creative.click;
                m_clickPixelUrl = creative.clickPixel;
                m_impressionUrl = creative.impression;
                showImage(image);
                m_label->setToolTip(StringUtils::plainToolTip(creative.alt));
            }
        }
    }

    const QString endpoint = Tarvel::UI::globalSetting(QStringLiteral("AdEndpointUrl"), QString()).toString().trimmed();
    qDebug() << "[AdBanner] refresh: endpoint=" << endpoint << "hasCachedImage=" << (m_imageOnShow ? "true" : "false");
    QUrl url(endpoint);
    if (endpoint.isEmpty() || !isHttpUrl(url)) {
        if (!m_imageOnShow)
            showHouseFallback();
        return;
    }
    // Starts from the endpoint's own query, so an endpoint ending in "?slot=1" keeps that pair
    // ahead of v, os and lang.
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("v"), BuildConfig.printableVersionString());
    query.addQueryItem(QStringLiteral("os"), QSysInfo::productType());
    query.addQueryItem(QStringLiteral("lang"), QLocale().name());
    url.setQuery(query);

    // With a metadata request still running, its answer serves this refresh as well.
    if (m_metadata.request)
        return;
    fetch(m_metadata, url, MaxMetadataBytes, [this] { onMetadataFinished(); });
}

void AdBanner::onMetadataFinished()
{
    // Emptying the slot first lets the next refresh start a new request, while the local copy
    // keeps this one and its body alive to the end of the handler.
    const Fetch done = std::exchange(m_metadata, {});
    if (!done.request)
        return;
    const int status = done.request->replyStatusCode();
    if (!done.request->wasSuccessful()) {
        qWarning() << "[AdBanner] metadata fetch FAILED:" << done.request->failReason() << "http=" << status;
        if (!m_imageOnShow)
            showHouseFallback();
        return;
    }
    qDebug() << "[AdBanner] metadata fetch OK: http=" << status;

    const QByteArray body = *done.body;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        if (!m_imageOnShow)
            showHouseFallback();
        return;
    }
    const Creative creative = creativeFrom(doc.object());
    // Only the image and click addresses are required. The two pixel addresses may be missing,
    // since firePixel ignores what isn't an HTTP address.
    if (!isHttpUrl(creative.image) || !isHttpUrl(creative.click)) {
        qWarning() << "[AdBanner] invalid creative urls: image=" << creative.image << "click=" << creative.click;
        if (!m_imageOnShow)
            showHouseFallback();
        return;
    }
    qDebug() << "[AdBanner] fetching creative image:" << creative.image;
    // Kept apart from the live values until the image has arrived and decoded, so that clicks
    // meanwhile still lead where the creative on show points.
    m_pendingMetadata = body;
    m_pendingClickUrl = creative.click;
    m_pendingClickPixelUrl = creative.clickPixel;
    m_pendingImpressionUrl = creative.impression;
    m_pendingAlt = creative.alt;

    // The image already on its way commits the newest pending values.
    if (m_image.request)
        return;
    fetch(m_image, creative.image, MaxImageBytes, [this] { onImageFinished(); });
}

void AdBanner::onImageFinished()
{
    const Fetch done = std::exchange(m_image, {});
    if (!done.request)
        return;
    // A failed download or an image that can't be decoded leaves the strip, its click address and
    // the cache untouched.
    if (!done.request->wasSuccessful()) {
        qWarning() << "[AdBanner] image fetch FAILED:" << done.request->failReason();
        return;
    }
    const QByteArray body = *done.body;
    QPixmap image;
    if (!image.loadFromData(body)) {
        qWarning() << "[AdBanner] image decode FAILED, bytes=" << body.size();
        return;
    }
    qDebug() << "[AdBanner] creative shown OK, bytes=" << body.size();

    m_clickUrl = m_pendingClickUrl;
    m_clickPixelUrl = m_pendingClickPixelUrl;
    m_impressionUrl = m_pendingImpressionUrl;
    showImage(image);
    m_label->setToolTip(StringUtils::plainToolTip(m_pendingAlt));  // the ad server's words
    firePixel(m_impressionUrl);

    // Written atomically; a cache that cannot be written is only a cache.
    try {
        // Written only after the image decoded, so a bad answer never replaces a good cache. The
        // metadata is stored as received, and refresh reads it through the same creativeFrom.
        FS::write(cacheFile(QStringLiteral("meta.json")), m_pendingMetadata);
        FS::write(cacheFile(QStringLiteral("creative")), body);
    } catch (const FS::FileSystemException&) {
    }
}

void AdBanner::showImage(const QPixmap& image)
{
    const QPixmap shown = image.height() > MaxCreativeHeight ? image.scaledToHeight(MaxCreativeHeight, Qt::SmoothTransformation) : image;
    m_imageOnShow = true;
    m_label->clear();
    m_label->setWordWrap(false);
    m_label->setPixmap(shown);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_label->setCursor(Qt::PointingHandCursor);
    setCursor(Qt::PointingHandCursor);
    // Clicks go to the strip, which opens the click-through address.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    show();
}

void AdBanner::showHtml(const QString& html)
{
    // Undoes what showImage set up. The label must receive mouse events again, or the links in its
    // text could not be clicked. Empty HTML hides the whole strip.
    m_imageOnShow = false;
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_label->setCursor(Qt::ArrowCursor);
    setCursor(Qt::ArrowCursor);
    m_label->setPixmap(QPixmap());
    m_label->setWordWrap(true);
    m_label->setToolTip(QString());
    if (html.isEmpty()) {
        hide();
        return;
    }
    m_label->setText(html);
    show();
}

void AdBanner::showHouseFallback()
{
    const QString house = Tarvel::UI::globalSetting(QStringLiteral("AdHouseHtml"), QString()).toString();
    showHtml(house.isEmpty() ? initialText() : house);
}

void AdBanner::mousePressEvent(QMouseEvent* event)
{
    // Only an image makes the strip itself clickable; in text mode the label opens its links on
    // its own.
    if (m_imageOnShow && event->button() == Qt::LeftButton && isHttpUrl(m_clickUrl)) {
        firePixel(m_clickPixelUrl);
        DesktopServices::openUrl(m_clickUrl);
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void AdBanner::firePixel(const QUrl& url)
{
    if (!isHttpUrl(url))
        return;
    Fetch pixel;
    // Each pixel that ends sweeps out the downloads no longer running. One that ended before fetch
    // returned is not added below, as its own sweep has already passed.
    const auto forgetEnded = [this] { m_pixels.removeIf([](const std::shared_ptr<Net::Download>& held) { return !held->isRunning(); }); };
    if (fetch(pixel, url, MaxPixelBytes, forgetEnded) && pixel.request->isRunning())
        m_pixels.append(pixel.request);
}

namespace AdStrips {
namespace {
// A local static is built on first use, so a maker can be set at any point of start-up, whatever
// the order of initialisation between source files.
WebStripMaker& maker()
{
    static WebStripMaker instance;
    return instance;
}
}  // namespace

void setWebStripMaker(WebStripMaker webStripMaker)
{
    maker() = std::move(webStripMaker);
}

// Gives null until a maker is set, or after an empty one was, so callers must be ready to go
// without a web strip.
QFrame* makeWebStrip(QWidget* parent)
{
    return maker() ? maker()(parent) : nullptr;
}
}  // namespace AdStrips
