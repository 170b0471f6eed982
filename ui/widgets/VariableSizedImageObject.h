#pragma once

#include <QImage>
#include <QObject>
#include <QSet>
#include <QTextObjectInterface>
#include <QUrl>
#include <memory>

class QTextDocument;

// Loads the inline images of a description page through the HTTP cache instead of the text
// engine, keeps them out of the layout until they have arrived and shrinks them to the text
// width. Owned by its ProjectDescriptionPage; everything runs on the GUI thread.
class VariableSizedImageObject : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    // The format property that holds the loaded image: a null image marks a failed one.
    static constexpr int LoadedImageProperty = QTextFormat::UserProperty + 1;
    // Larger images are not decoded at all.
    static constexpr int MaxImageSide = 16384;
    static constexpr qint64 MaxImagePixels = 64LL * 1024 * 1024;

    struct ImageMetadata {
        int posInDocument = 0;
        QUrl url;
        QImage image;
        int width = 0;
        int height = 0;
        quint64 generation = 0;
    };

    explicit VariableSizedImageObject(QObject* parent = nullptr);

    QSizeF intrinsicSize(QTextDocument* doc, int posInDocument, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int posInDocument, const QTextFormat& format) override;

    void setMetaEntry(const QString& base) { m_metaEntry = base; }
    QString metaEntry() const { return m_metaEntry; }
    bool isFetching(const QUrl& url) const { return m_fetchingImages.contains(url); }

    // The cache key of an image: it depends only on the address.
    static QString cacheKey(const QUrl& url);
    // The image in the file when it is one of bounded size; a null image otherwise.
    static QImage readBoundedImage(const QString& path);

public Q_SLOTS:
    void flush();

private:
    void loadImage(QTextDocument* doc, const std::shared_ptr<ImageMetadata>& meta);
    void parseImage(QTextDocument* doc, const std::shared_ptr<ImageMetadata>& meta);

    QString m_metaEntry;
    QSet<QUrl> m_fetchingImages;
    // Raised by flush, so downloads of the content before are dropped even when the same address is asked for again.
    quint64 m_generation = 0;
};
