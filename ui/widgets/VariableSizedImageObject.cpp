/*
 * Fetches and places document images, starting from painting. The first drawObject on a
 * placeholder marks its address as being fetched and calls loadImage, which downloads into the
 * cache; readBoundedImage decodes the file and parseImage swaps the placeholder for a character
 * whose format carries the image. From then on intrinsicSize and drawObject work from that format
 * alone. The set of addresses and the generation number decide whether a late result still counts,
 * and flush makes those under way stale.
 */
#include "VariableSizedImageObject.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>

#include "ApplicationServices.h"
#include "Download.h"
#include "FileSystem.h"
#include "HttpMetaCache.h"
#include "NetJob.h"
#include "NetUtils.h"
#include "SizeLimitValidator.h"

VariableSizedImageObject::VariableSizedImageObject(QObject* parent) : QObject(parent)
{
}

QString VariableSizedImageObject::cacheKey(const QUrl& url)
{
    // The hash gives a name of fixed length, 40 hex digits, with none of the address's own
    // characters in it.
    const QByteArray digest = QCryptographicHash::hash(url.toEncoded(QUrl::FullyEncoded), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("images/%1").arg(QString::fromLatin1(digest));
}

QImage VariableSizedImageObject::readBoundedImage(const QString& path)
{
    QImageReader reader(path);
    // The cached file has no extension to tell its format by.
    reader.setDecideFormatFromContent(true);
    // The size is asked for before read, so that an oversized image is turned away undecoded. A
    // format that reports no size gives a negative one and is refused below.
    const QSize size = reader.size();
    if (!reader.canRead() || size.width() <= 0 || size.height() <= 0)
        return {};
    // Both limits matter: 16384 by 16384 passes the side test but has four times the allowed
    // pixels, while 8192 by 8192 is exactly at the limit and passes. The product is taken in 64
    // bits so that it cannot overflow.
    if (size.width() > MaxImageSide || size.height() > MaxImageSide || qint64(size.width()) * size.height() > MaxImagePixels)
        return {};
    return reader.read();
}

QSizeF VariableSizedImageObject::intrinsicSize(QTextDocument* doc, int, const QTextFormat& format)
{
    // Without the property this is a null image of size 0 by 0, so a placeholder takes no room.
    const QImage image = qvariant_cast<QImage>(format.property(LoadedImageProperty));
    const int iw = image.width();
    const int ih = image.height();
    if (iw <= 0 || ih <= 0)
        return QSizeF(iw, ih);

    // Zero means not given, like a missing property, because parseImage writes both sizes even
    // when the source named neither. With one side given the other follows the image's
    // proportions: an 800 by 600 image with width 400 gets height 300.
    int w = format.hasProperty(QTextFormat::ImageWidth) ? format.property(QTextFormat::ImageWidth).toInt() : 0;
    int h = format.hasProperty(QTextFormat::ImageHeight) ? format.property(QTextFormat::ImageHeight).toInt() : 0;
    if (w == 0 && h == 0) {
        w = iw;
        h = ih;
    } else if (h == 0) {
        h = int(qint64(w) * ih / iw);
    } else if (w == 0) {
        w = int(qint64(iw) * h / ih);
    }

    // The margin counts on both sides. With a text width of 608 and a margin of 4, 600 remain, so
    // an image laid out at 1200 by 500 shrinks to 600 by 250.
    const qreal available = doc->textWidth() - 2 * doc->documentMargin();
    if (w > available) {
        const qreal scale = available / w;
        return QSizeF(qRound(w * scale), qRound(h * scale));
    }
    return QSizeF(w, h);
}

void VariableSizedImageObject::drawObject(QPainter* painter,
                                          const QRectF& rect,
                                          QTextDocument* doc,
                                          int posInDocument,
                                          const QTextFormat& format)
{
    // The presence of the property is tested, not the image: a failed image has it with a null
    // value, and so is not requested again at every paint.
    if (format.hasProperty(LoadedImageProperty)) {
        const QImage image = qvariant_cast<QImage>(format.property(LoadedImageProperty));
        if (image.isNull())
            return;
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(rect, image, QRectF(0, 0, image.width(), image.height()));
        return;
    }

    const QUrl url(format.property(QTextFormat::ImageName).toString(), QUrl::TolerantMode);
    // Painting repeats while a download runs, and this keeps it to one per address. A second
    // placeholder with the same address starts its own load at a paint after the first has
    // finished.
    if (url.isEmpty() || m_fetchingImages.contains(url))
        return;

    auto meta = std::make_shared<ImageMetadata>();
    meta->posInDocument = posInDocument;
    meta->url = url;
    meta->width = format.hasProperty(QTextFormat::ImageWidth) ? format.property(QTextFormat::ImageWidth).toInt() : 0;
    meta->height = format.hasProperty(QTextFormat::ImageHeight) ? format.property(QTextFormat::ImageHeight).toInt() : 0;
    meta->generation = m_generation;

    // Must come before loadImage, since results for an address that is not in the set are dropped.
    m_fetchingImages.insert(url);
    loadImage(doc, meta);
}

void VariableSizedImageObject::flush()
{
    // Running downloads are not stopped; they only lose their claim. If one began in generation 0
    // and the same address is requested again after a flush, the new request carries 1, and the
    // old result fails the comparison although the address is in the set.
    m_fetchingImages.clear();
    ++m_generation;
}

void VariableSizedImageObject::loadImage(QTextDocument* doc, const std::shared_ptr<ImageMetadata>& meta)
{
    auto* services = Tarvel::services();
    const auto cache = services ? services->metacache() : nullptr;
    // Only web images are fetched; local, resource and relative sources of platform text are never read.
    if (!Net::isWebAddress(meta->url) || !cache || cache->getBasePath(m_metaEntry).isEmpty()) {
        qWarning() << "Refused to load the image at" << meta->url.toDisplayString() << "of a description";
        // Deferred: the document is being painted right now.
        QMetaObject::invokeMethod(
            this, [this, doc = QPointer<QTextDocument>(doc), meta] { parseImage(doc, meta); }, Qt::QueuedConnection);
        return;
    }

    auto entry = cache->resolveEntry(m_metaEntry, cacheKey(meta->url));
    NetJob::Ptr job(new NetJob(tr("Load Image: %1").arg(meta->url.fileName(QUrl::FullyDecoded)), services->network()));
    job->setAskRetry(false);
    // A plain download: images never carry the platforms' API headers.
    auto download = Net::Download::makeCached(meta->url, entry, Net::Resend::Safe);
    download->addValidator(Net::SizeLimitValidator::of(Net::SizeLimitValidator::Kind::DescriptionImage));
    job->addNetAction(download);

    const QString path = FS::PathCombine(entry->getBasePath(), entry->getRelativeFilePath());
    // The document may be deleted during the download; parseImage then gets null and only clears
    // the address.
    QPointer<QTextDocument> document(doc);
    connect(job.get(), &NetJob::succeeded, this, [this, document, meta, path] {
        qDebug() << "Loaded resource at:" << path;
        // Tested before decoding, so a stale result costs no work; parseImage tests again for the
        // queued call.
        if (meta->generation != m_generation || !m_fetchingImages.contains(meta->url))
            return;
        meta->image = readBoundedImage(path);
        parseImage(document, meta);
    });
    connect(job.get(), &NetJob::failed, this, [this, document, meta, path](const QString& reason) {
        qWarning() << "Failed resource at:" << path << "because:" << reason;
        if (meta->generation != m_generation || !m_fetchingImages.contains(meta->url))
            return;
        meta->image = QImage();
        parseImage(document, meta);
    });
    // The job keeps itself alive until it has finished.
    connect(
        job.get(), &NetJob::finished, job.get(), [job] { job->deleteLater(); }, Qt::SingleShotConnection);
    job->start();
}

void VariableSizedImageObject::parseImage(QTextDocument* doc, const std::shared_ptr<ImageMetadata>& meta)
{
    if (meta->generation != m_generation || !m_fetchingImages.contains(meta->url))
        return;
    // Removed before any later return, so that the address can be requested again whatever becomes
    // of this result.
    m_fetchingImages.remove(meta->url);
    if (!doc)
        return;

    // The image goes in only where its own placeholder still stands: content shown since then keeps its text.
    const QString name = meta->url.toDisplayString();
    QTextCursor probe(doc);
    probe.setPosition(meta->posInDocument);
    // The last position holds the closing paragraph mark, never an image.
    if (meta->posInDocument >= doc->characterCount() - 1 || doc->characterAt(meta->posInDocument) != QChar::ObjectReplacementCharacter)
        return;
    probe.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    const QTextCharFormat current = probe.charFormat();
    if (current.objectType() != QTextFormat::ImageObject || current.hasProperty(LoadedImageProperty) ||
        QUrl(current.property(QTextFormat::ImageName).toString(), QUrl::TolerantMode) != meta->url)
        return;

    doc->addResource(QTextDocument::ImageResource, meta->url, meta->image);

    QTextCursor cursor(doc);
    cursor.setPosition(meta->posInDocument);
    cursor.setKeepPositionOnInsert(true);
    // The image's own format, so that an image inside a link stays linked.
    QTextCharFormat format = current;
    format.setObjectType(QTextFormat::ImageObject);
    format.setProperty(LoadedImageProperty, meta->image);
    format.setProperty(QTextFormat::ImageName, name);
    format.setProperty(QTextFormat::ImageWidth, meta->width);
    format.setProperty(QTextFormat::ImageHeight, meta->height);
    // One character goes out and one comes in, so the positions remembered by other downloads
    // under way stay right.
    cursor.deleteChar();
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);

    // adjustSize changes the page size, and with it the text width that intrinsicSize takes as its
    // limit, so the old size is put back.
    const QSizeF pageSize = doc->pageSize();
    doc->adjustSize();
    doc->setPageSize(pageSize);
}
