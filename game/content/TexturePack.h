#pragma once

#include <QImage>
#include <QMutex>
#include <QPixmap>
#include <QSize>

#include "content/PackImageCacheKey.h"
#include "content/Resource.h"

// A texture pack of the game before 1.6: its "pack.txt" description and "pack.png" icon.
// Setters take the pack's lock, getters do not (see DataPack).
class TexturePack : public Resource {
    Q_OBJECT
public:
    using Ptr = shared_qobject_ptr<TexturePack>;

    explicit TexturePack(QObject* parent = nullptr) : Resource(parent) {}
    explicit TexturePack(QFileInfo file_info) : Resource(std::move(file_info)) {}

    // The text of "pack.txt", unchanged: plain text, not HTML.
    QString description() const { return m_description; }
    void setDescription(const QString& new_description);
    void setImage(const QImage& new_image) const;
    QPixmap image(QSize size, Qt::AspectRatioMode mode = Qt::AspectRatioMode::IgnoreAspectRatio) const;

    bool valid() const override { return !m_description.isEmpty(); }

protected:
    mutable QMutex m_data_lock;
    QString m_description;

    mutable PackImageCacheKey m_pack_image_cache_key;
};
